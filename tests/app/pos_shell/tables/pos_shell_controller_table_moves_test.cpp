// Moving parts of a table order from the controller: lines split off to another table, to a sale paid at
// once and to a new bill, the bill moved to another table, and a table handed over to another register,
// over the example shop's register with the real table and split commands; claims and snapshots go to a
// real main-register hub in process.

#include "app/pos_shell/pos_shell_controller.h"

#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "core/use_cases/sales/tables/split_order_lines_command.h"
#include "pos_shell_controller_table_moves_fixture.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_controller_table_moves_test {

using venquil::testing::HubTestServer;

// Drives the register's controller through table moves, splits and hand-overs and checks the
// result in several places: its feedback and screen state, the stored orders and table states, the
// audit events and, where a hub takes part, its claims and snapshots. A test builds its orders
// straight in the database, so an order has to be put on the screen with show() before a move can
// start from it. Controller calls are coroutines and are waited for before the checks. What the
// hub should receive from a move is polled for with waitUntil, because it may arrive later than
// the call returns. Tests of claims first set them at the hub by hand.
class PosTableMovesTest : public venquil::pos_shell_controller_table_moves_fixture::TableMovesController {
protected:
    // One split as the audit log tells it: the order the lines left, the order they went to and
    // the reason text, such as "verhuizen", "afrekenen" or "nieuwe_rekening". The defaulted
    // comparison lets a test compare a whole list of splits at once, order included.
    struct SplitRecord {
        QString source;
        QString target;
        QString reason;
        bool operator==(const SplitRecord&) const = default;
    };

    // The "order.split" audit events in the order written.
    std::vector<SplitRecord> splits() {
        std::vector<SplitRecord> records;
        for (const auto& event : db.run([](AppDatabase& d) { return venquil::testing::auditEventsOf(d); })) {
            // Opening tables and adding lines may write audit events too, so other types are
            // skipped and the tests can compare complete lists.
            if (event.type != QLatin1String("order.split"))
                continue;
            // The source comes from the event's entityId and the target and reason from its
            // snapshot. A value that is not a JSON string makes get throw, which fails the test
            // rather than yielding an empty field.
            records.push_back(
                {QString::fromStdString(event.payload["entityId"].get<std::string>()),
                 QString::fromStdString(event.payload["snapshot"]["naarBon"].get<std::string>()),
                 QString::fromStdString(event.payload["snapshot"]["reden"].get<std::string>())});
        }
        return records;
    }

    // (product, quantity) of the order's stored lines.
    std::vector<std::pair<QString, double>> linesOf(const QString& orderId) {
        std::vector<std::pair<QString, double>> lines;
        // A line without a product is kept with an empty product id, so an unexpected extra line
        // still shows up in the comparison.
        for (const OrderLineEntry& line : storedLines(orderId))
            lines.emplace_back(line.productId.value_or(QString()), line.quantity);
        return lines;
    }

    // The order's total recomputed from its stored lines. Tests hold it against the total in the
    // controller's state, which would differ if the screen still counted lines that were split
    // off.
    qint64 gross(const QString& orderId) {
        return db.run([orderId](AppDatabase& d) {
            return OrderTotalsCalculator::instance()
                .calculate(OrderLineRepository(d).listByOrder(orderId))
                .totalCents;
        });
    }

    // Puts an order on a given bill of its table. addBill gives a new order a bill of its own, so
    // this is how a test gets two orders on one bill.
    void setBill(const QString& orderId, qint64 bill) {
        changeOrder(orderId, [bill](OrderFoundationEntry& o) { o.tableBillNumber = bill; });
    }

    // Makes a table that the commands refuse as a target while it still exists. The table has to
    // be present already, as the found entry is dereferenced directly; it is read first so that
    // its other fields are written back unchanged.
    void deactivateTable(const QString& tableId) {
        db.run([tableId](AppDatabase& d) {
            TableRepository tables(d);
            TableFoundationEntry table = *tables.findById(tableId);
            table.isActive = false;
            tables.update(table);
        });
    }

    // A table of the same tenant at another location.
    void addTableElsewhere(const QString& tableId) {
        db.run([tableId](AppDatabase& d) {
            // Starting from a copy of table-01 keeps every field except id, location and name
            // equal, so the location is what sets this table apart from one the register does
            // accept.
            TableFoundationEntry table = *TableRepository(d).findById(QStringLiteral("table-01"));
            table.id = tableId;
            table.locationId = QStringLiteral("loc-elders");
            table.name = QStringLiteral("Elders 1");
            TableRepository(d).create(table);
        });
    }

