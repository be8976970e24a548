// User authentication: whether it is in effect, the charset number, the login user name and the
// password text, from job options and from the PPD.
#include "Exception.h"
#include "UserAuthentication.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using strandle_test::opensslPasswordText;
using strandle_test::TempDir;

constexpr const char* kPrefix = "com.korvane.printsettings.UserAuth.";

// Builds one name=value pair in the form the options argument carries. A value with spaces or
// other special characters needs quotes from the caller.
std::string jobOption(const std::string& name, const std::string& value) {
    return std::string(kPrefix) + name + "=" + value;
}

// A job over the test PPD, marked as the reporter start marks it.
struct Job {
    TempDir dir;
    std::string options;
    std::string user;
    // The entries point into options and user above, so those strings are declared first and must
    // not be changed or moved while argv or the job is in use.
    std::vector<char*> argv;
    JobInfoPtr job;

    // Each edit pairs a text of the test PPD with its replacement, and an empty replacement takes
    // the text out. The requesting user becomes the third argument, from which the PPD's login
    // name type can take the name.
    explicit Job(std::string jobOptions,
                 const std::vector<std::pair<std::string, std::string>>& edits = {},
                 std::string requestingUser = "alice")
        : options(std::move(jobOptions)), user(std::move(requestingUser)) {
        // The environment belongs to the whole test process, so each Job sets all three variables
        // again and no value leaks in from an earlier case. A test that needs another LANG or
        // SOFTWARE must set it after it has built the Job.
        setenv("PPD", strandle_test::writeJobPpd(dir, edits).c_str(), 1);
        setenv("SOFTWARE", "CUPS/2.4", 1);
        setenv("LANG", "C", 1);
        // argv takes pointers to writable characters, which string literals do not give; static
        // arrays also outlive the constructor.
        static char program[] = "strandle";
        static char jobId[] = "1";
        static char title[] = "t";
        static char copies[] = "1";
        argv = {program, jobId, user.data(), title, copies, options.data(), nullptr};
        // A count of 6 means that no file argument is given; the closing null pointer is not
        // counted.
        job = CreateJobInfo(6, argv.data());
        if (job && job->ppd != nullptr) {
            // Defaults go first and the job's options over them. In the other order the defaults
            // would replace what the job chose.
            ppdMarkDefaults(job->ppd);
            cupsMarkOptions(job->ppd, job->numOptions, job->options);
        }
        // err_no is shared state that the set-up may have touched. Clearing it here lets a test
        // tie the code it finds to the calls it makes itself.
        err_no = 0;
    }

    // The area starts zero-filled, so a call that writes nothing reads as an empty name. The
    // optional result tells such a failure apart from a name that is really empty.
    std::string loginName(int* result = nullptr) {
        std::array<char, 256> out{};
        const int r = UaGetLoginUserName(job.get(), out);
        if (result != nullptr) {
            *result = r;
        }
        return out.data();
    }

    // Expects 0 on every use, so a test that gets an empty text back also knows that the call
    // reported success.
    std::string password() {
        std::array<char, 256> out{};
        EXPECT_EQ(UaGetPassword(job.get(), out), 0);
        return out.data();
    }
};

TEST(UaGetFunctionValid, NeedsPpdSupportAndTheJobOrThePpdSwitch) {
    struct Case {
        std::string options;
        std::vector<std::pair<std::string, std::string>> edits;
        int valid;
    };
    const std::string on = jobOption("EnableUserAuth", "True");
    // The job option is matched without regard to letter case but only against "true", so "yes"
    // counts as off. A job option that is present decides alone: "False" beats a PPD choice of
    // true.
    const Case cases[] = {
        {on, {}, 1},
        {jobOption("EnableUserAuth", "TRUE"), {}, 1},
        {jobOption("EnableUserAuth", "yes"), {}, 0},
        // The job option wins over the PPD's choice, either way.
        {jobOption("EnableUserAuth", "False") + " KVEnableUserAuth=true", {}, 0},
        {"KVEnableUserAuth=true", {}, 1},
        {"KVEnableUserAuth=TRUE", {}, 1},
        {"KVEnableUserAuth=false", {}, 0},
        {"a=b", {}, 0},
        // The PPD's support attribute is compared exactly.
        {on, {{"*KVUserAuthenticationSupport: true", "*KVUserAuthenticationSupport: True"}}, 0},
        {on, {{"*KVUserAuthenticationSupport: true", ""}}, 0},
    };
    for (const Case& c : cases) {
        Job job(c.options, c.edits);
        EXPECT_EQ(UaGetFunctionValid(job.job.get()), c.valid) << c.options;
    }
    EXPECT_EQ(UaGetFunctionValid(nullptr), 0);
}

