// The machine's own address: the selection rule of each platform over interface lists, and
// the real interface list of this machine.
#include "NetworkInterfaces.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace velquin::platform {
namespace {

InterfaceAddress v4(const char* name, const char* address, bool up = true, bool loopback = false) {
    return InterfaceAddress{name, up, loopback, std::string(address)};
}

// An entry without an IPv4 address: an IPv6 or link-layer entry, or none at all.
InterfaceAddress other(const char* name, bool up = true, bool loopback = false) {
    return InterfaceAddress{name, up, loopback, std::nullopt};
}

// One row of the table, filled by position, so the field order must match the rows. An empty
// `chosen` means that no entry of the list qualifies.
struct SelectionCase {
    const char* what;
    InterfaceRule rule;
    std::vector<InterfaceAddress> list;
    std::optional<std::string> chosen;
};

// The Mac rows select by exact name, en0 or en1, whichever is listed first, and ignore the up
// flag. The Linux rows select by flags, the first entry that is up and not loopback, and ignore
// the name. Both pass over entries without an IPv4 address.
TEST(SelectPrimaryIPv4, PicksByTheRuleOfThePlatform) {
    const std::vector<SelectionCase> cases = {
        {"mac: empty list", InterfaceRule::Mac, {}, std::nullopt},
        {"mac: en0",
         InterfaceRule::Mac,
         {v4("lo0", "127.0.0.1", true, true), v4("en0", "192.168.1.20")},
         "192.168.1.20"},
        {"mac: en1 alone", InterfaceRule::Mac, {v4("en1", "10.0.0.7")}, "10.0.0.7"},
        {"mac: first of en0/en1 as listed",
         InterfaceRule::Mac,
         {v4("en1", "10.0.0.7"), v4("en0", "192.168.1.20")},
         "10.0.0.7"},
        {"mac: only en3", InterfaceRule::Mac, {v4("en3", "172.16.0.3")}, std::nullopt},
        {"mac: VPN and loopback ignored",
         InterfaceRule::Mac,
         {v4("utun0", "10.8.0.2"), v4("lo0", "127.0.0.1", true, true), v4("bridge0", "10.1.1.1")},
         std::nullopt},
        {"mac: IPv6 on en0 ignored",
         InterfaceRule::Mac,
         {other("en0"), v4("en1", "10.0.0.8")},
         "10.0.0.8"},
        {"mac: names must match exactly",
         InterfaceRule::Mac,
         {v4("en00", "10.0.0.9"), v4("en", "10.0.0.10"), v4("EN0", "10.0.0.11")},
         std::nullopt},
        {"mac: interface state does not matter",
         InterfaceRule::Mac,
         {v4("en0", "192.168.1.21", false)},
         "192.168.1.21"},
        {"linux: empty list", InterfaceRule::Linux, {}, std::nullopt},
        {"linux: loopback skipped",
         InterfaceRule::Linux,
         {v4("lo", "127.0.0.1", true, true), v4("eth0", "172.17.0.2")},
         "172.17.0.2"},
        {"linux: only loopback",
         InterfaceRule::Linux,
         {v4("lo", "127.0.0.1", true, true)},
         std::nullopt},
        {"linux: down interface skipped",
         InterfaceRule::Linux,
         {v4("eth0", "10.0.0.1", false), v4("wlan0", "192.168.0.5")},
         "192.168.0.5"},
        {"linux: first qualifying in list order",
         InterfaceRule::Linux,
         {v4("wlp2s0", "192.168.0.6"), v4("enp3s0", "10.0.0.2")},
         "192.168.0.6"},
        {"linux: IPv6-only entries skipped",
         InterfaceRule::Linux,
         {other("eth0"), v4("eth0", "10.0.0.3")},
         "10.0.0.3"},
        {"linux: any name counts",
         InterfaceRule::Linux,
         {v4("docker0", "172.17.0.1")},
         "172.17.0.1"},
        {"linux: en0 gets no preference",
         InterfaceRule::Linux,
         {v4("eth1", "10.0.0.4"), v4("en0", "10.0.0.5")},
         "10.0.0.4"},
        {"linux: no IPv4 anywhere",
         InterfaceRule::Linux,
         {other("eth0"), other("lo", true, true)},
         std::nullopt},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the label tells
    // which row failed.
    for (const SelectionCase& c : cases) {
        EXPECT_EQ(selectPrimaryIPv4(c.list, c.rule), c.chosen) << c.what;
    }
}

TEST(InterfaceList, ReadsTheMachinesLoopbackAndItsFlags) {
    const std::vector<InterfaceAddress> list = listInterfaceAddresses();
    // The loopback interface can also have an entry without an IPv4 address, such as its IPv6 one,
    // so the flag alone could find the wrong entry.
    const auto loopback = std::find_if(list.begin(), list.end(), [](const InterfaceAddress& e) {
        return e.loopback && e.ipv4.has_value();
    });
    // The checks below dereference the iterator, so the test has to stop here when nothing was
    // found.
    ASSERT_NE(loopback, list.end());
    EXPECT_TRUE(loopback->up);
    EXPECT_EQ(loopback->ipv4, "127.0.0.1");
}

TEST(InterfaceList, PrimaryAddressIsADottedAddressOfAnUpNonLoopbackInterface) {
    const std::optional<std::string> address = primaryIPv4Address();
    if (!address) {
        GTEST_SKIP() << "this machine has no IPv4 address outside the loopback";
    }
    in_addr parsed{};
    // inet_pton returns 1 only for a well-formed dotted address; 0 means that the text is not one.
    EXPECT_EQ(inet_pton(AF_INET, address->c_str(), &parsed), 1) << *address;
    const std::vector<InterfaceAddress> list = listInterfaceAddresses();
    // Both sides are optionals, and `address` holds a value once the skip above is passed, so an
    // entry without IPv4 cannot match.
    const auto entry = std::find_if(list.begin(), list.end(),
                                    [&](const InterfaceAddress& e) { return e.ipv4 == address; });
    ASSERT_NE(entry, list.end());
    // The flags are checked under the Linux rule only, because the Mac rule goes by name and may
    // choose an interface that is down.
    if (platformInterfaceRule() == InterfaceRule::Linux) {
        EXPECT_TRUE(entry->up);
        EXPECT_FALSE(entry->loopback);
    }
}

}  // namespace
}  // namespace velquin::platform
