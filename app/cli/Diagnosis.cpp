/*
 * Runs a fixed sequence of checks on the stored settings, the way to the print server, the sign-in
 * and the local scheduler, and renders the results as text, JSON and a JSON schema. runDiagnosis()
 * starts Diagnosis::run(), which walks CheckTable's rows in order; a check keeps what later ones
 * need in members and marks it with a Fact bit, and walk() skips a row whose bit is missing.
 * Checks return string-table keys with facts, not prose, so one result can be rendered through any
 * lookup. Host facts and setting lines are added once the checks are done.
 */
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

// The report's texts in English, by their keys in the app's string table (which holds them in
// every language, with the same "%N" for the facts). The JSON report is written in these.
struct ReportTextEntry {
    // englishText() searches the table from the top and takes the first match, so a repeated key
    // would hide the later entry.
    const char* key;
    // "%1" to "%9" stand for the facts by position; fillIn() puts them in.
    const char* english;
};

// The number and order of the facts passed to say() must agree with the placeholders here. A "%"
// without a digit after it is plain text: "supplies %1: %2 %" with the facts "Black" and "80"
// becomes "supplies Black: 80 %".
constexpr ReportTextEntry kReportTexts[] = {
    // The report's frame.
    {"DiagnoseReportTitle", "velquin %1 diagnosis"},
    {"DiagnoseReportHost", "host:"},
    {"DiagnoseReportSystem", "system:"},
    {"DiagnoseReportTime", "time:"},
    {"DiagnoseReportSettings", "settings (value, where it comes from):"},
    {"DiagnoseReportChecks", "checks:"},
    {"DiagnoseReportHint", "hint: %1"},
    {"DiagnoseSeparator", "; "},
    {"DiagnoseOutcomePass", "PASS"},
    {"DiagnoseOutcomeFail", "FAIL"},
    {"DiagnoseOutcomeSkip", "SKIP"},
    {"DiagnoseSourceLocked", "locked by %1"},
    {"DiagnoseSourceUser", "your file"},
    {"DiagnoseSourceSite", "site file %1"},
    {"DiagnoseSourceDefault", "the app's defaults"},
    {"DiagnoseSecretSet", "(set, not shown)"},
    {"DiagnoseSecretEmpty", "(empty)"},
    // Checks that do not apply, or lack what a check above them finds.
    {"DiagnoseSkipPlainHttp", "the server is used over plain HTTP"},
    {"DiagnoseSkipNoProxy", "no proxy is used"},
    {"DiagnoseSkipNoServerAddress", "no usable server address"},
    {"DiagnoseSkipUnreachable", "the server cannot be reached"},
    {"DiagnoseSkipNoAddressForProxy", "no usable server address to reach through the proxy"},
    {"DiagnoseSkipNoNetworkAddress", "no network address: the app sends no request"},
    {"DiagnoseSkipNoDistributed", "the first stage named no distributed print server"},
    {"DiagnoseSkipNoScheduler", "no scheduler"},
    {"DiagnoseSkipNoQueue", "no queue"},
    // settings
    {"DiagnoseSettingsNoFile", "no settings file %1"},
    {"DiagnoseSettingsUnreadable", "%1 cannot be read: %2"},
    {"DiagnoseSettingsNotADictionary", "%1 is not a property list with a dictionary"},
    {"DiagnoseSettingsMissing", "%1: %2 missing"},
    {"DiagnoseSettingsNotAFlag", "%1: %2 not \"0\" or \"1\""},
    {"DiagnoseSettingsNotAPort", "%1: %2 not a port"},
    {"DiagnoseSettingsRead", "%1, %2 keys"},
    {"DiagnoseSettingsSkippedFile", "skipped %1: %2"},
    {"DiagnoseHintSetUpFirst",
     "Set up printing first: the setup window's Save, or velquin --configure."},
    {"DiagnoseHintSaveAgain",
     "Save the settings again: the setup window's Save, or velquin --configure."},
    {"DiagnoseHintSkippedFile",
     "An administrator's settings file was skipped: it must be owned by root, writable by root "
     "alone, and a property list of the app's settings with text values (see velquin(1))."},
    // network-address, server-address, tcp-connect
    {"DiagnoseNoAddress", "this computer has no IPv4 address besides the loopback"},
    {"DiagnoseAddressFound", "this computer's address: %1"},
    {"DiagnoseServerNotIPv4", "\"%1\" is not a dotted IPv4 address"},
    {"DiagnoseServerBadPort", "port \"%1\" is not a port number"},
    {"DiagnoseServerAddress", "the cloud print server: %1"},
    {"DiagnoseHintServerIPv4",
     "Enter the cloud print server as four numbers 0 to 255 separated by dots."},
    {"DiagnoseHintServerPort", "Enter the cloud print server's port, 1 to 65535."},
    {"DiagnoseTcpThroughProxy", "requests go through the proxy (see proxy)"},
    {"DiagnoseTcpFailed", "no connection to %1: %2"},
    {"DiagnoseTcpConnected", "connected to %1"},
    // tls-handshake, proxy
    {"DiagnoseLibcurlMissing", "libcurl could not start"},
    {"DiagnoseHintReinstall", "Reinstall the app."},
    {"DiagnoseTlsTrustedByBundle", "%1; trusted by %2"},
    {"DiagnoseTlsTrustedBySystem", "%1; trusted by the system's CA store"},
    {"DiagnoseLibcurlSays", "libcurl: %1"},
    {"DiagnoseTlsServerShows", "the server shows %1"},
    {"DiagnoseHintTlsUntrustedBundle",
     "The server's certificate is not trusted by %1: ask for a certificate from a trusted "
     "authority, or add the authority to the app's CA bundle."},
    {"DiagnoseHintTlsUntrustedSystem",
     "The server's certificate is not trusted by the system's CA store: ask for a certificate "
     "from a trusted authority, or add the authority to the app's CA bundle."},
    {"DiagnoseProxyTunnelOpen", "%1 as user \"%2\": tunnel to %3 open"},
    {"DiagnoseProxyForwards", "%1 as user \"%2\": the proxy forwards requests to %3 (HTTP %4)"},
    {"DiagnoseProxyError", "proxy %1: %2"},
    {"DiagnoseProxyAnswered", "%1 as user \"%2\": %3"},
    {"DiagnoseProxyCannotReach", "%1 as user \"%2\": the proxy answered %3: it cannot reach %4"},
    {"DiagnoseHintProxyCannotReach",
     "The proxy cannot reach the server: check the server address and port, or ask the proxy's "
     "administrator."},
    {"DiagnoseProxyPassedOn", "%1 as user \"%2\": the proxy passed the request on"},
    {"DiagnoseTransferSaw", "seen: %1"},
    // sign-in-cloud, sign-in-distributed, local-server
    {"DiagnoseNoPrintUID", "no print user ID is stored"},
    {"DiagnoseHintEnterPrintUID",
     "Enter the print user ID in the setup window, or velquin --configure --print-user-id."},
    {"DiagnoseCloudAnswered", "The cloud print server answered code %1, msg %2"},
    {"DiagnoseCloudAccepted", "the print user ID was accepted; distributed print server %1"},
    {"DiagnoseCloudAcceptedNoServer",
     "the print user ID was accepted; the answer names no distributed print server"},
    {"DiagnoseDistributedNotConfirmed", "%1 did not confirm the user"},
    {"DiagnoseDistributedConfirmed", "%1 confirmed the user"},
    {"DiagnoseHintDistributed",
     "The distributed print server is down or does not know the user: tell the print service's "
     "administrator."},
    {"DiagnoseNoLocalServer", "no local print server is used"},
    {"DiagnoseLocalServerStatus", "%1: login page status %2"},
    {"DiagnoseLocalServerAnswered", "%1: login page answered 200"},
    {"DiagnoseHintLocalServer",
     "Check the local server's address, port and HTTPS setting in the preferences."},
    // scheduler, queue, filter, ppd, last-job, supplies
    {"DiagnoseSchedulerNotLoaded", "the scheduler queries cannot be loaded: %1"},
    {"DiagnoseSchedulerSilent", "the scheduler at %1 does not answer"},
    {"DiagnoseSchedulerAnswers", "the scheduler answers at %1"},
    {"DiagnoseHintStartCups", "Start CUPS (systemctl start cups) or check CUPS_SERVER."},
    {"DiagnoseNoQueue", "no queue with device URI quorrel:/"},
    {"DiagnoseHintInstallPrinter",
     "Install the printer: File > Install Printer Driver..., or velquin --configure --install."},
    {"DiagnoseQueueIdle", "queue %1: idle"},
    {"DiagnoseQueueProcessing", "queue %1: processing"},
    {"DiagnoseQueueStopped", "queue %1: stopped"},
    {"DiagnoseQueueUnknown", "queue %1: state unknown"},
    {"DiagnoseQueueAccepting", "accepting jobs"},
    {"DiagnoseQueueRejecting", "rejecting jobs"},
    {"DiagnoseQueueDevice", "device URI %1"},
    {"DiagnoseReasons", "reasons %1"},
    {"DiagnoseNoReasons", "reasons none"},
    {"DiagnoseMessage", "message \"%1\""},
    {"DiagnoseHintEnableQueue",
     "Enable the queue and let it accept jobs: cupsenable %1; cupsaccept %1."},
    {"DiagnoseFilterMissing", "%1 is missing"},
    {"DiagnoseFilterFile", "%1, owner uid %2, mode %3"},
    {"DiagnoseHintInstallDriver", "Install the printer driver again (it installs the filter)."},
    {"DiagnoseHintFilterOwner",
     "The scheduler runs only filters owned by root that no one else may change: reinstall the "
     "driver."},
    {"DiagnoseNoPpd", "the scheduler has no PPD for %1"},
    {"DiagnosePpd", "PPD of %1: %2"},
    {"DiagnosePpdNoNickName", "PPD of %1: no NickName"},
    {"DiagnoseHintInstallDriverAgain", "Install the printer driver again."},
    {"DiagnoseNoJob", "no job has been sent to %1"},
    {"DiagnoseJobPending", "job %1: pending"},
    {"DiagnoseJobHeld", "job %1: held"},
    {"DiagnoseJobProcessing", "job %1: processing"},
    {"DiagnoseJobStopped", "job %1: stopped"},
    {"DiagnoseJobCanceled", "job %1: canceled"},
    {"DiagnoseJobAborted", "job %1: aborted"},
    {"DiagnoseJobCompleted", "job %1: completed"},
    {"DiagnoseJobUnknown", "job %1: state unknown"},
    {"DiagnoseHintLastJob",
     "The last job did not print: see its reasons and the scheduler's error log."},
    {"DiagnoseNoSupplies",
     "the scheduler holds no supply levels for %1 (the filter reports them while a job prints)"},
    {"DiagnoseSupplies", "supplies %1: %2 %"},
};

