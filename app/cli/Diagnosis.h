// `velquin --diagnose` and the Help menu's "Diagnose Connection…": each step from the stored
// settings to the printer queue checked in order, with its outcome, the time it took, what it
// found and a hint. The report holds no secret: no proxy password, no print user ID (it is the
// user's PIN at sign-in), no access key.
#pragma once

#include "SetupChecks.h"

#include <string>
#include <vector>

namespace velquin::cli {

enum class CheckOutcome { Pass, Fail, Skip };

struct CheckResult {
    std::string name;  // stable identifier, e.g. "tls-handshake"
    CheckOutcome outcome = CheckOutcome::Skip;
    long long milliseconds = 0;
    std::string detail;  // what the check found
    std::string hint;    // what to do about it (empty when there is nothing to do)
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

// The facts, one line each; the settings, one line each with its source; then one line per check:
// "PASS  name  12 ms  detail", then "      hint: ..." when there is one.
std::string reportText(const DiagnosisReport& report);
// One JSON object: {"schemaVersion", "app", "version", "host", "osRelease", "time", "settings":
// [{"key", "value", "source", "file"}], "checks": [{"name", "outcome", "ms", "detail", "hint"}]}.
std::string reportJson(const DiagnosisReport& report);
// The JSON schema (draft 2020-12) of reportJson's object, built from the settings table and the
// check table: the setting keys and the check names in their order.
std::string reportJsonSchema();

}  // namespace velquin::cli
