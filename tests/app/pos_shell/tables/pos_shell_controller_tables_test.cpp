// Opening, taking up and keeping tables from the controller, the further bills on a table and booking a
// direct sale onto one, over the example shop's register with the real table commands; the claims and
// snapshots go to a real main-register hub in process.

#include "app/pos_shell/pos_shell_controller.h"

#include "core/database/sql/connection.h"
#include "core/hub/lan_hub_resource_lock_gate.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/runtime/id_source.h"
#include "pos_shell_controller_table_bills_fixture.h"
#include "services/network/hub_runtime/hub_runtime_lock_ports.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_controller_tables_test {

using venquil::testing::HubTestServer;
using venquil::testing::kSalesLocation;
using venquil::testing::kSalesTenant;

// Drives the controller's table commands and checks each result in up to three places: the state
// the screen gets, the orders and table rows in the local database, and the snapshots and claims
// in the hub's store. Two kinds of hold are kept apart: the order's edit lock is local, while a
// table claim lives at the hub and is used when the operation context is hubValidated. Snapshots
// reach the hub in the background, so tests wait for them instead of reading them straight after a
// command. Bills are prepared either by the fixture, directly in the database, or through the
// controller, which also puts them on the screen.
class PosTablesTest : public venquil::pos_shell_controller_table_bills_fixture::TableBillsController {
protected:
    // The store is read anew on each call, which lets waitUntil poll for a snapshot to appear or
    // to go. A snapshot without an orderId reads as an empty string and is passed over, unless an
    // empty id is asked for.
    static std::optional<Json> snapshotAt(HubTestServer& hub, const QString& orderId) {
        for (const Json& snapshot :
             hub.hub([](HubStateStore& store) { return store.listTableOrderSnapshots(); }))
            if (snapshot.value("orderId", std::string()) == orderId.toStdString())
                return snapshot;
        return std::nullopt;
    }

    // This is the claim on the table at the hub, not the edit lock on an order; an empty result
    // means that no register holds the table.
    static std::optional<HubNetworkLock> tableClaimAt(HubTestServer& hub, const QString& tableId) {
        return hub.hub(
            [tableId](HubStateStore& store) { return store.activeLock(QStringLiteral("table"), tableId); });
    }

    // The order's edit lock passes to another register's operator.
    void lockElsewhere(const QString& orderId) {
        // The present edit locks go first, so that none of this register's stays beside the new
        // one. It all happens in the database behind the controller's back, which therefore finds
        // out only when it next tries to take the bill up.
        db.run([orderId](AppDatabase& d) {
            const QString kind = QString::fromLatin1(OrderLockRepository::kActiveEdit);
            OrderLockRepository locks(d);
            locks.releaseAllForOrder(orderId, kind);
            locks.acquire(kSalesTenant, kSalesLocation, orderId, QStringLiteral("kassa-2"),
                          QStringLiteral("user-2"), QDateTime::currentDateTimeUtc(), kind);
        });
    }

    // Empty when nobody is editing the order, which is also how a properly kept bill looks.
    std::optional<OrderLockEntry> editLock(const QString& orderId) {
        return db.run([orderId](AppDatabase& d) {
            return OrderLockRepository(d).findActiveByOrderId(
                orderId, QString::fromLatin1(OrderLockRepository::kActiveEdit));
        });
    }

    // Writes the number straight into the stored order, past the controller's own numbering, to
    // make gaps such as bills 1 and 3 without a 2.
    void setBill(const QString& orderId, qint64 bill) {
        changeOrder(orderId, [bill](OrderFoundationEntry& o) { o.tableBillNumber = bill; });
    }

    // No feedback reads as an empty string, so a missing message fails the comparison instead of
    // throwing.
    QString feedbackKind() const { return state().feedbackKind().value_or(QString()); }
};