    // The order added to the table after the given ones.
    QString newOrderOn(const QString& tableId, const QStringList& known) {
        // Gives the first order id of the table that is not in the known list, or an empty string
        // when the table has no stored state or nothing new. Callers assert that it is not empty
        // before using it. With an empty list it is simply the table's first order.
        const std::optional<OpenTableStateEntry> stored = tableState(tableId);
        if (stored)
            for (const QString& id : stored->activeOrderIds)
                if (!known.contains(id))
                    return id;
        return QString();
    }

    // Looks up the order's snapshot in the hub's store, or nothing when none was published. A
    // snapshot without an orderId reads as an empty string here and is passed over instead of
    // throwing.
    static std::optional<Json> snapshotAt(HubTestServer& hub, const QString& orderId) {
        for (const Json& snapshot :
             hub.hub([](HubStateStore& store) { return store.listTableOrderSnapshots(); }))
            if (snapshot.value("orderId", std::string()) == orderId.toStdString())
                return snapshot;
        return std::nullopt;
    }

    // The device that holds the table's active claim at the hub, or nothing when the table is free
    // there. Comparing the device, not just whether a claim exists, tells this register's claim
    // from one of "kassa-2".
    static std::optional<QString> tableClaimAt(HubTestServer& hub, const QString& tableId) {
        const auto lock = hub.hub(
            [tableId](HubStateStore& store) { return store.activeLock(QStringLiteral("table"), tableId); });
        return lock ? std::optional<QString>(lock->lockedByDeviceId) : std::nullopt;
    }

    // Sets a claim straight in the hub's store, bypassing the controller, so a test can let either
    // this register or another one hold a table beforehand. The text built from device and table
    // differs for each pair the tests use.
    static void claimAt(HubTestServer& hub, const QString& tableId, const QString& deviceId) {
        hub.hub([tableId, deviceId](HubStateStore& store) {
            store.claimResource(QStringLiteral("table"), tableId, deviceId, QStringLiteral("user-manager"),
                                QStringLiteral("claim-") + deviceId + tableId, false);
        });
    }

    // Makes an order the active one in the controller; orders made by the helpers are in the
    // database but not yet on the screen.
    void show(const QString& orderId) { Access::showOrder(*controller, orderId); }
    // The kind of the last message, "success" or "error" in these tests, or an empty string when
    // there is none, so it can be compared directly.
    QString feedbackKind() const { return state().feedbackKind().value_or(QString()); }
};

// The first two orders share bill 1 and the third has its own, so the selection spans two orders
// of one bill. Taking 1 of 2 cola and the single water leaves one cola on the first order and
// nothing on the second, while the third must stay untouched.
TEST_F(PosTableMovesTest, LinesOfTwoOrdersOfOneBillGoOntoAFreeTableWithOneSplitPerOrder) {
    PosShellController& c = startedOnClock();
    const QString first = openTable(QStringLiteral("table-01"));
    const QString second = addBill(QStringLiteral("table-01"));
    setBill(second, 1);
    const QString otherBill = addBill(QStringLiteral("table-01"));
    const QString cola = addLine(first, QStringLiteral("prod-cola"), 2);
    const QString water = addLine(second, QStringLiteral("prod-water"));
    addLine(otherBill, QStringLiteral("prod-koffie"));
    show(first);

    // The third argument names the bill of the target table to join and the fourth asks for a new
    // one. Neither is given here, as table-02 is still free.
    QCoro::waitFor(
        c.splitsEnVerhuizen({{cola, 1}, {water, 1}}, QStringLiteral("table-02"), std::nullopt, false));
    EXPECT_EQ(feedback(), QStringLiteral("Deel verhuisd naar de andere tafel."));
    EXPECT_EQ(feedbackKind(), QStringLiteral("success"));

    // A new table order on the free table, without booking tickets.
    const std::optional<OpenTableStateEntry> target = tableState(QStringLiteral("table-02"));
    ASSERT_TRUE(target);
    ASSERT_EQ(target->activeOrderIds.size(), 1);
    const QString targetOrder = target->activeOrderIds.first();
    EXPECT_EQ(order(targetOrder)->orderType, QStringLiteral("table"));
    // Accepts an order without a bill number as well as one with number 1; both stand for the
    // first bill of a table.
    EXPECT_EQ(order(targetOrder)->tableBillNumber.value_or(1), 1);
    EXPECT_EQ(linesOf(targetOrder),
              (std::vector<std::pair<QString, double>>{{"prod-cola", 1}, {"prod-water", 1}}));
    EXPECT_TRUE(db.run([](AppDatabase& d) { return PrintDocumentRepository(d).listLatest(10); }).empty());

    // One split per source order, in the order of the selection.
    EXPECT_EQ(splits(), (std::vector<SplitRecord>{{first, targetOrder, "verhuizen"},
                                                  {second, targetOrder, "verhuizen"}}));
    EXPECT_EQ(linesOf(first), (std::vector<std::pair<QString, double>>{{"prod-cola", 1}}));
    EXPECT_TRUE(linesOf(second).empty());
    EXPECT_EQ(linesOf(otherBill).size(), 1u);
    // The bill on the screen shows what stayed.
    EXPECT_EQ(activeOrder(), first);
    // Stops here when the list is empty, because first() requires at least one element.
    ASSERT_FALSE(state().lines().isEmpty());
    EXPECT_EQ(state().lines().first().quantity, 1);
}

