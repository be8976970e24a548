/*
 * Builds the print service's requests, sends each through an HttpClient of its own and turns the
 * answer into a result struct. Where the answer's JSON matters, the sending function passes
 * libcurl's result and the answer to a judge function that touches no network, then adds the
 * client's transfer details. The two sign-in stages share one query builder, one sender and one
 * judge: userLogin yields the host and port that bantorUserLogin takes. Nothing is kept between
 * calls.
 */
#include "PrintService.h"

#include <curl/curl.h>

#include <memory>
#include <utility>

#include "HttpClient.h"
#include "SystemLog.h"

#ifndef VELQUIN_USER_LOGIN_ACCESS_KEY
#error "VELQUIN_USER_LOGIN_ACCESS_KEY must be set by the build"
#endif
#ifndef VELQUIN_UID_BY_CODE_ACCESS_KEY
#error "VELQUIN_UID_BY_CODE_ACCESS_KEY must be set by the build"
#endif

namespace velquin::printservice {

namespace {

// Build settings that identify the app to the print service; never logged or shown.
constexpr const char* UserLoginAccessKey = VELQUIN_USER_LOGIN_ACCESS_KEY;
constexpr const char* UidByCodeAccessKey = VELQUIN_UID_BY_CODE_ACCESS_KEY;

using json = nlohmann::json;

// 200 and 200.0 both equal 200; the string "200" and an absent member do not.
bool isNumberEqualTo(const std::optional<json>& value, double expected) {
    return value && value->is_number() && value->get<double>() == expected;
}

// "errcode" passes when absent or a number whose whole-number part is 0.
bool isNoError(const std::optional<json>& errcode) {
    if (!errcode) {
        return true;
    }
    if (errcode->is_number_integer()) {
        return errcode->get<std::int64_t>() == 0;
    }
    if (errcode->is_number_unsigned()) {
        return errcode->get<std::uint64_t>() == 0;
    }
    if (errcode->is_number_float()) {
        // The open range is what truncation to 0 means: 0.9 and -0.9 pass, 1.0 and -1.0 do not.
        const double number = errcode->get<double>();
        return number > -1.0 && number < 1.0;
    }
    // Null, booleans and strings, even "0", count as an error.
    return false;
}

// A member's text for a host or port: a string as it stands, a number as its digits.
std::optional<std::string> textOf(const std::optional<json>& value) {
    // The type check comes first because jsonDescription would also turn true into "1" and null
    // into "<null>", which must not end up as a host or port.
    if (!value || !(value->is_string() || value->is_number())) {
        return std::nullopt;
    }
    return jsonDescription(value);
}

// The same text serves as URL query and form body. Both values are percent-encoded so that an "&"
// or "=" inside one cannot start another parameter. Only the first stage asks for the
// HostLoginName parameter, which goes out empty, as DomAliasOrName does in both.
std::string signInQuery(const std::string& printUID, bool withHostLoginName) {
    std::string query = std::string("accesskey=") + encodeValue(UserLoginAccessKey) +
                        "&DomAliasOrName=&UserPincode=" + encodeValue(printUID);
    if (withHostLoginName) {
        query += "&HostLoginName=";
    }
    return query;
}

// An answer that is not JSON, or lacks both members, logs "code=(null),message=(null)".
void logCodeAndMessage(const std::optional<json>& code, const std::optional<json>& msg) {
    platform::systemLog("code=" + jsonDescription(code) + ",message=" + jsonDescription(msg));
}

// Carries the transfer details out of postSignIn, whose client is gone once it returns.
struct Exchange {
    int result = 0;
    HttpClient::Response answer;
    HttpClient::TransferInfo transfer;
};

// Both sign-in stages send their query as the form body too.
Exchange postSignIn(const std::string& url, const std::string& query, const ProxySettings& proxy,
                    std::stop_token stop) {
    HttpClient client(std::move(stop));
    Exchange exchange;
    exchange.result =
        client.PostPartWithUISetting(url, proxy.isUseProxy, proxy.proxyIPAndPort,
                                     proxy.userNameAndPasswd, query, exchange.answer, false);
    exchange.transfer = client.lastTransfer();
    return exchange;
}

// Both stages read "code" and "msg" from the answer, parsed once, and log them whenever the
// transfer completed.
SignInResult judgeSignIn(int result, const Answer& answer, std::optional<json>& root) {
    SignInResult outcome;
    outcome.result = result;
    outcome.answerPresent = answer.has_value();
    // A failed transfer leaves root, code and msg unset and logs nothing, so callers return early
    // on a result other than 0.
    if (outcome.result == 0) {
        // The parsed answer goes back through root so that judgeUserLogin can read "data" without
        // parsing, and logging a parse error, a second time.
        root = HttpClient::parseAnswer(answer);
        outcome.code = HttpClient::memberOf(root, "code");
        outcome.msg = HttpClient::memberOf(root, "msg");
        outcome.serviceAnswer = outcome.code.has_value();
        logCodeAndMessage(outcome.code, outcome.msg);
    }
    return outcome;
}

}  // namespace

ProxySettings proxyFromFields(bool useProxy, const std::string& ip1, const std::string& ip2,
                              const std::string& ip3, const std::string& ip4,
                              const std::string& port, const std::string& userName,
                              const std::string& password) {
    return ProxySettings{useProxy ? "1" : "0", dottedAddress(ip1, ip2, ip3, ip4) + ":" + port,
                         userName + ":" + password};
}

std::string dottedAddress(const std::string& ip1, const std::string& ip2, const std::string& ip3,
                          const std::string& ip4) {
    return ip1 + "." + ip2 + "." + ip3 + "." + ip4;
}

// Percent-encodes one query or form value: "a b&c" becomes "a%20b%26c". Pass single values, not a
// whole query, whose separators would be encoded too. The result is empty when libcurl returns no
// text.
std::string encodeValue(const std::string& value) {
    if (value.empty()) {
        return value;
    }
    // libcurl allocates the escaped text, so it has to be freed with curl_free; the smart pointer
    // does that after the copy is made.
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size())), &curl_free);
    return escaped ? std::string(escaped.get()) : std::string();
}

