#pragma once

// The local copy of the main register's invoices on an extra register, and the readers of the invoice,
// line and payment objects the main register sends. Readers reject an object that lacks a required key
// (the result is none); an optional key that holds a value of the wrong JSON type is an error
// (std::invalid_argument), which fails the whole copy.

#include "core/domain/money/invoice_entries.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

// A text that parses as an ISO 8601 date-time, in UTC; anything else is none.
std::optional<QDateTime> factuurDatum(const Json& value);

// Needs "id" and "customerId" texts, "invoiceDate" and "dueDate" dates and an integer "totalCents".
// Defaults: creation time = invoice date, no number, status "issued", subtotal = total, tax and paid 0,
// "EUR", version 1, update time = creation time, not deleted. Tenant and location (none when empty) are
// the given ones, source local.
std::optional<InvoiceEntry> factuurUitMap(const Json& map, const QString& locationId,
                                          const QString& tenantId);

// Needs "id" and "name" texts and a number "quantity"; prices default to 0, a creation time that is not a
// date to `now`.
std::optional<InvoiceLineEntry> factuurregelUitMap(const Json& map, const QString& invoiceId,
                                                   const QString& tenantId, const QDateTime& now);

// Needs "id", "invoiceId", "customerId" and "commandId" texts, an integer "amountCents" and a "receivedAt"
// date. The device is `deviceId` when given, else the map's; "paidVia" defaults to "cash", the creation
// time to the receipt time; the sync time is `syncedAt`.
std::optional<InvoicePaymentEntry> ontvangstUitMap(const Json& map, const QString& locationId,
                                                   const QString& tenantId,
                                                   const std::optional<QString>& deviceId,
                                                   const std::optional<QDateTime>& syncedAt);

// Inside a job: `invoice` with the paid amount and status its stored payments give, when they add up to
// more than its own paid amount; else unchanged.
InvoiceEntry factuurMetOntvangsten(AppDatabase& database, InvoiceEntry invoice);

// Copies the main register's invoice list into the local store in one transaction: each accepted invoice
// object is inserted or overwritten; with a "lines" list its lines are replaced; sales of "saleIds" that
// have no invoice link yet get one; "payments" are stored as already passed on (a command id that is
// stored already is skipped). An invoice new to this store whose stored payments add up to more than its
// paid amount takes that sum and the status that goes with it (payments may be stored before their
// invoice). Elements that are not objects or are rejected are skipped. Returns the number of invoices
// copied. Call inside a database job.
int spiegelFacturen(AppDatabase& database, const Json& invoices, const QString& locationId,
                    const QString& tenantId, const Clock& clock = SystemClock::instance(),
                    IdSource& ids = UuidIdSource::instance());

} // namespace venquil
