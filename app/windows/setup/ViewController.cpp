#include "ViewController.h"

#include "ui_ViewController.h"

#include "Alert.h"
#include "BusyWork.h"
#include "FormFields.h"
#include "KVPDFInstaller.h"
#include "LogLines.h"
#include "NetworkInterfaces.h"
#include "OctetFields.h"
#include "SetupChecks.h"
#include "SettingsPlacement.h"
#include "SetupFieldRules.h"
#include "StringTable.h"
#include "SystemLog.h"
#include "ViewController2.h"
#include "WindowKeys.h"
#include "WindowPlacement.h"
#include "showHelpHowToGetUID.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace velquin {

namespace {

QString text(const char* key) {
    return platform::localizedString(key);
}

// A one-button informational alert with both texts from the string table.
void showAlert(const char* messageKey, const char* informativeKey) {
    platform::runAlert(text(messageKey), text(informativeKey), {text("AlertButtonOK")});
}

constexpr const char* kLogSignInCancelled = "[ERROR] The sign-in was cancelled by the user.";

// What the busy indicator says while the sign-in runs, with its Cancel button.
form::BusyTexts signInTexts() {
    return {text("BusySigningIn"), text("TitleCancleButton")};
}

std::string str(const QLineEdit* field) {
    return field->text().toStdString();
}

// The view's fields and the settings behind them: what the view loads, saves and compares on
// Cancel.
using UiView = Ui::ViewController;
using Form = SetupViewForm;
using Store = PreferenceStore;
constexpr form::Field<UiView, Form> kFields[] = {
    {&UiView::txtPortName, "PrinterDescription"},
    {&UiView::txtServerName, "ServerName"},
    {&UiView::btnChkHttps, "UseHttps"},
    {&UiView::txtFldServerPort, "ServerPort"},
    {&UiView::btnChkProxy, "UseProxy"},
    {&UiView::txtFldProxyIP1, "ProxyIP1"},
    {&UiView::txtFldProxyIP2, "ProxyIP2"},
    {&UiView::txtFldProxyIP3, "ProxyIP3"},
    {&UiView::txtFldProxyIP4, "ProxyIP4"},
    {&UiView::txtFldProxyPort, "ProxyPort"},
    {&UiView::txtFldUserName, "UserName"},
    {&UiView::txtFldPassword, "Password"},
    {&UiView::txtPrintUserID, "UID"},
};

}  // namespace

ViewController::ViewController(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::ViewController>()),
      quit_([] { QCoreApplication::quit(); }),
      localAddress_([] { return platform::primaryIPv4Address(); }) {
    ui_->setupUi(this);

    // Every edit a user makes (typing, pasting, cutting, dropping, undo) arrives as textEdited;
    // texts set by the program do not, so loaded values stay as stored.
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        connect(field, &QLineEdit::textEdited, this,
                [this, field] { controlTextDidChange(field); });
    }
    connect(ui_->btnChkHttps, &QCheckBox::clicked, this,
            [this] { clickChkBoxUseHttpsButton(ui_->btnChkHttps); });
    connect(ui_->btnChkProxy, &QCheckBox::clicked, this,
            &ViewController::clickChkboxUserProxyServer);
    connect(ui_->btnHelp1, &QAbstractButton::clicked, this, &ViewController::clickbtnHelp1);
    connect(ui_->btnTestConnect, &QPushButton::clicked, this,
            &ViewController::testServerConnection);
    connect(ui_->buttonOkay, &QPushButton::clicked, this, &ViewController::clickOKButton);
    connect(ui_->buttonCancel, &QPushButton::clicked, this, &ViewController::clickCancelButton);
    connect(ui_->btnInstall, &QPushButton::clicked, this, &ViewController::clickBtnInstall);
    // The hint under the print user ID is a link to the same help as the help button.
    connect(ui_->btnHelp2, &QLabel::linkActivated, this, &ViewController::clickbtnHelp1);

    proxyOctets_ = new platform::OctetFields(
        {ui_->txtFldProxyIP1, ui_->txtFldProxyIP2, ui_->txtFldProxyIP3, ui_->txtFldProxyIP4},
        [this](QLineEdit* field) { correctField(field); }, this);
    // Enter saves, as the drawn default button promises.
    new platform::WindowKeys(this, ui_->buttonOkay, {});

    viewDidLoad();
}

ViewController::~ViewController() = default;

void ViewController::setQuitHandler(std::function<void()> quit) {
    quit_ = std::move(quit);
}

void ViewController::setLocalAddressSource(std::function<std::optional<std::string>()> source) {
    localAddress_ = std::move(source);
}

