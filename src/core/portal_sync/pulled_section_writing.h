#pragma once

// Helpers shared by the writers of pulled sections: the write of one row that keeps its creation time
// and never lowers its version.

#include "core/database/sql/connection.h"
#include "core/database/table.h"
#include "core/portal_sync/pulled_row.h"

#include <type_traits>

namespace venquil::portal_pull {

// The source of every row a pull writes.
inline const QString kCloudSource = QStringLiteral("cloud");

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

// The columns of a row that a pulled deletion writes.
template <typename Row> struct DeletionColumns {
    bool Row::*isActive;
    QString Row::*source;
    std::optional<QDateTime> Row::*deletedAt;
    QDateTime Row::*updatedAt;
    qint64 Row::*version;
};

// Marks the stored rows of these ids that are not deleted yet as deleted by the portal: inactive, source
// "cloud", deleted and updated at the run's time. A deletion is a change the re-broadcast must carry, so the
// version rises too. Unknown ids change nothing.
template <typename Row>
void markPulledRowsDeleted(sql::Connection& connection, const db::Table<Row>& table, const QStringList& ids,
                           const DeletionColumns<Row>& columns, const QDateTime& now) {
    for (const QString& id : ids) {
        const std::optional<qint64> stored = storedVersion(connection, table, id);
        if (!stored)
            continue;
        db::Companion<Row> mark;
        mark.set(columns.isActive, false)
            .set(columns.source, QStringLiteral("cloud"))
            .set(columns.deletedAt, std::optional<QDateTime>(now))
            .set(columns.updatedAt, now)
            .set(columns.version, pulledVersion(stored, now));
        table.update(connection, mark, "\"id\" = ? AND \"deleted_at\" IS NULL", id);
    }
}

} // namespace venquil::portal_pull
