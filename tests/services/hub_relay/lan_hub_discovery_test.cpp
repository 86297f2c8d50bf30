/*
 * Runs hub discovery against listeners on loopback addresses and checks which hubs it reports, in
 * what order, and how it paces its probes. DiscoverHosts starts HTTP servers on one shared port,
 * gives their addresses to a HubLanDiscovery and counts the requests that arrive; mixedHosts fills
 * it with acceptable and unacceptable answers for two of the tests. The other tests use the real
 * hub server, silent TCP listeners for the timing, and plain address lists for the subnet rules.
 */
#include "services/hub/lan_hub_discovery.h"
#include "services/network/http/lan_http_server.h"
#include "support/hub_test_server.h"
#include "support/task_run.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace venquil;

namespace lan_hub_discovery_test {

using venquil::testing::runToEnd;

const QString kTenant = QStringLiteral("tenant-a");
const QString kLocation = QStringLiteral("location-a");

// A complete, acceptable answer; tests spoil or remove single fields of a copy. No listener here
// uses the announced baseUrl, so a result that carried it would show up at once.
Json hubAnswer(const QString& deviceId, const QString& tenantId, const QString& locationId) {
    return Json{{"service", "venquil-hub"},
                {"hubDeviceId", deviceId},
                {"tenantId", tenantId},
                {"locationId", locationId},
                {"deviceDisplayName", "Hoofdkassa bar"},
                {"locationDisplayName", "Centrum"},
                {"protocolVersion", "1.0.0"},
                {"baseUrl", "http://10.9.9.9:8765"},
                {"pairingRequired", false}};
}

// Loopback hosts that answer the discover route as given; every host uses the same port.
class DiscoverHosts {
public:
    // `answers[i]` is served on 127.0.0.(i + 2); none leaves that address without a listener.
    // The port the first listener got may be taken on another address by another test: then all start
    // again on a fresh port.
    explicit DiscoverHosts(const std::vector<std::optional<LanHttpResponse>>& answers) {
        // A constructor cannot use ASSERT macros, so running out of attempts records a failure and
        // leaves an object with no hosts and port 0.
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (listenAll(answers))
                return;
            // Leftovers of a failed attempt have to go first: kept hosts would be listed twice,
            // and a port other than 0 would ask for the same taken port again.
            servers.clear();
            hosts.clear();
            port = 0;
        }
        ADD_FAILURE() << "no port free on every address";
    }

    bool listenAll(const std::vector<std::optional<LanHttpResponse>>& answers) {
        for (std::size_t index = 0; index < answers.size(); ++index) {
            const QString host = QStringLiteral("127.0.0.%1").arg(index + 2);
            hosts.push_back(host);
            // The address is already on the list at this point, so a host without an answer is
            // still probed and finds nobody listening.
            if (!answers[index])
                continue;
            LanHttpRouter router;
            // The handler keeps `this`, so the object must stay where it was built while its
            // servers run. Returning it from mixedHosts is fine because C++17 builds that result
            // directly in the caller's variable.
            router.add(
                "GET", "/hub/v1/discover",
                [this, answer = *answers[index]](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
                    ++requests;
                    co_return answer;
                },
                LanHttpAccess::open);
            auto server = std::make_unique<LanHttpServer>(std::move(router));
            const auto failure = server->listen(QHostAddress(host), port);
            if (failure)
                return false;
            // The first listener asks for port 0 and gets a free one from the system; later
            // listeners must bind that same number, since a discovery has one port for all hosts.
            if (port == 0)
                port = server->port();
            servers.push_back(std::move(server));
        }
        return true;
    }
    // The address list is copied into the lambda, so the discovery does not depend on `hosts`
    // afterwards. With the default batch of 3, the nine mixed hosts take three batches, which lets
    // the order check span batches.
    HubLanDiscovery discovery(std::optional<HubDiscoveryScope> scope = std::nullopt, int batchSize = 3) {
        return HubLanDiscovery([list = hosts] { return list; },
                               HubLanDiscovery::Options{port, batchSize, scope});
    }

    QStringList hosts;
    quint16 port = 0;
    int requests = 0;
    // Declared last so that it is destroyed first: the handlers write to `requests`, which has to
    // outlive the servers.
    std::vector<std::unique_ptr<LanHttpServer>> servers;
};

