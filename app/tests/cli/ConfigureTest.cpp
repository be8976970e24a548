// `velquin --configure` run as a process against the print-service double (HTTP, HTTPS with the
// test CA), a real tinyproxy and the app's real copy and install scripts under a test root:
// every exit status reached by the situation that causes it, the placed file read back key by
// key, the proxy password kept out of every argument vector.
#include "Locations.h"
#include "SettingsTable.h"
#include "CliTestSupport.h"
#include "HostilePeer.h"
#include "InstallTestSupport.h"
#include "LoopbackPort.h"
#include "PrintServiceDouble.h"
#include "SettingsTable.h"
#include "TinyProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

namespace velquin::clitest {
namespace {

using doubles::HostilePeer;
using doubles::PrintServiceDouble;
using doubles::TinyProxy;

const char* const kKnownUID = "123456";

class Configure : public CliWorld {
  public:
    void SetUp() override {
        CliWorld::SetUp();
        double_.setKnownPrintUIDs({kKnownUID});
    }

    // The double's address and scheme as options, then `more`.
    std::vector<std::string> server(const PrintServiceDouble& service,
                                    std::vector<std::string> more) const {
        std::vector<std::string> arguments = {
            "--configure",
            "--server",
            "127.0.0.1",
            "--port",
            std::to_string(service.port()),
            service.scheme() == "https" ? "--https" : "--no-https"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }
    std::vector<std::string> server(std::vector<std::string> more) const {
        return server(double_, std::move(more));
    }

    // A hostile server's address as options, then `more`.
    std::vector<std::string> hostileServer(HostilePeer::Kind kind, bool https,
                                           std::vector<std::string> more) {
        hostile_ = std::make_unique<HostilePeer>(kind);
        std::vector<std::string> arguments = {"--configure",
                                              "--server",
                                              "127.0.0.1",
                                              "--port",
                                              std::to_string(hostile_->port()),
                                              https ? "--https" : "--no-https",
                                              "--print-user-id",
                                              kKnownUID};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }
    // The proxy options for a proxy at `port`, the password read from a file.
    std::vector<std::string> proxyOptions(int port, const std::string& password) const {
        const fs::path file = folder_.path() / "proxy-password";
        testsupport::writeFile(file, password + "\n");
        return {"--proxy",
                "127.0.0.1:" + std::to_string(port),
                "--proxy-user",
                "deploy",
                "--proxy-password-file",
                file.string()};
    }
    // The good double over https (trusted), through a hostile proxy.
    std::vector<std::string> behindHostileProxy(HostilePeer::Kind kind, bool https) {
        proxy_ = std::make_unique<HostilePeer>(kind);
        std::vector<std::string> more = proxyOptions(proxy_->port(), "word");
        more.insert(more.begin(), {"--print-user-id", kKnownUID});
        if (!https) {
            return server(more);
        }
        secure_ = std::make_unique<PrintServiceDouble>(PrintServiceDouble::Options::https());
        secure_->setKnownPrintUIDs({kKnownUID});
        trustCA("ca.pem");
        return server(*secure_, more);
    }
    std::vector<std::string> tlsServer(const std::string& certificate) {
        auto options = PrintServiceDouble::Options::https();
        options.certificateFile = doubles::certificateDirectory() + "/" + certificate + ".pem";
        options.keyFile = doubles::certificateDirectory() + "/" + certificate + ".key";
        secure_ = std::make_unique<PrintServiceDouble>(options);
        trustCA("ca.pem");
        return server(*secure_, {"--print-user-id", kKnownUID});
    }

    PrintServiceDouble double_;
    std::unique_ptr<PrintServiceDouble> secure_;  // an HTTPS double, when a case needs one
    std::unique_ptr<HostilePeer> hostile_, proxy_;
    std::unique_ptr<TinyProxy> tinyproxy_;
};

// ---- every exit status by its cause ----------------------------------------------------

struct ExitCase {
    const char* name;
    // The arguments; may change the world first.
    std::function<std::vector<std::string>(Configure&)> arguments;
    int exitStatus;
    const char* standardError;  // part of the one line on standard error
    std::vector<std::string> environment = {};
    // The script's own reason, a second line after the message, when a script failed.
    const char* scriptReason = nullptr;
};

void PrintTo(const ExitCase& c, std::ostream* out) {
    *out << c.name;
}

class ConfigureExit : public Configure, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ConfigureExit, EndsWithItsOwnStatusAndOneLine) {
    const ExitCase& c = GetParam();
    const auto outcome = run(c.arguments(*this), std::nullopt, c.environment);
    ASSERT_TRUE(outcome.started) << outcome.startError;
    EXPECT_EQ(outcome.exitStatus, c.exitStatus) << outcome.standardError;
    EXPECT_NE(outcome.standardError.find(c.standardError), std::string::npos)
        << outcome.standardError;
    // A print user ID on the command line adds its warning line before the outcome's.
    const std::string lines = withoutPrintUserIDWarning(outcome.standardError);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), c.scriptReason != nullptr ? 2 : 1)
        << outcome.standardError;
    if (c.scriptReason != nullptr) {
        // The message first, then what the script said: the last line.
        const std::string last = outcome.standardError.substr(
            outcome.standardError.rfind('\n', outcome.standardError.size() - 2) + 1);
        EXPECT_NE(last.find(c.scriptReason), std::string::npos) << outcome.standardError;
    }
    EXPECT_FALSE(fs::exists(userPreferenceFile())) << "nothing is placed on failure";
}

