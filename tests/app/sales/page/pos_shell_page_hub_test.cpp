/*
 * Drives the page's hub handlers directly, with hand-built events and session revocations, and
 * checks what they leave behind. The results show up in four places: the shared list of hub table
 * sessions, the stored order snapshots, the controller's state and the page's notices. Whether an
 * event counts as this register's own depends on its source device id, so the tests send the same
 * event type from two devices. Handlers may start work without waiting for it, so checks that
 * something did not happen follow settle(), and checks that something did poll with waitUntil.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_state.h"
#include "core/hub/hub_state_records.h"
#include "core/json/qt_json.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/orders/remote_order_snapshot_repository.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <nlohmann/json.hpp>

#include <QTimeZone>

namespace pos_shell_page_hub_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

const QString kHere = QStringLiteral("device-1");
const QString kAndereKassa = QStringLiteral("kassa-9");
const QString kTafelOvergenomenTekst = QStringLiteral("Deze tafel is overgenomen door een andere kassa.");

// The event id is built from the type alone, so two events of one type share an id. The payload
// must be valid JSON text, and the default "{}" suits events judged by type and source alone.
HubEventEnvelope event(const char* type, const QString& source, const char* payload = "{}",
                       QDateTime occurredAt = QDateTime(QDate(2026, 5, 4), QTime(12, 0), QTimeZone::utc())) {
    HubEventEnvelope envelope;
    envelope.eventId = QStringLiteral("evt-") + QString::fromLatin1(type);
    envelope.sourceDeviceId = source;
    envelope.eventType = QString::fromLatin1(type);
    envelope.occurredAt = occurredAt;
    envelope.payload = Json::parse(payload);
    return envelope;
}

class PosShellPageHubTest : public ::testing::Test {
protected:
    // The page is built on the session before anyone is signed in. Every test body then starts
    // with a signed-in operator and an initialized controller.
    PosShellPageHubTest() : page(*reg.session, false) {
        reg.signIn();
        reg.initialize();
    }

    const PosShellState& state() { return reg.controller().state(); }
    VenquilNetworkProviders& lan() { return *reg.deps->networkProviders; }
    // Queries the database anew on each call and blocks for the answer, so it can be polled inside
    // waitUntil. Rows of other locations are left out.
    std::vector<Json> snapshots() {
        return reg.deps->database
            .run([](AppDatabase& d) {
                return RemoteOrderSnapshotRepository(d).listTableOrders(venquil::testing::kSalesLocation);
            })
            .result();
    }
    // Lets the work the handlers started without waiting run.
    void settle() {
        // One round is not enough: a finished database job may resume a handler in the event loop,
        // and that handler may start a further job. Each round waits for an empty job and then
        // gives the loop up to 20 ms.
        for (int pass = 0; pass < 5; ++pass) {
            reg.deps->database.run([](AppDatabase&) {}).waitForFinished();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    // Must stay above page, which is constructed from reg.session. Destruction runs in reverse, so
    // the page goes before the session it uses.
    SalesRegister reg;
    PosShellPageState page;
};

TEST_F(PosShellPageHubTest, TableEventsKeepOneEntryPerTableWithTheLastClaimer) {
    const QDateTime early(QDate(2026, 5, 4), QTime(11, 0), QTimeZone::utc());
    const QDateTime late(QDate(2026, 5, 4), QTime(11, 5), QTimeZone::utc());
    lan().setHubRemoteTableSessions({{QStringLiteral("T"), QStringLiteral("occupied"),
                                      QStringLiteral("kassa-a"), QStringLiteral("u1"), early}});

    // The entry for T is replaced, not added to: kassa-a at 11:00 becomes kassa-b at 11:05. The
    // payload names no operator, so the stored u1 is cleared and does not carry over to the new
    // claimer.
    page.onRealtimeEvent(event("table.claimed", QStringLiteral("kassa-b"), R"({"tableId":"T"})", late));
    ASSERT_EQ(lan().hubRemoteTableSessions().size(), 1u);
    EXPECT_EQ(lan().hubRemoteTableSessions()[0],
              (HubTableSession{QStringLiteral("T"), QStringLiteral("occupied"), QStringLiteral("kassa-b"),
                               std::nullopt, late}));

    // Without a text table id nothing is written.
    page.onRealtimeEvent(event("table.claimed", kAndereKassa, R"({"tableId":5})"));
    EXPECT_EQ(lan().hubRemoteTableSessions().size(), 1u);

    // This register's own adoption is recorded in the list as well; U has no entry yet and is
    // appended behind T.
    page.onRealtimeEvent(event("table.adopted", kHere, R"({"tableId":"U","orderIds":["o1"]})", late));
    ASSERT_EQ(lan().hubRemoteTableSessions().size(), 2u);
    EXPECT_EQ(lan().hubRemoteTableSessions()[1].assignedDeviceId, kHere);

    // The release comes from kassa-9 while T is assigned to kassa-b. The entry goes all the same,
    // because the table id decides and not the sender.
    page.onRealtimeEvent(event("table.released", kAndereKassa, R"({"tableId":"T"})"));
    ASSERT_EQ(lan().hubRemoteTableSessions().size(), 1u);
    EXPECT_EQ(lan().hubRemoteTableSessions()[0].tableId, QStringLiteral("U"));
}

TEST_F(PosShellPageHubTest, ATableAdoptedByAnotherRegisterLeavesTheScreenButNotWhenThisRegisterSentIt) {
    QCoro::waitFor(reg.controller().openTable(QStringLiteral("table-02")));
    ASSERT_EQ(state().activeTableId(), std::optional<QString>("table-02"));
    const QString orderId = state().activeOrderId().value();
    // The number 7 stands beside the real order id to show that a list element that isn't text
    // does not stop the handling of the event.
    const std::string payload = R"({"tableId":"table-02","orderIds":[")" + orderId.toStdString() + R"(",7]})";

    page.onRealtimeEvent(event("table.adopted", kHere, payload.c_str()));
    // Without this wait the next check could pass merely because the handler's work had not run
    // yet.
    settle();
    EXPECT_EQ(state().activeTableId(), std::optional<QString>("table-02"));

    // Same payload, different sender: now the table is closed here. The feedback text is the
    // signal to wait for, and by then the active table must already be cleared.
    page.onRealtimeEvent(event("table.adopted", kAndereKassa, payload.c_str()));
    ASSERT_TRUE(reg.waitUntil([&] { return state().feedbackMessage() == kTafelOvergenomenTekst; }));
    EXPECT_EQ(state().activeTableId(), std::nullopt);
}

TEST_F(PosShellPageHubTest, SnapshotsOfOtherRegistersAreStoredAndRemoved) {
    // Addressed here but sent by this register, addressed here without an operator, and an ordinary one: all
    // three are stored as they came.
    page.onRealtimeEvent(event(
        "order.snapshot.updated", kHere,
        R"({"orderId":"o1","tableId":"table-03","ownerUserId":"u1","overdrachtNaarDeviceId":"device-1"})"));
    page.onRealtimeEvent(
        event("order.snapshot.updated", kAndereKassa,
              R"({"orderId":"o2","tableId":"table-03","overdrachtNaarDeviceId":"device-1"})"));
    page.onRealtimeEvent(event("order.snapshot.updated", kAndereKassa,
                               R"({"orderId":"o3","tableId":"table-04","orderNumber":41,"totalCents":350})"));
    // Without a text order id nothing is stored.
    page.onRealtimeEvent(
        event("order.snapshot.updated", kAndereKassa, R"({"orderId":3,"tableId":"table-04"})"));
    // Waiting for three proves the valid snapshots arrived. The settle and second count after it
    // catch a late fourth row from the event with the numeric order id.
    ASSERT_TRUE(reg.waitUntil([&] { return snapshots().size() == 3; }));
    settle();
    EXPECT_EQ(snapshots().size(), 3u);
    // Two of the snapshots name device-1 as their transfer target, yet neither may open a table on
    // this screen: o1 was sent by this register itself and o2 names no operator.
    EXPECT_EQ(state().activeTableId(), std::nullopt);
    for (const Json& snapshot : snapshots()) {
        if (snapshot.at("orderId") == "o3") {
            EXPECT_EQ(snapshot.at("totalCents"), 350);
        }
    }

    // The order id alone is enough to remove a snapshot; the payload carries no table id.
    page.onRealtimeEvent(event("order.snapshot.removed", kAndereKassa, R"({"orderId":"o2"})"));
    ASSERT_TRUE(reg.waitUntil([&] { return snapshots().size() == 2; }));
}

// Both events have an empty payload, so the source device is what separates the silent case from
// the reported one. The notice is read directly after the call, without settling, so it has to be
// set before onRealtimeEvent returns.
TEST_F(PosShellPageHubTest, ARefusedClaimIsToldOnlyOnTheRegisterThatMadeIt) {
    const int notices = page.noticeVersion();
    page.onRealtimeEvent(event("table.claim_denied", kAndereKassa));
    page.onRealtimeEvent(event("parked.claim_denied", kAndereKassa));
    EXPECT_EQ(page.noticeVersion(), notices);

    page.onRealtimeEvent(event("table.claim_denied", kHere));
    EXPECT_EQ(page.noticeText(), QStringLiteral("Tafel is al in gebruik op een andere kassa."));
    page.onRealtimeEvent(event("parked.claim_denied", kHere));
    EXPECT_EQ(page.noticeText(), QStringLiteral("Bon is al in gebruik op een andere kassa."));
    // Each refusal raises the version by one, so two refusals here give +2 and the two from the
    // other register add nothing.
    EXPECT_EQ(page.noticeVersion(), notices + 2);
}

// Each event lacks one condition for resuming: the first is a transfer but belongs to another
// operator, the second has no transfer flag. An unchanged feedback version shows that the cashier
// is told nothing either.
TEST_F(PosShellPageHubTest, AParkedOrderOfAnotherOperatorOrWithoutTransferIsNotResumed) {
    const qint64 feedback = state().feedbackVersion();
    page.onRealtimeEvent(event("parked.order.updated", kAndereKassa,
                               R"({"isSessionTransfer":true,"orderId":"p1","ownerUserId":"someone-else"})"));
    page.onRealtimeEvent(event("parked.order.updated", kAndereKassa, R"({"orderId":"p1"})"));
    settle();
    EXPECT_EQ(state().feedbackVersion(), feedback);
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
}

TEST_F(PosShellPageHubTest, ARevokedSessionSignsOutOnlyTheRegisterItMeans) {
    const QString operatorId = reg.session->settings().userContext().userId.value();
    struct Case {
        QString revokedUserId;
        QString source;
        std::optional<QString> revokedDevice;
    };
    // Another device named, a takeover by this register itself, another operator.
    const Case ignored[] = {{operatorId, kAndereKassa, QStringLiteral("kassa-3")},
                            {operatorId, kHere, std::nullopt},
                            {QStringLiteral("someone-else"), kAndereKassa, std::nullopt}};
    // The cases share one signed-in operator, so a wrong sign-out in one would also fail those
    // after it; the source is printed to tell them apart.
    for (const Case& c : ignored) {
        page.onSessionRevoked(c.revokedUserId, c.source, c.revokedDevice);
        settle();
        EXPECT_TRUE(page.operatorPresent()) << c.source.toStdString();
    }

    // No device named, this operator: the open sale is parked for the other register, the operator signed
    // out, and told why.
    QCoro::waitFor(reg.controller().addProduct(state().products().first()));
    ASSERT_FALSE(state().lines().isEmpty());
    // Taken before the revocation, since the sale is parked and its id is needed afterwards to
    // find it in the database.
    const QString saleId = state().activeOrderId().value();
    page.onSessionRevoked(operatorId, kAndereKassa, std::nullopt);
    ASSERT_TRUE(reg.waitUntil([&] { return !page.operatorPresent(); }));
    // Waited for separately, as the notice may follow the sign-out by a moment.
    ASSERT_TRUE(
        reg.waitUntil([&] { return page.noticeText() == "Uw account is aangemeld op een andere kassa."; }));
    EXPECT_EQ(page.noticeDurationMs(), 4000);
    const std::optional<OrderFoundationEntry> parked =
        reg.deps->database
            .run([saleId](AppDatabase& d) { return OrderFoundationRepository(d).findById(saleId); })
            .result();
    ASSERT_TRUE(parked);
    EXPECT_EQ(parked->status, QStringLiteral("parked"));
}

// Starting and connecting must both succeed with no runtime present. The list is compared as a
// whole, timestamp included, so clearing it or rewriting the entry would fail.
TEST_F(PosShellPageHubTest, WithoutALanRuntimeConnectingAndRestartingLeaveTheTableListAlone) {
    const std::vector<HubTableSession> before{{QStringLiteral("T"), QStringLiteral("occupied"), kAndereKassa,
                                               std::nullopt, QDateTime::currentDateTimeUtc()}};
    lan().setHubRemoteTableSessions(before);
    ASSERT_TRUE(venquil::testing::runToEnd(page._startHubNetworkRuntime()).ok());
    EXPECT_FALSE(reg.deps->hubNetworkRuntime->hasRuntime());
    ASSERT_TRUE(venquil::testing::runToEnd(page.onHubConnected()).ok());
    page.onRealtimeEvent(event("hub.restarted", kAndereKassa));
    settle();
    EXPECT_EQ(lan().hubRemoteTableSessions(), before);
}

} // namespace pos_shell_page_hub_test
