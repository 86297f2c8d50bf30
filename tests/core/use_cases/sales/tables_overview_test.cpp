/*
 * Runs the tables overview query once against a temporary database and checks the rows it returns.
 * The single test seeds tables, bills with their lines, payment attempts and open-table states
 * through one database handle, then lists location l1 of tenant t1. Small builders supply entries
 * with fixed ids and times, so the expected totals, payments and timestamps can be worked out from
 * the seeded numbers. The assertions run on the rows after the database callback has returned
 * them.
 */
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/use_cases/sales/tables/tables_overview_query.h"
#include "support/temp_database.h"

#include "parked_order_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace tables_overview_test {

using namespace venquil::parked_testing;
using venquil::testing::TempAppDatabase;

namespace {

// Builds an active, undeleted table; the test overrides single fields for its variants. Tenant and
// location must match the arguments given to list() after the seeding.
TableFoundationEntry table(const QString& id, const QString& name, qint64 sortOrder) {
    TableFoundationEntry t;
    t.id = id;
    t.tenantId = QStringLiteral("t1");
    t.locationId = QStringLiteral("l1");
    t.name = name;
    t.sortOrder = sortOrder;
    t.isActive = true;
    t.version = 1;
    t.createdAt = t.updatedAt = baseTime();
    return t;
}

// Opened at the base time and last changed updatedOffset seconds later, which lets a test place
// the state before or after the newest order line. The fields are filled by position, so the order
// of the two times matters.
OpenTableStateEntry occupied(const QString& tableId, const QStringList& orderIds, qint64 updatedOffset) {
    return OpenTableStateEntry{tableId,
                               QStringLiteral("t1"),
                               QStringLiteral("l1"),
                               "occupied",
                               orderIds,
                               baseTime(),
                               baseTime().addSecs(updatedOffset)};
}

// The idempotency key is derived from the id, so attempts with distinct ids also get distinct
// keys.
PaymentAttemptEntry attempt(const QString& id, const QString& orderId, qint64 cents, const QString& status) {
    PaymentAttemptEntry a;
    a.id = id;
    a.orderId = orderId;
    a.amountCents = cents;
    a.currency = QStringLiteral("EUR");
    a.method = QStringLiteral("cash");
    a.provider = QStringLiteral("manual");
    a.status = status;
    a.idempotencyKey = QStringLiteral("key-") + id;
    a.createdAt = a.updatedAt = baseTime();
    return a;
}

} // namespace

