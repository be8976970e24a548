// The preferences window for everyone at it: its texts in English and, unchanged, in Chinese;
// every control read through the accessibility interface with a name of its own; Enter is OK
// and Escape closes without saving; the address octets follow the hand.
#include "SettingsTable.h"
#include "SettingWindow.h"
#include "ui_SettingWindow.h"

#include "AccessibleControls.h"
#include "Alert.h"
#include "PreferencesTestSupport.h"
#include "PropertyListFile.h"
#include "Screenshot.h"
#include "ScriptedAlertPresenter.h"
#include "StringTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <curl/curl.h>

namespace velquin {
namespace {

using testsupport::controlNamed;
using testsupport::expectNamedAndDistinct;
using testsupport::PreferencesTestFolders;

// Casts by reference, so a presenter of another type throws std::bad_cast instead of yielding
// null. The PreferencesTestFolders constructor installs the expected type, so this may be called
// only after one has been built.
platform::ScriptedAlertPresenter& alerts() {
    return dynamic_cast<platform::ScriptedAlertPresenter&>(platform::alertPresenter());
}

// Reads the string table installed at the moment of the call, so inside a language loop it answers
// in the language open() installed last. The access key's '&' is still in the result; callers
// remove it where they compare names.
QString L(const char* key) {
    return platform::localizedString(key);
}

// Every text the window shows: title, group titles, labels, buttons and check boxes.
std::vector<std::pair<QString, QString>> shownTexts(SettingWindow& window) {
    // The title gets a fixed label; each other text is paired with its widget's object name, which
    // the caller prints when a check fails.
    std::vector<std::pair<QString, QString>> texts{{"windowTitle", window.windowTitle()}};
    for (QGroupBox* box : window.findChildren<QGroupBox*>()) {
        texts.emplace_back(box->objectName(), box->title());
    }
    for (QLabel* label : window.findChildren<QLabel*>()) {
        texts.emplace_back(label->objectName(), label->text());
    }
    // QAbstractButton is the common base of push buttons and check boxes, so one search finds
    // both.
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        texts.emplace_back(button->objectName(), button->text());
    }
    return texts;
}

// Runs each test between curl's global set-up and clean-up, with open() giving a loaded, active
// window over known settings. Tests keep the window in a local variable, so it is destroyed before
// TearDown() and before `folders`.
class PreferencesAccessTest : public ::testing::Test {
  protected:
    void SetUp() override { curl_global_init(0); }
    void TearDown() override { curl_global_cleanup(); }

    // Starts from the same stored values on each call, so a test may open several windows in turn.
    // The string table is installed before the window is built, so that texts looked up in its
    // constructor or in windowDidLoad() come in the requested language; it replaces the Chinese
    // table that the folders install.
    std::unique_ptr<SettingWindow> open(QLocale::Language language) {
        platform::installStringTable(QLocale(language));
        folders.writeUserPreferences({{"CorpName", "Acme"},
                                      {"ServerIP1", "10"},
                                      {"ServerIP2", "1"},
                                      {"ServerIP3", "2"},
                                      {"ServerIP4", "3"},
                                      {"ServerPort", "8080"},
                                      {"UseHttps", "0"},
                                      {"UseProxy", "1"},
                                      {"ProxyPort", "3128"},
                                      {"UseLocalServer", "1"},
                                      {"UseHttpsForLocalServer", "0"},
                                      {"LocalServerPort", "8000"}});
        auto window = std::make_unique<SettingWindow>();
        window->windowDidLoad();
        window->show();
        window->activateWindow();
        // Without an active window QApplication::focusWidget() is null, and several tests send
        // their keys there. EXPECT is used because gtest's ASSERT macros cannot stand in a
        // function that returns a value; a failure is recorded and the window is still returned.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Alerts counted by a test are thus those raised after opening.
        alerts().clear();
        return window;
    }

