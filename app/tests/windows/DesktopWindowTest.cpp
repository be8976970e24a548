// The windows as a desktop user meets them, from the keyboard and in both languages: an access
// key on every captioned control and button, unique within its window and doing what it says;
// Enter from every field of the setup view; Tab and Shift+Tab round every window; the app's
// desktop identity (desktop entry, window icon, version), its About window, and windows that
// belong to the window that opened them.
#include "AccessibleControls.h"
#include "AppDelegate.h"
#include "DesktopIdentity.h"
#include "DiagnosisWindow.h"
#include "Locations.h"
#include "PreferencesEntry.h"
#include "SettingWindow.h"
#include "StringTable.h"
#include "ViewController2.h"
#include "WindowsTestSupport.h"
#include "showHelpHowToGetUID.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace velquin {
namespace {

using testsupport::expectAccessKeysPresentAndUnique;
using testsupport::expectAccessKeysWork;
using testsupport::expectTabCycleBothWays;

constexpr std::array<std::pair<const char*, const char*>, 2> kLanguages{
    {{"en_US", "en"}, {"zh_CN", "zh_CN"}}};

QString L(const char* key) {
    return platform::localizedString(key);
}

bool activate(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

class DesktopWindowTest : public testsupport::WindowsTest {
  protected:
    void TearDown() override {
        closePreferencesWindow();
        delegate_.reset();
        platform::installStringTable(QLocale("en_US"));
        WindowsTest::TearDown();
    }

    // The app's initial window in `locale`'s language, active, its quits counted.
    QMainWindow& openApp(const char* locale) {
        delegate_.reset();
        platform::installStringTable(QLocale(QString::fromLatin1(locale)));
        delegate_ = std::make_unique<AppDelegate>(LibraryCalls{[] {}, [] {}, [] {}, [] {}});
        delegate_->applicationWillFinishLaunching();
        delegate_->openInitialWindow();
        view().setLocalAddressSource([] { return std::optional<std::string>("192.0.2.10"); });
        view().setQuitHandler([this] { ++quits_; });
        EXPECT_TRUE(activate(*delegate_->mainWindow()));
        return *delegate_->mainWindow();
    }
    ViewController& view() { return *delegate_->viewController(); }
    QAction* action(const char* name) {
        auto* found = delegate_->mainWindow()->findChild<QAction*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    std::unique_ptr<AppDelegate> delegate_;
    int quits_ = 0;
};

// ---- Access keys ---------------------------------------------------------------------------

TEST_F(DesktopWindowTest, EverySetupControlAndMenuHasItsOwnAccessKeyThatWorks) {
    for (const auto& [locale, suffix] : kLanguages) {
        SCOPED_TRACE(suffix);
        QMainWindow& main = openApp(locale);
        quits_ = 0;
        // The proxy on: all its fields take the focus their captions' keys send.
        QTest::mouseClick(view().btnChkProxy(), Qt::LeftButton, {},
                          QPoint(8, view().btnChkProxy()->height() / 2));
        const auto keys = expectAccessKeysPresentAndUnique(main, suffix);
        // Every caption before a field, every button and both menus.
        for (const char* name : {"lblServerIP", "lblPrintUserID", "btnInstall", "buttonOkay",
                                 "btnHelp1", "btnTestConnect", "btnChkProxy"}) {
            const bool found = std::any_of(keys.begin(), keys.end(), [&](const auto& key) {
                return key.objectName == QLatin1String(name) && !key.key.isEmpty();
            });
            EXPECT_TRUE(found) << name;
        }
        // The Chinese captions carry the key after the text, "(&U)", as Chinese desktops do.
        if (QString::fromLatin1(suffix) == QLatin1String("zh_CN")) {
            EXPECT_TRUE(view().lblPrintUserID()->text().contains(QStringLiteral("(&U)")))
                << view().lblPrintUserID()->text().toStdString();
        }
        testsupport::saveScreenshot(main, QStringLiteral("setup-window-keys-") + suffix);
        // With a blank print user ID, Save, Install and Test stop at their alert; Cancel, with
        // the proxy switched on, asks whether to save (and, answered Save, stays at the check of
        // the server address).
        alerts().clear();
        expectAccessKeysWork(main, keys, {}, suffix);
        EXPECT_NE(view().showHelpWindow(), nullptr) << "the \"?\" key opens the help";
        QStringList messages;
        for (const auto& alert : alerts().shown()) {
            messages << alert.messageText;
        }
        EXPECT_TRUE(messages.contains(L("SaveAlertTitle"))) << "Cancel";
        EXPECT_TRUE(messages.contains(L("WarnningTitleUIDPort"))) << "Save, Install, Test";
        EXPECT_EQ(quits_, 0);
        EXPECT_EQ(view().installView(), nullptr) << "Install stopped at the blank user ID";
    }
}

TEST_F(DesktopWindowTest, TheOtherWindowsHaveTheirOwnAccessKeys) {
    for (const auto& [locale, suffix] : kLanguages) {
        SCOPED_TRACE(suffix);
        platform::installStringTable(QLocale(QString::fromLatin1(locale)));

        showHelpHowToGetUID help;
        ASSERT_TRUE(activate(help));
        const auto helpKeys = expectAccessKeysPresentAndUnique(help, "help");
        // Back and Next turn the pages; Close would end the window.
        expectAccessKeysWork(help, helpKeys, {"btnCloseWindow"}, "help");
        testsupport::saveScreenshot(help, QStringLiteral("help-window-") + suffix);

        ViewController2 install;
        ASSERT_TRUE(activate(install));
        QSignalSpy outcome(&install, &ViewController2::installOutcomeShown);
        ASSERT_TRUE(outcome.count() > 0 || outcome.wait(10000));
        expectAccessKeysPresentAndUnique(install, "install");
        testsupport::saveScreenshot(install, QStringLiteral("install-view-") + suffix);

        DiagnosisWindow diagnosis([] { return cli::DiagnosisReport{}; });
        QSignalSpy shown(&diagnosis, &DiagnosisWindow::reportShown);
        ASSERT_TRUE(activate(diagnosis));
        ASSERT_TRUE(shown.count() > 0 || shown.wait(5000));
        expectAccessKeysPresentAndUnique(diagnosis, "diagnosis");
        testsupport::saveScreenshot(diagnosis, QStringLiteral("diagnosis-window-") + suffix);
    }
}

// ---- Enter, Tab and Shift+Tab --------------------------------------------------------------

TEST_F(DesktopWindowTest, EnterInEverySetupFieldPressesTheDefaultButton) {
    openApp("en_US");
    QTest::mouseClick(view().btnChkProxy(), Qt::LeftButton, {},
                      QPoint(8, view().btnChkProxy()->height() / 2));
    QTest::mouseClick(view().btnChkHttps(), Qt::LeftButton, {},
                      QPoint(8, view().btnChkHttps()->height() / 2));
    ASSERT_TRUE(view().buttonOkay()->isDefault());
    QSignalSpy saved(view().buttonOkay(), &QPushButton::clicked);
    int fields = 0;
    for (QLineEdit* field : view().findChildren<QLineEdit*>()) {
        if (!field->isEnabled() || field->isReadOnly()) {
            continue;
        }
        ++fields;
        field->setFocus();
        ASSERT_TRUE(field->hasFocus()) << field->objectName().toStdString();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(saved.count(), fields) << field->objectName().toStdString();
    }
    // Every text field but the printer name, which is never editable.
    EXPECT_EQ(fields, static_cast<int>(view().findChildren<QLineEdit*>().size()) - 1);
    // Each press was Save with a blank print user ID: its alert, no quit.
    ASSERT_EQ(alerts().shown().size(), static_cast<std::size_t>(fields));
    EXPECT_EQ(alerts().shown().back().informativeText, L("WarnningInforUIDPort"));
    EXPECT_EQ(quits_, 0);
}

TEST_F(DesktopWindowTest, TabAndShiftTabGoRoundEveryWindow) {
    QMainWindow& main = openApp("en_US");
    QTest::mouseClick(view().btnChkProxy(), Qt::LeftButton, {},
                      QPoint(8, view().btnChkProxy()->height() / 2));
    const QStringList walk = expectTabCycleBothWays(main, "setup");
    // The help link is out of the cycle; the "?" beside the field is in it.
    EXPECT_FALSE(walk.contains("btnHelp2"));
    EXPECT_TRUE(walk.contains("btnHelp1"));
    EXPECT_TRUE(walk.contains("btnInstall"));

    showHelpHowToGetUID help;
    ASSERT_TRUE(activate(help));
    expectTabCycleBothWays(help, "help");

    DiagnosisWindow diagnosis([] { return cli::DiagnosisReport{}; });
    QSignalSpy shown(&diagnosis, &DiagnosisWindow::reportShown);
    ASSERT_TRUE(activate(diagnosis));
    ASSERT_TRUE(shown.count() > 0 || shown.wait(5000));
    expectTabCycleBothWays(diagnosis, "diagnosis");
}

// ---- Desktop identity, About, windows of their opener --------------------------------------

TEST_F(DesktopWindowTest, TheAppNamesItsDesktopEntryIconAndVersion) {
    platform::presentAsDesktopApp();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QLatin1String(platform::kDesktopEntryName));
    EXPECT_EQ(QCoreApplication::applicationName(), "Velquin");
    EXPECT_EQ(QCoreApplication::applicationVersion(), platform::appVersion());
    EXPECT_FALSE(platform::appVersion().isEmpty());
    // The theme may not hold the icon here: the built-in pictures stand in.
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(48, 48).isNull());

    QMainWindow& main = openApp("en_US");
    EXPECT_FALSE(main.windowIcon().isNull());
    ASSERT_NE(main.windowHandle(), nullptr);
    EXPECT_FALSE(main.windowHandle()->icon().isNull());
}

TEST_F(DesktopWindowTest, AboutTellsTheVersionWhatTheAppIsAndWhereItsSettingsLive) {
    for (const auto& [locale, suffix] : kLanguages) {
        SCOPED_TRACE(suffix);
        platform::presentAsDesktopApp();
        QMainWindow& main = openApp(locale);
        action("actionAbout")->trigger();
        QMessageBox* about = delegate_->aboutWindow();
        ASSERT_NE(about, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
        // A child of the main window: transient for it, placed over it by the desktop.
        EXPECT_EQ(about->parentWidget(), &main);
        EXPECT_EQ(about->windowTitle(), L("AboutTitle"));
        EXPECT_TRUE(about->text().contains(platform::appVersion()));
        const auto places = platform::preferenceLocations();
        EXPECT_TRUE(about->informativeText().contains(L("AboutWhat")));
        EXPECT_TRUE(about->informativeText().contains(QString::fromStdString(places.userFile())));
        EXPECT_TRUE(about->informativeText().contains(QString::fromStdString(places.systemFile())));
        expectAccessKeysPresentAndUnique(*about, "about");
        testsupport::saveScreenshot(*about, QStringLiteral("about-window-") + suffix);
        // A second request shows the same window.
        action("actionAbout")->trigger();
        EXPECT_EQ(delegate_->aboutWindow(), about);
        QTest::keyClick(about, Qt::Key_Escape);
        QTRY_VERIFY(delegate_->aboutWindow() == nullptr);
    }
}

TEST_F(DesktopWindowTest, HelpAndPreferencesBelongToTheWindowThatOpensThem) {
    QMainWindow& main = openApp("en_US");
    ASSERT_NE(main.windowHandle(), nullptr);

    action("actionHelpHowToGetUID")->trigger();
    showHelpHowToGetUID* help = view().showHelpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    ASSERT_NE(help->windowHandle(), nullptr);
    EXPECT_EQ(help->windowHandle()->transientParent(), main.windowHandle());
    EXPECT_EQ(help->screen(), main.screen());

    action("actionPreferences")->trigger();
    SettingWindow* preferences = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<SettingWindow*>(window); found && found->isVisible()) {
            preferences = found;
        }
    }
    ASSERT_NE(preferences, nullptr);
    ASSERT_NE(preferences->windowHandle(), nullptr);
    EXPECT_EQ(preferences->windowHandle()->transientParent(), main.windowHandle());
}

}  // namespace
}  // namespace velquin