// What to do about each cause of a failed request, by the key of its text; the English is the
// classification's own hint.
struct CauseHintEntry {
    // Both directions use this row: causeHintSentence() goes from cause to key, englishText() from
    // key back to cause.
    checks::FailureCause cause;
    // The key only; the English is fetched with checks::causeHint(), so it is not repeated in
    // kReportTexts.
    const char* key;
};

// A cause without a row here still gets advice, the reinstall hint that causeHintSentence() falls
// back to, but no hint key of its own in reportTextKeys().
constexpr CauseHintEntry kCauseHints[] = {
    {checks::FailureCause::NoNetworkAddress, "DiagnoseHintNoNetworkAddress"},
    {checks::FailureCause::ServerUnreachable, "DiagnoseHintServerUnreachable"},
    {checks::FailureCause::ServerTimedOut, "DiagnoseHintServerTimedOut"},
    {checks::FailureCause::TlsUntrusted, "DiagnoseHintTlsUntrusted"},
    {checks::FailureCause::TlsWrongHost, "DiagnoseHintTlsWrongHost"},
    {checks::FailureCause::TlsExpired, "DiagnoseHintTlsExpired"},
    {checks::FailureCause::TlsHandshakeTimedOut, "DiagnoseHintTlsHandshakeTimedOut"},
    {checks::FailureCause::TlsFailed, "DiagnoseHintTlsFailed"},
    {checks::FailureCause::ProxyUnreachable, "DiagnoseHintProxyUnreachable"},
    {checks::FailureCause::ProxyCredentials, "DiagnoseHintProxyCredentials"},
    {checks::FailureCause::ProxyRefused, "DiagnoseHintProxyRefused"},
    {checks::FailureCause::ServerError, "DiagnoseHintServerError"},
    {checks::FailureCause::AnswerTooLarge, "DiagnoseHintAnswerTooLarge"},
    {checks::FailureCause::NotPrintService, "DiagnoseHintNotPrintService"},
    {checks::FailureCause::RefusedByService, "DiagnoseHintRefusedByService"},
};

// Every cause but None, in the classification's order.
std::vector<checks::FailureCause> failureCauses() {
    // Counts through the enum's numeric values, which therefore have to be contiguous, with None
    // first and RefusedByService last. A cause placed after RefusedByService would be absent from
    // reportTextKeys() and englishText() would return its bare key.
    std::vector<checks::FailureCause> causes;
    for (int cause = static_cast<int>(checks::FailureCause::None) + 1;
         cause <= static_cast<int>(checks::FailureCause::RefusedByService); ++cause) {
        causes.push_back(static_cast<checks::FailureCause>(cause));
    }
    return causes;
}

// Makes a sentence without looking up its text. The first fact fills "%1", the second "%2":
// say("DiagnoseTcpFailed", {target, error}) reads "no connection to <target>: <error>" in English.
ReportSentence say(std::string key, std::vector<std::string> facts = {}) {
    return ReportSentence{std::move(key), std::move(facts)};
}

// The cause's own sentence of the string table.
ReportSentence causeSentence(checks::FailureCause cause) {
    return say(checks::causeKey(cause));
}

// Picks the advice for a classified failure by linear search; a cause outside the table ends in
// the general reinstall hint, so a failing check still has something to advise.
ReportSentence causeHintSentence(checks::FailureCause cause) {
    for (const CauseHintEntry& entry : kCauseHints) {
        if (entry.cause == cause) {
            return say(entry.key);
        }
    }
    return say("DiagnoseHintReinstall");
}

// The three makers below start a result with one sentence; checks append more to `found`
// afterwards, and the order of appending is the order in the report. Name, time and the English
// texts are left for run() to fill.
CheckResult pass(ReportSentence found) {
    CheckResult result;
    result.outcome = CheckOutcome::Pass;
    result.found.push_back(std::move(found));
    return result;
}
// Takes the advice as a required argument, so a failure built here cannot be left without a hint.
CheckResult fail(ReportSentence found, ReportSentence advice) {
    CheckResult result;
    result.outcome = CheckOutcome::Fail;
    result.found.push_back(std::move(found));
    result.advice = std::move(advice);
    return result;
}
// Carries the reason as its sentence and no advice, so no hint line follows a skipped check.
CheckResult skip(ReportSentence found) {
    CheckResult result;
    result.outcome = CheckOutcome::Skip;
    result.found.push_back(std::move(found));
    return result;
}

// Signs, blanks and the empty string are refused, which std::stol alone would not do for " 80" or
// "+80".
bool isDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The order of the tests matters: only one to five digits reach std::stol, so it cannot throw.
// "123456" fails on its length, "70000" on its value, "443" passes.
bool isPort(const std::string& text) {
    return isDigits(text) && text.size() <= 5 && std::stol(text) <= 65535;
}

// ---- the scheduler ------------------------------------------------------------------------

using scheduler::Queue;

// Gives a whole sentence per state instead of a word to insert, so that a translation can phrase
// each one freely. A number the switch does not know becomes "state unknown".
const char* queueStateKey(int state) {
    switch (state) {
        case scheduler::kPrinterIdle:
            return "DiagnoseQueueIdle";
        case scheduler::kPrinterProcessing:
            return "DiagnoseQueueProcessing";
        case scheduler::kPrinterStopped:
            return "DiagnoseQueueStopped";
        default:
            return "DiagnoseQueueUnknown";
    }
}

// Works like queueStateKey() for jobs: the number from the scheduler chooses the sentence, and an
// unlisted number is reported as unknown instead of failing the check.
const char* jobStateKey(int state) {
    switch (state) {
        case scheduler::kJobPending:
            return "DiagnoseJobPending";
        case scheduler::kJobHeld:
            return "DiagnoseJobHeld";
        case scheduler::kJobProcessing:
            return "DiagnoseJobProcessing";
        case scheduler::kJobStopped:
            return "DiagnoseJobStopped";
        case scheduler::kJobCanceled:
            return "DiagnoseJobCanceled";
        case scheduler::kJobAborted:
            return "DiagnoseJobAborted";
        case scheduler::kJobCompleted:
            return "DiagnoseJobCompleted";
        default:
            return "DiagnoseJobUnknown";
    }
}

// The value of a main keyword of a PPD ("*NickName: \"...\""), without its quotes.
std::optional<std::string> ppdValue(const std::string& ppd, const std::string& keyword) {
    // Looks at each line on its own, so a value that continues on the next line is cut at the
    // line's end. Nothing is returned when the keyword does not occur.
    std::istringstream lines(ppd);
    std::string line;
    const std::string prefix = "*" + keyword + ":";
    std::optional<std::string> found;
    while (std::getline(lines, line)) {
        // The prefix holds the "*" and the colon, so "NickName" does not match a longer keyword
        // that starts the same way, nor an entry with an option name before its colon.
        if (line.rfind(prefix, 0) == 0) {
            std::string value = line.substr(prefix.size());
            const std::size_t first = value.find_first_not_of(" \t\"");
            const std::size_t last = value.find_last_not_of(" \t\r\"");
            // Trims blanks and quotes at both ends, and a carriage return at the end for files
            // with CRLF lines: ` "Model 7"\r` gives `Model 7`. With nothing but blanks and quotes
            // the value is empty, which differs from no value. A later line with the same keyword
            // replaces an earlier one.
            found = first == std::string::npos ? "" : value.substr(first, last - first + 1);
        }
    }
    return found;
}

