// The administrator's machine-wide settings from the command line, run as processes under a test
// root: `--configure --system [--lock]` writing its file without a sign-in, its refusals,
// `--configure` refusing a locked setting while the placed file carries the locked value, and
// `--diagnose` naming where each setting comes from and which files were skipped.
#include "CliTestSupport.h"
#include "PrintServiceDouble.h"
#include "SettingsTable.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace velquin::clitest {
namespace {

using doubles::PrintServiceDouble;
using Entries = std::vector<std::pair<std::string, std::string>>;

// The one user ID the print service double is told to recognise. Tests pass it to
// `--print-user-id` or store it as UID, and the diagnosis test searches the report for it, so it
// should stay a string that does not turn up there by chance.
const char* const kKnownUID = "123456";

// Fixture for the tests that run the command line with administrators' files under the test root.
// `placeFile` puts such a file there directly, while `--configure --system` writes one through the
// program. `settingsCheck` and `settingSources` then read back what a fresh `--diagnose` run makes
// of the files as they stand at that moment.
class SystemSettings : public CliWorld {
  public:
    void SetUp() override {
        // The skip returns from `SetUp` before the base class has prepared anything, and
        // googletest then leaves out the test body but still calls `TearDown`. Whatever cleans up
        // after a test must therefore cope with a world that was not set up.
        if (!runningAsRoot()) {
            GTEST_SKIP() << "the machine-wide settings are root's: run as root";
        }
        CliWorld::SetUp();
        double_.setKnownPrintUIDs({kKnownUID});
    }

    // Site defaults, which `--configure --system` writes without `--lock`.
    fs::path siteFolder() const { return root_ / "etc" / "velquin" / "defaults.d"; }
    // Locked settings, written with `--lock`. A key found here wins over the user's own value, and
    // the user's `--configure` refuses options that would set it.
    fs::path lockedFolder() const { return root_ / "etc" / "velquin" / "managed.d"; }

    // An administrator's file, root's own with mode `mode`.
    fs::path placeFile(const fs::path& folder, const std::string& name, const Entries& entries,
                       fs::perms mode = fs::perms::owner_read | fs::perms::owner_write |
                                        fs::perms::group_read | fs::perms::others_read) const {
        // An existing folder is no error here, so one test can place several files in the same
        // folder. `mode` applies to the file, not to the folder.
        fs::create_directories(folder);
        const fs::path path = folder / name;
        testsupport::writePropertyList(path.string(), entries);
        // Replaces the mode the file was created with, so the umask of the test run has no
        // influence. The default works out as 0644; the diagnosis test adds group write to get a
        // file that is skipped.
        fs::permissions(path, mode);
        return path;
    }

    // The settings check of `velquin --diagnose --json`: {outcome, detail}.
    std::pair<std::string, std::string> settingsCheck() const {
        // CUPS_SERVER points at a closed loopback port so that a print system on the build machine
        // is not asked and cannot change the result. The exit status is left unchecked; the JSON
        // is what counts.
        const auto outcome = run({"--diagnose", "--json"}, std::nullopt,
                                 {"CUPS_SERVER=127.0.0.1:" + std::to_string(closedPort_)});
        // With `false` as the last argument a syntax error gives a discarded value instead of an
        // exception. Such a value is not an object, so the test below catches it and can show the
        // raw output.
        const auto document = nlohmann::json::parse(outcome.standardOutput, nullptr, false);
        if (!document.is_object() || !document["checks"].is_array() ||
            !document["settings"].is_array()) {
            // ADD_FAILURE rather than an ASSERT macro, because those return without a value and
            // this method returns a pair. The caller carries on with two empty strings.
            ADD_FAILURE() << outcome.standardOutput << outcome.standardError;
            return {};
        }
        for (const auto& check : document["checks"]) {
            // An entry without a name yields an empty string and is passed over. The first check
            // of the right name is returned.
            if (check.value("name", "") == "settings") {
                return {check.value("outcome", ""), check.value("detail", "")};
            }
        }
        ADD_FAILURE() << "no settings check: " << outcome.standardOutput;
        return {};
    }