DiscoverHosts mixedHosts() {
    Json otherService = hubAnswer("x", kTenant, kLocation);
    otherService["service"] = "printer";
    Json wrongType = hubAnswer("hub-wrong-type", kTenant, kLocation);
    // A number where text is expected has to disqualify this one answer without ending the scan.
    wrongType["tenantId"] = 7;
    Json unnamed = hubAnswer("hub-c", kTenant, kLocation);
    unnamed.erase("deviceDisplayName");
    return DiscoverHosts(
        {LanHttpResponse::json(200, hubAnswer("hub-a", kTenant, kLocation)), std::nullopt,
         LanHttpResponse::json(200, otherService),
         LanHttpResponse::json(200, hubAnswer("hub-b", QStringLiteral("tenant-b"), kLocation)),
         LanHttpResponse::json(200, wrongType),
         LanHttpResponse::json(404, hubAnswer("hub-404", kTenant, kLocation)),
         LanHttpResponse::json(200, hubAnswer("hub-other-location", kTenant, "location-b")),
         LanHttpResponse::text(200, "not json"), LanHttpResponse::json(200, unnamed)});
}

TEST(LanHubDiscovery, FindsHubsInProbeOrderAndLeavesOutEverythingElse) {
    DiscoverHosts hosts = mixedHosts();
    HubLanDiscovery discovery = hosts.discovery();
    const auto found = runToEnd(discovery.discoverHubs(std::chrono::milliseconds(2000)));
    ASSERT_TRUE(found.ok());
    std::vector<QString> ids;
    for (const auto& hub : found.value())
        ids.push_back(hub.hubDeviceId);
    // The order is that of the address list, not of whichever host answered first.
    EXPECT_EQ(ids, (std::vector<QString>{"hub-a", "hub-b", "hub-other-location", "hub-c"}));

    const HubDiscoverResult& first = found.value().front();
    // The probed address, not the one the answer announces.
    EXPECT_EQ(first.baseUrl, QStringLiteral("http://127.0.0.2:%1").arg(hosts.port));
    EXPECT_EQ(first.deviceDisplayName, "Hoofdkassa bar");
    EXPECT_EQ(first.locationDisplayName, "Centrum");
    // A missing optional name stays empty, whereas the missing device name of hub-c, checked next,
    // is replaced by a default.
    EXPECT_FALSE(first.tenantDisplayName.has_value());
    EXPECT_EQ(found.value().back().deviceDisplayName, "Hoofdkassa");
}

TEST(LanHubDiscovery, ScopeNeverReportsAHubOfAnotherTenantOrLocation) {
    DiscoverHosts hosts = mixedHosts();
    HubLanDiscovery discovery = hosts.discovery(HubDiscoveryScope{kTenant, kLocation});
    const auto found = runToEnd(discovery.discoverHubs(std::chrono::milliseconds(2000)));
    ASSERT_TRUE(found.ok());
    std::vector<QString> ids;
    for (const auto& hub : found.value())
        ids.push_back(hub.hubDeviceId);
    EXPECT_EQ(ids, (std::vector<QString>{"hub-a", "hub-c"}));

    // hub-b does answer, but the scope hides it. That is a successful search with an empty value,
    // not an error.
    const auto other = runToEnd(discovery.findHubById("hub-b"));
    ASSERT_TRUE(other.ok());
    EXPECT_FALSE(other.value().has_value());
    const auto byId = runToEnd(discovery.findHubById("hub-c"));
    ASSERT_TRUE(byId.ok() && byId.value().has_value());
    // hub-c is the ninth answer: index 8 + 2 gives 127.0.0.10.
    EXPECT_EQ(byId.value()->baseUrl, QStringLiteral("http://127.0.0.10:%1").arg(hosts.port));

    // The request count before and after shows that a blank id is turned down before any host is
    // contacted.
    const int before = hosts.requests;
    const auto empty = runToEnd(discovery.findHubById(" "));
    ASSERT_TRUE(empty.ok());
    EXPECT_FALSE(empty.value().has_value());
    EXPECT_EQ(hosts.requests, before);
}

TEST(LanHubDiscovery, FindsTheRealHubServerThroughTheInjectedAddresses) {
    venquil::testing::HubTestServer hub;
    // The hub is expected at the second address, so the search has to get past a first one that
    // yields no hub.
    const QStringList addresses{"127.0.0.30", "127.0.0.1"};
    HubLanDiscovery discovery(
        [addresses] { return addresses; },
        HubLanDiscovery::Options{hub.port(), HubLanDiscovery::kBatchSize,
                                 HubDiscoveryScope{hub.config().tenantId, hub.config().locationId}});
    const auto found = runToEnd(discovery.findHubById(hub.config().hubDeviceId));
    ASSERT_TRUE(found.ok());
    ASSERT_TRUE(found.value().has_value());
    EXPECT_EQ(found.value()->baseUrl, QStringLiteral("http://127.0.0.1:%1").arg(hub.port()));
    EXPECT_EQ(found.value()->tenantId, hub.config().tenantId);
    EXPECT_EQ(found.value()->locationId, hub.config().locationId);

    // A register of another location does not take this hub.
    HubLanDiscovery elsewhere([addresses] { return addresses; },
                              HubLanDiscovery::Options{hub.port(), HubLanDiscovery::kBatchSize,
                                                       HubDiscoveryScope{hub.config().tenantId, "loc-2"}});
    const auto none = runToEnd(elsewhere.discoverHubs());
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().empty());
}

