// The QR sign-in window with a real web view against the print-service double: the QR page
// sends the browser through a page of the "open-API host" (a second double) to the print
// service's callback, and the window's watch decides the scan from the address it reads.
#include "SettingsTable.h"
#include "QRCodeModule.h"
#include "QRCodeSignInMessages.h"
#include "QRCodeSignInProcess.h"
#include "QRCodeTestHost.h"
#include "QRCodeWindow.h"
#include "SettingsTable.h"
#include "SettingWindow.h"
#include "ui_SettingWindow.h"

#include "AccessibleControls.h"
#include "PreferencesTestSupport.h"
#include "Processes.h"
#include "PrintServiceDouble.h"
#include "PropertyListFile.h"
#include "Screenshot.h"
#include "StderrCapture.h"
#include "StringTable.h"
#include "TinyProxy.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QRegularExpression>
#include <QAccessible>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <functional>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

namespace velquin {
namespace {

using doubles::Answer;
using doubles::PrintServiceDouble;
using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::PreferencesTestFolders;
using testsupport::StderrCapture;

class QRCodeWindowTest : public ::testing::Test {
  protected:
    // The doubles live as long as the suite: the web view keeps its connections to them alive,
    // and a double waits for those to time out when it stops.
    static void SetUpTestSuite() {
        sharedService = std::make_unique<PrintServiceDouble>();
        sharedOpenApi = std::make_unique<PrintServiceDouble>();
    }
    static void TearDownTestSuite() {
        sharedService.reset();
        sharedOpenApi.reset();
    }

    void SetUp() override {
        curl_global_init(0);
        for (const char* path : {"/QRCodeLogin", "/getUidByCode", "/elsewhere"}) {
            service.clearAnswer(path);
        }
        service.clearRequests();
        openApi.clearRequests();
        // The open-API host's page carries a code and a state of its own; it must never decide.
        openApi.setAnswer("/connect/qrconnect", htmlRedirect(callback("abc"), 300ms));
        service.setAnswer(
            "/elsewhere",
            testsupport::answer<Answer>(200, "<html><body>Elsewhere</body></html>", "text/html"));
        scenario.code = "abc";
        scenario.redirectTarget = openApi.url("/connect/qrconnect?code=decoy&state=decoy");
        scenario.delay = 300ms;
        service.setQRScenario(scenario);
    }
    void TearDown() override {
        window.reset();
        curl_global_cleanup();
    }

    std::string callback(const std::string& code) const {
        return service.url("/dingtalk/callback?code=" + code + "&state=STATE");
    }
    static Answer htmlRedirect(const std::string& target, std::chrono::milliseconds after) {
        return testsupport::answer<Answer>(
            200,
            "<html><body><p>DingTalk</p><script>setTimeout(function(){"
            "window.location.href=" +
                nlohmann::json(target).dump() + ";}," + std::to_string(after.count()) +
                ");</script></body></html>",
            "text/html");
    }

    // A window from the QR sign-in module in the app's module folder.
    void create() {
        QString error;
        window.reset(createQRCodeWindow(nullptr, qrCodeModuleDirectory(), &error));
        ASSERT_NE(window, nullptr) << error.toStdString();
    }

    // Opens the window as an opener would, with the opener's three elements.
    void open(const std::string& serverHost = {}) {
        create();
        QRCodeInputs inputs;
        inputs.strHttp = "http";
        inputs.strServerIPAddress =
            QString::fromStdString(serverHost.empty() ? service.hostAndPort() : serverHost);
        inputs.strCorpName = "Acme";
        inputs.strUseProxy = "0";
        inputs.strProxyIPAddressAndPort = "0.0.0.0:8080";
        inputs.strUserNameAndPassword = ":";
        window->setInputs(inputs);
        window->setOpenerViews(&openerName, &openerID, &openerButton);
        window->setWatchPeriod(100ms);
        window->setOpenApiHost(QString::fromStdString(openApi.hostAndPort() + "/"));
        window->widget()->show();
        window->windowDidLoad();
    }