    // Where each setting comes from, as `velquin --diagnose --json` says: key -> "source file".
    std::map<std::string, std::string> settingSources() const {
        // Starts the program anew instead of sharing the output of `settingsCheck`, so a caller
        // that has changed a file must call this again to see the effect.
        const auto outcome = run({"--diagnose", "--json"}, std::nullopt,
                                 {"CUPS_SERVER=127.0.0.1:" + std::to_string(closedPort_)});
        const auto document = nlohmann::json::parse(outcome.standardOutput, nullptr, false);
        std::map<std::string, std::string> sources;
        // Unusable output records no failure here and leaves the map empty. Callers notice through
        // `count`, or through `at`, which throws for a missing key.
        if (document.is_object() && document["settings"].is_array()) {
            for (const auto& line : document["settings"]) {
                // The two parts are joined by a space even when there is no file, so a built-in
                // value reads "default " with the space at its end. Expected strings must include
                // it.
                sources[line.value("key", "")] =
                    line.value("source", "") + " " + line.value("file", "");
            }
        }
        return sources;
    }

    // Its record of requests is how tests tell whether a sign-in took place. Googletest builds a
    // new fixture object for each test, so the record starts empty.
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
    // Fatal, since comparing the entries of an unreadable file would only bury the real cause.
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
                                        {"ProxyPort", "3128"},
                                        // The same server as the preferences window names it.
                                        {"ServerIP1", "127"},
                                        {"ServerIP2", "0"},
                                        {"ServerIP3", "0"},
                                        {"ServerIP4", "1"}}));
    // The word `struct` is needed because a function named `stat` hides the type of the same name.
    struct stat info = {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_gid, 0u);
    // The mask drops the file type and keeps the permission bits together with setuid, setgid and
    // sticky. Others need read access, as users' own processes read this file; write access for
    // the group would get it skipped, as the diagnosis test shows.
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

// Locks the printer name and the proxy switch, then tries to change each as a user. Each attempt
// must fail and name the locked file, and a save that leaves them alone must put the locked values
// into the user's file.
TEST_F(SystemSettings, LockedSettingsAreRefusedByConfigureAndWrittenByItsSave) {
    const fs::path settings = folder_.path() / "site.json";
    testsupport::writeFile(settings, R"({"PrinterDescription": "Office 3", "UseProxy": false})");
    const auto locked = run({"--configure", "--system", "--lock", "--from", settings.string()});
    ASSERT_EQ(locked.exitStatus, 0) << locked.standardError;
    const fs::path file = lockedFolder() / "50-configure.plist";
    EXPECT_EQ(testsupport::readPropertyList(file.string()).entries,
              (Entries{{"PrinterDescription", "Office 3"}, {"UseProxy", "0"}}));
    // `--lock` chooses the other folder instead of writing to both.
    EXPECT_FALSE(fs::exists(siteFolder() / "50-configure.plist"));

    // Deliberately different from the locked "Office 3", so the last check of this test shows that
    // the save replaced it.
    storeSettings({{"PrinterDescription", "My own"}});
    // A complete command in itself: run unchanged at the end, it succeeds. A refusal in the loop
    // is therefore due to the options added to it.
    const std::vector<std::string> server = {
        "--configure", "--server",        "127.0.0.1", "--port", std::to_string(double_.port()),
        "--no-https",  "--print-user-id", kKnownUID};
    // `named` is the message up to the path; the loop appends the locked file and a closing
    // bracket. An option is named with its key, as in "--printer-name (PrinterDescription, path)",
    // whereas a setting read through `--from` has no option and appears as "PrinterDescription
    // (path)".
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
        // A fresh copy for each case, so that one case's options do not carry over into the next.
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
    // Both locked values are in the user's file, UseProxy too, although `storeSettings` was not
    // given it and the command did not mention it.
    EXPECT_EQ(stored.value("PrinterDescription"), "Office 3");
    EXPECT_EQ(stored.value("UseProxy"), "0");
}

