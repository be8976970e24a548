#include "Diagnosis.h"

#include "ConfigureOptions.h"
#include "FailureCause.h"
#include "HttpClient.h"
#include "Locations.h"
#include "PreferenceStore.h"
#include "PrintService.h"
#include "PropertyList.h"
#include "SchedulerQuery.h"
#include "SettingLayers.h"
#include "SettingsTable.h"
#include "TcpProbe.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

namespace velquin::cli {

namespace {

using Clock = std::chrono::steady_clock;

CheckResult pass(std::string detail, std::string hint = {}) {
    return CheckResult{{}, CheckOutcome::Pass, 0, std::move(detail), std::move(hint)};
}
CheckResult fail(std::string detail, std::string hint) {
    return CheckResult{{}, CheckOutcome::Fail, 0, std::move(detail), std::move(hint)};
}
CheckResult skip(std::string detail) {
    return CheckResult{{}, CheckOutcome::Skip, 0, std::move(detail), {}};
}

bool isDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool isPort(const std::string& text) {
    return isDigits(text) && text.size() <= 5 && std::stol(text) <= 65535;
}

// ---- the scheduler ------------------------------------------------------------------------

using scheduler::Queue;

const char* stateName(int state) {
    switch (state) {
        case scheduler::kPrinterIdle:
            return "idle";
        case scheduler::kPrinterProcessing:
            return "processing";
        case scheduler::kPrinterStopped:
            return "stopped";
        default:
            return "unknown";
    }
}

const char* jobStateName(int state) {
    switch (state) {
        case scheduler::kJobPending:
            return "pending";
        case scheduler::kJobHeld:
            return "held";
        case scheduler::kJobProcessing:
            return "processing";
        case scheduler::kJobStopped:
            return "stopped";
        case scheduler::kJobCanceled:
            return "canceled";
        case scheduler::kJobAborted:
            return "aborted";
        case scheduler::kJobCompleted:
            return "completed";
        default:
            return "unknown";
    }
}

// The value of a main keyword of a PPD ("*NickName: \"...\""), without its quotes.
std::optional<std::string> ppdValue(const std::string& ppd, const std::string& keyword) {
    std::istringstream lines(ppd);
    std::string line;
    const std::string prefix = "*" + keyword + ":";
    std::optional<std::string> found;
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) == 0) {
            std::string value = line.substr(prefix.size());
            const std::size_t first = value.find_first_not_of(" \t\"");
            const std::size_t last = value.find_last_not_of(" \t\r\"");
            found = first == std::string::npos ? "" : value.substr(first, last - first + 1);
        }
    }
    return found;
}

// ---- the run ------------------------------------------------------------------------------

// What a check finds that a later check needs. Each fact is found by one check, which names it
// in its row of the table (`finds`).
enum class Fact : unsigned {
    None = 0,
    AddressOfItsOwn = 1u << 0,    // network-address: this computer has an address to send from
    ServerAddress = 1u << 1,      // server-address: the server's address and port are well formed
    WayToServer = 1u << 2,        // tcp-connect: the server took a connection, or the requests
                                  // go through the proxy (whose check tells about the way)
    DistributedServer = 1u << 3,  // sign-in-cloud: the first stage named a distributed server
    Scheduler = 1u << 4,          // scheduler: a connection to the scheduler
    Queue = 1u << 5,              // queue: the app's queue (found even when it is stopped)
};

constexpr unsigned bit(Fact fact) {
    return static_cast<unsigned>(fact);
}

// A fact a check needs, and the detail of its skip when no earlier check found it.
struct Need {
    Fact fact = Fact::None;
    const char* skipDetail = nullptr;
};

class Diagnosis;

// One check: its name in the report, its function, and what it takes from the checks before it.
struct CheckRow {
    const char* name;
    CheckResult (Diagnosis::*check)();
    // Looked at before the needs: the skip detail when the settings leave nothing to check,
    // else nullptr.
    const char* (Diagnosis::*notApplicable)() const;
    Need needs[2];
    unsigned finds;  // the facts the check may find (Fact bits)
};

class Diagnosis {
  public:
    explicit Diagnosis(const checks::LocalAddressSource& localAddress)
        : localAddress_(localAddress), form_(storedSetupViewForm()) {}

