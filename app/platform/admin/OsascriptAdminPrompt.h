// The administrator prompt on macOS: the AppleScript statement "do shell script ... with
// administrator privileges" run through osascript, which shows the system's own prompt.
#pragma once

#include "AdminPrompt.h"

namespace velquin::platform {

class OsascriptAdminPrompt : public AdminPrompt {
  public:
    std::string statement(const AdminCommand& command) const override;
    AdminResult runWithAdministratorPrivileges(
        const AdminCommand& command,
        const std::function<void(const std::string& line)>& onOutputLine = {}) override;
};

}  // namespace velquin::platform
