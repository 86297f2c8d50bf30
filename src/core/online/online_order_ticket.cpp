/*
 * Turns an online order into its printed forms: a JSON header for the kitchen tickets, a JSON
 * payload for the counter ticket, and the ESC/POS bytes made from that payload. Payload building
 * and rendering meet only in the key names, and a key the renderer does not find takes its
 * default, so a rename must be made on both sides. The renderer reads and type-checks its keys
 * before it appends the first byte, so a bad payload gives an exception and not half a ticket.
 * Alignment, size and bold stay in force in the printer until changed, so the order in which bytes
 * are appended matters.
 */
#include "core/online/online_order_ticket.h"

#include "core/json/peer_json.h"
#include "core/online/online_booking_rules.h"
#include "core/printing/escpos_commands.h"
#include "core/printing/escpos_raster.h"
#include "core/printing/print_document_types.h"
#include "core/use_cases/printing/receipt_thermal_text_layout_helpers.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace venquil {

namespace online_order_ticket_detail {

// Separators of absurd widths would only waste paper and memory.
constexpr qint64 kMaxCharsPerLine = 255;
constexpr int kLogoMaxWidthDots = 512;

// ESC a 2. The alignment holds until the next ESC a, so the renderer has to go back to left before
// the body.
const QByteArray& kAlignRight() {
    static const QByteArray value("\x1B\x61\x02", 3);
    return value;
}
// GS ! with 0x11 doubles both width and height. A line then holds half as many characters: 20
// instead of 40.
const QByteArray& kDoubleWidthAndHeight() {
    static const QByteArray value("\x1D\x21\x11", 3);
    return value;
}

// Text of only spaces counts as absent, which lets onlineWerkbonKop leave the key out instead of
// writing an empty value.
std::optional<QString> trimmedText(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// "HH:mm" in local time of an ISO 8601 instant; none when it does not parse.
std::optional<QString> localClockTime(const QString& text) {
    // A text ending in "Z" or an offset is shifted to the zone of this machine: 16:30Z prints as
    // 18:30 at UTC+2. A text without either is already taken as local time.
    const QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toLocalTime().toString(QStringLiteral("HH:mm"));
}

// The replacement of a character outside printable ASCII; nullptr prints as "?".
const char* asciiReplacement(char32_t c) {
    switch (c) {
    case U'à':
    case U'á':
    case U'â':
    case U'ä':
    case U'ã':
    case U'å':
        return "a";
    case U'è':
    case U'é':
    case U'ê':
    case U'ë':
        return "e";
    case U'ì':
    case U'í':
    case U'î':
    case U'ï':
        return "i";
    case U'ò':
    case U'ó':
    case U'ô':
    case U'ö':
    case U'õ':
    case U'ø':
        return "o";
    case U'ù':
    case U'ú':
    case U'û':
    case U'ü':
        return "u";
    case U'ç':
        return "c";
    case U'ñ':
        return "n";
    case U'ý':
    case U'ÿ':
        return "y";
    case U'ß':
        return "ss";
    case U'æ':
        return "ae";
    case U'œ':
        return "oe";
    case U'À':
    case U'Á':
    case U'Â':
    case U'Ä':
    case U'Ã':
    case U'Å':
        return "A";
    case U'È':
    case U'É':
    case U'Ê':
    case U'Ë':
        return "E";
    case U'Ì':
    case U'Í':
    case U'Î':
    case U'Ï':
        return "I";
    case U'Ò':
    case U'Ó':
    case U'Ô':
    case U'Ö':
    case U'Õ':
    case U'Ø':
        return "O";
    case U'Ù':
    case U'Ú':
    case U'Û':
    case U'Ü':
        return "U";
    case U'Ç':
        return "C";
    case U'Ñ':
        return "N";
    case U'€':
        return "EUR";
    default:
        return nullptr;
    }
}

// Plain ASCII of a ticket text: printable ASCII and the line feed stay, the letters above lose their
// accents, the euro sign is spelled, anything else (a surrogate pair counting as one) becomes "?".
QByteArray bonAscii(const QString& text) {
    QByteArray bytes;
    // Only a first estimate: "€" takes three bytes and "ß" two, so the result can outgrow it.
    bytes.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar unit = text.at(i);
        char32_t c = unit.unicode();
        // Both halves of a pair are consumed here, so an emoji gives one "?" and not two. A half
        // without its partner goes on alone and gives a "?" of its own.
        if (unit.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, text.at(i + 1));
            ++i;
        }
        // Control characters other than the line feed, ESC and GS among them, fall through to "?",
        // so text from an order cannot start a printer command.
        if ((c >= 32 && c <= 126) || c == U'\n') {
            bytes.append(static_cast<char>(c));
            continue;
        }
        const char* replacement = asciiReplacement(c);
        bytes.append(replacement != nullptr ? replacement : "?");
    }
    return bytes;
}