TEST(UaGetFunctionValid, AbsentJobOptionRecordsCodeSix) {
    Job job("KVEnableUserAuth=true");
    EXPECT_EQ(UaGetFunctionValid(job.job.get()), 1);
    // The lookup of the missing job option leaves its code behind even though the answer is valid.
    // A code in err_no therefore does not prove that the call failed.
    EXPECT_EQ(err_no, kErrorAbsentOption);
}

TEST(UaGetCharsetCode, FromTheJobOptionElseFromLang) {
    struct Case {
        const char* lang;
        std::string options;
        int code;
    };
    // A job option is read as a leading integer: "33abc" gives 33 and "+13" gives 13. One with no
    // number, an unknown number such as 7 or one out of range gives 2 and does not fall back to
    // LANG, as "x13" under a Japanese locale shows.
    const Case cases[] = {
        {"ja_JP.UTF-8", "a=b", 1},
        {"zh_CN.UTF-8", "a=b", 33},
        {"zh_TW.Big5", "a=b", 9},
        {"ko_KR.UTF-8", "a=b", 13},
        {"en_US.UTF-8", "a=b", 2},
        {nullptr, "a=b", 2},
        {"en_US.UTF-8", jobOption("AuthLanguage", "9"), 9},
        {"en_US.UTF-8", jobOption("AuthLanguage", "7"), 2},
        {"ja_JP.UTF-8", jobOption("AuthLanguage", "33abc"), 33},
        {"ja_JP.UTF-8", jobOption("AuthLanguage", "x13"), 2},
        {"ja_JP.UTF-8", jobOption("AuthLanguage", "+13"), 13},
        {"ja_JP.UTF-8", jobOption("AuthLanguage", "99999999999999999999"), 2},
    };
    for (const Case& c : cases) {
        Job job(c.options);
        // The Job constructor has just set LANG to "C", so the case's own value has to be put in
        // place here, before the lookup.
        if (c.lang == nullptr) {
            unsetenv("LANG");
        } else {
            setenv("LANG", c.lang, 1);
        }
        EXPECT_EQ(UaGetCharsetCode(job.job.get()), c.code) << (c.lang ? c.lang : "") << c.options;
    }
}

TEST(UaGetLoginUserName, JobOptionIsCutAndConverted) {
    struct Case {
        std::string name;
        int charset;
        std::string converted;
    };
    // The charset comes from the job option, so LANG plays no part. Charset 33 passes the UTF-8
    // bytes through, yet still refuses a text with an invalid first byte, because the cut to 128
    // bytes comes before any conversion.
    const Case cases[] = {
        {std::string(200, 'a'), 2, std::string(128, 'a')},
        {"caf\xc3\xa9", 2, "caf\xe9"},
        {"\xe6\x97\xa5\xe6\x9c\xac", 2, ""},  // nothing representable in ISO-8859-1
        {"\xe6\x97\xa5\xe6\x9c\xac", 1, "\x93\xfa\x96\x7b"},
        {"\xe6\x97\xa5\xe6\x9c\xac", 33, "\xe6\x97\xa5\xe6\x9c\xac"},
        {"\x80name", 2, ""},  // not UTF-8 at its first byte
        {"\x80name", 33, ""},
        {"ab\xc3", 2, "ab"},  // a character cut at the end
    };
    for (const Case& c : cases) {
        // The quotes keep the name one option value while the options text is parsed.
        Job job(jobOption("LoginUserName", "'" + c.name + "'") + " " +
                jobOption("AuthLanguage", std::to_string(c.charset)));
        // Starts at a value that no case expects, so the 0 below must come from the call. A name
        // that converts to nothing still succeeds and does not fall back to the PPD.
        int result = 1;
        EXPECT_EQ(job.loginName(&result), c.converted) << c.name;
        EXPECT_EQ(result, 0);
    }
}

