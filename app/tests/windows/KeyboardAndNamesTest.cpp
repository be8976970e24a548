// The windows as someone meets them without a mouse or without sight: every control read
// through the accessibility interface (role, a name of its own) in English and Chinese, Enter
// and Escape, the menus' mnemonics, the address octets that follow the hand, the hint that
// opens the help, and alerts over the window they belong to.
#include "PrintServiceDouble.h"

#include "AccessibleControls.h"
#include "AppDelegate.h"
#include "DiagnosisWindow.h"
#include "StringTable.h"
#include "ViewController.h"
#include "ViewController2.h"
#include "WindowsTestSupport.h"
#include "showHelpHowToGetUID.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <array>
#include <cmath>
#include <set>

namespace velquin {
namespace {

using testsupport::accessibleRole;
using testsupport::controlNamed;
using testsupport::expectNamedAndDistinct;
using velquin::doubles::PrintServiceDouble;

// Looks the key up in whichever string table is installed at the moment of the call, so an
// expected text must be fetched after installStringTable() and before the next switch of language.
QString L(const char* key) {
    return platform::localizedString(key);
}

// The second member labels failures and traces. English comes first, so a loop over this array
// ends with the Chinese table installed.
constexpr std::array<std::pair<QLocale::Language, const char*>, 2> kLanguages{
    {{QLocale::English, "en"}, {QLocale::Chinese, "zh_CN"}}};

// Types into whichever widget has focus, one key at a time, as a keyboard does.
void typeIntoFocus(const QString& text) {
    // Focus is looked up again before each character because a key can move it: a dot or a third
    // digit sends the hand to the next octet, and the following character has to land there. A
    // failed ASSERT leaves just this helper; the calling test goes on to its own checks.
    for (const QChar c : text) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "no focus before " << QString(c).toStdString();
        QTest::keyClicks(focused, QString(c));
    }
}

// Goes through the clipboard and the paste key, so the field handles a real paste; setText() would
// bypass that. Selecting everything first makes the pasted text replace what the field held. The
// previous clipboard content is lost.
void pasteInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(field, QKeySequence::Paste);
}

