// The QR sign-in window: shows the print service's QR login page in a web view, watches the
// page's address on its own thread until an address decides the scan, takes the one-time code
// from it, asks the print service for the user's DingTalk identity and, on OK, hands the
// identifier and a display text to the window that opened it.
#pragma once

#include "QRCodeWindow.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineProfile;
class QWebEngineView;

namespace Ui {
class SacnQRCode;
}

namespace velquin {

// The DingTalk open-API host: pages on it belong to the login and never decide a scan.
QString defaultOpenApiHost();

class SacnQRCode : public QWidget, public QRCodeWindow {
    Q_OBJECT

  public:
    explicit SacnQRCode(QWidget* parent = nullptr);
    // Ends every watch of this window and waits for their threads; a running identity request
    // ends at once with its watch.
    ~SacnQRCode() override;

    QWidget* widget() override { return this; }
    void setInputs(const QRCodeInputs& inputs) override;
    QRCodeInputs inputs() const override;
    void setOpenerViews(QLabel* userName, QLineEdit* userID, QPushButton* scanButton) override;
    void setSignedInHandler(
        std::function<void(const QString& dingUID, const QString& userText)> handler) override;

    // Inputs, set by the opener before windowDidLoad.
    QString strHttp;                      // "http" or "https"
    QString strServerIPAddress;           // "a.b.c.d" or "a.b.c.d:port"
    QString strCorpName;                  // corporate name
    QString strUseProxy;                  // "1" uses the proxy
    QString strProxyIPAddressAndPort;     // "a.b.c.d:port"
    QString strUserNameAndPassword;       // "user:password"
    QPointer<QLabel> viewUserName;        // receives the display text on OK
    QPointer<QLineEdit> viewUserID;       // receives the DingTalk user identifier on OK
    QPointer<QPushButton> btnScanQRCode;  // retitled after a sign-in

    // How often the watch reads the web view's address (2 s unless a test shortens it).
    void setWatchPeriod(std::chrono::milliseconds period) override { watchPeriod_ = period; }
    // The open-API host name; defaultOpenApiHost() unless a test moves it.
    void setOpenApiHost(const QString& host) override { openApiHost_ = host; }

    // Results, on the window's thread; empty until a sign-in succeeds.
    QString DingUID() const override { return dingUID_; }
    QString UserID() const override { return userID_; }

    // Prepares the window and starts the first scan.
    void windowDidLoad() override;
    // Fetches the QR login page, lets the web view load it and starts a new watch.
    void getScanQRCode();
    // Shows the local page html/<name>.htm of the resources folder; nothing when it is missing.
    void showHtml(const QString& name) override;

    // Outlets.
    QWebEngineView* myWKWebView() const { return webView_; }
    QWidget* webView() const override;
    QLabel* DescptInfor() const override;
    QLabel* lblUserID() const override;
    QLineEdit* txtUserID() const override;
    QPushButton* btnOk() const override;
    QPushButton* btnScanAgain() const override;

    // True while a watch of this window is still waiting for its deciding address.
    bool isWatching() const override;

  public slots:
    void clickOKayButton();
    void clickScanAgainButton();

  signals:
    // OK handed a scanned identifier to the opener.
    void signedIn(const QString& dingUID, const QString& userText);
    // A watch decided its scan (for whoever waits on it; tests do).
    void scanDecided();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // What a watch needs of the window, copied when it starts so that its thread reads no
    // member of the window.
    struct ScanInputs {
        std::string scheme;
        std::string serverHost;
        std::string corpName;
        std::string useProxy;
        std::string proxyIPAndPort;
        std::string userNameAndPasswd;
        std::string qrLoginUrl;  // as the web view writes it
        std::string openApiHost;
        std::chrono::milliseconds period;
    };
    struct Watch {
        std::atomic<bool> finished{false};
        std::jthread thread;  // last: it starts after the flag exists and stops before it goes
    };

    ScanInputs scanInputs() const;
    void startWatch(const ScanInputs& inputs);
    void endWatch();
    // Ends the current watch and every ended one still finishing, and joins their threads.
    void endAndJoinWatches();
    void loadInWebView(const QUrl& url);
    std::optional<std::string> currentAddress() const;

    // The watch and what it runs, on its own thread.
    void checkUrlChange(std::stop_token stop, const ScanInputs& inputs, const QString& argument);
    void getUserIDForDingPrint(std::stop_token stop, const ScanInputs& inputs,
                               const std::string& code);
    // Hands `work` to the window's thread; it is dropped there when the watch has ended by then,
    // so an ended watch never acts on the window.
    void handOver(std::stop_token stop, std::function<void()> work);
    // Reads the web view's address on the window's thread; nothing when the watch ends first.
    std::optional<std::optional<std::string>> readAddress(std::stop_token stop);

    std::unique_ptr<Ui::SacnQRCode> ui_;
    QWebEngineProfile* profile_ = nullptr;  // the window's own, deleted after the web view
    QWebEngineView* webView_ = nullptr;     // in the window's layout; deleted before the profile
    // The address a load was asked for until the web view reports its own: the view keeps
    // showing the previous page's address until the new page is committed.
    std::optional<QUrl> requestedUrl_;
    QString dingUID_;
    QString userID_;
    std::chrono::milliseconds watchPeriod_{2000};
    QString openApiHost_;
    std::unique_ptr<Watch> watch_;
    std::vector<std::unique_ptr<Watch>> endedWatches_;
    int scans_ = 0;
    bool fitted_ = false;  // sized to the screen on the first showing
    // After the result or the page changed: the window grows to show it all.
    void refit();
    // The page's text, read out of the page once it has loaded, for assistive technology.
    void describePage();
};

}  // namespace velquin
