// The setup view as a user meets it: real widgets (offscreen), typing, pasting and clicking;
// the sign-in against the print-service double over HTTP, HTTPS and a real proxy; the staged
// preference file read back; the privileged steps through the unelevated runner.
#include "Locations.h"
#include "PrintServiceDouble.h"

#include "ViewController.h"

#include "LoopbackPort.h"
#include "NetworkInterfaces.h"
#include "StringTable.h"
#include "TinyProxy.h"
#include "ViewController2.h"
#include "WindowsTestSupport.h"
#include "showHelpHowToGetUID.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpontaneKeyEvent>
#include <QTest>

#include <filesystem>

namespace velquin {
namespace {

using testsupport::freeLoopbackPort;
using testsupport::PropertyListFile;
using testsupport::readPropertyList;
using testsupport::StderrCapture;
using velquin::doubles::Answer;
using velquin::doubles::PrintServiceDouble;
using velquin::doubles::TinyProxy;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Expected texts are looked up by key when the test runs, so the assertions follow whichever
// string table is installed. Screenshots swaps the table for another language while it runs.
QString L(const char* key) {
    return platform::localizedString(key);
}

// The settings alert's informative text with its line naming the cause.
QString checkSettings(const char* causeKey) {
    // The tests compare the whole informative text, so the view has to use these same separators:
    // a line break after the general advice, then the cause and the diagnosis hint joined by one
    // blank. A missing hint or a different cause key fails the comparison.
    return L("ErrorPleaseCheckSettings") + "\n" + L(causeKey) + " " + L("CauseSeeDiagnosis");
}

// Replaces a field's text as a user does: select all, delete, type.
void retype(QLineEdit* field, const QString& text) {
    // Real key events take the same path as a user's typing, so a field's correction runs after
    // each character: "300" passes through "3" and "30" before it becomes "255". A disabled field
    // ignores key events, which is why tests tick or untick the check boxes before they call this.
    // An empty text types nothing and leaves the field blank.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Pasting inserts at the insertion point in a single edit, so the correction sees the whole text
// at once and not one character at a time. Nothing is cleared first; a test that wants a fresh
// field calls retype before this.
void paste(QLineEdit* field, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// Clicks a button where a user would: a check box on its box, any other button in its middle.
void click(QAbstractButton* button) {
    // A fatal assertion returns from this helper only, and the calling test carries on without the
    // click. The check is there because a click on a hidden or disabled button has no effect, and
    // the failure would otherwise show up later, far from its cause.
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
    if (qobject_cast<QCheckBox*>(button) != nullptr) {
        // A layout can make a check box wider than the part that reacts to the mouse, so its
        // middle may miss. Eight pixels from the left edge lands on the box itself.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    } else {
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

// The recorded alerts, the quit counter and the temporary folders come from the base fixture and
// add up within one test. A test that runs several rounds therefore clears the alerts, the
// service's requests or the counter itself before each round.
class SetupViewTest : public testsupport::WindowsTest {
  protected:
    // A form pointed at `service` with HTTPS off, the proxy off and a print user ID.
    void fillForm(ViewController& view, const PrintServiceDouble& service,
                  const QString& uid = QStringLiteral("123456")) {
        // HTTPS is on by default and locks the port field, so it has to go off before the port is
        // typed. The order matters for a second reason: unticking the box writes "80" into the
        // port field and would overwrite a port entered earlier. The proxy box is left as the view
        // loaded it.
        if (view.btnChkHttps()->isChecked()) {
            click(view.btnChkHttps());
        }
        // The host has to be a dotted number, because the address field drops everything except
        // digits and dots.
        retype(view.txtServerName(), QString::fromStdString(service.host()));
        retype(view.txtFldServerPort(), QString::number(service.port()));
        retype(view.txtPrintUserID(), uid);
    }

    // The one alert shown, as (message, informative) texts.
    std::pair<QString, QString> onlyAlert() {
        // A function that returns a value cannot use the fatal ASSERT form, so the count is only
        // expected here and the empty list gets its own way out before front() is called. With
        // several alerts the test has already failed, and the oldest one is returned.
        EXPECT_EQ(alerts().shown().size(), 1u);
        if (alerts().shown().empty()) {
            return {};
        }
        return {alerts().shown().front().messageText, alerts().shown().front().informativeText};
    }
};

// ---- Load, labels, appearance ---------------------------------------------------------

TEST_F(SetupViewTest, OpensWithTheDefaultsAndPresentsItselfForSaving) {
    // No user preferences are written first, so the form shows the defaults. HTTPS on locks the
    // port at "443", and proxy off disables the seven proxy fields while they go on showing their
    // values, such as "8080" for the port.
    auto view = openView();
    EXPECT_TRUE(view->btnChkHttps()->isChecked());
    EXPECT_EQ(view->txtFldServerPort()->text(), "443");
    EXPECT_FALSE(view->txtFldServerPort()->isEnabled());
    EXPECT_FALSE(view->btnChkProxy()->isChecked());
    for (QLineEdit* field : {view->txtFldProxyIP1(), view->txtFldProxyIP2(), view->txtFldProxyIP3(),
                             view->txtFldProxyIP4(), view->txtFldProxyPort(),
                             view->txtFldUserName(), view->txtFldPassword()}) {
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
    }
    EXPECT_EQ(view->txtFldProxyIP1()->text(), "0");
    EXPECT_EQ(view->txtFldProxyPort()->text(), "8080");
    EXPECT_EQ(view->txtPrintUserID()->text(), "");

    EXPECT_EQ(view->identifier(), "firstView");
    EXPECT_EQ(view->window()->windowTitle(), L("TitleUISave"));
    // The install road is in sight beside Save.
    EXPECT_TRUE(view->btnInstall()->isVisible());
    EXPECT_TRUE(view->buttonOkay()->isVisible());
    EXPECT_FALSE(view->txtPortName()->isEnabled());
    EXPECT_NE(view->printerInstaller(), nullptr);

    // Captions come from the string table.
    EXPECT_EQ(view->buttonOkay()->text(), L("TitleSaveButton"));
    // The comparison above would also hold if both sides were the bare key, as happens when no
    // string table is installed. This one proves that a real text was found.
    EXPECT_NE(view->buttonOkay()->text(), "TitleSaveButton");
    EXPECT_EQ(view->lblServerSettingGroup()->title(), L("TitleServerGroup"));
    EXPECT_EQ(view->lblProxySettings()->title(), L("TitleProxyGroup"));
    // The hint is a link with the string table's text.
    EXPECT_TRUE(view->btnHelp2()->text().contains(L("TitleHelp").toHtmlEscaped()));
    EXPECT_TRUE(view->btnHelp2()->text().startsWith("<a href="));
    EXPECT_EQ(view->buttonCancel()->text(), L("TitleCancleButton"));
}

TEST_F(SetupViewTest, EveryControlCarriesItsOutletNameAndEveryFieldItsIdentifier) {
    auto view = openView();
    // Each pair holds the widget's object name and its "identifier" property. They differ for the
    // print user ID alone: the widget is txtPrintUserID, its identifier txtUserID. The correction
    // rules are chosen by identifier, and an unknown identifier leaves the text as it is, so a
    // wrong one would switch a field's correction off without any error.
    const std::pair<const char*, const char*> fields[] = {
        {"txtPortName", "txtPortName"},           {"txtServerName", "txtServerName"},
        {"txtFldServerPort", "txtFldServerPort"}, {"txtFldProxyIP1", "txtFldProxyIP1"},
        {"txtFldProxyIP2", "txtFldProxyIP2"},     {"txtFldProxyIP3", "txtFldProxyIP3"},
        {"txtFldProxyIP4", "txtFldProxyIP4"},     {"txtFldProxyPort", "txtFldProxyPort"},
        {"txtFldUserName", "txtFldUserName"},     {"txtFldPassword", "txtFldPassword"},
        {"txtPrintUserID", "txtUserID"},
    };
    for (const auto& [outlet, identifier] : fields) {
        auto* field = view->findChild<QLineEdit*>(outlet);
        // findChild gives null when no line edit has that name; stopping here keeps the next line
        // from using a null pointer.
        ASSERT_NE(field, nullptr) << outlet;
        EXPECT_EQ(field->property("identifier").toString(), identifier) << outlet;
    }
    EXPECT_EQ(view->txtFldPassword()->echoMode(), QLineEdit::Password);
    for (const char* outlet :
         {"lblPrinterDesc", "lblServerIP", "lblServerPort", "lblProxyIP", "lblProxyPort",
          "lblUserName", "lblPasswd", "lblPrintUserID", "btnHelp2", "lblServerSettingGroup",
          "lblProxySettings", "btnChkHttps", "btnChkProxy", "btnHelp1", "btnTestConnect",
          "buttonOkay", "buttonCancel", "btnInstall"}) {
        EXPECT_NE(view->findChild<QWidget*>(outlet), nullptr) << outlet;
    }
}

TEST_F(SetupViewTest, FillsTheFormFromTheStoredSettingsAsStored) {
    folders_.writeUserPreferences({{"PrinterDescription", "Floor 3"},
                                   {"ServerName", "10.1.2.3"},
                                   {"UseHttps", "1"},
                                   {"ServerPort", "8443"},
                                   {"UseProxy", ""},
                                   {"ProxyIP1", "192"},
                                   {"ProxyIP2", "168"},
                                   {"ProxyIP3", "0"},
                                   {"ProxyIP4", "1"},
                                   {"ProxyPort", "3128"},
                                   {"UserName", "proxy user"},
                                   {"Password", "p@ss"},
                                   {"UID", "42"}});
    auto view = openView();
    // Every text field shows its own key's value (the stored values are all different).
    const std::pair<QLineEdit*, const char*> shown[] = {
        {view->txtPortName(), "Floor 3"},
        {view->txtServerName(), "10.1.2.3"},
        {view->txtFldProxyIP1(), "192"},
        {view->txtFldProxyIP2(), "168"},
        {view->txtFldProxyIP3(), "0"},
        {view->txtFldProxyIP4(), "1"},
        {view->txtFldProxyPort(), "3128"},
        {view->txtFldUserName(), "proxy user"},
        {view->txtFldPassword(), "p@ss"},
        {view->txtPrintUserID(), "42"},
        // A stored port stays as stored even with HTTPS on.
        {view->txtFldServerPort(), "8443"},
    };
    for (const auto& [field, text] : shown) {
        EXPECT_EQ(field->text().toStdString(), text) << field->objectName().toStdString();
    }
    EXPECT_TRUE(view->btnChkHttps()->isChecked());
    // The lock follows from the loaded HTTPS setting, while the port text does not. Only a toggle
    // of the box writes "443", so loading must set the box without the port change that a user's
    // click brings.
    EXPECT_FALSE(view->txtFldServerPort()->isEnabled());
    // Any stored text other than "0", the empty text included, turns the proxy on.
    EXPECT_TRUE(view->btnChkProxy()->isChecked());
    EXPECT_TRUE(view->txtFldPassword()->isEnabled());
}

TEST_F(SetupViewTest, ThePrinterNameFieldIsDisabledOnEveryAppearance) {
    auto view = openView();
    view->txtPortName()->setEnabled(true);
    // A child hidden explicitly stays hidden when its parent is shown again. The button can come
    // back only if the view shows it itself on every appearance, just as it has to disable the
    // printer name field again and not once at construction.
    view->btnInstall()->setHidden(true);
    view->hide();
    view->show();
    EXPECT_FALSE(view->txtPortName()->isEnabled());
    EXPECT_TRUE(view->btnInstall()->isVisible());
}

TEST_F(SetupViewTest, AMissingTextShowsItsKey) {
    // The table has to be gone before the view opens, since the captions are filled in from it by
    // the time openView returns.
    platform::removeStringTable();
    auto view = openView();
    EXPECT_EQ(view->buttonOkay()->text(), "TitleSaveButton");
    EXPECT_EQ(view->window()->windowTitle(), "TitleUISave");
}

// ---- Check boxes ------------------------------------------------------------------------

TEST_F(SetupViewTest, TheHttpsBoxSetsThePortOnEveryToggle) {
    auto view = openView();
    click(view->btnChkHttps());
    EXPECT_EQ(view->txtFldServerPort()->text(), "80");
    EXPECT_TRUE(view->txtFldServerPort()->isEnabled());
    // The typed port is not remembered. Ticking the box replaces "8080" with "443", and unticking
    // it again gives the plain default "80", not "8080".
    retype(view->txtFldServerPort(), "8080");
    click(view->btnChkHttps());
    EXPECT_EQ(view->txtFldServerPort()->text(), "443");
    EXPECT_FALSE(view->txtFldServerPort()->isEnabled());
    click(view->btnChkHttps());
    EXPECT_EQ(view->txtFldServerPort()->text(), "80");
}

TEST_F(SetupViewTest, TheProxyBoxKeepsTheTypedPasswordAcrossToggles) {
    auto view = openView();
    click(view->btnChkProxy());
    for (QLineEdit* field :
         {view->txtFldProxyIP1(), view->txtFldProxyIP4(), view->txtFldProxyPort(),
          view->txtFldUserName(), view->txtFldPassword()}) {
        EXPECT_TRUE(field->isEnabled()) << field->objectName().toStdString();
    }
    // Both fields are empty by default, so the keys can be sent without clearing anything first.
    QTest::keyClicks(view->txtFldPassword(), "s3cret");
    QTest::keyClicks(view->txtFldUserName(), "alice");
    click(view->btnChkProxy());
    EXPECT_FALSE(view->txtFldPassword()->isEnabled());
    EXPECT_FALSE(view->txtFldProxyIP3()->isEnabled());
    EXPECT_EQ(view->txtFldPassword()->text(), "s3cret");
    // Passwd() holds no value until the box is unticked for the first time, as the next test
    // shows; unticking stores the typed password there. The field keeps its text as well, so a
    // disabled proxy section still has everything that Save will write.
    EXPECT_EQ(view->Passwd(), std::optional<QString>("s3cret"));
    click(view->btnChkProxy());
    EXPECT_TRUE(view->txtFldPassword()->isEnabled());
    EXPECT_EQ(view->txtFldPassword()->text(), "s3cret");
    EXPECT_EQ(view->txtFldUserName()->text(), "alice");
}

TEST_F(SetupViewTest, CheckingTheProxyBoxBeforeItWasEverUncheckedKeepsTheLoadedPassword) {
    folders_.writeUserPreferences({{"UseProxy", "0"}, {"Password", "loaded"}});
    auto view = openView();
    // Nothing has been stored by an untick yet. Ticking the box in this state must leave the field
    // alone; treating the missing value as an empty password would wipe "loaded".
    EXPECT_FALSE(view->Passwd().has_value());
    click(view->btnChkProxy());
    EXPECT_EQ(view->txtFldPassword()->text(), "loaded");
}

// ---- Field filters ----------------------------------------------------------------------

struct TypingCase {
    // The pasting test uses this type too, where `typed` is the pasted text. `field` is the
    // widget's object name, not its identifier, because the widget is found with findChild.
    // `start` is entered through retype and so passes through the same correction.
    const char* field;
    const char* start;
    const char* typed;
    const char* expected;
};

TEST_F(SetupViewTest, TypingIsCorrectedSilently) {
    // The expected texts follow from correcting after each key. For "25x6" the "x" is dropped and
    // the field reads "25"; the "6" then makes 256, which is capped at "255". An octet keeps three
    // digits, so "123" plus "4" stays "123". A port keeps five, so "123456" stops at "12345",
    // while "70000" is capped at "65535" on its fifth digit.
    const TypingCase cases[] = {
        {"txtFldProxyIP1", "12", "a", "12"},
        {"txtFldProxyIP1", "", "300", "255"},
        {"txtFldProxyIP2", "123", "4", "123"},
        {"txtFldProxyIP3", "", "007", "007"},
        {"txtFldProxyIP4", "", "25x6", "255"},
        {"txtFldProxyPort", "", "70000", "65535"},
        {"txtFldProxyPort", "", "65535", "65535"},
        {"txtFldProxyPort", "", "123456", "12345"},
        {"txtFldServerPort", "", "8o8o", "88"},
        {"txtPrintUserID", "", "12 ab-34", "1234"},
        {"txtPrintUserID", "", "123456789012345678901234", "12345678901234567890"},
        {"txtServerName", "", "10.0.0.x:1", "10.0.0.1"},
        {"txtServerName", "", "10..1", "10..1"},
        {"txtFldUserName", "", "any \"text\" 'goes'", "any \"text\" 'goes'"},
    };
    auto view = openView();
    click(view->btnChkHttps());  // makes the server port editable
    click(view->btnChkProxy());  // makes the proxy fields editable
    ASSERT_TRUE(alerts().shown().empty());
    for (const TypingCase& c : cases) {
        auto* field = view->findChild<QLineEdit*>(c.field);
        retype(field, c.start);
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(field->text(), c.expected) << c.field << " typed " << c.typed;
    }
    // Covers all the rows at once: no correction may raise an alert, however much of the input it
    // drops.
    EXPECT_TRUE(alerts().shown().empty());
}

TEST_F(SetupViewTest, PastingIsCorrectedLikeTyping) {
    // Length is cut before the value is capped: "987654" becomes 98765, which is above the limit
    // and gives "65535", while "123456" becomes 12345 and stays. In the pasted web address the
    // letters, slashes and colon go, so the digits of the port end up directly behind the last
    // octet. The server port has no row because HTTPS stays on here and keeps that field disabled.
    const TypingCase cases[] = {
        // a dotted text moves on at its dot: the next octet takes the "2"
        {"txtFldProxyIP1", "", "1.2", "1"},
        {"txtFldProxyPort", "", "987654", "65535"},
        {"txtFldProxyPort", "", "123456", "12345"},
        {"txtPrintUserID", "", "1234567890123456789012345", "12345678901234567890"},
        {"txtPrintUserID", "", " 12 34\n", "1234"},
        {"txtServerName", "", "http://10.0.0.1:80/", "10.0.0.180"},
    };
    auto view = openView();
    click(view->btnChkProxy());
    for (const TypingCase& c : cases) {
        auto* field = view->findChild<QLineEdit*>(c.field);
        retype(field, c.start);
        paste(field, c.typed);
        EXPECT_EQ(field->text(), c.expected) << c.field << " pasted " << c.typed;
    }
}

TEST_F(SetupViewTest, AnEmptiedFieldStaysEmptyAndTheInsertionPointStaysWhereTheUserWas) {
    auto view = openView();
    click(view->btnChkProxy());
    // A blank field must not jump back to "0" or to a default, or a user could not clear it and
    // type a new value. Blank ports are reported by the checks at Save, not while typing.
    retype(view->txtFldProxyIP1(), "");
    EXPECT_EQ(view->txtFldProxyIP1()->text(), "");
    retype(view->txtFldProxyPort(), "");
    EXPECT_EQ(view->txtFldProxyPort()->text(), "");

    // The paste after the "1" makes "1x2399" with the insertion point at 3. Dropping the "x"
    // leaves "12399", and the point belongs behind the two kept characters, at 2. Setting a
    // field's text moves the point to the end, here 5, so the view has to put it back after each
    // correction.
    retype(view->txtPrintUserID(), "1399");
    view->txtPrintUserID()->setCursorPosition(1);
    paste(view->txtPrintUserID(), "x2");
    EXPECT_EQ(view->txtPrintUserID()->text(), "12399");
    EXPECT_EQ(view->txtPrintUserID()->cursorPosition(), 2);
}

// ---- Blank fields and the address check: the first failing check wins ------------------

struct CheckCase {
    // One way of filling the form and the single alert it must lead to. The port, ID and server
    // texts go into the fields as given; messageKey and informativeKey are string table keys, not
    // the texts shown.
    const char* name;
    const char* serverPort;
    bool proxy;
    const char* proxyPort;
    const char* uid;
    const char* server;
    const char* messageKey;
    const char* informativeKey;
    const char* logLine;  // nullptr: no "[ERROR]" line
};

TEST_F(SetupViewTest, SaveStopsAtTheFirstFailingCheckWithOneAlert) {
    // The rows pin the order of the checks: server port, proxy port if the proxy is on, print user
    // ID, then the address. A row shows the order by breaking a later rule too: the first one also
    // has a blank ID, and the second as well, yet only the earlier fault is reported. The row with
    // the proxy off needs the bad address "1.2.3" to show that the blank proxy port was passed
    // over. Blank fields are logged as errors, a bad address is not.
    const CheckCase cases[] = {
        {"port and ID blank", "", false, "8080", "", "127.0.0.1", "WarnningTitleServerPort",
         "WarnningInforServerPort", "[ERROR] Server port should not be blank."},
        {"proxy port blank with the proxy on", "80", true, "", "", "127.0.0.1",
         "WarnningTitleProxyPort", "WarnningInforProxyPort",
         "[ERROR] Proxy port should not be blank when \"Use Proxy\" is selected."},
        {"ID blank", "80", false, "8080", "", "127.0.0.1", "WarnningTitleUIDPort",
         "WarnningInforUIDPort", "[ERROR] Print UserID should not be blank."},
        {"proxy port blank with the proxy off passes", "80", false, "", "1", "1.2.3", "ErrorTitle",
         "ErrorPleaseInputCorrectServerIP", nullptr},
        {"too many parts", "80", false, "8080", "1", "192.168.1.1.5", "ErrorTitle",
         "ErrorPleaseInputCorrectServerIP", nullptr},
        {"trailing dot", "80", false, "8080", "1", "1.2.3.4.", "ErrorTitle",
         "ErrorPleaseInputCorrectServerIP", nullptr},
        {"empty part", "80", false, "8080", "1", "192.168..1", "ErrorTitle",
         "ErrorPleaseInputCorrectServerIP", nullptr},
        {"part above 255", "80", false, "8080", "1", "192.168.1.256", "ErrorTitle",
         "ErrorPleaseInputCorrectServerIP", nullptr},
        {"empty address", "80", false, "8080", "1", "", "ErrorTitle",
         "ErrorPleaseInputCorrectServerIP", nullptr},
    };
    PrintServiceDouble service;
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        alerts().clear();
        // Each row opens its own view, but the counter and the alerts belong to the fixture and
        // would carry over from the row before.
        quitRequests = 0;
        auto view = openView();
        click(view->btnChkHttps());
        if (c.proxy) {
            click(view->btnChkProxy());
        }
        retype(view->txtFldServerPort(), c.serverPort);
        // setText also works on a disabled field, which this one is in the rows with the proxy
        // off; typed keys would be ignored there.
        view->txtFldProxyPort()->setText(c.proxyPort);
        retype(view->txtPrintUserID(), c.uid);
        retype(view->txtServerName(), c.server);

        // The capture starts after the form is filled, so the front line is the first one logged
        // by the click on Save.
        StderrCapture log;
        click(view->buttonOkay());
        EXPECT_EQ(onlyAlert(), std::make_pair(L(c.messageKey), L(c.informativeKey)));
        const auto lines = log.logLines();
        if (c.logLine != nullptr) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), c.logLine);
        } else {
            for (const auto& line : lines) {
                EXPECT_NE(line.rfind("[ERROR]", 0), 0u) << line;
            }
        }
        EXPECT_EQ(quitRequests, 0);
        EXPECT_TRUE(view->isVisible());
        EXPECT_FALSE(std::filesystem::exists(folders_.stagedPreferencePath()));
    }
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(SetupViewTest, AServerAddressWithABlankFailsTheAddressCheck) {
    folders_.writeUserPreferences({{"ServerName", " 10.0.0.1"}, {"UID", "1"}, {"UseHttps", "0"}});
    auto view = openView();
    click(view->btnTestConnect());
    EXPECT_EQ(onlyAlert(), std::make_pair(L("ErrorTitle"), L("ErrorPleaseInputCorrectServerIP")));
}

// ---- Sign-in -----------------------------------------------------------------------------

TEST_F(SetupViewTest, TheTestButtonSignsInAtBothServersAndKeepsTheDistributedServer) {
    PrintServiceDouble service;
    // This is the print user ID that fillForm enters when the test gives none.
    service.setKnownPrintUIDs({"123456"});
    auto view = openView();
    fillForm(*view, service);

    StderrCapture log;
    click(view->btnTestConnect());
    EXPECT_EQ(onlyAlert(),
              std::make_pair(L("ErrorTitleConnectSuccess"), L("ErrorInforConnectSuccess")));
    const auto lines = log.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[SUCCEED] Connected to server successfully."),
              lines.end());

    // The sign-in has two stages. The first request goes to the server in the form, and its answer
    // names a distributed server, which gets the second request. Here the double names itself, so
    // both requests end up in the same record.
    const auto first = service.requestsTo("/Share/UserLogin");
    const auto second = service.requestsTo("/bantorUserLogin");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].method, "POST");
    EXPECT_EQ(first[0].formParam("UserPincode"), "123456");
    // The first request carries the ID twice, in the form body and in the query string, and the
    // test holds the view to both.
    EXPECT_EQ(first[0].queryParam("UserPincode"), "123456");
    EXPECT_EQ(second[0].formParam("UserPincode"), "123456");
    EXPECT_EQ(view->DistributedIP(), std::optional<QString>("127.0.0.1"));
    EXPECT_EQ(view->DistributedIPPort(), std::optional<QString>(QString::number(service.port())));
    // A test writes nothing.
    EXPECT_FALSE(std::filesystem::exists(folders_.stagedPreferencePath()));
    EXPECT_EQ(quitRequests, 0);
}