// ---- the run ------------------------------------------------------------------------------

// What a check finds that a later check needs. Each fact is found by one check, which names it
// in its row of the table (`finds`).
enum class Fact : unsigned {
    // Marks an unused slot of CheckRow::needs. The other values are single bits, so several can be
    // held in one unsigned number.
    None = 0,
    AddressOfItsOwn = 1u << 0,    // network-address: this computer has an address to send from
    ServerAddress = 1u << 1,      // server-address: the server's address and port are well formed
    WayToServer = 1u << 2,        // tcp-connect: the server took a connection, or the requests
                                  // go through the proxy (whose check tells about the way)
    DistributedServer = 1u << 3,  // sign-in-cloud: the first stage named a distributed server
    Scheduler = 1u << 4,          // scheduler: a connection to the scheduler
    Queue = 1u << 5,              // queue: the app's queue (found even when it is stopped)
};

// Is constexpr because the rows and CheckTable::wellOrdered() are evaluated at compile time.
constexpr unsigned bit(Fact fact) {
    return static_cast<unsigned>(fact);
}

// A fact a check needs, and the string-table key of its skip when no earlier check found it.
struct Need {
    // The default None makes a slot that a row does not fill a need that walk() passes over.
    Fact fact = Fact::None;
    // Must be set whenever `fact` is: walk() builds a std::string from it.
    // CheckTable::wellOrdered() enforces this.
    const char* skipDetail = nullptr;
};

// Declared ahead so that CheckRow can hold pointers to its member functions; the class in turn
// uses CheckRow.
class Diagnosis;

// One check: its name in the report, its function, and what it takes from the checks before it.
struct CheckRow {
    // Goes into the report, the JSON and the schema, so renaming a check changes what readers of
    // the JSON see.
    const char* name;
    // A pointer to member, called on the running Diagnosis by walk(). It runs only when the row
    // applies and its needs are met, so the check may rely on them without testing again.
    CheckResult (Diagnosis::*check)();
    // Looked at before the needs: the key of the skip when the settings leave nothing to check,
    // else nullptr.
    const char* (Diagnosis::*notApplicable)() const;
    // Tested in order, and the first one missing gives the skip its reason. With neither a network
    // address nor a server address, sign-in-cloud reports the network address.
    Need needs[2];
    // The check calls found() for these when it succeeds in getting them. The bits serve the
    // assertion there and the compile-time test of the order, not the skipping itself.
    unsigned finds;  // the facts the check may find (Fact bits)
};

// Holds the state of one run. run() adds to report_ and found_ without clearing them, so a new run
// takes a new object.
class Diagnosis {
  public:
    // Reads the setup view's fields once, so the network checks and the sign-in work with the same
    // values throughout. The address source is kept by reference and must outlive this object.
    explicit Diagnosis(const checks::LocalAddressSource& localAddress)
        : localAddress_(localAddress), form_(storedSetupViewForm()) {}

    // Walks the table: each check in its order, skipped when it does not apply or a fact it
    // needs was not found.
    DiagnosisReport run();

  private:
    // The table takes the addresses of private checks, which needs access to them.
    friend struct CheckTable;

    // Decides whether a row runs. Applicability comes before the needs so that the more telling
    // reason wins: for a plain HTTP server that also refuses connections, tls-handshake says that
    // plain HTTP is used, not that the server is unreachable.
    CheckResult walk(const CheckRow& row) {
        if (row.notApplicable != nullptr) {
            if (const char* why = (this->*row.notApplicable)()) {
                return skip(say(why));
            }
        }
        // An unused slot holds Fact::None and is passed over. A missing bit means that the check
        // which should have set it failed or was itself skipped, so one early failure turns the
        // rows depending on it into skips with a reason.
        for (const Need& need : row.needs) {
            if (need.fact != Fact::None && (found_ & bit(need.fact)) == 0) {
                return skip(say(need.skipDetail));
            }
        }
        // Set only while the check runs, so that found() can compare the fact with the row's
        // declaration.
        current_ = &row;
        CheckResult result = (this->*row.check)();
        current_ = nullptr;
        return result;
    }

    // Records a fact for later rows. The assertion catches a check that finds something its row
    // does not list, which would escape wellOrdered(); with NDEBUG defined only the bit is set.
    void found(Fact fact) {
        assert(current_ != nullptr && (current_->finds & bit(fact)) != 0 &&
               "a check finds only the facts of its row");
        found_ |= bit(fact);
    }

    // Returns nullptr when the check does apply, and the key of the reason for skipping otherwise;
    // withoutProxy() follows the same convention.
    const char* overPlainHttp() const { return form_.useHttps ? nullptr : "DiagnoseSkipPlainHttp"; }
    const char* withoutProxy() const { return form_.useProxy ? nullptr : "DiagnoseSkipNoProxy"; }

    // The user's file, then where each setting comes from and which administrator's files were
    // skipped.
    CheckResult settings() {
        // Read once and handed on, so the values judged in userSettings() and the list of skipped
        // files come from the same reading.
        const SettingLayers layers = readSettingLayers();
        CheckResult result = userSettings(layers);
        if (!layers.skipped.empty()) {
            for (const SkippedLayerFile& skipped : layers.skipped) {
                result.found.push_back(
                    say("DiagnoseSettingsSkippedFile", {skipped.path, skipped.reason}));
            }
            // A skipped file turns a pass into a failure, but an earlier failure keeps its own
            // advice: a user without a settings file is told to set up first, and the skipped
            // files only add sentences.
            if (result.outcome == CheckOutcome::Pass) {
                result.outcome = CheckOutcome::Fail;
                result.advice = say("DiagnoseHintSkippedFile");
            }
        }
        return result;
    }

    // Goes from the outside in: whether the file exists, whether the store can read it, whether it
    // holds a dictionary, and then the values. The first three stop at once, since nothing after
    // them could be judged.
    CheckResult userSettings(const SettingLayers& layers) {
        const std::string path = PreferenceStore::getReadPreferencePath();
        struct stat info = {};
        // lstat() does not follow a symbolic link, so a dangling link counts as present and is
        // left to the tests below instead of being reported as no file.
        if (::lstat(path.c_str(), &info) != 0) {
            return fail(say("DiagnoseSettingsNoFile", {path}), say("DiagnoseHintSetUpFirst"));
        }
        // Too large, nested too deeply, empty, damaged: the reason the store itself gives.
        if (const auto problem = PreferenceStore::userFileProblem()) {
            return fail(say("DiagnoseSettingsUnreadable", {path, *problem}),
                        say("DiagnoseHintSaveAgain"));
        }
        // Only tells whether the file is a dictionary and how many keys it has. The values read
        // here are not used; those judged below come from lookupSetting(), which takes the other
        // layers into account.
        const auto read = plist::readTextEntries(
            path, {"ServerName", "ServerPort", "UID", "UseHttps", "UseProxy", "ProxyPort"});
        if (!read) {
            return fail(say("DiagnoseSettingsNotADictionary", {path}),
                        say("DiagnoseHintSaveAgain"));
        }
        // The values in use: a locked value over the user's, a site default where the user's
        // file lacks the key; the app's defaults count as absent, as before.
        std::map<std::string, std::string> values;
        for (const char* key :
             {"ServerName", "ServerPort", "UID", "UseHttps", "UseProxy", "ProxyPort"}) {
            const SettingLookup lookup = PreferenceStore::lookupSetting(key, layers);
            // Leaving out a setting that comes from the app's defaults is what makes it "missing"
            // below, although the app would have a value for it.
            if (lookup.source != SettingSource::AppDefaults) {
                values[key] = lookup.value;
            }
        }
        // Collected instead of returned one by one, so that one run names all the faulty keys.
        std::vector<ReportSentence> problems;
        // An empty value is as useless as none for these three, so both are reported as missing.
        for (const char* key : {"ServerName", "ServerPort", "UID"}) {
            const auto found = values.find(key);
            if (found == values.end() || found->second.empty()) {
                problems.push_back(say("DiagnoseSettingsMissing", {path, key}));
            }
        }
        // An absent flag is accepted here, because only a present one can have a wrong text.
        // "true" or an empty text is reported.
        for (const char* key : {"UseHttps", "UseProxy"}) {
            const auto found = values.find(key);
            if (found != values.end() && found->second != "0" && found->second != "1") {
                problems.push_back(say("DiagnoseSettingsNotAFlag", {path, key}));
            }
        }
        // Empty values are passed over: an empty ServerPort has been reported as missing above and
        // must not appear twice, and an empty ProxyPort is no problem in this check.
        for (const char* key : {"ServerPort", "ProxyPort"}) {
            const auto found = values.find(key);
            if (found != values.end() && !found->second.empty() && !isPort(found->second)) {
                problems.push_back(say("DiagnoseSettingsNotAPort", {path, key}));
            }
        }
        if (!problems.empty()) {
            // fail() takes one sentence, so it gets a copy of the first problem, and the full list
            // then replaces it. The copy is made before `problems` is moved from.
            CheckResult result = fail(problems.front(), say("DiagnoseHintSaveAgain"));
            result.found = std::move(problems);
            return result;
        }
        // The count is of the user's own dictionary, not of the settings in use, which may come
        // from other layers as well.
        return pass(say("DiagnoseSettingsRead", {path, std::to_string(read->dictionarySize)}));
    }

