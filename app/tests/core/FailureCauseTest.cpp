// The one classification of a failed request, against peers on the loopback that fail in every
// way a real network does: the sign-in's first stage sent through the real transport, and the
// cause, its sentence and its detail read back. Also the answer-size limit and the log lines
// that carry outside text.
#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "CoreTestSupport.h"
#include "FailureCause.h"
#include "HostilePeer.h"
#include "HttpClient.h"
#include "PrintServiceDouble.h"
#include "SetupChecks.h"
#include "TinyProxy.h"

namespace velquin {
namespace {

using checks::FailureCause;
using doubles::HostilePeer;
using doubles::PrintServiceDouble;
using doubles::TinyProxy;
using ::testing::HasSubstr;
using testsupport::CoreTest;
using testsupport::freeLoopbackPort;
using testsupport::plistWithBody;
using testsupport::StderrCapture;

// goodService registers this UID and formFor fills it in, so a sign-in is accepted unless the case
// changes one of the two.
const char* const kKnownUID = "123456";

// The peers of one case; they live until the case ends.
struct Peers {
    std::unique_ptr<PrintServiceDouble> service;
    // server is set by hostileServer alone and is null in the other cases, so it must be checked
    // before its byte count is read.
    std::unique_ptr<HostilePeer> server, proxy;
    std::unique_ptr<TinyProxy> tinyproxy;
    std::unique_ptr<testsupport::SilentPort> silentPort;
};

// Builds a form for a direct connection. Callers change it afterwards, for a proxy or for another
// UID, so later assignments win.
SetupViewForm formFor(int port, bool https) {
    SetupViewForm form;
    form.serverName = "127.0.0.1";
    form.serverPort = std::to_string(port);
    form.useHttps = https;
    form.printUID = kKnownUID;
    return form;
}

// Changes the form in place and leaves the server fields alone. The address is spread over four
// text fields, which together give 127.0.0.1.
void throughProxy(SetupViewForm& form, int port, const std::string& user,
                  const std::string& password) {
    form.useProxy = true;
    form.proxyIP1 = "127";
    form.proxyIP2 = "0";
    form.proxyIP3 = "0";
    form.proxyIP4 = "1";
    form.proxyPort = std::to_string(port);
    form.userName = user;
    form.password = password;
}

// Starts a service that accepts kKnownUID. The returned reference belongs to peers.service and
// ends when that is replaced or the case is over.
PrintServiceDouble& goodService(Peers& peers, bool https) {
    auto options = https ? PrintServiceDouble::Options::https() : PrintServiceDouble::Options();
    peers.service = std::make_unique<PrintServiceDouble>(options);
    peers.service->setKnownPrintUIDs({kKnownUID});
    return *peers.service;
}

// https changes the form only, not the peer. With true, the client opens a TLS handshake towards a
// peer that was set up just by its kind, which is how the SilentHandshake case gets its time-out.
SetupViewForm hostileServer(Peers& peers, HostilePeer::Kind kind, bool https = false) {
    peers.server = std::make_unique<HostilePeer>(kind);
    return formFor(peers.server->port(), https);
}

// Takes a base name and loads the matching pair, for example "expired-server.pem" and
// "expired-server.key". No UID is registered, because the cases using it expect the request to
// fail at the certificate, before a UID could matter.
SetupViewForm tlsWith(Peers& peers, const std::string& certificate) {
    auto options = PrintServiceDouble::Options::https();
    options.certificateFile = doubles::certificateDirectory() + "/" + certificate + ".pem";
    options.keyFile = doubles::certificateDirectory() + "/" + certificate + ".key";
    peers.service = std::make_unique<PrintServiceDouble>(options);
    return formFor(peers.service->port(), true);
}

// Puts a working service behind the failing proxy, so the failure can only be the proxy's. https
// is given to both the service and the form, which also decides whether the proxy sees a plain
// request or a CONNECT.
SetupViewForm hostileProxy(Peers& peers, HostilePeer::Kind kind, bool https) {
    SetupViewForm form = formFor(goodService(peers, https).port(), https);
    peers.proxy = std::make_unique<HostilePeer>(kind);
    throughProxy(form, peers.proxy->port(), "proxyuser", "Pr0xy-pass");
    return form;
}

// The proxy's own credentials are fixed here and only the password sent by the form varies. A
// wrong one is answered with 401, where the hostile proxy uses 407; both have to end as
// ProxyCredentials.
SetupViewForm tinyproxyWith(Peers& peers, bool https, const std::string& password) {
    SetupViewForm form = formFor(goodService(peers, https).port(), https);
    peers.tinyproxy = std::make_unique<TinyProxy>("proxyuser", "Pr0xy-pass");
    throughProxy(form, peers.tinyproxy->port(), "proxyuser", password);
    return form;
}

struct CauseCase {
    const char* name;
    // Runs inside the test body, not when the table is built, so a case's peers start only when
    // that case runs.
    std::function<SetupViewForm(Peers&)> setUp;
    FailureCause cause;
    // Matched as a substring, so a row can give "error 60" without the wording around it.
    const char* detail;  // part of the classification's detail
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name instead of
// the raw bytes of the struct.
void PrintTo(const CauseCase& c, std::ostream* out) {
    *out << c.name;
}

// One row for each way a request can end, with the cause and the detail expected. The name becomes
// part of the test's name, so it must be unique and made of letters, digits or underscores. The
// stage is not listed, because the test derives it from the cause.
const CauseCase kCauseCases[] = {
    {"Accepted", [](Peers& p) { return formFor(goodService(p, false).port(), false); },
     FailureCause::None, ""},
    {"AcceptedOverTls", [](Peers& p) { return formFor(goodService(p, true).port(), true); },
     FailureCause::None, ""},
    {"RefusedByTheService",
     [](Peers& p) {
         // The UID is replaced after the service has registered kKnownUID, so the transfer itself
         // works and it is the service's answer that refuses.
         SetupViewForm form = formFor(goodService(p, false).port(), false);
         form.printUID = "999";
         return form;
     },
     FailureCause::RefusedByService, ""},
    // The server.
    {"ClosedPort", [](Peers&) { return formFor(freeLoopbackPort(), false); },
     FailureCause::ServerUnreachable, "error 7"},
    {"ConnectionNeverAccepted",
     [](Peers& p) {
         // The handshake never completes here, so the 3 s connection limit applies. The Silent
         // peer below does take the connection and runs into the 10 s limit for the answer
         // instead.
         p.silentPort = std::make_unique<testsupport::SilentPort>();
         return formFor(p.silentPort->port(), false);
     },
     FailureCause::ServerUnreachable, "no connection within 3 s"},
    {"NeverAnswers", [](Peers& p) { return hostileServer(p, HostilePeer::Kind::Silent); },
     FailureCause::ServerTimedOut, "no answer within 10 s"},
    {"Drips", [](Peers& p) { return hostileServer(p, HostilePeer::Kind::Drip); },
     FailureCause::ServerTimedOut, "no answer within 10 s"},
    {"HugeWithALength",
     [](Peers& p) { return hostileServer(p, HostilePeer::Kind::HugeWithLength); },
     FailureCause::AnswerTooLarge, "more than 1048576 bytes"},
    {"HugeChunked", [](Peers& p) { return hostileServer(p, HostilePeer::Kind::HugeChunked); },
     FailureCause::AnswerTooLarge, "more than 1048576 bytes"},
    {"ErrorPage", [](Peers& p) { return hostileServer(p, HostilePeer::Kind::ServerError); },
     FailureCause::ServerError, "HTTP 500"},
    {"JsonOfTheWrongShape",
     [](Peers& p) { return hostileServer(p, HostilePeer::Kind::WrongShape); },
     FailureCause::NotPrintService, "not the print service's JSON"},
    // TLS.
    {"ExpiredCertificate", [](Peers& p) { return tlsWith(p, "expired-server"); },
     FailureCause::TlsExpired, "verification result 10"},
    {"CertificateForAnotherHost", [](Peers& p) { return tlsWith(p, "wronghost-server"); },
     FailureCause::TlsWrongHost, "error 60"},
    {"SelfSignedCertificate", [](Peers& p) { return tlsWith(p, "selfsigned-server"); },
     FailureCause::TlsUntrusted, "verification result 18"},
    {"CertificateOfAnUnknownAuthority", [](Peers& p) { return tlsWith(p, "other-server"); },
     FailureCause::TlsUntrusted, "verification result 20"},
    {"SilentHandshake", [](Peers& p) { return hostileServer(p, HostilePeer::Kind::Silent, true); },
     FailureCause::TlsHandshakeTimedOut, "no handshake within 3 s"},
    {"HttpsToAPlainServer", [](Peers& p) { return formFor(goodService(p, false).port(), true); },
     FailureCause::TlsFailed, "error 35"},
    // The proxy, in front of plain HTTP (its answer is the answer) and of HTTPS (CONNECT).
    {"ProxyNobodyListensOn",
     [](Peers& p) {
         // The service behind is running, but nobody listens on the proxy's port. libcurl reports
         // the same error 7 as for ClosedPort, so the cause must come from the use of a proxy and
         // not from the error number alone.
         SetupViewForm form = formFor(goodService(p, false).port(), false);
         throughProxy(form, freeLoopbackPort(), "", "");
         return form;
     },
     FailureCause::ProxyUnreachable, "error 7"},
    {"Proxy403", [](Peers& p) { return hostileProxy(p, HostilePeer::Kind::ProxyForbidden, false); },
     FailureCause::ProxyRefused, "the proxy answered HTTP 403"},
    {"Proxy403ToConnect",
     [](Peers& p) { return hostileProxy(p, HostilePeer::Kind::ProxyForbidden, true); },
     FailureCause::ProxyRefused, "the proxy answered 403 to CONNECT"},
    {"Proxy407",
     [](Peers& p) { return hostileProxy(p, HostilePeer::Kind::ProxyAuthRequired, false); },
     FailureCause::ProxyCredentials, "the proxy answered HTTP 407"},
    {"Proxy407ToConnect",
     [](Peers& p) { return hostileProxy(p, HostilePeer::Kind::ProxyAuthRequired, true); },
     FailureCause::ProxyCredentials, "the proxy answered 407 to CONNECT"},
    {"ProxyClosesMidAnswer",
     [](Peers& p) { return hostileProxy(p, HostilePeer::Kind::ProxyClosesMidAnswer, false); },
     FailureCause::ProxyRefused, "the proxy closed the connection"},
    {"ProxyClosesMidAnswerToConnect",
     [](Peers& p) { return hostileProxy(p, HostilePeer::Kind::ProxyClosesMidAnswer, true); },
     FailureCause::ProxyRefused, "the proxy closed the connection"},
    {"TinyproxyWrongCredentials", [](Peers& p) { return tinyproxyWith(p, false, "wrong"); },
     FailureCause::ProxyCredentials, "the proxy answered HTTP 401"},
    {"TinyproxyWrongCredentialsToConnect", [](Peers& p) { return tinyproxyWith(p, true, "wrong"); },
     FailureCause::ProxyCredentials, "401 to CONNECT"},
    {"TinyproxyRightCredentials", [](Peers& p) { return tinyproxyWith(p, true, "Pr0xy-pass"); },
     FailureCause::None, ""},
};

class FailureCauseTest : public CoreTest, public ::testing::WithParamInterface<CauseCase> {
  protected:
    // Writes a defaults file with an empty dictionary, so no setting comes from there, and makes
    // "ca.pem" the app's trusted bundle. Without that bundle the accepted TLS case could not pass,
    // and "other-server" is told apart by being signed by an authority outside it.
    void SetUp() override {
        CoreTest::SetUp();
        writeDefaults(plistWithBody("<dict/>"));
        installCABundle("ca.pem");
    }
};

// Starts the peers of the case, sends one sign-in and checks the cause, the detail, the stage and
// the log. peers is declared before the form and lives to the end of the body, so the ports in the
// form stay served during the request.
TEST_P(FailureCauseTest, SignInNamesTheCause) {
    const CauseCase& c = GetParam();
    Peers peers;
    const SetupViewForm form = c.setUp(peers);
    // Capturing starts once the peers are up, so the text checked below comes from the request and
    // not from the setup.
    StderrCapture log;
    const checks::FirstStageResult first = checks::signInAtCloudServer(form);
    // Compares names and not enum values, so a failure prints readable text. The std::string on
    // one side makes this a comparison of content; two plain char pointers would be compared by
    // address.
    EXPECT_EQ(checks::causeName(first.cause.cause), std::string(checks::causeName(c.cause)));
    EXPECT_THAT(first.cause.detail, HasSubstr(c.detail))
        << "result " << first.answer.transfer.result << ", status "
        << first.answer.transfer.httpStatus << ", CONNECT " << first.answer.transfer.connectCode
        << ", connected " << first.answer.transfer.connected << ", TLS "
        << first.answer.transfer.tlsEstablished;
    // None gives Accepted and RefusedByService gives Refused. Any other cause, for example
    // TlsExpired, means no usable answer came from the service and gives Unreachable.
    const checks::FirstStage stage = c.cause == FailureCause::None ? checks::FirstStage::Accepted
                                     : c.cause == FailureCause::RefusedByService
                                         ? checks::FirstStage::Refused
                                         : checks::FirstStage::Unreachable;
    EXPECT_EQ(first.stage, stage);
    if (stage == checks::FirstStage::Unreachable) {
        // The log names the cause in one line.
        EXPECT_THAT(log.text(), HasSubstr(std::string("[ERROR] ") + checks::causeText(c.cause)));
    }
    // The count is what the peer has sent, including data still in socket buffers, so it can
    // exceed the 1 MiB limit. The bound of 32 MiB leaves room for that and is still far below the
    // full answer.
    if (peers.server && (c.cause == FailureCause::AnswerTooLarge)) {
        // The transfer ended soon after the limit, not after 200 MB.
        EXPECT_LT(peers.server->bytesSent(), 32u * 1024 * 1024);
    }
}

// The generator appends the row's name, which gives tests such as
// Peers/FailureCauseTest.SignInNamesTheCause/ClosedPort, so one case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Peers, FailureCauseTest, ::testing::ValuesIn(kCauseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Facts that no peer here produces on demand.
TEST(FailureCauseRules, CasesWithoutAPeer) {
    // Feeds hand-built facts to the classification, with no network involved. The facts are
    // changed step by step and each check keeps what the earlier ones set, so moving or removing a
    // step changes the input of those after it.
    HttpClient::TransferInfo t;
    t.sent = true;
    checks::RequestFacts facts;

    // The print service's own JSON answer refuses, whatever the status below 500.
    t.httpStatus = 401;
    // This copies t, so the later steps have to change facts.transfer; a change to t would no
    // longer have an effect.
    facts.transfer = t;
    facts.answerPresent = true;
    facts.serviceAnswer = true;
    EXPECT_EQ(checks::classify(facts).cause, FailureCause::RefusedByService);
    // A 5xx is the server's fault even when it carries JSON.
    facts.transfer.httpStatus = 503;
    // serviceAnswer is still true from the step before, so this shows that the status is weighed
    // before the body.
    EXPECT_EQ(checks::classify(facts).cause, FailureCause::ServerError);
    // A body that is not UTF-8 text is not the print service's.
    facts.transfer.httpStatus = 200;
    facts.serviceAnswer = false;
    facts.answerPresent = false;
    EXPECT_EQ(checks::classify(facts).cause, FailureCause::NotPrintService);
    // A 404 without a proxy is another server, with a proxy too (only 401, 403 and 407 are
    // the proxy's own).
    facts.answerPresent = true;
    facts.transfer.httpStatus = 404;
    EXPECT_EQ(checks::classify(facts).cause, FailureCause::NotPrintService);
    // Only viaProxy changes between these two checks, and the result must stay the same.
    facts.transfer.viaProxy = true;
    EXPECT_EQ(checks::classify(facts).cause, FailureCause::NotPrintService);
    // A time-out before any connection, through a proxy, is the proxy's.
    HttpClient::TransferInfo timedOut;
    // 28 is libcurl's code for an operation that timed out. The two checks differ only in
    // viaProxy, which moves the blame from the proxy to the server.
    timedOut.result = 28;
    timedOut.viaProxy = true;
    EXPECT_EQ(checks::classifyTransfer(timedOut).cause, FailureCause::ProxyUnreachable);
    timedOut.viaProxy = false;
    EXPECT_EQ(checks::classifyTransfer(timedOut).cause, FailureCause::ServerUnreachable);
    // A certificate not valid yet is told with the expired ones.
    HttpClient::TransferInfo early;
    early.result = 60;
    early.secure = true;
    // In OpenSSL's numbering 9 is a certificate not yet valid and 10 an expired one. libcurl
    // reports 60 for both, so the verification result is what tells them from an untrusted
    // certificate.
    early.sslVerifyResult = 9;
    EXPECT_EQ(checks::classifyTransfer(early).cause, FailureCause::TlsExpired);
}

TEST(FailureCauseRules, EveryCauseHasItsTextsAndOnlyTheWayIsOnTheWay) {
    // Walks the enum by value, so it relies on NoNetworkAddress being the first cause and
    // RefusedByService the last. A cause added outside these two would not be checked here, and a
    // gap in the values would be taken for a cause.
    for (int i = static_cast<int>(FailureCause::NoNetworkAddress);
         i <= static_cast<int>(FailureCause::RefusedByService); ++i) {
        const auto cause = static_cast<FailureCause>(i);
        EXPECT_STRNE(checks::causeName(cause), "none") << i;
        EXPECT_THAT(checks::causeKey(cause), ::testing::StartsWith("Cause")) << i;
        EXPECT_STRNE(checks::causeHint(cause), "") << i;
        // The two ends of the range are the exceptions: with no network address the request has
        // not set out, and with a refusal it has already arrived and been answered.
        EXPECT_EQ(checks::isOnTheWay(cause), cause != FailureCause::NoNetworkAddress &&
                                                 cause != FailureCause::RefusedByService)
            << i;
    }
    // None lies outside the loop's range and needs its own check.
    EXPECT_FALSE(checks::isOnTheWay(FailureCause::None));
}

// ---- the answer's size ---------------------------------------------------------------------

class AnswerLimitTest : public CoreTest {
  protected:
    // Unlike FailureCauseTest, this installs no CA bundle, so a test added here that expects HTTPS
    // to succeed has to install one first.
    void SetUp() override {
        CoreTest::SetUp();
        writeDefaults(plistWithBody("<dict/>"));
    }
};

// Pins the limit as inclusive: a body of exactly kMaximumAnswerSize bytes arrives whole, and one
// byte more is refused. GET and POST are each used once, on the same client.
TEST_F(AnswerLimitTest, AnAnswerAtTheLimitPassesOneByteMoreEndsTheTransfer) {
    PrintServiceDouble service;
    const std::string atLimit(HttpClient::kMaximumAnswerSize, 'x');
    service.setAnswer("/at", {200, atLimit, "text/plain"});
    service.setAnswer("/over", {200, atLimit + "x", "text/plain"});
    HttpClient client;
    HttpClient::Response answer;
    EXPECT_EQ(client.GetPart(service.url("/at"), answer), 0);
    // value_or turns a missing body into an empty one, so a failed transfer shows up as a wrong
    // size and not as an exception.
    EXPECT_EQ(answer.value_or("").size(), HttpClient::kMaximumAnswerSize);
    EXPECT_FALSE(client.lastTransfer().answerTooLarge);

    // Starts after the first transfer, so the error line looked for below belongs to the refused
    // answer.
    StderrCapture log;
    // The double declares the length: libcurl refuses it before the body (63).
    EXPECT_EQ(client.PostPart(service.url("/over"), "a=b", answer, false), 63);
    // answer still held the full body of the first request. It must now be present but empty, so a
    // caller can mistake neither the old body nor a part of the new one for an answer.
    EXPECT_EQ(answer, std::optional<std::string>(""));
    EXPECT_TRUE(client.lastTransfer().answerTooLarge);
    EXPECT_THAT(log.text(), HasSubstr("ERROR: the server's answer is too large"));
}

TEST_F(AnswerLimitTest, AnUndeclaredLengthIsStoppedByTheBodyCallback) {
    // A chunked answer declares no length, so nothing can be refused from the headers and the
    // limit has to take effect while the body is arriving.
    HostilePeer peer(HostilePeer::Kind::HugeChunked);
    HttpClient client;
    HttpClient::Response answer;
    // libcurl 8.4 and later count the body against CURLOPT_MAXFILESIZE themselves and stop first
    // (63, Debian 13); before, the body callback stops it (23, Debian 12). Either way the answer
    // is refused as too large, and only a bounded part of it was read.
    const bool curlCountsTheBody = curl_version_info(CURLVERSION_NOW)->version_num >= 0x080400;
    EXPECT_EQ(client.GetPart("http://" + peer.address() + "/", answer),
              curlCountsTheBody ? CURLE_FILESIZE_EXCEEDED : CURLE_WRITE_ERROR);
    EXPECT_EQ(answer, std::optional<std::string>(""));
    EXPECT_TRUE(client.lastTransfer().answerTooLarge);
    EXPECT_LT(peer.bytesSent(), 32u * 1024 * 1024);
}

// Sends an answer that is small enough to be accepted but cannot be parsed, and checks that the
// log neither repeats the error nor carries the body.
TEST_F(AnswerLimitTest, AParseErrorIsLoggedOnceAndShort) {
    PrintServiceDouble service;
    // An unterminated string of almost the whole limit, with control characters in it.
    std::string body = "{\"code\": \"";
    // 900 * 1024 is 921600 bytes, below the limit of 1048576, so the answer gets past the size
    // check and reaches the parser. The tail adds an escape sequence that would recolour a
    // terminal if it were logged as it is.
    body += std::string(900 * 1024, 'a') + "\x01\x1b[31m";
    service.setAnswer("/Share/UserLogin", {200, body, "application/json"});
    StderrCapture log;
    // Goes through the real sign-in call and not through HttpClient, because the parsing and its
    // log line belong to that path. The UID plays no part, as the answer for this address is fixed
    // above.
    const auto result =
        printservice::userLogin(false, "127.0.0.1", std::to_string(service.port()), kKnownUID, {});
    EXPECT_FALSE(result.succeeded);
    const std::string text = log.text();
    // Counts the lines by their marker "dic->". Each search starts one character after the last
    // hit, so the loop moves on and ends at npos.
    std::size_t parseLines = 0;
    for (std::size_t at = text.find("dic->"); at != std::string::npos;
         at = text.find("dic->", at + 1)) {
        ++parseLines;
    }
    EXPECT_EQ(parseLines, 1u) << "the answer is parsed once";
    EXPECT_LT(text.size(), 2000u) << "no log line carries the answer";
    // The escape character must not appear even in the short excerpt of the answer that may be
    // logged.
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

// Covers the helper for outside text in log lines: short text passes unchanged, each control
// character, DEL included, becomes one question mark, and longer text is cut.
TEST(LogExcerpt, CutsAtACharacterAndHidesControlCharacters) {
    EXPECT_EQ(logExcerpt("plain"), "plain");
    EXPECT_EQ(logExcerpt("a\nb\tc\x7f"), "a?b?c?");
    // The limit counts the bytes kept, not the dots: of six bytes three remain and "..." is added,
    // so the result is longer than the limit.
    EXPECT_EQ(logExcerpt("abcdef", 3), "abc...");
    // "ü" is two bytes: a cut inside it backs off to before it.
    EXPECT_EQ(logExcerpt("ab\xc3\xbc", 3), "ab...");
}

}  // namespace
}  // namespace velquin
