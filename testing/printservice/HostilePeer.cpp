/*
 * Runs a loopback TCP server that gives every client the same chosen kind of bad answer. The
 * constructor binds the socket and starts an accepting thread, which hands each connection to a
 * thread of its own; that thread reads the request where the kind calls for it, sends the answer
 * and closes the socket. Stopping rests on two shared things, the stopping_ flag and a pipe that
 * the polls watch beside their socket. The destructor sets both off and then joins the accepting
 * thread before the connection threads.
 */
#include "HostilePeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <stdexcept>

namespace velquin::doubles {

namespace {

struct KindName {
    HostilePeer::Kind kind;
    const char* name;
};
// Both lookups go through this table, so a kind without a row here would be reported as "unknown"
// and could not be chosen by name.
constexpr KindName kNames[] = {
    {HostilePeer::Kind::Silent, "silent"},
    {HostilePeer::Kind::Drip, "drip"},
    {HostilePeer::Kind::HugeWithLength, "huge-length"},
    {HostilePeer::Kind::HugeChunked, "huge-chunked"},
    {HostilePeer::Kind::ServerError, "server-error"},
    {HostilePeer::Kind::WrongShape, "wrong-shape"},
    {HostilePeer::Kind::ProxyForbidden, "proxy-403"},
    {HostilePeer::Kind::ProxyAuthRequired, "proxy-407"},
    {HostilePeer::Kind::ProxyClosesMidAnswer, "proxy-closes"},
};

constexpr const char* kErrorPage =
    "<!DOCTYPE html>\n<html><head><title>500 Internal Server Error</title></head>\n"
    "<body><h1>Internal Server Error</h1><p>The server encountered an internal error.</p>"
    "</body></html>\n";
constexpr const char* kWrongShape = R"({"status":"ok","items":[1,2,3],"next":null})";

// Content-Length is computed from the body, so these answers are well framed whatever their
// content. Each line in extraHeaders has to end in CRLF itself, because "Connection: close" is
// appended directly after it.
std::string response(const std::string& statusLine, const std::string& contentType,
                     const std::string& body, const std::string& extraHeaders = {}) {
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders +
           "Connection: close\r\n\r\n" + body;
}

}  // namespace

const char* HostilePeer::name(Kind kind) {
    for (const KindName& entry : kNames) {
        if (entry.kind == kind) {
            return entry.name;
        }
    }
    return "unknown";
}

// On false, `kind` keeps the value the caller gave it.
bool HostilePeer::kindNamed(const std::string& name, Kind& kind) {
    for (const KindName& entry : kNames) {
        if (name == entry.name) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

HostilePeer::HostilePeer(Kind kind, std::size_t hugeSize) : kind_(kind), hugeSize_(hugeSize) {
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        throw std::runtime_error("HostilePeer: pipe failed");
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so several peers can run side by side; getsockname
    // below reads back which one it chose.
    address.sin_port = 0;
    if (listenFd_ < 0 ||
        ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 16) != 0) {
        throw std::runtime_error(std::string("HostilePeer: cannot listen: ") +
                                 std::strerror(errno));
    }
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because the loop uses the listening socket and the pipe at once. The socket
    // already listens here, so a client may connect as soon as the constructor returns.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HostilePeer::~HostilePeer() {
    stopping_ = true;
    // The byte is never read back, so the read end stays readable and this one write wakes the
    // polls of all threads, including those that begin later.
    const char byte = 1;
    (void)!::write(wakeFds_[1], &byte, 1);
    // The acceptor is joined first: after that nothing can add to connections_, and the swap below
    // catches every thread.
    acceptor_.join();
    std::vector<std::thread> running;
    {
        std::lock_guard lock(mutex_);
        running.swap(connections_);
    }
    for (std::thread& connection : running) {
        connection.join();
    }
    ::close(listenFd_);
    ::close(wakeFds_[0]);
    ::close(wakeFds_[1]);
}

void HostilePeer::acceptLoop() {
    while (!stopping_) {
        pollfd waits[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked before the listening socket, so a stop wins over a client that is still waiting
        // to be accepted.
        if ((waits[1].revents & POLLIN) != 0) {
            return;
        }
        if ((waits[0].revents & POLLIN) == 0) {
            continue;
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        ++accepted_;
        std::lock_guard lock(mutex_);
        // The thread owns fd and closes it once serve returns, which is why serve can simply
        // return from any point. Finished threads stay in the vector until the destructor joins
        // them.
        connections_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

// Waits until `fd` is ready for `events` or the peer stops; false when it stops.
static bool waitFor(int fd, short events, int wakeFd, int timeoutMs) {
    pollfd waits[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    const int ready = ::poll(waits, 2, timeoutMs);
    // A timeout (ready is 0) and a failed poll (-1) also give false, so callers treat a slow
    // client, an error and a stop alike: they give up the connection.
    return ready > 0 && (waits[1].revents & POLLIN) == 0 && (waits[0].revents & events) != 0;
}

bool HostilePeer::readRequest(int fd, std::string& head) {
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        if (!waitFor(fd, POLLIN, wakeFds_[0], 5000)) {
            return false;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        // A read may bring body bytes along with the end of the headers; they stay in head and are
        // counted below.
        head.append(buffer, static_cast<std::size_t>(got));
    }
    // The body it declares is read and dropped: closing with unread bytes would reset the
    // connection and lose the answer.
    std::size_t length = 0;
    for (const char* name : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
        if (const std::size_t at = head.find(name); at != std::string::npos) {
            length = std::strtoul(head.c_str() + at + std::strlen(name), nullptr, 10);
        }
    }
    // Body bytes that came with the head. If head holds 120 bytes and the blank line starts at 96,
    // then 120 - (96 + 4) = 20 are here already, and a declared length of 50 leaves 30 to read.
    std::size_t have = head.size() - (head.find("\r\n\r\n") + 4);
    while (have < length) {
        if (!waitFor(fd, POLLIN, wakeFds_[0], 5000)) {
            return false;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        have += static_cast<std::size_t>(got);
    }
    return true;
}

bool HostilePeer::sendAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        if (stopping_ || !waitFor(fd, POLLOUT, wakeFds_[0], 15000)) {
            return false;
        }
        // send may take only part of the data, hence the loop. Without MSG_NOSIGNAL, a client that
        // has hung up would raise SIGPIPE and by default end the whole test process.
        const ssize_t put = ::send(fd, data, length, MSG_NOSIGNAL);
        if (put <= 0) {
            return false;
        }
        // Counted per send, so the total includes headers and chunk framing and is current even
        // when the client leaves midway.
        sent_ += static_cast<std::size_t>(put);
        data += put;
        length -= static_cast<std::size_t>(put);
    }
    return true;
}

void HostilePeer::serve(int fd) {
    if (kind_ == Kind::Silent) {
        // Hold the connection, read nothing, until the client leaves or the peer stops.
        pollfd waits[2] = {{fd, POLLRDHUP, 0}, {wakeFds_[0], POLLIN, 0}};
        ::poll(waits, 2, -1);
        return;
    }
    std::string head;
    if (!readRequest(fd, head)) {
        return;
    }
    const bool connect = head.rfind("CONNECT ", 0) == 0;
    switch (kind_) {
        case Kind::Silent:
            return;
        case Kind::Drip: {
            const std::string header =
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n"
                "Connection: close\r\n\r\n";
            if (!sendAll(fd, header.data(), header.size())) {
                return;
            }
            // One space for each byte the header promised. At 200 ms each, the full body would
            // take 20,000 seconds, so in practice the client's own time limit ends it.
            for (int i = 0; i < 100000 && !stopping_; ++i) {
                if (!sendAll(fd, " ", 1)) {
                    return;
                }
                // Sleeps, but wakes when the peer stops or the client goes away.
                pollfd waits[2] = {{fd, POLLIN | POLLRDHUP, 0}, {wakeFds_[0], POLLIN, 0}};
                // Only a plain timeout (0) continues the drip.
                if (::poll(waits, 2, 200) != 0) {
                    return;
                }
            }
            return;
        }
        case Kind::HugeWithLength:
        case Kind::HugeChunked: {
            const bool chunked = kind_ == Kind::HugeChunked;
            std::string header = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
            header += chunked ? "Transfer-Encoding: chunked\r\n"
                              : "Content-Length: " + std::to_string(hugeSize_) + "\r\n";
            header += "Connection: close\r\n\r\n";
            if (!sendAll(fd, header.data(), header.size())) {
                return;
            }
            // A JSON string that never ends: only its size makes it wrong.
            const std::string block = "[\"" + std::string(65536 - 2, 'a');
            const std::string filler(65536, 'a');
            // Counts body bytes only. With a hugeSize_ of 100000 the pieces are 65536 and 34464
            // bytes, announced in chunked mode as "10000" and "86a0".
            std::size_t left = hugeSize_;
            bool first = true;
            while (left > 0) {
                const std::string& piece = first ? block : filler;
                first = false;
                const std::size_t size = std::min(left, piece.size());
                if (chunked) {
                    char line[32];
                    const int n = std::snprintf(line, sizeof line, "%zx\r\n", size);
                    if (!sendAll(fd, line, static_cast<std::size_t>(n)) ||
                        !sendAll(fd, piece.data(), size) || !sendAll(fd, "\r\n", 2)) {
                        return;
                    }
                } else if (!sendAll(fd, piece.data(), size)) {
                    return;
                }
                left -= size;
            }
            if (chunked) {
                // The zero-size chunk ends the body properly, leaving its size and its unclosed
                // JSON as the only faults.
                sendAll(fd, "0\r\n\r\n", 5);
            }
            return;
        }
        case Kind::ServerError: {
            const std::string answer =
                response("500 Internal Server Error", "text/html; charset=utf-8", kErrorPage);
            sendAll(fd, answer.data(), answer.size());
            return;
        }
        case Kind::WrongShape: {
            const std::string answer = response("200 OK", "application/json", kWrongShape);
            sendAll(fd, answer.data(), answer.size());
            return;
        }
        case Kind::ProxyForbidden: {
            const std::string answer =
                response("403 Forbidden", "text/html", "<h1>Access denied</h1>\n");
            sendAll(fd, answer.data(), answer.size());
            return;
        }
        case Kind::ProxyAuthRequired: {
            const std::string answer = response("407 Proxy Authentication Required", "text/html",
                                                "<h1>Proxy authentication required</h1>\n",
                                                "Proxy-Authenticate: Basic realm=\"proxy\"\r\n");
            sendAll(fd, answer.data(), answer.size());
            return;
        }
        case Kind::ProxyClosesMidAnswer: {
            // Half an answer, then the connection ends: half a status line to CONNECT (no
            // tunnel), a header that promises more than the body that follows otherwise.
            const std::string half = connect
                                         ? "HTTP/1.1 200 Conn"
                                         : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                           "Content-Length: 200\r\n\r\n{\"code\": 20";
            // Without CONNECT, 11 of the 200 promised body bytes are sent, so the client sees the
            // connection end 189 bytes early.
            sendAll(fd, half.data(), half.size());
            return;
        }
    }
}

}  // namespace velquin::doubles
