/*
 * Maps three stored entries field by field to JSON objects, without validation or database access.
 * Fields that may be absent go through jsonOrNull, so a missing value still produces its key.
 * Amounts are passed on in cents, with no conversion to a decimal figure.
 */
#include "core/use_cases/customers/customer_ar_json.h"

#include "core/domain/money/invoice_entries.h"
#include "core/domain/sales/customer_entry.h"

#include <optional>

namespace venquil {

// The tenant id, source and creation and update times of the entry are not part of this object. A
// deleted customer is still written in full, recognisable by "isActive" and "deletedAt".
Json customerArJson(const CustomerEntry& c) {
    Json j = Json::object();
    j["id"] = c.id;
    j["locationId"] = jsonOrNull(c.locationId);
    j["recordNr"] = c.recordNr;
    // Comes from displayName(), whereas the audit snapshot of a customer records the name field
    // itself.
    j["name"] = c.displayName();
    j["firstName"] = jsonOrNull(c.firstName);
    j["lastName"] = jsonOrNull(c.lastName);
    j["companyName"] = jsonOrNull(c.companyName);
    j["email"] = jsonOrNull(c.email);
    j["phone"] = jsonOrNull(c.phone);
    j["street"] = jsonOrNull(c.street);
    j["houseNumber"] = jsonOrNull(c.houseNumber);
    j["postalCode"] = jsonOrNull(c.postalCode);
    j["city"] = jsonOrNull(c.city);
    j["vatNumber"] = jsonOrNull(c.vatNumber);
    j["customerNumber"] = jsonOrNull(c.customerNumber);
    j["note"] = jsonOrNull(c.note);
    j["allergens"] = jsonOrNull(c.allergens);
    j["priceListId"] = jsonOrNull(c.priceListId);
    j["discountPercentBps"] = jsonOrNull(c.discountPercentBps);
    j["allowAccountSales"] = c.allowAccountSales;
    j["invoiceEmail"] = jsonOrNull(c.invoiceEmail);
    j["defaultPaymentTermDays"] = jsonOrNull(c.defaultPaymentTermDays);
    j["creditLimitCents"] = jsonOrNull(c.creditLimitCents);
    j["isActive"] = c.isActive;
    j["version"] = c.version;
    j["deletedAt"] = jsonOrNull(c.deletedAt);
    return j;
}

Json invoicePaymentArJson(const InvoicePaymentEntry& p) {
    Json j = Json::object();
    j["id"] = p.id;
    j["locationId"] = jsonOrNull(p.locationId);
    j["deviceId"] = jsonOrNull(p.deviceId);
    j["invoiceId"] = p.invoiceId;
    j["customerId"] = p.customerId;
    j["amountCents"] = p.amountCents;
    j["paidVia"] = p.paidVia;
    j["paymentMethodId"] = jsonOrNull(p.paymentMethodId);
    // The conversion to UTC must come before formatting, since Qt writes a local time without an
    // offset. A payment received at 14:30:00.250 in a zone two hours ahead of UTC ends in
    // "T12:30:00.250Z".
    j["receivedAt"] = p.receivedAt.toUTC().toString(Qt::ISODateWithMs);
    j["actorUserId"] = jsonOrNull(p.actorUserId);
    j["commandId"] = p.commandId;
    j["note"] = jsonOrNull(p.note);
    return j;
}

// The sale id is a separate argument, so the caller has to look it up; passing none writes null.
Json invoiceArJson(const InvoiceEntry& invoice, const std::optional<QString>& saleId) {
    Json j = Json::object();
    j["id"] = invoice.id;
    j["locationId"] = jsonOrNull(invoice.locationId);
    j["customerId"] = invoice.customerId;
    j["saleId"] = jsonOrNull(saleId);
    j["invoiceNumber"] = jsonOrNull(invoice.invoiceNumber);
    j["invoiceDate"] = jsonUtcTime(invoice.invoiceDate);
    j["dueDate"] = jsonUtcTime(invoice.dueDate);
    j["status"] = invoice.status;
    j["subtotalCents"] = invoice.subtotalCents;
    j["taxCents"] = invoice.taxCents;
    j["totalCents"] = invoice.totalCents;
    // Total and paid are sent side by side and no remainder is calculated: 12100 with 5000 paid
    // goes out as those two numbers, not as 7100.
    j["paidCents"] = invoice.paidCents;
    j["currencyCode"] = invoice.currencyCode;
    j["version"] = invoice.version;
    j["deletedAt"] = jsonOrNull(invoice.deletedAt);
    return j;
}

} // namespace venquil
