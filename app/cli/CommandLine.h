// The app's command line: which command the first argument asks for, the usage text and the
// version line. Without one of these commands the app opens its windows as before, and the
// window toolkit reads its own options (-platform, -style, ...).
#pragma once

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

// The usage text of `velquin --help`, ending with a line break.
std::string usageText(std::string_view programName);

// "velquin 1.0.0" and a line break.
std::string versionText();

}  // namespace velquin::cli
