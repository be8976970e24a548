/*
 * Runs a command as one AppleScript statement through osascript and maps the ended process to a
 * result or an error. The text passed to osascript comes from statement(), so a caller that logs
 * that method's answer shows what is run. A start failure gets number -1, while a non-zero exit is
 * read from the standard error text.
 */
#include "OsascriptAdminPrompt.h"

#include "AppleScriptError.h"
#include "ShellQuoting.h"
#include "ProcessRunner.h"

namespace velquin::platform {

std::string OsascriptAdminPrompt::statement(const AdminCommand& command) const {
    return appleScriptStatement(command);
}

AdminResult OsascriptAdminPrompt::runWithAdministratorPrivileges(
    const AdminCommand& command, const std::function<void(const std::string& line)>& onOutputLine) {
    AdminResult outcome;
    const ProcessOutcome run = runProcess({"/usr/bin/osascript", "-e", statement(command)});
    if (!run.started) {
        outcome.error = AdminError{AdminErrorKind::NotStarted,
                                   "osascript could not be started: " + run.startError, -1};
    } else if (run.exitStatus == 0) {
        std::string result = run.standardOutput;
        if (!result.empty() && result.back() == '\n') {
            result.pop_back();  // osascript ends the result with a line break of its own
        }
        outcome.result = result;
        // "do shell script" gives the output only at the end, its line breaks as CR.
        if (onOutputLine) {
            std::size_t from = 0;
            // CR and LF both end a line, and a break at the very end adds no empty line: "a\rb\r"
            // gives "a" and "b".
            while (from < result.size()) {
                const std::size_t end = result.find_first_of("\r\n", from);
                onOutputLine(result.substr(from, end == std::string::npos ? end : end - from));
                from = end == std::string::npos ? result.size() : end + 1;
            }
        }
    } else {
        outcome.error = parseOsascriptError(run.standardError, run.exitStatus);
    }
    return outcome;
}

}  // namespace velquin::platform
