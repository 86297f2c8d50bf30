// The online order count and notice providers over a real online order service talking to the fake web
// shop on loopback, with a short pause between passes.

#include "app/online/online_new_orders_provider.h"

#include "app/online/online_wachter_melding_provider.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/settings/venquil_settings_sources.h"
#include "services/online/online_orders_service.h"
#include "services/printing/print_event_publisher.h"
#include "support/fake_online_api.h"
#include "support/qstring_print.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace venquil;

namespace online_new_orders_provider_test {

using namespace venquil::testing;

const QString kDevice = QStringLiteral("kassa-1");
const QString kCloudTenant = QStringLiteral("0b7d5a34-2f0e-4c8e-9d3a-6f1c2b3a4d5e");

// A pickup order still awaiting acceptance, with a total of 1000 cents and no lines. The public
// code is the id in upper case, so web-1 appears as WEB-1 in the notice text that the tests
// compare.
Json newOrder(const QString& id) {
    return Json{{"id", id},
                {"publicCode", id.toUpper()},
                {"status", "awaiting_acceptance"},
                {"fulfillmentType", "pickup"},
                {"paymentMode", "pay_on_pickup"},
                {"paymentStatus", "pending"},
                {"customerName", "Eva"},
                {"totalCents", 1000},
                {"lines", Json::array()}};
}

// Runs the event loop until the condition holds or ten seconds have passed. The condition is asked
// once more at the end, so one that came true in the last round still counts.
bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Supplies the provider's callbacks from plain members, which a test changes to steer acceptance
// and reads back to see what was handled. Everything runs on the test's own event loop, so nothing
// advances unless a test processes events.
class OnlineNewOrdersProviderTest : public ::testing::Test {
protected:
    OnlineNewOrdersProviderTest() {
        // Changes one field of the shop's current fulfillment settings and leaves the others as
        // they were.
        Json fulfillment = shop.fulfillment();
        fulfillment["autoAcceptEnabled"] = true;
        shop.setFulfillment(fulfillment);
        shop.addOrder(newOrder(QStringLiteral("web-1")));
    }

    OnlineNewOrdersProvider::Config config() {
        OnlineNewOrdersProvider::Config c;
        // The callbacks capture the fixture, so a provider must not outlive it; the tests keep
        // theirs as a local in the test body.
        c.maakService = [this] {
            return OnlineOrdersService::tryCreate(kDevice, kSalesLocation, kCloudTenant, {}, shop.baseUrl());
        };
        c.deviceId = kDevice;
        // Taken when config() runs, so a test sets it beforehand. The user below is fetched
        // through a callback and can still change afterwards.
        c.viaHoofdkassa = viaHoofdkassa;
        c.gebruiker = [this] { return gebruiker; };
        c.markerBestaat = [this](QString key) { return marker(std::move(key)); };
        c.verwerk = [this](OnlineOrderDetail detail) { return verwerk(std::move(detail)); };
        c.meldingen = &meldingen;
        c.pauze = std::chrono::milliseconds(5);
        return c;
    }

    // An order counts as handled once it reached the handling.
    QCoro::Task<bool> marker(QString keyArgument) {
        const QString key = keyArgument;
        const QString prefix = QStringLiteral("online.verwerkt.");
        // The key online.verwerkt.web-1 yields web-1, which is then looked up among the handled
        // ids. A key without the prefix answers false.
        co_return key.startsWith(prefix) && verwerkt.contains(key.mid(prefix.size()));
    }

    QCoro::Task<std::optional<QString>> verwerk(OnlineOrderDetail detailArgument) {
        const OnlineOrderDetail detail = detailArgument;
        // Recorded before any waiting, so a test can tell that handling has begun while the gate
        // still holds it.
        verwerkt.append(detail.summary.id);
        if (poort) {
            auto waiting = qCoro(*poort).waitForTimeout();
            co_await waiting;
        }
        // This text becomes the last part of the acceptance notice.
        co_return std::optional<QString>(QStringLiteral("Geboekt."));
    }

    // Waits for the end of the first pass: the second one has begun reading the queue.
    bool passEnded(std::size_t passes = 1) {
        // Counts the queue reads the shop has recorded since its requests were last cleared. With
        // passes at 1 it needs a second read.
        return waitUntil([&] { return shop.requestsOf(FakeOnlineRoute::orders).size() > passes; });
    }

