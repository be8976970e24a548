// How the QR sign-in window judges the web view's address: which addresses are still part of
// the login (the QR login page itself, pages of the DingTalk open-API host) and how the
// one-time code is taken from the address that decides a scan.
#pragma once

#include <optional>
#include <string>

namespace velquin::qrcode {

// True while the watch must keep waiting: no address yet, the QR login URL itself, or any
// address that holds the open-API host name anywhere.
bool isUndecidedAddress(const std::optional<std::string>& address, const std::string& qrLoginUrl,
                        const std::string& openApiHost);

// The code between the first "?code=" and the first "&state=" of the address, when both are
// present and "&state=" starts at or after the end of "?code="; the code may be empty.
std::optional<std::string> extractCode(const std::string& address);

}  // namespace velquin::qrcode
