// The app's command line as the tests run it: the same entry as `velquin`, with the unelevated
// administrator runner in place of pkexec. VELQUIN_TEST_ADMIN_ANSWER chooses how the prompt
// answers: "authorise" (default: the scripts run as the calling user), "cancel", "refuse" or
// "noagent" (no authentication agent could show the prompt).
// Built for the tests only; never installed.
#include "CommandLineMain.h"
#include "UnelevatedAdminPrompt.h"

#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    using velquin::platform::UnelevatedAdminPrompt;
    UnelevatedAdminPrompt::Answer answer = UnelevatedAdminPrompt::Answer::Authorise;
    if (const char* chosen = std::getenv("VELQUIN_TEST_ADMIN_ANSWER")) {
        if (std::strcmp(chosen, "cancel") == 0) {
            answer = UnelevatedAdminPrompt::Answer::Cancel;
        } else if (std::strcmp(chosen, "refuse") == 0) {
            answer = UnelevatedAdminPrompt::Answer::Refuse;
        } else if (std::strcmp(chosen, "noagent") == 0) {
            answer = UnelevatedAdminPrompt::Answer::NoAgent;
        }
    }
    velquin::platform::setAdminPrompt(std::make_unique<UnelevatedAdminPrompt>(answer));
    return velquin::commandLineMain(argc, argv, velquin::AppRole::App);
}
