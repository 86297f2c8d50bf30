#pragma once

#include "core/database/schema/users_tables.h"
#include "core/json/qt_json.h"

#include <QStringList>

#include <optional>
#include <set>
#include <vector>

namespace venquil {

class AppDatabase;

// The operators of `local_users`. Synchronous; call inside a database job. Every write first makes sure
// the login-code index exists, so a taken login code is refused by the database.
class LocalUserRepository {
public:
    static constexpr int kFirstLoginCodeSuffix = 2;
    static constexpr int kLastLoginCodeSuffix = 20;

    explicit LocalUserRepository(AppDatabase& database) : _database(database) {}

    // Stores one "user" master-data change: every column but record_nr (a new row gets 0, an existing
    // row keeps its number). When the login code is taken by another user of the same tenant and
    // location, the user is stored under the first free code of C2 … C20, else under the empty code;
    // when that fails too, the constraint error is thrown and nothing is stored. A missing or mistyped
    // field throws the codec's error before anything is written. The PIN is "pinHash" when present (what
    // extra registers receive), else "pinCode".
    void upsertFromSnapshot(const Json& snapshot);

    std::optional<schema::LocalUser> findById(const QString& id);
    // Active users of a tenant, every location, by display name.
    std::vector<schema::LocalUser> activeUsersOfTenant(const QString& tenantId);
    // Active users of every tenant and location.
    qint64 countActive();
    // Whether a user of the tenant (any location, active or not) other than `exceptUserId` has this PIN.
    // Each stored hash costs a derivation (slow): a database job off the sales screen.
    bool pinInUse(const QString& tenantId, const QString& pin, const std::optional<QString>& exceptUserId);

    // Plain insert; a taken id or login code throws the constraint error.
    void insert(const schema::LocalUser& row);
    // Insert that skips the row without error when its id or login code is taken; true when inserted.
    bool insertOrIgnore(const schema::LocalUser& row);
    // Updates the present columns of the user with this id; the number of rows changed.
    int updateById(const QString& id, const schema::LocalUsersCompanion& values);

    // Deletes every user whose id is not in `keep` and does not start with `keepIdPrefix` (when given);
    // the ids deleted. Rows elsewhere that name a user (sales, audit) are not touched.
    QStringList deleteAllExcept(const std::set<QString>& keep, const QString& keepIdPrefix = QString());

    // Replaces every PIN stored as plain text by its hash (PinHash), in one transaction; how many were
    // replaced. For an extra register, which checks sign-ins against hashes only.
    int hashPlainPins();
    // Sets the user's stored PIN to `replacement` only while it still is `expected`; whether it did.
    bool replacePinIfUnchanged(const QString& id, const QString& expected, const QString& replacement);

    // Whether the error is the login-code index refusing a write.
    static bool isLoginCodeConflict(const std::exception& error);

private:
    void ensureIndexes();
    void bewaarMetVrijeInlogcode(schema::LocalUser record);

    AppDatabase& _database;
};

} // namespace venquil
