#include "SacnQRCode.h"

#include "ui_SacnQRCode.h"

#include "AccessibleWindow.h"
#include "HttpClient.h"
#include "Locations.h"
#include "PrintService.h"
#include "QRCodeAddress.h"
#include "StringTable.h"
#include "SystemLog.h"
#include "WindowKeys.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <type_traits>
#include <utility>

#ifndef VELQUIN_DINGTALK_OPENAPI_HOST
#define VELQUIN_DINGTALK_OPENAPI_HOST "oapi.dingtalk.com"
#endif

namespace velquin {

namespace {

// The window's texts: keys of the string table.
constexpr const char* kTitle = "QRTitle";
constexpr const char* kTitleOk = "QRTitleOk";
constexpr const char* kTitleScanAgain = "QRTitleScanAgain";
constexpr const char* kInstruction = "QRInstruction";
constexpr const char* kTitleScanQRCodeAgain = "QRTitleScanQRCodeAgain";
constexpr const char* kSignedInText = "QRSignedIn";
constexpr const char* kIncompleteText = "QRSignInIncomplete";
// The failed-request label names the user, but no name is known when the request failed.
constexpr const char* kRequestFailedText = "QRSignInFailed";
constexpr const char* kUnknownUser = "QRUnknownUser";
constexpr const char* kUserIDTitle = "QRUserIDTitle";
constexpr const char* kWebViewName = "QRAccessibleWebView";

QString L(const char* key) {
    return platform::localizedString(key);
}

// How long after the window has gone its freed memory is handed back to the system.
constexpr std::chrono::milliseconds kReleaseDelay{2000};

const QString kPageConnectFailed = QStringLiteral("ConnectFailed");
const QString kPageLoginFailed = QStringLiteral("LoginFailed_1st");
const QString kPageLoginSuccess = QStringLiteral("LoginSuccess");

std::string toStd(const QString& text) {
    return text.toStdString();
}

QString fromJson(const std::optional<nlohmann::json>& value) {
    return QString::fromStdString(jsonDescription(value));
}

std::string describeThread() {
    std::ostringstream text;
    text << "<thread " << std::this_thread::get_id() << ">";
    return text.str();
}

}  // namespace

QString defaultOpenApiHost() {
    return QStringLiteral(VELQUIN_DINGTALK_OPENAPI_HOST);
}

SacnQRCode::SacnQRCode(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::SacnQRCode>()), openApiHost_(defaultOpenApiHost()) {
    ui_->setupUi(this);
    // The window's own profile, off the record, and its own page: both go when the window
    // goes, and with the last page the web engine ends its page's helper process. Nothing of a
    // sign-in stays on disk.
    profile_ = new QWebEngineProfile(this);
    profile_->setObjectName(QStringLiteral("qrSignInProfile"));
    webView_ = new QWebEngineView(ui_->webViewFrame);
    auto* page = new QWebEnginePage(profile_, webView_);
    page->setObjectName(QStringLiteral("qrSignInPage"));
    webView_->setPage(page);
    webView_->setObjectName(QStringLiteral("myWKWebView"));
    ui_->webViewLayout->addWidget(webView_);
    // Local pages may read themselves only: no other file and nothing remote.
    webView_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    webView_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    connect(webView_, &QWebEngineView::urlChanged, this, [this] { requestedUrl_.reset(); });
    // The web engine's own accessibility tree is built only while a screen reader is running,
    // and then late: the page's text is the view's description as well.
    connect(webView_, &QWebEngineView::loadFinished, this, [this] { describePage(); });
    connect(ui_->btnOk, &QPushButton::clicked, this, &SacnQRCode::clickOKayButton);
    connect(ui_->btnScanAgain, &QPushButton::clicked, this, &SacnQRCode::clickScanAgainButton);

    setWindowTitle(L(kTitle));
    ui_->lblUserIDTitle->setText(L(kUserIDTitle));
    webView_->setAccessibleName(L(kWebViewName));
    // Enter is OK once a sign-in enabled it; Escape cancels: the window closes, nothing is
    // handed over.
    new platform::WindowKeys(this, ui_->btnOk, [this] { close(); });
    platform::exposeWindowAs(*this, QAccessible::Dialog);
}

void SacnQRCode::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!fitted_) {
        fitted_ = true;
        platform::fitWindowToScreen(*this, *ui_->scrollContent);
    }
}

