#pragma once

// What the three documents of a finalized sale (receipt snapshot, "sale.finalized" cloud payload, fiscal sale
// payload) are built from, and the small pieces of JSON they share. Everything here is pure.

#include "core/commands/command_metadata.h"
#include "core/domain/sales/order_entries.h"
#include "core/domain/sales/payment_settlement.h"
#include "core/json/qt_json.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

struct PaymentMethodEntry;

// One payment handed to sale finalization.
struct FinalizeSalePaymentInput {
    QString paymentMethodId;
    qint64 amountCents = 0;
    QString currencyCode;
    QString method; // the payment kind: "cash", "card", "voucher", "account", "online", …
    std::optional<QString> provider;
    std::optional<QString> externalReference; // the provider's reference, a JSON text

    bool operator==(const FinalizeSalePaymentInput&) const = default;
};

// The values of one finalized sale that every document reads.
struct SaleDocumentInput {
    CommandMetadata metadata; // command time, source device, acting user
    QString saleId;
    OrderFoundationEntry order;
    std::vector<OrderLineEntry> lines; // the active lines, in reading order (oldest first)
    OrderTotalsComputation totals;
    std::optional<qint64> deviceNumber;  // a valid register number, else none
    std::optional<qint64> receiptNumber; // also the device sequence
    std::optional<QString> receiptSeries;
    std::optional<qint64> orderNumber;              // the chosen order number
    std::vector<FinalizeSalePaymentInput> payments; // the payments the sale used, in payment order
    QString settlementType;                         // "immediate" or "account"
    QString paymentStatus;                          // "paid" or "unpaid"
    PaymentSettlementSnapshot settlement;
    std::optional<QString> cashierUserId;
    std::optional<QString> cashierDisplayName;
    std::optional<QString> deviceLabel;
    std::optional<QString> buzzerNumber;
    std::optional<QString> tableName;
};

// ISO 8601 in UTC with milliseconds ("2025-03-01T12:34:56.789Z").
QString saleDocumentTime(const QDateTime& time);

// The text trimmed, or none when it is missing or blank.
std::optional<QString> saleTrimmedNonBlank(const std::optional<QString>& text);

// The text trimmed and cut to its first 256 characters; none when missing or blank.
std::optional<QString> nonEmptyDisplayLabel(const std::optional<QString>& text);

// The text, or JSON null.
Json saleTextOrNull(const std::optional<QString>& text);

// The name shown for a payment method that has no record (or no name): "Kadobon", "Op rekening",
// "Online betaald" for "voucher", "account" and "online"; none for other ids.
std::optional<QString> builtInPaymentMethodName(const QString& paymentMethodId);

// Writes "receiptNumber", "receiptSeries" (only "kassa"), optionally "orderNumber" (given, else the receipt
// number), "deviceNumber" and "deviceSequence", each only when it has a value.
void appendReceiptNumberKeys(Json& document, std::optional<qint64> deviceNumber,
                             std::optional<qint64> receiptNumber, const std::optional<QString>& receiptSeries,
                             bool withOrderNumber = false, std::optional<qint64> orderNumber = std::nullopt);

// {"subtotalCents", "taxCents", "totalCents", "currencyCode"}.
Json saleTotalsJson(const OrderTotalsComputation& totals);

// {"userId": the user or null, "displayName" only when not blank, trimmed}.
Json saleCashierJson(const std::optional<QString>& userId, const std::optional<QString>& displayName);

// {"settlementType", "paymentStatus", "paidTotalCents", "changeCents", "tipCents", "cashbackCents",
// "settlementDifferenceCents", "roundingCents"}.
Json saleSettlementJson(const QString& settlementType, const QString& paymentStatus,
                        const PaymentSettlementSnapshot& settlement);

// Looks a payment method record up by id.
using PaymentMethodLookup = std::function<std::optional<PaymentMethodEntry>(const QString& paymentMethodId)>;

} // namespace venquil
