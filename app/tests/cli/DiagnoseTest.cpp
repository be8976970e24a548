// `velquin --diagnose --json` run as a process against the print-service double (HTTP, HTTPS
// with a trusted and an untrusted CA, stopped), a real tinyproxy with right and wrong
// credentials and a private cupsd with and without the queue: each check's outcome as it should
// be, the JSON valid against its schema, and no secret anywhere in the report.
#include "CliTestSupport.h"
#include "Diagnosis.h"
#include "SettingsTable.h"
#include "HostilePeer.h"
#include "InstallTestSupport.h"
#include "LoopbackPort.h"
#include "PrintServiceDouble.h"
#include "SettingsFile.h"
#include "TinyProxy.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <memory>
#include <ostream>
#include <optional>

namespace velquin::clitest {
namespace {

using doubles::HostilePeer;
using doubles::PrintServiceDouble;
using doubles::TinyProxy;

// The one print user ID the double is told to accept. The report tests also search the output for
// it, and it is long enough that no port number, which ends at 65535, can contain it by chance.
const char* const kUID = "987654";
const char* const kProxyPassword = "Very-S3cret-Word";

using Outcomes = std::map<std::string, std::string>;

// Fixture for the runs of the real command: a test stores settings, calls diagnose() and compares
// outcomes by check name. The double in double_ speaks plain HTTP and knows kUID, so a test that
// needs TLS makes a second double and registers the ID there itself.
class Diagnose : public CliWorld {
  public:
    void SetUp() override {
        CliWorld::SetUp();
        // The double accepts this ID and refuses another: the sign-in passes only while the stored
        // UID and this list agree. The UnknownPrintUserID case makes them differ on purpose.
        double_.setKnownPrintUIDs({kUID});
        // No scheduler unless a test starts one, and an empty ServerBin.
        fs::create_directories(folder_.path() / "serverbin" / "filter");
        // CUPS_SERVER points at a port where nothing listens, so a scheduler that happens to run
        // on the machine cannot change the results. The empty filter directory is why kNoScheduler
        // expects the filter check to fail and not to be skipped.
        environment_ = {"CUPS_SERVER=127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort()),
                        "CUPS_SERVERBIN=" + (folder_.path() / "serverbin").string()};
    }

    // Stores settings that lead straight to this double, with the scheme and port read from the
    // double itself. The entries in `more` follow the basic ones, so a key can occur twice:
    // throughProxy() adds UseProxy=1 after the UseProxy=0 here, and the proxy tests rely on the
    // later value being the one that counts.
    void storeServer(const PrintServiceDouble& service,
                     std::vector<std::pair<std::string, std::string>> more = {}) const {
        std::vector<std::pair<std::string, std::string>> entries = {
            {"PrinterDescription", "Office 3"},
            {"ServerName", "127.0.0.1"},
            {"UseHttps", service.scheme() == "https" ? "1" : "0"},
            {"ServerPort", std::to_string(service.port())},
            {"UseProxy", "0"},
            {"UID", kUID}};
        entries.insert(entries.end(), more.begin(), more.end());
        storeSettings(entries);
    }

    // The stored settings that send the requests through `proxy` on the loopback address, as its
    // user with this password.
    static std::vector<std::pair<std::string, std::string>> throughProxy(
        const TinyProxy& proxy, const std::string& password) {
        return {{"UseProxy", "1"},          {"ProxyIP1", "127"},
                {"ProxyIP2", "0"},          {"ProxyIP3", "0"},
                {"ProxyIP4", "1"},          {"ProxyPort", std::to_string(proxy.port())},
                {"UserName", proxy.user()}, {"Password", password}};
    }

    // One run of the command, both raw and indexed. `checks` keeps the whole JSON array for tests
    // that read sentences and facts; the three maps are filled together under the same names, so a
    // name found in one is present in the others.
    struct Report {
        platform::ProcessOutcome process;
        nlohmann::json checks;
        // name -> outcome, name -> detail, name -> hint.
        Outcomes outcomes, details, hints;
    };

    // Runs the command with environment_ as it stands at the time of the call, so startScheduler()
    // has to come first where a scheduler is wanted. It expects nothing itself: a failed check
    // gives a non-zero exit status, and that is a normal result here.
    Report diagnose() const {
        Report report;
        report.process = run({"--diagnose", "--json"}, std::nullopt, environment_);
        // The last argument turns exceptions off: output that is not JSON gives a discarded value,
        // which is not an object. `checks` then stays null and expectOutcomes() reports the raw
        // output, where an exception would hide it.
        const auto document = nlohmann::json::parse(report.process.standardOutput, nullptr, false);
        if (document.is_object() && document.contains("checks")) {
            report.checks = document["checks"];
        }
        if (report.checks.is_array()) {
            for (const auto& check : report.checks) {
                // A missing member becomes an empty string, which matches none of the expected
                // outcomes, so an incomplete check shows up as a mismatch under its name.
                report.outcomes[check.value("name", "")] = check.value("outcome", "");
                report.details[check.value("name", "")] = check.value("detail", "");
                report.hints[check.value("name", "")] = check.value("hint", "");
            }
        }
        return report;
    }

