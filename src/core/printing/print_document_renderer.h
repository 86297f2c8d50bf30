#pragma once

// What the print pipeline hands a document renderer and gets back: a renderer turns one stored print
// document into the bytes a printer adapter delivers. Renderers are stateless and synchronous; the caller
// runs them wherever it likes and awaits nothing inside them.

#include "core/domain/print_entries.h"

#include <QByteArray>
#include <QString>

namespace venquil {

// How a resolved print target is reached; a renderer may adapt its bytes to it.
enum class PrintTransport { network, windows, serial, hub, usb, sunmiInternal };

// The bytes of receipts, bills and return receipts; only these get the journal-copy header on a reprint.
inline constexpr const char* kEscPosContentType = "application/vnd.escpos";
// The bytes of gift-card and order-number tickets.
inline constexpr const char* kEscPosTicketContentType = "application/vnd.esc-pos";

struct PrintRenderPayload {
    QByteArray bytes;
    QString contentType;

    bool operator==(const PrintRenderPayload&) const = default;
};

class PrintDocumentRenderer {
public:
    virtual ~PrintDocumentRenderer() = default;

    virtual bool canRenderType(const QString& documentType) const = 0;

    // Throws when the payload is unusable: a JSON decoder error for text that is no JSON, otherwise an
    // exception whose what() is the failure text to record ("print.invalid_payload: ...").
    virtual PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport transport) const = 0;
};

} // namespace venquil