TEST_F(SetupViewTest, SignsInOverHttpsWithTheCABundleOfTheResources) {
    PrintServiceDouble service(PrintServiceDouble::Options::https());
    // Trust comes from the bundle in the resources folder, so the double's certificate has to lead
    // back to this authority. The next test keeps the bundle and changes the certificate.
    folders_.useCABundle(doubles::certificateDirectory() + "/ca.pem");
    // HTTPS on keeps the port field disabled, so the port comes from the stored settings.
    folders_.writeUserPreferences({{"ServerName", "127.0.0.1"},
                                   {"UseHttps", "1"},
                                   {"ServerPort", std::to_string(service.port())},
                                   {"UID", "123456"}});
    auto view = openView();
    click(view->btnTestConnect());
    EXPECT_EQ(onlyAlert(),
              std::make_pair(L("ErrorTitleConnectSuccess"), L("ErrorInforConnectSuccess")));
    // The success alert depends on the first stage alone, so this is the request that has to be
    // seen arriving over HTTPS.
    EXPECT_EQ(service.requestsTo("/Share/UserLogin").size(), 1u);
}

TEST_F(SetupViewTest, AServerCertificateFromAnUntrustedAuthorityFailsTheSignIn) {
    PrintServiceDouble::Options options = PrintServiceDouble::Options::https();
    // The server presents a certificate that the installed bundle does not vouch for. The settings
    // match those of the test before, which leaves trust as the one reason for the failure and
    // calls for its own cause text instead of the general "unreachable" one.
    options.certificateFile = doubles::certificateDirectory() + "/other-server.pem";
    options.keyFile = doubles::certificateDirectory() + "/other-server.key";
    PrintServiceDouble service(options);
    folders_.useCABundle(doubles::certificateDirectory() + "/ca.pem");
    folders_.writeUserPreferences({{"ServerName", "127.0.0.1"},
                                   {"UseHttps", "1"},
                                   {"ServerPort", std::to_string(service.port())},
                                   {"UID", "123456"}});
    auto view = openView();
    click(view->btnTestConnect());
    EXPECT_EQ(onlyAlert(), std::make_pair(L("ErrorTitle"), checkSettings("CauseTlsUntrusted")));
    // The failed handshake brought no answer, so there is no distributed server to keep.
    EXPECT_FALSE(view->DistributedIP().has_value());
}

