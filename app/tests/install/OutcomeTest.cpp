// How a run's outcome is read: the script's exit status decides, its output does not; a
// dismissed or refused prompt is a failure and the script never runs; paths follow the home and
// resources folders of the moment.
#include "Locations.h"
#include "AdminPrompt.h"
#include "AppleScriptError.h"
#include "InstallTestSupport.h"
#include "KVPDFInstaller.h"
#include "PkexecAdminPrompt.h"
#include "ProcessRunner.h"
#include "UnelevatedAdminPrompt.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;
using namespace velquin;
using namespace velquin::platform;
using velquin::testsupport::AppFolderEnvironment;
using velquin::testsupport::installAdminHelper;
using velquin::testsupport::readFile;
using velquin::testsupport::readRecord;
using velquin::testsupport::ScopedEnvironment;
using velquin::testsupport::TemporaryFolder;
using velquin::testsupport::writeFile;
using velquin::testsupport::writeProbe;

namespace {

class Outcome : public ::testing::Test {
  protected:
    void SetUp() override {
        resources_ = dir_.path() / "share" / "velquin";
        // Just the path is set here; nothing creates the file. A missing record therefore means
        // that no probe ran, which several tests rely on.
        record_ = dir_.path() / "record";
        fs::create_directories(resources_);
        fs::create_directories(dir_.path() / "home");
    }

    // The administrator helper installed beside the resources folder, as the package does.
    fs::path installHelper() { return installAdminHelper(dir_.path()); }

    fs::path fakePkexec(const std::string& body) {
        const fs::path pkexec = dir_.path() / "pkexec";
        writeFile(pkexec, "#!/bin/bash\n" + body + "\n", fs::perms::owner_all);
        return pkexec;
    }

