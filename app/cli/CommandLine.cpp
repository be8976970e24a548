/*
 * Interprets the command line and builds the help, usage and version texts. commandFor picks the
 * command from the first argument. For the windows, firstUnknownWindowOption finds arguments the
 * toolkit would not take, while graphicalEnvironment gathers the platform and display settings
 * that hasGraphicalSession then judges. The environment values are passed in as parameters, so
 * nothing here reads the process environment or keeps state, and results depend only on the
 * arguments.
 */
#include "CommandLine.h"

#include "SettingsReference.h"

#include <array>

namespace velquin::cli {

namespace {

// The window toolkit's own options (QGuiApplication, QApplication and the X11 platform), which
// it takes off the command line itself.
constexpr std::array<std::string_view, 16> kToolkitOptionsWithValue = {"-platform",
                                                                       "-platformpluginpath",
                                                                       "-platformtheme",
                                                                       "-plugin",
                                                                       "-qwindowgeometry",
                                                                       "-geometry",
                                                                       "-qwindowicon",
                                                                       "-icon",
                                                                       "-qwindowtitle",
                                                                       "-title",
                                                                       "-session",
                                                                       "-display",
                                                                       "-name",
                                                                       "-visual",
                                                                       "-style",
                                                                       "-stylesheet"};
// These stand alone, so the argument after them is examined by itself. The array sizes are written
// out: a size larger than its list would leave empty entries, which isOneOf would match with an
// empty argument.
constexpr std::array<std::string_view, 6> kToolkitFlags = {
    "-reverse", "-widgetcount", "-sync", "-nograb", "-dograb", "-testability"};
constexpr std::array<std::string_view, 3> kToolkitOptionsWithEquals = {
    "-style=", "-stylesheet=", "-qmljsdebugger="};

// The toolkit reads "--platform" as "-platform".
std::string_view singleDash(std::string_view argument) {
    // The length test leaves a bare "--" as it is. The result is a view into the argument's own
    // characters, so nothing is copied and it lives as long as argv does.
    if (argument.size() > 2 && argument.substr(0, 2) == "--") {
        argument.remove_prefix(1);
    }
    return argument;
}

// Compares whole options, so "-style=fusion" does not match "-style"; the forms with an equals
// sign are tested by prefix in firstUnknownWindowOption.
template <std::size_t N>
bool isOneOf(std::string_view option, const std::array<std::string_view, N>& options) {
    for (std::string_view known : options) {
        if (option == known) {
            return true;
        }
    }
    return false;
}

// Cuts the directory off the name the program was started with: "/usr/bin/velquin" gives
// "velquin". An empty name falls back to "velquin", so the usage text always has something to show
// there.
std::string programNameOf(std::string_view programName) {
    std::string name(programName.empty() ? std::string_view("velquin") : programName);
    const auto slash = name.rfind('/');
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    return name;
}

// The value given to a toolkit option with a value, or nothing when the option is absent.
std::optional<std::string> toolkitOptionValue(int argc, const char* const* argv,
                                              std::string_view wanted) {
    std::optional<std::string> value;
    // The bound i + 1 < argc leaves out an option in last place, which has no value. The loop
    // doesn't stop at a match, so the last one wins: "-platform xcb --platform offscreen" gives
    // "offscreen".
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] != nullptr && singleDash(argv[i]) == wanted && argv[i + 1] != nullptr) {
            value = argv[i + 1];
        }
    }
    return value;
}

// An unset environment variable arrives as a null pointer, from which a std::string must not be
// built. Unset and empty become the same empty text.
std::string textOf(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

// Only argv[1] is looked at, so a command has to come first. "velquin -sync --help" yields
// Windows, and firstUnknownWindowOption then returns "--help" as unknown.
Command commandFor(int argc, const char* const* argv) {
    if (argc < 2 || argv[1] == nullptr) {
        return Command::Windows;
    }
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") {
        return Command::Help;
    }
    if (first == "--version") {
        return Command::Version;
    }
    if (first == "--configure") {
        return Command::Configure;
    }
    if (first == "--diagnose") {
        return Command::Diagnose;
    }
    return Command::Windows;
}

// Walks the arguments and steps over what the toolkit takes; the first one left is returned as it
// was typed, with both dashes if it had them. Plain words that belong to no option are unknown as
// well.
std::optional<std::string> firstUnknownWindowOption(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) {
            continue;
        }
        const std::string_view option = singleDash(argv[i]);
        if (isOneOf(option, kToolkitFlags)) {
            continue;
        }
        // The value is skipped unread, even if it starts with a dash. An option in last place has
        // no value to skip, so it goes on to the prefix test and is returned as unknown.
        if (isOneOf(option, kToolkitOptionsWithValue) && i + 1 < argc) {
            ++i;
            continue;
        }
        bool withEquals = false;
        for (std::string_view prefix : kToolkitOptionsWithEquals) {
            // substr cuts at the end of a shorter argument instead of failing, so the comparison
            // is simply false there. "-style=fusion" matches the prefix "-style=".
            withEquals = withEquals || option.substr(0, prefix.size()) == prefix;
        }
        if (!withEquals) {
            return std::string(argv[i]);
        }
    }
    return std::nullopt;
}

