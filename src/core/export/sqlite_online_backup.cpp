/*
 * Copies one open SQLite database into another and opens plain file connections that can serve as
 * either side. A backup is constructed, stepped until step returns false, and then finished.
 * _backup is null once the copy has ended, which turns later calls into no-ops. Both connections
 * must stay open until then.
 */
#include "core/export/sqlite_online_backup.h"

#include "core/database/sql/connection.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace venquil {

namespace sqlite_online_backup_detail {
[[noreturn]] void sqliteBackupFail(sqlite3* db, const char* what) {
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "geen verbinding"));
}
} // namespace sqlite_online_backup_detail

using namespace sqlite_online_backup_detail;

SqliteOnlineBackup::SqliteOnlineBackup(sqlite3* target, sqlite3* source) : _target(target) {
    _backup = sqlite3_backup_init(target, "main", source, "main");
    // A failed start leaves its error on the target connection, so the message is read there.
    if (!_backup)
        sqliteBackupFail(target, "backup starten mislukt");
}

SqliteOnlineBackup::~SqliteOnlineBackup() {
    if (_backup)
        sqlite3_backup_finish(_backup);
}

bool SqliteOnlineBackup::step(int pages) {
    if (!_backup)
        return false;
    const int rc = sqlite3_backup_step(_backup, pages);
    if (rc == SQLITE_DONE)
        return false;
    if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return true;
    // The handle is released and cleared before the throw, so neither finish nor the destructor
    // ends it a second time.
    const std::string message = sqlite3_errstr(rc);
    sqlite3_backup_finish(_backup);
    _backup = nullptr;
    throw std::runtime_error("backup-stap mislukt: " + message);
}

void SqliteOnlineBackup::finish() {
    if (!_backup)
        return;
    const int rc = sqlite3_backup_finish(_backup);
    _backup = nullptr;
    if (rc != SQLITE_OK)
        sqliteBackupFail(_target, "backup afronden mislukt");
}

SqliteFileConnection::SqliteFileConnection(const QString& path, bool create) {
    sql::prepareSqliteLibrary();
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.toUtf8().constData(), &_db, flags, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails. The message is copied first, then
        // the handle is closed here, because no destructor runs after a constructor throws.
        const std::string message = _db ? sqlite3_errmsg(_db) : "onbekend";
        sqlite3_close(_db);
        _db = nullptr;
        throw std::runtime_error("database openen mislukt: " + message);
    }
    sqlite3_busy_timeout(_db, 2000);
}

SqliteFileConnection::~SqliteFileConnection() {
    sqlite3_close(_db);
}

QString SqliteFileConnection::queryText(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr) != SQLITE_OK)
        sqliteBackupFail(_db, "query mislukt");
    QString text;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // Copied now, since finalizing the statement frees these bytes; an SQL NULL gives an empty
        // text.
        text = bytes ? QString::fromUtf8(bytes) : QString();
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        sqliteBackupFail(_db, "query mislukt");
    return text;
}

} // namespace venquil
