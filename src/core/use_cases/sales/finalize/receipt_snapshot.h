#pragma once

// The receipt snapshot: the JSON payload of a "receipt" print document. It holds everything the receipt
// shows, so that printing and reprinting read the stored text alone.

#include "core/domain/money/factuurgegevens.h"
#include "core/json/qt_json.h"
#include "core/use_cases/sales/finalize/sale_document_values.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

// What only the receipt needs besides the sale's values.
struct ReceiptSnapshotLayout {
    std::optional<QString> targetId; // the routed receipt printer's target
    std::optional<QString> headerLogoPath;
    QStringList headerLines;
    std::optional<QString> footerLogoPath;
    QStringList footerLines;
    std::optional<Factuurgegevens> invoiceDetails; // shown only on a sale on account
    QHash<QString, QString> paymentMethodNames;    // payment method id → display name
};

// The display name per distinct payment method id of the payments: the record's name trimmed and cut to
// 256 characters; for a missing record or a blank name the built-in names of "voucher", "account" and
// "online"; no entry otherwise. Each id is looked up once, in order of first appearance.
QHash<QString, QString>
resolveReceiptPaymentMethodNames(const std::vector<FinalizeSalePaymentInput>& payments,
                                 const PaymentMethodLookup& lookup);

Json buildReceiptSnapshot(const SaleDocumentInput& sale, const ReceiptSnapshotLayout& layout);

} // namespace venquil
