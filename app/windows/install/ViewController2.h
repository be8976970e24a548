// ViewController2: the install view. Shown after the setup view has checked and staged the
// settings, it runs the privileged install script once on a worker thread, shows that the
// driver is being installed and then the outcome, and quits the app on Finish.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Ui {
class ViewController2;
}

namespace velquin {

class KVPrinterInstaller;
struct ScriptOutcome;

class ViewController2 : public QWidget {
    Q_OBJECT
    // The hand-over key of the segue "segue1to2": setProperty("printerName", name).
    Q_PROPERTY(QString printerName READ PrinterName WRITE setPrinterName)
    Q_PROPERTY(QString userID READ UserID WRITE setUserID)

  public:
    // The installer runs through the process-wide administrator prompt.
    explicit ViewController2(QWidget* parent = nullptr);
    // Runs through the given installer instead.
    explicit ViewController2(std::shared_ptr<KVPrinterInstaller> installer,
                             QWidget* parent = nullptr);
    // Waits for a running install to hand over its outcome: the view outlives its worker.
    ~ViewController2() override;

    // Name of the printer queue to set up; set by the setup view before the view is shown.
    QString PrinterName() const { return PrinterName_; }
    void setPrinterName(const QString& name) { PrinterName_ = name; }

    // User identity handed to the install script; nothing sets it on the install road.
    QString UserID() const { return UserID_; }
    void setUserID(const QString& userID) { UserID_ = userID; }

    // The values of the run: empty until the view is first shown.
    QString printerName() const { return printerName_; }
    QString UrlProtocol() const { return UrlProtocol_; }

    // Outlets of the layout.
    QLabel* lblInstallInfor() const;
    // Under the failure text: why the run failed (the install script's reason, or what the
    // administrator prompt answered); hidden until a run has failed.
    QLabel* lblInstallReason() const;
    QProgressBar* installProgress() const;
    // Under the indicator while the script runs: its latest progress line (a step, a wait for
    // another installation), in the user's language; hidden before the first and after the end.
    QLabel* lblInstallStep() const { return lblInstallStep_; }
    QPushButton* buttonFinish() const;

    // True while the progress indicator animates.
    bool isProgressAnimating() const;

  signals:
    // The outcome of the run has been shown (on the main thread).
    void installOutcomeShown(bool succeeded);

  public slots:
    // Finish: quits the app through its normal termination path.
    void cliackButtonFinish();

  protected:
    void showEvent(QShowEvent* event) override;
    // The title-bar close: refused while the script runs, Finish once the outcome is shown.
    void closeEvent(QCloseEvent* event) override;

  private:
    void viewDidLoad();
    void viewDidAppear();
    // The worker's body: runs the install script and hands the outcome to the main thread.
    void installPkg();
    void showInstallOutcome(const ScriptOutcome& outcome);
    // A progress line of the script, under the indicator; a line naming the queue set up is
    // kept for the success text.
    void showProgressLine(const std::string& line);
    // Grows the window to what its texts need at its width (never shrinks it).
    void fitToContent();
    void startProgressAnimation();
    void stopProgressAnimation();

    std::unique_ptr<Ui::ViewController2> ui_;
    QLabel* lblInstallStep_ = nullptr;
    // The queue the script reported set up or updated (main thread only).
    QString setUpQueue_;
    std::shared_ptr<KVPrinterInstaller> printerInstaller_;
    QString PrinterName_;
    QString UserID_;
    // Fixed before the worker starts and never written again, so the worker reads them freely.
    QString printerName_;
    QString UrlProtocol_;
    QString runUserID_;
    bool runStarted_ = false;
    bool outcomeShown_ = false;
    std::thread worker_;
};

// The segue "segue1to2": a new install view for `printerName` (handed over before it is
// shown), centred and shown as its own window. The caller owns it.
std::unique_ptr<ViewController2> performSegue1to2(const QString& printerName);

}  // namespace velquin
