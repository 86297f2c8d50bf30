/*
 * Seeds one order per case, runs cancelEmptyLeftoverOrders on it and checks the returned count,
 * the order's status and its locks. Each case starts from the same sample order, dated two minutes
 * before the start, and then departs from it in one respect. The shape step edits the entry before
 * it is stored, and the beside step adds or changes rows afterwards, when the order they refer to
 * exists. A second run on the same database has to return zero.
 */
#include "core/use_cases/sales/orders/empty_leftover_orders.h"

#include "core/database/app_database.h"
#include "core/database/schema/floor_tables.h"
#include "core/database/schema/orders_tables.h"
#include "core/database/schema/sales_ledger_tables.h"
#include "core/database/sql/connection.h"
#include "core/repositories/orders/order_repository.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>

// What the start cancels of the orders an earlier close left open: only empty direct sales nobody did
// anything with; every order a user or another register relies on stays open.

namespace empty_leftover_orders_test {

using namespace venquil;
using namespace venquil::testing;

const QString kDevice = QStringLiteral("device-1");

// The fixed moment of the start, from which the other times are offsets: orders lie 120 seconds
// before it, lines and locks 60 seconds. The case made during this start moves its order to one
// second after it, and that is enough to keep the order.
QDateTime startedAt() {
    return QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC);
}

// A deleted line stays in the table with deletedAt set, 30 seconds after it was made and 30
// seconds before the start. That lets a case tell an order whose lines were removed from one that
// never had a line.
schema::OrderLine lineOf(const QString& orderId, bool deleted) {
    schema::OrderLine line;
    line.id = orderId + QStringLiteral("-line");
    line.tenantId = kSalesTenant;
    line.locationId = kSalesLocation;
    line.orderId = orderId;
    line.lineType = QStringLiteral("product");
    line.name = QStringLiteral("Cola");
    line.quantity = 1;
    line.source = QStringLiteral("local");
    line.createdAt = line.updatedAt = startedAt().addSecs(-60);
    if (deleted)
        line.deletedAt = startedAt().addSecs(-30);
    return line;
}

// The device is part of the id, for example o-1-lock-device-2. The expiry lies half an hour after
// the start, so the lock has not run out when the leftovers are judged, and no release time is
// filled in.
schema::OrderLock lockOf(const QString& orderId, const QString& deviceId) {
    schema::OrderLock lock;
    lock.id = orderId + QStringLiteral("-lock-") + deviceId;
    lock.tenantId = kSalesTenant;
    lock.locationId = kSalesLocation;
    lock.orderId = orderId;
    lock.lockedByDeviceId = deviceId;
    lock.lockedByUserId = QStringLiteral("user-1");
    lock.lockedAt = lock.createdAt = lock.updatedAt = startedAt().addSecs(-60);
    lock.expiresAt = startedAt().addSecs(1800);
    lock.lockType = QStringLiteral("active_edit");
    return lock;
}

// An empty function means that the case has no such step; the loop tests for that before calling,
// because calling an empty std::function throws.
struct LeftoverCase {
    const char* name;
    std::function<void(OrderFoundationEntry&)> shape;
    std::function<void(AppDatabase&, const QString& orderId)> beside;
    bool cancelled;
};

