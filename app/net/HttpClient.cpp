#include "HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <mutex>
#include <set>

#include "LibcurlStart.h"
#include "Locations.h"
#include "PreferenceStore.h"
#include "SystemLog.h"
#include "TextRules.h"

namespace velquin {

std::int64_t HttpClient::response_code = 0;

namespace {

constexpr const char* kJsonContentType = "Content-Type:application/json;charset=UTF-8";
constexpr long kTransferTimeoutSeconds = 10;
constexpr long kConnectTimeoutSeconds = 3;

// Every transfer of the process passes this gate. It counts the running ones, ends them all
// when the app quits and refuses new ones from then on, so that libcurl's global clean-up never
// runs under a transfer. Never destroyed: a thread may still pass it while the process exits.
struct TransferGate {
    std::mutex mutex;
    std::condition_variable idle;
    bool closed = false;
    std::atomic<bool> closing{false};  // `closed`, for the transfer loops to read without the lock
    int running = 0;
    std::set<CURLM*> waiting;  // multi handles of running transfers, to wake their waits
};

TransferGate& gate() {
    static TransferGate* const instance = new TransferGate;
    return *instance;
}

// A running request's place in the gate, from before its handle is made until after it is
// released.
class TransferTicket {
  public:
    TransferTicket() {
        TransferGate& g = gate();
        std::lock_guard lock(g.mutex);
        admitted_ = !g.closed;
        if (admitted_) {
            ++g.running;
        }
    }
    ~TransferTicket() {
        if (!admitted_) {
            return;
        }
        TransferGate& g = gate();
        {
            std::lock_guard lock(g.mutex);
            --g.running;
        }
        g.idle.notify_all();
    }
    TransferTicket(const TransferTicket&) = delete;
    TransferTicket& operator=(const TransferTicket&) = delete;

    bool admitted() const { return admitted_; }

  private:
    bool admitted_ = false;
};

struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

// What every request does before its options: refuse an empty URL, empty the answer, make the
// handle. Returns CURLE_OK with the handle made, else the request's result.
int openRequest(const std::string& url, HttpClient::Response& response, EasyHandle& curl,
                const TransferTicket& ticket) {
    if (url.empty()) {
        platform::systemLog("ERROR: Invalid _urlText passed.");
        return CURLE_URL_MALFORMAT;
    }
    response = std::string();
    if (!ticket.admitted()) {
        platform::systemLog("ERROR: the app is quitting; no request is sent.");
        return CURLE_ABORTED_BY_CALLBACK;
    }
    startLibcurl();
    curl.reset(curl_easy_init());
    if (!curl) {
        platform::systemLog("failed to init curl_easy_init");
        return CURLE_FAILED_INIT;
    }
    return CURLE_OK;
}

struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistFree>;

// The authorities a request trusts: "cacert.pem" of the resources when the app ships one (the
// macOS bundle; tests put their CA there), else on Linux the system's bundle, which the
// distribution's ca-certificates keeps current, so that an authority it distrusts is dropped
// here too. Without either, libcurl's default store applies.
std::optional<std::string> caBundlePath() {
    if (auto shipped = platform::pathForResource("cacert", "pem")) {
        return shipped;
    }
#if !defined(__APPLE__)
    constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";
    std::error_code error;
    if (std::filesystem::is_regular_file(kSystemBundle, error)) {
        return std::string(kSystemBundle);
    }
#endif
    return std::nullopt;
}

// Proxy options shared by both groups. With the proxy off, an empty proxy keeps libcurl from
// taking one from the environment (http_proxy and friends); with it on, an empty no-proxy list
// keeps the environment's no_proxy from bypassing it.
template <typename Proxy>
void setProxyOptions(CURL* curl, const Proxy& proxy) {
    if (proxy.use) {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.address.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, proxy.credentials.c_str());
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
}

// Answers nested deeper than this are refused as if they were not JSON. The app reads members
// at most two levels down, and copying or printing a value recurses once per level: an answer of
// a few hundred kilobytes of brackets would otherwise overflow the stack.
constexpr std::size_t kMaximumAnswerDepth = 64;

// A first pass over the answer that checks its syntax and its depth and builds nothing.
class AnswerCheck : public nlohmann::json_sax<nlohmann::json> {
  public:
    std::string error;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool key(string_t&) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& exception) override {
        error = exception.what();
        return false;
    }

  private:
    bool enter() {
        if (++depth_ > kMaximumAnswerDepth) {
            error = "the answer is nested deeper than " + std::to_string(kMaximumAnswerDepth) +
                    " levels";
            return false;
        }
        return true;
    }
    bool leave() {
        --depth_;
        return true;
    }
    std::size_t depth_ = 0;
};

std::optional<nlohmann::json> parseJson(const HttpClient::Response& data, std::string& parseError) {
    if (!data) {
        return std::nullopt;
    }
    AnswerCheck check;
    if (!nlohmann::json::sax_parse(*data, &check)) {
        parseError = check.error.empty() ? "the answer is not JSON" : check.error;
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(*data);
    } catch (const nlohmann::json::exception& error) {
        parseError = error.what();
        return std::nullopt;
    }
}

std::optional<nlohmann::json> member(const nlohmann::json& object, const std::string& key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto found = object.find(key);
    if (found == object.end()) {
        return std::nullopt;
    }
    return *found;
}

}  // namespace

