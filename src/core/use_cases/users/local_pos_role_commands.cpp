/*
 * Creates and updates the register's own roles and answers which role keys a user may hold. Both
 * commands ask the management guard first, then validate, write the role and finally append an
 * audit event, so a refused command leaves no event behind. Failures come back as a code with a
 * Dutch message rather than as exceptions. The role key helpers are separate from the commands and
 * are also used by the first-PIN code.
 */
#include "core/use_cases/users/local_pos_role_commands.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/repositories/device/local_pos_role_repository.h"
#include "core/settings/local_role_permission_resolver.h"
#include "core/use_cases/users/local_user_management_guard.h"

namespace venquil {

namespace {

using schema::LocalPosRole;

// R is the executor's own result type, which the compiler cannot deduce from the arguments, so
// callers must spell it out.
template <typename R> CommandResult<R> localPosRoleFailure(const char* code, const char* message) {
    return CommandResult<R>::failure(CommandError{QString::fromLatin1(code), QString::fromUtf8(message)});
}

// The family name handed to every guard call here. The static is built on first use and lives
// until the program ends, so the reference stays valid.
const QString& kFamily() {
    static const QString value = QStringLiteral("local_role");
    return value;
}

// Takes the snapshot by value and moves it into the payload; callers that move theirs in must not
// use it afterwards.
void appendRoleEvent(AppDatabase& database, IdSource& ids, const CommandMetadata& metadata, const char* type,
                     const QString& roleId, Json snapshot) {
    Json payload = Json::object();
    payload["entityType"] = "local_role";
    payload["entityId"] = roleId;
    payload["commandId"] = metadata.commandId;
    payload["sourceDeviceId"] = metadata.sourceDeviceId;
    payload["snapshot"] = std::move(snapshot);
    AuditRepository(database).append(AuditEvent{ids.newId(), QString::fromLatin1(type), metadata.createdAt,
                                                metadata.actorUserId, payload});
}

// None stays none, but a text of only blanks becomes an empty text, so the two remain
// distinguishable in the stored role.
std::optional<QString> trimmedOrAbsent(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

} // namespace

// Case and surrounding blanks are ignored, so " Cashier " matches as well.
bool isCashierUserRoleKey(const QString& roleKey) {
    return roleKey.trimmed().toLower() == QLatin1String("cashier");
}

bool isAssignableUserRole(AppDatabase& database, const QString& roleKey) {
    const QString key = roleKey.trimmed();
    const QString lower = key.toLower();
    // The two built-in keys are accepted without a lookup, so they stay assignable even when their
    // role row is missing or inactive.
    if (lower == QLatin1String("cashier") || lower == QLatin1String("manager"))
        return true;
    // Custom role ids are looked up trimmed but in their own case; the lowercase form serves only
    // the comparison above.
    const auto role = LocalPosRoleRepository(database).findById(key);
    return role && role->isActive;
}

CommandResult<QString> CreateLocalPosRoleCommandExecutor::execute(const CreateLocalPosRoleCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    if (auto refused = LocalUserManagementGuard::check(_database, metadata, kFamily()))
        return CommandResult<QString>::failure(*refused);

    const QString name = command.name.trimmed();
    if (name.isEmpty())
        return localPosRoleFailure<QString>("local_role.name_required", "Voer een rolnaam in.");
    // The length is that of the trimmed name in UTF-16 units, so an emoji outside the basic plane
    // counts as two.
    if (name.size() > kMaxNameLength)
        return localPosRoleFailure<QString>("local_role.name_too_long",
                                            "Rolnaam is te lang (max. 80 tekens).");
    LocalPosRoleRepository roles(_database);
    // The id comes from the caller, so an id already taken is reported as a conflict before the
    // insert is tried.
    if (roles.findById(command.roleId))
        return localPosRoleFailure<QString>("local_role.id_conflict", "Rol bestaat al.");

    schema::LocalPosRolesCompanion values;
    values.set(&LocalPosRole::id, command.roleId)
        .set(&LocalPosRole::tenantId, command.tenantId)
        .set(&LocalPosRole::locationId, command.locationId)
        .set(&LocalPosRole::name, name)
        .set(&LocalPosRole::description, trimmedOrAbsent(command.description))
        .set(&LocalPosRole::permissionsJson,
             LocalRolePermissionResolver::encodePermissions(command.permissionCodes))
        .set(&LocalPosRole::isActive, true)
        .set(&LocalPosRole::isBuiltin, false)
        .set(&LocalPosRole::sortOrder, qint64{0})
        .set(&LocalPosRole::createdAt, metadata.createdAt)
        .set(&LocalPosRole::updatedAt, metadata.createdAt)
        .set(&LocalPosRole::updatedBy, metadata.actorUserId);
    roles.insert(values);

    // The snapshot records how many codes the role got, not which ones.
    Json snapshot = Json::object();
    snapshot["name"] = name;
    snapshot["isBuiltin"] = command.isBuiltin;
    snapshot["permissionCount"] = command.permissionCodes.size();
    appendRoleEvent(_database, _ids, metadata, "local_role.created", command.roleId, std::move(snapshot));
    return CommandResult<QString>::success(command.roleId);
}

CommandResult<Nothing> UpdateLocalPosRoleCommandExecutor::execute(const UpdateLocalPosRoleCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    if (auto refused = LocalUserManagementGuard::check(_database, metadata, kFamily()))
        return CommandResult<Nothing>::failure(*refused);

    LocalPosRoleRepository roles(_database);
    // Existence is checked before the name, so an unknown role gives not_found even when the name
    // is blank as well.
    if (!roles.findById(command.roleId))
        return localPosRoleFailure<Nothing>("local_role.not_found", "Rol niet gevonden.");
    const QString name = command.name.trimmed();
    if (name.isEmpty())
        return localPosRoleFailure<Nothing>("local_role.name_required", "Voer een rolnaam in.");

    // The codes replace the stored list as a whole, so the caller must pass every code the role
    // should keep. For a built-in role, EnsureBuiltinRolesCommandExecutor adds missing built-in
    // codes again at its next run. An absent description is set too, which clears the old one.
    schema::LocalPosRolesCompanion values;
    values.set(&LocalPosRole::name, name)
        .set(&LocalPosRole::description, trimmedOrAbsent(command.description))
        .set(&LocalPosRole::permissionsJson,
             LocalRolePermissionResolver::encodePermissions(command.permissionCodes))
        .set(&LocalPosRole::isActive, command.isActive)
        .set(&LocalPosRole::updatedAt, metadata.createdAt)
        .set(&LocalPosRole::updatedBy, metadata.actorUserId);
    // The write goes through the guard because new codes or a deactivation can take rights away
    // from the users holding this role. Calling updateById directly would bypass that refusal. The
    // return on refusal also skips the audit event below.
    if (auto refused = LocalUserManagementGuard::writeKeepingAUserManager(
            _database, kFamily(), [&] { roles.updateById(command.roleId, values); }))
        return CommandResult<Nothing>::failure(*refused);

    Json snapshot = Json::object();
    snapshot["name"] = name;
    snapshot["isActive"] = command.isActive;
    snapshot["permissionCount"] = command.permissionCodes.size();
    appendRoleEvent(_database, _ids, metadata, "local_role.updated", command.roleId, std::move(snapshot));
    return CommandResult<Nothing>::success();
}

} // namespace venquil
