/*
 * Writes invoices, their lines and their payments as JSON objects, and derives an invoice's status
 * from what has been paid. The converters only read the entry they are given and share no state.
 * Since the JSON type keeps insertion order, the order of the assignments is the order of the keys
 * in the output.
 */
#include "core/use_cases/invoices/factuur_maps.h"

#include "core/domain/money/invoice_entries.h"
#include "core/json/qt_json.h"

namespace venquil {

Json factuurNaarMap(const InvoiceEntry& invoice) {
    Json j = Json::object();
    j["id"] = invoice.id;
    j["customerId"] = invoice.customerId;
    j["invoiceNumber"] = jsonOrNull(invoice.invoiceNumber);
    j["invoiceDate"] = jsonUtcTime(invoice.invoiceDate);
    j["dueDate"] = jsonUtcTime(invoice.dueDate);
    j["status"] = invoice.status;
    j["subtotalCents"] = invoice.subtotalCents;
    j["taxCents"] = invoice.taxCents;
    j["totalCents"] = invoice.totalCents;
    j["paidCents"] = invoice.paidCents;
    j["currencyCode"] = invoice.currencyCode;
    j["version"] = invoice.version;
    j["createdAt"] = jsonUtcTime(invoice.createdAt);
    j["updatedAt"] = jsonUtcTime(invoice.updatedAt);
    // Other optional fields go out as null, but this key is left out altogether, so its mere
    // presence marks a deletion.
    if (invoice.deletedAt)
        j["deletedAt"] = jsonUtcTime(*invoice.deletedAt);
    return j;
}

// The map does not name the invoice the line belongs to; a reader has to know that from the
// surroundings.
Json factuurregelNaarMap(const InvoiceLineEntry& line) {
    Json j = Json::object();
    j["id"] = line.id;
    j["sourceSaleLineId"] = jsonOrNull(line.sourceSaleLineId);
    j["saleId"] = jsonOrNull(line.saleId);
    j["productId"] = jsonOrNull(line.productId);
    j["name"] = line.name;
    j["quantity"] = line.quantity;
    j["unitPriceCents"] = line.unitPriceCents;
    j["totalCents"] = line.totalCents;
    j["taxRateId"] = jsonOrNull(line.taxRateId);
    j["revenueGroupId"] = jsonOrNull(line.revenueGroupId);
    j["createdAt"] = jsonUtcTime(line.createdAt);
    return j;
}

// Tenant and location stay out of the map, so the reader must know them already.
Json ontvangstNaarMap(const InvoicePaymentEntry& p) {
    Json j = Json::object();
    j["id"] = p.id;
    j["invoiceId"] = p.invoiceId;
    j["customerId"] = p.customerId;
    j["deviceId"] = jsonOrNull(p.deviceId);
    j["amountCents"] = p.amountCents;
    j["paidVia"] = p.paidVia;
    j["paymentMethodId"] = jsonOrNull(p.paymentMethodId);
    j["receivedAt"] = jsonUtcTime(p.receivedAt);
    j["actorUserId"] = jsonOrNull(p.actorUserId);
    j["commandId"] = p.commandId;
    j["note"] = jsonOrNull(p.note);
    j["createdAt"] = jsonUtcTime(p.createdAt);
    return j;
}

QString factuurStatusNaBetaling(qint64 paidCents, qint64 totalCents) {
    // Tested first on purpose: an invoice with total 0 and nothing paid is "paid", not "issued".
    // For a total of 2000, paying 500 gives "partially_paid" and 2000 or more gives "paid".
    if (paidCents >= totalCents)
        return QStringLiteral("paid");
    if (paidCents <= 0)
        return QStringLiteral("issued");
    return QStringLiteral("partially_paid");
}

} // namespace venquil
