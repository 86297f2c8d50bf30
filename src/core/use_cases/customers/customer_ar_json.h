#pragma once

// The objects the cloud portal's accounts receivable takes: a customer and a payment received on an
// invoice. Every key is always present (absent values as null), in a fixed order; times are ISO 8601 in UTC.

#include "core/json/qt_json.h"

namespace venquil {

struct CustomerEntry;
struct InvoicePaymentEntry;

// "id", "locationId", "recordNr", "name" (the display name), the name, contact, address, VAT, number, note,
// allergen and price-list fields, "discountPercentBps", "allowAccountSales", "invoiceEmail",
// "defaultPaymentTermDays", "creditLimitCents", "isActive", "version", "deletedAt".
Json customerArJson(const CustomerEntry& customer);

// "id", "locationId", "deviceId", "invoiceId", "customerId", "amountCents", "paidVia", "paymentMethodId",
// "receivedAt", "actorUserId", "commandId", "note".
Json invoicePaymentArJson(const InvoicePaymentEntry& payment);

} // namespace venquil