// QApplication::focusWidget() is null while no window of the app is active, so tests that type
// into the focus need this to succeed first. It returns false if the window does not become active
// before Qt's default timeout.
bool activate(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Tests that send keys to the focused widget start from activeView(); those that merely read names
// or send events straight to a widget can do with openView().
class KeyboardAndNamesTest : public testsupport::WindowsTest {
  protected:
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns the view.
    std::unique_ptr<ViewController> activeView() {
        auto view = openView();
        EXPECT_TRUE(activate(*view));
        return view;
    }

    // Joins the four octets for comparison in one string. An empty octet leaves nothing between
    // its bars: "||1|2" means the first two are empty.
    static QString octets(ViewController& view) {
        return view.txtFldProxyIP1()->text() + "|" + view.txtFldProxyIP2()->text() + "|" +
               view.txtFldProxyIP3()->text() + "|" + view.txtFldProxyIP4()->text();
    }
};

// ---- Names and roles -----------------------------------------------------------------------

TEST_F(KeyboardAndNamesTest, EverySetupControlHasARoleAndANameOfItsOwn) {
    for (const auto& [language, suffix] : kLanguages) {
        // The table goes in before the view opens, so the names given to the controls and the L()
        // texts they are compared with come from the same language.
        platform::installStringTable(QLocale(language));
        auto view = openView();
        const auto controls = expectNamedAndDistinct(*view, suffix);
        EXPECT_EQ(controlNamed(controls, "btnHelp1").name, L("AccessibleHelpButton")) << suffix;
        EXPECT_EQ(controlNamed(controls, "btnHelp1").role, QAccessible::Button) << suffix;
        for (int part = 1; part <= 4; ++part) {
            const auto octet = controlNamed(controls, QString("txtFldProxyIP%1").arg(part));
            EXPECT_EQ(octet.name, L("AccessibleProxyAddressPart").arg(part)) << suffix;
            EXPECT_EQ(octet.role, QAccessible::EditableText) << suffix;
        }
        // A field with a caption of its own is named by it, as Qt reads a caption: without the
        // access key's mark.
        EXPECT_EQ(controlNamed(controls, "txtPrintUserID").name, L("TitleUID").remove('&'))
            << suffix;
        EXPECT_EQ(controlNamed(controls, "txtFldPassword").name, L("TitleProxyPasswd").remove('&'))
            << suffix;
    }
    // The loop ended on Chinese, so English is installed again for the literals below. The
    // comparisons in the loop take both sides from the same table and would still agree if its
    // wording were wrong; these two literals pin the wording itself.
    platform::installStringTable(QLocale(QLocale::English));
    EXPECT_EQ(L("AccessibleProxyAddressPart").arg(2), "Proxy address, part 2 of 4");
    EXPECT_EQ(L("AccessibleHelpButton"), "Help: where to find the print user ID");
}

TEST_F(KeyboardAndNamesTest, TheHelpInstallAndDiagnosisWindowsReadAsDialogsOrFrames) {
    for (const auto& [language, suffix] : kLanguages) {
        SCOPED_TRACE(suffix);
        platform::installStringTable(QLocale(language));

        showHelpHowToGetUID help;
        help.show();
        EXPECT_EQ(accessibleRole(help), QAccessible::Dialog);
        const auto helpControls = expectNamedAndDistinct(help, "help");
        EXPECT_EQ(controlNamed(helpControls, "ImgHelpPage").role, QAccessible::Graphic);
        EXPECT_EQ(controlNamed(helpControls, "ImgHelpPage").name,
                  L("HelpAccessiblePicture").arg(1));

        ViewController2 install;
        install.show();
        EXPECT_EQ(accessibleRole(install), QAccessible::Window);
        const auto installControls = expectNamedAndDistinct(install, "install");
        EXPECT_EQ(controlNamed(installControls, "lblInstallIcon").name, L("InstallAccessibleIcon"));
        EXPECT_EQ(controlNamed(installControls, "installProgress").name,
                  L("InstallAccessibleProgress"));
        // The install run started by show() is waited for here, so the window is not destroyed at
        // the end of the pass before its outcome has been shown.
        QSignalSpy outcome(&install, &ViewController2::installOutcomeShown);
        ASSERT_TRUE(outcome.wait(10000));

        // The window is handed the function that produces its report. A canned report with a
        // single passed check gives the list one row without any real diagnosis being run.
        DiagnosisWindow diagnosis([] {
            return cli::DiagnosisReport{
                {{"network-address", cli::CheckOutcome::Pass, 3, "ok", ""}}};
        });
        // Connected before show(), so the report's signal is recorded however soon it comes.
        QSignalSpy shown(&diagnosis, &DiagnosisWindow::reportShown);
        diagnosis.show();
        ASSERT_TRUE(shown.wait(5000));
        EXPECT_EQ(accessibleRole(diagnosis), QAccessible::Dialog);
        const auto diagnosisControls = expectNamedAndDistinct(diagnosis, "diagnosis");
        EXPECT_EQ(controlNamed(diagnosisControls, "checkList").name, L("DiagnoseAccessibleList"));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(diagnosis.checkList());
        ASSERT_NE(list, nullptr);
        QStringList headers;
        // The list's accessible children mix header cells with data cells, so they are filtered by
        // role. Headers are collected in child order, which makes the comparison below check the
        // order of the columns as well as their texts.
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* cell = list->child(i);
            if (cell != nullptr && cell->role() == QAccessible::ColumnHeader) {
                headers << cell->text(QAccessible::Name);
            }
        }
        EXPECT_EQ(headers, QStringList({L("DiagnoseColumnOutcome"), L("DiagnoseColumnCheck"),
                                        L("DiagnoseColumnTime"), L("DiagnoseColumnDetail")}));
    }
}

TEST_F(KeyboardAndNamesTest, TabFollowsTheVisualOrderInEveryWindow) {
    auto view = openView();
    // Ticks the proxy box, which the shipped defaults leave off, so the walk is made with the
    // proxy in use. The click is aimed 8 pixels from the left edge, on the box itself: a check box
    // can be wider than its clickable part, and QTest's default, the centre, could miss it.
    QTest::mouseClick(view->btnChkProxy(), Qt::LeftButton, {},
                      QPoint(8, view->btnChkProxy()->height() / 2));
    const QStringList walk = testsupport::expectTabOrderFollowsReading(*view, "setup");
    EXPECT_EQ(walk.first(), "txtServerName");
    EXPECT_EQ(walk.last(), "buttonOkay");

    showHelpHowToGetUID help;
    help.show();
    testsupport::expectTabOrderFollowsReading(help, "help");

    ViewController2 install;
    install.show();
    testsupport::expectTabOrderFollowsReading(install, "install");
    QSignalSpy outcome(&install, &ViewController2::installOutcomeShown);
    ASSERT_TRUE(outcome.wait(10000));

    // An empty report is enough here: the walk concerns the window's controls, and the list is
    // expected as a stop even without rows.
    DiagnosisWindow diagnosis([] { return cli::DiagnosisReport{}; });
    QSignalSpy shown(&diagnosis, &DiagnosisWindow::reportShown);
    diagnosis.show();
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(testsupport::expectTabOrderFollowsReading(diagnosis, "diagnosis"),
              QStringList({"checkList", "buttonCopy", "buttonSave", "buttonClose"}));
}