TEST_F(SetupViewTest, SignsInThroughTheProxyWithItsCredentials) {
    PrintServiceDouble service;
    TinyProxy proxy;
    auto view = openView();
    fillForm(*view, service);
    // The proxy fields accept typing only while the box is ticked, so this comes before the
    // octets, port and credentials.
    click(view->btnChkProxy());
    retype(view->txtFldProxyIP1(), "127");
    retype(view->txtFldProxyIP2(), "0");
    retype(view->txtFldProxyIP3(), "0");
    retype(view->txtFldProxyIP4(), "1");
    retype(view->txtFldProxyPort(), QString::number(proxy.port()));
    retype(view->txtFldUserName(), QString::fromStdString(proxy.user()));
    retype(view->txtFldPassword(), QString::fromStdString(proxy.password()));

    click(view->btnTestConnect());
    EXPECT_EQ(onlyAlert(),
              std::make_pair(L("ErrorTitleConnectSuccess"), L("ErrorInforConnectSuccess")));
    // The service runs on the loopback address and could be reached directly, so the success alert
    // does not prove that the proxy was used. Its log does, for both stages.
    EXPECT_NE(proxy.log().find("/Share/UserLogin"), std::string::npos);
    EXPECT_NE(proxy.log().find("/bantorUserLogin"), std::string::npos);

    // Wrong credentials: the proxy refuses, the answer is no sign-in answer.
    alerts().clear();
    // The successful sign-in above left its requests in the record. Once they are cleared, an
    // empty record at the end shows that the view did not try the service directly after the proxy
    // had refused it.
    service.clearRequests();
    retype(view->txtFldPassword(), "wrong");
    click(view->btnTestConnect());
    EXPECT_EQ(onlyAlert(), std::make_pair(L("ErrorTitle"), checkSettings("CauseProxyCredentials")));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(SetupViewTest, OnlyTheNumber200WithSuccessSignsIn) {
    // The HTTP status is 200 in every row, so only the body decides. A JSON object that lacks the
    // number 200 or the exact text "success" counts as a refusal by the service; "Success" fails
    // because case matters. A body that is no JSON object, valid array included, means that
    // something other than the print service answered.
    const std::tuple<const char*, std::string, const char*> answers[] = {
        {"code as text",
         R"({"code":"200","msg":"success","data":{"ServerIP":"127.0.0.1","Port":"1"}})",
         "CauseRefusedByService"},
        {"msg OK", R"({"code":200,"msg":"OK","data":{"ServerIP":"127.0.0.1","Port":"1"}})",
         "CauseRefusedByService"},
        {"msg capitalised",
         R"({"code":200,"msg":"Success","data":{"ServerIP":"127.0.0.1","Port":"1"}})",
         "CauseRefusedByService"},
        {"code 404", R"({"code":404,"msg":"unknown user"})", "CauseRefusedByService"},
        {"not JSON", "<html>Service Unavailable</html>", "CauseNotPrintService"},
        {"JSON array", "[200,\"success\"]", "CauseNotPrintService"},
    };
    PrintServiceDouble service;
    auto view = openView();
    fillForm(*view, service);
    for (const auto& [name, body, cause] : answers) {
        SCOPED_TRACE(name);
        alerts().clear();
        service.clearRequests();
        service.setAnswer("/Share/UserLogin", Answer(200, body));
        // Save is used here and not the test button, so the expectations below also show that a
        // failed sign-in stages nothing and does not quit. The same view serves all rows, so it
        // has to stay usable after each failure.
        click(view->buttonOkay());
        EXPECT_EQ(onlyAlert(), std::make_pair(L("ErrorTitle"), checkSettings(cause)));
        EXPECT_TRUE(service.requestsTo("/bantorUserLogin").empty());
        EXPECT_EQ(quitRequests, 0);
        EXPECT_FALSE(std::filesystem::exists(folders_.stagedPreferencePath()));
    }
}

TEST_F(SetupViewTest, AnUnreachableServerShowsTheSettingsAlert) {
    auto view = openView();
    click(view->btnChkHttps());
    retype(view->txtServerName(), "127.0.0.1");
    // Nothing listens on a port that was just found free, so the connection is refused.
    retype(view->txtFldServerPort(), QString::number(freeLoopbackPort()));
    retype(view->txtPrintUserID(), "123456");
    click(view->btnTestConnect());
    EXPECT_EQ(onlyAlert(),
              std::make_pair(L("ErrorTitle"), checkSettings("CauseServerUnreachable")));
}

TEST_F(SetupViewTest, WithoutANetworkAddressNothingHappensAtAll) {
    PrintServiceDouble service;
    auto view = openView();
    view->setLocalAddressSource([] { return std::nullopt; });
    // The form is complete and the service is running, so an ordinary click would send requests
    // and show an alert or quit. The missing network address is then the only reason left for the
    // silence. getIPAddress reports that state as the text "error", not as an empty string.
    fillForm(*view, service);
    EXPECT_EQ(view->getIPAddress(), "error");

    StderrCapture log;
    click(view->btnTestConnect());
    click(view->buttonOkay());
    view->clickBtnInstall();
    EXPECT_TRUE(alerts().shown().empty());
    EXPECT_TRUE(log.logLines().empty());
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(quitRequests, 0);
    EXPECT_FALSE(std::filesystem::exists(folders_.stagedPreferencePath()));
    EXPECT_EQ(view->installView(), nullptr);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(SetupViewTest, TheMachinesAddressComesFromItsNetworkInterfaces) {
    // The view is built directly and keeps its own address source. With value_or the expectation
    // also holds on a machine without a network, where both sides read "error".
    ViewController view;
    EXPECT_EQ(view.getIPAddress().toStdString(), platform::primaryIPv4Address().value_or("error"));
}

TEST_F(SetupViewTest, TheDistributedServerIsKeptOnlyAfterAGoodSecondStage) {
    PrintServiceDouble service;
    auto view = openView();
    fillForm(*view, service);
    const QString port = QString::number(service.port());

    // "Port" as a number: the second stage goes to its digits over http.
    service.setDistributedServer("127.0.0.1", service.port());
    click(view->btnTestConnect());
    EXPECT_EQ(view->DistributedIP(), std::optional<QString>("127.0.0.1"));
    EXPECT_EQ(view->DistributedIPPort(), std::optional<QString>(port));

    // One way for the second stage to go wrong after a good first sign-in. `arrange` runs just
    // before the click, and secondStageRequests counts what this double receives, not what the
    // view attempts.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        size_t secondStageRequests;
    };
    const int unreachable = freeLoopbackPort();
    // The rows build on one another and must stay in order: the second overrides the second-stage
    // answer, the third removes that override and replaces the first answer instead. An
    // unreachable server gives 0 because the request never gets to this double, a reachable one
    // with a bad answer gives 1, and a first answer without an address or port gives 0 because
    // there is nowhere to go.
    const Case cases[] = {
        {"second stage unreachable",
         [&] { service.setDistributedServer("127.0.0.1", std::to_string(unreachable)); }, 0},
        {"second stage answers code as text",
         [&] {
             service.setDistributedServer("127.0.0.1", std::to_string(service.port()));
             service.setAnswer("/bantorUserLogin", Answer(200, R"({"code":"200"})"));
         },
         1},
        {"first answer without the server",
         [&] {
             service.clearAnswer("/bantorUserLogin");
             service.setAnswer("/Share/UserLogin", Answer(200, R"({"code":200,"msg":"success"})"));
         },
         0},
        {"first answer without the port",
         [&] {
             service.setAnswer(
                 "/Share/UserLogin",
                 Answer(200, R"({"code":200,"msg":"success","data":{"ServerIP":"127.0.0.2"}})"));
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts().clear();
        service.clearRequests();
        c.arrange();
        click(view->btnTestConnect());
        // The sign-in still counts: the first stage accepted the user.
        EXPECT_EQ(onlyAlert(),
                  std::make_pair(L("ErrorTitleConnectSuccess"), L("ErrorInforConnectSuccess")));
        EXPECT_EQ(service.requestsTo("/bantorUserLogin").size(), c.secondStageRequests);
        // These are the values from the good sign-in at the start of the test. A failed second
        // stage neither clears nor changes them.
        EXPECT_EQ(view->DistributedIP(), std::optional<QString>("127.0.0.1"));
        EXPECT_EQ(view->DistributedIPPort(), std::optional<QString>(port));
    }
}

// ---- Save ---------------------------------------------------------------------------------

TEST_F(SetupViewTest, SaveStagesTheFifteenKeysHasThemCopiedAndQuits) {
    PrintServiceDouble service;
    // This view has no field for "CorpName"; it is stored beforehand to show that saving does not
    // drop keys the form knows nothing about.
    folders_.writeUserPreferences({{"PrinterDescription", "Floor 3"}, {"CorpName", "Tamsk"}});
    auto view = openView();
    fillForm(*view, service, "20240601");
    // The box is ticked only to make the fields editable, since a disabled field ignores typing.
    click(view->btnChkProxy());
    retype(view->txtFldProxyIP1(), "10");
    retype(view->txtFldUserName(), "bob");
    retype(view->txtFldPassword(), "hunter2");
    click(view->btnChkProxy());  // off again: the proxy is not used, its fields are saved

    StderrCapture log;
    click(view->buttonOkay());
    EXPECT_TRUE(alerts().shown().empty());
    EXPECT_EQ(quitRequests, 1);

    const std::string port = std::to_string(service.port());
    const Entries expected = {
        {"PrinterDescription", "Floor 3"},
        {"ServerName", "127.0.0.1"},
        {"UseHttps", "0"},
        {"ServerPort", port},
        {"UseProxy", "0"},
        {"ProxyIP1", "10"},
        {"ProxyIP2", "0"},
        {"ProxyIP3", "0"},
        {"ProxyIP4", "0"},
        {"ProxyPort", "8080"},
        {"UserName", "bob"},
        {"Password", "hunter2"},
        {"UID", "20240601"},
        {"LastIP", "127.0.0.1      "},
        {"LastIPPort", port + std::string(port.size() < 5 ? 5 - port.size() : 0, ' ')},
        // The same server as the preferences window holds it, then what only that window
        // writes, kept as stored.
        {"ServerIP1", "127"},
        {"ServerIP2", "0"},
        {"ServerIP3", "0"},
        {"ServerIP4", "1"},
        {"CorpName", "Tamsk"},
    };
    // The copy script removes the staged file once it has placed it.
    EXPECT_FALSE(std::filesystem::exists(folders_.stagedPreferencePath()));
    const PropertyListFile staged = readPropertyList(folders_.userPreferencePath());
    ASSERT_TRUE(staged.readable);
    EXPECT_EQ(staged.entries, expected);

    // The copy step ran once, through the administrator prompt, and placed both copies.
    const std::vector<std::vector<std::string>> copyRuns = {
        {"/bin/bash", folders_.resources() + "/CopyPlist.sh", folders_.userPreferencePath(),
         platform::currentStagingFileName(), "-allowUntrusted"}};
    EXPECT_EQ(adminRuns("CopyPlist.sh"), copyRuns);
    EXPECT_EQ(readPropertyList(folders_.userPreferencePath()).entries, expected);
    EXPECT_EQ(readPropertyList(folders_.systemPreferencePath()).entries, expected);
    // "CorpName" belongs to the other writer and is kept.
    EXPECT_EQ(ViewController::getCorpName(), "Tamsk");

    // The password is written to the preference file and belongs nowhere else. A log line that
    // echoed the saved entries would show it on the error stream.
    for (const auto& line : log.logLines()) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }
}

TEST_F(SetupViewTest, SaveWithoutASignInThisRunKeepsTheStoredDistributedServer) {
    PrintServiceDouble service;
    // The user is accepted, but the answer names no distributed server. Save then has no new
    // values for LastIP and LastIPPort and must carry the stored ones over unchanged, with their
    // trailing blanks.
    service.setAnswer("/Share/UserLogin", Answer(200, R"({"code":200,"msg":"success"})"));
    folders_.writeUserPreferences({{"LastIP", "10.9.8.7       "}, {"LastIPPort", "8080 "}});
    auto view = openView();
    fillForm(*view, service);
    click(view->buttonOkay());
    const PropertyListFile staged = readPropertyList(folders_.userPreferencePath());  // placed
    EXPECT_EQ(staged.value("LastIP"), "10.9.8.7       ");
    EXPECT_EQ(staged.value("LastIPPort"), "8080 ");
    EXPECT_EQ(quitRequests, 1);
}

TEST_F(SetupViewTest, SaveQuitsEvenWhenTheAdministratorDeclinesTheCopy) {
    PrintServiceDouble service;
    // Staging needs no administrator, only the copy does. Declining the prompt therefore leaves a
    // complete staged file behind, and the view reports the failed copy in the log and quits
    // without an alert.
    adminPrompt().setAnswer(platform::UnelevatedAdminPrompt::Answer::Cancel);
    auto view = openView();
    fillForm(*view, service);
    StderrCapture log;
    click(view->buttonOkay());
    EXPECT_EQ(quitRequests, 1);
    EXPECT_TRUE(alerts().shown().empty());
    // The staged file is still there because the script that would remove it after copying did not
    // run.
    EXPECT_TRUE(readPropertyList(folders_.stagedPreferencePath()).readable);
    // A declined request is recorded too, so one entry means that the prompt was shown once and
    // not repeated.
    EXPECT_EQ(adminRuns("CopyPlist.sh").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folders_.userPreferencePath()));
    EXPECT_FALSE(std::filesystem::exists(folders_.systemPreferencePath()));
    const auto lines = log.logLines();
    // The line names the folders the copy would have placed the file in, on this system.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[saveDingUIDToConfigPlist] Failed to copy file com.tamsk.Orbenst.plist "
                        "to /etc/velquin/ and " +
                            folders_.home() + "/.config/velquin/ ."),
              lines.end());
}