    // Walks the table: each check in its order, skipped when it does not apply or a fact it
    // needs was not found.
    DiagnosisReport run();

  private:
    friend struct CheckTable;

    CheckResult walk(const CheckRow& row) {
        if (row.notApplicable != nullptr) {
            if (const char* why = (this->*row.notApplicable)()) {
                return skip(why);
            }
        }
        for (const Need& need : row.needs) {
            if (need.fact != Fact::None && (found_ & bit(need.fact)) == 0) {
                return skip(need.skipDetail);
            }
        }
        current_ = &row;
        CheckResult result = (this->*row.check)();
        current_ = nullptr;
        return result;
    }

    void found(Fact fact) {
        assert(current_ != nullptr && (current_->finds & bit(fact)) != 0 &&
               "a check finds only the facts of its row");
        found_ |= bit(fact);
    }

    const char* overPlainHttp() const {
        return form_.useHttps ? nullptr : "the server is used over plain HTTP";
    }
    const char* withoutProxy() const { return form_.useProxy ? nullptr : "no proxy is used"; }

    // The user's file, then where each setting comes from and which administrator's files were
    // skipped.
    CheckResult settings() {
        const SettingLayers layers = readSettingLayers();
        CheckResult result = userSettings(layers);
        if (!layers.skipped.empty()) {
            for (const SkippedLayerFile& skipped : layers.skipped) {
                result.detail += "; skipped " + skipped.path + ": " + skipped.reason;
            }
            if (result.outcome == CheckOutcome::Pass) {
                result = fail(result.detail,
                              "An administrator's settings file was skipped: it must be owned by "
                              "root, writable by root alone, and a property list of the app's "
                              "settings with text values (see velquin(1)).");
            }
        }
        return result;
    }

    CheckResult userSettings(const SettingLayers& layers) {
        const std::string path = PreferenceStore::getReadPreferencePath();
        struct stat info = {};
        if (::stat(path.c_str(), &info) != 0) {
            return fail("no settings file " + path,
                        "Set up printing first: the setup window's Save, or velquin --configure.");
        }
        const auto read = plist::readTextEntries(
            path, {"ServerName", "ServerPort", "UID", "UseHttps", "UseProxy", "ProxyPort"});
        if (!read) {
            return fail(
                path + " is not a property list with a dictionary",
                "Save the settings again: the setup window's Save, or velquin --configure.");
        }
        // The values in use: a locked value over the user's, a site default where the user's
        // file lacks the key; the app's defaults count as absent, as before.
        std::map<std::string, std::string> values;
        for (const char* key :
             {"ServerName", "ServerPort", "UID", "UseHttps", "UseProxy", "ProxyPort"}) {
            const SettingLookup lookup = PreferenceStore::lookupSetting(key, layers);
            if (lookup.source != SettingSource::AppDefaults) {
                values[key] = lookup.value;
            }
        }
        const auto* dictionary = &values;
        std::vector<std::string> problems;
        for (const char* key : {"ServerName", "ServerPort", "UID"}) {
            const auto found = dictionary->find(key);
            if (found == dictionary->end() || found->second.empty()) {
                problems.push_back(std::string(key) + " missing");
            }
        }
        for (const char* key : {"UseHttps", "UseProxy"}) {
            const auto found = dictionary->find(key);
            if (found != dictionary->end() && found->second != "0" && found->second != "1") {
                problems.push_back(std::string(key) + " not \"0\" or \"1\"");
            }
        }
        for (const char* key : {"ServerPort", "ProxyPort"}) {
            const auto found = dictionary->find(key);
            if (found != dictionary->end() && !found->second.empty() && !isPort(found->second)) {
                problems.push_back(std::string(key) + " not a port");
            }
        }
        if (!problems.empty()) {
            std::string detail = path + ": ";
            for (std::size_t i = 0; i < problems.size(); ++i) {
                detail += (i > 0 ? ", " : "") + problems[i];
            }
            return fail(
                detail,
                "Save the settings again: the setup window's Save, or velquin --configure.");
        }
        return pass(path + ", " + std::to_string(read->dictionarySize) + " keys");
    }

    CheckResult networkAddress() {
        const std::string address = checks::ipAddressOrError(localAddress_);
        if (address == "error") {
            return fail("this computer has no IPv4 address besides the loopback",
                        "Connect to a network (cable, Wi-Fi or VPN); the app signs in only with "
                        "an address of its own.");
        }
        found(Fact::AddressOfItsOwn);
        return pass(address);
    }

