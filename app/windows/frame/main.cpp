// Velquin, the setup app. `--help` and `--version` answer without a display and without the
// window toolkit; `--configure` and `--diagnose` run without a window; anything else hands the
// command line to the application main routine.
#include "AppDelegate.h"
#include "CommandLine.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using velquin::cli::Command;
    switch (velquin::cli::commandFor(argc, argv)) {
    case Command::Help: {
        const std::string text = velquin::cli::usageText(argv[0]);
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    case Command::Version: {
        const std::string text = velquin::cli::versionText();
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    case Command::Configure:
    case Command::Diagnose:
    case Command::Windows:
        break;
    }
    return velquin::applicationMain(argc, argv);
}
