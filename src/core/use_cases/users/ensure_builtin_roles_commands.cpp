/*
 * Seeds the roles and users a register needs before anyone can work with it. The role command
 * inserts missing built-in roles, tops up the existing ones and then runs a one-time grant of the
 * refund right, all based on what is stored, so a repeated run writes only what is still lacking.
 * The operator command acts only while there is no active user. Both log one audit event with a
 * count, but only the role command swallows errors.
 */
#include "core/use_cases/users/ensure_builtin_roles_commands.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/repositories/device/local_pos_role_repository.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/builtin_roles.h"
#include "core/settings/local_role_permission_resolver.h"

namespace venquil {

using schema::LocalPosRole;

namespace {

// Sorted ascending by code units (std::set<QString> orders that way).
QString encodeSorted(const std::set<QString>& codes) {
    // The fixed order matters to executeImpl, which compares this text with the stored one to
    // decide whether to write.
    return LocalRolePermissionResolver::encodePermissions(QStringList(codes.begin(), codes.end()));
}

// The caller names the count field because the two audit events use different keys, "upserted" and
// "upserts".
Json commandPayload(const QString& tenantId, const QString& locationId, const CommandMetadata& metadata,
                    const char* countKey, qint64 count) {
    Json payload = Json::object();
    payload["tenantId"] = tenantId;
    payload["locationId"] = locationId;
    payload["commandId"] = metadata.commandId;
    payload[countKey] = count;
    return payload;
}

} // namespace

// An unreadable list reads as no codes, so the callers that add codes to the result replace the
// broken text with a valid list. Duplicates collapse in the set.
std::set<QString> EnsureBuiltinRolesCommandExecutor::parseCodes(const QString& json) {
    const Json decoded = parsePeerJson(json);
    std::set<QString> codes;
    if (decoded.is_discarded() || !decoded.is_array())
        return codes;
    for (const auto& element : decoded)
        if (element.is_string())
            codes.insert(QString::fromStdString(element.get<std::string>()));
    return codes;
}

// Roles written before an error stay written, although the result then says 0. The next run
// continues from there, because each step first looks at what is stored.
CommandResult<qint64> EnsureBuiltinRolesCommandExecutor::execute(const EnsureBuiltinRolesCommand& command) {
    try {
        return CommandResult<qint64>::success(executeImpl(command));
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[EnsureBuiltinRolesCommandExecutor] Non-fatal error: ") +
             QString::fromUtf8(error.what()));
    } catch (...) {
        vlog(QStringLiteral("[EnsureBuiltinRolesCommandExecutor] Non-fatal error: unknown exception"));
    }
    return CommandResult<qint64>::success(0);
}

qint64 EnsureBuiltinRolesCommandExecutor::executeImpl(const EnsureBuiltinRolesCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    LocalPosRoleRepository roles(_database);
    qint64 count = 0;
    for (const BuiltinRole& builtin : BuiltinRoles::all()) {
        const auto existing = roles.findById(builtin.id);
        if (!existing) {
            schema::LocalPosRolesCompanion values;
            values.set(&LocalPosRole::id, builtin.id)
                .set(&LocalPosRole::tenantId, command.tenantId)
                .set(&LocalPosRole::locationId, std::optional<QString>(command.locationId))
                .set(&LocalPosRole::name, builtin.name)
                .set(&LocalPosRole::description, std::optional<QString>())
                .set(&LocalPosRole::permissionsJson,
                     LocalRolePermissionResolver::encodePermissions(builtin.permissionCodes))
                .set(&LocalPosRole::isActive, true)
                .set(&LocalPosRole::isBuiltin, true)
                .set(&LocalPosRole::sortOrder, builtin.sortOrder)
                .set(&LocalPosRole::createdAt, metadata.createdAt)
                .set(&LocalPosRole::updatedAt, metadata.createdAt)
                .set(&LocalPosRole::updatedBy, metadata.actorUserId)
                .set(&LocalPosRole::source, QStringLiteral("local"))
                .set(&LocalPosRole::syncStatus, QStringLiteral("pending"));
            roles.insert(values);
            ++count;
            continue;
        }
        // Codes are only added here, never taken away: stored b and x with built-in a and b gives
        // a, b and x. Extra rights given to a built-in role therefore survive, while a built-in
        // code removed by hand returns at the next run.
        std::set<QString> codes = parseCodes(existing->permissionsJson);
        codes.insert(builtin.permissionCodes.begin(), builtin.permissionCodes.end());
        const QString text = encodeSorted(codes);
        // The texts are compared, not the sets, so the same codes in another order or with a
        // duplicate are rewritten once. Without this check each start would change updatedAt and
        // log an event.
        if (existing->isBuiltin && existing->permissionsJson == text)
            continue;
        // Name, description, active state and sort order are left out, so a renamed or deactivated
        // built-in role stays that way.
        schema::LocalPosRolesCompanion values;
        values.set(&LocalPosRole::permissionsJson, text)
            .set(&LocalPosRole::isBuiltin, true)
            .set(&LocalPosRole::updatedAt, metadata.createdAt)
            .set(&LocalPosRole::updatedBy, metadata.actorUserId);
        roles.updateById(existing->id, values);
        ++count;
    }

    // Runs after the loop so that roles just inserted are included. A role written by both passes
    // counts twice.
    count += kenRetourrechtEenmaligToe(command);

    // A start that changed nothing leaves no audit event.
    if (count > 0)
        AuditRepository(_database).append(
            AuditEvent{_ids.newId(), QStringLiteral("pos.builtin_roles_ensured"), metadata.createdAt,
                       metadata.actorUserId,
                       commandPayload(command.tenantId, command.locationId, metadata, "upserted", count)});
    return count;
}

