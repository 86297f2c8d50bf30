// The main kitchen screen's portal link against the fake customer API: the portal's stations and rules
// replace the local ones when it manages them, the catalogue report goes out once per change and again
// after a failure, and an extra screen leaves the portal alone.

#include "kds_service_rig.h"

#include "core/domain/kitchen/kds_routing_config.h"
#include "services/customer_api/customer_api_client.h"
#include "support/fake_customer_api.h"
#include "support/loopback_wait.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_portal_link_test {

using namespace venquil::kds_service_testing;
using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;

// The canned answers and the request counts share these paths; a request to another path is not
// counted.
const QString kConfig = QStringLiteral("/customer/v1/device/kds/config");
const QString kCatalog = QStringLiteral("/customer/v1/device/kds/catalog");

// The client needs the fake cloud's address and the rig a pointer to the client, so the
// declaration order is cloud, client, rig. Destruction runs the other way, which stops the service
// before its client disappears.
class KdsPortalLinkTest : public ::testing::Test {
protected:
    int requestsTo(const QString& method, const QString& path) const {
        int count = 0;
        for (const auto& request : cloud.requests())
            count += request.method == method && request.path == path ? 1 : 0;
        return count;
    }
    // Searches from the newest request backwards. Without any PUT the result is a null value, so
    // tests first wait until a report has gone out.
    Json lastReport() const {
        for (auto it = cloud.requests().rbegin(); it != cloud.requests().rend(); ++it) {
            if (it->method == "PUT" && it->path == kCatalog)
                return Json::parse(it->body.toStdString());
        }
        return Json();
    }
    // Call this before rig.start(). The id "lokaal" does not occur in the portal answers, so the
    // station list shows at once which configuration is in force.
    void storeLocalStation() {
        rig.db.run([](AppDatabase& d) {
            KitchenRepository(d).upsertStation(KdsStationView{"lokaal", "Lokaal", 0, std::nullopt});
        });
    }

    FakeCustomerApi cloud;
    CustomerApiClient client{cloud.baseUrl(), QStringLiteral("kds-main"), QString::fromLatin1(kTenant)};
    KdsRig rig{&client};
};

TEST_F(KdsPortalLinkTest, ThePortalsConfigurationReplacesTheLocalOneAndIsNotReportedBack) {
    storeLocalStation();
    // Rule r2 has scope "table" and names no station. Of the two rules only r1 is taken over,
    // which the log line below confirms with "regels: 1".
    cloud.respondJson("GET", kConfig, 200, R"({"configured": true,
        "stations": [{"stationId": "grill", "name": "Grill", "colorArgb": 4281236786}],
        "rules": [{"ruleId": "r1", "scope": "category", "matchValue": "Soep", "stationId": "grill"},
                  {"ruleId": "r2", "scope": "table", "matchValue": "4"}]})");
    cloud.respondJson("PUT", kCatalog, 200, "{}");
    ASSERT_EQ(rig.start(), "");
    // The report's answer is read before the test goes on: a reply left open when the client goes would
    // strand the report's task.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.service->lastCatalogueReport().has_value(); }));
    EXPECT_EQ(requestsTo("PUT", kCatalog), 1);

    EXPECT_TRUE(rig.service->portalConfigured());
    ASSERT_EQ(rig.service->routingConfig().stations().size(), 1u);
    EXPECT_EQ(rig.service->routingConfig().stations()[0].id, "grill");
    // The rule says "Soep" and the lookup "soep": matching a category ignores case.
    EXPECT_EQ(rig.service->routingConfig().resolveStation(QStringLiteral("soep"), std::nullopt, std::nullopt),
              "grill");
    EXPECT_TRUE(rig.logged("[KdsService] Portal-werkplekken overgenomen (werkplekken: 1, regels: 1)"));
    // The first request of all must be the GET, so the configuration is fetched before the
    // catalogue is reported.
    const auto& get = cloud.requests().front();
    EXPECT_EQ(get.path, kConfig);
    EXPECT_EQ(get.header("x-location-id"), QString::fromLatin1(kLocation));
    EXPECT_EQ(get.header("x-tenant-id"), QString::fromLatin1(kTenant));

    const Json report = lastReport();
    EXPECT_EQ(report["kassaSysteem"], "venquil");
    // With the portal in charge the local configuration is left out of the report, although a
    // local station was stored beforehand.
    EXPECT_TRUE(report["localConfig"].is_null());

    // The same report is not sent twice.
    QCoro::waitFor(rig.service->portalSync());
    EXPECT_EQ(requestsTo("GET", kConfig), 2);
    EXPECT_EQ(requestsTo("PUT", kCatalog), 1);
}

