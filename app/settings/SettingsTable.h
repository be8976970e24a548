// Every setting of the app in one place: its key and its default (kSettings), and for each of the
// two windows that write the preference file, the form it reads from its controls and the table
// of that form's settings in the order the writer puts them into the file (kSetupViewSettings,
// kPreferencesSettings). The writers' key lists, `velquin --configure`'s options and its reading
// of the stored form, the preference-file fuzz target and the windows' field tables are all
// loops over these tables; the shipped defaults file (app/resources/InitConfig.plist) is checked
// against kSettings by the core tests.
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

// A setting and its default: the value the shipped defaults file gives it, and the value that
// applies when a readable defaults file lacks the key. The two differ for two keys only: a
// defaults file without "ServerPort" gives port 80 (the shipped one gives 443), and one without
// "PrinterDescription" gives an empty printer description. With no readable defaults file at
// all every default is empty.
struct Setting {
    const char* key;
    const char* shipped;
    const char* fallback;
};

// Every key the app reads or writes, in the order of the shipped defaults file.
inline constexpr Setting kSettings[] = {
    {"PrinterDescription", "Velquin", ""},
    {"ServerName", "", ""},
    {"UseHttps", "1", "1"},
    {"ServerPort", "443", "80"},
    {"UseProxy", "0", "0"},
    {"ProxyIP1", "0", "0"},
    {"ProxyIP2", "0", "0"},
    {"ProxyIP3", "0", "0"},
    {"ProxyIP4", "0", "0"},
    {"ProxyPort", "8080", "8080"},
    {"UserName", "", ""},
    {"Password", "", ""},
    {"UID", "", ""},
    {"LastIP", "", ""},
    {"LastIPPort", "", ""},
    {"CorpName", "", ""},
    {"ServerIP1", "0", "0"},
    {"ServerIP2", "0", "0"},
    {"ServerIP3", "0", "0"},
    {"ServerIP4", "0", "0"},
    {"UseLocalServer", "0", "0"},
    {"UseHttpsForLocalServer", "0", "0"},
    {"LocalServerIP1", "0", "0"},
    {"LocalServerIP2", "0", "0"},
    {"LocalServerIP3", "0", "0"},
    {"LocalServerIP4", "0", "0"},
    {"LocalServerPort", "80", "80"},
    {"DingUID", "", ""},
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
    // are dropped. `option`: the `velquin --configure` option that sets it, if any.
    constexpr FormSetting(const char* k, TextMember member, const char* fieldRule = "",
                          const char* commandOption = "")
        : key(k), text(member), rule(fieldRule), option(commandOption) {}
    // An on/off member.
    constexpr FormSetting(const char* k, FlagMember member) : key(k), flag(member) {}
    // A value the writer fills itself.
    constexpr explicit FormSetting(const char* k) : key(k) {}

    const char* key;
    TextMember text = nullptr;
    FlagMember flag = nullptr;
    const char* rule = "";
    const char* option = "";
};

// The setup view's settings in the order its writer puts them into the file.
inline constexpr FormSetting<SetupViewForm> kSetupViewSettings[] = {
    {"PrinterDescription", &SetupViewForm::printerDescription, "txtPortName", "--printer-name"},
    {"ServerName", &SetupViewForm::serverName, "txtServerName", "--server"},
    {"UseHttps", &SetupViewForm::useHttps},
    {"ServerPort", &SetupViewForm::serverPort, "txtFldServerPort", "--port"},
    {"UseProxy", &SetupViewForm::useProxy},
    {"ProxyIP1", &SetupViewForm::proxyIP1, "txtFldProxyIP1"},
    {"ProxyIP2", &SetupViewForm::proxyIP2, "txtFldProxyIP2"},
    {"ProxyIP3", &SetupViewForm::proxyIP3, "txtFldProxyIP3"},
    {"ProxyIP4", &SetupViewForm::proxyIP4, "txtFldProxyIP4"},
    {"ProxyPort", &SetupViewForm::proxyPort, "txtFldProxyPort"},
    {"UserName", &SetupViewForm::userName, "", "--proxy-user"},
    {"Password", &SetupViewForm::password},
    {"UID", &SetupViewForm::printUID, "txtUserID", "--print-user-id"},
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

}  // namespace settings
}  // namespace velquin
