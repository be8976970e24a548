// Whole jobs through the built filter, run as the scheduler runs it: the exact bytes on
// standard output, standard error and the system log, and the exit status.
#include "JobStreams.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace strandle_test;

const std::string kDocument = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n";
// The job's own switch for authentication. The PPD has a separate one, KVEnableUserAuth, and the
// job's value wins where both are given.
const std::string kOn = "com.korvane.printsettings.UserAuth.EnableUserAuth=True";

// The value is put in as it stands. A caller whose value is empty or holds spaces, quotes or
// control bytes must add the single quotes that the option parser needs.
std::string option(const std::string& name, const std::string& value) {
    return "com.korvane.printsettings.UserAuth." + name + "=" + value;
}

// The defaults describe a job with two copies but no options. The count alone writes nothing: a
// copies command appears only when a marked choice of KVCopyMode asks for it. With empty options
// not even the PPD's defaults are marked.
struct Job {
    std::string title = "Report";
    std::string user = "alice";
    std::string copies = "2";
    std::string options;
    std::vector<std::pair<std::string, std::string>> edits;
    std::string document = kDocument;
    std::map<std::string, std::string> extraEnv;
};

FilterResult run(const Job& job) {
    // Lives until the result has been returned, so the PPD and the document are there for the
    // filter's whole run.
    TempDir dir;
    auto env = jobEnvironment(writeJobPpd(dir, job.edits));
    // Applied after the standard environment, so a test's value, such as another LANG, replaces
    // the one set there.
    for (const auto& [name, value] : job.extraEnv) {
        env[name] = value;
    }
    const auto input = dir.write("document.pdf", job.document);
    // The scheduler's argument order: job id, user, title, copies, options, file. User comes
    // before title here, the other way round than in Job and startBlock.
    return runFilter(
        {"strandle", "17", job.user, job.title, job.copies, job.options, input.string()}, env);
}

// The whole stream around the document.
std::string stream(const Job& job, const std::string& header) {
    // Title and user go in unchanged, so this fits only jobs whose texts the filter neither strips
    // nor cuts. Tests with such texts build the expected stream themselves.
    return startBlock(job.title, job.user) + header + kLanguageSwitch + job.document + kEndBlock;
}

TEST(JobStream, CompleteJobWithUserAuthentication) {
    Job job;
    // The user name type points at the job's LoginUserName, and the password arrives as a custom
    // value of a PPD option. KVCopyMode=Copies is there to produce one option command.
    job.options = kOn + " " + option("LoginUserName", "alice") +
                  " KVCopyMode=Copies KVAuthLoginUserNameType=LoginUserName"
                  " KVAuthLoginPassword=Custom.s3cret";
    // The expected password text is computed from name, key and password by the test helper, so
    // the filter's result is compared with a separate calculation.
    const std::string insertion =
        hostLogin("alice") +
        fullAuthentication("alice", 2, opensslPasswordText("alice", "", "s3cret"));
    const FilterResult result = run(job);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // The insertion stands twice: once after the command of the one option that writes something,
    // and once more at the end of the options.
    EXPECT_EQ(result.out,
              stream(job, "@PJL SET COLLATE=OFF\n@PJL SET COPIES=2\n" + insertion + insertion));

    // The plain password reaches neither the scheduler nor the system log.
    EXPECT_EQ(result.log.find("s3cret"), std::string::npos);
}

TEST(JobStream, CompleteJobWithoutUserAuthentication) {
    Job job;
    // A login name without the switch must not bring in any authentication line, nor the host
    // login name.
    job.options = option("LoginUserName", "alice") + " KVCopyMode=Copies";
    const FilterResult result = run(job);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, stream(job, "@PJL SET COLLATE=OFF\n@PJL SET COPIES=2\n"));
}

