// HttpClient with real libcurl against the print-service double (HTTP and HTTPS with the test
// CAs), a real tinyproxy, a port that never answers and a host that does not resolve.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "CoreTestSupport.h"
#include "HttpClient.h"
#include "PrintServiceDouble.h"
#include "TinyProxy.h"

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using velquin::HttpClient;
using velquin::doubles::Answer;
using velquin::doubles::PrintServiceDouble;
using velquin::doubles::RecordedRequest;
using velquin::doubles::TinyProxy;

namespace velquin {
namespace {

using testsupport::CoreTest;
using testsupport::freeLoopbackPort;
using testsupport::plistOfStrings;
using testsupport::plistWithBody;
using testsupport::SilentPort;
using testsupport::StderrCapture;

// The headers the client sent (the double adds the peer's addresses of its own).
std::set<std::string> sentHeaderNames(const RecordedRequest& request) {
    // A set drops order, repeats and values, so a test can compare the result with the exact list
    // of header names it expects.
    std::set<std::string> names;
    for (const auto& [name, value] : request.headers) {
        // rfind with start position 0 can only match at the beginning, so this is a prefix test: a
        // name that merely contains "LOCAL_" further on is kept.
        if (name.rfind("REMOTE_", 0) != 0 && name.rfind("LOCAL_", 0) != 0) {
            names.insert(name);
        }
    }
    return names;
}

// The steady clock does not jump when the system time is set, so the time limits measured with it
// hold.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Fixture with its own settings folders and a plain-HTTP print service for each test. The service
// records what reaches it, so request counts start at zero and an empty list shows that nothing
// was sent. Tests that need TLS build a second double themselves.
class HttpClientTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The defaults are an empty dictionary, so no proxy is configured unless a test calls
        // storeProxy.
        writeDefaults(plistWithBody("<dict/>"));
    }
    // Replaces the user's preferences with a complete set of proxy settings. The address is stored
    // as four separate octets, so it must contain three dots; the positions found are not checked.
    // The flag is a string so that tests can store values other than "0" and "1".
    void storeProxy(const std::string& flag, const std::string& address, const std::string& port,
                    const std::string& user, const std::string& password) {
        const auto dot1 = address.find('.');
        const auto dot2 = address.find('.', dot1 + 1);
        const auto dot3 = address.find('.', dot2 + 1);
        writeUserPreferences(
            plistOfStrings({{"UseProxy", flag},
                            {"ProxyIP1", address.substr(0, dot1)},
                            {"ProxyIP2", address.substr(dot1 + 1, dot2 - dot1 - 1)},
                            {"ProxyIP3", address.substr(dot2 + 1, dot3 - dot2 - 1)},
                            {"ProxyIP4", address.substr(dot3 + 1)},
                            {"ProxyPort", port},
                            {"UserName", user},
                            {"Password", password}}));
    }
    PrintServiceDouble service_;
};

// The six request methods share one rule: an empty URL returns 3, libcurl's code for a malformed
// URL, and the caller's answer is not touched. That differs from a failed transfer, which replaces
// the answer with an empty string.
TEST_F(HttpClientTest, EmptyURLMakesNoRequestAndLeavesTheAnswer) {
    StderrCapture log;
    HttpClient client;
    // The text is neither empty nor nullopt, so clearing the answer would show up just as
    // overwriting it would.
    const HttpClient::Response before = std::string("kept");
    auto answer = before;
    EXPECT_EQ(client.GetPart("", answer), 3);
    EXPECT_EQ(client.GetPartUseUISettings("", "0", "", ":", answer), 3);
    EXPECT_EQ(client.PostPart("", "a=b", answer, false), 3);
    EXPECT_EQ(client.PostPartWithUISetting("", "0", "", ":", "a=b", answer, true), 3);
    EXPECT_EQ(client.PostJSONPart("", json{{"a", 1}}, answer), 3);
    EXPECT_EQ(client.PostJSONPartUseUISettings("", "0", "", ":", json{{"a", 1}}, answer), 3);
    EXPECT_EQ(answer, before);
    EXPECT_THAT(log.text(), HasSubstr("ERROR: Invalid _urlText passed."));
    EXPECT_TRUE(service_.requests().empty());
}

