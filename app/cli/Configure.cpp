#include "Configure.h"

#include "AdminPrompt.h"
#include "KVPDFInstaller.h"
#include "Locations.h"
#include "PreferenceStore.h"
#include "SettingLayers.h"
#include "SystemLog.h"

#include <curl/curl.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace velquin::cli {

namespace {

// Passes every run on to the real prompt and keeps the outcome of the last one, so that a
// dismissed or refused prompt can be told apart from a script that failed.
class OutcomeRecordingPrompt : public platform::AdminPrompt {
  public:
    explicit OutcomeRecordingPrompt(std::shared_ptr<platform::AdminPrompt> prompt)
        : prompt_(std::move(prompt)) {}

    std::string statement(const platform::AdminCommand& command) const override {
        return prompt_->statement(command);
    }
    platform::AdminResult runWithAdministratorPrivileges(
        const platform::AdminCommand& command,
        const std::function<void(const std::string& line)>& onOutputLine = {}) override {
        last_ = prompt_->runWithAdministratorPrivileges(command, onOutputLine);
        return *last_;
    }

    const std::optional<platform::AdminResult>& last() const { return last_; }

  private:
    std::shared_ptr<platform::AdminPrompt> prompt_;
    std::optional<platform::AdminResult> last_;
};

// The outcome of a privileged run that did not succeed.
Outcome adminFailure(const OutcomeRecordingPrompt& prompt, const char* failedKey) {
    const auto& last = prompt.last();
    if (last && last->error && last->error->kind == platform::AdminErrorKind::NoAgent) {
        return Outcome{kExitAdminRefused, "CliErrorNoAgent", {}};
    }
    if (last && last->error &&
        (last->error->kind == platform::AdminErrorKind::Cancelled ||
         last->error->kind == platform::AdminErrorKind::Refused)) {
        return Outcome{kExitAdminRefused, "CliErrorAdminRefused", {}};
    }
    return Outcome{kExitPlaceFailed, failedKey, {}};
}

// --configure --system: the machine-wide file, written as root without a sign-in.
Outcome writeSystemSettings(const ConfigureRequest& request) {
    if (::geteuid() != 0) {
        return Outcome{kExitAdminRefused, "CliErrorSystemNotRoot", {}};
    }
    if (request.systemSettings.empty()) {
        return Outcome{kExitBadArguments, "CliErrorSystemNothing", {}};
    }
    for (const auto& [key, value] : request.systemSettings) {
        if (key == "ServerName" && !checks::isWellFormedServerAddress(value)) {
            return Outcome{kExitBadArguments, "CliErrorServerAddress", value};
        }
    }
    const platform::PreferenceLocations where = platform::preferenceLocations();
    const std::optional<std::string>& folder =
        request.lock ? where.lockedFolder : where.siteDefaultsFolder;
    if (!folder) {
        return Outcome{kExitBadArguments, "CliErrorSystemUnsupported", {}};
    }
    std::string error;
    if (!writeLayerFile(*folder, kSystemSettingsFileName, request.systemSettings, error)) {
        platform::systemLogf("[ERROR] Cannot write the machine-wide settings: %s", error.c_str());
        return Outcome{kExitPlaceFailed, "CliErrorSystemWrite", error};
    }
    const std::string path = *folder + kSystemSettingsFileName;
    platform::systemLog(std::string(request.lock ? "Locked" : "Site default") +
                        " settings written to " + path + ".");
    return Outcome{kExitDone, request.lock ? "CliSystemLocked" : "CliSystemWritten", path};
}

}  // namespace

Outcome runConfigure(const ConfigureRequest& request,
                     const checks::LocalAddressSource& localAddress,
                     std::shared_ptr<platform::AdminPrompt> prompt, std::string& note) {
    std::string detail;
    return runConfigure(request, localAddress, std::move(prompt), note, detail);
}

Outcome runConfigure(const ConfigureRequest& request,
                     const checks::LocalAddressSource& localAddress,
                     std::shared_ptr<platform::AdminPrompt> prompt, std::string& note,
                     std::string& detail,
                     const std::function<void(const std::string& line)>& progress) {
    if (request.system) {
        return writeSystemSettings(request);
    }
    const SetupViewForm& form = request.form;

    switch (checks::firstBlankField(form)) {
        case checks::BlankField::ServerPort:
            return Outcome{kExitBadArguments, "CliErrorBlankServerPort", {}};
        case checks::BlankField::ProxyPort:
            return Outcome{kExitBadArguments, "CliErrorBlankProxyPort", {}};
        case checks::BlankField::PrintUserID:
            return Outcome{kExitBadArguments, "CliErrorBlankPrintUserID", {}};
        case checks::BlankField::None:
            break;
    }
    if (!checks::isWellFormedServerAddress(form.serverName)) {
        return Outcome{kExitBadArguments, "CliErrorServerAddress", form.serverName};
    }

    const checks::SignInResult signIn = checks::signIn(form, localAddress);
    switch (signIn.outcome) {
        case checks::SignInOutcome::NoNetworkAddress:
            return Outcome{kExitNoNetworkAddress, "CliErrorNoNetworkAddress", {}};
        case checks::SignInOutcome::Unreachable:
            // Everything on the way to the print service (network, TLS, proxy, a server error,
            // another server answering) is 4, each with its own line; only the print
            // service's own refusal is 5.
            return Outcome{kExitServerUnreachable, checks::causeKey(signIn.cause.cause), {}};
        case checks::SignInOutcome::Refused:
            return Outcome{kExitSignInRefused, "CliErrorSignInRefused", {}};
        case checks::SignInOutcome::SignedIn:
            break;
    }
    if (signIn.secondStageFailed) {
        note = "CliNoteSecondStage";
    }

    auto recording = std::make_shared<OutcomeRecordingPrompt>(std::move(prompt));
    KVPrinterInstaller installer(recording);

    if (!request.install) {
        const PreferenceStore::SetupSaveOutcome saved =
            PreferenceStore::saveSetupView(form, signIn.distributedIP, signIn.distributedPort, true,
                                           [&installer] { return installer.runShellCopyPlist(); });
        if (saved.succeeded) {
            return Outcome{kExitDone, "CliConfigured", {}};
        }
        if (!saved.staged) {
            return Outcome{kExitPlaceFailed, "CliErrorStaging",
                           PreferenceStore::getWritePreferencePath()};
        }
        const Outcome failed = adminFailure(*recording, "CliErrorCopyFailed");
        // The copy script says what failed (a full or read-only folder, say): its reason follows.
        const auto& last = recording->last();
        if (failed.exitCode == kExitPlaceFailed && last && last->error) {
            detail = platform::reasonLine(*last->error);
        }
        return failed;
    }

    // The install road: the staging copy only, then the install script, which places it.
    if (!PreferenceStore::saveSetupView(form, signIn.distributedIP, signIn.distributedPort, false,
                                        {})) {
        return Outcome{kExitPlaceFailed, "CliErrorStaging",
                       PreferenceStore::getWritePreferencePath()};
    }
    // The install view passes the user identifier it was given; the setup view gives none.
    const ScriptOutcome installed =
        installer.installPkg("", form.printerDescription, kDeviceURI, progress);
    if (installed.succeeded) {
        return Outcome{kExitDone, "CliInstalled", {}};
    }
    const Outcome failed = adminFailure(*recording, "CliErrorInstallFailed");
    // The script says what failed and what to do: its reason follows the message.
    if (failed.exitCode == kExitPlaceFailed) {
        detail = installed.reason;
    }
    return failed;
}

}  // namespace velquin::cli
