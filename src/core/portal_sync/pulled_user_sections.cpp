/*
 * Merges pulled roles and operators into the local tables, each in its own transaction.
 * applyPulledUsers first gathers the login codes in use, so that defaultLoginCode can avoid them
 * for operators sent without one, then settles PIN and role and writes each row. Operators missing
 * from the export are not deleted; once all rows are written, built-in ones that have been
 * replaced and, under a condition, those of other tenants are switched off. Login codes are
 * compared within one tenant and location, through the text prefix that scopeOf builds.
 */
#include "core/portal_sync/pulled_user_sections.h"

#include "core/database/app_database.h"
#include "core/database/schema/users_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_shared_pins.h"
#include "core/portal_sync/pulled_section_writing.h"
#include "core/settings/pin_hash.h"
#include "core/settings/support_code_setting.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>

namespace venquil {

namespace pulled_users_detail {

// "tenant|location|": the scope of a login code (no location: the empty text).
QString scopeOf(const QString& tenantId, const std::optional<QString>& locationId) {
    // The closing bar marks the end of the scope, so "t1|l1|" is no prefix of "t1|l10|" and the
    // two locations stay apart.
    return tenantId + QLatin1Char('|') + locationId.value_or(QString()) + QLatin1Char('|');
}

QString idCode(const QString& id) {
    // For example, "a1b-2c3d" gives "A1B2".
    return QString(id).remove(QLatin1Char('-')).left(4).toUpper();
}

} // namespace pulled_users_detail

using namespace pulled_users_detail;

QString defaultLoginCode(const QString& displayName, const QString& id, const std::set<QString>& taken) {
    QString letters;
    QString digits;
    // Only A to Z and 0 to 9 count after upper-casing. Blanks, punctuation and accented letters
    // drop out, so "Zoë 7" leaves ZO and 7.
    for (const QChar c : displayName.toUpper()) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            letters.append(c);
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    QString code;
    if (!letters.isEmpty() && !digits.isEmpty()) {
        // Capping the digits at three leaves room for at least one letter in the four characters:
        // "Kassa 2024" gives K202 and "Anna 12" gives AN12.
        digits = digits.left(3);
        code = letters.left(4 - digits.size()) + digits;
    } else if (letters.size() < 2) {
        // Reached with no letters at all, or with one letter and no digits; that is too little for
        // a code, so the id supplies it.
        return idCode(id);
    } else {
        code = letters.left(4);
    }
    if (!taken.count(code))
        return code;
    // The number replaces the tail, so the code stays within four characters: with ANNA taken,
    // ANN2 to ANN9 are tried, then AN10 to AN99.
    for (int suffix = 2; suffix <= 99; ++suffix) {
        const QString number = QString::number(suffix);
        const QString candidate = code.left(4 - number.size()) + number;
        if (!taken.count(candidate))
            return candidate;
    }
    return idCode(id);
}

void applyPulledRoles(const Json& exportBody, const PortalPullRun& run, AppDatabase& database) {
    using schema::LocalPosRole;
    auto& connection = database.connection();
    const auto& table = schema::localPosRolesTable();
    connection.transaction([&] {
        for (const PulledRow& row : pulledRows(QStringLiteral("roles"), exportBody, "roles")) {
            const QString id = row.text("id");
            // The codes as texts, numbers in their decimal form.
            Json permissions = Json::array();
            // An absent or null list leaves the array empty, and that empty array overwrites the
            // codes stored for the role.
            if (const std::optional<Json> list = row.list("permissionsJson")) {
                for (const Json& code : *list)
                    permissions.push_back(code.is_string() ? code.get<std::string>() : code.dump());
            }
            schema::LocalPosRolesCompanion values;
            values.set(&LocalPosRole::id, id)
                .set(&LocalPosRole::tenantId, row.text("tenantId", QString()))
                .set(&LocalPosRole::name, row.text("name"))
                .set(&LocalPosRole::description, row.textOrNull("description"))
                .set(&LocalPosRole::permissionsJson, QString::fromStdString(permissions.dump()))
                .set(&LocalPosRole::isActive, row.boolean("isActive", true))
                .set(&LocalPosRole::isBuiltin, row.boolean("isBuiltin", false))
                .set(&LocalPosRole::sortOrder, row.integer("sortOrder", 0))
                .set(&LocalPosRole::updatedAt, run.now)
                .set(&LocalPosRole::source, QStringLiteral("cloud"))
                .set(&LocalPosRole::syncStatus, QStringLiteral("synced"));
            portal_pull::writePulledRow(connection, table, values, id, nullptr, &LocalPosRole::createdAt,
                                        run.now);
        }
    });
}

void applyPulledUsers(const Json& exportBody, const PortalPullRun& run, AppDatabase& database) {
    using schema::LocalUser;
    auto& connection = database.connection();
    const auto& table = schema::localUsersTable();
    connection.transaction([&] {
        const std::vector<PulledRow> rows = pulledRows(QStringLiteral("users"), exportBody, "users");
        std::set<QString> exportedIds;
        for (const PulledRow& row : rows)
            exportedIds.insert(row.text("id"));

        // Every code taken, with its scope: those of the stored users the export lacks, then those the
        // export gives.
        std::set<QString> taken;
        // Stored users that the export also holds are left out, so their own old code does not
        // block them and an operator sent without a code can get the same one again. Inactive
        // users count as well.
        for (const LocalUser& user : table.select(connection))
            if (!exportedIds.count(user.id))
                taken.insert(scopeOf(user.tenantId, user.locationId) + user.loginCode);
        for (const PulledRow& row : rows)
            if (row.has("loginCode"))
                taken.insert(scopeOf(row.text("tenantId", QString()), row.textOrNull("locationId")) +
                             row.text("loginCode"));

        std::map<QString, bool> supportCodeChecks; // the slow hash runs once per distinct PIN
        const auto isSupport = [&](const QString& pin) {
            const auto known = supportCodeChecks.find(pin);
            if (known != supportCodeChecks.end())
                return known->second;
            return supportCodeChecks[pin] = isSupportCode(database, pin);
        };

        for (const PulledRow& row : rows) {
            const QString id = row.text("id");
            const QString tenantId = row.text("tenantId", QString());
            const std::optional<QString> locationId = row.textOrNull("locationId");
            const QString displayName = row.text("displayName");
            QString loginCode = row.text("loginCode", QString());
            if (loginCode.isEmpty()) {
                const QString scope = scopeOf(tenantId, locationId);
                std::set<QString> inScope;
                // The set is sorted, so the entries of one scope stand together from lower_bound
                // on, and the first one without the prefix ends the walk.
                for (auto it = taken.lower_bound(scope); it != taken.end() && it->startsWith(scope); ++it)
                    inScope.insert(it->mid(scope.size()));
                loginCode = defaultLoginCode(displayName, id, inScope);
                // Recorded at once, so that two operators called Anna in one scope get ANNA and
                // ANN2 within the same run.
                taken.insert(scope + loginCode);
            }
            QString pin = row.text("pinCode", QString());
            // An operator whose typed PIN is the support code is still written, but with an empty
            // PIN, and the log names only the user's id. Encoded PINs skip this test, since it
            // needs the PIN as typed.
            if (!pin.isEmpty() && !PinHash::looksEncoded(pin) && isSupport(pin)) {
                vlog(QStringLiteral("portal_sync.users pin_refused user=%1").arg(id));
                pin.clear();
            }
            // A PIN as typed is kept only as its hash: the stored one while it is the same PIN. A hash (the
            // one this register pushed) is kept as it comes.
            if (!pin.isEmpty() && !PinHash::looksEncoded(pin)) {
                const std::optional<LocalUser> stored = table.selectOne(connection, "WHERE \"id\" = ?", id);
                // An unchanged PIN keeps its stored hash from pull to pull. A new operator or a
                // changed PIN goes to storePinVerifier.
                pin = stored && storedPinMatches(stored->pinCode.trimmed(), pin)
                          ? stored->pinCode.trimmed()
                          : storePinVerifier(database, id, pin);
            }
            // Null counts as absent here: roleId wins, then roleKey, then cashier. The argument of
            // value_or is evaluated first, so a roleKey of the wrong kind fails the row even when
            // roleId is given.
            const QString role = row.textOrNull("roleId").value_or(
                row.textOrNull("roleKey").value_or(QStringLiteral("cashier")));
            schema::LocalUsersCompanion values;
            values.set(&LocalUser::id, id)
                .set(&LocalUser::tenantId, tenantId)
                .set(&LocalUser::locationId, locationId)
                .set(&LocalUser::displayName, displayName)
                .set(&LocalUser::loginCode, loginCode)
                .set(&LocalUser::pinCode, pin)
                .set(&LocalUser::role, role)
                .set(&LocalUser::isActive, row.boolean("isActive", true))
                .set(&LocalUser::recordNr, row.integer("recordNr", 0))
                .set(&LocalUser::permissionsJson, QString())
                .set(&LocalUser::updatedAt, run.now);
            portal_pull::writePulledRow(connection, table, values, id, nullptr, &LocalUser::createdAt,
                                        run.now);
        }

        schema::LocalUsersCompanion off;
        // Holds just these two columns, so both uses below leave the operators' other fields as
        // stored.
        off.set(&LocalUser::isActive, false).set(&LocalUser::updatedAt, run.now);
        // The built-in operators step aside once the portal gives a real one of their role in their scope.
        for (const auto& [builtIn, roleKey] :
             {std::pair{"user-manager", "manager"}, std::pair{"user-cashier", "cashier"}}) {
            const QString id = QString::fromLatin1(builtIn);
            if (exportedIds.count(id))
                continue;
            const std::optional<LocalUser> stored = table.selectOne(connection, "WHERE \"id\" = ?", id);
            if (!stored || !stored->isActive)
                continue;
            const bool replaced =
                std::any_of(rows.begin(), rows.end(), [&, &roleKey = roleKey](const PulledRow& row) {
                    // A row without a tenantId matches no built-in operator, because an absent
                    // value never equals a text. Two absent locations do compare equal.
                    return row.textOrNull("tenantId") == stored->tenantId &&
                           row.textOrNull("locationId") == stored->locationId &&
                           row.text("roleKey", QString()) == QLatin1String(roleKey);
                });
            if (replaced)
                table.update(connection, off, "\"id\" = ?", id);
        }

        // Operators of another tenant, once the export holds an active operator of this register's own.
        const bool ownTenantGiven =
            !run.tenantId.isEmpty() && std::any_of(rows.begin(), rows.end(), [&](const PulledRow& row) {
                // A missing isActive counts as active, as in the write above. Without such a row
                // the step below is skipped, so an empty export leaves other tenants' operators as
                // they are.
                return row.text("tenantId", QString()) == run.tenantId && row.boolean("isActive", true);
            });
        // Runs after the rows are written, so it also reaches active operators of another tenant
        // that this same export brought.
        if (ownTenantGiven)
            table.update(connection, off, "\"is_active\" = 1 AND \"tenant_id\" <> ?", run.tenantId);
    });
}

} // namespace venquil