    QUrl shownUrl() const { return window->webView()->property("url").toUrl(); }
    QString shownPage() const { return shownUrl().fileName(); }

    // Waits until the web view shows the local page, in the app's language, and has drawn it.
    void expectPage(const QString& page, const QString& screenshot = {}) {
        const QString file =
            page + (platform::localizedString("StringTableLanguage") == QLatin1String("zh_CN")
                        ? QStringLiteral(".htm")
                        : QStringLiteral("_en.htm"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownPage() == file; }, 15000))
            << "shown: " << shownUrl().toString().toStdString();
        if (!screenshot.isEmpty()) {
            QTest::qWait(400);
            testsupport::saveScreenshot(*window->widget(), screenshot);
        }
    }
    // `widget` lies inside the visible part of the window's scrolling content.
    void expectInSight(QWidget* widget) const {
        QWidget* shown = window->widget();
        const QRect area(widget->mapTo(shown, QPoint(0, 0)), widget->size());
        auto* scroll = shown->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        const QRect viewport(scroll->viewport()->mapTo(shown, QPoint(0, 0)),
                             scroll->viewport()->size());
        const bool inScroll = scroll->widget()->isAncestorOf(widget);
        EXPECT_TRUE(shown->rect().contains(area)) << widget->objectName().toStdString();
        if (inScroll) {
            EXPECT_TRUE(viewport.contains(area)) << widget->objectName().toStdString();
        }
    }
    bool waitDecided() {
        return QTest::qWaitFor([&] { return !window->isWatching(); }, 15000);
    }

    static inline std::unique_ptr<PrintServiceDouble> sharedService;
    static inline std::unique_ptr<PrintServiceDouble> sharedOpenApi;

    PreferencesTestFolders folders;
    PrintServiceDouble& service = *sharedService;
    PrintServiceDouble& openApi = *sharedOpenApi;
    PrintServiceDouble::QRScenario scenario;
    QLabel openerName{"opener name"};
    QLineEdit openerID{"opener id"};
    QPushButton openerButton{"扫码获取用户信息"};
    std::unique_ptr<QRCodeWindow> window;
};

TEST_F(QRCodeWindowTest, ReadsAsADialogWithNamedControlsInBothLanguagesAndEscapeCancels) {
    for (const auto& [language, suffix] :
         {std::pair{QLocale::English, "en"}, std::pair{QLocale::Chinese, "zh_CN"}}) {
        SCOPED_TRACE(suffix);
        platform::installStringTable(QLocale(language));
        open();
        QWidget& shown = *window->widget();
        EXPECT_EQ(testsupport::accessibleRole(shown), QAccessible::Dialog);
        const auto controls = testsupport::expectNamedAndDistinct(shown, suffix);
        EXPECT_EQ(testsupport::controlNamed(controls, "txtUserID").name,
                  platform::localizedString("QRUserIDTitle").remove('&'));
        // Every caption and button with its own access key.
        testsupport::expectAccessKeysPresentAndUnique(shown, suffix);
        EXPECT_EQ(window->webView()->accessibleName(),
                  platform::localizedString("QRAccessibleWebView"));
        EXPECT_EQ(shown.windowTitle(), platform::localizedString("QRTitle"));
        // Round from the user ID: Scan Again (OK is off until a sign-in), the page above them.
        EXPECT_EQ(testsupport::expectTabOrderFollowsReading(shown, suffix).mid(0, 2),
                  QStringList({"txtUserID", "btnScanAgain"}));
        if (language == QLocale::English) {
            EXPECT_EQ(testsupport::withoutAccessKey(window->btnOk()->text()), "OK");
            EXPECT_EQ(testsupport::withoutAccessKey(window->btnScanAgain()->text()), "Scan Again");
            EXPECT_EQ(window->DescptInfor()->text(), "Scan the QR code below:");
            EXPECT_EQ(shown.windowTitle(), "DingTalk QR Sign-in");
        } else {
            EXPECT_EQ(shown.windowTitle(), "钉钉扫码登录");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownUrl().path() == "/QRCodeLogin"; }, 10000));
        QTest::qWait(150);
        testsupport::saveScreenshot(shown, QString("qr-window-") + suffix);