// The HTTPS switch fills the port as the window's box does, but not a locked one: the sign-in
// goes to the locked port, the one that is saved.
TEST_F(SystemSettings, TheHttpsSwitchLeavesALockedPortAlone) {
    // The double's own port is the locked one and the command gives no `--port`. If `--no-https`
    // filled in another port, the sign-in would miss the double and the request count below would
    // be wrong.
    const std::string port = std::to_string(double_.port());
    placeFile(lockedFolder(), "40-debconf.plist", {{"ServerPort", port}});
    const auto outcome =
        run({"--configure", "--server", "127.0.0.1", "--no-https", "--print-user-id", kKnownUID});
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    EXPECT_EQ(double_.requestsTo("/Share/UserLogin").size(), 1u);
    const auto stored = testsupport::readPropertyList(userPreferenceFile().string());
    EXPECT_EQ(stored.value("ServerPort"), port);
    // The switch itself is not locked, so it is saved as given.
    EXPECT_EQ(stored.value("UseHttps"), "0");
}

// Each case must fail with its own message, and after all ten neither folder may exist. That shows
// a refusal comes before any folder is created, not just before the file is written.
TEST_F(SystemSettings, RefusesWhatMustNotGoIntoAMachineWideFile) {
    const fs::path secret = folder_.path() / "secret.plist";
    testsupport::writePropertyList(secret.string(),
                                   {{"ServerName", "127.0.0.1"}, {"Password", "hunter2"}});
    const fs::path password = folder_.path() / "password";
    // The file exists and is readable, so the refusal is about the option and not about a missing
    // file.
    testsupport::writeFile(password, "hunter2\n");
    // `standardError` is a piece of the expected message, searched for anywhere in the output.
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
        const char* standardError;
    };
    // The last two rows are bad values rather than forbidden options: "10.0.1" has three parts
    // instead of four, and 65536 is one above the highest port.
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
        // Every case gets a line of input, so `--proxy-password-stdin` is not refused merely for
        // having nothing to read.
        const auto outcome = run(arguments, std::string("hunter2\n"));
        EXPECT_EQ(outcome.exitStatus, c.exitStatus) << outcome.standardError;
        EXPECT_NE(outcome.standardError.find(c.standardError), std::string::npos)
            << outcome.standardError;
    }
    EXPECT_FALSE(fs::exists(root_ / "etc" / "velquin" / "defaults.d"));
    EXPECT_FALSE(fs::exists(root_ / "etc" / "velquin" / "managed.d"));
}

