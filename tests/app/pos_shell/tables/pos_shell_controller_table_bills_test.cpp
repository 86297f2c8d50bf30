// Bills on a table through the controller: which orders make which bill, the bill on the screen, the bills of
// a table held here or elsewhere, and the cleaning of a table's order list.

#include "app/pos_shell/pos_shell_controller.h"

#include "core/repositories/orders/remote_order_snapshot_repository.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "pos_shell_controller_table_bills_fixture.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_controller_table_bills_test {

using venquil::testing::HubTestServer;
using venquil::testing::kSalesLocation;

// Tables are built through the real commands, after which rows are edited directly, so a test
// reaches states such as two orders sharing one bill number, or a closed order still on a table's
// list, without running a move or a payment.
class PosTableBillsTest : public venquil::pos_shell_controller_table_bills_fixture::TableBillsController {
protected:
    // The order's total over its stored lines.
    qint64 gross(const QString& orderId) {
        // Adding up the stored lines keeps the expected amounts in step with the shop's prices
        // instead of fixing them in the tests. It reads the lines as they are at the call, so call
        // it after the last addLine.
        return db.run([orderId](AppDatabase& d) {
            return OrderTotalsCalculator::instance()
                .calculate(OrderLineRepository(d).listAllByOrder(orderId))
                .totalCents;
        });
    }

    // Edits the order row alone. The table's own list of orders keeps its content and sequence,
    // which lets the tests tell grouping by number apart from position on the list.
    void setBill(const QString& orderId, qint64 number) {
        changeOrder(orderId, [number](OrderFoundationEntry& o) { o.tableBillNumber = number; });
    }

    // The row's key is taken from the snapshot itself, so "orderId" must be present as a string;
    // the JSON read throws otherwise. The other fields may be missing or oddly typed, which is
    // what the callers vary.
    void storeRemoteSnapshot(const QString& locationId, const Json& snapshot) {
        db.run([locationId, snapshot](AppDatabase& d) {
            RemoteOrderSnapshotRepository(d).upsertSnapshot(
                locationId, QString::fromStdString(snapshot["orderId"].get<std::string>()), std::nullopt,
                snapshot, QStringLiteral("table_order"), QStringLiteral("kassa-2"), std::nullopt);
        });
    }
};

TEST_F(PosTableBillsTest, BillsOfATableHeldHereAddUpTheOrdersOfEachBillNumber) {
    PosShellController& c = started();
    const QString a = openTable(QStringLiteral("table-01"));
    const QString b = addBill(QStringLiteral("table-01"));
    const QString third = addBill(QStringLiteral("table-01"));
    // Bills 1, 2 and (after a move onto bill 1) 1 again.
    setBill(third, 1);
    addLine(a, QStringLiteral("prod-cola"), 2);
    addLine(b, QStringLiteral("prod-espresso"));
    addLine(third, QStringLiteral("prod-koffie"));
    addPayment(a, 200, QStringLiteral("completed"));
    addPayment(third, 100, QStringLiteral("completed"));
    // A payment still in progress must not count as paid: bill 2 is expected with 0, not 50.
    addPayment(b, 50, QStringLiteral("in_progress"));
    changeOrder(third, [](OrderFoundationEntry& o) { o.customerName = QStringLiteral("Fam. Jansen"); });
    // An empty name is expected to read as no name at all, so bill 2 carries nullopt rather than
    // an empty string.
    changeOrder(b, [](OrderFoundationEntry& o) { o.customerName = QStringLiteral(""); });
    // A listed order that is gone is passed over.
    db.run([](AppDatabase& d) {
        // The id is appended to the list as stored, so the three real orders stay on it and only
        // the unknown one is extra.
        OpenTableStateRepository states(d);
        OpenTableStateEntry state = *states.findByTableId(QStringLiteral("table-01"));
        state.activeOrderIds.append(QStringLiteral("order-gone"));
        states.upsert(state);
    });
    // Snapshots are not added to a table held here.
    storeRemoteSnapshot(kSalesLocation,
                        Json{{"orderId", "remote-1"}, {"tableId", "table-01"}, {"totalCents", 999}});

    // Bill 1 joins the first and third order: paid is 200 + 100 = 300, and its name comes from the
    // third order, the only one given a non-empty name here. The 999 of the snapshot must show up
    // nowhere.
    const QList<PosTafelRekening> bills = QCoro::waitFor(c.rekeningenVanTafel(QStringLiteral("table-01")));
    EXPECT_EQ(bills,
              (QList<PosTafelRekening>{{1, gross(a) + gross(third), 300, QStringLiteral("Fam. Jansen")},
                                       {2, gross(b), 0, std::nullopt}}));
    // Guards the comparison above: if the lines had no price, totals of zero on both sides would
    // match and prove nothing.
    EXPECT_GT(gross(a), 0);
}