    // Starts the private scheduler with the build's filter and test backend.
    void startScheduler() {
        const fs::path state = folder_.path() / "cupsd";
        scheduler_.emplace(state);
        // A fatal assertion leaves only this function, not the test that called it. After a failed
        // start environment_ still holds the values from SetUp(), and the checks that follow
        // report a missing scheduler.
        ASSERT_TRUE(scheduler_->started()) << scheduler_->startError();
        server_ = scheduler_->server();
        // Both variables are replaced together: the first leads the command to this scheduler, the
        // second to the bin folder under its state, where the filter check finds what the empty
        // folder from SetUp() lacks.
        environment_ = {"CUPS_SERVER=" + server_, "CUPS_SERVERBIN=" + (state / "bin").string()};
    }

    PrintServiceDouble double_;
    std::vector<std::string> environment_;
    // Empty until startScheduler(). Being a member of the derived fixture, it is destroyed before
    // the inherited folder_ that holds its state.
    std::optional<testsupport::PrivateScheduler> scheduler_;
    // The address of the private scheduler, empty until it has started. The CUPS commands in the
    // tests take it after -h, so that they act on this scheduler and not on the machine's own.
    std::string server_;
};

// Expects these outcomes (other checks are not looked at).
void expectOutcomes(const Diagnose::Report& report, const Outcomes& expected) {
    // Without an array there is nothing to compare, so both output streams are shown instead. The
    // assertion ends only this helper, and the calling test goes on with its next statement.
    ASSERT_TRUE(report.checks.is_array())
        << report.process.standardOutput << report.process.standardError;
    for (const auto& [name, outcome] : expected) {
        const auto found = report.outcomes.find(name);
        // Checked before the comparison because a check that is absent from the report is a
        // different failure from one with the wrong outcome. It also guarantees that
        // details.at(name) below has an entry.
        ASSERT_NE(found, report.outcomes.end()) << name;
        EXPECT_EQ(found->second, outcome) << name << ": " << report.details.at(name) << "\n"
                                          << report.process.standardOutput;
    }
}

// What the environment of SetUp() leads to. The scheduler and the filter are looked for and not
// found, so they fail; the queue, its PPD, its last job and its supplies cannot be asked for
// without a scheduler, so they are skipped.
const Outcomes kNoScheduler = {{"scheduler", "fail"}, {"queue", "skip"},    {"filter", "fail"},
                               {"ppd", "skip"},       {"last-job", "skip"}, {"supplies", "skip"}};

// Takes the first map by value, so a shared constant such as kNoScheduler stays unchanged. A name
// that is in both maps gets the outcome from `more`.
Outcomes with(Outcomes outcomes, const Outcomes& more) {
    for (const auto& [name, outcome] : more) {
        outcomes[name] = outcome;
    }
    return outcomes;
}

TEST_F(Diagnose, EveryStepToTheServiceOverHttp) {
    storeServer(double_);
    const Report report = diagnose();
    EXPECT_EQ(report.process.exitStatus, 1) << "the scheduler's checks fail";
    expectOutcomes(report, with(kNoScheduler, {{"settings", "pass"},
                                               {"network-address", "pass"},
                                               {"server-address", "pass"},
                                               {"tcp-connect", "pass"},
                                               {"tls-handshake", "skip"},
                                               {"proxy", "skip"},
                                               {"sign-in-cloud", "pass"},
                                               {"sign-in-distributed", "pass"},
                                               {"local-server", "skip"}}));
    // Two sign-in checks pass, yet the double has seen this path just once. A second request to it
    // would fail here even with every outcome right.
    EXPECT_EQ(double_.requestsTo("/Share/UserLogin").size(), 1u);
}

TEST_F(Diagnose, AStoppedServer) {
    // Nothing listens on a port that was only found to be free, so the connection is refused at
    // once. That is the refusal the detail has to quote, as opposed to a timeout.
    const int port = testsupport::freeLoopbackPort();
    storeSettings({{"ServerName", "127.0.0.1"},
                   {"ServerPort", std::to_string(port)},
                   {"UseHttps", "0"},
                   {"UseProxy", "0"},
                   {"UID", kUID}});
    const Report report = diagnose();
    // The sign-in is still tried and fails by itself, while the distributed sign-in, which comes
    // after it, is skipped. The TLS check is skipped because UseHttps is 0.
    expectOutcomes(report, {{"tcp-connect", "fail"},
                            {"tls-handshake", "skip"},
                            {"sign-in-cloud", "fail"},
                            {"sign-in-distributed", "skip"}});
    EXPECT_NE(report.details.at("tcp-connect").find("Connection refused"), std::string::npos);
}

TEST_F(Diagnose, TheCertificateTrustedOrNot) {
    // The double's own https options give it a certificate that verifies against ca.pem. Being a
    // new double, it needs kUID registered again, or the sign-in would fail for a reason that has
    // nothing to do with TLS.
    PrintServiceDouble secure(PrintServiceDouble::Options::https());
    secure.setKnownPrintUIDs({kUID});
    storeServer(secure);

    trustCA("ca.pem");
    Report report = diagnose();
    expectOutcomes(report,
                   {{"tcp-connect", "pass"}, {"tls-handshake", "pass"}, {"sign-in-cloud", "pass"}});
    for (const char* part : {"subject", "issuer", "expires"}) {
        EXPECT_NE(report.details.at("tls-handshake").find(part), std::string::npos) << part;
    }

    // Server, port and settings stay as they were and only the trusted CA changes, so the
    // different outcome can come from nothing else. The TCP check must still pass: the network is
    // fine, and the report has to put the fault at the handshake.
    trustCA("other-ca.pem");
    report = diagnose();
    expectOutcomes(report, {{"tcp-connect", "pass"},
                            {"tls-handshake", "fail"},
                            {"sign-in-cloud", "fail"},
                            {"sign-in-distributed", "skip"}});
    const std::string& detail = report.details.at("tls-handshake");
    EXPECT_NE(detail.find("certificate"), std::string::npos) << detail;
    // A refused certificate must be described too, so that the reader can tell which one the
    // server presented.
    EXPECT_NE(detail.find("the server shows subject"), std::string::npos) << detail;
}

TEST_F(Diagnose, TheProxyWithRightAndWrongCredentials) {
    TinyProxy proxy("helpdesk", kProxyPassword);
    // Stores the complete settings again for each password, so the second run differs from the
    // first in the password alone.
    const auto viaProxy = [&](const std::string& password) {
        storeServer(double_, throughProxy(proxy, password));
    };
    viaProxy(kProxyPassword);
    Report report = diagnose();
    // With a proxy in use the direct TCP check is skipped, because the command's connection goes
    // to the proxy. The proxy check stands in for it, and the sign-ins pass through the same
    // proxy.
    expectOutcomes(report, {{"tcp-connect", "skip"},
                            {"proxy", "pass"},
                            {"sign-in-cloud", "pass"},
                            {"sign-in-distributed", "pass"}});

    viaProxy("wrong-word");
    report = diagnose();
    expectOutcomes(report, {{"proxy", "fail"}, {"sign-in-cloud", "fail"}});
    EXPECT_NE(report.details.at("proxy").find("The proxy asks for credentials"), std::string::npos)
        << report.details.at("proxy");
    // The whole hint is compared here, unlike the cases of DiagnoseHostile, which look for a part
    // of it.
    EXPECT_EQ(report.hints.at("proxy"), "Check the proxy user name and password.");
}

// ---- hostile peers: each failing check names the cause and its hint follows it ------------

class DiagnoseHostile;

// One row of the table below: how to set the scene, the outcomes it leads to, and the one check
// whose wording is read. That check has to be among `outcomes`, as it is in each row, so that a
// missing entry is first reported by name.
struct HostileCase {
    const char* name;
    // Starts the peers and stores the settings that lead to them.
    std::function<void(DiagnoseHostile&)> setUp;
    Outcomes outcomes;
    const char* check;   // the check whose detail and hint are read
    const char* detail;  // part of its detail
    const char* hint;    // part of its hint
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name when
// a test fails. Without it the parameter would be shown as a dump of its bytes.
void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

// Adds peers that misbehave to the Diagnose fixture. A case's setUp calls one of the helpers,
// which starts the peer, keeps it in a member and stores the settings that lead to it; the test
// body then runs the command.
class DiagnoseHostile : public Diagnose, public ::testing::WithParamInterface<HostileCase> {
  public:
    // Works from bare port numbers, because a HostilePeer is not a PrintServiceDouble and cannot
    // be given to storeServer(). The presence of proxyPort, not its value, decides whether a proxy
    // is used; its credentials are then stored as well.
    void storeAt(int port, bool https, std::optional<int> proxyPort = std::nullopt) const {
        std::vector<std::pair<std::string, std::string>> entries = {
            {"ServerName", "127.0.0.1"},
            {"ServerPort", std::to_string(port)},
            {"UseHttps", https ? "1" : "0"},
            {"UseProxy", proxyPort ? "1" : "0"},
            {"UID", kUID}};
        if (proxyPort) {
            entries.insert(entries.end(), {{"ProxyIP1", "127"},
                                           {"ProxyIP2", "0"},
                                           {"ProxyIP3", "0"},
                                           {"ProxyIP4", "1"},
                                           {"ProxyPort", std::to_string(*proxyPort)},
                                           {"UserName", "helpdesk"},
                                           {"Password", kProxyPassword}});
        }
        storeSettings(entries);
    }
    void hostileServer(HostilePeer::Kind kind, bool https) {
        peer_ = std::make_unique<HostilePeer>(kind);
        storeAt(peer_->port(), https);
    }
    // Starts an HTTPS double with the named certificate and key. ca.pem is trusted each time, so
    // an expired certificate or one for another host is refused for that property and not for an
    // unknown issuer; the self-signed one is refused although ca.pem is trusted.
    void tlsServer(const std::string& certificate) {
        auto options = PrintServiceDouble::Options::https();
        options.certificateFile = doubles::certificateDirectory() + "/" + certificate + ".pem";
        options.keyFile = doubles::certificateDirectory() + "/" + certificate + ".key";
        secure_ = std::make_unique<PrintServiceDouble>(options);
        trustCA("ca.pem");
        storeAt(secure_->port(), true);
    }
    // Puts the peer in the proxy's place. With https the client first asks the proxy for a tunnel
    // with CONNECT, and the peer spoils that answer; without it the proxy gets the request itself.
    // This is why the same peer kind has two rows with different details in the table.
    void behindHostileProxy(HostilePeer::Kind kind, bool https) {
        peer_ = std::make_unique<HostilePeer>(kind);
        if (https) {
            secure_ = std::make_unique<PrintServiceDouble>(PrintServiceDouble::Options::https());
            trustCA("ca.pem");
        }
        // secure_ exists only when https is set, so the condition also keeps a null pointer from
        // being used. The server behind the proxy is a working one in both cases, which leaves the
        // proxy as the only cause of the failure.
        storeAt(https ? secure_->port() : double_.port(), https, peer_->port());
    }