// Table-03 starts with three orders on two bills: billOne on the first, billTwo and billTwoMore on
// bill 2. The cases run on the same tables one after another, and each moves its whole new line
// away, so the source is empty again when the next case begins.
TEST_F(PosTableMovesTest, LinesSplitOntoAnOccupiedTableJoinTheChosenBillOrANewOne) {
    PosShellController& c = startedOnClock();
    const QString billOne = openTable(QStringLiteral("table-03"));
    const QString billTwo = addBill(QStringLiteral("table-03"));
    const QString billTwoMore = addBill(QStringLiteral("table-03"));
    setBill(billTwoMore, 2);
    const QString source = openTable(QStringLiteral("table-01"));

    // bij is the bill number asked for and nieuw asks for a new bill. The expected target is an
    // order id, since a bill can hold more than one order and the lines must land on a particular
    // one.
    struct Case {
        const char* name;
        std::optional<qint64> bij;
        bool nieuw;
        QString expectedTarget; // empty: a new bill
    };
    // Bill 2 holds two orders and the line goes to the older, billTwo. Number 7 does not exist on
    // the table, so the line falls back to the lowest bill instead of being refused.
    for (const Case& testCase : {Case{"onto bill 2: its first order", 2, false, billTwo},
                                 Case{"a bill the table lacks: the lowest", 7, false, billOne},
                                 Case{"a new bill", std::nullopt, true, QString()}}) {
        SCOPED_TRACE(testCase.name);
        const QString line = addLine(source, QStringLiteral("prod-koffie"));
        show(source);
        QCoro::waitFor(
            c.splitsEnVerhuizen({{line, 1}}, QStringLiteral("table-03"), testCase.bij, testCase.nieuw));
        EXPECT_EQ(feedback(), QStringLiteral("Deel verhuisd naar de andere tafel."));
        QString target = testCase.expectedTarget;
        if (target.isEmpty()) {
            // The three orders known beforehand are excluded, which leaves the one the split
            // created. With bills 1 and 2 taken, its number has to be 3.
            target = newOrderOn(QStringLiteral("table-03"), {billOne, billTwo, billTwoMore});
            ASSERT_FALSE(target.isEmpty());
            EXPECT_EQ(order(target)->tableBillNumber, std::optional<qint64>(3));
        }
        ASSERT_FALSE(splits().empty());
        // Events of earlier cases stay in the log, so only the last one belongs to this case.
        EXPECT_EQ(splits().back(), (SplitRecord{source, target, "verhuizen"}));
        // One line is enough in each case because the three cases end on three different orders.
        EXPECT_EQ(linesOf(target).size(), 1u);
        EXPECT_TRUE(linesOf(source).empty());
    }
}

