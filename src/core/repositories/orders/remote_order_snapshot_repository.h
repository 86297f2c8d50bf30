#pragma once

#include "core/json/qt_json.h"
#include "core/runtime/clock.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The local copies of the table orders other registers hold (`remote_order_snapshots`). Synchronous;
// call inside a database job. The snapshot content is kept whole and not interpreted.
class RemoteOrderSnapshotRepository {
public:
    explicit RemoteOrderSnapshotRepository(AppDatabase& database,
                                           const Clock& clock = SystemClock::instance())
        : _database(database), _clock(clock) {}

    // Inserts the order's row or overwrites all of its columns; updated_at is this register's clock. A
    // snapshot nested deeper than a peer's JSON may be, or larger than kMaxSnapshotBytes as text, is refused
    // like one with a key of the wrong type (MasterdataSnapshotStateError) and writes nothing.
    void upsertSnapshot(const QString& locationId, const QString& orderId, std::optional<qint64> orderNumber,
                        const Json& snapshot, const QString& snapshotType, const QString& sourceDeviceId,
                        const std::optional<QString>& tableId);
    // No stored row is no error.
    void removeSnapshot(const QString& orderId);
    // In one transaction: drops the location's rows, then stores each snapshot of the list (those
    // without "orderId" skipped; a later one with the same id wins). A key of the wrong type fails the
    // whole call and leaves the table as it was.
    void replaceAll(const QString& locationId, const std::vector<Json>& snapshots);
    // The location's "table_order" snapshots, unsorted. A payload that is not a JSON object is logged
    // and left out.
    std::vector<Json> listTableOrders(const QString& locationId);

    static constexpr const char* kTableOrderType = "table_order";
    // A table order packs at most a few hundred lines; far below this.
    static constexpr std::size_t kMaxSnapshotBytes = 4 * 1024 * 1024;

private:
    AppDatabase& _database;
    const Clock& _clock;
};

} // namespace venquil
