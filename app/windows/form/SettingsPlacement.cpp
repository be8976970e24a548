#include "SettingsPlacement.h"

#include "BusyWork.h"
#include "InstallLines.h"
#include "StringTable.h"

namespace velquin::form {

ScriptOutcome placeStagedFile(QWidget& window, const KVPrinterInstaller& installer,
                              const QString& working) {
    // The thread has its own installer: it may outlive the window after a quit.
    const auto outcome = runWhileBusy<ScriptOutcome>(
        window, BusyTexts{working, {}},
        [copier = installer](std::stop_token) mutable { return copier.copyPlist(); });
    return outcome.value_or(ScriptOutcome{});
}

std::optional<QString> placementFailure(const ScriptOutcome& outcome) {
    if (outcome.succeeded || !outcome.error) {
        return std::nullopt;
    }
    switch (outcome.error->kind) {
        case platform::AdminErrorKind::Cancelled:
        case platform::AdminErrorKind::Refused:
            return std::nullopt;
        case platform::AdminErrorKind::NoAgent:
            return platform::localizedString("CopyReasonNoAgent");
        case platform::AdminErrorKind::NotStarted:
            return platform::localizedString("CopyReasonNotStarted");
        case platform::AdminErrorKind::Failed:
            break;
    }
    if (outcome.reason.empty()) {
        return platform::localizedString("CopyReasonScriptFailed");
    }
    // The script's reason is one line of its own, begun in lower case; here it is a sentence.
    // In the user's language when the script keyed it.
    QString reason = shownInstallLine(outcome.reason);
    if (reason.isEmpty()) {
        return platform::localizedString("CopyReasonScriptFailed");
    }
    reason[0] = reason[0].toUpper();
    return reason;
}

}  // namespace velquin::form