// The return code tells whether the transfer worked, and the answer tells whether the body could
// be read. A body that is not valid UTF-8 gives nullopt, an empty body gives an empty string, and
// both return 0. A 500 page also returns 0 and is handed over as text.
TEST_F(HttpClientTest, AnswerBodies) {
    struct Case {
        std::string name;
        Answer answer;
        HttpClient::Response expected;
    };
    // The literals are split before the "e" because a hex escape takes every hex digit that
    // follows, and "e" would become part of it. In the cut sequence, 0xe4 opens a three-byte
    // character but only one more byte follows, so the whole text is rejected, including the
    // readable "abc".
    const std::vector<Case> cases = {
        {"json", {200, R"({"code":200})"}, std::string(R"({"code":200})")},
        {"empty body", {200, ""}, std::string()},
        {"utf-8 text",
         {200,
          "Gr\xc3\xbc\xc3\x9f"
          "e \xe4\xbd\xa0\xe5\xa5\xbd",
          "text/plain"},
         std::string("Gr\xc3\xbc\xc3\x9f"
                     "e \xe4\xbd\xa0\xe5\xa5\xbd")},
        {"latin-1 bytes",
         {200,
          "Gr\xfc\xdf"
          "e",
          "text/plain"},
         std::nullopt},
        {"cut utf-8 sequence", {200, "abc\xe4\xbd", "text/plain"}, std::nullopt},
        {"overlong form", {200, "\xc0\xaf", "text/plain"}, std::nullopt},
        {"surrogate", {200, "\xed\xa0\x80", "text/plain"}, std::nullopt},
        {"error page",
         {500, "<h1>Server error</h1>", "text/html"},
         std::string("<h1>Server error</h1>")},
    };
    // Each case replaces the answer stored for the same path and uses a fresh client, so nothing
    // carries over. GET and POST must treat the body alike.
    for (const auto& c : cases) {
        service_.setAnswer("/page", c.answer);
        StderrCapture log;
        HttpClient client;
        HttpClient::Response answer;
        EXPECT_EQ(client.GetPart(service_.url("/page"), answer), 0) << c.name;
        EXPECT_EQ(answer, c.expected) << c.name;
        // The logged result is that of the transfer, so it reads OK even for the 500 page and for
        // bodies that give nullopt.
        EXPECT_THAT(log.text(), HasSubstr("theResult: OK")) << c.name;
        HttpClient::Response posted;
        EXPECT_EQ(client.PostPart(service_.url("/page"), "x=1", posted, false), 0) << c.name;
        EXPECT_EQ(posted, c.expected) << c.name;
    }
}

// GetPartResponseCode returns the HTTP status where GetPart returns libcurl's code, so a 404 with
// a page is an ordinary answer here. The order of the calls matters: the client remembers its last
// status, and the 404 expected for the empty URL comes from the request just before it.
TEST_F(HttpClientTest, StatusCodeOfGetPartResponseCode) {
    service_.setAnswer("/ok", {200, "fine", "text/plain"});
    service_.setAnswer("/missing", {404, "nope", "text/plain"});
    service_.setAnswer("/moved", {302, "", "text/plain", "/ok"});
    HttpClient client;
    HttpClient::Response answer;
    EXPECT_EQ(client.GetPartResponseCode(service_.url("/ok"), answer), 200);
    EXPECT_EQ(answer, std::optional<std::string>("fine"));
    EXPECT_EQ(client.GetPartResponseCode(service_.url("/missing"), answer), 404);
    EXPECT_EQ(client.responseCode(), 404);
    // An empty URL answers the same client's previous status; each client keeps its own, so
    // that clients on two threads never share one.
    answer = std::string("kept");
    EXPECT_EQ(client.GetPartResponseCode("", answer), 404);
    EXPECT_EQ(answer, std::optional<std::string>("kept"));
    HttpClient other;
    EXPECT_EQ(other.GetPartResponseCode("", answer), 0);
    EXPECT_EQ(other.responseCode(), 0);
    // Redirects are not followed.
    EXPECT_EQ(client.GetPartResponseCode(service_.url("/moved"), answer), 302);
    // The one request is the first call of this test; following the redirect to /ok would have
    // made it two.
    EXPECT_EQ(service_.requestsTo("/ok").size(), 1u);
    // Nothing arrived: 0.
    EXPECT_EQ(client.GetPartResponseCode(
                  "http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/", answer),
              0);
    // The failed connection has replaced "kept" with an empty string, while the empty URL above
    // left it alone.
    EXPECT_EQ(answer, std::optional<std::string>(""));
}

