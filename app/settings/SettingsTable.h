// Every setting of the app in one place: its key, its default, what it means, the windows that
// show it, its `velquin --configure` option and whether it may be set machine-wide (kSettings,
// with the options in kConfigureOptions), and for each of the
// two windows that write the preference file, the form it reads from its controls and the table
// of that form's settings in the order the writer puts them into the file (kSetupViewSettings,
// kPreferencesSettings). The writers' key lists, `velquin --configure`'s options and its reading
// of the stored form, the preference-file fuzz target and the windows' field tables are all
// loops over these tables, and so are the usage text, the manual page's SETTINGS section, the
// README's settings reference and the bash completion (SettingsReference.h); the shipped
// defaults file (app/resources/InitConfig.plist) is checked against kSettings by the core tests.
//
// Adding a setting: a member of the form, a row in kSettings, a row in the form's table, the
// field in the window's layout and the window's row tying the field to the key.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace velquin {

// What the setup view reads from its controls when it saves; check boxes as on/off.
struct SetupViewForm {
    std::string printerDescription;                      // txtPortName
    std::string serverName;                              // txtServerName
    bool useHttps = true;                                // btnChkHttps
    std::string serverPort;                              // txtFldServerPort
    bool useProxy = false;                               // btnChkProxy
    std::string proxyIP1, proxyIP2, proxyIP3, proxyIP4;  // txtFldProxyIP1..4
    std::string proxyPort;                               // txtFldProxyPort
    std::string userName;                                // txtFldUserName
    std::string password;                                // txtFldPassword
    std::string printUID;                                // txtPrintUserID
};

// What the preferences window reads from its controls when OK is pressed; check boxes as on/off.
struct PreferencesForm {
    std::string corpName;                                    // txtFldCorpName
    std::string serverIP1, serverIP2, serverIP3, serverIP4;  // txtFldServerIP1..4
    std::string serverPort;                                  // txtFldServerPort
    bool useHttps = true;                                    // btnChkHttps
    bool useProxy = false;                                   // btnChkProxy
    std::string proxyIP1, proxyIP2, proxyIP3, proxyIP4;      // txtFldProxyIP1..4
    std::string proxyPort;                                   // txtFldProxyPort
    std::string userName;                                    // txtFldUserName
    std::string password;                                    // txtFldPassword
    bool useLocalServer = false;                             // btnChkLocalServer
    bool useHttpsForLocalServer = false;                     // btnChkHttpsForLocalServer
    std::string localServerIP1, localServerIP2, localServerIP3,
        localServerIP4;           // txtFldLocalServerIP1..4
    std::string localServerPort;  // txtFldLocalServerPort
    // A DingTalk identifier scanned in the QR sign-in window; nothing carries the stored one over.
    std::optional<std::string> dingUID;
};

