#pragma once

#include "core/database/sql/statement.h"

#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace venquil::sql {

// One SQLite connection. Not thread-safe: it belongs to the thread that uses it (the database worker).
class Connection {
public:
    explicit Connection(const QString& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Statement prepare(const std::string& sql);
    Statement prepare(const QString& sql) { return prepare(sql.toStdString()); }

    // Runs one or more statements without parameters.
    void exec(const std::string& sql);

    // Runs a statement with positional parameters and returns the number of changed rows.
    template <typename... Args> int execute(const std::string& sql, const Args&... args) {
        Statement statement = prepare(sql);
        statement.bindAll(args...);
        statement.execute();
        return changes();
    }

    // First column of the first row, or nothing when there is no row.
    template <typename T, typename... Args>
    std::optional<T> queryScalar(const std::string& sql, const Args&... args) {
        Statement statement = prepare(sql);
        statement.bindAll(args...);
        if (!statement.step() || statement.isNull(0))
            return std::nullopt;
        return statement.read<T>(0);
    }

    // Runs `action` inside a savepoint: released when it returns, rolled back when it throws.
    // Nested calls nest savepoints, so an inner failure undoes only the inner work.
    template <typename F> auto transaction(F&& action) -> decltype(action()) {
        const std::string name = beginSavepoint();
        try {
            if constexpr (std::is_void_v<decltype(action())>) {
                action();
                releaseSavepoint(name);
            } else {
                auto result = action();
                releaseSavepoint(name);
                return result;
            }
        } catch (...) {
            rollbackSavepoint(name);
            throw;
        }
    }

    // Depth of open savepoints; 0 outside any transaction.
    int transactionDepth() const { return _depth; }

    int changes() const;
    qint64 lastInsertRowId() const;
    sqlite3* handle() const { return _db; }

    // Change tracking: a typed write notes its table here. Notes made inside a savepoint are dropped when
    // it rolls back and kept when it is released; `takeCommittedWrites` hands out those outside any
    // open transaction.
    void noteWrite(const QString& table);
    std::set<QString> takeCommittedWrites();

private:
    std::string beginSavepoint();
    void releaseSavepoint(const std::string& name);
    void rollbackSavepoint(const std::string& name);

    sqlite3* _db = nullptr;
    int _depth = 0;
    std::vector<std::set<QString>> _writes{1};
};

} // namespace venquil::sql
