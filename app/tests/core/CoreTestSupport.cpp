#include "CoreTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "PrintServiceDouble.h"

namespace fs = std::filesystem;

namespace velquin::test {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int boundSocket(sockaddr_in& address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot bind a loopback socket");
    }
    return fd;
}

std::string xmlEscape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

void CoreTest::SetUp() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/velquin-core.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    home_ = folder_ + "/home";
    staging_ = folder_ + "/staging";
    resources_ = folder_ + "/resources";
    fs::create_directories(home_ + "/Library/Preferences");
    fs::create_directories(staging_);
    fs::create_directories(resources_);
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("VELQUIN_STAGING_DIR", staging_.c_str(), 1);
    ::setenv("VELQUIN_RESOURCES_DIR", resources_.c_str(), 1);
}

void CoreTest::TearDown() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::string CoreTest::userPreferencePath() const {
    return home_ + "/Library/Preferences/com.tamsk.Orbenst.plist";
}

std::string CoreTest::stagingPath() const {
    return staging_ + "/com.tamsk.Orbenst.plist";
}

void CoreTest::writeUserPreferences(const std::string& content) const {
    writeFile(userPreferencePath(), content);
}

void CoreTest::writeDefaults(const std::string& content) const {
    writeFile(resources_ + "/InitConfig.plist", content);
}

void CoreTest::installCABundle(const std::string& certificate) const {
    fs::copy_file(testing::certificateDirectory() + "/" + certificate, resources_ + "/cacert.pem",
                  fs::copy_options::overwrite_existing);
}

LogCapture::LogCapture() {
    char pattern[] = "/tmp/velquin-log.XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) {
        throw std::runtime_error("cannot capture the log");
    }
    path_ = pattern;
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

LogCapture::~LogCapture() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    ::unlink(path_.c_str());
}

std::string LogCapture::text() const {
    return readFile(path_);
}

SilentPort::SilentPort() {
    sockaddr_in address = loopback(0);
    listener_ = boundSocket(address);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 0);
    // Fill the accept queue; further handshakes are then dropped and a client waits.
    for (int i = 0; i < 3; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_in target = loopback(port_);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        fillers_.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

SilentPort::~SilentPort() {
    for (const int fd : fillers_) {
        ::close(fd);
    }
    ::close(listener_);
}

int closedPort() {
    sockaddr_in address = loopback(0);
    const int fd = boundSocket(address);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string plistWithBody(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

std::string plistOfStrings(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string body = "<dict>\n";
    for (const auto& [key, value] : entries) {
        body +=
            "\t<key>" + xmlEscape(key) + "</key>\n\t<string>" + xmlEscape(value) + "</string>\n";
    }
    body += "</dict>";
    return plistWithBody(body);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

}  // namespace velquin::test
