/*
 * Turns the JSON payload of an order ticket into the ESC/POS bytes that a 42-column thermal
 * printer prints. The payload is parsed and checked first, then its lines are merged into articles
 * with their children, and only then is the ticket written from top to bottom into one growing
 * buffer. Size, bold, inversion and alignment are printer state carried in that buffer, so a step
 * that switches a style on also has to switch it back before text that expects the normal style.
 * The lines are taken in the order of the payload; nothing here sorts them. The renderer class at
 * the end is a thin shell that passes a stored document's payload to this path.
 */
#include "core/use_cases/printing/order_ticket_renderer.h"

#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/printing/escpos_commands.h"
#include "core/printing/print_targets.h"
#include "core/printing/thermal_text.h"
#include "core/use_cases/printing/receipt_thermal_text_layout_helpers.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace venquil {

namespace {

using namespace escpos;

// Columns per line in normal and double-height print; text wrapping, rules and two-column lines
// count in these characters.
constexpr int kTicketWidth = 42;
// Half of the 42 columns, because a double-width character takes two of them.
constexpr int kLargeWidth = 21;
const QString& kRendererDefaultArticleStyle() {
    static const QString value = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
    return value;
}

// Appends value by value, so zero bytes survive: {29, 66, 0} gives three bytes, where a plain C
// string would end before the last one.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (const int value : values)
        out.append(static_cast<char>(value));
    return out;
}

// ESC @ resets the printer's modes. It is sent at both ends of a ticket, so neither inherits nor
// passes on a style.
const QByteArray& kInit() {
    static const QByteArray value = bytes({27, 64});
    return value;
}
// GS B switches white-on-black print; the last byte is 1 for on and 0 for off.
const QByteArray& kInvertOn() {
    static const QByteArray value = bytes({29, 66, 1});
    return value;
}
const QByteArray& kInvertOff() {
    static const QByteArray value = bytes({29, 66, 0});
    return value;
}
// GS ! sets both character dimensions at once: the high four bits widen, the low four bits
// heighten. So 16 is double width, 1 double height, 17 both and 0 normal, and each of these
// replaces the previous size instead of adding to it.
const QByteArray& kSizeNormal() {
    static const QByteArray value = bytes({29, 33, 0});
    return value;
}
const QByteArray& kSizeDoubleHeight() {
    static const QByteArray value = bytes({29, 33, 1});
    return value;
}
const QByteArray& kSizeDoubleWidth() {
    static const QByteArray value = bytes({29, 33, 16});
    return value;
}
const QByteArray& kSizeDouble() {
    static const QByteArray value = bytes({29, 33, 17});
    return value;
}

// The value as trimmed text; none when absent or blank.
std::optional<QString> str(const Json& object, const char* key) {
    const QString text = ReceiptTextHelpers::valueText(ReceiptTextHelpers::member(object, key)).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Accepts a number or numeric text and falls back to 0 for anything else, so a bad quantity does
// not stop the ticket. Text is read with a decimal point: "1.5" gives 1.5, while "1,5" gives 0.
double qtyNum(const Json* value) {
    if (!value)
        return 0.0;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value->get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(parsed) ? parsed : 0.0;
    }
    return 0.0;
}

// Fractions are cut towards zero, so 12.9 gives 12 and -12.9 gives -12. Unlike the quantity reader
// above, numeric text is refused here, which lets the caller fall back to another field.
std::optional<qint64> orderTicketRendererIntegerOf(const Json* value) {
    if (!value || !value->is_number())
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    const double number = value->get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    return static_cast<qint64>(std::trunc(number));
}

// Whole numbers without decimals, others in their shortest decimal form.
QString numberText(double quantity) {
    // The 1e15 bound keeps the cast within qint64 and within the range where a double still holds
    // whole numbers exactly. 2.0 prints as "2" and 2.5 as "2.5".
    if (std::isfinite(quantity) && quantity == std::trunc(quantity) && std::abs(quantity) < 1e15)
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'g', QLocale::FloatingPointShortest);
}

