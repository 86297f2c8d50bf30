#pragma once

// The numbered steps that bring a register database file of an older schema version to the current
// layout, keeping its rows. Steps are data; `runUpgradeLadder` runs those above the file's version.

#include <functional>
#include <string>
#include <vector>

namespace venquil {

namespace sql {
class Connection;
}
namespace db {
class TableDef;
}

using TableRegistry = std::vector<const db::TableDef*>;

enum class LadderOp {
    CreateTable,      // from the current definition, when absent
    AddColumn,        // type from the current definition; nullable, or NOT NULL with the given default
    AddColumnFromDef, // the column exactly as currently defined, when absent
    Sql,              // a statement as written
    Custom,           // a compound step of its own
};

struct LadderStatement {
    LadderOp op = LadderOp::Sql;
    bool tolerant = false; // a failure is dropped and the next statement runs
    std::string table;
    std::string column;
    std::string defaultSql;        // AddColumn: empty = nullable
    bool flag = false;             // AddColumn: the 0/1 check
    bool refersToProducts = false; // AddColumn: REFERENCES products (id)
    std::string sql;
    std::function<void(sql::Connection&, const TableRegistry&, int effective)> custom;
};

struct LadderStep {
    int version = 0;
    std::vector<LadderStatement> statements;
    int runsWhileBelow = 0; // the step runs while the effective version is below this (its number)
};

// All steps, in the order they run.
const std::vector<LadderStep>& upgradeLadder();

// The table of the registry with this SQL name; a name this build does not register is a logic error.
const db::TableDef& registeredTable(const TableRegistry& registry, const std::string& name);

// Runs one statement of a step. SQL failures of tolerant statements are dropped; others propagate.
void runLadderStatement(sql::Connection& connection, const TableRegistry& registry,
                        const LadderStatement& statement, int effective);

// Runs every step that applies to a file at `effective`, top to bottom.
void runUpgradeLadder(sql::Connection& connection, const TableRegistry& registry, int effective, int to);

// The step that replaces the PINs kept as typed by their hashes.
inline constexpr int kTypedPinsHashedVersion = 142;

// Replaces a table by its current layout, carrying over the rows in the columns both layouts share;
// rows the new layout refuses are left out and counted in the log. One transaction.
void rebuildTableKeepingRows(sql::Connection& connection, const db::TableDef& table);

} // namespace venquil
