/*
 * Copies the system's linked list of interface addresses into plain values, then picks one IPv4
 * address from them by the platform's rule. A list that cannot be read becomes an empty one, so it
 * ends as no address, just like a list where no entry fits.
 */
#include "NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <memory>

namespace velquin::platform {

namespace {

// The Mac counts only its first two network interfaces, in the order the system lists them.
bool qualifiesOnMac(const InterfaceAddress& entry) {
    return entry.name == "en0" || entry.name == "en1";
}

// Linux names its interfaces freely (eth0, enp3s0, wlan0, ...): the first one that is up and
// is not the loopback stands for the machine.
bool qualifiesOnLinux(const InterfaceAddress& entry) {
    return entry.up && !entry.loopback;
}

struct IfaddrsFree {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

}  // namespace

InterfaceRule platformInterfaceRule() {
#ifdef __APPLE__
    return InterfaceRule::Mac;
#else
    return InterfaceRule::Linux;
#endif
}

std::optional<std::string> selectPrimaryIPv4(const std::vector<InterfaceAddress>& list,
                                             InterfaceRule rule) {
    const auto qualifies = rule == InterfaceRule::Mac ? qualifiesOnMac : qualifiesOnLinux;
    // An entry must hold an IPv4 address and also pass the rule. With lo, then eth0 without IPv4,
    // then eth0 with it, the Linux rule picks the third.
    const auto chosen = std::find_if(list.begin(), list.end(), [&](const InterfaceAddress& e) {
        return e.ipv4.has_value() && qualifies(e);
    });
    if (chosen == list.end()) {
        return std::nullopt;
    }
    return chosen->ipv4;
}

std::vector<InterfaceAddress> listInterfaceAddresses() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) {
        return {};
    }
    // Owns the list from here on, so it is freed on every way out, even if copying a string
    // throws.
    const std::unique_ptr<ifaddrs, IfaddrsFree> list(raw);
    std::vector<InterfaceAddress> result;
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        InterfaceAddress item;
        item.name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        item.up = (entry->ifa_flags & IFF_UP) != 0;
        item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        // The address may be null, and the cast to sockaddr_in is valid only for AF_INET. Other
        // entries are still listed, with ipv4 left empty.
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET) {
            std::array<char, INET_ADDRSTRLEN> text{};
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size()) != nullptr) {
                item.ipv4 = std::string(text.data());
            }
        }
        result.push_back(std::move(item));
    }
    return result;
}

std::optional<std::string> primaryIPv4Address() {
    return selectPrimaryIPv4(listInterfaceAddresses());
}

}  // namespace velquin::platform
