// Every window of the app on a small or magnified screen: its buttons lie inside the screen, so
// each can be reached, and a picture of each window is saved. CTest runs this program on a
// 1920x1080 screen at twice the scale (QT_SCALE_FACTOR=2) and on a 1280x720 screen; the screen
// comes from the offscreen platform's configuration, VELQUIN_FIT_SCREEN says which one is
// meant (as "1920x1080@2") and names the pictures.
#include "AppDelegate.h"
#include "DiagnosisWindow.h"
#include "Files.h"
#include "PreferencesEntry.h"
#include "PreferencesTestSupport.h"
#include "PrintServiceDouble.h"
#include "QRCodeModule.h"
#include "QRCodeWindow.h"
#include "Screenshot.h"
#include "SettingWindow.h"
#include "StringTable.h"
#include "ViewController.h"
#include "ViewController2.h"
#include "WindowPlacement.h"
#include "showHelpHowToGetUID.h"
#include "ui_SettingWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <filesystem>

namespace velquin {
namespace {

namespace fs = std::filesystem;
using testsupport::PreferencesTestFolders;

struct Screen {
    QSize pixels;
    double scale = 1;
    QString name;
};

Screen meantScreen() {
    const QString meant = qEnvironmentVariable("VELQUIN_FIT_SCREEN", "1280x720@1");
    const QStringList parts = meant.split('@');
    const QStringList size = parts.value(0).split('x');
    return {QSize(size.value(0).toInt(), size.value(1).toInt()), parts.value(1, "1").toDouble(),
            QString(meant).replace('@', "-at-")};
}

class WindowFitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        curl_global_init(0);
        // The app's resources (help pictures, defaults, string tables) beside the stand-in copy
        // script, and an install script that only succeeds: no script of the app runs here.
        fs::copy(VELQUIN_STAGED_RESOURCES_DIR, folders.resources(),
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        testsupport::writeFile(folders.resources() + "/InstallPkg.sh", "#!/bin/bash\nexit 0\n",
                               fs::perms::owner_all);
        service.setKnownPrintUIDs({"123456"});
        folders.writeUserPreferences({{"ServerName", "127.0.0.1"},
                                      {"ServerIP1", "127"},
                                      {"ServerIP2", "0"},
                                      {"ServerIP3", "0"},
                                      {"ServerIP4", "1"},
                                      {"ServerPort", std::to_string(service.port())},
                                      {"UseHttps", "0"},
                                      {"UseProxy", "0"},
                                      {"CorpName", "Acme"},
                                      {"UID", "123456"}});
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        platform::removeStringTable();
        curl_global_cleanup();
    }

    // The screen the platform gives is the one the run asks for: otherwise nothing is shown.
    static void expectTheMeantScreen() {
        const Screen meant = meantScreen();
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->geometry().size() * screen->devicePixelRatio(), meant.pixels);
        EXPECT_DOUBLE_EQ(screen->devicePixelRatio(), meant.scale);
    }

    // Every shown button of `window` lies inside the screen's available area.
    static void expectButtonsOnScreen(QWidget& window, const QString& picture) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        int buttons = 0;
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            if (!button->isVisible() || button->window() != &window) {
                continue;
            }
            ++buttons;
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            // Inside the window's visible part, and the window's visible part inside the screen.
            const QRect shown =
                QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).intersected(available);
            EXPECT_TRUE(shown.contains(onScreen))
                << button->objectName().toStdString() << " at (" << onScreen.x() << ","
                << onScreen.y() << " " << onScreen.width() << "x" << onScreen.height()
                << ") outside (" << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                << shown.height() << ") of " << picture.toStdString();
        }
        EXPECT_GT(buttons, 0) << picture.toStdString();
        EXPECT_TRUE(available.contains(window.frameGeometry()))
            << picture.toStdString() << " is larger than the screen";
        testsupport::saveScreenshot(window, picture + "-" + meantScreen().name);
    }

    void eachLanguage(const std::function<void(const QString& suffix)>& body) {
        for (const auto& [language, suffix] :
             {std::pair{QLocale::English, "en"}, std::pair{QLocale::Chinese, "zh_CN"}}) {
            SCOPED_TRACE(suffix);
            platform::installStringTable(QLocale(language));
            body(suffix);
        }
    }

    PreferencesTestFolders folders;
    doubles::PrintServiceDouble service;
};

TEST_F(WindowFitTest, TheScreenIsTheOneAskedFor) {
    expectTheMeantScreen();
}

TEST_F(WindowFitTest, TheSetupWindow) {
    eachLanguage([&](const QString& suffix) {
        AppDelegate delegate;
        delegate.openInitialWindow();
        expectButtonsOnScreen(*delegate.mainWindow(), "fit-setup-" + suffix);
        delegate.mainWindow()->close();
    });
}

TEST_F(WindowFitTest, TheHelpWindow) {
    eachLanguage([&](const QString& suffix) {
        ViewController view;
        view.clickbtnHelp1();
        expectButtonsOnScreen(*view.showHelpWindow(), "fit-help-" + suffix);
    });
}

TEST_F(WindowFitTest, TheInstallView) {
    eachLanguage([&](const QString& suffix) {
        auto view = performSegue1to2("Office");
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->buttonFinish()->isEnabled(); }, 10000));
        expectButtonsOnScreen(*view, "fit-install-" + suffix);
    });
}

TEST_F(WindowFitTest, TheDiagnosisWindow) {
    eachLanguage([&](const QString& suffix) {
        DiagnosisWindow* window = openDiagnosisWindow();
        QSignalSpy shown(window, &DiagnosisWindow::reportShown);
        ASSERT_TRUE(window->report().has_value() || shown.wait(30000));
        expectButtonsOnScreen(*window, "fit-diagnosis-" + suffix);
        window->close();
        QTest::qWait(10);
    });
}

TEST_F(WindowFitTest, ThePreferencesAndQRWindows) {
    eachLanguage([&](const QString& suffix) {
        SettingWindow* window = openPreferencesWindow();
        expectButtonsOnScreen(*window, "fit-preferences-" + suffix);
        closePreferencesWindow();
        // The QR window as its sign-in process shows it: a window of its own, from the module.
        QString error;
        std::unique_ptr<QRCodeWindow> qr(
            createQRCodeWindow(nullptr, qrCodeModuleDirectory(), &error));
        ASSERT_NE(qr, nullptr) << error.toStdString();
        QRCodeInputs inputs;
        inputs.strHttp = "http";
        inputs.strServerIPAddress = QString::fromStdString(service.hostAndPort());
        inputs.strCorpName = "Acme";
        inputs.strUseProxy = "0";
        inputs.strProxyIPAddressAndPort = "0.0.0.0:8080";
        inputs.strUserNameAndPassword = ":";
        qr->setInputs(inputs);
        qr->widget()->show();
        qr->windowDidLoad();
        QTest::qWait(300);
        expectButtonsOnScreen(*qr->widget(), "fit-qr-" + suffix);
        qr->widget()->close();
    });
}

}  // namespace
}  // namespace velquin
