/*
 * Carries a payload value from JSON to paper in three steps: member() finds it and yields a
 * pointer, a lenient reader turns that pointer into a number or text, and the formatters and
 * padding functions shape the result to a column. An absent key travels as nullptr through the
 * readers, so callers need no check of their own. productLines joins all three steps, with the
 * amount computed by TaxAmountMath; attachedReceiptLineLines hands its non-text line types to it
 * with an indented prefix. Line wrapping and normalizeText share one word splitter, so they agree
 * on what separates words.
 */
#include "core/use_cases/printing/receipt_thermal_text_layout_helpers.h"

#include "core/domain/sales/tax_amount_math.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace venquil {

namespace {

// Truncates toward zero, clamped to the 64-bit range; 0 for a value that is not a number.
qint64 truncatedDouble(double value) {
    if (std::isnan(value))
        return 0;
    // Slightly below 2^63 (about 9.223e18), so a value that passes both tests can be cast; casting
    // a double outside the 64-bit range is undefined behaviour.
    constexpr double kLimit = 9.2e18;
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (value <= -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}

// Clamps to the signed maximum, because a plain cast of 2^63 or more would turn into a negative
// number.
qint64 unsignedToInt(std::uint64_t value) {
    return value > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())
               ? std::numeric_limits<qint64>::max()
               : static_cast<qint64>(value);
}

// Shortest text that reads back as the same value, with a point as decimal separator.
QString shortestDecimal(double value) {
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room. It may choose an exponent when that is shorter: 100000.0 becomes "1e+05".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Line breaks, tabs and no-break spaces count as separators too, so no word carries one into a
// fixed-width line. Blank text gives an empty list.
QStringList words(const QString& text) {
    QStringList result;
    QString current;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!current.isEmpty())
                result.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

// Rounds halves away from zero; `fallback` when the value does not fit a whole number of cents.
qint64 roundedCents(double value, qint64 fallback) {
    // The quotient of an amount and a tiny quantity can exceed the 64-bit range, where the cast
    // below would be undefined.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return fallback;
    return static_cast<qint64>(std::round(value));
}

} // namespace

qint64 ReceiptTextHelpers::asInt(const Json* value) {
    if (value == nullptr)
        return 0;
    // Must come before the next test: is_number_integer() is true for unsigned values as well, and
    // reading a large one as int64 would bypass the clamp.
    if (value->is_number_unsigned())
        return unsignedToInt(value->get<std::uint64_t>());
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number_float())
        return truncatedDouble(value->get<double>());
    return 0;
}

