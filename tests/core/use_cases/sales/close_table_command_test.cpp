/*
 * Closes a restaurant table with the real executor and a temporary database, and checks what
 * becomes of its orders, lines, payments, locks, fiscal entries and printed receipt. The fixture
 * sets up one register; seedTable puts locked orders on the table and close() sends the command
 * through the bus in a transaction. Orders of the same bill are merged into the first before the
 * sale is made, so many checks look at what moved and what stayed behind. The stock, publisher and
 * gate doubles live as long as the fixture and gather the calls of every close in a test.
 */
#include "core/use_cases/sales/tables/close_table_command.h"

#include "core/database/sql/connection.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/finalize/receipt_number_choice.h"
#include "support/command_fixtures.h"
#include "support/temp_database.h"
#include "table_command_test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace close_table_command_test {

using namespace venquil::testing;
using namespace venquil::table_testing;

namespace {

const QString kTable = QStringLiteral("tbl-5");
const QString kSale = QStringLiteral("sale-1");

// With this answer the register acts on its own, not as a satellite of a hub.
class NotSatellite : public SatelliteWithHubSource {
public:
    bool isSatelliteWithHub() override { return false; }
};

// Has no sequence number to offer for any device, so the receipt number must come from the
// register's own counter set up in SetUp.
class SilentHub : public HubReceiptSequenceSource {
public:
    std::optional<qint64> hubReceiptSequence(const QString&) override { return std::nullopt; }
};

// Builds a line from its total, which is the figure the tests add up. `second` spaces the creation
// times, giving the lines a fixed order.
OrderLineEntry line(const QString& id, const QString& orderId, double quantity, qint64 totalCents,
                    std::optional<QString> parent = std::nullopt, qint64 stock = 0, int second = 0) {
    OrderLineEntry l = liveLine(id, orderId);
    l.name = QStringLiteral("Regel ") + id;
    l.quantity = quantity;
    // Derived from the total, so the quantity must not be zero: 500 for 2 pieces gives a unit
    // price of 250.
    l.unitPriceCents = qRound64(static_cast<double>(totalCents) / quantity);
    l.totalCents = totalCents;
    l.parentOrderLineId = std::move(parent);
    // Reads the member and not `parent`, which has just been moved from. A line with a parent is a
    // modifier, one without is a product.
    l.lineType = l.parentOrderLineId ? QStringLiteral("modifier") : QStringLiteral("product");
    l.stockBookedQty = stock;
    // Set on every seeded line so that a test can see the flag being dropped on a merged copy.
    l.isWeightLine = true;
    l.createdAt = kBaseTime.addSecs(second);
    l.updatedAt = l.createdAt;
    return l;
}

// A completed cash payment. Without a sale id it is still free to be used for the close; with one
// it already belongs to an earlier sale.
PaymentAttemptEntry cashPaid(const QString& id, const QString& orderId, qint64 cents,
                             std::optional<QString> saleId = std::nullopt) {
    PaymentAttemptEntry a =
        attempt(id, orderId, cents, QStringLiteral("cash"), QStringLiteral("completed"), std::move(saleId));
    a.paymentMethodId = QStringLiteral("pm-cash");
    return a;
}

// One register database with the table "5", a cash method and a receipt counter; every order placed on the
// table is locked by this register's user.
class CloseTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GoogleTest makes a new fixture for each TEST_F, so every test starts from just these
        // rows.
        db.run([](AppDatabase& d) {
            DeviceReceiptSequenceRepository(d).configureDeviceNumber(3, QStringLiteral("l1"));
            PaymentMethodEntry cash;
            cash.id = QStringLiteral("pm-cash");
            cash.tenantId = QStringLiteral("t1");
            cash.name = QStringLiteral("Contant");
            cash.behavior = QStringLiteral("cash");
            cash.isActive = true;
            cash.version = 1;
            cash.createdAt = kBaseTime;
            cash.updatedAt = kBaseTime;
            PaymentMethodRepository(d).create(cash);
            TableRepository(d).create(floorTable(kTable, QStringLiteral("5")));
        });
    }

    // The orders (id, bill, status) go on the table's state in the given order.
    void seedTable(const std::vector<std::tuple<QString, qint64, QString>>& orders,
                   const std::vector<OrderLineEntry>& lines = {},
                   const std::vector<PaymentAttemptEntry>& paid = {}) {
        // The table state is written last, once the orders it lists exist.
        db.run([&](AppDatabase& d) {
            QStringList ids;
            for (const auto& [id, bill, status] : orders) {
                OrderFoundationRepository(d).create(tableOrder(id, kTable, bill, status));
                // The same device and user that command() sends along. With another device the
                // close is refused as locked by another session.
                lockFor(d, id, kDevice, kUser);
                ids.append(id);
            }
            for (const OrderLineEntry& l : lines)
                OrderLineRepository(d).create(l);
            for (const PaymentAttemptEntry& a : paid)
                PaymentAttemptRepository(d).create(a);
            seedState(d, kTable, ids);
        });
    }

    // Without a bill number the command settles the whole table; with one only the orders of that
    // bill.
    CloseTableCommand command(std::optional<qint64> bill = std::nullopt) {
        CloseTableCommand c;
        c.metadata = tableMetadata(QStringLiteral("cmd-close"));
        c.tableId = kTable;
        c.saleId = kSale;
        c.cashierDisplayName = QStringLiteral("Anna");
        c.deviceLabel = QStringLiteral("Kassa 1");
        c.billNumber = bill;
        c.coordination = TableOrderOperationContext{SharedOrderCoordinationMode::hubValidated};
        c.cashierUserId = kUser;
        c.lockDeviceId = kDevice;
        c.lockUserId = kUser;
        return c;
    }

    // The id source belongs to the fixture, so a second close in the same database goes on
    // counting instead of handing out the same ids again.
    CommandResult<QString> close(const CloseTableCommand& c) {
        return db.run([&](AppDatabase& d) {
            Bus bus(d);
            FiscalJournalService fiscal(d, nullptr, ids);
            CloseTableCommandExecutor executor(d, fiscal, stock, publisher, satellite, hub, &gate,
                                               {true, true, true}, db.folder(), ids);
            return bus.handler.run(c, executor, {.runInTransaction = true});
        });
    }

    // The order must exist: the result of the lookup is used unchecked.
    OrderFoundationEntry order(const QString& id) {
        return db.run([&](AppDatabase& d) { return *OrderFoundationRepository(d).findById(id); });
    }
    std::vector<OrderLineEntry> lines(const QString& orderId) {
        return db.run([&](AppDatabase& d) { return OrderLineRepository(d).listAllByOrder(orderId); });
    }
    // Gives the snapshot of the first event of this type. When there is none the result is a JSON
    // null, so a comparison fails with a readable "null" instead of a crash.
    Json auditSnapshot(const QString& type) {
        for (const StoredRow& row : db.run([](AppDatabase& d) { return auditRows(d); }))
            if (row.type == type)
                return row.payload["snapshot"];
        return nullptr;
    }
    qint64 count(const std::string& sql) {
        // -1 stands for a query without a value, which no expected count can equal.
        return db.run([&](AppDatabase& d) { return d.connection().queryScalar<qint64>(sql).value_or(-1); });
    }

    TempAppDatabase db;
    SequenceIdSource ids{QStringLiteral("id")};
    RecordingStock stock;
    RecordingPublisher publisher;
    NotSatellite satellite;
    SilentHub hub;
    FakeLockGate gate;
};

