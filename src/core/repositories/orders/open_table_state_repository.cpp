/*
 * Stores for each table its status and the ids of its active orders, the latter as a JSON array in
 * a text column. Writing encodes that list and reading decodes it strictly, throwing on anything
 * but an array of strings. A lookup of one table passes the exception on to its caller, while
 * listing the occupied tables logs the bad row and continues with the rest.
 */
#include "core/repositories/orders/open_table_state_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/floor_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/sales/foundation_enums.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"

#include <stdexcept>

namespace venquil {

namespace {

using schema::OpenTableState;

// Throws where an empty list would pass for a table without active orders. The message names the
// table id, so the row can be found. An empty array is valid and gives an empty list.
QStringList decodeOrderIds(const OpenTableState& row) {
    const Json decoded = parsePeerJsonOrThrow(row.activeOrderIdsJson);
    if (!decoded.is_array())
        throw std::invalid_argument(
            QStringLiteral("open_table_states %1: active_order_ids_json is not an array")
                .arg(row.tableId)
                .toStdString());
    QStringList ids;
    for (const auto& element : decoded) {
        if (!element.is_string())
            throw std::invalid_argument(
                QStringLiteral("open_table_states %1: active_order_ids_json holds a non-text")
                    .arg(row.tableId)
                    .toStdString());
        ids.push_back(QString::fromStdString(element.get<std::string>()));
    }
    return ids;
}

OpenTableStateEntry openTableStateMapRow(const OpenTableState& row) {
    OpenTableStateEntry e;
    e.tableId = row.tableId;
    e.tenantId = row.tenantId;
    e.locationId = row.locationId;
    e.status = row.status;
    e.activeOrderIds = decodeOrderIds(row);
    e.openedAt = row.openedAt;
    e.updatedAt = row.updatedAt;
    return e;
}

// No ids gives "[]" and not an empty text, so decodeOrderIds can read the result back.
QString encodeOrderIds(const QStringList& ids) {
    Json list = Json::array();
    for (const auto& id : ids)
        list.push_back(id.toStdString());
    return QString::fromStdString(list.dump());
}

} // namespace

std::optional<OpenTableStateEntry> OpenTableStateRepository::findByTableId(const QString& tableId) {
    const auto row =
        schema::openTableStatesTable().selectOne(_database.connection(), "WHERE \"table_id\" = ?", tableId);
    if (!row)
        return std::nullopt;
    // Corrupt order ids throw from here, so an empty result means that no row exists, not that it
    // could not be read.
    return openTableStateMapRow(*row);
}

void OpenTableStateRepository::upsert(const OpenTableStateEntry& state) {
    schema::OpenTableStatesCompanion values;
    values.set(&OpenTableState::tableId, state.tableId)
        .set(&OpenTableState::tenantId, state.tenantId)
        .set(&OpenTableState::locationId, state.locationId)
        .set(&OpenTableState::status, state.status)
        .set(&OpenTableState::activeOrderIdsJson, encodeOrderIds(state.activeOrderIds))
        .set(&OpenTableState::openedAt, state.openedAt)
        .set(&OpenTableState::updatedAt, state.updatedAt);
    schema::openTableStatesTable().upsert(_database.connection(), values);
}

int OpenTableStateRepository::deleteByTableId(const QString& tableId) {
    return schema::openTableStatesTable().deleteWhere(_database.connection(), "\"table_id\" = ?", tableId);
}

std::vector<OpenTableStateEntry> OpenTableStateRepository::listOccupied(const QString& tenantId,
                                                                        const QString& locationId) {
    // The newest updates come first, so the limit drops the tables that have gone unchanged
    // longest. It counts rows before decoding: if one of them is unreadable, the result is one
    // shorter and no further row is fetched in its place.
    const auto rows = schema::openTableStatesTable().select(
        _database.connection(),
        "WHERE \"tenant_id\" = ? AND \"location_id\" = ? AND \"status\" = ? ORDER BY \"updated_at\" DESC "
        "LIMIT ?",
        tenantId, locationId, toString(TableStatus::occupied), static_cast<qint64>(kOccupiedListLimit));
    std::vector<OpenTableStateEntry> entries;
    entries.reserve(rows.size());
    for (const auto& row : rows) {
        // The try block sits inside the loop, so one corrupt row costs only its own entry and not
        // the whole list.
        try {
            entries.push_back(openTableStateMapRow(row));
        } catch (const std::exception& error) {
            vlog(QStringLiteral("open_table_states: skipped unreadable row %1: %2")
                     .arg(row.tableId, QString::fromUtf8(error.what())));
        }
    }
    return entries;
}

} // namespace venquil
