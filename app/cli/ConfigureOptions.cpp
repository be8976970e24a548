#include "ConfigureOptions.h"

#include "PropertyList.h"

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

namespace velquin::cli {

namespace {

Outcome badArguments(std::string key, std::string argument = {}) {
    return Outcome{kExitBadArguments, std::move(key), std::move(argument)};
}

using SetupSetting = settings::FormSetting<SetupViewForm>;

// The setup view's setting with this key, or nothing.
const SetupSetting* settingFor(const std::string& key) {
    return settings::findFormSetting<SetupViewForm>(key.c_str());
}

// A text field of the form: where its text lives and which filter of the setup view guards it.
const SetupSetting* fieldFor(const std::string& key) {
    const SetupSetting* setting = settingFor(key);
    return setting != nullptr && setting->text != nullptr ? setting : nullptr;
}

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

// Builds the form step by step and remembers which option or key gave each field, so that a
// refusal names what the user wrote.
class FormBuilder {
  public:
    // `refuseLocked`: a key an administrator has locked is refused (the user's own settings);
    // the machine-wide settings of --system are the administrator's and are not.
    FormBuilder(SetupViewForm form, const FieldFilter& filter, bool refuseLocked = true)
        : form_(std::move(form)), filter_(filter), refuseLocked_(refuseLocked) {}

    // Sets a text field; refused when the field's filter would change the value.
    bool setText(const std::string& key, const std::string& value, const std::string& source,
                 Outcome& error) {
        const SetupSetting* field = fieldFor(key);
        if (field == nullptr) {
            error = badArguments("CliErrorUnknownKey", source);
            return false;
        }
        if (*field->rule != '\0' && filter_ && filter_(field->rule, value) != value) {
            error = badArguments("CliErrorFieldChanged", source);
            return false;
        }
        if (!unlocked(key, source, error)) {
            return false;
        }
        form_.*(field->text) = value;
        if (key == "ServerPort") {
            portGiven_ = true;
        }
        return true;
    }

    // "1" or "0" for a check box.
    bool setFlag(const std::string& key, const std::string& value, const std::string& source,
                 Outcome& error) {
        if (value != "1" && value != "0") {
            error = badArguments("CliErrorFlagValue", source);
            return false;
        }
        if (!unlocked(key, source, error)) {
            return false;
        }
        form_.*(settingFor(key)->flag) = value == "1";
        if (key == "UseHttps") {
            httpsGiven_ = true;
        }
        return true;
    }

    bool set(const std::string& key, const std::string& value, const std::string& source,
             Outcome& error) {
        const SetupSetting* setting = settingFor(key);
        if (setting != nullptr && setting->flag != nullptr) {
            return setFlag(key, value, source, error);
        }
        return setText(key, value, source, error);
    }

    // "--proxy A.B.C.D:PORT": the proxy on, its four octets and its port.
    bool setProxy(const std::string& value, Outcome& error) {
        const std::size_t colon = value.rfind(':');
        std::vector<std::string> octets;
        if (colon != std::string::npos) {
            std::stringstream address(value.substr(0, colon));
            std::string octet;
            while (std::getline(address, octet, '.')) {
                octets.push_back(octet);
            }
        }
        if (colon == std::string::npos || octets.size() != 4 ||
            value.substr(0, colon).back() == '.' || colon + 1 >= value.size()) {
            error = badArguments("CliErrorProxyForm", value);
            return false;
        }
        const char* keys[] = {"ProxyIP1", "ProxyIP2", "ProxyIP3", "ProxyIP4"};
        for (int i = 0; i < 4; ++i) {
            if (octets[i].empty() || !setText(keys[i], octets[i], "--proxy", error)) {
                if (octets[i].empty()) {
                    error = badArguments("CliErrorProxyForm", value);
                }
                return false;
            }
        }
        if (!setText("ProxyPort", value.substr(colon + 1), "--proxy", error) ||
            !unlocked("UseProxy", "--proxy", error)) {
            return false;
        }
        form_.useProxy = true;
        return true;
    }

