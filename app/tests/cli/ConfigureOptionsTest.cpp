// How --configure builds the setup view's form: the stored settings first, then the --from file,
// then the options; the HTTPS switch fills the port as the window's check box does; the proxy
// option's parts; the window's field filter deciding what is refused.
#include "ConfigureOptions.h"
#include "Files.h"
#include "PropertyListFile.h"
#include "ScopedEnvironment.h"
#include "SetupFieldRules.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <sstream>

namespace velquin::cli {
namespace {

namespace fs = std::filesystem;

class ConfigureOptions : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(folder_.path() / "resources");
        fs::copy_file(fs::path(VELQUIN_SOURCE_RESOURCES_DIR) / "InitConfig.plist",
                      folder_.path() / "resources" / "InitConfig.plist");
    }

    std::optional<ConfigureRequest> parse(std::vector<std::string> arguments,
                                          const std::string& input = {}) {
        std::istringstream in(input);
        return parseConfigureArguments(arguments, filter_, in, error_);
    }

    testsupport::TemporaryFolder folder_{"velquin-cli-options"};
    testsupport::ScopedEnvironment home_{"HOME", (folder_.path() / "home").string()};
    testsupport::ScopedEnvironment configHome_{"XDG_CONFIG_HOME", std::nullopt};
    testsupport::ScopedEnvironment resources_{"VELQUIN_RESOURCES_DIR",
                                              (folder_.path() / "resources").string()};
    const FieldFilter filter_ = [](const std::string& identifier, const std::string& text) {
        return correctedFieldText(QString::fromStdString(identifier), QString::fromStdString(text))
            .toStdString();
    };
    Outcome error_;
};

TEST_F(ConfigureOptions, StoredThenFileThenOptions) {
    testsupport::writePropertyList(
        (folder_.path() / "home/.config/velquin/com.tamsk.Orbenst.plist").string(),
        {{"ServerName", "10.0.0.1"},
         {"ServerPort", "8080"},
         {"UseHttps", "0"},
         {"UserName", "stored-user"},
         {"Password", "stored-word"},
         {"UID", "1"},
         {"PrinterDescription", "Stored"}});
    const fs::path file = folder_.path() / "site.json";
    testsupport::writeFile(file, R"({"ServerName": "10.0.0.2", "UID": 22, "UseProxy": true,
                                     "ProxyIP1": "10", "ProxyIP2": "0", "ProxyIP3": "0",
                                     "ProxyIP4": "9", "ProxyPort": 3128})");
    const auto request = parse({"--from", file.string(), "--print-user-id", "333"});
    ASSERT_TRUE(request) << error_.messageKey << " " << error_.argument;
    const SetupViewForm& form = request->form;
    EXPECT_EQ(form.serverName, "10.0.0.2");  // file over stored
    EXPECT_EQ(form.serverPort, "8080");      // stored, untouched
    EXPECT_FALSE(form.useHttps);             // stored
    EXPECT_EQ(form.printUID, "333");         // option over file
    EXPECT_TRUE(form.useProxy);              // JSON boolean
    EXPECT_EQ(form.proxyPort, "3128");       // JSON number as its digits
    EXPECT_EQ(form.proxyIP4, "9");
    EXPECT_EQ(form.userName, "stored-user");
    EXPECT_EQ(form.password, "stored-word");  // kept unless a new one is given
    EXPECT_EQ(form.printerDescription, "Stored");
    EXPECT_FALSE(request->install);
}

TEST_F(ConfigureOptions, TheHttpsSwitchFillsThePortUnlessOneIsGiven) {
    struct Case {
        std::vector<std::string> arguments;
        bool https;
        const char* port;
    };
    const Case cases[] = {
        {{"--https"}, true, "443"},
        {{"--no-https"}, false, "80"},
        {{"--https", "--port", "8443"}, true, "8443"},
        {{"--port", "8443", "--no-https"}, false, "8443"},
        {{}, true, "443"},  // the defaults file's values, as the window opens them
    };
    for (const Case& c : cases) {
        const auto request = parse(c.arguments);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->form.useHttps, c.https);
        EXPECT_EQ(request->form.serverPort, c.port);
    }
}

