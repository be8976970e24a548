#include "AdminPrompt.h"

#if defined(__APPLE__)
#include "OsascriptAdminPrompt.h"
#else
#include "PkexecAdminPrompt.h"
#endif

#include <mutex>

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
    state.prompt = std::move(prompt);
}

}  // namespace velquin::platform
