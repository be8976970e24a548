// The job record: scheduler version, custom-text checks, marked choices, option lookups and the
// client's time zone.
#include "CCPInfo.h"
#include "Exception.h"
#include "JobInfo.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using strandle_test::TempDir;

// A job record over the test PPD, marked for the job as the filter's record is.
struct MarkedJob {
    // Declared before job, so it is destroyed after it: members go in reverse order, and the
    // record never outlives the directory object that holds its PPD.
    TempDir dir;
    // argv points into the buffers of options, user and title. Changing one of these strings, or
    // copying or moving the whole object, would leave the pointers aimed at the wrong storage.
    std::string options;
    std::string user = "alice";
    std::string title = "Report";
    std::vector<char*> argv;
    JobInfoPtr job;

    // Each pair in edits replaces a piece of the test PPD's text before the file is written, so a
    // test can change a default or a choice name without a PPD of its own.
    explicit MarkedJob(std::string jobOptions,
                       const std::vector<std::pair<std::string, std::string>>& edits = {})
        : options(std::move(jobOptions)) {
        // The record finds its PPD through the environment, so the variable must be set before
        // CreateJobInfo runs. It stays set after the object is gone, and tests that need another
        // value or none set it again themselves.
        setenv("PPD", strandle_test::writeJobPpd(dir, edits).c_str(), 1);
        // Static arrays, because argv takes non-const char pointers and a string literal cannot be
        // passed as one.
        static char program[] = "strandle";
        static char jobId[] = "1";
        static char copies[] = "1";
        // The closing nullptr follows the usual argv form and is not counted: CreateJobInfo gets
        // 6, which means no document file name.
        argv = {program, jobId, user.data(), title.data(), copies, options.data(), nullptr};
        job = CreateJobInfo(6, argv.data());
        // err_no is global and keeps its first code, so whatever an earlier test or the creation
        // above recorded is cleared to let the test start from zero.
        err_no = 0;
    }
};

// The number is major * 100 + minor, with the minor part held at 99: "CUPS/2.150" gives 2 * 100 +
// 99 = 299. The huge major is held at 1000000, which gives 100000001 instead of an overflow. Text
// that does not fit the form gives 0. The newer flag is 1 only above 200, so 2.0 itself still
// counts as old.
TEST(CUPSVersion, ParsesMajorAndMinor) {
    struct Case {
        const char* software;
        int version;
        int newer;
    };
    for (const Case& c :
         {Case{"CUPS/2.0", 200, 0}, Case{"CUPS/2.1", 201, 1}, Case{"CUPS/1.7", 107, 0},
          Case{"CUPS/2.150", 299, 1}, Case{"CUPS/2.4.2", 204, 1}, Case{"CUPS/3", 300, 1},
          Case{"CUPS/x.5", 0, 0}, Case{"Other/9.9", 0, 0},
          Case{"CUPS/99999999999999999999.1", 100000001, 1}}) {
        EXPECT_EQ(CUPSVersion(c.software), c.version) << c.software;
        // CUPSVersion takes the text as an argument while getCupsVersion reads it from SOFTWARE,
        // so the same case drives both.
        setenv("SOFTWARE", c.software, 1);
        EXPECT_EQ(getCupsVersion(), c.newer) << c.software;
    }
    EXPECT_EQ(CUPSVersion(nullptr), 0);
    unsetenv("SOFTWARE");
    EXPECT_EQ(getCupsVersion(), 0);
}

// Both length bounds are inclusive, and the accepted bytes run from the space to the tilde. A null
// pointer is refused even where the minimum length is 0, unlike the empty string.
TEST(IsValidCustomText, AcceptsPrintableAsciiWithinBounds) {
    EXPECT_EQ(isValidCustomText("abc", 1, 128), 1);
    EXPECT_EQ(isValidCustomText("", 1, 128), 0);
    EXPECT_EQ(isValidCustomText("", 0, 128), 1);
    EXPECT_EQ(isValidCustomText("a\tb", 0, 128), 0);
    EXPECT_EQ(isValidCustomText("caf\xc3\xa9", 0, 128), 0);
    EXPECT_EQ(isValidCustomText("del\x7f", 0, 128), 0);
    EXPECT_EQ(isValidCustomText(" ~", 0, 128), 1);
    EXPECT_EQ(isValidCustomText(std::string(128, 'a').c_str(), 1, 128), 1);
    EXPECT_EQ(isValidCustomText(std::string(129, 'a').c_str(), 1, 128), 0);
    EXPECT_EQ(isValidCustomText(nullptr, 0, 128), 0);
}

