// The app frame: no library start-up before the first window, OpenSSL and libcurl started by
// the first request and released exactly once on every way of quitting, windows that close without
// quitting, the application menu (with the install road), and pictures of the main window and of
// real alert boxes.
#include "PrintServiceDouble.h"

#include "AppDelegate.h"

#include "Alert.h"
#include "LibcurlStart.h"
#include "QtAlertPresenter.h"
#include "StringTable.h"
#include "ViewController.h"
#include "ViewController2.h"
#include "WindowsTestSupport.h"
#include "showHelpHowToGetUID.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace velquin {
namespace {

// The text comes from the table installed at the time of the call, so expected texts must be
// fetched after a change of language.
QString L(const char* key) {
    return platform::localizedString(key);
}

// The log lives outside the delegate, so it outlasts the delegates a test replaces. It also
// outlasts the test, which is why it has to be cleared before a new count.
std::vector<std::string>& libraryCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// The entries are filled by position and only log a name, so tests can check both the order of the
// start-up calls and the number of releases.
LibraryCalls recordingCalls() {
    return LibraryCalls{
        [] { libraryCalls().push_back("SSL_load_error_strings"); },
        [] { libraryCalls().push_back("SSL_library_init"); },
        [] { libraryCalls().push_back("curl_global_init(0)"); },
        [] { libraryCalls().push_back("curl_global_cleanup"); },
    };
}

long cleanups() {
    return std::count(libraryCalls().begin(), libraryCalls().end(), "curl_global_cleanup");
}

// A missing action is recorded as a failure and null is still returned, because GoogleTest's
// ASSERT macros cannot be used in a function that returns a value.
QAction* menuAction(QMainWindow& window, const char* name) {
    auto* action = window.findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
}

class AppFrameTest : public testsupport::WindowsTest {
  protected:
    // The log is cleared before the delegate exists, and the snapshot is taken straight after the
    // first window opens. Anything in the snapshot was therefore called by the launch itself. The
    // fixed local address keeps the tests independent of the machine's network.
    void SetUp() override {
        WindowsTest::SetUp();
        libraryCalls().clear();
        delegate = std::make_unique<AppDelegate>(recordingCalls());
        delegate->applicationWillFinishLaunching();
        delegate->openInitialWindow();
        callsAtFirstWindow = libraryCalls();
        delegate->viewController()->setLocalAddressSource(
            [] { return std::optional<std::string>("192.0.2.10"); });
    }
    void TearDown() override {
        // The delegate goes before the base class tears down, since it was created on top of what
        // the base SetUp prepared.
        delegate.reset();
        WindowsTest::TearDown();
    }

    // Runs the event loop, doing `action` once it runs; returns the loop's exit code, or -1
    // when nothing ended the loop within a few seconds.
    static int runLoop(const std::function<void()>& action) {
        // A zero timer fires only once the loop runs. Calling the action directly would be too
        // early, because a quit before exec() does not end a loop that starts later.
        QTimer::singleShot(0, action);
        QTimer guard;
        guard.setSingleShot(true);
        // The exit code tells the endings apart: -1 is this guard after 8 seconds, 0 an ordinary
        // quit, and other values come from the action. The guard is local, so it cannot fire into
        // a later loop.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        guard.start(8000);
        return QApplication::exec();
    }

