/*
 * Builds the command lines for two bundled shell scripts and runs them through an administrator
 * prompt. The public methods only assemble words, in the order the script receives them, and pass
 * them to run(), which picks the prompt, logs the statement and turns the prompt's result into a
 * ScriptOutcome. The bool variants keep only the success flag of that outcome.
 */
#include "KVPDFInstaller.h"

#include "AdminPrompt.h"
#include "Locations.h"
#include "SystemLog.h"

#include <utility>

namespace velquin {

namespace {

using platform::AdminCommand;
using platform::CommandWord;

const char* const kInstallScript = "/InstallPkg.sh";
const char* const kCopyScript = "/CopyPlist.sh";

// The flag is true for words spelled out in this code and false for those put together at run
// time, such as paths and the caller's texts.
CommandWord fixedWord(std::string text) {
    return CommandWord{std::move(text), true};
}
CommandWord dataWord(std::string text) {
    return CommandWord{std::move(text), false};
}

}  // namespace

// A null prompt is allowed: run() then falls back to platform::adminPrompt().
KVPrinterInstaller::KVPrinterInstaller(std::shared_ptr<platform::AdminPrompt> prompt)
    : prompt_(std::move(prompt)) {}

bool KVPrinterInstaller::runShellInstallPkg(const std::string& userID,
                                            const std::string& printerName,
                                            const std::string& url) {
    return installPkg(userID, printerName, url).succeeded;
}

ScriptOutcome KVPrinterInstaller::installPkg(const std::string& userID,
                                             const std::string& printerName, const std::string& url,
                                             const Progress& progress) {
    const std::string resources = platform::resourcesFolder();
    // The words after the script path are positional: the script sees resources as $1, printerName
    // as $2, url as $3 and userID as $4, which is not the order of this method's parameters.
    return run(
        AdminCommand{
            fixedWord("/bin/bash"),
            dataWord(resources + kInstallScript),
            dataWord(resources),
            dataWord(printerName),
            dataWord(url),
            dataWord(userID),
            dataWord(platform::userPreferenceFile()),
            dataWord(platform::currentStagingFileName()),
            fixedWord("/"),
            fixedWord("-allowUntrusted"),
        },
        progress);
}

bool KVPrinterInstaller::runShellCopyPlist() {
    return copyPlist().succeeded;
}

ScriptOutcome KVPrinterInstaller::copyPlist() {
    const std::string resources = platform::resourcesFolder();
    // Here the preference file is $1 and the staging name $2, not $5 and $6 as for the install
    // script.
    return run(AdminCommand{
        fixedWord("/bin/bash"),
        dataWord(resources + kCopyScript),
        dataWord(platform::userPreferenceFile()),
        dataWord(platform::currentStagingFileName()),
        fixedWord("-allowUntrusted"),
    });
}

ScriptOutcome KVPrinterInstaller::run(const std::vector<platform::CommandWord>& command,
                                      const Progress& progress) {
    // A window may have been created before a test installed its prompt: look it up per run.
    const std::shared_ptr<platform::AdminPrompt> prompt =
        prompt_ ? prompt_ : platform::adminPrompt();
    platform::systemLogf("scriptCommand=%s", prompt->statement(command).c_str());
    const platform::AdminResult outcome = prompt->runWithAdministratorPrivileges(command, progress);
    if (outcome.succeeded()) {
        return ScriptOutcome{true, *outcome.result, std::nullopt, {}};
    }
    platform::systemLogf("%s", outcome.error ? platform::describe(*outcome.error).c_str()
                                             : "no result and no error information");
    // Without error information both error and reason stay empty, so a caller must test succeeded
    // rather than reason.
    ScriptOutcome failed{false, {}, outcome.error, {}};
    if (outcome.error) {
        failed.reason = platform::reasonLine(*outcome.error);
    }
    return failed;
}

}  // namespace velquin
