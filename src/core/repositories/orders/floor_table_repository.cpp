/*
 * Reads and writes floor tables and their sections, converting between database rows, entry
 * records and master-data snapshots. Table rows read back pass through floorTableMapRow, which
 * throws when the stored source text matches no known value; the list methods catch that per row,
 * findById lets it through. create and update share one set of columns, while snapshot writes skip
 * the entry type and go from JSON to an upsert. Version, timestamps and deletion time come from
 * the caller or the snapshot; none are computed here.
 */
#include "core/repositories/orders/floor_table_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/floor_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/masterdata/masterdata_snapshot_codec.h"

#include <stdexcept>

namespace venquil {

namespace {

using schema::FloorTable;
using schema::FloorTableSection;

TableFoundationEntry floorTableMapRow(const FloorTable& row) {
    // The entry holds an enum where the row holds text, so text without a matching value cannot be
    // carried over. The message names the row id, so that a skipped row can be found from the log.
    const auto source = parseMasterdataSource(row.source);
    if (!source)
        throw std::invalid_argument(QStringLiteral("tables %1: source \"%2\" names no MasterdataSource value")
                                        .arg(row.id, row.source)
                                        .toStdString());
    TableFoundationEntry e;
    e.id = row.id;
    e.tenantId = row.tenantId;
    e.locationId = row.locationId;
    e.planX = row.planX;
    e.planY = row.planY;
    e.planWidth = row.planWidth;
    e.planHeight = row.planHeight;
    e.planRotation = row.planRotation;
    e.planShape = row.planShape;
    e.name = row.name;
    e.label = row.label;
    e.floor = row.floor;
    e.sectionId = row.sectionId;
    e.capacity = row.capacity;
    e.sortOrder = row.sortOrder;
    e.isActive = row.isActive;
    e.version = row.version;
    e.source = *source;
    e.createdAt = row.createdAt;
    e.updatedAt = row.updatedAt;
    e.deletedAt = row.deletedAt;
    return e;
}

// Keeps the query's order and may return fewer entries than rows: three rows with one bad source
// give two. Just std::invalid_argument is caught; other exceptions reach the caller.
std::vector<TableFoundationEntry> mapReadable(const std::vector<FloorTable>& rows) {
    std::vector<TableFoundationEntry> entries;
    entries.reserve(rows.size());
    for (const auto& row : rows) {
        try {
            entries.push_back(floorTableMapRow(row));
        } catch (const std::invalid_argument& error) {
            vlog(QStringLiteral("tables: skipped unreadable row: %1").arg(QString::fromUtf8(error.what())));
        }
    }
    return entries;
}

// The columns that update writes: all but id, tenant_id, location_id, section_id and created_at.
schema::FloorTablesCompanion editableValuesOf(const TableFoundationEntry& t) {
    // is_active and deleted_at are part of this set, so an update with isActive true and an empty
    // deletedAt brings a soft-deleted table back.
    schema::FloorTablesCompanion v;
    v.set(&FloorTable::name, t.name)
        .set(&FloorTable::label, t.label)
        .set(&FloorTable::floor, t.floor)
        .set(&FloorTable::capacity, t.capacity)
        .set(&FloorTable::planX, t.planX)
        .set(&FloorTable::planY, t.planY)
        .set(&FloorTable::planWidth, t.planWidth)
        .set(&FloorTable::planHeight, t.planHeight)
        .set(&FloorTable::planRotation, t.planRotation)
        .set(&FloorTable::planShape, t.planShape)
        .set(&FloorTable::sortOrder, t.sortOrder)
        .set(&FloorTable::isActive, t.isActive)
        .set(&FloorTable::version, t.version)
        .set(&FloorTable::source, toString(t.source))
        .set(&FloorTable::updatedAt, t.updatedAt)
        .set(&FloorTable::deletedAt, t.deletedAt);
    return v;
}

// Starts with a space because the callers append it straight to their WHERE text.
const std::string& kListOrder() {
    static const std::string value = " ORDER BY \"sort_order\" ASC, \"name\" ASC";
    return value;
}

} // namespace

void TableRepository::upsertFromSnapshot(const Json& s) {
    using C = MasterdataSnapshotCodec;
    schema::FloorTablesCompanion v;
    // A fallback or null overwrites what was stored: a snapshot without planRotation sets it to 0.
    // section_id gets its value here; create writes NULL and update leaves it alone.
    v.set(&FloorTable::id, C::stringField(s, "id"))
        .set(&FloorTable::tenantId, C::stringField(s, "tenantId"))
        .set(&FloorTable::locationId, C::stringField(s, "locationId"))
        .set(&FloorTable::name, C::stringField(s, "name"))
        .set(&FloorTable::label, C::stringFieldOrNull(s, "label"))
        .set(&FloorTable::floor, C::stringFieldOrNull(s, "floor"))
        .set(&FloorTable::sectionId, C::stringFieldOrNull(s, "sectionId"))
        .set(&FloorTable::capacity, C::intFieldOrNull(s, "capacity"))
        .set(&FloorTable::planX, C::intFieldOrNull(s, "planX"))
        .set(&FloorTable::planY, C::intFieldOrNull(s, "planY"))
        .set(&FloorTable::planWidth, C::intFieldOrNull(s, "planWidth"))
        .set(&FloorTable::planHeight, C::intFieldOrNull(s, "planHeight"))
        .set(&FloorTable::planRotation, C::intFieldOr(s, "planRotation", 0))
        .set(&FloorTable::planShape, C::stringFieldOr(s, "planShape", QStringLiteral("rect")))
        .set(&FloorTable::sortOrder, C::intFieldOr(s, "sortOrder", 0))
        .set(&FloorTable::isActive, C::boolField(s, "isActive"))
        .set(&FloorTable::version, C::intField(s, "version"))
        .set(&FloorTable::source, C::sourceNameFieldOr(s, "source"))
        .set(&FloorTable::createdAt, C::dateTimeField(s, "createdAt"))
        .set(&FloorTable::updatedAt, C::dateTimeField(s, "updatedAt"))
        .set(&FloorTable::deletedAt, C::dateTimeFieldOrNull(s, "deletedAt"));
    // Runs after the fields are read, so a read that throws leaves the stored table unchanged. A
    // null deletedAt also undoes an earlier soft delete.
    schema::floorTablesTable().upsert(_database.connection(), v);
}

// No row gives an empty result, but a row with an unreadable source throws std::invalid_argument,
// so a damaged table does not pass for a missing one.
std::optional<TableFoundationEntry> TableRepository::findById(const QString& id) {
    const auto row = schema::floorTablesTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
    if (!row)
        return std::nullopt;
    return floorTableMapRow(*row);
}

void TableRepository::create(const TableFoundationEntry& table) {
    // Starts from the columns shared with update and adds the ones that update must not change. A
    // sectionId in the entry is dropped.
    auto values = editableValuesOf(table);
    values.set(&FloorTable::id, table.id)
        .set(&FloorTable::tenantId, table.tenantId)
        .set(&FloorTable::locationId, table.locationId)
        .set(&FloorTable::sectionId, std::optional<QString>())
        .set(&FloorTable::createdAt, table.createdAt);
    schema::floorTablesTable().insert(_database.connection(), values);
}

void TableRepository::update(const TableFoundationEntry& table) {
    schema::floorTablesTable().update(_database.connection(), editableValuesOf(table), "\"id\" = ?",
                                      table.id);
}

// isActive in the entry is ignored, but deletedAt is taken as given and must be filled in:
// listForManagement hides a table by deleted_at alone, so a null there would keep it listed.
void TableRepository::softDelete(const TableFoundationEntry& table) {
    schema::FloorTablesCompanion values;
    values.set(&FloorTable::isActive, false)
        .set(&FloorTable::version, table.version)
        .set(&FloorTable::source, toString(table.source))
        .set(&FloorTable::updatedAt, table.updatedAt)
        .set(&FloorTable::deletedAt, table.deletedAt);
    schema::floorTablesTable().update(_database.connection(), values, "\"id\" = ?", table.id);
}

std::vector<TableFoundationEntry> TableRepository::listActive(const QString& tenantId,
                                                              const QString& locationId) {
    // The limit applies before unreadable rows are dropped: if one of 200 fetched rows is bad, 199
    // come back even when more tables match.
    return mapReadable(schema::floorTablesTable().select(
        _database.connection(),
        "WHERE \"tenant_id\" = ? AND \"location_id\" = ? AND \"is_active\" = 1 AND \"deleted_at\" IS NULL" +
            kListOrder() + " LIMIT ?",
        tenantId, locationId, static_cast<qint64>(kActiveListLimit)));
}

std::vector<TableFoundationEntry> TableRepository::listForManagement(const QString& tenantId,
                                                                     const QString& locationId) {
    // is_active is not tested, so a table switched off through update stays listed here while
    // listActive drops it.
    return mapReadable(schema::floorTablesTable().select(
        _database.connection(),
        "WHERE \"tenant_id\" = ? AND \"location_id\" = ? AND \"deleted_at\" IS NULL" + kListOrder(), tenantId,
        locationId));
}

void TableSectionRepository::upsertFromSnapshot(const Json& s) {
    using C = MasterdataSnapshotCodec;
    schema::FloorTableSectionsCompanion v;
    // A section may lack a location, unlike a table. Fields left out get fallbacks: no plan size
    // gives 1200 by 800 and no isActive gives true, where a table's isActive is read without a
    // fallback.
    v.set(&FloorTableSection::id, C::stringField(s, "id"))
        .set(&FloorTableSection::tenantId, C::stringField(s, "tenantId"))
        .set(&FloorTableSection::locationId, C::stringFieldOrNull(s, "locationId"))
        .set(&FloorTableSection::name, C::stringField(s, "name"))
        .set(&FloorTableSection::isDefault, C::boolFieldOr(s, "isDefault", false))
        .set(&FloorTableSection::planWidth, C::intFieldOr(s, "planWidth", 1200))
        .set(&FloorTableSection::planHeight, C::intFieldOr(s, "planHeight", 800))
        .set(&FloorTableSection::sortOrder, C::intFieldOr(s, "sortOrder", 0))
        .set(&FloorTableSection::isActive, C::boolFieldOr(s, "isActive", true))
        .set(&FloorTableSection::createdAt, C::dateTimeField(s, "createdAt"))
        .set(&FloorTableSection::updatedAt, C::dateTimeField(s, "updatedAt"))
        .set(&FloorTableSection::deletedAt, C::dateTimeFieldOrNull(s, "deletedAt"));
    schema::floorTableSectionsTable().upsert(_database.connection(), v);
}

} // namespace venquil
