/*
 * Checks how a list of IPv4 addresses is ranked, how the primary one is picked and how the hub's
 * base URL is built from it. Made-up interfaces stand in for the computer's own adapters, so the
 * results do not depend on where the tests run. One test runs a table of interface lists through
 * all three functions; the other gives them sources that fail.
 */
#include "core/hub/hub_lan_address.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

using namespace venquil;

namespace hub_lan_address_test {

namespace {

// One interface with its IPv4 addresses, in the order the system gives them.
struct ListedInterface {
    QString name;
    QStringList addresses;
};

// Gives one candidate per address, in the listed order. The lambda keeps its own copy of the
// interfaces, so the source outlives the argument.
LanInterfaceSource listed(const std::vector<ListedInterface>& interfaces) {
    return [interfaces]() -> std::optional<std::vector<LanAdresKandidaat>> {
        std::vector<LanAdresKandidaat> candidates;
        for (const ListedInterface& entry : interfaces) {
            for (const QString& address : entry.addresses)
                candidates.push_back({address, entry.name});
        }
        return candidates;
    };
}

} // namespace

TEST(HubLanAddressTest, RanksPhysicalPrivateAddressesFirstAndPicksThePrimary) {
    struct Case {
        const char* name;
        std::vector<ListedInterface> interfaces;
        QStringList ranked;
        std::optional<QString> primary;
    };
    const std::vector<Case> cases = {
        {"virtual switch below a physical 10/8",
         {{"Ethernet", {"10.0.0.5"}}, {"vEthernet (Default Switch)", {"192.168.80.1"}}},
         {"10.0.0.5", "192.168.80.1"},
         QStringLiteral("10.0.0.5")},
        {"equal scores by text",
         {{"Wi-Fi", {"192.168.1.30"}}, {"Ethernet 2", {"192.168.1.4"}}},
         {"192.168.1.30", "192.168.1.4"},
         QStringLiteral("192.168.1.30")},
        {"only a public tunnel address",
         {{"Tailscale", {"100.101.102.103"}}},
         {"100.101.102.103"},
         std::nullopt},
        {"physical 172.16/12 above a virtual 10/8",
         {{"ZeroTier One", {"10.147.17.1"}}, {"enp3s0", {"172.20.1.5"}}},
         {"172.20.1.5", "10.147.17.1"},
         QStringLiteral("172.20.1.5")},
        {"br- must begin a word",
         {{"br-lan", {"192.168.2.1"}}, {"lanbr-1", {"10.1.1.1"}}},
         {"10.1.1.1", "192.168.2.1"},
         QStringLiteral("10.1.1.1")},
        {"link-local only", {{"eth0", {"169.254.10.10"}}}, {}, std::nullopt},
        {"one address on two adapters, at its better place",
         {{"VirtualBox Host-Only", {"192.168.56.1"}}, {"eth0", {"192.168.56.1", "10.0.0.2"}}},
         {"192.168.56.1", "10.0.0.2"},
         QStringLiteral("192.168.56.1")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const LanInterfaceSource lister = listed(k.interfaces);
        EXPECT_EQ(lanAdressenOpVoorkeur(lister), k.ranked);
        EXPECT_EQ(detectPrimaryLanIPv4(lister), k.primary);
        EXPECT_EQ(buildDefaultHubBaseUrl(8765, lister),
                  QStringLiteral("http://") + k.primary.value_or(QStringLiteral("127.0.0.1")) + ":8765");
    }
}

TEST(HubLanAddressTest, ASourceThatFailsGivesNothingAndTheLoopbackBaseAddress) {
    // An empty optional, an exception and an empty source must all end the same way; an exception
    // that escaped would fail the test.
    const std::vector<std::pair<const char*, LanInterfaceSource>> failing = {
        {"cannot list", [] { return std::optional<std::vector<LanAdresKandidaat>>(); }},
        {"throws",
         []() -> std::optional<std::vector<LanAdresKandidaat>> {
             throw std::runtime_error("no permission");
         }},
        {"no source", LanInterfaceSource()},
    };
    for (const auto& [name, source] : failing) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(lanAdressenOpVoorkeur(source).isEmpty());
        EXPECT_EQ(detectPrimaryLanIPv4(source), std::nullopt);
        EXPECT_EQ(buildDefaultHubBaseUrl(9000, source), "http://127.0.0.1:9000");
    }
}

} // namespace hub_lan_address_test
