#pragma once

// The raw sqlite3 side of the benchmarks: an INSERT of every column of a registered table, bound with a
// plausible value of each column's type, so the raw path writes the same columns as the stores.

#include "core/database/table.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace venquil::bench {

struct RawInsert {
    sqlite3_stmt* statement = nullptr;
    std::vector<const db::ColumnDef*> columns;
};

inline RawInsert prepareInsert(sqlite3* db, const db::TableDef& table) {
    RawInsert insert;
    insert.columns = table.columnDefs();
    std::string names;
    std::string marks;
    for (const auto* c : insert.columns) {
        names += (names.empty() ? "" : ", ") + c->quotedName();
        marks += marks.empty() ? "?" : ", ?";
    }
    const std::string sql = "INSERT INTO " + table.quotedName() + " (" + names + ") VALUES (" + marks + ")";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &insert.statement, nullptr);
    return insert;
}

// The first column gets `id`, every other text column `otherText`; numbers get a fixed value.
inline void runInsert(RawInsert& insert, const std::string& id, const std::string& otherText) {
    for (std::size_t i = 0; i < insert.columns.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        switch (insert.columns[i]->type) {
        case db::ColumnType::Text: {
            const std::string& text = i == 0 ? id : otherText;
            sqlite3_bind_text(insert.statement, index, text.c_str(), -1, SQLITE_TRANSIENT);
            break;
        }
        case db::ColumnType::Real:
            sqlite3_bind_double(insert.statement, index, 1.0);
            break;
        default:
            sqlite3_bind_int64(insert.statement, index, 1765790527);
            break;
        }
    }
    sqlite3_step(insert.statement);
    sqlite3_reset(insert.statement);
}

// Every text column gets the row's id, so unique keys differ from row to row as in a real sale.
inline void runInsert(RawInsert& insert, const std::string& id) {
    runInsert(insert, id, id);
}

} // namespace venquil::bench