    // Members, not locals of the helpers: the command runs after setUp has returned, and the peers
    // must still be listening then.
    std::unique_ptr<HostilePeer> peer_;
    std::unique_ptr<PrintServiceDouble> secure_;
};

// The rows hold only functions and texts, so no peer starts when the table is built; each starts
// when its own test calls setUp. The table comes after the class because the lambdas call members
// of DiagnoseHostile and need its full definition. Details and hints are fragments, so the wording
// around them may change.
const HostileCase kHostileCases[] = {
    {"Proxy403ToConnect",
     [](DiagnoseHostile& t) { t.behindHostileProxy(HostilePeer::Kind::ProxyForbidden, true); },
     {{"proxy", "fail"}, {"sign-in-cloud", "fail"}},
     "proxy",
     "403 to CONNECT",
     "Ask the proxy's administrator"},
    {"Proxy403",
     [](DiagnoseHostile& t) { t.behindHostileProxy(HostilePeer::Kind::ProxyForbidden, false); },
     {{"proxy", "fail"}, {"sign-in-cloud", "fail"}},
     "proxy",
     "The proxy refused the connection to the server.",
     "Ask the proxy's administrator"},
    {"Proxy407ToConnect",
     [](DiagnoseHostile& t) { t.behindHostileProxy(HostilePeer::Kind::ProxyAuthRequired, true); },
     {{"proxy", "fail"}, {"sign-in-cloud", "fail"}},
     "proxy",
     "407 to CONNECT",
     "Check the proxy user name and password."},
    {"Proxy407",
     [](DiagnoseHostile& t) { t.behindHostileProxy(HostilePeer::Kind::ProxyAuthRequired, false); },
     {{"proxy", "fail"}, {"sign-in-cloud", "fail"}},
     "proxy",
     "HTTP 407",
     "Check the proxy user name and password."},
    {"ProxyClosesMidAnswer",
     [](DiagnoseHostile& t) {
         // The tunnel is used here so that the proxy breaks off during its answer to CONNECT,
         // before any byte of the server's could arrive.
         t.behindHostileProxy(HostilePeer::Kind::ProxyClosesMidAnswer, true);
     },
     {{"proxy", "fail"}, {"sign-in-cloud", "fail"}},
     "proxy",
     "the proxy closed the connection",
     "Ask the proxy's administrator"},
    {"ExpiredCertificate",
     [](DiagnoseHostile& t) { t.tlsServer("expired-server"); },
     {{"tls-handshake", "fail"}, {"sign-in-cloud", "fail"}},
     "tls-handshake",
     "has expired",
     "Check this computer's date and time"},
    {"CertificateForAnotherHost",
     [](DiagnoseHostile& t) { t.tlsServer("wronghost-server"); },
     {{"tls-handshake", "fail"}, {"sign-in-cloud", "fail"}},
     "tls-handshake",
     "made out to another host",
     "the certificate must name it"},
    {"SelfSignedCertificate",
     [](DiagnoseHostile& t) { t.tlsServer("selfsigned-server"); },
     {{"tls-handshake", "fail"}, {"sign-in-cloud", "fail"}},
     "tls-handshake",
     "the server shows subject",
     "is not trusted by"},
    {"SilentTlsHandshake",
     [](DiagnoseHostile& t) { t.hostileServer(HostilePeer::Kind::Silent, true); },
     {{"tcp-connect", "pass"}, {"tls-handshake", "fail"}, {"sign-in-cloud", "fail"}},
     "tls-handshake",
     "did not complete the secure handshake",
     "Check that the port serves HTTPS"},
    {"ErrorPage",
     [](DiagnoseHostile& t) { t.hostileServer(HostilePeer::Kind::ServerError, false); },
     {{"tcp-connect", "pass"}, {"sign-in-cloud", "fail"}},
     "sign-in-cloud",
     "seen: HTTP 500",
     "The print service has a fault"},
    {"HugeAnswer",
     [](DiagnoseHostile& t) { t.hostileServer(HostilePeer::Kind::HugeChunked, false); },
     {{"sign-in-cloud", "fail"}},
     "sign-in-cloud",
     "The server's answer is too large.",
     "another kind of server"},
    {"JsonOfTheWrongShape",
     [](DiagnoseHostile& t) { t.hostileServer(HostilePeer::Kind::WrongShape, false); },
     {{"sign-in-cloud", "fail"}},
     "sign-in-cloud",
     "is not the print service",
     "another kind of server answers there"},
    {"UnknownPrintUserID",
     [](DiagnoseHostile& t) {
         // Replaces the list from SetUp(), so kUID, which storeServer() still stores, is now
         // unknown. The server answers properly and refuses the user, which must read differently
         // from an answer by some other kind of server.
         t.double_.setKnownPrintUIDs({"111"});
         t.storeServer(t.double_);
     },
     {{"sign-in-cloud", "fail"}},
     "sign-in-cloud",
     "The print service refused the sign-in.",
     "Check the print user ID"},
};

TEST_P(DiagnoseHostile, TheFailingCheckNamesTheCause) {
    const HostileCase& c = GetParam();
    // Has to come before diagnose(): it starts the peer and writes the settings that the command
    // reads.
    c.setUp(*this);
    const Report report = diagnose();
    expectOutcomes(report, c.outcomes);
    EXPECT_NE(report.details.at(c.check).find(c.detail), std::string::npos)
        << report.details.at(c.check);
    EXPECT_NE(report.hints.at(c.check).find(c.hint), std::string::npos) << report.hints.at(c.check);
    // The row is picked by its name, so renaming it in the table would drop this count without a
    // failure.
    if (std::string(c.name) == "SilentTlsHandshake") {
        // The TCP check, the TLS check and the sign-in: a handshake that timed out is not
        // tried a second time without verification.
        EXPECT_EQ(peer_->connections(), 3);
    }
}

// The row's name becomes the last part of the test's name, so it must be unique and made of
// letters and digits only. SilentTlsHandshake, for example, runs as
// Peers/DiagnoseHostile.TheFailingCheckNamesTheCause/SilentTlsHandshake.
INSTANTIATE_TEST_SUITE_P(Peers, DiagnoseHostile, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Diagnose, NoSecretInTheReport) {
    TinyProxy proxy("helpdesk", kProxyPassword);
    storeServer(double_, throughProxy(proxy, kProxyPassword));
    // The proxy password, the print user ID and the access key are each looked for in both report
    // forms and on both output streams, since an error message could leak what the report itself
    // leaves out.
    const auto json = diagnose().process;
    const auto text = run({"--diagnose"}, std::nullopt, environment_);
    for (const auto* output : {&json, &text}) {
        for (const std::string& out : {output->standardOutput, output->standardError}) {
            EXPECT_EQ(out.find(kProxyPassword), std::string::npos) << out;
            EXPECT_EQ(out.find(kUID), std::string::npos) << out;
            EXPECT_EQ(out.find(VELQUIN_USER_LOGIN_ACCESS_KEY), std::string::npos) << out;
        }
    }
    // Shows that the search meant something: the sign-in through the proxy succeeded, so the
    // secrets were really read and used in the run whose output was searched.
    EXPECT_NE(text.standardOutput.find("PASS  sign-in-cloud"), std::string::npos)
        << text.standardOutput;
}

// The settings check tells why the user's file cannot be used, with the reason the store itself
// gives for each kind of unusable file, never one reason for all.
TEST_F(Diagnose, AnUnusableSettingsFileNamedWithItsReason) {
    // Nothing has been stored yet in this test, so the first run meets a missing file. The cases
    // further down write the file and overwrite it each time.
    Report report = diagnose();
    expectOutcomes(report, {{"settings", "fail"}});
    EXPECT_NE(report.details.at("settings").find("no settings file"), std::string::npos);

    std::string deep;
    // The bound is included, which gives one array more than the limit: with a limit of 3 the
    // levels 0 to 3 would give four. The tags are never closed, so the nesting has to be refused
    // before the text's abrupt end is noticed, or the reason would be that of a damaged file.
    for (std::size_t level = 0; level <= kMaximumSettingsNesting; ++level) {
        deep += "<array>";
    }
    const std::string header =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"too large", header + "<dict><key>ServerName</key><string>" +
                          std::string(kMaximumSettingsFileSize, 'a') +
                          "</string></dict></plist>\n"},
        {"nested too deeply", header + "<dict><key>A</key>" + deep},
        {"empty", ""},
        {"damaged", "not a property list"},
    };
    // Gathers the reason of each case; inserting one that is already there reports false and fails
    // the test, which is how a single reason for all cases would be caught.
    std::set<std::string> reasons;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(userPreferenceFile(), c.content);
        report = diagnose();
        expectOutcomes(report, {{"settings", "fail"}});
        // The raw check is needed because the maps of Report hold only finished text, while the
        // key and the facts of a sentence are in the JSON.
        const auto check = std::find_if(report.checks.begin(), report.checks.end(),
                                        [](const auto& one) { return one["name"] == "settings"; });
        ASSERT_NE(check, report.checks.end());
        const auto& sentence = (*check)["sentences"][0];
        // Fatal, because the facts are read by position next and mean path and reason only under
        // this key.
        ASSERT_EQ(sentence["key"], "DiagnoseSettingsUnreadable") << check->dump();
        EXPECT_EQ(sentence["facts"][0], userPreferenceFile().string());
        const std::string reason = sentence["facts"][1];
        // The bounded reader's own reason where it refuses the file; the property-list reading's
        // where the bytes are within bounds.
        const SettingsFileRead read = readSettingsFile(userPreferenceFile().string());
        // The test reads the same file with the store's own reader and compares the words. Where
        // that reader accepts the bytes there is no problem to compare with, and only the checks
        // that follow apply.
        if (read.problem) {
            EXPECT_EQ(reason, *read.problem);
        }
        EXPECT_NE(report.details.at("settings").find(reason), std::string::npos);
        EXPECT_TRUE(reasons.insert(reason).second) << "the same reason twice: " << reason;
        EXPECT_EQ((*check)["hintSentence"]["key"], "DiagnoseHintSaveAgain");
    }
}

