/*
 * Answers four questions about a user of the register database: whether the user holds a
 * permission, whether evidence of a PIN holds, which salt a PIN proof needs, and what kind of user
 * signs in. Each runs as a job on the register link: the PIN check through run(), since it writes
 * the throttle count, the others through lookUp(). Only the permission question blocks its caller;
 * the others hand back a future. A proof from another device takes two steps, the salt first and
 * then the check of a MAC, and both read the same kept shared form of the PIN.
 */
#include "services/hub/hub_manager_check.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_shared_pins.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/local_role_permission_resolver.h"
#include "core/settings/pin_hash.h"
#include "core/settings/sign_in_throttle_store.h"
#include "core/settings/venquil_settings_enums.h"
#include "services/hub/hub_register_database.h"
#include "services/runtime/bounded_future_wait.h"

#include <chrono>
#include <exception>

namespace venquil {

namespace hub_manager_check_detail {

// Runs inside a database job and looks at the role alone: the caller must have tested isActive
// first, as both callers here do. An administrator passes before the codes of the role are read.
bool userHoldsPermission(AppDatabase& database, const schema::LocalUser& user, const QString& permission) {
    if (parseVenquilUserRole(user.role) == VenquilUserRole::admin)
        return true;
    return LocalRolePermissionResolver(database).resolvePermissionCodes(user.role).count(permission) > 0;
}

} // namespace hub_manager_check_detail

bool hubUserHoldsPermission(HubRegisterDatabase& registerDatabase, const QString& userId,
                            const QString& permission) {
    const QString id = userId.trimmed();
    if (id.isEmpty())
        return false;
    // The job captures id and permission by value: after a timeout this function returns while the
    // job may still be queued or running, and references to the arguments would dangle.
    BoundedJob<bool> checking;
    // On the look-ups' reader: never behind the register's own work, nor behind a long read of the LAN.
    [[maybe_unused]] auto queued =
        registerDatabase.lookUp(checking.job([id, permission](AppDatabase& database) {
            const std::optional<schema::LocalUser> user = LocalUserRepository(database).findById(id);
            if (!user || !user->isActive)
                return false;
            return hub_manager_check_detail::userHoldsPermission(database, *user, permission);
        }));
    // The hub worker waits for a reader here, which no command holds and no long read queues in front of;
    // the wait is still bounded: past the bound the manager is refused and the operator tries again.
    static constexpr auto kWaitLimit = std::chrono::seconds(3);
    if (!checking.waitFor(kWaitLimit)) {
        vlog(QStringLiteral("[hub] rechtencontrole van %1 duurde te lang; geweigerd").arg(id));
        return false;
    }
    // A database error in the job comes out of take() and ends as a refusal, so the caller needs
    // no handler for it.
    try {
        return checking.take(queued);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[hub] rechtencontrole van %1 mislukt: %2")
                 .arg(id, QString::fromUtf8(error.what())));
        return false;
    }
}

// Device d1 and user u1 give sign_in_throttle.hub_pin.d1.u1. Kept counts are found by this exact
// text, so another format would lose sight of waits that still run.
QString hubPinThrottleKey(const QString& deviceId, const QString& userId) {
    return QLatin1String(kHubPinThrottlePrefix) + deviceId + QLatin1Char('.') + userId;
}

bool HubPinEvidence::isEmpty() const {
    // A typed PIN of spaces alone is no evidence; without a proof beside it the check refuses and
    // leaves the count as it is.
    return (!typedPin || typedPin->trimmed().isEmpty()) && !proof;
}

namespace hub_manager_check_detail {

bool evidenceHolds(AppDatabase& database, const schema::LocalUser& user, const HubPinEvidence& evidence) {
    // Comes before both comparisons, so that an empty typed PIN can never match a user who has no
    // PIN. After it the typed PIN goes first: when one is present, the proof is not looked at.
    if (user.pinCode.trimmed().isEmpty())
        return false;
    if (evidence.typedPin)
        return storedPinMatches(user.pinCode, *evidence.typedPin);
    if (!evidence.proof)
        return false;
    // A proof is made with the salt the challenge gave, so only the kept form can check it.
    bool missing = false;
    const std::optional<HubSharedPin> shared = knownHubSharedPinOf(database, user, missing);
    if (!shared || !shared->derivedKey)
        return false;
    // The MAC is computed again over the message in the evidence, so both sides must use the same
    // bytes. Comparing in constant time keeps the duration from telling how many leading bytes
    // were right.
    const QByteArray expected = pinProofMac(pinProofKeyOf(*shared->derivedKey), evidence.proofMessage);
    return equalBytesConstantTime(expected, evidence.proof->mac);
}

} // namespace hub_manager_check_detail