    CheckResult serverAddress() {
        if (!checks::isWellFormedServerAddress(form_.serverName)) {
            return fail("\"" + form_.serverName + "\" is not a dotted IPv4 address",
                        "Enter the cloud print server as four numbers 0 to 255 separated by dots.");
        }
        if (!isPort(form_.serverPort)) {
            return fail("port \"" + form_.serverPort + "\" is not a port number",
                        "Enter the cloud print server's port, 1 to 65535.");
        }
        found(Fact::ServerAddress);
        return pass(std::string(form_.useHttps ? "https" : "http") + "://" + form_.serverName +
                    ":" + form_.serverPort);
    }

    CheckResult tcpConnectCheck() {
        if (form_.useProxy) {
            found(Fact::WayToServer);
            return skip("requests go through the proxy (see proxy)");
        }
        if (const auto error = net::tcpConnect(form_.serverName, form_.serverPort, 3000)) {
            return fail(form_.serverName + ":" + form_.serverPort + ": " + *error,
                        "Check the server address and port, and that a firewall lets this "
                        "computer reach the server.");
        }
        found(Fact::WayToServer);
        return pass("connected to " + form_.serverName + ":" + form_.serverPort);
    }

    CheckResult tlsHandshake() {
        const printservice::ProxySettings proxy = checks::proxyOf(form_);
        const HttpClient::TrustStore trust = HttpClient::trustedAuthorities();
        const std::string store =
            trust.shipped && trust.path ? *trust.path : std::string("the system's CA store");
        const std::string url = "https://" + form_.serverName + ":" + form_.serverPort + "/";
        HttpClient client;
        const auto probe = [&](bool verifyPeer) {
            return client.Probe(HttpClient::ProbeKind::Handshake, url, proxy.isUseProxy,
                                proxy.proxyIPAndPort, proxy.userNameAndPasswd, verifyPeer);
        };
        const HttpClient::ProbeResult handshake = probe(true);
        if (!handshake.started) {
            return fail("libcurl could not start", "Reinstall the app.");
        }
        if (handshake.result == 0) {
            return pass(handshake.certificate + "; trusted by " + store);
        }
        const checks::Classification cause = checks::classifyTransfer(handshake.transfer);
        // Only a certificate that was shown and refused is worth a second, unverified look, to
        // name it in the report; a server that never finished the handshake would only make
        // the user wait for it twice.
        std::string certificate;
        const bool certificateRefused = cause.cause == checks::FailureCause::TlsUntrusted ||
                                        cause.cause == checks::FailureCause::TlsWrongHost ||
                                        cause.cause == checks::FailureCause::TlsExpired;
        if (certificateRefused) {
            const HttpClient::ProbeResult look = probe(false);
            if (look.started && look.result == 0) {
                certificate = "; the server shows " + look.certificate;
            }
        }
        std::string hint = checks::causeHint(cause.cause);
        if (cause.cause == checks::FailureCause::TlsUntrusted) {
            hint = "The server's certificate is not trusted by " + store +
                   ": ask for a certificate from a trusted authority, or add the authority to "
                   "the app's CA bundle.";
        }
        return fail(
            std::string(checks::causeText(cause.cause)) + " " + handshake.error + certificate,
            hint);
    }

