// The print-service requests against the double: what goes out (URL, query, body, headers)
// and how the answers are judged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CoreTestSupport.h"
#include "HttpClient.h"
#include "PrintService.h"
#include "PrintServiceDouble.h"
#include "TinyProxy.h"

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using velquin::doubles::Answer;
using velquin::doubles::PrintServiceDouble;
using velquin::doubles::TinyProxy;
namespace ps = velquin::printservice;

namespace velquin {
namespace {

using testsupport::CoreTest;
using testsupport::freeLoopbackPort;
using testsupport::plistOfStrings;
using testsupport::plistWithBody;
using testsupport::StderrCapture;

// Passed by the tests that talk to the double directly. The leading false turns into isUseProxy
// "0", so the zero octets and port 8080 only fill the remaining fields.
const ps::ProxySettings kNoProxy = ps::proxyFromFields(false, "0", "0", "0", "0", "8080", "", "");

// GoogleTest builds a new fixture object for each test, so each test here starts with its own
// double, and neither answers set with setAnswer nor recorded requests carry over from one test to
// the next.
class PrintServiceTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The app's defaults become an empty dictionary, so a value seen in a request comes from
        // the call's own arguments or from preferences that the test itself wrote.
        writeDefaults(plistWithBody("<dict/>"));
    }
    std::string port() const { return std::to_string(service_.port()); }
    // The status is fixed at 200. Tests that need another status, a body that is no JSON or bytes
    // that are not UTF-8 call setAnswer themselves; json::dump would throw on invalid UTF-8
    // instead of passing it on.
    void answerJson(const std::string& path, const json& body) {
        service_.setAnswer(path, Answer{200, body.dump()});
    }
    PrintServiceDouble service_;
};

TEST_F(PrintServiceTest, ProxyArgumentsFromTheWindowFields) {
    // The octets are joined with dots and the port follows a colon. The password holds a colon of
    // its own to show that it is passed on unescaped: "alice" and "pa:ss" give "alice:pa:ss",
    // where only the first colon separates the two.
    const auto proxy = ps::proxyFromFields(true, "10", "1", "2", "3", "3128", "alice", "pa:ss");
    EXPECT_EQ(proxy.isUseProxy, "1");
    EXPECT_EQ(proxy.proxyIPAndPort, "10.1.2.3:3128");
    EXPECT_EQ(proxy.userNameAndPasswd, "alice:pa:ss");
    EXPECT_EQ(ps::proxyFromFields(false, "", "", "", "", "", "", "").isUseProxy, "0");
}

// No answer is set here, so the double's built-in one applies. It names the double itself as the
// distributed server, which is why the address and port that come back equal the ones that were
// asked.
TEST_F(PrintServiceTest, SignInFirstStageSendsTheQueryAsQueryAndBody) {
    // Has to exist before the call, because only what is written to stderr during its lifetime can
    // be looked at below.
    StderrCapture log;
    const auto outcome = ps::userLogin(false, "127.0.0.1", port(), "123456", kNoProxy);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.distributedIP, std::optional<std::string>("127.0.0.1"));
    EXPECT_EQ(outcome.distributedPort, std::optional<std::string>(port()));
    const auto requests = service_.requestsTo("/Share/UserLogin");
    ASSERT_EQ(requests.size(), 1u);
    // Compared as raw text, so the order of the fields counts, and DomAliasOrName and
    // HostLoginName must be sent even though they are empty.
    const std::string query = std::string("accesskey=") + VELQUIN_USER_LOGIN_ACCESS_KEY +
                              "&DomAliasOrName=&UserPincode=123456&HostLoginName=";
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].query, query);
    EXPECT_EQ(requests[0].body, query);
    EXPECT_EQ(requests[0].header("Content-Type"),
              std::optional<std::string>("application/x-www-form-urlencoded"));
    // With an Expect header a client may hold the body back until the server agrees to take it;
    // the request must go out without one.
    EXPECT_FALSE(requests[0].header("Expect"));
    const std::string text = log.text();
    EXPECT_THAT(text, HasSubstr("code=200,message=success"));
    // The access key travels in the query, so a log line that quoted the request address would
    // reveal it. The log may report the code and the message only.
    EXPECT_THAT(text, Not(HasSubstr(VELQUIN_USER_LOGIN_ACCESS_KEY)));
}

