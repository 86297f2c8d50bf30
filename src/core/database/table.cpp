#include "core/database/table.h"

#include <cctype>

namespace venquil::db {

std::string snakeCase(const std::string& camel) {
    std::string out;
    for (char c : camel) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            if (!out.empty())
                out += '_';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

static const char* sqlType(ColumnType type) {
    switch (type) {
    case ColumnType::Text:
        return "TEXT";
    case ColumnType::Real:
        return "REAL";
    case ColumnType::Blob:
        return "BLOB";
    case ColumnType::Integer:
    case ColumnType::Boolean:
    case ColumnType::DateTime:
        break;
    }
    return "INTEGER";
}

std::string ColumnDef::sqlDefinition() const {
    std::string def = quotedName() + " " + sqlType(type) + (nullable ? " NULL" : " NOT NULL");
    if (options.autoIncrement)
        def += " PRIMARY KEY AUTOINCREMENT";
    if (options.unique)
        def += " UNIQUE";
    if (!options.references.empty())
        def += " REFERENCES " + options.references;
    if (type == ColumnType::Boolean)
        def += " CHECK (" + quotedName() + " IN (0, 1))";
    if (!options.check.empty())
        def += " CHECK (" + options.check + ")";
    if (!options.defaultSql.empty())
        def += " DEFAULT " + options.defaultSql;
    return def;
}

std::string TableDef::createTableSql() const {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + quotedName() + " (";
    bool first = true;
    for (const ColumnDef* column : columnDefs()) {
        sql += (first ? "" : ", ") + column->sqlDefinition();
        first = false;
    }
    if (!_primaryKey.empty()) {
        sql += ", PRIMARY KEY (";
        for (std::size_t i = 0; i < _primaryKey.size(); ++i)
            sql += (i == 0 ? "\"" : ", \"") + _primaryKey[i] + "\"";
        sql += ")";
    }
    for (const auto& constraint : _tableConstraints)
        sql += ", " + constraint;
    return sql + ");";
}

} // namespace venquil::db