// When no HTTP answer arrives, the caller gets libcurl's code and an empty string, not nullopt.
// The log names the code in a fixed format, with an extra hint when the host was not found.
TEST_F(HttpClientTest, TransferFailuresGiveLibcurlsCodeAndAnEmptyAnswer) {
    HttpClient client;
    {
        StderrCapture log;
        HttpClient::Response answer;
        // The .invalid domain is reserved and does not resolve, so code 6 does not depend on the
        // network the test runs in.
        EXPECT_EQ(client.GetPart("http://no-such-host.invalid/", answer), 6);
        EXPECT_EQ(answer, std::optional<std::string>(""));
        EXPECT_THAT(log.text(), HasSubstr("ERROR: \n** TRANSFER INTERRUPTED - ERROR [6]\n\n** "
                                          "Host Not Found - Check URL or Network\n"));
    }
    {
        StderrCapture log;
        HttpClient::Response answer;
        // Nobody listens on this port, so the connection is refused at once and no time limit
        // comes into play.
        const std::string url = "http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/";
        EXPECT_EQ(client.PostPart(url, "a=b", answer, false), 7);
        EXPECT_EQ(answer, std::optional<std::string>(""));
        EXPECT_THAT(log.text(), HasSubstr("** TRANSFER INTERRUPTED - ERROR [7]"));
        // The hint belongs to name lookup; with a numeric address and a refused connection it
        // would mislead the reader of the log.
        EXPECT_THAT(log.text(), Not(HasSubstr("Host Not Found")));
    }
    {
        // libcurl refuses a URL with a blank.
        HttpClient::Response answer;
        // The client does not escape the URL for its caller. Values such as "Acme Corp" must be
        // percent-encoded before the call, or the request ends with 3 and never leaves.
        EXPECT_EQ(client.GetPart(service_.url("/QRCodeLogin?cname=Acme Corp"), answer), 3);
        EXPECT_TRUE(service_.requests().empty());
    }
}

TEST_F(HttpClientTest, ConnectTimeOutIsThreeSeconds) {
    SilentPort silent;
    HttpClient client;
    HttpClient::Response answer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.GetPart("http://127.0.0.1:" + std::to_string(silent.port()) + "/", answer),
              28);
    const double elapsed = secondsSince(start);
    EXPECT_GE(elapsed, 2.5);
    EXPECT_LT(elapsed, 6.0);
}

// Here the connection succeeds and only the answer is missing, so the three-second connect limit
// is already met and must not end the call. The lower bound of 9.5 seconds tells the two limits
// apart.
TEST_F(HttpClientTest, WholeTransferTimeOutIsTenSeconds) {
    Answer never;
    never.never = true;
    service_.setAnswer("/Share/UserLogin", never);
    HttpClient client;
    HttpClient::Response answer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.PostPart(service_.url("/Share/UserLogin"), "a=b", answer, false), 28);
    const double elapsed = secondsSince(start);
    EXPECT_GE(elapsed, 9.5);
    EXPECT_LT(elapsed, 14.0);
    EXPECT_EQ(answer, std::optional<std::string>(""));
}

TEST_F(HttpClientTest, FormPostCarriesOnlyExpectAsItsOwnHeader) {
    // A body over 1 KiB would make libcurl ask for "100-continue"; the empty "Expect:" stops it.
    const std::string body = "corp_name=" + std::string(2000, 'a');
    HttpClient client;
    HttpClient::Response answer;
    ASSERT_EQ(client.PostPart(service_.url("/form"), body, answer, false), 0);
    const auto requests = service_.requestsTo("/form");
    // ASSERT ends the test here, because requests[0] below would be out of range if nothing had
    // arrived.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[0].header("Content-Type"),
              std::optional<std::string>("application/x-www-form-urlencoded"));
    // The whole set is compared, so any additional header fails the test, be it Expect or a
    // User-Agent.
    EXPECT_EQ(sentHeaderNames(requests[0]),
              (std::set<std::string>{"Accept", "Content-Length", "Content-Type", "Host"}));
}