// The string table's texts by key, read from a translation file: the English source or the
// translation.
std::map<std::string, std::string> stringTable(const std::string& language, bool translation) {
    std::ifstream in(VELQUIN_SOURCE_DIR "/app/platform/toolkit/translations/velquin_" + language +
                     ".ts");
    std::stringstream file;
    file << in.rdbuf();
    const std::string text = file.str();
    const std::regex message(
        R"re(<message id="([A-Za-z0-9]+)">\s*<source>([^<]*)</source>\s*<translation>([^<]*)</translation>)re");
    std::map<std::string, std::string> table;
    for (std::sregex_iterator it(text.begin(), text.end(), message), end; it != end; ++it) {
        // Group 1 of the pattern is the message's id, group 2 the English source and group 3 the
        // translation.
        std::string value = (*it)[translation ? 3 : 2].str();
        // The ampersand has to come last. The text "&amp;lt;" stands for the literal "&lt;": it
        // passes the earlier steps unchanged and then becomes "&lt;". With the ampersand first it
        // would be decoded twice and end as "<". Spelling out std::pair in the first element gives
        // the others their type.
        for (const auto& [entity, character] : {std::pair{"&quot;", "\""},
                                                {"&apos;", "'"},
                                                {"&lt;", "<"},
                                                {"&gt;", ">"},
                                                {"&amp;", "&"}}) {
            // The search goes on after the character just put in, so a decoded "&" is not looked
            // at again.
            for (std::size_t at = value.find(entity); at != std::string::npos;
                 at = value.find(entity, at + 1)) {
                value.replace(at, std::string(entity).size(), character);
            }
        }
        table[(*it)[1].str()] = value;
    }
    return table;
}

