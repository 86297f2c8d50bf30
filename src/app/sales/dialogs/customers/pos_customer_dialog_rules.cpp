/*
 * Turns customer records into the texts of the picker and the editor, typed texts into an edit,
 * and refusal codes into Dutch sentences. Nothing is stored between calls: a filter run rebuilds
 * the search text of each customer it tests. In an edit, no value and an empty text mean different
 * things, and savedField makes that choice for all fields.
 */
#include "app/sales/dialogs/customers/pos_customer_dialog_rules.h"

#include <QStringList>

namespace venquil {

// A missing company or city leaves its separator in place: "Jan" with neither and record number 12
// gives "jan", three spaces and "12".
QString posCustomerSearchText(const CustomerEntry& customer) {
    return (customer.displayName() + QLatin1Char(' ') + customer.companyName.value_or(QString()) +
            QLatin1Char(' ') + customer.city.value_or(QString()) + QLatin1Char(' ') +
            QString::number(customer.recordNr))
        .toLower();
}

std::vector<CustomerEntry> posCustomerFilter(const std::vector<CustomerEntry>& customers,
                                             const QString& query) {
    // A query of only spaces becomes empty here and so returns the whole list. Otherwise the query
    // is matched as one piece of text, so "1" finds record 12 as well as 21.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return customers;
    std::vector<CustomerEntry> matches;
    for (const CustomerEntry& customer : customers)
        if (posCustomerSearchText(customer).contains(q))
            matches.push_back(customer);
    return matches;
}

QString posCustomerRowSubtitle(const CustomerEntry& customer) {
    QStringList parts;
    if (customer.recordNr > 0)
        parts << QStringLiteral("#") + QString::number(customer.recordNr);
    if (customer.companyName && !customer.companyName->isEmpty())
        parts << *customer.companyName;
    if (customer.city && !customer.city->isEmpty())
        parts << *customer.city;
    // Joining only the parts that were added avoids stray separators: record 12 without a company
    // in Breda reads "#12 · Breda".
    return parts.join(QStringLiteral(" · "));
}

QString posCustomerPickerEmptyText(bool noCustomersAtAll) {
    return noCustomersAtAll ? QStringLiteral("Nog geen klanten. Maak ze aan onder Beheer → Klanten.")
                            : QStringLiteral("Geen klant gevonden voor deze zoekterm.");
}

QString posCustomerEditorTitle(const CustomerEntry& customer) {
    return QStringLiteral("Klant wijzigen — ") + customer.displayName();
}

std::optional<QString> posCustomerTrimOrNull(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

namespace pos_customer_dialog_rules_detail {

// With "Breda" stored, typing " Utrecht " gives "Utrecht" and a blank field gives an empty text;
// with nothing stored, a blank field gives none. A typed text equal to the stored one is still
// returned, so an unchanged field stays part of the edit.
std::optional<QString> savedField(const std::optional<QString>& stored, const std::optional<QString>& typed) {
    if (std::optional<QString> value = posCustomerTrimOrNull(typed.value_or(QString())))
        return value;
    // Emptied by the operator: an empty text clears the stored value.
    if (stored && !stored->trimmed().isEmpty())
        return QString();
    return std::nullopt;
}

} // namespace pos_customer_dialog_rules_detail

// The stored customer should be the one the editor was filled from, since it decides whether a
// blank field is cleared or kept. Fields are judged one by one; a rule across several fields shows
// up only as a refusal of the save.
PosCustomerEdit posCustomerEditFrom(const CustomerEntry& stored, const PosCustomerEdit& typed) {
    using pos_customer_dialog_rules_detail::savedField;
    PosCustomerEdit edit;
    edit.firstName = savedField(stored.firstName, typed.firstName);
    edit.lastName = savedField(stored.lastName, typed.lastName);
    edit.companyName = savedField(stored.companyName, typed.companyName);
    edit.email = savedField(stored.email, typed.email);
    edit.phone = savedField(stored.phone, typed.phone);
    edit.street = savedField(stored.street, typed.street);
    edit.houseNumber = savedField(stored.houseNumber, typed.houseNumber);
    edit.postalCode = savedField(stored.postalCode, typed.postalCode);
    edit.city = savedField(stored.city, typed.city);
    edit.note = savedField(stored.note, typed.note);
    return edit;
}

// Validation codes must match exactly, while the rights refusal is recognised by its ending,
// whatever stands before it. Only that refusal passes its message on; with a blank message, or for
// an unknown code, the general text is used.
QString posCustomerSaveRefusalText(const QString& code, const QString& message) {
    if (code == QLatin1String("validation.related_record_not_found"))
        return QStringLiteral("Deze klant bestaat niet meer.");
    if (code == QLatin1String("validation.invalid_version"))
        return QStringLiteral("Deze klant is intussen elders gewijzigd. Sluit en open de klant opnieuw.");
    if (code == QLatin1String("validation.required"))
        return QStringLiteral("Vul een voornaam, achternaam of bedrijfsnaam in.");
    if (code == QLatin1String("validation.invalid_format"))
        return QStringLiteral("Ongeldig e-mailadres. Vul één e-mailadres in, bijv. naam@voorbeeld.nl.");
    // The rights refusal is written for operators already.
    if (code.endsWith(QLatin1String(".permission_denied")) && !message.trimmed().isEmpty())
        return message;
    return posCustomerSaveFailedText();
}

QString posCustomerSaveFailedText() {
    return QStringLiteral("Klant kon niet worden opgeslagen. Probeer opnieuw.");
}

} // namespace venquil
