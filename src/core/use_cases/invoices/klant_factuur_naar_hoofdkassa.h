#pragma once

// On an extra register: reports the customers changed here, the invoices issued here and the invoice
// payments booked here to the main register, which owns the location's customers and invoices. Each report
// is a pending event of the sync outbox (version 1); the outbox processor delivers it, to the main register
// only.

#include "core/domain/sales/customer_entry.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/invoices/factuur_maps.h"

#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;
struct InvoiceEntry;
struct InvoicePaymentEntry;

// True for exactly the three event types only the main register accepts: customers, invoices and
// invoice payments of another register.
bool isKlantFactuurVoorHoofdkassa(const QString& eventType);

// Synchronous; call inside a database job. The events carry the given tenant, location and device ids.
class KlantFactuurNaarHoofdkassa {
public:
    static const QString& kCustomerEvent() {
        static const QString value = QStringLiteral("customer.upserted.satellite");
        return value;
    }
    static const QString& kInvoiceEvent() {
        static const QString value = QStringLiteral("invoice.issued.satellite");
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
    // "invoice.issued.satellite", key "factuur:<id>", payload {"invoice", "lines", "saleIds"} with the
    // invoice's stored lines and sale links, plus "customer" (its snapshot) when one is given.
    void meldFactuur(const InvoiceEntry& invoice, const std::optional<CustomerEntry>& customer);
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