qint64
EnsureBuiltinRolesCommandExecutor::kenRetourrechtEenmaligToe(const EnsureBuiltinRolesCommand& command) {
    PosLocalKvRepository kv(_database);
    const QString key = QString::fromLatin1(kRefundGrantKey);
    // Once the key is set this step never runs again, so a role that loses the refund right later
    // does not get it back from here.
    if (kv.getBool(key))
        return 0;
    LocalPosRoleRepository roles(_database);
    const QString refunds = QString::fromLatin1(BuiltinRoles::kRefundsCode);
    qint64 count = 0;
    // Covers all roles the repository returns, custom ones included, with no filter on tenant or
    // location.
    for (const LocalPosRole& role : roles.all()) {
        std::set<QString> codes = parseCodes(role.permissionsJson);
        if (codes.count(refunds))
            continue;
        codes.insert(refunds);
        schema::LocalPosRolesCompanion values;
        values.set(&LocalPosRole::permissionsJson, encodeSorted(codes))
            .set(&LocalPosRole::updatedAt, command.metadata.createdAt)
            .set(&LocalPosRole::updatedBy, command.metadata.actorUserId);
        roles.updateById(role.id, values);
        ++count;
    }
    // Set last on purpose: an error halfway leaves the key unset, and the next run skips the roles
    // that already have the code and finishes the rest. It is also set when no role needed the
    // right.
    kv.setString(key, QStringLiteral("1"));
    return count;
}

CommandResult<qint64> EnsurePosOperatorsCommandExecutor::execute(const EnsurePosOperatorsCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    LocalUserRepository users(_database);
    // Only active users count, so a register whose users are all deactivated gets the default
    // operators again.
    if (users.countActive() > 0)
        return CommandResult<qint64>::success(0);

    struct DefaultOperator {
        const char* id;
        const char* displayName;
        const char* loginCode;
        const char* role;
        QStringList permissions;
    };
    // The id "user-manager" is the one zoekManagerZonderPincode prefers, and the role "cashier" is
    // what isCashierUserRoleKey looks for; change them together.
    const std::vector<DefaultOperator> operators{
        {"user-manager",
         "Manager",
         "manager",
         "manager",
         {QStringLiteral("sales.all"), QStringLiteral("refunds.all")}},
        {"user-cashier", "Kassier", "cashier", "cashier", {QStringLiteral("sales.basic")}},
    };
    qint64 upserts = 0;
    const auto upsertUser = [&](const DefaultOperator& op) {
        schema::LocalUser row;
        row.id = QString::fromLatin1(op.id);
        row.tenantId = command.tenantId;
        row.locationId = command.locationId;
        row.displayName = QString::fromLatin1(op.displayName);
        row.loginCode = QString::fromLatin1(op.loginCode);
        // The empty PIN is what lets the manager through StelEerstePincodeInCommandExecutor, which
        // refuses a user who already has one.
        row.pinCode = QString();
        row.role = QString::fromLatin1(op.role);
        row.permissionsJson = LocalRolePermissionResolver::encodePermissions(op.permissions);
        row.isActive = true;
        row.recordNr = 0;
        row.createdAt = metadata.createdAt;
        row.updatedAt = metadata.createdAt;
        // A row that collides is left as it is, yet the counter below still goes up: it counts
        // operators offered, not rows added.
        users.insertOrIgnore(row);
        ++upserts;
    };
    for (const DefaultOperator& op : operators) {
        if (command.managerOnly && QLatin1String(op.role) != QLatin1String("manager"))
            continue;
        upsertUser(op);
    }

    // Logged whenever the active-user check was passed, even if every row already existed.
    AuditRepository(_database).append(AuditEvent{
        _ids.newId(), QStringLiteral("pos.operators_bootstrapped"), metadata.createdAt, metadata.actorUserId,
        commandPayload(command.tenantId, command.locationId, metadata, "upserts", upserts)});
    return CommandResult<qint64>::success(upserts);
}

} // namespace venquil