    // The settings given, in the order of settingsFileKeys(), with the port that finish() fills.
    OrderedSettings givenSettings() {
        const SetupViewForm form = finish();
        OrderedSettings settings;
        for (const std::string& key : settingsFileKeys()) {
            if (given_.count(key) == 0 && !(key == "ServerPort" && httpsGiven_)) {
                continue;
            }
            const SetupSetting* setting = settingFor(key);
            if (setting->flag != nullptr) {
                settings.emplace_back(key, form.*setting->flag ? "1" : "0");
            } else {
                settings.emplace_back(key, form.*setting->text);
            }
        }
        return settings;
    }

    // The setup view's HTTPS box fills the port when it is switched: 443 on, 80 off. A port given
    // together with the switch stays as given.
    SetupViewForm finish() {
        // A locked port keeps its locked value, as the window's box leaves it.
        const bool portLocked = refuseLocked_ && PreferenceStore::lockedSetting("ServerPort");
        if (httpsGiven_ && !portGiven_ && !portLocked) {
            form_.serverPort = form_.useHttps ? "443" : "80";
        }
        return form_;
    }

  private:
    // Records the key as given; false with the refusal when it is locked and may not be set.
    bool unlocked(const std::string& key, const std::string& source, Outcome& error) {
        if (refuseLocked_) {
            if (const auto locked = PreferenceStore::lockedSetting(key)) {
                error = badArguments(
                    "CliErrorLockedSetting",
                    source + " (" + (source == key ? "" : key + ", ") + locked->file + ")");
                return false;
            }
        }
        given_.insert(key);
        return true;
    }

