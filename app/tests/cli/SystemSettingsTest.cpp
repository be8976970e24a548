// The administrator's machine-wide settings from the command line, run as processes under a test
// root: `--configure --system [--lock]` writing its file without a sign-in, its refusals,
// `--configure` refusing a locked setting while the placed file carries the locked value, and
// `--diagnose` naming where each setting comes from and which files were skipped.
#include "CliTestSupport.h"
#include "PrintServiceDouble.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace velquin::clitest {
namespace {

using doubles::PrintServiceDouble;
using Entries = std::vector<std::pair<std::string, std::string>>;

const char* const kKnownUID = "123456";

class SystemSettings : public CliWorld {
  public:
    void SetUp() override {
        if (!runningAsRoot()) {
            GTEST_SKIP() << "the machine-wide settings are root's: run as root";
        }
        CliWorld::SetUp();
        double_.setKnownPrintUIDs({kKnownUID});
    }

    fs::path siteFolder() const { return root_ / "etc" / "velquin" / "defaults.d"; }
    fs::path lockedFolder() const { return root_ / "etc" / "velquin" / "managed.d"; }

    // An administrator's file, root's own with mode `mode`.
    fs::path placeFile(const fs::path& folder, const std::string& name, const Entries& entries,
                       fs::perms mode = fs::perms::owner_read | fs::perms::owner_write |
                                        fs::perms::group_read | fs::perms::others_read) const {
        fs::create_directories(folder);
        const fs::path path = folder / name;
        testsupport::writePropertyList(path.string(), entries);
        fs::permissions(path, mode);
        return path;
    }

    // The settings check of `velquin --diagnose --json`: {outcome, detail}.
    std::pair<std::string, std::string> settingsCheck() const {
        const auto outcome = run({"--diagnose", "--json"}, std::nullopt,
                                 {"CUPS_SERVER=127.0.0.1:" + std::to_string(closedPort_)});
        const auto checks = nlohmann::json::parse(outcome.standardOutput, nullptr, false);
        if (!checks.is_array() || checks.empty()) {
            ADD_FAILURE() << outcome.standardOutput << outcome.standardError;
            return {};
        }
        EXPECT_EQ(checks[0]["name"], "settings");
        return {checks[0].value("outcome", ""), checks[0].value("detail", "")};
    }

