#pragma once

#include "core/domain/sales/sale_entries.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace venquil {

class AppDatabase;

// The sales ledger: `sales` with its `sale_lines` and `sale_payments`. Synchronous; call inside a database
// job. The store opens no transaction: a command writes a sale, its lines and its payments inside its own
// transaction, so that they commit or roll back together. Values are written as given; texts compare
// exactly. Lists leave out (and log) a row whose source cannot be read; a single read of such a row throws.
class SalesRepository {
public:
    explicit SalesRepository(AppDatabase& database) : _database(database) {}

    // Plain insert of all columns; a taken id throws the constraint error.
    void createSale(const SaleEntry& sale);
    std::optional<SaleEntry> findById(const QString& saleId);
    // One of the order's rows: its own sale before any linked return of it, else the oldest return.
    std::optional<SaleEntry> findByOrderId(const QString& orderId);
    // Rewrites the twelve settlement columns of the row with the sale's id (nulls included); every other
    // column, the version among them, keeps its value. An unknown id changes nothing.
    void updateSaleSettlement(const SaleEntry& sale);
    // The returns booked against the sale, oldest first.
    std::vector<SaleEntry> findLinkedRetoursBySaleId(const QString& saleId);
    // Sales of every type and series with that receipt number, newest first, at most 20.
    std::vector<SaleEntry> listByReceiptNumber(const QString& tenantId, const QString& locationId,
                                               qint64 receiptNumber);
    // The newest sales of the tenant and location, at most `limit` (none for a limit below 1).
    std::vector<SaleEntry> listRecentSales(const QString& tenantId, const QString& locationId, qint64 limit);

    // Plain inserts; a taken id throws the constraint error.
    void createSaleLine(const SaleLineEntry& line);
    void createSalePayment(const SalePaymentEntry& payment);
    // The sale's lines in insertion order.
    std::vector<SaleLineEntry> listSaleLines(const QString& saleId);
    // The sale's payments, oldest first (insertion order among equal times).
    std::vector<SalePaymentEntry> listSalePayments(const QString& saleId);
    // The payments of every listed sale in one query, per sale id in the order of listSalePayments.
    std::unordered_map<QString, std::vector<SalePaymentEntry>>
    listSalePaymentsOfSales(const std::vector<QString>& saleIds);

private:
    void ensureIndexes();

    AppDatabase& _database;
};

} // namespace venquil