TEST(JobStream, OptionCommandsOfMarkedChoices) {
    struct Case {
        std::string options;
        std::string copies;
        std::string commands;
    };
    // Six runs of 200 letters, five line breaks and the 17 bytes of "@PJL SET COMMENT=" make 1222
    // bytes. That is more than the 1023 that bound a command with a filled-in placeholder, so the
    // case shows that the bound does not apply to fixed codes.
    const std::string longComment = "@PJL SET COMMENT=" + std::string(200, 'L') + "\n" +
                                    std::string(200, 'L') + "\n" + std::string(200, 'L') + "\n" +
                                    std::string(200, 'L') + "\n" + std::string(200, 'L') + "\n" +
                                    std::string(200, 'L');
    // A filled-in command is held to 1023 bytes: 18 bytes up to the opening quote, 1003 of the
    // value, then the closing quote and the line break. A custom value is therefore cut from 1500
    // to 1003 bytes with its closing quote kept. A copies text that is too long is not cut, since
    // fewer digits would be a different number; the whole command is dropped.
    const Case cases[] = {
        {"KVCopyMode=Copies", "3", "@PJL SET COLLATE=OFF\n@PJL SET COPIES=3\n"},
        {"KVCopyMode=Qty", "3", "@PJL SET COLLATE=ON\n@PJL SET QTY=3\n"},
        // Both placeholders: the COPIES rule wins.
        {"KVCopyMode=Both", "3", "@PJL SET COLLATE=OFF\n@PJL SET COPIES=3\n"},
        {"KVDuplex=On", "1", "@PJL SET DUPLEX=ON\n"},
        // A code without placeholders is written whole, however long.
        {"KVDuplex=Long", "1", longComment + "\n"},
        {"KVJobNote=Custom.ab", "1", "@PJL SET JOBATTR=\"ab\"\n"},
        // A custom value cannot end the quoted text nor start a new command.
        {"KVJobNote='Custom.a\"b\r\n@PJL SET X=1'", "1", "@PJL SET JOBATTR=\"ab@PJL SET X=1\"\n"},
        {"KVJobNote=Custom." + std::string(1500, 'v'), "1",
         "@PJL SET JOBATTR=\"" + std::string(1003, 'v') + "\"\n"},
        {"KVCount=Custom.42", "1", "@PJL SET COUNT=\"42\"\n"},
        // A placeholder without a custom option, and one in a code above 127 bytes: nothing.
        {"KVNoCustom=Placeholder", "1", ""},
        {"KVLongNote=Custom.x", "1", ""},
        // A copies text that would not fit the command's area: the command is refused.
        {"KVCopyMode=Copies", std::string(1100, '9'), ""},
        // Choices whose code holds no "@PJL SET" (KVFold1 by default) are never written.
        {"a=b", "1", ""},
        // In PPD order, whatever the order of the job options.
        {"KVDuplex=On KVCopyMode=Qty", "5",
         "@PJL SET COLLATE=ON\n@PJL SET QTY=5\n@PJL SET DUPLEX=ON\n"},
    };
    for (const Case& c : cases) {
        Job job;
        // Authentication stays off in these jobs, so the header holds the option commands and
        // nothing else.
        job.options = c.options;
        job.copies = c.copies;
        const FilterResult result = run(job);
        EXPECT_EQ(result.status, 0) << c.options;
        EXPECT_EQ(result.out, stream(job, c.commands)) << c.options;
    }
}

TEST(JobStream, HeaderInsertionFollowsEveryOptionAndTheLastOne) {
    Job job;
    job.options = kOn + " KVCopyMode=Qty KVDuplex=On KVAuthLoginUserNameText=Custom.u1001";
    // The host login line carries the job's user, alice, while the authentication block carries
    // the custom name u1001. The block is written in its full form even though the job gives no
    // password.
    const std::string insertion =
        hostLogin("alice") + fullAuthentication("u1001", 2, opensslPasswordText("u1001", "", ""));
    // Two options write a command, so there are three insertions: after COPIES/QTY, after DUPLEX
    // and one at the end. KVAuthLoginUserNameText is marked too but has no command, so it adds
    // none.
    EXPECT_EQ(run(job).out, stream(job, "@PJL SET COLLATE=ON\n@PJL SET QTY=2\n" + insertion +
                                            "@PJL SET DUPLEX=ON\n" + insertion + insertion));
}

