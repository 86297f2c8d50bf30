/*
 * Stores and queries the users of `local_users`, with most of the work in keeping login codes
 * unique and PINs hashed. A received snapshot is read into a full record and upserted; when the
 * unique login-code index refuses it, the same record is tried again under other codes. That
 * depends on the index being there, so the insert and update paths ensure it before they write.
 * PIN checks and the hashing of plain PINs read the stored values first and do the slow
 * derivations outside the SQL statements.
 */
#include "core/repositories/device/local_user_repository.h"

#include "core/database/app_database.h"
#include "core/database/sql/sql_error.h"
#include "core/database/store_indexes.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/settings/pin_hash.h"

#include <sqlite3.h>

namespace venquil {

using schema::LocalUser;

namespace {

// Every column the snapshot gives; record_nr stays absent so an existing row keeps its number.
void snapshotUpsert(sql::Connection& connection, const LocalUser& r) {
    schema::LocalUsersCompanion values;
    values.set(&LocalUser::id, r.id)
        .set(&LocalUser::tenantId, r.tenantId)
        .set(&LocalUser::locationId, r.locationId)
        .set(&LocalUser::displayName, r.displayName)
        .set(&LocalUser::loginCode, r.loginCode)
        .set(&LocalUser::pinCode, r.pinCode)
        .set(&LocalUser::role, r.role)
        .set(&LocalUser::permissionsJson, r.permissionsJson)
        .set(&LocalUser::isActive, r.isActive)
        .set(&LocalUser::createdAt, r.createdAt)
        .set(&LocalUser::updatedAt, r.updatedAt);
    // A login code held by another user surfaces here as a SqlError, which both callers test with
    // isLoginCodeConflict to choose between another try and giving up.
    schema::localUsersTable().upsert(connection, values);
}

} // namespace

void LocalUserRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "LocalUserRepository", schema::ensureLocalUsersIndexes);
}

// Takes any exception and answers false for one that is no SqlError. The extended code singles out
// unique violations, and the index name in the message tells the login-code index from other
// unique constraints.
bool LocalUserRepository::isLoginCodeConflict(const std::exception& error) {
    const auto* sqlError = dynamic_cast<const sql::SqlError*>(&error);
    if (!sqlError || sqlError->extendedCode() != SQLITE_CONSTRAINT_UNIQUE)
        return false;
    return QString::fromUtf8(sqlError->what()).contains(QLatin1String(schema::kLocalUsersLoginUniqueIndex));
}

// The whole record is built before the database is used. It is kept as a record rather than as
// column values, so that the retry can change the login code and store the rest unaltered.
void LocalUserRepository::upsertFromSnapshot(const Json& snapshot) {
    using C = MasterdataSnapshotCodec;
    LocalUser record;
    record.id = C::stringField(snapshot, "id");
    record.tenantId = C::stringField(snapshot, "tenantId");
    record.locationId = C::stringFieldOrNull(snapshot, "locationId");
    record.displayName = C::stringField(snapshot, "displayName");
    record.loginCode = C::stringField(snapshot, "loginCode");
    // From the main register a PIN comes only as its hash ("pinHash"), which is what is kept then.
    record.pinCode = snapshot.contains("pinHash") ? C::stringField(snapshot, "pinHash")
                                                  : C::stringField(snapshot, "pinCode");
    record.role = C::stringField(snapshot, "role");
    record.permissionsJson = C::stringField(snapshot, "permissionsJson");
    record.isActive = C::boolField(snapshot, "isActive");
    record.createdAt = C::dateTimeField(snapshot, "createdAt");
    record.updatedAt = C::dateTimeField(snapshot, "updatedAt");

    // Must come before the upsert: without the index a taken login code would be accepted, and no
    // conflict would lead to the retry.
    ensureIndexes();
    try {
        snapshotUpsert(_database.connection(), record);
    } catch (const sql::SqlError& error) {
        // Only a taken login code is worth another try; any other failure is the caller's.
        if (!isLoginCodeConflict(error))
            throw;
        bewaarMetVrijeInlogcode(std::move(record));
    }
}

// Works on its own copy of the record. The suffix is put after the original code each time, not
// after the last attempt: "anna" is tried as "anna2", "anna3" and so on up to "anna20", nineteen
// attempts in all.
void LocalUserRepository::bewaarMetVrijeInlogcode(LocalUser record) {
    const QString wanted = record.loginCode;
    auto& connection = _database.connection();
    for (int n = kFirstLoginCodeSuffix; n <= kLastLoginCodeSuffix; ++n) {
        record.loginCode = wanted + QString::number(n);
        try {
            snapshotUpsert(connection, record);
        } catch (const sql::SqlError& error) {
            // Only a taken code moves on to the next suffix; any other database error ends the
            // loop and goes to the caller.
            if (!isLoginCodeConflict(error))
                throw;
            continue;
        }
        vlog(QStringLiteral(
                 "[LocalUserRepository] login code \"%1\" of user \"%2\" is taken; stored as \"%3\".")
                 .arg(wanted, record.id, record.loginCode));
        return;
    }
    // Reached when every suffix is taken. This upsert stands outside a try block, so a conflict on
    // the empty code goes to the caller as well.
    record.loginCode.clear();
    snapshotUpsert(connection, record);
    vlog(QStringLiteral("[LocalUserRepository] login code \"%1\" of user \"%2\" is taken; stored without a "
                        "login code.")
             .arg(wanted, record.id));
}

std::optional<LocalUser> LocalUserRepository::findById(const QString& id) {
    return schema::localUsersTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
}

