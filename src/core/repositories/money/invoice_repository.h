#pragma once

// The invoices of a location, their links to finalized sales and the lines copied from those sales. The
// store decides nothing about invoices: numbers, amounts and statuses are written as their callers pass
// them. None of the operations opens a transaction; they run in the caller's.

#include "core/domain/money/invoice_entries.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

class AppDatabase;

// A stored row that cannot be mapped to its record (a null required column, a wrong type, an unknown
// source name).
class InvoiceRowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Synchronous; call inside a database job.
class InvoiceRepository {
public:
    explicit InvoiceRepository(AppDatabase& database) : _database(database) {}

    // A plain insert of every column; a taken id throws the database's constraint error.
    void create(const InvoiceEntry& invoice);
    // Inserts the invoice, or overwrites every column of the row with its id.
    void upsert(const InvoiceEntry& invoice);
    // Soft-deleted invoices too. A row that cannot be read throws InvoiceRowError.
    std::optional<InvoiceEntry> findById(const QString& id);
    void updatePaymentStatus(const QString& id, qint64 paidCents, const QString& status,
                             const QDateTime& updatedAt);
    // The new totals, not increments.
    void updateTotals(const QString& id, qint64 subtotalCents, qint64 taxCents, qint64 totalCents,
                      const QDateTime& updatedAt);
    // A null number writes NULL.
    void updateStatus(const QString& id, const std::optional<QString>& invoiceNumber, const QString& status,
                      const QDateTime& updatedAt);
    // Not paid, not cancelled, not deleted (drafts count): earliest due date first, at most 100.
    std::vector<InvoiceEntry> listOpenByCustomer(const QString& customerId, const QString& tenantId);
    // The tenant's undeleted invoices of the location (or without one; an empty location id: all),
    // newest invoice date first, at most 200; onlyOpen leaves out paid, cancelled and draft.
    std::vector<InvoiceEntry> listVoorLocatie(bool onlyOpen, const QString& locationId,
                                              const QString& tenantId);

private:
    AppDatabase& _database;
};

// Synchronous; call inside a database job.
class InvoiceSalesRepository {
public:
    explicit InvoiceSalesRepository(AppDatabase& database) : _database(database) {}

    // A sale that is linked already throws the unique index's constraint error.
    void create(const InvoiceSaleEntry& link);
    std::vector<InvoiceSaleEntry> listSalesForInvoice(const QString& invoiceId);
    std::optional<InvoiceSaleEntry> findBySaleId(const QString& saleId);

private:
    void ensureIndexes();

    AppDatabase& _database;
};

// Synchronous; call inside a database job.
class InvoiceLineRepository {
public:
    explicit InvoiceLineRepository(AppDatabase& database) : _database(database) {}

    void create(const InvoiceLineEntry& line);
    std::vector<InvoiceLineEntry> listByInvoiceId(const QString& invoiceId);
    // Removes every line of the invoice; returns how many.
    int deleteByInvoiceId(const QString& invoiceId);

private:
    AppDatabase& _database;
};

} // namespace venquil