// The last argument of PostPart picks the content type: true for JSON, false for a form. Text
// passed as JSON is sent exactly as given, while PostJSONPart turns the object into text itself.
TEST_F(HttpClientTest, JsonHeaderAndBodies) {
    HttpClient client;
    HttpClient::Response answer;
    ASSERT_EQ(client.PostPart(service_.url("/text-as-json"), R"({"a":1})", answer, true), 0);
    const json object = {{"accesskey", "k"}, {"cname", "Acme Corp"}, {"dcode", "c"}};
    ASSERT_EQ(client.PostJSONPart(service_.url("/json"), object, answer), 0);
    ASSERT_EQ(client.PostPart(service_.url("/no-body"), "", answer, false), 0);

    const auto text = service_.requestsTo("/text-as-json");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].header("Content-Type"),
              std::optional<std::string>("application/json;charset=UTF-8"));
    EXPECT_EQ(text[0].body, R"({"a":1})");

    const auto sent = service_.requestsTo("/json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("Content-Type"),
              std::optional<std::string>("application/json;charset=UTF-8"));
    // Parsing the body back compares the content without regard to white space; the next check
    // then pins the layout, with each member on its own line, indented by two spaces.
    EXPECT_EQ(json::parse(sent[0].body), object);
    EXPECT_THAT(sent[0].body, HasSubstr("\n  \"cname\": \"Acme Corp\""));  // pretty-printed

    // Without a body libcurl makes a GET.
    const auto bare = service_.requestsTo("/no-body");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].method, "GET");
}

// Both lookups return an optional JSON value with its type kept, so the number 200 and the string
// "200" stay different and callers must compare with the right one. The second lookup takes an
// outer and an inner name. Every way of not finding a value gives nullopt instead of an exception.
TEST_F(HttpClientTest, JsonLookupsKeepTheMembersType) {
    const HttpClient::Response data =
        std::string(R"({"code":200,"text":"200","msg":"success","none":null,"list":[1],)"
                    R"("data":{"ServerIP":"10.0.0.5","Port":443,"inner":{"x":true}},"flat":"v"})");
    const auto code = HttpClient::GetValueFromJSONData(data, "code");
    // ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->is_number());
    EXPECT_EQ(*code, json(200));
    EXPECT_NE(*code, json("200"));
    const auto text = HttpClient::GetValueFromJSONData(data, "text");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->is_string());
    EXPECT_NE(*text, json(200));
    // A member that is present with the value null gives an optional holding JSON null; a missing
    // member gives an empty optional. Testing has_value() alone therefore does not rule out null.
    EXPECT_EQ(HttpClient::GetValueFromJSONData(data, "none"), std::optional<json>(json(nullptr)));
    // With braces nlohmann builds a container: json{1} is the array [1], and json{{"x", true}}
    // further down is an object. Parentheses would give the bare value.
    EXPECT_EQ(HttpClient::GetValueFromJSONData(data, "list"), std::optional<json>(json{1}));
    EXPECT_EQ(HttpClient::GetValueFromJSONData(data, "missing"), std::nullopt);
    EXPECT_EQ(HttpClient::GetValueFromJSONData2(data, "data", "Port"), std::optional<json>(443));
    EXPECT_EQ(HttpClient::GetValueFromJSONData2(data, "data", "ServerIP"),
              std::optional<json>("10.0.0.5"));
    EXPECT_EQ(HttpClient::GetValueFromJSONData2(data, "data", "inner"),
              std::optional<json>(json{{"x", true}}));
    EXPECT_EQ(HttpClient::GetValueFromJSONData2(data, "data", "missing"), std::nullopt);
    // The outer member exists but is a string, so it has no members to look in; this counts as not
    // found, like an outer name that is missing.
    EXPECT_EQ(HttpClient::GetValueFromJSONData2(data, "flat", "x"), std::nullopt);
    EXPECT_EQ(HttpClient::GetValueFromJSONData2(data, "missing", "x"), std::nullopt);

    EXPECT_EQ(HttpClient::GetValueFromJSONData(std::nullopt, "code"), std::nullopt);
    // The text is valid JSON, but its top level is an array. Objects inside it are not searched,
    // even though one has a "code".
    EXPECT_EQ(HttpClient::GetValueFromJSONData(std::string("[{\"code\":200}]"), "code"),
              std::nullopt);
    EXPECT_EQ(HttpClient::GetValueFromJSONData2(std::string("[1]"), "data", "x"), std::nullopt);
    {
        StderrCapture log;
        EXPECT_EQ(HttpClient::GetValueFromJSONData(std::string("<html>"), "code"), std::nullopt);
        EXPECT_THAT(log.text(), HasSubstr("dic->"));
    }
    {
        StderrCapture log;
        // An empty string is what a failed transfer leaves as the answer, so callers may pass it
        // straight to a lookup. The two-level lookup writes a note for each level, the outer one
        // first.
        EXPECT_EQ(HttpClient::GetValueFromJSONData2(std::string(""), "data", "x"), std::nullopt);
        const std::string text = log.text();
        EXPECT_THAT(text, HasSubstr("dic1->"));
        EXPECT_LT(text.find("dic1->"), text.find("dic2->"));
    }
}

