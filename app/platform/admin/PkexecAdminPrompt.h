// The administrator prompt on Linux: pkexec runs the root-owned helper "velquin-admin", which
// accepts only "/bin/bash" followed by one of the app's two installed scripts and their
// arguments. The argument vector goes to pkexec as it is; no shell string is ever built.
#pragma once

#include "AdminPrompt.h"

#include <string>

namespace velquin::platform {

class PkexecAdminPrompt : public AdminPrompt {
  public:
    // The helper beside the running program: "<executable
    // folder>/../libexec/velquin/velquin-admin".
    static std::string defaultHelperPath();

    explicit PkexecAdminPrompt(std::string pkexecPath = "/usr/bin/pkexec",
                               std::string helperPath = defaultHelperPath());

    std::string statement(const AdminCommand& command) const override;
    AdminResult runWithAdministratorPrivileges(
        const AdminCommand& command,
        const std::function<void(const std::string& line)>& onOutputLine = {}) override;

  private:
    AdminCommand fullCommand(const AdminCommand& command) const;

    std::string pkexecPath_;
    std::string helperPath_;
};

}  // namespace velquin::platform