TEST_F(ConfigureOptions, TheProxyOptionAndThePasswordRoads) {
    const fs::path file = folder_.path() / "word";
    testsupport::writeFile(file, "from-file\r\nsecond line\n");
    auto request =
        parse({"--proxy", "192.168.10.200:3128", "--proxy-password-file", file.string()});
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->form.useProxy);
    EXPECT_EQ(request->form.proxyIP1, "192");
    EXPECT_EQ(request->form.proxyIP3, "10");
    EXPECT_EQ(request->form.proxyIP4, "200");
    EXPECT_EQ(request->form.proxyPort, "3128");
    EXPECT_EQ(request->form.password, "from-file");

    request = parse({"--proxy-password-stdin", "--no-proxy"}, "from stdin\n");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->form.password, "from stdin");
    EXPECT_FALSE(request->form.useProxy);

    EXPECT_FALSE(parse({"--proxy-password-stdin", "--proxy-password-file", file.string()}));
    EXPECT_EQ(error_.messageKey, "CliErrorTwoPasswords");
    for (const char* bad : {"1.2.3:80", "1.2.3.4.:80", "1..3.4:80", "1.2.3.4:", ":80", "1.2.3.4"}) {
        EXPECT_FALSE(parse({"--proxy", bad})) << bad;
        EXPECT_EQ(error_.messageKey, "CliErrorProxyForm") << bad;
    }
}

TEST_F(ConfigureOptions, RefusesWhatTheWindowsFiltersWouldChangeNamingTheSource) {
    const fs::path file = folder_.path() / "site.json";
    testsupport::writeFile(file, R"({"ServerPort": "80a"})");
    struct Case {
        std::vector<std::string> arguments;
        const char* key;
        const char* argument;
    };
    const Case cases[] = {
        {{"--from", file.string()}, "CliErrorFieldChanged", "ServerPort"},
        {{"--server", "10.0.0.1/24"}, "CliErrorFieldChanged", "--server"},
        {{"--server", "1.2.3.4.5.6.7.8.9.10.11"}, "CliErrorFieldChanged", "--server"},
        {{"--printer-name", "a\\b"}, "CliErrorFieldChanged", "--printer-name"},
        {{"--print-user-id", "０１"}, "CliErrorFieldChanged", "--print-user-id"},
        {{"--port=99999"}, "CliErrorFieldChanged", "--port"},
        {{"--https=1"}, "CliErrorUnknownOption", "--https=1"},
        {{"--password", "x"}, "CliErrorPasswordArgument", ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(parse(c.arguments)) << c.arguments[0];
        EXPECT_EQ(error_.exitCode, kExitBadArguments);
        EXPECT_EQ(error_.messageKey, c.key) << c.arguments[0];
        EXPECT_EQ(error_.argument, c.argument) << c.arguments[0];
    }
    // Values the filters leave as they are pass: the window would accept them as typed.
    const auto request = parse({"--server", "010.0.0.1", "--printer-name", "Floor 3 (east)",
                                "--proxy-user", "DOMAIN\\user"});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->form.userName, "DOMAIN\\user");
}

