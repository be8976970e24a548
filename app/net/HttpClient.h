// The app's only HTTP client: one synchronous HTTP or HTTPS request per call over the libcurl
// easy interface, through a proxy when asked, plus two JSON member lookups that keep the
// member's JSON type. It shows nothing; it returns libcurl's transfer result (or, for
// GetPartResponseCode, the HTTP status) and the answer, and writes a few log lines.
//
// Result codes: 0 transfer completed (whatever the HTTP status), 2 no handle, 3 empty URL,
// otherwise libcurl's code (6 host not resolved, 7 no connection, 28 time-out, 60 peer
// certificate not trusted, ...). Time limits: 3 s to connect, 10 s for the whole transfer.
//
// The answer out-argument: absent when nothing usable arrived (transfer failed: present and
// empty; body not valid UTF-8: absent), else the body. An empty URL leaves it untouched.
// An answer body larger than kMaximumAnswerSize ends the transfer as an error: libcurl's
// CURLE_FILESIZE_EXCEEDED when the server declares the size, CURLE_WRITE_ERROR when it sends
// more than it may without declaring it; lastTransfer().answerTooLarge tells either apart from
// a real write error. No log line carries more than a short excerpt of an answer.
// Each request starts libcurl first when it has not been (startLibcurl). A transfer is
// cancellable: through the stop token a client is made with, and for every client at once
// through the gate that the app closes when it quits.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include <nlohmann/json.hpp>

namespace velquin {

class HttpClient {
  public:
    using Response = std::optional<std::string>;

    // No real print-service answer comes near this; anything larger is refused.
    static constexpr std::size_t kMaximumAnswerSize = 1024 * 1024;

    // What the client saw of its most recent transfer, for telling the user what failed.
    struct TransferInfo {
        int result = 0;               // libcurl's transfer result (the request's result)
        long httpStatus = 0;          // the final HTTP status, 0 when no response arrived
        long connectCode = 0;         // the proxy's answer to CONNECT, 0 when none was made
        long sslVerifyResult = 0;     // OpenSSL's certificate verification result, 0 when fine
        bool connected = false;       // a TCP connection was made (to the server or the proxy)
        bool tlsEstablished = false;  // the TLS handshake completed
        bool viaProxy = false;        // the request went through a proxy
        bool secure = false;          // the URL is https
        bool answerTooLarge = false;  // the transfer was ended because the body was too large
        bool sent = false;            // a transfer was attempted (false for an empty URL)
    };

    HttpClient() = default;
    // A client whose transfer ends as soon as `stop` is requested, with the result 42
    // (CURLE_ABORTED_BY_CALLBACK) and an empty answer.
    explicit HttpClient(std::stop_token stop) : stop_(std::move(stop)) {}
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // GET with the stored proxy settings.
    int GetPart(const std::string& url, Response& response);
    // GET with the caller's proxy: used only when isUseProxy is exactly "1"; proxyIPAndPort
    // "a.b.c.d:port", userNameAndPasswd "user:password".
    int GetPartUseUISettings(const std::string& url, const std::string& isUseProxy,
                             const std::string& proxyIPAndPort,
                             const std::string& userNameAndPasswd, Response& response);
    // GET with the stored proxy; returns the HTTP status (0 when no response arrived) and
    // keeps it in responseCode(). An empty URL returns this client's previous status.
    int GetPartResponseCode(const std::string& url, Response& response);

    // POST of a text body. isJson chooses the one header line: the JSON content type, or
    // "Expect:" (the body then goes out as application/x-www-form-urlencoded).
    // An empty body sends no post fields (libcurl then makes a GET).
    int PostPart(const std::string& url, const std::string& postData, Response& response,
                 bool isJson);
    int PostPartWithUISetting(const std::string& url, const std::string& isUseProxy,
                              const std::string& proxyIPAndPort,
                              const std::string& userNameAndPasswd, const std::string& postData,
                              Response& response, bool isJson);
    // POST of an object as pretty-printed JSON with "Content-Type:application/json;charset=UTF-8".
    int PostJSONPart(const std::string& url, const nlohmann::json& postJSON, Response& response);
    int PostJSONPartUseUISettings(const std::string& url, const std::string& isUseProxy,
                                  const std::string& proxyIPAndPort,
                                  const std::string& userNameAndPasswd,
                                  const nlohmann::json& postJSON, Response& response);

    // The answer parsed once, for callers that read several members: nothing when the data is
    // absent, not JSON or nested more than 64 levels deep. A parse error is logged once with
    // `logPrefix` ("dic->") and a short excerpt of the parser's message.
    static std::optional<nlohmann::json> parseAnswer(const Response& data,
                                                     const char* logPrefix = "dic->");
    // Member `key` of a parsed object, type kept; nothing when `object` is not an object or
    // lacks the member.
    static std::optional<nlohmann::json> memberOf(const std::optional<nlohmann::json>& object,
                                                  const std::string& key);

