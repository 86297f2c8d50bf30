#pragma once

// Renders an "a4_report" or "invoice_pdf" document as a one-page A4 PDF: the title, a blank line and one line
// per entry of its "structured" object, as one 10-point text block inside 2 cm margins. Needs a
// QGuiApplication (fonts).

#include "core/printing/print_document_renderer.h"

namespace venquil {

class A4ReportPdfRenderer final : public PrintDocumentRenderer {
public:
    static constexpr const char* kPdfContentType = "application/pdf";

    bool canRenderType(const QString& documentType) const override;
    PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport transport) const override;
};

} // namespace venquil
