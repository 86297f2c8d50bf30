/*
 * Changes an existing till user, with the name rules, refusals and audit event shared with the
 * create command. The stored row is loaded before the other checks, because it supplies the tenant
 * for the PIN check and the PIN that stays when none is typed. After the checks the row is written
 * through the guard, which can still undo it, and the audit event follows only when the write
 * held.
 */
#include "core/use_cases/users/local_pos_user_update_commands.h"

#include "core/database/app_database.h"
#include "core/hub/hub_shared_pins.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/pin_hash.h"
#include "core/settings/support_code_setting.h"
#include "core/use_cases/users/local_pos_role_commands.h"
#include "core/use_cases/users/local_pos_user_commands.h"
#include "core/use_cases/users/local_user_management_guard.h"

namespace venquil {

using schema::LocalUser;

CommandResult<Nothing> UpdateLocalPosUserCommandExecutor::execute(const UpdateLocalPosUserCommand& command) {
    return executeImpl(command);
}

CommandResult<Nothing>
UpdateLocalPosUserCommandExecutor::executeImpl(const UpdateLocalPosUserCommand& command) {
    using Result = CommandResult<Nothing>;
    using Rules = LocalPosUserRules;
    const CommandMetadata& metadata = command.metadata;
    if (auto refused = LocalUserManagementGuard::check(_database, metadata, QStringLiteral("local_user")))
        return Result::failure(*refused);

    LocalUserRepository users(_database);
    const auto stored = users.findById(command.userId);
    if (!stored)
        return Result::failure(Rules::failure("local_user.not_found", "Gebruiker niet gevonden."));
    if (!isAssignableUserRole(_database, command.role))
        return Result::failure(Rules::failure("local_user.role_not_allowed", "Onbekende of inactieve rol."));
    const QString role = command.role.trimmed();
    const QString displayName = command.displayName.trimmed();
    if (auto refused = Rules::checkDisplayName(displayName))
        return Result::failure(*refused);

    const QString newPin = command.pin.trimmed();
    const QString storedPin = stored->pinCode.trimmed();
    // The same PIN typed again keeps its stored hash.
    const bool samePin = !newPin.isEmpty() && storedPinMatches(storedPin, newPin);
    // The PIN the row ends up with, still unhashed when it is new. With a stored hash for 1234,
    // typing nothing or 1234 gives the stored hash; typing 5678 gives 5678.
    const QString effectivePin = newPin.isEmpty() || samePin ? storedPin : newPin;
    // Nothing typed and nothing stored leaves size 0, so moving a cashier without a PIN to another
    // role needs a PIN in the same command.
    if (!isCashierUserRoleKey(role) && effectivePin.size() < Rules::kMinPinLength)
        return Result::failure(Rules::failure("local_user.manager_pin_required",
                                              "Deze rol vereist een PIN (minimaal 4 tekens)."));
    // The typed PIN is tested by itself, so a cashier cannot take a short one either.
    if (!newPin.isEmpty() && newPin.size() < Rules::kMinPinLength)
        return Result::failure(
            Rules::failure("local_user.pin_too_short", "PIN moet minimaal 4 tekens zijn."));
    // A retyped PIN skips this check; the tenant comes from the stored row, since the command
    // carries none.
    if (!newPin.isEmpty() && !samePin &&
        (users.pinInUse(stored->tenantId, newPin, command.userId) || isSupportCode(_database, newPin)))
        return Result::failure(
            Rules::failure("local_user.pin_not_unique", "Deze PIN is al in gebruik. Kies een andere PIN."));

    schema::LocalUsersCompanion values;
    values.set(&LocalUser::displayName, displayName)
        .set(&LocalUser::role, role)
        .set(&LocalUser::pinCode, effectivePin == storedPin
                                      ? storedPin
                                      : storePinVerifier(_database, command.userId, effectivePin))
        .set(&LocalUser::isActive, command.isActive)
        .set(&LocalUser::updatedAt, metadata.createdAt);
    // Both a new role and isActive = false can take away a tenant's last user manager, so the
    // update runs inside the guard. On a refusal the row keeps its old values and no event is
    // written.
    if (auto refused = LocalUserManagementGuard::writeKeepingAUserManager(
            _database, QStringLiteral("local_user"), [&] { users.updateById(command.userId, values); }))
        return Result::failure(*refused);

    Json snapshot = Json::object();
    snapshot["role"] = role;
    snapshot["displayName"] = displayName;
    snapshot["isActive"] = command.isActive;
    snapshot["pinChanged"] = !newPin.isEmpty();
    Rules::appendEvent(_database, _ids, metadata, "local_user.updated", command.userId, std::move(snapshot));
    return Result::success();
}

} // namespace venquil