// Found by replaying a deep answer through the print-service answer fuzz target: a member
// nested a few hundred thousand levels deep overflowed the stack when the lookup copied it.
// Answers deeper than 64 levels count as not JSON; the depth the app reads is unaffected.
TEST_F(HttpClientTest, DeeplyNestedAnswersCountAsNotJson) {
    // Puts a 1 inside the given number of brackets: nested(3, "[", "]") gives "[[[1]]]", and with
    // the object opener each level becomes the member "a" of the one around it.
    const auto nested = [](std::size_t depth, const char* open, const char* close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) {
            text += open;
        }
        text += "1";
        for (std::size_t i = 0; i < depth; ++i) {
            text += close;
        }
        return text;
    };
    // The outer object counts as a level. With 63 arrays the depth is 64, which is still read;
    // with 64 arrays it is 65, which is refused. In the row with 200000 objects "code" lies at the
    // top, yet it is not returned, because the answer is refused as a whole. Brackets inside a
    // string add no depth.
    const struct {
        const char* name;
        std::string answer;
        bool readable;
    } cases[] = {
        {"63 arrays under the object", R"({"code":)" + nested(63, "[", "]") + "}", true},
        {"64 arrays under the object", R"({"code":)" + nested(64, "[", "]") + "}", false},
        {"200000 arrays", R"({"code":)" + nested(200000, "[", "]") + "}", false},
        {"200000 objects", R"({"code":200,"data":)" + nested(200000, R"({"a":)", "}") + "}", false},
        {"brackets inside a string", R"({"code":")" + std::string(100000, '[') + R"("})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StderrCapture log;
        const auto code = HttpClient::GetValueFromJSONData(c.answer, "code");
        EXPECT_EQ(code.has_value(), c.readable);
        // No row gives a value here: the readable answers have no "data", and the one that has it
        // is too deep.
        EXPECT_EQ(HttpClient::GetValueFromJSONData2(c.answer, "data", "a").has_value(), false);
        if (!c.readable) {
            EXPECT_THAT(log.text(), HasSubstr("dic->the answer is nested deeper than 64 levels"));
        }
    }
}

// The log form drops the quotes of strings and the fraction of whole numbers, and shows true as 1.
// It keeps two kinds of nothing apart: "<null>" for a member that is null, "(null)" for one that
// was not found.
TEST_F(HttpClientTest, JsonDescriptionsAsTheLogShowsThem) {
    EXPECT_EQ(jsonDescription(json(200)), "200");
    EXPECT_EQ(jsonDescription(json(443.0)), "443");
    EXPECT_EQ(jsonDescription(json("success")), "success");
    EXPECT_EQ(jsonDescription(json(true)), "1");
    EXPECT_EQ(jsonDescription(json(nullptr)), "<null>");
    EXPECT_EQ(jsonDescription(std::nullopt), "(null)");
}