// ---- Keys ----------------------------------------------------------------------------------

TEST_F(KeyboardAndNamesTest, EnterInTheSetupViewPressesSaveWhichSignsIn) {
    PrintServiceDouble service;
    // The double has to know this ID for the sign-in to succeed; Save goes on to quit after that.
    service.setKnownPrintUIDs({"123456"});
    auto view = activeView();
    QTest::mouseClick(view->btnChkHttps(), Qt::LeftButton, {},
                      QPoint(8, view->btnChkHttps()->height() / 2));
    view->txtServerName()->setText(QString::fromStdString(service.host()));
    view->txtFldServerPort()->setText(QString::number(service.port()));
    view->txtPrintUserID()->setText("123456");
    EXPECT_TRUE(view->buttonOkay()->isDefault());

    // From a field: Enter travels up to the view.
    view->txtPrintUserID()->setFocus();
    // Running totals of sign-ins and quit requests through this test: Return in a field gives 1
    // and 1, the keypad's Enter 2 and 2, the test button 3 and 2, the help button leaves 3 and 2,
    // and the check box ends at 4 and 3. A quit is just counted here, so the same view can be used
    // again after Save.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(service.requestsTo("/Share/UserLogin").size(), 1u);
    EXPECT_EQ(quitRequests, 1) << "Save quits once the settings are placed";

    // The keypad's Enter does the same; a focused push button takes Enter itself.
    view->txtFldServerPort()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(service.requestsTo("/Share/UserLogin").size(), 2u);
    view->btnTestConnect()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(service.requestsTo("/Share/UserLogin").size(), 3u);
    EXPECT_EQ(quitRequests, 2) << "the test button does not save";
    ASSERT_FALSE(alerts().shown().empty());
    EXPECT_EQ(alerts().shown().back().messageText, L("ErrorTitleConnectSuccess"));

    // The help button takes Enter itself; a check box leaves it to Save.
    view->btnHelp1()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_NE(view->showHelpWindow(), nullptr);
    EXPECT_EQ(service.requestsTo("/Share/UserLogin").size(), 3u);
    // The help window opened above may hold the activation. Without bringing the setup view back,
    // focusWidget() would not be the check box and the next Enter would go elsewhere.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->btnChkHttps()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(service.requestsTo("/Share/UserLogin").size(), 4u);
    EXPECT_EQ(quitRequests, 3);
}

TEST_F(KeyboardAndNamesTest, EscapeClosesHelpAndDiagnosisAndEnterTurnsTheHelpPage) {
    showHelpHowToGetUID help;
    ASSERT_TRUE(activate(help));
    // Sent to the window itself, not to a button in it, so the window has to turn the page from
    // its first to its second.
    QTest::keyClick(&help, Qt::Key_Return);
    EXPECT_EQ(help.shownImageName(), L("FileNameHelpPage2"));
    QTest::keyClick(&help, Qt::Key_Escape);
    EXPECT_FALSE(help.isVisible());

    DiagnosisWindow diagnosis([] { return cli::DiagnosisReport{}; });
    QSignalSpy shown(&diagnosis, &DiagnosisWindow::reportShown);
    ASSERT_TRUE(activate(diagnosis));
    ASSERT_TRUE(!shown.isEmpty() || shown.wait(5000));
    // Sent to the list rather than the window: Escape has to close the window even when a child
    // control receives the key.
    QTest::keyClick(diagnosis.checkList(), Qt::Key_Escape);
    EXPECT_FALSE(diagnosis.isVisible());
}

TEST_F(KeyboardAndNamesTest, FinishHasFocusOnceEnabledAndEnterPressesIt) {
    auto install = std::make_unique<ViewController2>();
    QSignalSpy outcome(install.get(), &ViewController2::installOutcomeShown);
    ASSERT_TRUE(activate(*install));
    // Activating the window runs the event loop, so the outcome may already have arrived.
    // QSignalSpy::wait() reports just emissions that come after it is called, hence the look at
    // the recorded ones first.
    ASSERT_TRUE(!outcome.isEmpty() || outcome.wait(10000));
    EXPECT_TRUE(install->buttonFinish()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), install->buttonFinish());

    // Queued so that the key arrives once exec() is running; a quit requested before the loop
    // starts would have no effect.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
    QTimer guard;
    guard.setSingleShot(true);
    // If Enter does not quit, the loop ends after 5 seconds with code 99 and the expectation of 0
    // fails, instead of the test hanging.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    EXPECT_EQ(QApplication::exec(), 0) << "Enter on Finish quits the app";
}

