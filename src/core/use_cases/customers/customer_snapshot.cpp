#include "core/use_cases/customers/customer_snapshot.h"

#include "core/domain/customer_entry.h"

#include <QDateTime>

#include <optional>

namespace venquil {

namespace {

template <typename T> Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

QString isoUtc(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

Json timeOrNull(const std::optional<QDateTime>& time) {
    return time ? Json(isoUtc(*time)) : Json(nullptr);
}

} // namespace

Json customerSnapshot(const CustomerEntry& c) {
    Json s = Json::object();
    s["id"] = c.id;
    s["tenantId"] = c.tenantId;
    s["customerNumber"] = orNull(c.customerNumber);
    s["name"] = c.name;
    s["email"] = orNull(c.email);
    s["phone"] = orNull(c.phone);
    s["billingName"] = orNull(c.billingName);
    s["billingAddress"] = orNull(c.billingAddress);
    s["vatNumber"] = orNull(c.vatNumber);
    s["defaultPaymentTermDays"] = orNull(c.defaultPaymentTermDays);
    s["allowAccountSales"] = c.allowAccountSales;
    s["creditLimitCents"] = orNull(c.creditLimitCents);
    s["invoiceEmail"] = orNull(c.invoiceEmail);
    s["locationId"] = orNull(c.locationId);
    s["recordNr"] = c.recordNr;
    s["firstName"] = orNull(c.firstName);
    s["lastName"] = orNull(c.lastName);
    s["companyName"] = orNull(c.companyName);
    s["street"] = orNull(c.street);
    s["houseNumber"] = orNull(c.houseNumber);
    s["postalCode"] = orNull(c.postalCode);
    s["city"] = orNull(c.city);
    s["note"] = orNull(c.note);
    s["allergens"] = orNull(c.allergens);
    s["priceListId"] = orNull(c.priceListId);
    s["discountPercentBps"] = orNull(c.discountPercentBps);
    s["isActive"] = c.isActive;
    s["version"] = c.version;
    s["source"] = toString(c.source);
    s["createdAt"] = isoUtc(c.createdAt);
    s["updatedAt"] = isoUtc(c.updatedAt);
    s["deletedAt"] = timeOrNull(c.deletedAt);
    return s;
}

} // namespace venquil
