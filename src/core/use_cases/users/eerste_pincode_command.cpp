/*
 * Finds a manager who still has no PIN and sets that first PIN. The search offers a candidate, but
 * the command loads the user again and repeats the role and empty-PIN checks, because the user may
 * have changed in between or the id may come from elsewhere. Checks run from the typed text to the
 * stored user to uniqueness, and nothing is written until all have passed. The update and the
 * audit event follow in that order.
 */
#include "core/use_cases/users/eerste_pincode_command.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/hub/hub_shared_pins.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/support_code_setting.h"
#include "core/use_cases/users/local_pos_role_commands.h"

namespace venquil {

namespace {

CommandResult<Nothing> eerstePincodeFout(const char* code, const char* message) {
    return CommandResult<Nothing>::failure(
        CommandError{QString::fromLatin1(code), QString::fromUtf8(message)});
}

// QChar::isDigit() would also accept digits of other scripts, so the range is compared directly.
bool isAsciiDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

std::optional<schema::LocalUser> zoekManagerZonderPincode(AppDatabase& database, const QString& tenantId) {
    std::optional<schema::LocalUser> first;
    for (auto& user : LocalUserRepository(database).activeUsersOfTenant(tenantId)) {
        if (isCashierUserRoleKey(user.role) || !user.pinCode.trimmed().isEmpty())
            continue;
        // The preferred id wins wherever it stands in the list, so it ends the search at once. Any
        // other match is only remembered, and the repository's order decides which is first.
        if (user.id == QLatin1String("user-manager"))
            return user;
        if (!first)
            first = user;
    }
    return first;
}

CommandResult<Nothing>
StelEerstePincodeInCommandExecutor::execute(const StelEerstePincodeInCommand& command) {
    // Surrounding blanks do not count toward the length: " 1234 " is accepted as four digits, "12
    // 34" is refused for the blank inside.
    const QString pin = command.pin.trimmed();
    if (pin.size() < kMinLength || pin.size() > kMaxLength || !isAsciiDigits(pin))
        return eerstePincodeFout("local_user.pin_invalid", "Kies een pincode van 4 tot 8 cijfers.");
    LocalUserRepository users(_database);
    const auto user = users.findById(command.userId);
    if (!user || !user->isActive)
        return eerstePincodeFout("local_user.not_found", "Gebruiker niet gevonden.");
    if (isCashierUserRoleKey(user->role))
        return eerstePincodeFout("local_user.first_pin_not_for_cashier",
                                 "Een kassier heeft geen pincode nodig.");
    // This check keeps the command, which runs without a signed-in seller, from replacing an
    // existing PIN.
    if (!user->pinCode.trimmed().isEmpty())
        return eerstePincodeFout("local_user.pin_already_set",
                                 "Deze gebruiker heeft al een pincode. Wijzig hem via Gebruikers.");
    // Both checks need the PIN as typed, so they come before it is turned into a verifier. The
    // tenant is that of the stored user, as the command carries none. A clash with the support
    // code gives the same message as a clash with another user.
    if (users.pinInUse(user->tenantId, pin, user->id) || isSupportCode(_database, pin))
        return eerstePincodeFout("local_user.pin_not_unique",
                                 "Deze pincode is al in gebruik. Kies een andere.");

    const CommandMetadata& metadata = command.metadata;
    schema::LocalUsersCompanion values;
    // Only the PIN's hash is kept.
    values.set(&schema::LocalUser::pinCode, storePinVerifier(_database, user->id, pin))
        .set(&schema::LocalUser::updatedAt, metadata.createdAt);
    users.updateById(user->id, values);

    // The event names the user and the command but holds neither the PIN nor its hash; keep both
    // out of the audit log.
    Json payload = Json::object();
    payload["entityType"] = "local_user";
    payload["entityId"] = user->id;
    payload["commandId"] = metadata.commandId;
    payload["sourceDeviceId"] = metadata.sourceDeviceId;
    AuditRepository(_database).append(AuditEvent{_ids.newId(), QStringLiteral("local_user.first_pin_set"),
                                                 metadata.createdAt, metadata.actorUserId, payload});
    return CommandResult<Nothing>::success();
}

} // namespace venquil
