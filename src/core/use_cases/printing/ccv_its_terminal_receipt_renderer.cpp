/*
 * Takes the "lines" list out of the stored payload and wraps it in printer control codes. The byte
 * building is static and needs no document, so it also works on lines that come from elsewhere.
 */
#include "core/use_cases/printing/ccv_its_terminal_receipt_renderer.h"

#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/printing/print_document_types.h"

namespace venquil {

bool CcvItsTerminalReceiptRenderer::canRenderType(const QString& documentType) const {
    return documentType == PrintDocumentTypes::ccvItsTerminalReceipt();
}

PrintRenderPayload CcvItsTerminalReceiptRenderer::render(const PrintDocumentEntry& document,
                                                         PrintTransport) const {
    const Json payload = parsePeerJsonOrThrow(document.payloadJson);
    QStringList lines;
    if (payload.is_object()) {
        const auto found = payload.find("lines");
        if (found != payload.end() && found->is_array()) {
            for (const Json& element : *found)
                lines << (element.is_string() ? element.get<QString>() : jsonText(element));
        }
    }
    return {buildEscPosBytes(lines), QString::fromLatin1(kEscPosContentType)};
}

// An empty list still yields a ticket of 11 bytes: reset, alignment, feeds and cut. A line "OK"
// adds 3 more, its line feed included.
QByteArray CcvItsTerminalReceiptRenderer::buildEscPosBytes(const QStringList& lines) {
    QByteArray bytes;
    bytes.append("\x1b\x40", 2);     // initialise
    // The explicit length is needed because the command ends in a zero byte, where a plain C
    // string would stop.
    bytes.append("\x1b\x61\x00", 3); // left alignment
    for (const QString& line : lines) {
        bytes.append(line.toUtf8());
        bytes.append('\n');
    }
    // Moves the last text line past the cutter before the cut.
    bytes.append("\n\n\n", 3);
    bytes.append("\x1d\x56\x01", 3); // partial cut
    return bytes;
}

} // namespace venquil
