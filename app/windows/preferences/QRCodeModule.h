// Loading the QR sign-in module: the first window asks the dynamic loader for the module in the
// app's module folder; later windows reuse it. The module stays loaded until the app ends.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <optional>

class QWidget;

namespace velquin {

class QRCodeWindow;

// The app's module folder: beside the executable's folder, the way the app is installed.
QString qrCodeModuleDirectory();

// Why the QR sign-in window cannot show its page in this process, or nothing when it can. The
// web engine's sandbox refuses to run as root and would end the whole app (whatever the user
// typed lost); the app never turns the sandbox off itself, so as root the window opens only
// where the environment has turned it off explicitly (QTWEBENGINE_DISABLE_SANDBOX, or
// --no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS).
enum class QRCodeRefusal { RunAsRoot };
std::optional<QRCodeRefusal> qrCodeWindowRefusal(uid_t effectiveUser,
                                                 const QByteArray& disableSandbox,
                                                 const QByteArray& chromiumFlags);
// The same for this process and its environment.
std::optional<QRCodeRefusal> qrCodeWindowRefusal();
// The alert's message and informative text for a refusal, in the user's language.
QString qrCodeRefusalMessage(QRCodeRefusal refusal);
QString qrCodeRefusalInformative(QRCodeRefusal refusal);

// Sets up the graphics context the web engine shares with the application, unless one exists.
// The app does not ask for it before its first window (it would load the OpenGL stack at every
// start); createQRCodeWindow() calls for it right before it loads the module.
void prepareWebEngineGraphics();

// A new QR sign-in window from the module in `directory`, a child of `parent` when given; null
// when the module cannot be loaded or lacks its entry point, with the loader's reason in `error`,
// and null when qrCodeWindowRefusal() refuses the web engine, with the reason in `refusal`.
QRCodeWindow* createQRCodeWindow(QWidget* parent, const QString& directory, QString* error,
                                 std::optional<QRCodeRefusal>* refusal = nullptr);

}  // namespace velquin
