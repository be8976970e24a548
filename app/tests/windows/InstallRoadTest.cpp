// The install road as a new user meets it, and what the setup view does when it cannot keep what
// the user typed: real widgets (offscreen), the print-service double, the app's own install and
// copy scripts under a moved root with a private scheduler.
#include "PrintServiceDouble.h"

#include "Files.h"
#include "InstallTestSupport.h"
#include "StringTable.h"
#include "ViewController.h"
#include "ViewController2.h"
#include "WindowsTestSupport.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace velquin {
namespace {

namespace fs = std::filesystem;
using testsupport::readPropertyList;
using velquin::doubles::PrintServiceDouble;

QString L(const char* key) {
    return platform::localizedString(key);
}

const fs::perms kTraversable = fs::perms::owner_all | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec;

class InstallRoadTest : public testsupport::WindowsTest {
  protected:
    // What a user types on a fresh machine: HTTPS off (the double speaks plain HTTP), the
    // server's address and port, the print user ID.
    void typeConnection(ViewController& view, const PrintServiceDouble& service) {
        QTest::mouseClick(view.btnChkHttps(), Qt::LeftButton, {},
                          QPoint(8, view.btnChkHttps()->height() / 2));
        ASSERT_FALSE(view.btnChkHttps()->isChecked());
        QTest::keyClicks(view.txtServerName(), QString::fromStdString(service.host()));
        view.txtFldServerPort()->selectAll();
        QTest::keyClicks(view.txtFldServerPort(), QString::number(service.port()));
        QTest::keyClicks(view.txtPrintUserID(), "123456");
    }
};

#ifdef VELQUIN_DRIVER_PACKAGE
// A fresh machine: the shipped defaults and no preference file. Install reaches a real queue on
// the private scheduler with the driver's device URI, and the settings the user entered are
// placed in both folders.
TEST_F(InstallRoadTest, AFreshMachineReachesACreatedQueueWithTheSettingsPlaced) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the install script installs a package and creates a queue: run as root";
    }
    fs::permissions(folders_.root(), kTraversable);
    // The real install script replaces the recording stand-in; the driver package came with
    // the app's resources.
    fs::copy_file(VELQUIN_STAGED_RESOURCES_DIR "/InstallPkg.sh",
                  folders_.resources() + "/InstallPkg.sh", fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fs::exists(folders_.resources() + "/StrandleDriver.deb"));
    velquin::testsupport::preparePackageDatabase(folders_.root());
    testsupport::TemporaryFolder cupsd("velquin-road-cupsd");
    fs::permissions(cupsd.path(), kTraversable);
    velquin::testsupport::PrivateScheduler scheduler(cupsd.path() / "state");
    ASSERT_TRUE(scheduler.started()) << scheduler.startError();
    platform::setAdminPrompt(std::make_unique<platform::UnelevatedAdminPrompt>(
        platform::UnelevatedAdminPrompt::Answer::Authorise,
        std::vector<std::string>{"VELQUIN_TEST_ROOT=" + folders_.root(),
                                 "CUPS_SERVER=" + scheduler.server(),
                                 "CUPS_SERVERBIN=" + scheduler.serverBin().string()}));
    ASSERT_FALSE(fs::exists(folders_.userPreferencePath()));
    const velquin::testsupport::MachineDpkgLog machineLog;

    PrintServiceDouble service;
    auto view = openView();
    // The shipped defaults name a queue and a coherent secure server default.
    EXPECT_EQ(view->txtPortName()->text(), "Velquin");
    EXPECT_FALSE(view->txtPortName()->isEnabled());
    EXPECT_TRUE(view->btnChkHttps()->isChecked());
    EXPECT_EQ(view->txtFldServerPort()->text(), "443");
    EXPECT_FALSE(view->btnChkProxy()->isChecked());
    EXPECT_EQ(view->txtServerName()->text(), "");
    EXPECT_EQ(view->txtPrintUserID()->text(), "");
    typeConnection(*view, service);

    view->clickBtnInstall();

    EXPECT_TRUE(alerts().shown().empty());
    ViewController2* install = view->installView();
    ASSERT_NE(install, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return install->buttonFinish()->isEnabled(); }, 120000));
    // Success names the queue the script set up.
    EXPECT_EQ(install->lblInstallInfor()->text(),
              L("InforInstallSuccessQueue").arg(QStringLiteral("Velquin")));
    testsupport::saveScreenshot(*install, "install-view-fresh-machine-en");

    const platform::ProcessOutcome device = scheduler.lpstat({"-v", "Velquin"});
    EXPECT_EQ(device.standardOutput, "device for Velquin: quorrel:/\n") << device.standardError;
    const std::string port = std::to_string(service.port());
    for (const std::string& placed :
         {folders_.userPreferencePath(), folders_.systemPreferencePath()}) {
        const auto settings = readPropertyList(placed);
        ASSERT_TRUE(settings.readable) << placed;
        EXPECT_EQ(settings.value("PrinterDescription"), "Velquin");
        EXPECT_EQ(settings.value("ServerName"), service.host());
        EXPECT_EQ(settings.value("UseHttps"), "0");
        EXPECT_EQ(settings.value("ServerPort"), port);
        EXPECT_EQ(settings.value("UID"), "123456");
    }
    EXPECT_FALSE(fs::exists(folders_.stagedPreferencePath()));
    EXPECT_EQ(ViewController::getPrintUID(), "123456");
    EXPECT_EQ(quitRequests, 0);
    EXPECT_EQ(machineLog.appended().find("strandle"), std::string::npos);
}
#endif

