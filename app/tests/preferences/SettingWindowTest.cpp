// The preferences window driven as a user would: loading, typing and pasting into the filtered
// fields, the local-server HTTPS box, the checks and the save of OK, and both connection tests
// against the print-service double and a real tinyproxy.
#include "XmlPropertyList.h"
#include "SettingWindow.h"
#include "QRCodeTestHost.h"
#include "ui_SettingWindow.h"

#include "AdminPrompt.h"
#include "Alert.h"
#include "PreferencesTestSupport.h"
#include "PrintServiceDouble.h"
#include "PropertyListFile.h"
#include "ScopedEnvironment.h"
#include "Screenshot.h"
#include "ScriptedAlertPresenter.h"
#include "StderrCapture.h"
#include "TemporaryFolder.h"
#include "TinyProxy.h"
#include "UnelevatedAdminPrompt.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <curl/curl.h>

namespace velquin {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::PreferencesTestFolders;
using testsupport::StderrCapture;
using Settings = std::map<std::string, std::string>;

// A failed test's informative text with its line naming the cause.
QString withCause(const char* informative, const char* causeKey) {
    // The informative text is given literally, while the cause and the pointer to the diagnosis
    // are looked up by id. The expectation therefore follows whatever translation is loaded; with
    // none installed, qtTrId returns the id itself. The result is two lines: the text, then the
    // cause, a space and the pointer.
    return QString::fromUtf8(informative) + "\n" + qtTrId(causeKey) + " " +
           qtTrId("CauseSeeDiagnosis");
}

// Casts the process-wide presenter to the scripted one. The cast is to a reference, so a different
// presenter throws std::bad_cast here instead of returning null. The recorded alerts outlive a
// single window, which is why tests clear them before the step they judge.
platform::ScriptedAlertPresenter& alerts() {
    return dynamic_cast<platform::ScriptedAlertPresenter&>(platform::alertPresenter());
}

// A stored file as the setup view and an earlier preferences save leave it.
Settings storedSettings() {
    return {{"PrinterDescription", "Office"},
            {"ServerName", "10.1.2.3"},
            {"UID", "12345"},
            {"LastIP", "10.0.0.5       "},
            {"LastIPPort", "8080 "},
            {"CorpName", "Acme"},
            {"ServerIP1", "10"},
            {"ServerIP2", "1"},
            {"ServerIP3", "2"},
            {"ServerIP4", "3"},
            {"ServerPort", "8080"},
            {"UseHttps", "1"},
            {"UseProxy", "0"},
            {"ProxyIP1", "192"},
            {"ProxyIP2", "168"},
            {"ProxyIP3", "0"},
            {"ProxyIP4", "9"},
            {"ProxyPort", "3128"},
            {"UserName", "proxyuser"},
            {"Password", "s3cret-Pass"},
            {"UseLocalServer", "1"},
            {"UseHttpsForLocalServer", "0"},
            {"LocalServerIP1", "172"},
            {"LocalServerIP2", "16"},
            {"LocalServerIP3", "0"},
            {"LocalServerIP4", "4"},
            {"LocalServerPort", "8000"},
            {"DingUID", "ding-stored"}};
}

// Gives each test its own preference folders and a started libcurl. googletest builds a new
// fixture per test, so a file saved by one test is not found by the next through these folders;
// cases looped inside one test do share them.
class SettingWindowTest : public ::testing::Test {
  protected:
    // libcurl counts initialisations, so this call and the clean-up in TearDown have to stay
    // paired.
    void SetUp() override { curl_global_init(0); }
    // Runs after the test body has returned. The windows are locals of the body and are already
    // destroyed, so libcurl is released after them; a window kept as a fixture member would
    // outlive it.
    void TearDown() override { curl_global_cleanup(); }

    // Opens the window on the stored settings as the menu does.
    std::unique_ptr<SettingWindow> open(const Settings& stored) {
        // An empty map skips the write, and the window then opens on whatever the folders already
        // hold.
        if (!stored.empty()) {
            folders.writeUserPreferences(stored);
        }
        // The stored file has to be in place before this point, since the window is built and
        // loaded in one go. Showing it comes last; the key and mouse events that the tests send
        // need a visible window. The caller owns the window, and destroying it ends the case.
        auto window = std::make_unique<SettingWindow>();
        window->windowDidLoad();
        window->show();
        return window;
    }

