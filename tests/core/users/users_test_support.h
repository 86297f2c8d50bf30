/*
 * Seeds and reads back users, roles and audit events in a temporary test database, so a test can
 * compare stored rows with what it expects. Database work runs inside TempAppDatabase::run, whose
 * lambda gets the AppDatabase that owns the connection.
 */
#pragma once

#include "core/database/app_database.h"
#include "core/database/schema/audit_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/pin_hash.h"
#include "core/settings/support_code_setting.h"
#include "support/temp_database.h"

#include <vector>

namespace venquil::testing {

// Rowid order normally follows insertion in SQLite, so events can be compared by position.
inline std::vector<schema::AuditEvent> auditRows(TempAppDatabase& db) {
    return db.run(
        [](AppDatabase& d) { return schema::auditEventsTable().select(d.connection(), "ORDER BY rowid"); });
}

inline std::vector<schema::LocalUser> userRows(TempAppDatabase& db) {
    return db.run(
        [](AppDatabase& d) { return schema::localUsersTable().select(d.connection(), "ORDER BY id"); });
}

inline std::vector<schema::LocalPosRole> roleRows(TempAppDatabase& db) {
    return db.run(
        [](AppDatabase& d) { return schema::localPosRolesTable().select(d.connection(), "ORDER BY id"); });
}

// Builds the record in memory only; insertUser writes it. The id doubles as login code and, when
// displayName is empty, as display name: "u1" gives "u1" for both. The pin is stored exactly as
// passed, unhashed.
inline schema::LocalUser userRow(const QString& id, const QString& role, const QString& pin,
                                 const QString& tenantId = QStringLiteral("tenant-1"), bool active = true,
                                 const QString& displayName = {}) {
    schema::LocalUser u;
    u.id = id;
    u.tenantId = tenantId;
    u.displayName = displayName.isEmpty() ? id : displayName;
    u.loginCode = id;
    u.pinCode = pin;
    u.role = role;
    u.permissionsJson = QStringLiteral("[]");
    u.isActive = active;
    // A fixed instant, 00:16:40 UTC on 1 January 1970, keeps rows identical between runs.
    u.createdAt = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    u.updatedAt = u.createdAt;
    return u;
}

// Whether the stored PIN is only the hash of `pin` (what every register keeps), never the PIN itself.
inline bool keptAsHashOf(const QString& stored, const QString& pin) {
    // Both checks must hold: an encoded value made from another PIN fails the second.
    return PinHash::looksEncoded(stored) && storedPinMatches(stored, pin);
}

inline void insertUser(TempAppDatabase& db, const schema::LocalUser& user) {
    db.run([user](AppDatabase& d) { schema::localUsersTable().insert(d.connection(), user); });
}

inline void storeSupportCode(TempAppDatabase& db, const QString& code) {
    // Storing through the setting itself keeps tests independent of its key and stored format.
    db.run([code](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        SupportCodeSetting(kv).store(code);
    });
}

} // namespace venquil::testing
