#include "HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <strings.h>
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

namespace {

constexpr const char* kJsonContentType = "Content-Type:application/json;charset=UTF-8";
constexpr long kTransferTimeoutSeconds = 10;
constexpr long kConnectTimeoutSeconds = 3;
constexpr const char* kLogAnswerTooLarge = "ERROR: the server's answer is too large";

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
HttpClient::TrustStore trustStore() {
    if (auto shipped = platform::pathForResource("cacert", "pem")) {
        return {std::move(shipped), true};
    }
#if !defined(__APPLE__)
    constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";
    std::error_code error;
    if (std::filesystem::is_regular_file(kSystemBundle, error)) {
        return {std::string(kSystemBundle), false};
    }
#endif
    return {};
}

std::optional<std::string> caBundlePath() {
    return trustStore().path;
}

// Subject, issuer and expiry of the server's own certificate, from libcurl's certificate info.
std::string certificateSummary(CURL* handle) {
    curl_certinfo* info = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CERTINFO, &info) != CURLE_OK || info == nullptr ||
        info->num_of_certs < 1) {
        return "no certificate information";
    }
    std::string subject, issuer, expiry;
    for (curl_slist* item = info->certinfo[0]; item != nullptr; item = item->next) {
        const std::string line = item->data;
        const auto take = [&line](const char* label, std::string& into) {
            const std::string prefix = std::string(label) + ":";
            if (line.rfind(prefix, 0) == 0) {
                into = line.substr(prefix.size());
            }
        };
        take("Subject", subject);
        take("Issuer", issuer);
        take("Expire date", expiry);
    }
    return "subject " + subject + "; issuer " + issuer + "; expires " + expiry;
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

// A server that declares a larger body is refused before it sends it; one that sends more than
// the limit without declaring it is stopped by the body callback.
void limitAnswerSize(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(HttpClient::kMaximumAnswerSize));
}

// Answers nested deeper than this are refused as if they were not JSON. The app reads members
// at most two levels down, and copying or printing a value recurses once per level: an answer of
// a few hundred kilobytes of brackets would otherwise overflow the stack.
constexpr std::size_t kMaximumAnswerDepth = 64;

// Thrown from the parser's callback to end a parse that goes too deep.
struct TooDeep {};

// One pass over the answer: the parser's callback sees the depth of every value and ends the
// parse as soon as it passes the limit.
std::optional<nlohmann::json> parseJson(const HttpClient::Response& data, std::string& parseError) {
    if (!data) {
        return std::nullopt;
    }
    const nlohmann::json::parser_callback_t depthCheck =
        [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            if ((event == nlohmann::json::parse_event_t::object_start ||
                 event == nlohmann::json::parse_event_t::array_start) &&
                static_cast<std::size_t>(depth) >= kMaximumAnswerDepth) {
                throw TooDeep{};
            }
            return true;
        };
    try {
        return nlohmann::json::parse(*data, depthCheck);
    } catch (const TooDeep&) {
        parseError =
            "the answer is nested deeper than " + std::to_string(kMaximumAnswerDepth) + " levels";
    } catch (const nlohmann::json::exception& error) {
        parseError = error.what();
    }
    if (parseError.empty()) {
        parseError = "the answer is not JSON";
    }
    return std::nullopt;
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
        return static_cast<int>(static_cast<std::int32_t>(response_code_));
    }
    get(url, storedProxy(), response, true);
    return static_cast<int>(static_cast<std::int32_t>(response_code_));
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
            response_code_ = 0;  // no response arrived
        }
        lastTransfer_ = TransferInfo{};
        lastTransfer_.result = failure;
        return failure;
    }
    CURL* h = curl.get();
    setUpTransfer(h, url, proxy, true, true);
    curl_easy_setopt(h, CURLOPT_HEADER, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    const int result = perform(h);
    finish(h, result, proxy.use, response);
    if (keepStatus) {
        response_code_ = lastTransfer_.httpStatus;
    }
    return result;
}

