#include "SettingWindow.h"

#include "ui_SettingWindow.h"

#include "AccessibleWindow.h"
#include "Alert.h"
#include "BusyWork.h"
#include "FieldText.h"
#include "FormFields.h"
#include "KVPDFInstaller.h"
#include "LogLines.h"
#include "OctetFields.h"
#include "PreferenceStore.h"
#include "PreferencesFieldRules.h"
#include "PrintService.h"
#include "QRCodeModule.h"
#include "QRCodeSignInProcess.h"
#include "SettingsPlacement.h"
#include "SetupChecks.h"
#include "StringTable.h"
#include "SystemLog.h"
#include "WindowKeys.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>

#include <algorithm>

namespace velquin {

namespace {

using Store = PreferenceStore;

// Alert texts of the window: the string-table keys of the message text and the informative
// text.
struct AlertText {
    const char* message;
    const char* informative;
};
constexpr AlertText kServerPortBlank{"PrefsAlertServerPortTitle", "PrefsAlertServerPortBlank"};
constexpr AlertText kProxyPortBlank{"PrefsAlertProxyPortTitle", "PrefsAlertProxyPortBlank"};
constexpr AlertText kLocalPortBlank{"PrefsAlertLocalPortTitle", "PrefsAlertLocalPortBlank"};
constexpr AlertText kLocalPortNot443{"PrefsAlertLocalPortTitle", "PrefsAlertLocalPortNot443"};
constexpr AlertText kServerConnected{"PrefsAlertConnected", "PrefsAlertServerConnected"};
constexpr AlertText kServerNotConnected{"PrefsAlertNotConnected", "PrefsAlertServerNotConnected"};
constexpr AlertText kLocalConnected{"PrefsAlertConnected", "PrefsAlertLocalConnected"};
constexpr AlertText kLocalNotConnected{"PrefsAlertNotConnected", "PrefsAlertLocalNotConnected"};
constexpr AlertText kQRCodeFailed{"PrefsAlertQRCodeFailedTitle", "PrefsAlertQRCodeFailed"};
constexpr AlertText kQRCodeUnavailable{"PrefsAlertQRCodeUnavailableTitle",
                                       "PrefsAlertQRCodeUnavailable"};

constexpr const char* kLogQRCodeRefusedAsRoot =
    "[ERROR] The QR sign-in window is not opened: the app runs as root.";
constexpr const char* kLogQRCodeModuleMissing =
    "[ERROR] The QR sign-in window is not opened: its module cannot be loaded.";
constexpr const char* kLogQRCodeSignInFailed = "[ERROR] The QR sign-in ended without a result: ";
constexpr const char* kLogTestCancelled = "[ERROR] The connection test was cancelled by the user.";
constexpr const char* kLogLocalPortBlank =
    "[ERROR] Local server port should not be blank when \"Use Local Server\" is selected.";

QString L(const char* key) {
    return platform::localizedString(key);
}

void showAlert(const AlertText& text) {
    // No button titles: the platform's single OK button.
    platform::runAlert(L(text.message), L(text.informative), {});
}

// The line a failed test's alert adds: the cause, and where to learn more.
QString causeLine(const checks::Classification& cause) {
    return platform::localizedString(checks::causeKey(cause.cause)) + " " +
           platform::localizedString("CauseSeeDiagnosis");
}

QString qtext(const std::string& value) {
    return QString::fromStdString(value);
}
// What the busy indicator says while a test runs, with its Cancel button.
form::BusyTexts testTexts() {
    return {L("PrefsBusyTesting"), L("PrefsBusyCancel")};
}

bool isOn(const QCheckBox* box) {
    return box->isChecked();
}

// The window's fields and the settings behind them: what the window loads and saves. The
// DingTalk identifier is not among them: it is shown, but saved only from a QR sign-in.
using UiWindow = Ui::SettingWindow;
using Form = PreferencesForm;
constexpr form::Field<UiWindow, Form> kFields[] = {
    {&UiWindow::txtFldCorpName, "CorpName"},
    {&UiWindow::txtFldServerIP1, "ServerIP1"},
    {&UiWindow::txtFldServerIP2, "ServerIP2"},
    {&UiWindow::txtFldServerIP3, "ServerIP3"},
    {&UiWindow::txtFldServerIP4, "ServerIP4"},
    {&UiWindow::txtFldServerPort, "ServerPort"},
    {&UiWindow::btnChkHttps, "UseHttps"},
    {&UiWindow::btnChkProxy, "UseProxy"},
    {&UiWindow::txtFldProxyIP1, "ProxyIP1"},
    {&UiWindow::txtFldProxyIP2, "ProxyIP2"},
    {&UiWindow::txtFldProxyIP3, "ProxyIP3"},
    {&UiWindow::txtFldProxyIP4, "ProxyIP4"},
    {&UiWindow::txtFldProxyPort, "ProxyPort"},
    {&UiWindow::txtFldUserName, "UserName"},
    {&UiWindow::txtFldPassword, "Password"},
    {&UiWindow::btnChkLocalServer, "UseLocalServer"},
    {&UiWindow::btnChkHttpsForLocalServer, "UseHttpsForLocalServer"},
    {&UiWindow::txtFldLocalServerIP1, "LocalServerIP1"},
    {&UiWindow::txtFldLocalServerIP2, "LocalServerIP2"},
    {&UiWindow::txtFldLocalServerIP3, "LocalServerIP3"},
    {&UiWindow::txtFldLocalServerIP4, "LocalServerIP4"},
    {&UiWindow::txtFldLocalServerPort, "LocalServerPort"},
};

}  // namespace

SettingWindow::SettingWindow(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::SettingWindow>()),
      qrProgram_(QCoreApplication::applicationFilePath()),
      qrArguments_{QString::fromLatin1(kQRCodeSignInArgument)} {
    ui_->setupUi(this);
    setWindowFlag(Qt::Window);

    // The controller hears every change a user makes to a field's text (typing, pasting,
    // dropping, undo); texts set by the program do not arrive, so loaded values stay as stored.
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        connect(field, &QLineEdit::textEdited, this,
                [this, field] { controlTextDidChange(field); });
    }
    connect(ui_->btnChkHttpsForLocalServer, &QCheckBox::clicked, this,
            [this] { clickUseLocalServerChkBox(ui_->btnChkHttpsForLocalServer); });
    connect(ui_->btnOK, &QPushButton::clicked, this, &SettingWindow::clickOKButton);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &SettingWindow::clickCancelButton);
    connect(ui_->btnTestServerConnection, &QPushButton::clicked, this,
            &SettingWindow::testServerConnection);
    connect(ui_->btnTestLocalServerConnection, &QPushButton::clicked, this,
            &SettingWindow::testLocalServerConnection);
    connect(ui_->btnScanQRCode, &QPushButton::clicked, this, &SettingWindow::clickScanQRCodeButton);

    const auto correct = [this](QLineEdit* field) { correctField(field); };
    octets_ = {
        new platform::OctetFields({ui_->txtFldServerIP1, ui_->txtFldServerIP2, ui_->txtFldServerIP3,
                                   ui_->txtFldServerIP4},
                                  correct, this),
        new platform::OctetFields(
            {ui_->txtFldProxyIP1, ui_->txtFldProxyIP2, ui_->txtFldProxyIP3, ui_->txtFldProxyIP4},
            correct, this),
        new platform::OctetFields({ui_->txtFldLocalServerIP1, ui_->txtFldLocalServerIP2,
                                   ui_->txtFldLocalServerIP3, ui_->txtFldLocalServerIP4},
                                  correct, this),
    };
    // Enter is OK; Escape closes without saving, as the close button does.
    new platform::WindowKeys(this, ui_->btnOK, [this] { clickCancelButton(); });
    platform::exposeWindowAs(*this, QAccessible::Dialog);
    showTexts();
}

