#include "ViewController2.h"

#include "ui_ViewController2.h"

#include "AccessibleWindow.h"
#include "InstallLines.h"
#include "KVPDFInstaller.h"
#include "ScriptLines.h"
#include "StringTable.h"
#include "SystemLog.h"
#include "WindowKeys.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMetaObject>
#include <QShowEvent>
#include <QPainter>
#include <QPixmap>

namespace velquin {

namespace {

// The install view's title names the driver, whatever the printer is called.
constexpr char kInstallViewTitle[] = "VOD Ezidu Zezaza";
// The device URI of every queue this app sets up.
constexpr char kDeviceURI[] = "quorrel:/";

// The view's picture: a printer with a sheet coming out, drawn at the size the layout gives it.
QPixmap printerPicture(int size, qreal ratio) {
    QPixmap picture(QSize(size, size) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = size / 16.0;
    p.setPen(QPen(QColor(0x3c, 0x44, 0x50), u * 0.35));
    p.setBrush(QColor(0xf4, 0xf6, 0xf9));
    p.drawRect(QRectF(4 * u, 1 * u, 8 * u, 5 * u));  // paper tray
    p.setBrush(QColor(0x8a, 0x94, 0xa3));
    p.drawRoundedRect(QRectF(1 * u, 5 * u, 14 * u, 6.5 * u), u, u);  // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4 * u, 9.5 * u, 8 * u, 5.5 * u));  // printed sheet
    p.setPen(QPen(QColor(0x1f, 0x6f, 0xd1), u * 0.5));
    p.drawLine(QPointF(5.5 * u, 11.5 * u), QPointF(10.5 * u, 11.5 * u));
    p.drawLine(QPointF(5.5 * u, 13.2 * u), QPointF(9 * u, 13.2 * u));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x39, 0xc0, 0x5a));
    p.drawEllipse(QPointF(12.8 * u, 7 * u), 0.6 * u, 0.6 * u);  // power light
    return picture;
}

// Why a run failed, in one line: what the administrator prompt answered, in the user's
// language, or the reason the script gave (its own text). Empty after a success.
QString failureReason(const ScriptOutcome& outcome) {
    if (outcome.succeeded || !outcome.error) {
        return {};
    }
    switch (outcome.error->kind) {
        case platform::AdminErrorKind::Cancelled:
            return platform::localizedString("InforReasonCancelled");
        case platform::AdminErrorKind::Refused:
            return platform::localizedString("InforReasonRefused");
        case platform::AdminErrorKind::NoAgent:
            return platform::localizedString("InforReasonNoAgent");
        case platform::AdminErrorKind::NotStarted:
        case platform::AdminErrorKind::Failed:
            break;
    }
    // The script's reason is one line of its own, begun in lower case; here it is a sentence.
    QString reason = shownInstallLine(outcome.reason);
    if (!reason.isEmpty()) {
        reason[0] = reason[0].toUpper();
    }
    return reason;
}

}  // namespace

ViewController2::ViewController2(QWidget* parent)
    : ViewController2(std::make_shared<KVPrinterInstaller>(), parent) {}

ViewController2::ViewController2(std::shared_ptr<KVPrinterInstaller> installer, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::ViewController2>()),
      printerInstaller_(std::move(installer)) {
    ui_->setupUi(this);
    lblInstallStep_ = new QLabel(this);
    lblInstallStep_->setObjectName(QStringLiteral("lblInstallStep"));
    lblInstallStep_->setWordWrap(true);
    lblInstallStep_->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                             Qt::TextSelectableByKeyboard);
    lblInstallStep_->hide();
    ui_->layoutProgress->addWidget(lblInstallStep_);
    connect(ui_->buttonFinish, &QPushButton::clicked, this, &ViewController2::cliackButtonFinish);
    // Enter is Finish once it is enabled; the window is the app's frame on the install road.
    new platform::WindowKeys(this, ui_->buttonFinish, {});
    platform::exposeWindowAs(*this, QAccessible::Window);
    ui_->lblInstallIcon->setAccessibleName(platform::localizedString("InstallAccessibleIcon"));
    ui_->installProgress->setAccessibleName(platform::localizedString("InstallAccessibleProgress"));
    viewDidLoad();
}

ViewController2::~ViewController2() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

QLabel* ViewController2::lblInstallInfor() const {
    return ui_->lblInstallInfor;
}
QLabel* ViewController2::lblInstallReason() const {
    return ui_->lblInstallReason;
}
QProgressBar* ViewController2::installProgress() const {
    return ui_->installProgress;
}
QPushButton* ViewController2::buttonFinish() const {
    return ui_->buttonFinish;
}

bool ViewController2::isProgressAnimating() const {
    // A bar without a range is Qt's indeterminate (busy) indicator.
    return !ui_->installProgress->isHidden() && ui_->installProgress->maximum() == 0;
}

