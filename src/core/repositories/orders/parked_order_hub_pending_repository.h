#pragma once

// The parked bills of this register that the main register does not hold (yet): noted when a park is
// committed on an extra register, with the reason the main register gave (or that it did not answer), and
// cleared once it took the bill or the bill leaves the parked state. The parked list shows them and the
// register offers them again later. The table is not part of the registered schema: it is created on first
// use when it is missing.

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

struct ParkedOrderHubPending {
    QString orderId;
    QString reason; // for the operator, in Dutch
    QDateTime notedAt;

    bool operator==(const ParkedOrderHubPending&) const = default;
};

class ParkedOrderHubPendingRepository {
public:
    static constexpr const char* kCreateTableSql =
        "CREATE TABLE IF NOT EXISTS parked_order_hub_pending (order_id TEXT NOT NULL PRIMARY KEY, "
        "reason TEXT NOT NULL, noted_at INTEGER NOT NULL)";
    // What one pass reads and offers again: more than any register keeps parked.
    static constexpr int kListLimit = 500;

    explicit ParkedOrderHubPendingRepository(AppDatabase& database) : _database(database) {}

    void note(const QString& orderId, const QString& reason, const QDateTime& at);
    void clear(const QString& orderId);
    std::optional<ParkedOrderHubPending> find(const QString& orderId);
    // Oldest first, at most `kListLimit`.
    std::vector<ParkedOrderHubPending> list();

private:
    void ensureTable();

    AppDatabase& _database;
};

} // namespace venquil
