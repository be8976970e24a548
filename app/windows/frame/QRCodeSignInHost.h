// The app's QR sign-in mode: a process that hosts only the QR sign-in window for the
// preferences window that started it (QRCodeSignInProcess.h). It reads the inputs from its
// standard input, opens the window from the QR module, and on OK writes the result as one line
// to its standard output. Closing the window, SIGTERM, or the end of the app that started it
// close the window and end the process with nothing written.
#pragma once

#include <QString>

#include <functional>

namespace velquin {

class QRCodeWindow;

// Runs the sign-in (argc and argv go to the application object) with the module in
// `moduleDirectory` (the app's module folder when empty). `setup`, when given, is called with the
// window before it loads (tests shorten its watch there and drive it). Returns the process's exit
// status.
int qrCodeSignInMain(int argc, char** argv, const QString& moduleDirectory = {},
                     const std::function<void(QRCodeWindow&)>& setup = {});

}  // namespace velquin
