#pragma once

// Helpers of the schema tests: old files built by replaying the upgrade ladder's own steps, a layout
// read of a file, and rows that satisfy a table's required columns.

#include "core/database/app_database.h"
#include "core/database/app_schema_migration.h"
#include "core/database/migration/upgrade_ladder.h"
#include "core/database/schema/app_schema.h"
#include "core/database/sql/connection.h"
#include "core/database/table.h"
#include "core/diagnostics/pilot_diag.h"

#include <QString>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace venquil::testing {

// Tables the ladder names that a build may not register yet get a minimal stand-in here.
struct StandInRow {
    QString id;
    QString entityType;
    QString entityId;
    qint64 version = 0;
    qint64 changedAt = 0;
    bool operator==(const StandInRow&) const = default;
};

inline const db::Table<StandInRow>& standInTable(const std::string& name) {
    using R = StandInRow;
    static std::map<std::string, std::unique_ptr<db::Table<R>>> tables;
    auto& slot = tables[name];
    if (!slot)
        slot = std::make_unique<db::Table<R>>(name, name, "StandIn",
                                              std::vector<db::Column<R>>{
                                                  db::col("id", &R::id),
                                                  db::col("entityType", &R::entityType),
                                                  db::col("entityId", &R::entityId),
                                                  db::col("version", &R::version),
                                                  db::col("changedAt", &R::changedAt),
                                              },
                                              std::vector<std::string>{"id"});
    return *slot;
}

inline bool isRegistered(const std::string& name) {
    for (const auto* table : schema::appSchemaTables())
        if (table->sqlName() == name)
            return true;
    return false;
}

// The build's registry, completed with stand-ins for ladder tables it lacks.
inline const TableRegistry& ladderRegistry() {
    static const TableRegistry registry = [] {
        TableRegistry tables = schema::appSchemaTables();
        for (const auto& step : upgradeLadder())
            for (const auto& statement : step.statements)
                if (statement.op == LadderOp::CreateTable && !isRegistered(statement.table))
                    tables.push_back(&standInTable(statement.table));
        return tables;
    }();
    return registry;
}

// Columns that steps above `version` add, per table.
inline std::map<std::string, std::set<std::string>> columnsAddedAfter(int version) {
    std::map<std::string, std::set<std::string>> added;
    for (const auto& step : upgradeLadder())
        if (step.version > version)
            for (const auto& s : step.statements)
                if (s.op == LadderOp::AddColumn || s.op == LadderOp::AddColumnFromDef)
                    added[s.table].insert(s.column);
    return added;
}

// A file as a build of `version` left it: the steps up to that version, tables without the columns
// later steps add, `user_version` set. Version 1 holds the first table only.
inline void buildOldFile(sql::Connection& c, int version, const TableRegistry& registry = ladderRegistry()) {
    c.exec("PRAGMA journal_mode=WAL;");
    c.exec(registry.front()->createTableSql());
    for (const auto& step : upgradeLadder()) {
        if (step.version > version)
            continue;
        for (const auto& statement : step.statements)
            runLadderStatement(c, registry, statement, step.version - 1);
    }
    for (const auto& [table, columns] : columnsAddedAfter(version))
        for (const auto& column : columns)
            try {
                c.exec("ALTER TABLE \"" + table + "\" DROP COLUMN \"" + column + "\"");
            } catch (const sql::SqlError&) {
                // absent, or bound by a constraint: the file keeps it
            }
    c.exec("PRAGMA user_version = " + std::to_string(version) + ";");
}

// What AppDatabase does at an opening, over a connection and a registry of the test's choice.
inline void openLikeTheRegister(sql::Connection& c, const TableRegistry& registry) {
    const int stored = static_cast<int>(c.queryScalar<qint64>("PRAGMA user_version;").value_or(0));
    AppSchemaMigration migration(c, registry, AppDatabase::kSchemaVersion);
    if (stored == 0)
        migration.onCreate();
    else if (stored != AppDatabase::kSchemaVersion)
        migration.onUpgrade(stored, AppDatabase::kSchemaVersion);
    migration.beforeOpen();
    if (stored != AppDatabase::kSchemaVersion)
        c.exec("PRAGMA user_version = " + std::to_string(AppDatabase::kSchemaVersion) + ";");
}

