// Every argument reaches the script as one unchanged word in its place, whichever way the
// command travels: as an argument vector (the test runner), through pkexec and the app's
// administrator helper, or as the AppleScript statement that macOS would run (decoded here and
// run through bash, as "do shell script" does).
#include "Locations.h"
#include "AdminPrompt.h"
#include "ShellQuoting.h"
#include "InstallTestSupport.h"
#include "KVPDFInstaller.h"
#include "PkexecAdminPrompt.h"
#include "ProcessRunner.h"
#include "UnelevatedAdminPrompt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace velquin;
using namespace velquin::platform;
using velquin::testsupport::decodeAppleScriptLiteral;

namespace {

// The blanks at the inner ends are part of the match: the prefix's length is then exactly the
// index of the literal's opening quote, and the suffix begins right after its closing one.
const std::string kPrefix = "do shell script ";
const std::string kSuffix = " with administrator privileges";

// Runs the AppleScript statement the way macOS would: decode the string literal and hand the
// command line it holds to bash. Any statement not of the expected shape fails the test.
class AppleScriptThroughBash : public AdminPrompt {
  public:
    std::string statement(const AdminCommand& command) const override {
        return appleScriptStatement(command);
    }
    AdminResult runWithAdministratorPrivileges(
        const AdminCommand& command,
        const std::function<void(const std::string& line)>& = {}) override {
        const std::string text = statement(command);
        AdminResult outcome;
        std::size_t end = 0;
        // rfind with position 0 can match at the very start only, which makes it a prefix test.
        // The decoder sets `end` just past the closing quote, so comparing the rest with the
        // suffix rejects extra text as well as a second statement.
        const auto commandLine = text.rfind(kPrefix, 0) == 0
                                     ? decodeAppleScriptLiteral(text, kPrefix.size(), end)
                                     : std::nullopt;
        if (!commandLine || text.substr(end) != kSuffix) {
            ADD_FAILURE() << "not a single do shell script statement: " << text;
            outcome.error = AdminError{AdminErrorKind::NotStarted, "malformed statement", -2753};
            return outcome;
        }
        // Bash receives the decoded line as one argument of -c, so it is parsed by a shell exactly
        // once. A missing quote in the statement therefore shows up as changed words in the
        // probe's record.
        const ProcessOutcome run = runProcess({"/bin/bash", "-c", *commandLine});
        if (run.exitStatus == 0) {
            outcome.result = run.standardOutput;
        } else {
            outcome.error = AdminError{AdminErrorKind::Failed, run.standardError, run.exitStatus};
        }
        return outcome;
    }
};

enum class Route { ArgumentVector, Pkexec, AppleScript };

std::string routeName(Route route) {
    switch (route) {
        case Route::ArgumentVector:
            return "ArgumentVector";
        case Route::Pkexec:
            return "Pkexec";
        case Route::AppleScript:
            return "AppleScript";
    }
    return "?";
}

// `name` becomes part of the generated test's name, so it has to be unique and made of letters,
// digits or underscores; the other two are the words under test.
struct Texts {
    const char* name;
    std::string printerName;
    std::string userID;
};

// Each row breaks a different careless form of quoting. Unquoted, "Office  Printer " would split
// in two and lose its blanks, an empty text would vanish and shift the words after it, and the
// backquoted command would create a file.
const std::vector<Texts> kTexts = {
    {"Plain", "Office", "12345"},
    {"Blanks", "Office  Printer ", " 1 2 "},
    {"SingleQuotes", "it's 'quoted'", "'"},
    {"DoubleQuotes", "say \"hi\"", "\""},
    {"Backslashes", "back\\slash\\", "\\'\\\"\\\\"},
    {"Dollars", "$HOME ${PATH} $1 $@", "$"},
    {"CommandSubstitution", "`touch pwned` $(touch pwned)", "`"},
    {"Newlines", "line1\nline2\n", "\n"},
    {"BothEmpty", "", ""},
    {"LeadingDash", "-p --help", "-c"},
    {"ShellSyntax", "a; b && c | d > e < f & #", "*?[a]~"},
    {"NonAscii", "打印机 tab\there", "用户"},
};

// GoogleTest finds these two by argument-dependent lookup, so they must stay in the namespace of
// their types. Failure messages then show the case's name.
void PrintTo(Route route, std::ostream* os) {
    *os << routeName(route);
}
void PrintTo(const Texts& texts, std::ostream* os) {
    *os << texts.name;
}

class ArgumentPassing : public ::testing::TestWithParam<std::tuple<Route, Texts>> {
  protected:
    void SetUp() override {
        // A resources folder and a home folder whose names hold blanks, quotes and a dollar.
        base_ = dir_.path() / "app's \"folder\" $x";
        resources_ = base_ / "share" / "velquin";
        home_ = dir_.path() / "home 'of' \\ user";
        record_ = dir_.path() / "record";
        // Both probes write to one record file; the first recorded word, the script's own path,
        // tells which of them ran.
        velquin::testsupport::writeProbe(resources_ / "InstallPkg.sh", record_);
        velquin::testsupport::writeProbe(resources_ / "CopyPlist.sh", record_);
        fs::create_directories(home_);
    }