    // Sends one key event per character, so the field's filter runs on each intermediate text:
    // "300" passes through "3" and "30" before it is judged. keyClicks converts characters to
    // Latin-1, so text such as Chinese has to go through pasteInto instead. Clearing first makes
    // the result independent of the stored value.
    static void typeInto(QLineEdit* field, const QString& text) {
        field->clear();
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // Delivers the whole text as one change, so the filter sees it uncut, unlike with typeInto. It
    // replaces the clipboard's content, and the shortcut reaches the field as the platform's own
    // paste keys.
    static void pasteInto(QLineEdit* field, const QString& text) {
        field->clear();
        field->setFocus();
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(field, QKeySequence::Paste);
    }

    // Clicks a check box on its indicator, where a user clicks.
    static void clickBox(QCheckBox* box) {
        // mouseClick aims at the widget's centre by default, which in a box stretched wider than
        // its label can lie outside the part that reacts. Eight pixels from the left edge at half
        // height lands on the indicator.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }

    // Held in the base class, so it is built before the members of a derived fixture and destroyed
    // after them.
    PreferencesTestFolders folders;
};

// Compares each address as one dotted string, so two octets loaded into each other's fields fail
// as surely as a wrong number does.
TEST_F(SettingWindowTest, LoadsEveryStoredValueAndHidesCancel) {
    auto window = open(storedSettings());
    auto& ui = window->ui();
    EXPECT_EQ(ui.txtFldCorpName->text(), "Acme");
    EXPECT_EQ(ui.txtFldServerIP1->text() + "." + ui.txtFldServerIP2->text() + "." +
                  ui.txtFldServerIP3->text() + "." + ui.txtFldServerIP4->text(),
              "10.1.2.3");
    EXPECT_EQ(ui.txtFldServerPort->text(), "8080");
    EXPECT_TRUE(ui.btnChkHttps->isChecked());
    EXPECT_FALSE(ui.btnChkProxy->isChecked());
    EXPECT_EQ(ui.txtFldProxyIP1->text() + "." + ui.txtFldProxyIP2->text() + "." +
                  ui.txtFldProxyIP3->text() + "." + ui.txtFldProxyIP4->text(),
              "192.168.0.9");
    EXPECT_EQ(ui.txtFldProxyPort->text(), "3128");
    EXPECT_EQ(ui.txtFldUserName->text(), "proxyuser");
    EXPECT_EQ(ui.txtFldPassword->text(), "s3cret-Pass");
    EXPECT_TRUE(ui.btnChkLocalServer->isChecked());
    EXPECT_FALSE(ui.btnChkHttpsForLocalServer->isChecked());
    // Enabled because the stored UseHttpsForLocalServer is "0"; with the box on, the field is
    // locked.
    EXPECT_TRUE(ui.txtFldLocalServerPort->isEnabled());
    EXPECT_EQ(ui.txtFldLocalServerIP1->text() + "." + ui.txtFldLocalServerIP2->text() + "." +
                  ui.txtFldLocalServerIP3->text() + "." + ui.txtFldLocalServerIP4->text(),
              "172.16.0.4");
    EXPECT_EQ(ui.txtFldLocalServerPort->text(), "8000");
    EXPECT_EQ(ui.txtFldDingUID->text(), "ding-stored");
    EXPECT_TRUE(ui.txtFldDingUID->isReadOnly());
    // isHidden() asks whether the button itself was hidden, whatever the state of its window, so
    // it cannot pass merely because a parent is not shown.
    EXPECT_TRUE(ui.btnCancel->isHidden());
    testsupport::saveScreenshot(*window, "preferences-window");
}

TEST_F(SettingWindowTest, ShowsABoxOnForAnyStoredTextButZero) {
    // The empty string is the case that surprises: a key stored with no text counts as on, and "0"
    // is the one text here that turns a box off.
    const struct {
        const char* stored;
        bool on;
    } cases[] = {{"1", true}, {"yes", true}, {"", true}, {"0", false}};
    // Rewrites the stored file and opens a new window per case, because the boxes take their state
    // from loading. All four boxes get the same text, so one that follows a different rule stands
    // out.
    for (const auto& c : cases) {
        Settings stored = storedSettings();
        stored["UseProxy"] = c.stored;
        stored["UseHttps"] = c.stored;
        stored["UseLocalServer"] = c.stored;
        stored["UseHttpsForLocalServer"] = c.stored;
        auto window = open(stored);
        auto& ui = window->ui();
        SCOPED_TRACE(std::string("stored \"") + c.stored + "\"");
        EXPECT_EQ(ui.btnChkProxy->isChecked(), c.on);
        EXPECT_EQ(ui.btnChkHttps->isChecked(), c.on);
        EXPECT_EQ(ui.btnChkLocalServer->isChecked(), c.on);
        EXPECT_EQ(ui.btnChkHttpsForLocalServer->isChecked(), c.on);
        // The local port can be edited exactly when the local HTTPS box is off.
        EXPECT_EQ(ui.txtFldLocalServerPort->isEnabled(), !c.on);
    }
}

TEST_F(SettingWindowTest, FiltersAddressAndPortFieldsWhileTyping) {
    auto window = open(storedSettings());
    auto& ui = window->ui();
    enum Mode { Type, Paste };
    // The expected values fix the order of the filter's steps: cut to length (3 for an address
    // part, 5 for a port), drop what is not a digit, then cap at 255 or 65535. Pasting "8080x1"
    // into a port gives "8080x", then "8080". Dropping the letter first would leave "80801", which
    // is above the cap and would end as "65535".
    const struct {
        QLineEdit* field;
        Mode mode;
        QString input;
        QString expected;
    } cases[] = {
        {ui.txtFldServerIP1, Type, "1a", "1"},
        {ui.txtFldServerIP2, Type, "300", "255"},
        {ui.txtFldProxyIP3, Paste, "12345", "123"},
        // Cut to three characters first ("1a2"), then the letter goes: "12", not "123".
        {ui.txtFldLocalServerIP4, Paste, "1a23", "12"},
        {ui.txtFldLocalServerIP1, Paste, "999", "255"},
        {ui.txtFldServerIP3, Paste, "-5", "5"},
        {ui.txtFldServerPort, Type, "70000", "65535"},
        {ui.txtFldProxyPort, Paste, "8080x1", "8080"},
        {ui.txtFldLocalServerPort, Paste, "123456", "12345"},
        {ui.txtFldServerPort, Paste, "abc", ""},
        // Fields that are not addresses or ports keep what is typed.
        {ui.txtFldCorpName, Paste, "Acme 1234567", "Acme 1234567"},
        {ui.txtFldUserName, Type, "user99999", "user99999"},
        {ui.txtFldPassword, Paste, "p@ss 70000", "p@ss 70000"},
    };
    // The cases share one window. That works because both input helpers clear the field first, so
    // the two server port cases do not build on each other.
    for (const auto& c : cases) {
        SCOPED_TRACE((c.field->objectName() + " <- " + c.input).toStdString());
        if (c.mode == Type) {
            typeInto(c.field, c.input);
        } else {
            pasteInto(c.field, c.input);
        }
        EXPECT_EQ(c.field->text(), c.expected);
    }
}

// Follows the local port through a full on and off cycle: 8000 as stored, 443 and locked while the
// box is on, then empty and editable. The stored 8000 is not brought back, so after switching the
// box off the user has to enter a port again.
TEST_F(SettingWindowTest, LocalHttpsBoxSetsOrEmptiesTheLocalPort) {
    auto window = open(storedSettings());
    auto& ui = window->ui();
    ASSERT_FALSE(ui.btnChkHttpsForLocalServer->isChecked());
    clickBox(ui.btnChkHttpsForLocalServer);
    EXPECT_TRUE(ui.btnChkHttpsForLocalServer->isChecked());
    EXPECT_EQ(ui.txtFldLocalServerPort->text(), "443");
    EXPECT_FALSE(ui.txtFldLocalServerPort->isEnabled());
    clickBox(ui.btnChkHttpsForLocalServer);
    EXPECT_EQ(ui.txtFldLocalServerPort->text(), "");
    EXPECT_TRUE(ui.txtFldLocalServerPort->isEnabled());
    // The cloud server's HTTPS box changes no other field.
    const QString port = ui.txtFldServerPort->text();
    // The stored UseHttps is "1", so this click switches the box off. The port has to stay at 8080
    // and remain editable, unlike the local one.
    clickBox(ui.btnChkHttps);
    EXPECT_EQ(ui.txtFldServerPort->text(), port);
    EXPECT_TRUE(ui.txtFldServerPort->isEnabled());
}

TEST_F(SettingWindowTest, OkRefusesBlankOrWrongPortsInOrderAndSavesNothing) {
    // The checks run in the order server port, proxy port, local port, then the 443 rule, and the
    // cases prove it by breaking later rules as well. The first blanks all three ports and still
    // expects the server port's message; the third breaks both local rules and expects the
    // blank-port one. In the last two the local server is off, which skips the blank-port check
    // but not the 443 rule.
    const struct {
        const char* name;
        Settings changes;
        const char* log;
        QString message;
        QString informative;
    } cases[] = {
        {"server port blank wins over every other check",
         {{"ServerPort", ""}, {"UseProxy", "1"}, {"ProxyPort", ""}, {"LocalServerPort", ""}},
         "[ERROR] Server port should not be blank.",
         "云服务器端口错误",
         "云服务器端口不可设置为空。"},
        {"proxy port blank with the proxy on",
         {{"UseProxy", "1"}, {"ProxyPort", ""}, {"LocalServerPort", ""}},
         "[ERROR] Proxy port should not be blank when \"Use Proxy\" is selected.",
         "代理端口错误",
         "当\"使用代理\"被勾选时，代理端口不可设置为空。"},
        {"local port blank with the local server on, before the HTTPS check",
         {{"UseHttpsForLocalServer", "1"}, {"LocalServerPort", ""}},
         "[ERROR] Local server port should not be blank when \"Use Local Server\" is selected.",
         "本地服务器端口错误",
         "当\"启用本地服务器\"被勾选时，本地服务器端口不可设置为空。"},
        {"local HTTPS on with the local server off and a port other than 443",
         {{"UseLocalServer", "0"}, {"UseHttpsForLocalServer", "1"}, {"LocalServerPort", "8443"}},
         "[ERROR] Local server port should be 443 when \"Use Https\" is selected.",
         "本地服务器端口错误",
         "当\"使用HTTPS\"被勾选时，本地服务器端口需要设置为\"443\"。"},
        {"local HTTPS on with an empty port and the local server off",
         {{"UseLocalServer", "0"}, {"UseHttpsForLocalServer", "1"}, {"LocalServerPort", ""}},
         "[ERROR] Local server port should be 443 when \"Use Https\" is selected.",
         "本地服务器端口错误",
         "当\"使用HTTPS\"被勾选时，本地服务器端口需要设置为\"443\"。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a fresh copy, so the changes of one case cannot leak into the next; keys a
        // case does not name keep their valid stored values.
        Settings stored = storedSettings();
        for (const auto& [key, value] : c.changes) {
            stored[key] = value;
        }
        auto window = open(stored);
        // Cleared after opening and just before the click, so the count below covers this click
        // alone. The capture also starts here, which keeps output from loading the window out of
        // the log check.
        alerts().clear();
        StderrCapture log;
        QTest::mouseClick(window->ui().btnOK, Qt::LeftButton);
        // Fatal, because the following lines index the first alert. Exactly one alert also shows
        // that checking stops at the first broken rule instead of reporting them all.
        ASSERT_EQ(alerts().shown().size(), 1u);
        EXPECT_EQ(alerts().shown()[0].messageText, c.message);
        EXPECT_EQ(alerts().shown()[0].informativeText, c.informative);
        EXPECT_TRUE(alerts().shown()[0].buttons.isEmpty());  // the platform's single OK
        EXPECT_THAT(log.text(), HasSubstr(c.log));
        EXPECT_TRUE(window->isVisible());
        // OK writes the staged file first and copies it to the user's file afterwards, so a
        // missing staged file means that saving had not even begun. The folders are shared by all
        // cases of the loop, so a write in any earlier one would show here too.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(folders.stagedPreferencePath())));
    }
}

TEST_F(SettingWindowTest, OkWithLocalHttpsAndPort443Saves) {
    Settings stored = storedSettings();
    // The counterpart of the refused cases: the local server stays off, but the HTTPS box is on,
    // so the port still has to be 443 for the save to go through.
    stored["UseLocalServer"] = "0";
    stored["UseHttpsForLocalServer"] = "1";
    stored["LocalServerPort"] = "443";
    auto window = open(stored);
    alerts().clear();
    QTest::mouseClick(window->ui().btnOK, Qt::LeftButton);
    EXPECT_TRUE(alerts().shown().empty());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folders.stagedPreferencePath())));
}

TEST_F(SettingWindowTest, OkWritesTheWindowsKeysKeepsTheSetupViewsAndCarriesDingUIDOver) {
    auto window = open(storedSettings());
    auto& ui = window->ui();
    // Pasted and not typed, because key clicks cannot carry the Chinese characters. They also
    // check that the text survives the trip through the saved file.
    pasteInto(ui.txtFldCorpName, "Acme 北京");
    typeInto(ui.txtFldServerIP4, "77");
    clickBox(ui.btnChkProxy);  // on
    clickBox(ui.btnChkHttps);  // off
    typeInto(ui.txtFldProxyPort, "8888");
    StderrCapture log;
    QTest::mouseClick(ui.btnOK, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());

    const auto saved = testsupport::readPropertyList(folders.userPreferencePath()).entries;
    // A list of pairs rather than a map, so a key written twice makes the comparison fail instead
    // of being folded into one entry. The 28 keys are the same 28 that were stored, so a key that
    // is lost or added fails as well.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"CorpName", "Acme 北京"},
        {"ServerIP1", "10"},
        {"ServerIP2", "1"},
        {"ServerIP3", "2"},
        {"ServerIP4", "77"},
        {"ServerPort", "8080"},
        {"UseHttps", "0"},
        {"UseProxy", "1"},
        {"ProxyIP1", "192"},
        {"ProxyIP2", "168"},
        {"ProxyIP3", "0"},
        {"ProxyIP4", "9"},
        {"ProxyPort", "8888"},
        {"UserName", "proxyuser"},
        {"Password", "s3cret-Pass"},
        {"UseLocalServer", "1"},
        {"UseHttpsForLocalServer", "0"},
        {"LocalServerIP1", "172"},
        {"LocalServerIP2", "16"},
        {"LocalServerIP3", "0"},
        {"LocalServerIP4", "4"},
        {"LocalServerPort", "8000"},
        {"DingUID", "ding-stored"},
        // The same server in the setup view's form, then the keys only that view writes,
        // kept as stored: the sign-in survives a save here.
        {"ServerName", "10.1.2.77"},
        {"PrinterDescription", "Office"},
        {"UID", "12345"},
        {"LastIP", "10.0.0.5       "},
        {"LastIPPort", "8080 "},
    };
    // Both lists are sorted before comparing, since the order of keys in the file is not part of
    // what is promised here.
    std::vector<std::pair<std::string, std::string>> sortedSaved = saved;
    auto sortedExpected = expected;
    std::sort(sortedSaved.begin(), sortedSaved.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedSaved, sortedExpected);
    EXPECT_THAT(log.text(), HasSubstr("Succeeded to copy file com.tamsk.Orbenst.plist"));
    // The password is expected in the saved file above but must not appear in what the save
    // prints.
    EXPECT_THAT(log.text(), Not(HasSubstr("s3cret-Pass"))) << "the log shows the proxy password";
}

