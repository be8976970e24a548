#include "WindowsTestSupport.h"

#include "Alert.h"
#include "Files.h"
#include "StringTable.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QThread>
#include <QWidget>

#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace velquin::testsupport {

namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistDeleter>;

// A script that records its arguments (NUL-separated, one file per run) beside itself.
void writeRecordingScript(const fs::path& path, const std::string& record,
                          const std::string& body) {
    std::ofstream out(path);
    out << "#!/bin/bash\n"
           "set -eu\n"
           "here=$(dirname -- \"$0\")\n"
           "n=$(ls \"$here\" | grep -c '^"
        << record << "-' || true)\n"
        << "printf '%s\\0' \"$@\" > \"$here/" << record << "-$n\"\n"
        << body;
    out.close();
    fs::permissions(path, fs::perms::owner_all);
}

std::vector<std::vector<std::string>> recordedRuns(const std::string& folder,
                                                   const std::string& record) {
    std::vector<std::vector<std::string>> runs;
    for (int n = 0;; ++n) {
        const fs::path file = fs::path(folder) / (record + "-" + std::to_string(n));
        if (!fs::exists(file)) {
            break;
        }
        std::vector<std::string> args;
        std::string content = readFile(file.string());
        std::string::size_type start = 0;
        for (auto end = content.find('\0'); end != std::string::npos;
             end = content.find('\0', start)) {
            args.push_back(content.substr(start, end - start));
            start = end + 1;
        }
        runs.push_back(args);
    }
    return runs;
}

}  // namespace

std::optional<std::string> PropertyListFile::value(const std::string& key) const {
    for (const auto& [k, v] : entries) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

PropertyListFile readPropertyList(const std::string& path) {
    PropertyListFile file;
    const std::string xml = readFile(path);
    if (xml.empty()) {
        return file;
    }
    plist_t raw = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &raw);
    PlistHandle root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        return file;
    }
    file.readable = true;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root.get(), &it);
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(root.get(), it, &key, &item);
        if (key == nullptr) {
            break;
        }
        std::string text = "<type>";
        if (plist_get_node_type(item) == PLIST_STRING) {
            char* value = nullptr;
            plist_get_string_val(item, &value);
            text = value != nullptr ? value : "";
            std::free(value);
        }
        file.entries.emplace_back(key, text);
        std::free(key);
    }
    std::free(it);
    return file;
}

void writePropertyList(const std::string& path,
                       const std::vector<std::pair<std::string, std::string>>& entries) {
    PlistHandle root(plist_new_dict());
    for (const auto& [key, value] : entries) {
        plist_dict_set_item(root.get(), key.c_str(), plist_new_string(value.c_str()));
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(xml, length);
    std::free(xml);
}

std::string saveScreenshot(QWidget& widget, const std::string& name) {
    const QString folder = QStringLiteral(VELQUIN_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + QString::fromStdString(name) + ".png";
    widget.grab().save(path);
    return path.toStdString();
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void WindowsTest::SetUp() {
    for (const std::string& folder : {home(), staging(), resources()}) {
        fs::create_directories(folder);
    }
    // Closing a test's last window must not quit the one application object of the whole run.
    QApplication::setQuitOnLastWindowClosed(false);

    // A copy of the app's own resources (defaults, string tables, help pictures, scripts),
    // with a stand-in for the install script that records its arguments and ends with the
    // status the test chose.
    fs::copy(VELQUIN_STAGED_RESOURCES_DIR, resources(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove(fs::path(resources()) / "InstallPkg.sh");
    writeRecordingScript(fs::path(resources()) / "InstallPkg.sh", "install-run",
                         "exit \"$(cat \"$here/install-status\" 2>/dev/null || echo 0)\"\n");

    ASSERT_EQ(platform::installStringTable(QLocale(QLocale::English)), QStringLiteral("en"));

    auto alerts = std::make_unique<platform::ScriptedAlertPresenter>();
    alerts_ = alerts.get();
    platform::setAlertPresenter(std::move(alerts));
    // The scripts put the temporary root in front of "/tmp" and "/Library/Preferences".
    auto prompt = std::make_unique<platform::UnelevatedAdminPrompt>(
        platform::UnelevatedAdminPrompt::Answer::Authorise,
        std::vector<std::string>{"VELQUIN_TEST_ROOT=" + root()});
    prompt_ = prompt.get();
    platform::setAdminPrompt(std::move(prompt));
}

void WindowsTest::TearDown() {
    platform::setAdminPrompt(nullptr);
    platform::setAlertPresenter(nullptr);
    platform::removeStringTable();
}

std::string WindowsTest::userPreferencePath() const {
    return home() + "/Library/Preferences/com.tamsk.Orbenst.plist";
}

std::string WindowsTest::stagedPreferencePath() const {
    return staging() + "com.tamsk.Orbenst.plist";
}

std::string WindowsTest::systemPreferencePath() const {
    return root() + "/Library/Preferences/com.tamsk.Orbenst.plist";
}

void WindowsTest::writeUserPreferences(
    const std::vector<std::pair<std::string, std::string>>& entries) {
    writePropertyList(userPreferencePath(), entries);
}

void WindowsTest::setDefaults(
    const std::optional<std::vector<std::pair<std::string, std::string>>>& entries) {
    const std::string path = resources() + "/InitConfig.plist";
    if (entries) {
        writePropertyList(path, *entries);
    } else {
        fs::remove(path);
    }
}

void WindowsTest::useCABundle(const std::string& caFile) {
    fs::copy_file(caFile, fs::path(resources()) / "cacert.pem",
                  fs::copy_options::overwrite_existing);
}

std::vector<std::vector<std::string>> WindowsTest::adminRuns(const std::string& script) {
    std::vector<std::vector<std::string>> runs;
    for (const auto& run : prompt_->requests()) {
        if (run.size() >= 2 && run[1] == resources() + "/" + script) {
            runs.push_back(run);
        }
    }
    return runs;
}

void WindowsTest::setInstallScriptStatus(int status) {
    std::ofstream(fs::path(resources()) / "install-status") << status << "\n";
}

std::vector<std::vector<std::string>> WindowsTest::installScriptRuns() const {
    return recordedRuns(resources(), "install-run");
}

}  // namespace velquin::testsupport