// The closing line feed makes the printer print the line and leaves it at the start of the next
// one. A line feed inside the text is kept too and splits it over several printed lines.
QByteArray bonLine(const QString& text) {
    return bonAscii(text) + '\n';
}

// Cents as printed on the ticket: "-" for a negative amount, euros, ",", two digits.
QString bonAmount(qint64 cents) {
    return ReceiptTextHelpers::formatCurrency(cents);
}

// Label left, amount right on one line of `width` characters; a label that leaves no room is cut.
QByteArray amountLine(const QString& label, const QString& amount, bool boldRow, qint64 width) {
    // Both texts are converted before measuring, because "€" becomes three characters. After
    // conversion one byte is one printed column.
    QByteArray labelBytes = bonAscii(label);
    const QByteArray amountBytes = bonAscii(amount);
    // One column is kept for the space between label and amount. With width 40 and "12,50" the
    // room is 34: a label of 38 is cut to 34, and 34 + 1 + 5 fills the line exactly.
    const qint64 room = width - amountBytes.size() - 1;
    // When the amount leaves a room of 1 or less, the label stays whole and the line runs past the
    // width.
    if (room > 1 && room < labelBytes.size())
        labelBytes.truncate(room);
    // At least one space, so label and amount never touch, even on a line that is too long.
    const qint64 spaces = std::max<qint64>(1, width - labelBytes.size() - amountBytes.size());
    // Bold is set explicitly either way and switched off at the end, so a row does not depend on
    // the state before it.
    QByteArray bytes = boldRow ? escpos::kBoldOn() : escpos::kBoldOff();
    bytes += labelBytes + QByteArray(static_cast<qsizetype>(spaces), ' ') + amountBytes + '\n';
    bytes += escpos::kBoldOff();
    return bytes;
}

// Since this never returns, the readers below can use the value right after their type check. The
// message starts with the same "print.invalid_payload" code as the check on the payload itself.
[[noreturn]] void wrongType(const QString& key, const char* expected) {
    throw std::invalid_argument((QStringLiteral("print.invalid_payload: Online order ticket key \"") + key +
                                 QStringLiteral("\" must be ") + QString::fromLatin1(expected) +
                                 QStringLiteral("."))
                                    .toStdString());
}

