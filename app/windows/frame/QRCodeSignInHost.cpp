#include "QRCodeSignInHost.h"

#include "AppDelegate.h"
#include "DesktopIdentity.h"
#include "HttpClient.h"
#include "LibcurlStart.h"
#include "QRCodeModule.h"
#include "QRCodeSignInMessages.h"
#include "QRCodeWindow.h"
#include "StringTable.h"
#include "SystemLog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QWidget>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace velquin {

namespace {

constexpr std::chrono::milliseconds kTransferEndLimit{2000};

// The write end of the pipe SIGTERM is reported through; the handler only writes a byte to it.
int signalPipeWriteEnd = -1;

extern "C" void reportTermination(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipeWriteEnd, &byte, 1);
    errno = saved;
}

// Everything on standard input up to its end, or nothing when there is more than the limit.
std::optional<std::string> readInputs() {
    std::string text;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got == 0) {
            return text;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
        if (text.size() > kQRCodeSignInMessageLimit) {
            return std::nullopt;
        }
    }
}

}  // namespace

int qrCodeSignInMain(int argc, char** argv, const QString& moduleDirectory,
                     const std::function<void(QRCodeWindow&)>& setup) {
    // The app that started this process may end without closing it: then this ends too, the
    // same way as when it is asked to (SIGTERM).
    const pid_t opener = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != opener) {
        return 0;
    }
    std::array<int, 2> signalPipe{};
    if (::pipe2(signalPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        return 1;
    }
    signalPipeWriteEnd = signalPipe[1];
    struct sigaction action = {};
    action.sa_handler = reportTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);

    const auto text = readInputs();
    const auto inputs = text ? parseQRCodeInputs(*text) : std::nullopt;

    // In its own process the web engine may share the graphics context from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The sign-in window belongs to the app's desktop entry as the app's own windows do.
    platform::presentAsDesktopApp();
    // The opener's language; without one, the user's.
    const QByteArray language = qgetenv(kQRCodeSignInLanguageVariable);
    platform::installStringTable(language.isEmpty() ? QLocale::system()
                                                    : QLocale(QString::fromLatin1(language)));
    if (!inputs) {
        platform::systemLog("[ERROR] The QR sign-in process received no valid inputs.");
        return kQRCodeSignInBadInputs;
    }

    // The sign-in window polls from its start: libcurl starts at once.
    LibraryCalls::system().useForLibcurl();
    startLibcurl();
    HttpClient::openTransfers();
    int status = 0;
    {
        QString error;
        std::optional<QRCodeRefusal> refusal;
        std::unique_ptr<QRCodeWindow> window(createQRCodeWindow(
            nullptr, moduleDirectory.isEmpty() ? qrCodeModuleDirectory() : moduleDirectory, &error,
            &refusal));
        if (refusal) {
            status = kQRCodeSignInRefused;
        } else if (!window) {
            platform::systemLog("[ERROR] cannot load the QR sign-in module: " +
                                error.toStdString());
            status = kQRCodeSignInModuleMissing;
        } else {
            // The opener's elements are in the other process: the window writes into these
            // stand-ins, and OK sends what it wrote.
            QLabel userName;
            QLineEdit userID;
            QPushButton scanButton;
            window->setInputs(*inputs);
            window->setOpenerViews(&userName, &userID, &scanButton);
            // Connected after the window's own handler: the window has written its results.
            QObject::connect(window->btnOk(), &QPushButton::clicked, window->widget(), [&] {
                QRCodeSignInResult result{window->DingUID(), window->UserID(), std::nullopt};
                if (!scanButton.text().isEmpty()) {
                    result.scanButtonTitle = scanButton.text();
                }
                const std::string line = qrCodeResultLine(result);
                std::fwrite(line.data(), 1, line.size(), stdout);
                std::fflush(stdout);
            });
            QSocketNotifier terminated(signalPipe[0], QSocketNotifier::Read);
            QObject::connect(&terminated, &QSocketNotifier::activated, window->widget(),
                             [&] { window->widget()->close(); });
            if (setup) {
                setup(*window);
            }
            window->widget()->show();
            window->windowDidLoad();
            QApplication::exec();
            // Ends the window's watches before libcurl goes.
            HttpClient::closeTransfers();
            window.reset();
        }
    }
    HttpClient::closeTransfers();
    if (HttpClient::waitForTransfers(kTransferEndLimit)) {
        releaseLibcurl();
    }
    return status;
}

}  // namespace velquin