TEST(UaGetLoginUserName, FallsBackToThePpd) {
    struct Case {
        std::string options;
        std::string software;
        int result;
        std::string name;
    };
    // The same choice can end differently by scheduler: "Fixed" is no custom value, which gives an
    // empty name with success under 2.4 but -1 under 2.0. The accented ID is likewise refused
    // under 2.0 and converted to one Latin-1 byte under 2.4.
    const Case cases[] = {
        // The requesting user, whatever letter case the choice has.
        {"KVAuthLoginUserNameType=LoginUserName", "CUPS/2.4", 0, "alice"},
        {"KVAuthLoginUserNameType=loginusername", "CUPS/2.4", 0, "alice"},
        // The defined user ID.
        {"KVAuthLoginUserNameText=Custom.u1001", "CUPS/2.4", 0, "u1001"},
        {"KVAuthLoginUserNameType=Other KVAuthLoginUserNameText=Custom.u1001", "CUPS/2.4", 0,
         "u1001"},
        {"KVAuthLoginUserNameText=None", "CUPS/2.4", -1, ""},
        {"KVAuthLoginUserNameText=Fixed", "CUPS/2.4", 0, ""},
        // An older scheduler: the ID must be 1 to 128 bytes of printable ASCII.
        {"KVAuthLoginUserNameText=Custom.u1001", "CUPS/2.0", 0, "u1001"},
        {"KVAuthLoginUserNameText=Fixed", "CUPS/2.0", -1, ""},
        {"KVAuthLoginUserNameText='Custom.caf\xc3\xa9'", "CUPS/2.0", -1, ""},
        {"KVAuthLoginUserNameText='Custom.caf\xc3\xa9'", "CUPS/2.4", 0, "caf\xe9"},
    };
    for (const Case& c : cases) {
        Job job(c.options);
        // Replaces the version set by the Job constructor; it has to come after the Job and before
        // the lookup.
        setenv("SOFTWARE", c.software.c_str(), 1);
        int result = 1;
        EXPECT_EQ(job.loginName(&result), c.name) << c.options << " " << c.software;
        EXPECT_EQ(result, c.result) << c.options << " " << c.software;
    }
}

TEST(UaGetLoginUserName, DefinedIdIsUsedWhenTheTypeIsNotMarkedAtAll) {
    Job job("KVAuthLoginUserNameText=Custom.u7",
            {{"*DefaultKVAuthLoginUserNameType: DefinedUserID\n", ""}});
    // The option has no default now; nothing marks it.
    ASSERT_EQ(getPPDMarkedChoice(job.job.get(), "KVAuthLoginUserNameType"), nullptr);
    // A type with no marked choice must read as 0, the result that leads on to the defined ID, and
    // must not be taken for an error.
    EXPECT_EQ(getPPDLoginUserNameType(job.job.get()), 0);
    EXPECT_EQ(job.loginName(), "u7");
}

TEST(UaGetPassword, PreEncryptedJobOptionIsCopiedWithinTheArea) {
    Job job(jobOption("EncryptedPasswordAuth", std::string(300, 'E')) +
            " KVAuthLoginPassword=Custom.ignored");
    // The 256-byte area holds 255 characters and the terminator, so the 300 are cut. The text is
    // passed on as it came: it is not encrypted a second time, and the PPD password beside it is
    // ignored.
    EXPECT_EQ(job.password(), std::string(255, 'E'));
}