// A case that gives the server's options and these arguments, and changes nothing else.
std::function<std::vector<std::string>(Configure&)> serverWith(std::vector<std::string> arguments) {
    return [arguments = std::move(arguments)](Configure& t) { return t.server(arguments); };
}

const ExitCase kExitCases[] = {
    // 2: arguments and field values.
    {"UnknownOption", serverWith({"--colour"}), 2, "Unknown option --colour"},
    {"PasswordOnTheCommandLine", serverWith({"--print-user-id", "1", "--proxy-password", "x"}), 2,
     "never taken from the command line"},
    {"MissingValue", serverWith({"--print-user-id"}), 2, "--print-user-id needs a value"},
    {"PortAboveTheFieldsLimit",
     [](Configure&) {
         return std::vector<std::string>{"--configure", "--server",        "127.0.0.1", "--port",
                                         "65536",       "--print-user-id", "1"};
     },
     2, "--port is not allowed"},
    {"PrintUserIDWithALetter", serverWith({"--print-user-id", "12a"}), 2,
     "--print-user-id is not allowed"},
    {"PrintUserIDLongerThan20", serverWith({"--print-user-id", "123456789012345678901"}), 2,
     "--print-user-id is not allowed"},
    {"PrinterNameWithAQuote", serverWith({"--print-user-id", "1", "--printer-name", "A\"B"}), 2,
     "--printer-name is not allowed"},
    {"ProxyOctetAbove255", serverWith({"--print-user-id", "1", "--proxy", "10.0.0.256:3128"}), 2,
     "--proxy is not allowed"},
    {"ProxyWithoutPort", serverWith({"--print-user-id", "1", "--proxy", "10.0.0.1"}), 2,
     "not of the form A.B.C.D:PORT"},
    {"BlankPrintUserID", serverWith({}), 2, "The print user ID is blank"},
    {"BlankServerPortComesFirst",
     [](Configure&) {
         return std::vector<std::string>{"--configure", "--server", "127.0.0.1", "--port", ""};
     },
     2, "The server port is blank"},
    {"BlankProxyPort",
     [](Configure& t) {
         const fs::path file = t.folder_.path() / "settings.json";
         testsupport::writeFile(file, R"({"UseProxy": "1", "ProxyPort": ""})");
         return t.server({"--print-user-id", "1", "--from", file.string()});
     },
     2, "The proxy port is blank"},
    {"ServerAddressWithThreeParts",
     [](Configure&) {
         return std::vector<std::string>{"--configure", "--server",        "10.0.1", "--port",
                                         "80",          "--print-user-id", "1"};
     },
     2, "\"10.0.1\" is not a dotted IPv4 address"},
    {"UnknownKeyInTheSettingsFile",
     [](Configure& t) {
         const fs::path file = t.folder_.path() / "settings.json";
         testsupport::writeFile(file, R"({"UID": "1", "Colour": "X"})");
         return t.server({"--from", file.string()});
     },
     2, "Colour is not a setting"},
    {"PreferencesKeyWithoutSystem",
     [](Configure& t) {
         const fs::path file = t.folder_.path() / "settings.json";
         testsupport::writeFile(file, R"({"UID": "1", "CorpName": "X"})");
         return t.server({"--from", file.string()});
     },
     2, "CorpName is a setting of the preferences window"},
    {"UnknownKeyInASettingsPropertyList",
     [](Configure& t) {
         const fs::path file = t.folder_.path() / "settings.plist";
         testsupport::writePropertyList(file.string(), {{"UID", "1"}, {"Colour", "X"}});
         return t.server({"--from", file.string()});
     },
     2, "settings.plist holds a key that is not a setting"},
    {"UnreadableSettingsFile",
     [](Configure& t) {
         const fs::path missing = t.folder_.path() / "none";
         return t.server({"--from", missing.string()});
     },
     2, "cannot be read"},
    {"ChineseLine",
     serverWith({}),
     2,
     "打印用户 ID 不可为空",
     {"LANG=zh_CN.UTF-8", "LC_ALL=zh_CN.UTF-8"}},
    // 3: no network address of its own (a network namespace with the loopback only).
    // (run separately: needs unshare)
    // 4: the server cannot be reached.
    {"ClosedPort",
     [](Configure&) {
         return std::vector<std::string>{"--configure",
                                         "--server",
                                         "127.0.0.1",
                                         "--port",
                                         std::to_string(testsupport::freeLoopbackPort()),
                                         "--no-https",
                                         "--print-user-id",
                                         kKnownUID};
     },
     4, "The cloud print server cannot be reached."},
    {"UntrustedCertificate",
     [](Configure& t) {
         t.secure_ = std::make_unique<PrintServiceDouble>(PrintServiceDouble::Options::https());
         t.trustCA("other-ca.pem");
         return t.server(*t.secure_, {"--print-user-id", kKnownUID});
     },
     4, "The server's certificate is not signed by a trusted authority."},
    // 4 as well: everything else on the way to the print service, each with its own line.
    {"ServerNeverAnswers",
     [](Configure& t) { return t.hostileServer(HostilePeer::Kind::Silent, false, {}); }, 4,
     "The server took the connection but did not answer in time."},
    {"ServerDrips",
     [](Configure& t) { return t.hostileServer(HostilePeer::Kind::Drip, false, {}); }, 4,
     "The server took the connection but did not answer in time."},
    {"HugeAnswerWithALength",
     [](Configure& t) { return t.hostileServer(HostilePeer::Kind::HugeWithLength, false, {}); }, 4,
     "The server's answer is too large."},
    {"HugeAnswerChunked",
     [](Configure& t) { return t.hostileServer(HostilePeer::Kind::HugeChunked, false, {}); }, 4,
     "The server's answer is too large."},
    {"ErrorPageWith500",
     [](Configure& t) { return t.hostileServer(HostilePeer::Kind::ServerError, false, {}); }, 4,
     "The server answered with an error of its own."},
    {"JsonOfTheWrongShape",
     [](Configure& t) { return t.hostileServer(HostilePeer::Kind::WrongShape, false, {}); }, 4,
     "The server that answered is not the print service."},
    {"ExpiredCertificate", [](Configure& t) { return t.tlsServer("expired-server"); }, 4,
     "The server's certificate has expired or is not valid yet."},
    {"CertificateForAnotherHost", [](Configure& t) { return t.tlsServer("wronghost-server"); }, 4,
     "The server's certificate is made out to another host."},
    {"SelfSignedCertificate", [](Configure& t) { return t.tlsServer("selfsigned-server"); }, 4,
     "The server's certificate is not signed by a trusted authority."},
    {"SilentTlsHandshake",
     [](Configure& t) { return t.hostileServer(HostilePeer::Kind::Silent, true, {}); }, 4,
     "did not complete the secure handshake in time."},
    {"ProxyNobodyListensOn",
     [](Configure& t) {
         auto more = t.proxyOptions(testsupport::freeLoopbackPort(), "word");
         more.insert(more.begin(), {"--print-user-id", kKnownUID});
         return t.server(more);
     },
     4, "The proxy cannot be reached."},
    {"Proxy403",
     [](Configure& t) { return t.behindHostileProxy(HostilePeer::Kind::ProxyForbidden, false); }, 4,
     "The proxy refused the connection to the server."},
    {"Proxy403ToConnect",
     [](Configure& t) { return t.behindHostileProxy(HostilePeer::Kind::ProxyForbidden, true); }, 4,
     "The proxy refused the connection to the server."},
    {"Proxy407",
     [](Configure& t) { return t.behindHostileProxy(HostilePeer::Kind::ProxyAuthRequired, false); },
     4, "The proxy asks for credentials or refused the ones given."},
    {"Proxy407ToConnect",
     [](Configure& t) { return t.behindHostileProxy(HostilePeer::Kind::ProxyAuthRequired, true); },
     4, "The proxy asks for credentials or refused the ones given."},
    {"ProxyClosesMidAnswer",
     [](Configure& t) {
         return t.behindHostileProxy(HostilePeer::Kind::ProxyClosesMidAnswer, false);
     },
     4, "The proxy refused the connection to the server."},
    {"TinyproxyWrongCredentials",
     [](Configure& t) {
         t.tinyproxy_ = std::make_unique<TinyProxy>("deploy", "right-word");
         auto more = t.proxyOptions(t.tinyproxy_->port(), "wrong-word");
         more.insert(more.begin(), {"--print-user-id", kKnownUID});
         return t.server(more);
     },
     4, "The proxy asks for credentials or refused the ones given."},
    {"ChineseCauseLine",
     [](Configure& t) { return t.hostileServer(HostilePeer::Kind::ServerError, false, {}); },
     4,
     "服务器应答了它自身的错误。",
     {"LANG=zh_CN.UTF-8", "LC_ALL=zh_CN.UTF-8"}},
    // 5: the print service refuses the print user ID.
    {"UnknownPrintUserID", serverWith({"--print-user-id", "999"}), 5,
     "The print service refused the sign-in: check the print user ID."},
    // 6: the administrator prompt dismissed or refused.
    {"PromptCancelled",
     serverWith({"--print-user-id", kKnownUID}),
     6,
     "Administrator rights were not given",
     {"VELQUIN_TEST_ADMIN_ANSWER=cancel"}},
    {"PromptRefused",
     serverWith({"--print-user-id", kKnownUID}),
     6,
     "Administrator rights were not given",
     {"VELQUIN_TEST_ADMIN_ANSWER=refuse"}},
    // 7: the copy or the install script fails.
    {"CopyScriptRefusesALinkedFolder",
     [](Configure& t) {
         fs::create_directories(t.folder_.path() / "elsewhere");
         fs::create_directory_symlink(t.folder_.path() / "elsewhere", t.root_ / "etc");
         return t.server({"--print-user-id", kKnownUID});
     },
     7,
     "Placing the settings failed",
     {},
     "it is a symbolic link"},
    // The copy script's reason in the user's language.
    {"CopyScriptRefusesALinkedFolderInChinese",
     [](Configure& t) {
         fs::create_directories(t.folder_.path() / "elsewhere");
         fs::create_directory_symlink(t.folder_.path() / "elsewhere", t.root_ / "etc");
         return t.server({"--print-user-id", kKnownUID});
     },
     7,
     "放置设置失败",
     {"LANG=zh_CN.UTF-8", "LC_ALL=zh_CN.UTF-8"},
     "：它是符号链接。设置未放置。"},
    {"PromptWithoutAnAgent",
     serverWith({"--print-user-id", kKnownUID}),
     6,
     "No program could ask for the administrator password",
     {"VELQUIN_TEST_ADMIN_ANSWER=noagent"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConfigureExit, ::testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed install says so, then, as its last line, the install script's reason: what failed
// and what to do, in the user's language.
TEST_F(Configure, AFailedInstallEndsWithTheScriptsReason) {
    const std::string package = (resources_ / "StrandleDriver.deb").string();
    const struct {
        const char* locale;
        std::string expected;
    } cases[] = {
        {"en_US.UTF-8",
         "velquin: Installing the driver or creating the printer queue failed; see the system "
         "log.\nvelquin: the driver package " +
             package + " is missing; reinstall the app (apt-get install --reinstall velquin)\n"},
        {"zh_CN.UTF-8",
         "velquin: 安装驱动程序或创建打印队列失败；请查看系统日志。\nvelquin: 缺少驱动程序软件包 " +
             package +
             "：请重新安装本应用（apt-get install --reinstall "
             "velquin）。未做任何更改。\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const auto outcome =
            run(server({"--print-user-id", kKnownUID, "--install"}), std::nullopt,
                {std::string("LANG=") + c.locale, std::string("LC_ALL=") + c.locale});
        ASSERT_TRUE(outcome.started) << outcome.startError;
        EXPECT_EQ(outcome.exitStatus, 7) << outcome.standardError;
        EXPECT_EQ(withoutPrintUserIDWarning(outcome.standardError), c.expected);
    }
}

TEST_F(Configure, NoNetworkAddressOfItsOwnEndsWith3BeforeAnyRequest) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "a network namespace needs root";
    }
    const auto outcome = platform::runProcess(
        {"/usr/bin/unshare", "--net", "--", VELQUIN_CLI, "--configure", "--server", "127.0.0.1",
         "--port", std::to_string(double_.port()), "--no-https", "--print-user-id", kKnownUID},
        {"HOME=" + home_.string(), "VELQUIN_RESOURCES_DIR=" + resources_.string(),
         "LANG=en_US.UTF-8", "LC_ALL=en_US.UTF-8"});
    ASSERT_TRUE(outcome.started) << outcome.startError;
    EXPECT_EQ(outcome.exitStatus, 3) << outcome.standardError;
    EXPECT_NE(outcome.standardError.find("no network address of its own"), std::string::npos)
        << outcome.standardError;
    EXPECT_TRUE(double_.requests().empty());
}

// ---- what is placed -----------------------------------------------------------------------

void expectPlaced(const CliWorld& world,
                  const std::vector<std::pair<std::string, std::string>>& expected) {
    for (const fs::path& file : {world.userPreferenceFile(), world.systemPreferenceFile()}) {
        const auto placed = testsupport::readPropertyList(file.string());
        ASSERT_TRUE(placed.readable) << file;
        ASSERT_EQ(placed.entries, expected) << file;
    }
}

TEST_F(Configure, SavesTheFifteenKeysOverHttpThroughTheCopyScript) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "the copy script changes owners: run as root";
    }
    // The print user ID on standard input, as the manual page recommends: no warning.
    const auto outcome = run(server({"--print-user-id-stdin", "--printer-name", "Office 3"}),
                             std::string(kKnownUID) + "\n");
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, "velquin: The settings are in place.\n");
    EXPECT_EQ(outcome.standardError, "");
    const std::string port = std::to_string(double_.port());
    std::string lastIPPort = port;
    lastIPPort.resize(std::max<std::size_t>(5, port.size()), ' ');
    expectPlaced(*this, {{"PrinterDescription", "Office 3"},
                         {"ServerName", "127.0.0.1"},
                         {"UseHttps", "0"},
                         {"ServerPort", port},
                         {"UseProxy", "0"},
                         {"ProxyIP1", "0"},
                         {"ProxyIP2", "0"},
                         {"ProxyIP3", "0"},
                         {"ProxyIP4", "0"},
                         {"ProxyPort", "8080"},
                         {"UserName", ""},
                         {"Password", ""},
                         {"UID", kKnownUID},
                         {"LastIP", "127.0.0.1      "},
                         {"LastIPPort", lastIPPort},
                         // The same server as the preferences window holds it.
                         {"ServerIP1", "127"},
                         {"ServerIP2", "0"},
                         {"ServerIP3", "0"},
                         {"ServerIP4", "1"}});
    // Both stages ran, each once.
    EXPECT_EQ(double_.requestsTo("/Share/UserLogin").size(), 1u);
    EXPECT_EQ(double_.requestsTo("/bantorUserLogin").size(), 1u);
}