    // The address source reports a failure as the text "error", not as an empty value, so that
    // word is what has to be compared. Only a real address sets the fact without which
    // sign-in-cloud is skipped.
    CheckResult networkAddress() {
        const std::string address = checks::ipAddressOrError(localAddress_);
        if (address == "error") {
            return fail(say("DiagnoseNoAddress"),
                        causeHintSentence(checks::FailureCause::NoNetworkAddress));
        }
        found(Fact::AddressOfItsOwn);
        return pass(say("DiagnoseAddressFound", {address}));
    }

    // Tests the form of the address and port without any network traffic. The address comes first
    // and the first fault ends the check, so a wrong port shows up only once the address is right.
    CheckResult serverAddress() {
        if (!checks::isWellFormedServerAddress(form_.serverName)) {
            return fail(say("DiagnoseServerNotIPv4", {form_.serverName}),
                        say("DiagnoseHintServerIPv4"));
        }
        if (!isPort(form_.serverPort)) {
            return fail(say("DiagnoseServerBadPort", {form_.serverPort}),
                        say("DiagnoseHintServerPort"));
        }
        // Set only after both tests, because the rows needing it join name and port into a target
        // or a URL.
        found(Fact::ServerAddress);
        return pass(
            say("DiagnoseServerAddress", {std::string(form_.useHttps ? "https" : "http") + "://" +
                                          form_.serverName + ":" + form_.serverPort}));
    }

    // Finds the way to the server even when it reports a skip: with a proxy no direct connection
    // is tried, but the fact is set so that tls-handshake can still run through the proxy. Without
    // that line each HTTPS setup behind a proxy would be told the server is unreachable.
    CheckResult tcpConnectCheck() {
        if (form_.useProxy) {
            found(Fact::WayToServer);
            return skip(say("DiagnoseTcpThroughProxy"));
        }
        const std::string target = form_.serverName + ":" + form_.serverPort;
        // The result is an error text, so a value means failure and an empty optional means that
        // the connection was made.
        if (const auto error = net::tcpConnect(form_.serverName, form_.serverPort, 3000)) {
            return fail(say("DiagnoseTcpFailed", {target, *error}),
                        causeHintSentence(checks::FailureCause::ServerUnreachable));
        }
        found(Fact::WayToServer);
        return pass(say("DiagnoseTcpConnected", {target}));
    }

    // Makes a verified handshake and passes only if that succeeds. A failure is classified from
    // the transfer and reported with libcurl's own words beside the app's sentence.
    CheckResult tlsHandshake() {
        const printservice::ProxySettings proxy = checks::proxyOf(form_);
        const HttpClient::TrustStore trust = HttpClient::trustedAuthorities();
        // True only when the shipped store is in use and its path is known, which is what allows
        // `*trust.path` to be read below. Otherwise the texts speak of the system's CA store.
        const bool bundle = trust.shipped && trust.path;
        const std::string url = "https://" + form_.serverName + ":" + form_.serverPort + "/";
        HttpClient client;
        // Repeats the same request with only the verification changed, so both looks take the same
        // way, including the proxy and its credentials.
        const auto probe = [&](bool verifyPeer) {
            return client.Probe(HttpClient::ProbeKind::Handshake, url, proxy.isUseProxy,
                                proxy.proxyIPAndPort, proxy.userNameAndPasswd, verifyPeer);
        };
        const HttpClient::ProbeResult handshake = probe(true);
        // Not started means that there is no transfer to classify, so this has to come before the
        // result is looked at.
        if (!handshake.started) {
            return fail(say("DiagnoseLibcurlMissing"), say("DiagnoseHintReinstall"));
        }
        // Zero is libcurl's code for success (CURLE_OK).
        if (handshake.result == 0) {
            return pass(
                bundle ? say("DiagnoseTlsTrustedByBundle", {handshake.certificate, *trust.path})
                       : say("DiagnoseTlsTrustedBySystem", {handshake.certificate}));
        }
        // Advice for an untrusted certificate has to name the store that refused it, so that cause
        // gets its own two hints; the other causes use the common table.
        const checks::Classification cause = checks::classifyTransfer(handshake.transfer);
        CheckResult result =
            fail(causeSentence(cause.cause),
                 cause.cause != checks::FailureCause::TlsUntrusted ? causeHintSentence(cause.cause)
                 : bundle ? say("DiagnoseHintTlsUntrustedBundle", {*trust.path})
                          : say("DiagnoseHintTlsUntrustedSystem"));
        result.found.push_back(say("DiagnoseLibcurlSays", {handshake.error}));
        // Only a certificate that was shown and refused is worth a second, unverified look, to
        // name it in the report; a server that never finished the handshake would only make
        // the user wait for it twice.
        const bool certificateRefused = cause.cause == checks::FailureCause::TlsUntrusted ||
                                        cause.cause == checks::FailureCause::TlsWrongHost ||
                                        cause.cause == checks::FailureCause::TlsExpired;
        if (certificateRefused) {
            // The result of this unverified look is used only to name the certificate. The check
            // has failed already and stays failed, whatever comes back here.
            const HttpClient::ProbeResult look = probe(false);
            if (look.started && look.result == 0) {
                result.found.push_back(say("DiagnoseTlsServerShows", {look.certificate}));
            }
        }
        return result;
    }