QLabel* ViewController::lblPrinterDesc() const {
    return ui_->lblPrinterDesc;
}
QLineEdit* ViewController::txtPortName() const {
    return ui_->txtPortName;
}
QGroupBox* ViewController::lblServerSettingGroup() const {
    return ui_->lblServerSettingGroup;
}
QLabel* ViewController::lblServerIP() const {
    return ui_->lblServerIP;
}
QLineEdit* ViewController::txtServerName() const {
    return ui_->txtServerName;
}
QLabel* ViewController::lblServerPort() const {
    return ui_->lblServerPort;
}
QLineEdit* ViewController::txtFldServerPort() const {
    return ui_->txtFldServerPort;
}
QCheckBox* ViewController::btnChkHttps() const {
    return ui_->btnChkHttps;
}
QGroupBox* ViewController::lblProxySettings() const {
    return ui_->lblProxySettings;
}
QCheckBox* ViewController::btnChkProxy() const {
    return ui_->btnChkProxy;
}
QLabel* ViewController::lblProxyIP() const {
    return ui_->lblProxyIP;
}
QLineEdit* ViewController::txtFldProxyIP1() const {
    return ui_->txtFldProxyIP1;
}
QLineEdit* ViewController::txtFldProxyIP2() const {
    return ui_->txtFldProxyIP2;
}
QLineEdit* ViewController::txtFldProxyIP3() const {
    return ui_->txtFldProxyIP3;
}
QLineEdit* ViewController::txtFldProxyIP4() const {
    return ui_->txtFldProxyIP4;
}
QLabel* ViewController::lblProxyPort() const {
    return ui_->lblProxyPort;
}
QLineEdit* ViewController::txtFldProxyPort() const {
    return ui_->txtFldProxyPort;
}
QLabel* ViewController::lblUserName() const {
    return ui_->lblUserName;
}
QLineEdit* ViewController::txtFldUserName() const {
    return ui_->txtFldUserName;
}
QLabel* ViewController::lblPasswd() const {
    return ui_->lblPasswd;
}
QLineEdit* ViewController::txtFldPassword() const {
    return ui_->txtFldPassword;
}
QLabel* ViewController::lblPrintUserID() const {
    return ui_->lblPrintUserID;
}
QLineEdit* ViewController::txtPrintUserID() const {
    return ui_->txtPrintUserID;
}
QAbstractButton* ViewController::btnHelp1() const {
    return ui_->btnHelp1;
}
QLabel* ViewController::btnHelp2() const {
    return ui_->btnHelp2;
}
QPushButton* ViewController::btnTestConnect() const {
    return ui_->btnTestConnect;
}
QPushButton* ViewController::buttonOkay() const {
    return ui_->buttonOkay;
}
QPushButton* ViewController::buttonCancel() const {
    return ui_->buttonCancel;
}
QPushButton* ViewController::btnInstall() const {
    return ui_->btnInstall;
}

QString ViewController::identifier() const {
    return property("identifier").toString();
}

// ---- Load and appearance ----------------------------------------------------------------

void ViewController::viewDidLoad() {
    initWindow();
    printerInstaller_ = std::make_unique<KVPrinterInstaller>();
}

void ViewController::initWindow() {
    ui_->lblPrinterDesc->setText(text("TitlePrinterDescriptionName"));
    ui_->lblServerSettingGroup->setTitle(text("TitleServerGroup"));
    ui_->btnChkHttps->setText(text("TitleServerUseHttps"));
    ui_->lblServerIP->setText(text("TitleServerIPAddress"));
    ui_->lblServerPort->setText(text("TitleServerPort"));
    ui_->lblProxySettings->setTitle(text("TitleProxyGroup"));
    ui_->btnChkProxy->setText(text("TitleProxyUseProxy"));
    ui_->lblProxyIP->setText(text("TitleProxyIPAddress"));
    ui_->lblProxyPort->setText(text("TitleProxyPort"));
    ui_->lblUserName->setText(text("TitleProxyUser"));
    ui_->lblPasswd->setText(text("TitleProxyPasswd"));
    ui_->lblPrintUserID->setText(text("TitleUID"));
    // A link in the palette's link colour, which keeps its contrast on light and dark palettes
    // alike (a greyed hint did not).
    ui_->btnHelp2->setText(
        QStringLiteral("<a href=\"help\">%1</a>").arg(text("TitleHelp").toHtmlEscaped()));
    ui_->btnTestConnect->setText(text("TitleCheckButton"));
    ui_->buttonCancel->setText(text("TitleCancleButton"));
    ui_->btnInstall->setText(text("TitleInstallButton"));
    ui_->buttonOkay->setText(text("TitleSaveButton"));

    nameControls();

    form::loadFields(*ui_, kFields);

    // The port keeps its stored text whatever the box shows.
    ui_->txtFldServerPort->setEnabled(!ui_->btnChkHttps->isChecked());
    const bool useProxy = ui_->btnChkProxy->isChecked();
    for (QLineEdit* field :
         {ui_->txtFldProxyIP1, ui_->txtFldProxyIP2, ui_->txtFldProxyIP3, ui_->txtFldProxyIP4,
          ui_->txtFldProxyPort, ui_->txtFldUserName, ui_->txtFldPassword}) {
        field->setEnabled(useProxy);
    }
}

