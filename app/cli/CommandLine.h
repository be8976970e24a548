// The app's command line: which command the first argument asks for, the usage text and the
// version line. Without one of these commands the app opens its windows as before, and the
// window toolkit reads its own options (-platform, -style, ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velquin::cli {

enum class Command {
    Windows,    // no command: the setup window
    Help,       // --help, -h
    Version,    // --version
    Configure,  // --configure
    Diagnose,   // --diagnose
};

// The command named by the first argument after the program name; Windows when there is none
// or the first argument is not a command (the toolkit's own options stay the toolkit's).
Command commandFor(int argc, const char* const* argv);

// For the windows (no command): the first argument that is not one of the window toolkit's own
// options (-platform NAME, -style NAME, -display HOST:N, -reverse, ..., with one dash or two);
// nothing when every argument is the toolkit's.
std::optional<std::string> firstUnknownWindowOption(int argc, const char* const* argv);

// What tells whether the windows can open: the toolkit's platform as chosen on the command line
// (-platform) or else in QT_QPA_PLATFORM, a -display option, and the X and Wayland displays of
// the environment. Empty means not set.
struct GraphicalEnvironment {
    std::string platform;
    std::string displayOption;
    std::string display;         // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
};
GraphicalEnvironment graphicalEnvironment(int argc, const char* const* argv,
                                          const char* qpaPlatform, const char* display,
                                          const char* waylandDisplay);
// True when one of the platforms that may be chosen has what it needs: xcb an X display,
// wayland a Wayland display; any other (offscreen, vnc, eglfs, ...) draws without one.
bool hasGraphicalSession(const GraphicalEnvironment& environment);

// The usage text of `velquin --help`, ending with a line break.
std::string usageText(std::string_view programName);

// The usage text's first line in short: "Usage: velquin [--configure [OPTIONS] | --diagnose
// [--json] | --help | --version]", with a line break.
std::string usageLine(std::string_view programName);

// "velquin 1.0.0" and a line break.
std::string versionText();

}  // namespace velquin::cli
