// Table-order snapshots from the controller: straight into the hub's store on the main register, over the LAN
// to a real main register on loopback from an extra register, removed once the order is closed, and the
// answer that another register took the order over.

#include "app/pos_shell/pos_shell_controller.h"

#include "pos_shell_controller_table_bills_fixture.h"
#include "support/fake_customer_api.h"
#include "support/loopback_wait.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_controller_snapshots_test {

using venquil::testing::FakeCustomerApi;
using venquil::testing::HubTestServer;

// Adds the hub's side to the table-bills fixture: what the main register holds for an order, read
// back after the controller has pushed or removed something.
class PosSnapshotsTest : public venquil::pos_shell_controller_table_bills_fixture::TableBillsController {
protected:
    // Reads the hub's own store and not the controller's state, so an expectation sees what really
    // arrived at the main register.
    static std::vector<Json> snapshotsAt(HubTestServer& hub) {
        return hub.hub([](HubStateStore& store) { return store.listTableOrderSnapshots(); });
    }

    // Matches on the orderId field inside the snapshot. A snapshot without that field counts as an
    // empty id, so it matches no real order. The result nullopt means that the hub holds nothing
    // for the order, which is how the tests recognise a removal.
    static std::optional<Json> snapshotAt(HubTestServer& hub, const QString& orderId) {
        for (const Json& snapshot : snapshotsAt(hub))
            if (snapshot.value("orderId", std::string()) == orderId.toStdString())
                return snapshot;
        return std::nullopt;
    }

    // A table order with one line.
    QString tableOrderWithLine(const QString& tableId) {
        const QString orderId = openTable(tableId);
        addLine(orderId, QStringLiteral("prod-cola"), 2);
        return orderId;
    }
};