std::optional<qint64> ReceiptTextHelpers::asIntOrNull(const Json* value) {
    if (value == nullptr)
        return std::nullopt;
    if (value->is_number())
        return asInt(value);
    if (value->is_string()) {
        bool ok = false;
        // The text has to be a whole number: the number 12.7 gives 12, but the text "12.7" gives
        // no value.
        const qint64 parsed = QString::fromStdString(value->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

// Text is parsed with a decimal point whatever the locale, so "1.5" gives 1.5 and "1,5" gives 0.
// The texts "inf" and "nan" do parse, so the result need not be finite.
double ReceiptTextHelpers::asDoubleQuantity(const Json* value) {
    if (value != nullptr && value->is_number())
        return value->get<double>();
    bool ok = false;
    const double parsed = valueText(value).trimmed().toDouble(&ok);
    return ok ? parsed : 0.0;
}

QString ReceiptTextHelpers::valueText(const Json* value) {
    if (value == nullptr || value->is_null())
        return QString();
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    if (value->is_number_unsigned())
        return QString::number(value->get<std::uint64_t>());
    if (value->is_number_integer())
        return QString::number(value->get<std::int64_t>());
    if (value->is_number_float())
        return shortestDecimal(value->get<double>());
    if (value->is_boolean())
        return value->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Lists and objects become compact JSON. The replace handler substitutes invalid UTF-8, which
    // would otherwise make dump() throw.
    return QString::fromStdString(value->dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The pointer refers into the object itself, so it must not outlive the object or a change to it.
// A key holding JSON null gives a non-null pointer.
const Json* ReceiptTextHelpers::member(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<QString> ReceiptTextHelpers::textMember(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// Zero and negative counts give an empty text, so callers can pass a computed difference directly.
QString ReceiptTextHelpers::fill(int n, QChar c) {
    return n > 0 ? QString(n, c) : QString();
}

QString ReceiptTextHelpers::padRight(const QString& s, int n) {
    if (s.size() < n)
        return s + fill(n - static_cast<int>(s.size()), QLatin1Char(' '));
    // QString::left() returns the whole text for a negative count, hence the lower bound of 0.
    return s.left(std::max(n, 0));
}

QString ReceiptTextHelpers::padLeft(const QString& s, int n) {
    if (s.size() < n)
        return fill(n - static_cast<int>(s.size()), QLatin1Char(' ')) + s;
    return s.left(std::max(n, 0));
}

QStringList ReceiptTextHelpers::wrap(const QString& text, int n) {
    QStringList lines;
    QString current;
    for (const QString& word : words(text)) {
        if (current.isEmpty()) {
            current = word;
        } else if (current.size() + 1 + word.size() > n) {
            lines.append(current);
            current = word;
        } else {
            current += QLatin1Char(' ') + word;
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

QStringList ReceiptTextHelpers::wrapCenter(const QString& text, int n) {
    // No spaces are added on the right, so centred lines stay shorter than n. With n = 40, a line
    // of 11 characters gets 29 / 2 = 14 leading spaces.
    QStringList lines = wrap(text, n);
    for (QString& line : lines) {
        if (line.size() < n)
            line.prepend(fill((n - static_cast<int>(line.size())) / 2, QLatin1Char(' ')));
    }
    return lines;
}

QStringList ReceiptTextHelpers::wrapPlain(const QString& text, int n) {
    // Also keeps the cutting loop below moving, since it advances by n.
    if (n < 1)
        return {};
    const QStringList all = words(text);
    // The single empty line gives productLines a row for price and amount even when the name is
    // blank.
    if (all.isEmpty())
        return {QString()};
    QStringList lines;
    QString current;
    for (const QString& word : all) {
        if (word.size() > n) {
            // The pending line goes out first to keep the word order, and the last piece is not
            // joined by the next word: with n = 5, "ab abcdefgh cd" gives "ab", "abcde", "fgh",
            // "cd".
            if (!current.isEmpty())
                lines.append(current);
            current.clear();
            for (qsizetype at = 0; at < word.size(); at += n)
                lines.append(word.mid(at, n));
        } else if (current.isEmpty()) {
            current = word;
        } else if (current.size() + 1 + word.size() > n) {
            lines.append(current);
            current = word;
        } else {
            current += QLatin1Char(' ') + word;
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

QString ReceiptTextHelpers::labelValueLine(const QString& label, const QString& value, int width) {
    const QString shownValue = value.trimmed();
    const QString shownLabel =
        label.endsWith(QLatin1Char(':')) ? label + QLatin1Char(' ') : label + QStringLiteral(": ");
    // With width 20, "Totaal" becomes "Totaal: " (8) and "12,50" takes 5, which leaves 7 spaces
    // between them.
    const qsizetype gap = width - shownLabel.size() - shownValue.size();
    if (gap > 0)
        return shownLabel + fill(static_cast<int>(gap), QLatin1Char(' ')) + shownValue;
    if (gap == 0)
        return shownLabel + shownValue;
    return shownLabel + QLatin1Char('\n') + padLeft(shownValue, width);
}

QString ReceiptTextHelpers::twoColumnLine(const QString& left, const QString& right, int width) {
    // A lone right text starts at the left margin; it is not right-aligned.
    if (left.isEmpty())
        return padRight(right, width);
    if (right.isEmpty())
        return padRight(left, width);
    const qsizetype free = width - left.size() - right.size();
    if (free > 0)
        return left + fill(static_cast<int>(free), QLatin1Char(' ')) + right;
    // The right text is kept whole and the left one is shortened, with one space between them.
    // With width 20, a right text of 8 leaves room for 12, so 11 characters of the left text
    // remain. This also applies when both fit exactly, as they would otherwise touch.
    const qsizetype room = width - right.size();
    if (room >= 2)
        return left.left(room - 1) + QLatin1Char(' ') + right;
    if (width < 0)
        return QString();
    return right.left(std::min<qsizetype>(width, right.size()));
}

QStringList ReceiptTextHelpers::indentReceiptLines(const QStringList& lines, int width) {
    QStringList result;
    result.reserve(lines.size());
    for (const QString& line : lines) {
        QString indented = QStringLiteral("  ") + line;
        if (indented.size() > width)
            indented.truncate(std::max(width, 0));
        result.append(indented);
    }
    return result;
}

QString ReceiptTextHelpers::formatCurrency(qint64 cents) {
    // Unsigned magnitude, so the most negative amount does not overflow.
    const std::uint64_t magnitude =
        cents < 0 ? static_cast<std::uint64_t>(-(cents + 1)) + 1 : static_cast<std::uint64_t>(cents);
    // The padding keeps the cents at two digits: 1205 gives "12,05" and -5 gives "-0,05".
    const QString rest = QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) +
           QLatin1Char(',') + rest;
}

QString ReceiptTextHelpers::formatTaxPercentLabel(qint64 basisPoints) {
    if (basisPoints < 1)
        return QStringLiteral("0");
    if (basisPoints % 100 == 0)
        return QString::number(basisPoints / 100);
    // Pad before stripping zeros: 905 gives "05" and so "9.05", where an unpadded 5 would read as
    // "9.5". The remainder is not zero here, so a digit survives the loop.
    QString fraction = QString::number(basisPoints % 100).rightJustified(2, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return QString::number(basisPoints / 100) + QLatin1Char('.') + fraction;
}

QString ReceiptTextHelpers::formatReceiptQuantity(const Json* value, bool weight) {
    if (weight) {
        double quantity = asDoubleQuantity(value);
        if (!std::isfinite(quantity))
            quantity = 0.0;
        const double rounded = std::round(quantity * 1000.0) / 1000.0 + 0.0; // no "-0,000"
        return QString::number(rounded, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')) +
               QStringLiteral(" kg");
    }
    if (value == nullptr || value->is_null())
        return QStringLiteral("0");
    if (value->is_number_integer())
        return valueText(value);
    if (value->is_number_float()) {
        const double quantity = value->get<double>();
        if (!std::isfinite(quantity))
            return QStringLiteral("0");
        const double whole = std::round(quantity);
        // Absorbs floating-point noise, so 2.9999999999 prints as "3", and keeps large whole
        // numbers out of exponent form. The size bound keeps the cast defined.
        if (std::fabs(quantity - whole) < 1e-9 && std::fabs(whole) < 9.2e18)
            return QString::number(static_cast<qint64>(whole));
        return shortestDecimal(quantity);
    }
    // A text quantity is printed as it stands, even one that asDoubleQuantity reads as 0.
    return valueText(value);
}

QString ReceiptTextHelpers::formatReceiptDateTime(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return QString();
    // A time with "Z" or an offset is shifted to the machine's time zone below; one without is
    // taken as local already.
    const QDateTime parsed = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return *text;
    return parsed.toLocalTime().toString(QStringLiteral("dd-MM-yyyy  HH:mm"));
}

QStringList ReceiptTextHelpers::productLines(const Json& line, int width, const QString& namePrefixPad) {
    const QString name = valueText(member(line, "name")).trimmed();
    const Json* weightValue = member(line, "isWeightLine");
    // Only a JSON true counts, not 1 or "true". The type test must come first because get<bool>()
    // throws on other types.
    const bool weight = weightValue != nullptr && weightValue->is_boolean() && weightValue->get<bool>();
    const Json* quantityValue = member(line, "quantity");
    const QString quantityText = formatReceiptQuantity(quantityValue, weight);
    const double quantity = asDoubleQuantity(quantityValue);
    const qint64 total = asInt(member(line, "totalCents"));
    const qint64 unit = asInt(member(line, "unitPriceCents"));
    const Json* rateValue = member(line, "taxRatePercentBasisPoints");
    // A missing rate stays absent instead of becoming 0, so the calculation can tell it from a
    // zero rate.
    const std::optional<qint64> rate = rateValue != nullptr && rateValue->is_number()
                                           ? std::optional<qint64>(asInt(rateValue))
                                           : std::nullopt;

    const qint64 amount = TaxAmountMath::grossPayableCentsForCatalogBackedLine(unit, total, rate, quantity);
    qint64 shownUnit = unit;
    // The unit price is derived from the printed amount so the two columns agree: 500 cents for 2
    // pieces shows "@ 2,50". Weight lines and quantities of zero or less keep the payload's price,
    // which also avoids dividing by zero.
    if (!weight && quantity > 0)
        shownUnit = roundedCents(static_cast<double>(amount) / quantity, unit);

    const QString priceText =
        QStringLiteral("@ ") + formatCurrency(shownUnit) + (weight ? QStringLiteral("/kg") : QString());
    // "/kg" takes the three extra characters.
    const int priceWidth = weight ? 13 : 10;
    const QString priceColumn = padLeft(priceText, priceWidth);
    const QString amountColumn = padLeft(formatCurrency(amount), 8);

    const QString prefix = namePrefixPad + quantityText + QStringLiteral(" x ");
    // The 8 is the amount column. At width 40 the prefix and name share 22 characters, or 19 on a
    // weight line.
    const int nameWidth = width - priceWidth - 8;
    // Past this point wrapPlain gets a width of at least 1 and so returns at least one line. The
    // prefix "0,250 kg x " takes 11 characters, so such a line needs a width of 33 before any name
    // fits.
    if (prefix.size() >= nameWidth)
        return {padLeft(formatCurrency(amount), width)};

    const QStringList nameLines = wrapPlain(name, nameWidth - static_cast<int>(prefix.size()));
    const QString indent = fill(static_cast<int>(prefix.size()), QLatin1Char(' '));
    QStringList result;
    for (qsizetype i = 0; i < nameLines.size(); ++i) {
        const QString text = (i == 0 ? prefix : indent) + nameLines.at(i);
        // Continuation lines are indented by the prefix length, so wrapped names align under the
        // first word.
        if (i + 1 < nameLines.size())
            result.append(padRight(text, width));
        else
            result.append(padRight(text, nameWidth) + priceColumn + amountColumn);
    }
    return result;
}

QStringList ReceiptTextHelpers::attachedReceiptLineLines(const Json& line, int width) {
    const QString lineType = valueText(member(line, "lineType"));
    const QString name = valueText(member(line, "name")).trimmed();
    QString text;
    if (lineType == QLatin1String("note")) {
        text = name.isEmpty() ? QStringLiteral("Opmerking") : QStringLiteral("Opmerking: ") + name;
    } else if (lineType == QLatin1String("representation") || lineType == QLatin1String("own_use") ||
               lineType == QLatin1String("waste")) {
        text = name;
    } else {
        // An unknown or missing type also lands here. The match is exact, including case.
        return productLines(line, width, QStringLiteral("  "));
    }
    // Wrapping two characters narrower leaves room for the indent, so nothing is cut from width 3
    // upwards; below that, 1 is the smallest width wrapPlain accepts.
    return indentReceiptLines(wrapPlain(text, width < 3 ? 1 : width - 2), width);
}

QString ReceiptTextHelpers::normalizeText(const QString& text) {
    return words(text.toLower()).join(QLatin1Char(' '));
}

} // namespace venquil
