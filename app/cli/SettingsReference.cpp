/*
 * Renders the rows of the settings and options tables as usage lines, a roff section, a Markdown
 * table and bash completion code. The two tables are joined by option name, and a setting without
 * an option row gets wording of its own. The renderers keep no state and follow the table order,
 * apart from the sorted list of all completion words. Their text can then be spliced into an
 * existing document between two marker lines.
 */
#include "SettingsReference.h"

#include <algorithm>
#include <vector>

namespace velquin::cli {

namespace {

using settings::ConfigureOption;
using settings::OptionKind;
using settings::Setting;

// The options of --configure that set no setting of their own, as the usage lists them.
struct CommandOption {
    const char* name;
    const char* value;  // empty for none
    // Matters only when `value` is not empty: it decides whether the completion offers file names
    // or treats the argument as another value.
    bool file;
};
constexpr CommandOption kCommandOptions[] = {
    {"--from", "FILE", true}, {"--print-user-id", "ID", false},
    {"--install", "", false}, {"--system", "", false},
    {"--lock", "", false},
};

// Keeps at least two spaces after the text. With width 24, a text of 22 characters is filled up to
// 24, and one of 23 gets two spaces and becomes 25 wide, which the caller can detect.
std::string padded(std::string text, std::size_t width) {
    if (text.size() + 2 > width) {
        return text + "  ";
    }
    text.resize(width, ' ');
    return text;
}

// Gives the form "--name VALUE, --negation", leaving out the parts that are empty. The table marks
// an absent part with an empty string, never a null pointer, since the first character is read
// unchecked.
std::string optionWithValue(const ConfigureOption& option) {
    std::string text = option.name;
    if (*option.value != '\0') {
        text += std::string(" ") + option.value;
    }
    if (*option.negation != '\0') {
        text += std::string(", ") + option.negation;
    }
    return text;
}

// Roff text: a minus written as "\-" (so that it stays a minus in every output), a backslash
// doubled.
std::string roff(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '-') {
            out += "\\-";
        } else if (c == '\\') {
            // In roff "\e" prints a backslash, whereas a bare one would start an escape sequence.
            out += "\\e";
        } else {
            out += c;
        }
    }
    return out;
}

// `windows` is a set of bits, so a setting shown in both windows matches the combined value and
// neither of the single ones.
std::string windowsOf(const Setting& setting) {
    switch (setting.windows) {
        case settings::kSetupView:
            return "the setup window";
        case settings::kPreferences:
            return "the preferences window";
        case settings::kBoth:
            return "the setup and the preferences window";
        default:
            return "no window";
    }
}

// Returns the first option row that the setting names, as a pointer into the caller's table, or
// null when the setting has no option.
const ConfigureOption* optionOf(const SettingsTables& tables, const Setting& setting) {
    for (const ConfigureOption& option : tables.options) {
        if (settings::sameKey(option.name, setting.option)) {
            return &option;
        }
    }
    return nullptr;
}

// The quotes set a shipped value such as "1" apart from the bare word used for no value.
std::string defaultOf(const Setting& setting) {
    return *setting.shipped == '\0' ? std::string("empty")
                                    : '"' + std::string(setting.shipped) + '"';
}

bool machineWide(const Setting& setting) {
    return setting.scope == settings::Scope::MachineWide;
}

}  // namespace

std::string usageOptionLines(const SettingsTables& tables) {
    std::string text;
    for (const ConfigureOption& option : tables.options) {
        // A secret has two ways in, directly or from a file, and gets a line for each. It skips
        // the window check below, so it is never marked "(with --system)".
        if (option.kind == OptionKind::Secret) {
            text += "  " + padded(option.name, 24) + option.help + "\n";
            text += "  " + padded(std::string(option.fileOption) + " FILE", 24) +
                    "the same from the first line of FILE\n";
            continue;
        }
        // The help text starts at column 26: two spaces and a field of 24. An option text of 22
        // characters gives a head of exactly 26 and stays on one line; with 23 the head is 27, so
        // the help moves to the next line, indented by 26.
        const std::string head = "  " + padded(optionWithValue(option), 24);
        text +=
            head.size() > 26 ? "  " + optionWithValue(option) + "\n" + std::string(26, ' ') : head;
        text += option.help;
        // The settings of the preferences window alone are the machine's only.
        bool setupView = false;
        // Several settings may share an option, and one of them in the setup window is enough to
        // leave the mark out.
        for (const Setting& setting : tables.settings) {
            setupView = setupView || (settings::sameKey(setting.option, option.name) &&
                                      (setting.windows & settings::kSetupView) != 0);
        }
        text += setupView ? "\n" : " (with --system)\n";
    }
    return text;
}

