#include "core/use_cases/customers/customer_ar_json.h"

#include "core/domain/customer_entry.h"
#include "core/domain/invoice_entries.h"

#include <optional>

namespace venquil {

namespace {

template <typename T> Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json timeOrNull(const std::optional<QDateTime>& time) {
    return time ? Json(time->toUTC().toString(Qt::ISODateWithMs)) : Json(nullptr);
}

} // namespace

Json customerArJson(const CustomerEntry& c) {
    Json j = Json::object();
    j["id"] = c.id;
    j["locationId"] = orNull(c.locationId);
    j["recordNr"] = c.recordNr;
    j["name"] = c.displayName();
    j["firstName"] = orNull(c.firstName);
    j["lastName"] = orNull(c.lastName);
    j["companyName"] = orNull(c.companyName);
    j["email"] = orNull(c.email);
    j["phone"] = orNull(c.phone);
    j["street"] = orNull(c.street);
    j["houseNumber"] = orNull(c.houseNumber);
    j["postalCode"] = orNull(c.postalCode);
    j["city"] = orNull(c.city);
    j["vatNumber"] = orNull(c.vatNumber);
    j["customerNumber"] = orNull(c.customerNumber);
    j["note"] = orNull(c.note);
    j["allergens"] = orNull(c.allergens);
    j["priceListId"] = orNull(c.priceListId);
    j["discountPercentBps"] = orNull(c.discountPercentBps);
    j["allowAccountSales"] = c.allowAccountSales;
    j["invoiceEmail"] = orNull(c.invoiceEmail);
    j["defaultPaymentTermDays"] = orNull(c.defaultPaymentTermDays);
    j["creditLimitCents"] = orNull(c.creditLimitCents);
    j["isActive"] = c.isActive;
    j["version"] = c.version;
    j["deletedAt"] = timeOrNull(c.deletedAt);
    return j;
}

Json invoicePaymentArJson(const InvoicePaymentEntry& p) {
    Json j = Json::object();
    j["id"] = p.id;
    j["locationId"] = orNull(p.locationId);
    j["deviceId"] = orNull(p.deviceId);
    j["invoiceId"] = p.invoiceId;
    j["customerId"] = p.customerId;
    j["amountCents"] = p.amountCents;
    j["paidVia"] = p.paidVia;
    j["paymentMethodId"] = orNull(p.paymentMethodId);
    j["receivedAt"] = p.receivedAt.toUTC().toString(Qt::ISODateWithMs);
    j["actorUserId"] = orNull(p.actorUserId);
    j["commandId"] = p.commandId;
    j["note"] = orNull(p.note);
    return j;
}

} // namespace venquil
