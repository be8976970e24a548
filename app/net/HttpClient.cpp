#include "HttpClient.h"

#include <curl/curl.h>
#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "Locations.h"
#include "PreferenceStore.h"
#include "SystemLog.h"

namespace velquin {

std::int64_t HttpClient::response_code = 0;

namespace {

constexpr const char* kJsonContentType = "Content-Type:application/json;charset=UTF-8";
constexpr long kTransferTimeoutSeconds = 10;
constexpr long kConnectTimeoutSeconds = 3;

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

// What every request does before its options: refuse an empty URL, empty the answer, make the
// handle. Returns CURLE_OK with the handle made, else the request's result.
int openRequest(const std::string& url, HttpClient::Response& response, EasyHandle& curl) {
    if (url.empty()) {
        platform::systemLog("ERROR: Invalid _urlText passed.");
        return CURLE_URL_MALFORMAT;
    }
    response = std::string();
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

struct IconvClose {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates); glibc's
// converter is the judge.
bool isUtf8(const std::string& bytes) {
    if (bytes.empty()) {
        return true;
    }
    iconv_t raw = iconv_open("UTF-8", "UTF-8");
    if (raw == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    std::unique_ptr<void, IconvClose> cd(raw);
    std::string input = bytes;
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(raw, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) &&
            errno != E2BIG) {
            return false;  // EILSEQ or EINVAL (a sequence cut off at the end)
        }
    }
    return true;
}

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

std::optional<nlohmann::json> parseJson(const HttpClient::Response& data, std::string& parseError) {
    if (!data) {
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
    EasyHandle curl;
    if (const int failure = openRequest(url, response, curl); failure != CURLE_OK) {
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
    const int result = curl_easy_perform(h);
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
    EasyHandle curl;
    if (const int failure = openRequest(url, response, curl); failure != CURLE_OK) {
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
    const int result = curl_easy_perform(h);
    return finish(result, response);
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
    if (isUtf8(_dataReceived)) {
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
