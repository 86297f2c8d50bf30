#pragma once

// The building blocks of the fixed-width receipt texts: lenient readers for values taken from a JSON
// payload, wrapping and padding, label-and-value and two-column lines, the paper formats of amounts, VAT
// percentages, quantities and dates, and the product line with its attached option, deposit, note and reason
// lines. Widths count UTF-16 code units of the text as laid out, before the printer-text conversion.
// Pure functions: no state, no I/O.

#include "core/json/qt_json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

class ReceiptTextHelpers {
public:
    // --- Lenient readers (nullptr stands for an absent value) ---

    // An integer unchanged, another number truncated toward zero, anything else 0.
    static qint64 asInt(const Json* value);
    // As asInt, plus a text parsed as an integer; absent for anything else or a text that does not parse.
    static std::optional<qint64> asIntOrNull(const Json* value);
    // A number as it is; otherwise the value's text parsed as a floating-point number; 0 when that fails.
    static double asDoubleQuantity(const Json* value);
    // The value's text form: a text as it is, numbers in decimal, true/false; empty for absent or null.
    static QString valueText(const Json* value);
    // The member of an object, or nullptr when the value is no object or lacks the key.
    static const Json* member(const Json& object, const char* key);
    // The member when it is a non-null text.
    static std::optional<QString> textMember(const Json& object, const char* key);

    // --- Text ---

    static QString fill(int n, QChar c);
    // Padded with spaces to n, or cut to its first n characters.
    static QString padRight(const QString& s, int n);
    static QString padLeft(const QString& s, int n);
    // Greedy word wrap; words are never broken, so a word longer than n stands alone on a longer line.
    static QStringList wrap(const QString& text, int n);
    // The lines of wrap, each shorter one preceded by half of its free room (rounded down).
    static QStringList wrapCenter(const QString& text, int n);
    // Word wrap that cuts words longer than n into pieces of n; a text without words gives one empty line.
    static QStringList wrapPlain(const QString& text, int n);
    // "Label: value" with the value at the right margin; when both do not fit, one element holding the
    // label, a line break and the right-aligned value.
    static QString labelValueLine(const QString& label, const QString& value, int width);
    static QString twoColumnLine(const QString& left, const QString& right, int width);
    // Each line indented by two spaces and cut to the width.
    static QStringList indentReceiptLines(const QStringList& lines, int width);

    // --- Formats ---

    // Euros with a decimal comma, no sign or thousands separator; "-" in front of a negative amount.
    static QString formatCurrency(qint64 cents);
    // 2100 → "21", 950 → "9.5", 1234 → "12.34"; below 1 → "0".
    static QString formatTaxPercentLabel(qint64 basisPoints);
    // "0,250 kg" for a weight line; otherwise the quantity in its shortest form ("2", "1.5").
    static QString formatReceiptQuantity(const Json* value, bool weight);
    // An ISO 8601 time as local "dd-MM-yyyy  HH:mm"; empty for a blank text, unchanged when it does not
    // parse.
    static QString formatReceiptDateTime(const std::optional<QString>& text);

    // --- Product lines ---

    // Name, unit price and amount columns of one line object; price and amount stand on the last line of a
    // wrapped name. A quantity prefix that leaves no room for the name prints the amount alone.
    static QStringList productLines(const Json& line, int width, const QString& namePrefixPad = QString());
    // The lines of an option, deposit, note or reason attached to a product line.
    static QStringList attachedReceiptLineLines(const Json& line, int width);

    // Trimmed, lower case, each run of white space replaced by one space.
    static QString normalizeText(const QString& text);
};

} // namespace venquil