// Every setting the table marks machine-wide goes through --from into the machine-wide file,
// the preferences window's own included; the user's own are refused by name.
TEST_F(SystemSettings, TakesEveryMachineWideSettingOfTheTable) {
    // A value each setting's field keeps as it is.
    const auto valueFor = [](const settings::Setting& setting) -> std::string {
        const std::string key = setting.key;
        // A setting may belong to one window's form and not the other, in which case the lookup
        // gives null. Both are asked, and a non-null `flag` in either marks an on/off setting,
        // which takes "1".
        const auto* setup = settings::findFormSetting<SetupViewForm>(setting.key);
        const auto* preferences = settings::findFormSetting<PreferencesForm>(setting.key);
        if ((setup != nullptr && setup->flag != nullptr) ||
            (preferences != nullptr && preferences->flag != nullptr)) {
            return "1";
        }
        if (key == "ServerName") {
            return "127.0.0.5";
        }
        if (key.find("Port") != std::string::npos) {
            return "631";
        }
        // The search respects case, which matters: PrinterDescription contains "ip" but not "IP",
        // so it falls through to the text value. ServerIP3 gets "3".
        if (key.find("IP") != std::string::npos) {
            return std::string(1, key.back());  // the part's own number
        }
        // The key inside the text makes each value different, so a value that landed under the
        // wrong key would show. The "ü" checks that text beyond ASCII survives the way from JSON
        // to the property list.
        return "Name ü " + key;
    };
    // Keeps the keys in the order they are added, the order of the table, where a plain
    // `nlohmann::json` object would sort them by name. `expected` is filled in the same loop, and
    // the comparison below depends on order.
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    Entries expected;
    for (const settings::Setting& setting : settings::kSettings) {
        if (setting.scope == settings::Scope::MachineWide) {
            document[setting.key] = valueFor(setting);
            expected.emplace_back(setting.key, valueFor(setting));
        }
    }
    const fs::path site = folder_.path() / "site.json";
    testsupport::writeFile(site, document.dump());
    const auto outcome = run({"--configure", "--system", "--lock", "--from", site.string()});
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    EXPECT_EQ(
        testsupport::readPropertyList((lockedFolder() / "50-configure.plist").string()).entries,
        expected);

    for (const settings::Setting& setting : settings::kSettings) {
        if (setting.scope != settings::Scope::User) {
            continue;
        }
        SCOPED_TRACE(setting.key);
        const fs::path secret = folder_.path() / "user-only.json";
        // The nested braces make an object with one member, for example {"UID": "1"}, not an
        // array.
        testsupport::writeFile(secret, nlohmann::json{{setting.key, "1"}}.dump());
        const auto refused = run({"--configure", "--system", "--from", secret.string()});
        EXPECT_EQ(refused.exitStatus, 2);
        EXPECT_NE(refused.standardError.find(std::string(setting.key)), std::string::npos)
            << refused.standardError;
    }
    // The refused runs had no `--lock`, so this is where they would have written. The file from
    // the first half lies in the locked folder and does not disturb the check.
    EXPECT_FALSE(fs::exists(siteFolder() / "50-configure.plist"));
}

// The preferences window's settings through their own options.
TEST_F(SystemSettings, SetsThePreferencesWindowsSettingsThroughTheirOptions) {
    const auto outcome = run({"--configure", "--system", "--corp-name", "Acme 北京", "--proxy-user",
                              "print", "--local-server", "10.1.2.3:8631", "--local-server-https"});
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    EXPECT_EQ(testsupport::readPropertyList((siteFolder() / "50-configure.plist").string()).entries,
              (Entries{{"UserName", "print"},
                       {"CorpName", "Acme 北京"},
                       {"UseLocalServer", "1"},
                       {"UseHttpsForLocalServer", "1"},
                       {"LocalServerIP1", "10"},
                       {"LocalServerIP2", "1"},
                       {"LocalServerIP3", "2"},
                       {"LocalServerIP4", "3"},
                       {"LocalServerPort", "8631"}}));
    // A user's own --configure does not take them: they are the preferences window's.
    const auto user = run({"--configure", "--corp-name", "Mine", "--print-user-id", kKnownUID});
    EXPECT_EQ(user.exitStatus, 2);
    EXPECT_NE(user.standardError.find("only machine-wide"), std::string::npos)
        << user.standardError;
}

// Text no strict XML reader takes is refused before anything is written.
TEST_F(SystemSettings, RefusesCharactersThatAreNotXml) {
    // The first two are U+FFFE and U+FFFF, well-formed UTF-8 that XML 1.0 still excludes; the
    // third holds a control character. The literals are split because a hex escape takes in every
    // hex digit that follows: "\xbe2" and "\x01B" would each be read as a single escape.
    for (const std::string& bad : {std::string("Office\xef\xbf\xbe"
                                               "2"),
                                   std::string("Office\xef\xbf\xbf"),
                                   std::string("A\x01"
                                               "B")}) {
        const auto outcome = run({"--configure", "--system", "--printer-name", bad});
        EXPECT_EQ(outcome.exitStatus, 2) << outcome.standardError;
        EXPECT_NE(outcome.standardError.find("--printer-name"), std::string::npos)
            << outcome.standardError;
    }
    EXPECT_FALSE(fs::exists(siteFolder()));
}

