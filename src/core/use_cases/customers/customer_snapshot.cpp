#include "core/use_cases/customers/customer_snapshot.h"

#include "core/domain/customer_entry.h"

#include <QDateTime>

#include <optional>

namespace venquil {

Json customerSnapshot(const CustomerEntry& c) {
    Json s = Json::object();
    s["id"] = c.id;
    s["tenantId"] = c.tenantId;
    s["customerNumber"] = jsonOrNull(c.customerNumber);
    s["name"] = c.name;
    s["email"] = jsonOrNull(c.email);
    s["phone"] = jsonOrNull(c.phone);
    s["billingName"] = jsonOrNull(c.billingName);
    s["billingAddress"] = jsonOrNull(c.billingAddress);
    s["vatNumber"] = jsonOrNull(c.vatNumber);
    s["defaultPaymentTermDays"] = jsonOrNull(c.defaultPaymentTermDays);
    s["allowAccountSales"] = c.allowAccountSales;
    s["creditLimitCents"] = jsonOrNull(c.creditLimitCents);
    s["invoiceEmail"] = jsonOrNull(c.invoiceEmail);
    s["locationId"] = jsonOrNull(c.locationId);
    s["recordNr"] = c.recordNr;
    s["firstName"] = jsonOrNull(c.firstName);
    s["lastName"] = jsonOrNull(c.lastName);
    s["companyName"] = jsonOrNull(c.companyName);
    s["street"] = jsonOrNull(c.street);
    s["houseNumber"] = jsonOrNull(c.houseNumber);
    s["postalCode"] = jsonOrNull(c.postalCode);
    s["city"] = jsonOrNull(c.city);
    s["note"] = jsonOrNull(c.note);
    s["allergens"] = jsonOrNull(c.allergens);
    s["priceListId"] = jsonOrNull(c.priceListId);
    s["discountPercentBps"] = jsonOrNull(c.discountPercentBps);
    s["isActive"] = c.isActive;
    s["version"] = c.version;
    s["source"] = toString(c.source);
    s["createdAt"] = jsonUtcTime(c.createdAt);
    s["updatedAt"] = jsonUtcTime(c.updatedAt);
    s["deletedAt"] = jsonOrNull(c.deletedAt);
    return s;
}

} // namespace venquil