TEST_F(PrintServiceTest, SignInFirstStageOverHttps) {
    // A second double beside service_, with its own port and its own list of requests; the
    // fixture's plain one takes no part in this test.
    PrintServiceDouble secure(PrintServiceDouble::Options::https());
    // Comes before the https call, which has to accept the certificate that this double presents.
    installCABundle("ca.pem");
    const auto outcome =
        ps::userLogin(true, "127.0.0.1", std::to_string(secure.port()), "123456", kNoProxy);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(secure.requestsTo("/Share/UserLogin").size(), 1u);
    // With https off the same server is asked in plain http, which it cannot read.
    EXPECT_FALSE(
        ps::userLogin(false, "127.0.0.1", std::to_string(secure.port()), "1", kNoProxy).succeeded);
}

TEST_F(PrintServiceTest, SignInFirstStageJudgesCodeAndMessageByType) {
    struct Case {
        std::string name;
        std::string body;
        bool succeeded;
    };
    // Success needs an object whose code is the number 200 and whose msg is exactly "success". The
    // text "200" fails by type, "Success" by its capital letter, and the last body fails although
    // both members are right, because the byte 0xff makes the whole answer invalid UTF-8.
    const std::vector<Case> cases = {
        {"good", R"({"code":200,"msg":"success","data":{"ServerIP":"10.0.0.5","Port":"443"}})",
         true},
        {"code as text", R"({"code":"200","msg":"success"})", false},
        {"capital S", R"({"code":200,"msg":"Success"})", false},
        {"other code", R"({"code":404,"msg":"success"})", false},
        {"msg missing", R"({"code":200})", false},
        {"not json", "<html>success</html>", false},
        {"array", R"([{"code":200,"msg":"success"}])", false},
        {"not utf-8", "{\"code\":200,\"msg\":\"success\",\"x\":\"\xff\"}", false},
    };
    for (const auto& c : cases) {
        service_.setAnswer("/Share/UserLogin", Answer{200, c.body});
        const auto outcome = ps::userLogin(false, "127.0.0.1", port(), "123456", kNoProxy);
        // result tells only whether the exchange itself worked. It stays 0 for each of these
        // bodies, even the HTML one, so a caller has to look at succeeded to know whether the user
        // got in.
        EXPECT_EQ(outcome.result, 0) << c.name;
        EXPECT_EQ(outcome.succeeded, c.succeeded) << c.name;
    }
    // The HTTP status plays no part in the judgement: a 500 with a good body still counts as a
    // sign-in.
    service_.setAnswer("/Share/UserLogin", Answer{500, R"({"code":200,"msg":"success"})"});
    EXPECT_TRUE(ps::userLogin(false, "127.0.0.1", port(), "123456", kNoProxy).succeeded);
}

