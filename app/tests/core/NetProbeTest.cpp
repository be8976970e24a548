// The diagnosis's looks at the way to a server, with real sockets and libcurl: the bare TCP
// connection, and HttpClient's probes (TLS handshake, proxy tunnel, a request forwarded by the
// proxy) against the print-service double, a real tinyproxy and misbehaving peers. The probes
// must take the same proxy, CA store, limits and gate as the app's requests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include "CoreTestSupport.h"
#include "HostilePeer.h"
#include "HttpClient.h"
#include "PrintServiceDouble.h"
#include "ScopedEnvironment.h"
#include "TcpProbe.h"
#include "TinyProxy.h"

namespace velquin {
namespace {

using doubles::HostilePeer;
using doubles::PrintServiceDouble;
using doubles::TinyProxy;
using ::testing::HasSubstr;
using testsupport::CoreTest;
using testsupport::freeLoopbackPort;
using testsupport::ScopedEnvironment;
using testsupport::SilentPort;
using Kind = HttpClient::ProbeKind;

// libcurl's result codes by name, as the probes hand them on in their result member.
constexpr int kCouldNotConnect = 7;
constexpr int kTimedOut = 28;
constexpr int kPeerNotTrusted = 60;
constexpr int kFileSizeExceeded = 63;
constexpr int kAborted = 42;

// Fixture with empty default settings. Its two helpers wrap HttpClient::Probe for a direct
// connection and for one through a proxy; the client is passed in because some tests need one that
// is stopped or keeps running while the CA bundle changes.
class NetProbeTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        writeDefaults(testsupport::plistWithBody("<dict/>"));
    }
    // The flag "0" turns the proxy off, so the address and credentials stay empty. Passing false
    // for verifyPeer lets the handshake finish with a certificate that would otherwise be refused.
    static HttpClient::ProbeResult direct(HttpClient& client, Kind kind, const std::string& url,
                                          bool verifyPeer = true) {
        return client.Probe(kind, url, "0", "", "", verifyPeer);
    }
    // The default credentials serve the case where nobody listens at the proxy's address and they
    // are never checked.
    static HttpClient::ProbeResult via(HttpClient& client, Kind kind, const std::string& url,
                                       const std::string& proxy,
                                       const std::string& credentials = "user:word") {
        return client.Probe(kind, url, "1", proxy, credentials);
    }
};

// tcpConnect returns nullopt on success and otherwise a text for the user. It takes only a
// complete IPv4 address: a host name is turned down, even "localhost", and not looked up.
TEST_F(NetProbeTest, TcpConnectTellsWhatWentWrong) {
    PrintServiceDouble listening;
    const SilentPort silent;
    struct Case {
        const char* name;
        std::string address, port;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"listening", "127.0.0.1", std::to_string(listening.port()), std::nullopt},
        {"nobody listens", "127.0.0.1", std::to_string(freeLoopbackPort()), "Connection refused"},
        {"no answer", "127.0.0.1", std::to_string(silent.port()), "no answer within 1 s"},
        {"three octets", "127.0.0", "80", "not an IPv4 address"},
        {"a host name", "localhost", "80", "not an IPv4 address"},
    };
    for (const Case& c : cases) {
        // The limit is given in milliseconds; 1000 appears as "1 s" in the text for the silent
        // port.
        EXPECT_EQ(net::tcpConnect(c.address, c.port, 1000), c.error) << c.name;
    }
}

// One server is probed three times: with its own authority installed, with another one, and with
// the other one but without verification. The last look is how the diagnosis can name a
// certificate that it has just refused.
TEST_F(NetProbeTest, HandshakeNamesTheCertificateAndSendsNothing) {
    PrintServiceDouble secure(PrintServiceDouble::Options::https());
    installCABundle("ca.pem");
    HttpClient client;
    const auto trusted = direct(client, Kind::Handshake, secure.url("/"));
    EXPECT_EQ(trusted.result, 0) << trusted.error;
    EXPECT_TRUE(trusted.error.empty());
    EXPECT_TRUE(trusted.transfer.tlsEstablished);
    for (const char* part : {"subject ", "; issuer ", "; expires "}) {
        EXPECT_THAT(trusted.certificate, HasSubstr(part));
    }

    // Another authority's bundle: refused, and an unverified look still names the certificate.
    installCABundle("other-ca.pem");
    const auto refused = direct(client, Kind::Handshake, secure.url("/"));
    EXPECT_EQ(refused.result, kPeerNotTrusted);
    // Besides the general code 60, the transfer keeps the reason why verification failed.
    EXPECT_NE(refused.transfer.sslVerifyResult, 0);
    EXPECT_FALSE(refused.error.empty());
    const auto look = direct(client, Kind::Handshake, secure.url("/"), false);
    EXPECT_EQ(look.result, 0) << look.error;
    // The description must not depend on whether the certificate was verified.
    EXPECT_EQ(look.certificate, trusted.certificate);
    EXPECT_TRUE(secure.requests().empty()) << "a handshake probe sends no request";
}