TEST(JobStream, HeaderInsertionForms) {
    // The insertion is what the filter must write between the start block and the language switch.
    // None of these jobs marks a choice with a command, so it appears at most once.
    struct Case {
        std::string name;
        std::string options;
        std::vector<std::pair<std::string, std::string>> edits;
        std::map<std::string, std::string> env;
        std::string insertion;
    };
    // Must match the PPD's line to the letter, because the edits below look it up as text.
    const std::string supportTrue = "*KVUserAuthenticationSupport: true";
    const std::string hostTrue = "*KVPJLHOSTLOGINNAMESupport: true";
    // A password text that is already encrypted is used in place of a computed one, which makes
    // the expected output a fixed string. The quote in the middle is removed on the way, so
    // Zm9v"YmFy comes out as Zm9vYmFy.
    const std::string pre = option("EncryptedPasswordAuth", "'Zm9v\"YmFy'");
    // The full form needs a usable login name. A name that is missing, empty, empty once its
    // quotes are removed, or not UTF-8 leads to the short form. The two PPD attributes count only
    // as lower-case "true": without host login support just that line is missing, without
    // authentication support nothing is inserted. The Japanese LANG selects charset 1 and turns
    // the name into the Shift_JIS bytes 93 FA; AuthLanguage 33 overrides LANG and leaves the UTF-8
    // bytes as they are.
    const Case cases[] = {
        {"no marked option: one insertion",
         kOn + " KVAuthLoginUserNameText=Custom.u1 " + pre,
         {},
         {},
         hostLogin("alice") + fullAuthentication("u1", 2, "Zm9vYmFy")},
        {"no login name: the short form", kOn, {}, {}, hostLogin("alice") + shortAuthentication(2)},
        {"empty login name from the job",
         kOn + " " + option("LoginUserName", "''"),
         {},
         {},
         hostLogin("alice") + shortAuthentication(2)},
        {"login name of quotes only",
         kOn + " " + option("LoginUserName", "'\"\"'"),
         {},
         {},
         hostLogin("alice") + shortAuthentication(2)},
        {"name not UTF-8",
         kOn + " " + option("LoginUserName", "'\x80x'"),
         {},
         {},
         hostLogin("alice") + shortAuthentication(2)},
        {"host login support is exact",
         kOn + " " + option("LoginUserName", "bob") + " " + pre,
         {{hostTrue, "*KVPJLHOSTLOGINNAMESupport: True"}},
         {},
         fullAuthentication("bob", 2, "Zm9vYmFy")},
        {"authentication support is exact",
         kOn,
         {{supportTrue, "*KVUserAuthenticationSupport: True"}},
         {},
         ""},
        {"no authentication support", kOn, {{supportTrue, ""}}, {}, ""},
        {"switched on by the PPD",
         "KVEnableUserAuth=true",
         {},
         {},
         hostLogin("alice") + shortAuthentication(2)},
        {"off in the job wins over the PPD",
         option("EnableUserAuth", "off") + " KVEnableUserAuth=true",
         {},
         {},
         ""},
        {"charset from LANG, name converted",
         kOn + " " + option("LoginUserName", "'\xe6\x97\xa5'") + " " + pre,
         {},
         {{"LANG", "ja_JP.UTF-8"}},
         hostLogin("alice") + fullAuthentication("\x93\xfa", 1, "Zm9vYmFy")},
        {"charset from the job",
         kOn + " " + option("AuthLanguage", "33") + " " +
             option("LoginUserName", "'\xe6\x97\xa5'") + " " + pre,
         {},
         {{"LANG", "ja_JP.UTF-8"}},
         hostLogin("alice") + fullAuthentication("\xe6\x97\xa5", 33, "Zm9vYmFy")},
    };
    for (const Case& c : cases) {
        Job job;
        job.options = c.options;
        job.edits = c.edits;
        job.extraEnv = c.env;
        const FilterResult result = run(job);
        EXPECT_EQ(result.status, 0) << c.name;
        // Falling back to the short form is silent: even the name that is not UTF-8 gives no line
        // for the scheduler.
        EXPECT_EQ(result.err, "") << c.name;
        EXPECT_EQ(result.out, stream(job, c.insertion)) << c.name;
    }
}