    // Judges the proxy alone: it fails when the proxy cannot be reached, turns the user away or
    // cannot reach the server, and passes when the trouble lies beyond the proxy.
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
            return fail(say("DiagnoseLibcurlMissing"), say("DiagnoseHintReinstall"));
        }
        const HttpClient::TransferInfo& transfer = probe.transfer;
        const checks::Classification cause = checks::classifyTransfer(transfer);
        const std::string target = form_.serverName + ":" + form_.serverPort;
        // Puts the proxy and its user first as "%1" and "%2", so the facts in `more` begin at
        // "%3". With {"502", target}, DiagnoseProxyCannotReach gets the status as "%3" and the
        // server as "%4". The password is not among the facts.
        const auto as = [&](const char* key, std::vector<std::string> more = {}) {
            std::vector<std::string> facts = {proxy.proxyIPAndPort, form_.userName};
            facts.insert(facts.end(), more.begin(), more.end());
            return say(key, std::move(facts));
        };
        // Separates the causes that settle the matter from the rest. What reaches `default` needs
        // the status code to tell whether the proxy or something behind it answered.
        switch (cause.cause) {
            case checks::FailureCause::None:
            case checks::FailureCause::NotPrintService:  // "/" is no page of the service's
                return pass(form_.useHttps ? as("DiagnoseProxyTunnelOpen", {target})
                                           : as("DiagnoseProxyForwards",
                                                {target, std::to_string(transfer.httpStatus)}));
            // No answer came from the proxy, so the sentence added is the probe's error text.
            case checks::FailureCause::ProxyUnreachable: {
                CheckResult result =
                    fail(causeSentence(cause.cause), causeHintSentence(cause.cause));
                result.found.push_back(
                    say("DiagnoseProxyError", {proxy.proxyIPAndPort, probe.error}));
                return result;
            }
            // Here the proxy did answer, so the detail of its answer is shown along with the user
            // name it was given.
            case checks::FailureCause::ProxyCredentials:
            case checks::FailureCause::ProxyRefused: {
                CheckResult result =
                    fail(causeSentence(cause.cause), causeHintSentence(cause.cause));
                result.found.push_back(as("DiagnoseProxyAnswered", {cause.detail}));
                return result;
            }
            default:
                break;
        }
        // The proxy's own refusals are above; a 502 to 504 is the proxy telling that it
        // cannot reach the server.
        const long status = transfer.connectCode != 0 ? transfer.connectCode : transfer.httpStatus;
        // The answer to CONNECT comes first when there is one, as that is the proxy's own. A
        // connectCode of 503 fails here; a connectCode of 200 does not, even if the transfer
        // failed later; without a tunnel the code is 0 and the HTTP status decides.
        if (status >= 502 && status <= 504) {
            return fail(as("DiagnoseProxyCannotReach", {std::to_string(status), target}),
                        say("DiagnoseHintProxyCannotReach"));
        }
        // Anything else came from beyond the proxy: the sign-in check tells what.
        CheckResult result = pass(as("DiagnoseProxyPassedOn"));
        // Shown although the check passes, so that the report does not hide what was seen on the
        // way.
        result.found.push_back(causeSentence(cause.cause));
        result.found.push_back(say("DiagnoseTransferSaw", {cause.detail}));
        return result;
    }

    // Sends the first stage of the sign-in with the stored fields, and separates a server that
    // gave no usable answer from a service that answered and refused.
    CheckResult signInCloud() {
        // Tested before any request is made: without an ID the outcome is known, and the hint can
        // say exactly what is absent.
        if (form_.printUID.empty()) {
            return fail(say("DiagnoseNoPrintUID"), say("DiagnoseHintEnterPrintUID"));
        }
        const checks::FirstStageResult first = checks::signInAtCloudServer(form_);
        switch (first.stage) {
            // There is no answer from the service to quote, so the detail of the classified
            // transfer is shown instead.
            case checks::FirstStage::Unreachable: {
                CheckResult result =
                    fail(causeSentence(first.cause.cause), causeHintSentence(first.cause.cause));
                result.found.push_back(say("DiagnoseTransferSaw", {first.cause.detail}));
                return result;
            }
            // The service's own code and message are added as facts after the cause's sentence.
            // They pass through logExcerpt() first, with 40 for the code and 80 for the message,
            // because they are text from the server.
            case checks::FirstStage::Refused: {
                const std::string code = logExcerpt(jsonDescription(first.answer.code), 40);
                const std::string msg = logExcerpt(jsonDescription(first.answer.msg), 80);
                CheckResult result =
                    fail(causeSentence(first.cause.cause), causeHintSentence(first.cause.cause));
                result.found.push_back(say("DiagnoseCloudAnswered", {code, msg}));
                return result;
            }
            case checks::FirstStage::Accepted:
                break;
        }
        // Kept for signInDistributed(), which runs as the next row.
        distributedIP_ = first.answer.distributedIP;
        distributedPort_ = first.answer.distributedPort;
        // Both halves are needed to address the server. With only one or none the sign-in still
        // passes, because the user was accepted; the fact stays unset and sign-in-distributed is
        // skipped.
        if (distributedIP_ && distributedPort_) {
            found(Fact::DistributedServer);
            return pass(say("DiagnoseCloudAccepted", {*distributedIP_ + ":" + *distributedPort_}));
        }
        return pass(say("DiagnoseCloudAcceptedNoServer"));
    }

    // Reads both optionals without testing them. That rests on Fact::DistributedServer, which
    // signInCloud() sets only when both hold a value, and on the need in this check's row.
    CheckResult signInDistributed() {
        const std::string server = *distributedIP_ + ":" + *distributedPort_;
        if (!checks::confirmAtDistributedServer(*distributedIP_, *distributedPort_, form_)) {
            return fail(say("DiagnoseDistributedNotConfirmed", {server}),
                        say("DiagnoseHintDistributed"));
        }
        return pass(say("DiagnoseDistributedConfirmed", {server}));
    }

    // Takes its values from PreferenceStore and not from form_, and needs nothing from the checks
    // above, so it runs even when the cloud server cannot be reached.
    CheckResult localServer() {
        if (!PreferenceStore::isCheckedFlag(PreferenceStore::getUseLocalServer())) {
            return skip(say("DiagnoseNoLocalServer"));
        }
        const printservice::LocalServerProbe probe = printservice::probeLocalServer(
            PreferenceStore::isCheckedFlag(PreferenceStore::getUseHttpsForLocalServer()),
            PreferenceStore::getLocalServerIPAddress1(),
            PreferenceStore::getLocalServerIPAddress2(),
            PreferenceStore::getLocalServerIPAddress3(),
            PreferenceStore::getLocalServerIPAddress4(), PreferenceStore::getLocalServerPort());
        // Names the probed server in the report, in both the failing and the passing sentence.
        const std::string where = PreferenceStore::getLocalServerIPAddress() + ":" +
                                  PreferenceStore::getLocalServerPort();
        // The status code is shown as it is, so that the reader can tell an error page from other
        // failures.
        if (!probe.succeeded) {
            return fail(say("DiagnoseLocalServerStatus", {where, std::to_string(probe.statusCode)}),
                        say("DiagnoseHintLocalServer"));
        }
        return pass(say("DiagnoseLocalServerAnswered", {where}));
    }

    // Opens the scheduler and connects to it in two steps with different advice: failing to load
    // the queries points at the installation, a silent scheduler at CUPS itself.
    CheckResult scheduler() {
        std::string error;
        scheduler_ = scheduler::openScheduler(&error);
        if (!scheduler_) {
            return fail(say("DiagnoseSchedulerNotLoaded", {error}), say("DiagnoseHintReinstall"));
        }
        // A server name that starts with "/" is the path of a local socket and has no port:
        // "/run/cups/cups.sock" is shown as it is, while "printhost" with port 631 becomes
        // "printhost:631".
        const std::string server = scheduler_->server();
        const std::string where =
            server + (server[0] == '/' ? "" : ":" + std::to_string(scheduler_->port()));
        // The text in `where` has to be made before this, because a failed connection drops the
        // object it is read from.
        if (!scheduler_->connect(3000)) {
            // Leaves scheduler_ set only when it is connected. The checks that use it depend on
            // Fact::Scheduler, on Fact::Queue or on queue_, none of which can be there after this.
            scheduler_.reset();
            return fail(say("DiagnoseSchedulerSilent", {where}), say("DiagnoseHintStartCups"));
        }
        found(Fact::Scheduler);
        return pass(say("DiagnoseSchedulerAnswers", {where}));
    }

    // The reasons and the message of a queue or a job, after its state.
    static void addReasons(CheckResult& result, const std::string& reasons,
                           const std::string& message) {
        // An empty list of reasons is stated as "none", so that the reader knows it was looked at;
        // an empty message is simply left out.
        result.found.push_back(reasons.empty() ? say("DiagnoseNoReasons")
                                               : say("DiagnoseReasons", {reasons}));
        if (!message.empty()) {
            result.found.push_back(say("DiagnoseMessage", {message}));
        }
    }

    // Picks the queue that the remaining checks look at and judges whether it can print now.
    CheckResult queueCheck() {
        std::vector<Queue> ours;
        for (const Queue& queue : scheduler_->queues()) {
            // rfind() with position 0 tests only the start of the URI, so a queue is taken for the
            // app's by its scheme, whatever its name is.
            if (queue.deviceURI.rfind("quorrel:", 0) == 0) {
                ours.push_back(queue);
            }
        }
        if (ours.empty()) {
            return fail(say("DiagnoseNoQueue"), say("DiagnoseHintInstallPrinter"));
        }
        // The queue named after the stored printer name, else the first one.
        queue_ = ours.front();
        // Set before the state is judged: a stopped queue fails this check, but its PPD, last job
        // and supplies are worth a look for that very reason.
        found(Fact::Queue);
        // Compares the stored text with the queue's info, not with its name. The loop does not
        // stop at a match, so among several equal ones the last wins; with no match, or an empty
        // stored text, the first queue stays.
        for (const Queue& queue : ours) {
            if (!form_.printerDescription.empty() && queue.info == form_.printerDescription) {
                queue_ = queue;
            }
        }
        // A queue that rejects jobs fails even when the scheduler calls it idle. The report then
        // reads "queue office: idle; rejecting jobs", with a hint covering both commands.
        const bool stopped = queue_->state == scheduler::kPrinterStopped || !queue_->accepting;
        CheckResult result = stopped ? fail(say(queueStateKey(queue_->state), {queue_->name}),
                                            say("DiagnoseHintEnableQueue", {queue_->name}))
                                     : pass(say(queueStateKey(queue_->state), {queue_->name}));
        result.found.push_back(
            say(queue_->accepting ? "DiagnoseQueueAccepting" : "DiagnoseQueueRejecting"));
        result.found.push_back(say("DiagnoseQueueDevice", {queue_->deviceURI}));
        addReasons(result, queue_->stateReasons, queue_->stateMessage);
        return result;
    }

    // Has no needs, so that a missing filter is reported even without a scheduler or a queue. It
    // also fetches the PPD that ppdCheck() reads, so the row "filter" has to stay above "ppd"; no
    // Fact stands for this, and wellOrdered() does not notice a change.
    CheckResult filterCheck() {
        // queue_ is set only after a successful connection, so testing it also covers scheduler_.
        if (queue_) {
            ppd_ = scheduler_->ppd(queue_->name);
        }
        // The name used when there is no PPD or it has no cupsFilter2 line.
        std::string filter = "strandle";
        if (ppd_) {
            if (const auto line = ppdValue(*ppd_, "cupsFilter2")) {
                // The program is the last word of the line: from "application/pdf 0 strandle" the
                // text after the last space, "strandle", is taken. A value without a space is
                // taken whole.
                const std::size_t space = line->find_last_of(' ');
                filter = space == std::string::npos ? *line : line->substr(space + 1);
            }
        }
        // Moves the folder of the scheduler's programs. It is read from this process's
        // environment, and an empty value counts as unset.
        const char* serverBin = std::getenv("CUPS_SERVERBIN");
        const std::string path =
            std::string(serverBin != nullptr && *serverBin != '\0' ? serverBin : "/usr/lib/cups") +
            "/filter/" + filter;
        struct stat info = {};
        // stat() follows a symbolic link, so the owner and mode judged below are those of the file
        // it leads to.
        if (::stat(path.c_str(), &info) != 0) {
            return fail(say("DiagnoseFilterMissing", {path}), say("DiagnoseHintInstallDriver"));
        }
        char mode[8];
        // Masking with 07777 drops the file type and leaves at most four octal digits, which fit
        // the buffer with their terminator: a usual program shows as "0755".
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        const ReportSentence detail =
            say("DiagnoseFilterFile", {path, std::to_string(info.st_uid), mode});
        // Fails for an owner other than root, write permission for others, write permission for a
        // group other than group 0, or anything but a regular file. Mode 0775 passes with group 0
        // and fails with group 7; mode 0757 fails with either.
        if (info.st_uid != 0 || (info.st_mode & S_IWOTH) != 0 ||
            ((info.st_mode & S_IWGRP) != 0 && info.st_gid != 0) || !S_ISREG(info.st_mode)) {
            return fail(detail, say("DiagnoseHintFilterOwner"));
        }
        return pass(detail);
    }

    // Reads what filterCheck() fetched and asks the scheduler nothing itself. An empty ppd_ here
    // means that the scheduler gave none for the queue, since this row runs only with a queue.
    CheckResult ppdCheck() {
        if (!ppd_) {
            return fail(say("DiagnoseNoPpd", {queue_->name}),
                        say("DiagnoseHintInstallDriverAgain"));
        }
        // A PPD without a NickName still passes: the scheduler has a PPD, and the name is only
        // there for the reader.
        const auto nickName = ppdValue(*ppd_, "NickName");
        return pass(nickName ? say("DiagnosePpd", {queue_->name, *nickName})
                             : say("DiagnosePpdNoNickName", {queue_->name}));
    }

    // Looks at the newest job of the chosen queue only; older failures are not searched for.
    CheckResult lastJob() {
        const scheduler::Job job = scheduler_->newestJob(queue_->name);
        // An id of 0 stands for no job. An unused queue is no fault, so this is a skip.
        if (job.id == 0) {
            return skip(say("DiagnoseNoJob", {queue_->name}));
        }
        const ReportSentence state = say(jobStateKey(job.state), {std::to_string(job.id)});
        // Only an aborted or stopped job counts as a failure. Pending, held, processing and
        // canceled jobs pass with their state in the sentence.
        CheckResult result =
            job.state == scheduler::kJobAborted || job.state == scheduler::kJobStopped
                ? fail(state, say("DiagnoseHintLastJob"))
                : pass(state);
        addReasons(result, job.reasons, job.message);
        return result;
    }

    // Reports the levels without judging them, so an almost empty cartridge still passes. The
    // names and levels come from the queue as queueCheck() stored it, not from a new query.
    CheckResult supplies() {
        if (queue_->markerNames.empty()) {
            return skip(say("DiagnoseNoSupplies", {queue_->name}));
        }
        return pass(say("DiagnoseSupplies", {queue_->markerNames, queue_->markerLevels}));
    }

    // Not owned; see the constructor.
    const checks::LocalAddressSource& localAddress_;
    // A const copy of the fields taken at construction, so no check can change what a later one
    // sees.
    const SetupViewForm form_;
    // Grows by one result per row; run() returns a copy.
    DiagnosisReport report_;
    unsigned found_ = 0;                 // the facts found so far (Fact bits)
    const CheckRow* current_ = nullptr;  // the row whose check runs
    // Set by signInCloud() from the accepted answer. Either may be empty; Fact::DistributedServer
    // says that both are there.
    std::optional<std::string> distributedIP_, distributedPort_;
    // Empty before the scheduler check and after a failed connection.
    std::unique_ptr<scheduler::Scheduler> scheduler_;
    // The scheduler's answer as queueCheck() got it. The later checks use this copy, so they all
    // speak of the same queue.
    std::optional<Queue> queue_;
    // Filled by filterCheck() and read by ppdCheck(); empty without a queue or when the scheduler
    // has no PPD for it.
    std::optional<std::string> ppd_;
};