TEST_F(PosTablesTest, OpeningAFreeTableShowsItsFirstBillAndPublishesIt) {
    HubTestServer hub;
    PosShellController& c = startedWith([&](PosShellReaders& r) {
        r.hubStateStore = [&] { return std::optional<HubStoreAccess>(inProcessHub(hub)); };
    });

    QCoro::waitFor(c.openTable(QStringLiteral("table-01")));
    EXPECT_EQ(feedback(), QStringLiteral("Tafel geopend."));
    EXPECT_EQ(feedbackKind(), QStringLiteral("success"));
    // The checks below dereference the stored order, so an empty id has to end the test here.
    const QString orderId = activeOrder();
    ASSERT_FALSE(orderId.isEmpty());
    EXPECT_EQ(state().activeOrderType(), std::optional<QString>("table"));
    EXPECT_EQ(state().activeTableId(), std::optional<QString>("table-01"));
    EXPECT_EQ(state().activeTableName(), std::optional<QString>("Tafel 1"));
    EXPECT_EQ(state().activeTableOrderIndex(), std::optional<qint64>(1));
    EXPECT_TRUE(state().lines().isEmpty());
    EXPECT_EQ(order(orderId)->tableBillNumber, std::optional<qint64>(1));
    EXPECT_EQ(order(orderId)->ownerUserId, std::optional<QString>("user-manager"));
    EXPECT_EQ(tableState(QStringLiteral("table-01"))->activeOrderIds, QStringList{orderId});
    EXPECT_EQ(tableState(QStringLiteral("table-01"))->status, QStringLiteral("occupied"));
    // The table shows as occupied in the overview the screen got.
    const auto table = std::find_if(state().tables().begin(), state().tables().end(),
                                    [](const PosTableView& t) { return t.id == QStringLiteral("table-01"); });
    // No refreshTables was called: opening the table must itself bring the overview up to date.
    ASSERT_NE(table, state().tables().end());
    EXPECT_EQ(table->orderIds, QStringList{orderId});
    // Publishing may finish after openTable has returned, hence the wait. It is an ASSERT because
    // the next line dereferences the snapshot.
    ASSERT_TRUE(waitUntil([&] { return snapshotAt(hub, orderId).has_value(); }));
    EXPECT_EQ((*snapshotAt(hub, orderId))["tableId"], "table-01");
}

TEST_F(PosTablesTest, AnOccupiedTableShowsTheAskedBillOrElseTheLowest) {
    PosShellController& c = started();
    const QString first = openTable(QStringLiteral("table-01"));
    addLine(first, QStringLiteral("prod-cola"));
    const QString third = addBill(QStringLiteral("table-01"));
    // The table now has bills 1 and 3, so a bill number and a position in the list are no longer
    // the same thing.
    setBill(third, 3);
    addLine(third, QStringLiteral("prod-water"), 2);

    struct Case {
        std::optional<qint64> rekening;
        QString shownOrder;
        qint64 shownBill;
        qint64 totalCents;
    };
    // Bill 3 exists and is shown with two waters, 2 x 295 = 590. Bill 2 does not exist and falls
    // back to the lowest, bill 1 with one cola at 325, just as when no bill is asked for.
    for (const Case& testCase :
         {Case{3, third, 3, 590}, Case{2, first, 1, 325}, Case{std::nullopt, first, 1, 325}}) {
        // A 0 in the trace stands for the case without an asked bill.
        SCOPED_TRACE(testCase.rekening.value_or(0));
        QCoro::waitFor(c.openTable(QStringLiteral("table-01"), testCase.rekening));
        EXPECT_EQ(feedback(), QStringLiteral("Tafel geopend."));
        EXPECT_EQ(activeOrder(), testCase.shownOrder);
        // The index is the bill number and the count is the number of bills, so bill 3 of 2 is a
        // valid pair here.
        EXPECT_EQ(state().activeTableOrderIndex(), std::optional<qint64>(testCase.shownBill));
        EXPECT_EQ(state().activeTableOrderCount(), std::optional<qint64>(2));
        EXPECT_EQ(state().totalCents(), testCase.totalCents);
        ASSERT_EQ(state().lines().size(), 1);
        EXPECT_EQ(state().lines().first().orderId, std::optional<QString>(testCase.shownOrder));
        EXPECT_EQ(state().selectedLineId(), std::optional<QString>(state().lines().first().id));
        ASSERT_EQ(state().receiptLines().size(), 1);
        // Taken up again, the lock now lapses after the session's period.
        ASSERT_TRUE(editLock(testCase.shownOrder));
        EXPECT_TRUE(editLock(testCase.shownOrder)->expiresAt.has_value());
    }
    // Taking bills up, even by a number that does not exist, adds none and removes none.
    EXPECT_EQ(tableState(QStringLiteral("table-01"))->activeOrderIds, (QStringList{first, third}));
}

