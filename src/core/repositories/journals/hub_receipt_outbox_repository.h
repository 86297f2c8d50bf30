#pragma once

// The satellite's queue of receipts for the main register: a receipt is parked here just before its
// push and removed once the main register has taken it. Failed pushes are counted and retried without
// limit by the sales session controller.

#include <QDateTime>
#include <QString>

#include <vector>

namespace venquil {

class AppDatabase;

namespace sql {
class Connection;
}

// A receipt still to push: its payload and its sale.
struct HubReceiptOutboxPendingEntry {
    QString payloadJson;
    QString saleId;

    bool operator==(const HubReceiptOutboxPendingEntry&) const = default;
};

// Synchronous; call inside a database job. Database errors (sql::SqlError) reach the caller.
class HubReceiptOutboxRepository {
public:
    static constexpr int kPendingLimit = 200;

    explicit HubReceiptOutboxRepository(AppDatabase& database) : _database(database) {}

    // Parks the receipt of a sale; a receipt already parked for the sale gets the new payload and time
    // and keeps its failure count and error. An invalid time throws std::invalid_argument.
    void upsert(const QString& saleId, const QString& payloadJson, const QDateTime& createdAt);

    // The 200 oldest receipts by creation time, oldest first, however often they failed.
    std::vector<HubReceiptOutboxPendingEntry> listPending();

    // Counts one more failed push and keeps its error text; no row for the sale: nothing changes.
    void recordFailure(const QString& saleId, const QString& error);

    // Removes the sale's receipt; no row: nothing changes.
    void remove(const QString& saleId);

private:
    AppDatabase& _database;
};

} // namespace venquil