// ---- Install -------------------------------------------------------------------------------

TEST_F(SetupViewTest, InstallStagesWithoutCopyingClosesTheWindowAndHandsTheNameOver) {
    PrintServiceDouble service;
    // Quotes, apostrophes and a dollar sign would each be changed by a shell if the name were
    // pasted into a command line. The name has to reach the script as one untouched argument, as
    // `runs` checks below. It comes from the stored settings, which are shown as stored; typed
    // into the field it would lose its quotes.
    const std::string printer = "Floor 3 \"east\" $HOME 'x'";
    folders_.writeUserPreferences({{"PrinterDescription", printer}});
    auto view = openView();
    fillForm(*view, service);

    view->clickBtnInstall();
    EXPECT_TRUE(alerts().shown().empty());
    EXPECT_EQ(view->PrinterName(), QString::fromStdString(printer));
    EXPECT_TRUE(readPropertyList(folders_.stagedPreferencePath()).readable);
    // Installing does not go through the copy script. The install script gets the preference path
    // and the staged file's name among its own arguments instead.
    EXPECT_TRUE(adminRuns("CopyPlist.sh").empty());
    EXPECT_FALSE(view->window()->isVisible());
    EXPECT_EQ(quitRequests, 0);

    ViewController2* install = view->installView();
    ASSERT_NE(install, nullptr);
    EXPECT_TRUE(install->isVisible());
    EXPECT_EQ(install->PrinterName(), QString::fromStdString(printer));
    // The installation runs while the event loop does, so the test has to keep processing events
    // until the Finish button is enabled. The wait ends as soon as that happens; 10000
    // milliseconds is only the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return install->buttonFinish()->isEnabled(); }, 10000));
    EXPECT_EQ(install->lblInstallInfor()->text(), L("InforInstallSuccess"));
    const std::vector<std::vector<std::string>> runs = {
        {folders_.resources(), printer, "quorrel:/", "", folders_.userPreferencePath(),
         platform::currentStagingFileName(), "/", "-allowUntrusted"}};
    EXPECT_EQ(installScriptRuns(), runs);
}