TEST_F(Configure, SignsInOverHttpsWithTheTestCA) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "the copy script changes owners: run as root";
    }
    PrintServiceDouble secure(PrintServiceDouble::Options::https());
    secure.setKnownPrintUIDs({kKnownUID});
    trustCA("ca.pem");
    const auto outcome = run(server(secure, {"--print-user-id", kKnownUID}));
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    const auto placed = testsupport::readPropertyList(userPreferenceFile().string());
    EXPECT_EQ(placed.value("UseHttps"), "1");
    EXPECT_EQ(placed.value("ServerPort"), std::to_string(secure.port()));
    EXPECT_EQ(secure.requestsTo("/Share/UserLogin").size(), 1u);
}

// The proxy password from standard input or a file reaches the proxy and the file, and never
// an argument vector: not the app's, not the scripts'.
TEST_F(Configure, TakesTheProxyPasswordFromStandardInputOrAFileOnly) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "the copy script changes owners: run as root";
    }
    TinyProxy proxy("deploy", "S3cret-Proxy-Word");
    const fs::path passwordFile = folder_.path() / "proxy-password";
    testsupport::writeFile(passwordFile, "S3cret-Proxy-Word\n");
    struct Road {
        const char* name;
        std::vector<std::string> options;
        std::optional<std::string> input;
    };
    const Road roads[] = {
        {"standard input", {"--proxy-password-stdin"}, std::string("S3cret-Proxy-Word\n")},
        {"file", {"--proxy-password-file", passwordFile.string()}, std::nullopt},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        fs::remove(userPreferenceFile());
        std::vector<std::string> options = {"--print-user-id", kKnownUID,      "--proxy",
                                            proxy.address(),   "--proxy-user", "deploy"};
        options.insert(options.end(), road.options.begin(), road.options.end());
        const auto outcome = run(server(options), road.input);
        ASSERT_EQ(outcome.exitStatus, 0) << outcome.standardError;
        const auto placed = testsupport::readPropertyList(userPreferenceFile().string());
        EXPECT_EQ(placed.value("UseProxy"), "1");
        EXPECT_EQ(placed.value("ProxyIP1"), "127");
        EXPECT_EQ(placed.value("ProxyIP4"), "1");
        EXPECT_EQ(placed.value("ProxyPort"), std::to_string(proxy.port()));
        EXPECT_EQ(placed.value("UserName"), "deploy");
        EXPECT_EQ(placed.value("Password"), "S3cret-Proxy-Word");
    }
    // The sign-in went through the proxy.
    EXPECT_NE(proxy.log().find("/Share/UserLogin"), std::string::npos) << proxy.log();
    const std::string arguments = scriptArguments();
    EXPECT_NE(arguments.find("CopyPlist.sh"), std::string::npos) << "the copy script ran";
    EXPECT_EQ(arguments.find("S3cret"), std::string::npos) << arguments;
}

