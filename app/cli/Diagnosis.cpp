#include "Diagnosis.h"

#include "ConfigureOptions.h"
#include "LibcurlStart.h"
#include "Locations.h"
#include "PreferenceStore.h"
#include "PrintService.h"
#include "PropertyList.h"
#include "SchedulerQuery.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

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

// ---- network ------------------------------------------------------------------------------

// A TCP connection to a dotted IPv4 address within `timeoutMs`; the error text when it fails.
std::optional<std::string> tcpConnect(const std::string& address, const std::string& port,
                                      int timeoutMs) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
    if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
        return std::string("not an IPv4 address");
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::string(std::strerror(errno));
    }
    std::optional<std::string> error;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS) {
            error = std::strerror(errno);
        } else {
            pollfd waiting{fd, POLLOUT, 0};
            const int ready = ::poll(&waiting, 1, timeoutMs);
            if (ready == 0) {
                error = "no answer within " + std::to_string(timeoutMs / 1000) + " s";
            } else if (ready < 0) {
                error = std::strerror(errno);
            } else {
                int code = 0;
                socklen_t length = sizeof code;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &length);
                if (code != 0) {
                    error = std::strerror(code);
                }
            }
        }
    }
    ::close(fd);
    return error;
}

// libcurl starts with the first handle the diagnosis makes.
CURL* newEasyHandle() {
    startLibcurl();
    return curl_easy_init();
}

struct CurlHandle {
    CURL* handle = newEasyHandle();
    char error[CURL_ERROR_SIZE] = {};
    CurlHandle() {
        if (handle != nullptr) {
            curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
            curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 3L);
            curl_easy_setopt(handle, CURLOPT_TIMEOUT, 10L);
            curl_easy_setopt(handle, CURLOPT_CONNECT_ONLY, 1L);
        }
    }
    ~CurlHandle() {
        if (handle != nullptr) {
            curl_easy_cleanup(handle);
        }
    }
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;

    std::string errorText(CURLcode code) const {
        return error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code));
    }
};

void useProxy(CURL* handle, const printservice::ProxySettings& proxy) {
    if (proxy.isUseProxy == "1") {
        curl_easy_setopt(handle, CURLOPT_PROXY, proxy.proxyIPAndPort.c_str());
        curl_easy_setopt(handle, CURLOPT_PROXYUSERPWD, proxy.userNameAndPasswd.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPPROXYTUNNEL, 1L);
    }
}

// Subject, issuer and expiry of the server's own certificate, from libcurl's certificate info.
std::string certificateSummary(CURL* handle) {
    curl_certinfo* info = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CERTINFO, &info) != CURLE_OK || info == nullptr ||
        info->num_of_certs < 1) {
        return "no certificate information";
    }
    std::string subject, issuer, expiry;
    for (curl_slist* item = info->certinfo[0]; item != nullptr; item = item->next) {
        const std::string line = item->data;
        const auto value = [&line](const char* label) -> std::optional<std::string> {
            const std::string prefix = std::string(label) + ":";
            if (line.rfind(prefix, 0) == 0) {
                return line.substr(prefix.size());
            }
            return std::nullopt;
        };
        if (auto v = value("Subject"))
            subject = *v;
        if (auto v = value("Issuer"))
            issuer = *v;
        if (auto v = value("Expire date"))
            expiry = *v;
    }
    return "subject " + subject + "; issuer " + issuer + "; expires " + expiry;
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

class Diagnosis {
  public:
    explicit Diagnosis(const checks::LocalAddressSource& localAddress)
        : localAddress_(localAddress), form_(storedSetupViewForm()) {}

    DiagnosisReport run() {
        add("settings", [this] { return settings(); });
        add("network-address", [this] { return networkAddress(); });
        add("server-address", [this] { return serverAddress(); });
        add("tcp-connect", [this] { return tcpConnectCheck(); });
        add("tls-handshake", [this] { return tlsHandshake(); });
        add("proxy", [this] { return proxyCheck(); });
        add("sign-in-cloud", [this] { return signInCloud(); });
        add("sign-in-distributed", [this] { return signInDistributed(); });
        add("local-server", [this] { return localServer(); });
        add("scheduler", [this] { return scheduler(); });
        add("queue", [this] { return queueCheck(); });
        add("filter", [this] { return filterCheck(); });
        add("ppd", [this] { return ppdCheck(); });
        add("last-job", [this] { return lastJob(); });
        add("supplies", [this] { return supplies(); });
        return report_;
    }