void ViewController::nameControls() {
    ui_->btnHelp1->setAccessibleName(text("AccessibleHelpButton"));
    ui_->btnHelp2->setAccessibleName(text("TitleHelp"));
    // Save and Install look alike: each says what it does and what it leaves undone.
    ui_->buttonOkay->setToolTip(text("TooltipSaveButton"));
    ui_->buttonOkay->setAccessibleDescription(text("TooltipSaveButton"));
    ui_->btnInstall->setToolTip(text("TooltipInstallButton"));
    ui_->btnInstall->setAccessibleDescription(text("TooltipInstallButton"));
    ui_->txtFldServerPort->setAccessibleName(text("AccessibleServerPort"));
    ui_->txtFldProxyPort->setAccessibleName(text("AccessibleProxyPort"));
    const QString part = text("AccessibleProxyAddressPart");
    int number = 0;
    for (QLineEdit* octet :
         {ui_->txtFldProxyIP1, ui_->txtFldProxyIP2, ui_->txtFldProxyIP3, ui_->txtFldProxyIP4}) {
        octet->setAccessibleName(part.arg(++number));
    }
}

void ViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window a user closes with its title-bar button is the one holding this view.
    if (window() != watchedWindow_) {
        if (watchedWindow_ != nullptr) {
            watchedWindow_->removeEventFilter(this);
        }
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    viewDidAppear();
    if (!toldUnreadableFile_) {
        toldUnreadableFile_ = true;
        // After the window is on screen, so the alert opens over it.
        QTimer::singleShot(0, this, [this] { tellUnreadableFile(); });
    }
}

void ViewController::tellUnreadableFile() {
    const auto problem = userFileProblem();
    if (!problem) {
        return;
    }
    const QString path = QString::fromStdString(getReadPreferencePath());
    platform::systemLogf("[ERROR] The settings file %s could not be read: %s.",
                         getReadPreferencePath().c_str(), problem->c_str());
    platform::runAlert(text("WarnningTitleUnreadableFile"),
                       text("WarnningInforUnreadableFile")
                           .arg(path, QString::fromStdString(*problem),
                                path + QString::fromStdString(unreadableSuffix())),
                       {text("AlertButtonOK")});
}

void ViewController::viewDidAppear() {
    ui_->txtPortName->setEnabled(false);
    window()->setWindowTitle(text("TitleUISave"));
    // Installing the printer is what most users come for: its button stays in sight beside
    // Save (the File menu's item does the same).
    ui_->btnInstall->setHidden(false);
    ui_->buttonOkay->setHidden(false);
}

