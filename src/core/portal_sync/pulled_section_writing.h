#pragma once

// Helpers shared by the writers of pulled sections: the write of one row that keeps its creation time
// and never lowers its version.

#include "core/database/sql/connection.h"
#include "core/database/table.h"
#include "core/portal_sync/pulled_row.h"

#include <type_traits>

namespace venquil::portal_pull {

// The stored version of the row with this id; none when there is no such row.
template <typename Row>
std::optional<qint64> storedVersion(sql::Connection& connection, const db::Table<Row>& table,
                                    const QString& id) {
    return connection.queryScalar<qint64>(
        "SELECT \"version\" FROM " + table.quotedName() + " WHERE \"id\" = ?", id);
}

// Writes the columns present in `row` (which holds the id) for the row `id`: an existing row keeps
// `created_at` and gets max(stored version + 1, the run's synthetic version); a new row is inserted with
// the run's time as creation time and the synthetic version. A table without versions passes `version`
// nullptr. Unwritten columns keep their values.
template <typename Row>
void writePulledRow(sql::Connection& connection, const db::Table<Row>& table, db::Companion<Row> row,
                    const QString& id, std::type_identity_t<qint64 Row::*> version,
                    std::type_identity_t<QDateTime Row::*> createdAt, const QDateTime& now) {
    bool exists = false;
    if (version) {
        const std::optional<qint64> stored = storedVersion(connection, table, id);
        exists = stored.has_value();
        row.set(version, pulledVersion(stored, now));
    } else {
        exists =
            connection.queryScalar<qint64>("SELECT 1 FROM " + table.quotedName() + " WHERE \"id\" = ?", id)
                .has_value();
    }
    if (exists) {
        table.update(connection, row, "\"id\" = ?", id);
        return;
    }
    row.set(createdAt, now);
    table.insert(connection, row);
}

} // namespace venquil::portal_pull
