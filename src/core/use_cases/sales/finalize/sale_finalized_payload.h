#pragma once

// The payload of the cloud event "sale.finalized", version 2, as a finalized sale writes it. The pieces it is
// made of (tax groups with display names, payments with labels, the shared pieces of sale_document_values.h)
// are public so that a linked return can write the same event with its own keys.

#include "core/json/qt_json.h"
#include "core/use_cases/sales/finalize/sale_document_values.h"
#include "core/use_cases/sales/finalize/sale_tax_summary.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

inline constexpr const char* saleFinalizedEventType = "sale.finalized";
inline constexpr int saleFinalizedEventVersion = 2;

// Names looked up for the payload: tax rate, revenue group and payment method names and drawer labels, by
// id.
struct SaleIngestMasterLabels {
    QHash<QString, QString> taxRateNames;
    QHash<QString, QString> revenueGroupNames;
    QHash<QString, QString> paymentMethodNames;
    QHash<QString, QString> drawerLabels;

    bool operator==(const SaleIngestMasterLabels&) const = default;
};

// Looks a record's name up by id; none when there is no record.
using NameLookup = std::function<std::optional<QString>(const QString& id)>;

// One lookup per distinct id, in order of first appearance: tax rates of the active lines, then revenue
// groups, then payment methods of the payments. A payment method without record gets the built-in name of
// "voucher", "account" or "online" (an existing record with an empty name gets none); a found record's
// drawer label, trimmed, when not empty.
SaleIngestMasterLabels resolveSaleIngestMasterLabels(const std::vector<OrderLineEntry>& lines,
                                                     const std::vector<FinalizeSalePaymentInput>& payments,
                                                     const NameLookup& taxRateName,
                                                     const NameLookup& revenueGroupName,
                                                     const PaymentMethodLookup& paymentMethod);

// A tax group with the optional "taxRateDisplayName" (the label of the group's rate), when names are given.
Json saleIngestTaxGroupJson(const SaleTaxGroup& group, const QHash<QString, QString>* taxRateNames);

// {"paymentMethodId", "amountCents", "currencyCode", "paymentProviderId"?, "providerExternalReferenceJson"?,
// "paymentMethodDisplayName"?, "drawerLabel"?}; labels only when maps are given and hold a label for the id.
Json saleIngestPaymentJson(const QString& paymentMethodId, qint64 amountCents, const QString& currencyCode,
                           const std::optional<QString>& providerId,
                           const std::optional<QString>& providerExternalReference,
                           const SaleIngestMasterLabels* labels);

// The service mode of an order: the stored mode when there is one, else "delivery" with a delivery address
// that is not blank, else "take_away" without table, else "eat_in".
QString saleServiceMode(const OrderFoundationEntry& order, const std::optional<QString>& storedServiceMode);

Json buildSaleFinalizedIngestPayload(const SaleDocumentInput& sale, const SaleIngestMasterLabels& labels,
                                     const std::optional<QString>& storedServiceMode);

} // namespace venquil