// Types `text` key by key; a control character arrives as a key event carrying it as its
// text, the way a keyboard or an input method can deliver one.
void typeText(QLineEdit* field, const QString& text) {
    // Differs from typeInto in how it sends control characters, which are the codes below 0x20 and
    // 0x7F. They go out as Key_unknown with the character as the event's text, so the field meets
    // them as input and not as an editing or navigation key such as Tab or Escape.
    field->clear();
    field->setFocus();
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        } else {
            QTest::keyClicks(field, QString(c));
        }
    }
}

// Enters control characters by both routes, then saves and reads the result with an XML reader.
// Characters such as 0x01 or 0x1B are not allowed in XML 1.0, so one that slipped from a field
// into the file would make it unreadable.
TEST_F(SettingWindowTest, FieldsDropControlCharactersAndTheSavedFileIsWellFormed) {
    auto window = open(storedSettings());
    auto& ui = window->ui();
    struct Case {
        const char* name;
        QLineEdit* field;
        QString entered;
        bool paste;
        QString kept;
    };
    // Some literals are split in two because a hex escape takes in all hex digits that follow:
    // "\x1b" directly before "cme" would swallow the "c". Keep the split when editing them. Order
    // matters too: the last entry for a field is what the saved file is checked for, except for
    // the user name, which is set again after the loop.
    const Case cases[] = {
        {"corporate name, pasted", ui.txtFldCorpName, QString::fromUtf8("Acme\tCorp\x01 北京\n"),
         true, QString::fromUtf8("AcmeCorp 北京")},
        {"corporate name, typed", ui.txtFldCorpName,
         "A\x1b"
         "cme",
         false, "Acme"},
        {"user name, pasted", ui.txtFldUserName, "proxy\x7fuser\r", true, "proxyuser"},
        {"user name, typed", ui.txtFldUserName,
         "us\x02"
         "er",
         false, "user"},
        {"password, pasted", ui.txtFldPassword, "pa\x1fss\x0bword", true, "password"},
        {"password, typed", ui.txtFldPassword,
         "se\x07"
         "cret",
         false, "secret"},
        {"address, pasted", ui.txtFldServerIP1, "1\t2", true, "12"},
        {"port, pasted", ui.txtFldProxyPort, "80\n80", true, "8080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.paste) {
            pasteInto(c.field, c.entered);
        } else {
            typeText(c.field, c.entered);
        }
        EXPECT_EQ(c.field->text(), c.kept);
        // Filtering replaces the field's text, which could easily move the insertion point. After
        // entering into an empty field it has to stand at the end of the kept text, not at the
        // length of what was entered.
        EXPECT_EQ(c.field->cursorPosition(), c.kept.size());
    }
    // A paste into the middle keeps the insertion point behind the pasted text.
    ui.txtFldUserName->setText("ab");
    // The point starts after "a", and the paste adds "X" and "Y" while the tab is dropped, so it
    // has to end at 1 + 2 = 3. Counting the raw clipboard text would give 4. pasteInto is not
    // used, as it would clear the field.
    ui.txtFldUserName->setCursorPosition(1);
    QGuiApplication::clipboard()->setText("X\tY");
    QTest::keySequence(ui.txtFldUserName, QKeySequence::Paste);
    EXPECT_EQ(ui.txtFldUserName->text(), "aXYb");
    EXPECT_EQ(ui.txtFldUserName->cursorPosition(), 3);

    QTest::mouseClick(ui.btnOK, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // Both files are read: the staged one that OK writes and the user's file that is copied from
    // it.
    for (const QString& path : {QString::fromStdString(folders.stagedPreferencePath()),
                                QString::fromStdString(folders.userPreferencePath())}) {
        SCOPED_TRACE(path.toStdString());
        const auto values = testsupport::readWithXmlStreamReader(path);
        // Fatal, because the lookups below dereference the result. An absent value means that the
        // file could not be read as XML.
        ASSERT_TRUE(values.has_value());
        EXPECT_EQ(values->at("CorpName"), "Acme");  // the last entry of the table
        EXPECT_EQ(values->at("UserName"), "aXYb");
        EXPECT_EQ(values->at("Password"), "secret");
        EXPECT_EQ(values->at("ServerIP1"), "12");
        EXPECT_EQ(values->at("ProxyPort"), "8080");
    }
}

TEST_F(SettingWindowTest, AQRModuleThatCannotLoadShowsAnAlertAndLoadsNoWebEngine) {
    auto window = open(storedSettings());
    // The preferences window alone never brings the web engine in.
    EXPECT_FALSE(testsupport::webEngineLoaded());
    // Declared as a local of the test, so the folder lasts until the sign-in process has looked
    // into it and failed.
    const testsupport::TemporaryFolder emptyFolder("velquin-no-qr-module");
    const QString empty = QString::fromStdString(emptyFolder.path().string());
    // As root the window would refuse before any process starts (tested with the QR window's
    // lifetime); here the environment lets the web engine run, and the sign-in process looks for
    // the module in the empty folder.
    const testsupport::ScopedEnvironment sandbox("QTWEBENGINE_DISABLE_SANDBOX", "1");
    testsupport::useTestSignIn(*window, {"--module-dir", empty});
    alerts().clear();
    StderrCapture log;
    QTest::mouseClick(window->ui().btnScanQRCode, Qt::LeftButton);
    // The click returns with the sign-in process already under way, so the failure arrives later
    // and not from the click itself.
    ASSERT_NE(window->qrCodeSignIn(), nullptr);
    // Waiting this way keeps the event loop running, which the window needs in order to notice the
    // end of the process. The pointer going back to null is the sign that the sign-in is over; the
    // alert is counted after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->qrCodeSignIn() == nullptr; }, 15000));
    ASSERT_EQ(alerts().shown().size(), 1u);
    EXPECT_EQ(alerts().shown()[0].messageText, "无法打开扫码窗口");
    EXPECT_EQ(alerts().shown()[0].informativeText, "扫码登录组件加载失败，请重新安装本程序。");
    // The loader's own reason, naming the module it looked for.
    EXPECT_THAT(log.text(), HasSubstr("[ERROR] cannot load the QR sign-in module: "));
    EXPECT_THAT(log.text(), HasSubstr((empty + "/libvelquin_qrcode").toStdString()));
    EXPECT_THAT(log.text(), HasSubstr("[ERROR] The QR sign-in window is not opened: its module"));
    // The module was looked for in the sign-in process, so even the failed attempt must leave the
    // web engine out of this one.
    EXPECT_FALSE(testsupport::webEngineLoaded());
    EXPECT_TRUE(window->isVisible());
    // A failed sign-in leaves the window open and the stored DingUID in its field.
    EXPECT_EQ(window->ui().txtFldDingUID->text(), "ding-stored");
}

TEST_F(SettingWindowTest, ACancelledCopyLeavesTheStoredFileAndStillCloses) {
    // The prompt has to be in place before OK is clicked, since the copy from the staged file to
    // the user's file depends on its answer. Cancel makes that second step fail after the first
    // has succeeded.
    platform::setAdminPrompt(std::make_unique<platform::UnelevatedAdminPrompt>(
        platform::UnelevatedAdminPrompt::Answer::Cancel));
    auto window = open(storedSettings());
    typeInto(window->ui().txtFldServerPort, "9090");
    StderrCapture log;
    QTest::mouseClick(window->ui().btnOK, Qt::LeftButton);
    // The window closes although the copy failed; the log line checked next is what tells of it.
    EXPECT_FALSE(window->isVisible());
    EXPECT_THAT(log.text(), HasSubstr("Failed to copy file com.tamsk.Orbenst.plist"));
    // The staged copy holds the edit; the user's file keeps its old content.
    const auto staged = testsupport::readPropertyList(folders.stagedPreferencePath()).entries;
    EXPECT_NE(std::find(staged.begin(), staged.end(),
                        std::pair<std::string, std::string>("ServerPort", "9090")),
              staged.end());
    const auto user = testsupport::readPropertyList(folders.userPreferencePath()).entries;
    // The old port 8080 shows that the edit did not get through, and the UID entry below shows
    // that the rest of the file was not lost either.
    EXPECT_NE(std::find(user.begin(), user.end(),
                        std::pair<std::string, std::string>("ServerPort", "8080")),
              user.end());
    EXPECT_NE(std::find_if(user.begin(), user.end(), [](auto& e) { return e.first == "UID"; }),
              user.end());
}

TEST_F(SettingWindowTest, CancelAndTheCloseButtonDiscardEdits) {
    for (const bool viaCancel : {true, false}) {
        SCOPED_TRACE(viaCancel ? "Cancel" : "close button");
        auto window = open(storedSettings());
        // "1" is a valid port, so no check would stop a save. If the staged file is missing
        // afterwards, it is because the edit was discarded.
        typeInto(window->ui().txtFldServerPort, "1");
        if (viaCancel) {
            // The button is hidden in this window, so its handler is called directly instead of
            // through a mouse click.
            window->clickCancelButton();
        } else {
            // close() returning true means that the window accepted the request without holding
            // the user back over the unsaved edit.
            EXPECT_TRUE(window->close());
        }
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(folders.stagedPreferencePath())));
    }
}