void ViewController2::viewDidLoad() {
    printerName_.clear();
    UrlProtocol_.clear();
    ui_->buttonFinish->setEnabled(false);
    ui_->lblInstallInfor->setText(platform::localizedString("InforInstallingDriver"));
    startProgressAnimation();
    setWindowTitle(QString::fromLatin1(kInstallViewTitle));
    ui_->buttonFinish->setText(platform::localizedString("TitlButtonFinish"));
    ui_->lblInstallIcon->setPixmap(printerPicture(64, devicePixelRatioF()));
}

void ViewController2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        viewDidAppear();
    }
}

void ViewController2::viewDidAppear() {
    // One run per view: showing the view again (after it was hidden) starts nothing.
    if (runStarted_) {
        return;
    }
    runStarted_ = true;
    printerName_ = PrinterName_;
    UrlProtocol_ = QString::fromLatin1(kDeviceURI);
    runUserID_ = UserID_;
    worker_ = std::thread([this] { installPkg(); });
}

void ViewController2::installPkg() {
    const auto progress = [this](const std::string& line) {
        QMetaObject::invokeMethod(
            this, [this, line] { showProgressLine(line); }, Qt::QueuedConnection);
    };
    ScriptOutcome outcome = printerInstaller_->installPkg(
        runUserID_.toStdString(), printerName_.toStdString(), UrlProtocol_.toStdString(), progress);
    // Widgets belong to the main thread: hand the outcome over. The destructor joins this
    // thread before the object goes, and a posted call to a destroyed object is dropped.
    QMetaObject::invokeMethod(
        this, [this, outcome = std::move(outcome)] { showInstallOutcome(outcome); },
        Qt::QueuedConnection);
}

void ViewController2::closeEvent(QCloseEvent* event) {
    // The install road has no other window left: closing this one must not leave an invisible
    // process. While the script runs nothing may interrupt it, so the close is refused; once
    // the outcome is shown, closing is Finish.
    if (runStarted_ && !outcomeShown_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (outcomeShown_) {
        cliackButtonFinish();
    }
}

void ViewController2::showProgressLine(const std::string& line) {
    if (outcomeShown_) {
        return;
    }
    const ScriptLine parsed = parseScriptLine(line);
    if (parsed.key.empty()) {
        return;  // apt's and the copy script's own lines are not the user's
    }
    if ((parsed.key == "InstallDoneCreated" || parsed.key == "InstallDoneUpdated") &&
        !parsed.values.empty()) {
        setUpQueue_ = QString::fromStdString(parsed.values.front());
    }
    const QString shown = shownInstallLine(line).trimmed();
    if (shown.isEmpty()) {
        return;
    }
    lblInstallStep_->setText(shown);
    lblInstallStep_->show();
    fitToContent();
}

void ViewController2::fitToContent() {
    QLayout* content = layout();
    if (content == nullptr) {
        return;
    }
    content->activate();
    const int needed = content->hasHeightForWidth() ? content->totalHeightForWidth(width())
                                                    : content->totalSizeHint().height();
    if (needed > height()) {
        resize(width(), needed);
    }
}

void ViewController2::showInstallOutcome(const ScriptOutcome& outcome) {
    const bool succeeded = outcome.succeeded;
    outcomeShown_ = true;
    if (succeeded && !setUpQueue_.isEmpty()) {
        ui_->lblInstallInfor->setText(
            platform::localizedString("InforInstallSuccessQueue").arg(setUpQueue_));
    } else {
        ui_->lblInstallInfor->setText(
            platform::localizedString(succeeded ? "InforInstallSuccess" : "InforInstallFail"));
    }
    const QString reason = failureReason(outcome);
    ui_->lblInstallReason->setText(reason);
    ui_->lblInstallReason->setVisible(!reason.isEmpty());
    lblInstallStep_->hide();
    stopProgressAnimation();
    fitToContent();
    ui_->buttonFinish->setEnabled(true);
    // The outcome is read out and Enter or Space ends the road.
    ui_->buttonFinish->setFocus(Qt::OtherFocusReason);
    emit installOutcomeShown(succeeded);
}

void ViewController2::startProgressAnimation() {
    ui_->installProgress->setRange(0, 0);
    ui_->installProgress->show();
}

void ViewController2::stopProgressAnimation() {
    ui_->installProgress->setRange(0, 1);
    ui_->installProgress->hide();
}

void ViewController2::cliackButtonFinish() {
    platform::systemLog("The install view is finished; quitting.");
    QCoreApplication::quit();
}

std::unique_ptr<ViewController2> performSegue1to2(const QString& printerName) {
    auto destination = std::make_unique<ViewController2>();
    destination->setProperty("printerName", printerName);
    platform::centerWindow(*destination);
    destination->show();
    return destination;
}

}  // namespace velquin