    std::unique_ptr<AppDelegate> delegate;
    // A copy of the log, so calls made later in a test do not change it.
    std::vector<std::string> callsAtFirstWindow;
};

TEST_F(AppFrameTest, StartsOpenSSLThenLibcurlAtTheFirstRequestAndClosingDoesNotQuit) {
    EXPECT_TRUE(callsAtFirstWindow.empty());
    // What every request does first; the second finds libcurl started.
    startLibcurl();
    // With two calls the log must still hold three entries, not six.
    startLibcurl();
    const std::vector<std::string> startup = {"SSL_load_error_strings", "SSL_library_init",
                                              "curl_global_init(0)"};
    EXPECT_EQ(libraryCalls(), startup);
    EXPECT_TRUE(delegate->mainWindow()->isVisible());
    EXPECT_EQ(delegate->mainWindow()->centralWidget(), delegate->viewController());
    EXPECT_EQ(delegate->mainWindow()->windowTitle(), L("TitleUISave"));
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    // Closing the only window leaves the app running; only the later exit ends the loop.
    const int code = runLoop([this] {
        delegate->mainWindow()->close();
        // The distinct code 7 proves that this exit ended the loop. Had the close quit the app,
        // the loop would have returned before the 200 ms were over, with another code.
        QTimer::singleShot(200, [] { QCoreApplication::exit(7); });
    });
    EXPECT_EQ(code, 7);
    EXPECT_FALSE(delegate->mainWindow()->isVisible());
    // The delegate is still alive here, so the release belongs to the end of the loop and not to
    // the delegate's destructor.
    EXPECT_EQ(cleanups(), 1);
}

// Each row is one user action, run inside the event loop. It must end the loop with code 0 and
// leave exactly one cleanup in the log.
TEST_F(AppFrameTest, EveryWayOfQuittingReleasesLibcurlExactlyOnce) {
    struct QuitPath {
        const char* name;
        std::function<void(AppDelegate&)> quit;
    };
    const QuitPath paths[] = {
        {"menu Quit", [](AppDelegate& d) { menuAction(*d.mainWindow(), "actionQuit")->trigger(); }},
        {"Quit shortcut",
         [](AppDelegate& d) {
             // Qt delivers a window's shortcut only while that window is active. If activation
             // fails, the ASSERT leaves just this lambda, and the guard in runLoop then ends the
             // loop with -1.
             d.mainWindow()->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(d.mainWindow()));
             QTest::keyClick(d.mainWindow(), Qt::Key_Q, Qt::ControlModifier);
         }},
        {"Cancel without edits",
         [](AppDelegate& d) {
             QTest::mouseClick(d.viewController()->buttonCancel(), Qt::LeftButton);
         }},
        {"title-bar close without edits",
         [](AppDelegate& d) {
             QCloseEvent close;
             // A spontaneous event is one that comes from the window system, as a click on the
             // title bar does. Calling close() sends a non-spontaneous one, which only closes the
             // window without quitting.
             QSpontaneKeyEvent::setSpontaneous(&close);
             QApplication::instance()->notify(d.mainWindow(), &close);
         }},
        {"Don't Save in the save prompt",
         [this](AppDelegate& d) {
             // The typed digit makes an unsaved edit, so Cancel asks first. The answer must be
             // queued before the click; 1 is the index of the second button, Don't Save.
             QTest::keyClicks(d.viewController()->txtPrintUserID(), "1");
             alerts().queueAnswer(1);
             QTest::mouseClick(d.viewController()->buttonCancel(), Qt::LeftButton);
         }},
    };
    for (const QuitPath& path : paths) {
        SCOPED_TRACE(path.name);
        // The first row uses the delegate from SetUp. Every later row finds it reset and builds a
        // new one with an empty log, so cleanups are counted per row.
        if (!delegate) {
            libraryCalls().clear();
            delegate = std::make_unique<AppDelegate>(recordingCalls());
            delegate->applicationWillFinishLaunching();
            delegate->openInitialWindow();
        }
        AppDelegate& d = *delegate;
        // Without a started libcurl there would be nothing to release, and the count below would
        // be 0.
        startLibcurl();  // as a request would
        EXPECT_EQ(runLoop([&] { path.quit(d); }), 0);
        EXPECT_EQ(cleanups(), 1);
        // A second notice of quitting releases nothing more.
        d.applicationWillTerminate();
        EXPECT_EQ(cleanups(), 1);
        // The delegate is destroyed before the next row creates its own, so two never exist
        // together in this loop.
        delegate.reset();
    }

    // Without a request libcurl was never started, and the quit releases nothing.
    libraryCalls().clear();
    delegate = std::make_unique<AppDelegate>(recordingCalls());
    delegate->applicationWillFinishLaunching();
    delegate->openInitialWindow();
    AppDelegate& d = *delegate;
    EXPECT_EQ(runLoop([&] { menuAction(*d.mainWindow(), "actionQuit")->trigger(); }), 0);
    EXPECT_TRUE(libraryCalls().empty());
}