std::vector<LocalUser> LocalUserRepository::activeUsersOfTenant(const QString& tenantId) {
    return schema::localUsersTable().select(_database.connection(),
                                            "WHERE \"tenant_id\" = ? AND \"is_active\" = 1 ORDER BY "
                                            "\"display_name\" ASC",
                                            tenantId);
}

// An empty prefix protects nobody, since every id starts with the empty text. With `keep` holding
// "u1" and prefix "x-", the ids "u1", "u2" and "x-7" lose only "u2".
QStringList LocalUserRepository::deleteAllExcept(const std::set<QString>& keep, const QString& keepIdPrefix) {
    auto& connection = _database.connection();
    QStringList gone;
    {
        // The ids are collected in a block of their own, so the SELECT is finished with before the
        // first row is deleted from the same table.
        auto statement = connection.prepareCached("SELECT id FROM local_users ORDER BY id");
        while (statement->step()) {
            const QString id = statement->readText(0);
            if (keep.count(id) == 0 && (keepIdPrefix.isEmpty() || !id.startsWith(keepIdPrefix)))
                gone << id;
        }
    }
    for (const QString& id : gone)
        connection.execute("DELETE FROM local_users WHERE id = ?", id);
    // These deletes are raw SQL instead of calls on the table object, so the write is noted here
    // by hand, and only when a row was to go.
    if (!gone.isEmpty())
        connection.noteWrite(QStringLiteral("local_users"));
    return gone;
}

qint64 LocalUserRepository::countActive() {
    return _database.connection()
        .queryScalar<qint64>("SELECT COUNT(*) AS aantal FROM local_users WHERE is_active = 1")
        .value_or(0);
}

bool LocalUserRepository::pinInUse(const QString& tenantId, const QString& pin,
                                   const std::optional<QString>& exceptUserId) {
    auto& connection = _database.connection();
    std::vector<QString> stored;
    // Users without a PIN are left out, so no derivation is spent on them. Without `exceptUserId`
    // the id is compared with the empty text, which excludes no user with a real id.
    auto statement = connection.prepareCached(
        "SELECT pin_code FROM local_users WHERE tenant_id = ? AND id <> ? AND pin_code <> ''");
    statement->bind(1, tenantId);
    statement->bind(2, exceptUserId.value_or(QString()));
    while (statement->step())
        stored.push_back(statement->readText(0));
    // Stored PINs are hashes: each is checked against the PIN (side by side, see storedPinsMatch).
    for (const bool matches : storedPinsMatch(stored, pin))
        if (matches)
            return true;
    return false;
}

void LocalUserRepository::insert(const LocalUser& row) {
    ensureIndexes();
    schema::localUsersTable().insert(_database.connection(), row);
}

// The column list, the placeholders and the bound values all follow the order of table.columns();
// three columns would give "?, ?, ?". They must stay in step, or values end up in the wrong
// columns.
bool LocalUserRepository::insertOrIgnore(const LocalUser& row) {
    ensureIndexes();
    auto& connection = _database.connection();
    const auto& table = schema::localUsersTable();
    std::string placeholders;
    for (std::size_t i = 0; i < table.columns().size(); ++i)
        placeholders += i == 0 ? "?" : ", ?";
    auto statement = connection.prepareCached("INSERT OR IGNORE INTO " + table.quotedName() + " (" +
                                              table.selectList() + ") VALUES (" + placeholders + ")");
    // SQLite numbers its parameters from 1.
    int index = 1;
    for (const auto& column : table.columns())
        statement->bind(index++, column.value(row));
    statement->execute();
    // Read directly after the insert, because changes() reports on the latest statement; a skipped
    // row gives 0. SQLite's OR IGNORE also skips a row that breaks a NOT NULL or CHECK rule, so
    // false does not prove that an id or code was taken.
    const bool inserted = connection.changes() > 0;
    connection.noteWrite(QStringLiteral("local_users"));
    return inserted;
}

// Values that already look encoded are passed over, so a PIN is not hashed twice; a PIN of only
// spaces is left as it is.
int LocalUserRepository::hashPlainPins() {
    auto& connection = _database.connection();
    const std::vector<LocalUser> users =
        schema::localUsersTable().select(connection, "WHERE \"pin_code\" <> ''");
    std::vector<std::pair<QString, QString>> hashed;
    for (const LocalUser& user : users)
        if (!PinHash::looksEncoded(user.pinCode) && !user.pinCode.trimmed().isEmpty())
            hashed.emplace_back(user.id, hashPin(user.pinCode).encoded());
    if (hashed.empty())
        return 0;
    // All hashes are ready by now, so the transaction holds only the updates and not the slow
    // derivations. If one update throws, the error reaches the caller instead of a count.
    connection.transaction([&] {
        for (const auto& [id, pinHash] : hashed)
            updateById(id, schema::LocalUsersCompanion().set(&LocalUser::pinCode, pinHash));
    });
    return static_cast<int>(hashed.size());
}

// The comparison and the change are one UPDATE, so no other write can come between them. False
// means that the PIN differs from `expected` or that the user no longer exists.
bool LocalUserRepository::replacePinIfUnchanged(const QString& id, const QString& expected,
                                                const QString& replacement) {
    ensureIndexes();
    return schema::localUsersTable().update(
               _database.connection(), schema::LocalUsersCompanion().set(&LocalUser::pinCode, replacement),
               "\"id\" = ? AND \"pin_code\" = ?", id, expected) > 0;
}

// The index is ensured here too, because `values` may hold a new login code.
int LocalUserRepository::updateById(const QString& id, const schema::LocalUsersCompanion& values) {
    ensureIndexes();
    return schema::localUsersTable().update(_database.connection(), values, "\"id\" = ?", id);
}

} // namespace venquil
