/*
 * Checks the report of register counts and open tables that goes to the portal: its exact body,
 * when it is sent or held back, and what happens when a source has nothing to give. The fixture
 * connects a KassaTellingMelder to a fake server, a fixed clock and two loaders that read the
 * members `telling` and `tafels`; a test changes those or moves the clock, then calls report
 * again. The last test checks the loader that counts devices in a hub store.
 */
#include "core/hub/hub_state_fixture.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "services/customer_api/customer_api_client.h"
#include "services/hub/lan_status_report.h"
#include "support/fake_customer_api.h"
#include "support/task_run.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace venquil;

namespace lan_status_report_test {

using venquil::testing::FakeCustomerApi;
using venquil::testing::runToEnd;

const QString kTenant = QStringLiteral("11111111-2222-4333-8444-555555555555");
const QString kPath = QStringLiteral("/customer/v1/device/lan-status");

class LanStatusReportTest : public ::testing::Test {
protected:
    void SetUp() override { client = std::make_unique<CustomerApiClient>(api.baseUrl(), "hub-1", kTenant); }

    // The client may be null, which one test relies on. The loaders keep `this`, so a reporter
    // must not outlive the fixture; the tests hold it in a local variable.
    std::unique_ptr<KassaTellingMelder> melder(CustomerApiClient* withClient) {
        return std::make_unique<KassaTellingMelder>(
            withClient, "loc-1",
            // Copies: a coroutine returning a member would move from it.
            [this]() -> QCoro::Task<std::optional<KassaTelling>> {
                const std::optional<KassaTelling> counts = telling;
                co_return counts;
            },
            [this]() -> QCoro::Task<OpenTafelStand> {
                // An empty `tafels` plays a source that fails, and the report then goes out
                // without tables. An empty `telling` is passed on as no value and stops the report
                // altogether.
                if (!tafels)
                    throw std::runtime_error("open tafels niet beschikbaar");
                const OpenTafelStand stand = *tafels;
                co_return stand;
            },
            clock);
    }

    // True does not mean that something was sent: unchanged figures also give true, so the tests
    // check sent() beside it. A coroutine that ends in an error fails the test as well as giving
    // false.
    bool report(KassaTellingMelder& reporter) {
        auto outcome = runToEnd(reporter.meldNu());
        EXPECT_TRUE(outcome.ok());
        return outcome.ok() && outcome.value();
    }

    std::size_t sent() const { return api.requests().size(); }
    // Needs at least one received request, since back() on an empty list is undefined.
    Json lastBody() const { return Json::parse(api.requests().back().body.toStdString()); }

    FakeCustomerApi api;
    std::unique_ptr<CustomerApiClient> client;
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC)};
    std::optional<KassaTelling> telling = KassaTelling{3, 2};
    std::optional<OpenTafelStand> tafels =
        OpenTafelStand{"2026-03-02", 4, 12345, QDateTime(QDate(2026, 3, 2), QTime(10, 15), Qt::UTC)};
};

TEST_F(LanStatusReportTest, SendsTheFiguresOnceUntilTheyChangeOrAnHourPassed) {
    api.respondJson("POST", kPath, 200, "{}");
    auto reporter = melder(client.get());
    EXPECT_TRUE(report(*reporter));
    ASSERT_EQ(sent(), 1u);
    const auto& request = api.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("x-tenant-id"), kTenant);
    // Compared as text, so the key order and the UTC time format with milliseconds are fixed too.
    EXPECT_EQ(lastBody().dump(),
              R"({"locationId":"loc-1","total":3,"online":2,"openTafels":{"businessDate":"2026-03-02",)"
              R"("aantal":4,"totaalCents":12345,"oudsteGeopendOp":"2026-03-02T10:15:00.000Z"}})");

    clock.advanceSeconds(600);
    EXPECT_TRUE(report(*reporter));
    // Only the oldest opening time changed: not a change.
    tafels->oudsteGeopendOp = tafels->oudsteGeopendOp->addSecs(60);
    clock.advanceSeconds(600);
    EXPECT_TRUE(report(*reporter));
    EXPECT_EQ(sent(), 1u);

    // 600 + 600 + 2400 = 3600 s since the first report. The two quiet calls in between did not
    // restart the hour.
    clock.advanceSeconds(2400); // an hour after the accepted report
    EXPECT_TRUE(report(*reporter));
    EXPECT_EQ(sent(), 2u);

    // A changed count goes out at once, with no time passing on the clock.
    telling->online = 1;
    EXPECT_TRUE(report(*reporter));
    EXPECT_EQ(sent(), 3u);
    EXPECT_EQ(lastBody()["online"], 1);
}

TEST_F(LanStatusReportTest, RefusedReportIsSentAgainAndMissingTablesAreLeftOut) {
    api.respondJson("POST", kPath, 503, "{}");
    api.respondJson("POST", kPath, 200, "{}"); // answers every later request
    auto reporter = melder(client.get());
    tafels.reset(); // the open-table figures fail: the report goes without them
    EXPECT_FALSE(report(*reporter));
    EXPECT_FALSE(lastBody().contains("openTafels"));
    EXPECT_TRUE(report(*reporter)); // same figures, but the portal did not have them yet
    EXPECT_EQ(sent(), 2u);
    // The second attempt was accepted, so the same figures are now held back and the count stays
    // at 2.
    EXPECT_TRUE(report(*reporter));
    EXPECT_EQ(sent(), 2u);
}

TEST_F(LanStatusReportTest, WithoutClientOrHubNothingIsSent) {
    auto withoutClient = melder(nullptr);
    withoutClient->start();
    // Without a client, start() leaves the timer off, and a direct call gives false instead of
    // failing.
    EXPECT_FALSE(withoutClient->isTimerRunning());
    EXPECT_FALSE(report(*withoutClient));

    telling.reset(); // no hub store runs
    auto withoutHub = melder(client.get());
    EXPECT_FALSE(report(*withoutHub));
    EXPECT_EQ(sent(), 0u);
}

TEST(LanStatusReportCounts, CountsRegisteredDevicesAndThoseOnline) {
    venquil::testing::HubStateFixture hub;
    hub.hub([&] {
        hub.store().configureHubPresentation("hub-1", "instance-1", "Centrum", "http://127.0.0.1:1");
        hub.store().openPairingWindow(std::chrono::seconds(60));
        // Asks, is allowed on the main register's screen, and pairs.
        hub.store().registerDeviceWithoutCode("Kassa 2", std::nullopt, "kassa-2");
        hub.store().answerPairingApproval(QString(), "kassa-2", true);
        hub.store().registerDeviceWithoutCode("Kassa 2", std::nullopt, "kassa-2");
    });
    // The clock has to move before hub-1 is marked online: hub-1 is then fresh, while kassa-2 was
    // last heard of 150 s ago and no longer counts as online.
    hub.clock.advanceSeconds(150);
    hub.hub([&] { hub.store().markDeviceOnline("hub-1", hub.clock.nowUtc()); });
    const auto counts = runToEnd(hubKassaTellingLader(hub.database(), hub.store(), hub.clock)());
    ASSERT_TRUE(counts.ok());
    // Two registered, the hub itself included, and one online.
    EXPECT_EQ(counts.value(), (KassaTelling{2, 1}));
}

} // namespace lan_status_report_test
