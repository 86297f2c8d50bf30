#pragma once

// Prints an X, Z or location report on a thermal printer: the report's plain text line by line, emphasised
// title lines centred in double size and bold, the header and footer logos as raster images, then a cut.
// Code page 858 (ESC t 19) everywhere except the built-in printer of a handheld, which gets plain ASCII.

#include "core/printing/print_document_renderer.h"

#include <QByteArray>
#include <QString>

namespace venquil {

// Code page 858 by code point: one byte each. A character outside the code page takes its one-character
// plain form (typographic quotes and dashes) or becomes "?".
QByteArray encodeCp858(const QString& text);
// The Unicode code point of a code page 858 byte from 0x80 to 0xFF.
char32_t cp858CodePoint(unsigned char byte);

class ThermalReportEscPosRenderer final : public PrintDocumentRenderer {
public:
    bool canRenderType(const QString& documentType) const override;
    PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport transport) const override;

    // 384 dots for paper narrower than 80 mm, else 512.
    static int _rasterWidthDots(const QString& payloadJson);
};

} // namespace venquil
