// velquin-demo: the setup app for the demo and the build tree only. It runs the install and
// copy scripts as the calling user through the unelevated runner instead of asking for
// administrator rights, so it can never do more than its user may do anyway. It is not
// installed and not packaged; the shipped app always goes through the administrator prompt.
#include "CommandLineMain.h"
#include "UnelevatedAdminPrompt.h"

#include <memory>

int main(int argc, char** argv) {
    velquin::platform::setAdminPrompt(std::make_unique<velquin::platform::UnelevatedAdminPrompt>());
    return velquin::commandLineMain(argc, argv, velquin::AppRole::Demo);
}