// The connection tests against the print-service double.
class ConnectionTest : public SettingWindowTest {
  protected:
    // The stored settings point the cloud and local servers at the double.
    std::unique_ptr<SettingWindow> openOnDouble(Settings extra = {}) {
        Settings stored = storedSettings();
        stored["ServerIP1"] = "127";
        stored["ServerIP2"] = "0";
        stored["ServerIP3"] = "0";
        stored["ServerIP4"] = "1";
        stored["ServerPort"] = std::to_string(service.port());
        stored["LocalServerIP1"] = "127";
        stored["LocalServerIP2"] = "0";
        stored["LocalServerIP3"] = "0";
        stored["LocalServerIP4"] = "1";
        stored["LocalServerPort"] = std::to_string(service.port());
        for (const auto& [key, value] : extra) {
            stored[key] = value;
        }
        auto window = open(stored);
        alerts().clear();
        // Drops requests but not prepared answers, so a test may call setAnswer before opening the
        // window. From here on, recorded requests and alerts belong to the test's own steps.
        service.clearRequests();
        return window;
    }
    const platform::AlertRequest& onlyAlert() {
        // Not fatal, because googletest's ASSERT macros cannot be used in a function that returns
        // a value. Call it after a step that raises an alert, since back() needs one, and read the
        // result before the next alerts().clear().
        EXPECT_EQ(alerts().shown().size(), 1u);
        return alerts().shown().back();
    }

