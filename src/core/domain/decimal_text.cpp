#include "core/domain/decimal_text.h"

#include <algorithm>
#include <limits>

namespace venquil {

namespace decimal_text_detail {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A typed number as written: its sign, its significant digits (no leading zeros; empty for zero) and the
// power of ten of its last digit.
struct WrittenDecimal {
    bool negative = false;
    QString digits;
    qint64 exponent = 0;
};

std::optional<WrittenDecimal> readWritten(const QString& input) {
    const QString text = input.trimmed();
    WrittenDecimal out;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        out.negative = text[i++] == QLatin1Char('-');
    bool anyDigit = false;
    bool separator = false;
    qint64 fractionDigits = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (separator)
                return std::nullopt;
            separator = true;
        } else if (isDigit(c)) {
            anyDigit = true;
            if (separator)
                ++fractionDigits;
            // Leading zeros are not significant (those of a fraction still move the point).
            if (!out.digits.isEmpty() || c != QLatin1Char('0'))
                out.digits.append(c);
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    // Exponents beyond this bound give zero or an overflow either way.
    constexpr qint64 exponentBound = 1'000'000;
    qint64 written = 0;
    if (i < text.size()) {
        if (text[i] != QLatin1Char('e') && text[i] != QLatin1Char('E'))
            return std::nullopt;
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            negativeExponent = text[i++] == QLatin1Char('-');
        if (i >= text.size())
            return std::nullopt;
        for (; i < text.size(); ++i) {
            if (!isDigit(text[i]))
                return std::nullopt;
            written = std::min(exponentBound, written * 10 + text[i].digitValue());
        }
        if (negativeExponent)
            written = -written;
    }
    out.exponent = written - fractionDigits;
    return out;
}

// `written` times 10^places, cut to a whole number, with what the cut dropped; none when it does not fit.
struct Scaled {
    quint64 truncated = 0;
    bool roundUp = false;         // the first dropped digit is 5 or more
    bool droppedAnything = false; // a non-zero digit was dropped

    std::optional<qint64> rounded(bool negative) const {
        constexpr quint64 limit = static_cast<quint64>(std::numeric_limits<qint64>::max());
        if (roundUp && truncated == limit)
            return std::nullopt;
        const auto value = static_cast<qint64>(truncated + (roundUp ? 1 : 0));
        return negative ? -value : value;
    }
};

std::optional<Scaled> scale(const WrittenDecimal& written, int places) {
    constexpr quint64 limit = static_cast<quint64>(std::numeric_limits<qint64>::max());
    Scaled out;
    const qint64 power = written.exponent + places;
    const qsizetype size = written.digits.size();
    // The digits that stay: all of them followed by `power` zeros, or all but the last -power.
    const qint64 kept = power >= 0 ? size : size + power;
    for (qint64 d = std::max<qint64>(kept, 0); d < size; ++d) {
        if (d == kept)
            out.roundUp = written.digits[d].digitValue() >= 5;
        out.droppedAnything = out.droppedAnything || written.digits[d] != QLatin1Char('0');
    }
    for (qint64 d = 0; d < kept; ++d) {
        const auto digit = static_cast<quint64>(written.digits[d].digitValue());
        if (out.truncated > (limit - digit) / 10)
            return std::nullopt;
        out.truncated = out.truncated * 10 + digit;
    }
    for (qint64 z = 0; out.truncated != 0 && z < power; ++z) {
        if (out.truncated > limit / 10)
            return std::nullopt;
        out.truncated *= 10;
    }
    return out;
}

} // namespace decimal_text_detail

using namespace decimal_text_detail;

std::optional<qint64> scaledDecimalFromText(const QString& text, int places) {
    const std::optional<WrittenDecimal> written = readWritten(text);
    if (!written)
        return std::nullopt;
    const std::optional<Scaled> scaled = scale(*written, places);
    return scaled ? scaled->rounded(written->negative) : std::nullopt;
}

std::optional<qint64> centsFromDecimalText(const QString& text) {
    return scaledDecimalFromText(text, 2);
}

std::optional<qint64> basisPointsFromPercentText(const QString& text) {
    const std::optional<WrittenDecimal> written = readWritten(text);
    if (!written || (written->negative && !written->digits.isEmpty()))
        return std::nullopt;
    const std::optional<Scaled> scaled = scale(*written, 2);
    // 100 percent is the most; 100,001 is above it although it rounds to 10000.
    if (!scaled || scaled->truncated > 10000 || (scaled->truncated == 10000 && scaled->droppedAnything))
        return std::nullopt;
    return scaled->rounded(false);
}

} // namespace venquil
