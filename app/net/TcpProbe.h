// A bare TCP connection to a server, for the diagnosis's first look at the way to it: made and
// closed at once, nothing sent. No libcurl: a proxy never stands between.
#pragma once

#include <optional>
#include <string>

namespace velquin::net {

// Connects to the dotted IPv4 `address` at `port` (digits, 0 to 65535) within `timeoutMs`;
// nothing when the connection was made, else what went wrong: "not an IPv4 address", the
// system's text of the error ("Connection refused"), or "no answer within N s".
std::optional<std::string> tcpConnect(const std::string& address, const std::string& port,
                                      int timeoutMs);

}  // namespace velquin::net