    // Member `key` of the top-level JSON object, type kept; nothing when the data is absent,
    // not JSON, not an object or lacks the member. Logs "dic->..." on a parse error. An answer
    // nested more than 64 levels deep counts as not JSON.
    static std::optional<nlohmann::json> GetValueFromJSONData(const Response& data,
                                                              const std::string& key);
    // Member `key2` of the object in member `key1`; nothing in the same cases.
    static std::optional<nlohmann::json> GetValueFromJSONData2(const Response& data,
                                                               const std::string& key1,
                                                               const std::string& key2);

    // Appends a chunk to the gathered body.
    void receivedData(const char* bytes, std::size_t length);
    // libcurl's body callback (CURLOPT_WRITEFUNCTION); `client` is the HttpClient.
    static std::size_t write_data(char* ptr, std::size_t size, std::size_t nmemb, void* client);

    // The HTTP status of this client's most recent GetPartResponseCode transfer, 0 at start.
    // Kept per client so that clients on different threads never share it.
    std::int64_t responseCode() const { return response_code_; }
    const TransferInfo& lastTransfer() const { return lastTransfer_; }

    // A look at the way to a server for the diagnosis: no request of the print service's, only
    // what the transport saw. The same proxy handling as the requests (the caller's proxy,
    // used only when isUseProxy is exactly "1"; the environment's proxy variables never apply),
    // the same CA store, time limits, answer limit and gate; it writes no log line.
    enum class ProbeKind {
        Handshake,  // connect (through the proxy's tunnel when one is used) and complete the
                    // TLS handshake of an https URL; nothing is sent over it
        Tunnel,     // only the proxy's answer to CONNECT to the URL's host and port
        Forward,    // a GET of the URL through the proxy; the answer is bounded and dropped
    };
    struct ProbeResult {
        bool started = true;  // false when libcurl could not make the transfer's handle
        int result = 0;       // libcurl's transfer result
        std::string error;    // libcurl's own text of a failed result, empty on success
        TransferInfo transfer;
        // Handshake: "subject S; issuer I; expires E" of the server's own certificate, or "no
        // certificate information"; empty for the other kinds.
        std::string certificate;
    };
    // `verifyPeer` false takes any certificate, only to name one that was refused.
    ProbeResult Probe(ProbeKind kind, const std::string& url, const std::string& isUseProxy,
                      const std::string& proxyIPAndPort, const std::string& userNameAndPasswd,
                      bool verifyPeer = true);

    // The authorities every request trusts: the app's shipped "cacert.pem" when there is one,
    // else on Linux the system's bundle; nothing when neither exists (libcurl's default store).
    struct TrustStore {
        std::optional<std::string> path;
        bool shipped = false;  // the path is the app's own bundle
    };
    static TrustStore trustedAuthorities();

    // The process-wide gate of transfers, for the app's start and quit. closeTransfers() ends
    // every running transfer at once (result 42) and makes every later request end the same
    // way before it touches libcurl; openTransfers() lets requests through again (the app calls
    // it at launch). waitForTransfers() waits until no request is running and
    // tells whether that happened within `limit`.
    static void closeTransfers();
    static void openTransfers();
    static bool waitForTransfers(std::chrono::milliseconds limit);
    static int runningTransfers();

  private:
    struct Proxy {
        bool use = false;
        std::string address;      // "a.b.c.d:port"
        std::string credentials;  // "user:password"
    };
    static Proxy storedProxy();
    static Proxy callerProxy(const std::string& isUseProxy, const std::string& proxyIPAndPort,
                             const std::string& userNameAndPasswd);

    int get(const std::string& url, const Proxy& proxy, Response& response, bool keepStatus);
    int post(const std::string& url, const Proxy& proxy, const std::string& body, bool jsonHeader,
             Response& response);
    // The one set-up of every transfer (requests and probes): the received answer emptied,
    // no signals, the time-outs, certificate checks (verifyPeer) with the trusted authorities,
    // the proxy and the URL; with receiveBody the answer goes to _dataReceived, bounded by
    // kMaximumAnswerSize.
    void setUpTransfer(void* easy, const std::string& url, const Proxy& proxy, bool verifyPeer,
                       bool receiveBody);
    // Runs the transfer until it ends, the client's stop is requested or the gate closes.
    int perform(void* easy);
    int finish(void* easy, int result, bool viaProxy, Response& response);

    std::stop_token stop_;
    std::string _dataReceived;
    bool tooLarge_ = false;
    std::int64_t response_code_ = 0;
    TransferInfo lastTransfer_;
};

// The "%@" text of a JSON value as the app logs and compares it: a string as it stands, a
// number as its digits, true/false as "1"/"0", null as "<null>", nothing as "(null)",
// objects and arrays as compact JSON.
std::string jsonDescription(const std::optional<nlohmann::json>& value);

// What a finished libcurl easy handle tells of its transfer (HttpClient's own requests and the
// diagnosis's probes alike).
HttpClient::TransferInfo describeTransfer(void* easy, int result, bool viaProxy,
                                          bool answerTooLarge = false);

// A piece of outside text fit for one log line: at most `limit` bytes (cut at a character
// boundary, "..." marking the cut), every control character and DEL shown as "?".
std::string logExcerpt(const std::string& text, std::size_t limit = 120);

}  // namespace velquin
