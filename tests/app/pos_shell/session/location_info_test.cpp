// The location-name and last-portal-sync holders, and this machine's LAN addresses in the main register's
// order of preference, from an injected interface list.

#include "app/pos_shell/session/location_info.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace location_info_test {

namespace {

// The list is captured by value, so the source can be called again after the caller's vector is
// gone. It gives an engaged optional even for an empty list; a listing that fails is a separate
// case, tested further down.
LanInterfaceSource lanSource(std::vector<LanAdresKandidaat> candidates) {
    return [candidates] { return std::optional<std::vector<LanAdresKandidaat>>(candidates); };
}

} // namespace

// Each row gives the adapters in a deliberately unsorted order together with the expected ranking
// and primary address. An unset primary is a valid outcome: the VPN row still lists its address
// but offers no primary.
TEST(LanIpv4Addresses, RankPhysicalAdaptersAndPrivateRangesFirst) {
    struct Case {
        const char* name;
        std::vector<LanAdresKandidaat> candidates;
        QStringList ranked;
        std::optional<QString> primary;
    };
    const std::vector<Case> cases = {
        {"physical 10/8 before a virtual switch's 192.168/16",
         {{"192.168.80.1", "vEthernet (Default Switch)"}, {"10.0.0.5", "Ethernet"}},
         {"10.0.0.5", "192.168.80.1"},
         QStringLiteral("10.0.0.5")},
        {"equal scores by address text",
         {{"192.168.1.4", "Ethernet 2"}, {"192.168.1.30", "Wi-Fi"}},
         {"192.168.1.30", "192.168.1.4"},
         QStringLiteral("192.168.1.30")},
        {"a VPN address alone is never primary", {{"100.101.102.103", "Tailscale"}}, {"100.101.102.103"}, {}},
        {"physical 172.20 before a virtual 10/8",
         {{"10.147.17.1", "ZeroTier One"}, {"172.20.1.5", "Ethernet"}},
         {"172.20.1.5", "10.147.17.1"},
         QStringLiteral("172.20.1.5")},
        {"br- counts only where a word begins",
         {{"192.168.5.1", "br-lan"}, {"10.1.1.1", "lanbr-1"}},
         {"10.1.1.1", "192.168.5.1"},
         QStringLiteral("10.1.1.1")},
        {"loopback and link-local are dropped", {{"169.254.10.10", "Ethernet"}, {"127.0.0.1", "lo"}}, {}, {}},
        {"one address on two adapters keeps its best place",
         {{"192.168.1.9", "VirtualBox Host-Only"}, {"10.0.0.7", "Ethernet"}, {"192.168.1.9", "Wi-Fi"}},
         {"192.168.1.9", "10.0.0.7"},
         QStringLiteral("192.168.1.9")},
    };
    for (const Case& c : cases) {
        const QStringList ranked = listLanIpv4Addresses(lanSource(c.candidates));
        EXPECT_EQ(ranked, c.ranked) << c.name;
        // The primary is chosen from the ranked list, which holds only addresses and no adapter
        // names.
        EXPECT_EQ(primaireLanIPv4(ranked), c.primary) << c.name;
    }
}

// Three ways to have no interfaces: the source answers nullopt, throws, or is an empty
// std::function. None of them may let an exception reach the caller.
TEST(LanIpv4Addresses, InterfacesThatCannotBeListedGiveAnEmptyList) {
    EXPECT_TRUE(
        listLanIpv4Addresses([] { return std::optional<std::vector<LanAdresKandidaat>>(); }).isEmpty());
    EXPECT_TRUE(listLanIpv4Addresses([]() -> std::optional<std::vector<LanAdresKandidaat>> {
                    throw std::runtime_error("no lanSource");
                }).isEmpty());
    EXPECT_TRUE(listLanIpv4Addresses(LanInterfaceSource()).isEmpty());
}

TEST(LocationInfoHolders, StartUnknownAndSignalOnlyRealChanges) {
    LocationInfoState names;
    EXPECT_EQ(names.value(), LocationInfo{});
    QSignalSpy namesChanged(&names, &LocationInfoState::changed);
    // The same value is set twice; the second call must stay silent, which leaves the signal count
    // at one.
    names.setValue({QStringLiteral("Eetcafé De Gouden Leeuw"), std::nullopt});
    names.setValue({QStringLiteral("Eetcafé De Gouden Leeuw"), std::nullopt});
    EXPECT_EQ(namesChanged.count(), 1);
    EXPECT_EQ(names.companyNameOrEmpty(), QStringLiteral("Eetcafé De Gouden Leeuw"));
    // QString() compares equal to an empty string, so this accepts either form for the unset name.
    EXPECT_EQ(names.locationNameOrEmpty(), QString());

    PortalSettingsLastSyncState lastSync;
    EXPECT_FALSE(lastSync.isKnown());
    QSignalSpy syncChanged(&lastSync, &PortalSettingsLastSyncState::changed);
    // Clocks in Amsterdam go from 02:00 to 03:00 that night, so 03:30 local is already summer time
    // and equals 01:30 UTC.
    const QDateTime local = QDateTime(QDate(2026, 3, 29), QTime(3, 30), QTimeZone("Europe/Amsterdam"));
    lastSync.setValue(local);
    // The same instant in another time spec is no change, so no second signal follows.
    lastSync.setValue(local.toUTC());
    EXPECT_EQ(syncChanged.count(), 1);
    // QDateTime equality compares instants and would hold for a local value too, so the UTC form
    // needs its own check.
    EXPECT_EQ(lastSync.value()->timeSpec(), Qt::UTC);
    EXPECT_EQ(*lastSync.value(), local);
}

} // namespace location_info_test