TEST(JobStream, QuotedValuesLoseQuotesControlBytesAndDel) {
    // What a value may hold that would end the quoted text or start something new: a quote,
    // a line break, the universal exit (ESC), other control bytes and DEL.
    const std::string hostile = "\"\r\n\x1b%-12345X\x01\t\x1f\x7f";
    const std::string kept = "%-12345X";  // harmless without its ESC
    // Single quotes surround the value because it holds a double quote and a line break itself,
    // which would otherwise end it or upset the option parser.
    const std::string pre = option("EncryptedPasswordAuth", "'Zm9v" + hostile + "YmFy'");
    // Title and user are what the job passes in; shownTitle and shownUser are what must be left of
    // them in the start block.
    struct Case {
        std::string name;
        std::string title;
        std::string user;
        std::string options;
        std::string header;  // what follows the start block, up to the language switch
        std::string shownTitle;
        std::string shownUser;
    };
    // One hostile field per case, with the others harmless, so a failure points at the field. Only
    // bytes are removed, never words: the title becomes Q3%-12345X@PJL SET X=1, which stays text
    // inside the quotes because both the quote and the line break are gone. The login name case
    // asks for charset 33 so that its bytes are not converted as well.
    const Case cases[] = {
        {"title", "Q3" + hostile + "@PJL SET X=1", "alice", kOn,
         hostLogin("alice") + shortAuthentication(2), "Q3" + kept + "@PJL SET X=1", "alice"},
        {"user name", "Report", "al" + hostile + "ice", kOn,
         hostLogin("al" + kept + "ice") + shortAuthentication(2), "Report", "al" + kept + "ice"},
        {"custom value", "Report", "alice", "KVJobNote='Custom.a" + hostile + "b'",
         "@PJL SET JOBATTR=\"a" + kept + "b\"\n", "Report", "alice"},
        {"login user name", "Report", "alice",
         kOn + " " + option("AuthLanguage", "33") + " " +
             option("LoginUserName", "'bo" + hostile + "b'") + " " + pre,
         hostLogin("alice") + fullAuthentication("bo" + kept + "b", 33, "Zm9v" + kept + "YmFy"),
         "Report", "alice"},
        {"password text", "Report", "alice", kOn + " " + option("LoginUserName", "bob") + " " + pre,
         hostLogin("alice") + fullAuthentication("bob", 2, "Zm9v" + kept + "YmFy"), "Report",
         "alice"},
    };
    for (const Case& c : cases) {
        Job job;
        job.title = c.title;
        job.user = c.user;
        job.options = c.options;
        const FilterResult result = run(job);
        EXPECT_EQ(result.status, 0) << c.name;
        // Built by hand and not with stream(), which would put the unstripped title and user into
        // the expected start block.
        EXPECT_EQ(result.out, startBlock(c.shownTitle, c.shownUser) + c.header + kLanguageSwitch +
                                  job.document + kEndBlock)
            << c.name;
    }
}

TEST(JobStream, OverlongTitleAndUserAreCutOnWholeCharacters) {
    Job job;
    job.title = "";
    // 1000 characters of two bytes each make 2000 bytes, well above the room there is, and let a
    // cut fall inside a character.
    for (int i = 0; i < 1000; ++i) {
        job.title += "\xc3\xa9";
    }
    job.user = std::string(300, 'u');
    job.options = kOn;
    const FilterResult result = run(job);
    ASSERT_EQ(result.status, 0);

    // The user name keeps 255 bytes in both places; the title what is left of 1023 bytes.
    const std::string user(255, 'u');
    // The start block's 1023 bytes are shared out like this: 24 for this head, 278 for the tail
    // with its 255-byte user name, which leaves 721 for the title. 360 whole characters take 720
    // of them, for a block of 1022 bytes.
    const std::string head = kUel + "@PJL JOB NAME=\"";
    const std::string tail = "\"\n@PJL SET USERNAME=\"" + user + "\"\n";
    ASSERT_EQ(result.out.compare(0, head.size(), head), 0);
    const std::size_t titleEnd = result.out.find(tail);
    // Must hold before the positions below are used: with npos the substring lengths would make no
    // sense.
    ASSERT_NE(titleEnd, std::string::npos);
    const std::string title = result.out.substr(head.size(), titleEnd - head.size());
    // A whole character less than the 1023 bytes would not fit.
    const std::size_t block = head.size() + title.size() + tail.size();
    EXPECT_LE(block, 1023u);
    EXPECT_GT(block + 2, 1023u);
    // What is kept has to be the beginning of the title that was sent, with nothing replaced or
    // added at the cut.
    EXPECT_EQ(title, job.title.substr(0, title.size()));
    EXPECT_EQ(
        result.out.substr(titleEnd + tail.size()),
        hostLogin(user) + shortAuthentication(2) + kLanguageSwitch + job.document + kEndBlock);
}

TEST(JobStream, DocumentIsCopiedUnchanged) {
    std::string binary;
    // Holds each byte value once, including NUL, ESC and line breaks, so a copy that treats the
    // document as text would show.
    for (int i = 0; i < 256; ++i) {
        binary.push_back(static_cast<char>(i));
    }
    // Sizes around multiples of 4096, where a copy in blocks is most likely to go wrong: nothing,
    // one byte, one less than 4096, exactly one and two times 4096, and a long document that ends
    // with a partial block (73 * 4096 + 993).
    for (const std::size_t size : {0u, 1u, 4095u, 4096u, 8192u, 300001u}) {
        Job job;
        job.document.clear();
        while (job.document.size() < size) {
            job.document += binary;
        }
        // The loop adds 256 bytes at a time and may overshoot; 4095, for instance, is reached as
        // 4096 and trimmed by one.
        job.document.resize(size);
        const FilterResult result = run(job);
        EXPECT_EQ(result.status, 0) << size;
        EXPECT_EQ(result.out, stream(job, "")) << size;
    }
}