TEST_F(AppFrameTest, TheMenuOffersPreferencesInstallHelpAndQuit) {
    QMainWindow& window = *delegate->mainWindow();
    ASSERT_NE(window.menuBar(), nullptr);
    // Each pair is an action's object name and the string table key of its text.
    const std::pair<const char*, const char*> items[] = {
        {"actionPreferences", "MenuPreferences"},
        {"actionInstallDriver", "MenuInstallDriver"},
        {"actionHelpHowToGetUID", "MenuHelpHowToGetUID"},
        {"actionQuit", "MenuQuit"},
    };
    for (const auto& [name, key] : items) {
        QAction* action = menuAction(window, name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), L(key));
        EXPECT_TRUE(action->isEnabled()) << name;
        EXPECT_FALSE(action->shortcut().isEmpty()) << name;
    }

    menuAction(window, "actionHelpHowToGetUID")->trigger();
    ASSERT_NE(delegate->viewController()->showHelpWindow(), nullptr);
    EXPECT_TRUE(delegate->viewController()->showHelpWindow()->isVisible());

    menuAction(window, "actionPreferences")->trigger();
    bool shown = false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // className() includes the namespace of a class, so only the end of the name is compared.
        shown = shown || (top->isVisible() &&
                          QString(top->metaObject()->className()).endsWith("SettingWindow"));
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(AppFrameTest, TheInstallMenuItemLeadsDownTheInstallRoadToFinish) {
    velquin::doubles::PrintServiceDouble service;
    // The preferences are written before the new delegate is made, because the one from SetUp
    // opened its window without them. The new view also needs its own local address source.
    folders_.writeUserPreferences({{"PrinterDescription", "Floor 3"}});
    delegate = std::make_unique<AppDelegate>(recordingCalls());
    delegate->applicationWillFinishLaunching();
    delegate->openInitialWindow();
    ViewController& view = *delegate->viewController();
    view.setLocalAddressSource([] { return std::optional<std::string>("192.0.2.10"); });
    // The menu item and the window's Install button are the same way onto the road.
    ASSERT_TRUE(view.btnInstall()->isVisible());

    // With a blank print user ID the item stops at its alert and keeps the window.
    menuAction(*delegate->mainWindow(), "actionInstallDriver")->trigger();
    // The list of alerts is not cleared afterwards, so the count of 1 further down means that the
    // second attempt raised none.
    ASSERT_EQ(alerts().shown().size(), 1u);
    EXPECT_EQ(alerts().shown()[0].informativeText, L("WarnningInforUIDPort"));
    EXPECT_TRUE(delegate->mainWindow()->isVisible());

    // The click goes 8 pixels from the left edge at half height, onto the box itself; the middle
    // of a wide check box can lie beyond its label, where clicks do nothing.
    QTest::mouseClick(view.btnChkHttps(), Qt::LeftButton, {},
                      QPoint(8, view.btnChkHttps()->height() / 2));
    QTest::keyClicks(view.txtServerName(), "127.0.0.1");
    // Selecting everything makes the typed port replace the text in the field instead of being
    // added to it.
    view.txtFldServerPort()->selectAll();
    QTest::keyClicks(view.txtFldServerPort(), QString::number(service.port()));
    QTest::keyClicks(view.txtPrintUserID(), "123456");
    delegate->mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(delegate->mainWindow()));
    QTest::keyClick(delegate->mainWindow(), Qt::Key_I, Qt::ControlModifier);

    EXPECT_EQ(alerts().shown().size(), 1u);
    EXPECT_FALSE(delegate->mainWindow()->isVisible());
    ViewController2* install = view.installView();
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->PrinterName(), "Floor 3");
    // qWaitFor keeps processing events while it waits, so the install can go on; it gives up after
    // 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return install->buttonFinish()->isEnabled(); }, 10000));
    testsupport::saveScreenshot(*install, "install-view-after-setup-en");

    EXPECT_EQ(runLoop([&] { QTest::mouseClick(install->buttonFinish(), Qt::LeftButton); }), 0);
    // This test never calls startLibcurl itself, so the one cleanup also shows that a request on
    // the install road started the library.
    EXPECT_EQ(cleanups(), 1);
}

