#pragma once

// The customer records the back office hands to the customer commands: a new customer from the editor's
// fields, a changed copy of a stored one, and its soft-deleted copy.

#include "core/domain/sales/customer_entry.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <type_traits>

namespace venquil {

// One field of a customer update. Three states: kept (the default: the stored value stays), cleared (the
// field gets no value) and given. A given text that is empty after trimming clears the field as well, so
// that emptying a field in the editor removes the stored value.
template <typename T> class CustomerFieldUpdate {
public:
    CustomerFieldUpdate() = default;
    CustomerFieldUpdate(T value)
        : _state(State::given), _value(std::move(value)) {} // NOLINT: implicit on purpose
    static CustomerFieldUpdate cleared() {
        CustomerFieldUpdate update;
        update._state = State::clear;
        return update;
    }
    // A given value when present, a clear when none.
    static CustomerFieldUpdate fromOptional(const std::optional<T>& value) {
        return value ? CustomerFieldUpdate(*value) : cleared();
    }

    bool isKept() const { return _state == State::keep; }
    std::optional<T> applyTo(const std::optional<T>& stored) const {
        switch (_state) {
        case State::keep:
            return stored;
        case State::clear:
            return std::nullopt;
        case State::given:
            break;
        }
        if constexpr (std::is_same_v<T, QString>) {
            if (_value.trimmed().isEmpty())
                return std::nullopt;
        }
        return _value;
    }

private:
    enum class State { keep, clear, given };
    State _state = State::keep;
    T _value{};
};

// The editor's fields of a new customer. An absent value, and a text that is empty after trimming, mean
// the field has no value.
struct CustomerCreateFields {
    std::optional<QString> allergens;
    bool allowAccountSales = false;
    std::optional<QString> city;
    std::optional<QString> companyName;
    std::optional<qint64> creditLimitCents; // none: no limit
    std::optional<qint64> defaultPaymentTermDays;
    std::optional<QString> email;
    std::optional<QString> firstName;
    std::optional<QString> houseNumber;
    std::optional<QString> invoiceEmail;
    std::optional<QString> lastName;
    std::optional<QString> note;
    std::optional<QString> phone;
    std::optional<QString> postalCode;
    std::optional<QString> street;
};

// The changes of a customer update; every field left at its default keeps the stored value.
// `creditLimitCents = CustomerFieldUpdate<qint64>::cleared()` stores no limit.
struct CustomerUpdateFields {
    CustomerFieldUpdate<QString> allergens;
    std::optional<bool> allowAccountSales;
    CustomerFieldUpdate<QString> city;
    CustomerFieldUpdate<QString> companyName;
    CustomerFieldUpdate<qint64> creditLimitCents;
    CustomerFieldUpdate<qint64> defaultPaymentTermDays;
    CustomerFieldUpdate<QString> email;
    CustomerFieldUpdate<QString> firstName;
    CustomerFieldUpdate<QString> houseNumber;
    CustomerFieldUpdate<QString> invoiceEmail;
    CustomerFieldUpdate<QString> lastName;
    CustomerFieldUpdate<QString> note;
    CustomerFieldUpdate<QString> phone;
    CustomerFieldUpdate<QString> postalCode;
    CustomerFieldUpdate<QString> street;
};

// The trimmed first and last name, the non-empty ones joined by one space; when that is empty the
// trimmed company name; the empty text when that is absent too.
QString deriveCustomerName(const std::optional<QString>& companyName, const std::optional<QString>& firstName,
                           const std::optional<QString>& lastName);

// A new active customer of the whole tenant: version 1, source local, created and updated at `now`.
CustomerEntry newCustomerFrom(const CustomerCreateFields& fields, const QString& id, const QString& tenantId,
                              qint64 recordNr, const QDateTime& now);

// `customer` with the changes applied, the name derived again, version + 1 and updated at `now`. Identity,
// record number, location, billing and pricing fields are kept.
CustomerEntry updatedCustomerFrom(const CustomerEntry& customer, const CustomerUpdateFields& fields,
                                  const QDateTime& now);

// `customer` inactive and deleted at `now`, version + 1 and updated at `now`.
CustomerEntry deletedCustomerFrom(const CustomerEntry& customer, const QDateTime& now);

} // namespace venquil