void SacnQRCode::refit() {
    if (isVisible()) {
        platform::refitWindowToScreen(*this, *ui_->scrollContent);
    }
}

void SacnQRCode::describePage() {
    // The page answers late, or from its own destructor while the view is half destroyed: the
    // window's current view is looked up when the text arrives, and there is none once the
    // window has begun to close.
    QPointer<SacnQRCode> window = this;
    webView_->page()->toPlainText([window](const QString& text) {
        if (window && window->webView_) {
            window->webView_->setAccessibleDescription(text.simplified());
        }
    });
}

SacnQRCode::~SacnQRCode() {
    endAndJoinWatches();
    // The page before its profile: the web engine requires it.
    delete std::exchange(webView_, nullptr);
    delete profile_;
#ifdef __GLIBC__
    // The web engine frees what the page held on its own threads shortly after; the heap's
    // free pages then go back to the system instead of staying with the process.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QTimer::singleShot(kReleaseDelay, app, [] { ::malloc_trim(0); });
    }
#endif
}

void SacnQRCode::endAndJoinWatches() {
    endWatch();
    for (auto& watch : endedWatches_) {
        watch->thread.request_stop();
    }
    // Joins. A stopped watch leaves every wait at once (its sleep, a read of the address, its
    // identity request), so this returns as soon as the threads have noticed.
    endedWatches_.clear();
}

void SacnQRCode::setInputs(const QRCodeInputs& inputs) {
    strHttp = inputs.strHttp;
    strServerIPAddress = inputs.strServerIPAddress;
    strCorpName = inputs.strCorpName;
    strUseProxy = inputs.strUseProxy;
    strProxyIPAddressAndPort = inputs.strProxyIPAddressAndPort;
    strUserNameAndPassword = inputs.strUserNameAndPassword;
}

QRCodeInputs SacnQRCode::inputs() const {
    return {strHttp,     strServerIPAddress,       strCorpName,
            strUseProxy, strProxyIPAddressAndPort, strUserNameAndPassword};
}

void SacnQRCode::setOpenerViews(QLabel* userName, QLineEdit* userID, QPushButton* scanButton) {
    viewUserName = userName;
    viewUserID = userID;
    btnScanQRCode = scanButton;
}

void SacnQRCode::setSignedInHandler(
    std::function<void(const QString& dingUID, const QString& userText)> handler) {
    connect(this, &SacnQRCode::signedIn, this, std::move(handler));
}

QWidget* SacnQRCode::webView() const {
    return webView_;
}

QLabel* SacnQRCode::DescptInfor() const {
    return ui_->DescptInfor;
}
QLabel* SacnQRCode::lblUserID() const {
    return ui_->lblUserID;
}
QLineEdit* SacnQRCode::txtUserID() const {
    return ui_->txtUserID;
}
QPushButton* SacnQRCode::btnOk() const {
    return ui_->btnOk;
}
QPushButton* SacnQRCode::btnScanAgain() const {
    return ui_->btnScanAgain;
}

bool SacnQRCode::isWatching() const {
    return watch_ && !watch_->finished;
}

void SacnQRCode::windowDidLoad() {
    ui_->btnOk->setText(L(kTitleOk));
    ui_->btnOk->setEnabled(false);
    ui_->btnScanAgain->setText(L(kTitleScanAgain));
    ui_->lblUserID->clear();
    ui_->DescptInfor->setText(L(kInstruction));
    getScanQRCode();
}

SacnQRCode::ScanInputs SacnQRCode::scanInputs() const {
    ScanInputs inputs;
    inputs.scheme = toStd(strHttp);
    inputs.serverHost = toStd(strServerIPAddress);
    inputs.corpName = toStd(strCorpName);
    inputs.useProxy = toStd(strUseProxy);
    inputs.proxyIPAndPort = toStd(strProxyIPAddressAndPort);
    inputs.userNameAndPasswd = toStd(strUserNameAndPassword);
    const std::string url =
        printservice::qrCodeLoginUrl(inputs.scheme, inputs.serverHost, inputs.corpName);
    // The web view reports addresses in their encoded form; the QR login URL is compared in
    // the same form.
    inputs.qrLoginUrl = toStd(QUrl(QString::fromStdString(url)).toString(QUrl::FullyEncoded));
    inputs.openApiHost = toStd(openApiHost_);
    inputs.period = watchPeriod_;
    return inputs;
}