TEST(EmptyLeftoverOrders, OnlyEmptyDirectSalesNobodyUsedAreCancelled) {
    // The first two cases are the ones cancelled. The later ones each add a single sign of use to
    // the same order, so a failure points at the one condition that was not honoured.
    const std::vector<LeftoverCase> cases = {
        {"an empty direct sale of a tap cut off", {}, {}, true},
        {"the same, locked by this register",
         {},
         [](AppDatabase& d, const QString& id) {
             schema::orderLocksTable().insert(d.connection(), lockOf(id, kDevice));
         },
         true},
        {"with a line",
         {},
         [](AppDatabase& d, const QString& id) {
             schema::orderLinesTable().insert(d.connection(), lineOf(id, false));
         },
         false},
        {"with its lines removed",
         {},
         [](AppDatabase& d, const QString& id) {
             schema::orderLinesTable().insert(d.connection(), lineOf(id, true));
         },
         false},
        {"a table order",
         [](OrderFoundationEntry& o) {
             o.orderType = QStringLiteral("table");
             o.tableId = QStringLiteral("t-5");
         },
         {},
         false},
        {"a parked order", [](OrderFoundationEntry& o) { o.status = QStringLiteral("parked"); }, {}, false},
        {"with a customer", [](OrderFoundationEntry& o) { o.customerId = QStringLiteral("c-1"); }, {}, false},
        {"with a customer's name",
         [](OrderFoundationEntry& o) { o.customerName = QStringLiteral("Jansen"); },
         {},
         false},
        {"with a service mode",
         {},
         [](AppDatabase& d, const QString& id) {
             // The service mode is written straight into the column once the order is stored,
             // whereas the customer and status cases change the entry beforehand.
             d.connection().execute("UPDATE orders SET service_mode = 'takeaway' WHERE id = ?", id);
         },
         false},
        {"an online order",
         [](OrderFoundationEntry& o) {
             o.isExternal = true;
             o.externalOrderId = QStringLiteral("web-1");
         },
         {},
         false},
        {"made during this start",
         [](OrderFoundationEntry& o) { o.createdAt = o.updatedAt = startedAt().addSecs(1); },
         {},
         false},
        {"locked by another register",
         {},
         [](AppDatabase& d, const QString& id) {
             // The same lock as in the second case with another device id; that difference alone
             // turns the result from cancelled into kept.
             schema::orderLocksTable().insert(d.connection(), lockOf(id, QStringLiteral("device-2")));
         },
         false},
        {"with a payment",
         {},
         [](AppDatabase& d, const QString& id) {
             schema::PaymentAttempt attempt;
             attempt.id = id + QStringLiteral("-pay");
             attempt.orderId = id;
             attempt.amountCents = 500;
             attempt.currency = QStringLiteral("EUR");
             attempt.method = QStringLiteral("cash");
             attempt.provider = QStringLiteral("manual");
             // The attempt has only been created, not completed, and that already keeps the order
             // open.
             attempt.status = QStringLiteral("created");
             attempt.idempotencyKey = id + QStringLiteral("-key");
             attempt.createdAt = attempt.updatedAt = startedAt().addSecs(-30);
             schema::paymentAttemptsTable().insert(d.connection(), attempt);
         },
         false},
        {"named on a table",
         {},
         [](AppDatabase& d, const QString& id) {
             schema::OpenTableState state;
             state.tableId = QStringLiteral("t-7");
             state.tenantId = kSalesTenant;
             state.locationId = kSalesLocation;
             state.status = QStringLiteral("occupied");
             // Builds a JSON array with one id, ["o-1"] here. The order itself stays a direct sale
             // without a table id, so the link exists solely in the table's state.
             state.activeOrderIdsJson = QStringLiteral("[\"") + id + QStringLiteral("\"]");
             state.openedAt = state.updatedAt = startedAt().addSecs(-60);
             schema::openTableStatesTable().insert(d.connection(), state);
         },
         false},
    };
    for (const LeftoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database per case keeps the expected count at exactly 1 or 0.
        TempAppDatabase temp;
        const QString id = QStringLiteral("o-1");
        temp.run([&](AppDatabase& d) {
            OrderFoundationEntry order = sampleOrder(id, QStringLiteral("user-1"), QStringLiteral("user-1"));
            // The age is set before shape runs, so that a case can still replace it with a later
            // time.
            order.createdAt = order.updatedAt = startedAt().addSecs(-120);
            if (c.shape)
                c.shape(order);
            seedOrder(d, order);
            if (c.beside)
                c.beside(d, id);
            // A kept order must hold the status it was stored with, which is "parked" and not
            // "open" in one of the cases.
            const QString before = OrderFoundationRepository(d).findById(id)->status;
            EXPECT_EQ(cancelEmptyLeftoverOrders(d, kDevice, startedAt()), c.cancelled ? 1 : 0);
            const auto after = OrderFoundationRepository(d).findById(id);
            ASSERT_TRUE(after);
            EXPECT_EQ(after->status, c.cancelled ? QStringLiteral("cancelled") : before);
            // A cancelled leftover holds no lock any more.
            const qint64 heldLocks =
                d.connection()
                    .queryScalar<qint64>(
                        "SELECT COUNT(*) FROM order_locks WHERE order_id = ? AND released_at IS NULL", id)
                    .value_or(0);
            // Locks are checked for cancelled orders alone, since an order kept because of another
            // register's lock still has that lock.
            if (c.cancelled) {
                EXPECT_EQ(heldLocks, 0);
            }
            // A second start finds nothing more.
            EXPECT_EQ(cancelEmptyLeftoverOrders(d, kDevice, startedAt()), 0);
        });
    }
}

} // namespace empty_leftover_orders_test
