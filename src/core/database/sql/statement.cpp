/*
 * Owns one compiled SQLite statement through its cycle: prepare, bind, step, read the current row,
 * then reset for another run. Failures of preparing, binding and stepping surface as SqlError,
 * with the code and text taken from the connection. Parameters count from 1, columns from 0.
 */
#include "core/database/sql/statement.h"

#include "core/database/sql/sql_error.h"

#include <sqlite3.h>

#include <utility>

namespace venquil::sql {

Statement::Statement(sqlite3* db, const std::string& sql) : _db(db) {
    // Only the first statement in the text is compiled, since the tail pointer is not asked for.
    // On failure SQLite leaves _stmt null, so throwing here leaks nothing.
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &_stmt, nullptr);
    if (rc != SQLITE_OK)
        throw SqlError(sqlite3_extended_errcode(db), std::string(sqlite3_errmsg(db)) + " in: " + sql);
}

Statement::~Statement() {
    sqlite3_finalize(_stmt);
}

// The source is left with null handles, so its destructor finalizes nothing, which SQLite accepts.
Statement::Statement(Statement&& other) noexcept
    : _db(std::exchange(other._db, nullptr)), _stmt(std::exchange(other._stmt, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    // Without this test a self-assignment would finalize the very statement it keeps.
    if (this != &other) {
        sqlite3_finalize(_stmt);
        _db = std::exchange(other._db, nullptr);
        _stmt = std::exchange(other._stmt, nullptr);
    }
    return *this;
}

// The error is read from the connection, so this must run before another call on it replaces that
// error.
void Statement::check(int rc) const {
    if (rc != SQLITE_OK)
        throw SqlError(sqlite3_extended_errcode(_db), sqlite3_errmsg(_db));
}

void Statement::bindNull(int index) {
    check(sqlite3_bind_null(_stmt, index));
}

void Statement::bind(int index, qint64 value) {
    check(sqlite3_bind_int64(_stmt, index, value));
}

void Statement::bind(int index, double value) {
    check(sqlite3_bind_double(_stmt, index, value));
}

void Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone when this returns. The
    // length is in bytes, not characters: "é" counts as 2.
    check(sqlite3_bind_text64(_stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bind(int index, const QByteArray& value) {
    check(sqlite3_bind_blob64(_stmt, index, value.constData(), static_cast<sqlite3_uint64>(value.size()),
                              SQLITE_TRANSIENT));
}

void Statement::bind(int index, const SqlValue& value) {
    std::visit(
        [&](const auto& v) {
            // An empty variant has no typed overload of its own and becomes SQL NULL; the other
            // alternatives match theirs exactly.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                bindNull(index);
            else
                bind(index, v);
        },
        value);
}

bool Statement::step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SqlError(sqlite3_extended_errcode(_db), sqlite3_errmsg(_db));
}

void Statement::execute() {
    // Any rows are discarded; stepping to the end is what completes the statement.
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(_stmt);
    // sqlite3_reset keeps the bound values, so they are cleared separately, or a cached statement
    // would carry them into its next use.
    sqlite3_clear_bindings(_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(_stmt);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(_stmt, column));
}

// Matches case-sensitively, returns the first of several equal names, and -1 when there is none.
int Statement::columnIndex(const QString& name) const {
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        if (columnName(i) == name)
            return i;
    }
    return -1;
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}

qint64 Statement::readInt64(int column) const {
    return sqlite3_column_int64(_stmt, column);
}

double Statement::readDouble(int column) const {
    return sqlite3_column_double(_stmt, column);
}

QString Statement::readText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    // Ask for the size after the text: fetching the text may convert the value, and the size then
    // counts its UTF-8 bytes.
    const int size = sqlite3_column_bytes(_stmt, column);
    return text ? QString::fromUtf8(text, size) : QString();
}

// The view points into SQLite's own memory, so use it before the next step, reset or converting
// read of this column.
QByteArrayView Statement::readUtf8(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    const int size = sqlite3_column_bytes(_stmt, column);
    return text ? QByteArrayView(text, size) : QByteArrayView();
}

QByteArray Statement::readBlob(int column) const {
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both come back
    // empty; isNull tells them apart.
    const void* data = sqlite3_column_blob(_stmt, column);
    const int size = sqlite3_column_bytes(_stmt, column);
    return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
}

Statement::Storage Statement::storageOf(int column) const {
    switch (sqlite3_column_type(_stmt, column)) {
    case SQLITE_INTEGER:
        return Storage::integer;
    case SQLITE_FLOAT:
        return Storage::real;
    case SQLITE_TEXT:
        return Storage::text;
    case SQLITE_BLOB:
        return Storage::blob;
    default:
        return Storage::null;
    }
}

SqlValue Statement::readValue(int column) const {
    switch (storageOf(column)) {
    // The type is taken before any read, since a converting read makes it unreliable.
    case Storage::integer:
        return readInt64(column);
    case Storage::real:
        return readDouble(column);
    case Storage::text:
        return readText(column);
    case Storage::blob:
        return readBlob(column);
    case Storage::null:
        break;
    }
    return std::monostate{};
}

} // namespace venquil::sql
