// The options of `velquin --configure`: what the setup view's fields would hold, from the
// stored settings, then a settings file (--from), then the options, each overriding the one
// before. The proxy password comes only from standard input or a file. A value that the setup
// view's field filters would change is refused, naming the option or key it came from, and so is
// a setting an administrator has locked, naming the file that locks it. With --system the
// options are the machine-wide settings instead, and only the ones given are kept.
#pragma once

#include "Outcome.h"
#include "PreferenceStore.h"

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace velquin::cli {

// The setup view's field filter: the text a field with this identifier ("txtFldServerPort",
// "txtUserID", ...) would hold after the user typed `text`.
using FieldFilter =
    std::function<std::string(const std::string& identifier, const std::string& text)>;

struct ConfigureRequest {
    SetupViewForm form;
    bool install = false;
    // --system: the settings given (and only those), in the order of settingsFileKeys(), for
    // the machine-wide file; --lock: the locked folder instead of the site defaults folder.
    bool system = false;
    bool lock = false;
    OrderedSettings systemSettings;
    // Message keys of lines to print on standard error before the command runs (a print user
    // ID given on the command line, where other local users can read it).
    std::vector<std::string> warnings;
};

// The machine-wide file that --configure --system writes, in the site defaults folder or, with
// --lock, in the locked folder (Locations.h).
inline constexpr const char* kSystemSettingsFileName = "50-configure.plist";

// The setup view's fields as it opens them: the stored settings, else their defaults.
SetupViewForm storedSetupViewForm();

// The keys a --from file may hold: the preference file's own names of the setup view's fields.
const std::vector<std::string>& settingsFileKeys();

// A --from file (and a file of the proxy password or the print user ID) is read only when it is a
// regular file, and only up to this size.
inline constexpr std::size_t kMaximumSettingsFileSize = 64 * 1024;

// The bytes of a regular file of at most kMaximumSettingsFileSize bytes, opened without blocking.
// Nothing for anything else (a FIFO, a device, a folder: "CliErrorSettingsFileKind"; a larger
// file: "CliErrorSettingsFileSize"; a missing or unreadable one: "CliErrorSettingsFile"), with
// the outcome in `error`.
std::optional<std::string> readBoundedRegularFile(const std::string& path, Outcome& error);

// Reads a --from file: a property list (XML or binary) whose values are strings, or a JSON object
// whose values are texts, whole numbers or booleans (numbers as their digits, booleans as
// "1"/"0"). Nothing on failure,
// with the outcome to report in `error`.
std::optional<std::vector<std::pair<std::string, std::string>>> readSettingsFile(
    const std::string& path, Outcome& error);

// Parses the arguments after "--configure". `stdinStream` is read for --proxy-password-stdin or
// --print-user-id-stdin (one of them).
// The form starts from the stored settings, as the setup view fills its fields. On failure
// returns nothing and sets `error` (exit status 2). With --system neither the proxy password
// nor the print user ID is accepted (the machine-wide file is readable by every user), nor
// --install.
std::optional<ConfigureRequest> parseConfigureArguments(const std::vector<std::string>& arguments,
                                                        const FieldFilter& filter,
                                                        std::istream& stdinStream, Outcome& error);

}  // namespace velquin::cli
