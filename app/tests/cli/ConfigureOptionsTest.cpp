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

}  // namespace
}  // namespace velquin::cli