void SettingWindow::showTexts() {
    setWindowTitle(L("PrefsTitle"));
    ui_->boxServer->setTitle(L("PrefsServerGroup"));
    ui_->lblCorpName->setText(L("PrefsCorpName"));
    ui_->lblServerIP->setText(L("PrefsIPAddress"));
    ui_->lblServerPort->setText(L("PrefsPort"));
    ui_->btnChkHttps->setText(L("PrefsUseHttps"));
    ui_->btnTestServerConnection->setText(L("PrefsTestConnection"));
    ui_->boxProxy->setTitle(L("PrefsProxyGroup"));
    ui_->btnChkProxy->setText(L("PrefsUseProxy"));
    ui_->lblProxyIP->setText(L("PrefsProxyIPAddress"));
    ui_->lblProxyPort->setText(L("PrefsProxyPort"));
    ui_->lblUserName->setText(L("PrefsUserName"));
    ui_->lblPassword->setText(L("PrefsPassword"));
    ui_->boxLocalServer->setTitle(L("PrefsLocalGroup"));
    ui_->btnChkLocalServer->setText(L("PrefsUseLocalServer"));
    ui_->btnChkHttpsForLocalServer->setText(L("PrefsUseHttpsForLocal"));
    ui_->lblLocalServerIP->setText(L("PrefsLocalIPAddress"));
    ui_->lblLocalServerPort->setText(L("PrefsLocalPort"));
    ui_->btnTestLocalServerConnection->setText(L("PrefsTestLocalConnection"));
    ui_->boxDingTalk->setTitle(L("PrefsDingTalkGroup"));
    ui_->lblDingUID->setText(L("PrefsDingUID"));
    ui_->btnScanQRCode->setText(L("PrefsScanQRCode"));
    ui_->btnCancel->setText(L("PrefsCancel"));
    ui_->btnOK->setText(L("PrefsOK"));

    // The same caption stands before several fields and buttons: each says which it is.
    const auto nameOctets = [](const char* key, std::initializer_list<QLineEdit*> fields) {
        const QString part = L(key);
        int number = 0;
        for (QLineEdit* field : fields) {
            field->setAccessibleName(part.arg(++number));
        }
    };
    nameOctets("PrefsAccessibleServerAddressPart", {ui_->txtFldServerIP1, ui_->txtFldServerIP2,
                                                    ui_->txtFldServerIP3, ui_->txtFldServerIP4});
    nameOctets("PrefsAccessibleProxyAddressPart", {ui_->txtFldProxyIP1, ui_->txtFldProxyIP2,
                                                   ui_->txtFldProxyIP3, ui_->txtFldProxyIP4});
    nameOctets("PrefsAccessibleLocalAddressPart",
               {ui_->txtFldLocalServerIP1, ui_->txtFldLocalServerIP2, ui_->txtFldLocalServerIP3,
                ui_->txtFldLocalServerIP4});
    ui_->txtFldServerPort->setAccessibleName(L("PrefsAccessibleServerPort"));
    ui_->txtFldProxyPort->setAccessibleName(L("PrefsAccessibleProxyPort"));
    ui_->txtFldLocalServerPort->setAccessibleName(L("PrefsAccessibleLocalPort"));
    ui_->btnChkHttps->setAccessibleName(L("PrefsAccessibleServerHttps"));
    ui_->btnChkHttpsForLocalServer->setAccessibleName(L("PrefsAccessibleLocalHttps"));
    ui_->btnTestServerConnection->setAccessibleName(L("PrefsAccessibleTestServer"));
    ui_->btnTestLocalServerConnection->setAccessibleName(L("PrefsAccessibleTestLocal"));
}

