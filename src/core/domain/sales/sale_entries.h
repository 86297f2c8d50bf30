#pragma once

// The records of finalized sales (receipts), their lines and their payments.

#include "core/domain/masterdata_source.h"
#include "core/domain/sales/foundation_enums.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// One finalized sale (a receipt). A stored sale type that names no value reads as SaleType::normal
// (saleTypeFromString).
struct SaleEntry {
    QString id;
    QString tenantId;
    QString locationId;
    QString orderId;
    std::optional<QString> customerId;
    std::optional<QString> orderTypeSnapshot;
    std::optional<QString> salesChannelSnapshot;
    std::optional<QString> saleNumber;
    std::optional<qint64> deviceNumber;
    std::optional<qint64> deviceSequence;
    std::optional<qint64> receiptNumber;
    std::optional<QString> receiptSeries;
    SaleType saleType = SaleType::normal;
    std::optional<QString> correctionOriginSaleId;
    QString status;
    QString settlementType; // a SaleSettlementType name
    QString paymentStatus;  // a PaymentStatus name
    std::optional<QDateTime> dueDate;
    std::optional<QString> invoiceId;
    bool invoicePending = false;
    qint64 subtotalCents = 0;
    qint64 taxCents = 0;
    qint64 totalCents = 0;
    qint64 paidTotalCents = 0;
    qint64 changeCents = 0;
    qint64 tipCents = 0;
    qint64 cashbackCents = 0;
    qint64 settlementDifferenceCents = 0;
    qint64 roundingCents = 0;
    QString currencyCode;
    std::optional<QString> createdByUserId;
    QDateTime createdAt;
    qint64 version = 0;
    MasterdataSource source = MasterdataSource::local;

    bool operator==(const SaleEntry&) const = default;
};

// One line of a finalized sale.
struct SaleLineEntry {
    QString id;
    QString saleId;
    QString sourceOrderLineId;
    std::optional<QString> parentSaleLineId;
    std::optional<QString> productId;
    QString lineType; // an OrderLineType name
    QString name;
    double quantity = 0.0;
    qint64 unitPriceCents = 0;
    qint64 totalCents = 0;
    std::optional<QString> taxRateId;
    std::optional<QString> revenueGroupId;
    std::optional<qint64> taxRatePercentBasisPoints;
    bool isWeightLine = false;

    bool operator==(const SaleLineEntry&) const = default;
};

// One payment of a finalized sale.
struct SalePaymentEntry {
    QString id;
    QString saleId;
    QString paymentMethodId;
    qint64 amountCents = 0;
    QString currencyCode;
    QString paymentStatus;
    QDateTime createdAt;

    bool operator==(const SalePaymentEntry&) const = default;
};

} // namespace venquil
