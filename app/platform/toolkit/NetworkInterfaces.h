// The machine's own IPv4 address, from the operating system's interface list (getifaddrs).
// Which interface counts is decided by one pure function over the list, so the rule can be
// checked without the machine's real interfaces:
//   macOS: the first IPv4 entry on "en0" or "en1", in the order the system lists them;
//   Linux: the first IPv4 entry on an interface that is up and is not the loopback.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velquin::platform {

struct InterfaceAddress {
    std::string name;                 // interface name, e.g. "en0", "eth0", "lo"
    bool up = false;                  // IFF_UP
    bool loopback = false;            // IFF_LOOPBACK
    std::optional<std::string> ipv4;  // dotted address; nothing for other families or no address
};

enum class InterfaceRule { Mac, Linux };

// The rule of the platform the app was built for.
InterfaceRule platformInterfaceRule();

// The address the rule picks from `list` (in the order given), or nothing.
std::optional<std::string> selectPrimaryIPv4(const std::vector<InterfaceAddress>& list,
                                             InterfaceRule rule = platformInterfaceRule());

// The system's interface list, one entry per address, in the system's order; empty when the
// list cannot be had.
std::vector<InterfaceAddress> listInterfaceAddresses();

// selectPrimaryIPv4 over the system's list: the machine's own address, or nothing.
std::optional<std::string> primaryIPv4Address();

}  // namespace velquin::platform