TEST_F(KdsPortalLinkTest, ALocalConfigurationIsReportedAndAFailedReportIsSentAgain) {
    storeLocalStation();
    // The answer does contain a station, but "configured": false decides: station "x" is ignored
    // and "lokaal" stays.
    cloud.respondJson("GET", kConfig, 200,
                      R"({"configured": false, "stations": [{"stationId": "x", "name": "X"}]})");
    // The two answers are used in order: the report at start gets the 500, the next one the 200.
    cloud.respondJson("PUT", kCatalog, 500, "{}");
    cloud.respondJson("PUT", kCatalog, 200, "{}");
    ASSERT_EQ(rig.start(), "");
    // Waiting on lastCatalogueReport() would not work here, since it stays empty after a failed
    // report; the request count is the sign to go on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("PUT", kCatalog) == 1; }));
    EXPECT_FALSE(rig.service->portalConfigured());
    EXPECT_EQ(rig.service->lastCatalogueReport(), std::nullopt);
    ASSERT_EQ(rig.service->routingConfig().stations().size(), 1u);
    EXPECT_EQ(lastReport()["localConfig"]["stations"][0]["stationId"], "lokaal");

    QCoro::waitFor(rig.service->meldCatalogus());
    EXPECT_EQ(requestsTo("PUT", kCatalog), 2);
    EXPECT_TRUE(rig.service->lastCatalogueReport().has_value());
    // The report was accepted the second time, so this third call finds nothing changed and sends
    // nothing: the count stays at 2.
    QCoro::waitFor(rig.service->meldCatalogus());
    EXPECT_EQ(requestsTo("PUT", kCatalog), 2);
}

TEST_F(KdsPortalLinkTest, AMalformedAnswerStoresNothing) {
    storeLocalStation();
    // sortOrder holds text where a number belongs. That one field makes the whole answer count as
    // failed, so station "a" is not stored either.
    cloud.respondJson("GET", kConfig, 200,
                      R"({"configured": true, "stations": [{"stationId": "a", "name": "A",
        "sortOrder": "eerste"}]})");
    cloud.respondJson("PUT", kCatalog, 200, "{}");
    ASSERT_EQ(rig.start(), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.logged("[KdsService] Portal-config ophalen mislukt: "); }));
    // The catalogue is still reported; its answer is read before the client goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.service->lastCatalogueReport().has_value(); }));
    ASSERT_EQ(rig.service->routingConfig().stations().size(), 1u);
    EXPECT_EQ(rig.service->routingConfig().stations()[0].id, "lokaal");
}

TEST_F(KdsPortalLinkTest, AnExtraScreenLeavesThePortalAlone) {
    KdsSettingsUpdate update;
    update.screenRole = QStringLiteral("client");
    update.screenHost = QStringLiteral("127.0.0.1");
    // Nothing listens on this port, so the link to a main screen cannot come up and the test needs
    // no second service.
    update.screenHostPort = venquil::testing::closedLoopbackPort();
    rig.saveSettings(update);
    ASSERT_EQ(rig.start(), "");
    // Even a report asked for directly must not reach the portal from a client screen.
    QCoro::waitFor(rig.service->meldCatalogus());
    // The absence of a request cannot be awaited, so 100 ms are left for one that might start
    // late.
    QTest::qWait(100);
    EXPECT_TRUE(cloud.requests().empty());
}

} // namespace kds_portal_link_test