int HttpClient::post(const std::string& url, const Proxy& proxy, const std::string& body,
                     bool jsonHeader, Response& response) {
    const TransferTicket ticket;
    EasyHandle curl;
    if (const int failure = openRequest(url, response, curl, ticket); failure != CURLE_OK) {
        lastTransfer_ = TransferInfo{};
        lastTransfer_.result = failure;
        return failure;
    }
    HeaderList headers(curl_slist_append(nullptr, jsonHeader ? kJsonContentType : "Expect:"));
    CURL* h = curl.get();
    setUpTransfer(h, url, proxy, true, true);
    if (!body.empty()) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    const int result = perform(h);
    return finish(h, result, proxy.use, response);
}

HttpClient::TrustStore HttpClient::trustedAuthorities() {
    return trustStore();
}

HttpClient::ProbeResult HttpClient::Probe(ProbeKind kind, const std::string& url,
                                          const std::string& isUseProxy,
                                          const std::string& proxyIPAndPort,
                                          const std::string& userNameAndPasswd, bool verifyPeer) {
    ProbeResult probe;
    const Proxy proxy = callerProxy(isUseProxy, proxyIPAndPort, userNameAndPasswd);
    const TransferTicket ticket;
    EasyHandle curl;
    if (ticket.admitted()) {
        startLibcurl();
        curl.reset(curl_easy_init());
    }
    if (!curl) {
        // A closed gate ends the probe as it ends a request; a handle that could not be made
        // means libcurl did not start.
        probe.started = !ticket.admitted();
        probe.result = ticket.admitted() ? CURLE_FAILED_INIT : CURLE_ABORTED_BY_CALLBACK;
        probe.error = curl_easy_strerror(static_cast<CURLcode>(probe.result));
        probe.transfer.result = probe.result;
        lastTransfer_ = probe.transfer;
        return probe;
    }
    char error[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    setUpTransfer(h, url, proxy, verifyPeer, kind == ProbeKind::Forward);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    switch (kind) {
        case ProbeKind::Handshake:
        case ProbeKind::Tunnel:
            // Tunnel: CONNECT to the http URL's host and port, then stop; Handshake: the TLS
            // handshake over the tunnel or the direct connection, then stop.
            curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
            if (proxy.use) {
                curl_easy_setopt(h, CURLOPT_HTTPPROXYTUNNEL, 1L);
            }
            if (kind == ProbeKind::Handshake) {
                curl_easy_setopt(h, CURLOPT_CERTINFO, 1L);
            }
            break;
        case ProbeKind::Forward:
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
            break;
    }
    probe.result = perform(h);
    probe.transfer = describeTransfer(h, probe.result, proxy.use,
                                      tooLarge_ || probe.result == CURLE_FILESIZE_EXCEEDED);
    lastTransfer_ = probe.transfer;
    if (probe.result != CURLE_OK) {
        probe.error = error[0] != '\0'
                          ? std::string(error)
                          : std::string(curl_easy_strerror(static_cast<CURLcode>(probe.result)));
    }
    if (kind == ProbeKind::Handshake) {
        probe.certificate = certificateSummary(h);
    }
    _dataReceived.clear();
    _dataReceived.shrink_to_fit();
    return probe;
}

void HttpClient::setUpTransfer(void* easy, const std::string& url, const Proxy& proxy,
                               bool verifyPeer, bool receiveBody) {
    _dataReceived.clear();
    tooLarge_ = false;
    CURL* h = easy;
    // No signals from libcurl (a name lookup's time-out would otherwise raise SIGALRM in a
    // process with threads), bounded waits, the peer's certificate and name checked against
    // the trusted authorities unless a probe asks otherwise.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, verifyPeer ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, verifyPeer ? 2L : 0L);
    if (const auto caInfo = caBundlePath()) {
        curl_easy_setopt(h, CURLOPT_CAINFO, caInfo->c_str());  // libcurl keeps a copy
    }
    setProxyOptions(h, proxy);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    if (receiveBody) {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &HttpClient::write_data);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
        limitAnswerSize(h);
    }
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

int HttpClient::finish(void* easy, int result, bool viaProxy, Response& response) {
    const TransferInfo info =
        describeTransfer(easy, result, viaProxy, tooLarge_ || result == CURLE_FILESIZE_EXCEEDED);
    lastTransfer_ = info;

    if (result != CURLE_OK) {
        if (info.answerTooLarge) {
            _dataReceived.clear();
            _dataReceived.shrink_to_fit();
            platform::systemLog(kLogAnswerTooLarge);
        }
        std::string text = "\n** TRANSFER INTERRUPTED - ERROR [" + std::to_string(result) + "]\n";
        if (result == CURLE_COULDNT_RESOLVE_HOST) {
            text += "\n** Host Not Found - Check URL or Network\n";
        }
        platform::systemLog("ERROR: " + text);
        return result;
    }
    if (isWellFormedUtf8(_dataReceived)) {
        response = std::move(_dataReceived);
    } else {
        response.reset();
    }
    _dataReceived.clear();
    platform::systemLog("theResult: OK");
    return result;
}

void HttpClient::receivedData(const char* bytes, std::size_t length) {
    if (tooLarge_ || length > kMaximumAnswerSize - _dataReceived.size()) {
        tooLarge_ = true;
        return;
    }
    _dataReceived.append(bytes, length);
}

std::size_t HttpClient::write_data(char* ptr, std::size_t size, std::size_t nmemb, void* client) {
    const std::size_t length = size * nmemb;
    auto* self = static_cast<HttpClient*>(client);
    self->receivedData(ptr, length);
    // Taking less than was given ends the transfer (CURLE_WRITE_ERROR).
    return self->tooLarge_ ? 0 : length;
}

std::optional<nlohmann::json> HttpClient::parseAnswer(const Response& data, const char* logPrefix) {
    std::string parseError;
    auto root = parseJson(data, parseError);
    if (!parseError.empty()) {
        platform::systemLog(std::string(logPrefix) + logExcerpt(parseError));
    }
    return root;
}

std::optional<nlohmann::json> HttpClient::memberOf(const std::optional<nlohmann::json>& object,
                                                   const std::string& key) {
    if (!object) {
        return std::nullopt;
    }
    return member(*object, key);
}

std::optional<nlohmann::json> HttpClient::GetValueFromJSONData(const Response& data,
                                                               const std::string& key) {
    return memberOf(parseAnswer(data, "dic->"), key);
}

std::optional<nlohmann::json> HttpClient::GetValueFromJSONData2(const Response& data,
                                                                const std::string& key1,
                                                                const std::string& key2) {
    std::string parseError;
    const auto root = parseJson(data, parseError);
    if (!parseError.empty()) {
        const std::string excerpt = logExcerpt(parseError);
        platform::systemLog("dic1->" + excerpt);
        platform::systemLog("dic2->" + excerpt);
    }
    return memberOf(memberOf(root, key1), key2);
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

namespace velquin {

HttpClient::TransferInfo describeTransfer(void* easy, int result, bool viaProxy,
                                          bool answerTooLarge) {
    CURL* h = static_cast<CURL*>(easy);
    HttpClient::TransferInfo info;
    info.sent = true;
    info.result = result;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &info.httpStatus);
    curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &info.connectCode);
    curl_easy_getinfo(h, CURLINFO_SSL_VERIFYRESULT, &info.sslVerifyResult);
    curl_off_t connectTime = 0, appConnectTime = 0;
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime);
    curl_easy_getinfo(h, CURLINFO_APPCONNECT_TIME_T, &appConnectTime);
    // The connect time stays 0 when a TLS handshake times out; a connection counted shows that
    // the server did take it.
    long connections = 0;
    curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &connections);
    info.connected = connectTime > 0 || connections > 0;
    info.tlsEstablished = appConnectTime > 0;
    const char* scheme = nullptr;
    curl_easy_getinfo(h, CURLINFO_SCHEME, &scheme);
    info.secure = scheme != nullptr && strcasecmp(scheme, "https") == 0;
    info.viaProxy = viaProxy;
    info.answerTooLarge = answerTooLarge;
    return info;
}

std::string logExcerpt(const std::string& text, std::size_t limit) {
    std::string excerpt;
    const bool cut = text.size() > limit;
    std::size_t end = cut ? limit : text.size();
    // Back off to the start of a UTF-8 character.
    while (cut && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    excerpt.reserve(end + 3);
    for (std::size_t i = 0; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        excerpt += byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte);
    }
    if (cut) {
        excerpt += "...";
    }
    return excerpt;
}

}  // namespace velquin
