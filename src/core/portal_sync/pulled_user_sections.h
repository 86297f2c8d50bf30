#pragma once

// Writing the pulled roles and users into the register database. Each writer runs inside a job, in one
// transaction: a row that cannot be read rolls the whole section back and raises PulledRowError (whose text
// never holds a value: a users row carries PINs and login codes). No changelog entry is written.

#include "core/json/qt_json.h"
#include "core/portal_sync/pulled_row.h"

#include <set>

namespace venquil {

class AppDatabase;

// A login code from a display name: its letters A–Z and digits (after upper-casing), at most four
// characters, made unique against `taken` with a suffix 2 to 99; a name with fewer than two letters and no
// digits, or a code that stays taken, gives the id code (the id without "-", its first four characters,
// upper-cased).
QString defaultLoginCode(const QString& displayName, const QString& id, const std::set<QString>& taken);

// "roles" merged into the local roles; roles the export lacks stay.
void applyPulledRoles(const Json& exportBody, const PortalPullRun& run, AppDatabase& database);

// "users" merged into the local users, each without a login code given a derived one unique in its tenant
// and location. Then the built-in "user-manager" and "user-cashier" are retired once the export holds a
// user of their role in their scope, and when the export holds an active user of the sync's tenant, every
// user of another tenant is deactivated. A PIN equal to the installation's support code is not stored.
void applyPulledUsers(const Json& exportBody, const PortalPullRun& run, AppDatabase& database);

} // namespace venquil
