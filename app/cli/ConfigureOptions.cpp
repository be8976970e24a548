#include "ConfigureOptions.h"

#include "PropertyList.h"
#include "SetupChecks.h"
#include "TextRules.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace velquin::cli {

namespace {

Outcome badArguments(std::string key, std::string argument = {}) {
    return Outcome{kExitBadArguments, std::move(key), std::move(argument)};
}

using SetupSetting = settings::FormSetting<SetupViewForm>;

}  // namespace

SetupViewForm storedSetupViewForm() {
    SetupViewForm form;
    for (const SetupSetting& setting : settings::kSetupViewSettings) {
        if (setting.text != nullptr) {
            form.*setting.text = PreferenceStore::lookupSetting(setting.key).value;
        } else if (setting.flag != nullptr) {
            form.*setting.flag =
                PreferenceStore::isCheckedFlag(PreferenceStore::lookupSetting(setting.key).value);
        }
    }
    return form;
}

namespace {

// The first line of a stream, without its line ending.
std::string firstLine(std::istream& in) {
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

// What kind of value a setting holds, from the form tables (a setting of neither form is filled
// by a writer itself and cannot be given).
struct SettingShape {
    bool known = false;
    bool flag = false;
    const char* rule = "";
};
SettingShape shapeOf(const std::string& key) {
    if (const auto* setup = settings::findFormSetting<SetupViewForm>(key.c_str())) {
        if (setup->text != nullptr || setup->flag != nullptr) {
            return {true, setup->flag != nullptr, setup->rule};
        }
    }
    if (const auto* preferences = settings::findFormSetting<PreferencesForm>(key.c_str())) {
        if (preferences->text != nullptr || preferences->flag != nullptr) {
            return {true, preferences->flag != nullptr, preferences->rule};
        }
    }
    return {};
}

bool isMachineWide(const std::string& key) {
    return settings::isMachineWide(key.c_str());
}

// The settings an option sets, in the order of kSettings.
std::vector<std::string> keysOfOption(const settings::ConfigureOption& option) {
    std::vector<std::string> keys;
    for (const settings::Setting& setting : settings::kSettings) {
        if (settings::sameKey(setting.option, option.name)) {
            keys.emplace_back(setting.key);
        }
    }
    return keys;
}

// Builds the form step by step and remembers which option or key gave each field, so that a
// refusal names what the user wrote. With --system every machine-wide setting may be given, the
// preferences window's included; without, only the setup view's.
class FormBuilder {
  public:
    // `system`: the machine-wide settings of --system, which are the administrator's: a locked
    // key is not refused.
    FormBuilder(SetupViewForm form, const FieldFilter& filter, bool system)
        : form_(std::move(form)), filter_(filter), system_(system) {}

    // Sets a text setting; refused when the field's filter would change the value.
    bool setText(const std::string& key, const std::string& value, const std::string& source,
                 Outcome& error) {
        const SettingShape shape = shapeOf(key);
        if (!accepted(key, source, error)) {
            return false;
        }
        if (!shape.known || shape.flag) {
            error = badArguments("CliErrorUnknownKey", source);
            return false;
        }
        if (*shape.rule != '\0' && filter_ && filter_(shape.rule, value) != value) {
            error = badArguments("CliErrorFieldChanged", source);
            return false;
        }
        if (!isStorableText(value)) {
            error = badArguments("CliErrorTextValue", source);
            return false;
        }
        if (!unlocked(key, source, error)) {
            return false;
        }
        store(key, value);
        if (key == "ServerPort") {
            portGiven_ = true;
        }
        return true;
    }

    // "1" or "0" for a check box.
    bool setFlag(const std::string& key, const std::string& value, const std::string& source,
                 Outcome& error) {
        if (!accepted(key, source, error)) {
            return false;
        }
        if (value != "1" && value != "0") {
            error = badArguments("CliErrorFlagValue", source);
            return false;
        }
        if (!unlocked(key, source, error)) {
            return false;
        }
        store(key, value);
        if (key == "UseHttps") {
            httpsGiven_ = true;
        }
        return true;
    }

    bool set(const std::string& key, const std::string& value, const std::string& source,
             Outcome& error) {
        const SettingShape shape = shapeOf(key);
        if (shape.known && shape.flag) {
            return setFlag(key, value, source, error);
        }
        return setText(key, value, source, error);
    }

    // "--proxy A.B.C.D:PORT" and the like: the switch on, the four parts and the port.
    bool setAddressAndPort(const settings::ConfigureOption& option, const std::string& value,
                           Outcome& error) {
        const std::string source = option.name;
        const std::size_t colon = value.rfind(':');
        std::vector<std::string> octets;
        if (colon != std::string::npos) {
            std::stringstream address(value.substr(0, colon));
            std::string octet;
            while (std::getline(address, octet, '.')) {
                octets.push_back(octet);
            }
        }
        const char* formKey = source == "--proxy" ? "CliErrorProxyForm" : "CliErrorAddressForm";
        if (colon == std::string::npos || colon == 0 || octets.size() != 4 ||
            value.substr(0, colon).back() == '.' || colon + 1 >= value.size()) {
            error = badArguments(formKey, value);
            return false;
        }
        std::vector<std::string> texts;
        std::string switchKey;
        for (const std::string& key : keysOfOption(option)) {
            (shapeOf(key).flag ? switchKey : texts.emplace_back()) = key;
        }
        for (std::size_t i = 0; i < 4 && i < texts.size(); ++i) {
            if (octets[i].empty()) {
                error = badArguments(formKey, value);
                return false;
            }
            if (!setText(texts[i], octets[i], source, error)) {
                return false;
            }
        }
        return texts.size() == 5 && setText(texts[4], value.substr(colon + 1), source, error) &&
               setFlag(switchKey, "1", source, error);
    }

    // An option of kConfigureOptions, given as `name` (the option or its negation) with its value.
    bool setOption(const settings::ConfigureOption& option, const std::string& name,
                   const std::string& value, Outcome& error) {
        const std::vector<std::string> keys = keysOfOption(option);
        const bool negation = name == option.negation;
        switch (option.kind) {
            case settings::OptionKind::Text:
            case settings::OptionKind::Secret:
                return setText(keys.front(), value, name, error);
            case settings::OptionKind::Switch:
                return setFlag(keys.front(), negation ? "0" : "1", name, error);
            case settings::OptionKind::AddressAndPort:
                if (negation) {
                    for (const std::string& key : keys) {
                        if (shapeOf(key).flag) {
                            return setFlag(key, "0", name, error);
                        }
                    }
                    return false;
                }
                return setAddressAndPort(option, value, error);
        }
        return false;
    }

    // The settings given, in the order of kSettings, with the port that finish() fills. The
    // preferences window names the cloud server by its four parts: a server given in its dotted
    // form gives them too (as debconf and the Ansible role write them), unless they are given.
    OrderedSettings givenSettings() {
        finish();
        const auto server = values_.find("ServerName");
        // (A malformed address is refused before anything is written.)
        if (server != values_.end() && values_.count("ServerIP1") == 0 &&
            checks::isWellFormedServerAddress(server->second)) {
            std::stringstream parts(server->second);
            std::string part;
            for (int i = 1; i <= 4 && std::getline(parts, part, '.'); ++i) {
                values_["ServerIP" + std::to_string(i)] = std::to_string(std::stoi(part));
            }
        }
        OrderedSettings given;
        for (const settings::Setting& setting : settings::kSettings) {
            const auto value = values_.find(setting.key);
            if (value != values_.end()) {
                given.emplace_back(setting.key, value->second);
            }
        }
        return given;
    }

    // The setup view's HTTPS box fills the port when it is switched: 443 on, 80 off. A port given
    // together with the switch stays as given.
    SetupViewForm finish() {
        // A locked port keeps its locked value, as the window's box leaves it.
        const bool portLocked = !system_ && PreferenceStore::lockedSetting("ServerPort");
        if (httpsGiven_ && !portGiven_ && !portLocked) {
            form_.serverPort = form_.useHttps ? "443" : "80";
            values_["ServerPort"] = form_.serverPort;
        }
        return form_;
    }

  private:
    // Whether the key may be given here: a setting of the setup view for the user's own
    // settings, a machine-wide one for --system.
    bool accepted(const std::string& key, const std::string& source, Outcome& error) {
        if (system_ && settings::findSetting(key.c_str()) != nullptr && !isMachineWide(key)) {
            error = badArguments("CliErrorSystemOption", source);
            return false;
        }
        const auto* setup = settings::findFormSetting<SetupViewForm>(key.c_str());
        const bool inSetupForm =
            setup != nullptr && (setup->text != nullptr || setup->flag != nullptr);
        if (!system_ && !inSetupForm && shapeOf(key).known) {
            error = badArguments("CliErrorSystemOnlySetting", source);
            return false;
        }
        return true;
    }

    void store(const std::string& key, const std::string& value) {
        values_[key] = value;
        if (const auto* setup = settings::findFormSetting<SetupViewForm>(key.c_str())) {
            if (setup->text != nullptr) {
                form_.*setup->text = value;
            } else if (setup->flag != nullptr) {
                form_.*setup->flag = value == "1";
            }
        }
    }

    // False with the refusal when the key is locked and may not be set.
    bool unlocked(const std::string& key, const std::string& source, Outcome& error) {
        if (!system_) {
            if (const auto locked = PreferenceStore::lockedSetting(key)) {
                error = badArguments(
                    "CliErrorLockedSetting",
                    source + " (" + (source == key ? "" : key + ", ") + locked->file + ")");
                return false;
            }
        }
        return true;
    }

    SetupViewForm form_;
    const FieldFilter& filter_;
    bool system_ = false;
    std::map<std::string, std::string> values_;
    bool httpsGiven_ = false;
    bool portGiven_ = false;
};

}  // namespace

const std::vector<std::string>& settingsFileKeys() {
    // Every setting a form takes, in the order of kSettings: the setup view's for the user's own
    // settings, and every machine-wide one for --system (the builder tells them apart).
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> formKeys;
        for (const settings::Setting& setting : settings::kSettings) {
            if (shapeOf(setting.key).known) {
                formKeys.emplace_back(setting.key);
            }
        }
        return formKeys;
    }();
    return keys;
}

