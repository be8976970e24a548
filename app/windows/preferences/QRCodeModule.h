// Loading the QR sign-in module: the first window asks the dynamic loader for the module in the
// app's module folder; later windows reuse it. The module stays loaded until the app ends.
#pragma once

#include <QString>

class QWidget;

namespace velquin {

class QRCodeWindow;

// The app's module folder: beside the executable's folder, the way the app is installed.
QString qrCodeModuleDirectory();

// A new QR sign-in window from the module in `directory`, a child of `parent` when given; null
// when the module cannot be loaded or lacks its entry point, with the loader's reason in `error`.
QRCodeWindow* createQRCodeWindow(QWidget* parent, const QString& directory, QString* error);

}  // namespace velquin
