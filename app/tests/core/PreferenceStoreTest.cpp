// The preference store against real files in a per-test home, staging and resources folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>

#include "CoreTestSupport.h"
#include "PreferenceStore.h"
#include "PropertyListFile.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using velquin::PreferenceStore;

namespace velquin {
namespace {

using testsupport::CoreTest;
using testsupport::plistOfStrings;
using testsupport::plistWithBody;
using testsupport::readFile;
using testsupport::StderrCapture;
using testsupport::writeFile;

// Every per-key getter with its key.
const std::vector<std::pair<std::string, std::function<std::string()>>>& getters() {
    // Built once and returned by reference, so the loops over it share one table. The key is the
    // name in the preference file and need not match the getter: PrinterDescription belongs to
    // getPortName and UID to getPrintUID. The composed address getters are left out because they
    // join four keys. A new single-key getter needs a row here, or the loops over the defaults
    // will not cover it.
    static const std::vector<std::pair<std::string, std::function<std::string()>>> all = {
        {"CorpName", &PreferenceStore::getCorpName},
        {"ServerIP1", &PreferenceStore::getServerIPAddress1},
        {"ServerIP2", &PreferenceStore::getServerIPAddress2},
        {"ServerIP3", &PreferenceStore::getServerIPAddress3},
        {"ServerIP4", &PreferenceStore::getServerIPAddress4},
        {"ServerPort", &PreferenceStore::getServerPort},
        {"UseHttps", &PreferenceStore::getUseHttps},
        {"UseProxy", &PreferenceStore::getUseProxy},
        {"ProxyIP1", &PreferenceStore::getProxyIPAddress1},
        {"ProxyIP2", &PreferenceStore::getProxyIPAddress2},
        {"ProxyIP3", &PreferenceStore::getProxyIPAddress3},
        {"ProxyIP4", &PreferenceStore::getProxyIPAddress4},
        {"ProxyPort", &PreferenceStore::getProxyPort},
        {"UserName", &PreferenceStore::getUserName},
        {"Password", &PreferenceStore::getPassword},
        {"UseLocalServer", &PreferenceStore::getUseLocalServer},
        {"UseHttpsForLocalServer", &PreferenceStore::getUseHttpsForLocalServer},
        {"LocalServerIP1", &PreferenceStore::getLocalServerIPAddress1},
        {"LocalServerIP2", &PreferenceStore::getLocalServerIPAddress2},
        {"LocalServerIP3", &PreferenceStore::getLocalServerIPAddress3},
        {"LocalServerIP4", &PreferenceStore::getLocalServerIPAddress4},
        {"LocalServerPort", &PreferenceStore::getLocalServerPort},
        {"DingUID", &PreferenceStore::getDingUID},
        {"PrinterDescription", &PreferenceStore::getPortName},
        {"UID", &PreferenceStore::getPrintUID},
        {"ServerName", &PreferenceStore::getServerName},
        {"LastIP", &PreferenceStore::getLastIP},
        {"LastIPPort", &PreferenceStore::getLastIPPort},
    };
    return all;
}

// Searches the raw XML text instead of parsing it, so the keys come back in the order they were
// written and a repeated key shows up twice. Keys of nested dictionaries would be listed too, and
// entities are not decoded.
std::vector<std::string> keysInFileOrder(const std::string& xml) {
    std::vector<std::string> keys;
    const std::regex key("<key>([^<]*)</key>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), key); it != std::sregex_iterator();
         ++it) {
        // Group 1 is the text between the tags, so <key>UID</key> adds UID.
        keys.push_back((*it)[1]);
    }
    return keys;
}

// The copy step of the app, as the copy script does it: the staged file into the user's folder.
bool copyStagingToUser(const std::string& staging, const std::string& user) {
    // With an error_code, copy_file reports a failure through the return value instead of
    // throwing, which is the true or false result the save functions expect of their copy
    // callback.
    std::error_code error;
    // Without overwrite_existing the copy fails as soon as the user file exists, as it does in the
    // preferences test that stores a DingUID first.
    fs::copy_file(staging, user, fs::copy_options::overwrite_existing, error);
    return !error;
}

// The flags and the proxy port differ from the built-in defaults (https on, proxy off, 8080), so a
// value read back cannot be mistaken for a fallback. The server name is a dotted address because
// the save also splits it into ServerIP1 to ServerIP4.
SetupViewForm sampleSetupForm() {
    SetupViewForm form;
    form.printerDescription = "Office Printer";
    form.serverName = "192.168.1.20";
    form.useHttps = false;
    form.serverPort = "8080";
    form.useProxy = true;
    form.proxyIP1 = "10";
    form.proxyIP2 = "1";
    form.proxyIP3 = "2";
    form.proxyIP4 = "3";
    form.proxyPort = "3128";
    form.userName = "proxy user";
    // A distinctive text, so a search of the log or of the staged file finds nothing else by
    // chance.
    form.password = "Top$ecret-Pw";
    form.printUID = "123456";
    return form;
}

// Sets the https and proxy flags the opposite way from the setup form and uses another password,
// so the tests of the two save paths cannot pass on each other's values. The server is given as
// four octets here, not as one name.
PreferencesForm samplePreferencesForm() {
    PreferencesForm form;
    form.corpName = "Acme Corp";
    form.serverIP1 = "172";
    form.serverIP2 = "16";
    form.serverIP3 = "0";
    form.serverIP4 = "9";
    form.serverPort = "80";
    form.useHttps = true;
    form.useProxy = false;
    form.proxyIP1 = "0";
    form.proxyIP2 = "0";
    form.proxyIP3 = "0";
    form.proxyIP4 = "0";
    form.proxyPort = "8080";
    form.userName = "";
    form.password = "Other$ecret-Pw";
    form.useLocalServer = true;
    form.useHttpsForLocalServer = false;
    form.localServerIP1 = "192";
    form.localServerIP2 = "168";
    form.localServerIP3 = "0";
    form.localServerIP4 = "7";
    form.localServerPort = "";
    return form;
}

// Adds the expected log ending to CoreTest, whose folders_ gives each test its own home, staging
// and resources paths.
class PreferenceStoreTest : public CoreTest {
  protected:
    // The end of the copy step's log line: the system-wide folder and this test's user folder.
    std::string placedIn() const {
        // For a home of /tmp/h this gives "/etc/velquin/ and /tmp/h/.config/velquin/ ." The space
        // before the full stop belongs to the logged text.
        return "/etc/velquin/ and " + folders_.home() + "/.config/velquin/ .";
    }
};

// Reading and writing use different folders: getters look under the home folder, saves go to the
// staging folder. A saved value is therefore not visible to the getters until the copy step has
// run. Both directory getters end in a slash, so a file name can be appended directly.
TEST_F(PreferenceStoreTest, LocationsFollowHomeAndStagingFolder) {
    EXPECT_EQ(PreferenceStore::getReadPreferenceDirectory(), folders_.home() + "/.config/velquin/");
    EXPECT_EQ(PreferenceStore::getWritePreferenceDirectory(), folders_.staging() + "/");
    EXPECT_EQ(PreferenceStore::getReadPreferencePath(), folders_.userPreferencePath());
    EXPECT_EQ(PreferenceStore::getWritePreferencePath(), folders_.stagedPreferencePath());
}

// A defaults file that parses but holds no keys is enough to bring in the built-in table. That
// differs from having no defaults file, where every getter gives an empty string.
TEST_F(PreferenceStoreTest, EmptyDefaultsFileGivesTheBuiltInDefaults) {
    writeDefaults(plistWithBody("<dict/>"));
    // Lists the 19 keys that have a built-in value. The other nine of the 28 in getters(), such as
    // CorpName and LastIP, are expected to be empty.
    const std::map<std::string, std::string> expected = {
        {"ServerPort", "80"},
        {"LocalServerPort", "80"},
        {"ProxyPort", "8080"},
        {"UseHttps", "1"},
        {"UseProxy", "0"},
        {"UseLocalServer", "0"},
        {"ServerIP1", "0"},
        {"ServerIP2", "0"},
        {"ServerIP3", "0"},
        {"ServerIP4", "0"},
        {"ProxyIP1", "0"},
        {"ProxyIP2", "0"},
        {"ProxyIP3", "0"},
        {"ProxyIP4", "0"},
        {"LocalServerIP1", "0"},
        {"LocalServerIP2", "0"},
        {"LocalServerIP3", "0"},
        {"LocalServerIP4", "0"},
        {"UseHttpsForLocalServer", "0"},
    };
    for (const auto& [key, getter] : getters()) {
        const auto found = expected.find(key);
        // A key missing from the map means an empty string is expected, so a new getter without a
        // built-in value passes with no entry here.
        EXPECT_EQ(getter(), found == expected.end() ? "" : found->second) << key;
    }
    EXPECT_EQ(PreferenceStore::getProxyIPAddress(), "0.0.0.0");
    EXPECT_EQ(PreferenceStore::getServerIPAddress(), "0.0.0.0");
    EXPECT_EQ(PreferenceStore::getLocalServerIPAddress(), "0.0.0.0");
    EXPECT_EQ(PreferenceStore::getHttpString(), "https");
}

// The built-in table is not used when the defaults file is missing. Four empty octets still get
// their separators, which makes "...", and the scheme is https because an empty flag is not "0".
TEST_F(PreferenceStoreTest, WithoutDefaultsFileEveryValueIsEmpty) {
    for (const auto& [key, getter] : getters()) {
        EXPECT_EQ(getter(), "") << key;
        EXPECT_EQ(PreferenceStore::getInitConfigValue(key), "") << key;
    }
    EXPECT_EQ(PreferenceStore::getProxyIPAddress(), "...");
    EXPECT_EQ(PreferenceStore::getServerIPAddress(), "...");
    EXPECT_EQ(PreferenceStore::getLocalServerIPAddress(), "...");
    EXPECT_EQ(PreferenceStore::getHttpString(), "https");
}

// A defaults file that does not parse gives an empty port, not the built-in 80, so the built-in
// table depends on a file that could be read.
TEST_F(PreferenceStoreTest, UnreadableDefaultsFileCountsAsMissing) {
    writeDefaults("not a property list");
    EXPECT_EQ(PreferenceStore::getServerPort(), "");
    EXPECT_EQ(PreferenceStore::getProxyPort(), "");
}

// The fallback works key by key: a file holding two keys replaces those two values and leaves the
// others to the built-in table.
TEST_F(PreferenceStoreTest, DefaultsFileValuesWinOverTheBuiltInTable) {
    writeDefaults(plistOfStrings({{"ServerPort", "631"}, {"CorpName", "Default Corp"}}));
    EXPECT_EQ(PreferenceStore::getServerPort(), "631");
    EXPECT_EQ(PreferenceStore::getCorpName(), "Default Corp");
    EXPECT_EQ(PreferenceStore::getProxyPort(), "8080");  // not in the file: built-in
}

TEST_F(PreferenceStoreTest, ShippedDefaultsFileMatchesTheBuiltInTable) {
    // The macro must expand to a string literal, since it is joined to the file name at compile
    // time. This overload of copy_file throws, so a missing source file fails the test here and
    // not later as a wrong value.
    fs::copy_file(VELQUIN_SOURCE_RESOURCES_DIR "/InitConfig.plist",
                  folders_.resources() + "/InitConfig.plist");
    // This value comes from the file itself, as the built-in table has 80 for the same key.
    EXPECT_EQ(PreferenceStore::getServerPort(), "443");
    EXPECT_EQ(PreferenceStore::getProxyPort(), "8080");
    EXPECT_EQ(PreferenceStore::getUseHttps(), "1");
    EXPECT_EQ(PreferenceStore::getUseProxy(), "0");
    EXPECT_EQ(PreferenceStore::getServerIPAddress(), "0.0.0.0");
    EXPECT_EQ(PreferenceStore::getCorpName(), "");
}

// Presence decides, not content. The stored empty ServerPort hides the default 80, while ProxyPort
// is absent and falls back to 8080. getConfigValue shows the difference: an empty string for the
// first, nullopt for the second, because it does not fall back.
TEST_F(PreferenceStoreTest, StoredValuesWinAndAnEmptyStringCountsAsStored) {
    writeDefaults(plistWithBody("<dict/>"));
    writeUserPreferences(plistOfStrings({{"ServerPort", ""}, {"CorpName", "Acme Corp"}}));
    EXPECT_EQ(PreferenceStore::getServerPort(), "");
    EXPECT_EQ(PreferenceStore::getConfigValue("ServerPort"), std::optional<std::string>(""));
    EXPECT_EQ(PreferenceStore::getCorpName(), "Acme Corp");
    EXPECT_EQ(PreferenceStore::getConfigValue("ProxyPort"), std::nullopt);
    EXPECT_EQ(PreferenceStore::getProxyPort(), "8080");
}

TEST_F(PreferenceStoreTest, ComposedAddressNeedsAllFourStoredOctets) {
    writeDefaults(plistOfStrings(
        {{"ProxyIP1", "9"}, {"ProxyIP2", "9"}, {"ProxyIP3", "9"}, {"ProxyIP4", "9"}}));
    writeUserPreferences(plistOfStrings({{"ProxyIP1", "10"},
                                         {"ProxyIP2", "0"},
                                         {"ProxyIP3", "0"},
                                         {"ServerIP1", "1"},
                                         {"ServerIP2", "2"},
                                         {"ServerIP3", ""},
                                         {"ServerIP4", "4"}}));
    EXPECT_EQ(PreferenceStore::getProxyIPAddress(), "9.9.9.9");  // three of four: defaults only
    EXPECT_EQ(PreferenceStore::getInitProxyIPAddress(), "9.9.9.9");
    // All four octets are stored, and the empty third one counts, so the address is joined as it
    // stands with two dots in a row.
    EXPECT_EQ(PreferenceStore::getServerIPAddress(), "1.2..4");
    // No local server octet is in either file, so all four come from the built-in table.
    EXPECT_EQ(PreferenceStore::getLocalServerIPAddress(), "0.0.0.0");
}

// The flag is compared as exact text. A leading space, a word or an empty string is not "0" and so
// gives https; a change that trims or parses the value would break the " 0" case.
TEST_F(PreferenceStoreTest, SchemeIsHttpOnlyForExactlyZero) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0", "http"}, {"1", "https"}, {"", "https"}, {" 0", "https"}, {"no", "https"}};
    for (const auto& [stored, scheme] : cases) {
        // Each pass replaces the user file, which works because the store reads it again on every
        // call.
        writeUserPreferences(plistOfStrings({{"UseHttps", stored}}));
        EXPECT_EQ(PreferenceStore::getHttpString(), scheme) << '"' << stored << '"';
    }
    // The same rule as for the scheme: an empty flag counts as checked, and "0" is what unchecks
    // it.
    EXPECT_TRUE(PreferenceStore::isCheckedFlag(""));
    EXPECT_TRUE(PreferenceStore::isCheckedFlag("1"));
    EXPECT_FALSE(PreferenceStore::isCheckedFlag("0"));
}

// Integers and booleans are turned into text: 8443 becomes "8443", -5 keeps its sign, and true and
// false become "1" and "0". The converted false then works like a stored "0", so the scheme is
// http.
TEST_F(PreferenceStoreTest, HandEditedValuesOfOtherTypes) {
    writeDefaults(plistWithBody("<dict/>"));
    writeUserPreferences(
        plistWithBody("<dict><key>ServerPort</key><integer>8443</integer>"
                      "<key>UseHttps</key><false/>"
                      "<key>UseProxy</key><true/>"
                      "<key>ProxyPort</key><real>3128.5</real>"
                      "<key>CorpName</key><array><string>x</string></array>"
                      "<key>UserName</key><dict><key>a</key><string>b</string></dict>"
                      "<key>Password</key><data>AAEC</data>"
                      "<key>DingUID</key><date>2024-01-01T00:00:00Z</date>"
                      "<key>UID</key><integer>-5</integer></dict>"));
    EXPECT_EQ(PreferenceStore::getServerPort(), "8443");
    EXPECT_EQ(PreferenceStore::getUseHttps(), "0");
    EXPECT_EQ(PreferenceStore::getHttpString(), "http");
    EXPECT_EQ(PreferenceStore::getUseProxy(), "1");
    EXPECT_EQ(PreferenceStore::getPrintUID(), "-5");
    // Other types count as absent and fall back to the defaults.
    EXPECT_EQ(PreferenceStore::getProxyPort(), "8080");
    EXPECT_EQ(PreferenceStore::getCorpName(), "");
    EXPECT_EQ(PreferenceStore::getUserName(), "");
    EXPECT_EQ(PreferenceStore::getPassword(), "");
    EXPECT_EQ(PreferenceStore::getDingUID(), "");
}

TEST_F(PreferenceStoreTest, BrokenUserFilesGiveTheDefaults) {
    writeDefaults(plistWithBody("<dict/>"));
    // The two entries with binary content pass an explicit length, 18 and 19 bytes. The garbage
    // entry needs it because its first byte is NUL: built from the bare pointer, the string would
    // be empty and repeat the first case.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty file", ""},
        {"garbage", std::string("\x00\xff\xfe garbage <dict>", 18)},
        {"array root", plistWithBody("<array><string>80</string></array>")},
        {"string root", plistWithBody("<string>ServerPort</string>")},
        {"truncated", plistOfStrings({{"ServerPort", "1"}}).substr(0, 200)},
        {"unclosed tags", plistWithBody("<dict><key>ServerPort</key><string>1")},
        {"bplist header only", "bplist00"},
        {"bplist garbage", std::string("bplist00\xd1\x01\x02\x51\x41\x51\x42\x08\x0b\x0d\xff", 19)},
    };
    for (const auto& [name, content] : files) {
        writeUserPreferences(content);
        EXPECT_EQ(PreferenceStore::getServerPort(), "80") << name;
        // Shows that the 80 above is the fallback and was not read from the file. This matters for
        // the array root, whose one element is also "80".
        EXPECT_EQ(PreferenceStore::getConfigValue("ServerPort"), std::nullopt) << name;
        EXPECT_EQ(PreferenceStore::getProxyIPAddress(), "0.0.0.0") << name;
    }
    // The file has to go first, since create_directory does not replace an existing file.
    fs::remove(folders_.userPreferencePath());
    fs::create_directory(folders_.userPreferencePath());  // a folder where the file should be
    EXPECT_EQ(PreferenceStore::getServerPort(), "80");
}