    SetupViewForm form_;
    const FieldFilter& filter_;
    bool refuseLocked_ = true;
    std::set<std::string> given_;
    bool httpsGiven_ = false;
    bool portGiven_ = false;
};

}  // namespace

const std::vector<std::string>& settingsFileKeys() {
    // The setup view's settings that come from its form, in its writer's order.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> formKeys;
        for (const auto& setting : settings::kSetupViewSettings) {
            if (setting.text != nullptr || setting.flag != nullptr) {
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
    struct stat info {};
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
    // First pass: the options and their values, in order; the settings file is applied before
    // any option whatever its place.
    std::optional<std::string> fromFile;
    std::vector<std::pair<std::string, std::string>> options;
    std::optional<std::string> password;
    std::optional<std::string> printUID;
    bool install = false;
    bool passwordFromStdin = false;
    bool printUIDFromStdin = false;
    std::vector<std::string> warnings;
    bool system = false;
    bool lock = false;
    // With --system, the first option that would put a secret into the machine-wide file.
    std::optional<std::string> secretOption;

    // The options that take a value: those of the command line itself and one for each of the
    // setup view's settings that has an option of its own.
    std::vector<std::string> withValue = {"--from", "--proxy", "--proxy-password-file",
                                          "--print-user-id-file"};
    for (const SetupSetting& setting : settings::kSetupViewSettings) {
        if (*setting.option != '\0') {
            withValue.emplace_back(setting.option);
        }
    }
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
        bool needsValue = false;
        for (const std::string& name : withValue) {
            needsValue = needsValue || option == name;
        }
        if (needsValue) {
            if (!value) {
                if (i + 1 >= arguments.size()) {
                    error = badArguments("CliErrorMissingValue", option);
                    return std::nullopt;
                }
                value = arguments[++i];
            }
            if (option == "--print-user-id" || option == "--proxy-password-file" ||
                option == "--print-user-id-file") {
                secretOption = secretOption.value_or(option);
            }
            if (option == "--from") {
                fromFile = *value;
            } else if (option == "--proxy-password-file" || option == "--print-user-id-file") {
                const bool forPassword = option == "--proxy-password-file";
                if ((forPassword ? password : printUID).has_value()) {
                    error = badArguments(forPassword ? "CliErrorTwoPasswords" : "CliErrorTwoPrintUserIDs");
                    return std::nullopt;
                }
                Outcome readError;
                const auto content = readBoundedRegularFile(*value, readError);
                if (!content) {
                    error = badArguments(
                        forPassword ? "CliErrorPasswordFile" : "CliErrorPrintUserIDFile", *value);
                    return std::nullopt;
                }
                std::istringstream in(*content);
                (forPassword ? password : printUID) = firstLine(in);
            } else {
                if (option == "--print-user-id") {
                    // Another local user can read the command line while the command runs.
                    warnings.emplace_back("CliWarningPrintUserIDArgument");
                }
                options.emplace_back(option, *value);
            }
            continue;
        }
        if (value) {
            error = badArguments("CliErrorUnknownOption", arguments[i]);
            return std::nullopt;
        }
        if (option == "--https" || option == "--no-https" || option == "--no-proxy") {
            options.emplace_back(option, std::string());
        } else if (option == "--install") {
            install = true;
        } else if (option == "--proxy-password-stdin") {
            passwordFromStdin = true;
            secretOption = secretOption.value_or(option);
        } else if (option == "--print-user-id-stdin") {
            printUIDFromStdin = true;
            secretOption = secretOption.value_or(option);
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
    if (passwordFromStdin && printUIDFromStdin) {
        error = badArguments("CliErrorTwoFromStdin");
        return std::nullopt;
    }
    if (passwordFromStdin) {
        if (password) {
            error = badArguments("CliErrorTwoPasswords");
            return std::nullopt;
        }
        password = firstLine(stdinStream);
    }
    if (printUIDFromStdin) {
        if (printUID) {
            error = badArguments("CliErrorTwoPrintUserIDs");
            return std::nullopt;
        }
        printUID = firstLine(stdinStream);
    }

    // The machine-wide settings start from nothing: only what is given goes into the file.
    FormBuilder builder(system ? SetupViewForm{} : storedSetupViewForm(), filter, !system);
    if (fromFile) {
        const auto entries = readSettingsFile(*fromFile, error);
        if (!entries) {
            return std::nullopt;
        }
        for (const auto& [key, value] : *entries) {
            if (system && (key == "Password" || key == "UID")) {
                error = badArguments("CliErrorSystemOption", key);
                return std::nullopt;
            }
            if (!builder.set(key, value, key, error)) {
                return std::nullopt;
            }
        }
    }
    std::map<std::string, std::string> optionKeys;
    for (const SetupSetting& setting : settings::kSetupViewSettings) {
        if (*setting.option != '\0') {
            optionKeys.emplace(setting.option, setting.key);
        }
    }
    for (const auto& [option, value] : options) {
        bool ok = true;
        if (option == "--https" || option == "--no-https") {
            ok = builder.setFlag("UseHttps", option == "--https" ? "1" : "0", option, error);
        } else if (option == "--no-proxy") {
            ok = builder.setFlag("UseProxy", "0", option, error);
        } else if (option == "--proxy") {
            ok = builder.setProxy(value, error);
        } else {
            ok = builder.setText(optionKeys.at(option), value, option, error);
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    if (password) {
        // Typed into a field without a filter; taken as it is.
        if (!builder.setText("Password", *password, "--proxy-password", error)) {
            return std::nullopt;
        }
    }
    if (printUID) {
        bool optionToo = false;
        for (const auto& entry : options) {
            optionToo = optionToo || entry.first == "--print-user-id";
        }
        if (optionToo) {
            error = badArguments("CliErrorTwoPrintUserIDs");
            return std::nullopt;
        }
        // Through the print user ID field's own filter, as --print-user-id is.
        if (!builder.setText("UID", *printUID,
                             printUIDFromStdin ? "--print-user-id-stdin" : "--print-user-id-file",
                             error)) {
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
