/*
 * Decides whether a launch runs the windows itself or hands over to one already running. claim()
 * locks a file beside the path from socketPath() and tries to connect there: if something listens,
 * it sends the show request and waits for the reply; if not, it clears the stale socket and
 * listens itself. From then on answer() serves later launches from the event loop, so the object
 * has to live as long as the guard should hold. When the path, the lock or listening fails, the
 * launch runs unguarded.
 */
#include "SingleInstance.h"

#include "FileDescriptor.h"
#include "Locations.h"
#include "SystemLog.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace velquin {

namespace {

constexpr const char kShowRequest[] = "show\n";
constexpr const char kShownAnswer[] = "shown\n";
// How long a later launch waits for the first one to connect and to answer. The first one
// answers from its event loop, within milliseconds unless it is busy with a modal alert.
constexpr int kConnectMilliseconds = 2000;
constexpr int kAnswerMilliseconds = 5000;

// lstat() does not follow a link, so a symbolic link to a private folder is refused too. Mode 0700
// passes; 0750 fails on its group bits.
bool isPrivateFolder(const std::string& path) {
    struct stat info = {};
    return !path.empty() && path.front() == '/' && ::lstat(path.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// A session name as a file name: letters, digits, '.', '_' and '-', anything else as '_'.
QString fileNameOf(QString session) {
    // A '/' kept here would point into another folder. A display ":0" gives "_0", and "wayland-0"
    // stays as it is.
    for (QChar& c : session) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '.' && c != '_' && c != '-') {
            c = '_';
        }
    }
    return session;
}

QString nameOf(AppRole role) {
    switch (role) {
        case AppRole::App:
            break;
        case AppRole::Demo:
            return QStringLiteral("velquin-demo");
    }
    return QStringLiteral("velquin");
}

using platform::FdCloser;

}  // namespace

std::optional<QString> SingleInstance::socketPath(AppRole role) {
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && isPrivateFolder(runtime)) {
        folder = runtime;
    } else if (isPrivateFolder(platform::runtimeFolderOf(::getuid()))) {
        folder = platform::runtimeFolderOf(::getuid());
    } else {
        return std::nullopt;
    }
    QString session;
    // The first variable that is set and not empty wins: session "3" in /run/user/1000 gives
    // /run/user/1000/velquin-3.socket for the app.
    for (const char* name : {"XDG_SESSION_ID", "WAYLAND_DISPLAY", "DISPLAY"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            session = QString::fromLocal8Bit(value);
            break;
        }
    }
    if (session.isEmpty()) {
        session = QStringLiteral("default");
    }
    if (folder.back() == '/') {
        folder.pop_back();
    }
    return QString::fromStdString(folder) + "/" + nameOf(role) + "-" + fileNameOf(session) +
           ".socket";
}

SingleInstance::SingleInstance(AppRole role, QObject* parent) : QObject(parent), role_(role) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim(std::function<void()> showWindow) {
    const auto path = socketPath(role_);
    if (!path) {
        return Claim::Alone;
    }
    // Two launches at once: the second waits here until the first listens, then finds it.
    const QByteArray lockPath = (*path + ".lock").toLocal8Bit();
    // Held until claim() returns, so a third launch also waits while a second one talks to the
    // first.
    FdCloser lock{::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)};
    if (lock.fd < 0 || ::flock(lock.fd, LOCK_EX) != 0) {
        platform::systemLogf("[ERROR] Cannot lock %s; this launch runs on its own.",
                             lockPath.constData());
        return Claim::Alone;
    }

    QLocalSocket running;
    running.connectToServer(*path);
    if (running.waitForConnected(kConnectMilliseconds)) {
        running.write(kShowRequest);
        running.flush();
        if (!running.waitForReadyRead(kAnswerMilliseconds) ||
            !running.readAll().startsWith(QByteArray(kShownAnswer).trimmed())) {
            platform::systemLog("[ERROR] Velquin already runs in this session but did not answer.");
        }
        // Handed over even when no answer came: the connection shows that another launch holds the
        // socket.
        return Claim::HandedOver;
    }

    // Nobody listens: whatever socket file is left is an ended run's.
    QLocalServer::removeServer(*path);
    server_ = std::make_unique<QLocalServer>();
    // Has to be set before listen(), which creates the socket with these access rights.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(*path)) {
        platform::systemLogf("[ERROR] Cannot listen on %s (%s); this launch runs on its own.",
                             path->toLocal8Bit().constData(),
                             server_->errorString().toLocal8Bit().constData());
        server_.reset();
        return Claim::Alone;
    }
    showWindow_ = std::move(showWindow);
    // Connections made before the event loop runs stay pending, so connecting after listen() loses
    // none.
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::answer);
    return Claim::First;
}

void SingleInstance::answer() {
    // One signal may stand for several waiting launches, so the queue is emptied.
    while (QLocalSocket* later = server_->nextPendingConnection()) {
        connect(later, &QLocalSocket::disconnected, later, &QObject::deleteLater);
        connect(later, &QLocalSocket::readyRead, this, [this, later] {
            if (!later->readAll().contains(QByteArray(kShowRequest).trimmed())) {
                later->disconnectFromServer();
                return;
            }
            platform::systemLog("Velquin was launched again; its window is brought to the front.");
            // Runs before the answer is written, so the later launch reads "shown" once the
            // callback has returned.
            if (showWindow_) {
                showWindow_();
            }
            later->write(kShownAnswer);
            later->flush();
            later->disconnectFromServer();
        });
    }
}

}  // namespace velquin