    CheckResult proxyCheck() {
        const printservice::ProxySettings proxy = checks::proxyOf(form_);
        // The way the app's own requests take: a tunnel (CONNECT) to an HTTPS server, a plain
        // request through the proxy to an HTTP server. Only the tunnel is looked at here; the
        // handshake is the TLS check's.
        HttpClient client;
        const HttpClient::ProbeResult probe = client.Probe(
            form_.useHttps ? HttpClient::ProbeKind::Tunnel : HttpClient::ProbeKind::Forward,
            "http://" + form_.serverName + ":" + form_.serverPort + "/", proxy.isUseProxy,
            proxy.proxyIPAndPort, proxy.userNameAndPasswd);
        if (!probe.started) {
            return fail("libcurl could not start", "Reinstall the app.");
        }
        const HttpClient::TransferInfo& transfer = probe.transfer;
        const checks::Classification cause = checks::classifyTransfer(transfer);
        const std::string who = proxy.proxyIPAndPort + " as user \"" + form_.userName + "\"";
        const std::string target = form_.serverName + ":" + form_.serverPort;
        switch (cause.cause) {
            case checks::FailureCause::None:
            case checks::FailureCause::NotPrintService:  // "/" is no page of the service's
                return pass(form_.useHttps
                                ? who + ": tunnel to " + target + " open"
                                : who + ": the proxy forwards requests to " + target + " (HTTP " +
                                      std::to_string(transfer.httpStatus) + ")");
            case checks::FailureCause::ProxyUnreachable:
                return fail(proxy.proxyIPAndPort + ": " + checks::causeText(cause.cause) + " " +
                                probe.error,
                            checks::causeHint(cause.cause));
            case checks::FailureCause::ProxyCredentials:
            case checks::FailureCause::ProxyRefused:
                return fail(who + ": " + checks::causeText(cause.cause) + " (" + cause.detail + ")",
                            checks::causeHint(cause.cause));
            default:
                break;
        }
        // The proxy's own refusals are above; a 502 to 504 is the proxy telling that it
        // cannot reach the server.
        const long status = transfer.connectCode != 0 ? transfer.connectCode : transfer.httpStatus;
        if (status >= 502 && status <= 504) {
            return fail(who + ": the proxy answered " + std::to_string(status) +
                            ": it cannot reach " + target,
                        "The proxy cannot reach the server: check the server address and port, "
                        "or ask the proxy's administrator.");
        }
        // Anything else came from beyond the proxy: the sign-in check tells what.
        return pass(who + ": the proxy passed the request on; " + checks::causeText(cause.cause) +
                    " (" + cause.detail + ")");
    }

    CheckResult signInCloud() {
        if (form_.printUID.empty()) {
            return fail("no print user ID is stored",
                        "Enter the print user ID in the setup window, or velquin --configure "
                        "--print-user-id.");
        }
        const checks::FirstStageResult first = checks::signInAtCloudServer(form_);
        switch (first.stage) {
            case checks::FirstStage::Unreachable:
                return fail(std::string(checks::causeText(first.cause.cause)) + " (" +
                                first.cause.detail + ")",
                            checks::causeHint(first.cause.cause));
            case checks::FirstStage::Refused: {
                const std::string code = logExcerpt(jsonDescription(first.answer.code), 40);
                const std::string msg = logExcerpt(jsonDescription(first.answer.msg), 80);
                return fail(std::string(checks::causeText(first.cause.cause)) +
                                " The cloud print server answered code " + code + ", msg " + msg,
                            checks::causeHint(first.cause.cause));
            }
            case checks::FirstStage::Accepted:
                break;
        }
        distributedIP_ = first.answer.distributedIP;
        distributedPort_ = first.answer.distributedPort;
        if (distributedIP_ && distributedPort_) {
            found(Fact::DistributedServer);
        }
        return pass("the print user ID was accepted; distributed print server " +
                    distributedIP_.value_or("(none)") + ":" + distributedPort_.value_or("(none)"));
    }

    CheckResult signInDistributed() {
        const std::string server = *distributedIP_ + ":" + *distributedPort_;
        if (!checks::confirmAtDistributedServer(*distributedIP_, *distributedPort_, form_)) {
            return fail(server + " did not confirm the user",
                        "The distributed print server is down or does not know the user: "
                        "tell the print service's administrator.");
        }
        return pass(server + " confirmed the user");
    }

    CheckResult localServer() {
        if (!PreferenceStore::isCheckedFlag(PreferenceStore::getUseLocalServer())) {
            return skip("no local print server is used");
        }
        const printservice::LocalServerProbe probe = printservice::probeLocalServer(
            PreferenceStore::isCheckedFlag(PreferenceStore::getUseHttpsForLocalServer()),
            PreferenceStore::getLocalServerIPAddress1(),
            PreferenceStore::getLocalServerIPAddress2(),
            PreferenceStore::getLocalServerIPAddress3(),
            PreferenceStore::getLocalServerIPAddress4(), PreferenceStore::getLocalServerPort());
        const std::string where = PreferenceStore::getLocalServerIPAddress() + ":" +
                                  PreferenceStore::getLocalServerPort();
        if (!probe.succeeded) {
            return fail(where + ": login page status " + std::to_string(probe.statusCode),
                        "Check the local server's address, port and HTTPS setting in the "
                        "preferences.");
        }
        return pass(where + ": login page answered 200");
    }

