/*
 * Compares the live tables of a database file with the given definitions, adds what SQLite can add
 * in place, and keeps the highest schema version in pos_local_kv. Both repair paths learn the live
 * columns from kolommenVan, whose empty result stands for a missing table. The version functions
 * and the walk over the tables catch standard exceptions; kolommenVan and voegKolomToeIndienNodig
 * let them through to the caller.
 */
#include "core/database/migration/schema_zelfherstel.h"

#include "core/database/sql/connection.h"
#include "core/database/table.h"
#include "core/diagnostics/pilot_diag.h"

#include <exception>

namespace venquil {

namespace {

// Run before each read or write of the version, so that a file without this table works too.
constexpr const char* kCreateKvSql =
    "CREATE TABLE IF NOT EXISTS pos_local_kv (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL)";

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

std::set<std::string> kolommenVan(sql::Connection& connection, const std::string& tableName) {
    auto statement = connection.prepare("pragma table_info(\"" + tableName + "\")");
    std::set<std::string> names;
    while (statement.step())
        names.insert(statement.read<QString>(1).toStdString());
    return names;
}

int hoogsteBekendeSchemaversie(sql::Connection& connection, int floor) {
    try {
        connection.exec(kCreateKvSql);
        const auto value = connection.queryScalar<QString>("SELECT value FROM pos_local_kv WHERE key = ?",
                                                           QString::fromLatin1(kSchemaHoogsteVersieKey));
        if (!value)
            return floor;
        bool ok = false;
        // Text that is no number counts as 0, so the floor wins: with floor 140, "142" gives 142
        // and "abc" gives 140.
        const int recorded = value->trimmed().toInt(&ok);
        return std::max(floor, ok ? recorded : 0);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[schema] hoogste versie niet leesbaar: ") + errorText(error));
        return floor;
    }
}

void legHoogsteSchemaversieVast(sql::Connection& connection, int schemaVersion) {
    try {
        connection.exec(kCreateKvSql);
        // Goes through the reader so that opening with a lower version does not reduce the record:
        // schema version 138 with 141 recorded writes 141 again.
        const int highest = hoogsteBekendeSchemaversie(connection, schemaVersion);
        connection.execute(
            "INSERT INTO pos_local_kv (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET "
            "value = excluded.value",
            QString::fromLatin1(kSchemaHoogsteVersieKey), QString::number(highest));
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[schema] hoogste versie niet vast te leggen: ") + errorText(error));
    }
}

std::string addColumnSql(const db::TableDef& table, const db::ColumnDef& column) {
    return "ALTER TABLE " + table.quotedName() + " ADD COLUMN " + column.sqlDefinition();
}

std::vector<QString> vulOntbrekendeKolommenAan(sql::Connection& connection,
                                               const std::vector<const db::TableDef*>& tables) {
    std::vector<QString> report;
    for (const db::TableDef* table : tables) {
        const QString tableName = text(table->sqlName());
        std::set<std::string> live;
        try {
            live = kolommenVan(connection, table->sqlName());
        } catch (const std::exception&) {
            // Moves on to the next table, because an empty set left by a failed read would be
            // taken for a missing table below.
            continue;
        }
        if (live.empty()) {
            try {
                connection.exec(table->createTableSql());
                report.push_back(tableName + QStringLiteral(" (tabel)"));
            } catch (const std::exception& error) {
                vlog(QStringLiteral("[schema] tabel ") + tableName + QStringLiteral(" niet aan te maken: ") +
                     errorText(error));
            }
            // A table made just now comes from the full definition, so it needs no column pass.
            continue;
        }
        for (const db::ColumnDef* column : table->columnDefs()) {
            if (live.count(column->sqlName))
                continue;
            const QString qualified = tableName + QLatin1Char('.') + text(column->sqlName);
            // SQLite refuses to add a NOT NULL column without a default, since existing rows would
            // have no value for it.
            if (!column->nullable && column->options.defaultSql.empty()) {
                vlog(QStringLiteral("[schema] kolom ") + qualified +
                     QStringLiteral(
                         " ontbreekt en is verplicht zonder standaardwaarde — vraagt een migratiestap"));
                continue;
            }
            // Caught per column, so the remaining columns and tables still get their turn.
            try {
                connection.exec(addColumnSql(*table, *column));
                report.push_back(qualified);
            } catch (const std::exception& error) {
                vlog(QStringLiteral("[schema] kolom ") + qualified + QStringLiteral(" niet aan te vullen: ") +
                     errorText(error));
            }
        }
    }
    if (!report.empty()) {
        QStringList parts;
        for (const auto& entry : report)
            parts << entry;
        vlog(QStringLiteral("[schema] aangevuld: ") + parts.join(QStringLiteral(", ")));
    }
    return report;
}

void voegKolomToeIndienNodig(sql::Connection& connection, const db::TableDef& table,
                             const db::ColumnDef& column) {
    // SQLite has no "if not exists" for ADD COLUMN, hence the look at the live table first.
    if (!kolommenVan(connection, table.sqlName()).count(column.sqlName))
        connection.exec(addColumnSql(table, column));
}

} // namespace venquil
