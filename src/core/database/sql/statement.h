#pragma once

#include "core/database/sql/sql_value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace venquil::sql {

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

// A prepared statement. Parameters are 1-based as in SQLite; result columns are 0-based.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;

    void bindNull(int index);
    void bind(int index, qint64 value);
    void bind(int index, int value) { bind(index, static_cast<qint64>(value)); }
    void bind(int index, double value);
    void bind(int index, bool value) { bind(index, static_cast<qint64>(value ? 1 : 0)); }
    void bind(int index, const QString& value);
    void bind(int index, const char* value) { bind(index, QString::fromUtf8(value)); }
    void bind(int index, const QByteArray& value);
    void bind(int index, const QDateTime& value) { bind(index, toUnixSeconds(value)); }
    void bind(int index, const SqlValue& value);
    template <typename T> void bind(int index, const std::optional<T>& value) {
        if (value)
            bind(index, *value);
        else
            bindNull(index);
    }

    // Binds every argument in order, starting at parameter 1.
    template <typename... Args> Statement& bindAll(const Args&... args) {
        int index = 1;
        (bind(index++, args), ...);
        return *this;
    }

    // Advances to the next row; false when the statement is done.
    bool step();
    // Runs a statement that returns no rows.
    void execute();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // Index of the result column with this name, -1 when absent.
    int columnIndex(const QString& name) const;
    bool isNull(int column) const;
    // How SQLite holds the column's value in the current row.
    enum class Storage { integer, real, text, blob, null };
    Storage storageOf(int column) const;

    qint64 readInt64(int column) const;
    double readDouble(int column) const;
    QString readText(int column) const;
    // The column's text as SQLite holds it (UTF-8), without a copy: valid until the next step, reset or
    // read of the same column in another form. Empty for NULL.
    QByteArrayView readUtf8(int column) const;
    QByteArray readBlob(int column) const;
    SqlValue readValue(int column) const;

    // Typed read of a column; std::optional<T> gives nothing for NULL.
    template <typename T> T read(int column) const {
        if constexpr (IsOptional<T>::value) {
            if (isNull(column))
                return std::nullopt;
            return read<typename T::value_type>(column);
        } else if constexpr (std::is_same_v<T, bool>) {
            return readInt64(column) != 0;
        } else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, int>) {
            return static_cast<T>(readInt64(column));
        } else if constexpr (std::is_same_v<T, double>) {
            return readDouble(column);
        } else if constexpr (std::is_same_v<T, QString>) {
            return readText(column);
        } else if constexpr (std::is_same_v<T, QByteArray>) {
            return readBlob(column);
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            return fromUnixSeconds(readInt64(column));
        } else if constexpr (std::is_same_v<T, SqlValue>) {
            return readValue(column);
        } else {
            static_assert(sizeof(T) == 0, "unsupported column type");
        }
    }

private:
    void check(int rc) const;

    sqlite3* _db = nullptr;
    sqlite3_stmt* _stmt = nullptr;
};

} // namespace venquil::sql