    CheckResult scheduler() {
        std::string error;
        scheduler_ = scheduler::openScheduler(&error);
        if (!scheduler_) {
            return fail("the scheduler queries cannot be loaded: " + error,
                        "Install the app again.");
        }
        const std::string server = scheduler_->server();
        const std::string where =
            server + (server[0] == '/' ? "" : ":" + std::to_string(scheduler_->port()));
        if (!scheduler_->connect(3000)) {
            scheduler_.reset();
            return fail("the scheduler at " + where + " does not answer",
                        "Start CUPS (systemctl start cups) or check CUPS_SERVER.");
        }
        found(Fact::Scheduler);
        return pass("the scheduler answers at " + where);
    }

    CheckResult queueCheck() {
        std::vector<Queue> ours;
        for (const Queue& queue : scheduler_->queues()) {
            if (queue.deviceURI.rfind("quorrel:", 0) == 0) {
                ours.push_back(queue);
            }
        }
        if (ours.empty()) {
            return fail("no queue with device URI quorrel:/",
                        "Install the printer: File > Install Printer Driver..., or velquin "
                        "--configure --install.");
        }
        // The queue named after the stored printer name, else the first one.
        queue_ = ours.front();
        found(Fact::Queue);
        for (const Queue& queue : ours) {
            if (!form_.printerDescription.empty() && queue.info == form_.printerDescription) {
                queue_ = queue;
            }
        }
        std::string detail = "queue " + queue_->name + ": " + stateName(queue_->state) +
                             (queue_->accepting ? ", accepting jobs" : ", rejecting jobs") +
                             ", device URI " + queue_->deviceURI + ", reasons " +
                             (queue_->stateReasons.empty() ? "none" : queue_->stateReasons);
        if (!queue_->stateMessage.empty()) {
            detail += ", message \"" + queue_->stateMessage + "\"";
        }
        if (queue_->state == scheduler::kPrinterStopped || !queue_->accepting) {
            return fail(detail, "Enable the queue and let it accept jobs: cupsenable " +
                                    queue_->name + "; cupsaccept " + queue_->name + ".");
        }
        return pass(detail);
    }

    CheckResult filterCheck() {
        if (queue_) {
            ppd_ = scheduler_->ppd(queue_->name);
        }
        std::string filter = "strandle";
        if (ppd_) {
            if (const auto line = ppdValue(*ppd_, "cupsFilter2")) {
                const std::size_t space = line->find_last_of(' ');
                filter = space == std::string::npos ? *line : line->substr(space + 1);
            }
        }
        const char* serverBin = std::getenv("CUPS_SERVERBIN");
        const std::string path =
            std::string(serverBin != nullptr && *serverBin != '\0' ? serverBin : "/usr/lib/cups") +
            "/filter/" + filter;
        struct stat info = {};
        if (::stat(path.c_str(), &info) != 0) {
            return fail(path + " is missing",
                        "Install the printer driver again (it installs the filter).");
        }
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        const std::string detail =
            path + ", owner uid " + std::to_string(info.st_uid) + ", mode " + mode;
        if (info.st_uid != 0 || (info.st_mode & S_IWOTH) != 0 ||
            ((info.st_mode & S_IWGRP) != 0 && info.st_gid != 0) || !S_ISREG(info.st_mode)) {
            return fail(detail,
                        "The scheduler runs only filters owned by root that no one else "
                        "may change: reinstall the driver.");
        }
        return pass(detail);
    }

    CheckResult ppdCheck() {
        if (!ppd_) {
            return fail("the scheduler has no PPD for " + queue_->name,
                        "Install the printer driver again.");
        }
        return pass("PPD of " + queue_->name + ": " +
                    ppdValue(*ppd_, "NickName").value_or("(no NickName)"));
    }

