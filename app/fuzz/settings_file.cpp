// A settings file given to `velquin --configure --from` (XML or binary property list, JSON, or
// anything else), read through the same bounded reader: a file it takes holds only settings the
// command knows, with text values; a file it refuses gives status 2 and names the file or the
// key; what the text rules call storable survives a property list's write and read; and an
// administrator's file takes such a setting exactly when it may be set machine-wide.
#include "ConfigureOptions.h"
#include "FuzzCheck.h"
#include "PropertyList.h"
#include "SettingLayers.h"
#include "SettingsTable.h"
#include "TextRules.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A regular file of memory: nothing on disk.
    const int fd = ::memfd_create("settings", MFD_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t got = ::write(fd, data + written, size - written);
        if (got <= 0) {
            ::close(fd);
            return 0;
        }
        written += static_cast<std::size_t>(got);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    velquin::cli::Outcome error;
    const auto entries = velquin::cli::readSettingsFile(path, error);
    ::close(fd);
    if (!entries) {
        FUZZ_CHECK(error.exitCode == velquin::cli::kExitBadArguments);
        FUZZ_CHECK(!error.messageKey.empty());
        FUZZ_CHECK(size > velquin::cli::kMaximumSettingsFileSize ||
                   error.messageKey != "CliErrorSettingsFileSize");
        return 0;
    }
    FUZZ_CHECK(size <= velquin::cli::kMaximumSettingsFileSize);
    const auto& keys = velquin::cli::settingsFileKeys();
    for (const auto& [key, value] : *entries) {
        FUZZ_CHECK(std::find(keys.begin(), keys.end(), key) != keys.end());
        // A value the text rules take is written and read back unchanged; one they refuse is
        // never written.
        const auto xml = velquin::plist::toXml({{key, value}});
        FUZZ_CHECK(xml.has_value() == velquin::isStorableText(value));
        if (xml) {
            const auto again = velquin::plist::readStringEntries(*xml, {key});
            FUZZ_CHECK(again && again->strings.size() == 1 && again->strings[0].second == value);
            // An administrator's file takes it exactly when the key may be set machine-wide.
            FUZZ_CHECK(!velquin::parseLayerFile(*xml).problem ==
                       velquin::settings::isMachineWide(key.c_str()));
        }
    }
    return 0;
}
