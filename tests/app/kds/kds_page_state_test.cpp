// The kitchen display page's state without a screen, over a real kitchen display service: relayed
// "kds.ticket" events reach the engine and other events do not, a new ticket flashes and rings the bell
// (not with the sound off), the theme switch is kept for the location, the settings button opens the
// settings sheet, the memory freed goes back after a wave of tickets, and closing ends the page's
// subscriptions while the service runs on.

#include "app/kds/kds_ticket_grid_model.h"
#include "app/kds/settings/kds_settings_sheet_model.h"
#include "core/hub/hub_state_records.h"
#include "core/kitchen/intake/venquil_ticket_mapper.h"
#include "core/kitchen/kds_screen_controller.h"
#include "core/kitchen/kitchen_engine.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "kds_page_rig.h"
#include "services/settings/venquil_settings_providers.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_page_state_test {

using namespace venquil::kds_page_rig;
using namespace venquil::kds_test_orders;

struct StartedPage {
    explicit StartedPage(const std::function<void(KdsDevice&)>& before = {}) {
        if (before)
            before(device);
        page = std::make_unique<KdsShellPageState>();
        page->setSessionObject(device.session.get());
        page->onFirstFrame();
        ok = QTest::qWaitFor([&] { return page->isReady() || page->startError(); }, 10000) && page->isReady();
    }

    KdsDevice device;
    std::unique_ptr<KdsShellPageState> page;
    bool ok = false;
};

HubEventEnvelope hubEvent(const QString& type, const QString& documentId) {
    HubEventEnvelope envelope;
    envelope.eventId = QStringLiteral("evt-") + documentId;
    envelope.sourceDeviceId = QStringLiteral("hoofdkassa");
    envelope.eventType = type;
    envelope.occurredAt = kdsNow();
    envelope.payload = Json::parse(QStringLiteral(R"({"screenKey": "", "documentId": "%1", "ticket": {
        "orderId": "o-%1", "tableNumber": "5", "trigger": "table_booking",
        "lines": [{"id": "l-%1", "name": "Stoofvlees", "quantity": 2}]}})")
                                       .arg(documentId)
                                       .toStdString());
    return envelope;
}

TEST(KdsPageState, ARelayedKitchenTicketReachesTheEngineAndOtherEventsDoNot) {
    StartedPage kds;
    ASSERT_TRUE(kds.ok);
    KitchenEngine& engine = kds.device.service().engine();

    kds.page->onHubEvent(hubEvent(QStringLiteral("kds.ticket"), QStringLiteral("relay-1")));
    const QString relayed = VenquilTicketMapper::kitchenOrderIdFor(QStringLiteral("relay-1"));
    ASSERT_TRUE(engine.order(relayed).has_value());
    EXPECT_EQ(engine.order(relayed)->lines.at(0).productName, "Stoofvlees");
    ASSERT_TRUE(QTest::qWaitFor([&] { return kds.page->visibleOrders().size() == 1; }));

    kds.page->onHubEvent(hubEvent(QStringLiteral("order.snapshot.updated"), QStringLiteral("relay-2")));
    EXPECT_FALSE(engine.order(VenquilTicketMapper::kitchenOrderIdFor(QStringLiteral("relay-2"))).has_value());

    // A ticket the mapping cannot read is dropped without reaching the page.
    HubEventEnvelope broken = hubEvent(QStringLiteral("kds.ticket"), QStringLiteral("relay-3"));
    broken.payload["ticket"]["lines"] = "geen lijst";
    kds.page->onHubEvent(broken);
    EXPECT_EQ(engine.allOrders().size(), 1u);
}

TEST(KdsPageState, ANewTicketFlashesForItsTimeAndRingsTheBell) {
    StartedPage kds([](KdsDevice& device) {
        KdsSettingsUpdate update;
        update.soundVolume = 40;
        device.saveSettings(update);
    });
    ASSERT_TRUE(kds.ok);
    kds.page->setFlashMilliseconds(300);
    // The bell rings at most once in 2 s for the whole process: let an earlier ring age.
    QTest::qWait(2100);

    kdsFeed(kds.device.service().engine(), {kdsOrder(QStringLiteral("ko-1"), 30)});
    EXPECT_TRUE(kds.page->isFlashing(QStringLiteral("ko-1")));
    // The grid follows within the page's redraw throttle (a rush of tickets redraws ten times a second).
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return kds.page->grid().frame().flashing.contains(QStringLiteral("ko-1")); }, 1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return kds.device.bell->rings == 1; }));
    EXPECT_EQ(kds.device.bell->lastVolume, 40);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !kds.page->isFlashing(QStringLiteral("ko-1")); }));
    // The grid follows once that turn of the event loop is done.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !kds.page->grid().frame().flashing.contains(QStringLiteral("ko-1")); }, 1000));
    // The card stays; only the mark goes.
    EXPECT_EQ(kds.page->visibleOrders().size(), 1u);
}

