#pragma once

#include "core/domain/sales/order_entries.h"
#include "core/json/qt_json.h"

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The floor tables of `tables`. Synchronous; call inside a database job. Compares no versions and
// stamps nothing: callers pass finished records.
class TableRepository {
public:
    explicit TableRepository(AppDatabase& database) : _database(database) {}

    // Inserts or wholly overwrites the table of one "floor_table" master-data snapshot.
    void upsertFromSnapshot(const Json& snapshot);
    // Not scoped; inactive and soft-deleted tables are found too.
    std::optional<TableFoundationEntry> findById(const QString& id);
    // Every column from the entry except section_id, which stays NULL. An existing id fails.
    void create(const TableFoundationEntry& table);
    // Every column but id, tenant_id, location_id, section_id and created_at; an unknown id changes nothing.
    void update(const TableFoundationEntry& table);
    // is_active 0 plus version, source, updated_at and deleted_at from the entry.
    void softDelete(const TableFoundationEntry& table);
    // Active, undeleted tables of the location by sort order then name, at most 200. A row that
    // cannot be read is logged and left out.
    std::vector<TableFoundationEntry> listActive(const QString& tenantId, const QString& locationId);
    // Undeleted tables of the location, active or not, in the same order, without a limit. A row that
    // cannot be read is logged and left out.
    std::vector<TableFoundationEntry> listForManagement(const QString& tenantId, const QString& locationId);

    static constexpr int kActiveListLimit = 200;

private:
    AppDatabase& _database;
};

// The floor-plan sections of `table_sections`, written from master data only.
class TableSectionRepository {
public:
    explicit TableSectionRepository(AppDatabase& database) : _database(database) {}

    // Inserts or overwrites the section of one "floor_section" snapshot; record_nr is left alone.
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
};

} // namespace venquil