// --from, --print-user-id-file and --proxy-password-file read only a regular file of at most
// 64 KiB, opened without blocking: a FIFO nobody writes, an endless device or a folder is refused
// at once with one line (status 2), never waited on or read without end.
TEST_F(ConfigureOptions, ReadsOnlyABoundedRegularFile) {
    const fs::path fifo = folder_.path() / "settings.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = folder_.path() / "big.json";
    const fs::path exact = folder_.path() / "exact.json";
    const std::string json = R"({"UID": "1"})";
    testsupport::writeFile(big,
                           json + std::string(kMaximumSettingsFileSize + 1 - json.size(), ' '));
    testsupport::writeFile(exact, json + std::string(kMaximumSettingsFileSize - json.size(), ' '));
    struct Case {
        const char* option;
        std::string path;
        const char* messageKey;  // empty: accepted
    };
    const Case cases[] = {
        {"--from", fifo.string(), "CliErrorSettingsFileKind"},
        {"--from", "/dev/zero", "CliErrorSettingsFileKind"},
        {"--from", folder_.path().string(), "CliErrorSettingsFileKind"},
        {"--from", big.string(), "CliErrorSettingsFileSize"},
        {"--from", (folder_.path() / "none.json").string(), "CliErrorSettingsFile"},
        {"--from", exact.string(), ""},
        {"--print-user-id-file", fifo.string(), "CliErrorPrintUserIDFile"},
        {"--print-user-id-file", "/dev/zero", "CliErrorPrintUserIDFile"},
        {"--proxy-password-file", fifo.string(), "CliErrorPasswordFile"},
        {"--proxy-password-file", big.string(), "CliErrorPasswordFile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.path);
        error_ = {};
        const auto start = std::chrono::steady_clock::now();
        const auto request = parse({c.option, c.path});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        if (*c.messageKey == '\0') {
            ASSERT_TRUE(request) << error_.messageKey;
            EXPECT_EQ(request->form.printUID, "1");
            continue;
        }
        EXPECT_FALSE(request);
        EXPECT_EQ(error_.exitCode, kExitBadArguments);
        EXPECT_EQ(error_.messageKey, c.messageKey);
        EXPECT_EQ(error_.argument, c.path);
    }
}

// The print user ID, the PIN of the sign-in, from standard input or a file as the proxy password;
// on the command line still, with a warning; from one place only.
TEST_F(ConfigureOptions, ThePrintUserIDRoads) {
    const fs::path file = folder_.path() / "uid";
    testsupport::writeFile(file, "5566\r\nignored\n");
    const auto fromStdin = parse({"--print-user-id-stdin"}, "4455\n");
    ASSERT_TRUE(fromStdin) << error_.messageKey;
    EXPECT_EQ(fromStdin->form.printUID, "4455");
    EXPECT_TRUE(fromStdin->warnings.empty());
    const auto fromFile = parse({"--print-user-id-file", file.string()});
    ASSERT_TRUE(fromFile) << error_.messageKey;
    EXPECT_EQ(fromFile->form.printUID, "5566");
    EXPECT_TRUE(fromFile->warnings.empty());
    const auto fromArgument = parse({"--print-user-id", "7788"});
    ASSERT_TRUE(fromArgument);
    EXPECT_EQ(fromArgument->form.printUID, "7788");
    EXPECT_EQ(fromArgument->warnings, std::vector<std::string>{"CliWarningPrintUserIDArgument"});

    struct Refusal {
        std::vector<std::string> arguments;
        const char* messageKey;
        const char* argument;
    };
    const Refusal refusals[] = {
        {{"--print-user-id-stdin", "--print-user-id", "1"}, "CliErrorTwoPrintUserIDs", ""},
        {{"--print-user-id-file", file.string(), "--print-user-id-stdin"},
         "CliErrorTwoPrintUserIDs",
         ""},
        {{"--print-user-id-stdin", "--proxy-password-stdin"}, "CliErrorTwoFromStdin", ""},
        // Through the print user ID field's own filter, naming where it came from.
        {{"--print-user-id-stdin"}, "CliErrorFieldChanged", "--print-user-id-stdin"},
        {{"--system", "--print-user-id-stdin"}, "CliErrorSystemOption", "--print-user-id-stdin"},
        {{"--system", "--print-user-id-file", file.string()},
         "CliErrorSystemOption",
         "--print-user-id-file"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.arguments.front());
        error_ = {};
        EXPECT_FALSE(parse(refusal.arguments, "12ab\n"));
        EXPECT_EQ(error_.messageKey, refusal.messageKey);
        EXPECT_EQ(error_.argument, refusal.argument);
    }
}

}  // namespace
}  // namespace velquin::cli
