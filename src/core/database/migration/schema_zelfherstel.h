#pragma once

// Keeps the live schema of a database file in line with the table definitions of this build: missing
// tables and columns are added where that needs no migration step, and the highest schema version the
// file has ever been given is recorded in `pos_local_kv`.

#include <QString>

#include <set>
#include <string>
#include <vector>

namespace venquil {

namespace sql {
class Connection;
}
namespace db {
class TableDef;
struct ColumnDef;
} // namespace db

inline constexpr const char* kSchemaHoogsteVersieKey = "schema_hoogste_versie";

// The live column names of a table; empty when the table does not exist.
std::set<std::string> kolommenVan(sql::Connection& connection, const std::string& tableName);

// The larger of `floor` and the recorded highest version. Never fails: an unreadable record is logged
// and the floor is returned.
int hoogsteBekendeSchemaversie(sql::Connection& connection, int floor);

// Records max(current schema version, recorded value). Never fails; a failure is logged.
void legHoogsteSchemaversieVast(sql::Connection& connection, int schemaVersion);

// Walks `tables` in order: creates missing tables and adds missing columns that are nullable or carry
// a default. Returns the repair report ("t (tabel)", "t.c"). Never fails; what cannot be repaired is
// logged.
std::vector<QString> vulOntbrekendeKolommenAan(sql::Connection& connection,
                                               const std::vector<const db::TableDef*>& tables);

// "ALTER TABLE t ADD COLUMN <definition>" from the column's definition.
std::string addColumnSql(const db::TableDef& table, const db::ColumnDef& column);

// Adds the column from its definition when the live table lacks it. Catches nothing.
void voegKolomToeIndienNodig(sql::Connection& connection, const db::TableDef& table,
                             const db::ColumnDef& column);

} // namespace venquil