        // Escape cancels: the window closes, its watch ends, nothing reaches the opener.
        QTest::keyClick(window->btnScanAgain(), Qt::Key_Escape);
        EXPECT_FALSE(shown.isVisible());
        EXPECT_FALSE(window->isWatching());
        EXPECT_EQ(openerID.text(), "opener id");
        EXPECT_EQ(openerButton.text(), "扫码获取用户信息");
        window.reset();
    }
}

TEST_F(QRCodeWindowTest, SignsInThroughTheOpenApiHostAndHandsTheIdentityOver) {
    StderrCapture log;
    open();
    EXPECT_EQ(testsupport::withoutAccessKey(window->btnOk()->text()), "确认");
    EXPECT_FALSE(window->btnOk()->isEnabled());
    EXPECT_EQ(testsupport::withoutAccessKey(window->btnScanAgain()->text()), "重新扫描");
    EXPECT_EQ(window->DescptInfor()->text(), "请扫描下方二维码:");
    EXPECT_TRUE(window->lblUserID()->text().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownUrl().path() == "/QRCodeLogin"; }, 10000));
    QTest::qWait(150);
    testsupport::saveScreenshot(*window->widget(), "qr-window-waiting-for-scan");

    expectPage("LoginSuccess", "qr-window-signed-in");
    const QString display = "已登录用户：Demo User；\nEmail地址：demo.user@example.com";
    EXPECT_EQ(window->lblUserID()->text(), display);
    EXPECT_EQ(window->txtUserID()->text(), "ding-user-1");
    EXPECT_EQ(window->DingUID(), "ding-user-1");
    EXPECT_EQ(window->UserID(), display);
    EXPECT_TRUE(window->btnOk()->isEnabled());
    // The two-line result and the user ID below it are in sight, not behind a scroll bar.
    expectInSight(window->lblUserID());
    expectInSight(window->txtUserID());
    expectInSight(window->btnOk());

    const auto asked = service.requestsTo("/getUidByCode");
    ASSERT_EQ(asked.size(), 1u);  // the decoy code on the open-API host never decided
    const auto body = nlohmann::json::parse(asked[0].body);
    EXPECT_EQ(body["dcode"], "abc");
    EXPECT_EQ(body["cname"], "Acme");
    EXPECT_EQ(body.size(), 3u);
    EXPECT_EQ(service.requestsTo("/QRCodeLogin").front().queryParam("cname"), "Acme");
    EXPECT_THAT(log.text(), HasSubstr("input parameter => "));

    QTest::mouseClick(window->btnOk(), Qt::LeftButton);
    EXPECT_FALSE(window->widget()->isVisible());
    EXPECT_EQ(openerID.text(), "ding-user-1");
    EXPECT_EQ(openerName.text(), display);
    EXPECT_EQ(testsupport::withoutAccessKey(openerButton.text()), "重新扫码获取用户信息");
}

