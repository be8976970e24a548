#include "OsascriptAdminPrompt.h"

#include "CommandLine.h"
#include "ProcessRunner.h"

#include <regex>

namespace velquin::platform {

namespace {
constexpr int kUserCanceled = -128;
}

AdminError parseOsascriptError(const std::string& standardError, int exitStatus) {
    static const std::regex pattern(R"(execution error: ([\s\S]*) \((-?[0-9]+)\)\s*$)");
    std::smatch match;
    if (std::regex_search(standardError, match, pattern)) {
        const int number = std::stoi(match[2].str());
        return AdminError{
            number == kUserCanceled ? AdminErrorKind::Cancelled : AdminErrorKind::Failed,
            match[1].str(), number};
    }
    return AdminError{AdminErrorKind::Failed, standardError, exitStatus};
}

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