// The getters take the binary form through the same path as XML, so the caller does not have to
// say which format the user file has.
TEST_F(PreferenceStoreTest, ReadsBinaryPropertyLists) {
    const std::string binary =
        testsupport::binaryPropertyList({{"ServerPort", "9100"}, {"CorpName", "Acme Corp"}});
    // Stops the test here if no binary list could be made; an empty user file would otherwise show
    // up as misleading getter failures.
    ASSERT_FALSE(binary.empty());
    writeUserPreferences(binary);
    EXPECT_EQ(PreferenceStore::getServerPort(), "9100");
    EXPECT_EQ(PreferenceStore::getCorpName(), "Acme Corp");
}

// Found by the preference-file fuzz target: a binary property list whose string or key (in its
// UTF-16 form, as other tools write non-ASCII text) holds a NUL made libplist's getters abort the
// whole app. Such a value counts as absent; the file's other values still read.
TEST_F(PreferenceStoreTest, StringsHoldingANulCountAsAbsent) {
    writeDefaults(plistWithBody("<dict/>"));
    // Each file is built with its byte count (80, 77 and 73) because the data holds NUL bytes,
    // where a string made from the bare pointer would end. Anyone who edits the bytes must adjust
    // the count. The name labels a failure through SCOPED_TRACE.
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        // {"CorpName": "Acme", "UserName": "é\0b"} as Python's plistlib writes it.
        {"UTF-16 string",
         std::string("bplist00\xd2\x01\x02\x03\x04\x58\x43\x6f\x72\x70\x4e\x61\x6d\x65\x58\x55"
                     "\x73\x65\x72\x4e\x61\x6d\x65\x54\x41\x63\x6d\x65\x63\x00\xe9\x00\x00\x00"
                     "\x62\x08\x0d\x16\x1f\x24\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00"
                     "\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                     "\x00\x2b",
                     80)},
        // {"CorpName": "Acme", "UserName": "a\0b"}, an ASCII string with its length.
        {"ASCII string",
         std::string("\x62\x70\x6c\x69\x73\x74\x30\x30\xd2\x01\x02\x03\x04\x58\x43\x6f\x72\x70"
                     "\x4e\x61\x6d\x65\x58\x55\x73\x65\x72\x4e\x61\x6d\x65\x54\x41\x63\x6d\x65"
                     "\x53\x61\x00\x62\x08\x0d\x16\x1f\x24\x00\x00\x00\x00\x00\x00\x01\x01\x00"
                     "\x00\x00\x00\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                     "\x00\x00\x00\x00\x28",
                     77)},
        // {"CorpName": "Acme", "é\0k": "v"}: the NUL in a key aborted the walk over the keys.
        {"UTF-16 key",
         std::string("bplist00\xd2\x01\x02\x03\x04\x58\x43\x6f\x72\x70\x4e\x61\x6d\x65\x63"
                     "\x00\xe9\x00\x00\x00\x6b\x54\x41\x63\x6d\x65\x51\x76\x08\x0d\x16\x1d"
                     "\x22\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x05"
                     "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x24",
                     73)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeUserPreferences(c.file);
        // The plain entry beside the one with the NUL must still be read, so dropping the whole
        // file would fail here.
        EXPECT_EQ(PreferenceStore::getCorpName(), "Acme");
        const auto userName = PreferenceStore::getConfigValue("UserName");
        // Passes when the value is absent or when its text holds no NUL. The third file has no
        // UserName key, so there the lookup is simply empty.
        EXPECT_TRUE(!userName || userName->find('\0') == std::string::npos);
    }
}