// The result is 2 for a custom choice, 1 for the choice "None" and 0 for everything else,
// including an option the PPD does not have. KVCopyMode is not in the job's options, so its 1
// comes from the marked default.
TEST(GetPPDChoice, ClassifiesTheMarkedChoiceCaseSensitively) {
    MarkedJob custom("KVJobNote=Custom.ab KVAuthLoginUserNameText=Fixed");
    ASSERT_TRUE(custom.job && custom.job->ppd);
    EXPECT_EQ(getPPDChoice(custom.job.get(), "KVJobNote"), 2);
    EXPECT_EQ(getPPDChoice(custom.job.get(), "KVCopyMode"), 1);
    EXPECT_EQ(getPPDChoice(custom.job.get(), "KVAuthLoginUserNameText"), 0);
    EXPECT_EQ(getPPDChoice(custom.job.get(), "NoSuchOption"), 0);

    // Names are compared case-sensitively. (libcups itself renames a PPD choice "custom" to
    // "_custom", so only "none" can show it.)
    MarkedJob lower("KVCopyMode=none",
                    {{"*KVCopyMode None/None: \"\"", "*KVCopyMode none/none: \"\""}});
    const ppd_choice_t* none = getPPDMarkedChoice(lower.job.get(), "KVCopyMode");
    ASSERT_NE(none, nullptr);
    // Proves that the choice is marked under its lower-case name. Without this the 0 expected
    // below could also come from an option with nothing marked.
    ASSERT_STREQ(none->choice, "none");
    EXPECT_EQ(getPPDChoice(lower.job.get(), "KVCopyMode"), 0);
}

TEST(CreateJobInfo, MissingOrUnreadablePpdLeavesTheJobWithoutOne) {
    // Used only for its argv here; its own record has a PPD, and the loop below replaces the
    // variable before making new ones.
    MarkedJob job("a=b");
    // The first path cannot be opened at all, the second opens but is empty. Both must end in a
    // record whose ppd is null, and the lookups must cope with that.
    for (const char* ppd : {"/nonexistent/job.ppd", "/dev/null"}) {
        setenv("PPD", ppd, 1);
        JobInfoPtr record = CreateJobInfo(6, job.argv.data());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->ppd, nullptr) << ppd;
        EXPECT_EQ(getPPDChoice(record.get(), "KVCopyMode"), 0);
        EXPECT_EQ(getPPDAttributeValue(record.get(), "KVUserAuthenticationSupport"), nullptr);
    }
    unsetenv("PPD");
    JobInfoPtr record = CreateJobInfo(6, job.argv.data());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ppd, nullptr);
    EXPECT_STREQ(record->userName, "alice");
    EXPECT_STREQ(record->title, "Report");
    EXPECT_EQ(record->numOptions, 1);
    // Takes the pointer itself and leaves it empty, so the caller cannot go on using a disposed
    // record.
    DisposeJobInfo(record);
    EXPECT_FALSE(record);
}

// The record marks the PPD once: its defaults, then the job's options over them; options that
// parse to nothing leave it unmarked.
TEST(CreateJobInfo, MarksTheDefaultsThenTheJobsOptions) {
    // "unrelated=1" names nothing in the PPD but still counts as an option, so the defaults are
    // marked. The empty string yields no option, and then not even a default is marked.
    struct Case {
        const char* options;
        const char* copyMode;  // the marked choice, or nullptr for none
        const char* fold2;
    } cases[] = {
        {"KVCopyMode=Copies", "Copies", "None"},
        {"KVFold2=On", "None", "On"},
        {"KVCopyMode=Qty KVFold2=On", "Qty", "On"},
        {"unrelated=1", "None", "None"},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        MarkedJob marked(c.options);
        ASSERT_TRUE(marked.job);
        ASSERT_NE(marked.job->ppd, nullptr);
        const ppd_choice_t* copyMode = getPPDMarkedChoice(marked.job.get(), "KVCopyMode");
        const ppd_choice_t* fold2 = getPPDMarkedChoice(marked.job.get(), "KVFold2");
        // EXPECT_STREQ treats two null pointers as equal and null against text as different, so
        // one check serves both the marked and the unmarked cases.
        EXPECT_STREQ(copyMode != nullptr ? copyMode->choice : nullptr, c.copyMode) << c.options;
        EXPECT_STREQ(fold2 != nullptr ? fold2->choice : nullptr, c.fold2) << c.options;
    }
    markJobPPD(nullptr, 0, nullptr);  // no PPD: nothing to mark
}

TEST(GetCupsOption, AbsentOptionRecordsCodeSixOnlyAsFirstCode) {
    MarkedJob job("present=1");
    EXPECT_STREQ(getCupsOption(job.job.get(), "present"), "1");
    EXPECT_EQ(err_no, 0);
    EXPECT_EQ(getCupsOption(job.job.get(), "absent"), nullptr);
    EXPECT_EQ(err_no, kErrorAbsentOption);

    // With a code already recorded, the failed lookup must leave it alone: the first error is the
    // one that is kept.
    err_no = kErrorInputRead;
    getCupsOption(job.job.get(), "absent");
    EXPECT_EQ(err_no, kErrorInputRead);
    err_no = 0;
}