    FakeOnlineApi shop;
    OnlineWachterMeldingProvider meldingen;
    bool viaHoofdkassa = false;
    VenquilUserContext gebruiker = VenquilUserContext::signedOut();
    QStringList verwerkt;
    // Not owned. While set, handling waits for this timer; when null, it finishes at once.
    QTimer* poort = nullptr;
};

TEST_F(OnlineNewOrdersProviderTest, WithoutServiceTheCountIsZeroAndNothingIsPolled) {
    TempAppDatabase db;
    PrintEventPublisher publisher;
    PosShellRootOptions options;
    options.customerApiBaseUrl = QString();
    options.documentsFolder = db.folder();
    const std::unique_ptr<PosShellDependencies> deps = createPosShellDependencies(
        db.database(), kDevice, QStringLiteral("Kassa 1"), kSalesLocation, kSalesTenant, publisher, options);
    PosShellController controller(*deps, true, PosShellReaders{});

    // Uses the configuration built from real shell dependencies instead of config(), so the
    // fixture's shop is not wired in. The checks follow without running the event loop and see the
    // state watch() leaves behind.
    OnlineNewOrdersProvider provider(onlineNewOrdersConfig(*deps, controller, {}, {}));
    provider.watch();

    EXPECT_EQ(provider.count(), 0);
    EXPECT_FALSE(provider.isPolling());
    provider.unwatch();
}

// Acceptance is expected only when the register does not go through the main register and there is
// either a user id or the built-in owner. Otherwise the order stays waiting and is counted.
TEST_F(OnlineNewOrdersProviderTest, AutomaticAcceptanceNeedsTheMainRegisterAndAnOperator) {
    struct Case {
        const char* name;
        bool viaHoofdkassa;
        std::optional<QString> userId;
        bool owner;
        bool accepted;
    };
    for (const Case& c : {Case{"main register, operator", false, QStringLiteral("user-1"), false, true},
                          Case{"main register, built-in owner", false, std::nullopt, true, true},
                          Case{"extra register", true, QStringLiteral("user-1"), false, false},
                          Case{"nobody signed in", false, std::nullopt, false, false}}) {
        SCOPED_TRACE(c.name);
        // Puts web-1 back in the queue after a case that accepted it. The extra register case
        // leaves it waiting, so the last case's count of 1 also relies on the same id not being
        // queued twice.
        shop.addOrder(newOrder(QStringLiteral("web-1")));
        // Without this, reads from the previous case would satisfy passEnded() too early.
        shop.clearRequests();
        // Makes marker() answer false for web-1 again, so the order is new to this case.
        verwerkt.clear();
        meldingen.setMelding(std::nullopt);
        viaHoofdkassa = c.viaHoofdkassa;
        gebruiker.userId = c.userId;
        gebruiker.isSystemOwner = c.owner;

        OnlineNewOrdersProvider provider(config());
        provider.watch();
        ASSERT_TRUE(passEnded());
        provider.unwatch();

        EXPECT_EQ(shop.requestsOf(FakeOnlineRoute::accept).size(), c.accepted ? 1u : 0u);
        EXPECT_EQ(provider.count(), c.accepted ? 0 : 1);
        EXPECT_EQ(verwerkt, c.accepted ? QStringList{"web-1"} : QStringList{});
        // Both accepting cases expect number 1, as numbering starts afresh with each new provider.
        EXPECT_EQ(
            meldingen.melding(),
            c.accepted
                ? std::optional<OnlineWachterMelding>(
                      {QStringLiteral("Online bestelling #WEB-1 automatisch geaccepteerd. Geboekt."), 1})
                : std::nullopt);
    }
}

TEST_F(OnlineNewOrdersProviderTest, PollsWhileWatchedAndDropsANoticeAfterTheStop) {
    gebruiker.userId = QStringLiteral("user-1");
    // Holds the handling of the accepted order until the test lets it go.
    QTimer gate;
    gate.setSingleShot(true);
    // Longer than the ten seconds waitUntil() allows, so the gate cannot open by itself before
    // both unwatch() calls.
    gate.start(60'000);
    poort = &gate;

    OnlineNewOrdersProvider provider(config());
    // Watching is counted: two calls need two unwatch() calls, and only the second of those stops
    // the polling.
    provider.watch();
    provider.watch();
    ASSERT_TRUE(waitUntil([&] { return !verwerkt.isEmpty(); }));
    // One screen leaves: the run goes on.
    provider.unwatch();
    EXPECT_TRUE(provider.isPolling());
    // The last one leaves while the accepted order is still being handled.
    provider.unwatch();
    EXPECT_FALSE(provider.isPolling());
    const std::size_t reads = shop.requestsOf(FakeOnlineRoute::orders).size();

    // Restarts the timer with no delay, so the held handling completes in the loop below, after
    // the stop.
    gate.start(0);
    // 200 ms is forty times the 5 ms pause, enough for a run that had not stopped to show up as
    // extra reads.
    QDeadlineTimer settle(200);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    EXPECT_EQ(meldingen.melding(), std::nullopt);
    EXPECT_EQ(shop.requestsOf(FakeOnlineRoute::orders).size(), reads);

    // Watched again: a new run with its own notice count.
    poort = nullptr;
    // A new id is needed, because web-1 is already in verwerkt and marker() reports it as handled.
    shop.addOrder(newOrder(QStringLiteral("web-2")));
    provider.watch();
    ASSERT_TRUE(waitUntil([&] { return meldingen.melding().has_value(); }));
    EXPECT_EQ(meldingen.melding()->volgnummer, 1);
    provider.unwatch();
}

} // namespace online_new_orders_provider_test
