// What failed on the way to the print service, decided in one place from what the transport saw
// (libcurl's result, the HTTP status, the proxy's answer to CONNECT, the certificate check) and
// from the answer's shape. The setup view's alerts, the preferences window's tests, the command
// line's exit statuses and the diagnosis all take the cause from here. No Qt.
#pragma once

#include "HttpClient.h"

#include <string>

namespace velquin::checks {

enum class FailureCause {
    None,                  // nothing failed
    NoNetworkAddress,      // this computer has no address of its own; no request was sent
    ServerUnreachable,     // refused, no route, no connection within the time limit
    ServerTimedOut,        // connected, but the answer did not come within the time limit
    TlsUntrusted,          // the certificate is not signed by a trusted authority
    TlsWrongHost,          // the certificate names another host
    TlsExpired,            // the certificate has expired (or is not valid yet)
    TlsHandshakeTimedOut,  // connected, but the TLS handshake did not end within the limit
    TlsFailed,             // any other TLS failure
    ProxyUnreachable,      // the proxy cannot be reached
    ProxyCredentials,      // the proxy asks for credentials, or refused the ones given (407)
    ProxyRefused,          // the proxy refused the request (403 or another answer), or broke off
    ServerError,           // the server answered with a 5xx status
    AnswerTooLarge,        // the answer passed the size limit
    NotPrintService,       // the answer is not the print service's (not JSON, wrong shape)
    RefusedByService,      // the print service answered and refused the user
};

// What a request left behind, for the classification.
struct RequestFacts {
    HttpClient::TransferInfo transfer;
    bool answerPresent = false;
    // The answer is the print service's own (a JSON object with its "code" member).
    bool serviceAnswer = false;
    // The print service accepted the request (its own test of the answer passed).
    bool accepted = false;
};

struct Classification {
    FailureCause cause = FailureCause::None;
    std::string detail;  // a short fact for the log and the diagnosis ("HTTP 503", "error 60")
};

Classification classify(const RequestFacts& facts);
// The transfer alone, for requests whose answer is not the print service's JSON (the local
// server's login page): None when the transfer completed with a status below 400.
Classification classifyTransfer(const HttpClient::TransferInfo& transfer);

// Stable names, as the diagnosis and the logs show them ("server-unreachable", ...).
const char* causeName(FailureCause cause);
// One English sentence naming the cause, for the log and the diagnosis.
const char* causeText(FailureCause cause);
// What to do about it, in English, for the diagnosis.
const char* causeHint(FailureCause cause);
// The key of the cause's line in the app's string table ("CauseServerUnreachable", ...).
const char* causeKey(FailureCause cause);

// True for the causes on the way to the print service (network, TLS, proxy, server error,
// another server answering); false for None, NoNetworkAddress and RefusedByService.
bool isOnTheWay(FailureCause cause);

}  // namespace velquin::checks
