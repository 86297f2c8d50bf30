/*
 * Creates and deactivates till users and records each change as an audit event. Both executors
 * take the same path: the management guard first, then the checks that can refuse, then the write,
 * and the audit event last, so a refused command leaves no event behind. Refusals are returned as
 * a CommandError with a code and a Dutch message, built by the rules class that the update command
 * shares. Times come from the command's metadata, not from the clock.
 */
#include "core/use_cases/users/local_pos_user_commands.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/hub/hub_shared_pins.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/local_role_permission_resolver.h"
#include "core/settings/support_code_setting.h"
#include "core/use_cases/users/local_pos_role_commands.h"
#include "core/use_cases/users/local_user_management_guard.h"

namespace venquil {

using schema::LocalUser;

namespace {
// The prefix of the guard's refusal codes, as in local_user.permission_denied and
// local_user.last_user_manager.
const QString& kUserFamily() {
    static const QString value = QStringLiteral("local_user");
    return value;
}
} // namespace

// Codes are read as Latin-1 and messages as UTF-8, so only the message may hold characters beyond
// Latin-1.
CommandError LocalPosUserRules::failure(const char* code, const char* message) {
    return CommandError{QString::fromLatin1(code), QString::fromUtf8(message)};
}

// The caller trims first, so a name of only spaces arrives here empty. The length is in UTF-16
// units: 80 passes, 81 is refused.
std::optional<CommandError> LocalPosUserRules::checkDisplayName(const QString& trimmedName) {
    if (trimmedName.isEmpty())
        return failure("local_user.display_name_required", "Voer een weergavenaam in.");
    if (trimmedName.size() > kMaxDisplayNameLength)
        return failure("local_user.display_name_too_long", "Weergavenaam is te lang.");
    return std::nullopt;
}

// The command id and source device tie the event to the command that caused it. Without a snapshot
// the payload has no such key at all, rather than a null.
void LocalPosUserRules::appendEvent(AppDatabase& database, IdSource& ids, const CommandMetadata& metadata,
                                    const char* type, const QString& userId, std::optional<Json> snapshot) {
    Json payload = Json::object();
    payload["entityType"] = "local_user";
    payload["entityId"] = userId;
    payload["commandId"] = metadata.commandId;
    payload["sourceDeviceId"] = metadata.sourceDeviceId;
    if (snapshot)
        payload["snapshot"] = std::move(*snapshot);
    AuditRepository(database).append(AuditEvent{ids.newId(), QString::fromLatin1(type), metadata.createdAt,
                                                metadata.actorUserId, payload});
}

CommandResult<QString> CreateLocalPosUserCommandExecutor::execute(const CreateLocalPosUserCommand& command) {
    return executeImpl(command);
}

CommandResult<QString>
CreateLocalPosUserCommandExecutor::executeImpl(const CreateLocalPosUserCommand& command) {
    using Result = CommandResult<QString>;
    const CommandMetadata& metadata = command.metadata;
    if (auto refused = LocalUserManagementGuard::check(_database, metadata, kUserFamily()))
        return Result::failure(*refused);

    if (!isAssignableUserRole(_database, command.role))
        return Result::failure(
            LocalPosUserRules::failure("local_user.role_not_allowed", "Onbekende of inactieve rol."));
    // Trimmed to match what the role check above accepted; the letter case is stored as given.
    const QString role = command.role.trimmed();
    const QString displayName = command.displayName.trimmed();
    if (auto refused = LocalPosUserRules::checkDisplayName(displayName))
        return Result::failure(*refused);

    const QString pin = command.pin.trimmed();
    // A PIN is optional for a cashier only. For other roles an empty PIN has size 0 and fails this
    // same test, so no PIN and "12" both give manager_pin_required.
    if (!isCashierUserRoleKey(role) && pin.size() < LocalPosUserRules::kMinPinLength)
        return Result::failure(LocalPosUserRules::failure("local_user.manager_pin_required",
                                                          "Deze rol vereist een PIN (minimaal 4 tekens)."));
    // What is left for this test is a cashier with a PIN of one to three characters: "12" is
    // refused here, while an empty PIN goes through.
    if (!pin.isEmpty() && pin.size() < LocalPosUserRules::kMinPinLength)
        return Result::failure(
            LocalPosUserRules::failure("local_user.pin_too_short", "PIN moet minimaal 4 tekens zijn."));
    LocalUserRepository users(_database);
    if (users.findById(command.userId))
        return Result::failure(LocalPosUserRules::failure("local_user.id_conflict", "Gebruiker bestaat al."));
    // The support code is refused as taken: a user PIN may not open the owner-admin session.
    if (!pin.isEmpty() &&
        (users.pinInUse(command.tenantId, pin, std::nullopt) || isSupportCode(_database, pin)))
        return Result::failure(LocalPosUserRules::failure("local_user.pin_not_unique",
                                                          "Deze PIN is al in gebruik. Kies een andere PIN."));

    // A manager starts with sales.all and refunds.all; a cashier or a role known by its id starts
    // with sales.basic.
    const QStringList codes = role == QLatin1String("manager")
                                  ? QStringList{QStringLiteral("sales.all"), QStringLiteral("refunds.all")}
                                  : QStringList{QStringLiteral("sales.basic")};
    LocalUser row;
    row.id = command.userId;
    row.tenantId = command.tenantId;
    row.locationId = command.locationId;
    row.displayName = displayName;
    row.loginCode = command.userId;
    // Only the PIN's hash is kept.
    row.pinCode = pin.isEmpty() ? QString() : storePinVerifier(_database, command.userId, pin);
    row.role = role;
    row.permissionsJson = LocalRolePermissionResolver::encodePermissions(codes);
    row.isActive = true;
    row.recordNr = 0;
    row.createdAt = metadata.createdAt;
    row.updatedAt = metadata.createdAt;
    // A plain insert is enough here: adding a user cannot take the last user manager away from a
    // tenant.
    users.insert(row);

    Json snapshot = Json::object();
    snapshot["role"] = role;
    snapshot["displayName"] = displayName;
    snapshot["hasPin"] = !pin.isEmpty();
    LocalPosUserRules::appendEvent(_database, _ids, metadata, "local_user.created", command.userId,
                                   std::move(snapshot));
    return Result::success(command.userId);
}

CommandResult<Nothing>
DeactivateLocalPosUserCommandExecutor::execute(const DeactivateLocalPosUserCommand& command) {
    using Result = CommandResult<Nothing>;
    const CommandMetadata& metadata = command.metadata;
    if (auto refused = LocalUserManagementGuard::check(_database, metadata, kUserFamily()))
        return Result::failure(*refused);

    LocalUserRepository users(_database);
    // Only existence is tested, not the active flag, which is why a repeat succeeds and writes a
    // second event.
    if (!users.findById(command.userId))
        return Result::failure(
            LocalPosUserRules::failure("local_user.not_found", "Gebruiker niet gevonden."));

    schema::LocalUsersCompanion values;
    values.set(&LocalUser::isActive, false).set(&LocalUser::updatedAt, metadata.createdAt);
    // Refused when this was the tenant's last active user who may manage users; the return then
    // comes before the audit event.
    if (auto refused = LocalUserManagementGuard::writeKeepingAUserManager(
            _database, kUserFamily(), [&] { users.updateById(command.userId, values); }))
        return Result::failure(*refused);
    LocalPosUserRules::appendEvent(_database, _ids, metadata, "local_user.deactivated", command.userId,
                                   std::nullopt);
    return Result::success();
}

} // namespace venquil