TEST_F(PrintServiceTest, DistributedServerTextFromTheFirstAnswer) {
    struct Case {
        json data;
        // nullopt stands for a member that is missing or of a type that gives no usable text,
        // which is different from an empty text.
        std::optional<std::string> ip, port;
    };
    // A port sent as the number 443 comes back as the text "443", the same as one sent as text.
    // Null, an array in place of the port, or data that is no object leave the fields unset
    // without an error.
    const std::vector<Case> cases = {
        {{{"ServerIP", "10.0.0.5"}, {"Port", "443"}}, "10.0.0.5", "443"},
        {{{"ServerIP", "10.0.0.5"}, {"Port", 443}}, "10.0.0.5", "443"},
        {{{"ServerIP", "10.0.0.5"}}, "10.0.0.5", std::nullopt},
        {{{"ServerIP", nullptr}, {"Port", json::array()}}, std::nullopt, std::nullopt},
        {json::array(), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // code and msg stay good in each round, so only data varies. The sign-in must succeed even
        // when data is useless; just the distributed address is lost then.
        answerJson("/Share/UserLogin", {{"code", 200}, {"msg", "success"}, {"data", c.data}});
        const auto outcome = ps::userLogin(false, "127.0.0.1", port(), "123456", kNoProxy);
        EXPECT_TRUE(outcome.succeeded) << c.data.dump();
        EXPECT_EQ(outcome.distributedIP, c.ip) << c.data.dump();
        EXPECT_EQ(outcome.distributedPort, c.port) << c.data.dump();
    }
}

TEST_F(PrintServiceTest, SignInSecondStage) {
    StderrCapture log;
    const auto outcome = ps::bantorUserLogin("127.0.0.1", port(), "123456", kNoProxy);
    EXPECT_TRUE(outcome.succeeded);
    const auto requests = service_.requestsTo("/bantorUserLogin");
    ASSERT_EQ(requests.size(), 1u);
    // Unlike the first stage's query, this one ends after UserPincode and has no HostLoginName
    // field.
    const std::string query = std::string("accesskey=") + VELQUIN_USER_LOGIN_ACCESS_KEY +
                              "&DomAliasOrName=&UserPincode=123456";
    EXPECT_EQ(requests[0].query, query);
    EXPECT_EQ(requests[0].body, query);
    EXPECT_THAT(log.text(), HasSubstr("code=200,message=success"));

    // Only "code" decides.
    answerJson("/bantorUserLogin", {{"code", 200}, {"msg", "whatever"}});
    EXPECT_TRUE(ps::bantorUserLogin("127.0.0.1", port(), "1", kNoProxy).succeeded);
    // The reverse of the case above: a perfect msg does not help when code is a text, and in the
    // next case when code is absent.
    answerJson("/bantorUserLogin", {{"code", "200"}, {"msg", "success"}});
    EXPECT_FALSE(ps::bantorUserLogin("127.0.0.1", port(), "1", kNoProxy).succeeded);
    answerJson("/bantorUserLogin", {{"msg", "success"}});
    EXPECT_FALSE(ps::bantorUserLogin("127.0.0.1", port(), "1", kNoProxy).succeeded);
    // Nothing listens on this port, so the connection is refused and result is 7. That sets it
    // apart from a server that answered but said no, where result is 0 and only succeeded is
    // false.
    const auto refused =
        ps::bantorUserLogin("127.0.0.1", std::to_string(freeLoopbackPort()), "1", kNoProxy);
    EXPECT_EQ(refused.result, 7);
    EXPECT_FALSE(refused.succeeded);
}

TEST_F(PrintServiceTest, SecondStageSchemeFollowsThePortText) {
    // The proxy's log shows which scheme went out: https is tunnelled with CONNECT.
    TinyProxy proxy;
    // Filled by hand in the same form that proxyFromFields produces: the switch as "1", then
    // address and port, then user and password joined by a colon.
    const auto viaProxy =
        ps::ProxySettings{"1", proxy.address(), proxy.user() + ":" + proxy.password()};
    // The outcomes are ignored because no server needs to stand behind these ports; the proxy's
    // log alone is examined. The port is compared whole: "8443" ends in "443" and still goes out
    // as plain http.
    for (const std::string port : {"443", "8443", "80"}) {
        ps::bantorUserLogin("127.0.0.1", port, "1", viaProxy);
    }
    const std::string log = proxy.log();
    // The space after the port closes the match, so a longer port number that begins with 443
    // could not satisfy it.
    EXPECT_THAT(log, HasSubstr("CONNECT 127.0.0.1:443 "));
    EXPECT_THAT(log, HasSubstr("POST http://127.0.0.1:8443/bantorUserLogin?"));
    EXPECT_THAT(log, HasSubstr("POST http://127.0.0.1/bantorUserLogin?"));  // default port dropped
    EXPECT_THAT(log, Not(HasSubstr("CONNECT 127.0.0.1:8443")));
}

TEST_F(PrintServiceTest, TypedValuesReachTheServerAsTyped) {
    // Each name would break if it were pasted into a query unescaped: a space, an ampersand that
    // would start a new field, the signs + = ? # and a literal "%20" that must not arrive as a
    // space. The last is multi-byte UTF-8.
    const std::vector<std::string> names = {"Acme Corp", "Müller & Söhne", "a+b=c?d#e%20",
                                            "\xe6\x9f\x90\xe5\x85\xac\xe5\x8f\xb8"};
    for (const auto& name : names) {
        // The checks below use the positions 0 and 1. Without clearing, the second name would find
        // four requests and the first name's values at the front.
        service_.clearRequests();
        const auto corp = ps::getCorpInfoByDriver("127", "0", "0", "1", port(), name, kNoProxy);
        EXPECT_EQ(corp.result, 0) << name;
        EXPECT_TRUE(corp.succeeded) << name;
        const auto qr = ps::fetchQRCodeLoginPage("http", service_.hostAndPort(), name, kNoProxy);
        EXPECT_TRUE(qr.succeeded) << name;
        const auto requests = service_.requests();
        ASSERT_EQ(requests.size(), 2u) << name;
        EXPECT_EQ(requests[0].path, "/GetCorpInfoByDriver");
        // The name is sent twice, in the query and in the form body, and both copies must decode
        // to exactly what was typed.
        EXPECT_EQ(requests[0].queryParam("corp_name"), std::optional<std::string>(name));
        EXPECT_EQ(requests[0].formParam("corp_name"), std::optional<std::string>(name));
        EXPECT_EQ(requests[1].path, "/QRCodeLogin");
        EXPECT_EQ(requests[1].method, "GET");
        EXPECT_EQ(requests[1].queryParam("cname"), std::optional<std::string>(name));
    }
    // A space becomes %20 and not a plus sign, while the colon between host and port stays as it
    // is.
    EXPECT_EQ(ps::qrCodeLoginUrl("https", "10.0.0.1:8443", "Acme Corp"),
              "https://10.0.0.1:8443/QRCodeLogin?cname=Acme%20Corp");
}

TEST_F(PrintServiceTest, CorporateInformationNeedsAllFiveMembers) {
    // token is null on purpose: a member has to be present, but its value is not judged. app_id is
    // a number for the same reason.
    const json all = {{"app_id", 1},
                      {"app_secret", "s"},
                      {"token", nullptr},
                      {"corp_id", "c"},
                      {"corp_secret", "cs"}};
    answerJson("/GetCorpInfoByDriver", all);
    EXPECT_TRUE(ps::getCorpInfoByDriver("127", "0", "0", "1", port(), "A", kNoProxy).succeeded);
    for (const auto& missing : {"app_id", "app_secret", "token", "corp_id", "corp_secret"}) {
        // Starts from the full set in each round, so exactly one member is missing at a time and a
        // failure can be put down to that member.
        json partial = all;
        partial.erase(missing);
        answerJson("/GetCorpInfoByDriver", partial);
        const auto outcome = ps::getCorpInfoByDriver("127", "0", "0", "1", port(), "A", kNoProxy);
        EXPECT_EQ(outcome.result, 0) << missing;
        EXPECT_FALSE(outcome.succeeded) << missing;
    }
    service_.setAnswer("/GetCorpInfoByDriver", Answer{200, "not json", "text/plain"});
    EXPECT_FALSE(ps::getCorpInfoByDriver("127", "0", "0", "1", port(), "A", kNoProxy).succeeded);
    const auto refused = ps::getCorpInfoByDriver("127", "0", "0", "1",
                                                 std::to_string(freeLoopbackPort()), "A", kNoProxy);
    EXPECT_EQ(refused.result, 7);
    EXPECT_FALSE(refused.succeeded);
}

TEST_F(PrintServiceTest, CorporateInformationGoesOverPlainHttpThroughTheWindowsProxy) {
    TinyProxy proxy;
    const auto viaProxy = ps::proxyFromFields(
        true, "127", "0", "0", "1", std::to_string(proxy.port()), proxy.user(), proxy.password());
    EXPECT_TRUE(
        ps::getCorpInfoByDriver("127", "0", "0", "1", port(), "Acme Corp", viaProxy).succeeded);
    // For plain http a client gives the proxy the full address in the request line, so finding it
    // in the log proves both the scheme and the way through the proxy. An https request would show
    // up as CONNECT.
    EXPECT_THAT(proxy.log(), HasSubstr("POST http://127.0.0.1:" + port() +
                                       "/GetCorpInfoByDriver?corp_name=Acme%20Corp"));
    const auto wrong = ps::proxyFromFields(true, "127", "0", "0", "1", std::to_string(proxy.port()),
                                           proxy.user(), "wrong");
    EXPECT_FALSE(ps::getCorpInfoByDriver("127", "0", "0", "1", port(), "A", wrong).succeeded);
    // The count is still 1, from the first call: the request with the wrong password was stopped
    // at the proxy and did not reach the service.
    EXPECT_EQ(service_.requestsTo("/GetCorpInfoByDriver").size(), 1u);
}

TEST_F(PrintServiceTest, LocalServerProbe) {
    const std::string p = port();
    // The probe takes no proxy argument. It uses the stored settings, and as this test has written
    // none, it goes straight to the double.
    auto probe = ps::probeLocalServer(false, "127", "0", "0", "1", p);
    EXPECT_TRUE(probe.succeeded);
    EXPECT_EQ(probe.statusCode, 200);
    ASSERT_EQ(service_.requestsTo("/Login").size(), 1u);
    EXPECT_EQ(service_.requestsTo("/Login")[0].method, "GET");

    struct Case {
        std::string name;
        Answer answer;
        int status;
    };
    // Only a readable answer with status 200 would pass. The redirect is not followed, so 302
    // itself is reported, and the last case fails on its bytes although its status is 200.
    const std::vector<Case> cases = {
        {"redirect", {302, "", "text/html", "/elsewhere"}, 302},
        {"missing", {404, "not here", "text/html"}, 404},
        {"not utf-8", {200, "\xff\xfe", "text/html"}, 200},
    };
    for (const auto& c : cases) {
        service_.setAnswer("/Login", c.answer);
        probe = ps::probeLocalServer(false, "127", "0", "0", "1", p);
        EXPECT_FALSE(probe.succeeded) << c.name;
        EXPECT_EQ(probe.statusCode, c.status) << c.name;
    }
    probe = ps::probeLocalServer(false, "127", "0", "0", "1", std::to_string(freeLoopbackPort()));
    EXPECT_FALSE(probe.succeeded);
    // Status 0 means that no HTTP answer arrived at all, which a caller can tell from a 404.
    EXPECT_EQ(probe.statusCode, 0);
    probe = ps::probeLocalServer(false, "", "", "", "", "");  // "http://.../Login"
    EXPECT_FALSE(probe.succeeded);
}

TEST_F(PrintServiceTest, LocalServerProbeUsesTheStoredProxyAndScheme) {
    TinyProxy proxy;
    // The stored form of the proxy: the address as four separate octets, and each value a string,
    // including the switch and the port.
    writeUserPreferences(plistOfStrings({{"UseProxy", "1"},
                                         {"ProxyIP1", "127"},
                                         {"ProxyIP2", "0"},
                                         {"ProxyIP3", "0"},
                                         {"ProxyIP4", "1"},
                                         {"ProxyPort", std::to_string(proxy.port())},
                                         {"UserName", proxy.user()},
                                         {"Password", proxy.password()}}));
    EXPECT_TRUE(ps::probeLocalServer(false, "127", "0", "0", "1", port()).succeeded);
    ps::probeLocalServer(false, "127", "0", "0", "9", "");  // no port: none in the address
    // Here the flag chooses the scheme, not the port: true gives https, which the proxy sees as
    // CONNECT. In bantorUserLogin the same port 8443 goes out as plain http.
    ps::probeLocalServer(true, "127", "0", "0", "9", "8443");
    const std::string log = proxy.log();
    EXPECT_THAT(log, HasSubstr("GET http://127.0.0.1:" + port() + "/Login "));
    EXPECT_THAT(log, HasSubstr("GET http://127.0.0.9/Login "));
    EXPECT_THAT(log, HasSubstr("CONNECT 127.0.0.9:8443 "));
}

TEST_F(PrintServiceTest, QRLoginPageFetch) {
    EXPECT_TRUE(ps::fetchQRCodeLoginPage("http", service_.hostAndPort(), "A", kNoProxy).succeeded);
    // An error page still counts as fetched, whatever its status. Only a body that is not valid
    // UTF-8, such as the single byte 0xff below, or a failed connection makes the fetch fail.
    service_.setAnswer("/QRCodeLogin", Answer{500, "<h1>error</h1>", "text/html"});
    EXPECT_TRUE(ps::fetchQRCodeLoginPage("http", service_.hostAndPort(), "A", kNoProxy).succeeded);
    service_.setAnswer("/QRCodeLogin", Answer{200, "\xff", "text/html"});
    EXPECT_FALSE(ps::fetchQRCodeLoginPage("http", service_.hostAndPort(), "A", kNoProxy).succeeded);
    const auto refused = ps::fetchQRCodeLoginPage(
        "http", "127.0.0.1:" + std::to_string(freeLoopbackPort()), "A", kNoProxy);
    EXPECT_EQ(refused.result, 7);
    EXPECT_FALSE(refused.succeeded);
}

TEST_F(PrintServiceTest, IdentityRequestBodyAndHeader) {
    auto scenario = PrintServiceDouble::QRScenario{};
    // The double accepts this code only, which is why the same request with "wrong" at the end of
    // the test is turned down.
    scenario.code = "abc";
    service_.setQRScenario(scenario);
    const auto outcome =
        ps::getUidByCode("http", service_.hostAndPort(), "Acme Corp", "abc", kNoProxy);
    EXPECT_TRUE(outcome.requestSucceeded);
    EXPECT_TRUE(outcome.signedIn);
    EXPECT_EQ(outcome.userid, std::optional<json>("ding-user-1"));
    const auto requests = service_.requestsTo("/getUidByCode");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"),
              std::optional<std::string>("application/json;charset=UTF-8"));
    // Compared after parsing, so the order of the members and the spacing may change, but an
    // additional or missing member would fail.
    EXPECT_EQ(json::parse(requests[0].body), (json{{"accesskey", VELQUIN_UID_BY_CODE_ACCESS_KEY},
                                                   {"cname", "Acme Corp"},
                                                   {"dcode", "abc"}}));
    EXPECT_FALSE(
        ps::getUidByCode("http", service_.hostAndPort(), "A", "wrong", kNoProxy).requestSucceeded);
}

