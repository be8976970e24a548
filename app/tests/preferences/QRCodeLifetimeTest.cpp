// The QR sign-in window's web engine over the window's life, opened from the preferences window
// against the print-service double: the window runs in a sign-in process of its own, and when it
// closes that process and every web-engine helper below it end, and opening it again works as
// the first time. Run as root without the sandbox switched off by the environment, the
// preferences window says why it cannot show the sign-in page and starts no process.
#include "QRCodeModule.h"
#include "QRCodeWindow.h"
#include "QRCodeTestHost.h"
#include "SettingWindow.h"
#include "ui_SettingWindow.h"

#include "Alert.h"
#include "PreferencesTestSupport.h"
#include "Processes.h"
#include "PrintServiceDouble.h"
#include "ScriptedAlertPresenter.h"
#include "StderrCapture.h"
#include "StringTable.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace velquin {
namespace {

using doubles::PrintServiceDouble;
using ::testing::HasSubstr;
using testsupport::PreferencesTestFolders;
using testsupport::StderrCapture;

platform::ScriptedAlertPresenter& alerts() {
    return dynamic_cast<platform::ScriptedAlertPresenter&>(platform::alertPresenter());
}

constexpr const char* kHelper = "QtWebEngineProcess";

// The web engine's helper processes below this one. With `pagesOnly`, only those a helper
// started (the web engine's zygotes fork the processes that draw pages; the zygotes themselves
// are children of the app).
int webEngineHelpers(bool pagesOnly) {
    const std::map<int, testsupport::ProcessEntry> all = testsupport::listProcesses();
    const auto isHelper = [&](int pid) {
        const auto found = all.find(pid);
        return found != all.end() && found->second.command.find(kHelper) != std::string::npos;
    };
    const int self = static_cast<int>(::getpid());
    int count = 0;
    for (const auto& [pid, process] : all) {
        if (!isHelper(pid) || (pagesOnly && !isHelper(process.parent))) {
            continue;
        }
        for (int up = process.parent; up > 1;) {
            if (up == self) {
                ++count;
                break;
            }
            const auto found = all.find(up);
            up = found == all.end() ? 0 : found->second.parent;
        }
    }
    return count;
}

TEST(QRCodeRefusal, RootIsRefusedUnlessTheEnvironmentTurnedTheSandboxOff) {
    struct Case {
        const char* name;
        uid_t user;
        QByteArray disableSandbox;
        QByteArray chromiumFlags;
        bool refused;
    };
    const Case cases[] = {
        {"a user", 1000, "", "", false},
        {"a user, sandbox switched off", 1000, "1", "", false},
        {"root", 0, "", "", true},
        {"root, sandbox switched off", 0, "1", "", false},
        {"root, --no-sandbox among the flags", 0, "", "--disable-gpu --no-sandbox", false},
        {"root, --no-sandbox after a tab", 0, "", "--disable-gpu\t--no-sandbox", false},
        {"root, a flag that only begins like it", 0, "", "--no-sandboxing", true},
        {"root, other flags only", 0, "", "--disable-gpu", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refusal = qrCodeWindowRefusal(c.user, c.disableSandbox, c.chromiumFlags);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(*refusal, QRCodeRefusal::RunAsRoot);
        }
    }
}

class QRCodeLifetimeTest : public ::testing::Test {
  protected:
    // The double lives as long as the suite: the web view keeps its connections to it alive.
    static void SetUpTestSuite() {
        sharedService = std::make_unique<PrintServiceDouble>();
        // The QR page stays on screen: its redirect comes long after the test.
        PrintServiceDouble::QRScenario scenario;
        scenario.delay = 600s;
        sharedService->setQRScenario(scenario);
    }
    static void TearDownTestSuite() { sharedService.reset(); }

    void SetUp() override {
        curl_global_init(0);
        service.clearRequests();
        folders.writeUserPreferences({{"CorpName", "Acme"},
                                      {"ServerIP1", "127"},
                                      {"ServerIP2", "0"},
                                      {"ServerIP3", "0"},
                                      {"ServerIP4", "1"},
                                      {"ServerPort", std::to_string(service.port())},
                                      {"UseHttps", "0"},
                                      {"UseProxy", "0"},
                                      {"DingUID", "ding-stored"}});
        preferences = std::make_unique<SettingWindow>();
        testsupport::useTestSignIn(*preferences, {"--watch-ms", "100"});
        preferences->windowDidLoad();
        preferences->show();
    }
    void TearDown() override {
        preferences.reset();
        curl_global_cleanup();
    }

