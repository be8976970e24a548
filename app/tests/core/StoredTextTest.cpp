// What the writers put into the preference file: never a control character or broken UTF-8
// (the file must stay well-formed XML for every reader, checked here with Python's plistlib,
// not with libplist), and the print user ID, the user's PIN, never in the clear in a log line
// (standard error and the system log).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "CoreTestSupport.h"
#include "PreferenceStore.h"
#include "SyslogTap.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using velquin::PreferenceStore;

namespace velquin {
namespace {

using testsupport::clearSyslogLines;
using testsupport::CoreTest;
using testsupport::plistWithBody;
using testsupport::readFile;
using testsupport::StderrCapture;
using testsupport::syslogLines;
using testsupport::writeFile;

// Python's plistlib (on expat, a strict XML parser) reads the file: its string entries as
// "key=value" lines with the values' code points escaped, or the parser's complaint.
struct IndependentReading {
    bool wellFormed = false;
    std::string output;
};
IndependentReading readWithPlistlib(const std::string& path) {
    const std::string script =
        "import plistlib,sys\n"
        "try:\n"
        "  d=plistlib.load(open(sys.argv[1],'rb'))\n"
        "except Exception as e:\n"
        "  print('REJECTED', type(e).__name__, e); sys.exit(3)\n"
        "for k,v in d.items(): print(k+'='+v.encode('unicode_escape').decode('ascii'))\n";
    const std::string scriptPath = fs::path(path).parent_path() / "read_plist.py";
    writeFile(scriptPath, script);
    const std::string command = "/usr/bin/python3 '" + scriptPath + "' '" + path + "' 2>&1";
    IndependentReading reading;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return reading;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        reading.output.append(buffer, got);
    }
    reading.wellFormed = ::pclose(pipe) == 0;
    return reading;
}

SetupViewForm setupForm() {
    SetupViewForm form;
    form.printerDescription = "Floor 3 <East> & Co";
    form.serverName = "192.168.1.20";
    form.serverPort = "8080";
    form.proxyIP1 = form.proxyIP2 = form.proxyIP3 = form.proxyIP4 = "0";
    form.proxyPort = "3128";
    form.userName = "proxy user";
    form.password = "Pass word!";
    form.printUID = "98765432";
    return form;
}

class StoredTextTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        writeDefaults(plistWithBody("<dict/>"));
        clearSyslogLines();
    }
};

TEST_F(StoredTextTest, WrittenFileIsWellFormedForAnIndependentReader) {
    // Everything a user can legitimately type, XML's special characters and non-ASCII
    // letters (a line separator and an emoji included) stay as typed.
    SetupViewForm form = setupForm();
    form.userName = "名前 \"quoted\" 'single' \\ ]]> \u2028 \U0001F600";
    ASSERT_TRUE(PreferenceStore::saveSetupView(form, "10.0.0.5", "80", false, {}));
    const auto reading = readWithPlistlib(folders_.stagedPreferencePath());
    ASSERT_TRUE(reading.wellFormed) << reading.output;
    EXPECT_THAT(reading.output, HasSubstr("PrinterDescription=Floor 3 <East> & Co\n"));
    EXPECT_THAT(reading.output,
                HasSubstr("UserName=\\u540d\\u524d \"quoted\" 'single' \\\\ ]]> \\u2028 "
                          "\\U0001f600\n"));
    EXPECT_THAT(reading.output, HasSubstr("LastIP=10.0.0.5       \n"));
}