TEST_F(QRCodeWindowTest, RejectsDecidingAddressesWithoutAUsableCode) {
    const struct {
        const char* name;
        std::string target;  // where the QR page sends the browser
    } cases[] = {
        {"state before code", "/dingtalk/callback?x=1&state=STATE&y=2?code=abc"},
        {"code without state", "/dingtalk/callback?code=abc"},
        {"a print-service page with neither", "/elsewhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scenario.redirectTarget = c.target;
        service.setQRScenario(scenario);
        service.clearRequests();
        StderrCapture log;
        open();
        expectPage("LoginFailed_1st", &c == &cases[0] ? "qr-window-address-rejected" : "");
        EXPECT_THAT(log.text(), HasSubstr("[ERROR] invalid URL"));
        EXPECT_TRUE(service.requestsTo("/getUidByCode").empty());
        EXPECT_FALSE(window->btnOk()->isEnabled());
        EXPECT_TRUE(window->lblUserID()->text().isEmpty());
    }
}

TEST_F(QRCodeWindowTest, AFirstLoadThatEndsElsewhereDecidesAtOnce) {
    service.setAnswer("/QRCodeLogin",
                      testsupport::answer<Answer>(302, "", "text/html", "/elsewhere"));
    StderrCapture log;
    open();
    expectPage("LoginFailed_1st");
    EXPECT_THAT(log.text(), HasSubstr("[ERROR] invalid URL"));
}

TEST_F(QRCodeWindowTest, AnEmptyCodeIsAskedForAndAFailedRequestKeepsOkDisabled) {
    scenario.redirectTarget = "/dingtalk/callback?code=&state=STATE";
    service.setQRScenario(scenario);
    StderrCapture log;
    open();
    expectPage("LoginFailed_1st", "qr-window-request-failed");
    const auto asked = service.requestsTo("/getUidByCode");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(asked[0].body)["dcode"], "");
    // The double refuses an unknown code with a non-zero errcode.
    EXPECT_THAT(log.text(), HasSubstr("[ERROR] res_code=0 errcode=40078 when getUidByCode"));
    EXPECT_EQ(window->lblUserID()->text(), "登录用户：未知；登录失败。");
    EXPECT_FALSE(window->btnOk()->isEnabled());
    EXPECT_TRUE(window->DingUID().isEmpty());
}

TEST_F(QRCodeWindowTest, AnIdentityWithoutEmailFailsButOkClosesWithoutWritingBack) {
    service.setAnswer("/getUidByCode",
                      testsupport::answer<Answer>(
                          200, R"({"errcode":0,"data":{"userid":"u-1","name":"No Mail"}})"));
    open();
    expectPage("LoginFailed_1st", "qr-window-identity-incomplete");
    EXPECT_EQ(window->lblUserID()->text(), "登录失败。");
    EXPECT_TRUE(window->btnOk()->isEnabled());
    EXPECT_TRUE(window->txtUserID()->text().isEmpty());
    QTest::mouseClick(window->btnOk(), Qt::LeftButton);
    EXPECT_FALSE(window->widget()->isVisible());
    EXPECT_EQ(openerID.text(), "opener id");
    EXPECT_EQ(openerName.text(), "opener name");
    EXPECT_EQ(openerButton.text(), "扫码获取用户信息");
}

TEST_F(QRCodeWindowTest, AnUnreachableQRPageShowsConnectFailedAndStartsNoWatch) {
    StderrCapture log;
    open("127.0.0.1:1");
    EXPECT_FALSE(window->isWatching());
    EXPECT_THAT(log.text(), HasSubstr("when QRCodeLogin"));
    EXPECT_THAT(log.text(), HasSubstr("[ERROR] res_code=7 when QRCodeLogin"));
    expectPage("ConnectFailed", "qr-window-connect-failed");
    EXPECT_FALSE(window->btnOk()->isEnabled());
}

TEST_F(QRCodeWindowTest, ScanAgainClearsTheResultsAndOnlyTheNewWatchDecides) {
    open();
    expectPage("LoginSuccess");
    ASSERT_TRUE(window->btnOk()->isEnabled());

    // The next scan decides late, so the cleared state can be seen before it.
    scenario.delay = 1500ms;
    service.setQRScenario(scenario);
    service.clearRequests();
    QTest::mouseClick(window->btnScanAgain(), Qt::LeftButton);
    EXPECT_TRUE(window->lblUserID()->text().isEmpty());
    EXPECT_TRUE(window->txtUserID()->text().isEmpty());
    EXPECT_TRUE(window->DingUID().isEmpty());
    EXPECT_TRUE(window->UserID().isEmpty());
    EXPECT_FALSE(window->btnOk()->isEnabled());
    EXPECT_TRUE(window->isWatching());

    // Scanning again while that watch still waits ends it: one address, one decision.
    QTest::qWait(300);
    QTest::mouseClick(window->btnScanAgain(), Qt::LeftButton);
    ASSERT_TRUE(waitDecided());
    expectPage("LoginSuccess");
    QTest::qWait(1500);  // time for an ended watch to act, if it could
    // Two fetches of the QR page by the window (the web view's own loads carry a browser's
    // User-Agent), and one identity request.
    const auto pages = service.requestsTo("/QRCodeLogin");
    EXPECT_EQ(std::count_if(pages.begin(), pages.end(),
                            [](const auto& r) { return !r.header("User-Agent"); }),
              2);
    EXPECT_EQ(service.requestsTo("/getUidByCode").size(), 1u);
}

