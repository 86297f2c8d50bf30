#include "core/hub/hub_lan_address.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace hub_lan_address_test {

namespace {

class ListedInterfaces final : public LanInterfaceLister {
public:
    explicit ListedInterfaces(std::vector<LanInterfaceEntry> interfaces)
        : _interfaces(std::move(interfaces)) {}
    std::vector<LanInterfaceEntry> listInterfaces() const override { return _interfaces; }

private:
    std::vector<LanInterfaceEntry> _interfaces;
};

class FailingInterfaces final : public LanInterfaceLister {
public:
    std::vector<LanInterfaceEntry> listInterfaces() const override {
        throw std::runtime_error("no permission");
    }
};

} // namespace

TEST(HubLanAddressTest, RanksPhysicalPrivateAddressesFirstAndPicksThePrimary) {
    struct Case {
        const char* name;
        std::vector<LanInterfaceEntry> interfaces;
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
        {"IPv6 addresses are left out",
         {{"eth0", {"fd00::1", "2001:db8::5", "192.168.1.9"}}},
         {"192.168.1.9"},
         QStringLiteral("192.168.1.9")},
        {"one address on two adapters, at its better place",
         {{"VirtualBox Host-Only", {"192.168.56.1"}}, {"eth0", {"192.168.56.1", "10.0.0.2"}}},
         {"192.168.56.1", "10.0.0.2"},
         QStringLiteral("192.168.56.1")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const ListedInterfaces lister(k.interfaces);
        EXPECT_EQ(lanAdressenOpVoorkeur(lister), k.ranked);
        EXPECT_EQ(detectPrimaryLanIPv4(lister), k.primary);
        EXPECT_EQ(buildDefaultHubBaseUrl(8765, lister),
                  QStringLiteral("http://") + k.primary.value_or(QStringLiteral("127.0.0.1")) + ":8765");
    }
}

TEST(HubLanAddressTest, AListerThatFailsGivesNothingAndTheLoopbackBaseAddress) {
    const FailingInterfaces lister;
    EXPECT_TRUE(lanAdressenOpVoorkeur(lister).isEmpty());
    EXPECT_EQ(detectPrimaryLanIPv4(lister), std::nullopt);
    EXPECT_EQ(buildDefaultHubBaseUrl(9000, lister), "http://127.0.0.1:9000");
}

TEST(HubLanAddressTest, TheSystemListerLeavesOutLoopbackAndLinkLocalAddresses) {
    // Reads this machine's interfaces only; nothing is sent.
    for (const LanInterfaceEntry& entry : GetifaddrsLanInterfaceLister::instance().listInterfaces()) {
        EXPECT_FALSE(entry.name.isEmpty());
        for (const QString& address : entry.addresses) {
            EXPECT_FALSE(address.startsWith(QStringLiteral("127."))) << address.toStdString();
            EXPECT_FALSE(address.startsWith(QStringLiteral("169.254."))) << address.toStdString();
            EXPECT_FALSE(address.startsWith(QStringLiteral("fe80"))) << address.toStdString();
            EXPECT_NE(address, "::1");
        }
    }
    const QString base = buildDefaultHubBaseUrl(8765, GetifaddrsLanInterfaceLister::instance());
    EXPECT_TRUE(base.startsWith(QStringLiteral("http://")) && base.endsWith(QStringLiteral(":8765")));
}

} // namespace hub_lan_address_test
