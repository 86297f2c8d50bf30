/*
 * Defines the row structs of the order tables, with the accessors for their table descriptions and
 * the functions that add their indexes. Each struct is plain data with a Companion alias beside
 * it, and std::optional marks the fields that may have no value. Amounts in cents are integers, so
 * fractions of a cent cannot be stored. A field added to a struct also needs a col entry in the
 * matching accessor, otherwise it exists in memory but not in the table description.
 */
#pragma once

// The order tables of the register database: order headers, their cached totals, their lines, their edit
// locks and the payment attempts made against them. REFERENCES clauses are declared only; rows may name
// orders, sales or lines that only another register holds.

#include "core/database/table.h"

namespace venquil::sql {
class Connection;
}

namespace venquil::schema {

// A default-built header has null strings, so salesChannel is empty here and not the 'pos' that
// the SQL default gives to an insert without that column.
struct OrdersFoundationData {
    QString id;
    QString tenantId;
    QString locationId;
    QString orderType;
    QString salesChannel;
    QString status;
    std::optional<QString> tableId;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QDateTime> requestedAt;
    std::optional<QString> deliveryAddress;
    bool isExternal = false;
    std::optional<QString> externalOrderId;
    std::optional<QString> externalSource;
    bool invoiceRequested = false;
    std::optional<QString> invoiceNumber;
    std::optional<QString> createdByUserId;
    std::optional<QString> ownerUserId;
    std::optional<QString> serviceMode;
    std::optional<qint64> orderNumber;
    std::optional<QDateTime> billPrintedAt;
    std::optional<qint64> tableBillNumber;
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    // Compares every field, timestamps and version included, so two copies of an order that differ
    // only in updatedAt are unequal.
    bool operator==(const OrdersFoundationData&) const = default;
};
using OrdersFoundationCompanion = db::Companion<OrdersFoundationData>;
const db::Table<OrdersFoundationData>& ordersFoundationTable();

struct OrderTotal {
    QString orderId;
    qint64 subtotalCents = 0;
    qint64 taxCents = 0;
    qint64 totalCents = 0;
    // The same code as the SQL default in orderTotalsTable; the two have to change together.
    QString currencyCode = QStringLiteral("EUR");
    QDateTime calculatedAt;
    qint64 version = 0;
    bool operator==(const OrderTotal&) const = default;
};
using OrderTotalsCompanion = db::Companion<OrderTotal>;
const db::Table<OrderTotal>& orderTotalsTable();

struct OrderLine {
    QString id;
    QString tenantId;
    QString locationId;
    QString orderId;
    std::optional<QString> parentOrderLineId;
    std::optional<QString> productId;
    QString lineType;
    QString name;
    // Compared exactly by the defaulted operator, so a quantity computed as 0.1 + 0.2 does not
    // equal 0.3.
    double quantity = 0.0;
    qint64 unitPriceCents = 0;
    std::optional<qint64> priceDeltaCents;
    qint64 totalCents = 0;
    std::optional<QString> taxRateId;
    std::optional<qint64> taxRatePercentBasisPoints;
    std::optional<QString> revenueGroupId;
    std::optional<QString> reasonCode;
    std::optional<QString> reasonText;
    std::optional<QString> appliedProductPriceId;
    std::optional<QString> appliedPriceType;
    bool isWeightLine = false;
    std::optional<QDateTime> kitchenAnnouncedAt;
    qint64 stockBookedQty = 0;
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const OrderLine&) const = default;
};
using OrderLinesCompanion = db::Companion<OrderLine>;
const db::Table<OrderLine>& orderLinesTable();

struct OrderLock {
    QString id;
    QString tenantId;
    QString locationId;
    QString orderId;
    std::optional<QString> lockedByUserId;
    QString lockedByDeviceId;
    QDateTime lockedAt;
    // Reaching this moment changes nothing in the database; the unique index looks at releasedAt
    // alone.
    std::optional<QDateTime> expiresAt;
    QString lockType;
    // While this has no value the row occupies its order and lock type. Setting it makes room for
    // the next lock.
    std::optional<QDateTime> releasedAt;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const OrderLock&) const = default;
};
using OrderLocksCompanion = db::Companion<OrderLock>;
const db::Table<OrderLock>& orderLocksTable();

struct PaymentAttempt {
    QString id;
    std::optional<QString> orderId;
    std::optional<QString> saleId;
    qint64 amountCents = 0;
    QString currency;
    QString method;
    std::optional<QString> paymentMethodId;
    QString provider;
    QString status;
    std::optional<QString> externalReference;
    // Has to stay the same when one attempt is repeated and differ for a new attempt, since a
    // stored key cannot be inserted twice.
    QString idempotencyKey;
    std::optional<QString> failureReason;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const PaymentAttempt&) const = default;
};
using PaymentAttemptsCompanion = db::Companion<PaymentAttempt>;
const db::Table<PaymentAttempt>& paymentAttemptsTable();

// This name and the two below repeat text inside the create index statements, which do not use the
// constants, so a rename has to be made in both places.
inline constexpr const char* kOrderLocksActiveUniqueIndex = "idx_order_locks_active_unique";
inline constexpr const char* kPaymentAttemptsIdempotencyUniqueIndex =
    "idx_payment_attempts_idempotency_unique";
inline constexpr const char* kPaymentAttemptsOrderIdIndex = "idx_payment_attempts_order_id";

// At most one unreleased lock per order and lock type.
// An order's lines are read by order id on every order command; without it each read scans every line
// ever stored.
void ensureOrderLinesIndexes(sql::Connection& connection);
// Fails if the table already holds two unreleased rows for one order and lock type.
void ensureOrderLocksIndexes(sql::Connection& connection);
// One attempt per idempotency key; lookups by order.
void ensurePaymentAttemptsIndexes(sql::Connection& connection);

} // namespace venquil::schema