// Two orders of one bill and an empty one: one sale for everything, the table free, no order tickets.
TEST_F(CloseTableTest, SettlesTwoOrdersOfOneBillAsOneSale) {
    // The lines add up to 300 + 50 + 500 + 40 = 890, exactly what pay-b covers. That payment hangs
    // on o-b, the order that gets merged away, so it has to move along. The 100 of pay-old belongs
    // to an earlier sale and must not count.
    seedTable({{"o-a", 1, "open"}, {"o-b", 1, "open"}, {"o-e", 1, "open"}},
              {line("a1", "o-a", 1, 300, std::nullopt, 1, 1), line("a2", "o-a", 1, 50, "a1", 0, 2),
               line("b1", "o-b", 2, 500, std::nullopt, 2, 3), line("b2", "o-b", 2, 40, "b1", 0, 4)},
              {cashPaid("pay-b", "o-b", 890), cashPaid("pay-old", "o-b", 100, QStringLiteral("sale-old"))});

    const auto result = close(command());
    ASSERT_TRUE(result.isSuccess()) << result.error().code.toStdString() << " "
                                    << result.error().message.toStdString();
    EXPECT_EQ(result.value(), kSale);

    const auto sale = db.run([](AppDatabase& d) { return SalesRepository(d).findById(kSale); });
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->totalCents, 890);
    EXPECT_EQ(count("SELECT count(*) FROM sale_lines WHERE sale_id = 'sale-1'"), 4);
    // One payment and not two: pay-old stays out of the new sale.
    EXPECT_EQ(count("SELECT count(*) FROM sale_payments WHERE sale_id = 'sale-1'"), 1);

    // The first order survives and becomes the sale, the second is marked as transferred, and the
    // empty one is cancelled instead of merged.
    EXPECT_EQ(order("o-a").status, "finalized");
    EXPECT_EQ(order("o-b").status, "transferred");
    EXPECT_EQ(order("o-b").version, 2);
    EXPECT_EQ(order("o-e").status, "cancelled");

    // The merged lines hang under the copies of their parents; the old lines stay, their booking moved.
    const std::vector<OrderLineEntry> target = lines("o-a");
    ASSERT_EQ(target.size(), 4u);
    // The copies get ids of their own, but keep their names. As each name contains the seeded id,
    // it tells which line a copy came from.
    QHash<QString, OrderLineEntry> byName;
    for (const OrderLineEntry& l : target)
        byName.insert(l.name, l);
    // The parent must be the copy of b1 in o-a; pointing to the old b1 would tie the option to a
    // line of another order.
    EXPECT_EQ(byName["Regel b2"].parentOrderLineId, std::optional<QString>(byName["Regel b1"].id));
    // The booked stock of 2 goes to the copy, and the old line drops to 0 below. Leaving it on
    // both would count the same pieces twice.
    EXPECT_EQ(byName["Regel b1"].stockBookedQty, 2);
    EXPECT_FALSE(byName["Regel b1"].isWeightLine);
    EXPECT_EQ(byName["Regel b1"].createdAt, kCommandTime);
    const std::vector<OrderLineEntry> old = lines("o-b");
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(old[0].stockBookedQty, 0);

    const auto attempts = db.run([](AppDatabase& d) {
        PaymentAttemptRepository repo(d);
        return std::make_pair(*repo.findById("pay-b"), *repo.findById("pay-old"));
    });
    EXPECT_EQ(attempts.first.orderId, std::optional<QString>("o-a"));
    EXPECT_EQ(attempts.first.saleId, std::optional<QString>(kSale));
    // The payment that was settled earlier stays with its own order, even though that order was
    // merged.
    EXPECT_EQ(attempts.second.orderId, std::optional<QString>("o-b"));

    // With no orders left, the state row itself is deleted rather than kept with an empty list.
    EXPECT_EQ(count("SELECT count(*) FROM open_table_states"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM print_documents WHERE type = 'order_ticket'"), 0);
    EXPECT_TRUE(publisher.published.isEmpty());
    EXPECT_EQ(gate.calls, QStringList{"releaseTable tbl-5"});
    // The empty and the merged order must lose their locks too, not just the one that was
    // finalized.
    for (const char* id : {"o-a", "o-b", "o-e"})
        EXPECT_FALSE(db.run([&](AppDatabase& d) { return activeLock(d, id); })) << id;

    QStringList fiscalTypes;
    for (const StoredRow& row : db.run([](AppDatabase& d) { return fiscalRows(d); }))
        fiscalTypes.append(row.type + " " + row.reference);
    EXPECT_TRUE(fiscalTypes.contains("order_merged o-b")) << fiscalTypes.join(", ").toStdString();
    EXPECT_TRUE(fiscalTypes.contains("order_cancelled o-e")) << fiscalTypes.join(", ").toStdString();
    // The merge, the cancellation and the sale give one entry each, so a doubled entry would be
    // noticed.
    EXPECT_EQ(fiscalTypes.size(), 3) << fiscalTypes.join(", ").toStdString(); // with the sale's own entry

    EXPECT_EQ(auditSnapshot("order.merged").dump(),
              Json({{"tableId", kTable}, {"samengevoegdIn", "o-a"}, {"aantalRegels", 2}}).dump());
    // The count of 3 includes the empty order, which is also listed by id.
    EXPECT_EQ(
        auditSnapshot("table.closed").dump(),
        Json({{"saleId", kSale}, {"orderCount", 3}, {"emptyOrderIds", {"o-e"}}, {"status", "free"}}).dump());
    // The quotes are part of the pattern, so a label such as "5-1" doesn't match: a table settled
    // as a whole is printed as plain "5".
    EXPECT_EQ(
        count("SELECT count(*) FROM print_documents WHERE type = 'receipt' AND payload_json LIKE '%\"5\"%'"),
        1);
}

// Settling one bill of two: the label carries the bill, the other bill stays on the table.
TEST_F(CloseTableTest, SettlesOneBillAndLeavesTheOther) {
    // The payment covers bill 2 only. Bill 1 is unpaid and must not stand in the way.
    seedTable({{"o-a", 1, "open"}, {"o-c", 2, "open"}},
              {line("a1", "o-a", 1, 300, std::nullopt, 0, 1), line("c1", "o-c", 1, 450, std::nullopt, 0, 2)},
              {cashPaid("pay-c", "o-c", 450)});

    ASSERT_TRUE(close(command(2)).isSuccess());
    EXPECT_EQ(order("o-c").status, "finalized");
    EXPECT_EQ(order("o-a").status, "open");
    const auto state =
        db.run([](AppDatabase& d) { return OpenTableStateRepository(d).findByTableId(kTable); });
    ASSERT_TRUE(state);
    // Only the settled order leaves the list, so the table stays occupied with one order.
    EXPECT_EQ(state->activeOrderIds, QStringList{"o-a"});
    EXPECT_EQ(state->updatedAt, kCommandTime);
    // Unlike a full close, the snapshot names the bill and the number of orders that remain. There
    // is no list of empty orders, as there were none.
    EXPECT_EQ(auditSnapshot("table.closed").dump(), Json({{"saleId", kSale},
                                                          {"orderCount", 1},
                                                          {"tableBillNumber", 2},
                                                          {"status", "occupied"},
                                                          {"remainingOrderCount", 1}})
                                                        .dump());
    EXPECT_EQ(
        count(
            "SELECT count(*) FROM print_documents WHERE type = 'receipt' AND payload_json LIKE '%\"5-2\"%'"),
        1);
    // The register leaves the table with the payment: the other bill it held is free for anyone at once.
    EXPECT_FALSE(db.run([](AppDatabase& d) { return activeLock(d, "o-a"); }));
}

// The payment lets go of this register's own claims only: a bill another user works on stays theirs.
TEST_F(CloseTableTest, AnotherUsersBillStaysHeldAfterAPayment) {
    seedTable({{"o-a", 1, "open"}, {"o-c", 2, "open"}},
              {line("a1", "o-a", 1, 300, std::nullopt, 0, 1), line("c1", "o-c", 1, 450, std::nullopt, 0, 2)},
              {cashPaid("pay-c", "o-c", 450)});
    db.run([](AppDatabase& d) {
        // The lock seedTable placed is released first, so that the one of user-2 is the only
        // active lock on o-a.
        OrderLockRepository(d).releaseAllForOrder("o-a", kActiveEdit, kBaseTime);
        // Same device, other user: a release that looked at the device alone would wrongly take
        // this lock away as well.
        lockFor(d, "o-a", kDevice, QStringLiteral("user-2"));
    });
    ASSERT_TRUE(close(command(2)).isSuccess());
    const std::optional<OrderLockEntry> held = db.run([](AppDatabase& d) { return activeLock(d, "o-a"); });
    ASSERT_TRUE(held);
    EXPECT_EQ(held->lockedByUserId, std::optional<QString>(QStringLiteral("user-2")));
}

// Needs no database, so it stands outside the fixture.
TEST(CloseTableLabel, NamesTheBillOnlyWhenPartOfTheTableIsSettled) {
    struct Case {
        std::optional<qint64> bill;
        qsizetype selected, active;
        QString label;
    };
    // Bill 1 appears twice: as the only active order it is the whole table and gives "5", as one
    // of two it gives "5-1". What decides is selected against active, not whether a bill number
    // was passed.
    for (const Case& c :
         std::vector<Case>{{std::nullopt, 2, 2, "5"}, {1, 1, 1, "5"}, {1, 1, 2, "5-1"}, {2, 1, 2, "5-2"}})
        EXPECT_EQ(closeTableLabel("5", c.bill, c.selected, c.active), c.label) << c.label.toStdString();
}

// Every refusal, before or after the merge, leaves the table, its orders, lines and payments as they were.
// Each case works on a table of its own.
TEST_F(CloseTableTest, RefusalsLeaveEverythingAsItWas) {
    // The defaults describe a table that can be closed: two open orders of 300 and 500, locked by
    // this register and paid with 800. Each case changes one thing, so the refusal can only come
    // from that.
    struct Seed {
        QString secondStatus = QStringLiteral("open");
        bool withLines = true;
        bool paid = true;
        bool secondLockedElsewhere = false;
        bool withState = true;
    };
    struct Case {
        const char* name;
        Seed seed;
        std::optional<qint64> bill;
        QString code;
        QString message;
    };
    const QString frame =
        QStringLiteral("Deze tafel kan niet worden afgerekend door een onverwachte status (%1). "
                       "Neem contact op met support.");
    // The missing payment is found by the finalization, after the merge has already written rows,
    // so this case shows that the merge is rolled back. In the case with only empty orders the
    // payment of 800 is still there and doesn't help.
    const std::vector<Case> cases = {
        {"finalization refuses: no payment",
         {.paid = false},
         std::nullopt,
         "validation.invalid_state",
         "Geen betalingen om af te rekenen."},
        {"only empty orders",
         {.withLines = false},
         std::nullopt,
         "table.close_empty_order",
         "Deze tafel heeft geen artikelen op de bon(nen) en kan niet worden afgerekend. Gebruik \"Bewaren\" "
         "om de "
         "tafel vrij te geven."},
        {"locked by another register",
         {.secondLockedElsewhere = true},
         std::nullopt,
         "order.locked_by_other",
         "Order is locked by another session."},
        {"an order not open",
         {.secondStatus = "parked"},
         std::nullopt,
         "table.close_invalid_order_state",
         frame.arg("status must be open, got parked")},
        {"no such bill",
         {},
         3,
         "table.close_no_active_orders",
         "Deze tafel heeft geen bon meer om af te rekenen — mogelijk net op een ander apparaat afgerekend of "
         "vrijgegeven."},
        {"table not open",
         {.withState = false},
         std::nullopt,
         "table.close_no_active_state",
         "Deze tafel staat niet meer open — mogelijk net op een ander apparaat afgerekend of vrijgegeven."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the fixture's database, so table, orders, lines, payment and command get
        // a prefix per case: r0-, r1- and so on.
        const QString p = QStringLiteral("r%1-").arg(n++);
        const QString tableId = p + "tbl";
        db.run([&](AppDatabase& d) {
            TableRepository(d).create(floorTable(tableId, p + "5"));
            OrderFoundationRepository(d).create(tableOrder(p + "a", tableId, 1));
            OrderFoundationRepository(d).create(tableOrder(p + "b", tableId, 1, c.seed.secondStatus));
            lockFor(d, p + "a", kDevice, kUser);
            // The user is the same and only the device differs, which is enough to count as
            // another session.
            lockFor(d, p + "b", c.seed.secondLockedElsewhere ? QStringLiteral("other-device") : kDevice,
                    kUser);
            if (c.seed.withLines) {
                OrderLineRepository(d).create(line(p + "a1", p + "a", 1, 300, std::nullopt, 1, 1));
                OrderLineRepository(d).create(line(p + "b1", p + "b", 2, 500, std::nullopt, 2, 2));
            }
            if (c.seed.paid)
                PaymentAttemptRepository(d).create(cashPaid(p + "pay", p + "b", 800));
            if (c.seed.withState)
                seedState(d, tableId, {p + "a", p + "b"});
        });
        // Taken after seeding and right before the close, so any difference comes from the
        // command.
        const QString before = db.run([](AppDatabase& d) { return tableCommandFingerprint(d); });
        CloseTableCommand cmd = command(c.bill);
        cmd.metadata.commandId = p + "cmd";
        cmd.tableId = tableId;
        const auto result = close(cmd);
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error(), (CommandError{c.code, c.message}));
        EXPECT_EQ(db.run([](AppDatabase& d) { return tableCommandFingerprint(d); }), before);
        // No earlier case may have left a sale behind either, since the count runs over the whole
        // table.
        EXPECT_EQ(count("SELECT count(*) FROM sales"), 0);
        // The record of the failed command does survive the rollback. The fingerprint is equal all
        // the same, so it doesn't cover this table.
        EXPECT_EQ(
            count(("SELECT count(*) FROM command_executions WHERE status = 'failed' AND command_id = '" + p +
                   "cmd'")
                      .toStdString()),
            1);
    }
    // Checked once after the loop, because the gate gathers the calls of all cases: a refused
    // close never releases the table.
    EXPECT_TRUE(gate.calls.isEmpty());
}

} // namespace

} // namespace close_table_command_test