// Taking the one water from a table with two cola and a water gives two orders of one line each.
// The new sale has to replace the table on the screen completely: order type, table, lines,
// selection, receipt and total.
TEST_F(PosTableMovesTest, SplitAndPayMakesTheNewDirectSaleActiveAndPublishesTheTable) {
    HubTestServer hub;
    PosShellController& c = startedOnClock([&](PosShellReaders& r) {
        // Hands the controller the in-process hub, through which its table snapshots reach the
        // store that snapshotAt reads.
        r.hubStateStore = [&] { return std::optional<HubStoreAccess>(inProcessHub(hub)); };
    });
    const QString table = openTable(QStringLiteral("table-01"));
    addLine(table, QStringLiteral("prod-cola"), 2);
    const QString water = addLine(table, QStringLiteral("prod-water"));
    show(table);

    QCoro::waitFor(c.splitsEnAfrekenen({{water, 1}}));
    EXPECT_EQ(feedback(), QStringLiteral("Deel afgesplitst — nu afrekenen."));
    const QString sale = activeOrder();
    // If the table order were still active, the checks below would look at the wrong order, so the
    // test stops here.
    ASSERT_NE(sale, table);
    EXPECT_EQ(order(sale)->orderType, QStringLiteral("direct_sale"));
    EXPECT_EQ(state().activeOrderType(), std::optional<QString>("direct_sale"));
    EXPECT_EQ(state().activeTableId(), std::nullopt);
    ASSERT_EQ(state().lines().size(), 1);
    EXPECT_EQ(state().lines().first().productId, std::optional<QString>("prod-water"));
    EXPECT_EQ(state().selectedLineId(), std::optional<QString>(state().lines().first().id));
    EXPECT_EQ(state().receiptLines().size(), 1);
    EXPECT_EQ(state().totalCents(), gross(sale));
    EXPECT_EQ(splits(), (std::vector<SplitRecord>{{table, sale, "afrekenen"}}));

    // The table that lost the line shows it to the other registers.
    EXPECT_TRUE(waitUntil([&] {
        // A snapshot with one line is the table after the split, with just the cola left. An
        // earlier snapshot with both lines does not satisfy the wait, and neither does a missing
        // one.
        const std::optional<Json> snapshot = snapshotAt(hub, table);
        return snapshot && (*snapshot)["lines"].size() == 1u;
    }));
}

// Taking a part to pay leaves the table: this register's edit lock on the bill and its claim at the main
// register go, so the rest is free at once for another register or cashier.
TEST_F(PosTableMovesTest, APartTakenToPayLetsTheTableGoHereAndAtTheMainRegister) {
    HubTestServer hub;
    PosShellController& c = startedOnClock(mainRegisterOf(hub));
    const QString table = openTable(QStringLiteral("table-01"));
    addLine(table, QStringLiteral("prod-cola"));
    const QString water = addLine(table, QStringLiteral("prod-water"));
    // The claim is made under this register's own device id, so its absence after the split shows
    // that the controller released it.
    claimAt(hub, QStringLiteral("table-01"), QStringLiteral("device-main"));
    show(table);

    QCoro::waitFor(c.splitsEnAfrekenen({{water, 1}}));
    EXPECT_EQ(feedback(), QStringLiteral("Deel afgesplitst — nu afrekenen."));
    EXPECT_EQ(tableClaimAt(hub, QStringLiteral("table-01")), std::nullopt);
    // The lock is looked up at the time of the test clock, not the real one. Since the sale is the
    // active order by now, the same lookup with activeOrder() below must find a lock: the edit
    // lock of the table order goes while the sale has one.
    EXPECT_FALSE(db.run([&](AppDatabase& d) {
        return OrderLockRepository(d).findActiveByOrderId(
            table, QString::fromLatin1(OrderLockRepository::kActiveEdit), clock.nowUtc());
    }));
    // The part itself stays this register's sale.
    EXPECT_TRUE(db.run([&](AppDatabase& d) {
        return OrderLockRepository(d).findActiveByOrderId(
            activeOrder(), QString::fromLatin1(OrderLockRepository::kActiveEdit), clock.nowUtc());
    }));
}

// Unlike a part taken to pay, a part put on a new bill leaves the original bill active. The whole
// water line goes, so the screen keeps the cola, with the selection on it and the total reduced to
// match.
TEST_F(PosTableMovesTest, SplitToANewBillKeepsTheBillOnTheScreenAndNamesTheNewOne) {
    HubTestServer hub;
    PosShellController& c = startedOnClock([&](PosShellReaders& r) {
        r.hubStateStore = [&] { return std::optional<HubStoreAccess>(inProcessHub(hub)); };
    });
    const QString table = openTable(QStringLiteral("table-01"));
    const QString cola = addLine(table, QStringLiteral("prod-cola"));
    const QString water = addLine(table, QStringLiteral("prod-water"), 2);
    show(table);

    QCoro::waitFor(c.splitsNaarNieuweRekening({{water, 2}}));
    // The name in the message is the table and the bill number: table 1, bill 2.
    EXPECT_EQ(feedback(), QStringLiteral("Deel naar nieuwe rekening Tafel 1-2 gezet."));
    EXPECT_EQ(activeOrder(), table);
    ASSERT_EQ(state().lines().size(), 1);
    EXPECT_EQ(state().lines().first().id, cola);
    EXPECT_EQ(state().selectedLineId(), std::optional<QString>(cola));
    EXPECT_EQ(state().totalCents(), gross(table));

    const QString newBill = newOrderOn(QStringLiteral("table-01"), {table});
    ASSERT_FALSE(newBill.isEmpty());
    EXPECT_EQ(order(newBill)->tableBillNumber, std::optional<qint64>(2));
    EXPECT_EQ(linesOf(newBill), (std::vector<std::pair<QString, double>>{{"prod-water", 2}}));
    EXPECT_EQ(splits(), (std::vector<SplitRecord>{{table, newBill, "nieuwe_rekening"}}));
    // Both orders changed, the old one by losing a line and the new one by coming into being, so
    // the hub needs a snapshot of each.
    EXPECT_TRUE(waitUntil([&] { return snapshotAt(hub, table) && snapshotAt(hub, newBill); }));
}

