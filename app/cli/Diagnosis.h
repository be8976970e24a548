// `velquin --diagnose` and the Help menu's "Diagnose Connection…": each step from the stored
// settings to the printer queue checked in order, with its outcome, the time it took, what it
// found and a hint. The report holds no secret: no proxy password, no print user ID (it is the
// user's PIN at sign-in), no access key.
#pragma once

#include "SetupChecks.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velquin::cli {

enum class CheckOutcome { Pass, Fail, Skip };

// One sentence of the report: the key of its text in the app's string table and the facts that
// fill the text's "%1", "%2", ... (paths, addresses, versions, the system's and libcurl's error
// texts), which no translation changes.
struct ReportSentence {
    std::string key;
    std::vector<std::string> facts = {};
};

struct CheckResult {
    std::string name;  // stable identifier, e.g. "tls-handshake"
    CheckOutcome outcome = CheckOutcome::Skip;
    long long milliseconds = 0;
    std::string detail;  // what the check found, in English (the JSON's)
    std::string hint;    // what to do about it, in English (empty when there is nothing to do)
    // The same as sentences of the string table: the detail's one or more, the hint's.
    std::vector<ReportSentence> found = {};
    std::optional<ReportSentence> advice = {};
};

// Who and where: what a helpdesk needs to know before reading the checks.
struct ReportFacts {
    std::string appVersion;  // "1.0.0"
    std::string host;        // the host name
    std::string osRelease;   // PRETTY_NAME of os-release, e.g. "Debian GNU/Linux 12 (bookworm)"
    std::string time;        // when the report was made, UTC, "2026-12-18T06:30:00Z"
};

// One setting as it is used, and where its value comes from. A secret's value is never held:
// only whether it is set.
struct SettingLine {
    std::string key;
    std::string value;  // empty for a secret
    bool secret = false;
    bool set = false;    // for a secret: it has a value
    std::string source;  // "locked", "user", "site", "default"
    std::string file;    // the file that gave the value; empty for the app's defaults
};

struct DiagnosisReport {
    std::vector<CheckResult> checks;
    ReportFacts facts = {};
    std::vector<SettingLine> settings = {};  // in the order of the settings table
    bool anyFailed() const;
};

// The version of the report's JSON form; a change that removes or renames a member raises it.
inline constexpr int kReportSchemaVersion = 1;

// The names of the checks, in the order they run.
const std::vector<std::string>& checkNames();

// Runs every check. `localAddress` is the machine's own address (as the setup view asks it).
// The scheduler is the one libcups names (CUPS_SERVER, client.conf, the local one); the filter
// is looked for in its ServerBin (CUPS_SERVERBIN, else the system's).
DiagnosisReport runDiagnosis(const checks::LocalAddressSource& localAddress);

const char* outcomeName(CheckOutcome outcome);  // "pass", "fail", "skip"

// The text of a string-table key in the reader's language, with "%1", "%2", ... for the facts.
using TextLookup = std::function<std::string(const std::string& key)>;
// The report's own English text of a key (the JSON's language); the key itself for an unknown one.
std::string englishText(const std::string& key);
// Every key the report's sentences and lines may use.
const std::vector<std::string>& reportTextKeys();
// `text` with each "%N" replaced by facts[N-1], in one pass (a fact holding "%2" stays as it is).
std::string fillIn(const std::string& text, const std::vector<std::string>& facts);
std::string sentenceText(const ReportSentence& sentence, const TextLookup& lookup);
// A check's outcome word ("PASS"), its detail (its sentences joined) and its hint (empty without
// one), through `lookup`. A check made without sentences shows its detail and hint as they are.
std::string outcomeText(CheckOutcome outcome, const TextLookup& lookup);
std::string detailText(const CheckResult& check, const TextLookup& lookup);
std::string hintText(const CheckResult& check, const TextLookup& lookup);

// The facts, one line each; the settings, one line each with its source; then one line per check:
// "PASS  name  12 ms  detail", a line for each further sentence of the detail, then
// "      hint: ..." when there is one. Every word comes from `lookup` (English by default); the
// check names stay as they are.
std::string reportText(const DiagnosisReport& report, const TextLookup& lookup = englishText);
// One JSON object: {"schemaVersion", "app", "version", "host", "osRelease", "time", "settings":
// [{"key", "value", "source", "file"}], "checks": [{"name", "outcome", "ms", "detail", "hint",
// "sentences", "hintSentence"}]}: detail and hint in English; the sentences as string-table keys
// with their facts ({"key", "facts"}; the hint's null without one), the same in every language.
std::string reportJson(const DiagnosisReport& report);
// The JSON schema (draft 2020-12) of reportJson's object, built from the settings table and the
// check table: the setting keys and the check names in their order.
std::string reportJsonSchema();

}  // namespace velquin::cli