namespace settings {

// The windows that show a setting (a bit each).
enum Window : unsigned {
    kNoWindow = 0,
    kSetupView = 1,    // the setup window
    kPreferences = 2,  // the preferences window
};

// Whether an administrator may give a setting to every user of the machine (the site defaults
// of /etc/velquin/defaults.d) or lock it (/etc/velquin/managed.d). Never for the user's own
// secrets and sign-in results: the proxy password, the print user ID, the DingTalk identifier
// and the distributed server of the last sign-in.
enum class Scope { User, MachineWide };

// A setting and its default: the value the shipped defaults file gives it, and the value that
// applies when a readable defaults file lacks the key. The two differ for two keys only: a
// defaults file without "ServerPort" gives port 80 (the shipped one gives 443), and one without
// "PrinterDescription" gives an empty printer description. With no readable defaults file at
// all every default is empty.
//
// And how it is described to its users: `label`, what it means (the manual page, the README's
// settings reference); `windows`, the windows that show it; `option`, the `velquin --configure`
// option that sets it (a row of kConfigureOptions; several settings may share one, such as the
// proxy's address and port); `scope`, whether it may be set machine-wide or locked.
struct Setting {
    const char* key;
    const char* shipped;
    const char* fallback;
    const char* label = "";
    unsigned windows = kNoWindow;
    const char* option = "";
    Scope scope = Scope::User;
    // Never shown in a report or a log line: the proxy password, the print user ID (the PIN of
    // the sign-in) and the DingTalk identifier.
    bool secret = false;
};

constexpr unsigned kBoth = kSetupView | kPreferences;
constexpr Scope kMachine = Scope::MachineWide;
constexpr Scope kUser = Scope::User;

// Every key the app reads or writes, in the order of the shipped defaults file.
inline constexpr Setting kSettings[] = {
    {"PrinterDescription", "Velquin", "", "the name of the printer queue", kSetupView,
     "--printer-name", kMachine},
    {"ServerName", "", "", "the cloud print server, A.B.C.D", kSetupView, "--server", kMachine},
    {"UseHttps", "1", "1", "1: talk to the cloud print server over HTTPS, 0: plain HTTP", kBoth,
     "--https", kMachine},
    {"ServerPort", "443", "80", "the cloud print server's port", kBoth, "--port", kMachine},
    {"UseProxy", "0", "0", "1: go through the HTTP proxy, 0: connect directly", kBoth, "--proxy",
     kMachine},
    {"ProxyIP1", "0", "0", "the proxy's address, first part", kBoth, "--proxy", kMachine},
    {"ProxyIP2", "0", "0", "the proxy's address, second part", kBoth, "--proxy", kMachine},
    {"ProxyIP3", "0", "0", "the proxy's address, third part", kBoth, "--proxy", kMachine},
    {"ProxyIP4", "0", "0", "the proxy's address, fourth part", kBoth, "--proxy", kMachine},
    {"ProxyPort", "8080", "8080", "the proxy's port", kBoth, "--proxy", kMachine},
    {"UserName", "", "", "the proxy user name", kBoth, "--proxy-user", kMachine},
    {"Password", "", "", "the proxy password", kBoth, "--proxy-password-stdin", kUser, true},
    {"UID", "", "", "the print user ID, the PIN of the sign-in", kSetupView,
     "--print-user-id-stdin", kUser, true},
    {"LastIP", "", "", "the distributed print server of the last sign-in (written by the sign-in)",
     kNoWindow, "", kUser},
    {"LastIPPort", "", "", "that server's port (written by the sign-in)", kNoWindow, "", kUser},
    {"CorpName", "", "", "the corporate name", kPreferences, "--corp-name", kMachine},
    {"ServerIP1", "0", "0",
     "the cloud print server's address as the preferences window shows it, "
     "first part",
     kPreferences, "", kMachine},
    {"ServerIP2", "0", "0", "the same, second part", kPreferences, "", kMachine},
    {"ServerIP3", "0", "0", "the same, third part", kPreferences, "", kMachine},
    {"ServerIP4", "0", "0", "the same, fourth part", kPreferences, "", kMachine},
    {"UseLocalServer", "0", "0", "1: print through the local print server, 0: not", kPreferences,
     "--local-server", kMachine},
    {"UseHttpsForLocalServer", "0", "0", "1: talk to the local print server over HTTPS",
     kPreferences, "--local-server-https", kMachine},
    {"LocalServerIP1", "0", "0", "the local print server's address, first part", kPreferences,
     "--local-server", kMachine},
    {"LocalServerIP2", "0", "0", "the local print server's address, second part", kPreferences,
     "--local-server", kMachine},
    {"LocalServerIP3", "0", "0", "the local print server's address, third part", kPreferences,
     "--local-server", kMachine},
    {"LocalServerIP4", "0", "0", "the local print server's address, fourth part", kPreferences,
     "--local-server", kMachine},
    {"LocalServerPort", "80", "80", "the local print server's port", kPreferences, "--local-server",
     kMachine},
    {"DingUID", "", "", "the DingTalk identifier of a QR sign-in (written by the sign-in)",
     kPreferences, "", kUser, true},
};

// How a `velquin --configure` option sets its settings (the rows of kSettings that name it):
// `Text`, the one setting to its value; `Switch`, the one on/off setting to "1" (and its
// negation to "0"); `AddressAndPort`, "A.B.C.D:PORT" into the settings' four address parts and
// port, in their order in kSettings, and their on/off setting on (the negation: off); `Secret`,
// a secret read from standard input (a file with the option given in `fileOption`).
enum class OptionKind { Text, Switch, AddressAndPort, Secret };

struct ConfigureOption {
    const char* name;
    OptionKind kind;
    const char* value;     // the value's placeholder in the usage text, empty for none
    const char* negation;  // the option that switches off, or empty
    const char* help;
    const char* fileOption = "";  // a Secret's other form: read from the first line of a FILE
};

// The options of `velquin --configure` that set settings, in the order the usage text lists
// them.
inline constexpr ConfigureOption kConfigureOptions[] = {
    {"--server", OptionKind::Text, "A.B.C.D", "", "the cloud print server"},
    {"--port", OptionKind::Text, "N", "", "its port"},
    {"--https", OptionKind::Switch, "", "--no-https", "secure or plain HTTP"},
    {"--proxy", OptionKind::AddressAndPort, "A.B.C.D:PORT", "--no-proxy", "an HTTP proxy"},
    {"--proxy-user", OptionKind::Text, "NAME", "", "the proxy user name"},
    {"--proxy-password-stdin", OptionKind::Secret, "", "",
     "the proxy password, from the first line of standard input", "--proxy-password-file"},
    {"--print-user-id-stdin", OptionKind::Secret, "", "",
     "the print user ID, from the first line of standard input", "--print-user-id-file"},
    {"--printer-name", OptionKind::Text, "NAME", "", "the printer name"},
    {"--corp-name", OptionKind::Text, "NAME", "", "the corporate name"},
    {"--local-server", OptionKind::AddressAndPort, "A.B.C.D:PORT", "--no-local-server",
     "a local print server"},
    {"--local-server-https", OptionKind::Switch, "", "--no-local-server-https",
     "the local print server over HTTPS or plain HTTP"},
};

// True when two keys are the same text; usable at compile time.
constexpr bool sameKey(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The setting with this key, or nothing.
constexpr const Setting* findSetting(const char* key) {
    for (const Setting& setting : kSettings) {
        if (sameKey(setting.key, key)) {
            return &setting;
        }
    }
    return nullptr;
}

// Whether an administrator's file may give this key's value to every user or lock it
// (`scope`): the one rule of the site defaults and the locked settings, wherever they are read
// or written. Never for a key that is no setting.
constexpr bool isMachineWide(const char* key) {
    const Setting* setting = findSetting(key);
    return setting != nullptr && setting->scope == Scope::MachineWide;
}

// One setting a writer puts into the file, and where its value comes from: a text member of the
// form, an on/off member (written "1"/"0"; a window shows it checked unless the stored text is
// exactly "0"), or neither, when the writer fills the value itself ("LastIP", "LastIPPort",
// "DingUID").
template <class Form>
struct FormSetting {
    using TextMember = std::string Form::*;
    using FlagMember = bool Form::*;

    // A text member. `rule`: the identifier of the field rule that guards what is typed or given
    // for it (SetupFieldRules.h, PreferencesFieldRules.h), empty when only control characters
    // are dropped. (Its `velquin --configure` option is the setting's, in kSettings.)
    constexpr FormSetting(const char* k, TextMember member, const char* fieldRule = "")
        : key(k), text(member), rule(fieldRule) {}
    // An on/off member.
    constexpr FormSetting(const char* k, FlagMember member) : key(k), flag(member) {}
    // A value the writer fills itself.
    constexpr explicit FormSetting(const char* k) : key(k) {}

    const char* key;
    TextMember text = nullptr;
    FlagMember flag = nullptr;
    const char* rule = "";
};

// The setup view's settings in the order its writer puts them into the file.
inline constexpr FormSetting<SetupViewForm> kSetupViewSettings[] = {
    {"PrinterDescription", &SetupViewForm::printerDescription, "txtPortName"},
    {"ServerName", &SetupViewForm::serverName, "txtServerName"},
    {"UseHttps", &SetupViewForm::useHttps},
    {"ServerPort", &SetupViewForm::serverPort, "txtFldServerPort"},
    {"UseProxy", &SetupViewForm::useProxy},
    {"ProxyIP1", &SetupViewForm::proxyIP1, "txtFldProxyIP1"},
    {"ProxyIP2", &SetupViewForm::proxyIP2, "txtFldProxyIP2"},
    {"ProxyIP3", &SetupViewForm::proxyIP3, "txtFldProxyIP3"},
    {"ProxyIP4", &SetupViewForm::proxyIP4, "txtFldProxyIP4"},
    {"ProxyPort", &SetupViewForm::proxyPort, "txtFldProxyPort"},
    {"UserName", &SetupViewForm::userName},
    {"Password", &SetupViewForm::password},
    {"UID", &SetupViewForm::printUID, "txtUserID"},
    // The distributed server's address and port of a sign-in in this run, else the stored ones.
    FormSetting<SetupViewForm>{"LastIP"},
    FormSetting<SetupViewForm>{"LastIPPort"},
};

// The preferences window's settings in the order its writer puts them into the file.
inline constexpr FormSetting<PreferencesForm> kPreferencesSettings[] = {
    {"CorpName", &PreferencesForm::corpName},
    {"ServerIP1", &PreferencesForm::serverIP1, "txtFldServerIP1"},
    {"ServerIP2", &PreferencesForm::serverIP2, "txtFldServerIP2"},
    {"ServerIP3", &PreferencesForm::serverIP3, "txtFldServerIP3"},
    {"ServerIP4", &PreferencesForm::serverIP4, "txtFldServerIP4"},
    {"ServerPort", &PreferencesForm::serverPort, "txtFldServerPort"},
    {"UseHttps", &PreferencesForm::useHttps},
    {"UseProxy", &PreferencesForm::useProxy},
    {"ProxyIP1", &PreferencesForm::proxyIP1, "txtFldProxyIP1"},
    {"ProxyIP2", &PreferencesForm::proxyIP2, "txtFldProxyIP2"},
    {"ProxyIP3", &PreferencesForm::proxyIP3, "txtFldProxyIP3"},
    {"ProxyIP4", &PreferencesForm::proxyIP4, "txtFldProxyIP4"},
    {"ProxyPort", &PreferencesForm::proxyPort, "txtFldProxyPort"},
    {"UserName", &PreferencesForm::userName},
    {"Password", &PreferencesForm::password},
    {"UseLocalServer", &PreferencesForm::useLocalServer},
    {"UseHttpsForLocalServer", &PreferencesForm::useHttpsForLocalServer},
    {"LocalServerIP1", &PreferencesForm::localServerIP1, "txtFldLocalServerIP1"},
    {"LocalServerIP2", &PreferencesForm::localServerIP2, "txtFldLocalServerIP2"},
    {"LocalServerIP3", &PreferencesForm::localServerIP3, "txtFldLocalServerIP3"},
    {"LocalServerIP4", &PreferencesForm::localServerIP4, "txtFldLocalServerIP4"},
    {"LocalServerPort", &PreferencesForm::localServerPort, "txtFldLocalServerPort"},
    // The identifier a QR sign-in scanned, else the stored one.
    FormSetting<PreferencesForm>{"DingUID"},
};

// A form's table.
constexpr std::span<const FormSetting<SetupViewForm>> formSettings(const SetupViewForm*) {
    return kSetupViewSettings;
}
constexpr std::span<const FormSetting<PreferencesForm>> formSettings(const PreferencesForm*) {
    return kPreferencesSettings;
}
template <class Form>
constexpr std::span<const FormSetting<Form>> formSettings() {
    return formSettings(static_cast<const Form*>(nullptr));
}

// The place of the row with this key in a form's table; the table's size when it has none.
template <class Form>
constexpr std::size_t indexOfFormSetting(const char* key) {
    const auto table = formSettings<Form>();
    std::size_t index = 0;
    while (index < table.size() && !sameKey(table[index].key, key)) {
        ++index;
    }
    return index;
}

// The row of a form's table with this key, or nothing.
template <class Form>
constexpr const FormSetting<Form>* findFormSetting(const char* key) {
    const std::size_t index = indexOfFormSetting<Form>(key);
    return index < formSettings<Form>().size() ? &formSettings<Form>()[index] : nullptr;
}

// The option row with this name (or negation, or file form), or nothing.
constexpr const ConfigureOption* findConfigureOption(const char* name) {
    for (const ConfigureOption& option : kConfigureOptions) {
        if (sameKey(option.name, name) ||
            (*option.negation != '\0' && sameKey(option.negation, name)) ||
            (*option.fileOption != '\0' && sameKey(option.fileOption, name))) {
            return &option;
        }
    }
    return nullptr;
}

// Every setting's option is a row of kConfigureOptions; a machine-wide setting is never a
// secret; every option sets at least one setting.
constexpr bool optionsDescribed() {
    for (const Setting& setting : kSettings) {
        if (*setting.option == '\0') {
            continue;
        }
        bool named = false;
        for (const ConfigureOption& option : kConfigureOptions) {
            if (sameKey(option.name, setting.option)) {
                named = !(option.kind == OptionKind::Secret && setting.scope == Scope::MachineWide);
            }
        }
        if (!named) {
            return false;
        }
    }
    for (const ConfigureOption& option : kConfigureOptions) {
        bool used = false;
        for (const Setting& setting : kSettings) {
            used = used || sameKey(setting.option, option.name);
        }
        if (!used) {
            return false;
        }
    }
    return true;
}
static_assert(optionsDescribed(), "a setting names an option that kConfigureOptions lacks");

}  // namespace settings
}  // namespace velquin
