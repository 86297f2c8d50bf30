#pragma once

// The test page: three plain lines naming the target and the message, without printer commands, so it
// prints on any ESC/POS printer whatever its set-up.

#include "core/printing/print_document_renderer.h"

namespace venquil {

// "test". Registered before every other renderer.
class TestPrintRenderer : public PrintDocumentRenderer {
public:
    bool canRenderType(const QString& documentType) const override;
    // "VENQUIL TEST PRINT", "Target: " and the target id ("unknown" when missing), the message ("Test
    // print" when missing), each on its own line, then an empty line; UTF-8, "application/vnd.escpos".
    PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport transport) const override;
};

} // namespace venquil