    PrintServiceDouble double_;
    int closedPort_ = 9;  // nothing listens on the discard port of the loopback
};

TEST_F(SystemSettings, WritesTheGivenSettingsAsSiteDefaultsWithoutASignIn) {
    const auto outcome =
        run({"--configure", "--system", "--server", "127.0.0.1", "--port", "8080", "--no-https",
             "--proxy", "127.0.0.1:3128", "--printer-name", "Office 3"});
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    const fs::path file = siteFolder() / "50-configure.plist";
    EXPECT_NE(outcome.standardOutput.find(file.string()), std::string::npos)
        << outcome.standardOutput;

    const auto written = testsupport::readPropertyList(file.string());
    ASSERT_TRUE(written.readable);
    // In the order of the setup view's own file.
    EXPECT_EQ(written.entries, (Entries{{"PrinterDescription", "Office 3"},
                                        {"ServerName", "127.0.0.1"},
                                        {"UseHttps", "0"},
                                        {"ServerPort", "8080"},
                                        {"UseProxy", "1"},
                                        {"ProxyIP1", "127"},
                                        {"ProxyIP2", "0"},
                                        {"ProxyIP3", "0"},
                                        {"ProxyIP4", "1"},
                                        {"ProxyPort", "3128"}}));
    struct stat info = {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_gid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0644u);

    // No sign-in, no administrator prompt, no file of the user's.
    EXPECT_TRUE(double_.requests().empty());
    EXPECT_TRUE(scriptArguments().empty());
    EXPECT_FALSE(fs::exists(userPreferenceFile()));

    // A second run replaces the file whole; --https alone sets the port as the setup window's
    // box does.
    ASSERT_EQ(run({"--configure", "--system", "--https"}).exitStatus, 0);
    EXPECT_EQ(testsupport::readPropertyList(file.string()).entries,
              (Entries{{"UseHttps", "1"}, {"ServerPort", "443"}}));
}

TEST_F(SystemSettings, LockedSettingsAreRefusedByConfigureAndWrittenByItsSave) {
    const fs::path settings = folder_.path() / "site.json";
    testsupport::writeFile(settings, R"({"PrinterDescription": "Office 3", "UseProxy": false})");
    const auto locked = run({"--configure", "--system", "--lock", "--from", settings.string()});
    ASSERT_EQ(locked.exitStatus, 0) << locked.standardError;
    const fs::path file = lockedFolder() / "50-configure.plist";
    EXPECT_EQ(testsupport::readPropertyList(file.string()).entries,
              (Entries{{"PrinterDescription", "Office 3"}, {"UseProxy", "0"}}));
    EXPECT_FALSE(fs::exists(siteFolder() / "50-configure.plist"));

    storeSettings({{"PrinterDescription", "My own"}});
    const std::vector<std::string> server = {
        "--configure", "--server",        "127.0.0.1", "--port", std::to_string(double_.port()),
        "--no-https",  "--print-user-id", kKnownUID};
    struct Refusal {
        std::vector<std::string> more;
        const char* named;
    };
    const fs::path user = folder_.path() / "user.json";
    testsupport::writeFile(user, R"({"PrinterDescription": "Mine"})");
    const Refusal refusals[] = {
        {{"--printer-name", "Mine"}, "--printer-name (PrinterDescription, "},
        {{"--proxy", "127.0.0.1:3128"}, "--proxy (UseProxy, "},
        {{"--from", user.string()}, "PrinterDescription ("},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.named);
        std::vector<std::string> arguments = server;
        arguments.insert(arguments.end(), refusal.more.begin(), refusal.more.end());
        const auto outcome = run(arguments);
        EXPECT_EQ(outcome.exitStatus, 2);
        EXPECT_NE(outcome.standardError.find(std::string(refusal.named) + file.string() + ")"),
                  std::string::npos)
            << outcome.standardError;
        EXPECT_NE(outcome.standardError.find("locked by the administrator"), std::string::npos);
        EXPECT_TRUE(double_.requests().empty()) << "refused before any sign-in";
    }

    // Without an option for a locked key it signs in and places the locked value.
    const auto placed = run(server);
    ASSERT_EQ(placed.exitStatus, 0) << placed.standardError;
    const auto stored = testsupport::readPropertyList(userPreferenceFile().string());
    EXPECT_EQ(stored.value("PrinterDescription"), "Office 3");
    EXPECT_EQ(stored.value("UseProxy"), "0");
}

// The HTTPS switch fills the port as the window's box does, but not a locked one: the sign-in
// goes to the locked port, the one that is saved.
TEST_F(SystemSettings, TheHttpsSwitchLeavesALockedPortAlone) {
    const std::string port = std::to_string(double_.port());
    placeFile(lockedFolder(), "40-debconf.plist", {{"ServerPort", port}});
    const auto outcome =
        run({"--configure", "--server", "127.0.0.1", "--no-https", "--print-user-id", kKnownUID});
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    EXPECT_EQ(double_.requestsTo("/Share/UserLogin").size(), 1u);
    const auto stored = testsupport::readPropertyList(userPreferenceFile().string());
    EXPECT_EQ(stored.value("ServerPort"), port);
    EXPECT_EQ(stored.value("UseHttps"), "0");
}

