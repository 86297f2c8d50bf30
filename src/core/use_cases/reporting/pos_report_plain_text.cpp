/*
 * Turns a report payload into receipt text by walking its keys in a fixed order and pushing lines
 * onto one list, which is joined at the end. Small readers fetch values as pointers that may be
 * null, formatters turn those into text, and the line helpers fit them to the width read from the
 * payload. Nothing is stored between calls and nothing is recalculated: totals are printed as the
 * payload gives them. Dates and times go through the local time zone, so the same payload can read
 * differently on a machine set to another zone.
 */
#include "core/use_cases/reporting/pos_report_plain_text.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace venquil {

namespace pos_report_plain_text_detail {

using P = PosReportPlainTextBuilder;

// Returns a pointer into the payload, valid only while that payload lives unchanged. Null goes in
// and comes out without harm, so lookups can be nested: with no "format" object, the inner call
// gives null and so does the outer one. A key that is present with a JSON null gives a non-null
// pointer, so callers still have to check the type.
const Json* keyOf(const Json* object, const char* key) {
    if (!object || !object->is_object())
        return nullptr;
    const auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

// Whole numbers only: 1500 passes, while 1500.0 and "1500" do not. Callers rely on it before
// reading a qint64, and a null pointer simply gives false.
bool isInt(const Json* value) {
    return value && (value->is_number_integer() || value->is_number_unsigned());
}

bool isText(const Json* value) {
    return value && value->is_string();
}

// The `missing` text is used only when the key is absent. A JSON null prints as the word "null",
// and numbers, booleans, arrays and objects print as their JSON text, so 12 becomes "12".
QString textForm(const Json* value, const QString& missing = QString()) {
    if (!value)
        return missing;
    if (value->is_string())
        return value->get<QString>();
    if (value->is_null())
        return QStringLiteral("null");
    return QString::fromStdString(value->dump());
}

// Widths are often the result of a subtraction, so zero and negative counts are accepted here and
// give an empty string.
QString blanks(qsizetype n) {
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}

// Left text, right text ending at column `width`, at least one blank between.
QString leftRight(const QString& left, const QString& right, int width) {
    // With width 40, "BTW" (3) and "€ 21,00" (7) get 30 blanks between them. When both texts
    // together fill the width or more, the minimum of one blank wins and the line runs past the
    // width; neither text is cut.
    return left + blanks(std::max<qsizetype>(1, width - left.size() - right.size())) + right;
}

QString labelAmount(const QString& label, const Json* amount, int width) {
    return P::_labelValue(label, P::_money(amount), width);
}

// An amount that is no integer counts as 0 where a section must show a figure.
QString labelAmountOrZero(const QString& label, const Json* amount, int width) {
    // The local zero may be passed by address because labelAmount formats it before returning.
    // Here a fractional amount also becomes 0, whereas _money on its own would cut off the
    // fraction and print it.
    const Json zero = 0;
    return labelAmount(label, isInt(amount) ? amount : &zero, width);
}

// Strict on purpose of type: a 1 or the text "true" counts as false, just like a missing key.
bool isTrue(const Json* value) {
    return value && value->is_boolean() && value->get<bool>();
}

// The word "Kassa" stands in only for an absent label; an empty one stays empty.
QString labelOf(const Json& item) {
    const Json* label = keyOf(&item, "label");
    if (!label)
        return QStringLiteral("Kassa");
    return textForm(label);
}

// The first `limit` article rows (maps; other elements are skipped) of `list` by the amount the report shows
// of them, "inclCents", largest first; rows of equal amount keep their order.
std::vector<const Json*> articlesByInclusiveAmount(const Json& list, std::size_t limit) {
    // The rows are pointers into `list`, so nothing is copied and the payload order is untouched,
    // but `list` must outlive the result.
    std::vector<const Json*> rows;
    for (const Json& item : list)
        if (item.is_object())
            rows.push_back(&item);
    // A row without a whole "inclCents" sorts as 0, so it lands below the positive amounts and
    // above the negative ones. Its line later prints "-" if the key is absent.
    const auto amount = [](const Json* row) {
        const Json* value = keyOf(row, "inclCents");
        return isInt(value) ? value->get<qint64>() : 0;
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const Json* a, const Json* b) { return amount(a) > amount(b); });
    // Cutting has to come after sorting, otherwise the first rows of the payload would be kept
    // instead of the largest ones.
    if (rows.size() > limit)
        rows.resize(limit);
    return rows;
}

} // namespace pos_report_plain_text_detail

