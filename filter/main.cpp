/*
 * Runs one print job through runPrintJob and turns its code into exit status 0 or 1, with an error
 * line for the memory code and the general range. Both signal dispositions are set before the job
 * starts, so they hold during its whole run.
 */
#include "main.h"

#include "Exception.h"
#include "PrintJob.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr const char* kUsage = "Usage: strandle job-id user title copies options [file]\n";

}  // namespace

void SignalHandler(int signalNumber) {
    if (signalNumber == SIGTERM) {
        // _exit is async-signal-safe; exit would run atexit handlers and flush stdio in the middle
        // of whatever was interrupted.
        _exit(1);
    }
}

int main(int argc, char* argv[]) {
    if (argc < 6) {
        std::fputs(kUsage, stderr);
        return 1;
    }

    struct sigaction action = {};
    action.sa_handler = SignalHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    // A reader that goes away shows as a failed write instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    const int code = runPrintJob(argc, argv);
    if (code == 0) {
        return 0;
    }
    if (code == kErrorMemory) {
        writeError(kMemoryErrorMessage);
    } else if (code >= kErrorGeneral && code <= kErrorAbsentOption) {
        writeError(kGeneralErrorMessage);
    }
    return 1;
}