// The checks in the order they run. A check may need only what a check above it finds.
struct CheckTable {
    using D = Diagnosis;
    // Shared by the rows that give the same reason for skipping, so that their wording cannot
    // drift apart.
    static constexpr const char* kNoServerAddress = "DiagnoseSkipNoServerAddress";
    static constexpr const char* kNoQueue = "DiagnoseSkipNoQueue";

    // The order here is the order of running, of the report and of the names in the JSON schema. A
    // new row goes below those that find what it needs; its facts go into `finds`, and a need
    // takes a skip key that kReportTexts holds.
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
         {{Fact::WayToServer, "DiagnoseSkipUnreachable"}},
         0},
        {"proxy",
         &D::proxyCheck,
         &D::withoutProxy,
         {{Fact::ServerAddress, "DiagnoseSkipNoAddressForProxy"}},
         0},
        {"sign-in-cloud",
         &D::signInCloud,
         nullptr,
         {{Fact::AddressOfItsOwn, "DiagnoseSkipNoNetworkAddress"},
          {Fact::ServerAddress, kNoServerAddress}},
         bit(Fact::DistributedServer)},
        {"sign-in-distributed",
         &D::signInDistributed,
         nullptr,
         {{Fact::DistributedServer, "DiagnoseSkipNoDistributed"}},
         0},
        {"local-server", &D::localServer, nullptr, {}, 0},
        {"scheduler", &D::scheduler, nullptr, {}, bit(Fact::Scheduler)},
        {"queue",
         &D::queueCheck,
         nullptr,
         {{Fact::Scheduler, "DiagnoseSkipNoScheduler"}},
         bit(Fact::Queue)},
        {"filter", &D::filterCheck, nullptr, {}, 0},
        {"ppd", &D::ppdCheck, nullptr, {{Fact::Queue, kNoQueue}}, 0},
        {"last-job", &D::lastJob, nullptr, {{Fact::Queue, kNoQueue}}, 0},
        {"supplies", &D::supplies, nullptr, {{Fact::Queue, kNoQueue}}, 0},
    };

    // Every need is found by a check above it, and no two checks share a name or find the same
    // fact.
    static constexpr bool wellOrdered() {
        // Follows the rows as run() does, assuming that each check finds all it may. At
        // "tcp-connect" the bits above are 1 | 2 = 3, which contain the needed ServerAddress (2);
        // its own bit 4 then makes 7, which is what lets "tls-handshake" need it.
        unsigned foundAbove = 0;
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            for (const Need& need : rows[i].needs) {
                // A need without a skip key is refused too, because walk() would build a string
                // from a null pointer.
                if (need.fact != Fact::None &&
                    ((foundAbove & bit(need.fact)) == 0 || need.skipDetail == nullptr)) {
                    return false;
                }
            }
            // Tested before the row's own bits are added, otherwise each row that finds something
            // would collide with itself.
            if ((foundAbove & rows[i].finds) != 0) {
                return false;
            }
            foundAbove |= rows[i].finds;
            for (std::size_t j = 0; j < i; ++j) {
                // The string_view makes this a comparison of the characters; two plain pointers
                // would only be compared as addresses.
                if (std::string_view(rows[i].name) == rows[j].name) {
                    return false;
                }
            }
        }
        return true;
    }
};
// Also stops the build for a duplicate name, a fact found twice or a need without a skip key,
// although the message speaks only of the order.
static_assert(CheckTable::wellOrdered(), "a check needs a fact that no check above it finds");

// Runs the rows one after the other and completes each result with what a check does not know or
// set: its time, its name and the English texts.
DiagnosisReport Diagnosis::run() {
    for (const CheckRow& row : CheckTable::rows) {
        // The steady clock does not jump when the system time is set, so the duration cannot be
        // negative. Skipped rows are timed as well and usually show 0 ms.
        const auto start = Clock::now();
        CheckResult result = walk(row);
        result.milliseconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        result.name = row.name;
        // The JSON's English, from the same sentences.
        std::string detail;
        // Joins the sentences with "; ": "queue office: idle" and "accepting jobs" become "queue
        // office: idle; accepting jobs". The separator is put in only once there is text before
        // it.
        for (const ReportSentence& sentence : result.found) {
            detail += (detail.empty() ? "" : englishText("DiagnoseSeparator")) +
                      sentenceText(sentence, englishText);
        }
        result.detail = std::move(detail);
        // An empty text means no advice, which reportText() takes as a sign to print no hint line.
        result.hint = result.advice ? sentenceText(*result.advice, englishText) : std::string();
        report_.checks.push_back(std::move(result));
    }
    return report_;
}

}  // namespace

