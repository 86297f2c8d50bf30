#pragma once

// The records of orders, their lines, locks and totals, floor tables and payment attempts, as the order store
// hands them out and takes them back. Enumerated texts (order type, line type, statuses, methods, providers)
// stay texts here; only `source` is held as an enumeration value.

#include "core/domain/masterdata_source.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

// One order (bill) of one location.
struct OrderFoundationEntry {
    QString id;
    QString tenantId;
    QString locationId;
    QString orderType;    // an OrderType name
    QString salesChannel; // a SalesChannel name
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
    std::optional<qint64> orderNumber;
    std::optional<QDateTime> billPrintedAt;
    std::optional<qint64> tableBillNumber;
    qint64 version = 0;
    MasterdataSource source = MasterdataSource::local;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    bool operator==(const OrderFoundationEntry&) const = default;
};

// One line of an order; option and attached lines point to their product line through parentOrderLineId.
struct OrderLineEntry {
    QString id;
    QString tenantId;
    QString locationId;
    QString orderId;
    std::optional<QString> parentOrderLineId;
    std::optional<QString> productId;
    QString lineType; // an OrderLineType name
    QString name;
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
    MasterdataSource source = MasterdataSource::local;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    bool operator==(const OrderLineEntry&) const = default;
};

// The edit lock of one order, held by a device and optionally a user.
struct OrderLockEntry {
    QString id;
    QString tenantId;
    QString locationId;
    QString orderId;
    std::optional<QString> lockedByUserId;
    QString lockedByDeviceId;
    QDateTime lockedAt;
    std::optional<QDateTime> expiresAt;
    QString lockType;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const OrderLockEntry&) const = default;
};

// The cached totals of one order.
struct OrderTotalsEntry {
    qint64 subtotalCents = 0;
    qint64 taxCents = 0;
    qint64 totalCents = 0;

    bool operator==(const OrderTotalsEntry&) const = default;
};

// The state of one open floor table with the ids of its active orders, in the order they came onto it.
struct OpenTableStateEntry {
    QString tableId;
    QString tenantId;
    QString locationId;
    QString status; // a TableStatus name
    QStringList activeOrderIds;
    QDateTime openedAt;
    QDateTime updatedAt;

    bool operator==(const OpenTableStateEntry&) const = default;
};

// One floor table with its place on the floor plan; it is on the plan only when planX and planY are set.
struct TableFoundationEntry {
    QString id;
    QString tenantId;
    QString locationId;
    std::optional<qint64> planX;
    std::optional<qint64> planY;
    std::optional<qint64> planWidth;
    std::optional<qint64> planHeight;
    qint64 planRotation = 0;
    QString planShape = QStringLiteral("rect");
    QString name; // the table number shown to staff
    std::optional<QString> label;
    std::optional<QString> floor;
    std::optional<QString> sectionId;
    std::optional<qint64> capacity;
    qint64 sortOrder = 0;
    bool isActive = false;
    qint64 version = 0;
    MasterdataSource source = MasterdataSource::local;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    bool operator==(const TableFoundationEntry&) const = default;
};

// One attempt to pay an amount through a payment provider; negative amounts are refunds.
struct PaymentAttemptEntry {
    QString id;
    std::optional<QString> orderId;
    std::optional<QString> saleId;
    qint64 amountCents = 0;
    QString currency;
    QString method; // a PaymentAttemptMethod name
    std::optional<QString> paymentMethodId;
    QString provider; // a PaymentAttemptProvider name
    QString status;   // a PaymentAttemptStatus name
    std::optional<QString> externalReference;
    QString idempotencyKey;
    std::optional<QString> failureReason;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const PaymentAttemptEntry&) const = default;
};

} // namespace venquil
