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

struct DiagnosisReport {
    std::vector<CheckResult> checks;
    bool anyFailed() const;
};

// The names of the checks, in the order they run.
const std::vector<std::string>& checkNames();

// Runs every check. `localAddress` is the machine's own address (as the setup view asks it).
// The scheduler is the one libcups names (CUPS_SERVER, client.conf, the local one); the filter
// is looked for in its ServerBin (CUPS_SERVERBIN, else the system's).
DiagnosisReport runDiagnosis(const checks::LocalAddressSource& localAddress);

const char* outcomeName(CheckOutcome outcome);  // "pass", "fail", "skip"

// One line per check: "PASS  name  12 ms  detail", then "      hint: ..." when there is one.
std::string reportText(const DiagnosisReport& report);
// A JSON array of objects {"name", "outcome", "ms", "detail", "hint"}, in order.
std::string reportJson(const DiagnosisReport& report);

}  // namespace velquin::cli
