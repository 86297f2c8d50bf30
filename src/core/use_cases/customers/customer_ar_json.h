#pragma once

// The objects the cloud portal's accounts receivable takes: a customer, an invoice and a payment received
// on an invoice. Every key is always present (absent values as null), in a fixed order; times are ISO 8601 in
// UTC.

#include "core/json/qt_json.h"

#include <QString>

#include <optional>

namespace venquil {

struct CustomerEntry;
struct InvoiceEntry;
struct InvoicePaymentEntry;

// "id", "locationId", "recordNr", "name" (the display name), the name, contact, address, VAT, number, note,
// allergen and price-list fields, "discountPercentBps", "allowAccountSales", "invoiceEmail",
// "defaultPaymentTermDays", "creditLimitCents", "isActive", "version", "deletedAt".
Json customerArJson(const CustomerEntry& customer);

// "id", "locationId", "deviceId", "invoiceId", "customerId", "amountCents", "paidVia", "paymentMethodId",
// "receivedAt", "actorUserId", "commandId", "note".
Json invoicePaymentArJson(const InvoicePaymentEntry& payment);

// The invoice: "id", "locationId", "customerId", "saleId" (the sale it was made for, null when none),
// "invoiceNumber", "invoiceDate", "dueDate", "status", "subtotalCents", "taxCents", "totalCents",
// "paidCents", "currencyCode", "version", "deletedAt".
Json invoiceArJson(const InvoiceEntry& invoice, const std::optional<QString>& saleId);

} // namespace venquil
