/*
 * Marks the end of an append-only table by its highest row id and key, and later tests a stored
 * mark by reading that row id again.
 */
#include "core/database/row_mark.h"

#include "core/database/sql/connection.h"
#include "core/database/table.h"

namespace venquil::db {

namespace {

// Uses the first key column only, so the table must have a primary key.
std::string keyColumn(const TableDef& table) {
    return "\"" + table.primaryKey().front() + "\"";
}

} // namespace

RowMark lastRowMark(sql::Connection& connection, const TableDef& table) {
    auto st = connection.prepareCached("SELECT rowid, " + keyColumn(table) + " FROM " + table.quotedName() +
                                       " ORDER BY rowid DESC LIMIT 1");
    if (!st->step())
        return {};
    return {st->readInt64(0), st->readText(1)};
}

bool rowMarkHolds(sql::Connection& connection, const TableDef& table, const RowMark& mark) {
    if (mark.rowId == 0)
        return true;
    const auto key = connection.queryScalar<QString>(
        "SELECT " + keyColumn(table) + " FROM " + table.quotedName() + " WHERE rowid = ?", mark.rowId);
    // A missing row fails the test just as a different key does.
    return key && *key == mark.key;
}

} // namespace venquil::db