    CheckResult lastJob() {
        const scheduler::Job job = scheduler_->newestJob(queue_->name);
        const int newest = job.id, state = job.state;
        const std::string& reasons = job.reasons;
        const std::string& message = job.message;
        if (newest == 0) {
            return skip("no job has been sent to " + queue_->name);
        }
        std::string detail = "job " + std::to_string(newest) + ": " + jobStateName(state) +
                             ", reasons " + (reasons.empty() ? "none" : reasons);
        if (!message.empty()) {
            detail += ", message \"" + message + "\"";
        }
        if (state == scheduler::kJobAborted || state == scheduler::kJobStopped) {
            return fail(detail,
                        "The last job did not print: see its reasons and the scheduler's "
                        "error log.");
        }
        return pass(detail);
    }

    CheckResult supplies() {
        if (queue_->markerNames.empty()) {
            return skip("the scheduler holds no supply levels for " + queue_->name +
                        " (the filter reports them while a job prints)");
        }
        return pass(queue_->markerNames + ": " + queue_->markerLevels + " %");
    }

    const checks::LocalAddressSource& localAddress_;
    const SetupViewForm form_;
    DiagnosisReport report_;
    unsigned found_ = 0;                 // the facts found so far (Fact bits)
    const CheckRow* current_ = nullptr;  // the row whose check runs
    std::optional<std::string> distributedIP_, distributedPort_;
    std::unique_ptr<scheduler::Scheduler> scheduler_;
    std::optional<Queue> queue_;
    std::optional<std::string> ppd_;
};

// The checks in the order they run. A check may need only what a check above it finds.
struct CheckTable {
    using D = Diagnosis;
    static constexpr const char* kNoServerAddress = "no usable server address";
    static constexpr const char* kNoQueue = "no queue";

    static constexpr CheckRow rows[] = {
        {"settings", &D::settings, nullptr, {}, 0},
        {"network-address", &D::networkAddress, nullptr, {}, bit(Fact::AddressOfItsOwn)},
        {"server-address", &D::serverAddress, nullptr, {}, bit(Fact::ServerAddress)},
        {"tcp-connect",
         &D::tcpConnectCheck,
         nullptr,
         {{Fact::ServerAddress, kNoServerAddress}},
         bit(Fact::WayToServer)},
        {"tls-handshake",
         &D::tlsHandshake,
         &D::overPlainHttp,
         {{Fact::WayToServer, "the server cannot be reached"}},
         0},
        {"proxy",
         &D::proxyCheck,
         &D::withoutProxy,
         {{Fact::ServerAddress, "no usable server address to reach through the proxy"}},
         0},
        {"sign-in-cloud",
         &D::signInCloud,
         nullptr,
         {{Fact::AddressOfItsOwn, "no network address: the app sends no request"},
          {Fact::ServerAddress, kNoServerAddress}},
         bit(Fact::DistributedServer)},
        {"sign-in-distributed",
         &D::signInDistributed,
         nullptr,
         {{Fact::DistributedServer, "the first stage named no distributed print server"}},
         0},
        {"local-server", &D::localServer, nullptr, {}, 0},
        {"scheduler", &D::scheduler, nullptr, {}, bit(Fact::Scheduler)},
        {"queue", &D::queueCheck, nullptr, {{Fact::Scheduler, "no scheduler"}}, bit(Fact::Queue)},
        {"filter", &D::filterCheck, nullptr, {}, 0},
        {"ppd", &D::ppdCheck, nullptr, {{Fact::Queue, kNoQueue}}, 0},
        {"last-job", &D::lastJob, nullptr, {{Fact::Queue, kNoQueue}}, 0},
        {"supplies", &D::supplies, nullptr, {{Fact::Queue, kNoQueue}}, 0},
    };

    // Every need is found by a check above it, and no two checks share a name or find the same
    // fact.
    static constexpr bool wellOrdered() {
        unsigned foundAbove = 0;
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            for (const Need& need : rows[i].needs) {
                if (need.fact != Fact::None &&
                    ((foundAbove & bit(need.fact)) == 0 || need.skipDetail == nullptr)) {
                    return false;
                }
            }
            if ((foundAbove & rows[i].finds) != 0) {
                return false;
            }
            foundAbove |= rows[i].finds;
            for (std::size_t j = 0; j < i; ++j) {
                if (std::string_view(rows[i].name) == rows[j].name) {
                    return false;
                }
            }
        }
        return true;
    }
};
static_assert(CheckTable::wellOrdered(), "a check needs a fact that no check above it finds");