// Null and absent are treated alike, so both lead to the default of the caller. The pointer refers
// into `object` and is valid only while that object lives unchanged.
const Json* presentMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// `key` is what is looked up, `shownKey` what the error names. They differ for members of a line,
// where "note" is reported as "lines[2].note".
std::optional<QString> textKey(const Json& object, const char* key, const QString& shownKey) {
    const Json* value = presentMember(object, key);
    if (value == nullptr)
        return std::nullopt;
    if (!value->is_string())
        wrongType(shownKey, "a text");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QString> textKey(const Json& object, const char* key) {
    return textKey(object, key, QString::fromLatin1(key));
}

// Strict: 0, 1 or the text "true" raise instead of being converted.
std::optional<bool> boolKey(const Json& object, const char* key) {
    const Json* value = presentMember(object, key);
    if (value == nullptr)
        return std::nullopt;
    if (!value->is_boolean())
        wrongType(QString::fromLatin1(key), "true or false");
    return value->get<bool>();
}

// A whole number (12.0 included); a fraction, text or a number beyond 64 bits fails.
std::optional<qint64> integerKey(const Json& object, const char* key, const QString& shownKey) {
    const Json* value = presentMember(object, key);
    if (value == nullptr)
        return std::nullopt;
    const auto number = peerJsonInt64(*value);
    if (!number)
        wrongType(shownKey, "an integer");
    return *number;
}

std::optional<qint64> integerKey(const Json& object, const char* key) {
    return integerKey(object, key, QString::fromLatin1(key));
}

// The text of one option element: a text as it is, null empty, anything else its JSON text.
QString optionText(const Json& option) {
    // An empty result still takes a place in the options of the line; the renderer drops it when
    // printing.
    if (option.is_null())
        return {};
    if (option.is_string())
        return QString::fromStdString(option.get<std::string>());
    return QString::fromStdString(option.dump());
}

// One order line as read from the payload. The quantity is held as finished text, since the
// payload may carry a fraction there, while the amount stays in cents until it is printed.
struct BonRegel {
    QString quantity;
    QString name;
    qint64 lineTotalCents = 0;
    QStringList options;
    QString note;
};

// `index` is the position in the payload's list and serves only to name the faulty element in an
// error.
BonRegel readLine(const Json& line, std::size_t index) {
    const QString prefix = QStringLiteral("lines[") + QString::number(index) + QStringLiteral("].");
    BonRegel regel;
    regel.name = textKey(line, "name", prefix + QStringLiteral("name")).value_or(QString());
    // Unlike the amounts, which must be whole, any JSON number is accepted here. Without a
    // quantity the line counts as 1.
    const Json* quantity = presentMember(line, "quantity");
    if (quantity != nullptr && !quantity->is_number())
        wrongType(prefix + QStringLiteral("quantity"), "a number");
    regel.quantity = quantity != nullptr ? ReceiptTextHelpers::formatReceiptQuantity(quantity, false)
                                         : QStringLiteral("1");
    regel.lineTotalCents =
        integerKey(line, "lineTotalCents", prefix + QStringLiteral("lineTotalCents")).value_or(0);
    // Options that are not a list are ignored, whereas a name, note or amount of the wrong type
    // raises.
    const auto options = line.find("options");
    if (options != line.end() && options->is_array()) {
        for (const Json& option : *options)
            regel.options.append(optionText(option));
    }
    regel.note = textKey(line, "note", prefix + QStringLiteral("note")).value_or(QString());
    return regel;
}

} // namespace online_order_ticket_detail

using namespace online_order_ticket_detail;

// What counts is whether a number is present, not its value: 0 gives "A0". Every fulfillment type
// other than "delivery", so "eat_in" as well as "pickup", takes the "A".
QString onlineBonLabel(const OnlineOrderSummary& summary) {
    if (!summary.seqNo)
        return QStringLiteral("#") + summary.publicCode;
    const bool delivery = summary.fulfillmentType == QLatin1String("delivery");
    return (delivery ? QStringLiteral("B") : QStringLiteral("A")) + QString::number(*summary.seqNo);
}

// "soort", "label" and "gekozenTijd" are always written. The other keys are left out when there is
// nothing to show, so a reader has to test for their presence.
Json onlineWerkbonKop(const OnlineOrderDetail& detail) {
    const OnlineOrderSummary& summary = detail.summary;
    const bool delivery = summary.fulfillmentType == QLatin1String("delivery");
    Json kop = Json::object();
    kop["soort"] = delivery ? "bezorgen" : "afhalen";
    kop["label"] = onlineBonLabel(summary);
    if (summary.promisedTime)
        kop["tijd"] = jsonUtcTime(*summary.promisedTime);
    kop["gekozenTijd"] = summary.requestedTimeMode == QLatin1String("scheduled");
    if (const auto naam = trimmedText(summary.customerName))
        kop["naam"] = *naam;
    // Address, phone and delivery note go along only for a delivery; a pickup order with a phone
    // number leaves it out. The customer note below applies to both kinds.
    if (delivery) {
        // A street line of only spaces counts as missing, and the joined address then takes its
        // place.
        auto adres = trimmedText(detail.deliveryStreetLine);
        if (!adres)
            adres = trimmedText(detail.deliveryAddress);
        if (adres)
            kop["adres"] = *adres;
        if (const auto plaats = trimmedText(detail.deliveryPostalLine))
            kop["postcodePlaats"] = *plaats;
        if (const auto telefoon = trimmedText(summary.customerPhone))
            kop["telefoon"] = *telefoon;
        if (const auto opmerking = trimmedText(detail.deliveryNote))
            kop["bezorgOpmerking"] = *opmerking;
    }
    if (const auto opmerking = trimmedText(detail.customerNote))
        kop["opmerking"] = *opmerking;
    return kop;
}

