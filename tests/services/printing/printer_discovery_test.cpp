/*
 * Scans loopback addresses for open TCP listeners and checks how interface addresses become the
 * hosts to probe. A fixed address source stands in for the machine's own networks, so a scan sees
 * exactly the hosts a test lists. The last test opens no sockets and feeds plain addresses to the
 * static helpers.
 */
#include "services/printing/printer_discovery.h"

#include <QCoroTask>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>

using namespace venquil;

namespace printer_discovery_test {

namespace {

class FixedAddresses final : public PrinterProbeAddressSource {
public:
    explicit FixedAddresses(QStringList addresses) : _addresses(std::move(addresses)) {}
    QStringList probeAddresses() override { return _addresses; }

private:
    QStringList _addresses;
};

QStringList loopbackHosts(int first, int last) {
    QStringList hosts;
    for (int n = first; n <= last; ++n)
        hosts << QStringLiteral("127.0.0.") + QString::number(n);
    return hosts;
}

// A printer stand-in: accepts connections on one loopback address.
std::unique_ptr<QTcpServer> fakePrinter(const QString& address, quint16 port = 0) {
    auto server = std::make_unique<QTcpServer>();
    // A failed bind gives null, which callers must assert on before use. Port 0 lets the system
    // pick a free port.
    if (!server->listen(QHostAddress(address), port))
        return nullptr;
    return server;
}

TEST(PrinterDiscoveryTest, FindsTheListeningFakesAndSkipsClosedPorts) {
    auto first = fakePrinter(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(first);
    // One scan probes a single port on all hosts, so the other fakes must bind the number the
    // first one was given.
    const quint16 port = first->serverPort();
    auto second = fakePrinter(QStringLiteral("127.0.0.42"), port);
    ASSERT_TRUE(second);
    // Listened once and closed again: nothing answers there any more.
    auto closed = fakePrinter(QStringLiteral("127.0.0.7"), port);
    ASSERT_TRUE(closed);
    closed->close();

    // 45 hosts: a full round of 40 and a round of 5; the second network starts a round of its own.
    QStringList hosts = loopbackHosts(1, 45);
    hosts << QStringLiteral("127.0.1.1");
    FixedAddresses source(hosts);
    NetworkPrinterDiscovery discovery(source, port);
    EXPECT_EQ(QCoro::waitFor(discovery.scanLocalSubnets()),
              (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.42")}));
}

TEST(PrinterDiscoveryTest, NothingToProbeFindsNothing) {
    FixedAddresses source({});
    // The port does not matter here, since no host is there to be probed.
    NetworkPrinterDiscovery discovery(source, 1);
    EXPECT_TRUE(QCoro::waitFor(discovery.scanLocalSubnets()).isEmpty());
}

TEST(PrinterDiscoveryTest, LocalPrefixesAreIpv4NonLoopbackAndEachOnce) {
    struct Case {
        const char* name;
        QStringList addresses;
        QStringList prefixes;
    };
    const std::vector<Case> cases{
        {"two interfaces in one network",
         {"192.0.2.23", "192.0.2.40", "198.51.100.9"},
         {"192.0.2", "198.51.100"}},
        {"loopback and IPv6 skipped", {"127.0.0.1", "::1", "fe80::1", "203.0.113.5"}, {"203.0.113"}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QHostAddress> addresses;
        for (const QString& text : c.addresses)
            addresses << QHostAddress(text);
        EXPECT_EQ(LocalSubnetProbeAddresses::localIpv4Slash24Prefixes(addresses), c.prefixes);
    }
    const QStringList hosts = LocalSubnetProbeAddresses::hostsOf({"192.0.2", "198.51.100"});
    // Each prefix gives hosts .1 to .254, without .0 and .255: 2 x 254 = 508. Index 253 is
    // therefore the last host of the first network and index 254 would open the second.
    ASSERT_EQ(hosts.size(), 508);
    EXPECT_EQ(hosts.front(), "192.0.2.1");
    EXPECT_EQ(hosts[253], "192.0.2.254");
    EXPECT_EQ(hosts.back(), "198.51.100.254");
}

} // namespace

} // namespace printer_discovery_test