  private:
    void add(const char* name, const std::function<CheckResult()>& check) {
        const auto start = Clock::now();
        CheckResult result = check();
        result.milliseconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        result.name = name;
        report_.checks.push_back(std::move(result));
    }

    CheckResult settings() {
        const std::string path = PreferenceStore::getReadPreferencePath();
        struct stat info {};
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
        const std::map<std::string, std::string> values(read->entries.begin(), read->entries.end());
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
        settingsUsable_ = true;
        return pass(path + ", " + std::to_string(read->dictionarySize) + " keys");
    }

    CheckResult networkAddress() {
        const std::string address = checks::ipAddressOrError(localAddress_);
        if (address == "error") {
            return fail("this computer has no IPv4 address besides the loopback",
                        "Connect to a network (cable, Wi-Fi or VPN); the app signs in only with "
                        "an address of its own.");
        }
        hasAddress_ = true;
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
        serverWellFormed_ = true;
        return pass(std::string(form_.useHttps ? "https" : "http") + "://" + form_.serverName +
                    ":" + form_.serverPort);
    }

    CheckResult tcpConnectCheck() {
        if (!serverWellFormed_) {
            return skip("no usable server address");
        }
        if (form_.useProxy) {
            return skip("requests go through the proxy (see proxy)");
        }
        if (const auto error = tcpConnect(form_.serverName, form_.serverPort, 3000)) {
            return fail(form_.serverName + ":" + form_.serverPort + ": " + *error,
                        "Check the server address and port, and that a firewall lets this "
                        "computer reach the server.");
        }
        serverReachable_ = true;
        return pass("connected to " + form_.serverName + ":" + form_.serverPort);
    }

    CheckResult tlsHandshake() {
        if (!form_.useHttps) {
            return skip("the server is used over plain HTTP");
        }
        if (!serverWellFormed_ || (!form_.useProxy && !serverReachable_)) {
            return skip("the server cannot be reached");
        }
        const std::optional<std::string> ca = platform::pathForResource("cacert", "pem");
        const std::string url = "https://" + form_.serverName + ":" + form_.serverPort + "/";
        CurlHandle curl;
        if (curl.handle == nullptr) {
            return fail("libcurl could not start", "Reinstall the app.");
        }
        curl_easy_setopt(curl.handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl.handle, CURLOPT_CERTINFO, 1L);
        if (ca) {
            curl_easy_setopt(curl.handle, CURLOPT_CAINFO, ca->c_str());
        }
        useProxy(curl.handle, checks::proxyOf(form_));
        const CURLcode code = curl_easy_perform(curl.handle);
        const std::string store = ca ? *ca : std::string("the system's CA store");
        if (code == CURLE_OK) {
            return pass(certificateSummary(curl.handle) + "; trusted by " + store);
        }
        const std::string error = curl.errorText(code);
        // Look at the certificate once more without trusting it, only to name it in the report.
        CurlHandle look;
        std::string certificate;
        if (look.handle != nullptr) {
            curl_easy_setopt(look.handle, CURLOPT_URL, url.c_str());
            curl_easy_setopt(look.handle, CURLOPT_CERTINFO, 1L);
            curl_easy_setopt(look.handle, CURLOPT_SSL_VERIFYPEER, 0L);
            curl_easy_setopt(look.handle, CURLOPT_SSL_VERIFYHOST, 0L);
            useProxy(look.handle, checks::proxyOf(form_));
            if (curl_easy_perform(look.handle) == CURLE_OK) {
                certificate = "; the server shows " + certificateSummary(look.handle);
            }
        }
        return fail(error + certificate,
                    "The server's certificate is not trusted by " + store +
                        ": ask for a certificate from a trusted authority, or add the "
                        "authority to the app's CA bundle.");
    }

