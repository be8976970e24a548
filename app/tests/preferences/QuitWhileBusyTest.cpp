// Quitting the app while the QR sign-in window's identity request is in flight (the double
// holds its answer back for 8 s): the real AppDelegate closes the preferences window, which ends
// the sign-in process (its window ends its watch and transfer as it closes), and only then
// releases libcurl; the event loop and the windows are gone well within a second. At the moment
// of libcurl's clean-up no transfer is left, by the app's own count and by the double's record of
// the connection.
#include "AppDelegate.h"
#include "HttpClient.h"
#include "LibcurlStart.h"
#include "PreferencesEntry.h"
#include "QRCodeWindow.h"
#include "QRCodeTestHost.h"
#include "SettingWindow.h"
#include "ui_SettingWindow.h"

#include "PreferencesTestSupport.h"
#include "PrintServiceDouble.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <optional>

using namespace std::chrono_literals;

namespace velquin {
namespace {

using doubles::Answer;
using doubles::PrintServiceDouble;
using Clock = std::chrono::steady_clock;

// What the clean-up found when it ran; filled by the recording library calls.
struct CleanupSnapshot {
    int calls = 0;
    Clock::time_point at;
    int runningTransfers = -1;
    bool doubleSawEveryExchangeEnd = false;
    std::vector<doubles::RecordedRequest> requests;
};
CleanupSnapshot cleanup;
PrintServiceDouble* service = nullptr;

LibraryCalls recordingCalls() {
    return LibraryCalls{
        [] {},
        [] {},
        [] {},
        [] {
            cleanup.calls++;
            cleanup.at = Clock::now();
            cleanup.runningTransfers = HttpClient::runningTransfers();
            // A transfer still open at this moment would keep its connection: the double would
            // not see the exchange end before its answer is due, 8 s later.
            cleanup.doubleSawEveryExchangeEnd = service->waitUntilAllEnded(300ms);
            cleanup.requests = service->requests();
        },
    };
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

TEST(QuitWhileBusyTest, QuitDuringTheIdentityRequestEndsAtOnceAndReleasesLibcurlLast) {
    testsupport::PreferencesTestFolders folders;
    PrintServiceDouble double_;
    service = &double_;
    cleanup = {};
    Answer slow;
    slow.body = R"({"errcode":0,"data":{"userid":"u","name":"n","email":"e"}})";
    slow.delay = 8s;
    double_.setAnswer("/getUidByCode", slow);
    PrintServiceDouble::QRScenario scenario;
    scenario.code = "abc";
    scenario.delay = 200ms;
    double_.setQRScenario(scenario);
    folders.writeUserPreferences({{"CorpName", "Acme"},
                                  {"ServerIP1", "127"},
                                  {"ServerIP2", "0"},
                                  {"ServerIP3", "0"},
                                  {"ServerIP4", "1"},
                                  {"ServerPort", std::to_string(double_.port())},
                                  {"UseHttps", "0"},
                                  {"UseProxy", "0"}});

    auto delegate = std::make_unique<AppDelegate>(recordingCalls());
    delegate->applicationWillFinishLaunching();
    delegate->openInitialWindow();
    // A request of the app's own has started libcurl (the sign-in process has its own).
    startLibcurl();
    // The preferences window from the menu, and from it the QR sign-in window.
    delegate->mainWindow()->findChild<QAction*>("actionPreferences")->trigger();
    QPointer<SettingWindow> preferences = openPreferencesWindow();
    ASSERT_NE(preferences, nullptr);
    testsupport::useTestSignIn(*preferences, {"--watch-ms", "100"});
    QTest::mouseClick(preferences->ui().btnScanQRCode, Qt::LeftButton);
    ASSERT_NE(preferences->qrCodeSignIn(), nullptr);
    const qint64 signIn = preferences->qrCodeSignIn()->processId();

    // Quit from the menu as soon as the identity request has reached the double.
    std::optional<Clock::time_point> quitAt;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (quitAt || double_.requestsTo("/getUidByCode").empty()) {
            return;
        }
        quitAt = Clock::now();
        delegate->mainWindow()->findChild<QAction*>("actionQuit")->trigger();
    });
    poll.start(10);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(30000);
    const int code = QApplication::exec();
    const auto loopEnded = Clock::now();
    poll.stop();
    delegate.reset();
    const auto delegateGone = Clock::now();

    ASSERT_EQ(code, 0);
    ASSERT_TRUE(quitAt.has_value());
    const double untilLoopEnded = msBetween(*quitAt, loopEnded);
    const double untilDelegateGone = msBetween(*quitAt, delegateGone);
    std::printf(
        "[ figures ] quit during the identity request: event loop ended after %.1f ms, "
        "clean-up after %.1f ms, delegate gone after %.1f ms\n",
        untilLoopEnded, msBetween(*quitAt, cleanup.at), untilDelegateGone);
    EXPECT_LT(untilDelegateGone, 1000.0);
    // The windows with workers went before libcurl did, and the sign-in process with them.
    EXPECT_EQ(preferences, nullptr);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(signIn)));

    ASSERT_EQ(cleanup.calls, 1);
    EXPECT_EQ(cleanup.runningTransfers, 0);
    EXPECT_TRUE(cleanup.doubleSawEveryExchangeEnd);
    bool sawIdentityRequest = false;
    for (const auto& request : cleanup.requests) {
        SCOPED_TRACE(request.target);
        ASSERT_TRUE(request.ended.has_value());
        if (request.path == "/getUidByCode") {
            sawIdentityRequest = true;
            EXPECT_TRUE(request.clientLeft);  // cancelled, not answered
        }
    }
    EXPECT_TRUE(sawIdentityRequest);
    // Nothing reached the double after the clean-up.
    EXPECT_EQ(double_.requests().size(), cleanup.requests.size());
    service = nullptr;
    HttpClient::openTransfers();
}

}  // namespace
}  // namespace velquin