namespace {

struct FileDescriptor {
    explicit FileDescriptor(int descriptor) : fd(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int fd;
};

}  // namespace

std::optional<std::string> readBoundedRegularFile(const std::string& path, Outcome& error) {
    // Opened without blocking, so that a FIFO or a device cannot hold the command; only a
    // regular file is read, and only up to the bound.
    const FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    const int fd = file.fd;
    if (fd < 0) {
        error = badArguments("CliErrorSettingsFile", path);
        return std::nullopt;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = badArguments("CliErrorSettingsFileKind", path);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = badArguments("CliErrorSettingsFile", path);
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > kMaximumSettingsFileSize) {
            error = badArguments("CliErrorSettingsFileSize", path);
            return std::nullopt;
        }
    }
}

std::optional<std::vector<std::pair<std::string, std::string>>> readSettingsFile(
    const std::string& path, Outcome& error) {
    const std::optional<std::string> bytes = readBoundedRegularFile(path, error);
    if (!bytes) {
        return std::nullopt;
    }
    const std::string& content = *bytes;
    const std::size_t first = content.find_first_not_of(" \t\r\n");

    std::vector<std::pair<std::string, std::string>> entries;
    if (first != std::string::npos && content[first] == '{') {
        const nlohmann::json document = nlohmann::json::parse(content, nullptr, false);
        if (document.is_discarded() || !document.is_object()) {
            error = badArguments("CliErrorSettingsFile", path);
            return std::nullopt;
        }
        for (const auto& [key, value] : document.items()) {
            if (value.is_string()) {
                entries.emplace_back(key, value.get<std::string>());
            } else if (value.is_boolean()) {
                entries.emplace_back(key, value.get<bool>() ? "1" : "0");
            } else if (value.is_number_integer()) {
                entries.emplace_back(key, value.dump());
            } else {
                error = badArguments("CliErrorSettingsValue", key);
                return std::nullopt;
            }
        }
    } else {
        // Read by the settings' names: walking a binary property list's keys is not safe
        // (libplist aborts on a key holding a NUL), so other keys are only counted.
        const auto dictionary = plist::readStringEntries(content, settingsFileKeys());
        if (!dictionary) {
            error = badArguments("CliErrorSettingsFile", path);
            return std::nullopt;
        }
        if (!dictionary->otherTypes.empty()) {
            error = badArguments("CliErrorSettingsValue", dictionary->otherTypes.front());
            return std::nullopt;
        }
        if (dictionary->dictionarySize != dictionary->strings.size()) {
            error = badArguments("CliErrorUnknownKeyInFile", path);
            return std::nullopt;
        }
        entries = dictionary->strings;
    }
    for (const auto& entry : entries) {
        bool known = false;
        for (const std::string& key : settingsFileKeys()) {
            known = known || key == entry.first;
        }
        if (!known) {
            error = badArguments("CliErrorUnknownKey", entry.first);
            return std::nullopt;
        }
    }
    return entries;
}