using namespace pos_report_plain_text_detail;

// A single control character, U+0001, which does not occur in ordinary titles. The static string
// is built on first use and lives on, so the returned reference stays valid.
const QString& PosReportPlainTextBuilder::emphasisMarker() {
    static const QString marker = QString(QChar(0x0001));
    return marker;
}

int PosReportPlainTextBuilder::_charsPerLine(const Json& payload) {
    const Json* value = keyOf(keyOf(&payload, "format"), "charsPerLine");
    if (isInt(value)) {
        // The range is checked on the 64-bit value before it is narrowed to int. Both 17 and 63
        // are accepted; 16, 64, 42.0 or a missing key all lead to 40.
        const qint64 n = value->get<qint64>();
        if (n >= 17 && n <= 63)
            return static_cast<int>(n);
    }
    return 40;
}

// The sign is set apart first because -5 / 100 is 0 and would lose it: -5 becomes "-0,05". The
// remainder is padded to two digits, so -1205 gives 12 and 05, printed as "-12,05".
QString PosReportPlainTextBuilder::_centsToComma(qint64 cents) {
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) +
           QLatin1Char(',') + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// A dash means that there is no usable amount, which keeps it distinct from a real "€ 0,00".
QString PosReportPlainTextBuilder::_money(const Json* value) {
    if (isInt(value))
        return QStringLiteral("€ ") + _centsToComma(value->get<qint64>());
    // Fractions of a cent are dropped toward zero, not rounded: 1999.9 prints as "€ 19,99". The
    // finite check comes first because converting NaN or infinity to an integer is undefined.
    if (value && value->is_number_float() && std::isfinite(value->get<double>()))
        return QStringLiteral("€ ") + _centsToComma(static_cast<qint64>(std::trunc(value->get<double>())));
    return QStringLiteral("-");
}

QString PosReportPlainTextBuilder::_labelValue(const QString& label, const QString& value, int width) {
    return leftRight(label, value, width);
}

// Gives exactly `n` characters: short text is filled up on the right and long text loses its end,
// so the columns after it keep their place.
QString PosReportPlainTextBuilder::_padRight(const QString& text, int n) {
    return text.size() >= n ? text.left(n) : text + blanks(n - text.size());
}

QString PosReportPlainTextBuilder::_padLeft(const QString& text, int n) {
    return text.size() >= n ? text.left(n) : blanks(n - text.size()) + text;
}