void SacnQRCode::getScanQRCode() {
    // A new scan ends the one before: its watch may still be waiting for an address, and the
    // address that decides this scan must not decide that one too.
    endWatch();

    const ScanInputs inputs = scanInputs();
    const auto fetched = printservice::fetchQRCodeLoginPage(
        inputs.scheme, inputs.serverHost, inputs.corpName,
        {inputs.useProxy, inputs.proxyIPAndPort, inputs.userNameAndPasswd});
    if (fetched.result != 0 || !fetched.answerPresent) {
        platform::systemLogf("[ERROR] res_code=%d when QRCodeLogin", fetched.result);
        showHtml(kPageConnectFailed);
        return;
    }
    loadInWebView(QUrl(QString::fromStdString(
        printservice::qrCodeLoginUrl(inputs.scheme, inputs.serverHost, inputs.corpName))));
    startWatch(inputs);
}

void SacnQRCode::startWatch(const ScanInputs& inputs) {
    // Watches that have ended on their own are joined here; the others finish their last step.
    std::erase_if(endedWatches_, [](const auto& watch) { return watch->finished.load(); });

    auto watch = std::make_unique<Watch>();
    const QString argument = QStringLiteral("scan %1").arg(++scans_);
    Watch* started = watch.get();
    watch->thread = std::jthread([this, started, inputs, argument](std::stop_token stop) {
        checkUrlChange(stop, inputs, argument);
        started->finished = true;
    });
    watch_ = std::move(watch);
}

void SacnQRCode::endWatch() {
    if (!watch_) {
        return;
    }
    watch_->thread.request_stop();
    endedWatches_.push_back(std::move(watch_));
}

void SacnQRCode::loadInWebView(const QUrl& url) {
    requestedUrl_ = url;
    webView_->load(url);
}

std::optional<std::string> SacnQRCode::currentAddress() const {
    const QUrl url = requestedUrl_ ? *requestedUrl_ : webView_->url();
    if (url.isEmpty()) {
        return std::nullopt;
    }
    return toStd(url.toString(QUrl::FullyEncoded));
}

void SacnQRCode::showHtml(const QString& name) {
    // The page in the app's language: Chinese as it always was, English otherwise. Asked of the
    // installed table itself, which this module shares with the app.
    const QString page =
        L("StringTableLanguage") == QLatin1String("zh_CN") ? name : name + QStringLiteral("_en");
    const auto path = platform::pathForResource(toStd(page), "htm", "html");
    if (!path) {
        return;
    }
    loadInWebView(QUrl::fromLocalFile(QString::fromStdString(*path)));
}

void SacnQRCode::handOver(std::stop_token stop, std::function<void()> work) {
    QMetaObject::invokeMethod(
        this,
        [stop = std::move(stop), work = std::move(work)] {
            // Watches end on this thread only, so this test cannot race with the end.
            if (!stop.stop_requested()) {
                work();
            }
        },
        Qt::QueuedConnection);
}