SettingWindow::~SettingWindow() = default;

QRCodeSignInProcess* SettingWindow::qrCodeSignIn() const {
    return qrSignIn_ && qrSignIn_->isRunning() ? qrSignIn_.get() : nullptr;
}

void SettingWindow::setQRCodeSignInProgram(const QString& program, const QStringList& arguments) {
    qrProgram_ = program;
    qrArguments_ = arguments;
}

void SettingWindow::windowDidLoad() {
    form::loadFields(*ui_, kFields);
    ui_->btnCancel->setHidden(true);
    ui_->txtFldLocalServerPort->setEnabled(!ui_->btnChkHttpsForLocalServer->isChecked());

    // The DingTalk identity row shows the stored identifier until a QR sign-in replaces it.
    ui_->txtFldDingUID->setText(qtext(Store::getDingUID()));
    ui_->lblDingUserName->clear();
    scannedDingUID_.reset();

    installer_ = std::make_unique<KVPrinterInstaller>();
}

void SettingWindow::controlTextDidChange(QLineEdit* field) {
    for (platform::OctetFields* octets : octets_) {
        if (octets->contains(field)) {
            octets->fieldEdited(field);
            return;
        }
    }
    correctField(field);
}

void SettingWindow::correctField(QLineEdit* field) {
    const QString before = field->text();
    const QString after = preferencesFieldText(field->objectName(), before);
    if (after == before) {
        return;
    }
    // The insertion point stays behind what was kept of the text in front of it.
    const qsizetype keptInFront =
        platform::withoutControlCharacters(before.left(field->cursorPosition())).size();
    field->setText(after);
    field->setCursorPosition(static_cast<int>(std::min(keptInFront, after.size())));
}

void SettingWindow::clickUseLocalServerChkBox(QCheckBox* sender) {
    // A port locked by the administrator keeps its locked value.
    const bool portLocked = form::isLocked(ui_->txtFldLocalServerPort);
    if (sender->isChecked()) {
        ui_->txtFldLocalServerPort->setEnabled(false);
        if (!portLocked) {
            ui_->txtFldLocalServerPort->setText(QStringLiteral("443"));
        }
    } else {
        ui_->txtFldLocalServerPort->setEnabled(true);
        if (!portLocked) {
            ui_->txtFldLocalServerPort->clear();
        }
    }
}

