// What a command of the command line ends with: its exit status and, for a failure, the key of
// its one line on standard error in the app's string table, with the text that fills its "%1".
#pragma once

#include <string>

namespace velquin::cli {

// Exit statuses of `velquin --configure`; each failure has its own.
enum ExitCode : int {
    kExitDone = 0,
    kExitBadArguments = 2,  // an option, the settings file or a field value is not usable
    kExitNoNetworkAddress = 3,
    kExitServerUnreachable = 4,
    kExitSignInRefused = 5,
    kExitAdminRefused = 6,  // the administrator prompt was dismissed or refused
    kExitPlaceFailed = 7,   // staging, the copy script or the install script failed
};

struct Outcome {
    int exitCode = kExitDone;
    std::string messageKey;  // empty: nothing to say
    std::string argument;    // fills "%1" of the message
    // A second line on standard output for a success ("CliConfigured", "CliInstalled").
    bool ok() const { return exitCode == kExitDone; }
};

}  // namespace velquin::cli