// No order is opened on table-02 here, so its bills can come only from stored snapshots, filtered
// by location and table and then grouped by bill number.
TEST_F(PosTableBillsTest, BillsOfATableHeldElsewhereComeFromTheLocalCopyOfTheSnapshots) {
    PosShellController& c = started();
    // The bill number is text here and a number in r3, yet both must land on the same bill 2.
    storeRemoteSnapshot(kSalesLocation, Json{{"orderId", "r1"},
                                             {"tableId", "table-02"},
                                             {"tableBillNumber", "2"},
                                             {"totalCents", 1250},
                                             {"paidCents", 250},
                                             {"customerName", "Bakker"}});
    // Without "tableBillNumber" bill 1, without "totalCents" nothing open.
    storeRemoteSnapshot(kSalesLocation,
                        Json{{"orderId", "r2"}, {"tableId", "table-02"}, {"customerName", nullptr}});
    // The total is a floating-point JSON number; it must still add up to whole cents with r1.
    storeRemoteSnapshot(
        kSalesLocation,
        Json{{"orderId", "r3"}, {"tableId", "table-02"}, {"tableBillNumber", 2}, {"totalCents", 500.0}});
    // Left out because of its table.
    storeRemoteSnapshot(kSalesLocation,
                        Json{{"orderId", "r4"}, {"tableId", "table-03"}, {"totalCents", 700}});
    // The right table but another location, so its 800 must not be added to bill 1.
    storeRemoteSnapshot(QStringLiteral("loc-other"),
                        Json{{"orderId", "r5"}, {"tableId", "table-02"}, {"totalCents", 800}});

    // Bill 2 is 1250 + 500 = 1750 with 250 paid. Bill 1 comes first although its snapshot was
    // stored later, so the result is ordered by number. The null customer name of r2 gives no
    // name.
    EXPECT_EQ(QCoro::waitFor(c.rekeningenVanTafel(QStringLiteral("table-02"))),
              (QList<PosTafelRekening>{{1, 0, 0, std::nullopt}, {2, 1750, 250, QStringLiteral("Bakker")}}));
    // A table without snapshots has an empty list, not a bill 1 of zero.
    EXPECT_EQ(QCoro::waitFor(c.rekeningenVanTafel(QStringLiteral("table-09"))), QList<PosTafelRekening>());

    // A copy that cannot be read gives no bills and no failure.
    db.run([](AppDatabase& d) { d.connection().exec("DROP TABLE remote_order_snapshots"); });
    EXPECT_EQ(QCoro::waitFor(c.rekeningenVanTafel(QStringLiteral("table-02"))), QList<PosTafelRekening>());
}

TEST_F(PosTableBillsTest, OnTheMainRegisterTheBillsOfATableHeldElsewhereComeFromTheHubStore) {
    // The hub is made before the controller because the reader refers to it, building a new handle
    // on each call.
    HubTestServer hub;
    PosShellController& c = startedWith([&](PosShellReaders& r) {
        r.hubStateStore = [&] { return std::optional<HubStoreAccess>(inProcessHub(hub)); };
    });
    hub.hub([](HubStateStore& store) {
        store.upsertTableOrderSnapshot(QStringLiteral("h1"), Json{{"orderId", "h1"},
                                                                  {"tableId", "table-04"},
                                                                  {"sourceDeviceId", "kassa-2"},
                                                                  {"tableBillNumber", 1},
                                                                  {"totalCents", 900},
                                                                  {"paidCents", 100}});
        // This snapshot names the register itself as its source and is still expected among the
        // bills.
        store.upsertTableOrderSnapshot(QStringLiteral("h2"), Json{{"orderId", "h2"},
                                                                  {"tableId", "table-04"},
                                                                  {"sourceDeviceId", "device-main"},
                                                                  {"tableBillNumber", 3},
                                                                  {"totalCents", 400}});
    });
    // The register's own copy is not read on the main register.
    storeRemoteSnapshot(kSalesLocation, Json{{"orderId", "r1"}, {"tableId", "table-04"}, {"totalCents", 5}});

    // Had the local copy been read too, r1 without a bill number would have joined bill 1 and made
    // it 905. Bill number 3 is kept as it is; the gap is not closed up.
    EXPECT_EQ(QCoro::waitFor(c.rekeningenVanTafel(QStringLiteral("table-04"))),
              (QList<PosTafelRekening>{{1, 900, 100, std::nullopt}, {3, 400, 0, std::nullopt}}));
}