// Builds from a sentence's key and facts the text the command should print. A key without a text
// gives a marker that names it, so the comparison in the test fails with the key in view and no
// exception ends the test.
std::string rendered(const nlohmann::json& sentence,
                     const std::map<std::string, std::string>& table) {
    const auto text = table.find(sentence["key"].get<std::string>());
    if (text == table.end()) {
        return "(no text for " + sentence["key"].get<std::string>() + ")";
    }
    return cli::fillIn(text->second, sentence["facts"].get<std::vector<std::string>>());
}

// The facts fill a text in one pass: a fact that holds "%2" (a path, a server's message) stays as
// it is, and a "%N" without a fact stays too.
TEST(DiagnosisSentence, FactsFillTheTextOnce) {
    // In the first case, replacing %1 and then %2 over the whole text would give "/tmp/100empty
    // cannot be read: empty", because the path brings a %2 of its own. In the last, the second
    // fact is the text "%1" and must not turn into the address, while %3 has no fact and stays.
    // The third keeps a lone percent sign.
    const struct {
        const char* text;
        std::vector<std::string> facts;
        const char* filled;
    } cases[] = {
        {"%1 cannot be read: %2", {"/tmp/100%2", "empty"}, "/tmp/100%2 cannot be read: empty"},
        {"cupsenable %1; cupsaccept %1.",
         {"Office_3"},
         "cupsenable Office_3; cupsaccept Office_3."},
        {"supplies %1: %2 %", {"black", "40"}, "supplies black: 40 %"},
        {"%1 as user \"%2\": %3", {"127.0.0.1:3128", "%1"}, "127.0.0.1:3128 as user \"%1\": %3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli::fillIn(c.text, c.facts), c.filled) << c.text;
    }
}

// The text report in English and in Chinese: every check's detail and hint is its sentences'
// text in the string table of the language, with the facts as they are and the check names
// unchanged; the JSON's detail and hint are the English ones whatever the language.
TEST_F(Diagnose, TheTextReportInTheUsersLanguage) {
    // The password is stored although no proxy is used, so that the search at the end of each
    // language has a secret to look for.
    storeServer(double_, {{"Password", kProxyPassword}});
    // The JSON under a Chinese locale, to show it stays English.
    std::vector<std::string> chinese = environment_;
    // LC_ALL takes precedence over LANG; both are set so that a value inherited from the machine
    // cannot decide the language.
    chinese.insert(chinese.end(), {"LANG=zh_CN.UTF-8", "LC_ALL=zh_CN.UTF-8"});
    const auto json = run({"--diagnose", "--json"}, std::nullopt, chinese);
    const auto document = nlohmann::json::parse(json.standardOutput, nullptr, false);
    ASSERT_TRUE(document.is_object()) << json.standardOutput << json.standardError;
    const auto english = stringTable("en", false);
    // Rebuilds each detail and hint from the sentences in the JSON and the English source texts.
    // An empty hint must go with a null hintSentence.
    for (const auto& check : document["checks"]) {
        std::string detail;
        for (const auto& sentence : check["sentences"]) {
            detail += (detail.empty() ? "" : english.at("DiagnoseSeparator")) +
                      rendered(sentence, english);
        }
        EXPECT_EQ(check["detail"], detail) << check.dump();
        EXPECT_EQ(check["hint"],
                  check["hintSentence"].is_null() ? "" : rendered(check["hintSentence"], english));
    }

    const struct {
        const char* language;
        const char* locale;
    } languages[] = {{"en", "en_US.UTF-8"}, {"zh_CN", "zh_CN.UTF-8"}};
    // The sentences come from the single JSON run above and the text from a new run per language,
    // so the facts have to be the same from run to run. Only the durations may differ.
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        const auto table = stringTable(language.language, true);
        // Every key of the report has a text of its own in this language.
        for (const std::string& key : cli::reportTextKeys()) {
            EXPECT_EQ(table.count(key), 1u) << key;
        }
        std::vector<std::string> locale = environment_;
        locale.insert(locale.end(), {std::string("LANG=") + language.locale,
                                     std::string("LC_ALL=") + language.locale});
        const auto text = run({"--diagnose"}, std::nullopt, locale);
        std::vector<std::string> lines;
        std::istringstream in(text.standardOutput);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        ASSERT_FALSE(lines.empty()) << text.standardError;
        EXPECT_EQ(lines[0], cli::fillIn(table.at("DiagnoseReportTitle"), {VELQUIN_VERSION}));
        for (const char* key : {"DiagnoseReportSettings", "DiagnoseReportChecks"}) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), table.at(key)), lines.end()) << key;
        }
        // Each check's line, then its hint's, in the table's order.
        std::size_t at = 0;
        for (const auto& check : document["checks"]) {
            const std::string name = check["name"];
            std::string detail;
            for (const auto& sentence : check["sentences"]) {
                detail += (detail.empty() ? "" : table.at("DiagnoseSeparator")) +
                          rendered(sentence, table);
            }
            const std::string outcome =
                table.at(check["outcome"] == "pass"   ? "DiagnoseOutcomePass"
                         : check["outcome"] == "fail" ? "DiagnoseOutcomeFail"
                                                      : "DiagnoseOutcomeSkip");
            // The translated outcome is put into a pattern, so its special characters are escaped
            // first: a "." becomes "\.". The duration is matched as any number, and the group
            // takes the rest of the line, which must equal the detail exactly.
            const std::regex head(
                "^" + std::regex_replace(outcome, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                " +" + name + " +[0-9]+ ms  (.*)$");
            while (at < lines.size() && !std::regex_search(lines[at], head)) {
                ++at;
            }
            ASSERT_LT(at, lines.size()) << name << "\n" << text.standardOutput;
            std::smatch found;
            std::regex_search(lines[at], found, head);
            EXPECT_EQ(found[1].str(), detail) << name;
            if (!check["hintSentence"].is_null()) {
                // The hint belongs directly under its check, so the next line is compared and not
                // searched for.
                ASSERT_LT(at + 1, lines.size());
                EXPECT_EQ(lines[at + 1],
                          "      " + cli::fillIn(table.at("DiagnoseReportHint"),
                                                 {rendered(check["hintSentence"], table)}))
                    << name;
            }
            // Steps past this check's line only. A hint line needs no step of its own, since it
            // does not match the next check's pattern and the loop passes over it.
            ++at;
        }
        // Each setting's source in this language.
        for (const settings::Setting& setting : settings::kSettings) {
            // A match at position 0 means that the line begins with the key. The space after the
            // key keeps it from matching a longer key that starts the same way.
            const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.rfind("  " + std::string(setting.key) + " ", 0) == 0;
            });
            ASSERT_NE(line, lines.end()) << setting.key;
            EXPECT_TRUE(line->find(table.at("DiagnoseSourceUser")) != std::string::npos ||
                        line->find(table.at("DiagnoseSourceDefault")) != std::string::npos)
                << *line;
        }
        EXPECT_EQ(text.standardOutput.find(kProxyPassword), std::string::npos);
    }
}

