#pragma once

// The raw sqlite3 side of the benchmarks. Every call checks its return code: a failed step throws
// RawSqliteError with SQLite's message, and the benchmark stops with that message (runOrSkip), so a
// baseline can never look fast by writing nothing.
//
// A baseline writes the rows a real command wrote: RowTemplates holds the rows one real run inserted
// (every column as stored, so the same sizes and the same indexes), and writes them again with fresh
// values in every primary-key and unique-index text column.

#include "core/database/sql/connection.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace venquil::bench {

class RawSqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline void check(sqlite3* db, int rc, const std::string& what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw RawSqliteError(what + ": " + sqlite3_errstr(rc) + " (" + (db ? sqlite3_errmsg(db) : "") + ")");
}

inline sqlite3* openChecked(const std::string& path) {
    // The same library settings as the register's own connections.
    venquil::sql::prepareSqliteLibrary();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open(path.c_str(), &db);
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw RawSqliteError("open " + path + ": " + message);
    }
    return db;
}

inline void execChecked(sqlite3* db, const std::string& sql) {
    check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), sql);
}

// One prepared statement; binding and stepping check every code.
class RawStatement {
public:
    RawStatement(sqlite3* db, const std::string& sql) : _db(db), _sql(sql) {
        check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &_statement, nullptr), "prepare " + sql);
    }
    ~RawStatement() { sqlite3_finalize(_statement); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    RawStatement& bind(int index, const std::string& text) {
        check(_db,
              sqlite3_bind_text(_statement, index, text.c_str(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT),
              "bind " + _sql);
        return *this;
    }
    RawStatement& bind(int index, std::int64_t value) {
        check(_db, sqlite3_bind_int64(_statement, index, value), "bind " + _sql);
        return *this;
    }
    RawStatement& bindValue(int index, sqlite3_value* value) {
        check(_db, sqlite3_bind_value(_statement, index, value), "bind " + _sql);
        return *this;
    }

    // Steps to the end; returns the rows seen, every column of each read as SQLite stores it.
    int run() {
        int rows = 0;
        for (;;) {
            const int rc = sqlite3_step(_statement);
            if (rc == SQLITE_DONE)
                break;
            check(_db, rc, "step " + _sql);
            ++rows;
            for (int c = 0; c < sqlite3_column_count(_statement); ++c)
                benchmark::DoNotOptimize(sqlite3_column_bytes(_statement, c));
        }
        check(_db, sqlite3_reset(_statement), "reset " + _sql);
        check(_db, sqlite3_clear_bindings(_statement), "clear " + _sql);
        return rows;
    }

    // Runs a write and checks how many rows it changed.
    void runChanging(int expectedChanges) {
        run();
        const int changes = sqlite3_changes(_db);
        if (changes != expectedChanges)
            throw RawSqliteError(_sql + ": changed " + std::to_string(changes) + " rows, expected " +
                                 std::to_string(expectedChanges));
    }

    sqlite3_stmt* handle() const { return _statement; }

private:
    sqlite3* _db;
    std::string _sql;
    sqlite3_stmt* _statement = nullptr;
};

// With VENQUIL_BENCH_STATEMENTS set, the statements `db` starts while `on` are written to the error output,
// to hold a raw twin against.
inline void traceStatements(sqlite3* db, bool on, const char* what) {
    if (!std::getenv("VENQUIL_BENCH_STATEMENTS"))
        return;
    if (!on) {
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        return;
    }
    std::fprintf(stderr, "statements of %s:\n", what);
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void*, void* statement, void*) {
            if (const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement)))
                std::fprintf(stderr, "  %s\n", text);
            return 0;
        },
        nullptr);
}

// Row counts of every table of the file.
inline std::map<std::string, std::int64_t> rowCounts(sqlite3* db) {
    std::vector<std::string> tables;
    {
        RawStatement list(db,
                          "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
        for (;;) {
            const int rc = sqlite3_step(list.handle());
            if (rc == SQLITE_DONE)
                break;
            check(db, rc, "list tables");
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.handle(), 0)));
        }
    }
    std::map<std::string, std::int64_t> counts;
    for (const auto& table : tables) {
        RawStatement count(db, "SELECT count(*) FROM \"" + table + "\"");
        check(db, sqlite3_step(count.handle()), "count " + table);
        counts[table] = sqlite3_column_int64(count.handle(), 0);
    }
    return counts;
}