TEST_F(QRCodeWindowTest, ClosingTheWindowEndsItsWatch) {
    open();
    ASSERT_TRUE(window->isWatching());
    window->widget()->close();
    EXPECT_FALSE(window->isWatching());
    QTest::qWait(1500);  // the page would have reached the callback by now
    EXPECT_TRUE(service.requestsTo("/getUidByCode").empty());
    EXPECT_TRUE(openerID.text() == "opener id");
}

// Each local page in the app's language, Chinese as it always was and English otherwise, its
// text readable through the accessibility interface as the web view's description.
TEST_F(QRCodeWindowTest, ShowsEachLocalPageInTheAppsLanguage) {
    struct PageCase {
        const char* page;
        const char* zhHeading;
        const char* enHeading;
    };
    const PageCase pages[] = {
        {"ConnectFailed", "无法连接云打印服务器", "Cannot connect to the cloud print server"},
        {"LoginFailed_1st", "登录失败", "Sign-in failed"},
        {"LoginSuccess", "登录成功", "Signed in"},
    };
    const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (const auto& [locale, suffix] :
         {std::pair{"zh_CN", QString()}, std::pair{"en_US", QString("_en")}}) {
        SCOPED_TRACE(locale);
        platform::installStringTable(QLocale(QString::fromLatin1(locale)));
        create();
        window->widget()->show();
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(window->webView());
        ASSERT_NE(view, nullptr);
        for (const PageCase& c : pages) {
            window->showHtml(c.page);
            expectPage(c.page);
            const QString heading = QString::fromUtf8(suffix.isEmpty() ? c.zhHeading : c.enHeading);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return view->text(QAccessible::Description).contains(heading); }, 10000))
                << view->text(QAccessible::Description).toStdString();
            if (!suffix.isEmpty()) {
                EXPECT_FALSE(view->text(QAccessible::Description).contains(han))
                    << view->text(QAccessible::Description).toStdString();
            }
            QTest::qWait(300);
            testsupport::saveScreenshot(*window->webView(),
                                        QStringLiteral("page-") + c.page + suffix);
        }
        // A page that is not there loads nothing.
        window->showHtml("NoSuchPage");
        QTest::qWait(200);
        EXPECT_EQ(shownPage(), "LoginSuccess" + suffix + ".htm");
        window.reset();
    }
}