TEST_F(AppFrameTest, MainWindowPicture) {
    folders_.writeUserPreferences({{"PrinterDescription", "Korvane Floor 3"},
                                   {"ServerName", "10.20.30.40"},
                                   {"UseHttps", "1"},
                                   {"ServerPort", "443"},
                                   {"UID", "123456"}});
    // The delegate is made anew after the preferences are written, so that the picture shows these
    // values.
    delegate = std::make_unique<AppDelegate>(recordingCalls());
    delegate->openInitialWindow();
    const auto path = testsupport::saveScreenshot(*delegate->mainWindow(), "setup-window-en");
    ASSERT_TRUE(path.has_value());
    // The size limit is a rough check that a real picture was written, not an empty file.
    EXPECT_GT(std::filesystem::file_size(path->toStdString()), 1000u);
}

// The Qt alert box itself, answered by clicking one of its buttons as a user does.
class AlertBoxTest : public testsupport::WindowsTest {
  protected:
    // Shows the alert through the Qt presenter, takes its picture and clicks button `choose`.
    int showAndAnswer(const QString& message, const QString& info, const QStringList& buttons,
                      int choose, const std::string& picture, QStringList* shownButtons) {
        platform::QtAlertPresenter presenter;
        QTimer poll;
        // runModal does not return until the box is answered, so the answer has to come from a
        // timer that runs inside the box's own event loop. The timer must be started before that
        // call.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Until the box is on screen the tick does nothing, and the next one tries again 20 ms
            // later.
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            // Stopping first keeps a further tick from answering the box a second time while the
            // picture is taken.
            poll.stop();
            QAbstractButton* target = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                // Texts are added to the caller's list, which is not emptied here, so a caller
                // that compares the whole list must clear it between alerts.
                shownButtons->append(button->text());
                if (button->text() == buttons.at(choose)) {
                    target = button;
                }
            }
            testsupport::saveScreenshot(*box, QString::fromStdString(picture));
            QTest::mouseClick(target, Qt::LeftButton);
        });
        poll.start(20);
        return presenter.runModal(platform::AlertRequest{message, info, buttons, {}});
    }
};

TEST_F(AlertBoxTest, AnswersWithTheIndexOfTheClickedButtonInTheOrderAdded) {
    for (const auto& [language, suffix] :
         {std::pair{QLocale::English, "en"}, std::pair{QLocale::Chinese, "zh_CN"}}) {
        // The table is installed before any text is looked up, so the prompt and the expected
        // button texts are in the language of this round.
        platform::installStringTable(QLocale(language));
        QStringList shown;
        const QStringList prompt = {L("SaveAlertButtonSave"), L("SaveAlertButtonUnSave")};
        EXPECT_EQ(showAndAnswer(L("SaveAlertTitle"), L("SaveAlertMsg"), prompt, 1,
                                std::string("alert-save-prompt-") + suffix, &shown),
                  1);
        EXPECT_EQ(shown.size(), 2);
        // The same prompt with the other button: index 0 must come back as 0, so the result
        // follows the click and is not a fixed value.
        EXPECT_EQ(showAndAnswer(L("SaveAlertTitle"), L("SaveAlertMsg"), prompt, 0,
                                std::string("alert-save-prompt-") + suffix, &shown),
                  0);

        // By now the list holds four texts from two prompts; without clearing it the comparison
        // with the single OK button would fail.
        shown.clear();
        EXPECT_EQ(showAndAnswer(L("WarnningTitleServerPort"), L("WarnningInforServerPort"),
                                {L("AlertButtonOK")}, 0, std::string("alert-server-port-") + suffix,
                                &shown),
                  0);
        EXPECT_EQ(shown, QStringList({L("AlertButtonOK")}));
    }
}

}  // namespace
}  // namespace velquin
