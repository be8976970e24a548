// The requests the app sends to the print service, one function each: they build the URL,
// query and body, send them through HttpClient and judge the answer. The windows log their
// own lines and show their own alerts from the returned result; these functions log only
// what the transport logs and, for the two sign-in stages, "code=%@,message=%@".
//
// Values typed by the user go into queries and form bodies percent-encoded, so that the
// server decodes exactly the typed text (a blank or "&" in a corporate name included).
// Hosts and ports are inserted as given.
#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include <nlohmann/json.hpp>

#include "HttpClient.h"

namespace velquin::printservice {

// The transport's answer: absent when nothing usable arrived (HttpClient::Response).
using Answer = std::optional<std::string>;

// The proxy arguments of the caller-form requests, as the windows build them from their fields.
struct ProxySettings {
    std::string isUseProxy;         // "1" uses the proxy, anything else does not
    std::string proxyIPAndPort;     // "a.b.c.d:port"
    std::string userNameAndPasswd;  // "user:password"
};
// "%@.%@.%@.%@:%@" of the octets and port, "%@:%@" of user and password; flag "1"/"0".
ProxySettings proxyFromFields(bool useProxy, const std::string& ip1, const std::string& ip2,
                              const std::string& ip3, const std::string& ip4,
                              const std::string& port, const std::string& userName,
                              const std::string& password);

// "%@.%@.%@.%@" of four octet fields.
std::string dottedAddress(const std::string& ip1, const std::string& ip2, const std::string& ip3,
                          const std::string& ip4);

// Percent-encodes one query or form value (RFC 3986 unreserved characters stay as they are).
std::string encodeValue(const std::string& value);

// 1. Local server probe: GET "<scheme>://<a.b.c.d>[:port]/Login" with the stored proxy.
struct LocalServerProbe {
    int statusCode = 0;  // HTTP status, 0 when nothing arrived
    HttpClient::TransferInfo transfer;
    bool answerPresent = false;
    bool succeeded = false;  // status 200 and an answer
};
LocalServerProbe probeLocalServer(bool useHttps, const std::string& ip1, const std::string& ip2,
                                  const std::string& ip3, const std::string& ip4,
                                  const std::string& port, std::stop_token stop = {});

// 2. Corporate information: POST "http://<a.b.c.d:port>/GetCorpInfoByDriver?corp_name=..."
//    with the form body "corp_name=...", always plain http.
struct CorpInfoResult {
    int result = 0;  // transfer result
    HttpClient::TransferInfo transfer;
    bool jsonObject = false;  // the answer is a JSON object
    bool answerPresent = false;
    bool succeeded = false;  // "app_id", "app_secret", "token", "corp_id", "corp_secret" present
};
CorpInfoResult getCorpInfoByDriver(const std::string& ip1, const std::string& ip2,
                                   const std::string& ip3, const std::string& ip4,
                                   const std::string& port, const std::string& corpName,
                                   const ProxySettings& proxy, std::stop_token stop = {});
// How request 2's answer is judged, given the transfer result and the answer.
CorpInfoResult judgeCorpInfo(int result, const Answer& answer);

// 3. QR login page: the URL the web view loads afterwards, and its trial fetch (GET).
std::string qrCodeLoginUrl(const std::string& scheme, const std::string& serverHost,
                           const std::string& corpName);
struct QRCodeLoginResult {
    int result = 0;
    HttpClient::TransferInfo transfer;
    bool answerPresent = false;
    bool succeeded = false;  // result 0 and an answer
};
QRCodeLoginResult fetchQRCodeLoginPage(const std::string& scheme, const std::string& serverHost,
                                       const std::string& corpName, const ProxySettings& proxy);

// 4. Identity from the DingTalk code: POST JSON {"accesskey","cname","dcode"} to
//    "<scheme>://<host>/getUidByCode".
struct UidByCodeResult {
    int result = 0;
    HttpClient::TransferInfo transfer;
    bool answerPresent = false;
    std::optional<nlohmann::json> errcode;  // as answered, type kept
    bool requestSucceeded = false;  // result 0, answer, "errcode" absent or a number equal to 0
    std::optional<nlohmann::json> userid, name, email;  // members of "data", type kept
    bool signedIn = false;  // requestSucceeded and all three data members present
};
// The request ends early, with result 42, when `stop` is requested.
UidByCodeResult getUidByCode(const std::string& scheme, const std::string& serverHost,
                             const std::string& corpName, const std::string& dcode,
                             const ProxySettings& proxy, std::stop_token stop = {});
UidByCodeResult judgeUidByCode(int result, const Answer& answer);

// Requests 1, 2, 4, 5 and 6 end early, with result 42, when their `stop` is requested.

// What both sign-in stages answer.
struct SignInResult {
    int result = 0;                     // transfer result
    HttpClient::TransferInfo transfer;  // what the transport saw (left empty by the judges)
    bool answerPresent = false;
    // The answer is a JSON object with a "code" member: the print service's own answer.
    bool serviceAnswer = false;
    std::optional<nlohmann::json> code, msg;  // as answered, type kept
    bool succeeded = false;
};

// 5. Sign-in, first stage: POST "<http|https>://<server>:<port>/Share/UserLogin?<query>" with
//    the query as form body; https unless useHttps is off. Succeeded: result 0, "code" the
//    number 200, "msg" exactly "success".
struct UserLoginResult : SignInResult {
    // "ServerIP" and "Port" of "data" as text (a number becomes its digits); nothing when
    // missing or of another type.
    std::optional<std::string> distributedIP, distributedPort;
};
UserLoginResult userLogin(bool useHttps, const std::string& serverName,
                          const std::string& serverPort, const std::string& printUID,
                          const ProxySettings& proxy, std::stop_token stop = {});
// Logs "code=%@,message=%@" when the transfer completed.
UserLoginResult judgeUserLogin(int result, const Answer& answer);

// 6. Sign-in, second stage at the distributed server: https only when the port is "443".
//    Succeeded: result 0 and "code" the number 200.
using BantorLoginResult = SignInResult;
BantorLoginResult bantorUserLogin(const std::string& distributedIP,
                                  const std::string& distributedPort, const std::string& printUID,
                                  const ProxySettings& proxy, std::stop_token stop = {});
BantorLoginResult judgeBantorUserLogin(int result, const Answer& answer);

}  // namespace velquin::printservice