TEST_F(PosTablesTest, InEmergencyModeOpeningATableChangesNothing) {
    // Set before the start, so the controller is blocked from its first command on.
    hubBlocks = true;
    started();
    QCoro::waitFor(controller->openTable(QStringLiteral("table-01")));
    EXPECT_EQ(feedback(), QStringLiteral("Noodmodus: tafels zijn niet beschikbaar via de hoofdkassa."));
    EXPECT_EQ(feedbackKind(), QStringLiteral("error"));
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
    // Not even a table row may be written, since it would show the table as occupied without an
    // order behind it.
    EXPECT_EQ(tableState(QStringLiteral("table-01")), std::nullopt);
}

TEST_F(PosTablesTest, ActivatingTakesUpTheBillOrOpensANewOrderWhenEveryBillClosedElsewhere) {
    PosShellController& c = started();
    const QString first = openTable(QStringLiteral("table-02"));
    addLine(first, QStringLiteral("prod-cola"));

    QCoro::waitFor(c.activateTable(QStringLiteral("table-02")));
    EXPECT_EQ(feedback(), QStringLiteral("Tafel actief geopend."));
    EXPECT_EQ(activeOrder(), first);
    EXPECT_EQ(state().lines().size(), 1);

    // The order is closed in the database only, so the table row still lists it. The controller
    // has to notice that no listed bill is open any more and start a new order instead of showing
    // a finalized one.
    changeOrder(first, [](OrderFoundationEntry& o) { o.status = QStringLiteral("finalized"); });
    QCoro::waitFor(c.activateTable(QStringLiteral("table-02")));
    EXPECT_EQ(feedback(), QStringLiteral("Tafel geopend."));
    const QString fresh = activeOrder();
    EXPECT_NE(fresh, first);
    EXPECT_TRUE(state().lines().isEmpty());
    EXPECT_EQ(state().totalCents(), 0);
    // The closed order is replaced in the list, not joined by the new one. Its number is free
    // again too: the new bill is 1, not 2.
    EXPECT_EQ(tableState(QStringLiteral("table-02"))->activeOrderIds, QStringList{fresh});
    EXPECT_EQ(order(fresh)->tableBillNumber, std::optional<qint64>(1));

    // A table nobody holds is no table to take up.
    QCoro::waitFor(c.activateTable(QStringLiteral("table-03")));
    // This refusal comes as feedback while error() stays empty, and the order that was on the
    // screen remains there.
    EXPECT_EQ(error(), QString());
    EXPECT_EQ(feedback(),
              QStringLiteral("Deze tafel kon niet worden geopend. Ververs het tafeloverzicht en probeer het "
                             "opnieuw."));
    EXPECT_EQ(activeOrder(), fresh);
}

TEST_F(PosTablesTest, ABillLockedByAnotherRegisterIsNotTakenUp) {
    PosShellController& c = started();
    const QString orderId = openTable(QStringLiteral("table-01"));
    lockElsewhere(orderId);

    // Both ways in must refuse alike. The conditional calls just one of the two commands, so each
    // pass tests one path.
    for (const bool viaOpen : {false, true}) {
        SCOPED_TRACE(viaOpen ? "openTable" : "activateTable");
        QCoro::waitFor(viaOpen ? c.openTable(QStringLiteral("table-01"))
                               : c.activateTable(QStringLiteral("table-01")));
        EXPECT_EQ(
            error(),
            QStringLiteral("Deze bon/tafel is geopend op een ander apparaat of door een andere gebruiker."));
        EXPECT_EQ(feedbackKind(), QStringLiteral("error"));
        EXPECT_EQ(state().activeOrderId(), std::nullopt);
        // The refusal has to clear the busy flag as well; left set, it would show the screen as
        // still working after the command has ended.
        EXPECT_FALSE(state().isBusy());
    }
    // Two refused attempts must leave the other register's lock as it was, not take it over.
    EXPECT_EQ(editLock(orderId)->lockedByDeviceId, QStringLiteral("kassa-2"));
}

