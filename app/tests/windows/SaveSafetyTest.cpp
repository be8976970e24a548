// Nothing the user typed or stored is lost, and no failure looks like success: both settings
// windows saving over a file the other one wrote, the copy step failing for every reason it
// can, a server that never answers with the user pressing Cancel, damaged settings files at
// start, and the QR sign-in process ending badly. Real widgets (offscreen), the real copy
// script through the unelevated prompt, the print-service double on the loopback.
#include "PrintServiceDouble.h"

#include "BusyWork.h"
#include "PreferenceStore.h"
#include "QRCodeSignInProcess.h"
#include "SettingWindow.h"
#include "SettingsFile.h"
#include "StringTable.h"
#include "ViewController.h"
#include "WindowsTestSupport.h"
#include "ui_SettingWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpontaneKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace velquin {
namespace {

namespace fs = std::filesystem;
using testsupport::readPropertyList;
using velquin::doubles::Answer;
using velquin::doubles::PrintServiceDouble;
using Prompt = platform::UnelevatedAdminPrompt::Answer;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Expected texts are looked up by key, so a check compares with whatever language table is
// installed at that moment. The Chinese test below relies on this and installs its table before
// the first lookup.
QString L(const char* key) {
    return platform::localizedString(key);
}

// The file's sha256 (first 12 hex digits, as the figures print it), or "absent".
std::string digest(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // A path that cannot be opened gives a fixed word instead of failing the test. Two digests of
    // a file that exists neither before nor after compare equal, and one that appears or vanishes
    // in between compares unequal.
    if (!file.open(QIODevice::ReadOnly)) {
        return "absent";
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
        .toHex()
        .left(12)
        .toStdString();
}

// Gives the number of entries for the printed figures: "19 keys" for the list storedByBoth()
// returns, "(none)" when the property list cannot be read. A readable but empty dictionary is "0
// keys", so the two states stay apart.
std::string keysOf(const std::string& path) {
    const auto file = readPropertyList(path);
    if (!file.readable) {
        return "(none)";
    }
    std::string keys;
    for (const auto& [key, value] : file.entries) {
        keys += (keys.empty() ? "" : ",") + key;
    }
    return std::to_string(file.entries.size()) + " keys";
}

void retype(QLineEdit* field, const QString& text) {
    // The first typed character replaces the selection. With an empty text no key is sent and the
    // old content stays, so this cannot clear a field.
    field->selectAll();
    QTest::keyClicks(field, text);
}

// The busy overlay's Cancel button over `form`, when work runs.
QPushButton* busyCancel(QWidget& form) {
    // Null when no such button exists, which is how pressCancelAfter() learns that there is
    // nothing to cancel at that moment.
    return form.findChild<QPushButton*>(QString::fromLatin1(form::kBusyCancelName));
}

// Common ground for the tests of both windows: one print-service double, a file holding both
// windows' keys, and helpers that open and fill the forms. The two windows report a finished save
// differently: the setup view raises quitRequests, the preferences window hides itself.
class SaveSafetyTest : public testsupport::WindowsTest {
  protected:
    // A sign-in the double accepts, naming itself as the distributed server.
    void acceptSignIn() {
        const std::string port = std::to_string(service_.port());
        // The answer names the double's own host and port, the same ones fillSetupForm() types, so
        // the address that comes back from the sign-in agrees with the form.
        service_.setAnswer("/Share/UserLogin",
                           Answer(200, R"({"code":200,"msg":"success","data":{"ServerIP":")" +
                                           service_.host() + R"(","Port":")" + port + R"("}})"));
        service_.setAnswer("/bantorUserLogin", Answer(200, R"({"code":200,"msg":"success"})"));
    }
    void fillSetupForm(ViewController& view) {
        // The box goes first and the port after it: switching HTTPS off makes the setup view put
        // 80 in the port field, which would overwrite a port typed earlier. A box that is already
        // clear is left alone, since a click would tick it.
        if (view.btnChkHttps()->isChecked()) {
            QTest::mouseClick(view.btnChkHttps(), Qt::LeftButton, {},
                              QPoint(8, view.btnChkHttps()->height() / 2));
        }
        retype(view.txtServerName(), QString::fromStdString(service_.host()));
        retype(view.txtFldServerPort(), QString::number(service_.port()));
        retype(view.txtPrintUserID(), QStringLiteral("20240601"));
    }
    std::unique_ptr<SettingWindow> openPreferences() {
        auto window = std::make_unique<SettingWindow>();
        // The stored file must be written before this call, because the fields show its values
        // once the window is loaded. The caller owns the window.
        window->windowDidLoad();
        window->show();
        return window;
    }
    // What only the preferences window writes, and the sign-in only the setup view writes.
    Entries storedByBoth() const {
        // The same server is stored in two forms, ServerName as one string and ServerIP1 to
        // ServerIP4 as octets. LastIP has six spaces after the nine characters of its address, so
        // a save that trims it fails the exact comparison in the first test.
        return {{"PrinterDescription", "Floor 3"},
                {"ServerName", service_.host()},
                {"UID", "20240601"},
                {"LastIP", "127.0.0.1      "},
                {"LastIPPort", "8080 "},
                {"CorpName", "Tamsk"},
                {"ServerIP1", "127"},
                {"ServerIP2", "0"},
                {"ServerIP3", "0"},
                {"ServerIP4", "1"},
                {"ServerPort", std::to_string(service_.port())},
                {"UseHttps", "0"},
                {"UseLocalServer", "1"},
                {"LocalServerIP1", "127"},
                {"LocalServerIP2", "0"},
                {"LocalServerIP3", "0"},
                {"LocalServerIP4", "7"},
                {"LocalServerPort", "8000"},
                {"DingUID", "ding-1"}};
    }

