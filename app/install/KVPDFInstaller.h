// KVPrinterInstaller: the one place where the app acts with administrator rights. It runs the
// install script "InstallPkg.sh" or the copy script "CopyPlist.sh" of the resources folder
// through the administrator prompt and reads the outcome. Stateless: paths are worked out
// afresh on every call from the resources folder and the user copy's place (Locations.h). Both
// scripts receive the name the latest save staged under (Locations.h), and place exactly that
// file:
//
//   /bin/bash InstallPkg.sh RESOURCES PRINTER_NAME URI USER_ID USER_PREFERENCE_FILE STAGED_NAME
//             / -allowUntrusted
//   /bin/bash CopyPlist.sh USER_PREFERENCE_FILE STAGED_NAME -allowUntrusted
#pragma once

#include "AdminPrompt.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velquin {

// How a run of a script ended, for a caller that says why it failed.
struct ScriptOutcome {
    bool succeeded = false;
    // What the script wrote on standard output (its account of what it did) after a success.
    std::string output;
    // A failed run's error record (none when the prompt gave no error information).
    std::optional<platform::AdminError> error;
    // A failed run's reason in one line: the script's last line on standard error, without its
    // name (platform::reasonLine). Empty after a success.
    std::string reason;
};

class KVPrinterInstaller {
  public:
    // Runs through the process-wide prompt (platform::adminPrompt()), looked up on every run.
    KVPrinterInstaller() = default;
    // Runs through the given prompt instead (tests).
    explicit KVPrinterInstaller(std::shared_ptr<platform::AdminPrompt> prompt);

    // Each line the script writes on standard output as it comes (a step, a wait, the queue set
    // up; see ScriptLines.h), on the thread that runs the script.
    using Progress = std::function<void(const std::string& line)>;

    // Installs the driver package and sets up the queue `printerName` with device URI `url`.
    // Blocks through the prompt and the script; true when the script ran and ended with 0.
    bool runShellInstallPkg(const std::string& userID, const std::string& printerName,
                            const std::string& url);
    // The same run, with how it ended, and its progress lines as they come.
    ScriptOutcome installPkg(const std::string& userID, const std::string& printerName,
                             const std::string& url, const Progress& progress = {});

    // Places the staged preference file in the system-wide and the user's preferences folders.
    // Blocks through the prompt and the script; true when the script ran and ended with 0.
    bool runShellCopyPlist();
    // The same run, with how it ended.
    ScriptOutcome copyPlist();

  private:
    ScriptOutcome run(const std::vector<platform::CommandWord>& command,
                      const Progress& progress = {});

    std::shared_ptr<platform::AdminPrompt> prompt_;
};

}  // namespace velquin
