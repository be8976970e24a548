/*
 * Holds the one prompt of the process behind a mutex, and offers small helpers that turn commands
 * and error records into argument vectors and text. The platform's prompt is made when first asked
 * for, not at start-up, so a prompt installed earlier is simply handed out.
 */
#include "AdminPrompt.h"

#if defined(__APPLE__)
#include "OsascriptAdminPrompt.h"
#else
#include "PkexecAdminPrompt.h"
#endif

#include <mutex>
#include <string_view>

namespace velquin::platform {

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<AdminPrompt> prompt;
};

Installed& installed() {
    static Installed state;
    return state;
}

std::shared_ptr<AdminPrompt> platformPrompt() {
#if defined(__APPLE__)
    return std::make_shared<OsascriptAdminPrompt>();
#else
    return std::make_shared<PkexecAdminPrompt>();
#endif
}

}  // namespace

std::vector<std::string> argumentVector(const AdminCommand& command) {
    std::vector<std::string> argv;
    argv.reserve(command.size());
    for (const CommandWord& word : command) {
        argv.push_back(word.text);
    }
    return argv;
}

std::string describe(const AdminError& error) {
    return "{message = \"" + error.message + "\"; number = " + std::to_string(error.number) + ";}";
}

std::string reasonLine(const AdminError& error) {
    // A view of the message, narrowed in place and copied once at the end. Trailing breaks go
    // first, so the last break left stands before the last line with text: "a\nCopyPlist.sh: no
    // space\n" gives "no space".
    std::string_view text = error.message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    const std::size_t lineStart = text.find_last_of('\n');
    std::string_view line = lineStart == std::string_view::npos ? text : text.substr(lineStart + 1);
    for (const std::string_view program :
         {"InstallPkg.sh: ", "CopyPlist.sh: ", "velquin-admin: "}) {
        if (line.substr(0, program.size()) == program) {
            line.remove_prefix(program.size());
            break;
        }
    }
    return std::string(line);
}

std::shared_ptr<AdminPrompt> adminPrompt() {
    Installed& state = installed();
    const std::lock_guard lock(state.mutex);
    if (!state.prompt) {
        state.prompt = platformPrompt();
    }
    return state.prompt;
}

void setAdminPrompt(std::unique_ptr<AdminPrompt> prompt) {
    Installed& state = installed();
    const std::lock_guard lock(state.mutex);
    // A null pointer empties the slot, which makes the next adminPrompt() call build the
    // platform's prompt again.
    state.prompt = std::move(prompt);
}

}  // namespace velquin::platform