// The preferences window opens the QR window in a sign-in process of its own, with the stored
// settings on the process's standard input, and saves what the process hands back on OK.
class QRCodeOpenerTest : public QRCodeWindowTest {
  protected:
    std::unique_ptr<SettingWindow> openPreferences(const std::map<std::string, std::string>& stored,
                                                   const QString& whenSignedIn = {}) {
        folders.writeUserPreferences(stored);
        auto preferences = std::make_unique<SettingWindow>();
        QStringList arguments{"--watch-ms", "100", "--open-api-host",
                              QString::fromStdString(openApi.hostAndPort() + "/")};
        if (!whenSignedIn.isEmpty()) {
            arguments << "--when-signed-in" << whenSignedIn;
        }
        testsupport::useTestSignIn(*preferences, arguments);
        preferences->windowDidLoad();
        preferences->show();
        return preferences;
    }
    std::map<std::string, std::string> storedServer(const std::string& dingUID = {}) const {
        std::map<std::string, std::string> stored{
            {"CorpName", "Acme"}, {"ServerIP1", "127"},
            {"ServerIP2", "0"},   {"ServerIP3", "0"},
            {"ServerIP4", "1"},   {"ServerPort", std::to_string(service.port())},
            {"UseHttps", "0"},    {"UseProxy", "0"}};
        if (!dingUID.empty()) {
            stored["DingUID"] = dingUID;
        }
        return stored;
    }
    static bool waitEnded(SettingWindow& preferences, int milliseconds = 15000) {
        return QTest::qWaitFor([&] { return preferences.qrCodeSignIn() == nullptr; }, milliseconds);
    }
    static bool allGone(const std::set<int>& processes) {
        return std::none_of(processes.begin(), processes.end(), [](int process) {
            return std::filesystem::exists("/proc/" + std::to_string(process));
        });
    }
    static std::string procFile(qint64 pid, const char* name) {
        std::ifstream file("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
};

TEST_F(QRCodeOpenerTest, PreferencesSaveTheScannedIdentifier) {
    doubles::TinyProxy proxy;
    auto stored = testsupport::storedProxy(proxy);
    stored.merge(storedServer("ding-old"));
    stored.insert(
        {{"UseLocalServer", "0"}, {"UseHttpsForLocalServer", "0"}, {"LocalServerPort", "80"}});
    auto preferences = openPreferences(stored, "ok");
    auto& ui = preferences->ui();
    EXPECT_EQ(ui.txtFldDingUID->text(), "ding-old");

    QTest::mouseClick(ui.btnScanQRCode, Qt::LeftButton);
    QRCodeSignInProcess* signIn = preferences->qrCodeSignIn();
    ASSERT_NE(signIn, nullptr);
    const qint64 pid = signIn->processId();
    // A second click starts no second process.
    QTest::mouseClick(ui.btnScanQRCode, Qt::LeftButton);
    EXPECT_EQ(preferences->qrCodeSignIn(), signIn);
    EXPECT_EQ(signIn->processId(), pid);

    // The inputs arrived: the page fetch named the stored server and corporate name and went
    // through the stored proxy with its credentials. None of them is on the process's command
    // line or in its environment.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !service.requestsTo("/QRCodeLogin").empty(); }, 15000));
    EXPECT_NE(proxy.log().find("QRCodeLogin"), std::string::npos) << proxy.log();
    const std::string commandLine = procFile(pid, "cmdline");
    const std::string environment = procFile(pid, "environ");
    ASSERT_FALSE(commandLine.empty());
    ASSERT_FALSE(environment.empty());
    for (const std::string& secret : {proxy.password(), proxy.user()}) {
        EXPECT_EQ(commandLine.find(secret), std::string::npos);
        EXPECT_EQ(environment.find(secret), std::string::npos);
    }
    // The preferences window stays usable while the sign-in runs.
    ui.txtFldCorpName->setText("typed meanwhile");
    QTest::keyClick(ui.txtFldCorpName, Qt::Key_X);
    EXPECT_EQ(ui.txtFldCorpName->text(), "typed meanwhilex");
    ui.txtFldCorpName->setText("Acme");

    // The test process clicks OK once the identity has arrived; the result comes back.
    ASSERT_TRUE(waitEnded(*preferences, 30000));
    EXPECT_EQ(ui.txtFldDingUID->text(), "ding-user-1");
    EXPECT_FALSE(ui.lblDingUserName->text().isEmpty());
    EXPECT_EQ(testsupport::withoutAccessKey(ui.btnScanQRCode->text()), "重新扫码获取用户信息");
    testsupport::saveScreenshot(*preferences, "preferences-window-after-scan");

    StderrCapture log;
    QTest::mouseClick(ui.btnOK, Qt::LeftButton);
    const auto saved = testsupport::readPropertyList(folders.userPreferencePath()).entries;
    ASSERT_FALSE(saved.empty());
    // Every setting of the preferences window's table is saved, the identifier among them, and
    // the server in the setup view's form.
    for (const auto& setting : settings::kPreferencesSettings) {
        EXPECT_TRUE(std::any_of(saved.begin(), saved.end(), [&setting](const auto& entry) {
            return entry.first == setting.key;
        })) << setting.key;
    }
    EXPECT_TRUE(std::find(saved.begin(), saved.end(),
                          std::pair<std::string, std::string>("DingUID", "ding-user-1")) !=
                saved.end());
    EXPECT_TRUE(std::any_of(saved.begin(), saved.end(),
                            [](const auto& entry) { return entry.first == "ServerName"; }));
    // The store's writer saved it, through the copy step, without logging the proxy password.
    EXPECT_THAT(log.text(), HasSubstr("Succeeded to copy file com.tamsk.Orbenst.plist"));
    EXPECT_THAT(log.text(), Not(HasSubstr(proxy.password())));
}

// A sign-in process that ends without OK changes nothing in the form; one that fails says so in
// one log line.
TEST_F(QRCodeOpenerTest, ASignInWithoutOkChangesNothing) {
    struct Case {
        const char* name;
        QString whenSignedIn;
        const char* logged;  // null: nothing logged
    };
    const Case cases[] = {
        {"the process crashes", "crash", "[ERROR] The QR sign-in ended without a result: "},
        {"the process exits with a status", "exit=3",
         "[ERROR] The QR sign-in ended without a result: the sign-in process exited with status 3"},
        {"the process exits without writing", "exit=0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        auto preferences = openPreferences(storedServer("ding-old"), c.whenSignedIn);
        auto& ui = preferences->ui();
        const QString title = ui.btnScanQRCode->text();
        const QString name = ui.lblDingUserName->text();
        StderrCapture log;
        QTest::mouseClick(ui.btnScanQRCode, Qt::LeftButton);
        ASSERT_NE(preferences->qrCodeSignIn(), nullptr);
        ASSERT_TRUE(waitEnded(*preferences, 30000));
        // It ended after the identity request: it had a result it never handed over.
        EXPECT_FALSE(service.requestsTo("/getUidByCode").empty());
        EXPECT_EQ(ui.txtFldDingUID->text(), "ding-old");
        EXPECT_EQ(ui.lblDingUserName->text(), name);
        EXPECT_EQ(ui.btnScanQRCode->text(), title);
        const std::string text = log.text();
        const std::string prefix = "[ERROR] The QR sign-in ended";
        if (c.logged) {
            EXPECT_THAT(text, HasSubstr(c.logged));
            EXPECT_EQ(text.find(prefix), text.rfind(prefix)) << "one line only";
        } else {
            EXPECT_THAT(text, Not(HasSubstr(prefix)));
        }
        // A new sign-in can start.
        QTest::mouseClick(ui.btnScanQRCode, Qt::LeftButton);
        EXPECT_NE(preferences->qrCodeSignIn(), nullptr);
        preferences->close();
        ASSERT_TRUE(waitEnded(*preferences, 5000));
    }
}

TEST_F(QRCodeOpenerTest, ClosingThePreferencesWindowClosesTheQRWindow) {
    auto preferences = openPreferences(storedServer("ding-old"));
    preferences->clickScanQRCodeButton();
    ASSERT_NE(preferences->qrCodeSignIn(), nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !service.requestsTo("/QRCodeLogin").empty(); }, 15000));
    preferences->close();
    ASSERT_TRUE(waitEnded(*preferences, 5000));
    QTest::qWait(1000);
    EXPECT_TRUE(service.requestsTo("/getUidByCode").empty());
    EXPECT_EQ(preferences->ui().txtFldDingUID->text(), "ding-old");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folders.stagedPreferencePath())));
}