bool ViewController::eventFilter(QObject* watched, QEvent* event) {
    // Closing the window from its title bar counts as Cancel: the app would otherwise go on
    // running with no window and, on a desktop without a global menu bar, no way to quit.
    // Closes made by the program (the install road, the app's own quit) pass unchanged.
    if (watched == watchedWindow_ && event->type() == QEvent::Close && event->spontaneous()) {
        event->ignore();
        clickCancelButton();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Check boxes, help, finish ----------------------------------------------------------

void ViewController::clickChkBoxUseHttpsButton(QCheckBox* sender) {
    // A port locked by the administrator keeps its locked value.
    const bool portLocked = form::isLocked(ui_->txtFldServerPort);
    if (sender->isChecked()) {
        ui_->txtFldServerPort->setEnabled(false);
        if (!portLocked) {
            ui_->txtFldServerPort->setText(QStringLiteral("443"));
        }
    } else {
        ui_->txtFldServerPort->setEnabled(true);
        if (!portLocked) {
            ui_->txtFldServerPort->setText(QStringLiteral("80"));
        }
    }
}

void ViewController::clickChkboxUserProxyServer() {
    const bool on = ui_->btnChkProxy->isChecked();
    for (QLineEdit* field : {ui_->txtFldProxyIP1, ui_->txtFldProxyIP2, ui_->txtFldProxyIP3,
                             ui_->txtFldProxyIP4, ui_->txtFldProxyPort, ui_->txtFldUserName}) {
        field->setEnabled(on);
    }
    if (on) {
        ui_->txtFldPassword->setEnabled(true);
        if (Passwd_) {
            ui_->txtFldPassword->setText(*Passwd_);
        }
    } else {
        Passwd_ = ui_->txtFldPassword->text();
        ui_->txtFldPassword->setEnabled(false);
        ui_->txtFldPassword->setText(*Passwd_);
    }
}

void ViewController::clickbtnHelp1() {
    showHelpWindow_.reset();
    showHelpWindow_ = std::make_unique<showHelpHowToGetUID>();
    platform::showForOpener(*showHelpWindow_, this);
}

void ViewController::clickFinishButton() {
    quitApplication();
}

void ViewController::quitApplication() {
    quit_();
}

// ---- Field filters ----------------------------------------------------------------------

void ViewController::controlTextDidChange(QLineEdit* field) {
    if (proxyOctets_ != nullptr && proxyOctets_->contains(field)) {
        proxyOctets_->fieldEdited(field);
        return;
    }
    correctField(field);
}

void ViewController::correctField(QLineEdit* field) {
    const QString identifier = field->property("identifier").toString();
    const QString before = field->text();
    const QString after = correctedFieldText(identifier, before);
    if (after != before) {
        const int cursor =
            correctedCursorPosition(identifier, before, field->cursorPosition(), after);
        field->setText(after);
        field->setCursorPosition(cursor);
    }
}

// ---- Address checks and sign-in ---------------------------------------------------------

bool ViewController::checkServerIPAddress() {
    if (checks::isWellFormedServerAddress(str(ui_->txtServerName))) {
        return true;
    }
    showAlert("ErrorTitle", "ErrorPleaseInputCorrectServerIP");
    return false;
}

QString ViewController::getIPAddress() const {
    return QString::fromStdString(checks::ipAddressOrError(localAddress_));
}

bool ViewController::isServerIPAddressAccesible() {
    // The requests run off the window thread, with what the form holds now.
    const SetupViewForm shown = currentForm();
    const checks::LocalAddressSource localAddress = localAddress_;
    const auto result = form::runWhileBusy<checks::SignInResult>(
        *this, signInTexts(), [shown, localAddress](std::stop_token stop) {
            return checks::signIn(shown, localAddress, std::move(stop));
        });
    if (!result) {
        // The user ended it: the form stays as typed, nothing to tell.
        platform::systemLog(kLogSignInCancelled);
        return false;
    }
    const checks::SignInResult& signIn = *result;
    switch (signIn.outcome) {
        case checks::SignInOutcome::NoNetworkAddress:
            // No request, no alert, no log line.
            return false;
        case checks::SignInOutcome::Unreachable:
        case checks::SignInOutcome::Refused:
            // The settings alert, with one more line naming the cause and where to learn more.
            platform::runAlert(text("ErrorTitle"),
                               text("ErrorPleaseCheckSettings") + "\n" +
                                   text(checks::causeKey(signIn.cause.cause)) + " " +
                                   text("CauseSeeDiagnosis"),
                               {text("AlertButtonOK")});
            return false;
        case checks::SignInOutcome::SignedIn:
            break;
    }
    if (signIn.distributedIP && signIn.distributedPort) {
        DistributedIP_ = QString::fromStdString(*signIn.distributedIP);
        DistributedIPPort_ = QString::fromStdString(*signIn.distributedPort);
    }
    return true;
}

bool ViewController::testDistributeIP(const QString& testIP, const QString& testIPPort) {
    const SetupViewForm shown = currentForm();
    const auto confirmed = form::runWhileBusy<bool>(
        *this, signInTexts(),
        [shown, ip = testIP.toStdString(), port = testIPPort.toStdString()](std::stop_token stop) {
            return checks::confirmAtDistributedServer(ip, port, shown, std::move(stop));
        });
    return confirmed.value_or(false);
}

bool ViewController::blankFieldChecks() {
    switch (checks::firstBlankField(currentForm())) {
        case checks::BlankField::ServerPort:
            showAlert("WarnningTitleServerPort", "WarnningInforServerPort");
            return false;
        case checks::BlankField::ProxyPort:
            showAlert("WarnningTitleProxyPort", "WarnningInforProxyPort");
            return false;
        case checks::BlankField::PrintUserID:
            showAlert("WarnningTitleUIDPort", "WarnningInforUIDPort");
            return false;
        case checks::BlankField::None:
            break;
    }
    return true;
}

bool ViewController::commonChecks() {
    return blankFieldChecks() && checkServerIPAddress() && isServerIPAddressAccesible();
}

void ViewController::testServerConnection() {
    if (form::isBusy(*this) || !commonChecks()) {
        return;
    }
    platform::systemLog(checks::kLogServerConnected);
    showAlert("ErrorTitleConnectSuccess", "ErrorInforConnectSuccess");
}

// ---- Save, Install, Cancel --------------------------------------------------------------

SetupViewForm ViewController::currentForm() const {
    return form::readFields(*ui_, kFields);
}

bool ViewController::saveDingUIDToConfigPlist(bool copyFlag) {
    const auto toStd = [](const std::optional<QString>& value) -> std::optional<std::string> {
        return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
    };
    ScriptOutcome copy;
    const SetupSaveOutcome outcome = saveSetupView(
        currentForm(), toStd(DistributedIP_), toStd(DistributedIPPort_), copyFlag, [this, &copy] {
            copy = form::placeStagedFile(*this, *printerInstaller_, text("BusyPlacing"));
            return copy.succeeded;
        });
    if (!outcome.staged) {
        // Quitting now would lose everything the user typed without a word.
        platform::systemLogf("[ERROR] The settings could not be written to %s.",
                             getWritePreferencePath().c_str());
        showAlert("WarnningTitleStagingWrite", "WarnningInforStagingWrite");
        return false;
    }
    if (copyFlag && !outcome.succeeded) {
        if (const auto reason = form::placementFailure(copy)) {
            // Not the user's choice: the form stays as typed, and the alert says why.
            platform::runAlert(text("WarnningTitleCopyFailed"),
                               text("WarnningInforCopyFailed").arg(*reason),
                               {text("AlertButtonOK")});
            return false;
        }
    }
    return true;
}

void ViewController::clickOKButton() {
    if (form::isBusy(*this) || !commonChecks()) {
        return;
    }
    if (!saveDingUIDToConfigPlist(true)) {
        return;
    }
    // A dismissed prompt or a refusal is the user's answer: the app quits, as after a success.
    quitApplication();
}

void ViewController::clickBtnInstall() {
    // Taken before the checks, so the name is kept even when a check fails.
    PrinterName_ = ui_->txtPortName->text();
    if (form::isBusy(*this) || !commonChecks()) {
        return;
    }
    if (!saveDingUIDToConfigPlist(false)) {
        return;
    }
    if (identifier() == QLatin1String(kFirstViewIdentifier)) {
        window()->close();
    }
    performSegueWithIdentifier(QString::fromLatin1(kInstallSegue));
}

void ViewController::clickCancelButton() {
    if (form::isBusy(*this)) {
        form::cancelBusy(*this);
        return;
    }
    if (IsSettingChanged()) {
        showSaveAlert();
    } else {
        quitApplication();
    }
}

bool ViewController::IsSettingChanged() const {
    return form::anyFieldChanged(*ui_, kFields);
}

void ViewController::showSaveAlert() {
    int choice = -1;
    while (choice != 0 && choice != 1) {
        choice = platform::runAlert(text("SaveAlertTitle"), text("SaveAlertMsg"),
                                    {text("SaveAlertButtonSave"), text("SaveAlertButtonUnSave")});
    }
    if (choice == 1) {
        quitApplication();
        return;
    }
    if (checkServerIPAddress() && isServerIPAddressAccesible() && saveDingUIDToConfigPlist(true)) {
        quitApplication();
    }
}

// ---- Segue to the install view ----------------------------------------------------------

void ViewController::performSegueWithIdentifier(const QString& identifier) {
    if (identifier != QLatin1String(kInstallSegue)) {
        return;
    }
    if (installView_) {
        // One install view per run of the app: a second request shows the one already open.
        installView_->show();
        installView_->raise();
        installView_->activateWindow();
        return;
    }
    installView_ = std::make_unique<ViewController2>();
    prepareForSegue(identifier, installView_.get());
    installView_->adjustSize();
    platform::showForOpener(*installView_, this);
}

void ViewController::prepareForSegue(const QString& /*identifier*/, QObject* destination) {
    if (destination != nullptr && destination->metaObject()->indexOfProperty("printerName") >= 0) {
        destination->setProperty("printerName", PrinterName_);
    }
}

}  // namespace velquin
