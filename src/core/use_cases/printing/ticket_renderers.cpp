/*
 * Renders two kinds of ticket, gift cards and order numbers, as ESC/POS bytes. Both renderers
 * decode the payload into a JSON object first and then append commands and text to one byte array
 * in print order, ending with a cut. Printer modes stay in force until they are switched off, so
 * each block undoes the size, weight and alignment it set before the next one starts. Gift card
 * values are checked strictly by type, and a wrong type throws before any bytes are built.
 */
#include "core/use_cases/printing/ticket_renderers.h"

#include "core/json/peer_json.h"
#include "core/printing/escpos_commands.h"
#include "core/printing/thermal_text.h"
#include "core/use_cases/printing/receipt_thermal_text_layout_helpers.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace venquil {

namespace {

using H = ReceiptTextHelpers;
using namespace escpos;

const QByteArray& kDoubleWidthAndHeight() {
    static const QByteArray value("\x1D\x21\x11", 3);
    return value;
}
// GS ! takes the width in the high four bits and the height in the low four, each as the factor
// minus one. So 0x77 means eight times in both directions, and 0x11 above means twice.
const QByteArray& kEightTimesSize() {
    static const QByteArray value("\x1D\x21\x77", 3);
    return value;
}
const QByteArray& kBarcodeTextBelow() {
    static const QByteArray value("\x1D\x48\x02", 3);
    return value;
}
const QByteArray& kBarcodeHeight80() {
    static const QByteArray value("\x1D\x68\x50", 3);
    return value;
}
const QByteArray& kBarcodeModuleWidth2() {
    static const QByteArray value("\x1D\x77\x02", 3);
    return value;
}
// The printer expects a length byte right after these three bytes and then exactly that many data
// bytes, so this command cannot be sent on its own.
const QByteArray& kCode128() {
    static const QByteArray value("\x1D\x6B\x49", 3);
    return value;
}

// GS k 73 carries its length in one byte.
constexpr qsizetype kMaxBarcodeBytes = 255;

// The CODE128 data of a gift-card code: the code-set selector "{B", then the code without its dashes, each
// "{" doubled (the printer reads a single "{" as the start of a function code). None when nothing is left
// of the code, when it holds a character that code set B cannot encode (outside printable ASCII), or when
// the data does not fit the length byte; the code is then printed as text only.
std::optional<QByteArray> giftCardCode128Data(const QString& code) {
    const QString compact = QString(code).remove(QLatin1Char('-'));
    if (compact.isEmpty())
        return std::nullopt;
    // The code "AB-1{" loses its dash and becomes "{BAB1{{", which is 7 bytes.
    QByteArray data("{B");
    for (const QChar c : compact) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7E)
            return std::nullopt;
        if (u == u'{')
            data += "{{";
        else
            data += static_cast<char>(u);
    }
    // The selector and the doubled braces count too: 253 plain characters make 255 bytes and still
    // fit, 254 do not.
    if (data.size() > kMaxBarcodeBytes)
        return std::nullopt;
    return data;
}

// The ticket name is used only in the error message; unreadable JSON already throws in the parser.
Json decodeTicketObject(const QString& payloadJson, const char* ticket) {
    Json payload = parsePeerJsonOrThrow(payloadJson);
    if (!payload.is_object())
        throw TicketPayloadTypeError(QStringLiteral("print.invalid_payload: ") + QString::fromLatin1(ticket) +
                                     QStringLiteral(" payload must be an object."));
    return payload;
}

// Never returns, so the callers can read the value after their type test without another branch.
[[noreturn]] void ticketRenderersWrongType(const char* key, const char* expected) {
    throw TicketPayloadTypeError(QStringLiteral("print.invalid_payload: Gift card key \"") +
                                 QString::fromLatin1(key) + QStringLiteral("\" must be ") +
                                 QString::fromLatin1(expected) + QStringLiteral("."));
}

// A text key; absent or null gives none, any other type fails.
std::optional<QString> ticketRenderersOptionalText(const Json& payload, const char* key) {
    const Json* value = H::member(payload, key);
    if (value == nullptr || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        ticketRenderersWrongType(key, "a text");
    return QString::fromStdString(value->get<std::string>());
}

// An integer key; absent or null gives none, any other type (a fraction included) fails.
std::optional<qint64> ticketRenderersOptionalInteger(const Json& payload, const char* key) {
    const Json* value = H::member(payload, key);
    if (value == nullptr || value->is_null())
        return std::nullopt;
    if (!value->is_number_integer())
        ticketRenderersWrongType(key, "an integer");
    return H::asInt(value);
}

} // namespace

GiftCardEscPosRenderer::GiftCardEscPosRenderer(QTimeZone zone) : _zone(std::move(zone)) {}

bool GiftCardEscPosRenderer::canRenderType(const QString& documentType) const {
    return documentType == QLatin1String("gift_card");
}

