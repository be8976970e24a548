// The administrator prompt: runs one command with administrator rights after the operating
// system has asked the user to authorise it, and reports the result text or an error record.
//
// Which prompt answers is installed once per process, like the alert presenter:
//   - Linux: PkexecAdminPrompt (pkexec, through the root-owned helper "velquin-admin");
//   - macOS: OsascriptAdminPrompt (do shell script ... with administrator privileges);
//   - tests: UnelevatedAdminPrompt (target velquin_platform_admin_unelevated) runs the same
//     argument vector as the calling user, or answers as a cancelled prompt:
//         velquin::platform::setAdminPrompt(std::make_unique<UnelevatedAdminPrompt>());
//     A KVPrinterInstaller built without a prompt asks adminPrompt() on every run, so a test
//     may install its prompt before or after the window that owns the installer is created.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velquin::platform {

// One word of a command. Fixed words are the app's own constants and stand unquoted in a shell
// command line; every other word is data and is always quoted, whatever it holds.
struct CommandWord {
    std::string text;
    bool fixed = false;
};

// The words of a command, the program first (for the scripts: "/bin/bash", the script, ...).
using AdminCommand = std::vector<CommandWord>;

std::vector<std::string> argumentVector(const AdminCommand& command);

// Why a run produced no result.
enum class AdminErrorKind {
    Cancelled,   // the user dismissed the prompt; the command did not run
    Refused,     // not authorised, or no authority to ask; the command did not run
    NoAgent,     // no program could show the prompt (no authentication agent); nothing ran
    NotStarted,  // the prompt or the command could not be started
    Failed,      // the command ran and ended with a non-zero status (or a signal)
};

// The error record of a failed run: a message and a number (the exit status of the command, or
// the prompt's own code, e.g. -128 for a cancelled AppleScript prompt).
struct AdminError {
    AdminErrorKind kind = AdminErrorKind::Failed;
    std::string message;
    int number = 0;
};

// A one-line description of the record, as written to the log.
std::string describe(const AdminError& error);

// The reason a failed command gave: the last non-empty line of its message, without the
// "<program>: " with which the app's scripts and helper begin their lines. Empty when the
// message is empty.
std::string reasonLine(const AdminError& error);

struct AdminResult {
    std::optional<std::string> result;  // what the command wrote on standard output
    std::optional<AdminError> error;
    // A run succeeded when it returned a result and no error information.
    bool succeeded() const { return result.has_value() && !error.has_value(); }
};

class AdminPrompt {
  public:
    virtual ~AdminPrompt() = default;
    // The complete statement or command line this prompt runs for the command, as logged.
    virtual std::string statement(const AdminCommand& command) const = 0;
    // Blocks until the prompt has been answered and the command has ended. When given,
    // onOutputLine receives each line the command writes on standard output as it comes (on the
    // calling thread), or, where the prompt cannot pass them on at once, after the command ended.
    virtual AdminResult runWithAdministratorPrivileges(
        const AdminCommand& command,
        const std::function<void(const std::string& line)>& onOutputLine = {}) = 0;
};

// The prompt in use: the platform's own unless another one was installed. Safe to call from any
// thread; the shared pointer keeps a prompt alive for a run even if another one is installed.
std::shared_ptr<AdminPrompt> adminPrompt();

// Installs a prompt for the rest of the process (tests install UnelevatedAdminPrompt).
// Passing nullptr goes back to the platform's own prompt.
void setAdminPrompt(std::unique_ptr<AdminPrompt> prompt);

}  // namespace velquin::platform
