#include "PreferenceStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "FileWrite.h"
#include "Locations.h"
#include "PropertyList.h"
#include "SettingsFile.h"
#include "SystemLog.h"
#include "TextRules.h"

namespace velquin {

namespace {

// The copy step's log line, naming the folders it places the file in on this system.
std::string copyLine(bool copied) {
    const platform::PreferenceLocations where = platform::preferenceLocations();
    return std::string(copied ? "Succeeded" : "Failed") + " to copy file " + kPreferenceFileName +
           " to " + where.systemFolder + " and " + where.userFolder + " .";
}

// The default of a key the defaults file was read but lacks.
std::string fallbackDefault(const std::string& key) {
    const settings::Setting* setting = settings::findSetting(key.c_str());
    return setting == nullptr ? std::string() : std::string(setting->fallback);
}

std::string valueOf(const std::string& key) {
    return PreferenceStore::lookupSetting(key).value;
}

// The value of a key from a file (locked, the user's, a site file), without the defaults.
std::optional<SettingLookup> valueFromFiles(const std::string& key, const SettingLayers& layers) {
    if (auto locked = layers.lockedValue(key)) {
        return SettingLookup{std::move(locked->value), SettingSource::LockedFile,
                             std::move(locked->file)};
    }
    if (auto stored = PreferenceStore::getConfigValue(key)) {
        return SettingLookup{std::move(*stored), SettingSource::UserFile,
                             PreferenceStore::getReadPreferencePath()};
    }
    if (auto site = layers.siteValue(key)) {
        return SettingLookup{std::move(site->value), SettingSource::SiteFile,
                             std::move(site->file)};
    }
    return std::nullopt;
}

// A writer's settings with every locked key holding its locked value.
OrderedSettings withLockedValues(OrderedSettings settings) {
    const SettingLayers layers = readSettingLayers();
    for (auto& [key, value] : settings) {
        if (auto locked = layers.lockedValue(key)) {
            value = std::move(locked->value);
        }
    }
    return settings;
}

std::string joinOctets(const std::string& a, const std::string& b, const std::string& c,
                       const std::string& d) {
    return a + "." + b + "." + c + "." + d;
}

// The four octets of a group from the files (without administrator's files: the user
// preference file only), joined; nothing when any one is missing, so that stored and default
// octets are never mixed.
std::optional<std::string> storedAddress(const std::string& prefix) {
    const SettingLayers layers = readSettingLayers();
    std::array<std::string, 4> octets;
    for (std::size_t i = 0; i < octets.size(); ++i) {
        auto value = valueFromFiles(prefix + std::to_string(i + 1), layers);
        if (!value) {
            return std::nullopt;
        }
        octets[i] = std::move(value->value);
    }
    return joinOctets(octets[0], octets[1], octets[2], octets[3]);
}

std::string defaultAddress(const std::string& prefix) {
    return joinOctets(PreferenceStore::getInitConfigValue(prefix + "1"),
                      PreferenceStore::getInitConfigValue(prefix + "2"),
                      PreferenceStore::getInitConfigValue(prefix + "3"),
                      PreferenceStore::getInitConfigValue(prefix + "4"));
}

// Where the two forms of the cloud server stand in the writers' tables.
constexpr std::size_t kServerNameRow = settings::indexOfFormSetting<SetupViewForm>("ServerName");
constexpr std::size_t kServerIPRow = settings::indexOfFormSetting<PreferencesForm>("ServerIP1");
static_assert(settings::indexOfFormSetting<PreferencesForm>("ServerIP4") == kServerIPRow + 3,
              "the four octets stand together");

// Keys of the other writer that the user's file holds, appended after a writer's own keys (in the
// order of settings::kSettings), so that neither window's save drops what the other one stored.
// Keys the writer already set are left alone.
void keepStoredKeys(OrderedSettings& settings) {
    std::vector<std::string> missing;
    for (const std::string& key : preferenceKeys()) {
        const bool own = std::any_of(settings.begin(), settings.end(),
                                     [&key](const auto& entry) { return entry.first == key; });
        if (!own) {
            missing.push_back(key);
        }
    }
    const auto stored = plist::readTextEntries(PreferenceStore::getReadPreferencePath(), missing);
    if (!stored) {
        return;
    }
    for (const auto& [key, value] : stored->entries) {
        // A value no writer can store would make every save fail: it is dropped instead.
        if (isStorableText(value)) {
            settings.emplace_back(key, value);
        }
    }
}

// The four octets of a dotted address as the preferences window holds them (decimal, at most
// 255 each, leading zeros dropped), or nothing when it is not such an address.
std::optional<std::array<std::string, 4>> octetsOf(const std::string& address) {
    std::array<std::string, 4> octets;
    std::size_t part = 0;
    unsigned value = 0;
    bool digits = false;
    for (std::size_t i = 0; i <= address.size(); ++i) {
        const char c = i < address.size() ? address[i] : '.';
        if (c == '.') {
            if (!digits || part == octets.size()) {
                return std::nullopt;
            }
            octets[part++] = std::to_string(value);
            value = 0;
            digits = false;
        } else if (c >= '0' && c <= '9' && (value = value * 10 + unsigned(c - '0')) <= 255) {
            digits = true;
        } else {
            return std::nullopt;
        }
    }
    if (part != octets.size()) {
        return std::nullopt;
    }
    return octets;
}

std::string padRight(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

const char* flag(bool on) {
    return on ? "1" : "0";
}

// A form's settings in its table's order; `ownValue` gives the values the writer fills itself.
template <class Form, class OwnValue>
OrderedSettings settingsOf(const Form& form, const OwnValue& ownValue) {
    OrderedSettings written;
    for (const settings::FormSetting<Form>& setting : settings::formSettings<Form>()) {
        std::string value;
        if (setting.text != nullptr) {
            value = form.*setting.text;
        } else if (setting.flag != nullptr) {
            value = flag(form.*setting.flag);
        } else {
            value = ownValue(std::string(setting.key));
        }
        written.emplace_back(setting.key, std::move(value));
    }
    return written;
}

// Logs the staging, writes it and runs the copy step with the writer's own log lines.
bool stageAndCopy(const OrderedSettings& settings, bool copyFlag,
                  const std::function<bool()>& copyStep, const std::string& linePrefix,
                  bool* staged = nullptr) {
    const bool written = PreferenceStore::writeStagingCopy(settings);
    if (staged != nullptr) {
        *staged = written;
    }
    // Whatever places the staged file next (the copy step here, or the install script) would
    // replace an unreadable user file: it is kept beside it first.
    if (written) {
        PreferenceStore::setAsideUnreadableFile();
    }
    platform::systemLog("dicSetting = " + PreferenceStore::describeForLog(settings));
    if (!copyFlag) {
        return written;
    }
    const bool copied = written && copyStep && copyStep();
    platform::systemLog(linePrefix + copyLine(copied));
    return copied;
}

void logStart() {
    platform::systemLog("prePath = " + PreferenceStore::getWritePreferenceDirectory());
    platform::systemLog("dicSetting = " + PreferenceStore::describeForLog({}));
}

}  // namespace

std::string PreferenceStore::getReadPreferenceDirectory() {
    return platform::preferenceLocations().userFolder;
}

std::string PreferenceStore::getWritePreferenceDirectory() {
    return platform::stagingDirectory();
}

std::string PreferenceStore::getReadPreferencePath() {
    return platform::preferenceFileToRead();
}

std::string PreferenceStore::getWritePreferencePath() {
    return getWritePreferenceDirectory() + platform::currentStagingFileName();
}

std::optional<std::string> PreferenceStore::getConfigValue(const std::string& key) {
    return plist::readTextValue(getReadPreferencePath(), key).value;
}

std::string PreferenceStore::getInitConfigValue(const std::string& key) {
    const auto path = platform::pathForResource("InitConfig", "plist");
    if (!path) {
        return {};
    }
    const auto lookup = plist::readTextValue(*path, key);
    if (!lookup.readable) {
        return {};
    }
    if (lookup.value) {
        return *lookup.value;
    }
    return fallbackDefault(key);
}

SettingLookup PreferenceStore::lookupSetting(const std::string& key) {
    return lookupSetting(key, readSettingLayers());
}

SettingLookup PreferenceStore::lookupSetting(const std::string& key, const SettingLayers& layers) {
    if (auto found = valueFromFiles(key, layers)) {
        return std::move(*found);
    }
    return SettingLookup{getInitConfigValue(key), SettingSource::AppDefaults, {}};
}

std::optional<LayerValue> PreferenceStore::lockedSetting(const std::string& key) {
    return readSettingLayers().lockedValue(key);
}

std::string PreferenceStore::getCorpName() {
    return valueOf("CorpName");
}
std::string PreferenceStore::getServerIPAddress1() {
    return valueOf("ServerIP1");
}
std::string PreferenceStore::getServerIPAddress2() {
    return valueOf("ServerIP2");
}
std::string PreferenceStore::getServerIPAddress3() {
    return valueOf("ServerIP3");
}
std::string PreferenceStore::getServerIPAddress4() {
    return valueOf("ServerIP4");
}
std::string PreferenceStore::getServerPort() {
    return valueOf("ServerPort");
}
std::string PreferenceStore::getUseHttps() {
    return valueOf("UseHttps");
}
std::string PreferenceStore::getUseProxy() {
    return valueOf("UseProxy");
}
std::string PreferenceStore::getProxyIPAddress1() {
    return valueOf("ProxyIP1");
}
std::string PreferenceStore::getProxyIPAddress2() {
    return valueOf("ProxyIP2");
}
std::string PreferenceStore::getProxyIPAddress3() {
    return valueOf("ProxyIP3");
}
std::string PreferenceStore::getProxyIPAddress4() {
    return valueOf("ProxyIP4");
}
std::string PreferenceStore::getProxyPort() {
    return valueOf("ProxyPort");
}
std::string PreferenceStore::getUserName() {
    return valueOf("UserName");
}
std::string PreferenceStore::getPassword() {
    return valueOf("Password");
}
std::string PreferenceStore::getUseLocalServer() {
    return valueOf("UseLocalServer");
}
std::string PreferenceStore::getUseHttpsForLocalServer() {
    return valueOf("UseHttpsForLocalServer");
}
std::string PreferenceStore::getLocalServerIPAddress1() {
    return valueOf("LocalServerIP1");
}
std::string PreferenceStore::getLocalServerIPAddress2() {
    return valueOf("LocalServerIP2");
}
std::string PreferenceStore::getLocalServerIPAddress3() {
    return valueOf("LocalServerIP3");
}
std::string PreferenceStore::getLocalServerIPAddress4() {
    return valueOf("LocalServerIP4");
}
std::string PreferenceStore::getLocalServerPort() {
    return valueOf("LocalServerPort");
}
std::string PreferenceStore::getDingUID() {
    return valueOf("DingUID");
}
std::string PreferenceStore::getPortName() {
    return valueOf("PrinterDescription");
}
std::string PreferenceStore::getPrintUID() {
    return valueOf("UID");
}
std::string PreferenceStore::getServerName() {
    return valueOf("ServerName");
}
std::string PreferenceStore::getLastIP() {
    return valueOf("LastIP");
}
std::string PreferenceStore::getLastIPPort() {
    return valueOf("LastIPPort");
}

std::string PreferenceStore::getProxyIPAddress() {
    return storedAddress("ProxyIP").value_or(getInitProxyIPAddress());
}
std::string PreferenceStore::getInitProxyIPAddress() {
    return defaultAddress("ProxyIP");
}
std::string PreferenceStore::getServerIPAddress() {
    return storedAddress("ServerIP").value_or(getInitServerIPAddress());
}
std::string PreferenceStore::getInitServerIPAddress() {
    return defaultAddress("ServerIP");
}
std::string PreferenceStore::getLocalServerIPAddress() {
    return storedAddress("LocalServerIP").value_or(getInitLocalServerIPAddress());
}
std::string PreferenceStore::getInitLocalServerIPAddress() {
    return defaultAddress("LocalServerIP");
}

std::string PreferenceStore::getHttpString() {
    return getUseHttps() == "0" ? "http" : "https";
}

OrderedSettings PreferenceStore::buildSetupViewSettings(
    const SetupViewForm& form, const std::optional<std::string>& distributedIP,
    const std::optional<std::string>& distributedPort) {
    const bool signedIn = distributedIP && distributedPort;
    OrderedSettings settings = withLockedValues(settingsOf(form, [&](const std::string& key) {
        if (key == "LastIP") {
            return signedIn ? padRight(*distributedIP, 15) : getLastIP();
        }
        return signedIn ? padRight(*distributedPort, 5) : getLastIPPort();
    }));
    // The preferences window holds the same server as four octets: it shows what is saved here.
    if (const auto octets = octetsOf(settings[kServerNameRow].second)) {
        for (std::size_t i = 0; i < octets->size(); ++i) {
            settings.emplace_back("ServerIP" + std::to_string(i + 1), (*octets)[i]);
        }
    }
    keepStoredKeys(settings);
    return withLockedValues(std::move(settings));
}

OrderedSettings PreferenceStore::buildPreferencesSettings(const PreferencesForm& form) {
    OrderedSettings settings =
        withLockedValues(settingsOf(form, [&](const std::string& /*DingUID*/) {
            return form.dingUID ? *form.dingUID : getDingUID();
        }));
    // The setup view holds the same server as one dotted address: it shows what is saved here.
    settings.emplace_back(
        "ServerName",
        joinOctets(settings[kServerIPRow].second, settings[kServerIPRow + 1].second,
                   settings[kServerIPRow + 2].second, settings[kServerIPRow + 3].second));
    keepStoredKeys(settings);
    return withLockedValues(std::move(settings));
}

PreferenceStore::SetupSaveOutcome PreferenceStore::saveSetupView(
    const SetupViewForm& form, const std::optional<std::string>& distributedIP,
    const std::optional<std::string>& distributedPort, bool copyFlag,
    const std::function<bool()>& copyStep) {
    logStart();
    const auto settings = buildSetupViewSettings(form, distributedIP, distributedPort);
    SetupSaveOutcome outcome;
    outcome.succeeded =
        stageAndCopy(settings, copyFlag, copyStep, "[saveDingUIDToConfigPlist] ", &outcome.staged);
    return outcome;
}

bool PreferenceStore::savePreferences(const PreferencesForm& form,
                                      const std::function<bool()>& copyStep) {
    logStart();
    return stageAndCopy(buildPreferencesSettings(form), true, copyStep, "");
}

std::optional<std::string> PreferenceStore::userFileProblem() {
    const SettingsFileRead read = readSettingsFile(getReadPreferencePath());
    if (read.missing) {
        return std::nullopt;
    }
    if (read.problem) {
        return read.problem;
    }
    if (!plist::readStringEntries(*read.bytes, {})) {
        return std::string("not a property list with a dictionary");
    }
    return std::nullopt;
}

std::optional<std::string> PreferenceStore::setAsideUnreadableFile() {
    const auto problem = userFileProblem();
    if (!problem) {
        return std::nullopt;
    }
    const std::string path = getReadPreferencePath();
    char date[32] = {};
    const std::time_t now = std::time(nullptr);
    struct tm local = {};
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + unreadableSuffix() + date;
    for (int attempt = 1; attempt < 100; ++attempt) {
        const std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // Never over an earlier one: each unreadable file is kept.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            platform::systemLogf("[ERROR] The settings file %s could not be read (%s); kept as %s.",
                                 path.c_str(), problem->c_str(), aside.c_str());
            return aside;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    platform::systemLogf("[ERROR] The unreadable settings file %s could not be moved aside: %s",
                         path.c_str(), std::strerror(errno));
    return std::nullopt;
}

bool PreferenceStore::writeStagingCopy(const OrderedSettings& settings) {
    // Each save stages under a name of its own (Locations.h); an earlier staging of this process
    // that no copy step placed goes once this one is written, with the password it holds.
    const std::string earlier = getWritePreferencePath();
    // A control character or broken UTF-8 would make the file ill-formed XML, which strict
    // readers reject whole: nothing is written. The value itself may be a secret, so only its
    // key is named.
    for (const auto& [key, value] : settings) {
        if (!isStorableText(key) || !isStorableText(value)) {
            platform::systemLogf(
                "[ERROR] The setting %s holds a control character or broken "
                "text; %s is not written.",
                isStorableText(key) ? key.c_str() : "(unnamed)", earlier.c_str());
            return false;
        }
    }
    const auto xml = plist::toXml(settings);
    if (!xml) {
        platform::systemLogf("[ERROR] Cannot render %s.", earlier.c_str());
        return false;
    }
    const std::string target = getWritePreferenceDirectory() + platform::beginStaging();
    // The file carries the proxy password in clear text and the staging folder may be shared
    // ("/tmp/"): it is born under a fresh unguessable name, readable by its owner only, and then
    // renamed over the target. rename() replaces whatever sits at the target, a planted
    // symbolic link included, instead of writing through it; in a sticky folder it refuses to
    // replace another user's file, and the write then fails.
    const FileReplacement replaced =
        replaceFile(getWritePreferenceDirectory() + "." + kPreferenceFileName + ".XXXXXX", target,
                    *xml, S_IRUSR | S_IWUSR, /*rootOwned=*/false);
    platform::endStaging(replaced.succeeded());
    if (replaced.succeeded() && earlier != target) {
        ::unlink(earlier.c_str());
    }
    if (!replaced.created) {
        platform::systemLogf("[ERROR] Cannot create a file in %s: %s",
                             getWritePreferenceDirectory().c_str(), std::strerror(replaced.error));
    } else if (replaced.error != 0) {
        platform::systemLogf("[ERROR] Cannot write %s: %s", target.c_str(),
                             std::strerror(replaced.error));
    }
    return replaced.succeeded();
}

std::string PreferenceStore::maskPrintUID(const std::string& printUID) {
    // Long enough IDs keep their last two characters so that a support log still tells two
    // users apart; a short one shows its length only.
    constexpr std::size_t kShownTail = 2;
    constexpr std::size_t kShortestWithTail = 6;
    if (printUID.size() < kShortestWithTail) {
        return std::string(printUID.size(), '*');
    }
    return std::string(printUID.size() - kShownTail, '*') +
           printUID.substr(printUID.size() - kShownTail);
}

std::string PreferenceStore::describeForLog(const OrderedSettings& settings) {
    std::string text = "{";
    for (const auto& [key, stored] : settings) {
        if (key == "Password") {
            continue;
        }
        // The print user ID is the user's PIN at sign-in: never logged in the clear.
        const std::string value = key == "UID" ? maskPrintUID(stored) : stored;
        text += key + " = \"";
        for (const char c : value) {
            switch (c) {
                case '"':
                    text += "\\\"";
                    break;
                case '\\':
                    text += "\\\\";
                    break;
                case '\n':
                    text += "\\n";
                    break;
                default:
                    text += c;
            }
        }
        text += "\"; ";
    }
    text += "}";
    return text;
}

}  // namespace velquin
