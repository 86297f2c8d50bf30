#pragma once

// The table layer: a table is declared once, as a row struct and a `Table<Row>` descriptor listing its
// columns. CREATE TABLE text, row reading, insert / insert-or-replace / upsert / update statements,
// the row's text form and its JSON form all come from that one declaration.

#include "core/database/sql/connection.h"
#include "core/json/qt_json.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace venquil::db {

enum class ColumnType { Text, Integer, Real, Boolean, DateTime, Blob };

// SQL default: the current time in whole Unix seconds, computed by SQLite on insert.
inline constexpr const char* kCurrentUnixSeconds = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";

struct ColumnOptions {
    std::string sqlName;    // defaults to the snake-case form of the field name
    std::string defaultSql; // SQL text after DEFAULT, e.g. "0", "'open'" or kCurrentUnixSeconds
    std::string check;      // extra CHECK expression; flags get their 0/1 check automatically
    std::string references; // e.g. "products (id)"; declared only, never enforced
    bool unique = false;
    bool autoIncrement = false; // INTEGER PRIMARY KEY AUTOINCREMENT on this column
};

// "pinMspApp2AppPackage" -> "pin_msp_app2_app_package"
std::string snakeCase(const std::string& camel);

// What every column knows independent of its row type.
struct ColumnDef {
    std::string sqlName;
    std::string fieldName;
    ColumnType type = ColumnType::Text;
    bool nullable = false;
    ColumnOptions options;

    // The column's definition as it stands in CREATE TABLE and ALTER TABLE ADD COLUMN.
    std::string sqlDefinition() const;
    std::string quotedName() const { return "\"" + sqlName + "\""; }
};

// A table without its row type: what the schema code (creation, self-repair) needs.
class TableDef {
public:
    virtual ~TableDef() = default;
    const std::string& accessorName() const { return _accessorName; }
    const std::string& sqlName() const { return _sqlName; }
    const std::string& rowName() const { return _rowName; }
    const std::vector<std::string>& primaryKey() const { return _primaryKey; }
    virtual std::vector<const ColumnDef*> columnDefs() const = 0;
    std::string createTableSql() const;
    std::string quotedName() const { return "\"" + _sqlName + "\""; }

protected:
    TableDef(std::string accessorName, std::string sqlName, std::string rowName,
             std::vector<std::string> primaryKey, std::vector<std::string> tableConstraints)
        : _accessorName(std::move(accessorName)), _sqlName(std::move(sqlName)), _rowName(std::move(rowName)),
          _primaryKey(std::move(primaryKey)), _tableConstraints(std::move(tableConstraints)) {}

private:
    std::string _accessorName;
    std::string _sqlName;
    std::string _rowName;
    std::vector<std::string> _primaryKey;
    std::vector<std::string> _tableConstraints;
};

namespace detail {

template <typename T> struct FieldTraits;
template <> struct FieldTraits<QString> { static constexpr ColumnType type = ColumnType::Text; };
template <> struct FieldTraits<qint64> { static constexpr ColumnType type = ColumnType::Integer; };
template <> struct FieldTraits<int> { static constexpr ColumnType type = ColumnType::Integer; };
template <> struct FieldTraits<double> { static constexpr ColumnType type = ColumnType::Real; };
template <> struct FieldTraits<bool> { static constexpr ColumnType type = ColumnType::Boolean; };
template <> struct FieldTraits<QDateTime> { static constexpr ColumnType type = ColumnType::DateTime; };
template <> struct FieldTraits<QByteArray> { static constexpr ColumnType type = ColumnType::Blob; };

template <typename T> struct Unwrap {
    using type = T;
    static constexpr bool nullable = false;
};
template <typename T> struct Unwrap<std::optional<T>> {
    using type = T;
    static constexpr bool nullable = true;
};

template <typename T> sql::SqlValue toSqlValue(const T& value) {
    if constexpr (sql::IsOptional<T>::value) {
        return value ? toSqlValue(*value) : sql::SqlValue{};
    } else if constexpr (std::is_same_v<T, bool>) {
        return static_cast<qint64>(value ? 1 : 0);
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, qint64>) {
        return static_cast<qint64>(value);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return sql::toUnixSeconds(value);
    } else {
        return value;
    }
}

template <typename T> Json toJsonValue(const T& value) {
    if constexpr (sql::IsOptional<T>::value) {
        return value ? toJsonValue(*value) : Json();
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return value.toMSecsSinceEpoch();
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        Json list = Json::array();
        for (char c : value)
            list.push_back(static_cast<unsigned char>(c));
        return list;
    } else {
        return Json(value);
    }
}

template <typename T> QString toTextValue(const T& value) {
    if constexpr (sql::IsOptional<T>::value) {
        return value ? toTextValue(*value) : QStringLiteral("null");
    } else if constexpr (std::is_same_v<T, QString>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return value.toString(Qt::ISODateWithMs);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return QString::fromLatin1(value.toHex());
    } else {
        return QString::number(value);
    }
}

} // namespace detail

