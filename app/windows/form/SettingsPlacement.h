// The copy step as both settings windows run it: the privileged copy script placing the staged
// preference file, off the window thread behind the busy indicator, and what a failed run means
// for the window: a failure the user did not choose keeps the window open with an alert naming
// the cause, while a dismissed prompt or a refusal is the user's own answer.
#pragma once

#include "KVPDFInstaller.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace velquin::form {

// Runs the copy script through `installer` while `window` shows `working`. The wait cannot be
// cancelled (the script must not be cut off half-way); a quit of the app ends the wait, and
// the run then counts as failed without a cause.
ScriptOutcome placeStagedFile(QWidget& window, const KVPrinterInstaller& installer,
                              const QString& working);

// Why a failed placement must be told, in the user's language where the app knows the cause,
// else the script's reason line (its key's text, or its own words); nothing after a success, a
// dismissed prompt or a refusal.
std::optional<QString> placementFailure(const ScriptOutcome& outcome);

}  // namespace velquin::form
