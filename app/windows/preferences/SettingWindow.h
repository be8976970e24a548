// The preferences window: edits the stored cloud server, proxy and local-server settings,
// keeps the address and port fields to digits within range while the user types, checks the
// ports on OK and replaces the preference file through the privileged copy step. It also tests
// both servers and opens the QR sign-in window for the user's DingTalk identity.
#pragma once

#include "QRCodeSignInProcess.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QLineEdit;

namespace Ui {
class SettingWindow;
}

namespace velquin {

namespace platform {
class OctetFields;
}

class KVPrinterInstaller;

class SettingWindow : public QWidget {
    Q_OBJECT

  public:
    explicit SettingWindow(QWidget* parent = nullptr);
    ~SettingWindow() override;

    // Fills the window from the preference file and creates the installer.
    void windowDidLoad();

    // The window's widgets, for the window's own code and for tests that drive it.
    Ui::SettingWindow& ui() { return *ui_; }

    // The QR sign-in process while it runs (its window is open).
    QRCodeSignInProcess* qrCodeSignIn() const;
    // The program that hosts the QR sign-in window: this executable in its sign-in mode unless
    // a test names another.
    void setQRCodeSignInProgram(const QString& program, const QStringList& arguments);

  public slots:
    // Corrects a field after every change of its text: address and port fields keep digits
    // within range, every field drops control characters (PreferencesFieldRules.h). A dotted
    // address in an octet is spread over its four octets first; a full octet moves on.
    void controlTextDidChange(QLineEdit* field);
    void clickUseLocalServerChkBox(QCheckBox* sender);
    void clickOKButton();
    void clickCancelButton();
    void testServerConnection();
    void testLocalServerConnection();
    // Opens the QR sign-in window with the stored server, corporate name and proxy.
    void clickScanQRCodeButton();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The window's texts and the names assistive technology reads, from the string table.
    void showTexts();
    void correctField(QLineEdit* field);
    bool windowShouldClose() const { return true; }
    bool checkPortsBeforeSaving() const;
    void qrCodeSignInEnded(QRCodeSignInProcess::Ending ending, const QRCodeSignInResult& result,
                           const QString& detail);

    std::unique_ptr<Ui::SettingWindow> ui_;
    std::unique_ptr<KVPrinterInstaller> installer_;
    // The last QR sign-in; ended with this window at the latest.
    std::unique_ptr<QRCodeSignInProcess> qrSignIn_;
    QString qrProgram_;
    QStringList qrArguments_;
    // The identifier a QR sign-in handed over; saved instead of the stored one.
    std::optional<std::string> scannedDingUID_;
    // The server's, the proxy's and the local server's address octets (children of the window).
    std::array<platform::OctetFields*, 3> octets_{};
    bool fitted_ = false;
};

}  // namespace velquin
