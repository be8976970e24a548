/*
 * Turns what a transfer left behind into one FailureCause and a short detail text. classify
 * decides whether the print service accepted or refused the request and leaves transport and
 * status failures to classifyTransfer, which asks proxyFailure, then tlsFailure, and otherwise
 * blames the server. The order of these steps carries the meaning, because the same libcurl
 * result, such as a timeout, points to a different cause at each stage. A helper that finds
 * nothing returns an empty Classification, whose cause is None, and its caller goes on. The texts
 * for a cause come from the table kCauses.
 */
#include "FailureCause.h"

#include <curl/curl.h>

#include <string>

namespace velquin::checks {

namespace {

// OpenSSL's certificate verification results that name a cause of their own.
constexpr long kX509CertificateNotYetValid = 9;  // X509_V_ERR_CERT_NOT_YET_VALID
constexpr long kX509CertificateExpired = 10;     // X509_V_ERR_CERT_HAS_EXPIRED
constexpr long kX509HostnameMismatch = 62;       // X509_V_ERR_HOSTNAME_MISMATCH

// One row of kCauses. The members point at string literals, so the pointers that causeName and its
// siblings hand out stay valid for the whole run and must not be freed.
struct CauseEntry {
    FailureCause cause;
    const char* name;
    const char* key;
    const char* text;
    const char* hint;
};

// Each FailureCause needs its own row, or entryOf reports it as "none". The None row has to stay
// first because entryOf falls back on index 0; the other rows are found by their cause, so their
// order is free.
constexpr CauseEntry kCauses[] = {
    {FailureCause::None, "none", "", "Nothing failed.", ""},
    {FailureCause::NoNetworkAddress, "no-network-address", "CauseNoNetworkAddress",
     "This computer has no network address of its own.",
     "Connect to a network (cable, Wi-Fi or VPN); the app signs in only with an address of "
     "its own."},
    {FailureCause::ServerUnreachable, "server-unreachable", "CauseServerUnreachable",
     "The cloud print server cannot be reached.",
     "Check the server address and port, and that a firewall lets this computer reach the "
     "server."},
    {FailureCause::ServerTimedOut, "server-timed-out", "CauseServerTimedOut",
     "The server took the connection but did not answer in time.",
     "The server is overloaded or is not the print service: check the address and port, or "
     "tell the print service's administrator."},
    {FailureCause::TlsUntrusted, "tls-untrusted", "CauseTlsUntrusted",
     "The server's certificate is not signed by a trusted authority.",
     "Ask for a certificate from a trusted authority, or add the authority to the system's "
     "certificate store."},
    {FailureCause::TlsWrongHost, "tls-wrong-host", "CauseTlsWrongHost",
     "The server's certificate is made out to another host.",
     "Check the server address: the certificate must name it. If it is right, the server "
     "needs a certificate for this address."},
    {FailureCause::TlsExpired, "tls-expired", "CauseTlsExpired",
     "The server's certificate has expired or is not valid yet.",
     "Check this computer's date and time; if they are right, the server needs a new "
     "certificate."},
    {FailureCause::TlsHandshakeTimedOut, "tls-handshake-timed-out", "CauseTlsHandshakeTimedOut",
     "The server took the connection but did not complete the secure handshake in time.",
     "Check that the port serves HTTPS (or turn HTTPS off for a plain HTTP port)."},
    {FailureCause::TlsFailed, "tls-failed", "CauseTlsFailed",
     "The secure connection to the server failed.",
     "Check that the port serves HTTPS and that the HTTPS setting matches the server."},
    {FailureCause::ProxyUnreachable, "proxy-unreachable", "CauseProxyUnreachable",
     "The proxy cannot be reached.", "Check the proxy address and port, and that the proxy runs."},
    {FailureCause::ProxyCredentials, "proxy-credentials", "CauseProxyCredentials",
     "The proxy asks for credentials or refused the ones given.",
     "Check the proxy user name and password."},
    {FailureCause::ProxyRefused, "proxy-refused", "CauseProxyRefused",
     "The proxy refused the connection to the server.",
     "Ask the proxy's administrator to let this computer reach the print server."},
    {FailureCause::ServerError, "server-error", "CauseServerError",
     "The server answered with an error of its own.",
     "The print service has a fault: try again later or tell its administrator."},
    {FailureCause::AnswerTooLarge, "answer-too-large", "CauseAnswerTooLarge",
     "The server's answer is too large.",
     "The address and port lead to another kind of server: check them."},
    {FailureCause::NotPrintService, "not-print-service", "CauseNotPrintService",
     "The server that answered is not the print service.",
     "Check the server address, port and HTTPS setting: another kind of server answers there."},
    {FailureCause::RefusedByService, "refused-by-service", "CauseRefusedByService",
     "The print service refused the sign-in.",
     "Check the print user ID; the print service does not accept it."},
};

// A linear search by cause. A value without a row gets the None row, so the result is a valid
// reference whatever the caller passes in.
const CauseEntry& entryOf(FailureCause cause) {
    for (const CauseEntry& entry : kCauses) {
        if (entry.cause == cause) {
            return entry;
        }
    }
    return kCauses[0];
}

Classification with(FailureCause cause, std::string detail) {
    return Classification{cause, std::move(detail)};
}

// Puts libcurl's number in front of its own description: result 7 becomes "error 7: " followed by
// libcurl's text. The number keeps the detail recognisable should the wording differ between
// libcurl releases.
std::string errorDetail(int result) {
    return "error " + std::to_string(result) + ": " +
           curl_easy_strerror(static_cast<CURLcode>(result));
}

// Results for a connection that existed and then broke off. They don't say who broke it, so the
// callers add the stage: before the tunnel is open it is the proxy, before the handshake is done
// it is TLS, and later it counts as the server.
bool isBrokenConnection(int result) {
    return result == CURLE_GOT_NOTHING || result == CURLE_RECV_ERROR ||
           result == CURLE_SEND_ERROR || result == CURLE_PARTIAL_FILE;
}

// Results that belong to TLS by themselves, whatever stage the transfer had reached.
// CURLE_PEER_FAILED_VERIFICATION is not listed because tlsFailure handles it first and splits it
// by the verification result.
bool isTlsError(int result) {
    switch (result) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
            return true;
        default:
            return false;
    }
}

// A failed transfer through a proxy whose cause lies with the proxy; None otherwise.
Classification proxyFailure(const HttpClient::TransferInfo& t) {
    const int result = t.result;
    // Through a proxy, the connection libcurl opens itself is the one to the proxy, so a failed
    // connect says nothing about the print server.
    if (result == CURLE_COULDNT_RESOLVE_PROXY || result == CURLE_COULDNT_CONNECT) {
        return with(FailureCause::ProxyUnreachable, errorDetail(result));
    }
    // A timeout after the proxy took the connection is not decided here: it may still be the
    // proxy's silence on CONNECT, tested below, or a slow handshake or server, which the caller
    // sorts out.
    if (result == CURLE_OPERATION_TIMEDOUT && !t.connected) {
        return with(FailureCause::ProxyUnreachable, "no connection to the proxy within 3 s");
    }
    // Without a tunnel the proxy's refusal is the answer's status, even when the proxy then
    // drops the connection before the request's body is read.
    if (!t.secure && (t.httpStatus == 407 || t.httpStatus == 401)) {
        return with(FailureCause::ProxyCredentials,
                    "the proxy answered HTTP " + std::to_string(t.httpStatus));
    }
    // The test for !t.secure matters: over HTTPS the status comes through the tunnel from the
    // server itself, and a 403 there is no answer of the proxy.
    if (!t.secure && t.httpStatus == 403) {
        return with(FailureCause::ProxyRefused, "the proxy answered HTTP 403");
    }
    // 407 is the standard answer; some proxies (tinyproxy among them) answer 401.
    if (t.connectCode == 407 || t.connectCode == 401) {
        return with(FailureCause::ProxyCredentials,
                    "the proxy answered " + std::to_string(t.connectCode) + " to CONNECT");
    }
    // Credentials are already dealt with, so what is left is a proxy that answered CONNECT but
    // opened no tunnel: 403 or 502, for example, give ProxyRefused. An opened tunnel (200) and no
    // answer at all (0) pass on.
    if (t.connectCode >= 300) {
        return with(FailureCause::ProxyRefused,
                    "the proxy answered " + std::to_string(t.connectCode) + " to CONNECT");
    }
    // The tunnel was never opened: whatever went wrong happened at the proxy.
    if (t.secure && t.connectCode == 0) {
        if (result == CURLE_OPERATION_TIMEDOUT) {
            return with(FailureCause::ProxyRefused, "the proxy did not answer CONNECT in time");
        }
        if (isBrokenConnection(result)) {
            return with(FailureCause::ProxyRefused,
                        "the proxy closed the connection (" + errorDetail(result) + ")");
        }
    }
    // A plain HTTP request has no tunnel, so the proxy is the only peer this computer talks to,
    // and a broken connection is the proxy's.
    if (!t.secure && isBrokenConnection(result)) {
        return with(FailureCause::ProxyRefused,
                    "the proxy closed the connection (" + errorDetail(result) + ")");
    }
    // Nothing points to the proxy. An HTTPS transfer whose CONNECT was answered with 200 typically
    // ends here, and tlsFailure looks at it next.
    return {};
}

// Finds the TLS cause of a failed HTTPS transfer; the caller makes sure that t.secure is set. None
// means the trouble came before the connection or after the handshake, and classifyTransfer then
// blames the server.
Classification tlsFailure(const HttpClient::TransferInfo& t) {
    if (t.result == CURLE_PEER_FAILED_VERIFICATION) {
        const std::string detail =
            errorDetail(t.result) + ", verification result " + std::to_string(t.sslVerifyResult);
        switch (t.sslVerifyResult) {
            case kX509CertificateExpired:
            case kX509CertificateNotYetValid:
                return with(FailureCause::TlsExpired, detail);
            case kX509HostnameMismatch:
            // libcurl checks the host name itself before it stores the chain's result; a failed
            // check leaves its placeholder 1 (or 0) there.
            case 0:
            case 1:
                return with(FailureCause::TlsWrongHost, detail);
            // Any other verification result means the chain itself was not accepted: 18, a
            // self-signed certificate, ends up as TlsUntrusted.
            default:
                return with(FailureCause::TlsUntrusted, detail);
        }
    }
    // Both flags are needed: without a connection the server is unreachable, and after a finished
    // handshake the server is merely slow, which classifyTransfer reports as ServerTimedOut.
    if (t.result == CURLE_OPERATION_TIMEDOUT && t.connected && !t.tlsEstablished) {
        return with(FailureCause::TlsHandshakeTimedOut, "no handshake within 3 s");
    }
    // A connection that breaks during the handshake often means the port doesn't speak TLS, so it
    // counts as a TLS failure although libcurl's result names only the send or receive. The same
    // break after the handshake returns None.
    if (isTlsError(t.result) ||
        (!t.tlsEstablished && t.connected && isBrokenConnection(t.result))) {
        return with(FailureCause::TlsFailed, errorDetail(t.result));
    }
    return {};
}

}  // namespace

