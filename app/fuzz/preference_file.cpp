// A hand-edited preference file through the store's typed reading: every getter and composed
// value of the store reads the fuzzed bytes as the user preference file (XML or binary property
// list, any types, any nesting). Whatever the store reads back must either be refused by the
// writer or survive a write and a read unchanged.
#include "FuzzCheck.h"
#include "PreferenceStore.h"
#include "PropertyList.h"
#include "SettingsFile.h"
#include "TextRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using velquin::PreferenceStore;

namespace {

fs::path root;

void writeFile(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A window's form filled from the stored settings, row by row of its table.
template <class Form>
Form readForm() {
    Form form;
    for (const auto& setting : velquin::settings::formSettings<Form>()) {
        const std::string stored = PreferenceStore::lookupSetting(setting.key).value;
        if (setting.text != nullptr) {
            form.*setting.text = stored;
        } else if (setting.flag != nullptr) {
            form.*setting.flag = PreferenceStore::isCheckedFlag(stored);
        }
    }
    return form;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A private home, staging and resources folder: the store finds its files through these.
    root = fs::temp_directory_path() / ("velquin-fuzz-prefs-" + std::to_string(::getpid()));
    fs::create_directories(root / "home/Library/Preferences");
    fs::create_directories(root / "tmp");
    fs::create_directories(root / "resources");
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("VELQUIN_STAGING_DIR", (root / "tmp").c_str(), 1);
    ::setenv("VELQUIN_RESOURCES_DIR", (root / "resources").c_str(), 1);
    // No administrator's machine-wide settings: those of this machine must not mix in.
    ::setenv("VELQUIN_TEST_ROOT", root.c_str(), 1);
    // An empty defaults file: the fallback defaults of the settings table apply behind the fuzzed
    // file.
    const std::string defaults =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n";
    writeFile(root / "resources/InitConfig.plist",
              reinterpret_cast<const std::uint8_t*>(defaults.data()), defaults.size());
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeFile(PreferenceStore::getReadPreferencePath(), data, size);

    // A file the store cannot read is named with a reason, and then holds no key for the store.
    if (PreferenceStore::userFileProblem()) {
        FUZZ_CHECK(!PreferenceStore::getConfigValue("UID"));
        FUZZ_CHECK(!PreferenceStore::getConfigValue("ServerPort"));
    }

    // Both windows' forms, read as the windows read them: every text as stored, every check box
    // on unless the stored text is "0".
    const auto form = readForm<velquin::PreferencesForm>();
    const auto setup = readForm<velquin::SetupViewForm>();

    // The rest of the getters and the composed values.
    const std::string scheme = PreferenceStore::getHttpString();
    FUZZ_CHECK(scheme == "http" || scheme == "https");
    (void)PreferenceStore::getProxyIPAddress();
    (void)PreferenceStore::getServerIPAddress();
    (void)PreferenceStore::getLocalServerIPAddress();
    const std::string masked = PreferenceStore::maskPrintUID(setup.printUID);
    FUZZ_CHECK(masked.size() == setup.printUID.size());
    FUZZ_CHECK(setup.printUID.size() < 6 || masked.find_first_not_of('*') >= masked.size() - 2);

    // Write what was read (the "DingUID" and "LastIP" values are carried over from the file)
    // and read it back: refused, or the same values.
    const auto settings = PreferenceStore::buildPreferencesSettings(form);
    const auto setupSettings = PreferenceStore::buildSetupViewSettings(setup, {}, {});
    for (const auto* written : {&settings, &setupSettings}) {
        bool storable = true;
        for (const auto& [key, value] : *written) {
            storable = storable && velquin::isStorableText(value);
        }
        const auto xml = velquin::plist::toXml(*written);
        FUZZ_CHECK(xml.has_value() == storable);
        // A file larger than any settings file is refused by every reader (and the copy script).
        if (!xml || xml->size() > velquin::kMaximumSettingsFileSize) {
            continue;
        }
        const fs::path copy = root / "tmp/roundtrip.plist";
        writeFile(copy, reinterpret_cast<const std::uint8_t*>(xml->data()), xml->size());
        for (const auto& [key, value] : *written) {
            const auto back = velquin::plist::readTextValue(copy.string(), key);
            FUZZ_CHECK(back.readable);
            FUZZ_CHECK(back.value == value);
        }
    }
    return 0;
}
