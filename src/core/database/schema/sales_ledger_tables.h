#pragma once

// The sales ledger: finalized sales and linked returns, their lines and payments, and the per-location
// receipt and order counters of the register.

#include "core/database/table.h"

namespace venquil::schema {

// Stored row of `sales` (the domain record is venquil::SaleEntry).
struct Sale {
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
    QString saleType;
    std::optional<QString> correctionOriginSaleId;
    QString status;
    QString settlementType;
    QString paymentStatus;
    std::optional<QDateTime> dueDate;
    std::optional<QString> invoiceId;
    bool invoicePending = false;
    qint64 subtotalCents = 0;
    qint64 taxCents = 0;
    qint64 totalCents = 0;
    qint64 paidTotalCents = 0;
    qint64 changeCents = 0;
    qint64 tipCents = 0;
    qint64 settlementDifferenceCents = 0;
    qint64 cashbackCents = 0;
    qint64 roundingCents = 0;
    QString currencyCode;
    std::optional<QString> createdByUserId;
    QDateTime createdAt;
    qint64 version = 0;
    QString source;
    bool operator==(const Sale&) const = default;
};
using SalesCompanion = db::Companion<Sale>;
const db::Table<Sale>& salesTable();

// Stored row of `sale_lines` (the domain record is venquil::SaleLineEntry).
struct SaleLine {
    QString id;
    QString saleId;
    QString sourceOrderLineId;
    std::optional<QString> parentSaleLineId;
    std::optional<QString> productId;
    QString lineType;
    QString name;
    double quantity = 0.0;
    qint64 unitPriceCents = 0;
    qint64 totalCents = 0;
    std::optional<QString> taxRateId;
    std::optional<QString> revenueGroupId;
    std::optional<qint64> taxRatePercentBasisPoints;
    bool isWeightLine = false;
    bool operator==(const SaleLine&) const = default;
};
using SaleLinesCompanion = db::Companion<SaleLine>;
const db::Table<SaleLine>& saleLinesTable();

// Stored row of `sale_payments` (the domain record is venquil::SalePaymentEntry).
struct SalePayment {
    QString id;
    QString saleId;
    QString paymentMethodId;
    qint64 amountCents = 0;
    QString currencyCode;
    QString paymentStatus;
    QDateTime createdAt;
    bool operator==(const SalePayment&) const = default;
};
using SalePaymentsCompanion = db::Companion<SalePayment>;
const db::Table<SalePayment>& salePaymentsTable();

// Stored row of `device_receipt_sequences`: the register number and counters of one location.
struct DeviceReceiptSequence {
    QString locationId;
    std::optional<qint64> deviceNumber;
    qint64 lastSequence = 0;
    std::optional<qint64> lastOrderSequence;
    qint64 lastOfflineSequence = 0;
    QDateTime updatedAt;
    bool operator==(const DeviceReceiptSequence&) const = default;
};
using DeviceReceiptSequencesCompanion = db::Companion<DeviceReceiptSequence>;
const db::Table<DeviceReceiptSequence>& deviceReceiptSequencesTable();

inline constexpr const char* kSalesReceiptNumberIndex = "idx_sales_receipt_number";
inline constexpr const char* kSalesCorrectionOriginIndex = "idx_sales_correction_origin";

// The two partial indexes of `sales` (receipt search and return lookup); neither is unique.
void ensureSalesIndexes(sql::Connection& connection);

} // namespace venquil::schema