TEST(UaGetPassword, PpdPasswordIsEncryptedUnderThePpdName) {
    struct Case {
        std::string options;
        std::string name;
        std::string key;
        std::string password;
    };
    // Each case gives the name, key text and password that should enter the encryption after all
    // cuts and checks. A rejected key does not fail the job; the password is then encrypted as if
    // no key text had been set.
    const Case cases[] = {
        {"KVAuthLoginUserNameType=LoginUserName KVAuthLoginPassword=Custom.s3cret", "alice", "",
         "s3cret"},
        // No password chosen: the empty password is encrypted.
        {"KVAuthLoginUserNameType=LoginUserName", "alice", "", ""},
        // The job's login name is for the header only; the key comes from the PPD's name.
        {jobOption("LoginUserName", "bob") +
             " KVAuthLoginUserNameText=Custom.u1 KVAuthLoginPassword=Custom.pw",
         "u1", "", "pw"},
        // The key text, only when encryption is switched on.
        {"KVAuthLoginUserNameType=LoginUserName KVAuthLoginPassword=Custom.pw "
         "KVAuthEnableEncryption=True KVAuthEncryptionKey=Custom.K3y",
         "alice", "K3y", "pw"},
        {"KVAuthLoginUserNameType=LoginUserName KVAuthLoginPassword=Custom.pw "
         "KVAuthEncryptionKey=Custom.K3y",
         "alice", "", "pw"},
        // Key texts that are too long or hold bytes outside printable ASCII count as empty.
        {"KVAuthLoginUserNameType=LoginUserName KVAuthLoginPassword=Custom.pw "
         "KVAuthEnableEncryption=true KVAuthEncryptionKey=Custom." +
             std::string(33, 'k'),
         "alice", "", "pw"},
        {"KVAuthLoginUserNameType=LoginUserName KVAuthLoginPassword=Custom.pw "
         "KVAuthEnableEncryption=true KVAuthEncryptionKey=Custom." +
             std::string(32, 'k'),
         "alice", std::string(32, 'k'), "pw"},
        {"KVAuthLoginUserNameType=LoginUserName KVAuthLoginPassword=Custom.pw "
         "KVAuthEnableEncryption=true KVAuthEncryptionKey='Custom.k\tey'",
         "alice", "", "pw"},
        {"KVAuthLoginUserNameType=LoginUserName KVAuthLoginPassword=Custom.pw "
         "KVAuthEnableEncryption=true KVAuthEncryptionKey='Custom.k\xc3\xa9y'",
         "alice", "", "pw"},
        // Name and password are cut to 128 bytes before they are encrypted.
        {"KVAuthLoginUserNameType=LoginUserName KVAuthLoginPassword=Custom." +
             std::string(150, 'p'),
         "alice", "", std::string(128, 'p')},
    };
    for (const Case& c : cases) {
        Job job(c.options);
        // The expected text is computed by openssl from the case's inputs, so a wrong name, key or
        // password shows as a different text.
        EXPECT_EQ(job.password(), opensslPasswordText(c.name, c.key, c.password)) << c.options;
        EXPECT_EQ(err_no, kErrorAbsentOption) << c.options;  // the option lookups, nothing worse
    }
}

// The locale "C" selects ISO-8859-1, so both accented letters shrink from two bytes to one.
// Encrypting first and converting later would give another text, as would converting only the
// password, because the name enters the encryption too.
TEST(UaGetPassword, PasswordIsConvertedBeforeItIsEncrypted) {
    Job job("KVAuthLoginUserNameType=LoginUserName KVAuthLoginPassword='Custom.p\xc3\xa4ss'", {},
            "caf\xc3\xa9");
    EXPECT_EQ(job.password(), opensslPasswordText("caf\xe9", "", "p\xe4ss"));
}

TEST(UaGetPassword, NoPpdNameLeavesThePasswordEmpty) {
    Job job("KVAuthLoginUserNameText=None KVAuthLoginPassword=Custom.s3cret");
    // Without a name there is nothing to derive the key from, so the result is an empty text and
    // not a password encrypted under an empty name. The call still returns 0.
    EXPECT_EQ(job.password(), "");
}

TEST(UaGetPassword, OlderSchedulerRefusesAnInvalidPlainPassword) {
    // The tab is outside printable ASCII. The older scheduler's check turns such a password into
    // the empty one, which is still encrypted, so the result is not an empty text.
    Job job("KVAuthLoginUserNameType=LoginUserName KVAuthLoginPassword='Custom.p\tw'");
    setenv("SOFTWARE", "CUPS/1.7", 1);
    EXPECT_EQ(job.password(), opensslPasswordText("alice", "", ""));
    // The same Job serves both halves, so the version must be read again on each call; a value
    // kept from the first call would fail here.
    setenv("SOFTWARE", "CUPS/2.2", 1);
    EXPECT_EQ(job.password(), opensslPasswordText("alice", "", "p\tw"));
}

TEST(UaGetPassword, MissingAreaDoesNothing) {
    Job job("KVAuthLoginUserNameType=LoginUserName");
    // An area of size zero has no room even for a terminator. The call must return before it
    // writes and still report success.
    EXPECT_EQ(UaGetPassword(job.job.get(), std::span<char>()), 0);
}

// The result is 0 for a valid key and 1 for a refused one, the reverse of a truth value. An empty
// key is valid and a null pointer is not.
TEST(IsValidEncryptionKey, AcceptsUpTo32PrintableBytes) {
    EXPECT_EQ(isValidEncryptionKey(""), 0);
    EXPECT_EQ(isValidEncryptionKey(std::string(32, 'k').c_str()), 0);
    EXPECT_EQ(isValidEncryptionKey(std::string(33, 'k').c_str()), 1);
    EXPECT_EQ(isValidEncryptionKey("a\x01"), 1);
    EXPECT_EQ(isValidEncryptionKey("\x80"), 1);
    EXPECT_EQ(isValidEncryptionKey(nullptr), 1);
}

}  // namespace