Classification classifyTransfer(const HttpClient::TransferInfo& t) {
    if (t.result != CURLE_OK) {
        // The flag is tested before the result code because the steps below know nothing of the
        // size limit and would end at another cause, such as ServerUnreachable.
        if (t.answerTooLarge) {
            return with(FailureCause::AnswerTooLarge,
                        "more than " + std::to_string(HttpClient::kMaximumAnswerSize) + " bytes");
        }
        // The proxy must be asked before TLS. When it never answers CONNECT, the transfer is
        // connected, timed out and without a handshake, which tlsFailure would report as
        // TlsHandshakeTimedOut.
        if (t.viaProxy) {
            if (Classification proxy = proxyFailure(t); proxy.cause != FailureCause::None) {
                return proxy;
            }
        }
        if (t.secure) {
            if (Classification tls = tlsFailure(t); tls.cause != FailureCause::None) {
                return tls;
            }
        }
        // Neither proxy nor TLS is to blame. Only the timeout is split by t.connected; other
        // results, such as an unresolved host name or a refused connection, count as unreachable
        // and keep libcurl's own text as the detail.
        switch (t.result) {
            case CURLE_OPERATION_TIMEDOUT:
                return t.connected
                           ? with(FailureCause::ServerTimedOut, "no answer within 10 s")
                           : with(FailureCause::ServerUnreachable, "no connection within 3 s");
            case CURLE_ABORTED_BY_CALLBACK:
                return with(FailureCause::ServerUnreachable, "the request was cancelled");
            default:
                return with(FailureCause::ServerUnreachable, errorDetail(t.result));
        }
    }
    // From here on the transfer completed, so the HTTP status alone decides.
    const long status = t.httpStatus;
    const std::string detail = "HTTP " + std::to_string(status);
    // Server errors come before the proxy tests, so a 502 that arrives as the status of a
    // completed answer is a ServerError with or without a proxy.
    if (status >= 500) {
        return with(FailureCause::ServerError, detail);
    }
    // Without a tunnel the proxy's own refusals arrive as the answer's status.
    if (t.viaProxy && (status == 407 || status == 401)) {
        return with(FailureCause::ProxyCredentials, "the proxy answered " + detail);
    }
    if (t.viaProxy && status == 403) {
        return with(FailureCause::ProxyRefused, "the proxy answered " + detail);
    }
    // Redirects count too: 302 and 404 both give NotPrintService, with "HTTP 302" or "HTTP 404" as
    // the detail. A status below 300 leaves the cause at None.
    if (status >= 300) {
        return with(FailureCause::NotPrintService, detail);
    }
    return {};
}