TEST_F(Diagnose, NoNetworkAddressOfItsOwn) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "a network namespace needs root";
    }
    storeServer(double_);
    // unshare --net starts the command in a network namespace of its own, which has no interface
    // but a loopback that is down. The double listens in the test's namespace and cannot be
    // reached from there.
    const auto outcome = platform::runProcess(
        {"/usr/bin/unshare", "--net", "--", VELQUIN_CLI, "--diagnose", "--json"},
        {"HOME=" + home_.string(), "VELQUIN_RESOURCES_DIR=" + resources_.string()});
    const auto document = nlohmann::json::parse(outcome.standardOutput, nullptr, false);
    ASSERT_TRUE(document.is_object() && document["checks"].is_array())
        << outcome.standardOutput << outcome.standardError;
    // The checks by name, as the table names them.
    const auto outcomeOf = [&document](const std::string& name) {
        for (const auto& check : document["checks"]) {
            if (check.value("name", "") == name) {
                return check.value("outcome", "");
            }
        }
        return std::string("absent");
    };
    // Without an address the sign-in must be skipped, not tried and failed, and the double must
    // have seen no request at all.
    EXPECT_EQ(outcomeOf("network-address"), "fail");
    EXPECT_EQ(outcomeOf("sign-in-cloud"), "skip");
    EXPECT_TRUE(double_.requests().empty());
}