// The bill on the screen consists of first and second; otherBill is a separate bill of the same
// table. Table-02 already has a resident on its first bill, so asking for a new bill gives number
// 2, and both moved orders must share it rather than get 2 and 3.
TEST_F(PosTableMovesTest, MovingABillOfTwoOrdersPutsBothOnOneBillOfTheTarget) {
    PosShellController& c = startedOnClock();
    const QString first = openTable(QStringLiteral("table-01"));
    const QString second = addBill(QStringLiteral("table-01"));
    setBill(second, 1);
    const QString otherBill = addBill(QStringLiteral("table-01"));
    for (const QString& id : {first, second, otherBill})
        addLine(id, QStringLiteral("prod-cola"));
    const QString resident = openTable(QStringLiteral("table-02"));
    show(first);

    QCoro::waitFor(c.transferActiveTableTo(QStringLiteral("table-02"), std::nullopt, true));
    EXPECT_EQ(feedback(), QStringLiteral("Tafel verhuisd naar Tafel 2."));
    EXPECT_EQ(feedbackKind(), QStringLiteral("success"));
    EXPECT_EQ(state().activeTableId(), std::optional<QString>("table-02"));
    for (const QString& moved : {first, second}) {
        EXPECT_EQ(order(moved)->tableId, std::optional<QString>("table-02"));
        EXPECT_EQ(order(moved)->tableBillNumber, std::optional<qint64>(2));
    }
    // Only the bill on the screen moved.
    EXPECT_EQ(order(otherBill)->tableId, std::optional<QString>("table-01"));
    EXPECT_EQ(tableState(QStringLiteral("table-01"))->activeOrderIds, QStringList{otherBill});
    // The resident keeps its place and the moved orders follow in the order they had on the source
    // table.
    EXPECT_EQ(tableState(QStringLiteral("table-02"))->activeOrderIds, (QStringList{resident, first, second}));
}