TEST_F(SystemSettings, RefusesWhatMustNotGoIntoAMachineWideFile) {
    const fs::path secret = folder_.path() / "secret.plist";
    testsupport::writePropertyList(secret.string(),
                                   {{"ServerName", "127.0.0.1"}, {"Password", "hunter2"}});
    const fs::path password = folder_.path() / "password";
    testsupport::writeFile(password, "hunter2\n");
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
        const char* standardError;
    };
    const Case cases[] = {
        {{"--system", "--print-user-id", "1"}, 2, "--print-user-id cannot go into"},
        {{"--system", "--proxy-password-stdin"}, 2, "--proxy-password-stdin cannot go into"},
        {{"--system", "--proxy-password-file", password.string()},
         2,
         "--proxy-password-file cannot go into"},
        {{"--system", "--from", secret.string()}, 2, "Password cannot go into"},
        {{"--system", "--server", "127.0.0.1", "--install"}, 2, "--install cannot go into"},
        {{"--lock", "--server", "127.0.0.1"}, 2, "--lock works only together with --system"},
        {{"--system"}, 2, "needs at least one setting"},
        {{"--system", "--lock"}, 2, "needs at least one setting"},
        {{"--system", "--server", "10.0.1"}, 2, "\"10.0.1\" is not a dotted IPv4 address"},
        {{"--system", "--port", "65536"}, 2, "--port is not allowed"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--configure"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.standardError);
        const auto outcome = run(arguments, std::string("hunter2\n"));
        EXPECT_EQ(outcome.exitStatus, c.exitStatus) << outcome.standardError;
        EXPECT_NE(outcome.standardError.find(c.standardError), std::string::npos)
            << outcome.standardError;
    }
    EXPECT_FALSE(fs::exists(root_ / "etc" / "velquin" / "defaults.d"));
    EXPECT_FALSE(fs::exists(root_ / "etc" / "velquin" / "managed.d"));
}

TEST_F(SystemSettings, OnlyRootWritesTheMachineWideFile) {
    // The world is readable by others; run the same command as the unprivileged "nobody".
    const auto outcome = platform::runProcess(
        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", VELQUIN_CLI,
         "--configure", "--system", "--server", "127.0.0.1"},
        {"HOME=" + home_.string(), "VELQUIN_RESOURCES_DIR=" + resources_.string(),
         "VELQUIN_TEST_ROOT=" + root_.string(), "LANG=en_US.UTF-8", "LC_ALL=en_US.UTF-8"});
    if (!outcome.started || outcome.standardError.find("velquin:") == std::string::npos) {
        GTEST_SKIP() << "the build cannot run as nobody here: " << outcome.standardError;
    }
    EXPECT_EQ(outcome.exitStatus, 6) << outcome.standardError;
    EXPECT_NE(outcome.standardError.find("must run as root"), std::string::npos)
        << outcome.standardError;
    EXPECT_FALSE(fs::exists(siteFolder()));
}

TEST_F(SystemSettings, TheDiagnosisNamesWhereEachSettingComesFrom) {
    storeSettings({{"ServerName", "127.0.0.1"}, {"ServerPort", "80"}, {"UID", kKnownUID}});
    const fs::path locked =
        placeFile(lockedFolder(), "40-debconf.plist", {{"ServerName", "127.0.0.2"}});
    const fs::path site = placeFile(siteFolder(), "40-debconf.plist", {{"ProxyPort", "3128"}});

    auto [outcome, detail] = settingsCheck();
    EXPECT_EQ(outcome, "pass") << detail;
    for (const std::string& part :
         {"locked by " + locked.string() + ": ServerName",
          std::string("your file: ServerPort, UID"), "site file " + site.string() + ": ProxyPort",
          std::string("the app's defaults: PrinterDescription, UseHttps")}) {
        EXPECT_NE(detail.find(part), std::string::npos) << part << "\n" << detail;
    }
    EXPECT_EQ(detail.find(kKnownUID), std::string::npos) << "names only, no value";

    // A file another user could have changed is skipped, and the check says so.
    const fs::path bad =
        placeFile(siteFolder(), "60-bad.plist", {{"ServerPort", "81"}},
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::group_write | fs::perms::others_read);
    std::tie(outcome, detail) = settingsCheck();
    EXPECT_EQ(outcome, "fail") << detail;
    EXPECT_NE(detail.find("skipped " + bad.string() + ": writable by group or others"),
              std::string::npos)
        << detail;
    EXPECT_NE(detail.find("your file: ServerPort"), std::string::npos) << detail;
}

}  // namespace
}  // namespace velquin::clitest