TEST_F(Diagnose, ThePrivateSchedulerWithoutAndWithTheQueue) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "the private scheduler runs its filters as lp: run as root";
    }
    storeServer(double_);
    startScheduler();
    Report report = diagnose();
    // The scheduler runs but has no queue yet. The queue check now fails, where without a
    // scheduler it was skipped, and the filter check passes because startScheduler() changed
    // CUPS_SERVERBIN.
    expectOutcomes(report, {{"scheduler", "pass"},
                            {"queue", "fail"},
                            {"filter", "pass"},
                            {"ppd", "skip"},
                            {"last-job", "skip"},
                            {"supplies", "skip"}});

    // Placed after -p, the option -E enables the queue and lets it accept jobs; placed before, it
    // would ask for an encrypted connection. The detail expected below, "idle; accepting jobs",
    // depends on this.
    const auto added = platform::runProcess(
        {"/usr/sbin/lpadmin", "-h", server_, "-p", "Office_3", "-D", "Office 3", "-v", "quorrel:/",
         "-P", VELQUIN_SOURCE_DIR "/filter/resources/strandle.ppd", "-E"});
    ASSERT_EQ(added.exitStatus, 0) << added.standardError;
    report = diagnose();
    // Two checks are still skipped, as the new queue has had no job, and yet the status is 0: a
    // skipped check does not count as a failure.
    EXPECT_EQ(report.process.exitStatus, 0) << report.process.standardOutput;
    expectOutcomes(report, {{"scheduler", "pass"},
                            {"queue", "pass"},
                            {"filter", "pass"},
                            {"ppd", "pass"},
                            {"last-job", "skip"},
                            {"supplies", "skip"}});
    EXPECT_NE(report.details.at("queue").find("queue Office_3: idle; accepting jobs; device URI "
                                              "quorrel:/"),
              std::string::npos)
        << report.details.at("queue");
    EXPECT_NE(report.details.at("ppd").find("Korvane Cloud Printer PDF"), std::string::npos);

    // A stopped queue that rejects jobs fails its check.
    platform::runProcess({"/usr/sbin/cupsdisable", "-h", server_, "Office_3"});
    platform::runProcess({"/usr/sbin/cupsreject", "-h", server_, "Office_3"});
    report = diagnose();
    expectOutcomes(report, {{"queue", "fail"}});
    EXPECT_NE(report.details.at("queue").find("stopped; rejecting jobs"), std::string::npos)
        << report.details.at("queue");
}