TEST_F(PosTablesTest, KeepingAnEmptyBillCancelsItUnlessAPaymentWithoutSaleIsOnIt) {
    HubTestServer hub;
    PosShellController& c = startedWith([&](PosShellReaders& r) {
        r.hubStateStore = [&] { return std::optional<HubStoreAccess>(inProcessHub(hub)); };
    });
    QCoro::waitFor(c.openTable(QStringLiteral("table-01")));
    const QString empty = activeOrder();
    // Without this wait the check below that the snapshot is gone could pass before it had ever
    // been published.
    ASSERT_TRUE(waitUntil([&] { return snapshotAt(hub, empty).has_value(); }));

    QCoro::waitFor(c.suspendActiveTableOrder());
    EXPECT_EQ(feedback(), QStringLiteral("Tafel gesloten (niets geboekt)."));
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
    EXPECT_EQ(state().activeTableId(), std::nullopt);
    EXPECT_EQ(order(empty)->status, QStringLiteral("cancelled"));
    // With its only bill cancelled, the table's row disappears altogether; it is not kept with an
    // empty list.
    EXPECT_EQ(tableState(QStringLiteral("table-01")), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return !snapshotAt(hub, empty).has_value(); }));

    QCoro::waitFor(c.openTable(QStringLiteral("table-02")));
    const QString paid = activeOrder();
    // The order has no lines but does have 500 cents paid, so cancelling it would leave that
    // payment without an order. The keep is refused, the message names the amount as € 5,00, and
    // the bill stays open on the screen.
    addPayment(paid, 500, QStringLiteral("completed"));
    QCoro::waitFor(c.suspendActiveTableOrder());
    EXPECT_EQ(feedback(),
              QStringLiteral("Op deze tafel staat € 5,00 aan betalingen zonder verkoop (pin of nog "
                             "bezig). Reken af of laat support de tafel vrijgeven."));
    EXPECT_EQ(feedbackKind(), QStringLiteral("error"));
    EXPECT_EQ(activeOrder(), paid);
    EXPECT_EQ(order(paid)->status, QStringLiteral("open"));
    EXPECT_EQ(tableState(QStringLiteral("table-02"))->activeOrderIds, QStringList{paid});
}

TEST_F(PosTablesTest, KeepingABillWithLinesPutsTheTableAsideOnceWhileItRuns) {
    PosShellController& c = started();
    // Nothing to keep without a table on the screen.
    QCoro::waitFor(c.suspendActiveTableOrder());
    EXPECT_EQ(feedback(), QStringLiteral("Geen actieve tafel om te bewaren."));
    // This makes a direct sale. There is an active order now, but no table, so the answer is the
    // same as on an empty screen.
    tap("prod-cola");
    QCoro::waitFor(c.suspendActiveTableOrder());
    EXPECT_EQ(feedback(), QStringLiteral("Geen actieve tafel om te bewaren."));
    // Clears the direct sale away, so that the table is opened from an empty screen.
    QCoro::waitFor(c.clearOrder());

    QCoro::waitFor(c.openTable(QStringLiteral("table-01")));
    const QString orderId = activeOrder();
    tap("prod-cola");

    // The task is started but not awaited. The ASSERT makes sure it is still running, since
    // otherwise the second call would not overlap with it and the test would prove nothing.
    auto keeping = c.suspendActiveTableOrder();
    ASSERT_FALSE(keeping.isReady());
    const qint64 version = state().feedbackVersion();
    auto second = c.suspendActiveTableOrder();
    // The second call returns at once, without suspending, and leaves the feedback version alone,
    // so the user sees no message for the extra tap.
    EXPECT_TRUE(second.isReady());
    EXPECT_EQ(state().feedbackVersion(), version);
    QCoro::waitFor(std::move(keeping));

    EXPECT_EQ(feedback(), QStringLiteral("Tafel bewaard. Terug naar verkoop."));
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
    EXPECT_TRUE(state().lines().isEmpty());
    EXPECT_EQ(order(orderId)->status, QStringLiteral("open"));
    EXPECT_EQ(tableState(QStringLiteral("table-01"))->activeOrderIds, QStringList{orderId});
    // Keeping frees the edit lock, so the bill can be taken up again, while the order stays open
    // and the table stays occupied.
    EXPECT_EQ(editLock(orderId), std::nullopt);

    // Kept once: the second call ran no keep of its own.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection()
            .queryScalar<qint64>("SELECT count(*) FROM audit_events WHERE type = 'table.suspended'")
            .value_or(0);
    }),
              1);
}

