/*
 * Keeps small text values by key in one SQLite table, with booleans layered on the string methods
 * as "1" and "0". Both string methods create the table first, so callers need no set-up step.
 */
#include "core/repositories/device/pos_local_kv_repository.h"

#include "core/database/app_database.h"

namespace venquil {

void PosLocalKvRepository::ensureTable() {
    if (_tableEnsured)
        return;
    _database.connection().exec(kCreateTableSql);
    // Set only after the statement has run, so an exec that throws leaves the flag false and the
    // next call tries again.
    _tableEnsured = true;
}

std::optional<QString> PosLocalKvRepository::getString(const QString& key) {
    ensureTable();
    return _database.connection().queryScalar<QString>("SELECT value FROM pos_local_kv WHERE key = ?", key);
}

void PosLocalKvRepository::setString(const QString& key, const std::optional<QString>& value) {
    ensureTable();
    auto& connection = _database.connection();
    // The value column is NOT NULL, so an absent value is stored as no row at all, and getBool
    // then falls back to its default.
    if (value)
        connection.execute("INSERT INTO pos_local_kv (key, value) VALUES (?, ?) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           key, *value);
    else
        connection.execute("DELETE FROM pos_local_kv WHERE key = ?", key);
    connection.noteWrite(QStringLiteral("pos_local_kv"));
}

bool PosLocalKvRepository::getBool(const QString& key, bool defaultValue) {
    const std::optional<QString> stored = getString(key);
    if (!stored)
        return defaultValue;
    return *stored == QLatin1String("1") || *stored == QLatin1String("true");
}

void PosLocalKvRepository::setBool(const QString& key, bool value) {
    setString(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace venquil
