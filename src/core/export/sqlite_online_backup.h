#pragma once

// SQLite's online backup between two open connections, step by step. Busy or locked steps are retried on
// the next call; any other error throws std::runtime_error. A backup that is not finished is abandoned
// by the destructor (the target keeps what it had before when the copy was done in one step).

#include <QString>

struct sqlite3;
struct sqlite3_backup;

namespace venquil {

class SqliteOnlineBackup {
public:
    SqliteOnlineBackup(sqlite3* target, sqlite3* source);
    ~SqliteOnlineBackup();
    SqliteOnlineBackup(const SqliteOnlineBackup&) = delete;
    SqliteOnlineBackup& operator=(const SqliteOnlineBackup&) = delete;

    // Copies up to `pages` pages (-1: all in one step); true while pages remain.
    bool step(int pages);
    // Ends the backup; throws when it ended in an error.
    void finish();

private:
    sqlite3* _target;
    sqlite3_backup* _backup = nullptr;
};

// A plain connection to a file (not the register's), closed on destruction.
class SqliteFileConnection {
public:
    // `create`: create the file when missing. Throws std::runtime_error when it cannot be opened.
    SqliteFileConnection(const QString& path, bool create);
    ~SqliteFileConnection();
    SqliteFileConnection(const SqliteFileConnection&) = delete;
    SqliteFileConnection& operator=(const SqliteFileConnection&) = delete;

    sqlite3* handle() const { return _db; }
    // The first row's first column of `sql` as text (empty without a row).
    QString queryText(const char* sql);

private:
    sqlite3* _db = nullptr;
};

} // namespace venquil