// Starts the program through `setpriv` instead of `run`, so the environment that points it at the
// test world has to be spelled out. Clearing the groups matters as well, since the process would
// otherwise keep root's supplementary groups.
TEST_F(SystemSettings, OnlyRootWritesTheMachineWideFile) {
    // The world is readable by others; run the same command as the unprivileged "nobody".
    const auto outcome = platform::runProcess(
        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", VELQUIN_CLI,
         "--configure", "--system", "--server", "127.0.0.1"},
        {"HOME=" + home_.string(), "VELQUIN_RESOURCES_DIR=" + resources_.string(),
         "VELQUIN_TEST_ROOT=" + root_.string(), "LANG=en_US.UTF-8", "LC_ALL=en_US.UTF-8"});
    // A message with "velquin:" shows that the program itself ran and answered. Without one,
    // `setpriv` is missing or the user "nobody" cannot reach the build folder, which says nothing
    // about the rule under test.
    if (!outcome.started || outcome.standardError.find("velquin:") == std::string::npos) {
        GTEST_SKIP() << "the build cannot run as nobody here: " << outcome.standardError;
    }
    // A status of its own, distinct from the 2 that refused arguments give in the tests above.
    EXPECT_EQ(outcome.exitStatus, 6) << outcome.standardError;
    EXPECT_NE(outcome.standardError.find("must run as root"), std::string::npos)
        << outcome.standardError;
    EXPECT_FALSE(fs::exists(siteFolder()));
}

// Spreads settings over the user's file, a locked file and a site file, and leaves others unset,
// so that each of the four sources appears. ServerName is in two places, and the locked file must
// be the one reported.
TEST_F(SystemSettings, TheDiagnosisNamesWhereEachSettingComesFrom) {
    storeSettings({{"ServerName", "127.0.0.1"}, {"ServerPort", "80"}, {"UID", kKnownUID}});
    const fs::path locked =
        placeFile(lockedFolder(), "40-debconf.plist", {{"ServerName", "127.0.0.2"}});
    // Same file name as the locked one on purpose or not, the two are told apart by the full path
    // in the expected strings.
    const fs::path site = placeFile(siteFolder(), "40-debconf.plist", {{"ProxyPort", "3128"}});

    auto [outcome, detail] = settingsCheck();
    EXPECT_EQ(outcome, "pass") << detail;
    const auto sources = settingSources();
    const std::string user = "user " + userPreferenceFile().string();
    for (const auto& [key, source] :
         std::map<std::string, std::string>{{"ServerName", "locked " + locked.string()},
                                            {"ServerPort", user},
                                            {"UID", user},
                                            {"ProxyPort", "site " + site.string()},
                                            {"PrinterDescription", "default "},
                                            {"UseHttps", "default "}}) {
        // Stops the test before `at` could throw for a missing key.
        ASSERT_EQ(sources.count(key), 1u) << key;
        EXPECT_EQ(sources.at(key), source) << key;
    }
    // The user's ID is stored above, so the report had the chance to show it.
    EXPECT_EQ(detail.find(kKnownUID), std::string::npos) << "no secret";

    // A file another user could have changed is skipped, and the check says so.
    const fs::path bad =
        placeFile(siteFolder(), "60-bad.plist", {{"ServerPort", "81"}},
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::group_write | fs::perms::others_read);
    // The names bound above are plain variables of this test, so `tie` can assign the second
    // report to them. The only change since the first is the added file, and that one skipped file
    // turns the whole check from "pass" to "fail".
    std::tie(outcome, detail) = settingsCheck();
    EXPECT_EQ(outcome, "fail") << detail;
    EXPECT_NE(detail.find("skipped " + bad.string() + ": writable by group or others"),
              std::string::npos)
        << detail;
    EXPECT_EQ(settingSources().at("ServerPort"), user) << detail;
}

}  // namespace
}  // namespace velquin::clitest