// The proxy refuses the credentials: on the way to the print service, so 4, with the proxy's
// own line.
TEST_F(Configure, WrongProxyPasswordIsNotSaved) {
    TinyProxy proxy("deploy", "right-word");
    const auto outcome = run(server({"--print-user-id", kKnownUID, "--proxy", proxy.address(),
                                     "--proxy-user", "deploy", "--proxy-password-stdin"}),
                             std::string("wrong-word\n"));
    EXPECT_EQ(outcome.exitStatus, 4) << outcome.standardError;
    EXPECT_NE(outcome.standardError.find("The proxy asks for credentials"), std::string::npos)
        << outcome.standardError;
    EXPECT_FALSE(fs::exists(userPreferenceFile()));
    EXPECT_TRUE(double_.requests().empty());
}

// A settings file keyed by the preference file's names, in both formats; options override it.
TEST_F(Configure, TakesASettingsFileAndLetsOptionsOverrideIt) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "the copy script changes owners: run as root";
    }
    const std::string port = std::to_string(double_.port());
    const fs::path json = folder_.path() / "site.json";
    testsupport::writeFile(json,
                           R"({"ServerName": "127.0.0.1", "ServerPort": )" + port +
                               R"(, "UseHttps": false, "UID": "111", "PrinterDescription": "Hall",
                                        "UserName": "site-user"})");
    const fs::path plist = folder_.path() / "site.plist";
    testsupport::writePropertyList(plist.string(), {{"ServerName", "127.0.0.1"},
                                                    {"ServerPort", port},
                                                    {"UseHttps", "0"},
                                                    {"UID", "111"},
                                                    {"PrinterDescription", "Hall"},
                                                    {"UserName", "site-user"}});
    for (const fs::path& file : {json, plist}) {
        SCOPED_TRACE(file.filename().string());
        fs::remove(userPreferenceFile());
        const auto outcome =
            run({"--configure", "--print-user-id", kKnownUID, "--from", file.string()});
        ASSERT_EQ(outcome.exitStatus, 0) << outcome.standardError;
        const auto placed = testsupport::readPropertyList(userPreferenceFile().string());
        EXPECT_EQ(placed.value("UID"), kKnownUID) << "the option wins over the file";
        EXPECT_EQ(placed.value("PrinterDescription"), "Hall");
        EXPECT_EQ(placed.value("UserName"), "site-user");
        EXPECT_EQ(placed.value("UseHttps"), "0");
        EXPECT_EQ(placed.value("ServerPort"), port);
    }
}

