#pragma once

// The receipt-printer renderers of sale documents: the customer receipt and the table bill (one layout,
// with optional header and footer logos and the reference trailer) and the return receipt.

#include "core/json/qt_json.h"
#include "core/printing/print_document_renderer.h"

#include <QString>

#include <optional>

namespace venquil {

// "receipt" and "bill".
class ReceiptEscPosRenderer : public PrintDocumentRenderer {
public:
    bool canRenderType(const QString& documentType) const override;
    PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport transport) const override;

    // The section's ("header" or "footer") "logoPath" when it is a text that is not blank, as stored.
    static std::optional<QString> logoPath(const Json& payload, const char* section);
    // 384 dots on paper narrower than 80 mm ("format"."paperWidthMm" an integer from 1 to 79), else 512.
    static int rasterWidthDots(const Json& payload);
};

// "retour_receipt".
class RetourReceiptEscPosRenderer : public PrintDocumentRenderer {
public:
    bool canRenderType(const QString& documentType) const override;
    PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport transport) const override;
};

} // namespace venquil
