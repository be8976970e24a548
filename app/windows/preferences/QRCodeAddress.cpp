/*
 * Two stateless text tests over a web address. They use plain substring searches with no URL
 * parsing or decoding, so a code comes back exactly as it stands in the address.
 */
#include "QRCodeAddress.h"

namespace velquin::qrcode {

bool isUndecidedAddress(const std::optional<std::string>& address, const std::string& qrLoginUrl,
                        const std::string& openApiHost) {
    if (!address || address->empty()) {
        return true;
    }
    if (*address == qrLoginUrl) {
        return true;
    }
    // An empty host name would match every address and the watch would never end.
    return !openApiHost.empty() && address->find(openApiHost) != std::string::npos;
}

std::optional<std::string> extractCode(const std::string& address) {
    static const std::string codeMark = "?code=";
    static const std::string stateMark = "&state=";
    const auto code = address.find(codeMark);
    const auto state = address.find(stateMark);
    if (code == std::string::npos || state == std::string::npos) {
        return std::nullopt;
    }
    const auto codeStart = code + codeMark.size();
    // In "x?code=ab&state=s" codeStart is 7 and state is 9, giving "ab". With the marks the other
    // way round the unsigned subtraction below would wrap.
    if (state < codeStart) {
        return std::nullopt;
    }
    return address.substr(codeStart, state - codeStart);
}

}  // namespace velquin::qrcode