HttpClient::Proxy HttpClient::storedProxy() {
    Proxy proxy;
    proxy.use = PreferenceStore::getUseProxy() == "1";
    if (proxy.use) {
        proxy.address =
            PreferenceStore::getProxyIPAddress() + ":" + PreferenceStore::getProxyPort();
        proxy.credentials = PreferenceStore::getUserName() + ":" + PreferenceStore::getPassword();
    }
    return proxy;
}

HttpClient::Proxy HttpClient::callerProxy(const std::string& isUseProxy,
                                          const std::string& proxyIPAndPort,
                                          const std::string& userNameAndPasswd) {
    Proxy proxy;
    proxy.use = isUseProxy == "1";
    proxy.address = proxyIPAndPort;
    proxy.credentials = userNameAndPasswd;
    return proxy;
}

int HttpClient::GetPart(const std::string& url, Response& response) {
    return get(url, storedProxy(), response, false);
}

int HttpClient::GetPartUseUISettings(const std::string& url, const std::string& isUseProxy,
                                     const std::string& proxyIPAndPort,
                                     const std::string& userNameAndPasswd, Response& response) {
    return get(url, callerProxy(isUseProxy, proxyIPAndPort, userNameAndPasswd), response, false);
}

int HttpClient::GetPartResponseCode(const std::string& url, Response& response) {
    if (url.empty()) {
        platform::systemLog("ERROR: Invalid _urlText passed.");
        return static_cast<int>(static_cast<std::int32_t>(response_code));
    }
    get(url, storedProxy(), response, true);
    return static_cast<int>(static_cast<std::int32_t>(response_code));
}

int HttpClient::PostPart(const std::string& url, const std::string& postData, Response& response,
                         bool isJson) {
    return post(url, storedProxy(), postData, isJson, response);
}

int HttpClient::PostPartWithUISetting(const std::string& url, const std::string& isUseProxy,
                                      const std::string& proxyIPAndPort,
                                      const std::string& userNameAndPasswd,
                                      const std::string& postData, Response& response,
                                      bool isJson) {
    return post(url, callerProxy(isUseProxy, proxyIPAndPort, userNameAndPasswd), postData, isJson,
                response);
}

int HttpClient::PostJSONPart(const std::string& url, const nlohmann::json& postJSON,
                             Response& response) {
    return post(url, storedProxy(), postJSON.dump(2), true, response);
}

int HttpClient::PostJSONPartUseUISettings(const std::string& url, const std::string& isUseProxy,
                                          const std::string& proxyIPAndPort,
                                          const std::string& userNameAndPasswd,
                                          const nlohmann::json& postJSON, Response& response) {
    return post(url, callerProxy(isUseProxy, proxyIPAndPort, userNameAndPasswd), postJSON.dump(2),
                true, response);
}

int HttpClient::get(const std::string& url, const Proxy& proxy, Response& response,
                    bool keepStatus) {
    const TransferTicket ticket;
    EasyHandle curl;
    if (const int failure = openRequest(url, response, curl, ticket); failure != CURLE_OK) {
        if (keepStatus && failure == CURLE_ABORTED_BY_CALLBACK) {
            response_code = 0;  // no response arrived
        }
        return failure;
    }
    _dataReceived.clear();
    const auto caInfo = caBundlePath();
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &HttpClient::write_data);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    setProxyOptions(h, proxy);
    curl_easy_setopt(h, CURLOPT_HEADER, 0L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (caInfo) {
        curl_easy_setopt(h, CURLOPT_CAINFO, caInfo->c_str());
    }
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    const int result = perform(h);
    finish(result, response);
    if (keepStatus) {
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        response_code = status;
    }
    return result;
}

int HttpClient::post(const std::string& url, const Proxy& proxy, const std::string& body,
                     bool jsonHeader, Response& response) {
    const TransferTicket ticket;
    EasyHandle curl;
    if (const int failure = openRequest(url, response, curl, ticket); failure != CURLE_OK) {
        return failure;
    }
    _dataReceived.clear();
    const auto caInfo = caBundlePath();
    HeaderList headers(curl_slist_append(nullptr, jsonHeader ? kJsonContentType : "Expect:"));
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    if (caInfo) {
        curl_easy_setopt(h, CURLOPT_CAINFO, caInfo->c_str());
    }
    setProxyOptions(h, proxy);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    if (!body.empty()) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    }
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &HttpClient::write_data);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    const int result = perform(h);
    return finish(result, response);
}