    // GoogleTest builds a new fixture for each test, so no answers or requests are left over from
    // another one. As a member it also outlives the windows, which are locals of the test bodies.
    PrintServiceDouble service_;
};

void figure(const char* road, const char* name, const std::string& before,
            const std::string& digestBefore, const std::string& after,
            const std::string& digestAfter, const QString& alert, bool open) {
    // This prints and checks nothing. The c_str() pointers come from temporaries that live until
    // the statement ends, so the conversions must stay inside the call. The alert is cut to 90
    // characters to keep the line readable.
    std::printf(
        "[ figures ] %s | %s | before %s sha256 %s | after %s sha256 %s | alert \"%s\" | "
        "window %s\n",
        road, name, before.c_str(), digestBefore.c_str(), after.c_str(), digestAfter.c_str(),
        alert.left(90).toStdString().c_str(), open ? "open" : "closed");
}

// ---- Both writers keep each other's keys ---------------------------------------------------

TEST_F(SaveSafetyTest, EachWindowsSaveKeepsWhatTheOtherStoredAndBothShowTheSameServer) {
    acceptSignIn();
    folders_.writeUserPreferences(storedByBoth());
    const std::string user = folders_.userPreferencePath();

    // The preferences window: a new corporate name and server address; the sign-in stays.
    {
        // Taken before the window opens, since the click on OK replaces the stored content.
        const std::string before = digest(user);
        auto window = openPreferences();
        retype(window->ui().txtFldCorpName, QStringLiteral("Tamsk East"));
        retype(window->ui().txtFldServerIP4, QStringLiteral("1"));
        QTest::mouseClick(window->ui().btnOK, Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(alerts().shown().empty());
        const auto saved = readPropertyList(user);
        for (const char* key : {"PrinterDescription", "UID", "LastIP", "LastIPPort"}) {
            EXPECT_EQ(saved.value(key), readPropertyList(user).value(key)) << key;
        }
        EXPECT_EQ(saved.value("UID"), "20240601");
        EXPECT_EQ(saved.value("LastIP"), "127.0.0.1      ");
        EXPECT_EQ(saved.value("CorpName"), "Tamsk East");
        EXPECT_EQ(saved.value("ServerName"), "127.0.0.1");
        figure("preferences OK", "over the setup view's save", "19 keys", before, keysOf(user),
               digest(user), {}, window->isVisible());
    }
    // The setup view opens with the sign-in; its save keeps the preferences window's keys.
    {
        const std::string before = digest(user);
        // The view is created after the preferences window has saved, so it has to read that
        // window's result from disk. Nothing is typed here: the save works from the loaded values
        // alone.
        auto view = openView();
        EXPECT_EQ(view->txtPrintUserID()->text(), "20240601");
        EXPECT_EQ(view->txtServerName()->text(), "127.0.0.1");
        QTest::mouseClick(view->buttonOkay(), Qt::LeftButton);
        EXPECT_EQ(quitRequests, 1);
        const auto saved = readPropertyList(user);
        EXPECT_EQ(saved.value("CorpName"), "Tamsk East");
        EXPECT_EQ(saved.value("DingUID"), "ding-1");
        EXPECT_EQ(saved.value("LocalServerIP4"), "7");
        EXPECT_EQ(saved.value("UseLocalServer"), "1");
        EXPECT_EQ(saved.value("ServerIP1"), "127");
        figure("setup Save", "over the preferences window's save", keysOf(user), before,
               keysOf(user), digest(user), {}, false);
    }
    // And the preferences window shows the server the setup view saved.
    auto window = openPreferences();
    // The first and last octets are joined, which gives "127" + "." + "1" = "127.1" for 127.0.0.1.
    // The two in the middle are not looked at.
    EXPECT_EQ(window->ui().txtFldServerIP1->text() + "." + window->ui().txtFldServerIP4->text(),
              "127.1");
    EXPECT_EQ(window->ui().txtFldCorpName->text(), "Tamsk East");
}

// ---- A failed placement never looks like success -------------------------------------------

struct PlacementCase {
    const char* name;
    // How the administrator prompt ends. Cancel and Refuse are somebody's choice and expect no
    // alert; NoAgent is a failure nobody chose, so it does.
    Prompt prompt;
    // Makes the copy script's own work fail: the user's preferences folder is a file.
    bool blockUserFolder = false;
    // Deletes the staging folder after the user's file has been written. The failure then has a
    // message of its own, different from that of the copy step.
    bool removeStaging = false;
    const char* messageKey;  // nullptr: no alert, the window goes as after a success
    const char* reasonKey;   // the cause's text, or nullptr for the script's own reason line
};

// messageKey decides two things at once: a row that sets it expects an alert and a window that
// stays open, a row without it expects neither. The Chinese test takes the second row by its
// index, so a row inserted before that one breaks it.
const PlacementCase kPlacementCases[] = {
    {"placed", Prompt::Authorise, false, false, nullptr, nullptr},
    {"the copy script fails (user folder not a folder)", Prompt::Authorise, true, false,
     "WarnningTitleCopyFailed", nullptr},
    {"no authentication agent", Prompt::NoAgent, false, false, "WarnningTitleCopyFailed",
     "CopyReasonNoAgent"},
    {"the staging folder cannot be written", Prompt::Authorise, false, true,
     "WarnningTitleStagingWrite", nullptr},
    {"the prompt dismissed", Prompt::Cancel, false, false, nullptr, nullptr},
    {"the administrator refuses", Prompt::Refuse, false, false, nullptr, nullptr},
};

// Runs the rows against a freshly prepared home: prepare() first, then the window, then
// expectAlert(). The order matters, because the window loads the stored file when it opens and the
// alerts are counted from the clearing in prepare().
class PlacementTest : public SaveSafetyTest {
  protected:
    // Prepares the case; returns the path whose content must not change.
    std::string prepare(const PlacementCase& c) {
        // The rows share one test, so an alert left from the previous row would spoil the count of
        // exactly one.
        alerts().clear();
        adminPrompt().setAnswer(c.prompt);
        const fs::path userFolder = fs::path(folders_.userPreferencePath()).parent_path();
        // Removes whatever the previous row left under this name, be it the folder or the plain
        // file that blocked it. The staging folder is made again because one row deletes it.
        fs::remove_all(userFolder);
        fs::create_directories(fs::path(folders_.staging()));
        if (c.blockUserFolder) {
            // The parent has to exist for the stream to create the file. A plain file where the
            // folder belongs stops even root, which permission bits would not. The file itself is
            // returned as the content to watch.
            fs::create_directories(userFolder.parent_path());
            std::ofstream(userFolder) << "not a folder";
            return userFolder.string();
        }
        folders_.writeUserPreferences(storedByBoth());
        if (c.removeStaging) {
            fs::remove_all(folders_.staging());
        }
        return folders_.userPreferencePath();
    }
    void expectAlert(const PlacementCase& c) {
        if (c.messageKey == nullptr) {
            EXPECT_TRUE(alerts().shown().empty());
            return;
        }
        // A fatal failure here leaves this helper and not the calling test, which goes on with the
        // row.
        ASSERT_EQ(alerts().shown().size(), 1u);
        const auto& shown = alerts().shown().front();
        EXPECT_EQ(shown.messageText, L(c.messageKey));
        // The cause is examined for the copy message alone; the staging message is checked by its
        // title.
        if (std::string(c.messageKey) != "WarnningTitleCopyFailed") {
            return;
        }
        // Takes the fixed part ahead of the placeholder: from a text like "Not saved. %1" it is
        // "Not saved. ". What follows it in the alert is the cause that was filled in.
        const QString lead = L("WarnningInforCopyFailed").section(QStringLiteral("%1"), 0, 0);
        ASSERT_TRUE(shown.informativeText.startsWith(lead)) << shown.informativeText.toStdString();
        const QString reason = shown.informativeText.mid(lead.size());
        if (c.reasonKey != nullptr) {
            EXPECT_TRUE(reason.startsWith(L(c.reasonKey))) << reason.toStdString();
        } else {
            // The script's own reason line, as a sentence, naming the folder it could not use.
            EXPECT_TRUE(reason.startsWith(QStringLiteral("Cannot ")) &&
                        reason.contains(QString::fromStdString(folders_.home())))
                << reason.toStdString();
        }
    }
};

TEST_F(PlacementTest, TheSetupViewStaysOpenAsTypedWhenThePlacementFailedForAReasonNotChosen) {
    acceptSignIn();
    for (const PlacementCase& c : kPlacementCases) {
        SCOPED_TRACE(c.name);
        // For the blocked folder this is the plain file in its place, otherwise the stored
        // preferences. The digest is taken before the window opens, so a write during loading
        // would count as a change too.
        const std::string watched = prepare(c);
        const std::string before = digest(watched);
        const std::string keysBefore = keysOf(folders_.userPreferencePath());
        // The counter belongs to the fixture and goes on across the rows. Without the reset, the
        // quit of the first row would make the next ones look closed.
        quitRequests = 0;
        auto view = openView();
        fillSetupForm(*view);
        retype(view->txtFldServerPort(), QString::number(service_.port()));
        QTest::mouseClick(view->buttonOkay(), Qt::LeftButton);
        expectAlert(c);
        // The setup view asks to quit, so no request means that it stayed. The placed row and the
        // two prompts turned down quit; the other three rows stay open.
        const bool open = quitRequests == 0;
        EXPECT_EQ(open, c.messageKey != nullptr);
        if (open) {
            EXPECT_TRUE(view->isVisible());
            EXPECT_EQ(view->txtPrintUserID()->text(), "20240601");
            EXPECT_TRUE(view->txtPrintUserID()->isEnabled());
            EXPECT_EQ(digest(watched), before) << "the stored file changed";
        }
        figure("setup Save", c.name, keysBefore, before, keysOf(folders_.userPreferencePath()),
               digest(watched),
               alerts().shown().empty() ? QString() : alerts().shown().front().informativeText,
               open);
    }
}

TEST_F(PlacementTest,
       ThePreferencesWindowStaysOpenAsTypedWhenThePlacementFailedForAReasonNotChosen) {
    for (const PlacementCase& c : kPlacementCases) {
        SCOPED_TRACE(c.name);
        const std::string watched = prepare(c);
        const std::string before = digest(watched);
        const std::string keysBefore = keysOf(folders_.userPreferencePath());
        auto window = openPreferences();
        // Differs from the stored "Tamsk", so the check afterwards can tell the typed text from
        // one reloaded out of the file.
        retype(window->ui().txtFldCorpName, QStringLiteral("Typed Corp"));
        QTest::mouseClick(window->ui().btnOK, Qt::LeftButton);
        // The preferences window's alerts take the platform's own button.
        expectAlert(c);
        const bool open = window->isVisible();
        EXPECT_EQ(open, c.messageKey != nullptr);
        if (open) {
            EXPECT_EQ(window->ui().txtFldCorpName->text(), "Typed Corp");
            EXPECT_EQ(digest(watched), before) << "the stored file changed";
        } else if (c.prompt == Prompt::Authorise) {
            // Reached by the first row alone, as the other rows with Authorise expect an open
            // window. After a dismissed or refused prompt the window closes as well, but the typed
            // name is not looked for there.
            EXPECT_EQ(readPropertyList(folders_.userPreferencePath()).value("CorpName"),
                      "Typed Corp");
            EXPECT_EQ(readPropertyList(folders_.userPreferencePath()).value("UID"), "20240601");
        }
        figure("preferences OK", c.name, keysBefore, before, keysOf(folders_.userPreferencePath()),
               digest(watched),
               alerts().shown().empty() ? QString() : alerts().shown().front().informativeText,
               open);
    }
}

// On a Chinese desktop the copy script's reason reaches both windows' alerts in Chinese: its
// key's text, filled with the folder and the user the script named.
TEST_F(PlacementTest, UnderAChineseLocaleTheCopyScriptsReasonIsShownInChinese) {
    // Has to come before the expected text is built, since L() reads the installed table. The
    // returned name shows that the Chinese table was taken and not another one.
    ASSERT_EQ(platform::installStringTable(QLocale(QLocale::Chinese)), QStringLiteral("zh_CN"));
    const PlacementCase& failing = kPlacementCases[1];
    ASSERT_TRUE(failing.blockUserFolder);
    const QString folder =
        QString::fromStdString(fs::path(folders_.userPreferencePath()).parent_path().string());
    // The placeholders are filled with what the script names: %1 with the path of the blocked
    // folder, %2 with the numeric ID of the user running the test, for example 0 for root.
    const QString expected = L("CopyReasonWriteUser")
                                 .replace(QStringLiteral("%1"), folder)
                                 .replace(QStringLiteral("%2"), QString::number(::geteuid()));
    // Fails if nothing was filled in. The search further down would then pass without showing that
    // the folder and the user reached the alert.
    ASSERT_NE(expected, L("CopyReasonWriteUser"));
    acceptSignIn();
    for (const char* window : {"setup view", "preferences window"}) {
        SCOPED_TRACE(window);
        prepare(failing);
        quitRequests = 0;
        // Takes over the window from either branch, because the locals there end with the branch
        // and the visibility check comes after it.
        std::unique_ptr<QWidget> shown;
        if (std::string(window) == "setup view") {
            auto view = openView();
            fillSetupForm(*view);
            retype(view->txtFldServerPort(), QString::number(service_.port()));
            QTest::mouseClick(view->buttonOkay(), Qt::LeftButton);
            shown = std::move(view);
        } else {
            auto preferences = openPreferences();
            retype(preferences->ui().txtFldCorpName, QStringLiteral("Typed Corp"));
            QTest::mouseClick(preferences->ui().btnOK, Qt::LeftButton);
            shown = std::move(preferences);
        }
        ASSERT_EQ(alerts().shown().size(), 1u);
        const QString text = alerts().shown().front().informativeText;
        EXPECT_TRUE(text.contains(expected)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("cannot write"), Qt::CaseInsensitive))
            << text.toStdString();
        EXPECT_TRUE(shown->isVisible());
    }
    // The table is installed through a free function and does not go away with the fixture, so the
    // test puts English back for those that follow in the same process.
    platform::installStringTable(QLocale(QLocale::English));
}

