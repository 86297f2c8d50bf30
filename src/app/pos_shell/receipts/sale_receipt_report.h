#pragma once

// The report of a finalized sale with its receipt that a register hands to the main register, which keeps
// the receipts of every register of the location for listing and reprint elsewhere.

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace venquil {

using Json = nlohmann::ordered_json;

struct PrintDocumentEntry;

// The holder's device label, trimmed, when not blank; else "Kassa " and the last four characters of the
// device id (the whole id when it is four characters or shorter).
QString saleReceiptDeviceLabel(const std::optional<QString>& deviceLabel, const QString& deviceId);

struct SaleReceiptReportInput {
    SaleEntry sale;
    QString sourceDeviceId;
    std::optional<QString> deviceLabel;
    // The table as the sale's receipt names it, for a table sale.
    std::optional<QString> tableName;
    // The display name of the user who made the sale, when known.
    std::optional<QString> sellerName;
    // The sale's payments, oldest first, with their display names.
    QList<PosCashJournalPaymentView> payments;
    QString receiptDocumentType;
    QString receiptPayloadJson;
};

// The report object, keys in a fixed order; optional keys are left out, never null.
Json buildSaleReceiptReport(const SaleReceiptReportInput& input);

} // namespace venquil
