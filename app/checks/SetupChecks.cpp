/*
 * Checks a setup form and runs the two-stage sign-in, reporting outcomes and leaving their display
 * to the caller. signIn first asks for a local address, then lets signInAtCloudServer send the
 * user to the cloud server, and only after acceptance tries confirmAtDistributedServer with the
 * address and port from that answer. The classify functions copy a request's answer into the form
 * FailureCause works with, so the causes are decided there. Blank fields and first-stage failures
 * on the way are also written to the system log.
 */
#include "SetupChecks.h"

#include "LogLines.h"
#include "SystemLog.h"

namespace velquin::checks {

// Stops at the first blank field, so one call logs at most one line. Only an empty string is
// blank; a field of spaces passes.
BlankField firstBlankField(const SetupViewForm& form) {
    if (form.serverPort.empty()) {
        platform::systemLog(kLogServerPortBlank);
        return BlankField::ServerPort;
    }
    if (form.useProxy && form.proxyPort.empty()) {
        platform::systemLog(kLogProxyPortBlank);
        return BlankField::ProxyPort;
    }
    if (form.printUID.empty()) {
        platform::systemLog("[ERROR] Print UserID should not be blank.");
        return BlankField::PrintUserID;
    }
    return BlankField::None;
}

// The checks build on each other: the dot count fixes the number of parts, and the character check
// guarantees that std::stoi below sees nothing but digits.
bool isWellFormedServerAddress(const std::string& text) {
    // Exactly four parts.
    int dots = 0;
    for (const char c : text) {
        if (c == '.') {
            ++dots;
        }
    }
    if (dots != 3) {
        return false;
    }
    // Only dots and ASCII digits.
    for (const char c : text) {
        if (c != '.' && (c < '0' || c > '9')) {
            return false;
        }
    }
    // No empty part, none above 255 (a digit string of any length counts by its value).
    std::size_t start = 0;
    // Each turn cuts out one part. "1.2.3." has three dots but an empty last part, so it is
    // rejected here.
    while (true) {
        const std::size_t end = text.find('.', start);
        const std::string part = text.substr(start, end == std::string::npos ? end : end - start);
        if (part.empty()) {
            return false;
        }
        // Leading zeros go first, so that the length limit applies to the value: "010" becomes
        // "10", and "000" becomes "" and counts as zero. The size test must stay left of
        // std::stoi, which throws on a number too large for int.
        const std::size_t first = part.find_first_not_of('0');
        const std::string significant = first == std::string::npos ? "" : part.substr(first);
        if (significant.size() > 3 || (!significant.empty() && std::stoi(significant) > 255)) {
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
        start = end + 1;
    }
}

// An empty std::function is treated like a source that finds no address; calling it would throw
// std::bad_function_call. signIn compares against the exact text "error".
std::string ipAddressOrError(const LocalAddressSource& source) {
    const std::optional<std::string> address = source ? source() : std::nullopt;
    return address ? *address : std::string("error");
}

Classification classifySignIn(const printservice::SignInResult& answer) {
    RequestFacts facts;
    facts.transfer = answer.transfer;
    facts.answerPresent = answer.answerPresent;
    facts.serviceAnswer = answer.serviceAnswer;
    // Acceptance needs both a completed transfer (result 0) and the answer's own success.
    facts.accepted = answer.result == 0 && answer.succeeded;
    return classify(facts);
}

// serviceAnswer stays false here, so this never yields RefusedByService: a completed answer below
// 500 that was not accepted comes out as a proxy cause or NotPrintService.
Classification classifyCorpInfo(const printservice::CorpInfoResult& answer) {
    RequestFacts facts;
    facts.transfer = answer.transfer;
    facts.answerPresent = answer.answerPresent;
    facts.accepted = answer.result == 0 && answer.succeeded;
    return classify(facts);
}

Classification classifyLocalProbe(const printservice::LocalServerProbe& probe) {
    if (probe.succeeded) {
        return {};
    }
    // The login page is no JSON, so only the transfer is classified. The probe has failed at this
    // point, and None would wrongly read as success, hence the replacement below.
    Classification cause = classifyTransfer(probe.transfer);
    if (cause.cause == FailureCause::None) {
        // A 2xx other than 200, or a page that is not text.
        cause = Classification{FailureCause::NotPrintService,
                               "HTTP " + std::to_string(probe.transfer.httpStatus)};
    }
    return cause;
}

FirstStageResult signInAtCloudServer(const SetupViewForm& form, std::stop_token stop) {
    FirstStageResult result;
    result.answer = printservice::userLogin(form.useHttps, form.serverName, form.serverPort,
                                            form.printUID, proxyOf(form), std::move(stop));
    result.cause = classifySignIn(result.answer);
    // The stage follows from the cause alone, so the two can't disagree. A refusal is not logged
    // here, while anything on the way is logged with its text and detail.
    if (result.cause.cause == FailureCause::None) {
        result.stage = FirstStage::Accepted;
    } else if (result.cause.cause == FailureCause::RefusedByService) {
        result.stage = FirstStage::Refused;
    } else {
        result.stage = FirstStage::Unreachable;
        platform::systemLog(std::string("[ERROR] ") + causeText(result.cause.cause) + " (" +
                            result.cause.detail + ")");
    }
    return result;
}

// Reports only yes or no: a transfer failure and a refusal both give false, and no cause is kept
// or logged.
bool confirmAtDistributedServer(const std::string& address, const std::string& port,
                                const SetupViewForm& form, std::stop_token stop) {
    const printservice::BantorLoginResult answer =
        printservice::bantorUserLogin(address, port, form.printUID, proxyOf(form), std::move(stop));
    return answer.result == 0 && answer.succeeded;
}

SignInResult signIn(const SetupViewForm& form, const LocalAddressSource& localAddress,
                    std::stop_token stop) {
    SignInResult result;
    // Without a network address of its own the machine cannot reach the service: no request,
    // no log line.
    if (ipAddressOrError(localAddress) == "error") {
        result.outcome = SignInOutcome::NoNetworkAddress;
        result.cause.cause = FailureCause::NoNetworkAddress;
        return result;
    }
    // stop is passed as a copy because the second stage needs it as well; copies of a stop_token
    // share one stop state, so a single request ends whichever stage is running.
    const FirstStageResult first = signInAtCloudServer(form, stop);
    // Copied before the stage is looked at, so that the early returns below carry the transfer
    // result and the cause too.
    result.transferResult = first.answer.result;
    result.cause = first.cause;
    if (first.stage == FirstStage::Unreachable) {
        result.outcome = SignInOutcome::Unreachable;
        return result;
    }
    if (first.stage == FirstStage::Refused) {
        result.outcome = SignInOutcome::Refused;
        return result;
    }
    // The outcome is settled before the second stage, whose failure only sets secondStageFailed
    // and leaves outcome and cause as they are.
    result.outcome = SignInOutcome::SignedIn;
    // The distributed server's address is kept only when that server confirms the user too.
    // Without an address or a port in the answer there is no server to ask, and the second
    // stage counts as failed.
    if (first.answer.distributedIP && first.answer.distributedPort &&
        confirmAtDistributedServer(*first.answer.distributedIP, *first.answer.distributedPort, form,
                                   stop)) {
        result.distributedIP = first.answer.distributedIP;
        result.distributedPort = first.answer.distributedPort;
    } else {
        result.secondStageFailed = true;
    }
    return result;
}

}  // namespace velquin::checks