TEST(JobStream, DocumentFromStandardInput) {
    TempDir dir;
    const std::string document(70000, 'd');
    const auto input = dir.write("document.pdf", document);
    // There is no seventh argument, which is how the scheduler tells a filter to read the document
    // from standard input. The path goes to runFilter separately, as the source of that input.
    const FilterResult result = runFilter({"strandle", "17", "alice", "Report", "1", "KVDuplex=On"},
                                          jobEnvironment(writeJobPpd(dir)), input.string());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, startBlock("Report", "alice") + "@PJL SET DUPLEX=ON\n" + kLanguageSwitch +
                              document + kEndBlock);
}

TEST(JobStream, OptionsThatParseToNothingLeaveThePpdUnmarked) {
    // The PPD's defaults would write a copies command and switch authentication on.
    const std::vector<std::pair<std::string, std::string>> defaults = {
        {"*DefaultKVCopyMode: None", "*DefaultKVCopyMode: Copies"},
        {"*DefaultKVEnableUserAuth: false", "*DefaultKVEnableUserAuth: true"}};
    struct Case {
        std::string options;
        std::string header;
    };
    // "x=1" matches no PPD option but is an option, so the defaults apply: the copies command, the
    // insertion after it and the closing insertion. A string of spaces parses to no option at all
    // and behaves like the empty one.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"x=1", "@PJL SET COLLATE=OFF\n@PJL SET COPIES=2\n" + hostLogin("alice") +
                    shortAuthentication(2) + hostLogin("alice") + shortAuthentication(2)},
    };
    for (const Case& c : cases) {
        Job job;
        job.options = c.options;
        job.edits = defaults;
        const FilterResult result = run(job);
        EXPECT_EQ(result.status, 0) << "'" << c.options << "'";
        EXPECT_EQ(result.out, stream(job, c.header)) << "'" << c.options << "'";
    }
}

// A PPD the scheduler names but libcups cannot open: a "WARNING:" line for the scheduler and a
// system-log line, both naming the file and libcups' reason, and the job goes on as one without
// a PPD. A PPD cut short inside an option opens only in libcups' relaxed reading: the same two
// lines, and the options before the cut are used. Without a PPD named there is no warning.
TEST(JobStream, UnreadablePpdIsReportedAndTheJobGoesOn) {
    TempDir dir;
    const auto input = dir.write("document.pdf", kDocument);
    const std::string whole = readFile(writeJobPpd(dir));
    // Inside the duplex option, after the copy mode: copies survive, duplex does not.
    const std::string cut = whole.substr(0, whole.find("*KVDuplex On/On"));
    // Holds no authentication block although the job switches it on: support for it is declared in
    // the PPD, so without one nothing is inserted and no option command is written.
    const std::string plainJob =
        startBlock("Report", "alice") + kLanguageSwitch + kDocument + kEndBlock;
    struct Case {
        std::string name;
        std::string path;
        std::string warning;  // the start of the line after the path
        std::string reason;   // part of libcups' reason
        bool plain;           // the job is the one without a PPD
    };
    const std::vector<Case> cases = {
        {"missing", (dir.path() / "missing.ppd").string(), " cannot be read (",
         "Unable to open PPD file: No such file or directory", true},
        {"empty", dir.write("empty.ppd", "").string(), " cannot be read (",
         "Missing PPD-Adobe-4.x header", true},
        {"garbage", dir.write("garbage.ppd", "not a PPD\n").string(), " cannot be read (",
         "Missing asterisk in column 1, line 1", true},
        {"a folder", dir.path().string(), " cannot be read (", "", true},
        {"cut", dir.write("cut.ppd", cut).string(), " is damaged or cut short (",
         "Missing CloseUI/JCLCloseUI", false},
    };
    for (const Case& c : cases) {
        // Called directly, not through run(), because PPD has to name the file of the case and not
        // a freshly written good one.
        const FilterResult result =
            runFilter({"strandle", "17", "alice", "Report", "2",
                       kOn + " KVCopyMode=Copies KVDuplex=On", input.string()},
                      {{"LANG", "C"}, {"SOFTWARE", "CUPS/2.4"}, {"PPD", c.path}});
        EXPECT_EQ(result.status, 0) << c.name;
        if (c.plain) {
            EXPECT_EQ(result.out, plainJob) << c.name;
        } else {
            // Only the copies command is looked for here, not the exact stream, since the rest
            // depends on how much of the PPD lies before the cut.
            EXPECT_NE(result.out.find("@PJL SET COPIES=2\n"), std::string::npos)
                << c.name << ": " << result.out;
            EXPECT_EQ(result.out.find("DUPLEX"), std::string::npos) << result.out;
        }
        const auto lines = linesOf(result.err);
        // Exactly one line, so the problem is not reported again at later uses of the PPD. It is
        // an ASSERT because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << c.name << ": " << result.err;
        EXPECT_EQ(lines[0].rfind("WARNING: The printer's PPD " + c.path + c.warning, 0), 0u)
            << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_NE(result.log.find("The printer's PPD " + c.path), std::string::npos)
            << c.name << ": " << result.log;
    }
    // The same job with no PPD variable at all: the same plain stream as with an unreadable file,
    // but nothing on standard error.
    const FilterResult none = runFilter(
        {"strandle", "17", "alice", "Report", "2", kOn + " KVCopyMode=Copies", input.string()},
        {{"LANG", "C"}, {"SOFTWARE", "CUPS/2.4"}});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.err, "");
    EXPECT_EQ(none.out, plainJob);
}