// The three pointers may be null. The strings are copied into the result, so it doesn't depend on
// the environment's memory afterwards.
GraphicalEnvironment graphicalEnvironment(int argc, const char* const* argv,
                                          const char* qpaPlatform, const char* display,
                                          const char* waylandDisplay) {
    GraphicalEnvironment environment;
    // The option beats the environment value, as value_or uses qpaPlatform only when no
    // "-platform" with a value was found.
    environment.platform =
        toolkitOptionValue(argc, argv, "-platform").value_or(textOf(qpaPlatform));
    environment.displayOption = toolkitOptionValue(argc, argv, "-display").value_or("");
    environment.display = textOf(display);
    environment.waylandDisplay = textOf(waylandDisplay);
    return environment;
}

// Tells whether a window could open, judging by the settings alone; no connection to a display is
// tried. A display named by the option counts like one from the environment.
bool hasGraphicalSession(const GraphicalEnvironment& environment) {
    const bool x = !environment.display.empty() || !environment.displayOption.empty();
    const bool wayland = !environment.waylandDisplay.empty();
    // With no platform chosen, either kind of session is enough.
    if (environment.platform.empty()) {
        return x || wayland;
    }
    // A list of platforms to try in order ("wayland;xcb"), each with its own arguments after
    // a colon ("offscreen:configfile=...").
    std::string_view list = environment.platform;
    // One usable entry is enough. With "wayland;xcb" and only an X display, the first entry fails
    // and the second returns true. The view points into environment.platform, which outlives the
    // loop.
    while (true) {
        const auto end = list.find(';');
        // When no semicolon is left, end is npos and substr takes the whole rest; the same holds
        // for the colon in the next line.
        std::string_view entry = list.substr(0, end);
        entry = entry.substr(0, entry.find(':'));
        if (entry == "xcb") {
            if (x) {
                return true;
            }
        } else if (entry.substr(0, 7) == "wayland") {
            if (wayland) {
                return true;
            }
        } else if (!entry.empty()) {
            return true;
        }
        if (end == std::string_view::npos) {
            return false;
        }
        list.remove_prefix(end + 1);
    }
}

std::string usageLine(std::string_view programName) {
    return "Usage: " + programNameOf(programName) +
           " [--configure [OPTIONS] | --diagnose [--json] | --help | --version]\n";
}

// name is a std::string, which lets the + signs join the literals around it. The lines for the
// single settings come from usageOptionLines, so they are not repeated here; the exit statuses are
// plain text and must be kept in step with the commands by hand.
std::string usageText(std::string_view programName) {
    const std::string name = programNameOf(programName);
    return "Usage: " + name +
           "                 open the setup window\n"
           "       " +
           name +
           " --configure [OPTIONS]\n"
           "       " +
           name +
           " --configure --system [OPTIONS | --from FILE] [--lock]\n"
           "       " +
           name +
           " --diagnose [--json]\n"
           "       " +
           name +
           " --help | --version\n"
           "\n"
           "--configure signs the print user in, checks the settings like the setup window's\n"
           "Save and places the preference file with administrator rights; no display needed.\n"
           "  --from FILE             start from a property list or JSON file keyed by the\n"
           "                          preference file's key names (ServerName, ServerPort, ...)\n" +
           usageOptionLines() +
           "  --print-user-id ID      the print user ID on the command line, where other users\n"
           "                          can read it: prefer --print-user-id-stdin or -file\n"
           "  --install               then install the driver and create the queue\n"
           "Options override the file. The proxy password is never taken from the command line.\n"
           "A setting the administrator has locked is refused, naming the file that locks it.\n"
           "  --system                as root, without a sign-in: write the given settings as\n"
           "                          the machine's site defaults (every setting that may be\n"
           "                          machine-wide; not the proxy password or print user ID)\n"
           "                          (/etc/velquin/defaults.d/50-configure.plist)\n"
           "  --lock                  with --system: lock them instead\n"
           "                          (/etc/velquin/managed.d/50-configure.plist)\n"
           "\n"
           "--diagnose checks each step from the stored settings to the printer queue and prints\n"
           "one line per check (pass, fail or skip, the time it took and a hint); --json prints\n"
           "the same as one JSON object: the report's facts and its list of checks.\n"
           "Exit status 0 when no check fails, else 1.\n"
           "\n"
           "Exit status of --configure: 0 done, 2 bad arguments or settings, 3 no network\n"
           "address, 4 server not reachable, 5 sign-in refused, 6 administrator refused,\n"
           "7 copy or install failed.\n"
           "See velquin(1).\n";
}

// The first literal is wrapped in a std::string because two character pointers can't be added.
std::string versionText() {
    return std::string("velquin ") + VELQUIN_VERSION + "\n";
}

}  // namespace velquin::cli