// Runs the rest of a scope as another user, the way a second person on the same machine runs
// the app; back to root at the end of the scope.
class EffectiveUser {
  public:
    explicit EffectiveUser(uid_t uid) { ok_ = ::seteuid(uid) == 0; }
    ~EffectiveUser() {
        if (ok_ && ::seteuid(0) != 0) {
            std::abort();  // the rest of the run must not go on as another user
        }
    }
    EffectiveUser(const EffectiveUser&) = delete;
    EffectiveUser& operator=(const EffectiveUser&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

uid_t uidOf(const char* name, uid_t fallback) {
    const passwd* entry = ::getpwnam(name);
    return entry != nullptr ? entry->pw_uid : fallback;
}

// While the script runs, its progress shows under the indicator as it comes (a wait for another
// installation within a second or two, in the app's words); a failure's reason, however long,
// is shown whole: the view grows to it.
TEST_F(InstallRoadTest, TheStepsShowAsTheyComeAndTheReasonIsShownWhole) {
    const std::string backend = "/usr/lib/cups/backend/quorrel";
    testsupport::writeFile(
        fs::path(folders_.resources()) / "InstallPkg.sh",
        "#!/bin/bash\n"
        "echo '[InstallProgressBusy|300] The package manager is busy: waiting up to 300 s'\n"
        "sleep 2\n"
        "echo 'InstallPkg.sh: [InstallReasonNoBackend|" +
            backend +
            "] the settings are in place, but the backend is missing' >&2\n"
            "exit 1\n");
    ViewController2 install;
    install.setPrinterName(QStringLiteral("Front Desk"));
    const QSize first = install.size();
    QElapsedTimer clock;
    clock.start();
    install.show();

    ASSERT_TRUE(QTest::qWaitFor([&] { return install.lblInstallStep()->isVisible(); }, 5000));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(install.buttonFinish()->isEnabled()) << "the script still runs";
    EXPECT_TRUE(install.isProgressAnimating());
    EXPECT_EQ(install.lblInstallStep()->text(),
              L("InstallProgressBusy").arg(QStringLiteral("300")));

    ASSERT_TRUE(QTest::qWaitFor([&] { return install.buttonFinish()->isEnabled(); }, 20000));
    EXPECT_FALSE(install.lblInstallStep()->isVisible());
    const QString reason = L("InstallReasonNoBackend").arg(QString::fromStdString(backend));
    EXPECT_NE(reason, QStringLiteral("InstallReasonNoBackend"));
    EXPECT_EQ(install.lblInstallReason()->text(), reason);
    // Every line of the reason inside the label, the label inside the window.
    QLabel* label = install.lblInstallReason();
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_LE(label->mapTo(&install, QPoint(0, label->height())).y(), install.height());
    EXPECT_GE(install.height(), first.height());
    testsupport::saveScreenshot(install, "install-view-long-reason-en");
}

// On a Chinese desktop the install script's own reason shows in Chinese: the real script, run
// without the driver package it installs, names the package it misses in the key's text.
TEST_F(InstallRoadTest, UnderAChineseLocaleTheInstallScriptsReasonIsShownInChinese) {
    ASSERT_EQ(platform::installStringTable(QLocale(QLocale::Chinese)), QStringLiteral("zh_CN"));
    fs::copy_file(VELQUIN_STAGED_RESOURCES_DIR "/InstallPkg.sh",
                  folders_.resources() + "/InstallPkg.sh", fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fs::exists(folders_.resources() + "/ScriptLines.bash"));
    const std::string package = folders_.resources() + "/StrandleDriver.deb";
    fs::remove(package);
    ViewController2 install;
    install.setPrinterName(QStringLiteral("Front Desk"));
    install.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return install.buttonFinish()->isEnabled(); }, 20000));
    const QString reason = L("InstallReasonNoPackage");
    ASSERT_TRUE(reason.contains(QStringLiteral("%1"))) << reason.toStdString();
    EXPECT_EQ(install.lblInstallReason()->text(),
              QString(reason).replace(QStringLiteral("%1"), QString::fromStdString(package)));
    testsupport::saveScreenshot(install, "install-view-script-reason-zh_CN");
    platform::installStringTable(QLocale(QLocale::English));
}