// Per table, how many rows `after` holds beyond `before` (tables without a change left out).
inline std::map<std::string, std::int64_t> rowGrowth(const std::map<std::string, std::int64_t>& before,
                                                     const std::map<std::string, std::int64_t>& after) {
    std::map<std::string, std::int64_t> growth;
    for (const auto& [table, count] : after) {
        const auto it = before.find(table);
        const std::int64_t delta = count - (it == before.end() ? 0 : it->second);
        if (delta != 0)
            growth[table] = delta;
    }
    return growth;
}

inline std::map<std::string, std::int64_t> scaled(const std::map<std::string, std::int64_t>& perRun,
                                                  std::int64_t runs) {
    std::map<std::string, std::int64_t> out;
    for (const auto& [table, count] : perRun)
        out[table] = count * runs;
    return out;
}

inline std::string describe(const std::map<std::string, std::int64_t>& growth) {
    std::string text;
    for (const auto& [table, count] : growth)
        text += (text.empty() ? "" : ", ") + table + " +" + std::to_string(count);
    return text.empty() ? "nothing" : text;
}

// Throws unless the two paths grew the same tables by the same rows.
inline void expectSameGrowth(const std::map<std::string, std::int64_t>& expected,
                             const std::map<std::string, std::int64_t>& actual, const std::string& what) {
    if (expected != actual)
        throw RawSqliteError(what + " wrote " + describe(actual) + " instead of " + describe(expected));
}

// The highest rowid of every table, to find the rows a run adds.
inline std::map<std::string, std::int64_t> maxRowIds(sqlite3* db) {
    std::map<std::string, std::int64_t> ids;
    for (const auto& [table, count] : rowCounts(db)) {
        (void)count;
        RawStatement max(db, "SELECT coalesce(max(rowid), 0) FROM \"" + table + "\"");
        check(db, sqlite3_step(max.handle()), "max rowid " + table);
        ids[table] = sqlite3_column_int64(max.handle(), 0);
    }
    return ids;
}

// The rows one real run inserted, table by table, to be inserted again by the raw baseline.
class RowTemplates {
public:
    // Reads every row above `before` (from maxRowIds) with all its columns.
    RowTemplates(sqlite3* db, const std::map<std::string, std::int64_t>& before) : _db(db) {
        for (const auto& [table, maxRowId] : before) {
            const std::set<std::string> keys = keyColumns(table);
            RawStatement rows(db, "SELECT * FROM \"" + table + "\" WHERE rowid > ? ORDER BY rowid");
            rows.bind(1, maxRowId);
            std::vector<std::string> names;
            for (;;) {
                const int rc = sqlite3_step(rows.handle());
                if (rc == SQLITE_DONE)
                    break;
                check(db, rc, "read rows of " + table);
                const int columns = sqlite3_column_count(rows.handle());
                if (names.empty()) {
                    for (int c = 0; c < columns; ++c)
                        names.emplace_back(sqlite3_column_name(rows.handle(), c));
                }
                Row row;
                for (int c = 0; c < columns; ++c) {
                    sqlite3_value* value = sqlite3_value_dup(sqlite3_column_value(rows.handle(), c));
                    if (!value)
                        throw RawSqliteError("out of memory copying a row of " + table);
                    row.values.push_back(value);
                    Fill fill = Fill::Keep;
                    if (keys.count(names[c]) && sqlite3_value_type(value) == SQLITE_TEXT)
                        fill = Fill::Suffix;
                    else if (keys.count(names[c]) && sqlite3_value_type(value) == SQLITE_INTEGER)
                        fill = Fill::Offset;
                    row.fill.push_back(fill);
                }
                _tables[table].rows.push_back(std::move(row));
            }
            if (_tables.count(table)) {
                std::string list;
                std::string marks;
                for (const auto& name : names) {
                    list += (list.empty() ? "\"" : ", \"") + name + "\"";
                    marks += marks.empty() ? "?" : ", ?";
                }
                _tables[table].insertSql =
                    "INSERT INTO \"" + table + "\" (" + list + ") VALUES (" + marks + ")";
            }
        }
    }
    ~RowTemplates() {
        for (auto& [table, rows] : _tables) {
            for (auto& row : rows.rows) {
                for (sqlite3_value* value : row.values)
                    sqlite3_value_free(value);
            }
        }
    }
    RowTemplates(const RowTemplates&) = delete;
    RowTemplates& operator=(const RowTemplates&) = delete;

