#include "AppDelegate.h"

#include "ui_MainWindow.h"

#include "DiagnosisWindow.h"
#include "PreferencesEntry.h"
#include "StringTable.h"
#include "ViewController.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>

#include <curl/curl.h>
#include <openssl/ssl.h>

namespace velquin {

LibraryCalls LibraryCalls::system() {
    return LibraryCalls{
        [] { SSL_load_error_strings(); },
        [] { SSL_library_init(); },
        // No flags: libcurl initialises none of its optional parts, OpenSSL has just been.
        [] { curl_global_init(0); },
        [] { curl_global_cleanup(); },
    };
}

AppDelegate::AppDelegate(LibraryCalls calls, QObject* parent) : QObject(parent), calls_(calls) {
    // Only a window action or the menu quits the app; closing a window does not.
    QApplication::setQuitOnLastWindowClosed(false);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationWillFinishLaunching() {
    calls_.sslLoadErrorStrings();
    calls_.sslLibraryInit();
    calls_.curlGlobalInit();
}

void AppDelegate::openInitialWindow() {
    mainWindow_ = std::make_unique<QMainWindow>();
    Ui::MainWindow ui;
    ui.setupUi(mainWindow_.get());

    ui.menuFile->setTitle(platform::localizedString("MenuFile"));
    ui.menuHelp->setTitle(platform::localizedString("MenuHelp"));
    ui.actionPreferences->setText(platform::localizedString("MenuPreferences"));
    ui.actionInstallDriver->setText(platform::localizedString("MenuInstallDriver"));
    ui.actionQuit->setText(platform::localizedString("MenuQuit"));
    ui.actionHelpHowToGetUID->setText(platform::localizedString("MenuHelpHowToGetUID"));
    ui.actionDiagnose->setText(platform::localizedString("MenuDiagnose"));

    // The setup view replaces the layout's placeholder as the window's content.
    auto view = std::make_unique<ViewController>();
    viewController_ = view.get();
    mainWindow_->setCentralWidget(view.release());

    connect(ui.actionPreferences, &QAction::triggered, this, &AppDelegate::clickPreferencesMemu);
    // The setup view hides its Install button whenever it is on screen: this menu item (and
    // its shortcut) is the user's way onto the install road.
    connect(ui.actionInstallDriver, &QAction::triggered, viewController_,
            &ViewController::clickBtnInstall);
    connect(ui.actionHelpHowToGetUID, &QAction::triggered, viewController_,
            &ViewController::clickbtnHelp1);
    connect(ui.actionDiagnose, &QAction::triggered, this, [] { openDiagnosisWindow(); });
    connect(ui.actionQuit, &QAction::triggered, this, &AppDelegate::clickQuitMenu);

    mainWindow_->adjustSize();
    platform::centerWindow(*mainWindow_);
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void AppDelegate::applicationDidFinishLaunching() {}

void AppDelegate::applicationWillTerminate() {
    if (terminated_) {
        return;
    }
    terminated_ = true;
    calls_.curlGlobalCleanup();
}

void AppDelegate::clickPreferencesMemu() {
    openPreferencesWindow();
}

void AppDelegate::clickQuitMenu() {
    QCoreApplication::quit();
}

int applicationMain(int argc, char** argv) {
    // The QR sign-in window's web engine, loaded later, shares the application's graphics
    // context, which must be set up before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velquin"));
    platform::installStringTable();

    AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    delegate.openInitialWindow();
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}

}  // namespace velquin