int HttpClient::perform(void* easy) {
    TransferGate& g = gate();
    MultiHandle multi(curl_multi_init());
    if (!multi) {
        return CURLE_FAILED_INIT;
    }
    CURLM* m = multi.get();
    {
        std::lock_guard lock(g.mutex);
        // Nothing goes out for a client that was stopped before its transfer began.
        if (g.closed || stop_.stop_requested()) {
            return CURLE_ABORTED_BY_CALLBACK;
        }
        g.waiting.insert(m);
    }
    const auto cancelled = [this, &g] { return stop_.stop_requested() || g.closing.load(); };
    int result = CURLE_OK;
    {
        // A stop asked for by the client's owner wakes the wait below at once; the callback is
        // gone before the multi handle is.
        const std::stop_callback wake(stop_, [m] { curl_multi_wakeup(m); });
        curl_multi_add_handle(m, easy);
        for (;;) {
            int stillRunning = 0;
            if (curl_multi_perform(m, &stillRunning) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            bool done = false;
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(m, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    result = message->data.result;
                    done = true;
                }
            }
            if (done) {
                break;
            }
            if (cancelled()) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            // libcurl shortens the wait to its own next deadline (the time limits included).
            curl_multi_poll(m, nullptr, 0, 1000, nullptr);
        }
        curl_multi_remove_handle(m, easy);
    }
    {
        std::lock_guard lock(g.mutex);
        g.waiting.erase(m);
    }
    return result;
}

void HttpClient::closeTransfers() {
    TransferGate& g = gate();
    std::lock_guard lock(g.mutex);
    g.closed = true;
    g.closing = true;
    for (CURLM* waiting : g.waiting) {
        curl_multi_wakeup(waiting);
    }
}

void HttpClient::openTransfers() {
    TransferGate& g = gate();
    std::lock_guard lock(g.mutex);
    g.closed = false;
    g.closing = false;
}

bool HttpClient::waitForTransfers(std::chrono::milliseconds limit) {
    TransferGate& g = gate();
    std::unique_lock lock(g.mutex);
    return g.idle.wait_for(lock, limit, [&g] { return g.running == 0; });
}

int HttpClient::runningTransfers() {
    TransferGate& g = gate();
    std::lock_guard lock(g.mutex);
    return g.running;
}

int HttpClient::finish(int result, Response& response) {
    if (result != CURLE_OK) {
        std::string text = "\n** TRANSFER INTERRUPTED - ERROR [" + std::to_string(result) + "]\n";
        if (result == CURLE_COULDNT_RESOLVE_HOST) {
            text += "\n** Host Not Found - Check URL or Network\n";
        }
        platform::systemLog("ERROR: " + text);
        return result;
    }
    if (isWellFormedUtf8(_dataReceived)) {
        response = _dataReceived;
    } else {
        response.reset();
    }
    platform::systemLog("theResult: OK");
    return result;
}

void HttpClient::receivedData(const char* bytes, std::size_t length) {
    _dataReceived.append(bytes, length);
}

std::size_t HttpClient::write_data(char* ptr, std::size_t size, std::size_t nmemb, void* client) {
    const std::size_t length = size * nmemb;
    static_cast<HttpClient*>(client)->receivedData(ptr, length);
    return length;
}

std::optional<nlohmann::json> HttpClient::GetValueFromJSONData(const Response& data,
                                                               const std::string& key) {
    std::string parseError;
    const auto root = parseJson(data, parseError);
    if (!parseError.empty()) {
        platform::systemLog("dic->" + parseError);
    }
    if (!root) {
        return std::nullopt;
    }
    return member(*root, key);
}

std::optional<nlohmann::json> HttpClient::GetValueFromJSONData2(const Response& data,
                                                                const std::string& key1,
                                                                const std::string& key2) {
    std::string parseError;
    const auto root = parseJson(data, parseError);
    if (!parseError.empty()) {
        platform::systemLog("dic1->" + parseError);
        platform::systemLog("dic2->" + parseError);
    }
    if (!root) {
        return std::nullopt;
    }
    const auto inner = member(*root, key1);
    if (!inner) {
        return std::nullopt;
    }
    return member(*inner, key2);
}

std::string jsonDescription(const std::optional<nlohmann::json>& value) {
    if (!value) {
        return "(null)";
    }
    const nlohmann::json& v = *value;
    switch (v.type()) {
        case nlohmann::json::value_t::string:
            return v.get<std::string>();
        case nlohmann::json::value_t::boolean:
            return v.get<bool>() ? "1" : "0";
        case nlohmann::json::value_t::null:
            return "<null>";
        case nlohmann::json::value_t::number_float: {
            const double number = v.get<double>();
            if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15) {
                return std::to_string(static_cast<long long>(number));
            }
            char text[64];
            std::snprintf(text, sizeof text, "%.17g", number);
            return text;
        }
        default:
            return v.dump();
    }
}

}  // namespace velquin