TEST(JobStream, OnePrefixOnTheFailureLine) {
    TempDir dir;
    const FilterResult result =
        runFilter({"strandle", "17", "alice", "Report", "1", "", (dir.path() / "none").string()},
                  jobEnvironment(writeJobPpd(dir)));
    // A document that cannot be opened ends the job with a failure, whereas an unreadable PPD only
    // brings a warning and status 0.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ERROR: ERROR: error in CUPS Filter - : No such file or directory\n");
}

TEST(JobStream, OptionWalkIsLoggedAndKeepsCredentialsOut) {
    Job job;
    // Both secrets come in as custom values of PPD options in the UserAuth group, which the logged
    // walk passes through. That makes this the job in which a careless log line would show them.
    job.options = kOn + " KVFold2=On KVAuthLoginUserNameType=LoginUserName" +
                  " KVAuthLoginPassword=Custom.Pa55word KVAuthEnableEncryption=true" +
                  " KVAuthEncryptionKey=Custom.QueueKey";
    const FilterResult result = run(job);
    ASSERT_EQ(result.status, 0);
    // The queue key takes part in the password text, so a wrong key or password would change the
    // expected block even though neither appears in it.
    const std::string insertion =
        hostLogin("alice") +
        fullAuthentication("alice", 2, opensslPasswordText("alice", "QueueKey", "Pa55word"));
    EXPECT_EQ(result.out, stream(job, "@PJL SET FOLD=ON\n" + insertion + insertion));

    // Every line at error priority (3); all three options of the group are shown, the command
    // of each marked choice that has one.
    const std::string finishing =
        "<3>>>>>>>>>>>>>>>>>>>>>\n<3>Group 1 :\n<3>Finishing\n<3>Finishing\n"
        "<3>--------------------\n<3>Option 0 :\n<3>KVFold1\n<3>Fold 1\n"
        "<3>command: %% not a PJL command\n"
        "<3>--------------------\n<3>Option 1 :\n<3>KVFold2\n<3>Fold 2\n"
        "<3>command: @PJL SET FOLD=ON\n"
        "<3>--------------------\n<3>Option 2 :\n<3>KVFold3\n<3>Fold 3\n";
    // Anchored at the start of the log, so nothing may be logged before the walk begins.
    EXPECT_EQ(result.log.rfind("<3>adding codes for Mac PDF driver\n<3>>>>>>>>>>>>>>>>>>>>>\n"
                               "<3>Group 0 :\n<3>General\n<3>General\n",
                               0),
              0u)
        << result.log;
    // Searched for as one piece: the lines must follow each other in this order with nothing in
    // between. KVFold1's code is logged although it is not a PJL command and so never reaches the
    // stream.
    EXPECT_NE(result.log.find(finishing), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("<3>Group 2 :\n<3>UserAuth\n"), std::string::npos);
    // Groups are numbered from 0, so the walk has to end after the third one.
    EXPECT_EQ(result.log.find("Group 3"), std::string::npos);

    // Checked on both channels a user or administrator can read, the system log and the
    // scheduler's standard error.
    for (const char* secret : {"Pa55word", "QueueKey"}) {
        EXPECT_EQ(result.log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(result.err.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