bool SettingWindow::checkPortsBeforeSaving() const {
    if (ui_->txtFldServerPort->text().isEmpty()) {
        platform::systemLog(checks::kLogServerPortBlank);
        showAlert(kServerPortBlank);
        return false;
    }
    if (isOn(ui_->btnChkProxy) && ui_->txtFldProxyPort->text().isEmpty()) {
        platform::systemLog(checks::kLogProxyPortBlank);
        showAlert(kProxyPortBlank);
        return false;
    }
    if (isOn(ui_->btnChkLocalServer) && ui_->txtFldLocalServerPort->text().isEmpty()) {
        platform::systemLog(kLogLocalPortBlank);
        showAlert(kLocalPortBlank);
        return false;
    }
    // Whether or not the local server is in use.
    if (isOn(ui_->btnChkHttpsForLocalServer) &&
        ui_->txtFldLocalServerPort->text() != QLatin1String("443")) {
        platform::systemLog(
            "[ERROR] Local server port should be 443 when \"Use Https\" is selected.");
        showAlert(kLocalPortNot443);
        return false;
    }
    return true;
}

void SettingWindow::clickOKButton() {
    if (form::isBusy(*this) || !checkPortsBeforeSaving()) {
        return;
    }
    PreferencesForm shown = form::readFields(*ui_, kFields);
    shown.dingUID = scannedDingUID_;

    if (!installer_) {
        installer_ = std::make_unique<KVPrinterInstaller>();
    }
    // The store runs the copy step only when the staging copy was written.
    bool staged = false;
    ScriptOutcome copy;
    Store::savePreferences(shown, [this, &staged, &copy] {
        staged = true;
        copy = form::placeStagedFile(*this, *installer_, L("PrefsBusyPlacing"));
        return copy.succeeded;
    });
    if (!staged) {
        // Closing now would lose every edit without a word.
        platform::runAlert(L("WarnningTitleStagingWrite"), L("WarnningInforStagingWrite"), {});
        return;
    }
    if (const auto reason = form::placementFailure(copy)) {
        // Not the user's choice: the window stays open with the edits, and says why.
        platform::runAlert(L("WarnningTitleCopyFailed"), L("WarnningInforCopyFailed").arg(*reason),
                           {});
        return;
    }
    // A dismissed prompt or a refusal is the user's answer: the window closes, as after a
    // success; the log tells which.
    close();
}

void SettingWindow::clickCancelButton() {
    if (form::isBusy(*this)) {
        form::cancelBusy(*this);
        return;
    }
    close();
}

void SettingWindow::testServerConnection() {
    if (form::isBusy(*this)) {
        return;
    }
    if (ui_->txtFldServerPort->text().isEmpty()) {
        platform::systemLog(checks::kLogServerPortBlank);
        showAlert(kServerPortBlank);
        return;
    }
    // The server and the proxy as typed in the window, saved or not.
    const PreferencesForm shown = form::readFields(*ui_, kFields);
    const auto result = form::runWhileBusy<printservice::CorpInfoResult>(
        *this, testTexts(), [shown](std::stop_token stop) {
            return printservice::getCorpInfoByDriver(
                shown.serverIP1, shown.serverIP2, shown.serverIP3, shown.serverIP4,
                shown.serverPort, shown.corpName, checks::proxyOf(shown), std::move(stop));
        });
    if (!result) {
        platform::systemLog(kLogTestCancelled);
        return;
    }
    const printservice::CorpInfoResult& answer = *result;
    if (answer.succeeded) {
        platform::systemLog(checks::kLogServerConnected);
        showAlert(kServerConnected);
        return;
    }
    platform::systemLogf("[ERROR] res_code=%d when testing server connection", answer.result);
    platform::systemLog("[FAIL] Connected to server unsuccessfully.");
    platform::runAlert(
        L(kServerNotConnected.message),
        L(kServerNotConnected.informative) + "\n" + causeLine(checks::classifyCorpInfo(answer)),
        {});
}