// Weights always show three decimals and a comma: 0.25 becomes "0,250 kg".
QString qtyLabel(double quantity, bool weight) {
    if (weight)
        return QString::number(quantity, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')) +
               QStringLiteral(" kg");
    return numberText(quantity);
}

// Text with a zone or UTC mark is converted to the local time of this machine; text without one is
// already read as local time and keeps its clock value.
std::optional<QDateTime> parseTime(const Json* value) {
    if (!value || !value->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time.toLocalTime();
}

// An empty result stands for a missing or unreadable time; the caller then leaves out that half of
// the line.
QString formatDateTime(const Json* value) {
    const auto time = parseTime(value);
    return time ? time->toString(QStringLiteral("HH:mm  dd/MM/yyyy")) : QString();
}

// Puts one text at the left edge and one at the right. When they don't fit, the right one wins and
// the left one is shortened.
QString twoCol(const QString& left, const QString& right, int width) {
    if (left.isEmpty())
        return right;
    if (right.isEmpty())
        return left;
    const int gap = width - static_cast<int>(left.size()) - static_cast<int>(right.size());
    if (gap > 0)
        return left + QString(gap, QLatin1Char(' ')) + right;
    // Reached when no space is left between the two, an exact fit included. With width 10, a left
    // text of 8 and a right text of 4, room is 6: five characters of the left, a space and the
    // right text fill the line.
    const int room = width - static_cast<int>(right.size());
    if (room >= 2)
        return left.left(room - 1) + QLatin1Char(' ') + right;
    return right.left(std::max(width, 0));
}

// Breaks at spaces and cuts only words that are longer than a whole line. "kaas broodje" at width
// 6 gives "kaas", "broodj" and "e". A text of nothing but spaces that is longer than the width
// gives an empty list, so a caller that needs a first piece must check for it.
QStringList wrap(const QString& text, int width) {
    // The width check also protects the cutting loop below: with width 0 the rest would never get
    // shorter.
    if (width < 1 || text.size() <= width)
        return {text};
    QStringList pieces;
    QString current;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        const QString joined = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (joined.size() <= width) {
            current = joined;
            continue;
        }
        if (!current.isEmpty())
            pieces << current;
        QString rest = word;
        while (rest.size() > width) {
            pieces << rest.left(width);
            rest = rest.mid(width);
        }
        // The tail of a cut word stays open, so the next word can still join it on the same line.
        current = rest;
    }
    if (!current.isEmpty())
        pieces << current;
    return pieces;
}

// One article as printed, possibly merged from several payload lines; quantity and cents are then
// sums.
struct TicketEntry {
    QString category;
    QString name;
    double quantity = 0.0;
    qint64 cents = 0;
    // Copies of the payload's child lines, because merging rewrites their quantities.
    std::vector<Json> children;
    // The signature of each child, in the order of children, as the first line had them.
    QStringList childSignatures;
    // Part of the merge key, so the same article with different remarks stays on separate entries.
    std::optional<QString> remark;
    bool weight = false;
};

// Identifies a child by type, name, reason and quantity, for example "modifier|Extra kaas||1".
// Seventeen digits are enough to tell any two different doubles apart.
QString orderTicketChildSignature(const Json& child) {
    using H = ReceiptTextHelpers;
    return H::valueText(H::member(child, "lineType")) + QLatin1Char('|') +
           H::valueText(H::member(child, "name")) + QLatin1Char('|') +
           H::valueText(H::member(child, "reasonText")) + QLatin1Char('|') +
           QString::number(qtyNum(H::member(child, "quantity")), 'g', 17);
}

// Merges equal top-level lines and keeps each entry at the place where its key first occurred.
// Children are gathered in a pass of their own, so they may stand before or after their parent in
// the payload. They reach the ticket only through that parent.
std::vector<TicketEntry> consolidate(const std::vector<Json>& lines) {
    QHash<QString, std::vector<Json>> childrenByParent;
    for (const Json& line : lines) {
        const Json* parent = ReceiptTextHelpers::member(line, "parentOrderLineId");
        if (parent && parent->is_string())
            childrenByParent[QString::fromStdString(parent->get<std::string>())].push_back(line);
    }
    std::vector<TicketEntry> entries;
    QHash<QString, std::size_t> entryByKey;
    for (const Json& line : lines) {
        // Only a string counts as a parent reference; a line with a null or absent one is an
        // article of its own.
        const Json* parent = ReceiptTextHelpers::member(line, "parentOrderLineId");
        if (parent && parent->is_string())
            continue;
        TicketEntry entry;
        entry.name = ReceiptTextHelpers::valueText(ReceiptTextHelpers::member(line, "name"));
        entry.category = str(line, "printCategoryName").value_or(QString());
        entry.remark = str(line, "reasonText");
        entry.quantity = qtyNum(ReceiptTextHelpers::member(line, "quantity"));
        // The gross total is preferred; the other total serves only when the gross one is absent
        // or not a number, and a gross total of 0 is kept.
        entry.cents =
            orderTicketRendererIntegerOf(ReceiptTextHelpers::member(line, "grossTotalCents"))
                .value_or(
                    orderTicketRendererIntegerOf(ReceiptTextHelpers::member(line, "totalCents")).value_or(0));
        const Json* isWeight = ReceiptTextHelpers::member(line, "isWeightLine");
        entry.weight = isWeight && isWeight->is_boolean() && isWeight->get<bool>();
        const QString id = ReceiptTextHelpers::valueText(ReceiptTextHelpers::member(line, "id"));
        entry.children = childrenByParent.value(id);

        for (const Json& child : entry.children)
            entry.childSignatures << orderTicketChildSignature(child);
        // Sorted in a copy, so two lines with the same children in a different order still get the
        // same key. The original list must keep its order, since it is read by the same index as
        // the children.
        QStringList signatures = entry.childSignatures;
        signatures.sort();
        const QChar unit(0x01);
        // The sign is part of the key, so returns are not netted against sales: 2 x Cola and -1 x
        // Cola stay two entries. The control characters keep neighbouring fields from running
        // together. The price is not in the key; differing amounts are simply added up.
        const QString key = (entry.quantity < 0 ? QStringLiteral("-") : QString()) + entry.category + unit +
                            entry.name + unit + entry.remark.value_or(QString()) + unit +
                            signatures.join(QChar(0x02));
        const auto found = entryByKey.constFind(key);
        if (found != entryByKey.constEnd()) {
            // The map holds positions rather than pointers, because growing the vector moves its
            // entries.
            TicketEntry& merged = entries[*found];
            merged.quantity += entry.quantity;
            merged.cents += entry.cents;
            // The merged article carries its child lines summed: equal keys mean children of equal
            // signatures, each paired with one child of the entry.
            std::vector<bool> paired(merged.children.size(), false);
            // Each child adds to one partner that is not yet taken, so two identical children
            // don't both land on the first. The comparison uses the stored signatures, not fresh
            // ones: after 1 + 1 the target's quantity is 2, yet a third line with quantity 1 must
            // still match it.
            for (std::size_t c = 0; c < entry.children.size(); ++c) {
                const QString& signature = entry.childSignatures.at(static_cast<qsizetype>(c));
                for (std::size_t m = 0; m < merged.children.size(); ++m) {
                    if (paired[m] || merged.childSignatures.at(static_cast<qsizetype>(m)) != signature)
                        continue;
                    paired[m] = true;
                    Json& target = merged.children[m];
                    target["quantity"] = qtyNum(ReceiptTextHelpers::member(target, "quantity")) +
                                         qtyNum(ReceiptTextHelpers::member(entry.children[c], "quantity"));
                    break;
                }
            }
            continue;
        }
        // Must come before the push, while the size still equals the index the new entry will get.
        entryByKey.insert(key, entries.size());
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Collects the ticket's bytes. Commands go in unchanged through raw, while printable text passes
// through the thermal text conversion.
class TicketWriter {
public:
    QByteArray out;

    void raw(const QByteArray& b) { out.append(b); }
    void text(const QString& t) { out.append(thermalTextBytes(t)); }
    void feed() { out.append('\n'); }
    void normalLine(const QString& t) {
        text(t);
        feed();
    }
    // Ends in normal size without bold, whatever was set before, so a caller with its own size has
    // to set it again afterwards. Inversion is left alone, which is what lets the inverted variant
    // wrap around this one.
    void bigLine(const QString& t) {
        raw(kSizeDouble());
        raw(kBoldOn());
        normalLine(t);
        raw(kBoldOff());
        raw(kSizeNormal());
    }
    // Expects normal size: in double width the 42 characters would need two lines.
    void rule(QChar c) { normalLine(QString(kTicketWidth, c)); }
    void invertedBigLine(const QString& t) {
        raw(kInvertOn());
        bigLine(t);
        raw(kInvertOff());
    }
};

// Writes the block that takes the place of the service mode and order number on online orders. Any
// kind other than "bezorgen" prints as pick-up. With a readable time the first line reads like "
// BEZORGEN 18:30 "; without one a separate line asks for the order as soon as possible.
void writeOnlineHeader(TicketWriter& w, const Json& online) {
    const bool bezorgen = ReceiptTextHelpers::valueText(ReceiptTextHelpers::member(online, "soort")) ==
                          QStringLiteral("bezorgen");
    const QString kind = bezorgen ? QStringLiteral("BEZORGEN") : QStringLiteral("AFHALEN");
    const auto time = parseTime(ReceiptTextHelpers::member(online, "tijd"));
    const QString timeText = time ? time->toString(QStringLiteral("HH:mm")) : QString();
    w.invertedBigLine(time ? QStringLiteral(" %1 %2 ").arg(kind, timeText)
                           : QStringLiteral(" %1 ").arg(kind));
    if (!time) {
        w.bigLine(QStringLiteral("ZO SNEL MOGELIJK"));
    } else {
        const Json* chosen = ReceiptTextHelpers::member(online, "gekozenTijd");
        // Only a true boolean marks the time as the customer's choice; otherwise the line under
        // the time says as soon as possible.
        const bool byCustomer = chosen && chosen->is_boolean() && chosen->get<bool>();
        w.normalLine(byCustomer ? QStringLiteral("Tijdstip gekozen door de klant")
                                : QStringLiteral("Zo snel mogelijk"));
    }
    if (const auto label = str(online, "label"))
        w.bigLine(QStringLiteral("BON ") + *label);
    // Only the height is doubled, so these lines still hold the full 42 characters and wrap at
    // that width.
    const auto emphasised = [&w](const QString& value) {
        w.raw(kSizeDoubleHeight());
        w.raw(kBoldOn());
        for (const QString& piece : wrap(value, kTicketWidth))
            w.normalLine(piece);
        w.raw(kBoldOff());
        w.raw(kSizeNormal());
    };
    for (const char* key : {"naam", "adres", "postcodePlaats"})
        if (const auto value = str(online, key))
            emphasised(*value);
    if (const auto phone = str(online, "telefoon"))
        emphasised(QStringLiteral("Tel. ") + *phone);
    if (const auto remark = str(online, "bezorgOpmerking"))
        for (const QString& piece : wrap(QStringLiteral("Bezorging: ") + *remark, kTicketWidth))
            w.normalLine(piece);
    w.rule(QLatin1Char('-'));
}

} // namespace

// Throws PrintStateError when the payload is not an object or has no lines array, before any
// output is built. An empty array is accepted and gives a ticket with a header and no articles.
QByteArray renderOrderTicket(const QString& payloadJson) {
    const Json payload = parsePeerJson(payloadJson);
    if (!payload.is_object())
        throw PrintStateError(
            QStringLiteral("print.invalid_payload: Order ticket payload must be an object."));
    const Json* linesValue = ReceiptTextHelpers::member(payload, "lines");
    if (!linesValue || !linesValue->is_array())
        throw PrintStateError(QStringLiteral("print.invalid_payload: Order ticket lines missing."));
    std::vector<Json> lineObjects;
    // Elements that are not objects are skipped, so the merging code can rely on having objects.
    for (const Json& line : *linesValue)
        if (line.is_object())
            lineObjects.push_back(line);

    const auto tableNumber = str(payload, "tableNumber");
    const auto orderNumber = str(payload, "orderNumber");
    const auto pagerNumber = str(payload, "pagerNumber");
    const auto operatorName = str(payload, "operatorDisplayName");
    const auto deviceLabel = str(payload, "deviceLabel");
    const auto serviceModeChosen = str(payload, "serviceModeChosen");
    const auto trigger = str(payload, "trigger");
    const QString articleStyle = str(payload, "articleStyle").value_or(kRendererDefaultArticleStyle());
    const QString highlightStyle = str(payload, "highlightStyle").value_or(QStringLiteral("geen"));
    std::optional<QString> saleRef = str(payload, "saleId");
    // Eight characters with "Ref: " take 13 columns, which fits beside the 17 columns of the date
    // and time.
    if (saleRef && saleRef->size() > 8)
        saleRef = saleRef->left(8);
    int topMargin = 0;
    // Clamped while still a double, so a huge number cannot overflow the int: 3.7 gives 3, -2
    // gives 0 and 50 gives 10.
    if (const Json* margin = ReceiptTextHelpers::member(payload, "topMarginLines");
        margin && margin->is_number())
        topMargin = static_cast<int>(std::clamp<double>(std::trunc(margin->get<double>()), 0.0, 10.0));
    const Json* showPricesValue = ReceiptTextHelpers::member(payload, "showPrices");
    const bool showPrices = showPricesValue && showPricesValue->is_boolean() && showPricesValue->get<bool>();
    // Both larger styles double the width, and an unknown style falls through to full double size
    // below, so everything except "normaal" counts in 21 columns.
    const bool large = articleStyle != QStringLiteral("normaal");
    const QByteArray articleSize = articleStyle == QStringLiteral("normaal")            ? kSizeNormal()
                                   : articleStyle == QStringLiteral("dubbel_breed_vet") ? kSizeDoubleWidth()
                                                                                        : kSizeDouble();
    // Both stay empty for "geen" and for unknown styles; writing them then adds nothing, so the
    // code below needs no check.
    QByteArray highlightOn;
    QByteArray highlightOff;
    if (highlightStyle == QStringLiteral("rood")) {
        highlightOn = bytes({27, 114, 1});
        highlightOff = bytes({27, 114, 0});
    } else if (highlightStyle == QStringLiteral("inverted")) {
        highlightOn = kInvertOn();
        highlightOff = kInvertOff();
    }
    const QString createdAt = formatDateTime(ReceiptTextHelpers::member(payload, "createdAt"));
    const std::vector<TicketEntry> entries = consolidate(lineObjects);
    const Json* onlineValue = ReceiptTextHelpers::member(payload, "online");
    const bool online = onlineValue && onlineValue->is_object();

    TicketWriter w;
    w.raw(kInit());
    for (int i = 0; i < topMargin; ++i)
        w.feed();
    w.raw(kAlignLeft());

    if (trigger == QStringLiteral("annulering"))
        w.invertedBigLine(QStringLiteral(" GEANNULEERD "));
    if (trigger == QStringLiteral("bijboeking"))
        w.bigLine(QStringLiteral("BIJBESTELD"));
    // Cancellation tickets carry negated quantities too, so they are excluded from the return
    // heading. The empty check is needed because all_of is true for an empty list. An absent
    // trigger counts as different from "annulering", so such a ticket can still be marked as a
    // return.
    if (trigger != QStringLiteral("annulering") && !entries.empty() &&
        std::all_of(entries.begin(), entries.end(), [](const TicketEntry& e) { return e.quantity < 0; }))
        w.invertedBigLine(QStringLiteral(" RETOUR "));

    if (online) {
        writeOnlineHeader(w, *onlineValue);
    } else if (serviceModeChosen) {
        // Stays empty for an unknown mode, and then neither the label nor its rule is printed.
        QString label;
        if (*serviceModeChosen == QStringLiteral("eat_in"))
            label = QStringLiteral("HIER ETEN");
        else if (*serviceModeChosen == QStringLiteral("take_away"))
            label = QStringLiteral("AFHALEN");
        else if (*serviceModeChosen == QStringLiteral("delivery"))
            label = QStringLiteral("BEZORGEN");
        // At a table, eating in goes without saying.
        if (!label.isEmpty() && !(label == QStringLiteral("HIER ETEN") && tableNumber)) {
            w.invertedBigLine(QLatin1Char(' ') + label + QLatin1Char(' '));
            w.rule(QLatin1Char('-'));
        }
    }
    if (tableNumber)
        w.bigLine(QStringLiteral("TAFEL: ") + *tableNumber);
    // An online order shows its own label in the header block instead.
    if (orderNumber && !online)
        w.bigLine(QStringLiteral("ORDER: ") + *orderNumber);
    if (pagerNumber)
        w.bigLine(QStringLiteral("PAGER: ") + *pagerNumber);
    if (operatorName || deviceLabel) {
        QStringList who;
        if (operatorName)
            who << *operatorName;
        if (deviceLabel)
            who << *deviceLabel;
        w.normalLine(QStringLiteral("Verkoper: ") + who.join(QStringLiteral(" | ")));
    }
    if (!createdAt.isEmpty() || saleRef)
        w.normalLine(
            twoCol(createdAt, saleRef ? QStringLiteral("Ref: ") + *saleRef : QString(), kTicketWidth));
    w.rule(QLatin1Char('='));

    const int width = large ? kLargeWidth : kTicketWidth;
    // Starts without a value, so the first entry always counts as a change. An entry without a
    // category prints no heading but is remembered as well, so the next category gets its heading
    // again.
    std::optional<QString> previousCategory;
    for (const TicketEntry& entry : entries) {
        if (!previousCategory || *previousCategory != entry.category) {
            if (!entry.category.isEmpty()) {
                w.raw(kAlignCentre());
                w.raw(kBoldOn());
                w.normalLine(entry.category.toUpper());
                w.raw(kBoldOff());
                w.raw(kAlignLeft());
            }
            previousCategory = entry.category;
        }
        w.raw(articleSize);
        w.raw(kBoldOn());
        const QString prefix = qtyLabel(entry.quantity, entry.weight) + QStringLiteral(" x ");
        const int prefixLength = static_cast<int>(prefix.size());
        // The name gets what the quantity leaves: at width 21, "2 x " leaves 17 columns and "0,250
        // kg x " leaves 10. The minimum of 6 keeps a very long quantity from pushing the wrap
        // width to zero or below.
        QStringList pieces = wrap(entry.name, std::max(6, width - prefixLength));
        // A long blank name wraps to nothing, while the code below takes the first piece.
        if (pieces.isEmpty())
            pieces << QString();
        std::optional<QString> price;
        // A zero amount prints no price, even when prices are on.
        if (showPrices && entry.cents != 0)
            price = ReceiptTextHelpers::formatCurrency(entry.cents);
        // The extra 1 reserves a space, so the two-column helper never has to shorten the name
        // here. At width 21, "2 x " with "Cola" and a six-character price needs 15 columns and
        // leaves a gap of 7.
        const bool priceFits = price && prefixLength + pieces.first().size() + 1 + price->size() <= width;
        w.normalLine(priceFits ? twoCol(prefix + pieces.first(), *price, width) : prefix + pieces.first());
        // Further pieces of the name are indented by the length of the quantity, so they line up
        // under the first piece.
        for (int i = 1; i < pieces.size(); ++i)
            w.normalLine(QString(prefixLength, QLatin1Char(' ')) + pieces[i]);
        // A price that did not fit beside the first piece follows the whole name on a line of its
        // own, against the right edge.
        if (price && !priceFits)
            w.normalLine(price->size() >= width ? *price : price->rightJustified(width));
        w.raw(kBoldOff());
        if (entry.remark) {
            w.raw(articleSize);
            w.raw(highlightOn);
            w.normalLine(QStringLiteral("  ** ") + *entry.remark + QStringLiteral(" **"));
            w.raw(highlightOff);
        }
        for (const Json& child : entry.children) {
            // Children print in double size whatever the article style is, so they stand out even
            // under a "normaal" article.
            w.raw(kSizeDouble());
            w.raw(highlightOn);
            const QString name = ReceiptTextHelpers::valueText(ReceiptTextHelpers::member(child, "name"));
            const QString reasonText =
                ReceiptTextHelpers::valueText(ReceiptTextHelpers::member(child, "reasonText")).trimmed();
            const QString reason = reasonText.isEmpty() ? QString() : QStringLiteral(" - ") + reasonText;
            // A modifier prints without a quantity, as in "  + Extra kaas"; other children show
            // their summed one, as in "  + 2 x Friet".
            if (ReceiptTextHelpers::valueText(ReceiptTextHelpers::member(child, "lineType")) ==
                QStringLiteral("modifier"))
                w.normalLine(QStringLiteral("  + ") + name + reason);
            else
                w.normalLine(QStringLiteral("  + ") +
                             numberText(qtyNum(ReceiptTextHelpers::member(child, "quantity"))) +
                             QStringLiteral(" x ") + name + reason);
            w.raw(highlightOff);
        }
        // The next category heading and the closing rule count on normal size.
        w.raw(kSizeNormal());
    }

    if (online) {
        if (const auto remark = str(*onlineValue, "opmerking")) {
            w.raw(kSizeNormal());
            w.rule(QLatin1Char('-'));
            w.raw(kBoldOn());
            w.normalLine(QStringLiteral("OPMERKING KLANT:"));
            // Double height replaces only the size; the bold set above stays on for the remark
            // until it is switched off below.
            w.raw(kSizeDoubleHeight());
            for (const QString& piece : wrap(*remark, kTicketWidth))
                w.normalLine(piece);
            w.raw(kSizeNormal());
            w.raw(kBoldOff());
        }
    }
    w.raw(kSizeNormal());
    w.rule(QLatin1Char('='));
    w.feed();
    // The reset precedes the cut, so the printer is back in its default modes before the next job
    // arrives.
    w.raw(kInit());
    w.raw(kFeedAndCut());
    return w.out;
}

bool OrderTicketEscPosRenderer::canRenderType(const QString& documentType) const {
    return documentType == QStringLiteral("order_ticket");
}

// The transport is ignored: the bytes are the same for each one. A PrintStateError from an
// unusable payload passes on to the caller.
PrintRenderPayload OrderTicketEscPosRenderer::render(const PrintDocumentEntry& document,
                                                     PrintTransport) const {
    return {renderOrderTicket(document.payloadJson), QString::fromLatin1(kEscPosContentType)};
}

} // namespace venquil