QString PosReportPlainTextBuilder::_formatQty(const Json* quantity, bool isWeightBased) {
    if (isWeightBased) {
        double value = 0;
        // A weight may come as a number or as text with a decimal point, such as "0.5", which
        // gives "0,500 kg". Missing or unreadable input stays 0.
        if (quantity && quantity->is_number())
            value = quantity->get<double>();
        else if (isText(quantity)) {
            bool ok = false;
            value = quantity->get<QString>().trimmed().toDouble(&ok);
            if (!ok)
                value = 0;
        }
        if (!std::isfinite(value))
            value = 0;
        return QString::number(value, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')) +
               QStringLiteral(" kg");
    }
    if (!quantity)
        return QStringLiteral("0");
    if (isInt(quantity))
        return QString::number(quantity->get<qint64>());
    if (quantity->is_number_float()) {
        const double value = quantity->get<double>();
        if (!std::isfinite(value))
            return QStringLiteral("0");
        // A count that is whole apart from floating-point noise prints without decimals: 2.0 gives
        // "2", and 2.9999999999 is within the tolerance of 3 and gives "3". A value such as 2.5 is
        // left to the shortest exact notation below.
        if (std::abs(value - std::round(value)) < 1e-9)
            return QString::number(static_cast<qint64>(std::round(value)));
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    }
    // Text quantities are passed on as they are; they are not parsed as numbers on this path.
    return textForm(quantity);
}

QString PosReportPlainTextBuilder::_nameQtyAmount(const QString& name, const Json* quantity,
                                                  const Json* amount, int width, bool isWeightBased) {
    // Three columns that add up to `width`: at 40 the name gets 40 - 5 - 11 = 24, or 20 for a
    // weight. The wider column holds "1,250 kg" (8) with a blank before it.
    const int qtyColumn = isWeightBased ? 9 : 5;
    const int nameColumn = width - qtyColumn - 11;
    const QString trimmed = name.trimmed();
    // Very narrow paper leaves no room for three columns. At width 17 the name would get 17 - 5 -
    // 11 = 1, so the quantity is dropped and only name and amount are printed.
    if (nameColumn < 2)
        return _labelValue(trimmed, _money(amount), width);
    return _padRight(trimmed, nameColumn) + _padLeft(_formatQty(quantity, isWeightBased), qtyColumn) +
           _padLeft(_money(amount), 11);
}

// Text of only blanks counts as no name, and so does a value that is not text; the caller's
// fallback is then printed.
QString PosReportPlainTextBuilder::_nameOr(const Json* value, const QString& fallback) {
    if (isText(value)) {
        const QString trimmed = value->get<QString>().trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return fallback;
}

// Falls back in steps so that the line still shows something: a dash for absent, null or empty,
// the raw form for a value that is not text, and the original text when it is no ISO date.
QString PosReportPlainTextBuilder::_dateTime(const Json* value) {
    if (!value || value->is_null())
        return QStringLiteral("-");
    if (!value->is_string())
        return textForm(value);
    const QString text = value->get<QString>();
    if (text.isEmpty())
        return QStringLiteral("-");
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return text;
    // The conversion can move the date as well as the hour: 22:30 UTC in a zone two hours ahead
    // prints as 00:30 on the next day.
    const QDateTime local = parsed.toLocalTime();
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(local.date().day(), 2, 10, QLatin1Char('0'))
        .arg(local.date().month(), 2, 10, QLatin1Char('0'))
        .arg(local.date().year())
        .arg(local.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}

// Splitting on whitespace also folds line breaks and repeated blanks into one. Blank text gives an
// empty list, so a caller that adds the result adds no line at all.
QStringList PosReportPlainTextBuilder::_wrap(const QString& text, int width) {
    QStringList lines;
    QString current;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (current.isEmpty()) {
            // A word longer than `width` is not broken up; it ends up alone on a line that is too
            // long. The other branch counts the joining blank: at width 10, "Totaal" + "van" is 6
            // + 1 + 3 = 10 and still fits.
            current = word;
        } else if (current.size() + 1 + word.size() <= width) {
            current += QLatin1Char(' ') + word;
        } else {
            lines.push_back(current);
            current = word;
        }
    }
    if (!current.isEmpty())
        lines.push_back(current);
    return lines;
}

QStringList PosReportPlainTextBuilder::_wrapCenter(const QString& text, int width) {
    QStringList lines;
    // Only leading blanks are added: a line of 11 at width 40 gets 29 / 2 = 14 of them, and the
    // odd one is left over on the right.
    for (const QString& line : _wrap(text, width))
        lines.push_back(line.size() < width ? blanks((width - line.size()) / 2) + line : line);
    return lines;
}

// Elements that are not text or are blank are skipped, and a value that is no array gives no
// lines. Each remaining element is wrapped on its own, so one brand line never flows into the
// next.
QStringList PosReportPlainTextBuilder::_centeredBrandLines(const Json* lines, int width) {
    QStringList result;
    if (!lines || !lines->is_array())
        return result;
    for (const Json& line : *lines) {
        if (!line.is_string())
            continue;
        const QString trimmed = line.get<QString>().trimmed();
        if (!trimmed.isEmpty())
            result += _wrapCenter(trimmed, width);
    }
    return result;
}

// Sections with a fixed heading, such as tax, payment methods and tips, appear even when the
// payload has nothing for them. Optional sections test their data before calling `sep`, so that no
// separator is left without a heading.
QString PosReportPlainTextBuilder::build(const QString& footer, const Json& payload, const QString& reportId,
                                         const QString& title, bool emphasizeTitle,
                                         const std::optional<QString>& payloadHash) {
    const int w = _charsPerLine(payload);
    const Json* root = &payload;
    QStringList out;
    auto sep = [&] { out.push_back(QStringLiteral("---")); };
    auto key = [&](const char* name) { return keyOf(root, name); };

    if (const Json* header = key("header"); header && header->is_object())
        out += _centeredBrandLines(keyOf(header, "brandLines"), w);
    // An emphasised title stays one line without centring blanks, because the marker is recognised
    // only at the start of a line.
    if (emphasizeTitle)
        out.push_back(emphasisMarker() + title.trimmed());
    else
        out += _wrapCenter(title, w);
    sep();
    out.push_back(QStringLiteral("Periode:"));
    QString period = QStringLiteral(" ") + _dateTime(key("periodStart")) + QStringLiteral(" t/m ") +
                     _dateTime(key("periodEndExclusive"));
    // A day that starts at midnight needs no remark, so 0 is left out. A start hour of 6 adds "
    // (dag start 06:00 +6 uur)".
    if (const Json* hour = key("dagStartUur"); isInt(hour) && hour->get<qint64>() >= 1) {
        const qint64 h = hour->get<qint64>();
        period += QStringLiteral(" (dag start %1:00 +%2 uur)").arg(h, 2, 10, QLatin1Char('0')).arg(h);
    }
    out.push_back(period);
    out.push_back(QStringLiteral("Locatie: ") +
                  _nameOr(key("locationName"), QStringLiteral("Onbekende locatie")));
    out.push_back(QStringLiteral("Kassa: ") + _nameOr(key("deviceName"), QStringLiteral("Onbekende kassa")));
    out.push_back(QStringLiteral("Scope: ") + textForm(key("reportScope")));
    sep();
    out.push_back(labelAmount(QStringLiteral("Omzet excl. BTW"), key("omzetExclCents"), w));
    out.push_back(labelAmount(QStringLiteral("BTW"), key("omzetBtwCents"), w));
    out.push_back(labelAmount(QStringLiteral("Omzet incl. BTW"), key("omzetInclCents"), w));
    out.push_back(_labelValue(QStringLiteral("Aantal bonnen"),
                              textForm(key("aantalVerkopen"), QStringLiteral("0")), w));

    // Registers of a location report.
    if (const Json* perKassa = key("perKassa"); perKassa && perKassa->is_array() && !perKassa->empty()) {
        sep();
        out.push_back(QStringLiteral("PER KASSA:"));
        for (const Json& item : *perKassa) {
            if (!item.is_object())
                continue;
            const QString label = labelOf(item);
            // Only an explicit true prints figures. For a register that is still open, or whose
            // flag is missing, the count and amount are withheld even if the item has them.
            if (isTrue(keyOf(&item, "afgesloten")))
                out.push_back(
                    _nameQtyAmount(label, keyOf(&item, "transactionCount"), keyOf(&item, "grossCents"), w));
            else
                out.push_back(
                    leftRight(QStringLiteral(" ") + label, QStringLiteral("nog niet afgesloten"), w));
        }
    }

    // Journal supplement of a location report.
    if (const Json* journal = key("journaalAanvulling"); journal && journal->is_object()) {
        sep();
        out.push_back(QStringLiteral("RETOUREN EN KAS (ALLE KASSA'S):"));
        if (const Json* r = keyOf(journal, "retouren"); r && r->is_object())
            out.push_back(
                _nameQtyAmount(QStringLiteral("Retouren"), keyOf(r, "aantal"), keyOf(r, "bedragCenten"), w));
        if (const Json* k = keyOf(journal, "kasmutaties"); k && k->is_object())
            out.push_back(_nameQtyAmount(QStringLiteral("Kasmutaties"), keyOf(k, "aantal"),
                                         keyOf(k, "saldoCenten"), w));
        if (const Json* list = keyOf(journal, "perKassa"); list && list->is_array() && !list->empty()) {
            out.push_back(QStringLiteral("VOLLEDIGHEID PER KASSA:"));
            for (const Json& item : *list) {
                if (!item.is_object())
                    continue;
                // The default stays when none of the checks below applies, thus when no number has
                // been recorded and no problem is reported.
                QString status = QStringLiteral("geen boekingen");
                const Json* since = keyOf(&item, "onbereikbaarSinds");
                const Json* missing = keyOf(&item, "ontbrekend");
                const Json* last = keyOf(&item, "laatsteVolgnummer");
                // Text that is no ISO date leaves this invalid, and the status then falls through
                // to the checks on numbers.
                const QDateTime sinceTime =
                    isText(since) ? QDateTime::fromString(since->get<QString>(), Qt::ISODateWithMs)
                                  : QDateTime();
                // The order decides what the manager reads. A journal never received outranks an
                // unreachable register, which outranks missing numbers, and "compleet" comes last.
                // Moving that last check up would call a register complete while 3 numbers are
                // missing, instead of "3 nrs ontbreken".
                if (isTrue(keyOf(&item, "journaalOnbekend"))) {
                    status = QStringLiteral("journaal niet ontvangen");
                } else if (sinceTime.isValid()) {
                    status = QStringLiteral("onbekend sinds ") +
                             sinceTime.toLocalTime().toString(QStringLiteral("HH:mm"));
                } else if (isInt(missing) && missing->get<qint64>() > 0) {
                    const qint64 n = missing->get<qint64>();
                    status = QString::number(n) + (n == 1 ? QStringLiteral(" nr") : QStringLiteral(" nrs")) +
                             QStringLiteral(" ontbreken");
                } else if (isInt(last)) {
                    status = QStringLiteral("compleet t/m nr ") + QString::number(last->get<qint64>());
                }
                out.push_back(leftRight(QStringLiteral(" ") + labelOf(item), status, w));
            }
        }
    }

    // Parked orders and open tables.
    if (const Json* parked = key("geparkeerdeBonnen"); parked && parked->is_object()) {
        sep();
        out.push_back(QStringLiteral("Geparkeerde bonnen (geen omzet):"));
        out.push_back(_labelValue(QStringLiteral(" Aantal"),
                                  textForm(keyOf(parked, "aantal"), QStringLiteral("0")), w));
        out.push_back(labelAmount(QStringLiteral(" Saldo incl. BTW"), keyOf(parked, "saldoInclCents"), w));
        out.push_back(QStringLiteral(" Niet in omzet - pas na afrekenen of annuleren in audit."));
        // `open` may be null here; keyOf then makes `count` null too and the integer check skips
        // the whole block.
        const Json* open = keyOf(parked, "openTafels");
        const Json* count = keyOf(open, "aantal");
        if (isInt(count) && count->get<qint64>() > 0) {
            sep();
            out.push_back(QStringLiteral("Openstaande tafels (geen omzet):"));
            out.push_back(_labelValue(QStringLiteral(" Aantal"), QString::number(count->get<qint64>()), w));
            out.push_back(labelAmount(QStringLiteral(" Saldo incl. BTW"), keyOf(open, "saldoInclCents"), w));
            // Without a whole number of days the age line is left out. 0 reads "vandaag", 1 reads
            // "1 dag", and from 2 days on the extra notice follows the line.
            if (const Json* days = keyOf(open, "oudsteDagen"); isInt(days)) {
                const qint64 d = days->get<qint64>();
                const QString text = d == 0   ? QStringLiteral("vandaag")
                                     : d == 1 ? QStringLiteral("1 dag")
                                              : QString::number(d) + QStringLiteral(" dagen");
                out.push_back(_labelValue(QStringLiteral(" Langst open"), text, w));
                if (d >= 2)
                    out.push_back(QStringLiteral(" Let op: deze omzet valt pas op de dag van afrekenen."));
            }
        }
    }

    sep();
    out.push_back(QStringLiteral("BTW per tarief:"));
    if (const Json* taxes = key("btwPerTarief"); taxes && taxes->is_object()) {
        for (auto it = taxes->begin(); it != taxes->end(); ++it) {
            if (!it->is_object())
                continue;
            // The percentage is added only behind a usable display name: "Hoog" with "21%" gives
            // "Hoog (21%)". Without such a name the key of the entry is the label and the
            // percentage is ignored.
            const Json* display = keyOf(&*it, "displayName");
            const Json* percent = keyOf(&*it, "percentLabel");
            QString label = QString::fromStdString(it.key());
            if (isText(display) && !display->get<QString>().trimmed().isEmpty()) {
                label = display->get<QString>();
                if (isText(percent) && !percent->get<QString>().trimmed().isEmpty())
                    label += QStringLiteral(" (") + percent->get<QString>() + QLatin1Char(')');
            }
            out.push_back(QStringLiteral(" ") + label + QLatin1Char(':'));
            out.push_back(labelAmount(QStringLiteral("   EX BTW"), keyOf(&*it, "grondslagExclCents"), w));
            out.push_back(labelAmount(QStringLiteral("   BTW"), keyOf(&*it, "btwCents"), w));
            out.push_back(labelAmount(QStringLiteral("   INCL BTW"), keyOf(&*it, "totaalInclCents"), w));
        }
    }

    sep();
    out.push_back(QStringLiteral("Omzet per omzetgroep (incl. BTW):"));
    if (const Json* groups = key("omzetgroepTotalen"); groups && groups->is_object()) {
        for (const Json& group : *groups)
            if (group.is_object())
                out.push_back(_nameQtyAmount(textForm(keyOf(&group, "name")), keyOf(&group, "aantal"),
                                             keyOf(&group, "inclCents"), w));
    }

    sep();
    out.push_back(QStringLiteral("Betaalwijzen:"));
    // The array takes precedence, even when it is empty; the object with totals by name is read
    // only if there is no array.
    if (const Json* methods = key("betaalwijzen"); methods && methods->is_array()) {
        for (const Json& item : *methods)
            if (item.is_object())
                out.push_back(labelAmount(QStringLiteral(" ") + textForm(keyOf(&item, "name")),
                                          keyOf(&item, "amountCents"), w));
    } else if (const Json* totals = key("betaalwijzeTotalenCents"); totals && totals->is_object()) {
        for (auto it = totals->begin(); it != totals->end(); ++it)
            out.push_back(labelAmount(QStringLiteral(" ") + QString::fromStdString(it.key()), &*it, w));
    }

    // Channels: only when more than the till alone.
    if (const Json* channels = key("perKanaal"); channels && channels->is_array()) {
        std::vector<const Json*> items;
        for (const Json& item : *channels)
            if (item.is_object())
                items.push_back(&item);
        // The type check must come before the read, as the second half dereferences the pointer. A
        // single channel other than "pos" is still printed, because its turnover did not come from
        // the till.
        const bool onlyPos = items.size() == 1 && isText(keyOf(items.front(), "channel")) &&
                             keyOf(items.front(), "channel")->get<QString>() == QLatin1String("pos");
        // Elements that are no objects were filtered out above, so a list holding only those
        // prints no heading either.
        if (!items.empty() && !onlyPos) {
            sep();
            out.push_back(QStringLiteral("Per kanaal (incl. BTW):"));
            for (const Json* channel : items) {
                const Json* count = keyOf(channel, "aantalVerkopen");
                const QString countText =
                    isInt(count) && count->get<qint64>() == 1
                        ? QStringLiteral("1 bon")
                        : textForm(count, QStringLiteral("0")) + QStringLiteral(" bonnen");
                out.push_back(labelAmount(QStringLiteral(" ") + textForm(keyOf(channel, "name")) +
                                              QStringLiteral(" (") + countText + QLatin1Char(')'),
                                          keyOf(channel, "inclCents"), w));
                if (const Json* methods = keyOf(channel, "betaalwijzen"); methods && methods->is_array())
                    for (const Json& item : *methods)
                        if (item.is_object())
                            out.push_back(labelAmount(QStringLiteral("   ") + textForm(keyOf(&item, "name")),
                                                      keyOf(&item, "amountCents"), w));
                // The three blanks of indent are taken off the width handed to the helper: at 40
                // the row is 3 + 37, so its amounts end in the same column as the other amounts.
                if (const Json* articles = keyOf(channel, "artikelen"); articles && articles->is_array())
                    for (const Json* item : articlesByInclusiveAmount(*articles, 10))
                        out.push_back(QStringLiteral("   ") +
                                      _nameQtyAmount(textForm(keyOf(item, "name")), keyOf(item, "quantity"),
                                                     keyOf(item, "inclCents"), w - 3,
                                                     isTrue(keyOf(item, "isWeightBased"))));
            }
        }
    }

    if (const Json* drawers = key("ladesaldo"); drawers && drawers->is_array() && !drawers->empty()) {
        sep();
        out.push_back(QStringLiteral("Ladesaldo:"));
        for (const Json& item : *drawers)
            if (item.is_object())
                out.push_back(labelAmount(QStringLiteral(" ") + textForm(keyOf(&item, "name")),
                                          keyOf(&item, "balanceCents"), w));
    }
    // The cash count of a Z that closed the drawer: what the register expected, what was counted, the
    // difference, the part taken to the safe and the float left in the drawer for the next period.
    if (const Json* count = key("cashDrawerPeriodClose"); count && count->is_object()) {
        sep();
        out.push_back(QStringLiteral("Kastelling:"));
        out.push_back(
            labelAmount(QStringLiteral(" Volgens de kassa"), keyOf(count, "expectedClosingBalanceCents"), w));
        out.push_back(
            labelAmount(QStringLiteral(" Geteld in de la"), keyOf(count, "countedBalanceCents"), w));
        out.push_back(labelAmount(QStringLiteral(" Kasverschil"), keyOf(count, "varianceCents"), w));
        out.push_back(labelAmount(QStringLiteral(" Naar de kluis"), keyOf(count, "safeDropCents"), w));
        out.push_back(labelAmount(QStringLiteral(" Blijft als wisselgeld liggen"),
                                  keyOf(count, "retainedForNextPeriodCents"), w));
    }
    sep();
    out.push_back(QStringLiteral("Wisselgeld:"));
    // Change and tips are always shown and read "€ 0,00" when the payload has no figure.
    out.push_back(labelAmountOrZero(QStringLiteral(" Gegeven wisselgeld"), key("changeTotalCents"), w));
    sep();
    out.push_back(QStringLiteral("Fooi:"));
    out.push_back(labelAmountOrZero(QStringLiteral(" Ontvangen fooi"), key("tipTotalCents"), w));
    // Zero rounding is left out, but a negative difference is printed, hence the test for unequal
    // instead of greater.
    if (const Json* rounding = key("roundingTotalCents"); isInt(rounding) && rounding->get<qint64>() != 0) {
        sep();
        out.push_back(QStringLiteral("Afronding (5 cent):"));
        out.push_back(labelAmount(QStringLiteral(" Afrondingsverschil"), rounding, w));
    }
    if (const Json* gift = key("giftCardsIssuedCents"); isInt(gift) && gift->get<qint64>() > 0) {
        sep();
        out.push_back(QStringLiteral("Kadobonnen:"));
        out.push_back(labelAmount(QStringLiteral(" Uitgegeven (geen omzet)"), gift, w));
    }
    // Tested for unequal to zero, unlike the gift cards above, so a negative deposit total is
    // printed as well.
    if (const Json* deposit = key("statiegeldCents"); isInt(deposit) && deposit->get<qint64>() != 0) {
        sep();
        out.push_back(QStringLiteral("Statiegeld:"));
        out.push_back(labelAmount(QStringLiteral(" Op de bonnen (geen omzet)"), deposit, w));
    }
    if (const Json* receipts = key("debiteurenontvangstenCents");
        isInt(receipts) && receipts->get<qint64>() > 0) {
        sep();
        out.push_back(QStringLiteral("Debiteurenontvangsten (geen omzet):"));
        if (const Json* list = key("debiteurenontvangsten"); list && list->is_array())
            for (const Json& item : *list)
                if (item.is_object())
                    out.push_back(labelAmountOrZero(QStringLiteral(" ") + textForm(keyOf(&item, "name")),
                                                    keyOf(&item, "amountCents"), w));
        // The total is its own payload value and not the sum of the rows above, so it is printed
        // even when the list is absent.
        out.push_back(labelAmount(QStringLiteral(" Totaal ontvangen"), receipts, w));
    }

    sep();
    out.push_back(QStringLiteral("Top artikelen (max 15, incl. BTW):"));
    // Ordered by what the lines show (amounts with VAT); the payload keeps its own order.
    if (const Json* articles = key("verkochteArtikelen"); articles && articles->is_array())
        for (const Json* item : articlesByInclusiveAmount(*articles, 15))
            out.push_back(_nameQtyAmount(textForm(keyOf(item, "name")), keyOf(item, "quantity"),
                                         keyOf(item, "inclCents"), w, isTrue(keyOf(item, "isWeightBased"))));

    sep();
    out.push_back(QStringLiteral("Correcties & gebeurtenissen:"));
    if (const Json* corrections = key("correctiesEnGebeurtenissen");
        corrections && corrections->is_object()) {
        for (auto it = corrections->begin(); it != corrections->end(); ++it) {
            if (!it->is_object())
                continue;
            // The key of the entry serves as label when there is none in text form, so an event
            // without a label can still be recognised.
            const Json* labelValue = keyOf(&*it, "label");
            const QString label =
                isText(labelValue) ? labelValue->get<QString>() : QString::fromStdString(it.key());
            const Json* countValue = keyOf(&*it, "count");
            const QString count = QString::number(isInt(countValue) ? countValue->get<qint64>() : 0);
            const Json* total = keyOf(&*it, "totalCents");
            // Events without a money value show the count alone: 3 with 450 cents gives "3x  €
            // 4,50", and without a total "3x".
            const QString right = isInt(total)
                                      ? count + QStringLiteral("x  € ") + _centsToComma(total->get<qint64>())
                                      : count + QLatin1Char('x');
            out.push_back(leftRight(QStringLiteral(" ") + label, right, w));
        }
    }

    sep();
    out.push_back(footer);
    out.push_back(QStringLiteral("Rapport-id: ") + reportId);
    // Presence decides, not content: a caller that has no hash must pass nullopt to leave the line
    // out.
    if (payloadHash)
        out.push_back(QStringLiteral("Payload hash: ") + *payloadHash);
    // Join only puts breaks between lines, so the last one is added separately.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace venquil
