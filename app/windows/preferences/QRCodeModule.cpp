#include "QRCodeModule.h"

#include "QRCodeWindow.h"
#include "StringTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QOpenGLContext>

#include <unistd.h>

#include <map>

#ifndef VELQUIN_QRCODE_MODULE_FILE
#error "VELQUIN_QRCODE_MODULE_FILE names the module's file"
#endif
#ifndef VELQUIN_QRCODE_MODULE_RELATIVE_DIR
#error "VELQUIN_QRCODE_MODULE_RELATIVE_DIR is the module folder relative to the executable's"
#endif

// The application's shared graphics context, as QtGui keeps it (the web engine reads it back).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace velquin {

namespace {

constexpr const char* kRootRefusedMessage = "QRCodeRootRefusedMessage";
constexpr const char* kRootRefusedInformative = "QRCodeRootRefusedInformative";

QOpenGLContext*& ownShareContext() {
    static QOpenGLContext* context = nullptr;
    return context;
}

void deleteShareContext() {
    QOpenGLContext*& context = ownShareContext();
    if (QOpenGLContext::globalShareContext() == context) {
        qt_gl_set_global_share_context(nullptr);
    }
    delete context;
    context = nullptr;
}

}  // namespace

QString qrCodeModuleDirectory() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QStringLiteral(VELQUIN_QRCODE_MODULE_RELATIVE_DIR));
}

std::optional<QRCodeRefusal> qrCodeWindowRefusal(uid_t effectiveUser,
                                                 const QByteArray& disableSandbox,
                                                 const QByteArray& chromiumFlags) {
    if (effectiveUser != 0) {
        return std::nullopt;
    }
    // The web engine treats any non-empty value as "off".
    if (!disableSandbox.isEmpty()) {
        return std::nullopt;
    }
    for (const QByteArray& flag : chromiumFlags.simplified().split(' ')) {
        if (flag == "--no-sandbox") {
            return std::nullopt;
        }
    }
    return QRCodeRefusal::RunAsRoot;
}

std::optional<QRCodeRefusal> qrCodeWindowRefusal() {
    return qrCodeWindowRefusal(::geteuid(), qgetenv("QTWEBENGINE_DISABLE_SANDBOX"),
                               qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
}

QString qrCodeRefusalMessage(QRCodeRefusal) {
    return platform::localizedString(kRootRefusedMessage);
}

QString qrCodeRefusalInformative(QRCodeRefusal) {
    return platform::localizedString(kRootRefusedInformative);
}

void prepareWebEngineGraphics() {
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication*>(qApp)) {
        return;
    }
    // What the application object does at its start when asked for a shared context, done
    // here the first time it is needed: the OpenGL stack loads with the web engine, not with
    // the first window.
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    ownShareContext() = context;
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(deleteShareContext);
}

QRCodeWindow* createQRCodeWindow(QWidget* parent, const QString& directory, QString* error,
                                 std::optional<QRCodeRefusal>* refusal) {
    // Windows open on the GUI thread only, so the table needs no lock. A module is never
    // unloaded: the web engine it brings cannot be taken down while the app runs.
    static std::map<QString, QRCodeWindowFactory> factories;
    const QString path = directory + QLatin1Char('/') + QStringLiteral(VELQUIN_QRCODE_MODULE_FILE);
    auto found = factories.find(path);
    if (found == factories.end()) {
        // Before the web engine's library is loaded: it looks for the shared context then.
        prepareWebEngineGraphics();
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
    // Loading the module starts no web engine; the window's first page would.
    if (const auto refused = qrCodeWindowRefusal()) {
        if (refusal) {
            *refusal = refused;
        }
        return nullptr;
    }
    return found->second(parent);
}

}  // namespace velquin