std::string manualSettingsSection(const SettingsTables& tables) {
    std::string text =
        ".SH SETTINGS\n"
        "The keys of the preference file, in its order. Each is a text; a check box is \"1\" (on)\n"
        "or \"0\" (off). A key marked machine-wide may be given to every user in\n"
        ".I /etc/velquin/defaults.d\n"
        "or locked in\n"
        ".I /etc/velquin/managed.d\n"
        "(see MACHINE-WIDE SETTINGS), by\n"
        ".BR \"velquin \\-\\-configure \\-\\-system\" ,\n"
        "debconf or the Ansible role; the others are each user's own.\n";
    for (const Setting& setting : tables.settings) {
        // ".TP" takes the next line as the tag and what follows as its indented text, so the key
        // must stand alone on its line.
        text += ".TP\n.B " + std::string(setting.key) + "\n";
        std::string line = std::string(setting.label);
        // The cast is needed because toupper is undefined for a negative char.
        line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
        text += roff(line) + ". Default: " + roff(defaultOf(setting)) + "; shown in " +
                windowsOf(setting) + ".\n";
        if (const ConfigureOption* option = optionOf(tables, setting)) {
            // ".BR" sets its arguments in bold and roman by turns and joins them, so the space
            // before the punctuation does not show in the page. The semicolon leads on to
            // "machine-wide: ..." below, while the full stop ends the sentence before "Each user's
            // own".
            text +=
                "Set with\n.BR " + roff(option->name) + (machineWide(setting) ? " ;\n" : " .\n");
        } else {
            text += machineWide(setting) ? "Set with\n.B \\-\\-from\n(a key of its file);\n"
                                         : "Written by the app itself.\n";
        }
        text += machineWide(setting) ? "machine-wide: may be set or locked by an administrator.\n"
                                     : "Each user's own, never machine-wide.\n";
    }
    return text;
}

std::string markdownSettingsReference(const SettingsTables& tables) {
    std::string text =
        "| Key | Meaning | Default | `--configure` option | Shown in | Machine-wide, lockable |\n"
        "|---|---|---|---|---|---|\n";
    for (const Setting& setting : tables.settings) {
        const ConfigureOption* option = optionOf(tables, setting);
        // Without an option of its own, a machine-wide setting can still come from the file of
        // --from; any other has no command line form and gets a dash.
        std::string optionText = option != nullptr      ? "`" + optionWithValue(*option) + "`"
                                 : machineWide(setting) ? "`--from` only"
                                                        : "—";
        // The label and the default go in unescaped, so a "|" in either would open an extra
        // column.
        text += "| `" + std::string(setting.key) + "` | " + setting.label + " | " +
                defaultOf(setting) + " | " + optionText + " | " + windowsOf(setting) + " | " +
                (machineWide(setting) ? "yes" : "no") + " |\n";
    }
    return text;
}

// Collects the option names into three lists and writes them as bash code: one string of all words
// and two associative arrays that tell which options expect a file name or another value.
std::string completionOptionLines(const SettingsTables& tables) {
    std::vector<std::string> all, withValue, withFile;
    for (const CommandOption& option : kCommandOptions) {
        all.emplace_back(option.name);
        if (*option.value != '\0') {
            (option.file ? withFile : withValue).emplace_back(option.name);
        }
    }
    for (const ConfigureOption& option : tables.options) {
        // All three spellings are completed, but only the name and the file form go on to the
        // lists below; a negation takes no argument.
        for (const char* name : {option.name, option.negation, option.fileOption}) {
            if (*name != '\0') {
                all.emplace_back(name);
            }
        }
        if (*option.value != '\0') {
            withValue.emplace_back(option.name);
        }
        if (*option.fileOption != '\0') {
            withFile.emplace_back(option.fileOption);
        }
    }
    std::sort(all.begin(), all.end());
    // The words land in a single-quoted string and in unquoted `for` lists, so an option name must
    // hold no space, quote or shell pattern character.
    const auto words = [](const std::vector<std::string>& list) {
        std::string joined;
        for (const std::string& word : list) {
            joined += (joined.empty() ? "" : " ") + word;
        }
        return joined;
    };
    return "    local configure_options='" + words(all) + "'\n" +
           "    # The options followed by a file name, and those followed by another value.\n" +
           "    local -A takes_file=() takes_value=()\n" + "    local option\n" +
           "    for option in " + words(withFile) + "; do takes_file[$option]=1; done\n" +
           "    for option in " + words(withValue) + "; do takes_value[$option]=1; done\n";
}

// Both marker lines stay whole. With markers B and E, "# B\nold\n# E\n" and the generated text
// "new\n" give "# B\nnew\n# E\n". The generated text must end with a newline, or the end marker's
// line would be joined to its last line.
std::optional<std::string> replaceBetweenMarkers(const std::string& document,
                                                 const std::string& begin, const std::string& end,
                                                 const std::string& generated) {
    const std::size_t beginAt = document.find(begin);
    if (beginAt == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t afterBegin = document.find('\n', beginAt);
    // Searching from the end of the begin line ignores an end marker that stands earlier in the
    // document.
    const std::size_t endAt = document.find(end, afterBegin);
    if (afterBegin == std::string::npos || endAt == std::string::npos) {
        return std::nullopt;
    }
    // The newline that closes the begin line lies before `endAt`, so this search always finds one,
    // and the text from there on starts with the end marker's whole line.
    const std::size_t endLine = document.rfind('\n', endAt);
    return document.substr(0, afterBegin + 1) + generated + document.substr(endLine + 1);
}

}  // namespace velquin::cli
