#pragma once

#include "core/database/app_database.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace venquil::floor_test {

// One column as PRAGMA table_info reports it.
struct ColumnInfo {
    std::string name;
    std::string type;
    bool notNull = false;
    std::optional<std::string> defaultSql;
    bool operator==(const ColumnInfo&) const = default;
};

inline std::vector<ColumnInfo> tableInfo(AppDatabase& d, const QString& table) {
    auto st = d.connection().prepare("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)");
    st.bindAll(table);
    std::vector<ColumnInfo> columns;
    while (st.step())
        columns.push_back({st.read<QString>(0).toStdString(), st.read<QString>(1).toStdString(),
                           st.read<qint64>(2) != 0, [&]() -> std::optional<std::string> {
                               const auto v = st.read<std::optional<QString>>(3);
                               return v ? std::optional(v->toStdString()) : std::nullopt;
                           }()});
    return columns;
}

inline QString createSql(AppDatabase& d, const QString& table) {
    return d.connection()
        .queryScalar<QString>("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", table)
        .value_or(QString());
}

inline QDateTime utc(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace venquil::floor_test