// The peer accepts the TCP connection and then says nothing, so the connect limit has to cover the
// TLS handshake as well. The two flags tell how far it got: connected, but without TLS. Ending
// within 6 seconds shows that it did not wait for the ten-second limit on whole transfers.
TEST_F(NetProbeTest, HandshakeEndsAtTheConnectLimit) {
    HostilePeer silent(HostilePeer::Kind::Silent);
    HttpClient client;
    const auto start = std::chrono::steady_clock::now();
    const auto probe = direct(client, Kind::Handshake, "https://" + silent.address() + "/");
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(probe.result, kTimedOut) << probe.error;
    EXPECT_TRUE(probe.transfer.connected);
    EXPECT_FALSE(probe.transfer.tlsEstablished);
    EXPECT_LT(seconds, 6.0);
}

// The variables point to a peer that counts its connections. That count is checked at the very
// end, so it covers both the direct probe and the one through the app's proxy.
TEST_F(NetProbeTest, TheEnvironmentsProxyNeverApplies) {
    HostilePeer forbidding(HostilePeer::Kind::ProxyForbidden);
    const std::string hostile = "http://" + forbidding.address();
    const ScopedEnvironment httpsProxy("https_proxy", hostile);
    const ScopedEnvironment httpsProxyUpper("HTTPS_PROXY", hostile);
    const ScopedEnvironment httpProxy("http_proxy", hostile);
    const ScopedEnvironment allProxy("ALL_PROXY", hostile);
    PrintServiceDouble secure(PrintServiceDouble::Options::https());
    installCABundle("ca.pem");
    HttpClient client;
    const auto handshake = direct(client, Kind::Handshake, secure.url("/"));
    EXPECT_EQ(handshake.result, 0) << handshake.error;
    EXPECT_FALSE(handshake.transfer.viaProxy);

    // With the app's proxy on, the environment's no_proxy does not take the server around it.
    TinyProxy proxy;
    const ScopedEnvironment noProxy("no_proxy", "127.0.0.1,localhost");
    const auto tunnelled = via(client, Kind::Handshake, secure.url("/"), proxy.address(),
                               proxy.user() + ":" + proxy.password());
    EXPECT_EQ(tunnelled.result, 0) << tunnelled.error;
    EXPECT_TRUE(tunnelled.transfer.viaProxy);
    EXPECT_EQ(tunnelled.transfer.connectCode, 200);
    EXPECT_THAT(proxy.log(), HasSubstr("CONNECT " + secure.hostAndPort()));
    EXPECT_EQ(forbidding.connections(), 0);
}

// A tunnel probe reports the proxy's answer to CONNECT in connectCode; a forward probe sends an
// ordinary request through the proxy and reports its status in httpStatus. In the forward rows
// connectCode stays 0, because no CONNECT is made. The 404 comes from the print service behind the
// proxy, while 403 and 407 are the proxy's own.
TEST_F(NetProbeTest, TheProxysAnswersToTunnelAndForward) {
    PrintServiceDouble service;
    TinyProxy tinyproxy;
    HostilePeer forbidding(HostilePeer::Kind::ProxyForbidden);
    HostilePeer authenticating(HostilePeer::Kind::ProxyAuthRequired);
    const std::string right = tinyproxy.user() + ":" + tinyproxy.password();
    const std::string target = service.url("/");
    struct Case {
        const char* name;
        Kind kind;
        std::string proxy, credentials;
        long connectCode, httpStatus;
    };
    const Case cases[] = {
        {"tunnel opened", Kind::Tunnel, tinyproxy.address(), right, 200, 0},
        {"tunnel forbidden", Kind::Tunnel, forbidding.address(), right, 403, 0},
        {"tunnel needs credentials", Kind::Tunnel, authenticating.address(), right, 407, 0},
        {"forwarded", Kind::Forward, tinyproxy.address(), right, 0, 404},
        {"forward forbidden", Kind::Forward, forbidding.address(), right, 0, 403},
        {"forward needs credentials", Kind::Forward, authenticating.address(), right, 0, 407},
    };
    for (const Case& c : cases) {
        HttpClient client;
        const auto probe = via(client, c.kind, target, c.proxy, c.credentials);
        EXPECT_TRUE(probe.transfer.viaProxy) << c.name;
        EXPECT_EQ(probe.transfer.connectCode, c.connectCode) << c.name << ": " << probe.error;
        // A 0 in the table means that the status is not checked for that row.
        if (c.httpStatus != 0) {
            EXPECT_EQ(probe.transfer.httpStatus, c.httpStatus) << c.name << ": " << probe.error;
        }
        // The client keeps the details of its last transfer, and they must agree with what the
        // probe returned.
        EXPECT_EQ(client.lastTransfer().connectCode, c.connectCode) << c.name;
    }
    // Only the forwarded request reached the server; a tunnel carries nothing.
    EXPECT_EQ(service.requests().size(), 1u);

    HttpClient client;
    const auto dead =
        via(client, Kind::Tunnel, target, "127.0.0.1:" + std::to_string(freeLoopbackPort()));
    EXPECT_EQ(dead.result, kCouldNotConnect);
    EXPECT_FALSE(dead.error.empty());
}

