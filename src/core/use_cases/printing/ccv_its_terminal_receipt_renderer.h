#pragma once

// The card terminal's own ticket as plain ESC/POS text: the lines exactly as the terminal sent them, one per
// printer line, then a cut. The same bytes serve "ccv_its_terminal_receipt" documents and the direct print of
// a ticket the terminal asked the register to print.

#include "core/printing/print_document_renderer.h"

#include <QByteArray>
#include <QStringList>

namespace venquil {

// "ccv_its_terminal_receipt". Stateless.
class CcvItsTerminalReceiptRenderer : public PrintDocumentRenderer {
public:
    bool canRenderType(const QString& documentType) const override;
    // The payload's "lines" list (each element in its text form); anything else gives a ticket without
    // lines. A payload that is no JSON throws the decoder's error. The transport is not consulted.
    PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport transport) const override;

    // ESC @, left alignment, every line as UTF-8 with a line feed (no code page, no wrapping), three line
    // feeds and a partial cut.
    static QByteArray buildEscPosBytes(const QStringList& lines);
};

} // namespace venquil