DiagnosisReport Diagnosis::run() {
    for (const CheckRow& row : CheckTable::rows) {
        const auto start = Clock::now();
        CheckResult result = walk(row);
        result.milliseconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        result.name = row.name;
        report_.checks.push_back(std::move(result));
    }
    return report_;
}

}  // namespace

bool DiagnosisReport::anyFailed() const {
    for (const CheckResult& check : checks) {
        if (check.outcome == CheckOutcome::Fail) {
            return true;
        }
    }
    return false;
}

const std::vector<std::string>& checkNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const CheckRow& row : CheckTable::rows) {
            list.emplace_back(row.name);
        }
        return list;
    }();
    return names;
}

namespace {

// PRETTY_NAME of the os-release file, unquoted; "unknown" without one.
std::string osRelease() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path);
        std::string line;
        for (int lines = 0; lines < 200 && std::getline(in, line); ++lines) {
            if (line.rfind("PRETTY_NAME=", 0) != 0) {
                continue;
            }
            std::string value = line.substr(12, 200);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return "unknown";
}

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return "unknown";
    }
    return name;
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

const char* sourceName(SettingSource source) {
    switch (source) {
        case SettingSource::LockedFile:
            return "locked";
        case SettingSource::UserFile:
            return "user";
        case SettingSource::SiteFile:
            return "site";
        case SettingSource::AppDefaults:
            return "default";
    }
    return "default";
}

