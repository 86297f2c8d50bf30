/*
 * Turns the JSON payload of a sale document into the byte stream for an ESC/POS printer. The
 * layout functions first produce a list of elements, each a line of text or a one-character style
 * marker; the receipt renderer then replaces markers by printer commands and sends the rest as
 * text, with the logos and the reference trailer around it. The return receipt has its own layout
 * and takes its style from the line's position instead of from markers. A payload that is not an
 * object ends in an exception before any bytes are built.
 */
#include "core/use_cases/printing/receipt_renderers.h"

#include "core/json/peer_json.h"
#include "core/printing/escpos_commands.h"
#include "core/printing/escpos_raster.h"
#include "core/printing/thermal_text.h"
#include "core/use_cases/printing/receipt_thermal_text_layout.h"
#include "core/use_cases/printing/receipt_thermal_text_layout_helpers.h"
#include "core/use_cases/printing/retour_receipt_layout.h"

namespace venquil {

namespace {

using H = ReceiptTextHelpers;
using namespace escpos;

Json decodeObject(const QString& payloadJson, const char* notAnObjectMessage) {
    Json payload = parsePeerJsonOrThrow(payloadJson);
    if (!payload.is_object())
        throw ReceiptPayloadStateError(QString::fromUtf8(notAnObjectMessage));
    return payload;
}

// The ESC/POS commands of a style marker element; none for an element that is text.
std::optional<QByteArray> markerBytes(const QString& element) {
    // Markers are single characters. An empty element is therefore text and prints as a blank
    // line, and a one-character text that matches no marker falls through to the default case.
    if (element.size() != 1)
        return std::nullopt;
    switch (element.at(0).unicode()) {
    case kReceiptMarkerSmallOn:
        return kSmallFontOn();
    case kReceiptMarkerSmallOff:
        return kSmallFontOff();
    case kReceiptMarkerLargeOn:
        return kDoubleHeight() + kBoldOn();
    case kReceiptMarkerLargeOff:
        return kNormalSize() + kBoldOff();
    default:
        return std::nullopt;
    }
}

// A section without a usable path gives no raster, and render then leaves out that logo together
// with its alignment commands.
std::optional<QByteArray> logoRaster(const Json& payload, const char* section, int dots) {
    const std::optional<QString> path = ReceiptEscPosRenderer::logoPath(payload, section);
    if (!path)
        return std::nullopt;
    return buildEscPosRasterFromImageFile(*path, dots);
}

} // namespace

bool ReceiptEscPosRenderer::canRenderType(const QString& documentType) const {
    return documentType == QLatin1String("receipt") || documentType == QLatin1String("bill");
}

std::optional<QString> ReceiptEscPosRenderer::logoPath(const Json& payload, const char* section) {
    // Tolerates a missing section, a section that is no object and a blank path alike: each means
    // no logo. Trimming serves the test only.
    const Json* object = H::member(payload, section);
    if (object == nullptr || !object->is_object())
        return std::nullopt;
    const std::optional<QString> path = H::textMember(*object, "logoPath");
    if (!path || path->trimmed().isEmpty())
        return std::nullopt;
    return path;
}

int ReceiptEscPosRenderer::rasterWidthDots(const Json& payload) {
    const Json* format = H::member(payload, "format");
    const Json* width = format != nullptr ? H::member(*format, "paperWidthMm") : nullptr;
    // Examples: 58 gives 384; 80, 0, a missing width or the text "58" gives 512.
    if (width != nullptr && width->is_number_integer()) {
        const qint64 millimetres = H::asInt(width);
        if (millimetres >= 1 && millimetres <= 79)
            return 384;
    }
    return 512;
}

PrintRenderPayload ReceiptEscPosRenderer::render(const PrintDocumentEntry& document,
                                                 PrintTransport /*transport*/) const {
    const Json payload =
        decodeObject(document.payloadJson, "print.invalid_payload: Receipt payload must be an object.");
    const QStringList lines = buildReceiptThermalTextLines(payload);
    const int dots = rasterWidthDots(payload);
    const std::optional<QByteArray> headerRaster = logoRaster(payload, "header", dots);
    const std::optional<QByteArray> footerRaster = logoRaster(payload, "footer", dots);

    // Initialising comes first, so that styles left over from an earlier job do not carry into
    // this one.
    QByteArray bytes = kInitialise();
    // Centring applies to the image only. The layout centres text by wrapping it to the line
    // width, so alignment must be back at left before the first text line.
    if (headerRaster)
        bytes += kAlignCentre() + *headerRaster + kAlignLeft() + kLineFeed();
    for (const QString& element : lines) {
        if (const auto commands = markerBytes(element))
            bytes += *commands;
        else
            bytes += printerLine(element);
    }
    // Left alignment is restored here too, because the trailer lines follow.
    if (footerRaster)
        bytes += kLineFeed() + kAlignCentre() + *footerRaster + kAlignLeft();
    // The document's reference id serves as the fallback when the payload has no sale id. The
    // trailer stands below the footer logo, as the last text before the cut.
    const QStringList trailer = buildReceiptReferenceTrailerLines(payload, document.referenceId);
    if (!trailer.isEmpty()) {
        bytes += kLineFeed();
        for (const QString& line : trailer)
            bytes += printerLine(line);
    }
    bytes += kFeedAndCut();
    return {bytes, QString::fromLatin1(kEscPosContentType)};
}

bool RetourReceiptEscPosRenderer::canRenderType(const QString& documentType) const {
    return documentType == QLatin1String("retour_receipt");
}

PrintRenderPayload RetourReceiptEscPosRenderer::render(const PrintDocumentEntry& document,
                                                       PrintTransport /*transport*/) const {
    const Json payload =
        decodeObject(document.payloadJson, "print.invalid_payload: Retour-bon payload moet een object zijn.");
    const QStringList lines = buildRetourReceiptThermalTextLines(payload, document.referenceId);

    QByteArray bytes = kInitialise();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The first three elements are the large heading, so the return layout must keep its
        // heading at exactly three elements. Each line switches the size on and off itself, and a
        // shorter list is fine. Style markers are not translated in this loop.
        if (i < 3)
            bytes += kDoubleHeight() + printerLine(lines.at(i)) + kNormalSize();
        else
            bytes += printerLine(lines.at(i));
    }
    bytes += kLineFeed() + kFeedAndCut();
    return {bytes, QString::fromLatin1(kEscPosContentType)};
}

} // namespace venquil