// Skipped checks do not count, so a report of passes and skips has no failure.
bool DiagnosisReport::anyFailed() const {
    for (const CheckResult& check : checks) {
        if (check.outcome == CheckOutcome::Fail) {
            return true;
        }
    }
    return false;
}

// Built on the first call from the table and kept until the program ends, so the reference stays
// valid. The order is that of the rows, which the schema depends on.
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
    // The first file with a PRETTY_NAME line wins. A file that cannot be opened gives no lines, so
    // the loop goes on to the next path in the same way as for a file without the line.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path);
        std::string line;
        // Bounds the reading, so an unexpectedly long file does not hold up the report.
        for (int lines = 0; lines < 200 && std::getline(in, line); ++lines) {
            if (line.rfind("PRETTY_NAME=", 0) != 0) {
                continue;
            }
            // 12 is the length of "PRETTY_NAME="; at most 200 characters after it are kept.
            std::string value = line.substr(12, 200);
            // Quotes are taken off only as a matching pair, single or double. The size test keeps
            // a lone quote from being taken for both ends.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return "unknown";
}

// The buffer starts zeroed and gethostname() is told of one byte less, so the name ends with a
// null even if the system cuts it.
std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return "unknown";
    }
    return name;
}

// Writes the time in UTC with a closing "Z", in the form that the "time" pattern of
// reportJsonSchema() requires. The text has 20 characters, which the buffer holds with room to
// spare.
std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Fixed words for programs, not translated. shownSource() compares with them and the schema lists
// them, so a change here has to be made in all three.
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

// Makes one line per row of settings::kSettings, in that order; the schema expects just this
// number and sequence.
std::vector<SettingLine> settingLines() {
    const SettingLayers layers = readSettingLayers();
    std::vector<SettingLine> lines;
    for (const settings::Setting& setting : settings::kSettings) {
        const SettingLookup lookup = PreferenceStore::lookupSetting(setting.key, layers);
        SettingLine line;
        line.key = setting.key;
        line.secret = setting.secret;
        line.set = !lookup.value.empty();
        // A secret's value is dropped here, before it enters the report, so neither the text nor
        // the JSON can show it. What remains is `set`, which tells an empty secret from a stored
        // one.
        line.value = setting.secret ? std::string() : lookup.value;
        line.source = sourceName(lookup.source);
        line.file = lookup.file;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

// Called after the checks, so the time in the report is when they ended, not when they began.
static ReportFacts reportFacts() {
    return ReportFacts{VELQUIN_VERSION, hostName(), osRelease(), utcNow()};
}

// The Diagnosis lives only for this statement, and its connection to the scheduler goes with it.
// `localAddress` is used during the call and not kept afterwards.
DiagnosisReport runDiagnosis(const checks::LocalAddressSource& localAddress) {
    DiagnosisReport report = Diagnosis(localAddress).run();
    report.facts = reportFacts();
    report.settings = settingLines();
    return report;
}

// The words of the JSON's "outcome", which the schema lists. The text report takes its words from
// the string table through outcomeKey() instead.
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

// Serves as the lookup for the English texts, wherever a TextLookup is expected. It searches the
// report's own table, then the causes, then their hints, and returns an unknown key unchanged, so
// a missing text shows up as its key instead of as a gap.
std::string englishText(const std::string& key) {
    for (const ReportTextEntry& entry : kReportTexts) {
        if (key == entry.key) {
            return entry.english;
        }
    }
    for (const checks::FailureCause cause : failureCauses()) {
        if (key == checks::causeKey(cause)) {
            return checks::causeText(cause);
        }
    }
    for (const CauseHintEntry& entry : kCauseHints) {
        if (key == entry.key) {
            return checks::causeHint(entry.cause);
        }
    }
    return key;
}

// Lists the keys from the same three sources, in the order in which englishText() searches them.
// Rows added to either table are included without a change here.
const std::vector<std::string>& reportTextKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> list;
        for (const ReportTextEntry& entry : kReportTexts) {
            list.emplace_back(entry.key);
        }
        for (const checks::FailureCause cause : failureCauses()) {
            list.emplace_back(checks::causeKey(cause));
        }
        for (const CauseHintEntry& entry : kCauseHints) {
            list.emplace_back(entry.key);
        }
        return list;
    }();
    return keys;
}

// Copies the text in one pass and does not look at inserted facts again, so a fact that itself
// contains "%1" appears as written. "queue %1: idle" with the fact "office" gives "queue office:
// idle".
std::string fillIn(const std::string& text, const std::vector<std::string>& facts) {
    std::string filled;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A placeholder is one digit from 1 to 9, so "%12" means the first fact followed by "2".
        // If there is no fact with that number, the characters are copied as they are.
        if (text[at] == '%' && at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9' &&
            static_cast<std::size_t>(text[at + 1] - '1') < facts.size()) {
            filled += facts[static_cast<std::size_t>(text[at + 1] - '1')];
            // Steps over the digit; the loop's own step takes care of the "%".
            ++at;
        } else {
            filled += text[at];
        }
    }
    return filled;
}

// The facts are the same for each lookup; only the text around them changes, and a translation may
// put the placeholders in another order.
std::string sentenceText(const ReportSentence& sentence, const TextLookup& lookup) {
    return fillIn(lookup(sentence.key), sentence.facts);
}

namespace {

// How many columns a text takes in a terminal: a wide (East Asian) character two, others one.
std::size_t columns(const std::string& text) {
    // Decodes the text as UTF-8. A lone byte count would be too large for non-ASCII text and push
    // the report's columns out of line.
    std::size_t width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The first byte tells the length of the sequence: below 0x80 one byte, below 0xe0 two,
        // below 0xf0 three, else four. The mask on the next line then keeps the payload bits,
        // 0x1f, 0x0f or 0x07.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x3f >> (length - 1));
        // Each following byte adds six bits. ED 95 9C gives 0x0d, then 0x355, then 0xd55c, which
        // lies in the range from 0xac00 and counts as two columns. The second condition stops at
        // the end of a text cut inside a character.
        for (std::size_t i = 1; i < length && at + i < text.size(); ++i) {
            code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
        }
        const bool wide =
            (code >= 0x1100 && code <= 0x115f) || (code >= 0x2e80 && code <= 0xa4cf) ||
            (code >= 0xac00 && code <= 0xd7a3) || (code >= 0xf900 && code <= 0xfaff) ||
            (code >= 0xfe30 && code <= 0xfe4f) || (code >= 0xff00 && code <= 0xff60) ||
            (code >= 0xffe0 && code <= 0xffe6) || (code >= 0x20000 && code <= 0x3fffd);
        width += wide ? 2 : 1;
        at += length;
    }
    return width;
}

// `text` followed by spaces up to `width` columns.
std::string padded(std::string text, std::size_t width) {
    // Text that is already wide enough comes back unchanged; nothing is cut off.
    const std::size_t used = columns(text);
    if (used < width) {
        text.append(width - used, ' ');
    }
    return text;
}

// A value as the text report shows it: quoted, with a secret only said to be set or empty.
std::string shownValue(const SettingLine& line, const TextLookup& lookup) {
    // Uses `set`, because `value` is empty for a secret whether or not one is stored. The quotes
    // around other values make an empty one or one with blanks at its ends visible.
    if (line.secret) {
        return lookup(line.set ? "DiagnoseSecretSet" : "DiagnoseSecretEmpty");
    }
    return '"' + line.value + '"';
}

// Turns the fixed words of sourceName() into the reader's language. Only the two kinds of
// administrator's files are named; an unknown word is shown as the app's defaults.
std::string shownSource(const SettingLine& line, const TextLookup& lookup) {
    if (line.source == "locked") {
        return fillIn(lookup("DiagnoseSourceLocked"), {line.file});
    }
    if (line.source == "user") {
        return lookup("DiagnoseSourceUser");
    }
    if (line.source == "site") {
        return fillIn(lookup("DiagnoseSourceSite"), {line.file});
    }
    return lookup("DiagnoseSourceDefault");
}

// Skip leaves the switch and shares its return with any value outside the enum.
const char* outcomeKey(CheckOutcome outcome) {
    switch (outcome) {
        case CheckOutcome::Pass:
            return "DiagnoseOutcomePass";
        case CheckOutcome::Fail:
            return "DiagnoseOutcomeFail";
        case CheckOutcome::Skip:
            break;
    }
    return "DiagnoseOutcomeSkip";
}

}  // namespace

