#include "SettingWindow.h"

#include "ui_SettingWindow.h"

#include "Alert.h"
#include "KVPDFInstaller.h"
#include "FieldText.h"
#include "PreferenceStore.h"
#include "PreferencesFieldRules.h"
#include "PrintService.h"
#include "QRCodeModule.h"
#include "QRCodeWindow.h"
#include "SystemLog.h"

#include <QCloseEvent>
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

constexpr const char* kLogServerPortBlank = "[ERROR] Server port should not be blank.";
constexpr const char* kLogLocalPortBlank =
    "[ERROR] Local server port should not be blank when \"Use Local Server\" is selected.";

void showAlert(const AlertText& text) {
    // No button titles: the platform's single OK button.
    platform::runAlert(QString::fromUtf8(text.message), QString::fromUtf8(text.informative), {});
}

std::string text(const QLineEdit* field) {
    return field->text().toStdString();
}
QString qtext(const std::string& value) {
    return QString::fromStdString(value);
}
bool isOn(const QCheckBox* box) {
    return box->isChecked();
}

}  // namespace

SettingWindow::SettingWindow(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::SettingWindow>()),
      qrModuleDirectory_(qrCodeModuleDirectory()) {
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

QRCodeWindow* SettingWindow::qrCodeWindow() const {
    return qrWidget_ ? qrWindow_ : nullptr;
}

void SettingWindow::windowDidLoad() {
    ui_->txtFldCorpName->setText(qtext(Store::getCorpName()));
    ui_->txtFldServerIP1->setText(qtext(Store::getServerIPAddress1()));
    ui_->txtFldServerIP2->setText(qtext(Store::getServerIPAddress2()));
    ui_->txtFldServerIP3->setText(qtext(Store::getServerIPAddress3()));
    ui_->txtFldServerIP4->setText(qtext(Store::getServerIPAddress4()));
    ui_->txtFldServerPort->setText(qtext(Store::getServerPort()));

    ui_->btnCancel->setHidden(true);

    ui_->btnChkHttps->setChecked(Store::isCheckedFlag(Store::getUseHttps()));
    ui_->btnChkProxy->setChecked(Store::isCheckedFlag(Store::getUseProxy()));

    ui_->txtFldProxyIP1->setText(qtext(Store::getProxyIPAddress1()));
    ui_->txtFldProxyIP2->setText(qtext(Store::getProxyIPAddress2()));
    ui_->txtFldProxyIP3->setText(qtext(Store::getProxyIPAddress3()));
    ui_->txtFldProxyIP4->setText(qtext(Store::getProxyIPAddress4()));
    ui_->txtFldProxyPort->setText(qtext(Store::getProxyPort()));
    ui_->txtFldUserName->setText(qtext(Store::getUserName()));
    ui_->txtFldPassword->setText(qtext(Store::getPassword()));

    ui_->btnChkLocalServer->setChecked(Store::isCheckedFlag(Store::getUseLocalServer()));
    ui_->btnChkHttpsForLocalServer->setChecked(
        Store::isCheckedFlag(Store::getUseHttpsForLocalServer()));
    ui_->txtFldLocalServerPort->setEnabled(!ui_->btnChkHttpsForLocalServer->isChecked());

    ui_->txtFldLocalServerIP1->setText(qtext(Store::getLocalServerIPAddress1()));
    ui_->txtFldLocalServerIP2->setText(qtext(Store::getLocalServerIPAddress2()));
    ui_->txtFldLocalServerIP3->setText(qtext(Store::getLocalServerIPAddress3()));
    ui_->txtFldLocalServerIP4->setText(qtext(Store::getLocalServerIPAddress4()));
    ui_->txtFldLocalServerPort->setText(qtext(Store::getLocalServerPort()));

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
        platform::systemLog(kLogServerPortBlank);
        showAlert(kServerPortBlank);
        return false;
    }
    if (isOn(ui_->btnChkProxy) && ui_->txtFldProxyPort->text().isEmpty()) {
        platform::systemLog(
            "[ERROR] Proxy port should not be blank when \"Use Proxy\" is selected.");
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
    PreferencesForm form;
    form.corpName = text(ui_->txtFldCorpName);
    form.serverIP1 = text(ui_->txtFldServerIP1);
    form.serverIP2 = text(ui_->txtFldServerIP2);
    form.serverIP3 = text(ui_->txtFldServerIP3);
    form.serverIP4 = text(ui_->txtFldServerIP4);
    form.serverPort = text(ui_->txtFldServerPort);
    form.useHttps = isOn(ui_->btnChkHttps);
    form.useProxy = isOn(ui_->btnChkProxy);
    form.proxyIP1 = text(ui_->txtFldProxyIP1);
    form.proxyIP2 = text(ui_->txtFldProxyIP2);
    form.proxyIP3 = text(ui_->txtFldProxyIP3);
    form.proxyIP4 = text(ui_->txtFldProxyIP4);
    form.proxyPort = text(ui_->txtFldProxyPort);
    form.userName = text(ui_->txtFldUserName);
    form.password = text(ui_->txtFldPassword);
    form.useLocalServer = isOn(ui_->btnChkLocalServer);
    form.useHttpsForLocalServer = isOn(ui_->btnChkHttpsForLocalServer);
    form.localServerIP1 = text(ui_->txtFldLocalServerIP1);
    form.localServerIP2 = text(ui_->txtFldLocalServerIP2);
    form.localServerIP3 = text(ui_->txtFldLocalServerIP3);
    form.localServerIP4 = text(ui_->txtFldLocalServerIP4);
    form.localServerPort = text(ui_->txtFldLocalServerPort);
    form.dingUID = scannedDingUID_;

    if (!installer_) {
        installer_ = std::make_unique<KVPrinterInstaller>();
    }
    Store::savePreferences(form, [this] { return installer_->runShellCopyPlist(); });
    // The window closes whether or not the copy succeeded; the log tells which.
    close();
}

void SettingWindow::clickCancelButton() {
    close();
}

void SettingWindow::testServerConnection() {
    if (ui_->txtFldServerPort->text().isEmpty()) {
        platform::systemLog(kLogServerPortBlank);
        showAlert(kServerPortBlank);
        return;
    }
    // The proxy as typed in the window, saved or not.
    const auto proxy = printservice::proxyFromFields(
        isOn(ui_->btnChkProxy), text(ui_->txtFldProxyIP1), text(ui_->txtFldProxyIP2),
        text(ui_->txtFldProxyIP3), text(ui_->txtFldProxyIP4), text(ui_->txtFldProxyPort),
        text(ui_->txtFldUserName), text(ui_->txtFldPassword));
    const auto answer = printservice::getCorpInfoByDriver(
        text(ui_->txtFldServerIP1), text(ui_->txtFldServerIP2), text(ui_->txtFldServerIP3),
        text(ui_->txtFldServerIP4), text(ui_->txtFldServerPort), text(ui_->txtFldCorpName), proxy);
    if (answer.succeeded) {
        platform::systemLog("[SUCCEED] Connected to server successfully.");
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
    const auto probe = printservice::probeLocalServer(
        isOn(ui_->btnChkHttpsForLocalServer), text(ui_->txtFldLocalServerIP1),
        text(ui_->txtFldLocalServerIP2), text(ui_->txtFldLocalServerIP3),
        text(ui_->txtFldLocalServerIP4), text(ui_->txtFldLocalServerPort));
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
    if (qrCodeWindow()) {
        qrWidget_->raise();
        qrWidget_->activateWindow();
        return;
    }
    QString error;
    QRCodeWindow* window = createQRCodeWindow(this, qrModuleDirectory_, &error);
    if (!window) {
        platform::systemLog("[ERROR] cannot load the QR sign-in module: " + error.toStdString());
        showAlert(kQRCodeUnavailable);
        return;
    }
    QWidget* widget = window->widget();  // a child window: it goes with this one
    widget->setWindowFlag(Qt::Window);
    widget->setAttribute(Qt::WA_DeleteOnClose);
    widget->setWindowModality(Qt::WindowModal);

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
    window->setInputs(inputs);
    window->setOpenerViews(ui_->lblDingUserName, ui_->txtFldDingUID, ui_->btnScanQRCode);
    window->setSignedInHandler([this](const QString& dingUID, const QString&) {
        scannedDingUID_ = dingUID.toStdString();
    });
    if (qrWindowSetup_) {
        qrWindowSetup_(*window);
    }
    qrWidget_ = widget;
    qrWindow_ = window;
    widget->show();
    window->windowDidLoad();
}

void SettingWindow::closeEvent(QCloseEvent* event) {
    if (!windowShouldClose()) {
        event->ignore();
        return;
    }
    if (qrCodeWindow()) {
        qrWidget_->close();
    }
    QWidget::closeEvent(event);
}

}  // namespace velquin