// Goes from refusals by the controller itself, over refusals by the commands, to calls with an
// empty selection, and checks after them that orders, table states and the split log are as
// before.
TEST_F(PosTableMovesTest, MovesThatCannotRunSayWhyAndChangeNothing) {
    PosShellController& c = startedOnClock();
    const QString table = openTable(QStringLiteral("table-01"));
    const QString cola = addLine(table, QStringLiteral("prod-cola"));
    deactivateTable(QStringLiteral("table-05"));

    // Without a table order on the screen.
    QCoro::waitFor(c.transferActiveTableTo(QStringLiteral("table-02")));
    EXPECT_EQ(feedback(), QStringLiteral("Geen actieve tafelorder om te verhuizen."));
    EXPECT_EQ(feedbackKind(), QStringLiteral("error"));
    // Ringing up a product without a table starts a direct sale. There is now an active order, but
    // not of a table, and the refusal must be the same.
    tap("prod-water");
    const QString sale = activeOrder();
    QCoro::waitFor(c.transferActiveTableTo(QStringLiteral("table-02")));
    EXPECT_EQ(feedback(), QStringLiteral("Geen actieve tafelorder om te verhuizen."));

    // Puts the table order in place of the sale. The sale is not closed by that, which the last
    // check of the test confirms.
    show(table);
    QCoro::waitFor(c.transferActiveTableTo(QStringLiteral("table-01")));
    EXPECT_EQ(feedback(), QStringLiteral("Doeltafel is dezelfde als de huidige tafel."));
    EXPECT_EQ(feedbackKind(), QStringLiteral("error"));

    // Refused by the commands: their text, through the busy wrapper.
    QCoro::waitFor(c.transferActiveTableTo(QStringLiteral("table-05")));
    EXPECT_EQ(feedbackKind(), QStringLiteral("error"));
    EXPECT_FALSE(error().isEmpty());
    EXPECT_EQ(order(table)->tableId, std::optional<QString>("table-01"));
    // A refused move must not leave a table state behind for the target, or the table would look
    // occupied.
    EXPECT_EQ(tableState(QStringLiteral("table-05")), std::nullopt);

    // Asks for 5 of a line that holds 1. The message quotes the stored quantity as 1.0, and the
    // line must keep its full quantity.
    QCoro::waitFor(c.splitsEnVerhuizen({{cola, 5}}, QStringLiteral("table-02"), std::nullopt, false));
    EXPECT_EQ(feedbackKind(), QStringLiteral("error"));
    EXPECT_TRUE(error().contains(QStringLiteral("past niet op een regel van 1.0"))) << error().toStdString();
    EXPECT_EQ(linesOf(table), (std::vector<std::pair<QString, double>>{{"prod-cola", 1}}));
    EXPECT_TRUE(splits().empty());

    // Nothing selected, or nothing on the screen: nothing happens.
    const qint64 version = state().feedbackVersion();
    QCoro::waitFor(c.splitsEnVerhuizen({}, QStringLiteral("table-02"), std::nullopt, false));
    QCoro::waitFor(c.splitsEnAfrekenen({}));
    QCoro::waitFor(c.splitsNaarNieuweRekening({}));
    EXPECT_EQ(state().feedbackVersion(), version);
    EXPECT_EQ(activeOrder(), table);
    EXPECT_EQ(order(sale)->status, QStringLiteral("open"));
}

// Three moves of one order, with the successful one last because the first two need it still on
// table-01. They cover a claim that is refused, a claim that is granted but followed by a failed
// move, and a claim that is kept after the move.
TEST_F(PosTableMovesTest, WithHubValidatedClaimsAMoveClaimsTheTargetAndReleasesTheRightTable) {
    HubTestServer hub;
    PosShellController& c = startedOnClock(mainRegisterOf(hub));
    const QString table = openTable(QStringLiteral("table-01"));
    addLine(table, QStringLiteral("prod-cola"));
    claimAt(hub, QStringLiteral("table-01"), QStringLiteral("device-main"));
    claimAt(hub, QStringLiteral("table-03"), QStringLiteral("kassa-2"));
    deactivateTable(QStringLiteral("table-05"));
    show(table);

    // Another register holds the target: its refusal, nothing moves.
    QCoro::waitFor(c.transferActiveTableTo(QStringLiteral("table-03")));
    EXPECT_EQ(feedbackKind(), QStringLiteral("error"));
    EXPECT_FALSE(feedback().isEmpty());
    EXPECT_EQ(order(table)->tableId, std::optional<QString>("table-01"));
    // The refused attempt must not take over or release the claim of the other register.
    EXPECT_EQ(tableClaimAt(hub, QStringLiteral("table-03")), std::optional<QString>("kassa-2"));

    // The move itself fails: the target's claim goes again, the source's stays.
    QCoro::waitFor(c.transferActiveTableTo(QStringLiteral("table-05")));
    EXPECT_EQ(feedbackKind(), QStringLiteral("error"));
    EXPECT_EQ(order(table)->tableId, std::optional<QString>("table-01"));
    EXPECT_EQ(tableClaimAt(hub, QStringLiteral("table-05")), std::nullopt);
    EXPECT_EQ(tableClaimAt(hub, QStringLiteral("table-01")), std::optional<QString>("device-main"));

    QCoro::waitFor(c.transferActiveTableTo(QStringLiteral("table-02")));
    EXPECT_EQ(feedback(), QStringLiteral("Tafel verhuisd naar Tafel 2."));
    // After the move the claims have changed places: the target is held by this register and the
    // source is free for others.
    EXPECT_EQ(tableClaimAt(hub, QStringLiteral("table-02")), std::optional<QString>("device-main"));
    EXPECT_EQ(tableClaimAt(hub, QStringLiteral("table-01")), std::nullopt);
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<Json> snapshot = snapshotAt(hub, table);
        return snapshot && (*snapshot)["tableId"] == "table-02";
    }));
}