PrintRenderPayload GiftCardEscPosRenderer::render(const PrintDocumentEntry& document,
                                                  PrintTransport /*transport*/) const {
    const Json payload = decodeTicketObject(document.payloadJson, "Gift card");
    const QString code = ticketRenderersOptionalText(payload, "code").value_or(QString());
    const qint64 value = ticketRenderersOptionalInteger(payload, "initialValueCents").value_or(0);
    const QString shop = ticketRenderersOptionalText(payload, "shopName").value_or(QString());
    // The cap is applied before the number is narrowed to int for the dash line, so a very large
    // value in the payload cannot produce an endless rule.
    const qint64 charsPerLine = std::min<qint64>(
        ticketRenderersOptionalInteger(payload, "charsPerLine").value_or(42), kGiftCardMaxCharsPerLine);
    std::optional<QDateTime> expiry;
    if (const auto expiresAt = ticketRenderersOptionalText(payload, "expiresAt")) {
        const QDateTime parsed = QDateTime::fromString(expiresAt->trimmed(), Qt::ISODateWithMs);
        if (parsed.isValid())
            expiry = parsed;
    }
    const QByteArray dashLine = printerLine(H::fill(static_cast<int>(charsPerLine), QLatin1Char('-')));

    // Initialising comes first, so modes left over from an earlier print job do not affect this
    // ticket.
    QByteArray bytes = kInitialise() + kAlignCentre();
    if (!shop.isEmpty())
        bytes += printerLine(shop);
    bytes += kDoubleHeight() + kBoldOn() + printerLine(QStringLiteral("KADOBON")) + kNormalSize() +
             kBoldOff() + kAlignLeft();
    bytes += dashLine;
    bytes +=
        kAlignCentre() + kDoubleWidthAndHeight() + kBoldOn() + printerLine(code) + kNormalSize() + kBoldOff();

    // Without barcode data the whole block is skipped, height and width commands included, and the
    // code printed above is all the ticket shows.
    if (const std::optional<QByteArray> barcode = giftCardCode128Data(code)) {
        bytes += kBarcodeTextBelow() + kBarcodeHeight80() + kBarcodeModuleWidth2() + kCode128();
        // The length counts only the data that follows. It is at most 255, and going through
        // unsigned char keeps the bit pattern above 127: 200 is sent as 0xC8.
        bytes += static_cast<char>(static_cast<unsigned char>(barcode->size()));
        bytes += *barcode + kLineFeed();
    }
    bytes += kAlignLeft() + dashLine;
    bytes += printerLine(QStringLiteral("Waarde:     € ") + H::formatCurrency(value));
    // The moment is converted to the renderer's zone before the date is taken, which can change
    // the day: 22:30 UTC on 30 June prints as 01-07 in a zone at +02:00.
    if (expiry)
        bytes += printerLine(QStringLiteral("Geldig t/m: ") +
                             expiry->toTimeZone(_zone).toString(QStringLiteral("dd-MM-yyyy")));
    else
        bytes += printerLine(QStringLiteral("Geldigheid: onbeperkt"));
    bytes += dashLine;
    bytes += kAlignCentre() + printerLine(QStringLiteral("Bewaar dit ticket als bewijs"));
    bytes += kSmallFontOn() + printerLine(QStringLiteral("Inwisselbaar bij de kassa")) + kSmallFontOff();
    // The line feeds move the last printed line past the cutter before the paper is cut.
    bytes += QByteArray(4, '\x0A') + kCut();
    return {bytes, QString::fromLatin1(kEscPosTicketContentType)};
}

bool OrderNumberTicketEscPosRenderer::canRenderType(const QString& documentType) const {
    return documentType == QLatin1String("order_number_ticket");
}

PrintRenderPayload OrderNumberTicketEscPosRenderer::render(const PrintDocumentEntry& document,
                                                           PrintTransport /*transport*/) const {
    const Json payload = decodeTicketObject(document.payloadJson, "Order number ticket");
    // Takes the text form of the member instead of checking its type, unlike the gift card fields.
    const QString number = H::valueText(H::member(payload, "orderNumber"));

    QByteArray bytes = kInitialise() + kAlignCentre() + kBoldOn() +
                       printerLine(QStringLiteral("ORDERNUMMER")) + kBoldOff() + kLineFeed() +
                       kEightTimesSize() + kBoldOn();
    // Without a number the ticket is still printed and cut, with only its title on it.
    if (!number.isEmpty())
        bytes += printerLine(number);
    // Size and weight are reset outside the condition, because they were switched on whether or
    // not a number follows.
    bytes += kNormalSize() + kBoldOff() + kAlignLeft() + QByteArray(3, '\x0A') + kCut();
    return {bytes, QString::fromLatin1(kEscPosTicketContentType)};
}

} // namespace venquil
