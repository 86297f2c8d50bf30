#include "core/use_cases/invoices/klant_factuur_naar_hoofdkassa.h"

#include "core/domain/customer_entry.h"
#include "core/domain/invoice_entries.h"
#include "core/repositories/sync_event_outbox_repository.h"
#include "core/use_cases/customers/customer_snapshot.h"

#include <optional>

namespace venquil {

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

void KlantFactuurNaarHoofdkassa::meldKlant(const CustomerEntry& customer) {
    zet(kCustomerEvent(), QStringLiteral("klant:%1:v%2").arg(customer.id).arg(customer.version),
        customerSnapshot(customer));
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
