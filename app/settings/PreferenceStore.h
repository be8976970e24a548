// The preference store: stateless lookups on the user preference file
// "com.tamsk.Orbenst.plist" (with the "InitConfig" defaults behind it, and the administrator's
// site defaults and locked settings around it, SettingLayers.h) and the two writers that stage a
// fresh copy of the file for the privileged copy step. No value is cached: every call reads the
// files anew, so a value placed by any writer is seen at the next access.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Locations.h"
#include "SettingLayers.h"
#include "SettingsTable.h"

namespace velquin {

// The preference file's name, the same in every folder.
inline constexpr const char* kPreferenceFileName = platform::kPreferenceFileName;

// Key-value pairs in the order a writer sets them (the file keeps that order).
using OrderedSettings = std::vector<std::pair<std::string, std::string>>;

// Where a setting's value came from, strongest first.
enum class SettingSource {
    LockedFile,   // a locked file of the administrator (SettingLayers.h)
    UserFile,     // the user's own preference file
    SiteFile,     // a site defaults file of the administrator
    AppDefaults,  // the app's "InitConfig", else the fallback of settings::kSettings
};

struct SettingLookup {
    std::string value;
    SettingSource source = SettingSource::AppDefaults;
    std::string file;  // the file that gave the value; empty for the app's defaults
};

// A hand-edited preference file may hold values of other property-list types. An integer
// reads as its decimal digits and a boolean as "1"/"0" (what the app itself would have
// written); every other type (real, date, data, array, dictionary) counts as an absent key.
// A file that is missing, unreadable, not a property list or whose root is not a dictionary
// makes every key absent. XML and binary property lists are read; writers produce XML.
class PreferenceStore {
  public:
    // Base operations.
    static std::string getReadPreferenceDirectory();   // the user copy's folder (Locations.h)
    static std::string getWritePreferenceDirectory();  // the staging folder (Locations.h)
    static std::string getReadPreferencePath();        // the user copy, or an earlier one
    static std::string getWritePreferencePath();       // staging directory + this save's name
    static std::optional<std::string> getConfigValue(const std::string& key);
    static std::string getInitConfigValue(const std::string& key);

    // The one lookup behind every getter, the writers, the windows and the command line: a
    // locked file's value, else the user's file's, else a site file's, else the default. With
    // no administrator's file this is getConfigValue, else getInitConfigValue.
    static SettingLookup lookupSetting(const std::string& key);
    static SettingLookup lookupSetting(const std::string& key, const SettingLayers& layers);
    // The locked value of a key with the file that locks it, or nothing.
    static std::optional<LayerValue> lockedSetting(const std::string& key);
    // Per-key getters: the stored value, else the default.
    static std::string getCorpName();
    static std::string getServerIPAddress1();
    static std::string getServerIPAddress2();
    static std::string getServerIPAddress3();
    static std::string getServerIPAddress4();
    static std::string getServerPort();
    static std::string getUseHttps();
    static std::string getUseProxy();
    static std::string getProxyIPAddress1();
    static std::string getProxyIPAddress2();
    static std::string getProxyIPAddress3();
    static std::string getProxyIPAddress4();
    static std::string getProxyPort();
    static std::string getUserName();
    static std::string getPassword();
    static std::string getUseLocalServer();
    static std::string getUseHttpsForLocalServer();
    static std::string getLocalServerIPAddress1();
    static std::string getLocalServerIPAddress2();
    static std::string getLocalServerIPAddress3();
    static std::string getLocalServerIPAddress4();
    static std::string getLocalServerPort();
    static std::string getDingUID();
    static std::string getPortName();  // "PrinterDescription"
    static std::string getPrintUID();  // "UID"
    static std::string getServerName();
    static std::string getLastIP();
    static std::string getLastIPPort();

    // Composed values: all four octets joined by "." when each comes from a file (locked, the
    // user's, a site file), else the four defaults joined.
    static std::string getProxyIPAddress();
    static std::string getInitProxyIPAddress();
    static std::string getServerIPAddress();
    static std::string getInitServerIPAddress();
    static std::string getLocalServerIPAddress();
    static std::string getInitLocalServerIPAddress();
    // "http" when "UseHttps" is "0", else "https".
    static std::string getHttpString();

    // How a window shows a check box: on unless the value is exactly "0".
    static bool isCheckedFlag(const std::string& value) { return value != "0"; }

    // The 15 keys of the setup view in their order (settings::kSetupViewSettings); a locked key
    // holds its locked value.
    // "LastIP"/"LastIPPort" are the distributed server's address and port right-padded with blanks
    // to 15 and 5 characters when both are given (a sign-in in this run), else the current
    // getLastIP()/getLastIPPort().
    static OrderedSettings buildSetupViewSettings(
        const SetupViewForm& form, const std::optional<std::string>& distributedIP,
        const std::optional<std::string>& distributedPort);
    // The 23 keys of the preferences window in their order (settings::kPreferencesSettings);
    // "DingUID" is the form's scanned
    // identifier, else carried over from getDingUID(). A locked key holds its locked value.
    static OrderedSettings buildPreferencesSettings(const PreferencesForm& form);

    // What a setup-view write achieved. `staged`: the staging copy was written. Converts to
    // true when it was staged and, with the copy flag, the copy step succeeded too. A caller
    // tells "the staging copy could not be written" (nothing of the form is kept anywhere) from
    // "the copy step failed or was declined" (the staged copy is there).
    struct SetupSaveOutcome {
        bool staged = false;
        bool succeeded = false;
        explicit operator bool() const { return succeeded; }
    };

    // Setup-view writer: stages the 15 keys, logs the dictionary without "Password", and when
    // copyFlag is set and staging succeeded runs copyStep (the privileged copy) and logs its
    // outcome.
    static SetupSaveOutcome saveSetupView(const SetupViewForm& form,
                                          const std::optional<std::string>& distributedIP,
                                          const std::optional<std::string>& distributedPort,
                                          bool copyFlag, const std::function<bool()>& copyStep);
    // Preferences-window writer: stages the 23 keys, then runs copyStep when staging succeeded.
    // Returns true when both succeeded. Closing the window is the caller's business.
    static bool savePreferences(const PreferencesForm& form, const std::function<bool()>& copyStep);

    // Why the user's preference file, which exists, cannot be read: damaged, empty, too large,
    // nested too deeply, not a dictionary, not readable. Nothing when it is readable or missing.
    static std::optional<std::string> userFileProblem();
    // Moves an unreadable user file aside, within its folder, as "<name>.unreadable-<date>" (a
    // number added when that name is taken), so that no save replaces it. The new path, or
    // nothing when there was nothing to move or it could not be moved (logged). Both writers
    // call it once the staging copy is written, before anything places it.
    static std::optional<std::string> setAsideUnreadableFile();
    static std::string unreadableSuffix() { return ".unreadable-"; }

    // Writes these settings as an XML property list under a staging name of this save's own
    // (Locations.h), readable by its owner only; never follows a link planted at the staging
    // path, and removes this process's earlier staged file that was never placed. False on failure,
    // and when a key or value holds a control character or broken UTF-8 (nothing is written).
    static bool writeStagingCopy(const OrderedSettings& settings);

    // The logged form of a settings dictionary: the "Password" entry is left out and the
    // print user ID ("UID", the user's PIN) is masked.
    static std::string describeForLog(const OrderedSettings& settings);
    // The print user ID as logged: every character but the last two replaced by "*" (all of
    // them for an ID shorter than six characters).
    static std::string maskPrintUID(const std::string& printUID);
};

}  // namespace velquin
