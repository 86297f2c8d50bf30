#include "core/database/sql/connection.h"

#include "core/database/sql/sql_error.h"

#include <sqlite3.h>

#include <mutex>

namespace venquil::sql {

void prepareSqliteLibrary() {
    static std::once_flag prepared;
    // Only before the library starts; afterwards the call is refused and the statistics stay on.
    std::call_once(prepared, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

Connection::Connection(const QString& path, bool readOnly) {
    prepareSqliteLibrary();
    const QByteArray utf8 = path.toUtf8();
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(utf8.constData(), &_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
        const int code = _db ? sqlite3_extended_errcode(_db) : rc;
        sqlite3_close(_db);
        _db = nullptr;
        throw SqlError(code, message);
    }
    sqlite3_extended_result_codes(_db, 1);
}

Connection::~Connection() {
    _cache.clear();
    if (_db)
        sqlite3_close_v2(_db);
}

Statement Connection::prepare(const std::string& sql) {
    return Statement(_db, sql);
}

Connection::CachedStatement::~CachedStatement() {
    if (_inUse) {
        _statement->reset();
        *_inUse = false;
    }
}

Connection::CachedStatement Connection::prepareCached(const std::string& sql) {
    auto it = _cache.find(sql);
    if (it == _cache.end())
        it = _cache.emplace(sql, CacheEntry{std::make_unique<Statement>(_db, sql), false}).first;
    if (it->second.inUse)
        return CachedStatement(Statement(_db, sql));
    it->second.inUse = true;
    return CachedStatement(it->second.statement.get(), &it->second.inUse);
}

void Connection::exec(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(_db);
        sqlite3_free(error);
        throw SqlError(sqlite3_extended_errcode(_db), message);
    }
}

int Connection::changes() const {
    return sqlite3_changes(_db);
}

qint64 Connection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(_db);
}

std::string Connection::beginSavepoint(bool immediate) {
    const std::string name = "sp_" + std::to_string(_depth + 1);
    // The outermost level of a write transaction is the BEGIN IMMEDIATE itself, with no savepoint in it:
    // a savepoint opened inside BEGIN copies every page the transaction changes into its statement
    // journal, which an outermost savepoint (the transaction itself) does not.
    if (_depth == 0 && immediate) {
        exec("BEGIN IMMEDIATE");
        _immediate = true;
    } else {
        exec("SAVEPOINT " + name);
    }
    ++_depth;
    _writes.emplace_back();
    _onceKeys.emplace_back();
    return name;
}

void Connection::releaseSavepoint(const std::string& name) {
    // The outermost level of a write transaction commits; a failing commit rolls back as a throw does.
    exec(_depth == 1 && _immediate ? std::string("COMMIT") : "RELEASE " + name);
    --_depth;
    if (_depth == 0)
        _immediate = false;
    std::set<QString> inner = std::move(_writes.back());
    _writes.pop_back();
    _writes.back().merge(inner);
    std::set<std::string> innerOnce = std::move(_onceKeys.back());
    _onceKeys.pop_back();
    _onceKeys.back().merge(innerOnce);
}

void Connection::rollbackSavepoint(const std::string& name) {
    // ROLLBACK TO keeps the savepoint open; RELEASE then ends it. A failing commit may already have
    // ended the transaction, in which case both statements fail and there is nothing left to undo.
    if (sqlite3_get_autocommit(_db) == 0) {
        try {
            if (_depth == 1 && _immediate) {
                exec("ROLLBACK");
            } else {
                exec("ROLLBACK TO " + name);
                exec("RELEASE " + name);
            }
        } catch (const SqlError&) {
        }
    }
    --_depth;
    if (_depth == 0)
        _immediate = false;
    _writes.pop_back();
    _onceKeys.pop_back();
}

void Connection::noteWrite(const QString& table) {
    _writes.back().insert(table);
}

std::set<QString> Connection::takeCommittedWrites() {
    std::set<QString> committed = std::move(_writes.front());
    _writes.front().clear();
    return committed;
}

} // namespace venquil::sql
