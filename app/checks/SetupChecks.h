// The checks the setup view runs before it saves or installs, and that `velquin --configure`
// and `velquin --diagnose` run too: the blank fields, the server address's form, the machine's
// own network address and the two-stage sign-in. They read a setup-view form, log what the
// view logs and report an outcome; the caller decides what to show (an alert, a line on
// standard error, a report line). No Qt.
#pragma once

#include "FailureCause.h"
#include "PreferenceStore.h"
#include "PrintService.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace velquin::checks {

// The machine's own IPv4 address, or nothing when it has none.
using LocalAddressSource = std::function<std::optional<std::string>()>;

// The first blank required field, in the order Save checks them: the server port, the proxy
// port when the proxy is on, the print user ID. A blank field's "[ERROR] ..." line is logged.
enum class BlankField { None, ServerPort, ProxyPort, PrintUserID };
BlankField firstBlankField(const SetupViewForm& form);

// True when `text` is four dot-separated parts of decimal digits, none empty and none above
// 255 (leading zeros allowed, so "010" is 10).
bool isWellFormedServerAddress(const std::string& text);

// The address `source` gives, or "error" when there is none.
std::string ipAddressOrError(const LocalAddressSource& source);

// The proxy arguments of a form's eight proxy fields, as the requests send them: the setup
// view's form (both sign-in stages, the diagnosis) or the preferences window's (its server test).
template <class Form>
printservice::ProxySettings proxyOf(const Form& form) {
    return printservice::proxyFromFields(form.useProxy, form.proxyIP1, form.proxyIP2, form.proxyIP3,
                                         form.proxyIP4, form.proxyPort, form.userName,
                                         form.password);
}

// The cause of a sign-in stage's failure, from its answer and what the transport saw.
Classification classifySignIn(const printservice::SignInResult& answer);

// The causes of the preferences window's failed tests: the corporate information (an answer
// without the five members is not the print service's) and the local server's login page.
Classification classifyCorpInfo(const printservice::CorpInfoResult& answer);
Classification classifyLocalProbe(const printservice::LocalServerProbe& probe);

// First stage at the cloud print server.
enum class FirstStage {
    Unreachable,  // something on the way failed: network, TLS, proxy, server error, another
                  // server answering (not the print service's answer)
    Refused,      // the print service answered, but not with "code" 200 and "msg" "success"
    Accepted,
};
struct FirstStageResult {
    FirstStage stage = FirstStage::Unreachable;
    Classification cause;  // None when accepted
    printservice::UserLoginResult answer;
};
FirstStageResult signInAtCloudServer(const SetupViewForm& form, std::stop_token stop = {});

// Second stage at the distributed print server; true when it confirmed the user.
bool confirmAtDistributedServer(const std::string& address, const std::string& port,
                                const SetupViewForm& form, std::stop_token stop = {});

// The whole sign-in as Save runs it.
enum class SignInOutcome {
    NoNetworkAddress,  // no request was sent
    Unreachable,
    Refused,
    SignedIn,  // the cloud server accepted the user, whatever the second stage answered
};
struct SignInResult {
    SignInOutcome outcome = SignInOutcome::NoNetworkAddress;
    int transferResult = 0;  // of the first stage
    Classification cause;    // why the first stage failed; None when signed in
    // Set only when the distributed server confirmed the user.
    std::optional<std::string> distributedIP, distributedPort;
    // The first stage named a distributed server, but it did not confirm the user.
    bool secondStageFailed = false;
};
// Every request ends early, as a transfer failure (result 42), when `stop` is requested.
SignInResult signIn(const SetupViewForm& form, const LocalAddressSource& localAddress,
                    std::stop_token stop = {});

}  // namespace velquin::checks
