// What the preferences window and its tests see of the QR sign-in window. The window itself
// carries the web engine and lives in a module that is loaded the first time it opens, so that
// the app starts without the web engine; nothing here needs a web-engine header.
#pragma once

#include <QString>

#include <chrono>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velquin {

// The opener's inputs, set before windowDidLoad.
struct QRCodeInputs {
    QString strHttp;                   // "http" or "https"
    QString strServerIPAddress;        // "a.b.c.d" or "a.b.c.d:port"
    QString strCorpName;               // corporate name
    QString strUseProxy;               // "1" uses the proxy
    QString strProxyIPAddressAndPort;  // "a.b.c.d:port"
    QString strUserNameAndPassword;    // "user:password"
};

class QRCodeWindow {
  public:
    // Ends every watch of the window and waits for their threads.
    virtual ~QRCodeWindow() = default;

    // The window's widget (the same object).
    virtual QWidget* widget() = 0;

    virtual void setInputs(const QRCodeInputs& inputs) = 0;
    virtual QRCodeInputs inputs() const = 0;
    // The opener's elements that OK writes the result into; any may be null.
    virtual void setOpenerViews(QLabel* userName, QLineEdit* userID, QPushButton* scanButton) = 0;
    // Called on the window's thread when OK hands a scanned identifier over.
    virtual void setSignedInHandler(
        std::function<void(const QString& dingUID, const QString& userText)> handler) = 0;
    // How often the watch reads the web view's address (2 s unless a test shortens it).
    virtual void setWatchPeriod(std::chrono::milliseconds period) = 0;
    // The open-API host name whose pages never decide a scan.
    virtual void setOpenApiHost(const QString& host) = 0;

    // Prepares the window and starts the first scan.
    virtual void windowDidLoad() = 0;
    // Shows the local page html/<name>.htm of the resources folder; nothing when it is missing.
    virtual void showHtml(const QString& name) = 0;

    // Results; empty until a sign-in succeeds.
    virtual QString DingUID() const = 0;
    virtual QString UserID() const = 0;
    // True while a watch of this window is still waiting for its deciding address.
    virtual bool isWatching() const = 0;

    // Outlets. The web view answers its address through its "url" property.
    virtual QWidget* webView() const = 0;
    virtual QLabel* DescptInfor() const = 0;
    virtual QLabel* lblUserID() const = 0;
    virtual QLineEdit* txtUserID() const = 0;
    virtual QPushButton* btnOk() const = 0;
    virtual QPushButton* btnScanAgain() const = 0;
};

// The module's one entry point: a new QR sign-in window, a child of `parent` when given.
using QRCodeWindowFactory = QRCodeWindow* (*)(QWidget* parent);
inline constexpr const char* kQRCodeWindowFactorySymbol = "velquin_create_qrcode_window";

}  // namespace velquin