TEST_F(PosTableBillsTest, ABillIsChosenByNumberWithTheLowestBillAsFallback) {
    PosShellController& c = started();
    const QString a = openTable(QStringLiteral("table-01"));
    const QString b = addBill(QStringLiteral("table-01"));
    const QString third = addBill(QStringLiteral("table-01"));
    // Numbers are set outright so that the cases below do not depend on what addBill hands out.
    setBill(b, 2);
    setBill(third, 1);
    const QString gone = QStringLiteral("order-gone");

    // An id without a stored order still gets an entry, with bill 1, so a caller finds a number
    // for every id it passed.
    EXPECT_EQ(QCoro::waitFor(Access::rekeningPerOrder(c, {a, b, third, gone})),
              (QHash<QString, qint64>{{a, 1}, {b, 2}, {third, 1}, {gone, 1}}));

    struct Case {
        const char* name;
        QStringList orderIds;
        std::optional<qint64> rekening;
        PosRekeningKeuze expected;
    };
    // The chosen orders keep the sequence of the given list: from b, third, gone, a the lowest
    // bill yields third, gone, a.
    const std::vector<Case> cases{
        {"the asked bill", {a, b, third}, 2, {{b}, 2}},
        {"no bill asked: the lowest, a missing order counting as bill 1",
         {b, third, gone, a},
         std::nullopt,
         {{third, gone, a}, 1}},
        {"a bill the table lacks falls back to the lowest", {b, third}, 7, {{third}, 1}},
        {"only bill 2 on the list", {b}, std::nullopt, {{b}, 2}},
        {"empty list, no bill asked", {}, std::nullopt, {{}, 1}},
        {"empty list keeps the asked bill", {}, 4, {{}, 4}}};
    for (const Case& testCase : cases) {
        // Names the case in a failure message, since all cases share the same two checks.
        SCOPED_TRACE(testCase.name);
        const PosRekeningKeuze choice =
            QCoro::waitFor(Access::kiesRekening(c, testCase.orderIds, testCase.rekening));
        EXPECT_EQ(choice.orderIds, testCase.expected.orderIds);
        EXPECT_EQ(choice.rekening, testCase.expected.rekening);
    }
}

TEST_F(PosTableBillsTest, TheBillOnTheScreenHoldsTheOrdersOfItsNumber) {
    PosShellController& c = started();
    // Nothing active.
    EXPECT_EQ(QCoro::waitFor(Access::ordersVanActieveRekening(c)), QStringList());
    // A direct sale has no table.
    tap("prod-cola");
    // An order is active now, but without a table the answer stays empty rather than holding the
    // direct sale.
    EXPECT_EQ(QCoro::waitFor(Access::ordersVanActieveRekening(c)), QStringList());

    const QString a = openTable(QStringLiteral("table-01"));
    const QString b = addBill(QStringLiteral("table-01"));
    const QString third = addBill(QStringLiteral("table-01"));
    setBill(third, 1);
    Access::showOrder(c, a);
    // Stops here if the table did not become active, because the checks below would then fail for
    // a reason unrelated to bill numbers.
    ASSERT_EQ(state().activeTableId(), std::optional<QString>("table-01"));
    EXPECT_EQ(QCoro::waitFor(Access::ordersVanActieveRekening(c)), (QStringList{a, third}));
    Access::showOrder(c, b);
    EXPECT_EQ(QCoro::waitFor(Access::ordersVanActieveRekening(c)), QStringList{b});

    // An active order the table's list lacks is its bill alone.
    db.run([a, third](AppDatabase& d) {
        // Takes b off the table's list while b stays on the screen and its own row still points to
        // the table.
        OpenTableStateRepository states(d);
        OpenTableStateEntry state = *states.findByTableId(QStringLiteral("table-01"));
        state.activeOrderIds = QStringList{a, third};
        states.upsert(state);
    });
    // The remaining list holds bill 1 only. Unlike choosing a bill by number, this must not fall
    // back to the lowest bill, which would give a and third.
    EXPECT_EQ(QCoro::waitFor(Access::ordersVanActieveRekening(c)), QStringList{b});
}

