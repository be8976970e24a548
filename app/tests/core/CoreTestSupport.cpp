/*
 * Gives the core tests their per-test files, a port that leaves clients waiting, and property-list
 * text. The CoreTest writers take their targets from folders_, so they touch the running test's
 * own folders. SilentPort does its work in the constructor, where it binds, listens and uses up
 * the accept queue with its own connections; the destructor closes them. plistOfStrings escapes
 * its entries and passes the result to plistWithBody, which adds the XML frame and escapes
 * nothing.
 */
#include "CoreTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "Files.h"
#include "LoopbackPort.h"
#include "PrintServiceDouble.h"

namespace velquin::testsupport {

namespace {

// Works on the source characters one by one, so an ampersand it has just written is not escaped
// again: "a<b&c" becomes "a&lt;b&amp;c". Quotes stay as they are, which suits element text but not
// attribute values.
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

void CoreTest::writeUserPreferences(const std::string& content) const {
    writeFile(folders_.userPreferencePath(), content);
}

void CoreTest::writeDefaults(const std::string& content) const {
    writeFile(folders_.defaultsPath(), content);
}

void CoreTest::installCABundle(const std::string& certificate) const {
    folders_.useCABundle(doubles::certificateDirectory() + "/" + certificate);
}

SilentPort::SilentPort() {
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot bind a loopback socket");
    }
    // The socket was bound to port 0, so the kernel picked the port; getsockname has put it into
    // address, in network byte order.
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 0);
    // Fill the accept queue; further handshakes are then dropped and a client waits.
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, because connect would otherwise wait here for a handshake that may never
        // complete.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_in target = loopbackAddress(port_);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        fillers_.push_back(fd);
    }
    // Gives the pending loopback handshakes time to settle, so the queue is full before a client
    // arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

SilentPort::~SilentPort() {
    for (const int fd : fillers_) {
        ::close(fd);
    }
    ::close(listener_);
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

}  // namespace velquin::testsupport