TEST(GetClientTimeZone, JobOptionWinsUnchanged) {
    MarkedJob job("com.korvane.printsettings.11ATimeZone=CET-1CEST");
    EXPECT_EQ(getClientTimeZone(job.job.get()), "CET-1CEST");
    // The call also puts the zone into the process environment, so later time conversions follow
    // it.
    EXPECT_STREQ(std::getenv("TZ"), "CET-1CEST");
    EXPECT_EQ(err_no, 0);
}

// A job option that is not a POSIX TZ rule never reaches "TZ" (the C library would open it as
// a file: a FIFO stalls the job): the local zone is used, as without the option, with a DEBUG
// line naming the value.
TEST(GetClientTimeZone, HostileValuesKeepTheLocalZone) {
    TempDir dir;
    const std::string fifo = (dir.path() / "zone").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // One byte above the limit: the letter plus kMaxTimeZoneText digits.
    const std::string tooLong = "A" + std::string(kMaxTimeZoneText, '1');
    for (const std::string& value :
         {fifo, std::string("/etc/passwd"), std::string("../x"), std::string(":UTC"),
          std::string(":") + fifo, std::string("UTC0/x"), std::string("IST-5:30"),
          std::string("1UTC"), std::string("-5"), std::string("CET-1 CEST"),
          std::string("\xc3\x9cTC0"), tooLong}) {
        SCOPED_TRACE(value);
        // The double quotes keep a value with a space, such as "CET-1 CEST", together as one
        // option value when the options are parsed.
        MarkedJob job("com.korvane.printsettings.11ATimeZone=\"" + value + "\"");
        // Set after the record is made and before the call. JST-9 has whole hours and no daylight
        // rule, so the fallback composes exactly the same text on any date.
        setenv("TZ", "JST-9", 1);
        testing::internal::CaptureStderr();
        // On its own thread: a zone read from the FIFO would block, and the FIFO is then opened
        // for writing to end the wait.
        auto result = std::async(std::launch::async, [&job] {
            const std::string used = getClientTimeZone(job.job.get());
            std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            return used;
        });
        if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            const int unblock = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            ADD_FAILURE() << "the time zone was read from the FIFO";
            result.wait();
            close(unblock);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.get(), "JST-9");
        EXPECT_STREQ(std::getenv("TZ"), "JST-9");
        // rfind with position 0 matches only at the start, so this is a prefix test.
        EXPECT_EQ(err.rfind("DEBUG: ", 0), 0u) << err;
        EXPECT_NE(err.find("is not a POSIX TZ rule"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // Refusing a value is not recorded as an error. MarkedJob clears err_no at each construction,
    // so this sees the last value only.
    EXPECT_EQ(err_no, 0);
}

TEST(GetClientTimeZone, PosixRulesPassUnchanged) {
    for (const char* value :
         {"CET-1CEST", "EST5EDT,M3.2.0,M11.1.0", "<+0330>-3", "UTC0", "JST-9", "<-03>3"}) {
        SCOPED_TRACE(value);
        // The check is tried on its own first, then through the whole call, where an accepted rule
        // must also produce no DEBUG line.
        EXPECT_TRUE(isPosixTimeZoneText(value));
        MarkedJob job(std::string("com.korvane.printsettings.11ATimeZone=\"") + value + "\"");
        testing::internal::CaptureStderr();
        EXPECT_EQ(getClientTimeZone(job.job.get()), value);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_STREQ(std::getenv("TZ"), value);
    }
    EXPECT_FALSE(isPosixTimeZoneText(nullptr));
    EXPECT_FALSE(isPosixTimeZoneText(""));
}

TEST(GetClientTimeZone, ComposesAbbreviationAndWholeHoursWestOfUtc) {
    MarkedJob job("a=b");
    struct Case {
        const char* zone;
        const char* composed;
    };
    // Minutes are dropped toward zero: IST-5:30 lies 5.5 hours east of UTC, so -5.5 becomes -5,
    // and NST3:30 becomes 3. None of the zones has a daylight rule, so the results do not depend
    // on the date.
    for (const Case& c : {Case{"JST-9", "JST-9"}, Case{"EST5", "EST5"}, Case{"IST-5:30", "IST-5"},
                          Case{"NST3:30", "NST3"}, Case{"UTC0", "UTC0"}}) {
        setenv("TZ", c.zone, 1);
        EXPECT_EQ(getClientTimeZone(job.job.get()), c.composed) << c.zone;
        EXPECT_STREQ(std::getenv("TZ"), c.composed) << c.zone;
    }
    // The job has no time zone option, yet code six is not recorded: falling back to the local
    // zone is a normal outcome, not an error.
    EXPECT_EQ(err_no, 0);
}

}  // namespace