// reportText() uses this both to measure the outcome column and to print it, so the two agree.
std::string outcomeText(CheckOutcome outcome, const TextLookup& lookup) {
    return lookup(outcomeKey(outcome));
}

// Joins the sentences as run() does for the English `detail`, but through the given lookup.
std::string detailText(const CheckResult& check, const TextLookup& lookup) {
    if (check.found.empty()) {
        return check.detail;  // a report made without sentences
    }
    std::string text;
    for (const ReportSentence& sentence : check.found) {
        text += (text.empty() ? "" : lookup("DiagnoseSeparator")) + sentenceText(sentence, lookup);
    }
    return text;
}

// Falls back to the stored English text when there is no advice sentence. For a check without any
// advice that text is empty.
std::string hintText(const CheckResult& check, const TextLookup& lookup) {
    return check.advice ? sentenceText(*check.advice, lookup) : check.hint;
}

// Builds the text report in three parts: the facts about the host, the settings and the checks.
// Column widths are measured on the looked-up texts first, because a translation may be longer or
// use wide characters.
std::string reportText(const DiagnosisReport& report, const TextLookup& lookup) {
    std::string text = fillIn(lookup("DiagnoseReportTitle"), {report.facts.appVersion}) + "\n";
    const std::pair<const char*, const std::string*> facts[] = {
        {"DiagnoseReportHost", &report.facts.host},
        {"DiagnoseReportSystem", &report.facts.osRelease},
        {"DiagnoseReportTime", &report.facts.time}};
    std::size_t labelWidth = 0;
    for (const auto& [key, value] : facts) {
        labelWidth = std::max(labelWidth, columns(lookup(key)));
    }
    for (const auto& [key, value] : facts) {
        text += "  " + padded(lookup(key), labelWidth + 2) + *value + "\n";
    }
    // A report without setting lines leaves out the heading as well.
    if (!report.settings.empty()) {
        std::size_t keyWidth = 0, valueWidth = 0;
        for (const SettingLine& line : report.settings) {
            keyWidth = std::max(keyWidth, line.key.size());
            // The column grows to at most 24. With values of 10 and 40 columns it is 24 wide: the
            // short one is padded to 24, and the long one runs on and moves only its own source to
            // the right.
            valueWidth =
                std::max(valueWidth, std::min<std::size_t>(columns(shownValue(line, lookup)), 24));
        }
        text += lookup("DiagnoseReportSettings") + "\n";
        for (const SettingLine& line : report.settings) {
            text += "  " + padded(line.key, keyWidth) + "  " +
                    padded(shownValue(line, lookup), valueWidth) + "  " +
                    shownSource(line, lookup) + "\n";
        }
    }
    text += lookup("DiagnoseReportChecks") + "\n";
    // Measured over the three outcomes and not over those that occur, so the columns do not shift
    // between reports in the same language.
    std::size_t outcomeWidth = 0;
    for (const CheckOutcome outcome :
         {CheckOutcome::Pass, CheckOutcome::Fail, CheckOutcome::Skip}) {
        outcomeWidth = std::max(outcomeWidth, columns(outcomeText(outcome, lookup)));
    }
    for (const CheckResult& check : report.checks) {
        char time[32];
        // Aligns the times to the right in six places; a larger number takes more and still fits
        // the buffer.
        std::snprintf(time, sizeof time, "%6lld ms  ", check.milliseconds);
        // 19 is the length of "sign-in-distributed", the longest name in the table; a longer one
        // would push its row's time out of line.
        text += padded(outcomeText(check.outcome, lookup), outcomeWidth) + "  " +
                padded(check.name, 19) + " " + time + detailText(check, lookup) + "\n";
        const std::string hint = hintText(check, lookup);
        // The hint goes on a line of its own below its check, and a check without one takes a
        // single line.
        if (!hint.empty()) {
            text += "      " + fillIn(lookup("DiagnoseReportHint"), {hint}) + "\n";
        }
    }
    return text;
}

// Writes the report for programs. ordered_json keeps the members in the order written here, where
// the plain json type would sort them by name. What is added or renamed here needs the same change
// in reportJsonSchema(), which allows no other members.
std::string reportJson(const DiagnosisReport& report) {
    nlohmann::ordered_json settingList = nlohmann::ordered_json::array();
    for (const SettingLine& line : report.settings) {
        nlohmann::ordered_json entry = {{"key", line.key}};
        // A secret has "set" in place of "value", so a reader can tell the two kinds apart by the
        // member that is there.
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
        nlohmann::ordered_json sentences = nlohmann::ordered_json::array();
        // The keys and facts are given beside the English detail, so a reader can render the
        // sentences in another language.
        for (const ReportSentence& sentence : check.found) {
            sentences.push_back({{"key", sentence.key}, {"facts", sentence.facts}});
        }
        // Stays null without advice, so the member is present either way; the schema allows the
        // object or null.
        nlohmann::ordered_json advice = nullptr;
        if (check.advice) {
            advice = {{"key", check.advice->key}, {"facts", check.advice->facts}};
        }
        checkList.push_back({{"name", check.name},
                             {"outcome", outcomeName(check.outcome)},
                             {"ms", check.milliseconds},
                             {"detail", check.detail},
                             {"hint", check.hint},
                             {"sentences", std::move(sentences)},
                             {"hintSentence", std::move(advice)}});
    }
    // The version number comes from the same constant as in the schema, so the two cannot
    // disagree.
    const nlohmann::ordered_json document = {
        {"schemaVersion", kReportSchemaVersion}, {"app", "velquin"},
        {"version", report.facts.appVersion},    {"host", report.facts.host},
        {"osRelease", report.facts.osRelease},   {"time", report.facts.time},
        {"settings", std::move(settingList)},    {"checks", std::move(checkList)}};
    // dump() indents by two spaces and throws on text that is not valid UTF-8, so the names,
    // values and facts have to be UTF-8 by this point.
    return document.dump(2) + "\n";
}

// Describes what reportJson() writes. The settings and the check names come from the tables the
// report itself is made from, so a new setting or check enters the schema without a change here.
std::string reportJsonSchema() {
    using nlohmann::ordered_json;
    const auto text = ordered_json{{"type", "string"}};
    ordered_json settingItems = ordered_json::array();
    for (const settings::Setting& setting : settings::kSettings) {
        // Fixes the key for this position in the list, so the settings must come in the table's
        // order.
        ordered_json properties = {{"key", {{"const", setting.key}}}};
        if (setting.secret) {
            properties["set"] = {{"type", "boolean"}};
        } else {
            properties["value"] = text;
        }
        properties["source"] = {{"enum", {"locked", "user", "site", "default"}}};
        properties["file"] = text;
        // Requires "set" for a secret and "value" for the others. As no further members are
        // allowed, a report that gave a secret's value would not validate.
        ordered_json required = {"key", setting.secret ? "set" : "value", "source", "file"};
        settingItems.push_back({{"type", "object"},
                                {"required", required},
                                {"additionalProperties", false},
                                {"properties", properties}});
    }
    // A sentence of the string table: its key and the facts that fill it, the same in every
    // language.
    const ordered_json sentence = {
        {"type", "object"},
        {"required", {"key", "facts"}},
        {"additionalProperties", false},
        {"properties",
         {{"key", {{"type", "string"}, {"pattern", "^[A-Z][A-Za-z0-9]*$"}}},
          {"facts", {{"type", "array"}, {"items", text}}}}}};
    // Holds only the name expected at each position; the shape common to all checks is in `check`.
    ordered_json checkItems = ordered_json::array();
    for (const std::string& name : checkNames()) {
        checkItems.push_back({{"properties", {{"name", {{"const", name}}}}}});
    }
    // "sentences" and "hintSentence" are described but not required, so a report without them is
    // valid too.
    const ordered_json check = {{"type", "object"},
                                {"required", {"name", "outcome", "ms", "detail", "hint"}},
                                {"additionalProperties", false},
                                {"properties",
                                 {{"name", {{"type", "string"}, {"pattern", "^[a-z][a-z-]*$"}}},
                                  {"outcome", {{"enum", {"pass", "fail", "skip"}}}},
                                  {"ms", {{"type", "integer"}, {"minimum", 0}}},
                                  {"detail", text},
                                  {"hint", text},
                                  {"sentences", {{"type", "array"}, {"items", sentence}}},
                                  {"hintSentence", {{"oneOf", {sentence, {{"type", "null"}}}}}}}}};
    // In this draft "items" applies only to the elements after "prefixItems". For the settings,
    // "items": false therefore forbids extra entries, while "minItems" forbids missing ones. For
    // the checks the common shape must hold for each element, so its "items" stands in a subschema
    // of its own under "allOf", where no "prefixItems" takes the first elements away from it.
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