// A header that is null or no object, and a "tijd" that is no text, give none instead of an
// exception, because the type is checked before the value is fetched.
std::optional<QString> onlineKopTijd(const Json& header) {
    if (!header.is_object())
        return std::nullopt;
    const auto tijd = header.find("tijd");
    if (tijd == header.end() || !tijd->is_string())
        return std::nullopt;
    return localClockTime(QString::fromStdString(tijd->get<std::string>()));
}

// onlineKopKorteTekst is defined with the kitchen intake mapper (core/kitchen/intake), which
// shows the same line on the kitchen screen.

Json onlineBestelbonPayload(const OnlineOrderDetail& detail, const QString& shopName,
                            const std::optional<QString>& logoPath, const QString& targetId) {
    const OnlineOrderSummary& summary = detail.summary;
    Json payload = Json::object();
    payload["docKind"] = "counter";
    payload["showPrices"] = true;
    payload["shopName"] = shopName;
    // Optional values without content are written as null, which the renderer reads the same way
    // as a missing key.
    payload["logoPath"] = jsonOrNull(logoPath);
    payload["charsPerLine"] = 40;
    payload["publicCode"] = summary.publicCode;
    // The label is settled here, because the payload does not carry the sequence number and the
    // renderer could not derive it.
    payload["orderLabel"] = onlineBonLabel(summary);
    payload["fulfillmentType"] = summary.fulfillmentType;
    payload["promisedTime"] = jsonOrNull(summary.promisedTime);
    payload["customerName"] = summary.customerName;
    payload["customerPhone"] = jsonOrNull(summary.customerPhone);
    payload["deliveryAddress"] = jsonOrNull(detail.deliveryAddress);
    payload["paymentMode"] = summary.paymentMode;
    payload["paymentPaid"] = summary.isPaid();
    payload["customerNote"] = jsonOrNull(detail.customerNote);
    payload["subtotalCents"] = detail.subtotalCents;
    payload["discountCents"] = detail.discountCents;
    payload["deliveryFeeCents"] = detail.deliveryFeeCents;
    payload["tipCents"] = detail.tipCents;
    // Taken from the order as it stands. Neither this function nor the renderer adds up the parts
    // to check it.
    payload["totalCents"] = summary.totalCents;
    Json lines = Json::array();
    for (const OnlineOrderLine& line : detail.lines) {
        // A line that can be split prints its base name with the options on rows below. Otherwise
        // the full name is used, which already includes the options, and "options" is left out so
        // they do not appear twice.
        const auto splitsing = splitsOnlineRegel(line);
        Json entry = Json::object();
        entry["name"] = splitsing ? splitsing->basisNaam : line.name;
        entry["quantity"] = line.quantity;
        entry["unitPriceCents"] = line.unitPriceCents;
        entry["lineTotalCents"] = line.lineTotalCents;
        entry["note"] = jsonOrNull(line.note);
        if (splitsing) {
            Json options = Json::array();
            // Only the names of the options are passed on; their prices are already part of the
            // line total.
            for (const OnlineOrderLineOption& option : splitsing->opties)
                options.push_back(option.name);
            entry["options"] = std::move(options);
        }
        lines.push_back(std::move(entry));
    }
    payload["lines"] = std::move(lines);
    payload["targetId"] = targetId;
    return payload;
}