// The JSON against its schema, which the report's own tables give (the setting keys and the check
// names in their order); and the facts a helpdesk reads first, in the text report too, with one
// line per setting and no secret.
TEST_F(Diagnose, TheJsonFollowsItsSchema) {
    storeServer(double_, {{"Password", kProxyPassword}});
    const Report report = diagnose();
    const fs::path output = folder_.path() / "report.json";
    const fs::path schema = folder_.path() / "diagnosis.schema.json";
    testsupport::writeFile(output, report.process.standardOutput);
    testsupport::writeFile(schema, cli::reportJsonSchema());
    // With -c, sys.argv[1] is the first argument after the script, here the schema, and the report
    // is the second. The schema itself is checked first, because a faulty one could accept
    // anything. An error in any step raises an exception and gives a non-zero status.
    const std::string validate =
        "import json, sys, jsonschema\n"
        "schema = json.load(open(sys.argv[1]))\n"
        "jsonschema.Draft202012Validator.check_schema(schema)\n"
        "jsonschema.Draft202012Validator(schema).validate(json.load(open(sys.argv[2])))\n";
    const auto validated = platform::runProcess(
        {"/usr/bin/python3", "-c", validate, schema.string(), output.string()});
    EXPECT_EQ(validated.exitStatus, 0) << validated.standardError << report.process.standardOutput;

    // The schema refuses a report that lost a check or a setting, or holds a secret's value.
    auto document = nlohmann::json::parse(report.process.standardOutput);
    // Each round changes a fresh copy in one way. The first two words are also the names of the
    // arrays that lose their last element. The valid report above passed with the same command, so
    // a refusal here comes from the change and not from a missing Python module.
    for (const std::string broken : {"checks", "settings", "secret"}) {
        auto changed = document;
        if (broken == "secret") {
            for (auto& line : changed["settings"]) {
                // If the report had no line for Password, nothing would be changed, the report
                // would stay valid and the test would fail; so this also shows that the setting is
                // listed.
                if (line["key"] == "Password") {
                    line["value"] = kProxyPassword;
                }
            }
        } else {
            changed[broken].erase(changed[broken].size() - 1);
        }
        testsupport::writeFile(output, changed.dump());
        EXPECT_NE(platform::runProcess(
                      {"/usr/bin/python3", "-c", validate, schema.string(), output.string()})
                      .exitStatus,
                  0)
            << broken;
    }

    EXPECT_EQ(document["schemaVersion"], cli::kReportSchemaVersion);
    EXPECT_EQ(document["version"], VELQUIN_VERSION);
    EXPECT_FALSE(document["host"].get<std::string>().empty());
    EXPECT_NE(document["osRelease"], "");
    const auto text = run({"--diagnose"}, std::nullopt, environment_);
    EXPECT_NE(text.standardOutput.find("velquin " VELQUIN_VERSION " diagnosis\n  host:    "),
              std::string::npos)
        << text.standardOutput;
    for (const settings::Setting& setting : settings::kSettings) {
        // One line each, with where it comes from.
        const auto at = text.standardOutput.find("\n  " + std::string(setting.key) + " ");
        ASSERT_NE(at, std::string::npos) << setting.key << text.standardOutput;
        const std::string line =
            text.standardOutput.substr(at + 1, text.standardOutput.find('\n', at + 1) - at - 1);
        EXPECT_TRUE(line.find("your file") != std::string::npos ||
                    line.find("the app's defaults") != std::string::npos)
            << line;
    }
    for (const std::string& out : {text.standardOutput, report.process.standardOutput}) {
        EXPECT_EQ(out.find(kProxyPassword), std::string::npos);
        EXPECT_EQ(out.find(kUID), std::string::npos);
    }
}

}  // namespace
}  // namespace velquin::clitest
