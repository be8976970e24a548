// Runs the setup app's administrator road without a window: KVPrinterInstaller built as the
// windows build it (no prompt given, so the platform's own: pkexec and the helper installed
// beside the program), asked with the arguments the windows pass.
//
//   velquin-admin-road copy < STAGED
//       as the setup view's Save: the copy script places the staged settings
//   velquin-admin-road install USER_ID PRINTER_NAME DEVICE_URI < STAGED
//       as the install view: the install script installs the driver and creates the queue
//
// STAGED, the bytes on standard input, is staged first as a save stages it: under a name of its
// own in the staging folder (Locations.h), readable by the user alone; the bytes as they are,
// so that a test can stage what no writer of the app would.
// The program resolves its helper and the resources folder from its own location, like the app:
// the package test copies it beside the installed app (/usr/bin) in a throwaway root.
// Exit status: 0 when the installer reports success, 1 when it reports failure, 2 on misuse.
// The installer's own log lines ("scriptCommand=...", the error record) go to standard error;
// the last line on standard output is the outcome, for a failed install with the reason the
// install view shows ("install: failed: REASON"), after what a successful install script said.
#include "KVPDFInstaller.h"
#include "Locations.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Stages standard input; false with a line on standard error when it cannot.
bool stageStandardInput() {
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            std::perror("velquin-admin-road: standard input");
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > 1024 * 1024) {
            std::fputs("velquin-admin-road: more than 1 MiB on standard input\n", stderr);
            return false;
        }
    }
    const std::string path =
        velquin::platform::stagingDirectory() + velquin::platform::beginStaging();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        written = put > 0;
        done += written ? static_cast<std::size_t>(put) : 0;
    }
    if (fd >= 0 && ::close(fd) != 0) {
        written = false;
    }
    velquin::platform::endStaging(written);
    if (!written) {
        std::fprintf(stderr, "velquin-admin-road: cannot stage %s: %s\n", path.c_str(),
                     std::strerror(errno));
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    velquin::KVPrinterInstaller installer;
    bool succeeded = false;
    std::string reason;
    if ((command == "copy" && argc == 2) || (command == "install" && argc == 5)) {
        if (!stageStandardInput()) {
            return 2;
        }
    }
    if (command == "copy" && argc == 2) {
        succeeded = installer.runShellCopyPlist();
    } else if (command == "install" && argc == 5) {
        const velquin::ScriptOutcome outcome = installer.installPkg(argv[2], argv[3], argv[4]);
        succeeded = outcome.succeeded;
        reason = outcome.reason;
        std::fputs(outcome.output.c_str(), stdout);
    } else {
        std::fprintf(
            stderr,
            "usage: velquin-admin-road copy < STAGED\n"
            "       velquin-admin-road install USER_ID PRINTER_NAME DEVICE_URI < STAGED\n");
        return 2;
    }
    std::fflush(stderr);
    std::printf("%s: %s%s%s\n", command.c_str(), succeeded ? "succeeded" : "failed",
                reason.empty() ? "" : ": ", reason.c_str());
    return succeeded ? 0 : 1;
}
