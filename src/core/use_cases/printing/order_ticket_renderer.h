#pragma once

// The kitchen or bar ticket of an "order_ticket" document as ESC/POS bytes for a printer of 42 characters a
// line in normal print: large bold article lines, merged duplicates, category headings, banners for
// cancellations, additions and returns, service mode, table, order and pager numbers, and the customer's
// details of online orders.

#include "core/printing/print_document_renderer.h"

#include <QByteArray>
#include <QString>

namespace venquil {

// "order_ticket", content type "application/vnd.escpos"; the transport is not consulted.
class OrderTicketEscPosRenderer : public PrintDocumentRenderer {
public:
    bool canRenderType(const QString& documentType) const override;
    // Throws PrintStateError "print.invalid_payload: …" when the payload is not a JSON object or has no
    // "lines" list.
    PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport transport) const override;
};

// The ticket bytes of an order-ticket payload text, with the failures of render().
QByteArray renderOrderTicket(const QString& payloadJson);

} // namespace venquil
