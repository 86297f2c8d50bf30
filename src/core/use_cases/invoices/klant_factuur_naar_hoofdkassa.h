#pragma once

// On an extra register: reports the customers changed here and the invoice payments booked here to the
// main register, which owns the location's customers and invoices. Each report is a pending event of the
// sync outbox (version 1); the outbox processor delivers it.

#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <QString>

namespace venquil {

class AppDatabase;
struct CustomerEntry;
struct InvoicePaymentEntry;

// The payment object the main register reads: "id", "invoiceId", "customerId", "deviceId",
// "amountCents", "paidVia", "paymentMethodId", "receivedAt", "actorUserId", "commandId", "note",
// "createdAt" (times ISO 8601 in UTC, absent values null).
Json ontvangstNaarMap(const InvoicePaymentEntry& payment);

// Synchronous; call inside a database job. The events carry the given tenant, location and device ids.
class KlantFactuurNaarHoofdkassa {
public:
    static const QString& kCustomerEvent() {
        static const QString value = QStringLiteral("customer.upserted.satellite");
        return value;
    }
    static const QString& kPaymentEvent() {
        static const QString value = QStringLiteral("invoice.payment.satellite");
        return value;
    }

    KlantFactuurNaarHoofdkassa(AppDatabase& database, QString tenantId, QString locationId, QString deviceId,
                               const Clock& clock = SystemClock::instance(),
                               IdSource& ids = UuidIdSource::instance())
        : _database(database), _tenantId(std::move(tenantId)), _locationId(std::move(locationId)),
          _deviceId(std::move(deviceId)), _clock(clock), _ids(ids) {}

    // "customer.upserted.satellite", key "klant:<id>:v<version>", payload the customer's snapshot.
    void meldKlant(const CustomerEntry& customer);
    // "invoice.payment.satellite", key "ontvangst:<command id>", payload the payment object.
    void meldOntvangst(const InvoicePaymentEntry& payment);

private:
    void zet(const QString& eventType, const QString& idempotencyKey, const Json& payload);

    AppDatabase& _database;
    QString _tenantId;
    QString _locationId;
    QString _deviceId;
    const Clock& _clock;
    IdSource& _ids;
};

} // namespace venquil
