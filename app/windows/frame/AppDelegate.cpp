#include "AppDelegate.h"

#include "ui_MainWindow.h"

#include "DesktopIdentity.h"
#include "DiagnosisWindow.h"
#include "HttpClient.h"
#include "LibcurlStart.h"
#include "Locations.h"
#include "PreferencesEntry.h"
#include "SingleInstance.h"
#include "StringTable.h"
#include "SystemLog.h"
#include "ViewController.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QMenu>
#include <QMessageBox>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <chrono>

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

void LibraryCalls::useForLibcurl() const {
    setLibcurlLifecycle({[calls = *this] {
                             calls.sslLoadErrorStrings();
                             calls.sslLibraryInit();
                             calls.curlGlobalInit();
                         },
                         [calls = *this] { calls.curlGlobalCleanup(); }});
}

AppDelegate::AppDelegate(LibraryCalls calls, QObject* parent) : QObject(parent), calls_(calls) {
    // Only a window action or the menu quits the app; closing a window does not.
    QApplication::setQuitOnLastWindowClosed(false);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

AppDelegate::~AppDelegate() = default;

namespace {

// How long the quit waits for the transfers it has ended to leave libcurl. They end within
// milliseconds; the limit only keeps a fault from hanging the quit.
constexpr std::chrono::milliseconds kTransferEndLimit{2000};

}  // namespace

void AppDelegate::applicationWillFinishLaunching() {
    // Nothing is loaded for the first window: the first request starts OpenSSL and libcurl.
    calls_.useForLibcurl();
    HttpClient::openTransfers();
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
    ui.actionAbout->setText(platform::localizedString("MenuAbout"));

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
    connect(ui.actionAbout, &QAction::triggered, this, &AppDelegate::clickAboutMenu);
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
    // Every transfer still running ends now, on whatever thread, and none starts from here on.
    HttpClient::closeTransfers();
    // Windows with workers end and join them as they close: the QR sign-in window goes with
    // the preferences window.
    closePreferencesWindow();
    // libcurl's global clean-up must not run under a transfer.
    if (!HttpClient::waitForTransfers(kTransferEndLimit)) {
        platform::systemLog("[ERROR] A transfer did not end at quit; libcurl is not released.");
        return;
    }
    releaseLibcurl();
}

void AppDelegate::clickPreferencesMemu() {
    openPreferencesWindow(mainWindow_.get());
}

void AppDelegate::clickAboutMenu() {
    if (aboutWindow_ != nullptr) {
        aboutWindow_->raise();
        aboutWindow_->activateWindow();
        return;
    }
    const auto L = [](const char* key) { return platform::localizedString(key); };
    const platform::PreferenceLocations places = platform::preferenceLocations();
    // A child of the main window: transient for it, and placed over it by the desktop.
    auto* about = new QMessageBox(mainWindow_.get());
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setWindowTitle(L("AboutTitle"));
    about->setIconPixmap(platform::appIcon().pixmap(64, 64));
    about->setText(QStringLiteral("Velquin ") +
                   L("AboutVersion").arg(QCoreApplication::applicationVersion()));
    about->setInformativeText(L("AboutWhat") + QStringLiteral("\n\n") +
                              L("AboutSettings")
                                  .arg(QString::fromStdString(places.userFile()),
                                       QString::fromStdString(places.systemFile())));
    about->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton* close = about->addButton(L("AboutClose"), QMessageBox::AcceptRole);
    about->setDefaultButton(close);
    about->setEscapeButton(close);
    aboutWindow_ = about;
    // Window-modal, not application-modal: nothing waits for it.
    about->open();
}

void AppDelegate::clickQuitMenu() {
    QCoreApplication::quit();
}

int applicationMain(int argc, char** argv, AppRole role) {
    // No shared graphics context here: the QR sign-in window's module sets it up when it is
    // first loaded (prepareWebEngineGraphics), so the OpenGL stack is not loaded at every start.
    QApplication app(argc, argv);
    platform::presentAsDesktopApp();
    platform::installStringTable();

    AppDelegate delegate;
    // One app per user session: a second launch brings the first one's window to the front.
    SingleInstance instance(role);
    const SingleInstance::Claim claim = instance.claim([] {
        // The windows the user has open (the install view once the setup window has gone).
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->isWindow() &&
                !window->windowFlags().testFlag(Qt::Popup)) {
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                window->raise();
                window->activateWindow();
            }
        }
    });
    if (claim == SingleInstance::Claim::HandedOver) {
        return 0;
    }
    delegate.applicationWillFinishLaunching();
    delegate.openInitialWindow();
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}

}  // namespace velquin
