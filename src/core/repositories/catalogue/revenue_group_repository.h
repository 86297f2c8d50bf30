#pragma once

#include "core/domain/masterdata_entry.h"
#include "core/json/qt_json.h"

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The revenue groups of `revenue_groups`. Synchronous; call inside a database job.
class RevenueGroupRepository {
public:
    explicit RevenueGroupRepository(AppDatabase& database) : _database(database) {}

    // Inactive and soft-deleted groups are found too.
    std::optional<MasterdataEntry> findById(const QString& id);
    // The live, active groups of every tenant and location, by name in byte order.
    std::vector<MasterdataEntry> listActive();
    // Plain insert; sort_order and record_nr take their defaults.
    void create(const MasterdataEntry& entry);
    // Every column but id, sort_order and record_nr; an unknown id changes nothing.
    void update(const MasterdataEntry& entry);
    // Inserts or overwrites the group of one "revenue_group" snapshot; sort_order and record_nr stay.
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
};

} // namespace venquil
