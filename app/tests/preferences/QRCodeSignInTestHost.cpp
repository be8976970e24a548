// The QR sign-in process for tests: the app's own sign-in mode (qrCodeSignInMain) with the
// window's watch shortened and its open-API host moved to a double, and a scripted user or fault
// once the sign-in has succeeded (OK enabled):
//   --module-dir DIR       the QR module's folder (the build tree's by default)
//   --watch-ms N           the watch's period
//   --open-api-host HOST   the open-API host
//   --when-signed-in ACT   ok: click OK; crash: abort; exit=N: exit with status N at once
#include "QRCodeModule.h"
#include "QRCodeSignInHost.h"
#include "QRCodeWindow.h"

#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    QString moduleDirectory;
    std::chrono::milliseconds watch{0};
    QString openApiHost;
    std::string action;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--module-dir") {
            moduleDirectory = QString::fromLocal8Bit(value);
        } else if (option == "--watch-ms") {
            watch = std::chrono::milliseconds(std::atoi(value));
        } else if (option == "--open-api-host") {
            openApiHost = QString::fromLocal8Bit(value);
        } else if (option == "--when-signed-in") {
            action = value;
        }
    }
    int qtArgc = 1;
    if (moduleDirectory.isEmpty()) {
        moduleDirectory = QStringLiteral(VELQUIN_QRCODE_BUILD_MODULE_DIR);
    }
    return velquin::qrCodeSignInMain(
        qtArgc, argv, moduleDirectory, [&](velquin::QRCodeWindow& window) {
            if (watch.count() > 0) {
                window.setWatchPeriod(watch);
            }
            if (!openApiHost.isEmpty()) {
                window.setOpenApiHost(openApiHost);
            }
            if (action.empty()) {
                return;
            }
            auto* poll = new QTimer(window.widget());
            QObject::connect(poll, &QTimer::timeout, window.widget(), [&window, poll, action] {
                if (!window.btnOk()->isEnabled() || window.DingUID().isEmpty()) {
                    return;
                }
                poll->stop();
                if (action == "ok") {
                    window.btnOk()->click();
                } else if (action == "crash") {
                    std::abort();
                } else if (action.rfind("exit=", 0) == 0) {
                    std::_Exit(std::atoi(action.c_str() + 5));
                }
            });
            poll->start(50);
        });
}
