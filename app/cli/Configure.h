// `velquin --configure`: the setup view's Save (or its install road) without the window. The
// same checks in the same order through the same code (blank fields, the server address's
// form, the machine's network address, both sign-in stages), the same 15 keys through the same
// writer, placed through the same administrator prompt; --install then runs the install script
// as the install view does.
#pragma once

#include "ConfigureOptions.h"
#include "Outcome.h"
#include "SetupChecks.h"

#include <functional>
#include <memory>

namespace velquin::platform {
class AdminPrompt;
}

namespace velquin::cli {

// The device URI of the queue the install script creates, as the install view passes it.
inline constexpr const char* kDeviceURI = "quorrel:/";

// With --system (request.system) nothing of that: as root and without a sign-in, the given
// settings go into the machine-wide file (kSystemSettingsFileName) in the site defaults folder,
// or the locked folder with --lock; on success the key is "CliSystemWritten" or
// "CliSystemLocked" with the file's path.
//
// Runs the request. `prompt` is the administrator prompt to go through (the platform's own in
// the app). Returns the outcome; on success its key is "CliConfigured" or "CliInstalled", and
// `note` is set to "CliNoteSecondStage" when the distributed print server did not confirm the
// user (the settings are saved all the same, as Save does).
Outcome runConfigure(const ConfigureRequest& request,
                     const checks::LocalAddressSource& localAddress,
                     std::shared_ptr<platform::AdminPrompt> prompt, std::string& note);
// The same, and when the install or the copy script failed, `detail` is its reason in one line
// (the last line it wrote on standard error, without its name), to show after the outcome's
// message; `progress` receives the install script's progress lines as they come.
Outcome runConfigure(const ConfigureRequest& request,
                     const checks::LocalAddressSource& localAddress,
                     std::shared_ptr<platform::AdminPrompt> prompt, std::string& note,
                     std::string& detail,
                     const std::function<void(const std::string& line)>& progress = {});

}  // namespace velquin::cli
