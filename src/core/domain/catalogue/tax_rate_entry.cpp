/*
 * Formats a rate in basis points as a percentage label and applies optional changes to a copy of a
 * rate record, leaving the record itself as it was.
 */
#include "core/domain/catalogue/tax_rate_entry.h"

#include "core/domain/record_copy.h"

namespace venquil {

QString TaxRateEntry::formatPercentageLabel(qint64 rateBps) {
    if (rateBps < 0)
        return QStringLiteral("-");
    const qint64 whole = rateBps / 100;
    const qint64 hundredths = rateBps % 100;
    if (hundredths == 0)
        return QString::number(whole) + QLatin1Char('%');
    // Padding to two digits keeps the place value: 2105 splits into 21 and 5 and shows as 21,05%.
    return QStringLiteral("%1,%2%").arg(whole).arg(hundredths, 2, 10, QLatin1Char('0'));
}

TaxRateEntry TaxRateEntry::copyWith(const TaxRateEntryChanges& changes) const {
    TaxRateEntry copy = *this;
    replaceIfGiven(copy.name, changes.name);
    replaceIfGiven(copy.rateBps, changes.rateBps);
    replaceIfGiven(copy.priceIncludesTax, changes.priceIncludesTax);
    replaceIfGiven(copy.isActive, changes.isActive);
    replaceIfGiven(copy.version, changes.version);
    replaceIfGiven(copy.createdAt, changes.createdAt);
    replaceIfGiven(copy.updatedAt, changes.updatedAt);
    // Since absent means keep, this can set or replace a deletion time but not return it to none.
    replaceIfGiven(copy.deletedAt, changes.deletedAt);
    replaceIfGiven(copy.source, changes.source);
    return copy;
}

} // namespace venquil