// Guards against caching: the second write must be seen by the next call in the same process.
// Tests that rewrite the user file in a loop depend on this too.
TEST_F(PreferenceStoreTest, EveryCallReadsTheFileAfresh) {
    writeUserPreferences(plistOfStrings({{"CorpName", "First"}}));
    EXPECT_EQ(PreferenceStore::getCorpName(), "First");
    writeUserPreferences(plistOfStrings({{"CorpName", "Second"}}));
    EXPECT_EQ(PreferenceStore::getCorpName(), "Second");
}

TEST_F(PreferenceStoreTest, SetupViewWriteSetsItsFifteenKeysInOrder) {
    // The false flag turns the copy step off, so the callback can be empty and the result stays in
    // the staging folder until the test copies it.
    ASSERT_TRUE(PreferenceStore::saveSetupView(sampleSetupForm(), "10.0.0.5", "8080", false, {}));
    const std::string xml = readFile(folders_.stagedPreferencePath());
    // Its own fifteen first, then the same server as the preferences window holds it.
    EXPECT_EQ(
        keysInFileOrder(xml),
        (std::vector<std::string>{
            "PrinterDescription", "ServerName", "UseHttps", "ServerPort", "UseProxy", "ProxyIP1",
            "ProxyIP2", "ProxyIP3", "ProxyIP4", "ProxyPort", "UserName", "Password", "UID",
            "LastIP", "LastIPPort", "ServerIP1", "ServerIP2", "ServerIP3", "ServerIP4"}));
    // Read back through the store, as the app does once the copy step has placed the file.
    ASSERT_TRUE(copyStagingToUser(folders_.stagedPreferencePath(), folders_.userPreferencePath()));
    EXPECT_EQ(PreferenceStore::getPortName(), "Office Printer");
    EXPECT_EQ(PreferenceStore::getServerName(), "192.168.1.20");
    EXPECT_EQ(PreferenceStore::getUseHttps(), "0");
    EXPECT_EQ(PreferenceStore::getServerPort(), "8080");
    EXPECT_EQ(PreferenceStore::getUseProxy(), "1");
    EXPECT_EQ(PreferenceStore::getProxyIPAddress(), "10.1.2.3");
    EXPECT_EQ(PreferenceStore::getProxyPort(), "3128");
    EXPECT_EQ(PreferenceStore::getUserName(), "proxy user");
    EXPECT_EQ(PreferenceStore::getPassword(), "Top$ecret-Pw");
    EXPECT_EQ(PreferenceStore::getPrintUID(), "123456");
    EXPECT_EQ(PreferenceStore::getLastIP(), "10.0.0.5       ");
    EXPECT_EQ(PreferenceStore::getLastIPPort(), "8080 ");
    // The single serverName was split on saving into 192, 168, 1 and 20, and the getter joins
    // those four keys again.
    EXPECT_EQ(PreferenceStore::getServerIPAddress(), "192.168.1.20");
    // The preferences window's own keys were never stored: their defaults show.
    EXPECT_EQ(PreferenceStore::getConfigValue("CorpName"), std::nullopt);
    EXPECT_EQ(PreferenceStore::getCorpName(), "");
}

