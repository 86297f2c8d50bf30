#pragma once

// The payments received on invoices, each stored at most once per command, with the mark of whether it
// has been handed on to the portal or the main register. The invoice itself is not touched here.

#include "core/domain/money/invoice_entries.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace venquil {

class AppDatabase;

// Synchronous; call inside a database job.
class InvoicePaymentRepository {
public:
    explicit InvoicePaymentRepository(AppDatabase& database) : _database(database) {}

    // False, writing nothing, when a payment with the same command id is stored already (in any tenant,
    // for any invoice); else inserts every column as passed and returns true. A taken id with a new
    // command id throws the database's constraint error.
    bool create(const InvoicePaymentEntry& payment);
    // Earliest received first.
    std::vector<InvoicePaymentEntry> listByInvoice(const QString& invoiceId);
    // The tenant's payments not yet handed on, oldest received first, at most 100.
    std::vector<InvoicePaymentEntry> listNietGesynct(const QString& tenantId);
    // Sets synced_at of every listed payment (marked ones again); unknown ids are passed over.
    void markeerGesynct(const QStringList& paymentIds, const QDateTime& syncedAt);

private:
    AppDatabase& _database;
};

} // namespace venquil
