// The options of `velquin --configure`: what the setup view's fields would hold, from the
// stored settings, then a settings file (--from), then the options, each overriding the one
// before. The proxy password comes only from standard input or a file. A value that the setup
// view's field filters would change is refused, naming the option or key it came from.
#pragma once

#include "Outcome.h"
#include "PreferenceStore.h"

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
};

// The setup view's fields as it opens them: the stored settings, else their defaults.
SetupViewForm storedSetupViewForm();

// The keys a --from file may hold: the preference file's own names of the setup view's fields.
const std::vector<std::string>& settingsFileKeys();

// Reads a --from file: a property list (XML or binary) or a JSON object whose values are texts,
// whole numbers or booleans (numbers as their digits, booleans as "1"/"0"). Nothing on failure,
// with the outcome to report in `error`.
std::optional<std::vector<std::pair<std::string, std::string>>> readSettingsFile(
    const std::string& path, Outcome& error);

// Parses the arguments after "--configure". `stdinStream` is read for --proxy-password-stdin.
// The form starts from the stored settings, as the setup view fills its fields. On failure
// returns nothing and sets `error` (exit status 2).
std::optional<ConfigureRequest> parseConfigureArguments(const std::vector<std::string>& arguments,
                                                        const FieldFilter& filter,
                                                        std::istream& stdinStream, Outcome& error);

}  // namespace velquin::cli
