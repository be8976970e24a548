#include "TinyProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace velquin::testing {

namespace {

constexpr const char* kTinyproxy = VELQUIN_TINYPROXY;

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const sockaddr_in address = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

std::string temporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/velquin-proxy.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a folder for tinyproxy");
    }
    return pattern;
}

}  // namespace

TinyProxy::TinyProxy(std::string user, std::string password)
    : user_(std::move(user)), password_(std::move(password)), folder_(temporaryFolder()) {
    // The free port is released before tinyproxy takes it; another process may win the race,
    // so try a few ports.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (start(freeLoopbackPort())) {
            return;
        }
    }
    stop();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    throw std::runtime_error("tinyproxy did not start");
}

TinyProxy::~TinyProxy() {
    stop();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

bool TinyProxy::start(int port) {
    if (port <= 0) {
        return false;
    }
    const std::string config = folder_ + "/tinyproxy.conf";
    {
        std::ofstream out(config, std::ios::trunc);
        out << "Port " << port << "\n"
            << "Listen 127.0.0.1\n"
            << "Allow 127.0.0.1\n"
            << "BasicAuth " << user_ << " " << password_ << "\n"
            << "LogFile \"" << folder_ << "/tinyproxy.log\"\n"
            << "LogLevel Info\n"
            << "MaxClients 20\n"
            << "Timeout 30\n";
    }
    const std::string output = folder_ + "/tinyproxy.out";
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
        const char* argv[] = {kTinyproxy, "-d", "-c", config.c_str(), nullptr};
        ::execv(kTinyproxy, const_cast<char* const*>(argv));
        ::_exit(127);
    }
    pid_ = child;
    port_ = port;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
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
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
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
    std::ifstream in(folder_ + "/tinyproxy.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace velquin::testing