TEST_F(SetupViewTest, InstallTakesThePrinterNameEvenWhenACheckFails) {
    folders_.writeUserPreferences({{"PrinterDescription", "Floor 3"}});
    auto view = openView();
    view->clickBtnInstall();  // the print user ID is blank
    EXPECT_EQ(onlyAlert(), std::make_pair(L("WarnningTitleUIDPort"), L("WarnningInforUIDPort")));
    // The name is taken over before the checks run, so it is set although the blank ID stopped the
    // installation.
    EXPECT_EQ(view->PrinterName(), "Floor 3");
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->installView(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folders_.stagedPreferencePath()));
}

TEST_F(SetupViewTest, TheSegueHandsTheNameOnlyToADestinationThatTakesOne) {
    folders_.writeUserPreferences({{"PrinterDescription", "P"}});
    auto view = openView();
    view->clickBtnInstall();  // sets PrinterName, then stops at the blank ID
    // Setting a property that a QObject does not declare adds it as a dynamic one without any
    // error. The valid check below would notice that, so the view has to test what kind of
    // destination it has before handing the name over.
    QObject plain;
    view->prepareForSegue("segue1to2", &plain);
    EXPECT_FALSE(plain.property("printerName").isValid());
    ViewController2 destination;
    view->prepareForSegue("segue1to2", &destination);
    EXPECT_EQ(destination.PrinterName(), view->PrinterName());
}

