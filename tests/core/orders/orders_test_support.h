/*
 * Gives the order and payment tests a shared fixed time and reads table definitions back from
 * SQLite, so that a test can compare them with the expected schema.
 */
#pragma once

#include "core/database/sql/connection.h"
#include "core/domain/sales/order_entries.h"

#include <QDateTime>

#include <ostream>
#include <string>
#include <vector>

namespace venquil::orders_testing {

// 1 March 2026, 12:00 UTC: a whole second, so stored times compare equal.
inline QDateTime baseTime() {
    return QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
}

struct ColumnInfo {
    std::string name;
    std::string type;
    bool notNull = false;
    std::string defaultValue; // empty when none
    bool operator==(const ColumnInfo&) const = default;
};

inline std::vector<ColumnInfo> columnsOf(sql::Connection& c, const std::string& table) {
    sql::Statement st = c.prepare("PRAGMA table_info(" + table + ")");
    std::vector<ColumnInfo> out;
    while (st.step()) {
        out.push_back({st.readText(1).toStdString(), st.readText(2).toStdString(), st.readInt64(3) != 0,
                       st.isNull(4) ? std::string() : st.readText(4).toStdString()});
    }
    return out;
}

// Works for tables and indexes alike; an unknown name gives an empty string.
inline std::string createSqlOf(sql::Connection& c, const std::string& name) {
    return c
        .queryScalar<QString>("SELECT sql FROM sqlite_master WHERE name = ?", QString::fromStdString(name))
        .value_or(QString())
        .toStdString();
}

// Lets GoogleTest print readable columns when a comparison fails.
inline std::ostream& operator<<(std::ostream& os, const ColumnInfo& c) {
    return os << c.name << " " << c.type << (c.notNull ? " NOT NULL" : "") << " DEFAULT " << c.defaultValue;
}

} // namespace venquil::orders_testing
