#include "SettingWindow.h"

#include "ui_SettingWindow.h"

#include "Alert.h"
#include "FieldText.h"
#include "FormFields.h"
#include "KVPDFInstaller.h"
#include "LogLines.h"
#include "PreferenceStore.h"
#include "PreferencesFieldRules.h"
#include "PrintService.h"
#include "QRCodeModule.h"
#include "QRCodeSignInProcess.h"
#include "SetupChecks.h"
#include "SystemLog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>

#include <algorithm>

namespace velquin {

namespace {

using Store = PreferenceStore;

// Alert texts of the window: message text and informative text.
struct AlertText {
    const char* message;
    const char* informative;
};
constexpr AlertText kServerPortBlank{"云服务器端口错误", "云服务器端口不可设置为空。"};
constexpr AlertText kProxyPortBlank{"代理端口错误",
                                    "当\"使用代理\"被勾选时，代理端口不可设置为空。"};
constexpr AlertText kLocalPortBlank{"本地服务器端口错误",
                                    "当\"启用本地服务器\"被勾选时，本地服务器端口不可设置为空。"};
constexpr AlertText kLocalPortNot443{"本地服务器端口错误",
                                     "当\"使用HTTPS\"被勾选时，本地服务器端口需要设置为\"443\"。"};
constexpr AlertText kServerConnected{"连接成功", "云服务器连接成功!"};
constexpr AlertText kServerNotConnected{
    "连接失败", "云服务器连接失败!\n请检查\"IP地址\",\"端口\"及\"企业名\"的设置。"};
constexpr AlertText kLocalConnected{"连接成功", "本地服务器连接成功!"};
constexpr AlertText kLocalNotConnected{
    "连接失败", "本地服务器连接失败!\n请检查\"IP地址\",\"端口\"及\"使用HTTPS\"的设置。"};
constexpr AlertText kQRCodeUnavailable{"无法打开扫码窗口",
                                       "扫码登录组件加载失败，请重新安装本程序。"};

constexpr const char* kLogQRCodeRefusedAsRoot =
    "[ERROR] The QR sign-in window is not opened: the app runs as root.";
constexpr const char* kLogQRCodeModuleMissing =
    "[ERROR] The QR sign-in window is not opened: its module cannot be loaded.";
constexpr const char* kLogQRCodeSignInFailed = "[ERROR] The QR sign-in ended without a result: ";
constexpr const char* kLogLocalPortBlank =
    "[ERROR] Local server port should not be blank when \"Use Local Server\" is selected.";

void showAlert(const AlertText& text) {
    // No button titles: the platform's single OK button.
    platform::runAlert(QString::fromUtf8(text.message), QString::fromUtf8(text.informative), {});
}

QString qtext(const std::string& value) {
    return QString::fromStdString(value);
}
bool isOn(const QCheckBox* box) {
    return box->isChecked();
}

// The window's fields and the settings behind them: what the window loads and saves. The
// DingTalk identifier is not among them: it is shown, but saved only from a QR sign-in.
using UiWindow = Ui::SettingWindow;
using Form = PreferencesForm;
constexpr form::Field<UiWindow, Form> kFields[] = {
    {&UiWindow::txtFldCorpName, &Form::corpName, &Store::getCorpName},
    {&UiWindow::txtFldServerIP1, &Form::serverIP1, &Store::getServerIPAddress1},
    {&UiWindow::txtFldServerIP2, &Form::serverIP2, &Store::getServerIPAddress2},
    {&UiWindow::txtFldServerIP3, &Form::serverIP3, &Store::getServerIPAddress3},
    {&UiWindow::txtFldServerIP4, &Form::serverIP4, &Store::getServerIPAddress4},
    {&UiWindow::txtFldServerPort, &Form::serverPort, &Store::getServerPort},
    {&UiWindow::btnChkHttps, &Form::useHttps, &Store::getUseHttps},
    {&UiWindow::btnChkProxy, &Form::useProxy, &Store::getUseProxy},
    {&UiWindow::txtFldProxyIP1, &Form::proxyIP1, &Store::getProxyIPAddress1},
    {&UiWindow::txtFldProxyIP2, &Form::proxyIP2, &Store::getProxyIPAddress2},
    {&UiWindow::txtFldProxyIP3, &Form::proxyIP3, &Store::getProxyIPAddress3},
    {&UiWindow::txtFldProxyIP4, &Form::proxyIP4, &Store::getProxyIPAddress4},
    {&UiWindow::txtFldProxyPort, &Form::proxyPort, &Store::getProxyPort},
    {&UiWindow::txtFldUserName, &Form::userName, &Store::getUserName},
    {&UiWindow::txtFldPassword, &Form::password, &Store::getPassword},
    {&UiWindow::btnChkLocalServer, &Form::useLocalServer, &Store::getUseLocalServer},
    {&UiWindow::btnChkHttpsForLocalServer, &Form::useHttpsForLocalServer,
     &Store::getUseHttpsForLocalServer},
    {&UiWindow::txtFldLocalServerIP1, &Form::localServerIP1, &Store::getLocalServerIPAddress1},
    {&UiWindow::txtFldLocalServerIP2, &Form::localServerIP2, &Store::getLocalServerIPAddress2},
    {&UiWindow::txtFldLocalServerIP3, &Form::localServerIP3, &Store::getLocalServerIPAddress3},
    {&UiWindow::txtFldLocalServerIP4, &Form::localServerIP4, &Store::getLocalServerIPAddress4},
    {&UiWindow::txtFldLocalServerPort, &Form::localServerPort, &Store::getLocalServerPort},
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
    if (sender->isChecked()) {
        ui_->txtFldLocalServerPort->setEnabled(false);
        ui_->txtFldLocalServerPort->setText(QStringLiteral("443"));
    } else {
        ui_->txtFldLocalServerPort->setEnabled(true);
        ui_->txtFldLocalServerPort->clear();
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
    if (!checkPortsBeforeSaving()) {
        return;
    }
    PreferencesForm shown = form::readFields(*ui_, kFields);
    shown.dingUID = scannedDingUID_;

    if (!installer_) {
        installer_ = std::make_unique<KVPrinterInstaller>();
    }
    Store::savePreferences(shown, [this] { return installer_->runShellCopyPlist(); });
    // The window closes whether or not the copy succeeded; the log tells which.
    close();
}

void SettingWindow::clickCancelButton() {
    close();
}

void SettingWindow::testServerConnection() {
    if (ui_->txtFldServerPort->text().isEmpty()) {
        platform::systemLog(checks::kLogServerPortBlank);
        showAlert(kServerPortBlank);
        return;
    }
    // The server and the proxy as typed in the window, saved or not.
    const PreferencesForm shown = form::readFields(*ui_, kFields);
    const auto answer = printservice::getCorpInfoByDriver(
        shown.serverIP1, shown.serverIP2, shown.serverIP3, shown.serverIP4, shown.serverPort,
        shown.corpName, checks::proxyOf(shown));
    if (answer.succeeded) {
        platform::systemLog(checks::kLogServerConnected);
        showAlert(kServerConnected);
        return;
    }
    platform::systemLogf("[ERROR] res_code=%d when testing server connection", answer.result);
    platform::systemLog("[FAIL] Connected to server unsuccessfully.");
    showAlert(kServerNotConnected);
}

void SettingWindow::testLocalServerConnection() {
    if (isOn(ui_->btnChkLocalServer) && ui_->txtFldLocalServerPort->text().isEmpty()) {
        platform::systemLog(kLogLocalPortBlank);
        showAlert(kLocalPortBlank);
        return;
    }
    // The stored proxy applies here, not the window's proxy fields.
    const PreferencesForm shown = form::readFields(*ui_, kFields);
    const auto probe = printservice::probeLocalServer(
        shown.useHttpsForLocalServer, shown.localServerIP1, shown.localServerIP2,
        shown.localServerIP3, shown.localServerIP4, shown.localServerPort);
    if (probe.succeeded) {
        platform::systemLog("[SUCCEED] Connected to local server successfully.");
        showAlert(kLocalConnected);
        return;
    }
    platform::systemLogf("[ERROR] res_code=%d when testing local server connection",
                         probe.statusCode);
    platform::systemLog("[FAIL] Connected to local server unsuccessfully.");
    showAlert(kLocalNotConnected);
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
            break;
    }
}

void SettingWindow::closeEvent(QCloseEvent* event) {
    if (!windowShouldClose()) {
        event->ignore();
        return;
    }
    if (qrCodeSignIn()) {
        qrSignIn_->close();
    }
    QWidget::closeEvent(event);
}

}  // namespace velquin