QByteArray renderOnlineBestelbon(const Json& payload) {
    using namespace escpos;
    if (!payload.is_object())
        throw std::invalid_argument("print.invalid_payload: Online order ticket payload must be an object.");

    const QString docKind = textKey(payload, "docKind").value_or(QStringLiteral("counter"));
    // An explicit "showPrices" wins. Without it only the "counter" kind shows prices, and a
    // payload without "docKind" counts as "counter".
    const bool showPrices = boolKey(payload, "showPrices").value_or(docKind == QLatin1String("counter"));
    const QString shopName = textKey(payload, "shopName").value_or(QString());
    const QString logoPath = textKey(payload, "logoPath").value_or(QString()).trimmed();
    // The clamp comes before the separator is allocated: 300 becomes 255 and -5 becomes 0. At
    // width 0 the separator is a bare line feed.
    const qint64 width =
        std::clamp<qint64>(integerKey(payload, "charsPerLine").value_or(40), 0, kMaxCharsPerLine);
    const auto publicCode = textKey(payload, "publicCode");
    QString label;
    // A present "orderLabel" wins even when it is empty, and then no label is printed. The public
    // code is used only when the key is absent or null.
    if (const auto orderLabel = textKey(payload, "orderLabel"))
        label = *orderLabel;
    else if (publicCode && !publicCode->isEmpty())
        label = QStringLiteral("#") + *publicCode;
    // A missing type compares unequal to "delivery", so such a ticket is printed as a pickup.
    const bool delivery = textKey(payload, "fulfillmentType") == QStringLiteral("delivery");
    const auto promisedTime = textKey(payload, "promisedTime");
    const QString customerName = textKey(payload, "customerName").value_or(QString());
    const QString customerPhone = textKey(payload, "customerPhone").value_or(QString());
    const QString deliveryAddress = textKey(payload, "deliveryAddress").value_or(QString());
    const QString paymentMode = textKey(payload, "paymentMode").value_or(QString());
    const bool paymentPaid = boolKey(payload, "paymentPaid").value_or(false);
    const QString customerNote = textKey(payload, "customerNote").value_or(QString()).trimmed();
    const qint64 subtotal = integerKey(payload, "subtotalCents").value_or(0);
    const qint64 discount = integerKey(payload, "discountCents").value_or(0);
    const qint64 deliveryFee = integerKey(payload, "deliveryFeeCents").value_or(0);
    const qint64 tip = integerKey(payload, "tipCents").value_or(0);
    const qint64 total = integerKey(payload, "totalCents").value_or(0);
    std::vector<BonRegel> regels;
    if (const Json* lines = presentMember(payload, "lines")) {
        if (!lines->is_array())
            wrongType(QStringLiteral("lines"), "a list");
        for (std::size_t i = 0; i < lines->size(); ++i) {
            // Elements that are not objects are skipped but still counted, so an error names the
            // position in the payload and not the position on the ticket.
            if ((*lines)[i].is_object())
                regels.push_back(readLine((*lines)[i], i));
        }
    }

    const QByteArray separator = QByteArray(static_cast<qsizetype>(width), '-') + '\n';
    QByteArray bytes = kInitialise();
    if (!logoPath.isEmpty()) {
        // When no raster can be made of the logo, the ticket is printed without it.
        if (const auto raster = buildEscPosRasterFromImageFile(logoPath, kLogoMaxWidthDots))
            bytes += kAlignCentre() + *raster + kAlignLeft() + kLineFeed();
    }
    bytes += kAlignCentre();
    if (!shopName.isEmpty())
        bytes += bonLine(shopName);
    bytes += kDoubleWidthAndHeight() + kBoldOn();
    bytes += bonLine(delivery ? QStringLiteral("BEZORGEN") : QStringLiteral("AFHALEN"));
    // The label inherits the double size and bold of the line above. ESC a works only at the start
    // of a line, which holds here because bonLine has just ended one.
    if (!label.isEmpty())
        bytes += kAlignRight() + bonLine(label);
    bytes += kNormalSize() + kBoldOff();
    // A promised time that is text but does not parse is no error; the ticket just lacks this
    // line.
    if (const auto klaarOm = promisedTime ? localClockTime(*promisedTime) : std::nullopt) {
        bytes += kAlignCentre() + kDoubleHeight();
        bytes += bonLine((delivery ? QStringLiteral("Bezorgen") : QStringLiteral("Klaar")) +
                         QStringLiteral(" om ") + *klaarOm);
        bytes += kNormalSize();
    }
    // Depending on the branches above, the alignment is now centre or right, so it is set back to
    // left in every case.
    bytes += kAlignLeft() + separator;

    bytes += kBoldOn() + bonLine(customerName) + kBoldOff();
    if (!customerPhone.isEmpty())
        bytes += bonLine(QStringLiteral("Tel: ") + customerPhone);
    // The address was joined with ", ", so splitting on it gives the street and the postal part an
    // indented row each.
    if (delivery && !deliveryAddress.isEmpty()) {
        bytes += bonLine(QStringLiteral("Bezorgadres:")) + kBoldOn();
        for (const QString& part : deliveryAddress.split(QStringLiteral(", ")))
            bytes += bonLine(QStringLiteral("  ") + part);
        bytes += kBoldOff();
    }
    QString betaling = QStringLiteral("BETAALD (online)");
    // Paid wins over the payment mode. An unpaid delivery says "bij bezorging" whatever its mode,
    // and an unpaid pickup says "bij afhalen" unless the mode is "pay_on_delivery".
    if (!paymentPaid) {
        const bool bijBezorging = paymentMode == QLatin1String("pay_on_delivery") || delivery;
        betaling = QStringLiteral("NOG TE BETALEN (") +
                   (bijBezorging ? QStringLiteral("bij bezorging") : QStringLiteral("bij afhalen")) +
                   QStringLiteral(")");
    }
    bytes += kBoldOn() + bonLine(betaling) + kBoldOff();
    bytes += separator;

    for (const BonRegel& regel : regels) {
        const QString text = regel.quantity + QStringLiteral(" x ") + regel.name;
        // With prices a long name is cut to keep the amount on the same row. Without prices the
        // name is printed whole and in bold.
        if (showPrices)
            bytes += amountLine(text, bonAmount(regel.lineTotalCents), false, width);
        else
            bytes += kBoldOn() + bonLine(text) + kBoldOff();
        for (const QString& option : regel.options) {
            const QString trimmed = option.trimmed();
            if (!trimmed.isEmpty())
                bytes += bonLine(QStringLiteral("   + ") + trimmed);
        }
        const QString note = regel.note.trimmed();
        if (!note.isEmpty())
            bytes += bonLine(QStringLiteral("   > ") + note);
    }

    if (showPrices) {
        bytes += separator;
        bytes += amountLine(QStringLiteral("Subtotaal"), bonAmount(subtotal), false, width);
        // The minus sign is added here, so the discount is expected as a positive amount: 250
        // prints "- 2,50". Discount, delivery fee and tip get a row only when not zero, while
        // subtotal and total are always printed.
        if (discount != 0)
            bytes += amountLine(QStringLiteral("Korting"), QStringLiteral("- ") + bonAmount(discount), false,
                                width);
        if (deliveryFee != 0)
            bytes += amountLine(QStringLiteral("Bezorgkosten"), bonAmount(deliveryFee), false, width);
        if (tip != 0)
            bytes += amountLine(QStringLiteral("Fooi"), bonAmount(tip), false, width);
        // Double height leaves the character width as it is, so the row can still be laid out on
        // the full `width`. Double width would need half of it.
        bytes += kDoubleHeight() + amountLine(QStringLiteral("TOTAAL"), bonAmount(total), true, width) +
                 kNormalSize();
    }

    if (!customerNote.isEmpty()) {
        bytes += separator + bonLine(QStringLiteral("Opmerking:"));
        bytes += kBoldOn() + bonLine(customerNote) + kBoldOff();
    }
    // The extra line feeds move the last text past the cutter, which sits beyond the print head.
    bytes += QByteArray(4, '\n') + kFeedAndCut();
    return bytes;
}

bool OnlineOrderBonEscPosRenderer::canRenderType(const QString& documentType) const {
    return documentType == PrintDocumentTypes::onlineOrderTicket();
}

// The transport plays no part: the same bytes go out over each of them. Exceptions from parsing or
// from a wrong key type pass through to the caller.
PrintRenderPayload OnlineOrderBonEscPosRenderer::render(const PrintDocumentEntry& document,
                                                        PrintTransport /*transport*/) const {
    const Json payload = parsePeerJsonOrThrow(document.payloadJson);
    return {renderOnlineBestelbon(payload), QString::fromLatin1(kEscPosContentType)};
}

} // namespace venquil