    std::shared_ptr<AdminPrompt> prompt(Route route) {
        switch (route) {
            case Route::ArgumentVector:
                return std::make_shared<UnelevatedAdminPrompt>();
            case Route::AppleScript:
                return std::make_shared<AppleScriptThroughBash>();
            case Route::Pkexec: {
                // The helper as installed beside the resources; pkexec stands in as a program
                // that authorises and runs its command like the real one.
                const fs::path helper = base_ / "libexec" / "velquin" / "velquin-admin";
                fs::create_directories(helper.parent_path());
                // copy_file throws if the target exists, so a test can ask for the Pkexec prompt
                // once only and has to reuse the installer for further runs.
                fs::copy_file(VELQUIN_ADMIN_HELPER_BUILT, helper);
                const fs::path pkexec = dir_.path() / "pkexec";
                velquin::testsupport::writeFile(
                    pkexec, "#!/bin/bash\nPKEXEC_UID=$(id -u) exec \"$@\"\n", fs::perms::owner_all);
                return std::make_shared<PkexecAdminPrompt>(pkexec.string(), helper.string());
            }
        }
        return nullptr;
    }

    // The path is built from `home_` at each call, so a test that changes the home folder gets the
    // new location.
    std::string userPreferenceFile() const {
        return home_.string() + "/.config/velquin/com.tamsk.Orbenst.plist";
    }