TEST_F(PrintServiceTest, IdentityAnswerIsJudgedByErrcodeAndData) {
    const json data = {{"userid", "u1"}, {"name", "N"}, {"email", "e@x"}};
    struct Case {
        std::string name;
        json answer;
        bool requestSucceeded;
        bool signedIn;
    };
    // Two steps are judged apart. requestSucceeded needs errcode to be absent or a number equal to
    // zero, so 0.0 passes while "0" and null do not. signedIn also needs data to be an object that
    // holds the user's members: without email the request succeeds but nobody is signed in.
    const std::vector<Case> cases = {
        {"errcode absent", {{"data", data}}, true, true},
        {"errcode 0", {{"errcode", 0}, {"data", data}}, true, true},
        {"errcode 0.0", {{"errcode", 0.0}, {"data", data}}, true, true},
        {"errcode text 0", {{"errcode", "0"}, {"data", data}}, false, false},
        {"errcode null", {{"errcode", nullptr}, {"data", data}}, false, false},
        {"errcode 40078", {{"errcode", 40078}, {"data", data}}, false, false},
        {"no email", {{"errcode", 0}, {"data", {{"userid", "u1"}, {"name", "N"}}}}, true, false},
        {"data not object", {{"errcode", 0}, {"data", "u1"}}, true, false},
    };
    for (const auto& c : cases) {
        answerJson("/getUidByCode", c.answer);
        const auto outcome = ps::getUidByCode("http", service_.hostAndPort(), "A", "x", kNoProxy);
        EXPECT_EQ(outcome.requestSucceeded, c.requestSucceeded) << c.name;
        EXPECT_EQ(outcome.signedIn, c.signedIn) << c.name;
    }
    // The server's own error number is kept in the outcome, so that the caller can report it.
    answerJson("/getUidByCode", {{"errcode", 40078}});
    EXPECT_EQ(ps::getUidByCode("http", service_.hostAndPort(), "A", "x", kNoProxy).errcode,
              std::optional<json>(40078));
    // 0xc3 opens a two-byte UTF-8 sequence whose second byte never comes. Such an answer is
    // treated as if none were present.
    service_.setAnswer("/getUidByCode", Answer{200, "\xc3", "application/json"});
    const auto garbled = ps::getUidByCode("http", service_.hostAndPort(), "A", "x", kNoProxy);
    EXPECT_FALSE(garbled.answerPresent);
    EXPECT_FALSE(garbled.requestSucceeded);
}