QFuture<HubPinCheck> checkHubUserPin(HubRegisterDatabase& registerDatabase, const QString& deviceId,
                                     const QString& userId, const HubPinEvidence& evidence,
                                     const std::optional<QString>& permission, const QDateTime& now) {
    return registerDatabase.run([device = deviceId.trimmed(), id = userId.trimmed(), evidence, permission,
                                 at = now.toUTC()](AppDatabase& database) {
        try {
            // A request without evidence guesses nothing and is not counted.
            if (id.isEmpty() || evidence.isEmpty())
                return HubPinCheck{HubPinVerdict::refused, 0};
            const std::optional<schema::LocalUser> user = LocalUserRepository(database).findById(id);
            // Takes the id of the row found, not the text received. Without a row the key ends in
            // a dash, so device d1 trying ten unknown ids feeds one count, not ten.
            const QString key = hubPinThrottleKey(device, user ? user->id : QStringLiteral("-"));
            PosLocalKvRepository kv(database);
            SignInThrottleStore throttle(kv);
            // Must stay ahead of evidenceHolds: during the wait even the right PIN is answered
            // with throttled, and it neither clears the count nor adds to it.
            if (const qint64 wait = throttle.remainingWaitSeconds(key, at); wait > 0)
                return HubPinCheck{HubPinVerdict::throttled, wait};
            // The order of the tests matters: user is checked before it is dereferenced, and the
            // permission is resolved only once the PIN held.
            const bool proven =
                user && user->isActive &&
                hub_manager_check_detail::evidenceHolds(database, *user, evidence) &&
                (!permission || hub_manager_check_detail::userHoldsPermission(database, *user, *permission));
            // A right PIN without the permission counts too: a known cashier's PIN never clears the count
            // between guesses at a manager's.
            database.connection().transaction([&] {
                if (proven)
                    throttle.reset(key);
                else
                    throttle.recordFailure(key, at);
            });
            return HubPinCheck{proven ? HubPinVerdict::proven : HubPinVerdict::refused, 0};
        } catch (const std::exception& error) {
            vlog(QStringLiteral("[hub] pincontrole van %1 mislukt: %2")
                     .arg(id, QString::fromUtf8(error.what())));
            // Also reached when the count cannot be written: the verdict is returned only after
            // the transaction, so a right PIN is then refused too.
            return HubPinCheck{HubPinVerdict::refused, 0};
        }
    });
}

QFuture<HubPinSaltRead> hubUserPinSalt(HubRegisterDatabase& registerDatabase, const QString& userId) {
    return registerDatabase.lookUp([id = userId.trimmed()](AppDatabase& database) {
        HubPinSaltRead read;
        try {
            const std::optional<schema::LocalUser> user = LocalUserRepository(database).findById(id);
            if (!user || !user->isActive)
                return read;
            bool missing = false;
            const std::optional<HubSharedPin> shared = knownHubSharedPinOf(database, *user, missing);
            // At most one of the two fields is filled. With neither, the user is unknown, inactive
            // or without a PIN, or the read failed; the caller cannot tell these apart.
            if (missing)
                read.missing = HubSharedPinToDerive{user->id, user->pinCode.trimmed()};
            else if (shared)
                read.salt = HubPinSalt{shared->hash.salt, shared->hash.iterations, shared->hash.kdf,
                                       shared->hash.memoryKiB};
        } catch (const std::exception& error) {
            vlog(QStringLiteral("[hub] pinzout van %1 niet gelezen: %2")
                     .arg(id, QString::fromUtf8(error.what())));
        }
        return read;
    });
}

QFuture<HubSignInUser> hubSignInUser(HubRegisterDatabase& registerDatabase, const QString& userId) {
    return registerDatabase.lookUp([id = userId.trimmed()](AppDatabase& database) {
        try {
            const std::optional<schema::LocalUser> user = LocalUserRepository(database).findById(id);
            if (!user)
                return HubSignInUser::unknown;
            if (!user->isActive)
                return HubSignInUser::deactivated;
            return user->pinCode.trimmed().isEmpty() ? HubSignInUser::withoutPin : HubSignInUser::withPin;
        } catch (const std::exception& error) {
            vlog(QStringLiteral("[hub] gebruiker %1 niet gelezen: %2")
                     .arg(id, QString::fromUtf8(error.what())));
            // The stricter answer: a user who could not be read must not pass for one without a
            // PIN.
            return HubSignInUser::withPin;
        }
    });
}

} // namespace venquil
