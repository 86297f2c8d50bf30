#pragma once

// The sales of all registers as the main register keeps them: one receipt map as the cash journal's view,
// and the print document a reprint stores for the main register's copy of a receipt.

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace venquil {

using Json = nlohmann::ordered_json;

struct PrintDocumentEntry;

// The view of one receipt map. A missing or null field takes its default ("createdAt": `now`, also when it
// is no readable time; "deviceLabel": "Kassa " and the last four characters of "sourceDeviceId"); a field
// of another kind (a text where a number belongs) throws std::invalid_argument.
PosNetworkSaleView _netwerkBonUitMap(const Json& receipt, const QString& ownDeviceId, const QDateTime& now);

// Whether a receipt copy of this document type may be reprinted here ("receipt", "retour_receipt").
bool isReprintableNetworkReceiptType(const QString& documentType);

// The print document that holds the main register's copy of the sale's receipt: the type from
// "receiptDocumentType" ("receipt" when absent), the sale id as reference and "receiptPayloadJson" as
// payload. None without a payload or for a type that may not be reprinted.
std::optional<PrintDocumentEntry> networkReceiptCopyDocument(const Json& receipt, const QString& saleId,
                                                             const QString& documentId,
                                                             const QDateTime& createdAt);

} // namespace venquil