// Options not given keep what the setup window would show: the stored settings.
TEST_F(Configure, KeepsStoredValuesThatNoOptionChanges) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "the copy script changes owners: run as root";
    }
    storeSettings({{"ServerName", "127.0.0.1"},
                   {"ServerPort", std::to_string(double_.port())},
                   {"UseHttps", "0"},
                   {"PrinterDescription", "Stored Name"},
                   {"UID", "42"}});
    const auto outcome = run({"--configure", "--print-user-id", kKnownUID});
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    const auto placed = testsupport::readPropertyList(userPreferenceFile().string());
    EXPECT_EQ(placed.value("PrinterDescription"), "Stored Name");
    EXPECT_EQ(placed.value("UID"), kKnownUID);
}

TEST(CommandLine, HelpAndVersionNeedNoDisplay) {
    for (const char* option : {"--help", "--version"}) {
        const auto outcome =
            platform::runProcess({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                  "QT_QPA_PLATFORM=xcb", VELQUIN_CLI, option});
        ASSERT_TRUE(outcome.started);
        EXPECT_EQ(outcome.exitStatus, 0) << option << outcome.standardError;
        EXPECT_NE(outcome.standardOutput.find(std::string(option) == "--help" ? "--configure"
                                                                              : "velquin 1.0.0"),
                  std::string::npos)
            << outcome.standardOutput;
    }
}

}  // namespace
}  // namespace velquin::clitest