std::optional<std::optional<std::string>> SacnQRCode::readAddress(std::stop_token stop) {
    struct Slot {
        std::mutex mutex;
        std::condition_variable_any ready;
        std::optional<std::optional<std::string>> address;
    };
    auto slot = std::make_shared<Slot>();
    QMetaObject::invokeMethod(
        this,
        [this, slot] {
            const auto address = currentAddress();
            {
                std::lock_guard lock(slot->mutex);
                slot->address = address;
            }
            slot->ready.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(slot->mutex);
    // Never blocks on the window's thread for good: ending the watch wakes this wait, so the
    // window can end a watch and wait for its thread without a deadlock.
    if (!slot->ready.wait(lock, stop, [&] { return slot->address.has_value(); })) {
        return std::nullopt;
    }
    return slot->address;
}

void SacnQRCode::checkUrlChange(std::stop_token stop, const ScanInputs& inputs,
                                const QString& argument) {
    platform::systemLog("input parameter => " + toStd(argument));
    platform::systemLog("hello " + describeThread());

    std::mutex mutex;
    std::condition_variable_any sleeper;
    std::string deciding;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            if (sleeper.wait_for(lock, stop, inputs.period, [] { return false; }) ||
                stop.stop_requested()) {
                return;
            }
        }
        const auto address = readAddress(stop);
        if (!address) {
            return;  // ended while waiting for the window
        }
        if (!qrcode::isUndecidedAddress(*address, inputs.qrLoginUrl, inputs.openApiHost)) {
            deciding = **address;
            break;
        }
    }

    if (const auto code = qrcode::extractCode(deciding)) {
        getUserIDForDingPrint(stop, inputs, *code);
    } else {
        handOver(stop, [this] {
            platform::systemLog("[ERROR] invalid URL");
            showHtml(kPageLoginFailed);
            emit scanDecided();
        });
    }
}

void SacnQRCode::getUserIDForDingPrint(std::stop_token stop, const ScanInputs& inputs,
                                       const std::string& code) {
    // Ending the watch ends the request at once: closing the window never waits for it.
    const auto answer = printservice::getUidByCode(
        inputs.scheme, inputs.serverHost, inputs.corpName, code,
        {inputs.useProxy, inputs.proxyIPAndPort, inputs.userNameAndPasswd}, stop);
    if (!answer.requestSucceeded) {
        platform::systemLogf("[ERROR] res_code=%d errcode=%s when getUidByCode", answer.result,
                             jsonDescription(answer.errcode).c_str());
        handOver(stop, [this] {
            showHtml(kPageLoginFailed);
            ui_->lblUserID->setText(L(kRequestFailedText).arg(L(kUnknownUser)));
            refit();
            emit scanDecided();
        });
        return;
    }
    if (answer.signedIn) {
        const QString userid = fromJson(answer.userid);
        const QString display = L(kSignedInText).arg(fromJson(answer.name), fromJson(answer.email));
        handOver(stop, [this, userid, display] {
            ui_->txtUserID->setText(userid);
            userID_ = display;
            dingUID_ = userid;
            showHtml(kPageLoginSuccess);
            ui_->lblUserID->setText(display);
            ui_->btnOk->setEnabled(true);
            refit();
            emit scanDecided();
        });
    } else {
        handOver(stop, [this] {
            showHtml(kPageLoginFailed);
            ui_->lblUserID->setText(L(kIncompleteText));
            ui_->btnOk->setEnabled(true);
            refit();
            emit scanDecided();
        });
    }
}

void SacnQRCode::clickOKayButton() {
    if (!dingUID_.isEmpty() && viewUserID) {
        viewUserID->setText(dingUID_);
    }
    if (!userID_.isEmpty()) {
        if (viewUserName) {
            viewUserName->setText(userID_);
        }
        if (btnScanQRCode) {
            btnScanQRCode->setText(L(kTitleScanQRCodeAgain));
        }
    }
    if (!dingUID_.isEmpty()) {
        emit signedIn(dingUID_, userID_);
    }
    close();
}

void SacnQRCode::clickScanAgainButton() {
    getScanQRCode();
    ui_->lblUserID->clear();
    ui_->txtUserID->clear();
    userID_.clear();
    dingUID_.clear();
    ui_->btnOk->setEnabled(false);
}

void SacnQRCode::closeEvent(QCloseEvent* event) {
    // A closed window has no scan: its watches end (a running identity request with them) and
    // are joined, and nothing reaches the opener.
    endAndJoinWatches();
    QWidget::closeEvent(event);
}

}  // namespace velquin

// The module's entry point, looked up by name when the module is loaded.
extern "C" Q_DECL_EXPORT velquin::QRCodeWindow* velquin_create_qrcode_window(QWidget* parent) {
    return new velquin::SacnQRCode(parent);
}
static_assert(
    std::is_same_v<decltype(&velquin_create_qrcode_window), velquin::QRCodeWindowFactory>);