TEST_F(PreferenceStoreTest, LastIPAndPortArePaddedOrCarriedOver) {
    // The stored values are already padded, and a save without a new address must pass them on
    // unchanged.
    writeUserPreferences(plistOfStrings({{"LastIP", "1.2.3.4        "}, {"LastIPPort", "81   "}}));
    // ip and port are the arguments, where nullopt means no value was given; lastIP and lastIPPort
    // are the expected results.
    struct Case {
        std::optional<std::string> ip, port;
        std::string lastIP, lastIPPort;
    };
    // Padding sets a minimum width and never cuts, so the 16-character address and the 6-character
    // port stay whole. An empty string is still a given value and becomes all spaces, while
    // nullopt takes the stored pair. An address without a port is ignored, so the old address is
    // not joined by a new port or the reverse.
    const std::vector<Case> cases = {
        {"10.0.0.5", "8080", "10.0.0.5       ", "8080 "},
        {"255.255.255.255", "65535", "255.255.255.255", "65535"},
        {"1234567890123456", "123456", "1234567890123456", "123456"},
        {"", "", std::string(15, ' '), std::string(5, ' ')},
        {std::nullopt, std::nullopt, "1.2.3.4        ", "81   "},
        {"10.0.0.5", std::nullopt, "1.2.3.4        ", "81   "},  // both or neither
    };
    for (const auto& c : cases) {
        const auto settings = PreferenceStore::buildSetupViewSettings({}, c.ip, c.port);
        // The settings come as an ordered list, and the map allows lookup by key. With at(), a key
        // missing from the list throws and fails the test.
        const std::map<std::string, std::string> values(settings.begin(), settings.end());
        EXPECT_EQ(values.at("LastIP"), c.lastIP) << c.ip.value_or("none");
        EXPECT_EQ(values.at("LastIPPort"), c.lastIPPort) << c.port.value_or("none");
    }
}

