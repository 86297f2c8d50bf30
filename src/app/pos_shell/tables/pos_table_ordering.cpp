/*
 * Orders table names by cutting both into runs of digits and non-digits and comparing the runs
 * pairwise from the left. A pair compares by value when both sides convert to a number, otherwise
 * as lower-cased text. The first unequal pair decides, and the number of runs matters only when
 * all shared pairs are equal.
 */
#include "app/pos_shell/tables/pos_table_ordering.h"

#include <QStringView>

#include <algorithm>

#include <limits>
#include <optional>

namespace venquil {

namespace pos_table_ordering_detail {

namespace {

bool isAsciiDigitCodePoint(char32_t codePoint) {
    return codePoint >= U'0' && codePoint <= U'9';
}

// The part as a number when it is a run of ASCII digits that fits in a signed 64-bit integer.
std::optional<qint64> tafelDeelAlsGetal(const QString& part) {
    if (part.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : part) {
        const char16_t unit = c.unicode();
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        const qint64 digit = unit - u'0';
        // Tests before multiplying, since signed overflow is undefined. With value at
        // 922337203685477580, a next digit of 7 still fits exactly, while 8 lowers the limit to
        // 922337203685477579 and yields no number.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

QStringList _splitsInDelen(const QString& name) {
    QStringList parts;
    QString current;
    bool currentIsDigit = false;
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size;) {
        const QChar unit = name.at(i);
        qsizetype width = 1;
        char32_t codePoint = unit.unicode();
        // The bounds test must precede the look-ahead; an unpaired surrogate stays one unit wide
        // and counts as a non-digit.
        if (unit.isHighSurrogate() && i + 1 < size && name.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, name.at(i + 1));
            width = 2;
        }
        const bool digit = isAsciiDigitCodePoint(codePoint);
        // A change of kind closes the run, so "Tafel 10b" gives "Tafel ", "10", "b".
        if (!current.isEmpty() && digit != currentIsDigit) {
            parts.append(current);
            current.clear();
        }
        currentIsDigit = digit;
        current.append(QStringView(name).mid(i, width));
        i += width;
    }
    if (!current.isEmpty())
        parts.append(current);
    return parts;
}

} // namespace pos_table_ordering_detail

int vergelijkTafelNaamNatuurlijk(const QString& a, const QString& b) {
    using pos_table_ordering_detail::_splitsInDelen;
    const QStringList left = _splitsInDelen(a);
    const QStringList right = _splitsInDelen(b);
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const std::optional<qint64> leftNumber = pos_table_ordering_detail::tafelDeelAlsGetal(left.at(i));
        const std::optional<qint64> rightNumber = pos_table_ordering_detail::tafelDeelAlsGetal(right.at(i));
        if (leftNumber && rightNumber) {
            // Leading zeros vanish here: "Tafel 07" and "Tafel 7" return 0, so zero does not mean
            // identical strings.
            if (*leftNumber != *rightNumber)
                return *leftNumber < *rightNumber ? -1 : 1;
            continue;
        }
        // Unicode lower case is locale-independent; the comparison is by UTF-16 code unit.
        const int text = left.at(i).toLower().compare(right.at(i).toLower(), Qt::CaseSensitive);
        if (text != 0)
            return text < 0 ? -1 : 1;
    }
    // "Bar" (one part) precedes "Bar7" (two), and an empty name precedes any other.
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return 0;
}

} // namespace venquil