LocalServerProbe probeLocalServer(bool useHttps, const std::string& ip1, const std::string& ip2,
                                  const std::string& ip3, const std::string& ip4,
                                  const std::string& port, std::stop_token stop) {
    std::string host = dottedAddress(ip1, ip2, ip3, ip4);
    // Without a port the colon is left out as well, and the scheme's default port applies.
    if (!port.empty()) {
        host += ":" + port;
    }
    const std::string url = std::string(useHttps ? "https" : "http") + "://" + host + "/Login";
    HttpClient client(std::move(stop));
    HttpClient::Response answer;
    LocalServerProbe probe;
    // This call takes no proxy from the caller: the probe goes out with the stored proxy settings.
    probe.statusCode = client.GetPartResponseCode(url, answer);
    probe.transfer = client.lastTransfer();
    probe.answerPresent = answer.has_value();
    // A 404 fails even with a page, and a 200 fails when its body is not valid UTF-8, since the
    // answer is then absent.
    probe.succeeded = probe.statusCode == 200 && probe.answerPresent;
    return probe;
}

CorpInfoResult getCorpInfoByDriver(const std::string& ip1, const std::string& ip2,
                                   const std::string& ip3, const std::string& ip4,
                                   const std::string& port, const std::string& corpName,
                                   const ProxySettings& proxy, std::stop_token stop) {
    // Encoded once, because the same value goes into both the URL and the form body.
    const std::string corp = encodeValue(corpName);
    const std::string url = "http://" + dottedAddress(ip1, ip2, ip3, ip4) + ":" + port +
                            "/GetCorpInfoByDriver?corp_name=" + corp;
    HttpClient client(std::move(stop));
    HttpClient::Response answer;
    const int result =
        client.PostPartWithUISetting(url, proxy.isUseProxy, proxy.proxyIPAndPort,
                                     proxy.userNameAndPasswd, "corp_name=" + corp, answer, false);
    CorpInfoResult outcome = judgeCorpInfo(result, answer);
    outcome.transfer = client.lastTransfer();
    return outcome;
}

CorpInfoResult judgeCorpInfo(int result, const Answer& answer) {
    CorpInfoResult outcome;
    outcome.result = result;
    outcome.answerPresent = answer.has_value();
    // Result 0 says only that the transfer completed, whatever the HTTP status, so the body alone
    // decides from here on.
    if (outcome.result == 0 && outcome.answerPresent) {
        const std::optional<json> root = HttpClient::parseAnswer(answer);
        // Tells an answer of the wrong shape from one that lacks a member: "{}" sets jsonObject
        // but does not succeed, "[]" does neither.
        outcome.jsonObject = root && root->is_object();
        outcome.succeeded = true;
        for (const char* key : {"app_id", "app_secret", "token", "corp_id", "corp_secret"}) {
            // Only presence counts, so a member holding null or "" passes. When parsing failed,
            // root is empty and the first lookup already ends the loop.
            if (!HttpClient::memberOf(root, key)) {
                outcome.succeeded = false;
                break;
            }
        }
    }
    return outcome;
}

// Only the corporation name is encoded; serverHost goes in as it stands and may therefore carry a
// ":port".
std::string qrCodeLoginUrl(const std::string& scheme, const std::string& serverHost,
                           const std::string& corpName) {
    return scheme + "://" + serverHost + "/QRCodeLogin?cname=" + encodeValue(corpName);
}

QRCodeLoginResult fetchQRCodeLoginPage(const std::string& scheme, const std::string& serverHost,
                                       const std::string& corpName, const ProxySettings& proxy) {
    // No stop token is taken here, so only the time limits or the closing of the process-wide gate
    // end this transfer early.
    HttpClient client;
    HttpClient::Response answer;
    QRCodeLoginResult outcome;
    outcome.result =
        client.GetPartUseUISettings(qrCodeLoginUrl(scheme, serverHost, corpName), proxy.isUseProxy,
                                    proxy.proxyIPAndPort, proxy.userNameAndPasswd, answer);
    outcome.transfer = client.lastTransfer();
    outcome.answerPresent = answer.has_value();
    // Success means that a readable page arrived; the HTTP status is not considered and stays
    // available in transfer.
    outcome.succeeded = outcome.result == 0 && outcome.answerPresent;
    return outcome;
}

