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
    // keeps it in response_code. An empty URL returns the previous status.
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

    // The HTTP status of the most recent GetPartResponseCode transfer, process-wide, 0 at start.
    static std::int64_t response_code;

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
    // Runs the transfer until it ends, the client's stop is requested or the gate closes.
    int perform(void* easy);
    int finish(int result, Response& response);

    std::stop_token stop_;
    std::string _dataReceived;
};

// The "%@" text of a JSON value as the app logs and compares it: a string as it stands, a
// number as its digits, true/false as "1"/"0", null as "<null>", nothing as "(null)",
// objects and arrays as compact JSON.
std::string jsonDescription(const std::optional<nlohmann::json>& value);

}  // namespace velquin