// First a target held by another register, then a free one. The refusal has to come before the
// split, which shows in the unchanged quantity of 2, the missing table state and the empty split
// log.
TEST_F(PosTableMovesTest, WithHubValidatedClaimsLinesGoOnlyOntoATableThisRegisterMayClaim) {
    HubTestServer hub;
    PosShellController& c = startedOnClock(mainRegisterOf(hub));
    const QString table = openTable(QStringLiteral("table-01"));
    const QString cola = addLine(table, QStringLiteral("prod-cola"), 2);
    claimAt(hub, QStringLiteral("table-01"), QStringLiteral("device-main"));
    claimAt(hub, QStringLiteral("table-03"), QStringLiteral("kassa-2"));
    show(table);

    QCoro::waitFor(c.splitsEnVerhuizen({{cola, 1}}, QStringLiteral("table-03"), std::nullopt, false));
    EXPECT_EQ(feedbackKind(), QStringLiteral("error"));
    EXPECT_FALSE(feedback().isEmpty());
    EXPECT_EQ(linesOf(table), (std::vector<std::pair<QString, double>>{{"prod-cola", 2}}));
    EXPECT_EQ(tableState(QStringLiteral("table-03")), std::nullopt);
    EXPECT_TRUE(splits().empty());

    QCoro::waitFor(c.splitsEnVerhuizen({{cola, 1}}, QStringLiteral("table-02"), std::nullopt, false));
    EXPECT_EQ(feedback(), QStringLiteral("Deel verhuisd naar de andere tafel."));
    // Table-02 had no orders before, so with nothing to exclude the first order found is the one
    // the split made.
    const QString target = newOrderOn(QStringLiteral("table-02"), {});
    ASSERT_FALSE(target.isEmpty());
    // The target is not taken up here: its claim is given up again; the active table keeps its own.
    EXPECT_EQ(tableClaimAt(hub, QStringLiteral("table-02")), std::nullopt);
    EXPECT_EQ(tableClaimAt(hub, QStringLiteral("table-01")), std::optional<QString>("device-main"));
    // Both tables show the move to the other registers.
    EXPECT_TRUE(waitUntil([&] {
        // The source snapshot must already show the reduced quantity, 2 minus the 1 that moved, so
        // the snapshot from before the split does not pass.
        const std::optional<Json> source = snapshotAt(hub, table);
        const std::optional<Json> moved = snapshotAt(hub, target);
        return source && moved && (*moved)["tableId"] == "table-02" && (*moved)["lines"].size() == 1u &&
               (*source)["lines"][0]["quantity"] == 1.0;
    }));
}

// The limit itself still counts: after 120 seconds the table opens, after 121 it does not. The
// expired case goes first because it leaves the screen empty, which the next case expects when its
// hand-over arrives. Each case has its own table.
TEST_F(PosTableMovesTest, AHandOverOpensForItsOperatorWithinTwoMinutes) {
    PosShellController& c = startedOnClock();
    struct Case {
        const char* name;
        qint64 waited;
        QString tableId;
        bool opens;
    };
    for (const Case& testCase : {Case{"after 121 s", 121, QStringLiteral("table-02"), false},
                                 Case{"after 120 s", 120, QStringLiteral("table-01"), true}}) {
        SCOPED_TRACE(testCase.name);
        const QString handedOver = openTable(testCase.tableId);
        addLine(handedOver, QStringLiteral("prod-cola"));
        // With another operator signed in, the hand-over is stored and waits instead of opening at
        // once. The actor is set back to the addressed operator after the wait.
        actor = QStringLiteral("user-other");
        QCoro::waitFor(c.ontvangTafelOverdracht(QStringLiteral("user-manager"), testCase.tableId));
        EXPECT_TRUE(MovesAccess::hasPendingHandOver(c));
        EXPECT_EQ(state().activeOrderId(), std::nullopt);

        clock.advanceSeconds(testCase.waited);
        actor = QStringLiteral("user-manager");
        QCoro::waitFor(MovesAccess::openHandedOverTable(c));
        // The pending hand-over is gone in both cases, whether it was opened or had expired, so a
        // late one cannot open a table later on.
        EXPECT_FALSE(MovesAccess::hasPendingHandOver(c));
        if (testCase.opens) {
            EXPECT_EQ(activeOrder(), handedOver);
            EXPECT_EQ(state().activeTableId(), std::optional<QString>(testCase.tableId));
        } else {
            EXPECT_EQ(state().activeOrderId(), std::nullopt);
        }
    }
}

