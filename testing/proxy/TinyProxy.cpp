/*
 * Runs tinyproxy as a child process and ties its life to the fixture. The constructor tries ports
 * through start(), which writes the configuration, forks and polls until the proxy accepts a
 * connection, exits or runs out of time. pid_ is the state shared by start() and stop(): it is
 * positive while there is a child to reap and -1 otherwise.
 */
#include "TinyProxy.h"

#include "Files.h"
#include "LoopbackPort.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace velquin::doubles {

namespace {

constexpr const char* kTinyproxy = VELQUIN_TINYPROXY;

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const sockaddr_in address = testsupport::loopbackAddress(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

TinyProxy::TinyProxy(std::string user, std::string password)
    : user_(std::move(user)), password_(std::move(password)) {
    // The free port is released before tinyproxy takes it; another process may win the race,
    // so try a few ports.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (start(testsupport::freeLoopbackPort())) {
            return;
        }
    }
    // The destructor does not run when a constructor throws, so a child must be gone before this
    // point.
    stop();
    throw std::runtime_error("tinyproxy did not start");
}

TinyProxy::~TinyProxy() {
    stop();
}

bool TinyProxy::start(int port) {
    const std::string folder = folder_.path().string();
    const std::string config = folder + "/tinyproxy.conf";
    {
        // The inner block closes the file before the fork, so the child reads a complete
        // configuration. Each attempt overwrites the previous one.
        std::ofstream out(config, std::ios::trunc);
        out << "Port " << port << "\n"
            << "Listen 127.0.0.1\n"
            << "Allow 127.0.0.1\n"
            << "BasicAuth " << user_ << " " << password_ << "\n"
            << "LogFile \"" << folder << "/tinyproxy.log\"\n"
            << "LogLevel Info\n"
            << "MaxClients 20\n"
            << "Timeout 30\n";
    }
    const std::string output = folder + "/tinyproxy.out";
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec. The proxy dies with the test.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
        }
        // "-d" keeps tinyproxy in the foreground, so the forked pid is the proxy itself. If exec
        // fails, the child exits with 127 and the polling below sees it.
        const char* argv[] = {kTinyproxy, "-d", "-c", config.c_str(), nullptr};
        ::execv(kTinyproxy, const_cast<char* const*>(argv));
        ::_exit(127);
    }
    pid_ = child;
    port_ = port;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // An early exit, for instance because the port was taken, ends this attempt. waitpid has
        // reaped the child, so pid_ is reset to keep stop() from signalling a reused pid.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (accepts(port_)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop();
    return false;
}

void TinyProxy::stop() {
    // Makes repeated calls harmless, and matters for -1: kill() would take it as every process it
    // may signal.
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
    // Zero means the child still runs. After three seconds SIGKILL replaces the polite request,
    // and the blocking wait reaps the child.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
}

std::string TinyProxy::log() const {
    return testsupport::readFile(folder_.path() / "tinyproxy.log");
}

}  // namespace velquin::doubles