// With nothing given and nothing stored, both keys are still written but stay empty; they are not
// filled with spaces as a given empty string is.
TEST_F(PreferenceStoreTest, LastIPWithoutSignInOrStoredValueIsEmpty) {
    writeDefaults(plistWithBody("<dict/>"));
    const auto settings = PreferenceStore::buildSetupViewSettings({}, std::nullopt, std::nullopt);
    const std::map<std::string, std::string> values(settings.begin(), settings.end());
    EXPECT_EQ(values.at("LastIP"), "");
    EXPECT_EQ(values.at("LastIPPort"), "");
}

TEST_F(PreferenceStoreTest, PreferencesWriteSetsItsKeysInOrderAndCarriesDingUID) {
    writeUserPreferences(plistOfStrings({{"DingUID", "ding-42"}, {"ServerName", "1.1.1.1"}}));
    int copies = 0;
    // Unlike saveSetupView, this save has no flag for the copy step. The callback does a real
    // copy, so the getters below read the new file.
    ASSERT_TRUE(PreferenceStore::savePreferences(samplePreferencesForm(), [&] {
        ++copies;
        return copyStagingToUser(folders_.stagedPreferencePath(), folders_.userPreferencePath());
    }));
    EXPECT_EQ(copies, 1);
    // Compares the complete list, 22 keys from the form followed by DingUID and ServerName, so an
    // extra, missing or moved key fails.
    EXPECT_EQ(keysInFileOrder(readFile(folders_.stagedPreferencePath())),
              (std::vector<std::string>{"CorpName",
                                        "ServerIP1",
                                        "ServerIP2",
                                        "ServerIP3",
                                        "ServerIP4",
                                        "ServerPort",
                                        "UseHttps",
                                        "UseProxy",
                                        "ProxyIP1",
                                        "ProxyIP2",
                                        "ProxyIP3",
                                        "ProxyIP4",
                                        "ProxyPort",
                                        "UserName",
                                        "Password",
                                        "UseLocalServer",
                                        "UseHttpsForLocalServer",
                                        "LocalServerIP1",
                                        "LocalServerIP2",
                                        "LocalServerIP3",
                                        "LocalServerIP4",
                                        "LocalServerPort",
                                        "DingUID",
                                        "ServerName"}));
    // The old user file has been overwritten by now, so this value can only have come through the
    // staged file.
    EXPECT_EQ(PreferenceStore::getDingUID(), "ding-42");
    EXPECT_EQ(PreferenceStore::getCorpName(), "Acme Corp");
    EXPECT_EQ(PreferenceStore::getServerIPAddress(), "172.16.0.9");
    EXPECT_EQ(PreferenceStore::getUseHttps(), "1");
    EXPECT_EQ(PreferenceStore::getUseProxy(), "0");
    EXPECT_EQ(PreferenceStore::getUseLocalServer(), "1");
    EXPECT_EQ(PreferenceStore::getUseHttpsForLocalServer(), "0");
    EXPECT_EQ(PreferenceStore::getLocalServerIPAddress(), "192.168.0.7");
    EXPECT_EQ(PreferenceStore::getLocalServerPort(), "");
    // The setup view's form of the server is the one saved here, not the one stored before.
    EXPECT_EQ(PreferenceStore::getServerName(), "172.16.0.9");
}

