/*
 * Puts pkexec and the helper in front of a command, runs the whole as an argument vector and sorts
 * the exit status into a kind of error. The statement for the log and the vector that runs both
 * come from fullCommand(), so a change there reaches both. A run first checks that the helper can
 * be executed, then that pkexec started, and looks at the exit status last, since it means nothing
 * for a process that did not start.
 */
#include "PkexecAdminPrompt.h"

#include "ShellQuoting.h"
#include "ProcessRunner.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace velquin::platform {

namespace {

// pkexec's own exit statuses; the helper and the scripts never use them.
constexpr int kPromptDismissed = 126;
constexpr int kNotAuthorised = 127;
// What pkexec says, with status 127, when no authentication agent can show the prompt: no
// graphical agent in the session, and no terminal for its own textual one.
constexpr const char* kNoAgentSigns[] = {"Error creating textual authentication agent",
                                         "No authentication agent found"};

bool saysNoAgent(const std::string& standardError) {
    for (const char* sign : kNoAgentSigns) {
        if (standardError.find(sign) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

std::string PkexecAdminPrompt::defaultHelperPath() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return "velquin-admin";
    }
    // Two folders up from the program, then down again: "/opt/v/bin/app" gives
    // "/opt/v/libexec/velquin/velquin-admin".
    return (executable.parent_path().parent_path() / "libexec" / "velquin" / "velquin-admin")
        .lexically_normal()
        .string();
}

PkexecAdminPrompt::PkexecAdminPrompt(std::string pkexecPath, std::string helperPath)
    : pkexecPath_(std::move(pkexecPath)), helperPath_(std::move(helperPath)) {}

AdminCommand PkexecAdminPrompt::fullCommand(const AdminCommand& command) const {
    // The path of pkexec is marked fixed and stands unquoted in the statement; the helper's path
    // depends on where the app is installed, so it counts as data and is quoted.
    AdminCommand full{CommandWord{pkexecPath_, true}, CommandWord{helperPath_, false}};
    full.insert(full.end(), command.begin(), command.end());
    return full;
}

std::string PkexecAdminPrompt::statement(const AdminCommand& command) const {
    return shellCommandLine(fullCommand(command));
}

AdminResult PkexecAdminPrompt::runWithAdministratorPrivileges(
    const AdminCommand& command, const std::function<void(const std::string& line)>& onOutputLine) {
    AdminResult outcome;
    // Checked before pkexec starts, so that a missing helper gets its own message and the user is
    // not asked to authorise a run that cannot happen.
    if (::access(helperPath_.c_str(), X_OK) != 0) {
        outcome.error = AdminError{AdminErrorKind::NotStarted,
                                   "The administrator helper " + helperPath_ + " is missing.", -1};
        return outcome;
    }
    const ProcessOutcome run = runProcess(argumentVector(fullCommand(command)), {}, onOutputLine);
    if (!run.started) {
        outcome.error = AdminError{AdminErrorKind::NotStarted,
                                   pkexecPath_ + " could not be started: " + run.startError, -1};
        return outcome;
    }
    if (run.exitStatus == 0) {
        outcome.result = run.standardOutput;
        return outcome;
    }
    const std::string said = trimmed(run.standardError);
    // Status 127 stands for a refusal as well as for a missing agent, so the error text decides
    // between them; that test must come before the plain 127 below, which would otherwise catch
    // both.
    if (run.exitStatus == kPromptDismissed) {
        outcome.error =
            AdminError{AdminErrorKind::Cancelled, "The administrator prompt was dismissed. " + said,
                       run.exitStatus};
    } else if (run.exitStatus == kNotAuthorised && saysNoAgent(said)) {
        outcome.error = AdminError{
            AdminErrorKind::NoAgent,
            "No authentication agent could ask for administrator rights. " + said, run.exitStatus};
    } else if (run.exitStatus == kNotAuthorised) {
        outcome.error = AdminError{AdminErrorKind::Refused,
                                   "Not authorised to run the command as administrator. " + said,
                                   run.exitStatus};
    } else if (run.signal != 0) {
        // The signal is negated to keep it apart from exit statuses: signal 9 gives number -9.
        outcome.error = AdminError{
            AdminErrorKind::Failed,
            "The command was ended by signal " + std::to_string(run.signal) + ". " + said,
            -run.signal};
    } else {
        outcome.error = AdminError{AdminErrorKind::Failed, said, run.exitStatus};
    }
    return outcome;
}

}  // namespace velquin::platform