TEST_F(PosTablesTest, KeepingWithoutTheKitchenSendSendsNoNewLinesButStillTheChangeNotes) {
    PosShellController& c = started();
    QCoro::waitFor(c.openTable(QStringLiteral("table-01")));
    const QString orderId = activeOrder();
    tap("prod-cola");
    const QString cola = state().lines().first().id;
    QCoro::waitFor(c.suspendActiveTableOrder());
    // The first keep sends the cola to the kitchen. That is needed here, because a change note
    // only makes sense for a line the kitchen already knows.
    ASSERT_TRUE(storedLines(orderId).front().kitchenAnnouncedAt.has_value());

    QCoro::waitFor(c.activateTable(QStringLiteral("table-01")));
    QCoro::waitFor(c.updateQuantity(cola, 3));
    // One cola was announced and three are wanted, so the pending change is the difference, 3 - 1
    // = 2. The line id taken before the keep still finds the line after the table is taken up
    // again.
    ASSERT_EQ(c.pendingKitchenChanges(orderId), (PosKitchenQuantityChanges{{cola, 2.0}}));
    tap("prod-water");
    // The false switches off the sending of new lines only. The cola's change of 2 must still be
    // dealt with, which leaves no pending changes, while the water stays without an announced
    // time.
    QCoro::waitFor(c.suspendActiveTableOrder(std::nullopt, false));

    EXPECT_EQ(feedback(), QStringLiteral("Tafel bewaard. Terug naar verkoop."));
    EXPECT_TRUE(c.pendingKitchenChanges(orderId).isEmpty());
    const std::vector<OrderLineEntry> lines = storedLines(orderId);
    const auto water = std::find_if(lines.begin(), lines.end(), [](const OrderLineEntry& line) {
        return line.productId == QStringLiteral("prod-water");
    });
    ASSERT_NE(water, lines.end());
    EXPECT_FALSE(water->kitchenAnnouncedAt.has_value()) << "the new line was not sent";
}

TEST_F(PosTablesTest, AFurtherBillOpensAboveTheHighestAndSwitchingBillsDropsAnEmptyOne) {
    PosShellController& c = started();
    QCoro::waitFor(c.nieuweRekeningOpTafel());
    EXPECT_EQ(feedback(), QStringLiteral("Open eerst een tafel."));

    const QString first = openTable(QStringLiteral("table-01"));
    const QString third = addBill(QStringLiteral("table-01"));
    setBill(third, 3);
    QCoro::waitFor(c.openTable(QStringLiteral("table-01")));
    ASSERT_EQ(activeOrder(), first);
    // Bill 1 has no lines yet, and a further bill is refused as long as the one on the screen is
    // empty.
    QCoro::waitFor(c.nieuweRekeningOpTafel());
    EXPECT_EQ(feedback(),
              QStringLiteral("Deze rekening is nog leeg. Sla eerst iets aan voordat je een nieuwe "
                             "rekening maakt."));
    EXPECT_EQ(feedbackKind(), QStringLiteral("error"));

    tap("prod-cola");
    // The new number is the highest plus one, 3 + 1 = 4, not the number of bills plus one, which
    // would give 3 a second time. The message joins table name and bill number as "Tafel 1-4".
    QCoro::waitFor(c.nieuweRekeningOpTafel());
    EXPECT_EQ(feedback(), QStringLiteral("Nieuwe rekening Tafel 1-4 geopend."));
    const QString fourth = activeOrder();
    EXPECT_NE(fourth, first);
    EXPECT_EQ(order(fourth)->tableBillNumber, std::optional<qint64>(4));
    EXPECT_EQ(state().activeTableOrderIndex(), std::optional<qint64>(4));
    EXPECT_EQ(state().activeTableOrderCount(), std::optional<qint64>(3));
    EXPECT_TRUE(state().lines().isEmpty());
    EXPECT_EQ(tableState(QStringLiteral("table-01"))->activeOrderIds, (QStringList{first, third, fourth}));

    // The bill already shown: nothing happens.
    const qint64 version = state().feedbackVersion();
    QCoro::waitFor(c.openRekening(4));
    EXPECT_EQ(state().feedbackVersion(), version);
    EXPECT_EQ(activeOrder(), fourth);

    // Away from the empty bill: it is cancelled and bill 1 is shown with its line.
    QCoro::waitFor(c.openRekening(1));
    EXPECT_EQ(feedback(), QStringLiteral("Tafel actief geopend."));
    EXPECT_EQ(activeOrder(), first);
    EXPECT_EQ(state().lines().size(), 1);
    EXPECT_EQ(order(fourth)->status, QStringLiteral("cancelled"));
    EXPECT_EQ(tableState(QStringLiteral("table-01"))->activeOrderIds, (QStringList{first, third}));

    // From a bill with lines to bill 3: nothing is cancelled.
    QCoro::waitFor(c.openRekening(3));
    EXPECT_EQ(activeOrder(), third);
    // Bill 1 has a cola on it, so leaving it cancels nothing.
    EXPECT_EQ(order(first)->status, QStringLiteral("open"));

    // An empty bill that cannot be cancelled stays on the screen with the reason.
    addPayment(third, 250, QStringLiteral("completed"));
    // Leaving bill 3 would cancel it because it has no lines, but the payment of 250 cents forbids
    // that. The whole switch is refused, so bill 1 does not come up either.
    QCoro::waitFor(c.openRekening(1));
    EXPECT_EQ(feedback(),
              QStringLiteral("Op deze tafel staat € 2,50 aan betalingen zonder verkoop (pin of nog "
                             "bezig). Reken af of laat support de tafel vrijgeven."));
    EXPECT_EQ(activeOrder(), third);
    EXPECT_EQ(order(third)->status, QStringLiteral("open"));
}