TEST_F(StoredTextTest, WriterRefusesControlCharactersAndBrokenText) {
    using TextField = std::string SetupViewForm::*;
    struct Case {
        const char* name;
        TextField field;
        std::string value;
    };
    const Case cases[] = {
        {"NUL in the password", &SetupViewForm::password, std::string("ab\0cd", 5)},
        {"SOH in the user name", &SetupViewForm::userName, "user\x01"},
        {"tab in the printer name", &SetupViewForm::printerDescription, "Floor\t3"},
        {"line feed in the user name", &SetupViewForm::userName, "a\nb"},
        {"carriage return in the password", &SetupViewForm::password, "pw\r"},
        {"escape in the printer name", &SetupViewForm::printerDescription, "\x1b[31mred"},
        {"unit separator in the server name", &SetupViewForm::serverName, "1.2.3.4\x1f"},
        {"DEL in the password", &SetupViewForm::password, "pw\x7f"},
        {"broken UTF-8 in the user name", &SetupViewForm::userName, "caf\xc3"},
        {"overlong slash in the printer name", &SetupViewForm::printerDescription, "\xc0\xaf"},
        // Well-formed UTF-8, but no character of XML 1.0.
        {"U+FFFE in the printer name", &SetupViewForm::printerDescription,
         "Office\xef\xbf\xbe"
         "2"},
        {"U+FFFF in the user name", &SetupViewForm::userName, "\xef\xbf\xbfuser"},
        {"a lone surrogate in the password", &SetupViewForm::password, "pw\xed\xa0\x80"},
    };
    // A file from an earlier save, which a refused write must leave as it is.
    ASSERT_TRUE(PreferenceStore::saveSetupView(setupForm(), std::nullopt, std::nullopt, false, {}));
    const std::string before = readFile(folders_.stagedPreferencePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupViewForm form = setupForm();
        form.*c.field = c.value;
        int copies = 0;
        StderrCapture log;
        EXPECT_FALSE(PreferenceStore::saveSetupView(form, std::nullopt, std::nullopt, true,
                                                    [&] { return ++copies, true; }));
        EXPECT_EQ(copies, 0);
        EXPECT_EQ(readFile(folders_.stagedPreferencePath()), before);
        const std::string text = log.text();
        EXPECT_THAT(text, HasSubstr("holds a control character or broken text"));
        EXPECT_THAT(text, HasSubstr("[saveDingUIDToConfigPlist] Failed to copy file"));
        if (c.field == &SetupViewForm::password) {
            EXPECT_THAT(text, Not(HasSubstr(c.value)));
        }
    }
    // No temporary file is left behind by a refused write.
    EXPECT_EQ(std::distance(fs::directory_iterator(folders_.staging()), fs::directory_iterator()),
              1);
    EXPECT_TRUE(readWithPlistlib(folders_.stagedPreferencePath()).wellFormed);

    // The preferences window's writer refuses the same, a key of its own included.
    PreferencesForm preferences;
    preferences.serverPort = "80";
    preferences.corpName = "Acme\x02";
    EXPECT_FALSE(PreferenceStore::savePreferences(preferences, [] { return true; }));
    EXPECT_FALSE(PreferenceStore::writeStagingCopy({{"Key\x7f", "value"}}));
    EXPECT_EQ(readFile(folders_.stagedPreferencePath()), before);
}

TEST_F(StoredTextTest, PrintUserIDIsMaskedInEveryLogLine) {
    struct Case {
        std::string uid;
        std::string logged;
    };
    const Case cases[] = {
        {"98765432", "******32"},
        {"123456", "****56"},
        {"12345", "*****"},
        {"7", "*"},
        {"", ""},
        {"12345678901234567890", "******************90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        EXPECT_EQ(PreferenceStore::maskPrintUID(c.uid), c.logged);
        SetupViewForm form = setupForm();
        form.printUID = c.uid;
        clearSyslogLines();
        StderrCapture log;
        ASSERT_TRUE(PreferenceStore::saveSetupView(form, std::nullopt, std::nullopt, true,
                                                   [] { return true; }));
        const std::string stderrText = log.text();
        std::string syslogText;
        for (const std::string& line : syslogLines()) {
            syslogText += line + "\n";
        }
        // The same lines reach both logs.
        EXPECT_THAT(syslogText, HasSubstr("dicSetting = {PrinterDescription"));
        for (const std::string& text : {stderrText, syslogText}) {
            EXPECT_THAT(text, HasSubstr("UID = \"" + c.logged + "\";"));
            if (c.uid.size() > 2) {
                EXPECT_THAT(text, Not(HasSubstr(c.uid)));
            }
            EXPECT_THAT(text, Not(HasSubstr("Pass word!")));
        }
        // The file itself keeps the ID as typed: the sign-in needs it.
        fs::copy_file(folders_.stagedPreferencePath(), folders_.userPreferencePath(),
                      fs::copy_options::overwrite_existing);
        EXPECT_EQ(PreferenceStore::getPrintUID(), c.uid);
    }
}

}  // namespace
}  // namespace velquin
