#include "QRCodeModule.h"

#include "QRCodeWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <map>

#ifndef VELQUIN_QRCODE_MODULE_FILE
#error "VELQUIN_QRCODE_MODULE_FILE names the module's file"
#endif
#ifndef VELQUIN_QRCODE_MODULE_RELATIVE_DIR
#error "VELQUIN_QRCODE_MODULE_RELATIVE_DIR is the module folder relative to the executable's"
#endif

namespace velquin {

QString qrCodeModuleDirectory() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QStringLiteral(VELQUIN_QRCODE_MODULE_RELATIVE_DIR));
}

QRCodeWindow* createQRCodeWindow(QWidget* parent, const QString& directory, QString* error) {
    // Windows open on the GUI thread only, so the table needs no lock. A module is never
    // unloaded: the web engine it brings cannot be taken down while the app runs.
    static std::map<QString, QRCodeWindowFactory> factories;
    const QString path = directory + QLatin1Char('/') + QStringLiteral(VELQUIN_QRCODE_MODULE_FILE);
    auto found = factories.find(path);
    if (found == factories.end()) {
        QLibrary library(path);
        if (!library.load()) {
            if (error) {
                *error = library.errorString();
            }
            return nullptr;
        }
        auto factory =
            reinterpret_cast<QRCodeWindowFactory>(library.resolve(kQRCodeWindowFactorySymbol));
        if (!factory) {
            if (error) {
                *error = library.errorString();
            }
            return nullptr;
        }
        found = factories.emplace(path, factory).first;
    }
    return found->second(parent);
}

}  // namespace velquin