TEST_F(KeyboardAndNamesTest, EveryMenuAndItemHasADistinctMnemonicAndDiagnoseAShortcut) {
    for (const auto& [language, suffix] : kLanguages) {
        SCOPED_TRACE(suffix);
        platform::installStringTable(QLocale(language));
        AppDelegate delegate;
        delegate.openInitialWindow();
        QMenuBar* bar = delegate.mainWindow()->menuBar();
        std::set<QChar> menuKeys;
        for (QAction* menuAction : bar->actions()) {
            // For a text such as "&File" the mnemonic is Alt+F, and the last character of its
            // string form, F, is what gets compared. The emptiness check must come first, since an
            // empty sequence has no last character.
            const QKeySequence menuKey = QKeySequence::mnemonic(menuAction->text());
            ASSERT_FALSE(menuKey.isEmpty()) << menuAction->text().toStdString();
            EXPECT_TRUE(menuKeys.insert(menuKey.toString().back()).second);
            // A fresh set for each menu: two items may share a letter if they sit in different
            // menus, but not within one. insert() reports false for a letter already taken.
            std::set<QChar> itemKeys;
            for (QAction* item : menuAction->menu()->actions()) {
                if (item->isSeparator()) {
                    continue;
                }
                const QKeySequence key = QKeySequence::mnemonic(item->text());
                ASSERT_FALSE(key.isEmpty()) << item->text().toStdString();
                EXPECT_TRUE(itemKeys.insert(key.toString().back()).second)
                    << item->text().toStdString();
            }
        }
        // The same two letters are expected in both languages, so Alt+F and Alt+H open the menus
        // whatever the menu titles say.
        EXPECT_EQ(menuKeys, (std::set<QChar>{'F', 'H'}));
        auto* diagnose = delegate.mainWindow()->findChild<QAction*>("actionDiagnose");
        ASSERT_NE(diagnose, nullptr);
        EXPECT_FALSE(diagnose->shortcut().isEmpty());
        delegate.mainWindow()->close();
    }
}

// ---- Address octets ------------------------------------------------------------------------

struct OctetCase {
    const char* name;
    int field;  // 1 to 4: where the typing or the paste starts
    bool pasted;
    const char* input;
    const char* octets;  // the four fields afterwards, "|"-separated
    int focus;           // the octet that has focus afterwards
};

// Typing and pasting share the limits (three digits, at most 255) but differ in overflow. Typed
// "1921681020" flows on as 192, 168, 102, 0, while pasted "12345" keeps 123 and drops the rest. A
// pasted address of exactly four parts fills from the first octet wherever it lands; two or five
// parts fill from the octet that received them.
TEST_F(KeyboardAndNamesTest, ProxyOctetsFollowTheHandAndStillCorrectSilently) {
    // In "300.5" the third digit caps the octet at 255 and moves focus on by itself. The dot then
    // arrives in an empty second octet and must not skip it, so the 5 lands there and focus stays
    // on 2.
    const OctetCase cases[] = {
        {"typed with dots", 1, false, "10.0.0.9", "10|0|0|9", 4},
        {"typed, full octets move on", 1, false, "192.168.1.20", "192|168|1|20", 4},
        {"typed without dots", 1, false, "1921681020", "192|168|102|0", 4},
        {"typed, too large is capped and moves on", 1, false, "300.5", "255|5||", 2},
        {"typed letters are dropped", 2, false, "1a.b2", "|1|2|", 3},
        {"typed dot in the last octet is dropped", 4, false, "1.2", "|||12", 4},
        {"pasted whole address", 1, true, "10.0.0.9", "10|0|0|9", 4},
        {"pasted whole address into the third octet", 3, true, "10.0.0.9", "10|0|0|9", 4},
        {"pasted partial address from the octet on", 3, true, "1.2", "||1|2", 4},
        {"pasted with blanks and a line break", 1, true, " 10.0.0.9\n", "10|0|0|9", 4},
        {"pasted, too long parts are cut and capped", 1, true, "1234.5.300.7", "123|5|255|7", 4},
        {"pasted, parts beyond the fourth dropped", 2, true, "1.2.3.4.5", "|1|2|3", 4},
        {"pasted without a dot, too long", 1, true, "12345", "123|||", 2},
    };
    for (const OctetCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = activeView();
        QTest::mouseClick(view->btnChkProxy(), Qt::LeftButton, {},
                          QPoint(8, view->btnChkProxy()->height() / 2));
        // Emptied first, so the expected strings hold nothing but what the case enters.
        for (QLineEdit* octet : {view->txtFldProxyIP1(), view->txtFldProxyIP2(),
                                 view->txtFldProxyIP3(), view->txtFldProxyIP4()}) {
            octet->clear();
        }
        auto* start = view->findChild<QLineEdit*>(QString("txtFldProxyIP%1").arg(c.field));
        if (c.pasted) {
            pasteInto(start, c.input);
        } else {
            start->setFocus();
            typeIntoFocus(c.input);
        }
        EXPECT_EQ(octets(*view), c.octets);
        EXPECT_EQ(QApplication::focusWidget(),
                  view->findChild<QLineEdit*>(QString("txtFldProxyIP%1").arg(c.focus)));
        // Capping and dropping happen without a message; an alert here would interrupt someone in
        // the middle of typing.
        EXPECT_TRUE(alerts().shown().empty());
    }
}

