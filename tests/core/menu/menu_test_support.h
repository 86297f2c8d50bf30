/*
 * Gives menu tests a fixture whose helpers all run as jobs on one temporary database, so that raw
 * SQL and repository calls see the same data.
 */
#pragma once

// Helpers of the menu store tests: a real database file, fixed instants and raw reads of stored values.

#include "core/database/app_database.h"
#include "core/json/qt_json.h"
#include "support/temp_database.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace venquil::menu_test {

inline QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Matches the stored form of times, which is whole seconds since the epoch.
inline qint64 secs(const QDateTime& t) {
    return t.toSecsSinceEpoch();
}

class MenuStoreTest : public ::testing::Test {
protected:
    testing::TempAppDatabase temp;

    template <typename F> auto run(F job) { return temp.run(std::move(job)); }

    // Runs a statement without results inside a job.
    template <typename... Args> void exec(const std::string& sql, const Args&... args) {
        temp.run([&](AppDatabase& d) { d.connection().execute(sql, args...); });
    }

    // The id fills the single placeholder of the statement. An empty result means that there is no
    // value, which tests compare with nullopt.
    std::optional<qint64> intAt(const std::string& sql, const QString& id) {
        return temp.run([&](AppDatabase& d) { return d.connection().queryScalar<qint64>(sql, id); });
    }
    std::optional<QString> textAt(const std::string& sql, const QString& id) {
        return temp.run([&](AppDatabase& d) { return d.connection().queryScalar<QString>(sql, id); });
    }
    // A table name cannot be bound as a parameter, hence the concatenation. The -1 can never equal
    // a real count.
    qint64 count(const std::string& table) {
        return temp.run([&](AppDatabase& d) {
            return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM " + table).value_or(-1);
        });
    }
};

} // namespace venquil::menu_test