// Expects facts whose answer flags were set by whoever parsed the answer. The tests run from the
// strongest evidence to the weakest, and the final return makes sure that an answer nobody
// accepted never comes out as None.
Classification classify(const RequestFacts& facts) {
    const HttpClient::TransferInfo& t = facts.transfer;
    // A failed transfer is judged by the transport alone; the answer flags are not looked at, not
    // even accepted.
    if (t.result != CURLE_OK) {
        return classifyTransfer(t);
    }
    if (facts.accepted) {
        return {};
    }
    // Tested before serviceAnswer, so that a 503 with the service's own JSON is reported as a
    // server error and not as a refusal of the user.
    if (t.httpStatus >= 500) {
        return classifyTransfer(t);
    }
    // The print service's own answer, whatever its status: it refused the user.
    if (facts.serviceAnswer) {
        // This has to come before classifyTransfer, which sees only the status: it would take a
        // 403 with the service's JSON for another server's answer or, behind a proxy, for the
        // proxy's refusal.
        return with(FailureCause::RefusedByService, {});
    }
    if (Classification transfer = classifyTransfer(t); transfer.cause != FailureCause::None) {
        return transfer;
    }
    // The status is below 300 here, so only the body can be wrong; both returns give the same
    // cause and differ in the detail.
    if (!facts.answerPresent) {
        return with(FailureCause::NotPrintService, "the answer is not UTF-8 text");
    }
    return with(FailureCause::NotPrintService, "the answer is not the print service's JSON");
}

const char* causeName(FailureCause cause) {
    return entryOf(cause).name;
}
const char* causeText(FailureCause cause) {
    return entryOf(cause).text;
}
const char* causeHint(FailureCause cause) {
    return entryOf(cause).hint;
}
const char* causeKey(FailureCause cause) {
    return entryOf(cause).key;
}

// Written as a list of exceptions: a cause added to the enum counts as on the way unless it is
// named here too.
bool isOnTheWay(FailureCause cause) {
    return cause != FailureCause::None && cause != FailureCause::NoNetworkAddress &&
           cause != FailureCause::RefusedByService;
}

}  // namespace velquin::checks