// One client is used throughout while the bundle on disk changes. The result goes from 60,
// libcurl's code for a certificate it cannot verify, to 0, so the bundle must be looked up for
// each transfer and not once per client.
TEST_F(HttpClientTest, CertificatesAreCheckedAgainstTheShippedBundle) {
    PrintServiceDouble secure(PrintServiceDouble::Options::https());
    auto otherOptions = PrintServiceDouble::Options::https();
    // This server's certificate does not come from the authority in ca.pem, so it must still fail
    // once that bundle is installed and the first server is accepted.
    otherOptions.certificateFile = doubles::certificateDirectory() + "/other-server.pem";
    otherOptions.keyFile = doubles::certificateDirectory() + "/other-server.key";
    PrintServiceDouble foreign(otherOptions);
    HttpClient client;
    HttpClient::Response answer;

    // No bundle in the resources: libcurl's default store, which does not know the test CA.
    EXPECT_EQ(client.GetPart(secure.url("/Login"), answer), 60);

    // The bundle the app ships (the system's authorities) does not know it either.
    fs::copy_file(VELQUIN_STAGED_CA_BUNDLE, folders_.resources() + "/cacert.pem");
    EXPECT_EQ(client.GetPart(secure.url("/Login"), answer), 60);

    installCABundle("ca.pem");
    EXPECT_EQ(client.GetPart(secure.url("/Login"), answer), 0);
    EXPECT_THAT(answer.value_or(""), HasSubstr("Print service login"));
    EXPECT_EQ(client.PostPart(secure.url("/Login"), "a=b", answer, false), 0);
    // A certificate from another authority fails.
    EXPECT_EQ(client.GetPart(foreign.url("/Login"), answer), 60);
    EXPECT_EQ(client.PostJSONPart(foreign.url("/getUidByCode"), json{{"a", 1}}, answer), 60);
    // The check fails during the handshake, before any HTTP is sent, so the posted JSON never
    // reached the foreign server.
    EXPECT_TRUE(foreign.requests().empty());
}

// The authority is trusted here, so only the name check is left to fail. It gives the same code as
// an unknown authority, which means callers cannot tell the two apart by the code.
TEST_F(HttpClientTest, CertificateMustNameTheHost) {
    auto options = PrintServiceDouble::Options::https();
    options.host = "127.0.0.2";  // loopback, but not in the certificate
    PrintServiceDouble secure(options);
    installCABundle("ca.pem");
    HttpClient client;
    HttpClient::Response answer;
    EXPECT_EQ(client.GetPart(secure.url("/Login"), answer), 60);
}

TEST_F(HttpClientTest, StoredProxyIsUsedOnlyForExactlyOne) {
    // A proxy nobody listens on: using it fails with 7.
    const std::string dead = std::to_string(freeLoopbackPort());
    // The flag is compared as text without trimming, so "1 " and "true" mean off. A result of 0
    // proves a direct connection, because going through the dead proxy would give 7.
    for (const std::string flag : {"0", "", "1 ", "yes", "true"}) {
        storeProxy(flag, "127.0.0.1", dead, "", "");
        HttpClient client;
        HttpClient::Response answer;
        // The quotes make an empty flag and a trailing blank visible in a failure message.
        EXPECT_EQ(client.GetPart(service_.url("/Login"), answer), 0) << '"' << flag << '"';
    }
    storeProxy("1", "127.0.0.1", dead, "", "");
    HttpClient client;
    HttpClient::Response answer;
    EXPECT_EQ(client.GetPart(service_.url("/Login"), answer), 7);
    EXPECT_EQ(client.PostPart(service_.url("/Login"), "a=b", answer, false), 7);
    EXPECT_EQ(client.PostJSONPart(service_.url("/Login"), json{{"a", 1}}, answer), 7);
    // This 0 is not success: the method returns the HTTP status, and no answer arrived. It is the
    // same failure that the three calls above report as 7.
    EXPECT_EQ(client.GetPartResponseCode(service_.url("/Login"), answer), 0);
}

// libcurl reads these variables by itself unless told otherwise. The first half shows that they
// cannot bring in a proxy when the app's is off, the second that no_proxy cannot take a host
// around the proxy when it is on.
TEST_F(HttpClientTest, EnvironmentProxySettingsDoNotOverruleTheApp) {
    const std::string dead = "http://127.0.0.1:" + std::to_string(freeLoopbackPort());
    const testsupport::ScopedEnvironment httpProxy("http_proxy", dead);
    const testsupport::ScopedEnvironment httpsProxy("HTTPS_PROXY", dead);
    storeProxy("0", "127.0.0.1", "1", "", "");
    HttpClient client;
    HttpClient::Response answer;
    EXPECT_EQ(client.GetPart(service_.url("/Login"), answer), 0);

    TinyProxy proxy;
    const testsupport::ScopedEnvironment noProxy("no_proxy", "127.0.0.1,localhost");
    EXPECT_EQ(client.GetPartUseUISettings(service_.url("/Login"), "1", proxy.address(),
                                          proxy.user() + ":" + proxy.password(), answer),
              0);
    // The result 0 would look the same for a direct request; only the proxy's log shows which way
    // it went.
    EXPECT_THAT(proxy.log(), HasSubstr("GET " + service_.url("/Login")));
}