TEST(LanHubDiscovery, ProbesABatchAtATimeAndGivesUpOnSilentHosts) {
    // Hosts that accept the connection and never answer.
    std::vector<std::unique_ptr<QTcpServer>> silent;
    // -1 marks a host that was never contacted, which the check for values of at least 0 would
    // catch.
    std::vector<qint64> acceptedAtMs(4, -1);
    QElapsedTimer clock;
    quint16 port = 0;
    QStringList hosts;
    for (int index = 0; index < 4; ++index) {
        auto server = std::make_unique<QTcpServer>();
        const QString host = QStringLiteral("127.0.0.%1").arg(20 + index);
        ASSERT_TRUE(server->listen(QHostAddress(host), port)) << server->errorString().toStdString();
        port = server->serverPort();
        // `raw` and `index` are captured by value because both change with each pass and `server`
        // is moved away below. The clock and the time list are captured by reference and outlive
        // the scan.
        QObject::connect(server.get(), &QTcpServer::newConnection, server.get(),
                         [&, raw = server.get(), index] {
                             while (QTcpSocket* socket = raw->nextPendingConnection()) {
                                 socket->setParent(raw);
                                 acceptedAtMs[index] = clock.elapsed();
                             }
                         });
        hosts.push_back(host);
        silent.push_back(std::move(server));
    }
    // A batch of 2 splits the four hosts into .20 and .21, then .22 and .23.
    HubLanDiscovery discovery([hosts] { return hosts; }, HubLanDiscovery::Options{port, 2, std::nullopt});
    // Started once all listeners are ready, so the recorded times count from the start of the
    // scan.
    clock.start();
    // The 300 ms apply to each host, so two silent batches take about 600 ms together.
    const auto found = runToEnd(discovery.discoverHubs(std::chrono::milliseconds(300)));
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(found.value().empty());
    for (qint64 at : acceptedAtMs)
        EXPECT_GE(at, 0);
    // The second batch starts only after the first has timed out (300 ms after the scan began).
    EXPECT_GE(acceptedAtMs[2], 250);
    // 250 instead of 300 leaves some slack for timer precision.
    EXPECT_GE(acceptedAtMs[3], 250);
    // Compares the later time of the first pair with the earlier time of the second, so the
    // batches may not overlap whatever the absolute times are.
    EXPECT_LE(std::max(acceptedAtMs[0], acceptedAtMs[1]), std::min(acceptedAtMs[2], acceptedAtMs[3]));
}

TEST(LanHubDiscovery, AddressesComeFromTheUsablePrivateNetworks) {
    struct Case {
        const char* address;
        bool usable;
    };
    for (const Case& c : {Case{"127.0.0.1", false}, Case{"169.254.3.4", false}, Case{"10.1.2.3", true},
                          Case{"192.168.1.23", true}, Case{"172.15.0.5", false}, Case{"172.32.0.5", false},
                          Case{"172.16.0.5", true}, Case{"172.31.255.1", true}, Case{"8.8.8.8", false}})
        EXPECT_EQ(isUsableLanIpv4(c.address), c.usable) << c.address;

    const std::vector<LanAdresKandidaat> interfaces{{"127.0.0.1", "lo"},
                                                    {"192.168.1.23", "eth0"},
                                                    {"169.254.1.1", "eth1"},
                                                    {"192.168.1.40", "wlan0"},
                                                    {"10.0.5.2", "eth2"}};
    // Five interfaces give two prefixes: loopback and link-local drop out, and eth0 and wlan0
    // share 192.168.1, which is listed once, at its first appearance.
    EXPECT_EQ(candidateSubnetPrefixes(interfaces), (QStringList{"192.168.1", "10.0.5"}));
    const QStringList hosts = lanHubProbeAddresses([interfaces] { return interfaces; })();
    // Two prefixes of 254 hosts each, .1 to .254, make 508. The register's own addresses are
    // therefore not taken out. Index 253 ends the first subnet and 254 begins the second.
    ASSERT_EQ(hosts.size(), 508);
    EXPECT_EQ(hosts.front(), "192.168.1.1");
    EXPECT_EQ(hosts[253], "192.168.1.254");
    EXPECT_EQ(hosts[254], "10.0.5.1");

    // Only loopback and link-local: nothing to scan, and no request is made.
    HubLanDiscovery none(lanHubProbeAddresses([] {
        return std::vector<LanAdresKandidaat>{{"127.0.0.1", "lo"}, {"169.254.7.7", "eth0"}};
    }));
    // Having nothing to scan counts as success with an empty list, not as an error.
    const auto found = runToEnd(none.discoverHubs());
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(found.value().empty());
}

} // namespace lan_hub_discovery_test
