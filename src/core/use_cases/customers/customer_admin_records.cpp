/*
 * Pure functions that turn editor fields or a stored customer into a complete record; the id,
 * record number and time come from the caller and nothing is saved here. Create and update both
 * set the name parts first and then derive the display name from the result. Update and delete
 * work on a copy, so the customer passed in stays unchanged.
 */
#include "core/use_cases/customers/customer_admin_records.h"

#include <QStringList>

namespace venquil {

namespace {

// Only blank text is dropped; other text keeps its outer spaces, so " Anna " is stored as given
// while the derived name uses "Anna".
std::optional<QString> valueOf(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QString deriveCustomerName(const std::optional<QString>& companyName, const std::optional<QString>& firstName,
                           const std::optional<QString>& lastName) {
    QStringList parts;
    // The list order puts the first name before the last, and the pointers let the loop read both
    // optionals without copying them.
    for (const auto* part : {&firstName, &lastName}) {
        if (*part && !(*part)->trimmed().isEmpty())
            parts << (*part)->trimmed();
    }
    const QString person = parts.join(QLatin1Char(' '));
    if (!person.isEmpty())
        return person;
    // Reached only when both name parts are blank: "Anna" with company "Bakery" gives "Anna", and
    // the company alone gives "Bakery".
    return companyName ? companyName->trimmed() : QString();
}

CustomerEntry newCustomerFrom(const CustomerCreateFields& f, const QString& id, const QString& tenantId,
                              qint64 recordNr, const QDateTime& now) {
    CustomerEntry c;
    c.id = id;
    c.tenantId = tenantId;
    c.firstName = valueOf(f.firstName);
    c.lastName = valueOf(f.lastName);
    c.companyName = valueOf(f.companyName);
    c.name = deriveCustomerName(c.companyName, c.firstName, c.lastName);
    c.email = valueOf(f.email);
    c.phone = valueOf(f.phone);
    c.defaultPaymentTermDays = f.defaultPaymentTermDays;
    c.allowAccountSales = f.allowAccountSales;
    c.creditLimitCents = f.creditLimitCents;
    c.invoiceEmail = valueOf(f.invoiceEmail);
    c.recordNr = recordNr;
    c.street = valueOf(f.street);
    c.houseNumber = valueOf(f.houseNumber);
    c.postalCode = valueOf(f.postalCode);
    c.city = valueOf(f.city);
    c.note = valueOf(f.note);
    c.allergens = valueOf(f.allergens);
    c.isActive = true;
    c.version = 1;
    c.source = MasterdataSource::local;
    c.createdAt = now;
    c.updatedAt = now;
    return c;
}

CustomerEntry updatedCustomerFrom(const CustomerEntry& customer, const CustomerUpdateFields& f,
                                  const QDateTime& now) {
    // Starting from a full copy is what preserves the fields not assigned below, such as tenant
    // and record number.
    CustomerEntry c = customer;
    c.firstName = f.firstName.applyTo(customer.firstName);
    c.lastName = f.lastName.applyTo(customer.lastName);
    c.companyName = f.companyName.applyTo(customer.companyName);
    // Reads the changed copy, so it has to follow the three assignments above; using the stored
    // values would leave the old name in place.
    c.name = deriveCustomerName(c.companyName, c.firstName, c.lastName);
    c.email = f.email.applyTo(customer.email);
    c.phone = f.phone.applyTo(customer.phone);
    c.defaultPaymentTermDays = f.defaultPaymentTermDays.applyTo(customer.defaultPaymentTermDays);
    // This flag has two states, not three: an absent value keeps the stored one, and it cannot be
    // cleared.
    c.allowAccountSales = f.allowAccountSales.value_or(customer.allowAccountSales);
    c.creditLimitCents = f.creditLimitCents.applyTo(customer.creditLimitCents);
    c.invoiceEmail = f.invoiceEmail.applyTo(customer.invoiceEmail);
    c.street = f.street.applyTo(customer.street);
    c.houseNumber = f.houseNumber.applyTo(customer.houseNumber);
    c.postalCode = f.postalCode.applyTo(customer.postalCode);
    c.city = f.city.applyTo(customer.city);
    c.note = f.note.applyTo(customer.note);
    c.allergens = f.allergens.applyTo(customer.allergens);
    // UpdateCustomerFoundationCommandExecutor refuses a version that is not above the stored one,
    // so a record without this step would be rejected.
    c.version = customer.version + 1;
    c.updatedAt = now;
    return c;
}

// Only the active flag, deletion time, version and update time change; name and contact details
// stay in the record.
CustomerEntry deletedCustomerFrom(const CustomerEntry& customer, const QDateTime& now) {
    CustomerEntry c = customer;
    c.isActive = false;
    c.deletedAt = now;
    c.version = customer.version + 1;
    c.updatedAt = now;
    return c;
}

} // namespace venquil