TEST_F(PosSnapshotsTest, OnTheMainRegisterTheSnapshotGoesStraightIntoTheHubStoreWithoutARequest) {
    HubTestServer hub;
    FakeCustomerApi peer;
    // This client is complete and points at the peer, so the empty request list at the end shows
    // that the controller chose the in-process store, not that it had no client to use.
    const auto client = std::make_shared<VenquilHubHttpClient>(
        peer.baseUrl(), QStringLiteral("device-main"), QStringLiteral("loc-1"), QStringLiteral("tenant-1"));
    PosShellController& c = startedWith([&](PosShellReaders& r) {
        r.hubStateStore = [&] { return std::optional<HubStoreAccess>(inProcessHub(hub)); };
        r.hubHttpClient = [client] { return client; };
    });
    const QString orderId = tableOrderWithLine(QStringLiteral("table-01"));

    // Waiting for the task to finish is enough here: the snapshot can be read directly afterwards,
    // without polling.
    QCoro::waitFor(Access::pushOrderSnapshot(c, orderId));
    const std::optional<Json> stored = snapshotAt(hub, orderId);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["tableId"], "table-01");
    EXPECT_EQ((*stored)["sourceDeviceId"], "device-main");
    EXPECT_EQ((*stored)["tableBillNumber"], 1);
    EXPECT_EQ((*stored)["lines"].size(), 1u);
    EXPECT_GT((*stored)["totalCents"].get<qint64>(), 0);
    EXPECT_FALSE(stored->contains("overdrachtNaarDeviceId"));
    EXPECT_FALSE(stored->contains("billPrintedAt"));

    // A hand-over names the register that takes the table.
    QCoro::waitFor(Access::pushOrderSnapshotForHandOver(c, orderId, QStringLiteral("kassa-2")));
    EXPECT_EQ((*snapshotAt(hub, orderId))["overdrachtNaarDeviceId"], "kassa-2");

    // A line change pushes without being waited for once a table is on the screen.
    addLine(orderId, QStringLiteral("prod-water"));
    QCoro::waitFor(Access::maybePushTableSnapshot(c, orderId));
    // Gives a push that was started by mistake the time to land. Without this pause the next check
    // could see one line just because the second had not arrived yet.
    HubTestServer::settle();
    EXPECT_EQ((*snapshotAt(hub, orderId))["lines"].size(), 1u) << "no table on the screen: no push";
    Access::showOrder(c, orderId);
    QCoro::waitFor(Access::maybePushTableSnapshot(c, orderId));
    // Polls because the push may still be running when maybePushTableSnapshot has returned. The
    // two lines are prod-cola from the helper and the prod-water added above.
    EXPECT_TRUE(waitUntil([&] { return (*snapshotAt(hub, orderId))["lines"].size() == 2u; }));

    // A finalized order's push removes its snapshot.
    changeOrder(orderId, [](OrderFoundationEntry& o) { o.status = QStringLiteral("finalized"); });
    QCoro::waitFor(Access::pushOrderSnapshot(c, orderId));
    EXPECT_EQ(snapshotAt(hub, orderId), std::nullopt);
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(PosSnapshotsTest, AnExtraRegisterPushesToTheMainRegisterOnLoopbackWithoutPaymentSecrets) {
    HubTestServer hub;
    // Unlike the test before it, this one sets no hubStateStore reader; the paired client is the
    // route by which the snapshot reaches the hub.
    const auto client = pairedClient(hub);
    PosShellController& c =
        startedWith([&](PosShellReaders& r) { r.hubHttpClient = [client] { return client; }; });
    const QString orderId = tableOrderWithLine(QStringLiteral("table-03"));
    addPayment(orderId, 300, QStringLiteral("completed"),
               QStringLiteral(R"({"merchantOrderId":"m-1","eventsToken":"tok-geheim",)"
                              R"("eventsStreamUrl":"wss://events.example/s"})"));
    addPayment(orderId, 200, QStringLiteral("failed"));

    QCoro::waitFor(Access::pushOrderSnapshot(c, orderId));
    const std::optional<Json> stored = snapshotAt(hub, orderId);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["sourceDeviceId"], "device-main");
    // The payments are 300 completed and 200 failed: both stay in the list, but only the completed
    // one counts as paid, so the amount is 300 and not 500.
    EXPECT_EQ((*stored)["paidCents"], 300);
    EXPECT_EQ((*stored)["payments"].size(), 2u);
    // The reference is trimmed, not dropped: merchantOrderId stays, while eventsToken and
    // eventsStreamUrl are taken out.
    EXPECT_EQ((*stored)["payments"][0]["externalReference"], R"({"merchantOrderId":"m-1"})");
    // Searches the whole snapshot as text, so a secret copied into some other field would be found
    // too.
    EXPECT_FALSE(QString::fromStdString(stored->dump()).contains(QStringLiteral("tok-geheim")));
    EXPECT_FALSE(QString::fromStdString(stored->dump()).contains(QStringLiteral("wss://")));

    // The removal goes over the LAN as well.
    QCoro::waitFor(Access::removeOrderSnapshot(c, orderId));
    EXPECT_EQ(snapshotAt(hub, orderId), std::nullopt);

    // An order without a table sends nothing.
    tap("prod-cola");
    // The removal above left the store empty, so the empty list below shows that this push added
    // nothing.
    QCoro::waitFor(Access::pushOrderSnapshot(c, activeOrder()));
    EXPECT_TRUE(snapshotsAt(hub).empty());
}

TEST_F(PosSnapshotsTest, APushAnsweredTakenOverClosesTheTableHereAndLeavesTheOtherRegistersSnapshot) {
    HubTestServer hub;
    const auto client = pairedClient(hub);
    PosShellController& c =
        startedWith([&](PosShellReaders& r) { r.hubHttpClient = [client] { return client; }; });
    const QString shown = tableOrderWithLine(QStringLiteral("table-04"));
    // The first push puts the bill in the hub, so that there is something for the other register
    // to adopt.
    QCoro::waitFor(Access::pushOrderSnapshot(c, shown));
    // Register B claims the table and adopts the bill at the main register.
    hub.hub([&](HubStateStore& store) {
        store.claimResource(QStringLiteral("table"), QStringLiteral("table-04"), QStringLiteral("kassa-b"),
                            QStringLiteral("user-2"), QStringLiteral("claim-b"), false);
        // Adoption makes kassa-b the source of the stored snapshot, which the end of the test
        // relies on.
        store.adoptTableOrders(QStringLiteral("kassa-b"), QStringLiteral("table-04"));
    });
    // The order must be on the screen before the next push, since the test is about that screen
    // being emptied.
    Access::showOrder(c, shown);

    // Nothing has told this register about the takeover yet; it learns of it from the answer to
    // this push.
    QCoro::waitFor(Access::pushOrderSnapshot(c, shown));
    // The screen is emptied as a whole: order, table, lines, receipt lines, selection and total. A
    // value left behind would still show a bill that now belongs to the other register.
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
    EXPECT_EQ(state().activeTableId(), std::nullopt);
    EXPECT_TRUE(state().lines().isEmpty());
    EXPECT_TRUE(state().receiptLines().isEmpty());
    EXPECT_EQ(state().selectedLineId(), std::nullopt);
    EXPECT_EQ(state().totalCents(), 0);
    EXPECT_EQ(feedback(), QStringLiteral("Deze tafel is overgenomen door een andere kassa."));
    EXPECT_EQ(state().feedbackKind(), std::optional<QString>("error"));
    // With kassa-b still the source, the late push did not overwrite the adopted snapshot, and
    // closing the table here did not remove it.
    EXPECT_EQ((*snapshotAt(hub, shown))["sourceDeviceId"], "kassa-b");
    // The local order is kept under the status transferred and not deleted; what disappears is the
    // open state of the table.
    EXPECT_EQ(order(shown)->status, QStringLiteral("transferred"));
    EXPECT_EQ(tableState(QStringLiteral("table-04")), std::nullopt);
}

TEST_F(PosSnapshotsTest, WithoutAMainRegisterOrWhenItCannotBeReachedNothingFails) {
    struct Case {
        const char* name;
        // When false, the hubHttpClient reader is still set but returns a null pointer.
        bool withClient;
    };
    for (const Case& testCase :
         {Case{"no hub and no client", false}, Case{"unreachable main register", true}}) {
        SCOPED_TRACE(testCase.name);
        const auto client = testCase.withClient
                                ? std::make_shared<VenquilHubHttpClient>(
                                      venquil::testing::closedLoopbackUrl(), QStringLiteral("device-main"),
                                      QStringLiteral("loc-1"), QStringLiteral("tenant-1"))
                                : nullptr;
        PosShellController& c =
            startedWith([&](PosShellReaders& r) { r.hubHttpClient = [client] { return client; }; });
        // Each case opens a table of its own, because both run in the same fixture and the first
        // case leaves its order open.
        const QString orderId =
            openTable(testCase.withClient ? QStringLiteral("table-08") : QStringLiteral("table-09"));
        Access::showOrder(c, orderId);
        const auto pushed = venquil::testing::runToEnd(Access::pushOrderSnapshot(c, orderId));
        EXPECT_TRUE(pushed.ok());
        const auto removed = venquil::testing::runToEnd(Access::removeOrderSnapshot(c, orderId));
        EXPECT_TRUE(removed.ok());
        // A failed delivery leaves the order on the screen and reports no error, in contrast to
        // the taken-over answer, which clears the screen and shows one.
        EXPECT_EQ(state().activeOrderId(), std::optional<QString>(orderId));
        EXPECT_EQ(state().errorMessage(), std::nullopt);
    }
}

} // namespace pos_shell_controller_snapshots_test
