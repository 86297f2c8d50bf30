#pragma once

// The printed forms of an online order: the counter ticket ("bestelbon", print document type
// "online_order_ticket") rendered to ESC/POS, and the header the kitchen tickets of the order carry. Also
// the short label staff call an order by (A12, B7, #K3F9) and the clock time of a header.

#include "core/json/qt_json.h"
#include "core/online/online_order_records.h"
#include "core/printing/print_document_renderer.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace venquil {

// "#" + public code without a sequence number; "B" + number for delivery, "A" + number otherwise.
QString onlineBonLabel(const OnlineOrderSummary& summary);
// The kitchen header map ("soort", "label", "tijd", "gekozenTijd", "naam", "adres", "postcodePlaats",
// "telefoon", "bezorgOpmerking", "opmerking").
Json onlineWerkbonKop(const OnlineOrderDetail& detail);
// The local clock time of the header's "tijd" as "HH:mm"; none without a parsable time.
std::optional<QString> onlineKopTijd(const Json& header);
// The one-line text of a header, parts joined by " · ".
QString onlineKopKorteTekst(const Json& header);

// The counter-ticket payload a register stores for an accepted order (every key the renderer reads, plus
// "targetId"). `shopName` is the receipt header's first line, `logoPath` its header logo.
Json onlineBestelbonPayload(const OnlineOrderDetail& detail, const QString& shopName,
                            const std::optional<QString>& logoPath, const QString& targetId);

// ESC/POS bytes of a counter ticket payload; std::invalid_argument for a payload that is not an object or a
// present key of the wrong JSON type.
QByteArray renderOnlineBestelbon(const Json& payload);

// The print pipeline's renderer of "online_order_ticket" documents (content type "application/vnd.escpos").
class OnlineOrderBonEscPosRenderer : public PrintDocumentRenderer {
public:
    bool canRenderType(const QString& documentType) const override;
    PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport transport) const override;
};

} // namespace venquil