struct LiveColumn {
    std::string name;
    std::string type;
    bool notNull = false;
    std::string defaultValue;
    int primaryKey = 0;
    bool operator==(const LiveColumn&) const = default;
    bool operator<(const LiveColumn& o) const { return name < o.name; }
    friend void PrintTo(const LiveColumn& c, std::ostream* os) {
        *os << c.name << " " << c.type << (c.notNull ? " NOT NULL" : " NULL")
            << (c.defaultValue.empty() ? "" : " DEFAULT " + c.defaultValue) << (c.primaryKey ? " PK" : "");
    }
};

inline std::vector<LiveColumn> liveColumns(sql::Connection& c, const std::string& table) {
    auto st = c.prepare("pragma table_info(\"" + table + "\")");
    std::vector<LiveColumn> columns;
    while (st.step())
        columns.push_back({st.read<QString>(1).toStdString(), st.read<QString>(2).toStdString(),
                           st.read<bool>(3), st.isNull(4) ? std::string() : st.read<QString>(4).toStdString(),
                           static_cast<int>(st.read<qint64>(5))});
    return columns;
}

// Tables with their columns (by name, order aside: added columns come last) and the indexes.
struct Layout {
    std::map<std::string, std::vector<LiveColumn>> tables;
    std::map<std::string, std::string> indexes; // name -> "table: sql"
    bool operator==(const Layout&) const = default;
};

inline Layout layoutOf(sql::Connection& c) {
    Layout layout;
    std::vector<std::string> names;
    {
        auto st =
            c.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
        while (st.step())
            names.push_back(st.read<QString>(0).toStdString());
    }
    for (const auto& name : names) {
        auto columns = liveColumns(c, name);
        std::sort(columns.begin(), columns.end());
        layout.tables[name] = columns;
    }
    auto st =
        c.prepare("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
    while (st.step())
        layout.indexes[st.read<QString>(0).toStdString()] =
            st.read<QString>(1).toStdString() + ": " + st.read<QString>(2).toLower().toStdString();
    return layout;
}

inline qint64 rowCount(sql::Connection& c, const std::string& table) {
    return c.queryScalar<qint64>("SELECT count(*) FROM \"" + table + "\"").value_or(0);
}

// Inserts a row giving every required column without a default a plain value ("<id>" for texts, 1
// for numbers); `overrides` replaces values by column. False when the table refuses it.
inline bool insertFillerRow(sql::Connection& c, const std::string& table, const QString& id,
                            const std::map<std::string, QString>& overrides = {}) {
    std::string names;
    std::string values;
    for (const auto& column : liveColumns(c, table)) {
        const auto over = overrides.find(column.name);
        const bool required = (column.notNull && column.defaultValue.empty()) || column.primaryKey > 0;
        if (over == overrides.end() && !required)
            continue;
        QString value;
        if (over != overrides.end())
            value = over->second;
        else if (column.type == "TEXT")
            value = QStringLiteral("'%1'").arg(id);
        else
            value = QStringLiteral("1");
        names += (names.empty() ? "\"" : ", \"") + column.name + "\"";
        values += (values.empty() ? "" : ", ") + value.toStdString();
    }
    try {
        c.exec("INSERT INTO \"" + table + "\" (" + names + ") VALUES (" + values + ")");
        return true;
    } catch (const sql::SqlError&) {
        return false;
    }
}

inline std::vector<QString> logLines() {
    std::vector<QString> lines;
    for (const auto& entry : PilotDiag::recent())
        lines.push_back(entry.message);
    return lines;
}

inline bool logHas(const QString& part) {
    for (const auto& line : logLines())
        if (line.contains(part))
            return true;
    return false;
}

} // namespace venquil::testing