TEST_F(PrintServiceTest, DemoSignInChain) {
    // From here on the double accepts this print UID alone, so the 654321 at the end is refused.
    service_.setKnownPrintUIDs({"123456"});
    const auto first = ps::userLogin(false, "127.0.0.1", port(), "123456", kNoProxy);
    ASSERT_TRUE(first.succeeded);
    // An ASSERT and not an EXPECT, because the next call dereferences both optionals.
    ASSERT_TRUE(first.distributedIP && first.distributedPort);
    EXPECT_TRUE(
        ps::bantorUserLogin(*first.distributedIP, *first.distributedPort, "123456", kNoProxy)
            .succeeded);
    EXPECT_FALSE(ps::userLogin(false, "127.0.0.1", port(), "654321", kNoProxy).succeeded);
}

}  // namespace
}  // namespace velquin

namespace velquin {
namespace {

// The double as a program, the way the demo runs it.
TEST_F(CoreTest, DemoProgramSignsInUserOneTwoThreeFourFiveSix) {
    // Carries the child's standard output to the test. The port is not known beforehand; the
    // program announces it in its first line.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child sends its output into the pipe and turns into the double. Should execv fail, _exit
    // ends it at once, so that it does not go on running the parent's tests.
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const char* argv[] = {VELQUIN_PRINTSERVICE_DOUBLE, "--demo", nullptr};
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c = 0;
    // Reads single bytes to stop right at the newline, and blocks until the double has announced
    // itself. The parent's write end has to be closed before this, or a child that died early
    // would leave the loop waiting for ever instead of seeing the end of the pipe.
    while (::read(out[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    ::close(out[0]);
    const std::string prefix = "listening on http://127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const std::string port = line.substr(prefix.size(), line.size() - prefix.size() - 1);

    // This test uses CoreTest directly, so the empty defaults that the other fixture sets up have
    // to be written here.
    writeDefaults(plistWithBody("<dict/>"));
    const auto first = ps::userLogin(false, "127.0.0.1", port, "123456", kNoProxy);
    EXPECT_TRUE(first.succeeded);
    EXPECT_EQ(first.distributedPort, std::optional<std::string>(port));
    // If the first stage failed, value_or passes empty texts on, so that this line reports a
    // failure of its own instead of throwing.
    EXPECT_TRUE(ps::bantorUserLogin(first.distributedIP.value_or(""),
                                    first.distributedPort.value_or(""), "123456", kNoProxy)
                    .succeeded);
    EXPECT_FALSE(ps::userLogin(false, "127.0.0.1", port, "999", kNoProxy).succeeded);
    const auto qr = ps::fetchQRCodeLoginPage("http", "127.0.0.1:" + port, "Acme", kNoProxy);
    EXPECT_TRUE(qr.succeeded);
    EXPECT_TRUE(
        ps::getUidByCode("http", "127.0.0.1:" + port, "Acme", "demo-code", kNoProxy).signedIn);

    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The program has to handle SIGTERM and leave with status 0. If the signal simply killed it,
    // WIFEXITED would be false. The waitpid above also makes sure that no zombie process is left.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace velquin
