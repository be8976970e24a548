#include "OsascriptAdminPrompt.h"

#include "AppleScriptError.h"
#include "ShellQuoting.h"
#include "ProcessRunner.h"

namespace velquin::platform {

std::string OsascriptAdminPrompt::statement(const AdminCommand& command) const {
    return appleScriptStatement(command);
}

AdminResult OsascriptAdminPrompt::runWithAdministratorPrivileges(const AdminCommand& command) {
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
    } else {
        outcome.error = parseOsascriptError(run.standardError, run.exitStatus);
    }
    return outcome;
}

}  // namespace velquin::platform