    doubles::PrintServiceDouble service;
};

TEST_F(ConnectionTest, CloudTestSucceedsOverPlainHttpEvenWithHttpsOn) {
    // The "&" in the name is deliberate: sent unescaped, it would end the parameter and the double
    // would read a shorter name. The full name is expected in both the query and the form body.
    auto window = openOnDouble({{"UseHttps", "1"}, {"CorpName", "Acme & Co"}});
    StderrCapture log;
    QTest::mouseClick(window->ui().btnTestServerConnection, Qt::LeftButton);
    EXPECT_EQ(onlyAlert().messageText, "连接成功");
    EXPECT_EQ(onlyAlert().informativeText, "云服务器连接成功!");
    EXPECT_THAT(log.text(), HasSubstr("[SUCCEED] Connected to server successfully."));
    const auto requests = service.requestsTo("/GetCorpInfoByDriver");
    ASSERT_EQ(requests.size(), 1u);  // the double speaks plain HTTP only
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].queryParam("corp_name"), "Acme & Co");
    EXPECT_EQ(requests[0].formParam("corp_name"), "Acme & Co");
    EXPECT_TRUE(window->isVisible());
    // Testing the connection must not save: the window stays open and no staged file is written.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folders.stagedPreferencePath())));
}

TEST_F(ConnectionTest, CloudAnswerWithoutCorpSecretFailsWithResultZero) {
    // The answer has status 200 and valid JSON but lacks the corporate secret. The cloud test
    // judges the content, so it still reports result 0, unlike the local test, which goes by the
    // status code.
    service.setAnswer("/GetCorpInfoByDriver",
                      testsupport::answer<doubles::Answer>(
                          200, R"({"app_id":"a","app_secret":"b","token":"c","corp_id":"d"})"));
    auto window = openOnDouble();
    StderrCapture log;
    window->testServerConnection();
    EXPECT_EQ(onlyAlert().messageText, "连接失败");
    EXPECT_EQ(onlyAlert().informativeText,
              withCause("云服务器连接失败!\n请检查\"IP地址\",\"端口\"及\"企业名\"的设置。",
                        "CauseNotPrintService"));
    EXPECT_THAT(log.text(), HasSubstr("[ERROR] res_code=0 when testing server connection"));
    EXPECT_THAT(log.text(), HasSubstr("[FAIL] Connected to server unsuccessfully."));
}