// A row member with its type erased: any `T Row::*` converts to `char Row::*` and back unchanged. The
// per-column accessors are plain functions instantiated once per (row, member type) pair, which keeps the
// table declarations cheap to compile.
template <typename Row> using ErasedMember = char Row::*;

template <typename Row> struct Column : ColumnDef {
    using Member = ErasedMember<Row>;
    Member member = nullptr;
    sql::SqlValue (*valueFn)(const Row&, Member) = nullptr;
    void (*readFn)(Row&, const sql::Statement&, int, Member) = nullptr;
    Json (*jsonFn)(const Row&, Member) = nullptr;
    QString (*textFn)(const Row&, Member) = nullptr;

    sql::SqlValue value(const Row& row) const { return valueFn(row, member); }
    void read(Row& row, const sql::Statement& statement, int index) const {
        readFn(row, statement, index, member);
    }
    Json toJson(const Row& row) const { return jsonFn(row, member); }
    QString toText(const Row& row) const { return textFn(row, member); }
};

namespace detail {

template <typename Row, typename T> T Row::*typedMember(ErasedMember<Row> member) {
    return reinterpret_cast<T Row::*>(member);
}
template <typename Row, typename T> sql::SqlValue columnValue(const Row& row, ErasedMember<Row> member) {
    return toSqlValue(row.*typedMember<Row, T>(member));
}
template <typename Row, typename T>
void columnRead(Row& row, const sql::Statement& statement, int index, ErasedMember<Row> member) {
    row.*typedMember<Row, T>(member) = statement.read<T>(index);
}
template <typename Row, typename T> Json columnJson(const Row& row, ErasedMember<Row> member) {
    return toJsonValue(row.*typedMember<Row, T>(member));
}
template <typename Row, typename T> QString columnText(const Row& row, ErasedMember<Row> member) {
    return toTextValue(row.*typedMember<Row, T>(member));
}

} // namespace detail

// Declares one column over a row member; type and nullability follow from the member's C++ type.
template <typename Row, typename T>
Column<Row> col(const char* fieldName, T Row::*member, ColumnOptions options = {}) {
    using Traits = detail::Unwrap<T>;
    Column<Row> c;
    c.fieldName = fieldName;
    c.sqlName = options.sqlName.empty() ? snakeCase(fieldName) : options.sqlName;
    c.type = detail::FieldTraits<typename Traits::type>::type;
    c.nullable = Traits::nullable;
    c.options = std::move(options);
    c.member = reinterpret_cast<ErasedMember<Row>>(member);
    c.valueFn = &detail::columnValue<Row, T>;
    c.readFn = &detail::columnRead<Row, T>;
    c.jsonFn = &detail::columnJson<Row, T>;
    c.textFn = &detail::columnText<Row, T>;
    return c;
}

template <typename Row> class Table;

// An insert or update record: each column is present (with a value) or absent.
template <typename Row> class Companion {
public:
    template <typename T, typename V> Companion& set(T Row::*member, V&& value) {
        T typed = std::forward<V>(value);
        _entries.push_back({reinterpret_cast<ErasedMember<Row>>(member), detail::toSqlValue(typed)});
        return *this;
    }

    bool empty() const { return _entries.empty(); }

private:
    friend class Table<Row>;
    struct Entry {
        ErasedMember<Row> member;
        sql::SqlValue value;
    };
    std::vector<Entry> _entries;
};

