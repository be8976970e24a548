// ViewController: the setup view, content of the app's first window. It shows the cloud print
// server, the proxy, the printer name and the print user ID, corrects the fields while the
// user types, checks the address, signs the user in to the print service, and saves the
// settings (then quits), installs (hands over to the install view) or cancels.
//
// The sign-in requests and the copy step run off the window thread (BusyWork.h): the window
// stays painted, the form is disabled behind a busy indicator, and the sign-in can be cancelled.
#pragma once

#include "PreferenceStore.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QAbstractButton;
class QGroupBox;

namespace Ui {
class ViewController;
}

namespace velquin {

namespace platform {
class OctetFields;
}

class KVPrinterInstaller;
class ViewController2;
class showHelpHowToGetUID;

// The preference store's lookups are offered on the view itself (ViewController::getServerPort()
// and so on); they are the store's own static operations, not copies.
class ViewController : public QWidget, public PreferenceStore {
    Q_OBJECT

  public:
    // The identifier of the view in the app's initial window.
    static constexpr const char* kFirstViewIdentifier = "firstView";
    // The segue from this view to the install view.
    static constexpr const char* kInstallSegue = "segue1to2";

    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    // What the app does to quit: QCoreApplication::quit() unless replaced (tests observe it).
    void setQuitHandler(std::function<void()> quit);
    // Where getIPAddress() takes the machine's own IPv4 address from: the operating system's
    // interface list unless replaced; nothing means no usable address.
    void setLocalAddressSource(std::function<std::optional<std::string>()> source);

    // Outlets of the layout.
    QLabel* lblPrinterDesc() const;
    QLineEdit* txtPortName() const;
    QGroupBox* lblServerSettingGroup() const;
    QLabel* lblServerIP() const;
    QLineEdit* txtServerName() const;
    QLabel* lblServerPort() const;
    QLineEdit* txtFldServerPort() const;
    QCheckBox* btnChkHttps() const;
    QGroupBox* lblProxySettings() const;
    QCheckBox* btnChkProxy() const;
    QLabel* lblProxyIP() const;
    QLineEdit* txtFldProxyIP1() const;
    QLineEdit* txtFldProxyIP2() const;
    QLineEdit* txtFldProxyIP3() const;
    QLineEdit* txtFldProxyIP4() const;
    QLabel* lblProxyPort() const;
    QLineEdit* txtFldProxyPort() const;
    QLabel* lblUserName() const;
    QLineEdit* txtFldUserName() const;
    QLabel* lblPasswd() const;
    QLineEdit* txtFldPassword() const;
    QLabel* lblPrintUserID() const;
    QLineEdit* txtPrintUserID() const;
    QAbstractButton* btnHelp1() const;
    QLabel* btnHelp2() const;
    QPushButton* btnTestConnect() const;
    QPushButton* buttonOkay() const;
    QPushButton* buttonCancel() const;
    QPushButton* btnInstall() const;

    // The view's identifier ("firstView" in the app's initial window).
    QString identifier() const;

    // State besides the controls.
    QString PrinterName() const { return PrinterName_; }
    std::optional<QString> Passwd() const { return Passwd_; }
    std::optional<QString> DistributedIP() const { return DistributedIP_; }
    std::optional<QString> DistributedIPPort() const { return DistributedIPPort_; }
    KVPrinterInstaller* printerInstaller() const { return printerInstaller_.get(); }
    showHelpHowToGetUID* showHelpWindow() const { return showHelpWindow_.get(); }
    // The install view the segue opened, if any.
    ViewController2* installView() const { return installView_.get(); }

    // Checks of the address and the sign-in. Each answers no after showing its own alert,
    // except the sign-in on a machine without a network address, which answers no silently.
    bool checkServerIPAddress();
    // The machine's own IPv4 address in dotted form, or "error".
    QString getIPAddress() const;
    bool isServerIPAddressAccesible();
    // Second stage of the sign-in at the distributed print server; shows nothing.
    bool testDistributeIP(const QString& testIP, const QString& testIPPort);

    // The change check of Cancel: true when any field differs from its stored value.
    bool IsSettingChanged() const;
    // Stages the 15 settings of this view and, with copyFlag, runs the privileged copy step.
    // When the staging copy cannot be written (nothing is kept, and no copy runs), or the copy
    // failed for a reason the user did not choose (the script's own failure, no program to ask
    // for the password), it says why in an alert and answers false, so the caller keeps the view
    // open with everything as typed; otherwise true (a dismissed prompt or a refusal included,
    // which are only logged).
    bool saveDingUIDToConfigPlist(bool copyFlag);

    // Opens the destination of a segue, after prepareForSegue() has handed it what it needs.
    void performSegueWithIdentifier(const QString& identifier);
    // Hands the printer name to a destination that accepts one (property "printerName").
    void prepareForSegue(const QString& identifier, QObject* destination);

  public slots:
    void clickChkBoxUseHttpsButton(QCheckBox* sender);
    void clickChkboxUserProxyServer();
    void clickbtnHelp1();
    void clickFinishButton();
    void testServerConnection();
    void clickOKButton();
    void clickBtnInstall();
    void clickCancelButton();
    void showSaveAlert();
    // The field filters: corrects the edited field's text silently. A dotted address in a proxy
    // octet is spread over the four octets first, and a full octet moves on to the next.
    void controlTextDidChange(QLineEdit* field);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void viewDidLoad();
    void initWindow();
    void viewDidAppear();
    // The three blank-field checks, then the address check and the sign-in.
    bool blankFieldChecks();
    bool commonChecks();
    void quitApplication();
    // At the first showing: an alert naming the user's settings file when it cannot be read.
    void tellUnreadableFile();
    SetupViewForm currentForm() const;
    // The field rule of one field, applied in place.
    void correctField(QLineEdit* field);
    // Names for assistive technology where a control's visible text does not tell it apart.
    void nameControls();

    std::unique_ptr<Ui::ViewController> ui_;
    std::unique_ptr<KVPrinterInstaller> printerInstaller_;
    std::unique_ptr<showHelpHowToGetUID> showHelpWindow_;
    std::unique_ptr<ViewController2> installView_;
    QString PrinterName_;
    std::optional<QString> Passwd_;
    std::optional<QString> DistributedIP_;
    std::optional<QString> DistributedIPPort_;
    std::function<void()> quit_;
    std::function<std::optional<std::string>()> localAddress_;
    QWidget* watchedWindow_ = nullptr;
    bool toldUnreadableFile_ = false;
    platform::OctetFields* proxyOctets_ = nullptr;  // a child of the view
};

}  // namespace velquin
