#pragma once

// The JSON objects in which registers of one location exchange invoices, invoice lines and invoice
// payments. Times are ISO 8601 in UTC; absent values are null. The readers of these objects live in
// spiegel_facturen.h.

#include <nlohmann/json_fwd.hpp>

#include <QString>

namespace venquil {

struct InvoiceEntry;
struct InvoiceLineEntry;
struct InvoicePaymentEntry;

using Json = nlohmann::ordered_json;

// "id", "customerId", "invoiceNumber", "invoiceDate", "dueDate", "status", "subtotalCents", "taxCents",
// "totalCents", "paidCents", "currencyCode", "version", "createdAt", "updatedAt", and "deletedAt" only for
// a deleted invoice.
Json factuurNaarMap(const InvoiceEntry& invoice);

// "id", "sourceSaleLineId", "saleId", "productId", "name", "quantity" (floating point), "unitPriceCents",
// "totalCents", "taxRateId", "revenueGroupId", "createdAt".
Json factuurregelNaarMap(const InvoiceLineEntry& line);

// "id", "invoiceId", "customerId", "deviceId", "amountCents", "paidVia", "paymentMethodId", "receivedAt",
// "actorUserId", "commandId", "note", "createdAt".
Json ontvangstNaarMap(const InvoicePaymentEntry& payment);

// The status an invoice gets from its paid amount: "paid" from the total on, "issued" at 0 or less, else
// "partially_paid".
QString factuurStatusNaBetaling(qint64 paidCents, qint64 totalCents);

} // namespace venquil