    // Built before SetUp(), so the scripted presenter is in place by the time open() asks for it.
    PreferencesTestFolders folders;
};

TEST_F(PreferencesAccessTest, UnderAChineseLocaleTheWindowShowsTheTextsItAlwaysShowed) {
    auto window = open(QLocale::Chinese);
    auto& ui = window->ui();
    const std::vector<std::pair<QWidget*, QString>> expected = {
        {window.get(), "偏好设置"},
        {ui.boxServer, "云服务器"},
        {ui.lblCorpName, "企业名："},
        {ui.lblServerIP, "IP地址："},
        {ui.lblServerPort, "端口："},
        {ui.btnChkHttps, "使用HTTPS"},
        {ui.btnTestServerConnection, "测试连接"},
        {ui.boxProxy, "代理"},
        {ui.btnChkProxy, "使用代理"},
        {ui.lblProxyIP, "IP地址："},
        {ui.lblProxyPort, "端口："},
        {ui.lblUserName, "用户名："},
        {ui.lblPassword, "密码："},
        {ui.boxLocalServer, "本地服务器"},
        {ui.btnChkLocalServer, "启用本地服务器"},
        {ui.btnChkHttpsForLocalServer, "使用HTTPS"},
        {ui.lblLocalServerIP, "IP地址："},
        {ui.lblLocalServerPort, "端口："},
        {ui.btnTestLocalServerConnection, "测试连接"},
        {ui.boxDingTalk, "钉钉用户"},
        {ui.lblDingUID, "用户ID："},
        {ui.btnScanQRCode, "扫码获取用户信息"},
        {ui.btnOK, "确定"},
    };
    // Title, group boxes, labels and buttons keep their text behind different accessors, so the
    // widget's type picks the one to read. Whatever is neither the window, a box nor a label is
    // dereferenced as a button, so an entry added to the table must be one of these kinds.
    for (const auto& [widget, text] : expected) {
        QString shown;
        if (widget == window.get()) {
            shown = window->windowTitle();
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            shown = box->title();
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            shown = label->text();
        } else {
            shown = qobject_cast<QAbstractButton*>(widget)->text();
        }
        // The texts as they always were, with an access key added after them, "(&C)".
        EXPECT_EQ(testsupport::withoutAccessKey(shown), text) << widget->objectName().toStdString();
    }
    ASSERT_TRUE(testsupport::saveScreenshot(*window, "preferences-zh_CN").has_value());
}

TEST_F(PreferencesAccessTest, UnderAnEnglishLocaleNoTextIsChineseOrAKey) {
    auto window = open(QLocale::English);
    const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (const auto& [name, text] : shownTexts(*window)) {
        EXPECT_FALSE(text.contains(han)) << name.toStdString() << ": " << text.toStdString();
        // The string keys looked up in this file begin with "Prefs", as PrefsCorpName does, so a
        // text starting that way is a key shown in place of its translation.
        EXPECT_FALSE(text.startsWith("Prefs")) << name.toStdString() << " shows its key";
    }
    EXPECT_EQ(window->windowTitle(), "Preferences");
    EXPECT_EQ(testsupport::withoutAccessKey(window->ui().btnOK->text()), "OK");
    ASSERT_TRUE(testsupport::saveScreenshot(*window, "preferences-en").has_value());

    // The alerts too.
    window->ui().txtFldServerPort->clear();
    QTest::mouseClick(window->ui().btnOK, Qt::LeftButton);
    // ASSERT ends the test on a wrong count, because the lines below read element 0.
    ASSERT_EQ(alerts().shown().size(), 1u);
    EXPECT_EQ(alerts().shown()[0].messageText, "Cloud server port error");
    EXPECT_EQ(alerts().shown()[0].informativeText, "The cloud server port cannot be blank.");
    EXPECT_EQ(alerts().shown()[0].owner.data(), window.get()) << "over its own window";
}

TEST_F(PreferencesAccessTest, EveryControlHasARoleAndANameOfItsOwn) {
    // Both languages are checked because two names that differ in one may coincide in the other.
    for (const auto language : {QLocale::English, QLocale::Chinese}) {
        auto window = open(language);
        const char* context = language == QLocale::English ? "en" : "zh_CN";
        EXPECT_EQ(testsupport::accessibleRole(*window), QAccessible::Dialog) << context;
        const auto controls = expectNamedAndDistinct(*window, context);
        // Every text field is among them: the corporate name, 12 octets, 3 ports, the proxy
        // user and password, the DingTalk ID.
        int fields = 0;
        for (const auto& control : controls) {
            fields += control.role == QAccessible::EditableText;
        }
        // Compares the accessibility tree with the widget tree: a line edit that is not exposed as
        // editable text leaves the first count short. The list above adds up to 1 + 12 + 3 + 2 + 1
        // = 19.
        EXPECT_EQ(fields, window->findChildren<QLineEdit*>().size()) << context;
        // One field for each text setting the window shows, as the settings table has them.
        int shown = 0;
        for (const auto& setting : settings::kPreferencesSettings) {
            // Covers an entry bound to neither a text nor a flag that still belongs to the
            // preferences window. The short circuit means findSetting() runs only for such
            // entries, and its result is dereferenced, so their keys must exist in the settings
            // table. An entry with just a flag adds nothing to the count.
            const bool filledBySignIn =
                setting.text == nullptr && setting.flag == nullptr &&
                (settings::findSetting(setting.key)->windows & settings::kPreferences) != 0;
            shown += setting.text != nullptr || filledBySignIn;
        }
        EXPECT_EQ(fields, shown) << context;
        for (int part = 1; part <= 4; ++part) {
            EXPECT_EQ(controlNamed(controls, QString("txtFldProxyIP%1").arg(part)).name,
                      L("PrefsAccessibleProxyAddressPart").arg(part));
            EXPECT_EQ(controlNamed(controls, QString("txtFldLocalServerIP%1").arg(part)).name,
                      L("PrefsAccessibleLocalAddressPart").arg(part));
        }
        // Named by their captions as Qt reads them: without the access key's mark.
        EXPECT_EQ(controlNamed(controls, "txtFldCorpName").name, L("PrefsCorpName").remove('&'))
            << context;
        EXPECT_EQ(controlNamed(controls, "txtFldUserName").name, L("PrefsUserName").remove('&'))
            << context;
    }
    // The loop ends with the Chinese table installed, so English must be put back before comparing
    // with an English literal.
    platform::installStringTable(QLocale(QLocale::English));
    EXPECT_EQ(L("PrefsAccessibleServerAddressPart").arg(2), "Cloud server address, part 2 of 4");
}

TEST_F(PreferencesAccessTest, TabFollowsTheVisualOrder) {
    auto window = open(QLocale::English);
    const QStringList walk = testsupport::expectTabOrderFollowsReading(*window, "preferences");
    EXPECT_EQ(walk.first(), "txtFldCorpName");
    EXPECT_EQ(walk.last(), "btnOK");
    // Pressed as a user does, both ways round.
    EXPECT_EQ(testsupport::expectTabCycleBothWays(*window, "preferences").size(), walk.size());
}

TEST_F(PreferencesAccessTest, EveryCaptionAndButtonHasItsOwnAccessKeyThatWorks) {
    for (const auto language : {QLocale::English, QLocale::Chinese}) {
        const char* context = language == QLocale::English ? "en" : "zh_CN";
        auto window = open(language);
        const auto keys = testsupport::expectAccessKeysPresentAndUnique(*window, context);
        // The captions that stand before several fields each have their own key.
        for (const char* name : {"lblServerIP", "lblProxyIP", "lblLocalServerIP", "lblServerPort",
                                 "lblProxyPort", "lblLocalServerPort", "btnOK", "btnScanQRCode",
                                 "btnTestServerConnection", "btnTestLocalServerConnection"}) {
            // An entry without a key does not count: the object name must match and the key must
            // be non-empty.
            const bool found = std::any_of(keys.begin(), keys.end(), [&](const auto& key) {
                return key.objectName == QLatin1String(name) && !key.key.isEmpty();
            });
            EXPECT_TRUE(found) << context << ": " << name;
        }
        // OK would close the window; the connection tests and the QR sign-in would send
        // requests to the addresses shown: those keys are checked above, not pressed.
        testsupport::expectAccessKeysWork(
            *window, keys,
            {"btnOK", "btnScanQRCode", "btnTestServerConnection", "btnTestLocalServerConnection"},
            context);
    }
}

TEST_F(PreferencesAccessTest, EnterIsOkAndEscapeClosesWithoutSaving) {
    auto window = open(QLocale::English);
    auto& ui = window->ui();
    ui.txtFldCorpName->setFocus();
    QTest::keyClicks(ui.txtFldCorpName, " Ltd");
    // The key goes to the focused field rather than to the window, so Escape has to work while the
    // user is typing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // Saving passes through a staged file that the copy script then places at the user's path.
    // Checking both shows that no save was begun and that the stored value is untouched.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folders.stagedPreferencePath())))
        << "Escape saved";
    EXPECT_EQ(testsupport::readPropertyList(folders.userPreferencePath()).value("CorpName"),
              "Acme");

    // The new window is built before the assignment destroys the old one. From here `ui` refers to
    // the destroyed window, which is why the lines below go through window->ui() again.
    window = open(QLocale::English);
    window->ui().txtFldCorpName->setFocus();
    QTest::keyClicks(window->ui().txtFldCorpName, " Ltd");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(alerts().shown().empty());
    EXPECT_FALSE(window->isVisible());
    // Read straight after the key press with no waiting, so the save must be complete by the time
    // the key event has been handled.
    EXPECT_EQ(testsupport::readPropertyList(folders.userPreferencePath()).value("CorpName"),
              "Acme Ltd");
}

// One row of the address test. The expected octets are joined with '|', so an empty field leaves
// nothing between the bars: "255|||" is 255 followed by three empty fields.
struct OctetCase {
    const char* name;
    const char* field;  // where typing or pasting starts
    bool pasted;
    const char* input;
    const char* octets;  // the group's four fields afterwards
};

TEST_F(PreferencesAccessTest, AddressOctetsFollowTheHandAndStillCorrectSilently) {
    // In "172.16.100" the third digit of 172 already moves on, so the dot after it must not skip
    // another field; 100 moves on too, leaving the fourth empty. "1a23" is cut to three
    // characters, "1a2", and then loses its letter, giving 12. A whole address pasted into the
    // second field still fills from the first, while the partial "4.5" fills from the field it was
    // pasted into.
    const OctetCase cases[] = {
        {"typed with dots", "txtFldServerIP1", false, "10.0.0.9", "10|0|0|9"},
        {"typed, full octets move on", "txtFldLocalServerIP1", false, "172.16.100", "172|16|100|"},
        {"typed, too large", "txtFldProxyIP1", false, "999", "255|||"},
        {"pasted whole address", "txtFldProxyIP2", true, "192.168.0.9", "192|168|0|9"},
        {"pasted, cut before the letters go", "txtFldServerIP1", true, "1a23", "12|||"},
        {"pasted, too long parts", "txtFldLocalServerIP1", true, "12345.6.7.8", "123|6|7|8"},
        {"pasted partial address", "txtFldServerIP3", true, "4.5", "||4|5"},
    };
    for (const OctetCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = open(QLocale::English);
        auto* start = window->findChild<QLineEdit*>(c.field);
        ASSERT_NE(start, nullptr);
        // Dropping the last digit gives the group's common name: "txtFldServerIP1" becomes
        // "txtFldServerIP", to which 1 to 4 are added in turn.
        const QString group = QString(c.field).chopped(1);
        std::vector<QLineEdit*> octets;
        for (int i = 1; i <= 4; ++i) {
            octets.push_back(window->findChild<QLineEdit*>(group + QString::number(i)));
            // The window opens with stored octets such as 10, 1, 2 and 3, which would otherwise
            // mix with the input.
            octets.back()->clear();
        }
        start->setFocus();
        if (c.pasted) {
            QGuiApplication::clipboard()->setText(c.input);
            QTest::keySequence(start, QKeySequence::Paste);
        } else {
            for (const QChar ch : QString(c.input)) {
                // The focused field is looked up anew for each character, because typing may move
                // the focus; sending the whole string to `start` would bypass that.
                QTest::keyClicks(QApplication::focusWidget(), QString(ch));
            }
        }
        QStringList shown;
        for (QLineEdit* octet : octets) {
            shown << octet->text();
        }
        EXPECT_EQ(shown.join('|'), c.octets);
        // Oversized or malformed input is corrected in the field without an alert.
        EXPECT_TRUE(alerts().shown().empty());
    }
}

}  // namespace
}  // namespace velquin