// ---- Cancel and the save prompt ---------------------------------------------------------

Entries savedBySetupView() {
    return {{"PrinterDescription", "Floor 3"},
            {"ServerName", "127.0.0.1"},
            {"UseHttps", "0"},
            {"ServerPort", "80"},
            {"UseProxy", "0"},
            {"ProxyIP1", "0"},
            {"ProxyIP2", "0"},
            {"ProxyIP3", "0"},
            {"ProxyIP4", "0"},
            {"ProxyPort", "8080"},
            {"UserName", ""},
            {"Password", ""},
            {"UID", "123456"},
            {"LastIP", ""},
            {"LastIPPort", ""}};
}

TEST_F(SetupViewTest, CancelWithoutEditsQuitsAtOnce) {
    // Storing exactly what the form would save leaves nothing to ask about, so Cancel quits
    // without the save prompt.
    folders_.writeUserPreferences(savedBySetupView());
    auto view = openView();
    EXPECT_FALSE(view->IsSettingChanged());
    click(view->buttonCancel());
    EXPECT_EQ(quitRequests, 1);
    EXPECT_TRUE(alerts().shown().empty());
}

TEST_F(SetupViewTest, EveryComparedFieldCountsAsAChange) {
    folders_.writeUserPreferences(savedBySetupView());
    auto view = openView();
    // `undo` puts the stored value back. The view then has to report no change, which shows that
    // it compares values and does not merely note that a field was touched.
    struct Edit {
        const char* name;
        std::function<void()> change, undo;
    };
    // The HTTPS row depends on the stored port: ticking the box writes "443" and unticking it
    // writes "80", which happens to be the stored value. With any other stored port the undo would
    // leave a difference. The proxy is off, so its fields are disabled and are changed with
    // setText instead of keys.
    const Edit edits[] = {
        {"server", [&] { retype(view->txtServerName(), "127.0.0.2"); },
         [&] { retype(view->txtServerName(), "127.0.0.1"); }},
        {"https", [&] { view->btnChkHttps()->setChecked(true); },
         [&] { view->btnChkHttps()->setChecked(false); }},
        {"port", [&] { retype(view->txtFldServerPort(), "81"); },
         [&] { retype(view->txtFldServerPort(), "80"); }},
        {"proxy", [&] { view->btnChkProxy()->setChecked(true); },
         [&] { view->btnChkProxy()->setChecked(false); }},
        {"octet 4", [&] { view->txtFldProxyIP4()->setText("1"); },
         [&] { view->txtFldProxyIP4()->setText("0"); }},
        {"proxy port", [&] { view->txtFldProxyPort()->setText("8081"); },
         [&] { view->txtFldProxyPort()->setText("8080"); }},
        {"user", [&] { view->txtFldUserName()->setText("u"); },
         [&] { view->txtFldUserName()->setText(""); }},
        {"password", [&] { view->txtFldPassword()->setText("p"); },
         [&] { view->txtFldPassword()->setText(""); }},
        {"id", [&] { retype(view->txtPrintUserID(), "1234567"); },
         [&] { retype(view->txtPrintUserID(), "123456"); }},
        {"printer name", [&] { view->txtPortName()->setText("Floor 4"); },
         [&] { view->txtPortName()->setText("Floor 3"); }},
    };
    for (const Edit& e : edits) {
        e.change();
        EXPECT_TRUE(view->IsSettingChanged()) << e.name;
        e.undo();
        EXPECT_FALSE(view->IsSettingChanged()) << e.name;
    }
}