TEST_F(PosTablesTest, ADirectSaleIsBookedOntoAFreeTableANewBillOrAnExistingOne) {
    PosShellController& c = started();
    QCoro::waitFor(c.bookCurrentOrderToTable(QStringLiteral("table-03"), false));
    EXPECT_EQ(feedback(), QStringLiteral("Geen actieve order om te boeken op een tafel."));

    const QString first = openTable(QStringLiteral("table-02"));
    const QString second = addBill(QStringLiteral("table-02"));
    QCoro::waitFor(c.openTable(QStringLiteral("table-02")));
    ASSERT_EQ(activeOrder(), first);
    // The bill on the screen is empty and also already on a table. The answer about missing
    // articles shows that emptiness is checked first.
    QCoro::waitFor(c.bookCurrentOrderToTable(QStringLiteral("table-03"), false));
    EXPECT_EQ(feedback(), QStringLiteral("Er zijn geen artikelen op de bon. Voeg eerst artikelen toe."));
    // This cancels the empty bill 1, so table 2 goes into the cases below with bill 2 only.
    QCoro::waitFor(c.suspendActiveTableOrder());
    ASSERT_EQ(state().activeOrderId(), std::nullopt);

    // Joining a bill that has an open order puts the sale's lines into it: the bill stays one order.
    struct Case {
        const char* name;
        QString tableId;
        bool nieuw;
        std::optional<qint64> bij;
        qint64 bill;
        std::optional<QString> joins;
    };
    // The cases build on each other and must run in this order. The new bill on table 2 gets 2 + 1
    // = 3 and does not fill the free number 1; the last case then joins bill 2, which is still
    // there and empty.
    const std::vector<Case> cases{
        {"a free table", QStringLiteral("table-03"), false, std::nullopt, 1, std::nullopt},
        {"a new bill", QStringLiteral("table-02"), true, std::nullopt, 3, std::nullopt},
        {"bill 2", QStringLiteral("table-02"), false, 2, 2, second}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The screen is empty at the start of each pass, so the tap begins a fresh direct sale
        // with one cola.
        tap("prod-cola");
        const QString sold = activeOrder();
        QCoro::waitFor(
            c.bookCurrentOrderToTable(testCase.tableId, testCase.nieuw, QStringLiteral("7"), testCase.bij));
        EXPECT_EQ(feedback(), QStringLiteral("Bon geboekt op tafel."));
        // After a join the order on the table is the existing bill, not the sale that was rung up.
        // In the other two cases the sale's own order becomes the table bill.
        const QString orderId = testCase.joins.value_or(sold);
        EXPECT_EQ(activeOrder(), orderId);
        EXPECT_EQ(state().activeOrderType(), std::optional<QString>("table"));
        EXPECT_EQ(state().activeTableId(), std::optional<QString>(testCase.tableId));
        EXPECT_EQ(state().activeTableOrderIndex(), std::optional<qint64>(testCase.bill));
        const OrderFoundationEntry booked = *order(orderId);
        EXPECT_EQ(booked.orderType, QStringLiteral("table"));
        EXPECT_EQ(booked.tableId, std::optional<QString>(testCase.tableId));
        EXPECT_EQ(booked.tableBillNumber, std::optional<qint64>(testCase.bill));
        EXPECT_TRUE(tableState(testCase.tableId)->activeOrderIds.contains(orderId));
        if (testCase.joins) {
            // The sale's order is cancelled once its line has moved, so the cola is not counted on
            // two orders. Bill 2 was empty before, which is why exactly one line is expected.
            EXPECT_EQ(order(sold)->status, QStringLiteral("cancelled"));
            EXPECT_FALSE(tableState(testCase.tableId)->activeOrderIds.contains(sold));
            ASSERT_EQ(state().lines().size(), 1);
            EXPECT_EQ(state().lines()[0].name, QStringLiteral("Cola 25cl"));
        } else {
            EXPECT_TRUE(booked.orderNumber.has_value());
        }

        // A table bill goes to another table by moving, not by booking it again.
        QCoro::waitFor(c.bookCurrentOrderToTable(QStringLiteral("table-04"), false));
        EXPECT_EQ(feedback(),
                  QStringLiteral("Deze bon staat al op een tafel. Verhuis hem via de tafel als hij "
                                 "naar een andere tafel moet."));
        EXPECT_EQ(order(orderId)->tableId, std::optional<QString>(testCase.tableId));
        // The refused booking must not leave a row for table 4 either.
        EXPECT_EQ(tableState(QStringLiteral("table-04")), std::nullopt);

        // Puts the bill aside so that the next pass starts without an active order; an ASSERT,
        // since the next tap would otherwise land on this bill.
        QCoro::waitFor(c.suspendActiveTableOrder());
        ASSERT_EQ(feedback(), QStringLiteral("Tafel bewaard. Terug naar verkoop."));
    }
}