// When the staging copy cannot be written, nothing the user typed is kept anywhere: Save, Install
// and the save prompt's Save say so in an alert and keep the view open, and no copy runs. The
// usual cause: another user's staged file in the shared, sticky staging folder.
TEST_F(InstallRoadTest, AStagingCopyThatCannotBeWrittenIsReportedAndTheViewStaysOpen) {
    enum class Action { Save, Install, SaveFromThePrompt };
    enum class Blocker { AnotherUsersFile, AFolder };
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        fs::permissions(folders_.root(), kTraversable);
        fs::permissions(folders_.staging(), fs::perms::all | fs::perms::sticky_bit);
    }
    folders_.writeUserPreferences({{"PrinterDescription", "Floor 3"}});
    fs::permissions(folders_.userPreferencePath(), fs::perms::owner_read | fs::perms::owner_write |
                                                       fs::perms::group_read |
                                                       fs::perms::others_read);
    PrintServiceDouble service;

    for (const Blocker blocker : {Blocker::AnotherUsersFile, Blocker::AFolder}) {
        if (blocker == Blocker::AnotherUsersFile && !asRoot) {
            continue;  // planting another user's file needs root
        }
        fs::remove_all(folders_.stagedPreferencePath());
        if (blocker == Blocker::AnotherUsersFile) {
            testsupport::writeFile(folders_.stagedPreferencePath(), "planted");
            ASSERT_EQ(::chown(folders_.stagedPreferencePath().c_str(), uidOf("daemon", 1),
                              static_cast<gid_t>(-1)),
                      0);
        } else {
            fs::create_directories(folders_.stagedPreferencePath());
        }
        for (const Action action : {Action::Save, Action::Install, Action::SaveFromThePrompt}) {
            SCOPED_TRACE(::testing::Message()
                         << (blocker == Blocker::AFolder ? "folder" : "another user's file")
                         << ", action " << static_cast<int>(action));
            alerts().clear();
            quitRequests = 0;
            auto view = openView();
            typeConnection(*view, service);
            {
                std::optional<EffectiveUser> user;
                if (blocker == Blocker::AnotherUsersFile) {
                    user.emplace(uidOf("nobody", 65534));
                    ASSERT_TRUE(user->ok());
                }
                switch (action) {
                    case Action::Save:
                        view->clickOKButton();
                        break;
                    case Action::Install:
                        view->clickBtnInstall();
                        break;
                    case Action::SaveFromThePrompt:
                        alerts().queueAnswer(0);  // the prompt's Save
                        view->clickCancelButton();
                        break;
                }
            }
            const auto& shown = alerts().shown();
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back().messageText, L("WarnningTitleStagingWrite"));
            EXPECT_EQ(shown.back().informativeText, L("WarnningInforStagingWrite"));
            EXPECT_NE(shown.back().messageText, "WarnningTitleStagingWrite");
            EXPECT_EQ(shown.size(), action == Action::SaveFromThePrompt ? 2u : 1u);
            EXPECT_TRUE(view->isVisible());
            EXPECT_EQ(quitRequests, 0);
            EXPECT_EQ(view->installView(), nullptr);
            EXPECT_TRUE(adminRuns("CopyPlist.sh").empty());
            // What the user typed is still in the form, for another try.
            EXPECT_EQ(view->txtPrintUserID()->text(), "123456");
        }
        if (blocker == Blocker::AnotherUsersFile) {
            EXPECT_EQ(testsupport::readFile(folders_.stagedPreferencePath()), "planted");
        }
    }
}

}  // namespace
}  // namespace velquin