TEST_F(SetupViewTest, CancelAfterAnEditAsksWithSaveFirstAndDontSaveSecond) {
    folders_.writeUserPreferences(savedBySetupView());
    auto view = openView();
    QTest::keyClicks(view->txtPrintUserID(), "7");
    // The answer is queued before the click because the prompt is shown and answered while the
    // click is being handled. The number is the button's index: 0 is Save, 1 is Don't Save.
    alerts().queueAnswer(1);
    click(view->buttonCancel());
    ASSERT_EQ(alerts().shown().size(), 1u);
    const auto& prompt = alerts().shown()[0];
    EXPECT_EQ(prompt.messageText, L("SaveAlertTitle"));
    EXPECT_EQ(prompt.informativeText, L("SaveAlertMsg"));
    EXPECT_EQ(prompt.buttons, QStringList({L("SaveAlertButtonSave"), L("SaveAlertButtonUnSave")}));
    EXPECT_EQ(quitRequests, 1);
    EXPECT_FALSE(std::filesystem::exists(folders_.stagedPreferencePath()));
}

TEST_F(SetupViewTest, ThePromptIsShownAgainUntilOneOfItsButtonsIsChosen) {
    folders_.writeUserPreferences(savedBySetupView());
    auto view = openView();
    QTest::keyClicks(view->txtPrintUserID(), "7");
    // The prompt has two buttons, 0 and 1, so -1 and 2 stand for no valid choice. Neither may
    // count as Save or Don't Save; each brings the prompt up again, and the third answer ends it.
    alerts().queueAnswer(-1);
    alerts().queueAnswer(2);
    alerts().queueAnswer(1);
    click(view->buttonCancel());
    EXPECT_EQ(alerts().shown().size(), 3u);
    EXPECT_EQ(quitRequests, 1);
}

