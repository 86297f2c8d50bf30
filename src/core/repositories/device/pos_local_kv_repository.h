#pragma once

#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

// Small device values as text under a text key, in `pos_local_kv`. The table is not part of the
// registered schema: each instance creates it on first use when it is missing.
class PosLocalKvRepository {
public:
    static constexpr const char* kCreateTableSql =
        "CREATE TABLE IF NOT EXISTS pos_local_kv (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL)";

    explicit PosLocalKvRepository(AppDatabase& database) : _database(database) {}

    std::optional<QString> getString(const QString& key);
    // Nothing deletes the key.
    void setString(const QString& key, const std::optional<QString>& value);
    // True exactly when the stored text is "1" or "true"; `defaultValue` when the key is absent.
    bool getBool(const QString& key, bool defaultValue = false);
    void setBool(const QString& key, bool value);

private:
    void ensureTable();

    AppDatabase& _database;
    bool _tableEnsured = false;
};

} // namespace venquil