std::vector<SettingLine> settingLines() {
    const SettingLayers layers = readSettingLayers();
    std::vector<SettingLine> lines;
    for (const settings::Setting& setting : settings::kSettings) {
        const SettingLookup lookup = PreferenceStore::lookupSetting(setting.key, layers);
        SettingLine line;
        line.key = setting.key;
        line.secret = setting.secret;
        line.set = !lookup.value.empty();
        line.value = setting.secret ? std::string() : lookup.value;
        line.source = sourceName(lookup.source);
        line.file = lookup.file;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

static ReportFacts reportFacts() {
    return ReportFacts{VELQUIN_VERSION, hostName(), osRelease(), utcNow()};
}

DiagnosisReport runDiagnosis(const checks::LocalAddressSource& localAddress) {
    DiagnosisReport report = Diagnosis(localAddress).run();
    report.facts = reportFacts();
    report.settings = settingLines();
    return report;
}

const char* outcomeName(CheckOutcome outcome) {
    switch (outcome) {
        case CheckOutcome::Pass:
            return "pass";
        case CheckOutcome::Fail:
            return "fail";
        case CheckOutcome::Skip:
            return "skip";
    }
    return "skip";
}

namespace {

// A value as the text report shows it: quoted, with a secret only said to be set or empty.
std::string shownValue(const SettingLine& line) {
    if (line.secret) {
        return line.set ? "(set, not shown)" : "(empty)";
    }
    return '"' + line.value + '"';
}

std::string shownSource(const SettingLine& line) {
    if (line.source == "locked") {
        return "locked by " + line.file;
    }
    if (line.source == "user") {
        return "your file";
    }
    if (line.source == "site") {
        return "site file " + line.file;
    }
    return "the app's defaults";
}

}  // namespace

std::string reportText(const DiagnosisReport& report) {
    std::string text = "velquin " + report.facts.appVersion + " diagnosis\n" +
                       "  host:    " + report.facts.host + "\n" +
                       "  system:  " + report.facts.osRelease + "\n" +
                       "  time:    " + report.facts.time + "\n";
    if (!report.settings.empty()) {
        std::size_t keyWidth = 0, valueWidth = 0;
        for (const SettingLine& line : report.settings) {
            keyWidth = std::max(keyWidth, line.key.size());
            valueWidth = std::max(valueWidth, std::min<std::size_t>(shownValue(line).size(), 24));
        }
        text += "settings (value, where it comes from):\n";
        for (const SettingLine& line : report.settings) {
            std::string key = line.key, value = shownValue(line);
            key.resize(keyWidth, ' ');
            if (value.size() < valueWidth) {
                value.resize(valueWidth, ' ');
            }
            text += "  " + key + "  " + value + "  " + shownSource(line) + "\n";
        }
    }
    text += "checks:\n";
    for (const CheckResult& check : report.checks) {
        char head[96];
        std::snprintf(head, sizeof head, "%-4s  %-19s %6lld ms  ",
                      check.outcome == CheckOutcome::Pass   ? "PASS"
                      : check.outcome == CheckOutcome::Fail ? "FAIL"
                                                            : "SKIP",
                      check.name.c_str(), check.milliseconds);
        text += head + check.detail + "\n";
        if (!check.hint.empty()) {
            text += "      hint: " + check.hint + "\n";
        }
    }
    return text;
}

std::string reportJson(const DiagnosisReport& report) {
    nlohmann::ordered_json settingList = nlohmann::ordered_json::array();
    for (const SettingLine& line : report.settings) {
        nlohmann::ordered_json entry = {{"key", line.key}};
        if (line.secret) {
            entry["set"] = line.set;
        } else {
            entry["value"] = line.value;
        }
        entry["source"] = line.source;
        entry["file"] = line.file;
        settingList.push_back(std::move(entry));
    }
    nlohmann::ordered_json checkList = nlohmann::ordered_json::array();
    for (const CheckResult& check : report.checks) {
        checkList.push_back({{"name", check.name},
                             {"outcome", outcomeName(check.outcome)},
                             {"ms", check.milliseconds},
                             {"detail", check.detail},
                             {"hint", check.hint}});
    }
    const nlohmann::ordered_json document = {
        {"schemaVersion", kReportSchemaVersion}, {"app", "velquin"},
        {"version", report.facts.appVersion},    {"host", report.facts.host},
        {"osRelease", report.facts.osRelease},   {"time", report.facts.time},
        {"settings", std::move(settingList)},    {"checks", std::move(checkList)}};
    return document.dump(2) + "\n";
}

std::string reportJsonSchema() {
    using nlohmann::ordered_json;
    const auto text = ordered_json{{"type", "string"}};
    ordered_json settingItems = ordered_json::array();
    for (const settings::Setting& setting : settings::kSettings) {
        ordered_json properties = {{"key", {{"const", setting.key}}}};
        if (setting.secret) {
            properties["set"] = {{"type", "boolean"}};
        } else {
            properties["value"] = text;
        }
        properties["source"] = {{"enum", {"locked", "user", "site", "default"}}};
        properties["file"] = text;
        ordered_json required = {"key", setting.secret ? "set" : "value", "source", "file"};
        settingItems.push_back({{"type", "object"},
                                {"required", required},
                                {"additionalProperties", false},
                                {"properties", properties}});
    }
    ordered_json checkItems = ordered_json::array();
    for (const std::string& name : checkNames()) {
        checkItems.push_back({{"properties", {{"name", {{"const", name}}}}}});
    }
    const ordered_json check = {{"type", "object"},
                                {"required", {"name", "outcome", "ms", "detail", "hint"}},
                                {"additionalProperties", false},
                                {"properties",
                                 {{"name", {{"type", "string"}, {"pattern", "^[a-z][a-z-]*$"}}},
                                  {"outcome", {{"enum", {"pass", "fail", "skip"}}}},
                                  {"ms", {{"type", "integer"}, {"minimum", 0}}},
                                  {"detail", text},
                                  {"hint", text}}}};
    const ordered_json schema = {
        {"$schema", "https://json-schema.org/draft/2020-12/schema"},
        {"title", "velquin --diagnose --json"},
        {"type", "object"},
        {"required",
         {"schemaVersion", "app", "version", "host", "osRelease", "time", "settings", "checks"}},
        {"additionalProperties", false},
        {"properties",
         {{"schemaVersion", {{"const", kReportSchemaVersion}}},
          {"app", {{"const", "velquin"}}},
          {"version", text},
          {"host", text},
          {"osRelease", text},
          {"time",
           {{"type", "string"},
            {"pattern", "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$"}}},
          {"settings",
           {{"type", "array"},
            {"minItems", settingItems.size()},
            {"prefixItems", settingItems},
            {"items", false}}},
          // The checks in the table's order, each of the same shape.
          {"checks",
           {{"type", "array"},
            {"minItems", checkItems.size()},
            {"maxItems", checkItems.size()},
            {"prefixItems", checkItems},
            {"allOf", {{{"items", check}}}}}}}}};
    return schema.dump(2) + "\n";
}

}  // namespace velquin::cli
