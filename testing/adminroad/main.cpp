// Runs the setup app's administrator road without a window: KVPrinterInstaller built as the
// windows build it (no prompt given, so the platform's own: pkexec and the helper installed
// beside the program), asked with the arguments the windows pass.
//
//   velquin-admin-road copy
//       as the setup view's Save: the copy script places the staged settings
//   velquin-admin-road install USER_ID PRINTER_NAME DEVICE_URI
//       as the install view: the install script installs the driver and creates the queue
//
// The program resolves its helper and the resources folder from its own location, like the app:
// the package test copies it beside the installed app (/usr/bin) in a throwaway root.
// Exit status: 0 when the installer reports success, 1 when it reports failure, 2 on misuse.
// The installer's own log lines ("scriptCommand=...", the error record) go to standard error;
// the last line on standard output is the outcome, for a failed install with the reason the
// install view shows ("install: failed: REASON"), after what a successful install script said.
#include "KVPDFInstaller.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    velquin::KVPrinterInstaller installer;
    bool succeeded = false;
    std::string reason;
    if (command == "copy" && argc == 2) {
        succeeded = installer.runShellCopyPlist();
    } else if (command == "install" && argc == 5) {
        const velquin::ScriptOutcome outcome = installer.installPkg(argv[2], argv[3], argv[4]);
        succeeded = outcome.succeeded;
        reason = outcome.reason;
        std::fputs(outcome.output.c_str(), stdout);
    } else {
        std::fprintf(stderr,
                     "usage: velquin-admin-road copy\n"
                     "       velquin-admin-road install USER_ID PRINTER_NAME DEVICE_URI\n");
        return 2;
    }
    std::fflush(stderr);
    std::printf("%s: %s%s%s\n", command.c_str(), succeeded ? "succeeded" : "failed",
                reason.empty() ? "" : ": ", reason.c_str());
    return succeeded ? 0 : 1;
}