TEST_F(ConnectionTest, CloudTestWithoutServerPortStopsBeforeAnyRequest) {
    // The proxy port is blank as well, so the expected server port message also shows that this
    // port is checked first, as it is for OK.
    auto window = openOnDouble({{"UseProxy", "1"}, {"ProxyPort", ""}});
    // Emptied in the window only, while the stored file keeps a valid port: the cloud test has to
    // read what is on screen.
    window->ui().txtFldServerPort->clear();
    StderrCapture log;
    window->testServerConnection();
    EXPECT_EQ(onlyAlert().messageText, "云服务器端口错误");
    EXPECT_EQ(onlyAlert().informativeText, "云服务器端口不可设置为空。");
    EXPECT_THAT(log.text(), HasSubstr("[ERROR] Server port should not be blank."));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(ConnectionTest, CloudTestUsesTheProxyTypedInTheWindow) {
    doubles::TinyProxy proxy;
    // Stored: no proxy. Typed, not saved: the proxy with its credentials.
    auto window = openOnDouble({{"UseProxy", "0"}});
    auto& ui = window->ui();
    clickBox(ui.btnChkProxy);
    for (auto [field, text] : {std::pair{ui.txtFldProxyIP1, "127"},
                               {ui.txtFldProxyIP2, "0"},
                               {ui.txtFldProxyIP3, "0"},
                               {ui.txtFldProxyIP4, "1"}}) {
        typeInto(field, text);
    }
    typeInto(ui.txtFldProxyPort, QString::number(proxy.port()));
    typeInto(ui.txtFldUserName, QString::fromStdString(proxy.user()));
    typeInto(ui.txtFldPassword, QString::fromStdString(proxy.password()));
    window->testServerConnection();
    EXPECT_EQ(onlyAlert().informativeText, "云服务器连接成功!");
    // The double would answer a direct connection just as well, so success alone proves nothing
    // about the route. The request's path in the proxy's log does.
    EXPECT_NE(proxy.log().find("GetCorpInfoByDriver"), std::string::npos) << proxy.log();

    // A wrong password: the proxy refuses, and the test fails.
    alerts().clear();
    // Only the password changes from the run that succeeded, so the failure shows that the
    // credentials are read from the window again for each test.
    typeInto(ui.txtFldPassword, "wrong");
    window->testServerConnection();
    EXPECT_EQ(onlyAlert().messageText, "连接失败");
}

TEST_F(ConnectionTest, LocalTestJudgesTheStatusCode) {
    // An empty optional stands for the double's own answer to /Login. The 302 case expects the
    // status to be reported as received: the redirect counts as a failure and is not followed to a
    // page that might answer 200.
    const struct {
        const char* name;
        std::optional<doubles::Answer> answer;
        QString informative;
        const char* log;
    } cases[] = {
        {"200 with a page", std::nullopt, "本地服务器连接成功!",
         "[SUCCEED] Connected to local server successfully."},
        {"404", testsupport::answer<doubles::Answer>(404, "missing", "text/html"),
         withCause("本地服务器连接失败!\n请检查\"IP地址\",\"端口\"及\"使用HTTPS\"的设置。",
                   "CauseNotPrintService"),
         "[ERROR] res_code=404 when testing local server connection"},
        {"302", testsupport::answer<doubles::Answer>(302, "", "text/html", "/elsewhere"),
         withCause("本地服务器连接失败!\n请检查\"IP地址\",\"端口\"及\"使用HTTPS\"的设置。",
                   "CauseNotPrintService"),
         "[ERROR] res_code=302 when testing local server connection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers stay set on the double from one case to the next, so a case without its own has
        // to remove the earlier one explicitly.
        if (c.answer) {
            service.setAnswer("/Login", *c.answer);
        } else {
            service.clearAnswer("/Login");
        }
        auto window = openOnDouble();
        StderrCapture log;
        QTest::mouseClick(window->ui().btnTestLocalServerConnection, Qt::LeftButton);
        EXPECT_EQ(onlyAlert().informativeText, c.informative);
        EXPECT_THAT(log.text(), HasSubstr(c.log));
        if (c.answer) {
            EXPECT_THAT(log.text(), HasSubstr("[FAIL] Connected to local server unsuccessfully."));
        }
        // openOnDouble clears the recorded requests for each case, so one request is expected each
        // time, with no retry.
        EXPECT_EQ(service.requestsTo("/Login").size(), 1u);
    }
}

TEST_F(ConnectionTest, LocalTestSpeaksHttpsWhenTheLocalHttpsBoxIsOn) {
    doubles::PrintServiceDouble::Options options;
    options.tls = true;
    // A second double beside the fixture's plain one, which the cloud settings still point to.
    // Just the local port is redirected to this one below.
    doubles::PrintServiceDouble secure(options);
    // The app trusts the authorities of its CA bundle: here the test CA.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(doubles::certificateDirectory() + "/ca.pem"),
                            QString::fromStdString(folders.resources() + "/cacert.pem")));
    // Loads a port other than 443 with the HTTPS box on. OK would refuse that combination, but the
    // connection test does not apply the 443 rule and uses the port as it stands.
    auto window = openOnDouble({{"UseProxy", "0"},
                                {"UseHttpsForLocalServer", "1"},
                                {"LocalServerPort", std::to_string(secure.port())}});
    window->testLocalServerConnection();
    EXPECT_EQ(onlyAlert().informativeText, "本地服务器连接成功!");
    EXPECT_EQ(secure.requestsTo("/Login").size(), 1u);

    // The same server over plain http does not answer the login page.
    alerts().clear();
    QTest::mouseClick(window->ui().btnChkHttpsForLocalServer, Qt::LeftButton, {},
                      QPoint(8, window->ui().btnChkHttpsForLocalServer->height() / 2));
    // Switching the box off has just emptied the port. Without putting it back, the test would
    // stop at the blank-port alert and never try plain HTTP against the TLS server.
    window->ui().txtFldLocalServerPort->setText(QString::number(secure.port()));
    window->testLocalServerConnection();
    EXPECT_EQ(onlyAlert().messageText, "连接失败");
}

