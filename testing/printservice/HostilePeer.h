// Servers and proxies on the loopback that misbehave the way real ones do: one that takes the
// connection and never answers, one that drips its answer a byte at a time, one that sends
// 200 MB (with a length or chunked), one that answers 500 with an HTML page or JSON of the
// wrong shape, and proxies that answer 403 or 407 or close the connection in the middle of
// their answer. Plain TCP, so that the peer controls every byte and every pause; TLS peers are
// the print-service double with the failing certificates of the test CA.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velquin::doubles {

class HostilePeer {
  public:
    enum class Kind {
        Silent,                // takes the connection, reads nothing, answers nothing
        Drip,                  // a valid header, then one byte of the body every 200 ms
        HugeWithLength,        // 200 OK with Content-Length: the huge size, and that many bytes
        HugeChunked,           // 200 OK chunked, the huge size in 64 KiB chunks
        ServerError,           // 500 with an HTML page
        WrongShape,            // 200 with valid JSON that is not the print service's answer
        ProxyForbidden,        // a proxy answering 403 to every request and CONNECT
        ProxyAuthRequired,     // a proxy answering 407 with Proxy-Authenticate
        ProxyClosesMidAnswer,  // a proxy that starts its answer and closes the connection
    };

    static constexpr std::size_t kHugeSize = 200u * 1024u * 1024u;

    explicit HostilePeer(Kind kind, std::size_t hugeSize = kHugeSize);
    ~HostilePeer();
    HostilePeer(const HostilePeer&) = delete;
    HostilePeer& operator=(const HostilePeer&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    Kind kind() const { return kind_; }
    // Bytes of answer the peer managed to hand to the network, over all connections.
    std::size_t bytesSent() const { return sent_.load(); }
    // Connections the peer has accepted so far.
    int connections() const { return accepted_.load(); }

    // The kind's stable name ("silent", "drip", "huge-length", ...) and back.
    static const char* name(Kind kind);
    static bool kindNamed(const std::string& name, Kind& kind);

  private:
    void acceptLoop();
    void serve(int fd);
    bool sendAll(int fd, const char* data, std::size_t length);
    // Reads the request head (and whatever body arrived with it); false when the peer left.
    bool readRequest(int fd, std::string& head);

    Kind kind_;
    std::size_t hugeSize_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};  // a pipe that ends every wait when the peer stops
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> sent_{0};
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
};

}  // namespace velquin::doubles