// A peer that announces its length can be refused from the header, which always gives code 63. A
// chunked answer has no length and is cut off while it is being read, so its code is left open and
// only the answerTooLarge flag is relied on.
TEST_F(NetProbeTest, AForwardedAnswerIsBounded) {
    struct Case {
        HostilePeer::Kind kind;
        std::optional<int> result;  // the result when it is always the same
    };
    for (const Case c : {Case{HostilePeer::Kind::HugeWithLength, kFileSizeExceeded},
                         Case{HostilePeer::Kind::HugeChunked, std::nullopt}}) {
        HostilePeer huge(c.kind);
        HttpClient client;
        const auto probe = direct(client, Kind::Forward, "http://" + huge.address() + "/");
        EXPECT_NE(probe.result, 0) << HostilePeer::name(c.kind);
        if (c.result) {
            EXPECT_EQ(probe.result, *c.result) << HostilePeer::name(c.kind);
        }
        EXPECT_TRUE(probe.transfer.answerTooLarge) << HostilePeer::name(c.kind);
        // The peer may have sent more than the client read, since data waits in socket buffers; a
        // quarter of the full size leaves room for that and still shows that the transfer was cut
        // short.
        EXPECT_LT(huge.bytesSent(), HostilePeer::kHugeSize / 4) << HostilePeer::name(c.kind);
    }
}

// A stop token ends the transfers of one client, the gate those of all clients. Both give the
// aborted code with started set to true, so started does not mean that anything reached the
// server.
TEST_F(NetProbeTest, AStoppedClientOrAClosedGateSendsNothing) {
    PrintServiceDouble secure(PrintServiceDouble::Options::https());
    installCABundle("ca.pem");
    std::stop_source stop;
    // The stop is requested before the client exists, so the probe meets it from the beginning.
    stop.request_stop();
    HttpClient stopped(stop.get_token());
    const auto probe = direct(stopped, Kind::Handshake, secure.url("/"));
    EXPECT_EQ(probe.result, kAborted);
    EXPECT_TRUE(probe.started);

    HttpClient::closeTransfers();
    HttpClient client;
    const auto closed = direct(client, Kind::Handshake, secure.url("/"));
    // Reopened right after the probe, because the gate is shared by the whole process and later
    // tests would otherwise be aborted too.
    HttpClient::openTransfers();
    EXPECT_EQ(closed.result, kAborted);
    EXPECT_TRUE(closed.started);
    EXPECT_FALSE(closed.error.empty());
    // A transfer turned away at the gate must not stay in the count of running ones.
    EXPECT_EQ(HttpClient::runningTransfers(), 0);
}

TEST_F(NetProbeTest, TheTrustStoreIsTheShippedBundleElseTheSystems) {
    const HttpClient::TrustStore system = HttpClient::trustedAuthorities();
    EXPECT_FALSE(system.shipped);
    const std::string systemBundle = "/etc/ssl/certs/ca-certificates.crt";
    // Whether the system has this bundle depends on the machine, so the expected value is worked
    // out here; without the file the path is nullopt.
    EXPECT_EQ(system.path, std::filesystem::is_regular_file(systemBundle)
                               ? std::optional<std::string>(systemBundle)
                               : std::nullopt);
    // Once cacert.pem is in the resources it wins over the system's bundle, and the next call
    // already sees it.
    installCABundle("ca.pem");
    const HttpClient::TrustStore shipped = HttpClient::trustedAuthorities();
    EXPECT_TRUE(shipped.shipped);
    EXPECT_EQ(shipped.path, folders_.resources() + "/cacert.pem");
}

}  // namespace
}  // namespace velquin
