/*
 * Exercises the work the sales page does beside selling: kitchen tickets that wait for the main
 * register, the open-tables count, the customer display, the recovery notice and the LAN event
 * handlers. The first tests build a register without a LAN runtime; the last ones use a fixture
 * whose runtime acts as hub. Much of this work ends after the call that began it, so expected
 * changes are polled for, while a change that must not come is given a fixed time to show itself.
 * Several tests destroy or dispose the page early, because the mailbox and the runtime outlive it.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/customer_display/klantendisplay_zender.h"
#include "app/network/lan_register_fixture.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/page/background_link_rules.h"
#include "core/json/qt_json.h"
#include "core/repositories/orders/remote_order_snapshot_repository.h"
#include "services/hub/lan_status_report.h"
#include "services/kds/buffered_kds_hub_postbus.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <nlohmann/json.hpp>

#include <QTimeZone>

namespace pos_shell_page_background_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

// The shared ending of the waiting notice. The tests put "Keukenbon " or "3 keukenbonnen " in
// front, so the singular and plural texts differ in their opening only.
const QString kWaitingRest = QStringLiteral(
    "nog niet bij de keuken. De kassa probeert het opnieuw zodra de hoofdkassa bereikbaar is.");

QCoro::Task<KdsHubAflevering> deliveredAtOnce(QString, QString, Json) {
    co_return KdsHubAflevering::gelukt();
}

// Follows the tickets from refused to delivered, with the notice at each step. The page is held by
// pointer so that it can be destroyed while the register and its mailbox live on.
TEST(PosShellPageBackgroundTest,
     KitchenTicketsWaitWithoutAMainRegisterAndTheOperatorHearsOfItAndOfTheirDelivery) {
    SalesRegister reg;
    auto page = std::make_unique<PosShellPageState>(*reg.session, false);
    // The mailbox belongs to the register's dependencies and not to the page, so this reference
    // stays valid after the page is gone.
    BufferedKdsHubPostbus& postbus = *reg.deps->kdsPostbus;
    page->_koppelKdsPostbus();
    page->_volgKeukenbonnenDieWachten();
    ASSERT_TRUE(postbus.hasBezorger());

    // No LAN runtime: the sender answers false and the ticket stays in the buffer.
    const Json ticket = Json::parse(R"({"regels":[]})");
    postbus.verstuur(QStringLiteral("doc-1"), QStringLiteral("keuken"), ticket);
    // Waits for the count and the notice together, since either may come first.
    ASSERT_TRUE(reg.waitUntil([&] { return postbus.wachtend() == 1 && page->lastNotice(); }));
    EXPECT_EQ(page->noticeText(), QStringLiteral("Keukenbon ") + kWaitingRest);
    EXPECT_EQ(page->noticeDurationMs(), 8000);

    // Two more tickets bring the count from 1 to 3. The notice must then be replaced by the plural
    // text with the new number, not stay at the first ticket.
    postbus.verstuur(QStringLiteral("doc-2"), QStringLiteral("keuken"), ticket);
    postbus.verstuur(QStringLiteral("doc-3"), QStringLiteral("keuken"), ticket);
    ASSERT_TRUE(reg.waitUntil([&] { return postbus.wachtend() == 3; }));
    ASSERT_TRUE(reg.waitUntil(
        [&] { return page->noticeText() == QStringLiteral("3 keukenbonnen ") + kWaitingRest; }));

    // The main register is reachable again: all go out.
    postbus.setBezorger(deliveredAtOnce);
    // The accepting sender has to be in place before the retry; with the old one the three tickets
    // would be refused again and stay in the buffer.
    QCoro::waitFor(postbus.probeerOpnieuw());
    ASSERT_TRUE(
        reg.waitUntil([&] { return page->noticeText() == QStringLiteral("Keukenbonnen alsnog bezorgd."); }));
    EXPECT_EQ(page->noticeDurationMs(), 4000);
    EXPECT_EQ(postbus.wachtend(), 0);

    // After the page is gone its listener says nothing more.
    page.reset();
    // Without a sender the fourth ticket has to wait, which is the very change the page's listener
    // used to react to. A listener still reaching for the page would now touch a destroyed object.
    // The count of 1 shows that the mailbox itself keeps working.
    postbus.setBezorger({});
    postbus.verstuur(QStringLiteral("doc-4"), QStringLiteral("keuken"), ticket);
    ASSERT_TRUE(reg.waitUntil([&] { return postbus.wachtend() == 1; }));
}

// The counterpart of the main register's test at the end, where the same call does create the
// reporter.
TEST(PosShellPageBackgroundTest, ARegisterWithoutTheHubRoleNeverStartsTheStatusReport) {
    SalesRegister reg;
    PosShellPageState page(*reg.session, false);
    page._startKassaTelling();
    EXPECT_EQ(page.kassaTellingMelder(), nullptr);
}

// Four bills go in and two count: this register's own and remote-1. The total is therefore the own
// total plus 500; the 999 and the 111 must not appear in it.
TEST(PosShellPageBackgroundTest, TheOpenTablesCountThisRegistersBillsAndOtherRegistersCopiesOnce) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    QCoro::waitFor(reg.controller().openTable(QStringLiteral("table-02")));
    QCoro::waitFor(reg.controller().addProduct(reg.controller().state().products().first()));
    const qint64 ownTotal = reg.controller().state().totalCents();
    const QString ownOrder = reg.controller().state().activeOrderId().value();
    // A zero total would let the sum below pass even if the own bill were left out.
    ASSERT_GT(ownTotal, 0);

    const QString location = venquil::testing::kSalesLocation;
    reg.deps->database
        .run([&](AppDatabase& d) {
            RemoteOrderSnapshotRepository snapshots(d);
            // Another register's bill, opened long ago; this register's own bill as the hub copied it back;
            // and a bill of this register under another id (left out by its source).
            snapshots.upsertSnapshot(location, QStringLiteral("remote-1"), 7,
                                     Json::parse(R"({"orderId":"remote-1","sourceDeviceId":"kassa-9",
                                        "totalCents":500,"orderCreatedAt":"2020-01-02T03:04:05.000Z"})"),
                                     QStringLiteral("table_order"), QStringLiteral("kassa-9"),
                                     QStringLiteral("table-05"));
            // This copy names kassa-9 as its source, so leaving out this register's own device id
            // would not catch it. It has to be recognised by its order id, or the bill would count
            // twice, with 999 on top.
            Json own = Json::object();
            own["orderId"] = ownOrder;
            own["sourceDeviceId"] = "kassa-9";
            own["totalCents"] = 999;
            snapshots.upsertSnapshot(location, ownOrder, std::nullopt, own, QStringLiteral("table_order"),
                                     QStringLiteral("kassa-9"), QStringLiteral("table-02"));
            // The opposite case: the order id is not that of the open bill, but the source is
            // device-1, the id passed to the count below.
            snapshots.upsertSnapshot(location, QStringLiteral("mine-2"), std::nullopt,
                                     Json::parse(R"({"orderId":"mine-2","sourceDeviceId":"device-1",
                                        "totalCents":111})"),
                                     QStringLiteral("table_order"), QStringLiteral("device-1"),
                                     QStringLiteral("table-06"));
        })
        .waitForFinished();

    const OpenTafelStand stand = reg.deps->database
                                     .run([&](AppDatabase& d) {
                                         return openTafelStandVan(d, location, venquil::testing::kSalesTenant,
                                                                  QStringLiteral("device-1"));
                                     })
                                     .result();
    EXPECT_EQ(stand.aantal, 2);
    EXPECT_EQ(stand.totaalCents, ownTotal + 500);
    // The oldest opening time comes from the other register's bill, read as UTC, and not from the
    // own bill opened a moment ago.
    EXPECT_EQ(stand.oudsteGeopendOp, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
}

TEST(PosShellPageBackgroundTest, TheDisplaySenderTakesTheResultTimeAndTheAdvertisingOnlyWhenSwitchedOn) {
    SalesRegister reg;
    PosShellPageState page(*reg.session, false);
    VenquilSettingsProviders& settings = reg.session->settings();
    settings.setKlantdisplayReclameAfbeeldingen(
        {QStringLiteral("/reclame/a.png"), QStringLiteral("/reclame/b.png")});
    settings.setKlantendisplayResultaatSeconden(25);

    // The two images stay in the settings while the switch is off, so an empty list at the sender
    // comes from the switch and not from missing images.
    settings.setKlantdisplayReclameAan(false);
    page._werkKlantendisplayBij(reg.controller().state());
    ASSERT_NE(page.klantendisplayZender(), nullptr);
    KlantendisplayZender* sender = page.klantendisplayZender();
    EXPECT_TRUE(sender->reclameAfbeeldingen().isEmpty());
    EXPECT_EQ(sender->resultaatDuur(), std::chrono::seconds(25));

    settings.setKlantdisplayReclameAan(true);
    page._werkKlantendisplayBij(reg.controller().state());
    // The second update must reuse the sender it made the first time; the pointer taken above is
    // used again on the next line.
    EXPECT_EQ(page.klantendisplayZender(), sender);
    EXPECT_EQ(sender->reclameAfbeeldingen().size(), 2);
}

TEST(PosShellPageBackgroundTest, TheRecoveryNoticeShowsOnTheLivePageOnly) {
    SalesRegister reg;
    PosShellPageState page(*reg.session, false);
    page._showCcvRecoveryNotification(0, 0, 1, 0);
    ASSERT_TRUE(page.lastNotice());
    EXPECT_EQ(page.noticeKind(), QStringLiteral("warning"));
    EXPECT_TRUE(page.noticePersistent());
    EXPECT_EQ(page.noticeActionLabel(), QStringLiteral("OK"));

    const int version = page.noticeVersion();
    // Disposed but not destroyed: the object can still be called, as by work that ends late, but
    // must no longer show anything. The unchanged version number proves that no new notice was
    // set, whatever its text.
    page.dispose();
    page._showCcvRecoveryNotification(1, 0, 0, 1);
    EXPECT_EQ(page.noticeVersion(), version);
}

// A main register whose LAN runtime runs the hub on 127.0.0.1 with a free port, and its sales session.
class MainRegisterPageTest : public ::testing::Test {
protected:
    // The hub role is set before the session is built, so the session finds a main register from
    // the start.
    MainRegisterPageTest() : hub(QStringLiteral("device-1")) {
        hub.providers().setSettings(venquil::testing::lanSettings(hub.deviceId, VenquilDeviceRole::hub));
        PosShellSessionOptions options;
        options.priceListsFile = QString();
        session = std::make_unique<PosShellSession>(*hub.deps, options);
    }
    // Gives work still under way a moment to end, then drops the session while the register it was
    // built on still exists.
    ~MainRegisterPageTest() override {
        venquil::testing::lanSpin(100);
        session.reset();
    }

    // Sends an event as if register kassa-9 had caused it. The payloads used here carry a table id
    // only, so the device that holds the table has to come from the envelope.
    void broadcast(const char* type, const char* payload) {
        HubEventEnvelope envelope;
        envelope.eventType = QString::fromLatin1(type);
        envelope.sourceDeviceId = QStringLiteral("kassa-9");
        envelope.occurredAt = QDateTime::currentDateTimeUtc();
        envelope.payload = Json::parse(payload);
        hub.broadcast(envelope);
    }
    bool waitUntil(const std::function<bool()>& done) { return venquil::testing::lanWaitUntil(done); }

    // Declared before the session, which is built on this register's dependencies: members are
    // destroyed in reverse order, so the register goes last.
    venquil::testing::LanRegister hub;
    std::unique_ptr<PosShellSession> session;
};

TEST_F(MainRegisterPageTest, TheLanRuntimeRunsThePageHandlersOnlyWhileThePageLives) {
    auto page = std::make_unique<PosShellPageState>(*session, false);
    const TaskOutcome<void> started = venquil::testing::runToEnd(page->_startHubNetworkRuntime());
    ASSERT_TRUE(started.ok()) << started.errorMessage().toStdString();
    ASSERT_NE(hub.notifier().runtime(), nullptr);
    VenquilNetworkProviders& lan = hub.providers();

    broadcast("table.claimed", R"({"tableId":"table-07"})");
    // One claimed table must show up while the page lives. This proves that the handlers work,
    // without which the silence after the page is gone would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return lan.hubRemoteTableSessions().size() == 1; }));
    EXPECT_EQ(lan.hubRemoteTableSessions()[0].assignedDeviceId, QStringLiteral("kassa-9"));

    // The runtime keeps the handlers; without the page they do nothing.
    page.reset();
    broadcast("table.released", R"({"tableId":"table-07"})");
    broadcast("table.claimed", R"({"tableId":"table-08"})");
    // There is no change to wait for, so the events get a fixed time to arrive.
    venquil::testing::lanSpin(300);
    ASSERT_EQ(lan.hubRemoteTableSessions().size(), 1u);
    // The size alone would not do: with working handlers table-07 would go and table-08 would
    // come, which also leaves one entry. The table id tells the two apart.
    EXPECT_EQ(lan.hubRemoteTableSessions()[0].tableId, QStringLiteral("table-07"));
}

TEST_F(MainRegisterPageTest, OnTheMainRegisterKitchenTicketsGoOutAtOnceAndTheStatusReportStarts) {
    PosShellPageState page(*session, false);
    // The runtime is started first; on the register without one, the same sender refuses each
    // ticket.
    ASSERT_TRUE(venquil::testing::runToEnd(page._startHubNetworkRuntime()).ok());
    page._koppelKdsPostbus();
    page._startKassaTelling();
    EXPECT_NE(page.kassaTellingMelder(), nullptr);

    BufferedKdsHubPostbus& postbus = *hub.deps->kdsPostbus;
    postbus.verstuur(QStringLiteral("doc-1"), QStringLiteral("keuken"), Json::parse(R"({"regels":[]})"));
    venquil::testing::lanSpin(500);
    EXPECT_EQ(postbus.wachtend(), 0);
    // An empty buffer with no retry planned shows that the ticket went out on the first attempt
    // and not on a later one.
    EXPECT_FALSE(postbus.isRetryScheduled());
}

} // namespace pos_shell_page_background_test
