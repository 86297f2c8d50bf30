#pragma once

#include "core/database/sql/sql_error.h"
#include "core/database/sql/statement.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace venquil::sql {

// The process's SQLite settings, made once before its first connection: no memory statistics, whose one
// lock every allocation of every connection takes (a TV's menu built on a reader held up the sale's
// commits on the writer). Every opening of a file calls it first.
void prepareSqliteLibrary();

// One SQLite connection. Not thread-safe: it belongs to the thread that uses it (the database worker).
class Connection {
public:
    // `readOnly`: the file must exist and is never written through this connection.
    explicit Connection(const QString& path, bool readOnly = false);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Statement prepare(const std::string& sql);
    Statement prepare(const QString& sql) { return prepare(sql.toStdString()); }
    Statement prepare(const char* sql) { return prepare(std::string(sql)); }

    // A prepared statement kept for reuse by SQL text; reset and unbound when the handle goes. If the
    // same text is already in use further up the stack, the handle owns a fresh statement instead.
    class CachedStatement {
    public:
        CachedStatement(CachedStatement&&) = delete;
        ~CachedStatement();
        Statement& operator*() { return *_statement; }
        Statement* operator->() { return _statement; }

    private:
        friend class Connection;
        CachedStatement(Statement* shared, bool* inUse) : _statement(shared), _inUse(inUse) {}
        explicit CachedStatement(Statement owned) : _owned(std::move(owned)), _statement(&*_owned) {}
        std::optional<Statement> _owned;
        Statement* _statement = nullptr;
        bool* _inUse = nullptr;
    };
    CachedStatement prepareCached(const std::string& sql);

    // Runs one or more statements without parameters.
    void exec(const std::string& sql);

    // Runs a statement with positional parameters and returns the number of changed rows.
    template <typename... Args> int execute(const std::string& sql, const Args&... args) {
        CachedStatement statement = prepareCached(sql);
        statement->bindAll(args...);
        statement->execute();
        return changes();
    }

    // First column of the first row, or nothing when there is no row.
    template <typename T, typename... Args>
    std::optional<T> queryScalar(const std::string& sql, const Args&... args) {
        CachedStatement statement = prepareCached(sql);
        statement->bindAll(args...);
        if (!statement->step() || statement->isNull(0))
            return std::nullopt;
        return statement->read<T>(0);
    }

    // Runs `action` inside a savepoint: released when it returns, rolled back when it throws.
    // Nested calls nest savepoints, so an inner failure undoes only the inner work.
    template <typename F> auto transaction(F&& action) -> decltype(action()) {
        return runTransaction(false, std::forward<F>(action));
    }

    // As transaction(), but outside any transaction it takes the write lock first (BEGIN IMMEDIATE): a
    // write that follows reads in a deferred transaction fails at once while another connection writes,
    // where taking the lock first waits for it within the busy timeout. For work that writes.
    template <typename F> auto writeTransaction(F&& action) -> decltype(action()) {
        return runTransaction(true, std::forward<F>(action));
    }

    // Runs `action` inside one savepoint, as transaction() does, in which nested transaction() calls open
    // no savepoint of their own: for a caller that undoes the whole savepoint whenever anything inside it
    // fails (one record of a batch), so that inner savepoints would only journal the same pages again.
    // Nothing inside may catch a failure of a nested call and carry on with its writes.
    template <typename F> auto coveringTransaction(F&& action) -> decltype(action()) {
        return transaction([&]() -> decltype(action()) {
            ++_covered;
            struct Uncover {
                int& covered;
                ~Uncover() { --covered; }
            } uncover{_covered};
            return action();
        });
    }

    // Runs `setup` once on this connection under `key` (a store's one-time set-up, such as its indexes).
    // Done inside a transaction, the mark follows it: a rollback forgets it and the setup runs again.
    template <typename F> void once(const std::string& key, F&& setup) {
        for (const auto& level : _onceKeys) {
            if (level.count(key))
                return;
        }
        setup();
        _onceKeys.back().insert(key);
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
    template <typename F> auto runTransaction(bool immediate, F&& action) -> decltype(action()) {
        if (_covered > 0)
            return action();
        const std::string name = beginSavepoint(immediate);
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

    // `immediate`: an outermost savepoint opens inside BEGIN IMMEDIATE, which its release commits.
    std::string beginSavepoint(bool immediate);
    void releaseSavepoint(const std::string& name);
    void rollbackSavepoint(const std::string& name);

    struct CacheEntry {
        std::unique_ptr<Statement> statement;
        bool inUse = false;
    };
    std::map<std::string, CacheEntry> _cache; // destroyed before the handle closes
    sqlite3* _db = nullptr;
    int _depth = 0;
    int _covered = 0;        // open coveringTransaction calls
    bool _immediate = false; // the open transaction began with BEGIN IMMEDIATE
    std::vector<std::set<QString>> _writes{1};
    std::vector<std::set<std::string>> _onceKeys{1};
};

} // namespace venquil::sql
