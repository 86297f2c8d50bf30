#include "core/domain/money/euro_bedragen.h"

#include <limits>

namespace venquil {

QString formatteerEuroUitCenten(qint64 cents) {
    // Unsigned magnitude so that the most negative amount has one too.
    const quint64 magnitude = cents < 0 ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    const QString text = QStringLiteral("€ %1,%2")
                             .arg(magnitude / 100)
                             .arg(static_cast<uint>(magnitude % 100), 2, 10, QLatin1Char('0'));
    return cents < 0 ? QStringLiteral("- ") + text : text;
}

namespace {

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The dot of a text without a comma reads as the decimal point when it is the only dot and one or two digits,
// and nothing else, follow it.
bool dotIsDecimalPoint(const QString& text) {
    if (text.contains(QLatin1Char(',')) || text.count(QLatin1Char('.')) != 1)
        return false;
    const QString after = text.mid(text.indexOf(QLatin1Char('.')) + 1);
    if (after.size() < 1 || after.size() > 2)
        return false;
    for (const QChar c : after) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// Reads [+-]digits[.digits] exactly (no exponent, no spaces, at least one digit) into cents, rounding the
// digits beyond the second decimal with halves away from zero. 0 when the text is not of that form or the
// amount does not fit.
qint64 decimalTextToCents(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    constexpr quint64 limit = static_cast<quint64>(std::numeric_limits<qint64>::max());
    quint64 cents = 0;
    bool anyDigit = false;
    bool inFraction = false;
    int fractionDigits = 0;
    bool roundUp = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            if (inFraction)
                return 0;
            inFraction = true;
            continue;
        }
        if (!isAsciiDigit(c))
            return 0;
        anyDigit = true;
        const int digit = c.digitValue();
        if (inFraction && fractionDigits >= 2) {
            // Only the first dropped digit decides the rounding of the magnitude.
            if (fractionDigits == 2)
                roundUp = digit >= 5;
            ++fractionDigits;
            continue;
        }
        if (cents > (limit - static_cast<quint64>(digit)) / 10)
            return 0;
        cents = cents * 10 + static_cast<quint64>(digit);
        if (inFraction)
            ++fractionDigits;
    }
    if (!anyDigit)
        return 0;
    for (int missing = fractionDigits < 2 ? 2 - fractionDigits : 0; missing > 0; --missing) {
        if (cents > limit / 10)
            return 0;
        cents *= 10;
    }
    if (roundUp) {
        if (cents == limit)
            return 0;
        ++cents;
    }
    const auto value = static_cast<qint64>(cents);
    return negative ? -value : value;
}

} // namespace

qint64 euroTekstNaarCenten(const QString& text) {
    QString normal = text.trimmed();
    if (!dotIsDecimalPoint(normal)) {
        normal.remove(QLatin1Char('.'));
        normal.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    if (normal.isEmpty())
        return 0;
    return decimalTextToCents(normal);
}

} // namespace venquil