TEST_F(PosTablesTest, WithHubValidatedClaimsATableIsClaimedAtTheMainRegisterAndFreedByTheKeep) {
    HubTestServer hub;
    // The gate is given the adapter's address, so the adapter is built first and has to stay alive
    // for as long as the gate is used.
    HubStoreLockAdapter adapter(inProcessHub(hub), std::chrono::milliseconds(4500));
    const auto gate = std::make_shared<LanHubResourceLockGate>(
        VenquilDeviceRole::hub, QStringLiteral("device-main"), nullptr, &adapter, UuidIdSource::instance());
    PosShellController& c = startedWith([&](PosShellReaders& r) {
        r.hubStateStore = [&] { return std::optional<HubStoreAccess>(inProcessHub(hub)); };
        r.hubResourceLockGate = [gate]() -> std::shared_ptr<HubResourceLockGate> { return gate; };
        r.tableOperationContext = [] {
            return TableOrderOperationContext{SharedOrderCoordinationMode::hubValidated};
        };
    });

    // Another register holds table 2: opening it here is refused and leaves nothing behind.
    hub.hub([](HubStateStore& store) {
        // The claim goes straight into the store under kassa-2, so the controller meets it only
        // when it tries to claim the table itself.
        store.claimResource(QStringLiteral("table"), QStringLiteral("table-02"), QStringLiteral("kassa-2"),
                            QStringLiteral("user-2"), QStringLiteral("claim-kassa-2"), false);
    });
    QCoro::waitFor(c.openTable(QStringLiteral("table-02")));
    EXPECT_EQ(feedbackKind(), QStringLiteral("error"));
    // No register was paired under a name here, so the message falls back to the last four
    // characters of the id: kassa-2 gives "sa-2".
    EXPECT_EQ(error(), QStringLiteral("Deze tafel is in gebruik op Kassa sa-2."));
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
    EXPECT_EQ(tableState(QStringLiteral("table-02")), std::nullopt);
    EXPECT_EQ(tableClaimAt(hub, QStringLiteral("table-02"))->lockedByDeviceId, QStringLiteral("kassa-2"));

    QCoro::waitFor(c.openTable(QStringLiteral("table-01")));
    EXPECT_EQ(feedback(), QStringLiteral("Tafel geopend."));
    const QString orderId = activeOrder();
    ASSERT_TRUE(tableClaimAt(hub, QStringLiteral("table-01")));
    EXPECT_EQ(tableClaimAt(hub, QStringLiteral("table-01"))->lockedByDeviceId, QStringLiteral("device-main"));
    // The snapshot has to be at the hub before the keep, because the last check reads it without
    // waiting.
    ASSERT_TRUE(waitUntil([&] { return snapshotAt(hub, orderId).has_value(); }));

    tap("prod-cola");
    QCoro::waitFor(c.suspendActiveTableOrder());
    EXPECT_EQ(feedback(), QStringLiteral("Tafel bewaard. Terug naar verkoop."));
    // The keep gives up the claim but not the snapshot: other registers may now open the table and
    // still see that it has a bill.
    EXPECT_EQ(tableClaimAt(hub, QStringLiteral("table-01")), std::nullopt);
    // The bill stays on the table for every register.
    EXPECT_TRUE(snapshotAt(hub, orderId).has_value());
}