    // Rows per table, as rowGrowth reports them.
    std::map<std::string, std::int64_t> growth() const {
        std::map<std::string, std::int64_t> out;
        for (const auto& [table, rows] : _tables)
            out[table] = static_cast<std::int64_t>(rows.rows.size());
        return out;
    }

    // Prepares the inserts on `db` (the file the baseline writes).
    void prepare(sqlite3* db) {
        _db = db;
        for (auto& [table, rows] : _tables)
            rows.insert = std::make_unique<RawStatement>(db, rows.insertSql);
    }

    // Inserts every template row once for run `run` (from 1): key texts get "-raw<run>" appended and key
    // numbers are moved up by run * 10^9, so they stay unique.
    void insertAll(std::int64_t run) { insertShare(run, 0, 1); }

    // Inserts share `part` of `parts` of every table's template rows for run `run`, as insertAll does:
    // rows [n * part / parts, n * (part + 1) / parts) of a table of n rows. Calling it for every part
    // from 0 to parts - 1 inserts every row once, spread evenly over the parts.
    void insertShare(std::int64_t run, std::int64_t part, std::int64_t parts) {
        const std::string suffix = "-raw" + std::to_string(run);
        for (auto& [table, rows] : _tables) {
            const auto count = static_cast<std::int64_t>(rows.rows.size());
            const auto first = static_cast<std::size_t>(count * part / parts);
            const auto end = static_cast<std::size_t>(count * (part + 1) / parts);
            for (std::size_t r = first; r < end; ++r) {
                const Row& row = rows.rows[r];
                for (std::size_t c = 0; c < row.values.size(); ++c) {
                    const int index = static_cast<int>(c) + 1;
                    switch (row.fill[c]) {
                    case Fill::Suffix: {
                        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(row.values[c]));
                        rows.insert->bind(index, std::string(text ? text : "") + suffix);
                        break;
                    }
                    case Fill::Offset:
                        rows.insert->bind(index, sqlite3_value_int64(row.values[c]) + run * 1000000000LL);
                        break;
                    case Fill::Keep:
                        rows.insert->bindValue(index, row.values[c]);
                        break;
                    }
                }
                rows.insert->runChanging(1);
            }
        }
    }

private:
    enum class Fill { Keep, Suffix, Offset };
    struct Row {
        std::vector<sqlite3_value*> values;
        std::vector<Fill> fill;
    };
    struct TableRows {
        std::vector<Row> rows;
        std::string insertSql;
        std::unique_ptr<RawStatement> insert;
    };

    // Columns of the primary key and of every unique index: they must differ from row to row.
    std::set<std::string> keyColumns(const std::string& table) const {
        std::set<std::string> keys;
        {
            RawStatement info(_db, "SELECT name FROM pragma_table_info(?) WHERE pk > 0");
            info.bind(1, table);
            for (;;) {
                const int rc = sqlite3_step(info.handle());
                if (rc == SQLITE_DONE)
                    break;
                check(_db, rc, "primary key of " + table);
                keys.emplace(reinterpret_cast<const char*>(sqlite3_column_text(info.handle(), 0)));
            }
        }
        RawStatement unique(_db,
                            "SELECT i.name FROM pragma_index_list(?) AS l, pragma_index_info(l.name) AS i "
                            "WHERE l.\"unique\" = 1 AND i.name IS NOT NULL");
        unique.bind(1, table);
        for (;;) {
            const int rc = sqlite3_step(unique.handle());
            if (rc == SQLITE_DONE)
                break;
            check(_db, rc, "unique columns of " + table);
            keys.emplace(reinterpret_cast<const char*>(sqlite3_column_text(unique.handle(), 0)));
        }
        return keys;
    }

    sqlite3* _db;
    std::map<std::string, TableRows> _tables;
};