UidByCodeResult getUidByCode(const std::string& scheme, const std::string& serverHost,
                             const std::string& corpName, const std::string& dcode,
                             const ProxySettings& proxy, std::stop_token stop) {
    // The names go in unencoded, because the JSON writer does its own escaping; percent-encoding
    // them would change the values sent.
    const json body = {{"accesskey", UidByCodeAccessKey}, {"cname", corpName}, {"dcode", dcode}};
    HttpClient client(std::move(stop));
    HttpClient::Response answer;
    const int result = client.PostJSONPartUseUISettings(
        scheme + "://" + serverHost + "/getUidByCode", proxy.isUseProxy, proxy.proxyIPAndPort,
        proxy.userNameAndPasswd, body, answer);
    UidByCodeResult outcome = judgeUidByCode(result, answer);
    outcome.transfer = client.lastTransfer();
    return outcome;
}

UidByCodeResult judgeUidByCode(int result, const Answer& answer) {
    UidByCodeResult outcome;
    outcome.result = result;
    outcome.answerPresent = answer.has_value();
    if (outcome.result != 0 || !outcome.answerPresent) {
        return outcome;
    }
    const std::optional<json> root = HttpClient::parseAnswer(answer);
    outcome.errcode = HttpClient::memberOf(root, "errcode");
    // A missing errcode passes, and so does an answer that is not JSON, for which every lookup
    // gives nothing. requestSucceeded therefore does not prove that user data came; signedIn does.
    outcome.requestSucceeded = isNoError(outcome.errcode);
    if (outcome.requestSucceeded) {
        // When "data" is missing or not an object, the three lookups below simply give nothing, so
        // no separate check is needed.
        const std::optional<json> data = HttpClient::memberOf(root, "data");
        outcome.userid = HttpClient::memberOf(data, "userid");
        outcome.name = HttpClient::memberOf(data, "name");
        outcome.email = HttpClient::memberOf(data, "email");
        // All three members must be there, but their values are not looked at.
        outcome.signedIn = outcome.userid && outcome.name && outcome.email;
    }
    return outcome;
}

UserLoginResult userLogin(bool useHttps, const std::string& serverName,
                          const std::string& serverPort, const std::string& printUID,
                          const ProxySettings& proxy, std::stop_token stop) {
    const std::string query = signInQuery(printUID, true);
    const std::string url = std::string(useHttps ? "https" : "http") + "://" + serverName + ":" +
                            serverPort + "/Share/UserLogin?" + query;
    const Exchange exchange = postSignIn(url, query, proxy, std::move(stop));
    UserLoginResult outcome = judgeUserLogin(exchange.result, exchange.answer);
    outcome.transfer = exchange.transfer;
    return outcome;
}

UserLoginResult judgeUserLogin(int result, const Answer& answer) {
    UserLoginResult outcome;
    std::optional<json> root;
    // Assigns only the shared base part, leaving the members that belong to UserLoginResult alone.
    static_cast<SignInResult&>(outcome) = judgeSignIn(result, answer, root);
    if (outcome.result != 0) {
        return outcome;
    }
    // Needs the number 200 and exactly "success", in lower case. is_string must come before get,
    // which throws on a value of another type.
    outcome.succeeded = isNumberEqualTo(outcome.code, 200) && outcome.msg &&
                        outcome.msg->is_string() && outcome.msg->get<std::string>() == "success";
    const std::optional<json> data = HttpClient::memberOf(root, "data");
    outcome.distributedIP = textOf(HttpClient::memberOf(data, "ServerIP"));
    outcome.distributedPort = textOf(HttpClient::memberOf(data, "Port"));
    return outcome;
}

BantorLoginResult bantorUserLogin(const std::string& distributedIP,
                                  const std::string& distributedPort, const std::string& printUID,
                                  const ProxySettings& proxy, std::stop_token stop) {
    const std::string query = signInQuery(printUID, false);
    // The scheme follows from the port text alone: exactly "443" means https, and any other port,
    // 8443 included, means http.
    const std::string scheme = distributedPort == "443" ? "https" : "http";
    const std::string url =
        scheme + "://" + distributedIP + ":" + distributedPort + "/bantorUserLogin?" + query;
    const Exchange exchange = postSignIn(url, query, proxy, std::move(stop));
    BantorLoginResult outcome = judgeBantorUserLogin(exchange.result, exchange.answer);
    outcome.transfer = exchange.transfer;
    return outcome;
}

BantorLoginResult judgeBantorUserLogin(int result, const Answer& answer) {
    std::optional<json> root;
    BantorLoginResult outcome = judgeSignIn(result, answer, root);
    if (outcome.result != 0) {
        return outcome;
    }
    // Unlike the first stage, this one ignores msg, which is only logged and returned.
    outcome.succeeded = isNumberEqualTo(outcome.code, 200);
    return outcome;
}

}  // namespace velquin::printservice