void SettingWindow::testLocalServerConnection() {
    if (form::isBusy(*this)) {
        return;
    }
    if (isOn(ui_->btnChkLocalServer) && ui_->txtFldLocalServerPort->text().isEmpty()) {
        platform::systemLog(kLogLocalPortBlank);
        showAlert(kLocalPortBlank);
        return;
    }
    // The stored proxy applies here, not the window's proxy fields.
    const PreferencesForm shown = form::readFields(*ui_, kFields);
    const auto result = form::runWhileBusy<printservice::LocalServerProbe>(
        *this, testTexts(), [shown](std::stop_token stop) {
            return printservice::probeLocalServer(
                shown.useHttpsForLocalServer, shown.localServerIP1, shown.localServerIP2,
                shown.localServerIP3, shown.localServerIP4, shown.localServerPort, std::move(stop));
        });
    if (!result) {
        platform::systemLog(kLogTestCancelled);
        return;
    }
    const printservice::LocalServerProbe& probe = *result;
    if (probe.succeeded) {
        platform::systemLog("[SUCCEED] Connected to local server successfully.");
        showAlert(kLocalConnected);
        return;
    }
    platform::systemLogf("[ERROR] res_code=%d when testing local server connection",
                         probe.statusCode);
    platform::systemLog("[FAIL] Connected to local server unsuccessfully.");
    platform::runAlert(
        L(kLocalNotConnected.message),
        L(kLocalNotConnected.informative) + "\n" + causeLine(checks::classifyLocalProbe(probe)),
        {});
}

void SettingWindow::clickScanQRCodeButton() {
    // One sign-in at a time: its window is already on screen.
    if (qrCodeSignIn()) {
        return;
    }
    if (const auto refusal = qrCodeWindowRefusal()) {
        // As root the web engine would end the sign-in: say why instead; the form stays as it is.
        platform::systemLog(kLogQRCodeRefusedAsRoot);
        platform::runAlert(qrCodeRefusalMessage(*refusal), qrCodeRefusalInformative(*refusal), {});
        return;
    }
    QRCodeInputs inputs;
    inputs.strHttp = qtext(Store::getHttpString());
    const std::string port = Store::getServerPort();
    inputs.strServerIPAddress = qtext(port.empty() ? Store::getServerIPAddress()
                                                   : Store::getServerIPAddress() + ":" + port);
    inputs.strCorpName = qtext(Store::getCorpName());
    inputs.strUseProxy = qtext(Store::getUseProxy());
    inputs.strProxyIPAddressAndPort =
        qtext(Store::getProxyIPAddress() + ":" + Store::getProxyPort());
    inputs.strUserNameAndPassword = qtext(Store::getUserName() + ":" + Store::getPassword());

    // The web engine lives in a process of its own: when the sign-in ends, it ends with it.
    qrSignIn_ = std::make_unique<QRCodeSignInProcess>(qrProgram_, qrArguments_);
    connect(qrSignIn_.get(), &QRCodeSignInProcess::ended, this,
            [this](QRCodeSignInProcess::Ending ending, const QRCodeSignInResult& result,
                   const QString& detail) { qrCodeSignInEnded(ending, result, detail); });
    qrSignIn_->start(inputs);
}

void SettingWindow::qrCodeSignInEnded(QRCodeSignInProcess::Ending ending,
                                      const QRCodeSignInResult& result, const QString& detail) {
    using Ending = QRCodeSignInProcess::Ending;
    switch (ending) {
        case Ending::SignedIn:
            // What the sign-in window writes into its opener on OK.
            if (!result.dingUID.isEmpty()) {
                ui_->txtFldDingUID->setText(result.dingUID);
                scannedDingUID_ = result.dingUID.toStdString();
            }
            if (!result.userText.isEmpty()) {
                ui_->lblDingUserName->setText(result.userText);
            }
            if (result.scanButtonTitle) {
                ui_->btnScanQRCode->setText(*result.scanButtonTitle);
            }
            break;
        case Ending::NoResult:
            break;
        case Ending::ModuleMissing:
            platform::systemLog(kLogQRCodeModuleMissing);
            showAlert(kQRCodeUnavailable);
            break;
        case Ending::Failed:
            platform::systemLog(kLogQRCodeSignInFailed + detail.toStdString());
            // The sign-in window is gone: the user hears why, and the form is as it was.
            platform::runAlert(L(kQRCodeFailed.message), L(kQRCodeFailed.informative), {});
            break;
    }
}

void SettingWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!fitted_) {
        // The first time only: afterwards the size is the user's.
        fitted_ = true;
        platform::fitWindowToScreen(*this, *ui_->scrollSettings);
    }
}

void SettingWindow::closeEvent(QCloseEvent* event) {
    if (!windowShouldClose()) {
        event->ignore();
        return;
    }
    if (form::isBusy(*this)) {
        // Work is under way: a test's wait ends; the window closes when asked again. The copy
        // step is waited for, so that its outcome is told.
        form::cancelBusy(*this);
        event->ignore();
        return;
    }
    if (qrCodeSignIn()) {
        qrSignIn_->close();
    }
    QWidget::closeEvent(event);
}

}  // namespace velquin
