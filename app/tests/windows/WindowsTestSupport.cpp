#include "WindowsTestSupport.h"

#include "Alert.h"
#include "Files.h"
#include "InstallTestSupport.h"
#include "StringTable.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace velquin::testsupport {

namespace {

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
        runs.push_back(readNulTerminatedFields(file));
    }
    return runs;
}

}  // namespace

std::unique_ptr<ViewController> WindowsTest::openView() {
    auto view = std::make_unique<ViewController>();
    view->setQuitHandler([this] { ++quitRequests; });
    view->setLocalAddressSource([] { return std::optional<std::string>("192.0.2.10"); });
    view->show();
    return view;
}

void WindowsTest::SetUp() {
    // Closing a test's last window must not quit the one application object of the whole run.
    QApplication::setQuitOnLastWindowClosed(false);

    // A copy of the app's own resources (defaults, string tables, help pictures, scripts),
    // with a stand-in for the install script that records its arguments and ends with the
    // status the test chose.
    fs::copy(VELQUIN_STAGED_RESOURCES_DIR, folders_.resources(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove(fs::path(folders_.resources()) / "InstallPkg.sh");
    writeRecordingScript(fs::path(folders_.resources()) / "InstallPkg.sh", "install-run",
                         "exit \"$(cat \"$here/install-status\" 2>/dev/null || echo 0)\"\n");
    // The real copy script runs this build's rebuild, under the test root.
    linkRebuildTool(folders_.resources());

    ASSERT_EQ(platform::installStringTable(QLocale(QLocale::English)), QStringLiteral("en"));

    auto alerts = std::make_unique<platform::ScriptedAlertPresenter>();
    alerts_ = alerts.get();
    platform::setAlertPresenter(std::move(alerts));
    // The scripts put the temporary root in front of "/run/user", "/tmp" and "/etc/velquin".
    auto prompt = std::make_unique<platform::UnelevatedAdminPrompt>(
        platform::UnelevatedAdminPrompt::Answer::Authorise,
        std::vector<std::string>{"VELQUIN_TEST_ROOT=" + folders_.root()});
    prompt_ = prompt.get();
    platform::setAdminPrompt(std::move(prompt));
}

void WindowsTest::TearDown() {
    platform::setAdminPrompt(nullptr);
    platform::setAlertPresenter(nullptr);
    platform::removeStringTable();
}

std::vector<std::vector<std::string>> WindowsTest::adminRuns(const std::string& script) {
    std::vector<std::vector<std::string>> runs;
    for (const auto& run : prompt_->requests()) {
        if (run.size() >= 2 && run[1] == folders_.resources() + "/" + script) {
            runs.push_back(run);
        }
    }
    return runs;
}

void WindowsTest::setInstallScriptStatus(int status) {
    std::ofstream(fs::path(folders_.resources()) / "install-status") << status << "\n";
}

std::vector<std::vector<std::string>> WindowsTest::installScriptRuns() const {
    return recordedRuns(folders_.resources(), "install-run");
}

}  // namespace velquin::testsupport
