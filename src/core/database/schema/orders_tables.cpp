/*
 * Describes the order tables to the database layer and creates their secondary indexes. Each table
 * function builds one db::Table on its first call, tying every column to a struct member, and
 * returns that same object from then on. Field names are camelCase here, while primary keys,
 * references and index statements spell the snake_case SQL names, so a renamed column has to
 * change in both forms. The index functions need their tables to exist already, so they have to
 * run after table creation.
 */
#include "core/database/schema/orders_tables.h"

#include "core/database/sql/connection.h"

namespace venquil::schema {

using db::col;

// The description is called ordersFoundation but the SQL table is plain orders, and that second
// name is the one used by the references in totals, lines, locks and payment attempts. Defaults
// are raw SQL text: 'pos' carries its own single quotes because a bare pos would be read as an
// identifier.
const db::Table<OrdersFoundationData>& ordersFoundationTable() {
    using R = OrdersFoundationData;
    // A function-local static is built once, even when threads race for the first call, and keeps
    // one address. The registry list stores that address, so this object has to stay static.
    static const db::Table<R> table("ordersFoundation", "orders", "OrdersFoundationData",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("orderType", &R::orderType),
                                        col("salesChannel", &R::salesChannel, {.defaultSql = "'pos'"}),
                                        col("status", &R::status),
                                        col("tableId", &R::tableId),
                                        col("customerId", &R::customerId),
                                        col("customerName", &R::customerName),
                                        col("requestedAt", &R::requestedAt),
                                        col("deliveryAddress", &R::deliveryAddress),
                                        col("isExternal", &R::isExternal, {.defaultSql = "0"}),
                                        col("externalOrderId", &R::externalOrderId),
                                        col("externalSource", &R::externalSource),
                                        col("invoiceRequested", &R::invoiceRequested),
                                        col("invoiceNumber", &R::invoiceNumber),
                                        col("createdByUserId", &R::createdByUserId),
                                        col("ownerUserId", &R::ownerUserId),
                                        col("serviceMode", &R::serviceMode),
                                        col("orderNumber", &R::orderNumber),
                                        col("billPrintedAt", &R::billPrintedAt),
                                        col("tableBillNumber", &R::tableBillNumber),
                                        col("version", &R::version),
                                        col("source", &R::source),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

// Totals are keyed by order_id and have no id of their own, so an order has at most one row. A
// recalculation has to update or replace that row; a second insert for the same order conflicts.
const db::Table<OrderTotal>& orderTotalsTable() {
    using R = OrderTotal;
    static const db::Table<R> table("orderTotals", "order_totals", "OrderTotal",
                                    {
                                        col("orderId", &R::orderId, {.references = "orders (id)"}),
                                        col("subtotalCents", &R::subtotalCents),
                                        col("taxCents", &R::taxCents),
                                        col("totalCents", &R::totalCents),
                                        col("currencyCode", &R::currencyCode, {.defaultSql = "'EUR'"}),
                                        col("calculatedAt", &R::calculatedAt),
                                        col("version", &R::version),
                                    },
                                    {"order_id"});
    return table;
}

// parentOrderLineId refers back to order_lines, so one line can hang under another in the same
// table. Quantity is a double while the amounts are whole cents, so a product of the two has to be
// brought back to an integer before it fits a cents column.
const db::Table<OrderLine>& orderLinesTable() {
    using R = OrderLine;
    // isWeightLine and stockBookedQty fall back to 0 when an insert leaves them out, matching the
    // struct. version starts at 0 only in the struct; no SQL default is given for it, so a
    // hand-written insert should name it.
    static const db::Table<R> table(
        "orderLines", "order_lines", "OrderLine",
        {
            col("id", &R::id),
            col("tenantId", &R::tenantId),
            col("locationId", &R::locationId),
            col("orderId", &R::orderId, {.references = "orders (id)"}),
            col("parentOrderLineId", &R::parentOrderLineId, {.references = "order_lines (id)"}),
            col("productId", &R::productId, {.references = "products (id)"}),
            col("lineType", &R::lineType),
            col("name", &R::name),
            col("quantity", &R::quantity),
            col("unitPriceCents", &R::unitPriceCents),
            col("priceDeltaCents", &R::priceDeltaCents),
            col("totalCents", &R::totalCents),
            col("taxRateId", &R::taxRateId),
            col("taxRatePercentBasisPoints", &R::taxRatePercentBasisPoints),
            col("revenueGroupId", &R::revenueGroupId),
            col("reasonCode", &R::reasonCode),
            col("reasonText", &R::reasonText),
            col("appliedProductPriceId", &R::appliedProductPriceId),
            col("appliedPriceType", &R::appliedPriceType),
            col("isWeightLine", &R::isWeightLine, {.defaultSql = "0"}),
            col("kitchenAnnouncedAt", &R::kitchenAnnouncedAt),
            col("stockBookedQty", &R::stockBookedQty, {.defaultSql = "0"}),
            col("version", &R::version),
            col("source", &R::source),
            col("createdAt", &R::createdAt),
            col("updatedAt", &R::updatedAt),
            col("deletedAt", &R::deletedAt),
        },
        {"id"});
    return table;
}

// Each lock has its own id, so released locks can stay beside the current one. The primary key
// does not keep two live locks apart; the partial index from ensureOrderLocksIndexes does.
const db::Table<OrderLock>& orderLocksTable() {
    using R = OrderLock;
    static const db::Table<R> table("orderLocks", "order_locks", "OrderLock",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("orderId", &R::orderId, {.references = "orders (id)"}),
                                        col("lockedByUserId", &R::lockedByUserId),
                                        col("lockedByDeviceId", &R::lockedByDeviceId),
                                        col("lockedAt", &R::lockedAt),
                                        col("expiresAt", &R::expiresAt),
                                        col("lockType", &R::lockType),
                                        col("releasedAt", &R::releasedAt),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"id"});
    return table;
}

// The order and the sale are both optional in the struct, so an attempt can name either, both or
// neither. Beyond the id, idempotencyKey is what tells attempts apart, through the index from
// ensurePaymentAttemptsIndexes.
const db::Table<PaymentAttempt>& paymentAttemptsTable() {
    using R = PaymentAttempt;
    static const db::Table<R> table("paymentAttempts", "payment_attempts", "PaymentAttempt",
                                    {
                                        col("id", &R::id),
                                        col("orderId", &R::orderId, {.references = "orders (id)"}),
                                        col("saleId", &R::saleId, {.references = "sales (id)"}),
                                        col("amountCents", &R::amountCents),
                                        col("currency", &R::currency),
                                        col("method", &R::method),
                                        col("paymentMethodId", &R::paymentMethodId),
                                        col("provider", &R::provider),
                                        col("status", &R::status),
                                        col("externalReference", &R::externalReference),
                                        col("idempotencyKey", &R::idempotencyKey),
                                        col("failureReason", &R::failureReason),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"id"});
    return table;
}

// Can be run again without harm, since an existing index of this name is left alone. The check
// looks at the name only: changing the columns under the same name does nothing on a database that
// already has the index.
void ensureOrderLinesIndexes(sql::Connection& connection) {
    connection.execute("create index if not exists idx_order_lines_order_id on order_lines(order_id)");
}

// The where clause keeps released rows out of the uniqueness check. If order 7 has a lock of one
// type with released_at null, a second insert of that type fails; once released_at is set, a new
// lock fits and the old row stays. expires_at plays no part, so an expired lock still blocks until
// it is marked released.
void ensureOrderLocksIndexes(sql::Connection& connection) {
    connection.execute("create unique index if not exists idx_order_locks_active_unique on "
                       "order_locks(order_id, lock_type) where released_at is null");
}

void ensurePaymentAttemptsIndexes(sql::Connection& connection) {
    // The database itself refuses a second row with the same key, also when two writers race.
    // Creating the index fails if the table already holds duplicate keys.
    connection.execute("create unique index if not exists idx_payment_attempts_idempotency_unique on "
                       "payment_attempts(idempotency_key)");
    // Not unique, because one order may have several attempts, such as a failed one followed by
    // another under a new key.
    connection.execute(
        "create index if not exists idx_payment_attempts_order_id on payment_attempts(order_id)");
}

} // namespace venquil::schema