// ---- The window never freezes ---------------------------------------------------------------

// Presses the busy Cancel after `after`; records when, and the longest the event loop went
// without running a timer while the work ran.
struct CancelProbe {
    // Empty until the Cancel button has been found and clicked. Once set, it also ends the
    // measuring of gaps.
    std::optional<std::chrono::steady_clock::time_point> pressed;
    // The starting 0 would meet the limit by itself. indicatorShown is set in the same branch, so
    // its check shows that at least one tick fell into the busy time.
    double longestGapMs = 0;
    bool formDisabled = false;
    bool indicatorShown = false;
};

// Arms two timers and returns at once. They fire inside the event loop that keeps running while
// the request is waited for, so this must be called before the blocking call. The form, field,
// probe and ticker are held by reference or pointer and must live until the timers are done.
void pressCancelAfter(QWidget& form, QLineEdit* field, std::chrono::milliseconds after,
                      CancelProbe& probe, QTimer& ticker) {
    // Shared, because the lambda runs after this function's locals are gone. Starting the clock
    // here makes the first gap include the time before the event loop gets its first turn.
    auto last =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    QObject::connect(&ticker, &QTimer::timeout, &form, [&probe, last, &form, field] {
        const auto now = std::chrono::steady_clock::now();
        if (!probe.pressed && form::isBusy(form)) {
            probe.longestGapMs = std::max(
                probe.longestGapMs, std::chrono::duration<double, std::milli>(now - *last).count());
            probe.formDisabled = !field->isEnabled();
            const auto* indicator =
                form.findChild<QProgressBar*>(QString::fromLatin1(form::kBusyIndicatorName));
            probe.indicatorShown = indicator != nullptr && indicator->isVisible();
        }
        *last = now;
    });
    // A free event loop gives gaps of about 20 ms. A stall of 300 ms shows up as one gap of at
    // least 300 and breaks the test's limit of 250.
    ticker.start(20);
    QTimer::singleShot(after, &form, [&form, &probe] {
        if (QPushButton* cancel = busyCancel(form)) {
            // Stamped before the click, so the time the click handler itself takes counts towards
            // the window's answer.
            probe.pressed = std::chrono::steady_clock::now();
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
}

// Both windows go through the same steps: start a request the server sits on, cancel it from
// inside the running call, then check how soon the call returned, that the form is as before, and
// that the connection itself was dropped.
TEST_F(SaveSafetyTest, CancelAtOneSecondEndsASilentServersRequestAndTheWindowAnswersAtOnce) {
    Answer silent(200, R"({"code":200,"msg":"success"})");
    // Eight seconds stand against a Cancel after one. A request seen to end within the three
    // seconds allowed below, so at about four at the latest, cannot have ended by being answered.
    silent.delay = std::chrono::seconds(8);
    service_.setAnswer("/Share/UserLogin", silent);
    service_.setAnswer("/GetCorpInfoByDriver", silent);
    folders_.writeUserPreferences(storedByBoth());
    const std::string before = digest(folders_.userPreferencePath());

    struct Road {
        const char* name;
        std::function<QWidget*()> open;
        std::function<QLineEdit*(QWidget&)> field;
        std::function<void(QWidget&)> press;
        const char* path;
    };
    // Declared outside the lambdas, which hand back a bare pointer: the windows must still exist
    // when the checks run after open() has returned.
    std::unique_ptr<ViewController> view;
    std::unique_ptr<SettingWindow> window;
    const Road roads[] = {
        {"setup Save",
         [&] {
             view = openView();
             fillSetupForm(*view);
             return static_cast<QWidget*>(view.get());
         },
         [](QWidget& w) { return static_cast<ViewController&>(w).txtPrintUserID(); },
         [](QWidget& w) { static_cast<ViewController&>(w).clickOKButton(); }, "/Share/UserLogin"},
        {"preferences server test",
         [&] {
             window = openPreferences();
             return static_cast<QWidget*>(window.get());
         },
         [](QWidget& w) { return static_cast<SettingWindow&>(w).ui().txtFldCorpName; },
         [](QWidget& w) { static_cast<SettingWindow&>(w).testServerConnection(); },
         "/GetCorpInfoByDriver"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        alerts().clear();
        QWidget* form = road.open();
        QLineEdit* field = road.field(*form);
        // Read after open(), which for the setup view has already typed into the form, so this is
        // the text that must survive the cancelled request.
        const QString typed = field->text();
        CancelProbe probe;
        QTimer ticker;
        pressCancelAfter(*form, field, std::chrono::milliseconds(1000), probe, ticker);
        const auto started = std::chrono::steady_clock::now();
        road.press(*form);
        const auto returned = std::chrono::steady_clock::now();
        ticker.stop();

        ASSERT_TRUE(probe.pressed.has_value()) << "no Cancel button while the request ran";
        const double answeredMs =
            std::chrono::duration<double, std::milli>(returned - *probe.pressed).count();
        std::printf(
            "[ figures ] %s: Cancel pressed %.0f ms after the click, the window answered "
            "%.1f ms later; longest event-loop gap while busy %.1f ms\n",
            road.name, std::chrono::duration<double, std::milli>(*probe.pressed - started).count(),
            answeredMs, probe.longestGapMs);
        EXPECT_LT(answeredMs, 100.0);
        // Painted and answering throughout: far from the seconds after which a desktop offers
        // to end an app that does not answer.
        EXPECT_LT(probe.longestGapMs, 250.0);
        EXPECT_TRUE(probe.formDisabled);
        EXPECT_TRUE(probe.indicatorShown);
        // No alert: the user ended it. The form is as typed and usable again.
        EXPECT_TRUE(alerts().shown().empty());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(quitRequests, 0);
        EXPECT_EQ(field->text(), typed);
        EXPECT_TRUE(field->isEnabled());
        EXPECT_FALSE(form::isBusy(*form));
        EXPECT_EQ(digest(folders_.userPreferencePath()), before);
        // The request itself ended, long before the server would have answered.
        ASSERT_TRUE(service_.waitUntilAllEnded(std::chrono::milliseconds(3000)));
        const auto requests = service_.requestsTo(road.path);
        ASSERT_EQ(requests.size(), 1u);
        ASSERT_TRUE(requests[0].ended.has_value());
        EXPECT_TRUE(requests[0].clientLeft);
        const double endedMs =
            std::chrono::duration<double, std::milli>(*requests[0].ended - *probe.pressed).count();
        std::printf("[ figures ] %s: the request ended %.1f ms after Cancel\n", road.name, endedMs);
        EXPECT_LT(endedMs, 1000.0);
        // Lets the next window's wait and count look at its own request alone.
        service_.clearRequests();
    }
}

// Runs half a second of work over a bare widget and sends it a close event after 100 ms. With a
// cancel text the wait ends there and runWhileBusy() returns false; with an empty one the work
// runs to its end and it returns true. In both cases the window refuses to close and is usable
// afterwards.
TEST(BusyWork, TheTitleBarsCloseEndsAWaitThatCanBeEndedAndNeverOneThatCannot) {
    const struct {
        const char* name;
        QString cancel;
        bool completed;
    } cases[] = {
        {"a request (Cancel shown)", QStringLiteral("Cancel"), false},
        {"the copy step (no Cancel)", QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* field = new QLineEdit(&window);
        window.show();
        // Starts as true so that a timer that never ran fails the check instead of passing it.
        bool closeAccepted = true;
        QTimer::singleShot(100, &window, [&] {
            QCloseEvent close;
            // A close from the title bar arrives as a spontaneous event, one made in code does
            // not. The flag is set by hand, and the event goes straight to notify() because
            // sendEvent() would clear the flag again.
            QSpontaneKeyEvent::setSpontaneous(&close);
            QApplication::instance()->notify(&window, &close);
            closeAccepted = close.isAccepted();
            form::cancelBusy(window);  // as the window's own Cancel would
        });
        const auto started = std::chrono::steady_clock::now();
        const bool completed = form::runWhileBusy(
            window, {QStringLiteral("Working"), c.cancel}, [](std::stop_token stop) {
                // 50 steps of 10 ms make 500 ms, with the stop token looked at between steps, so a
                // stop takes effect within about one step. The sleep must not hold up the event
                // loop, where the timer above has to fire meanwhile.
                for (int i = 0; i < 50 && !stop.stop_requested(); ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            });
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        EXPECT_EQ(completed, c.completed);
        EXPECT_FALSE(closeAccepted) << "the window closed over running work";
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(field->isEnabled());
        EXPECT_FALSE(form::isBusy(window));
        // Ended at the close (100 ms), or waited for to its end (500 ms).
        EXPECT_GE(ms, c.completed ? 450.0 : 90.0);
        // The upper bounds leave room for a slow machine, yet 400 stays below the 500 ms of work,
        // so a close that failed to end the wait is still caught.
        EXPECT_LT(ms, c.completed ? 2000.0 : 400.0);
    }
}

// ---- A settings file that cannot be read is named and kept ---------------------------------

TEST_F(SaveSafetyTest, AnUnreadableFileIsNamedAtStartAndMovedAsideBeforeASaveReplacesIt) {
    acceptSignIn();
    std::string nested = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 200000; ++i) {
        nested += "<array>";
    }
    std::string deepWithinSize = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // 8,000 times the 7 bytes of the tag make 56,000, and with the 42 bytes of the opening 56,042,
    // under the 65,536 of 64 KiB. The size limit lets this through, so the depth limit has to
    // refuse it.
    for (int i = 0; i < 8000; ++i) {
        deepWithinSize += "<array>";
    }
    const struct {
        const char* name;
        std::string content;
        std::uintmax_t sparseSize;  // grown to this size with holes (huge files)
        // A part of the alert's wording, matched anywhere in the text.
        const char* reason;
    } cases[] = {
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>UID</key><str", 0,
         "not a property list"},
        {"garbage", "\x01\x02garbage\xff", 0, "not a property list"},
        {"empty", "", 0, "empty"},
        {"an array", "<plist version=\"1.0\"><array><string>x</string></array></plist>", 0,
         "not a property list with a dictionary"},
        {"50 MB", "<plist version=\"1.0\"><dict/></plist>", 50u * 1024 * 1024,
         "larger than 64 KiB"},
        {"nested 200 000 deep (3 MB)", nested, 0, "larger than 64 KiB"},
        {"nested 8 000 deep within 64 KiB", deepWithinSize, 0, "nested more than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts().clear();
        quitRequests = 0;
        const fs::path user = folders_.userPreferencePath();
        // Also clears the file put aside in the previous case, or the count of exactly one kept
        // file would be wrong from the second case on.
        fs::remove_all(user.parent_path());
        fs::create_directories(user.parent_path());
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before it is grown or digested.
        std::ofstream(user, std::ios::binary) << c.content;
        if (c.sparseSize != 0) {
            fs::resize_file(user, c.sparseSize);
        }
        const std::string before = digest(user.string());

        auto view = openView();
        QTest::qWait(50);  // the alert comes once the window is on screen
        ASSERT_EQ(alerts().shown().size(), 1u);
        EXPECT_EQ(alerts().shown()[0].messageText, L("WarnningTitleUnreadableFile"));
        const QString told = alerts().shown()[0].informativeText;
        EXPECT_TRUE(told.contains(QString::fromStdString(user.string()))) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromLatin1(c.reason))) << told.toStdString();
        // The form shows the defaults.
        EXPECT_EQ(view->txtPrintUserID()->text(), "");

        // Cleared so that the empty list after the save speaks for the save and not for the alert
        // at the start.
        alerts().clear();
        fillSetupForm(*view);
        QTest::mouseClick(view->buttonOkay(), Qt::LeftButton);
        EXPECT_EQ(quitRequests, 1);
        EXPECT_TRUE(alerts().shown().empty());
        // The new settings are in place and the unreadable file is kept beside them, whole.
        EXPECT_EQ(readPropertyList(user.string()).value("UID"), "20240601");
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(user.parent_path())) {
            // rfind(prefix, 0) == 0 means "starts with". The new settings file lacks the suffix
            // and is not counted, while a kept file may have more after it.
            if (entry.path().filename().string().rfind(
                    user.filename().string() + PreferenceStore::unreadableSuffix(), 0) == 0) {
                aside.push_back(entry.path());
            }
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(digest(aside[0].string()), before);
        std::printf(
            "[ figures ] start with %s: alert names it (%s); after Save: placed %s, kept "
            "as %s sha256 %s (before %s)\n",
            c.name, c.reason, keysOf(user.string()).c_str(), aside[0].filename().c_str(),
            digest(aside[0].string()).c_str(), before.c_str());
    }
}

// ---- The QR sign-in process's end is always told --------------------------------------------

TEST_F(SaveSafetyTest, TheQRSignInProcessEndingBadlyIsToldAndClosingNeverWaitsForIt) {
    testsupport::ScopedEnvironment sandbox("QTWEBENGINE_DISABLE_SANDBOX", "1");
    folders_.writeUserPreferences(storedByBoth());
    // The scripts first read their standard input to its end with cat and then end each in its own
    // way. Status 0 without output is the one ending that counts as the user's own and brings no
    // alert.
    const struct {
        const char* name;
        const char* script;
        bool alert;
    } cases[] = {
        {"crashes", "cat >/dev/null; kill -SEGV $$", true},
        {"prints garbage", "cat >/dev/null; echo 'not json at all'", true},
        {"prints a 100 MB line", "cat >/dev/null; head -c 100000000 /dev/zero | tr '\\0' x", true},
        {"exits with an unknown status", "cat >/dev/null; exit 3", true},
        {"closed by the user (no output)", "cat >/dev/null; exit 0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts().clear();
        auto window = openPreferences();
        const QString dingUID = window->ui().txtFldDingUID->text();
        // Has to come before the click on the scan button, which starts the program.
        window->setQRCodeSignInProgram(QStringLiteral("/bin/sh"),
                                       {QStringLiteral("-c"), QString::fromLatin1(c.script)});
        window->clickScanQRCodeButton();
        QElapsedTimer waited;
        waited.start();
        // qWait() runs the event loop, which is needed for the process's output and end to be
        // noticed. The limit of 20 s turns a process that never ends into a failure instead of a
        // hang.
        while (window->qrCodeSignIn() != nullptr && waited.elapsed() < 20000) {
            QTest::qWait(20);
        }
        ASSERT_EQ(window->qrCodeSignIn(), nullptr) << "the sign-in process did not end";
        QTest::qWait(20);
        EXPECT_EQ(alerts().shown().size(), c.alert ? 1u : 0u);
        // Guards the index below, since a failed EXPECT on the count does not stop the test.
        if (c.alert && !alerts().shown().empty()) {
            EXPECT_EQ(alerts().shown()[0].messageText, L("PrefsAlertQRCodeFailedTitle"));
            EXPECT_EQ(alerts().shown()[0].informativeText, L("PrefsAlertQRCodeFailed"));
        }
        EXPECT_EQ(window->ui().txtFldDingUID->text(), dingUID);
        std::printf("[ figures ] QR sign-in process %s: alert %s after %lld ms\n", c.name,
                    alerts().shown().empty() ? "none" : "shown",
                    static_cast<long long>(waited.elapsed()));
    }

    // A sign-in process that ignores SIGTERM: closing the window does not wait for it.
    auto window = openPreferences();
    // A signal the shell ignores stays ignored in the programs it starts, so cat and sleep do not
    // react to SIGTERM either. The 30 s of sleep outlast the 10 s allowed below, so the process
    // cannot be gone by having finished.
    window->setQRCodeSignInProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("trap '' TERM; cat >/dev/null; sleep 30")});
    window->clickScanQRCodeButton();
    ASSERT_NE(window->qrCodeSignIn(), nullptr);
    // Read while the window still exists; afterwards the number is the one way left to look for
    // the process.
    const qint64 pid = window->qrCodeSignIn()->processId();
    // Gives the shell time to set its trap. Closed sooner, it might still end at SIGTERM and the
    // case would show nothing.
    QTest::qWait(100);
    QElapsedTimer closing;
    closing.start();
    // The destruction is timed together with the close, since a wait for the process could hide in
    // either.
    window->close();
    window.reset();
    const qint64 closeMs = closing.elapsed();
    std::printf("[ figures ] closing Preferences over a hung sign-in process took %lld ms\n",
                static_cast<long long>(closeMs));
    EXPECT_LT(closeMs, 100);
    // It is ended in the background all the same.
    QElapsedTimer gone;
    gone.start();
    // The /proc entry stays until the ended process has been reaped, so its absence shows both.
    // The event loop keeps running meanwhile.
    while (fs::exists("/proc/" + std::to_string(pid)) && gone.elapsed() < 10000) {
        QTest::qWait(50);
    }
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
    QRCodeSignInProcess::endRemaining();
}

}  // namespace
}  // namespace velquin