// The memory freed goes back to the system once a wave is over: 100 tickets that arrive, their bumps, and the
// finished tickets that the retention rule lets go 13 hours later (the 30 served last stay).
TEST(KdsPageState, TheMemoryFreedGoesBackAfterAWaveOfArrivalsOfBumpsAndOfTicketsLetGo) {
    StartedPage kds;
    ASSERT_TRUE(kds.ok);
    KitchenEngine& engine = kds.device.service().engine();
    const int before = kds.page->memoryGivenBack();
    std::vector<KitchenOrder> orders;
    for (int i = 0; i < 100; ++i)
        orders.push_back(kdsOrder(QStringLiteral("ko-%1").arg(i), 600 - i));
    kdsFeed(engine, orders);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kds.page->visibleOrders().size() == 100; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return kds.page->memoryGivenBack() == before + 1; }, 10000));

    for (const KitchenOrder& order : orders) {
        engine.readyAllLines(order.kitchenOrderId);
        engine.serveOrder(order.kitchenOrderId);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return kds.page->visibleOrders().empty(); }, 10000));
    EXPECT_EQ(kds.page->finishedOrders().size(), 100u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kds.page->memoryGivenBack() == before + 2; }, 10000));

    kds.device.clock.advanceSeconds(13 * 3600);
    EXPECT_EQ(engine.ruimGeheugenOp(), 70);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kds.page->finishedOrders().size() == 30; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return kds.page->memoryGivenBack() == before + 3; }, 10000));
    QTest::qWait(2500);
    EXPECT_EQ(kds.page->memoryGivenBack(), before + 3);
}

TEST(KdsPageState, WithTheSoundOffANewTicketOnlyFlashes) {
    StartedPage kds([](KdsDevice& device) {
        KdsSettingsUpdate update;
        update.soundEnabled = false;
        device.saveSettings(update);
    });
    ASSERT_TRUE(kds.ok);
    kdsFeed(kds.device.service().engine(), {kdsOrder(QStringLiteral("ko-1"), 30)});
    EXPECT_TRUE(kds.page->isFlashing(QStringLiteral("ko-1")));
    QTest::qWait(50);
    EXPECT_EQ(kds.device.bell->rings, 0);
}

TEST(KdsPageState, TheThemeSwitchHoldsAtOnceAndIsKeptForTheLocation) {
    StartedPage kds;
    ASSERT_TRUE(kds.ok);
    const auto stored = [&] {
        return kds.device.db.run([](AppDatabase& d) {
            return LocalPosPresentationPrefsRepository(d).loadThemeMode(QString::fromLatin1(kKdsLocation));
        });
    };
    EXPECT_FALSE(kds.page->darkTheme());
    EXPECT_EQ(kds.page->header().value(QStringLiteral("themeTooltip")).toString(), "Donker thema");

    kds.page->toggleTheme();
    EXPECT_TRUE(kds.page->darkTheme());
    EXPECT_TRUE(kds.device.session->settings().isDarkTheme());
    EXPECT_EQ(kds.page->header().value(QStringLiteral("themeTooltip")).toString(), "Licht thema");
    EXPECT_EQ(stored(), QStringLiteral("dark"));

    kds.page->toggleTheme();
    EXPECT_FALSE(kds.device.session->settings().isDarkTheme());
    EXPECT_EQ(stored(), QStringLiteral("light"));
}

TEST(KdsPageState, TheSettingsButtonOpensTheSettingsSheet) {
    StartedPage kds;
    ASSERT_TRUE(kds.ok);
    kds.page->openSettings();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kds.page->settingsSheet().isOpen(); }));
    EXPECT_TRUE(kds.page->notice().isEmpty());
    EXPECT_EQ(kds.page->settingsSheet().openedView(), *kds.page->settingsView());
    kds.page->settingsSheet().close();
    EXPECT_FALSE(kds.page->settingsSheet().isOpen());
}

TEST(KdsPageState, ClosingThePageEndsItsSubscriptionsAndTheServiceRunsOn) {
    StartedPage kds;
    ASSERT_TRUE(kds.ok);
    KdsScreenController& controller = kds.device.service().controller();
    const std::size_t newOrderListeners = controller.newOrderStream().listenerCount();
    const std::size_t orderListeners = controller.ordersStream().listenerCount();
    kds.page.reset();
    EXPECT_EQ(controller.newOrderStream().listenerCount(), newOrderListeners - 1);
    EXPECT_EQ(controller.ordersStream().listenerCount(), orderListeners - 1);
    EXPECT_TRUE(kds.device.service().isStarted());
    EXPECT_TRUE(kds.device.service().isListening());
    // Tickets still arrive.
    kdsFeed(kds.device.service().engine(), {kdsOrder(QStringLiteral("ko-9"), 30)});
    EXPECT_TRUE(kds.device.service().engine().order(QStringLiteral("ko-9")).has_value());
}

} // namespace kds_page_state_test
