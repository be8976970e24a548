// The administrator prompt for tests: runs the same argument vector as the calling user, with no
// prompt and no elevation, or answers as a dismissed or refused prompt without running anything.
// It records every command it was asked to run. Link velquin_platform_admin_unelevated; the app
// never links it.
#pragma once

#include "AdminPrompt.h"

#include <mutex>
#include <string>
#include <vector>

namespace velquin::platform {

class UnelevatedAdminPrompt : public AdminPrompt {
  public:
    enum class Answer {
        Authorise,  // run the command
        Cancel,     // the user dismisses the prompt: nothing runs
        Refuse,     // not authorised: nothing runs
        NoAgent,    // no authentication agent could show the prompt: nothing runs
    };

    // `environment` entries ("NAME=value") are added to the command's environment.
    explicit UnelevatedAdminPrompt(Answer answer = Answer::Authorise,
                                   std::vector<std::string> environment = {});

    void setAnswer(Answer answer);
    // Every command asked for so far, as argument vectors, in order.
    std::vector<std::vector<std::string>> requests() const;

    std::string statement(const AdminCommand& command) const override;
    AdminResult runWithAdministratorPrivileges(
        const AdminCommand& command,
        const std::function<void(const std::string& line)>& onOutputLine = {}) override;

  private:
    mutable std::mutex mutex_;
    Answer answer_;
    std::vector<std::string> environment_;
    std::vector<std::vector<std::string>> requests_;
};

}  // namespace velquin::platform