TEST(TablesOverviewQueryTest, RowsCountEveryLiveLineOfEveryBillOnATable) {
    TempAppDatabase db;
    const auto rows = db.run([](AppDatabase& d) {
        TableRepository tables(d);
        TableFoundationEntry busy = table("busy", "T2", 1);
        busy.capacity = 4;
        busy.planX = 10;
        busy.planY = 20;
        busy.planWidth = 80;
        busy.planHeight = 60;
        busy.planRotation = 90;
        busy.planShape = QStringLiteral("round");
        tables.create(busy);
        tables.create(table("quiet", "T1", 1));
        tables.create(table("free", "T0", 2));
        // The inactive and the deleted table have sort order 0, so they would head the list if the
        // query let them through.
        TableFoundationEntry inactive = table("inactive", "T9", 0);
        inactive.isActive = false;
        tables.create(inactive);
        TableFoundationEntry deleted = table("deleted", "T8", 0);
        deleted.deletedAt = baseTime();
        tables.create(deleted);

        // First bill: 260 lines of 1 × 100 net at 21 % (121 each), beyond any screen page; a later deleted
        // line.
        std::vector<OrderLineEntry> many;
        for (int i = 0; i < 260; ++i)
            many.push_back(productLine(QStringLiteral("m%1").arg(i), "bill-1", 1, 100, i));
        // Worth 9 × 1000 net and dated at 5000 seconds, so counting it would show in both the
        // total and the last activity time.
        OrderLineEntry gone = productLine("gone", "bill-1", 9, 1000, 5000);
        gone.deletedAt = baseTime().addSecs(5000);
        many.push_back(gone);
        OrderFoundationEntry bill1 = directSale("bill-1", "open");
        bill1.orderType = QStringLiteral("table");
        bill1.billPrintedAt = baseTime().addSecs(100);
        seedOrder(d, bill1, many);
        OrderFoundationEntry bill2 = directSale("bill-2", "open");
        bill2.orderType = QStringLiteral("table");
        bill2.billPrintedAt = baseTime().addSecs(200);
        seedOrder(d, bill2, {productLine("b2", "bill-2", 2, 250, 20)});
        OrderFoundationEntry bill3 = directSale("bill-3", "open");
        bill3.orderType = QStringLiteral("table");
        seedOrder(d, bill3, {productLine("b3", "bill-3", 1, 500, 10)});

        PaymentAttemptRepository attempts(d);
        // Only completed attempts count as paid: 1000 for bill-1 plus 200 for bill-2 gives 1200,
        // while the failed 500 and the pending 700 stay out.
        attempts.create(attempt("a1", "bill-1", 1000, "completed"));
        attempts.create(attempt("a2", "bill-1", 500, "failed"));
        attempts.create(attempt("a3", "bill-2", 200, "completed"));
        attempts.create(attempt("a4", "bill-2", 700, "pending"));

        OpenTableStateRepository states(d);
        // No order named ghost is seeded. Its id must still come back in orderIds, but it adds
        // nothing to the sums.
        states.upsert(occupied("busy", {"bill-1", "bill-2", "ghost"}, 50));
        states.upsert(occupied("quiet", {"bill-3"}, 1000));
        return TablesOverviewQuery(d).list("l1", "t1");
    });

    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].tableId, "quiet"); // same sort order: by name
    EXPECT_EQ(rows[1].tableId, "busy");
    EXPECT_EQ(rows[2].tableId, "free");

    const TableOverviewDto& busy = rows[1];
    EXPECT_EQ(busy.name, "T2");
    EXPECT_EQ(busy.status, "occupied");
    EXPECT_EQ(busy.orderIds, (QStringList{"bill-1", "bill-2", "ghost"}));
    // bill-1 gives 260 × 121 = 31460; bill-2 gives 2 × 250 = 500 net, 605 with 21 % tax; together
    // 32065.
    EXPECT_EQ(busy.totalCents, 260 * 121 + 605);
    EXPECT_EQ(busy.paidCents, 1200);
    // The latest print time among the table's bills wins, 200 seconds over 100.
    EXPECT_EQ(busy.billPrintedAt, baseTime().addSecs(200));
    EXPECT_EQ(busy.openedAt, baseTime());
    EXPECT_EQ(busy.lastActivityAt, baseTime().addSecs(259)); // the newest live line beats the state
    EXPECT_EQ(busy.capacity, 4);
    EXPECT_EQ(busy.planX, 10);
    EXPECT_EQ(busy.planY, 20);
    EXPECT_EQ(busy.planWidth, 80);
    EXPECT_EQ(busy.planHeight, 60);
    EXPECT_EQ(busy.planRotation, 90);
    EXPECT_EQ(busy.planShape, "round");

    const TableOverviewDto& quiet = rows[0];
    EXPECT_EQ(quiet.totalCents, 605);
    EXPECT_EQ(quiet.paidCents, 0);
    EXPECT_EQ(quiet.lastActivityAt, baseTime().addSecs(1000)); // the state changed after its last line
    EXPECT_FALSE(quiet.billPrintedAt.has_value());

    // Comparing the whole row also checks that a table without a state keeps default values in the
    // fields left unset here, and that its shape is reported as rect although the builder sets
    // none.
    TableOverviewDto free;
    free.tableId = QStringLiteral("free");
    free.name = QStringLiteral("T0");
    free.status = QStringLiteral("free");
    free.planShape = QStringLiteral("rect");
    EXPECT_EQ(rows[2], free);
}

} // namespace tables_overview_test
