#pragma once

#include "core/domain/masterdata_source.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// The fields CustomerEntry::copyWith may replace; an absent value keeps the record's own.
struct CustomerEntryChanges {
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<qint64> defaultPaymentTermDays;
    std::optional<bool> allowAccountSales;
    std::optional<qint64> creditLimitCents;
    std::optional<QString> invoiceEmail;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> companyName;
    std::optional<QString> street;
    std::optional<QString> houseNumber;
    std::optional<QString> postalCode;
    std::optional<QString> city;
    std::optional<QString> note;
    std::optional<QString> allergens;
    std::optional<bool> isActive;
    std::optional<QDateTime> deletedAt;
};

// One customer, also for sales on account and invoices.
struct CustomerEntry {
    QString id;
    QString tenantId;
    std::optional<QString> customerNumber;
    QString name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> billingName;
    std::optional<QString> billingAddress;
    std::optional<QString> vatNumber;
    std::optional<qint64> defaultPaymentTermDays;
    bool allowAccountSales = false;
    std::optional<qint64> creditLimitCents;
    std::optional<QString> invoiceEmail;
    std::optional<QString> locationId; // none for a customer of the whole tenant
    qint64 recordNr = 0;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> companyName;
    std::optional<QString> street;
    std::optional<QString> houseNumber;
    std::optional<QString> postalCode;
    std::optional<QString> city;
    std::optional<QString> note;
    std::optional<QString> allergens;
    std::optional<QString> priceListId;
    std::optional<qint64> discountPercentBps;
    bool isActive = false;
    qint64 version = 0;
    MasterdataSource source = MasterdataSource::local;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    // The trimmed first and last name joined by a space; else the trimmed company name; else `name`.
    QString displayName() const;

    // A copy with the new update time and version and the given changes. A field cannot be cleared this way:
    // an absent change keeps the old value. Identity, billing, pricing and origin fields are always kept.
    CustomerEntry copyWith(const QDateTime& newUpdatedAt, qint64 newVersion,
                           const CustomerEntryChanges& changes = {}) const;

    bool operator==(const CustomerEntry&) const = default;
};

} // namespace venquil