    // Opens the QR window from its button and waits until its sign-in process has fetched the
    // print service's QR page and a helper process draws it.
    QRCodeSignInProcess* openAndWaitForThePage(std::size_t fetchesBefore) {
        QTest::mouseClick(preferences->ui().btnScanQRCode, Qt::LeftButton);
        QRCodeSignInProcess* signIn = preferences->qrCodeSignIn();
        if (!signIn) {
            return nullptr;
        }
        // The window fetches the page itself, then lets its web view load it.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return service.requestsTo("/QRCodeLogin").size() >= fetchesBefore + 2; }, 20000));
        EXPECT_TRUE(QTest::qWaitFor([] { return webEngineHelpers(true) > 0; }, 15000));
        return signIn;
    }

    static inline std::unique_ptr<PrintServiceDouble> sharedService;
    PreferencesTestFolders folders;
    PrintServiceDouble& service = *sharedService;
    std::unique_ptr<SettingWindow> preferences;
};

TEST_F(QRCodeLifetimeTest, ClosingEndsTheWebEngineAndReopeningWorksAsTheFirstTime) {
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        const std::size_t fetches = service.requestsTo("/QRCodeLogin").size();
        QRCodeSignInProcess* signIn = openAndWaitForThePage(fetches);
        ASSERT_NE(signIn, nullptr);
        // Each opening fetches the QR page and lets the web view load it: a fresh scan.
        EXPECT_EQ(service.requestsTo("/QRCodeLogin").size(), fetches + 2);
        // The web engine runs in the sign-in process, never in this one.
        EXPECT_FALSE(testsupport::webEngineLoaded());
        EXPECT_GT(webEngineHelpers(false), 0);

        signIn->close();
        // The sign-in process ends, and every web-engine process with it, within 5 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return preferences->qrCodeSignIn() == nullptr; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([] { return webEngineHelpers(false) == 0; }, 5000));
        // Nothing reached the opener.
        EXPECT_EQ(preferences->ui().txtFldDingUID->text(), "ding-stored");
    }
}

// Root without the sandbox switched off by the environment: the web engine would end the whole
// process. The preferences window shows why instead and keeps the form as it was.
TEST_F(QRCodeLifetimeTest, AsRootTheWindowSaysWhyAndTheFormStaysAsItWas) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    const QByteArray disabled = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    struct Restore {
        QByteArray disabled, flags;
        ~Restore() {
            if (!disabled.isNull()) {
                qputenv("QTWEBENGINE_DISABLE_SANDBOX", disabled);
            }
            if (!flags.isNull()) {
                qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
            }
        }
    } restore{disabled, flags};

    // Both languages: the alert's texts come from the string table.
    const struct {
        const char* locale;
        const char* message;
        const char* informativeStart;
    } languages[] = {
        {"en_US", "The QR sign-in page cannot be shown", "Velquin is running as root."},
        {"zh_CN", "无法显示扫码登录页面", "Velquin 正以 root 身份运行。"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.locale);
        ASSERT_FALSE(
            platform::installStringTable(QLocale(QString::fromLatin1(language.locale))).isEmpty());
        auto& ui = preferences->ui();
        ui.txtFldCorpName->setText("typed, not saved");
        alerts().clear();
        StderrCapture log;
        QTest::mouseClick(ui.btnScanQRCode, Qt::LeftButton);
        platform::removeStringTable();

        // Refused before any sign-in process starts.
        EXPECT_EQ(preferences->qrCodeSignIn(), nullptr);
        ASSERT_EQ(alerts().shown().size(), 1u);
        EXPECT_EQ(alerts().shown()[0].messageText, QString::fromUtf8(language.message));
        EXPECT_TRUE(alerts().shown()[0].informativeText.startsWith(
            QString::fromUtf8(language.informativeStart)));
        EXPECT_THAT(log.text(), HasSubstr("[ERROR] The QR sign-in window is not opened"));
        // No web engine was started: no helper process exists.
        EXPECT_EQ(webEngineHelpers(false), 0);
        EXPECT_TRUE(preferences->isVisible());
        EXPECT_EQ(ui.txtFldCorpName->text(), "typed, not saved");
        EXPECT_EQ(ui.txtFldDingUID->text(), "ding-stored");
    }
}

}  // namespace
}  // namespace velquin