    velquin::testsupport::TemporaryFolder dir_{"velquin-install"};
    fs::path base_;
    fs::path resources_;
    fs::path home_;
    fs::path record_;
    // With this variable cleared, the preference file is expected under .config in the home
    // folder, whatever the machine running the tests has set.
    velquin::testsupport::ScopedEnvironment configHome_{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_P(ArgumentPassing, InstallScriptReceivesEachWordUnchangedInItsPlace) {
    const auto& [route, texts] = GetParam();
    velquin::testsupport::ScopedEnvironment resources("VELQUIN_RESOURCES_DIR", resources_.string());
    velquin::testsupport::ScopedEnvironment home("HOME", home_.string());
    KVPrinterInstaller installer(prompt(route));

    // The caller's order is not the script's. In the Plain case the call passes 12345, Office,
    // quorrel:/ while the script must see Office, quorrel:/, 12345. Comparing the whole list also
    // catches a lost, split or additional word.
    ASSERT_TRUE(installer.runShellInstallPkg(texts.userID, texts.printerName, "quorrel:/"));

    const auto record = velquin::testsupport::readRecord(record_);
    ASSERT_TRUE(record.has_value()) << "the script did not run";
    const std::vector<std::string> expected = {
        (resources_ / "InstallPkg.sh").string(),
        resources_.string(),
        texts.printerName,
        "quorrel:/",
        texts.userID,
        userPreferenceFile(),
        velquin::platform::currentStagingFileName(),
        "/",
        "-allowUntrusted",
    };
    EXPECT_EQ(*record, expected);
    // The name is relative to the test's working directory, where a shell started there would
    // leave the file if it ran the `touch pwned` text.
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_P(ArgumentPassing, CopyScriptReceivesTheUserPreferenceFile) {
    const auto& [route, texts] = GetParam();
    // The home folder itself carries the texts of the case, and then the configuration folder.
    home_ = dir_.path() / ("home " + texts.printerName + texts.userID);
    fs::create_directories(home_);
    velquin::testsupport::ScopedEnvironment resources("VELQUIN_RESOURCES_DIR", resources_.string());
    velquin::testsupport::ScopedEnvironment home("HOME", home_.string());
    KVPrinterInstaller installer(prompt(route));

    ASSERT_TRUE(installer.runShellCopyPlist());

    auto record = velquin::testsupport::readRecord(record_);
    ASSERT_TRUE(record.has_value()) << "the script did not run";
    std::vector<std::string> expected = {
        (resources_ / "CopyPlist.sh").string(), userPreferenceFile(),
        velquin::platform::currentStagingFileName(), "-allowUntrusted"};
    EXPECT_EQ(*record, expected);

    const fs::path configHome = dir_.path() / ("config " + texts.userID + texts.printerName);
    // The installer is the same one as before, so this second run also shows that the variable is
    // read anew for each copy and not remembered from the first.
    velquin::testsupport::ScopedEnvironment config("XDG_CONFIG_HOME", configHome.string());
    // Without this removal, a second run that never reached the script could be judged by the
    // first run's record.
    fs::remove(record_);

    ASSERT_TRUE(installer.runShellCopyPlist());

    record = velquin::testsupport::readRecord(record_);
    ASSERT_TRUE(record.has_value()) << "the script did not run";
    expected[1] = configHome.string() + "/velquin/com.tamsk.Orbenst.plist";
    EXPECT_EQ(*record, expected);
}

// Three routes times twelve texts give 36 combinations, and each runs both tests above, under
// names such as Pkexec_Newlines.
INSTANTIATE_TEST_SUITE_P(Routes, ArgumentPassing,
                         ::testing::Combine(::testing::Values(Route::ArgumentVector, Route::Pkexec,
                                                              Route::AppleScript),
                                            ::testing::ValuesIn(kTexts)),
                         [](const auto& info) {
                             return routeName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

// The statement keeps the shape macOS expects: fixed words bare, data words single-quoted, the
// whole command line one AppleScript literal.
TEST(AppleScriptStatement, QuotesDataWordsAndEscapesTheLiteral) {
    // The flag marks a fixed word, which stays bare. A data word is quoted twice: It's becomes
    // 'It'\''s' for the shell, and then the AppleScript literal doubles that backslash. In the
    // third word the inner double quotes are escaped for the literal alone.
    const AdminCommand command = {{"/bin/bash", true},
                                  {"/Apps/It's here/CopyPlist.sh", false},
                                  {"say \"a\\b\"", false},
                                  {"-allowUntrusted", true}};
    EXPECT_EQ(
        appleScriptStatement(command),
        R"(do shell script "/bin/bash '/Apps/It'\\''s here/CopyPlist.sh' 'say \"a\\b\"' -allowUntrusted" with administrator privileges)");
}

TEST(AppleScriptLiteralDecoder, RefusesMalformedLiterals) {
    std::size_t end = 0;
    // The three refusals are a literal that never closes, an unknown escape and a text that does
    // not begin with a quote.
    EXPECT_FALSE(decodeAppleScriptLiteral(R"("open)", 0, end));
    EXPECT_FALSE(decodeAppleScriptLiteral(R"("bad \q escape")", 0, end));
    EXPECT_FALSE(decodeAppleScriptLiteral(R"(no quote)", 0, end));
    EXPECT_EQ(decodeAppleScriptLiteral(R"("a\"b\\c" rest)", 0, end),
              std::optional<std::string>("a\"b\\c"));
    // The literal takes nine characters, its two quotes and the backslashes included, so `end` is
    // the index just after the closing quote, where " rest" begins.
    EXPECT_EQ(end, 9u);
}

}  // namespace