TEST_F(ConnectionTest, LocalTestRefusesABlankPortOnlyWithTheLocalServerOn) {
    // Covers the refusal with the local server on. With it off, a blank port is accepted and the
    // bare address is tried, as the stored-proxy test below shows.
    auto window = openOnDouble({{"UseLocalServer", "1"}, {"LocalServerPort", ""}});
    window->testLocalServerConnection();
    EXPECT_EQ(onlyAlert().messageText, "本地服务器端口错误");
    EXPECT_EQ(onlyAlert().informativeText,
              "当\"启用本地服务器\"被勾选时，本地服务器端口不可设置为空。");
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(ConnectionTest, LocalTestUsesTheStoredProxyAndTheBareAddressWithoutPort) {
    doubles::TinyProxy proxy;
    // Stored proxy: the tinyproxy. Window proxy fields: a dead proxy, switched on.
    Settings stored = testsupport::storedProxy(proxy);
    // Needed for the second half: with the local server on, the emptied port would be refused
    // before anything is sent.
    stored["UseLocalServer"] = "0";
    auto window = openOnDouble(stored);
    auto& ui = window->ui();
    // These edits make the window's proxy unusable. The local test succeeds all the same, because
    // it takes the proxy from the stored file, whereas the cloud test takes it from the window.
    typeInto(ui.txtFldProxyPort, "1");
    typeInto(ui.txtFldPassword, "not-this-one");

    // With a port: through the stored proxy to the double.
    window->testLocalServerConnection();
    EXPECT_EQ(onlyAlert().informativeText, "本地服务器连接成功!");
    EXPECT_EQ(service.requestsTo("/Login").size(), 1u);
    EXPECT_NE(proxy.log().find("/Login"), std::string::npos) << proxy.log();

    // Local server off and the port empty: the bare address, no port.
    alerts().clear();
    ui.txtFldLocalServerPort->clear();
    StderrCapture log;
    window->testLocalServerConnection();
    // Without a port the URL means HTTP's default, 80, and not the double's port, so no login page
    // is reached. The proxy's log is what proves the form of the address that was requested.
    EXPECT_EQ(onlyAlert().messageText, "连接失败");
    EXPECT_NE(proxy.log().find("http://127.0.0.1/Login"), std::string::npos) << proxy.log();
}

TEST_F(ConnectionTest, LocalTestWithEmptyAddressFieldsFails) {
    auto window = openOnDouble({{"UseProxy", "0"}});
    auto& ui = window->ui();
    // Clears the address but leaves the port filled, so the blank-port check passes and the
    // missing address itself has to make the test fail.
    for (QLineEdit* field : {ui.txtFldLocalServerIP1, ui.txtFldLocalServerIP2,
                             ui.txtFldLocalServerIP3, ui.txtFldLocalServerIP4}) {
        field->clear();
    }
    StderrCapture log;
    window->testLocalServerConnection();
    EXPECT_EQ(onlyAlert().messageText, "连接失败");
    // Result 0 means that no HTTP status was received, in contrast to the 404 and 302 cases, where
    // a server did answer.
    EXPECT_THAT(log.text(), HasSubstr("[ERROR] res_code=0 when testing local server connection"));
    EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace velquin