// The statements a connection ran, to be run again by a raw twin: each as SQLite expanded it (bound values
// written in), with its text literals taken out again as parameters, so the twin prepares each statement
// once and binds per run, as the stores do. Pragmas keep their literals (they take no parameters);
// statements of triggers are not listed, as the statement that fired them runs them again.
class CapturedStatements {
public:
    struct Statement {
        std::string sql;
        std::vector<std::string> texts;
    };

    // Records what `db` starts from now on, until stop; call both on the thread that uses `db`.
    void start(sqlite3* db) {
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void* context, void* statement, void* text) {
                const char* unexpanded = static_cast<const char*>(text);
                if (unexpanded && unexpanded[0] == '-' && unexpanded[1] == '-')
                    return 0;
                if (char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
                    static_cast<CapturedStatements*>(context)->_statements.push_back(parameterized(expanded));
                    sqlite3_free(expanded);
                }
                return 0;
            },
            this);
    }
    void stop(sqlite3* db) { sqlite3_trace_v2(db, 0, nullptr, nullptr); }

    const std::vector<Statement>& statements() const { return _statements; }

    // Prepares every distinct statement on `db` (the file the twin works on).
    void prepare(sqlite3* db) {
        _prepared.clear();
        for (const Statement& statement : _statements)
            if (!_prepared.count(statement.sql))
                _prepared.emplace(statement.sql, std::make_unique<RawStatement>(db, statement.sql));
    }

    // Runs every statement in the recorded order, stepping each to its end; `text` may change a bound
    // text for this run (fresh keys). Returns the rows read.
    template <typename Fresh> int run(Fresh&& text) {
        int rows = 0;
        for (const Statement& statement : _statements) {
            RawStatement& raw = *_prepared.at(statement.sql);
            for (std::size_t i = 0; i < statement.texts.size(); ++i)
                raw.bind(static_cast<int>(i) + 1, text(statement.texts[i]));
            rows += raw.run();
        }
        return rows;
    }
    int run() {
        return run([](const std::string& text) -> const std::string& { return text; });
    }

private:
    static Statement parameterized(const char* expanded) {
        Statement out;
        const std::string sql(expanded);
        if (sql.rfind("PRAGMA", 0) == 0) {
            out.sql = sql;
            return out;
        }
        for (std::size_t i = 0; i < sql.size(); ++i) {
            const char c = sql[i];
            const bool blob =
                (c == 'X' || c == 'x') && i + 1 < sql.size() && sql[i + 1] == '\'' &&
                (i == 0 || !(std::isalnum(static_cast<unsigned char>(sql[i - 1])) || sql[i - 1] == '_'));
            if (blob) {
                const std::size_t end = sql.find('\'', i + 2);
                out.sql += sql.substr(i, end - i + 1);
                i = end;
                continue;
            }
            if (c == '"') { // a quoted name stays as it is
                const std::size_t end = sql.find('"', i + 1);
                out.sql += sql.substr(i, end - i + 1);
                i = end;
                continue;
            }
            if (c != '\'') {
                out.sql += c;
                continue;
            }
            std::string text;
            for (++i; i < sql.size(); ++i) {
                if (sql[i] == '\'') {
                    if (i + 1 < sql.size() && sql[i + 1] == '\'') {
                        text += '\'';
                        ++i;
                        continue;
                    }
                    break;
                }
                text += sql[i];
            }
            out.sql += '?';
            out.texts.push_back(std::move(text));
        }
        return out;
    }

    std::vector<Statement> _statements;
    std::map<std::string, std::unique_ptr<RawStatement>> _prepared;
};

// Runs a benchmark body; a raw step that fails stops the benchmark with its message.
template <typename Body> void runOrSkip(benchmark::State& state, Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

} // namespace venquil::bench