TEST_F(PreferenceStoreTest, StagingCopyIsPrivateAndReplacesAPlantedLink) {
    // The link at the staged path points to this file. If the save wrote through the link, the
    // text "precious" would be gone.
    const std::string victim = folders_.root() + "/victim";
    writeFile(victim, "precious");
    fs::create_symlink(victim, folders_.stagedPreferencePath());
    ASSERT_TRUE(
        PreferenceStore::saveSetupView(sampleSetupForm(), std::nullopt, std::nullopt, false, {}));
    EXPECT_EQ(readFile(victim), "precious");
    // lstat describes the path itself. stat would follow a link and report a regular file even if
    // the link were still there.
    struct stat info = {};
    ASSERT_EQ(::lstat(folders_.stagedPreferencePath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type. The
    // staged file holds the password as readable text, so it must stay readable and writable by
    // its owner alone.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_THAT(readFile(folders_.stagedPreferencePath()), HasSubstr("Top$ecret-Pw"));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folders_.staging()), fs::directory_iterator()),
              1);
}

TEST_F(PreferenceStoreTest, SetupViewWriteLogsWithoutThePassword) {
    // The capture has to exist before the save, or the lines written by it would be missed.
    StderrCapture log;
    int copies = 0;
    // The comma expression counts the call and then returns true, so the store sees a successful
    // copy although no file is moved.
    ASSERT_TRUE(PreferenceStore::saveSetupView(sampleSetupForm(), "10.0.0.5", "8080", true,
                                               [&] { return ++copies, true; }));
    EXPECT_EQ(copies, 1);
    const std::string text = log.text();
    EXPECT_THAT(text, HasSubstr("prePath = " + folders_.staging() + "/\n"));
    EXPECT_THAT(text, HasSubstr("dicSetting = {}\n"));
    EXPECT_THAT(text, HasSubstr("UserName = \"proxy user\""));
    // The log shows the padded value, and the quotes make its trailing spaces visible.
    EXPECT_THAT(text, HasSubstr("LastIP = \"10.0.0.5       \""));
    EXPECT_THAT(text, HasSubstr("[saveDingUIDToConfigPlist] Succeeded to copy file "
                                "com.tamsk.Orbenst.plist to " +
                                placedIn()));
    // Even the key name must stay out of the log, so the entry has to be left out and not just
    // masked.
    EXPECT_THAT(text, Not(HasSubstr("Password")));
    EXPECT_THAT(text, Not(HasSubstr("Top$ecret-Pw")));
}

TEST_F(PreferenceStoreTest, CopyStepRunsOnlyWhenAskedAndAfterASuccessfulWrite) {
    int copies = 0;
    // Counts the call and reports failure, which lets the test tell a copy that ran and failed
    // from one that was never started.
    const auto countingCopy = [&] { return ++copies, false; };
    {
        // Each block has its own capture, so the text checked in it comes from that one save.
        StderrCapture log;
        EXPECT_TRUE(PreferenceStore::saveSetupView(sampleSetupForm(), std::nullopt, std::nullopt,
                                                   false, countingCopy));
        EXPECT_EQ(copies, 0);
        EXPECT_THAT(log.text(), Not(HasSubstr("copy file")));
    }
    {
        StderrCapture log;
        // The write succeeds here, so the false result comes from the callback, and the counter
        // shows that it ran once.
        EXPECT_FALSE(PreferenceStore::saveSetupView(sampleSetupForm(), std::nullopt, std::nullopt,
                                                    true, countingCopy));
        EXPECT_EQ(copies, 1);
        EXPECT_THAT(log.text(), HasSubstr("[saveDingUIDToConfigPlist] Failed to copy file "
                                          "com.tamsk.Orbenst.plist to " +
                                          placedIn()));
    }
    // A staging folder that cannot be written: no copy, the failure line all the same.
    fs::remove_all(folders_.staging());
    {
        StderrCapture log;
        EXPECT_FALSE(PreferenceStore::saveSetupView(sampleSetupForm(), std::nullopt, std::nullopt,
                                                    true, countingCopy));
        EXPECT_THAT(log.text(), HasSubstr("[saveDingUIDToConfigPlist] Failed to copy file"));
    }
    {
        StderrCapture log;
        // The staging folder is still missing from the block above, so this save also fails before
        // the copy step.
        EXPECT_FALSE(PreferenceStore::savePreferences(samplePreferencesForm(), countingCopy));
        const std::string text = log.text();
        // The newline in front shows that this message starts its own line without the bracketed
        // name that the setup view's message carries.
        EXPECT_THAT(text, HasSubstr("\nVelquin: Failed to copy file com.tamsk.Orbenst.plist to " +
                                    placedIn()));
        EXPECT_THAT(text, Not(HasSubstr("Other$ecret-Pw")));
    }
    // Still one: neither save without a staging folder reached the callback.
    EXPECT_EQ(copies, 1);
}

TEST_F(PreferenceStoreTest, PreferencesWriteLogsSuccessWithoutPrefix) {
    StderrCapture log;
    // The callback only reports success and copies nothing, so this test covers the result and the
    // log, not the user file.
    EXPECT_TRUE(PreferenceStore::savePreferences(samplePreferencesForm(), [] { return true; }));
    const std::string text = log.text();
    EXPECT_THAT(text, HasSubstr("Velquin: Succeeded to copy file com.tamsk.Orbenst.plist to " +
                                placedIn()));
    EXPECT_THAT(text, HasSubstr("CorpName = \"Acme Corp\""));
    EXPECT_THAT(text, Not(HasSubstr("Other$ecret-Pw")));
    // The preferences save keeps to the same rule as the setup view: neither the password nor its
    // key is logged, while other settings such as CorpName are.
    EXPECT_THAT(text, Not(HasSubstr("Password")));
}

}  // namespace
}  // namespace velquin
