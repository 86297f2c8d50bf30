#pragma once

// The accounts receivable the portal hands back: its customers (snake-case rows) and the status and paid
// amount of invoices, stored into the register database. Synchronous; call inside a database job.

#include "core/domain/sales/customer_entry.h"
#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The customer of a pulled row, with the register's tenant and source "cloud"; none without a text "id".
// When `stored` is given the customer starts from it, so its creation time and the billing name and
// address (which the portal's row never carries) are kept. A value of the wrong JSON type raises
// CloudRowValueError.
std::optional<CustomerEntry> customerFromCloudRow(const Json& row, const QString& tenantId,
                                                  const QDateTime& now,
                                                  const std::optional<CustomerEntry>& stored = std::nullopt);

struct PulledCustomersOutcome {
    std::vector<CustomerEntry> stored; // inserted or replaced, in list order
    QStringList skipped;               // "id=<id>: <reason>" per row that could not be stored
};

// Stores the rows whose version is higher than the stored one (new customers too), in one transaction; a
// row that cannot be stored is skipped and named, the rest is still stored.
PulledCustomersOutcome storePulledCustomers(AppDatabase& database, const Json& customers,
                                            const QString& tenantId, const QDateTime& now);

struct PulledInvoiceStatusesOutcome {
    int updated = 0;
    QStringList skipped;
};

// Writes status and paid amount ("paidCents" as a number or a numeric text, else the invoice total) of
// every known invoice where either differs. An invoice with a local payment the portal has not accepted
// yet is left alone until it has.
PulledInvoiceStatusesOutcome storePulledInvoiceStatuses(AppDatabase& database, const Json& invoices,
                                                        const QDateTime& now);

} // namespace venquil