// Closing during a slow identity request (the double holds its answer back for 8 s) ends the
// sign-in process at once: the request ends with its watch, and the double sees the client go.
TEST_F(QRCodeOpenerTest, ClosingDuringTheIdentityRequestReturnsAtOnce) {
    struct Case {
        const char* name;
        std::function<void(SettingWindow&)> close;
    };
    const Case cases[] = {
        {"the QR window", [](SettingWindow& preferences) { preferences.qrCodeSignIn()->close(); }},
        {"the preferences window", [](SettingWindow& preferences) { preferences.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        Answer slow = testsupport::answer<Answer>(
            200, R"({"errcode":0,"data":{"userid":"u","name":"n","email":"e"}})");
        slow.delay = 8s;
        service.setAnswer("/getUidByCode", slow);
        scenario.redirectTarget = callback("abc");
        service.setQRScenario(scenario);
        auto preferences = openPreferences(storedServer(), "ok");
        preferences->clickScanQRCodeButton();
        ASSERT_NE(preferences->qrCodeSignIn(), nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !service.requestsTo("/getUidByCode").empty(); }, 15000));

        const auto start = std::chrono::steady_clock::now();
        c.close(*preferences);
        const double closeReturned =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(waitEnded(*preferences, 5000));
        const double processGone =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "[ figures ] closing %s: close() returned after %.1f ms, sign-in process ended "
            "after %.1f ms\n",
            c.name, closeReturned * 1000, processGone * 1000);
        EXPECT_LT(closeReturned, 1.0);
        EXPECT_LT(processGone, 2.0);
        ASSERT_TRUE(service.waitUntilAllEnded(1s));
        const auto asked = service.requestsTo("/getUidByCode");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].clientLeft);
        // Nothing of the ended scan reaches the opener.
        EXPECT_EQ(preferences->ui().txtFldDingUID->text(), "");
    }
}