template <typename Row> class Table : public TableDef {
public:
    Table(std::string accessorName, std::string sqlName, std::string rowName,
          std::vector<Column<Row>> columns, std::vector<std::string> primaryKey = {},
          std::vector<std::string> tableConstraints = {})
        : TableDef(std::move(accessorName), std::move(sqlName), std::move(rowName), std::move(primaryKey),
                   std::move(tableConstraints)),
          _columns(std::move(columns)) {
        // The texts every write and read of the table uses, built once: a write then only binds.
        std::string placeholders;
        for (const auto& c : _columns) {
            _selectList += (_selectList.empty() ? "" : ", ") + c.quotedName();
            placeholders += placeholders.empty() ? "?" : ", ?";
        }
        const std::string values =
            " INTO " + quotedName() + " (" + _selectList + ") VALUES (" + placeholders + ")";
        _insertSql = "INSERT" + values;
        _insertOrReplaceSql = "INSERT OR REPLACE" + values;
        _changeName = QString::fromStdString(TableDef::sqlName());
    }

    const std::vector<Column<Row>>& columns() const { return _columns; }

    std::vector<const ColumnDef*> columnDefs() const override {
        std::vector<const ColumnDef*> defs;
        for (const auto& c : _columns)
            defs.push_back(&c);
        return defs;
    }

    // "\"a\", \"b\", …" in declared order; a row read starts at the first of them.
    const std::string& selectList() const { return _selectList; }

    // Reads a result row whose columns from `offset` on are this table's, in declared order.
    Row readRow(const sql::Statement& statement, int offset = 0) const {
        Row row{};
        for (std::size_t i = 0; i < _columns.size(); ++i)
            _columns[i].read(row, statement, offset + static_cast<int>(i));
        return row;
    }

    // SELECT of all columns; `tail` is what follows FROM, e.g. "WHERE id = ? ORDER BY x".
    template <typename... Args>
    std::vector<Row> select(sql::Connection& db, const std::string& tail = {}, const Args&... args) const {
        auto st = db.prepareCached("SELECT " + selectList() + " FROM " + quotedName() +
                                   (tail.empty() ? "" : " " + tail));
        st->bindAll(args...);
        std::vector<Row> rows;
        while (st->step())
            rows.push_back(readRow(*st));
        return rows;
    }

    template <typename... Args>
    std::optional<Row> selectOne(sql::Connection& db, const std::string& tail, const Args&... args) const {
        auto rows = select(db, tail + " LIMIT 1", args...);
        if (rows.empty())
            return std::nullopt;
        return std::move(rows.front());
    }

    void insert(sql::Connection& db, const Row& row) const { writeRow(db, _insertSql, row); }
    void insertOrReplace(sql::Connection& db, const Row& row) const {
        writeRow(db, _insertOrReplaceSql, row);
    }

    // Insert; on a primary-key conflict update the given columns (all non-key columns when empty).
    void upsert(sql::Connection& db, const Row& row,
                const std::vector<std::string>& updateColumns = {}) const {
        writeRow(db, _insertSql + conflictClause(updateColumns), row);
    }

    // Inserts the present columns; absent columns take their SQL default.
    void insert(sql::Connection& db, const Companion<Row>& companion) const {
        insertCompanion(db, "INSERT", companion, {});
    }
    // Upsert of the present columns: on a key conflict only the present non-key columns are overwritten.
    void upsert(sql::Connection& db, const Companion<Row>& companion) const {
        std::vector<std::string> present;
        for (const auto& [index, value] : resolve(companion))
            present.push_back(_columns[index].sqlName);
        insertCompanion(db, "INSERT", companion, conflictClause(present));
    }

    // UPDATE of the present columns; `where` follows WHERE and binds after the set values.
    template <typename... Args>
    int update(sql::Connection& db, const Companion<Row>& companion, const std::string& where,
               const Args&... args) const {
        const auto entries = resolve(companion);
        if (entries.empty())
            return 0;
        std::string sets;
        for (const auto& [index, value] : entries) {
            if (!sets.empty())
                sets += ", ";
            sets += _columns[index].quotedName() + " = ?";
        }
        auto st = db.prepareCached("UPDATE " + quotedName() + " SET " + sets +
                                   (where.empty() ? "" : " WHERE " + where));
        int i = 1;
        for (const auto& [index, value] : entries)
            st->bind(i++, value);
        (st->bind(i++, args), ...);
        st->execute();
        db.noteWrite(_changeName);
        return db.changes();
    }

    template <typename... Args>
    int deleteWhere(sql::Connection& db, const std::string& where, const Args&... args) const {
        const int changed =
            db.execute("DELETE FROM " + quotedName() + (where.empty() ? "" : " WHERE " + where), args...);
        db.noteWrite(_changeName);
        return changed;
    }

    // "AuditEvent(id: …, type: …)"
    QString toText(const Row& row) const {
        QString text = QString::fromStdString(rowName()) + QLatin1Char('(');
        for (std::size_t i = 0; i < _columns.size(); ++i) {
            if (i > 0)
                text += QStringLiteral(", ");
            text += QString::fromStdString(_columns[i].fieldName) + QStringLiteral(": ") +
                    _columns[i].toText(row);
        }
        return text + QLatin1Char(')');
    }

    // camelCase keys in declared order; date-times as milliseconds since the epoch.
    Json toJson(const Row& row) const {
        Json json = Json::object();
        for (const auto& c : _columns)
            json[c.fieldName] = c.toJson(row);
        return json;
    }

private:
    std::vector<std::pair<std::size_t, sql::SqlValue>> resolve(const Companion<Row>& companion) const {
        std::vector<std::pair<std::size_t, sql::SqlValue>> out;
        for (const auto& entry : companion._entries) {
            for (std::size_t i = 0; i < _columns.size(); ++i) {
                if (entry.member == _columns[i].member) {
                    out.emplace_back(i, entry.value);
                    break;
                }
            }
        }
        return out;
    }

    std::string conflictClause(const std::vector<std::string>& updateColumns) const {
        std::string key;
        for (const auto& k : primaryKey())
            key += (key.empty() ? "\"" : ", \"") + k + "\"";
        std::string sets;
        for (const auto& c : _columns) {
            const bool isKey =
                std::find(primaryKey().begin(), primaryKey().end(), c.sqlName) != primaryKey().end();
            const bool wanted = updateColumns.empty() || std::find(updateColumns.begin(), updateColumns.end(),
                                                                   c.sqlName) != updateColumns.end();
            if (isKey || !wanted)
                continue;
            sets += (sets.empty() ? "" : ", ") + c.quotedName() + " = excluded." + c.quotedName();
        }
        if (sets.empty())
            return " ON CONFLICT(" + key + ") DO NOTHING";
        return " ON CONFLICT(" + key + ") DO UPDATE SET " + sets;
    }

    void writeRow(sql::Connection& db, const std::string& sql, const Row& row) const {
        auto st = db.prepareCached(sql);
        for (std::size_t i = 0; i < _columns.size(); ++i)
            st->bind(static_cast<int>(i) + 1, _columns[i].value(row));
        st->execute();
        db.noteWrite(_changeName);
    }

    void insertCompanion(sql::Connection& db, const std::string& verb, const Companion<Row>& companion,
                         const std::string& tail) const {
        const auto entries = resolve(companion);
        std::string names;
        std::string placeholders;
        for (const auto& [index, value] : entries) {
            names += (names.empty() ? "" : ", ") + _columns[index].quotedName();
            placeholders += placeholders.empty() ? "?" : ", ?";
        }
        const std::string sql = entries.empty() ? verb + " INTO " + quotedName() + " DEFAULT VALUES"
                                                : verb + " INTO " + quotedName() + " (" + names +
                                                      ") VALUES (" + placeholders + ")" + tail;
        auto st = db.prepareCached(sql);
        int i = 1;
        for (const auto& [index, value] : entries)
            st->bind(i++, value);
        st->execute();
        db.noteWrite(_changeName);
    }

    std::vector<Column<Row>> _columns;
    std::string _selectList;
    std::string _insertSql;
    std::string _insertOrReplaceSql;
    QString _changeName; // the table's name as change tracking notes it
};

} // namespace venquil::db
