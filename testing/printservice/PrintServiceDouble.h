// A stand-in for the print service (cloud, distributed and local print servers in one),
// serving every request the app sends over HTTP or HTTPS on loopback. It answers from a
// scenario: good answers by default, or a fixed answer per path (wrong types, non-JSON or
// non-UTF-8 bodies, error statuses, redirects, an answer that comes late or never). Every
// request it receives is recorded for the tests to read.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velquin::doubles {

// The folder holding the generated test certificates (ca.pem, server.pem, server.key,
// other-ca.pem, other-server.pem, other-server.key).
std::string certificateDirectory();

struct RecordedRequest {
    std::string method;
    std::string path;    // without the query
    std::string target;  // as sent: path and raw query
    std::string query;   // raw, after "?"
    httplib::Headers headers;
    std::string body;

    // When the double received the request, and when the exchange ended for it: the answer
    // was handed over, or the client went away while the double held the answer back (a
    // transfer the client cancelled or gave up). Nothing while the exchange is still open.
    std::chrono::steady_clock::time_point received;
    std::optional<std::chrono::steady_clock::time_point> ended;
    bool clientLeft = false;

    // Decoded values of the query ("+" and %XX decoded as a standard server does).
    std::optional<std::string> queryParam(const std::string& name) const;
    // Decoded values of a form body (application/x-www-form-urlencoded).
    std::optional<std::string> formParam(const std::string& name) const;
    std::optional<std::string> header(const std::string& name) const;
};

// A fixed answer for one path, in place of the scenario's own.
struct Answer {
    Answer(int status = 200, std::string body = {}, std::string contentType = "application/json",
           std::string location = {})
        : status(status),
          body(std::move(body)),
          contentType(std::move(contentType)),
          location(std::move(location)) {}

    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::string location;  // sets a Location header (for 3xx)
    // Wait this long before answering; the double watches the connection meanwhile and stops
    // waiting when the client goes away.
    std::chrono::milliseconds delay{0};
    bool never = false;  // hold the request until the double stops or the client goes away
};

class PrintServiceDouble {
  public:
    struct Options {
        bool tls = false;
        std::string certificateFile;  // defaults to the test CA's server certificate
        std::string keyFile;
        std::string host = "127.0.0.1";
        int port = 0;                    // 0 picks a free port
        std::string userLoginAccessKey;  // defaults to the build's keys
        std::string uidByCodeAccessKey;

        // HTTPS with the test CA's server certificate.
        static Options https() {
            Options options;
            options.tls = true;
            return options;
        }
    };

    PrintServiceDouble();
    explicit PrintServiceDouble(Options options);
    ~PrintServiceDouble();
    PrintServiceDouble(const PrintServiceDouble&) = delete;
    PrintServiceDouble& operator=(const PrintServiceDouble&) = delete;

    int port() const { return port_; }
    std::string scheme() const { return options_.tls ? "https" : "http"; }
    std::string host() const { return options_.host; }
    std::string hostAndPort() const { return options_.host + ":" + std::to_string(port_); }
    std::string url(const std::string& pathAndQuery) const {
        return scheme() + "://" + hostAndPort() + pathAndQuery;
    }

    // Scenario: a fixed answer for a path (exact match, query ignored); clearAnswer restores
    // the built-in behaviour.
    void setAnswer(const std::string& path, Answer answer);
    void clearAnswer(const std::string& path);

    // Built-in behaviour of the sign-in: which print user IDs the service knows (empty: any
    // non-empty ID) and the distributed server it names (defaults to this double itself,
    // "ServerIP" as text and "Port" as text).
    void setKnownPrintUIDs(std::vector<std::string> ids);
    void setDistributedServer(nlohmann::json serverIP, nlohmann::json port);

    // Built-in behaviour of the QR login: the page at /QRCodeLogin sends the browser after
    // `delay` to `redirectTarget` (default "/dingtalk/callback?code=<code>&state=STATE" on
    // this double); /getUidByCode accepts `code` and answers the given identity.
    struct QRScenario {
        std::string code = "demo-code";
        std::string redirectTarget;  // empty: this double's callback with the code
        std::chrono::milliseconds delay{1500};
        std::string userid = "ding-user-1";
        std::string name = "Demo User";
        std::string email = "demo.user@example.com";
    };
    void setQRScenario(QRScenario scenario);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    void clearRequests();
    // Waits until every recorded exchange has ended or `limit` passes; true when all ended.
    bool waitUntilAllEnded(std::chrono::milliseconds limit) const;

  private:
    void handle(const httplib::Request& request, httplib::Response& response);
    void builtIn(const RecordedRequest& request, httplib::Response& response);
    // Holds an answer back for `delay` (or until the double stops, when untilStopped), while
    // the client stays connected; tells why the wait ended.
    enum class HoldEnd { Elapsed, Stopped, ClientLeft };
    HoldEnd holdAnswer(const httplib::Request& request, std::chrono::milliseconds delay,
                       bool untilStopped);
    void markEnded(std::size_t id, bool clientLeft);

    Options options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> listenEnded_ = false;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    mutable std::condition_variable ended_;
    std::size_t nextId_ = 0;
    std::vector<std::size_t> ids_;  // ids_[i] belongs to requests_[i]
    bool stopping_ = false;
    std::map<std::string, Answer> answers_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::string> knownPrintUIDs_;
    std::optional<nlohmann::json> distributedIP_, distributedPort_;
    QRScenario qr_;
};

}  // namespace velquin::doubles
