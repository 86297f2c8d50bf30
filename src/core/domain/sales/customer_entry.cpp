/*
 * Derives the name to show for a customer and makes changed copies of the record. The shown name
 * is worked out on each call from the current fields, so a copy with other name parts shows them
 * at once.
 */
#include "core/domain/sales/customer_entry.h"

#include "core/domain/record_copy.h"

#include <QStringList>

namespace venquil {

// Tries the personal name, then the company name, then the name field. Blank parts are skipped
// before joining, so a first name " A " with a blank last name gives "A" without a stray space.
QString CustomerEntry::displayName() const {
    QStringList parts;
    for (const auto& part : {firstName, lastName}) {
        if (!part)
            continue;
        const QString trimmed = part->trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    const QString joined = parts.join(QLatin1Char(' ')).trimmed();
    if (!joined.isEmpty())
        return joined;
    if (companyName) {
        const QString company = companyName->trimmed();
        if (!company.isEmpty())
            return company;
    }
    // Last resort, returned as stored: it is not trimmed and may be empty.
    return name;
}

// The update time and version are plain parameters, so a caller cannot make a copy without stating
// both; neither is raised or checked here.
CustomerEntry CustomerEntry::copyWith(const QDateTime& newUpdatedAt, qint64 newVersion,
                                      const CustomerEntryChanges& changes) const {
    // Fields not named below carry over from this record; a field newly added to the changes has
    // no effect until it gets its own line here.
    CustomerEntry copy = *this;
    copy.updatedAt = newUpdatedAt;
    copy.version = newVersion;
    replaceIfGiven(copy.name, changes.name);
    replaceIfGiven(copy.email, changes.email);
    replaceIfGiven(copy.phone, changes.phone);
    replaceIfGiven(copy.defaultPaymentTermDays, changes.defaultPaymentTermDays);
    replaceIfGiven(copy.allowAccountSales, changes.allowAccountSales);
    replaceIfGiven(copy.creditLimitCents, changes.creditLimitCents);
    replaceIfGiven(copy.invoiceEmail, changes.invoiceEmail);
    replaceIfGiven(copy.firstName, changes.firstName);
    replaceIfGiven(copy.lastName, changes.lastName);
    replaceIfGiven(copy.companyName, changes.companyName);
    replaceIfGiven(copy.street, changes.street);
    replaceIfGiven(copy.houseNumber, changes.houseNumber);
    replaceIfGiven(copy.postalCode, changes.postalCode);
    replaceIfGiven(copy.city, changes.city);
    replaceIfGiven(copy.note, changes.note);
    replaceIfGiven(copy.allergens, changes.allergens);
    replaceIfGiven(copy.isActive, changes.isActive);
    replaceIfGiven(copy.deletedAt, changes.deletedAt);
    return copy;
}

} // namespace venquil