    // Must stay declared before folders_, whose initialiser reads its path: members are
    // initialised in the order of declaration.
    TemporaryFolder dir_{"velquin-install"};
    fs::path resources_;
    fs::path record_;
    // The second path has to match the one SetUp gives resources_, or the installer would look for
    // scripts in a folder where the tests put none. The environment is set before SetUp creates
    // either folder.
    const AppFolderEnvironment folders_{(dir_.path() / "home").string(),
                                        (dir_.path() / "share" / "velquin").string()};
};

struct ExitCase {
    const char* name;
    // Text the probe prints; the outcome must not depend on it.
    std::string say;
    int status;
    bool expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExitCase. Failures then show the case's name instead of a dump of its bytes.
void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class ExitStatus : public Outcome, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitStatus, DecidesTheOutcomeOfBothScripts) {
    const ExitCase& c = GetParam();
    writeProbe(resources_ / "InstallPkg.sh", record_, c.say, c.status);
    writeProbe(resources_ / "CopyPlist.sh", record_, c.say, c.status);
    KVPrinterInstaller installer(std::make_shared<UnelevatedAdminPrompt>());

    EXPECT_EQ(installer.runShellInstallPkg("", "P", "quorrel:/"), c.expected);
    EXPECT_EQ(installer.runShellCopyPlist(), c.expected);
    // Asked for in the failing cases too, so that a false result is not mistaken for scripts that
    // never started.
    EXPECT_TRUE(readRecord(record_).has_value());
}

// Output and status vary independently: no output with status 0 succeeds, while "half done" with
// status 2 fails. The last argument makes each name part of the test's name, so names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ExitStatus,
    ::testing::Values(ExitCase{"PrintsAndEndsWithZero", "done\nall fine\n", 0, true},
                      ExitCase{"SilentZero", "", 0, true}, ExitCase{"SilentOne", "", 1, false},
                      ExitCase{"PrintsAndEndsWithTwo", "half done", 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The reason a failed run gives is the last line the script wrote on standard error, without
// the script's name; the whole text stays in the error record.
TEST_F(Outcome, TheReasonIsTheScriptsLastLineWithoutItsName) {
    struct Case {
        std::string standardError;
        std::string reason;
    };
    // The first text has two lines; the last one counts and loses "InstallPkg.sh: ", leaving "step
    // 2 of 3 failed; do this". The second ends in an empty line, which is passed over. "something
    // else: " stays, because a colon alone does not make the words before it a script's name.
    // Empty text gives an empty reason, yet still an error.
    for (const Case& c : {
             Case{"dpkg: error\nInstallPkg.sh: step 2 of 3 failed; do this\n",
                  "step 2 of 3 failed; do this"},
             Case{"CopyPlist.sh: cannot write in /etc/velquin\n\n", "cannot write in /etc/velquin"},
             Case{"velquin-admin: not one of the app's scripts\n", "not one of the app's scripts"},
             Case{"something else: went wrong", "something else: went wrong"},
             Case{"", ""},
         }) {
        const fs::path script = resources_ / "InstallPkg.sh";
        // The text reaches the script through the environment, so its apostrophes and line breaks
        // need no quoting in the script's source. printf '%s' adds no newline, which keeps the
        // unterminated and the empty case as they are.
        writeFile(script, "#!/bin/bash\nprintf '%s' \"$VELQUIN_SAY\" >&2\nexit 1\n",
                  fs::perms::owner_all);
        KVPrinterInstaller installer(std::make_shared<UnelevatedAdminPrompt>(
            UnelevatedAdminPrompt::Answer::Authorise,
            std::vector<std::string>{"VELQUIN_SAY=" + c.standardError}));
        const ScriptOutcome outcome = installer.installPkg("", "P", "quorrel:/");
        EXPECT_FALSE(outcome.succeeded);
        // Stops the test here when there is no error, since the next line dereferences it.
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->kind, AdminErrorKind::Failed);
        EXPECT_EQ(outcome.reason, c.reason) << c.standardError;
    }
    // The script of the last turn is still in place, so this failure comes from the prompt's
    // answer and not from a missing file.
    KVPrinterInstaller refusing(
        std::make_shared<UnelevatedAdminPrompt>(UnelevatedAdminPrompt::Answer::NoAgent));
    const ScriptOutcome noAgent = refusing.installPkg("", "P", "quorrel:/");
    ASSERT_TRUE(noAgent.error.has_value());
    EXPECT_EQ(noAgent.error->kind, AdminErrorKind::NoAgent);
}

// The resources folder exists but is empty, and the prompt does not refuse; the missing script
// file is what makes both calls fail.
TEST_F(Outcome, MissingScriptIsAFailure) {
    KVPrinterInstaller installer(std::make_shared<UnelevatedAdminPrompt>());
    EXPECT_FALSE(installer.runShellInstallPkg("", "P", "quorrel:/"));
    EXPECT_FALSE(installer.runShellCopyPlist());
}

TEST_F(Outcome, DismissedOrRefusedPromptFailsAndTheScriptNeverRuns) {
    writeProbe(resources_ / "InstallPkg.sh", record_);
    writeProbe(resources_ / "CopyPlist.sh", record_);
    for (auto answer :
         {UnelevatedAdminPrompt::Answer::Cancel, UnelevatedAdminPrompt::Answer::Refuse}) {
        // A new prompt for each answer, so its list of requests starts empty.
        auto prompt = std::make_shared<UnelevatedAdminPrompt>(answer);
        KVPrinterInstaller installer(prompt);
        EXPECT_FALSE(installer.runShellInstallPkg("", "P", "quorrel:/"));
        EXPECT_FALSE(installer.runShellCopyPlist());
        // One request for each of the two calls: the prompt was really asked, so the missing
        // record below is due to its answer.
        EXPECT_EQ(prompt->requests().size(), 2u);
    }
    EXPECT_FALSE(readRecord(record_).has_value());
}

// pkexec's own statuses: 126 (prompt dismissed) and 127 (not authorised) are read as such,
// whatever follows, and 127 with no authentication agent to show the prompt as that; any other
// status is the command's.
TEST_F(Outcome, PkexecStatusesAreReadAsDismissedRefusedOrFailed) {
    writeProbe(resources_ / "CopyPlist.sh", record_);
    // Needed although the fake pkexec never runs it: with no helper in place the prompt fails
    // before it starts pkexec, and no case would reach its status.
    const fs::path helper = installHelper();
    struct Case {
        std::string body;
        AdminErrorKind kind;
        int number;
    };
    // Status 127 appears three times and the error text tells the cases apart: "Not authorized" is
    // a refusal, while either of the two messages about an authentication agent means that no
    // prompt could be shown. Status 4 is not one of pkexec's own, so it counts as the command's
    // failure and keeps its number.
    for (const Case& c : {Case{"exit 126", AdminErrorKind::Cancelled, 126},
                          Case{"echo 'Not authorized' >&2; exit 127", AdminErrorKind::Refused, 127},
                          Case{"echo 'Error creating textual authentication agent: Error opening "
                               "current controlling terminal for the process' >&2; exit 127",
                               AdminErrorKind::NoAgent, 127},
                          Case{"echo 'Error executing command as another user: No authentication "
                               "agent found.' >&2; exit 127",
                               AdminErrorKind::NoAgent, 127},
                          Case{"echo broken >&2; exit 4", AdminErrorKind::Failed, 4}}) {
        PkexecAdminPrompt prompt(fakePkexec(c.body).string(), helper.string());
        const AdminResult outcome = prompt.runWithAdministratorPrivileges(
            {{"/bin/bash", true}, {(resources_ / "CopyPlist.sh").string(), false}});
        ASSERT_TRUE(outcome.error.has_value()) << c.body;
        EXPECT_FALSE(outcome.succeeded());
        EXPECT_EQ(outcome.error->kind, c.kind) << c.body;
        EXPECT_EQ(outcome.error->number, c.number) << c.body;
    }
    // None of the fake bodies executes its arguments, so a record could come only from the script
    // being started some other way.
    EXPECT_FALSE(readRecord(record_).has_value());
}

// osascript's error text: -128 is the dismissed prompt; a script's own failure keeps its message,
// which may run over several lines; text of another shape stays whole.
TEST(OsascriptError, IsReadAsDismissedOrFailed) {
    struct Case {
        std::string text;
        AdminErrorKind kind;
        std::string message;
        int number;
    };
    // In the second text the number is taken from the last parentheses, (1), and "(the log)" stays
    // in the message along with the line break; the position and "execution error: " in front are
    // dropped. The third text has neither that prefix nor a number, so it is kept whole, with its
    // final newline.
    for (const Case& c : {
             Case{"0:123: execution error: User canceled. (-128)\n", AdminErrorKind::Cancelled,
                  "User canceled.", -128},
             Case{"0:80: execution error: InstallPkg.sh: failed\nsee (the log) (1)\n",
                  AdminErrorKind::Failed, "InstallPkg.sh: failed\nsee (the log)", 1},
             Case{"osascript: no such file\n", AdminErrorKind::Failed, "osascript: no such file\n",
                  2},
         }) {
        // The 2 is the number to use when the text carries none, as in the third case; the first
        // two cases show that a number in the text wins over it.
        const AdminError error = parseOsascriptError(c.text, 2);
        EXPECT_EQ(error.kind, c.kind) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
        EXPECT_EQ(error.number, c.number) << c.text;
    }
}

// The real pkexec in a place with no polkit authority (or one that refuses) says 127: a failure,
// and the script does not run.
TEST_F(Outcome, RealPkexecWithoutAuthorisationFailsAndTheScriptNeverRuns) {
    if (!fs::exists("/usr/bin/pkexec")) {
        GTEST_SKIP() << "pkexec is not installed";
    }
    writeProbe(resources_ / "CopyPlist.sh", record_);
    const fs::path helper = installHelper();
    auto prompt = std::make_shared<PkexecAdminPrompt>("/usr/bin/pkexec", helper.string());
    KVPrinterInstaller installer(prompt);

    const bool succeeded = installer.runShellCopyPlist();

    // Where polkit lets this process through, there is no refusal to test. Both conditions are
    // needed: success without a record does not skip, and fails on the next check.
    if (succeeded && readRecord(record_)) {
        GTEST_SKIP() << "polkit authorised this process here; the refusal cannot be shown";
    }
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(readRecord(record_).has_value());
    // Asks the same prompt again directly, because the installer's call returns just true or false
    // and the kind of error is wanted here.
    const AdminResult outcome = prompt->runWithAdministratorPrivileges(
        {{"/bin/bash", true}, {(resources_ / "CopyPlist.sh").string(), false}});
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->kind, AdminErrorKind::Refused) << describe(*outcome.error);
}

TEST_F(Outcome, MissingHelperIsAFailureWithoutAPrompt) {
    writeProbe(resources_ / "CopyPlist.sh", record_);
    // The fake pkexec creates this file before anything else, so its absence shows that pkexec was
    // not started at all, not merely that the script failed.
    const fs::path pkexecRan = dir_.path() / "pkexec-ran";
    PkexecAdminPrompt prompt(fakePkexec("touch '" + pkexecRan.string() + "'; exec \"$@\"").string(),
                             (dir_.path() / "no-helper").string());
    // The installer takes a shared pointer, so it gets a copy of the local prompt.
    KVPrinterInstaller installer(std::make_shared<PkexecAdminPrompt>(prompt));
    EXPECT_FALSE(installer.runShellCopyPlist());
    EXPECT_FALSE(fs::exists(pkexecRan));
    EXPECT_FALSE(readRecord(record_).has_value());
}

// The helper that pkexec runs as root accepts only /bin/bash with one of the two scripts of the
// resources folder installed beside it (the arguments it passes on are the boundary tests').
TEST_F(Outcome, HelperRunsOnlyTheAppsOwnScripts) {
    const fs::path helper = installHelper();
    writeProbe(resources_ / "CopyPlist.sh", record_);
    const fs::path elsewhere = dir_.path() / "elsewhere";
    writeProbe(elsewhere / "CopyPlist.sh", record_);
    writeProbe(elsewhere / "Other.sh", record_);
    // The link has an accepted name in the accepted folder but leads to a script outside it. The
    // helper must refuse it, so checking the name and folder as written is not enough.
    fs::create_symlink(elsewhere / "Other.sh", resources_ / "InstallPkg.sh");
    const std::string prefs =
        (dir_.path() / "home" / ".config" / "velquin" / "com.tamsk.Orbenst.plist").string();

    struct Case {
        std::vector<std::string> argv;
        bool runs;
    };
    const std::string h = helper.string();
    const std::string name = platform::currentStagingFileName();
    // Each refused call differs from the accepted first one in the shell, the script's folder,
    // where the script really lies, or a missing script. The "-c" case would otherwise let the
    // caller run any command.
    for (const Case& c : {
             Case{{h, "/bin/bash", (resources_ / "CopyPlist.sh").string(), prefs, name,
                   "-allowUntrusted"},
                  true},
             Case{{h, "/bin/sh", (resources_ / "CopyPlist.sh").string(), prefs, name,
                   "-allowUntrusted"},
                  false},
             Case{{h, "/bin/bash", "-c", "touch x"}, false},
             Case{{h, "/bin/bash", (elsewhere / "CopyPlist.sh").string(), prefs, name,
                   "-allowUntrusted"},
                  false},
             Case{{h, "/bin/bash", (resources_ / "InstallPkg.sh").string()}, false},  // a link out
             Case{{h, "/bin/bash"}, false},
         }) {
        // The accepted case leaves a record; without this removal the refused cases after it would
        // seem to have run the script.
        fs::remove(record_);
        // The helper is started directly, so the test supplies PKEXEC_UID, which pkexec would
        // otherwise set.
        const ProcessOutcome run = runProcess(c.argv, {"PKEXEC_UID=" + std::to_string(::getuid())});
        // The remainder keeps the index inside short argument lists: with two arguments, 2 % 2 is
        // 0 and the message names the helper instead of reading past the end.
        EXPECT_EQ(run.exitStatus == 0, c.runs)
            << c.argv[2 % c.argv.size()] << ": " << run.standardError;
        EXPECT_EQ(readRecord(record_).has_value(), c.runs) << c.argv[c.argv.size() - 1];
        if (!c.runs) {
            // Statuses 126 and 127 are read as a dismissed or refused prompt, so a refusal by the
            // helper needs a status that cannot be taken for either.
            EXPECT_EQ(run.exitStatus, 1) << "the helper must not use pkexec's statuses";
        }
    }
}

// The helper as the packages ship it clears the scripts' test switches before a script starts;
// the test build's helper passes them on (the other tests move the machine's folders with them).
TEST_F(Outcome, TheShippedHelperClearsTheScriptsTestSwitches) {
    const std::string source = readFile(VELQUIN_ADMIN_HELPER_TEMPLATE);
    const std::string placeholder = "@VELQUIN_HELPER_KEEPS_TEST_SWITCHES@";
    ASSERT_NE(source.find(placeholder), std::string::npos);
    const std::string line = "keep_test_switches=" + placeholder;
    // The placeholder has to be the value of this very assignment; the loop below replaces its
    // first occurrence and relies on that being the switch.
    ASSERT_NE(source.find(line), std::string::npos);
    // The place matters: the helper accepts scripts from the resources folder installed beside it,
    // here share/velquin under the same root.
    const fs::path helper = dir_.path() / "libexec" / "velquin" / "velquin-admin";
    const fs::path seen = dir_.path() / "seen";
    // ${NAME-unset} prints "unset" only for a variable that does not exist. One that was merely
    // emptied would give an empty field and fail the comparison, so the test tells clearing from
    // blanking.
    writeFile(resources_ / "CopyPlist.sh",
              "#!/bin/bash\nprintf '%s|%s|%s|%s' \"${VELQUIN_TEST_ROOT-unset}\" "
              "\"${CUPS_SERVER-unset}\" \"${CUPS_SERVERBIN-unset}\" \"${PKEXEC_UID-unset}\" >'" +
                  seen.string() + "'\n",
              fs::perms::owner_all);
    const std::string prefs =
        (dir_.path() / "home" / ".config" / "velquin" / "com.tamsk.Orbenst.plist").string();
    const std::string uid = std::to_string(::getuid());
    for (const char* keeps : {"no", "yes"}) {
        SCOPED_TRACE(keeps);
        std::string configured = source;
        configured.replace(configured.find(placeholder), placeholder.size(), keeps);
        fs::create_directories(helper.parent_path());
        writeFile(helper, configured, fs::perms::owner_all);
        // Removes the previous turn's answer, so the text read below comes from this run.
        fs::remove(seen);
        const ProcessOutcome run =
            runProcess({helper.string(), "/bin/bash", (resources_ / "CopyPlist.sh").string(), prefs,
                        platform::currentStagingFileName(), "-allowUntrusted"},
                       {"PKEXEC_UID=" + uid, "VELQUIN_TEST_ROOT=/moved",
                        "CUPS_SERVER=/run/other.sock", "CUPS_SERVERBIN=/moved/lib/cups"});
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        // For user 1000, "no" gives unset|unset|unset|1000 and "yes" gives
        // /moved|/run/other.sock|/moved/lib/cups|1000. PKEXEC_UID survives both ways, as it is not
        // a test switch.
        EXPECT_EQ(readFile(seen), std::string(keeps) == std::string("no")
                                      ? "unset|unset|unset|" + uid
                                      : "/moved|/run/other.sock|/moved/lib/cups|" + uid);
    }
    // This build's own helper is the one the tests run.
    EXPECT_NE(readFile(VELQUIN_ADMIN_HELPER_BUILT).find("keep_test_switches=yes"),
              std::string::npos);
}

TEST_F(Outcome, PathsFollowTheHomeAndResourcesFoldersOfEachCall) {
    writeProbe(resources_ / "CopyPlist.sh", record_);
    const fs::path other = dir_.path() / "other resources";
    writeProbe(other / "CopyPlist.sh", record_);
    // One installer serves all three calls, so a path remembered from its construction or from an
    // earlier call would make the later checks fail.
    KVPrinterInstaller installer(std::make_shared<UnelevatedAdminPrompt>());

    ASSERT_TRUE(installer.runShellCopyPlist());
    // Entry 0 of the record is the script's own path and entry 1 its first argument, the user's
    // settings file.
    EXPECT_EQ(readRecord(record_)->at(1),
              (dir_.path() / "home").string() + "/.config/velquin/com.tamsk.Orbenst.plist");

    ScopedEnvironment resources("VELQUIN_RESOURCES_DIR", other.string());
    // This folder need not exist: the probe just records the path it is given and places nothing
    // there.
    ScopedEnvironment home("HOME", "/elsewhere/home");
    ASSERT_TRUE(installer.runShellCopyPlist());
    auto record = readRecord(record_);
    EXPECT_EQ(record->at(0), (other / "CopyPlist.sh").string());
    EXPECT_EQ(record->at(1), "/elsewhere/home/.config/velquin/com.tamsk.Orbenst.plist");

    // HOME still names /elsewhere/home, so this shows that XDG_CONFIG_HOME takes precedence over
    // the .config folder under HOME.
    ScopedEnvironment configHome("XDG_CONFIG_HOME", "/elsewhere/config");
    ASSERT_TRUE(installer.runShellCopyPlist());
    record = readRecord(record_);
    EXPECT_EQ(record->at(1), "/elsewhere/config/velquin/com.tamsk.Orbenst.plist");
}

// The log shows the complete statement, then the error record of a failed run.
TEST_F(Outcome, LogsTheStatementAndTheErrorRecord) {
    // The script needs no interpreter line, since the statement starts /bin/bash and hands it the
    // script as an argument.
    writeFile(resources_ / "CopyPlist.sh", "echo 'cannot place the file' >&2\nexit 3\n",
              fs::perms::owner_all);
    auto prompt = std::make_shared<UnelevatedAdminPrompt>();
    KVPrinterInstaller installer(prompt);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(installer.runShellCopyPlist());
    const std::string log = ::testing::internal::GetCapturedStderr();

    // The paths and the staging name are in single quotes, while /bin/bash and the final switch
    // stand bare. The newline at the end makes sure nothing follows the switch.
    const std::string statementLine =
        "Velquin: scriptCommand=/bin/bash '" + (resources_ / "CopyPlist.sh").string() + "' '" +
        (dir_.path() / "home").string() + "/.config/velquin/com.tamsk.Orbenst.plist' '" +
        platform::currentStagingFileName() + "' -allowUntrusted\n";
    EXPECT_NE(log.find(statementLine), std::string::npos) << log;
    // The message is the script's error text without the newline that echo added, and the number
    // is its exit status, 3.
    EXPECT_NE(log.find("Velquin: {message = \"cannot place the file\"; number = 3;}"),
              std::string::npos)
        << log;
}

// A process-wide prompt installed after the installer was made is the one used.
TEST_F(Outcome, InstallerWithoutItsOwnPromptUsesTheInstalledOne) {
    writeProbe(resources_ / "CopyPlist.sh", record_);
    // Made before any prompt is installed, so the calls below work only if the installer looks the
    // prompt up when it runs a script.
    KVPrinterInstaller installer;
    setAdminPrompt(std::make_unique<UnelevatedAdminPrompt>(UnelevatedAdminPrompt::Answer::Cancel));
    EXPECT_FALSE(installer.runShellCopyPlist());
    EXPECT_FALSE(readRecord(record_).has_value());

    // Replaces the cancelling prompt under the same installer; the change from false to true shows
    // that the lookup happens on every call.
    setAdminPrompt(std::make_unique<UnelevatedAdminPrompt>());
    EXPECT_TRUE(installer.runShellCopyPlist());
    EXPECT_TRUE(readRecord(record_).has_value());
    // The prompt is shared by the whole process, so it is taken out again before other tests run.
    // The checks above are EXPECTs, which do not leave the test early, so a failed one does not
    // skip this step.
    setAdminPrompt(nullptr);
}

}  // namespace