// An empty table left for another one through the tables sheet is freed at once, here and at the main
// register, instead of staying "Bezet € 0,00" and claimed; one with a payment without sale stays.
TEST_F(PosTablesTest, AnEmptyTableLeftForAnotherIsFreedHereAndAtTheMainRegister) {
    HubTestServer hub;
    HubStoreLockAdapter adapter(inProcessHub(hub), std::chrono::milliseconds(4500));
    const auto gate = std::make_shared<LanHubResourceLockGate>(
        VenquilDeviceRole::hub, QStringLiteral("device-main"), nullptr, &adapter, UuidIdSource::instance());
    PosShellController& c = startedWith([&](PosShellReaders& r) {
        r.hubStateStore = [&] { return std::optional<HubStoreAccess>(inProcessHub(hub)); };
        r.hubResourceLockGate = [gate]() -> std::shared_ptr<HubResourceLockGate> { return gate; };
        r.tableOperationContext = [] {
            return TableOrderOperationContext{SharedOrderCoordinationMode::hubValidated};
        };
    });
    // Table 3 carries a kept bill, so it opens through activateTable as an occupied table does.
    QCoro::waitFor(c.openTable(QStringLiteral("table-03")));
    const QString kept = activeOrder();
    tap("prod-cola");
    QCoro::waitFor(c.suspendActiveTableOrder());

    // Both passes start from an empty table 1 and leave it, first for the free table 2 by opening,
    // then for the occupied table 3 by activating. Either way the empty order must be cancelled
    // and its table row, claim and snapshot must go.
    for (const bool viaActivate : {false, true}) {
        SCOPED_TRACE(viaActivate ? "activateTable" : "openTable");
        QCoro::waitFor(c.openTable(QStringLiteral("table-01")));
        const QString empty = activeOrder();
        // As long as the snapshot has not arrived, its later absence would say nothing about the
        // clean-up.
        ASSERT_TRUE(waitUntil([&] { return snapshotAt(hub, empty).has_value(); }));
        ASSERT_TRUE(tableClaimAt(hub, QStringLiteral("table-01")));

        QCoro::waitFor(viaActivate ? c.activateTable(QStringLiteral("table-03"))
                                   : c.openTable(QStringLiteral("table-02")));
        EXPECT_EQ(state().activeTableId(), std::optional<QString>(viaActivate ? QStringLiteral("table-03")
                                                                              : QStringLiteral("table-02")));
        EXPECT_EQ(order(empty)->status, QStringLiteral("cancelled"));
        EXPECT_EQ(tableState(QStringLiteral("table-01")), std::nullopt);
        EXPECT_EQ(tableClaimAt(hub, QStringLiteral("table-01")), std::nullopt);
        EXPECT_TRUE(waitUntil([&] { return !snapshotAt(hub, empty).has_value(); }));
        if (viaActivate) {
            EXPECT_EQ(activeOrder(), kept);
        }
        // In the first pass this cancels the empty order on table 2 and so frees that table; in
        // the second it keeps table 3 with its cola. The refusal after the loop relies on table 2
        // being free.
        QCoro::waitFor(c.suspendActiveTableOrder());
    }

    // A table that cannot be taken up leaves the empty one on the screen, as it was.
    QCoro::waitFor(c.openTable(QStringLiteral("table-01")));
    const QString stays = activeOrder();
    // Nobody holds table 2, so activating it fails. The empty order may be dropped only once the
    // other table has really been taken up; dropped earlier, the user would be left with neither.
    QCoro::waitFor(c.activateTable(QStringLiteral("table-02")));
    EXPECT_EQ(activeOrder(), stays);
    EXPECT_EQ(order(stays)->status, QStringLiteral("open"));
    EXPECT_TRUE(tableClaimAt(hub, QStringLiteral("table-01")));

    // A payment without sale on the empty table keeps it occupied, as a keep would.
    addPayment(stays, 500, QStringLiteral("completed"));
    // Unlike a switch between bills of one table, this move goes ahead: table 2 opens, and the
    // paid order stays behind, open and still listed on table 1.
    QCoro::waitFor(c.openTable(QStringLiteral("table-02")));
    EXPECT_EQ(state().activeTableId(), std::optional<QString>(QStringLiteral("table-02")));
    EXPECT_EQ(order(stays)->status, QStringLiteral("open"));
    EXPECT_EQ(tableState(QStringLiteral("table-01"))->activeOrderIds, QStringList{stays});
}

} // namespace pos_shell_controller_tables_test