TEST_F(SetupViewTest, SavingFromThePromptSkipsTheBlankChecksButNotTheSignIn) {
    PrintServiceDouble service;
    auto entries = savedBySetupView();
    // Index 3 is "ServerPort". With the double's port already in the stored settings, the blank ID
    // stays the only edit.
    entries[3].second = std::to_string(service.port());
    folders_.writeUserPreferences(entries);
    auto view = openView();
    retype(view->txtPrintUserID(), "");
    alerts().queueAnswer(0);
    click(view->buttonCancel());
    // No blank-ID alert: the address check passes and the sign-in with an empty ID fails.
    ASSERT_EQ(alerts().shown().size(), 2u);
    // Alert 0 is the save prompt and alert 1 the failed sign-in. The request below with an empty
    // UserPincode proves that the blank ID was sent to the service and not stopped by the form.
    EXPECT_EQ(alerts().shown()[1].informativeText, checkSettings("CauseRefusedByService"));
    ASSERT_EQ(service.requestsTo("/Share/UserLogin").size(), 1u);
    EXPECT_EQ(service.requestsTo("/Share/UserLogin")[0].formParam("UserPincode"), "");
    EXPECT_EQ(quitRequests, 0);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(std::filesystem::exists(folders_.stagedPreferencePath()));

    // With an ID the prompt's Save signs in, saves, copies and quits.
    alerts().clear();
    QTest::keyClicks(view->txtPrintUserID(), "1234567");
    alerts().queueAnswer(0);
    click(view->buttonCancel());
    // Only the prompt is shown: after a good sign-in Save quits without a success alert, unlike
    // the test button.
    EXPECT_EQ(alerts().shown().size(), 1u);
    EXPECT_EQ(quitRequests, 1);
    EXPECT_EQ(readPropertyList(folders_.userPreferencePath()).value("UID"), "1234567");  // placed
    EXPECT_EQ(adminRuns("CopyPlist.sh").size(), 1u);
}

TEST_F(SetupViewTest, WithoutAnySettingsFileCancelAsksEvenWithoutEdits) {
    // Without defaults and without user preferences there is nothing stored to compare the form
    // with. That counts as unsaved, so the user is asked even though no field was touched.
    folders_.setDefaults(std::nullopt);
    auto view = openView();
    alerts().queueAnswer(1);
    click(view->buttonCancel());
    EXPECT_EQ(alerts().shown().size(), 1u);
    EXPECT_EQ(quitRequests, 1);
}

TEST_F(SetupViewTest, ClosingTheWindowFromItsTitleBarCountsAsCancel) {
    folders_.writeUserPreferences(savedBySetupView());
    auto view = openView();
    QTest::keyClicks(view->txtPrintUserID(), "7");
    alerts().queueAnswer(0);  // Save, which fails: the window stays open
    // Without a network address the save stops silently, so the prompt stays the only alert and
    // the window has to remain open.
    view->setLocalAddressSource([] { return std::nullopt; });
    QCloseEvent close;
    // Qt marks events from the window system as spontaneous, and an event built by hand is not.
    // The view tells a user's close from the program's own by this mark, so the test sets it and
    // delivers the event directly.
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(view.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(alerts().shown().size(), 1u);
    EXPECT_EQ(quitRequests, 0);

    // A close made by the program passes unchanged.
    view->close();
    EXPECT_FALSE(view->isVisible());
    // The edit is still unsaved, yet the program's own close brings up no second prompt.
    EXPECT_EQ(alerts().shown().size(), 1u);
}

// ---- Help ---------------------------------------------------------------------------------

TEST_F(SetupViewTest, EachHelpClickOpensAFreshHelpWindowAtItsFirstPage) {
    auto view = openView();
    click(view->btnHelp1());
    showHelpHowToGetUID* first = view->showHelpWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->shownImageName(), L("FileNameHelpPage1"));
    // Moving to the second page makes the later check count: a reused window would still show page
    // 2, while a fresh one starts at page 1.
    first->clickNextPageButton();
    EXPECT_EQ(first->shownImageName(), L("FileNameHelpPage2"));

    // A QPointer turns null when its object is destroyed. Comparing the two raw pointers would
    // prove nothing, because the new window may be created at the address of the old one.
    QPointer<showHelpHowToGetUID> firstWindow(first);
    click(view->btnHelp1());
    showHelpHowToGetUID* second = view->showHelpWindow();
    ASSERT_NE(second, nullptr);
    // The earlier help window is gone: one help window at a time.
    EXPECT_TRUE(firstWindow.isNull());
    int helpWindows = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // The condition adds 1 for each visible help window and 0 for any other top-level widget.
        helpWindows += qobject_cast<showHelpHowToGetUID*>(top) != nullptr && top->isVisible();
    }
    EXPECT_EQ(helpWindows, 1);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->shownImageName(), L("FileNameHelpPage1"));
    EXPECT_FALSE(second->btnLastPage()->isEnabled());
    // The setup view stays usable: the help window is not modal.
    EXPECT_FALSE(second->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---- Pictures -----------------------------------------------------------------------------

TEST_F(SetupViewTest, Screenshots) {
    PrintServiceDouble service;
    for (const auto& [language, name] : {std::pair{QLocale::English, "setup-view-en"},
                                         std::pair{QLocale::Chinese, "setup-view-zh_CN"}}) {
        // The table is switched before the view opens, because captions are not expected to change
        // in a view that is already open.
        platform::installStringTable(QLocale(language));
        folders_.writeUserPreferences({{"PrinterDescription", "Korvane Floor 3"},
                                       {"ServerName", "10.20.30.40"},
                                       {"UseHttps", "1"},
                                       {"ServerPort", "443"},
                                       {"UseProxy", "1"},
                                       {"ProxyIP1", "192"},
                                       {"ProxyIP2", "168"},
                                       {"ProxyIP3", "1"},
                                       {"ProxyIP4", "10"},
                                       {"ProxyPort", "3128"},
                                       {"UserName", "alice"},
                                       {"Password", "secret"},
                                       {"UID", "123456"}});
        auto view = openView();
        // Captions differ in length between the languages, so each picture is taken at the size
        // its own texts ask for.
        view->resize(view->sizeHint());
        const auto path = testsupport::saveScreenshot(*view, name);
        ASSERT_TRUE(path.has_value()) << name;
        // A saved path alone does not show that there is a picture behind it; the size limit
        // catches an empty or cut-off file.
        EXPECT_TRUE(std::filesystem::file_size(path->toStdString()) > 1000) << path->toStdString();
    }
}

}  // namespace
}  // namespace velquin