TEST_F(PosTableBillsTest, CleaningDropsClosedOrdersTheirSnapshotsAndFreesATableLeftWithout) {
    HubTestServer hub;
    PosShellController& c = startedWith([&](PosShellReaders& r) {
        r.hubStateStore = [&] { return std::optional<HubStoreAccess>(inProcessHub(hub)); };
    });
    const QString finalized = openTable(QStringLiteral("table-01"));
    const QString open = addBill(QStringLiteral("table-01"));
    const QString cancelled = openTable(QStringLiteral("table-02"));
    const QString parked = addBill(QStringLiteral("table-02"));
    // Only the status in the order row changes, so the tables still list these orders and the
    // cleaning has something to drop.
    changeOrder(finalized, [](OrderFoundationEntry& o) { o.status = QStringLiteral("finalized"); });
    changeOrder(cancelled, [](OrderFoundationEntry& o) { o.status = QStringLiteral("cancelled"); });
    changeOrder(parked, [](OrderFoundationEntry& o) { o.status = QStringLiteral("parked"); });
    hub.hub([&](HubStateStore& store) {
        for (const QString& id : {finalized, open, cancelled, parked})
            store.upsertTableOrderSnapshot(id, Json{{"orderId", id}, {"sourceDeviceId", "device-main"}});
    });
    // Sorted, as is the expected list, so the check does not rest on the order in which the hub
    // returns snapshots.
    const auto snapshotIds = [&] {
        QStringList ids;
        for (const Json& s : hub.hub([](HubStateStore& store) { return store.listTableOrderSnapshots(); }))
            ids.append(QString::fromStdString(s["orderId"].get<std::string>()));
        ids.sort();
        return ids;
    };

    const QDateTime before = tableState(QStringLiteral("table-01"))->updatedAt;
    EXPECT_EQ(
        QCoro::waitFor(Access::normaliseerTafelbonnen(c, QStringLiteral("table-01"), {finalized, open})),
        QStringList{open});
    EXPECT_EQ(tableState(QStringLiteral("table-01"))->activeOrderIds, QStringList{open});
    // Not strictly later, since both writes may fall on the same clock tick.
    EXPECT_GE(tableState(QStringLiteral("table-01"))->updatedAt, before);

    // Only closed orders: the table is freed; a parked order's snapshot stays.
    EXPECT_EQ(
        QCoro::waitFor(Access::normaliseerTafelbonnen(c, QStringLiteral("table-02"), {cancelled, parked})),
        QStringList());
    // The state row itself is gone, rather than left with an empty list. The parked order leaves
    // the table as well; only its snapshot survives.
    EXPECT_EQ(tableState(QStringLiteral("table-02")), std::nullopt);

    QStringList expected{open, parked};
    expected.sort();
    EXPECT_EQ(snapshotIds(), expected);
}

TEST_F(PosTableBillsTest, CleaningMovesAStrayOpenOrderOntoTheTableAndKeepsWhatItCannotJudge) {
    PosShellController& c = started();
    const QString stray = openTable(QStringLiteral("table-07"));
    const QString own = openTable(QStringLiteral("table-05"));
    changeOrder(stray, [](OrderFoundationEntry& o) { o.locationId = QStringLiteral("loc-old"); });
    // Read after the edit above, so the expected + 1 counts the cleaning's write alone.
    const qint64 version = order(stray)->version;
    const QString gone = QStringLiteral("order-gone");

    // An order that cannot be found is kept on the list: absence here does not show that it was
    // closed.
    EXPECT_EQ(
        QCoro::waitFor(Access::normaliseerTafelbonnen(c, QStringLiteral("table-05"), {own, stray, gone})),
        (QStringList{own, stray, gone}));
    // Table and location are corrected together in a single version step, and the order stays
    // open.
    const OrderFoundationEntry moved = *order(stray);
    EXPECT_EQ(moved.tableId, std::optional<QString>("table-05"));
    EXPECT_EQ(moved.locationId, kSalesLocation);
    EXPECT_EQ(moved.version, version + 1);
    EXPECT_EQ(moved.status, QStringLiteral("open"));
    // Nothing left the list: the stored state is as it was.
    EXPECT_EQ(tableState(QStringLiteral("table-05"))->activeOrderIds, QStringList{own});

    // A table this register does not know: the list comes back as given.
    EXPECT_EQ(QCoro::waitFor(Access::normaliseerTafelbonnen(c, QStringLiteral("table-unknown"), {own, gone})),
              (QStringList{own, gone}));
    // The open order was not moved onto the unknown table, as the stray one was moved onto
    // table-05.
    EXPECT_EQ(order(own)->tableId, std::optional<QString>("table-05"));

    // A deleted order leaves the list; an order listed in the store but not given stays there.
    const QString extra = addBill(QStringLiteral("table-05"));
    // The status is left alone, so the deletion mark by itself must be enough to drop the order.
    changeOrder(extra, [](OrderFoundationEntry& o) { o.deletedAt = venquil::testing::salesCommandTime(); });
    EXPECT_EQ(QCoro::waitFor(Access::normaliseerTafelbonnen(c, QStringLiteral("table-05"), {extra})),
              QStringList());
    // Dropped ids are taken out of the stored list, which held own and extra; the given list does
    // not replace it. Otherwise the empty result would have freed a table that still has an open
    // order.
    EXPECT_EQ(tableState(QStringLiteral("table-05"))->activeOrderIds, QStringList{own});
}

} // namespace pos_shell_controller_table_bills_test
