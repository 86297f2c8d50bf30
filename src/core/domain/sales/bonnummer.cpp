/*
 * Formats receipt numbers for display and parses typed searches into the same two parts, device
 * number and receipt number. Parsing yields a term only when every part given is valid.
 */
#include "core/domain/sales/bonnummer.h"

#include <QRegularExpression>

namespace venquil {

bool isKassaReeks(const std::optional<QString>& receiptSeries) {
    return receiptSeries && *receiptSeries == QLatin1String("kassa");
}

std::optional<QString> bonnummerWeergave(std::optional<qint64> deviceNumber,
                                         std::optional<qint64> receiptNumber,
                                         const std::optional<QString>& receiptSeries) {
    if (!receiptNumber)
        return std::nullopt;
    // A "kassa" receipt without a device number falls through to the bare number.
    if (isKassaReeks(receiptSeries) && deviceNumber)
        return QString::number(*deviceNumber) + QLatin1Char('-') + QString::number(*receiptNumber);
    return QString::number(*receiptNumber);
}

std::optional<QString> BonnummerVanVerkoop::bonnummer(const SaleEntry& sale) {
    return bonnummerWeergave(sale.deviceNumber, sale.receiptNumber, sale.receiptSeries);
}

std::optional<BonnummerZoekterm> BonnummerZoekterm::lees(const QString& text) {
    QString compact = text.trimmed();
    // Inner spaces go as well, so "3 - 120" is read as "3-120".
    compact.remove(QLatin1Char(' '));
    // The digit limits also keep both conversions below well within 64 bits.
    static const QRegularExpression pattern(QStringLiteral("^(?:([0-9]{1,3})-)?([0-9]{1,9})$"));
    const QRegularExpressionMatch match = pattern.match(compact);
    if (!match.hasMatch())
        return std::nullopt;
    BonnummerZoekterm term;
    term.nummer = match.captured(2).toLongLong();
    // The pattern accepts "000", so zero has to be refused here.
    if (term.nummer < 1)
        return std::nullopt;
    if (match.hasCaptured(1) && !match.captured(1).isEmpty()) {
        // Conversion drops leading zeros: "003-0120" becomes 3 and 120, which toString writes as
        // "3-120".
        term.kassanummer = match.captured(1).toLongLong();
        if (*term.kassanummer < 1)
            return std::nullopt;
    }
    return term;
}

QString BonnummerZoekterm::toString() const {
    if (kassanummer)
        return QString::number(*kassanummer) + QLatin1Char('-') + QString::number(nummer);
    return QString::number(nummer);
}

} // namespace venquil
