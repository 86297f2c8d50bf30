/*
 * Turns a customer, an issued invoice or an invoice payment into one pending row of the sync
 * outbox. The three report methods build a JSON payload and an idempotency key, and all of them
 * write through zet. The invoice report reads its lines and sale links back from the database, so
 * both must be stored before it is called.
 */
#include "core/use_cases/invoices/klant_factuur_naar_hoofdkassa.h"

#include "core/domain/money/invoice_entries.h"
#include "core/domain/sales/customer_entry.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/use_cases/customers/customer_snapshot.h"

#include <optional>

namespace venquil {

// KlantFactuurOpHoofdkassa::verwerk branches on the same three types, so a new event type has to
// be added in both places.
bool isKlantFactuurVoorHoofdkassa(const QString& eventType) {
    return eventType == KlantFactuurNaarHoofdkassa::kCustomerEvent() ||
           eventType == KlantFactuurNaarHoofdkassa::kInvoiceEvent() ||
           eventType == KlantFactuurNaarHoofdkassa::kPaymentEvent();
}

void KlantFactuurNaarHoofdkassa::meldKlant(const CustomerEntry& customer) {
    // The version is part of the key: customer c1 at version 3 gives "klant:c1:v3", and a change
    // to version 4 gives a new key instead of repeating the old one.
    zet(kCustomerEvent(), QStringLiteral("klant:%1:v%2").arg(customer.id).arg(customer.version),
        customerSnapshot(customer));
}

void KlantFactuurNaarHoofdkassa::meldFactuur(const InvoiceEntry& invoice,
                                             const std::optional<CustomerEntry>& customer) {
    Json lines = Json::array();
    for (const InvoiceLineEntry& line : InvoiceLineRepository(_database).listByInvoiceId(invoice.id))
        lines.push_back(factuurregelNaarMap(line));
    Json saleIds = Json::array();
    for (const InvoiceSaleEntry& link : InvoiceSalesRepository(_database).listSalesForInvoice(invoice.id))
        saleIds.push_back(link.saleId);
    Json payload = Json::object();
    payload["invoice"] = factuurNaarMap(invoice);
    payload["lines"] = std::move(lines);
    payload["saleIds"] = std::move(saleIds);
    // The key is left out, not set to null, when there is no customer; the main register looks for
    // an object here.
    if (customer)
        payload["customer"] = customerSnapshot(*customer);
    // No version in this key, unlike a customer's: an invoice is reported under one key however
    // often this runs.
    zet(kInvoiceEvent(), QStringLiteral("factuur:") + invoice.id, payload);
}

void KlantFactuurNaarHoofdkassa::meldOntvangst(const InvoicePaymentEntry& payment) {
    zet(kPaymentEvent(), QStringLiteral("ontvangst:") + payment.commandId, ontvangstNaarMap(payment));
}

void KlantFactuurNaarHoofdkassa::zet(const QString& eventType, const QString& idempotencyKey,
                                     const Json& payload) {
    // One id serves as both the row id and the event id.
    const QString id = _ids.newId();
    SyncEventOutboxRepository(_database, _clock)
        .insertPending(SyncEventOutboxInsert{id, id, idempotencyKey, _tenantId, _locationId, _deviceId,
                                             eventType, 1, jsonText(payload), _clock.nowUtc()});
}

} // namespace venquil