TEST_F(PosTableMovesTest, AHandOverWaitsForItsOwnOperatorAndOnlyForATableOfThisLocation) {
    PosShellController& c = startedOnClock();
    openTable(QStringLiteral("table-01"));
    addTableElsewhere(QStringLiteral("table-elders"));
    actor = QStringLiteral("user-other");

    // Tables that are not this register's are not taken.
    for (const QString& tableId : {QStringLiteral("table-elders"), QStringLiteral("table-onbekend")}) {
        QCoro::waitFor(c.ontvangTafelOverdracht(QStringLiteral("user-manager"), tableId));
        EXPECT_FALSE(MovesAccess::hasPendingHandOver(c)) << tableId.toStdString();
    }

    // Another operator is signed in: it waits, but not past two minutes.
    QCoro::waitFor(c.ontvangTafelOverdracht(QStringLiteral("user-manager"), QStringLiteral("table-01")));
    EXPECT_TRUE(MovesAccess::hasPendingHandOver(c));
    clock.advanceSeconds(60);
    QCoro::waitFor(MovesAccess::openHandedOverTable(c));
    EXPECT_TRUE(MovesAccess::hasPendingHandOver(c));
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
    // Together with the 60 seconds before, this makes 121, one past the limit. The wrong operator
    // is still signed in, so expiry is checked regardless of who is at the register.
    clock.advanceSeconds(61);
    QCoro::waitFor(MovesAccess::openHandedOverTable(c));
    EXPECT_FALSE(MovesAccess::hasPendingHandOver(c));

    // Its operator is busy with a sale: the hand-over is not opened over it.
    actor = QStringLiteral("user-manager");
    // Gives the addressed operator an active sale first. The hand-over that arrives then is
    // neither opened nor kept for later, so the sale stays on the screen.
    tap("prod-water");
    const QString sale = activeOrder();
    QCoro::waitFor(c.ontvangTafelOverdracht(QStringLiteral("user-manager"), QStringLiteral("table-01")));
    EXPECT_EQ(activeOrder(), sale);
    EXPECT_FALSE(MovesAccess::hasPendingHandOver(c));
}

TEST_F(PosTableMovesTest, HandingATableOverKeepsItAndAddressesItsSnapshotToTheOtherRegister) {
    HubTestServer hub;
    PosShellController& c = startedOnClock([&](PosShellReaders& r) {
        r.hubStateStore = [&] { return std::optional<HubStoreAccess>(inProcessHub(hub)); };
    });
    addTableElsewhere(QStringLiteral("table-elders"));

    // addressedTo is the device the snapshot must name. Without a value, the snapshot must carry
    // no address, or there may be no snapshot at all.
    struct Case {
        const char* name;
        QString tableId;
        QString deviceId;
        std::optional<std::string> addressedTo;
    };
    for (const Case& testCase :
         {Case{"another register", QStringLiteral("table-01"), QStringLiteral("kassa-2"), "kassa-2"},
          Case{"this register itself", QStringLiteral("table-02"), QStringLiteral("device-main"),
               std::nullopt},
          Case{"a table of another location", QStringLiteral("table-elders"), QStringLiteral("kassa-2"),
               std::nullopt}}) {
        SCOPED_TRACE(testCase.name);
        const QString orderId = openTable(testCase.tableId);
        addLine(orderId, QStringLiteral("prod-cola"));
        show(orderId);
        // The hand-over works on the active table, so the case makes no sense unless the order is
        // really shown as one.
        ASSERT_EQ(state().activeTableId(), std::optional<QString>(testCase.tableId));

        QCoro::waitFor(c.geefTafelDoorAanAndereKassa(testCase.deviceId));
        // The screen is cleared in all three cases, also when nobody is addressed, and the order
        // stays open in the database.
        EXPECT_EQ(state().activeOrderId(), std::nullopt);
        EXPECT_EQ(order(orderId)->status, QStringLiteral("open"));
        // Two cases check that something is absent, which cannot be polled for. Pending work is
        // therefore given its chance to reach the hub before the store is read once.
        HubTestServer::settle();
        const std::optional<Json> snapshot = snapshotAt(hub, orderId);
        if (testCase.addressedTo) {
            ASSERT_TRUE(snapshot);
            EXPECT_EQ((*snapshot)["overdrachtNaarDeviceId"], *testCase.addressedTo);
        } else {
            EXPECT_FALSE(snapshot && snapshot->contains("overdrachtNaarDeviceId"));
        }
    }
}

} // namespace pos_shell_controller_table_moves_test