TEST_F(KeyboardAndNamesTest, AFullOctetTypedIntoAgainKeepsItsDigits) {
    auto view = activeView();
    QTest::mouseClick(view->btnChkProxy(), Qt::LeftButton, {},
                      QPoint(8, view->btnChkProxy()->height() / 2));
    view->txtFldProxyIP1()->setText("123");
    view->txtFldProxyIP2()->setText("45");
    view->txtFldProxyIP3()->clear();
    view->txtFldProxyIP4()->clear();
    view->txtFldProxyIP1()->setFocus();
    // Puts the cursor after the 3 with nothing selected. With the digits selected, the 4 would
    // replace them and the test would no longer be about a full octet.
    view->txtFldProxyIP1()->end(false);
    QTest::keyClicks(view->txtFldProxyIP1(), "4");
    // The fourth digit is dropped as before; the next octet keeps its text.
    EXPECT_EQ(octets(*view), "123|45||");
}

// ---- The hint, alerts ----------------------------------------------------------------------

double luminance(const QColor& colour) {
    // Undoes the sRGB gamma for one channel between 0 and 1, as WCAG defines relative luminance:
    // 0.5 becomes about 0.214.
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so the result runs from 0 for black to 1 for white.
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

TEST_F(KeyboardAndNamesTest, TheHintUnderThePrintUserIDOpensTheHelpAndIsReadable) {
    auto view = activeView();
    QLabel* hint = view->btnHelp2();
    // Out of the Tab order, where its link would hold Tab and Shift+Tab: the "?" button and F1
    // open the same help.
    EXPECT_FALSE(hint->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
    EXPECT_EQ(hint->focusPolicy() & Qt::TabFocus, 0);
    // Emits the label's signal directly, which tests what the link is connected to without having
    // to find the link's position inside the text.
    emit hint->linkActivated("help");
    ASSERT_NE(view->showHelpWindow(), nullptr);
    EXPECT_TRUE(view->showHelpWindow()->isVisible());

    // A link is drawn in the palette's link colour on the window's background.
    const QPalette palette = hint->palette();
    const double link = luminance(palette.color(QPalette::Link));
    const double background = luminance(palette.color(hint->backgroundRole()));
    // WCAG contrast ratio, lighter over darker, so it works for light and dark palettes alike.
    // Black on white gives 1.05 / 0.05 = 21; the 4.5 required below is the AA level for normal
    // text.
    const double contrast =
        (std::max(link, background) + 0.05) / (std::min(link, background) + 0.05);
    EXPECT_GE(contrast, 4.5);
}

TEST_F(KeyboardAndNamesTest, AnAlertBelongsToTheWindowThatShowsIt) {
    auto view = activeView();
    // An address with an empty part between its dots; testing the connection with it is expected
    // to end in exactly one alert. The size is asserted before front() is read, since an empty
    // list has no front.
    view->txtServerName()->setText("10..1");
    view->txtFldServerPort()->setText("80");
    view->txtPrintUserID()->setText("1");
    view->testServerConnection();
    ASSERT_EQ(alerts().shown().size(), 1u);
    EXPECT_EQ(alerts().shown().front().owner.data(), view.get());
}

}  // namespace
}  // namespace velquin