#ifdef VELQUIN_DRIVER_PACKAGE
namespace velquin::clitest {
namespace {

// The install road to its end: the driver package of this build installed into the test
// root's package database (a copy of this machine's, so its dependencies are met as here), the
// queue created on a private scheduler, the settings placed; the diagnosis then passes.
TEST_F(Configure, InstallsTheDriverCreatesTheQueueAndPlacesTheSettings) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "the install script installs a package and creates a queue: run as root";
    }
    fs::copy_file(VELQUIN_DRIVER_PACKAGE, resources_ / "StrandleDriver.deb");
    testsupport::preparePackageDatabase(root_);
    const testsupport::PrivateScheduler scheduler(folder_.path() / "cupsd");
    ASSERT_TRUE(scheduler.started()) << scheduler.startError();
    const std::string& cups = scheduler.server();

    const auto outcome =
        run(server({"--print-user-id", kKnownUID, "--printer-name", "Office 3", "--install"}),
            std::nullopt, scheduler.environment());
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    // The script's steps as they came, then the outcome.
    EXPECT_EQ(outcome.standardOutput,
              "velquin: Step 1 of 3: placing the settings\u2026\n"
              "velquin: Step 2 of 3: installing the printer driver\u2026\n"
              "velquin: Step 3 of 3: setting up the printer queue \u201cOffice_3\u201d\u2026\n"
              "velquin: The printer queue \u201cOffice_3\u201d is set up.\n"
              "velquin: The driver is installed, the printer queue is created and the settings "
              "are in place.\n");
    const auto device = platform::runProcess({"/usr/bin/lpstat", "-h", cups, "-v", "Office_3"});
    EXPECT_EQ(device.standardOutput, "device for Office_3: quorrel:/\n") << device.standardError;
    const auto placed = testsupport::readPropertyList(userPreferenceFile().string());
    // Every setting of the setup view's table is placed, and the server's four octets as the
    // preferences window holds them.
    for (const auto& setting : settings::kSetupViewSettings) {
        EXPECT_TRUE(placed.value(setting.key).has_value()) << setting.key;
    }
    for (const char* octet : {"ServerIP1", "ServerIP2", "ServerIP3", "ServerIP4"}) {
        EXPECT_TRUE(placed.value(octet).has_value()) << octet;
    }
    EXPECT_EQ(placed.value("PrinterDescription"), "Office 3");
    EXPECT_EQ(placed.value("UID"), kKnownUID);
    // The install script got the install view's words: resources, name, URI, an empty user
    // identifier, the user preference file, the name this save staged under, "/",
    // "-allowUntrusted".
    const auto fields = testsupport::readNulTerminatedFields(record_);
    ASSERT_GE(fields.size(), 9u);
    EXPECT_TRUE(platform::isStagingFileName(fields[6])) << fields[6];
    EXPECT_EQ(std::vector<std::string>(fields.begin() + 1, fields.begin() + 9),
              (std::vector<std::string>{resources_.string(), "Office 3", "quorrel:/", "",
                                        userPreferenceFile().string(), fields[6], "/",
                                        "-allowUntrusted"}));

    const auto diagnosis = run(
        {"--diagnose"}, std::nullopt,
        {"CUPS_SERVER=" + cups, "CUPS_SERVERBIN=" + (folder_.path() / "cupsd" / "bin").string()});
    EXPECT_EQ(diagnosis.exitStatus, 0) << diagnosis.standardOutput;
    EXPECT_NE(diagnosis.standardOutput.find("PASS  queue"), std::string::npos)
        << diagnosis.standardOutput;
}

}  // namespace
}  // namespace velquin::clitest
#endif