    CheckResult proxyCheck() {
        if (!form_.useProxy) {
            return skip("no proxy is used");
        }
        const printservice::ProxySettings proxy = checks::proxyOf(form_);
        if (!serverWellFormed_) {
            return skip("no usable server address to reach through the proxy");
        }
        CurlHandle curl;
        if (curl.handle == nullptr) {
            return fail("libcurl could not start", "Reinstall the app.");
        }
        const std::string url = "http://" + form_.serverName + ":" + form_.serverPort + "/";
        curl_easy_setopt(curl.handle, CURLOPT_URL, url.c_str());
        useProxy(curl.handle, proxy);
        const CURLcode code = curl_easy_perform(curl.handle);
        long connectCode = 0;
        curl_easy_getinfo(curl.handle, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        const std::string who = proxy.proxyIPAndPort + " as user \"" + form_.userName + "\"";
        // 407 is the standard refusal; some proxies (tinyproxy among them) answer 401.
        if (connectCode == 407 || connectCode == 401) {
            return fail(
                who + ": the proxy refused the credentials (" + std::to_string(connectCode) + ")",
                "Check the proxy user name and password.");
        }
        if (code == CURLE_OK) {
            return pass(who + ": tunnel to " + form_.serverName + ":" + form_.serverPort + " open");
        }
        if (connectCode != 0) {
            return pass(who + ": credentials accepted; the proxy answered " +
                            std::to_string(connectCode) + " for the server",
                        "The proxy cannot reach the server: see the sign-in check.");
        }
        return fail(proxy.proxyIPAndPort + ": " + curl.errorText(code),
                    "Check the proxy address and port, and that the proxy runs.");
    }

    CheckResult signInCloud() {
        if (!hasAddress_) {
            return skip("no network address: the app sends no request");
        }
        if (!serverWellFormed_) {
            return skip("no usable server address");
        }
        if (form_.printUID.empty()) {
            return fail("no print user ID is stored",
                        "Enter the print user ID in the setup window, or velquin --configure "
                        "--print-user-id.");
        }
        const checks::FirstStageResult first = checks::signInAtCloudServer(form_);
        switch (first.stage) {
            case checks::FirstStage::Unreachable:
                return fail(
                    std::string("no answer: ") +
                        curl_easy_strerror(static_cast<CURLcode>(first.answer.result)),
                    "Check the server address, port, HTTPS setting and proxy (see the checks "
                    "above).");
            case checks::FirstStage::Refused: {
                const std::string code = first.answer.code ? first.answer.code->dump() : "none";
                const std::string msg = first.answer.msg ? first.answer.msg->dump() : "none";
                return fail("the cloud print server answered code " + code + ", msg " + msg,
                            "Check the print user ID; the print service does not accept it.");
            }
            case checks::FirstStage::Accepted:
                break;
        }
        distributedIP_ = first.answer.distributedIP;
        distributedPort_ = first.answer.distributedPort;
        return pass("the print user ID was accepted; distributed print server " +
                    distributedIP_.value_or("(none)") + ":" + distributedPort_.value_or("(none)"));
    }

    CheckResult signInDistributed() {
        if (!distributedIP_ || !distributedPort_) {
            return skip("the first stage named no distributed print server");
        }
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
        return pass("the scheduler answers at " + where);
    }

    CheckResult queueCheck() {
        if (!scheduler_) {
            return skip("no scheduler");
        }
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
        struct stat info {};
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
        if (!queue_) {
            return skip("no queue");
        }
        if (!ppd_) {
            return fail("the scheduler has no PPD for " + queue_->name,
                        "Install the printer driver again.");
        }
        return pass("PPD of " + queue_->name + ": " +
                    ppdValue(*ppd_, "NickName").value_or("(no NickName)"));
    }

    CheckResult lastJob() {
        if (!queue_) {
            return skip("no queue");
        }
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
        if (!queue_) {
            return skip("no queue");
        }
        if (queue_->markerNames.empty()) {
            return skip("the scheduler holds no supply levels for " + queue_->name +
                        " (the filter reports them while a job prints)");
        }
        return pass(queue_->markerNames + ": " + queue_->markerLevels + " %");
    }

    const checks::LocalAddressSource& localAddress_;
    const SetupViewForm form_;
    DiagnosisReport report_;
    bool settingsUsable_ = false;
    bool hasAddress_ = false;
    bool serverWellFormed_ = false;
    bool serverReachable_ = false;
    std::optional<std::string> distributedIP_, distributedPort_;
    std::unique_ptr<scheduler::Scheduler> scheduler_;
    std::optional<Queue> queue_;
    std::optional<std::string> ppd_;
};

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
    static const std::vector<std::string> names = {
        "settings",      "network-address", "server-address", "tcp-connect",
        "tls-handshake", "proxy",           "sign-in-cloud",  "sign-in-distributed",
        "local-server",  "scheduler",       "queue",          "filter",
        "ppd",           "last-job",        "supplies"};
    return names;
}

DiagnosisReport runDiagnosis(const checks::LocalAddressSource& localAddress) {
    return Diagnosis(localAddress).run();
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

std::string reportText(const DiagnosisReport& report) {
    std::string text;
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
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const CheckResult& check : report.checks) {
        list.push_back({{"name", check.name},
                        {"outcome", outcomeName(check.outcome)},
                        {"ms", check.milliseconds},
                        {"detail", check.detail},
                        {"hint", check.hint}});
    }
    return list.dump(2) + "\n";
}

}  // namespace velquin::cli