std::optional<ConfigureRequest> parseConfigureArguments(const std::vector<std::string>& arguments,
                                                        const FieldFilter& filter,
                                                        std::istream& stdinStream, Outcome& error) {
    using settings::ConfigureOption;
    using settings::OptionKind;
    // First pass: the options and their values, in order; the settings file is applied before
    // any option whatever its place, and the secrets after every option.
    std::optional<std::string> fromFile;
    std::vector<std::tuple<const ConfigureOption*, std::string, std::string>> options;
    // The secrets (the proxy password, the print user ID) by the option that reads them.
    std::map<const ConfigureOption*, std::pair<std::string, std::string>> secrets;
    const ConfigureOption* fromStdin = nullptr;
    std::string fromStdinOption;
    bool install = false;
    bool system = false;
    bool lock = false;
    std::vector<std::string> warnings;
    // With --system, the first option that would put a secret into the machine-wide file.
    std::optional<std::string> secretOption;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::optional<std::string> value;
        const std::size_t equals = option.find('=');
        if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
        }
        if (option == "--proxy-password" || option == "--password") {
            error = badArguments("CliErrorPasswordArgument");
            return std::nullopt;
        }
        // The print user ID on the command line: still taken, with a warning.
        const bool printUIDArgument = option == "--print-user-id";
        const ConfigureOption* row = printUIDArgument
                                         ? settings::findConfigureOption("--print-user-id-stdin")
                                         : settings::findConfigureOption(option.c_str());
        const bool fileForm = row != nullptr && option == row->fileOption;
        const bool needsValue = option == "--from" || printUIDArgument || fileForm ||
                                (row != nullptr && option == row->name && *row->value != '\0');
        if (needsValue) {
            if (!value) {
                if (i + 1 >= arguments.size()) {
                    error = badArguments("CliErrorMissingValue", option);
                    return std::nullopt;
                }
                value = arguments[++i];
            }
            if (option == "--from") {
                fromFile = *value;
                continue;
            }
        } else if (value) {
            error = badArguments("CliErrorUnknownOption", arguments[i]);
            return std::nullopt;
        }
        if (row != nullptr && row->kind == OptionKind::Secret) {
            secretOption = secretOption.value_or(option);
            if (secrets.count(row) != 0 || (fromStdin == row && !fileForm && !printUIDArgument)) {
                error = badArguments(row->name == std::string("--proxy-password-stdin")
                                         ? "CliErrorTwoPasswords"
                                         : "CliErrorTwoPrintUserIDs");
                return std::nullopt;
            }
            if (printUIDArgument) {
                // Another local user can read the command line while the command runs.
                warnings.emplace_back("CliWarningPrintUserIDArgument");
                secrets[row] = {option, *value};
            } else if (fileForm) {
                Outcome readError;
                const auto content = readBoundedRegularFile(*value, readError);
                if (!content) {
                    error = badArguments(row->name == std::string("--proxy-password-stdin")
                                             ? "CliErrorPasswordFile"
                                             : "CliErrorPrintUserIDFile",
                                         *value);
                    return std::nullopt;
                }
                std::istringstream in(*content);
                secrets[row] = {option, firstLine(in)};
            } else {
                if (fromStdin != nullptr) {
                    error = badArguments("CliErrorTwoFromStdin");
                    return std::nullopt;
                }
                fromStdin = row;
                fromStdinOption = option;
            }
            continue;
        }
        if (row != nullptr) {
            options.emplace_back(row, option, value.value_or(""));
        } else if (option == "--install") {
            install = true;
        } else if (option == "--system") {
            system = true;
        } else if (option == "--lock") {
            lock = true;
        } else {
            error = badArguments("CliErrorUnknownOption", option);
            return std::nullopt;
        }
    }
    if (lock && !system) {
        error = badArguments("CliErrorLockWithoutSystem");
        return std::nullopt;
    }
    if (system && (install || secretOption)) {
        error = badArguments("CliErrorSystemOption", install ? "--install" : *secretOption);
        return std::nullopt;
    }
    if (fromStdin != nullptr) {
        if (secrets.count(fromStdin) != 0) {
            error = badArguments(fromStdin->name == std::string("--proxy-password-stdin")
                                     ? "CliErrorTwoPasswords"
                                     : "CliErrorTwoPrintUserIDs");
            return std::nullopt;
        }
        secrets[fromStdin] = {fromStdinOption, firstLine(stdinStream)};
    }

    // The machine-wide settings start from nothing: only what is given goes into the file.
    FormBuilder builder(system ? SetupViewForm{} : storedSetupViewForm(), filter, system);
    if (fromFile) {
        const auto entries = readSettingsFile(*fromFile, error);
        if (!entries) {
            return std::nullopt;
        }
        for (const auto& [key, value] : *entries) {
            if (!builder.set(key, value, key, error)) {
                return std::nullopt;
            }
        }
    }
    for (const auto& [row, name, value] : options) {
        if (!builder.setOption(*row, name, value, error)) {
            return std::nullopt;
        }
    }
    // In the order of kConfigureOptions: the proxy password before the print user ID.
    for (const ConfigureOption& row : settings::kConfigureOptions) {
        const auto secret = secrets.find(&row);
        if (secret != secrets.end() &&
            !builder.setOption(row, secret->second.first, secret->second.second, error)) {
            return std::nullopt;
        }
    }
    ConfigureRequest request;
    request.warnings = std::move(warnings);
    if (system) {
        request.system = true;
        request.lock = lock;
        request.systemSettings = builder.givenSettings();
    }
    request.form = builder.finish();
    request.install = install;
    return request;
}

}  // namespace velquin::cli