#ifdef VELQUIN_APP
// The app's own sign-in mode: the window opens from the inputs on standard input, and closing
// it ends the process with every web-engine helper below it; the app itself never loads the web
// engine.
TEST_F(QRCodeOpenerTest, TheAppsSignInModeEndsWithItsWebEngine) {
    doubles::TinyProxy proxy;
    auto stored = testsupport::storedProxy(proxy);
    stored.merge(storedServer("ding-old"));
    auto preferences = openPreferences(stored);
    preferences->setQRCodeSignInProgram(QStringLiteral(VELQUIN_APP),
                                        {QString::fromLatin1(kQRCodeSignInArgument)});
    QTest::mouseClick(preferences->ui().btnScanQRCode, Qt::LeftButton);
    ASSERT_NE(preferences->qrCodeSignIn(), nullptr);
    const qint64 pid = preferences->qrCodeSignIn()->processId();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !service.requestsTo("/QRCodeLogin").empty(); }, 20000));
    EXPECT_NE(proxy.log().find("QRCodeLogin"), std::string::npos) << proxy.log();
    const std::string commandLine = procFile(pid, "cmdline");
    EXPECT_EQ(commandLine, std::string(VELQUIN_APP) + '\0' + kQRCodeSignInArgument + '\0');
    EXPECT_EQ(procFile(pid, "environ").find(proxy.password()), std::string::npos);
    EXPECT_FALSE(testsupport::webEngineLoaded());
    // The web engine's helpers run below the sign-in process.
    std::set<int> helpers;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            helpers = testsupport::descendantsOf(static_cast<int>(pid));
            return !helpers.empty();
        },
        15000));

    const auto closed = std::chrono::steady_clock::now();
    preferences->qrCodeSignIn()->close();
    ASSERT_TRUE(waitEnded(*preferences, 5000));
    // Within 5 s no process of the sign-in is left.
    EXPECT_TRUE(QTest::qWaitFor([&] { return allGone(helpers); }, 5000));
    std::printf("[ figures ] the sign-in process and its %zu helpers ended %.1f ms after close\n",
                helpers.size(),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - closed)
                    .count());
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)));
    EXPECT_EQ(preferences->ui().txtFldDingUID->text(), "ding-old");
}
#endif

}  // namespace
}  // namespace velquin