// The calls without proxy arguments take address, user and password from the preferences. Plain
// HTTP goes to the proxy with the full URL in the request line, which is why the log is searched
// for the complete address.
TEST_F(HttpClientTest, StoredProxyCarriesTheStoredCredentials) {
    TinyProxy proxy;
    storeProxy("1", "127.0.0.1", std::to_string(proxy.port()), proxy.user(), proxy.password());
    StderrCapture log;
    HttpClient client;
    HttpClient::Response answer;
    EXPECT_EQ(client.GetPartResponseCode(service_.url("/Login"), answer), 200);
    EXPECT_EQ(client.PostPart(service_.url("/GetCorpInfoByDriver?corp_name=x"), "corp_name=x",
                              answer, false),
              0);
    EXPECT_TRUE(HttpClient::GetValueFromJSONData(answer, "corp_secret"));
    EXPECT_THAT(proxy.log(), HasSubstr("GET " + service_.url("/Login")));
    EXPECT_THAT(proxy.log(), HasSubstr("POST " + service_.url("/GetCorpInfoByDriver")));
    EXPECT_EQ(service_.requests().size(), 2u);
    // The capture was opened before the client was made, so it covers both requests above.
    EXPECT_THAT(log.text(), Not(HasSubstr(proxy.password())));

    // The same client meets the new password at its next request, so the settings must be read for
    // each request. The 401 comes from the proxy, and the service's count stays at 2.
    storeProxy("1", "127.0.0.1", std::to_string(proxy.port()), proxy.user(), "wrong");
    EXPECT_EQ(client.GetPartResponseCode(service_.url("/Login"), answer), 401);
    EXPECT_EQ(service_.requests().size(), 2u);
}

// No proxy is stored in this test, so the one passed as arguments is the only one there is; a call
// that ignored them would go direct and be missing from the proxy's log.
TEST_F(HttpClientTest, CallerProxyForHttpAndHttps) {
    TinyProxy proxy;
    PrintServiceDouble secure(PrintServiceDouble::Options::https());
    installCABundle("ca.pem");
    const std::string credentials = proxy.user() + ":" + proxy.password();
    HttpClient client;
    HttpClient::Response answer;
    EXPECT_EQ(client.PostPartWithUISetting(service_.url("/Share/UserLogin"), "1", proxy.address(),
                                           credentials, "UserPincode=1", answer, false),
              0);
    EXPECT_EQ(client.GetPartUseUISettings(secure.url("/QRCodeLogin?cname=x"), "1", proxy.address(),
                                          credentials, answer),
              0);
    EXPECT_THAT(answer.value_or(""), HasSubstr("QR login"));
    EXPECT_EQ(client.PostJSONPartUseUISettings(secure.url("/getUidByCode"), "1", proxy.address(),
                                               credentials, json{{"dcode", "x"}}, answer),
              0);
    EXPECT_THAT(proxy.log(), HasSubstr("POST " + service_.url("/Share/UserLogin")));
    // For HTTPS the proxy sees only the host and port to connect to. The path and the body travel
    // encrypted through the tunnel, so the requests themselves are counted at the server.
    EXPECT_THAT(proxy.log(), HasSubstr("CONNECT " + secure.hostAndPort()));
    EXPECT_EQ(service_.requests().size(), 1u);
    EXPECT_EQ(secure.requests().size(), 2u);

    // Wrong credentials: the proxy refuses (a 401 page, or for a POST it may close the
    // connection before the body is sent) and the server hears nothing.
    const int refused =
        client.PostPartWithUISetting(service_.url("/Share/UserLogin"), "1", proxy.address(),
                                     proxy.user() + ":wrong", "UserPincode=1", answer, false);
    // Either outcome passes: a libcurl error, or a transfer that worked but brought a page without
    // the service's "code" member.
    EXPECT_TRUE(refused != 0 || !HttpClient::GetValueFromJSONData(answer, "code")) << refused;
    // With HTTPS a refused proxy login means that no tunnel is opened, so this ends as a transfer
    // error and not as a page with result 0.
    EXPECT_NE(client.GetPartUseUISettings(secure.url("/QRCodeLogin"), "1", proxy.address(),
                                          proxy.user() + ":wrong", answer),
              0);
    EXPECT_EQ(service_.requests().size(), 1u);
    EXPECT_EQ(secure.requests().size(), 2u);
}

}  // namespace
}  // namespace velquin
