// A library the start-up benchmark preloads into the app to open and close its windows the way
// a user's clicks do. It reads one command a line from the FIFO named by VELQUIN_BENCH_CONTROL:
//
//   preferences        triggers the menu's Preferences item
//   qr                 clicks the preferences window's QR sign-in button
//   close-qr           closes the QR sign-in window: it runs in a process of the app's own, which
//                      SIGTERM closes as the window's close button does (the way the app closes it)
//   close-preferences  closes the preferences window
//
// It takes itself out of the environment as soon as the application object exists, so the
// processes the app starts (the web engine's helpers) neither load it nor read the FIFO.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QSocketNotifier>
#include <QWidget>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

template <typename T>
T* findInWindows(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(name)) {
            if (auto* found = qobject_cast<T*>(window)) {
                return found;
            }
        }
        if (auto* found = window->findChild<T*>(QLatin1String(name))) {
            return found;
        }
    }
    return nullptr;
}

// The visible window that `childName` is drawn in (not a window that merely owns that one).
QWidget* windowWith(const char* childName) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (QWidget* child = window->findChild<QWidget*>(QLatin1String(childName))) {
            if (child->window()->isVisible()) {
                return child->window();
            }
        }
    }
    return nullptr;
}

// The app's QR sign-in processes: its children started with the sign-in argument.
std::vector<pid_t> signInProcesses() {
    std::vector<pid_t> found;
    const pid_t self = ::getpid();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        std::ifstream cmdline(entry.path() / "cmdline");
        const std::string command{std::istreambuf_iterator<char>(cmdline), {}};
        if (parent == self && command.find("--qrcode-sign-in") != std::string::npos) {
            found.push_back(static_cast<pid_t>(std::stoi(name)));
        }
    }
    return found;
}

void run(const std::string& command) {
    bool done = false;
    if (command == "preferences") {
        if (auto* action = findInWindows<QAction>("actionPreferences")) {
            action->trigger();
            done = true;
        }
    } else if (command == "qr") {
        if (auto* button = findInWindows<QPushButton>("btnScanQRCode")) {
            button->click();
            done = true;
        }
    } else if (command == "close-qr") {
        for (const pid_t signIn : signInProcesses()) {
            done = ::kill(signIn, SIGTERM) == 0 || done;
        }
    } else if (command == "close-preferences") {
        if (QWidget* window = windowWith("btnScanQRCode")) {
            window->close();
            done = true;
        }
    }
    std::fprintf(stderr, "bench-control: %s %s\n", command.c_str(), done ? "done" : "not found");
}

void startControl() {
    const char* path = std::getenv("VELQUIN_BENCH_CONTROL");
    if (!path || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return;
    }
    // Read-write: the FIFO never reports an end while the app holds it open itself.
    const int fd = ::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ::unsetenv("VELQUIN_BENCH_CONTROL");
    ::unsetenv("LD_PRELOAD");
    if (fd < 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    auto* pending = new std::string;
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd, pending] {
        char buffer[256];
        ssize_t count = 0;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0) {
            pending->append(buffer, static_cast<size_t>(count));
        }
        std::string::size_type end = 0;
        while ((end = pending->find('\n')) != std::string::npos) {
            const std::string line = pending->substr(0, end);
            pending->erase(0, end + 1);
            // Run from the event loop, as a click would be.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [line] { run(line); }, Qt::QueuedConnection);
        }
    });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startControl)
