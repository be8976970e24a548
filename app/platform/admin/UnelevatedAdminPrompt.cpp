/*
 * Answers an administrator request from a preset answer, either with a fixed error or by running
 * the command through runProcess() as the calling user. The request is recorded first, whatever
 * the answer. One mutex guards the answer and the record, so both may be used from another thread
 * while a command runs.
 */
#include "UnelevatedAdminPrompt.h"

#include "ShellQuoting.h"
#include "ProcessRunner.h"

namespace velquin::platform {

UnelevatedAdminPrompt::UnelevatedAdminPrompt(Answer answer, std::vector<std::string> environment)
    : answer_(answer), environment_(std::move(environment)) {}

void UnelevatedAdminPrompt::setAnswer(Answer answer) {
    const std::lock_guard lock(mutex_);
    answer_ = answer;
}

std::vector<std::vector<std::string>> UnelevatedAdminPrompt::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::string UnelevatedAdminPrompt::statement(const AdminCommand& command) const {
    return shellCommandLine(command);
}

AdminResult UnelevatedAdminPrompt::runWithAdministratorPrivileges(
    const AdminCommand& command, const std::function<void(const std::string& line)>& onOutputLine) {
    Answer answer;
    std::vector<std::string> environment;
    {
        // The lock covers only this snapshot. setAnswer() and requests() therefore don't wait for
        // a running command, and an answer changed meanwhile applies from the next request.
        const std::lock_guard lock(mutex_);
        requests_.push_back(argumentVector(command));
        answer = answer_;
        environment = environment_;
    }
    AdminResult outcome;
    if (answer == Answer::Cancel) {
        outcome.error = AdminError{AdminErrorKind::Cancelled, "User canceled.", -128};
        return outcome;
    }
    if (answer == Answer::Refuse) {
        outcome.error = AdminError{AdminErrorKind::Refused, "Not authorized.", 127};
        return outcome;
    }
    if (answer == Answer::NoAgent) {
        outcome.error = AdminError{AdminErrorKind::NoAgent,
                                   "Error creating textual authentication agent: Error opening "
                                   "current controlling terminal for the process (`/dev/tty'): No "
                                   "such device or address",
                                   127};
        return outcome;
    }
    const ProcessOutcome run = runProcess(argumentVector(command), environment, onOutputLine);
    if (!run.started) {
        outcome.error = AdminError{AdminErrorKind::NotStarted, run.startError, -1};
    } else if (run.exitStatus == 0) {
        outcome.result = run.standardOutput;
    } else {
        std::string message = run.standardError;
        // Drops the line feeds that end the error output; output made of nothing else leaves an
        // empty message.
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        // A signal is reported as its negative number: signal 15 gives -15, while a plain exit
        // status of 3 stays 3.
        outcome.error = AdminError{AdminErrorKind::Failed, message,
                                   run.signal != 0 ? -run.signal : run.exitStatus};
    }
    return outcome;
}

}  // namespace velquin::platform
