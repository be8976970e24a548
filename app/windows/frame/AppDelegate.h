// AppDelegate: the app's start and end. It sets how OpenSSL and libcurl start, which happens at
// the first request, not before the first window; opens the initial window (the setup view with
// the application menu); and when the app quits, whichever way it quits, releases libcurl
// exactly once if it was started, after every transfer and every window's worker has ended.
#pragma once

#include "CommandLineMain.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <memory>

class QMainWindow;

namespace velquin {

class ViewController;

// The library calls of start-up and shut-down, replaceable so that tests can observe them.
struct LibraryCalls {
    void (*sslLoadErrorStrings)();
    void (*sslLibraryInit)();
    void (*curlGlobalInit)();
    void (*curlGlobalCleanup)();

    // OpenSSL's and libcurl's own functions.
    static LibraryCalls system();

    // The start-up above and the release, as libcurl's lifecycle (startLibcurl).
    void useForLibcurl() const;
};

class AppDelegate : public QObject {
    Q_OBJECT

  public:
    // Needs the application object; hears its aboutToQuit, the one signal every way of quitting
    // passes through.
    explicit AppDelegate(LibraryCalls calls = LibraryCalls::system(), QObject* parent = nullptr);
    ~AppDelegate() override;

    // Makes the start-up of the first request (startLibcurl) run, in this order: OpenSSL error
    // strings, OpenSSL library, libcurl (no flags). Loads neither library.
    void applicationWillFinishLaunching();
    // Opens the initial window: the setup view under the application menu.
    void openInitialWindow();
    void applicationDidFinishLaunching();
    // The quit: ends every running transfer and refuses new ones, closes the windows that
    // have workers (they end and join them), waits until no transfer is left, then releases
    // libcurl if a request started it. Runs once however often it is called.
    void applicationWillTerminate();

    // The initial window and its setup view (after openInitialWindow()).
    QMainWindow* mainWindow() const { return mainWindow_.get(); }
    ViewController* viewController() const { return viewController_; }

  public slots:
    // The menu's Preferences item: opens the preferences window.
    void clickPreferencesMemu();
    // The menu's Quit item.
    void clickQuitMenu();
    // Help › About: the version, what the app is for and where its settings live.
    void clickAboutMenu();
    // The About window while it is open.
    QMessageBox* aboutWindow() const { return aboutWindow_; }

  private:
    LibraryCalls calls_;
    bool terminated_ = false;
    std::unique_ptr<QMainWindow> mainWindow_;
    ViewController* viewController_ = nullptr;  // owned by mainWindow_
    QPointer<QMessageBox> aboutWindow_;         // owned by mainWindow_ while open
};

// The platform's application main routine: builds the application object from the command
// line, runs the launch sequence and the event loop, and returns the loop's exit code.
int applicationMain(int argc, char** argv, AppRole role);

}  // namespace velquin
