/*
 * Signs users in and out of a register by tile, PIN, first PIN or kiosk, and lets a PIN approve
 * device management or a new support code. Each path copies what it needs, runs its checks in a
 * database job and returns a small decision; the user session is changed only afterwards, outside
 * the job. The PIN paths share one throttle entry, so a wrong PIN in one of them counts for the
 * others. A local sign-in sets the session first and then reports to the main register without
 * waiting for an answer.
 */
#include "app/pos_shell/session/pos_auth_service.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/session/hub_session_login.h"
#include "app/pos_shell/session/support_owner_admin_service.h"
#include "core/commands/command_idempotency_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/commands/runtime_transaction_repository.h"
#include "core/database/app_database.h"
#include "core/database/schema/users_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_shared_pins.h"
#include "core/repositories/device/local_pos_role_repository.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/local_role_permission_resolver.h"
#include "core/settings/pin_hash.h"
#include "core/settings/sign_in_throttle_store.h"
#include "core/settings/support_code_setting.h"
#include "core/settings/venquil_settings_enums.h"
#include "core/settings/venquil_user_management_policy.h"
#include "core/use_cases/network/venquil_network_settings.h"
#include "core/use_cases/users/eerste_pincode_command.h"
#include "core/use_cases/users/local_pos_role_commands.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroFuture>

#include <algorithm>
#include <map>

namespace venquil {

namespace pos_auth_detail {

// setFirstPin compares the command's error code with this one. Only on a match does the refusal
// count as a wrong PIN; with another code the command's own message is shown and no failed try is
// recorded.
constexpr const char* kPinTakenCode = "local_user.pin_not_unique";
constexpr const char* kPinTakenMessage = "Deze pincode is al in gebruik. Kies een andere.";
constexpr const char* kManageDevicesCode = "devices.manage";
// The user whose session applyNetworkSettings ends when this device becomes a satellite.
constexpr const char* kBuiltinManagerId = "user-manager";

// One key for the whole register, not one per user: switching to another tile does not escape a
// running wait, and a correct PIN clears the count for everyone.
QString pinThrottleKey() {
    return QString::fromLatin1(SignInThrottleStore::kPinKey);
}

// `userListOutdated` is set where the chosen user turned out to be gone or no longer eligible,
// which tells the caller that its tiles are stale.
VenquilLoginResult loginFail(const char* message, bool userListOutdated = false) {
    return VenquilLoginFail{QString::fromUtf8(message), userListOutdated};
}

// A user without a location, unset or empty, belongs to every location. At "loc-1" a user with ""
// passes and a user with "loc-2" does not.
bool hasNoOrThisLocation(const schema::LocalUser& user, const QString& locationId) {
    return !user.locationId || user.locationId->isEmpty() || *user.locationId == locationId;
}

// Repeats the tenant check on purpose: rows fetched with findById have passed no tenant filter, so
// this is the only thing that keeps another tenant's user out there.
bool isEligibleUser(const schema::LocalUser& user, const QString& tenantId, const QString& locationId) {
    return user.tenantId == tenantId && user.isActive && hasNoOrThisLocation(user, locationId);
}

// Active users of the tenant at this location (the tenant filter in the query, the rest here).
std::vector<schema::LocalUser> eligibleUsers(AppDatabase& database, const QString& tenantId,
                                             const QString& locationId) {
    std::vector<schema::LocalUser> eligible;
    for (auto& user : LocalUserRepository(database).activeUsersOfTenant(tenantId))
        if (isEligibleUser(user, tenantId, locationId))
            eligible.push_back(std::move(user));
    return eligible;
}

// A PIN stored as a hash (an extra register) is checked as one; the main register's own PINs as they are.
bool pinMatches(const schema::LocalUser& user, const QString& trimmedPin) {
    return storedPinMatches(user.pinCode, trimmedPin);
}

// The users whose PIN this is; their hashes are checked side by side (storedPinsMatch).
template <typename Users>
std::vector<std::size_t> usersWithPin(const Users& users, const QString& trimmedPin) {
    // Gives positions instead of rows: `stored` has the order of `users`, so a match at 2 means
    // users[2]. Callers can then point at the row or move it out without a second copy.
    std::vector<QString> stored;
    stored.reserve(users.size());
    for (const schema::LocalUser& user : users)
        stored.push_back(user.pinCode);
    const std::vector<bool> matches = storedPinsMatch(stored, trimmedPin);
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < matches.size(); ++i)
        if (matches[i])
            found.push_back(i);
    return found;
}

// After a sign-in: a PIN hash of older parameters is derived again with the current ones, on a job of its
// own (the sign-in does not wait for it).
void upgradePinAfterSignIn(AppDatabase& database, const QString& userId, const QString& pin) {
    // Nobody awaits this job, so a failure has to be caught and logged inside it. It captures
    // copies because the sign-in continues, and may be over, before the job runs.
    [[maybe_unused]] auto upgrading = database.run([userId, pin](AppDatabase& d) {
        try {
            if (upgradeStoredPinAfterSignIn(d, userId, pin))
                vlog(QStringLiteral("[VenquilPosAuthService] pin-hash van %1 versterkt").arg(userId));
        } catch (const std::exception& error) {
            vlog(QStringLiteral("[VenquilPosAuthService] pin-hash van %1 niet versterkt: %2")
                     .arg(userId, QString::fromUtf8(error.what())));
        }
    });
}

// What a database job of a PIN path decided; the UI thread then applies it.
struct PinDecision {
    enum class Kind { signIn, waiting, notUnique, unknownUser, wrongPin, refused };
    // wrongPin is the default, so a comparison that finds nothing needs no branch of its own; a
    // path must set another kind explicitly.
    Kind kind = Kind::wrongPin;
    std::optional<schema::LocalUser> user;
    qint64 waitSeconds = 0;
    QString message; // for `refused`
};

// Not awaited by the sign-in: a failure of the report is logged and otherwise ignored.
// The PIN goes along so the main register may end the user's session on another register.
QCoro::Task<void> reportHubSessionLogin(std::shared_ptr<HubSessionLoginPort> portArgument,
                                        QString displayNameArgument, QString userIdArgument,
                                        std::optional<QString> pinArgument) {
    // The shared pointer held here keeps the port alive until its answer is in, even when the
    // owner lets go of it in the meantime.
    const std::shared_ptr<HubSessionLoginPort> port = portArgument;
    const QString displayName = displayNameArgument;
    const QString userId = userIdArgument;
    const std::optional<QString> pin = pinArgument;
    auto reporting = asOutcome([&] { return port->registerSessionLogin(displayName, userId, pin); });
    const TaskOutcome<HubSessionLoginAnswer> answer = co_await reporting;
    // Neither a failed report nor a refused one touches the local session: the user stays signed
    // in and only a log line remains.
    if (!answer)
        vlog(QStringLiteral("[VenquilPosAuthService] session report to the main register failed: ") +
             answer.errorMessage());
    else if (!answer->granted)
        vlog(QStringLiteral("[VenquilPosAuthService] the main register did not record the sign-in of ") +
             userId);
}

} // namespace pos_auth_detail

using namespace pos_auth_detail;

// Database, session, support service, clock and id source come in by reference and are used by
// later calls, so they must outlive this service. Clock and id source must also outlast running
// jobs, which hold pointers to them.
VenquilPosAuthService::VenquilPosAuthService(AppDatabase& database, VenquilSettingsProviders& session,
                                             VenquilSupportOwnerAdminService& supportOwnerAdmin,
                                             QString tenantId, QString locationId, QString deviceId,
                                             HubSessionReader hubSession, const Clock& clock, IdSource& ids)
    : _database(database), _session(session), _supportOwnerAdmin(supportOwnerAdmin),
      _tenantId(std::move(tenantId)), _locationId(std::move(locationId)), _deviceId(std::move(deviceId)),
      _hubSession(std::move(hubSession)), _clock(clock), _ids(ids) {}

// loginAsKiosk builds its user id from the same prefix followed by the device id, so a prefix test
// is enough to recognise a kiosk of any device.
bool VenquilPosAuthService::isKioskUserId(const QString& userId) {
    return userId.startsWith(QLatin1String(kKioskPrefix));
}

// Always clears isSystemOwner: a row from the user table cannot yield an owner session. roleKey
// keeps the stored role text next to the parsed role.
VenquilUserContext VenquilPosAuthService::sessionForUser(const schema::LocalUser& user) {
    VenquilUserContext context;
    context.userId = user.id;
    context.role = parseVenquilUserRole(user.role);
    context.displayName = user.displayName;
    context.isSystemOwner = false;
    context.roleKey = user.role;
    return context;
}

// A blank id counts as nobody signed in, so audit records and command metadata get no empty actor.
// The id itself is returned untrimmed.
std::optional<QString> VenquilPosAuthService::currentActor() const {
    const auto& userId = _session.userContext().userId;
    if (!userId || userId->trimmed().isEmpty())
        return std::nullopt;
    return userId;
}

// The session is set before the report starts, so a slow or unreachable main register cannot hold
// up a sign-in. The port is asked for at each sign-in, not stored, so one that appears or
// disappears later is respected. `pin` is none for sign-ins without one, such as a tile or the
// kiosk.
void VenquilPosAuthService::applyLocalUserSession(const schema::LocalUser& user, std::optional<QString> pin) {
    _session.setUserContext(sessionForUser(user));
    std::shared_ptr<HubSessionLoginPort> port = _hubSession ? _hubSession() : nullptr;
    if (!port)
        return;
    [[maybe_unused]] auto reporting =
        reportHubSessionLogin(std::move(port), user.displayName, user.id, std::move(pin));
}

// For a user who is already signed in when the main register needs to hear of it. No PIN is at
// hand here, so none goes along. Signed-out, system-owner and kiosk sessions are not reported.
void VenquilPosAuthService::reportSignedInUserToHub() {
    const VenquilUserContext user = _session.userContext();
    if (!user.userId || user.userId->trimmed().isEmpty() || user.isSystemOwner || isKioskUserId(*user.userId))
        return;
    std::shared_ptr<HubSessionLoginPort> port = _hubSession ? _hubSession() : nullptr;
    if (!port)
        return;
    [[maybe_unused]] auto reporting =
        reportHubSessionLogin(std::move(port), user.displayName, *user.userId, std::nullopt);
}

// Signs in directly only for a cashier without a PIN. Otherwise it changes no session and answers
// which step the caller must take next: loginWithPin for a user with a PIN, setFirstPin for
// another role without one.
QCoro::Task<VenquilLoginResult> VenquilPosAuthService::loginAsUser(QString userIdArgument) {
    const QString userId = userIdArgument;
    auto reading =
        _database.run([userId](AppDatabase& d) { return LocalUserRepository(d).findById(userId); });
    const std::optional<schema::LocalUser> user = co_await guard(_lifetime, reading);
    // The tile may be older than the row: the user can have been removed, deactivated or moved to
    // another location since the list was loaded.
    if (!user || !isEligibleUser(*user, _tenantId, _locationId))
        co_return loginFail(kUserNotFound, true);
    // A user with a PIN always needs it, cashiers included; only a cashier without one signs in by the tile.
    if (!user->pinCode.trimmed().isEmpty())
        co_return VenquilLoginNeedsPin{user->id};
    if (!isCashierUserRoleKey(user->role))
        co_return VenquilLoginNeedsFirstPin{user->id};
    applyLocalUserSession(*user);
    co_return VenquilLoginOk{};
}

// Tries in a fixed order: a running wait, the support code, then the users' PINs. With `forUserId`
// only that user's PIN is compared; without it the PIN must belong to exactly one eligible user.
QCoro::Task<VenquilLoginResult>
VenquilPosAuthService::loginWithPin(QString pinArgument, std::optional<QString> forUserIdArgument) {
    const QString pin = pinArgument.trimmed();
    const std::optional<QString> forUserId = forUserIdArgument;
    if (pin.isEmpty())
        co_return loginFail(kEnterPin);
    // The jobs get a pointer to the clock and copies of the other values instead of `this`, so
    // they do not touch the service while it may be going away.
    const Clock* clock = &_clock;
    auto waitReading = _database.run([clock](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        return SignInThrottleStore(kv).remainingWaitSeconds(pinThrottleKey(), clock->nowUtc());
    });
    // Must come before the support code is tried, or that code could still be tried while a wait
    // is running. A try refused here is not counted as another failure.
    const qint64 wait = co_await guard(_lifetime, waitReading);
    if (wait > 0)
        co_return VenquilLoginFail{SignInThrottle::waitMessage(wait), false};

    auto ownerChecking = _supportOwnerAdmin.activateSystemOwner(pin);
    const OwnerSignInCheck ownerCheck = co_await guard(_lifetime, ownerChecking);
    if (ownerCheck == OwnerSignInCheck::opened)
        co_return VenquilLoginOk{};

    // A failed owner attempt is recorded below only when the input really was compared with the
    // support code; the other answers leave no such record.
    const bool comparedWithSupportCode = ownerCheck == OwnerSignInCheck::notSupportCode;
    const std::optional<QString> actor = currentActor();
    const SupportAuditContext auditContext = _supportOwnerAdmin.auditContext();
    auto matching = _database.run([pin, forUserId, comparedWithSupportCode, actor, auditContext, clock,
                                   tenantId = _tenantId, locationId = _locationId](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        SignInThrottleStore throttle(kv);
        const QDateTime now = clock->nowUtc();
        PinDecision decision;
        // Read again because this is a later job: another try may have recorded a failure since
        // the first reading.
        if (const qint64 remaining = throttle.remainingWaitSeconds(pinThrottleKey(), now); remaining > 0) {
            decision.kind = PinDecision::Kind::waiting;
            decision.waitSeconds = remaining;
            return decision;
        }
        const std::vector<schema::LocalUser> users = eligibleUsers(d, tenantId, locationId);
        // A chosen user with a wrong PIN falls through with the default wrongPin, and a missing
        // one becomes unknownUser; both reach the transaction below.
        if (forUserId) {
            const auto chosen = std::find_if(users.begin(), users.end(),
                                             [&](const schema::LocalUser& u) { return u.id == *forUserId; });
            if (chosen == users.end()) {
                decision.kind = PinDecision::Kind::unknownUser;
            } else if (pinMatches(*chosen, pin)) {
                decision.kind = PinDecision::Kind::signIn;
                decision.user = *chosen;
            }
        } else {
            // The pointers refer to rows of `users`, which stays unchanged until the job ends. The
            // decision gets a copy of the row, since it outlives the list.
            std::vector<const schema::LocalUser*> matches;
            for (const std::size_t index : usersWithPin(users, pin))
                matches.push_back(&users[index]);
            // If two users both have "1234", the PIN cannot tell who is signing in, so nobody is.
            // The job returns before the transaction and leaves the throttle as it was.
            if (matches.size() > 1) {
                decision.kind = PinDecision::Kind::notUnique;
                return decision;
            }
            if (matches.size() == 1) {
                decision.kind = PinDecision::Kind::signIn;
                decision.user = *matches.front();
            }
        }
        // A try for a user who is gone counts too: the support code was compared all the same.
        d.connection().transaction([&] {
            // Throttle and owner-attempt record are written in one transaction, so a failed try is
            // stored with both or with neither.
            if (decision.kind == PinDecision::Kind::signIn) {
                throttle.reset(pinThrottleKey());
                return;
            }
            throttle.recordFailure(pinThrottleKey(), now);
            if (comparedWithSupportCode)
                VenquilSupportOwnerAdminService::recordFailedOwnerAttempt(d, auditContext, actor);
        });
        return decision;
    });
    const PinDecision decision = co_await guard(_lifetime, matching);
    // Only here, after the job, is the session changed. The hash upgrade is a separate job,
    // started first but not waited for.
    switch (decision.kind) {
    case PinDecision::Kind::signIn:
        upgradePinAfterSignIn(_database, decision.user->id, pin);
        applyLocalUserSession(*decision.user, pin);
        co_return VenquilLoginOk{};
    case PinDecision::Kind::waiting:
        co_return VenquilLoginFail{SignInThrottle::waitMessage(decision.waitSeconds), false};
    case PinDecision::Kind::notUnique:
        co_return loginFail(kPinNotUnique);
    case PinDecision::Kind::unknownUser:
        co_return loginFail(kUserNotFound, true);
    case PinDecision::Kind::wrongPin:
    case PinDecision::Kind::refused:
        break;
    }
    co_return loginFail(kWrongPin);
}

// Stores the first PIN of a user who has none and signs that user in at once. It checks the
// throttle and the user again, because the operator may have taken a while to type since
// loginAsUser asked for the PIN.
QCoro::Task<VenquilLoginResult> VenquilPosAuthService::setFirstPin(QString userIdArgument,
                                                                   QString pinArgument) {
    const QString userId = userIdArgument;
    const QString pin = pinArgument;
    // Made before the job starts, because it reads the session; the job then needs only the
    // finished copy.
    const CommandMetadata metadata =
        CommandMetadata::fresh(_clock, _ids, _deviceId, currentActor(), _session.userContext().isSystemOwner);
    const Clock* clock = &_clock;
    IdSource* ids = &_ids;
    auto storing = _database.run([userId, pin, metadata, clock, ids, tenantId = _tenantId,
                                  locationId = _locationId](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        SignInThrottleStore throttle(kv);
        const QDateTime now = clock->nowUtc();
        PinDecision decision;
        if (const qint64 remaining = throttle.remainingWaitSeconds(pinThrottleKey(), now); remaining > 0) {
            decision.kind = PinDecision::Kind::waiting;
            decision.waitSeconds = remaining;
            return decision;
        }
        LocalUserRepository users(d);
        const std::optional<schema::LocalUser> user = users.findById(userId);
        if (!user || !isEligibleUser(*user, tenantId, locationId)) {
            decision.kind = PinDecision::Kind::unknownUser;
            return decision;
        }
        // A PIN taken by someone (the support code included) is refused with one text, and counts as a
        // wrong PIN, so that the step cannot be used to try out codes.
        auto refuseAsTaken = [&] {
            // A transaction apart from the command's own, which has already ended in failure; the
            // count therefore stands although no PIN was stored.
            d.connection().transaction([&] { throttle.recordFailure(pinThrottleKey(), now); });
            decision.kind = PinDecision::Kind::refused;
            decision.message = QString::fromUtf8(kPinTakenMessage);
            return decision;
        };
        // The command runs through a handler built on this job's own database, so the wait, the
        // user check and the storing happen inside one job.
        RuntimeTransactionRepository transactions(d);
        CommandIdempotencyRepository idempotency(d);
        RuntimeCommandHandler handler(transactions, idempotency);
        StelEerstePincodeInCommandExecutor executor(d, *ids);
        const auto result = handler.run(StelEerstePincodeInCommand{metadata, userId, pin}, executor,
                                        {.runInTransaction = true, .requireIdempotency = true});
        if (result.isFailure()) {
            // Only a taken PIN counts as a failed try. Another refusal returns with the command's
            // own message and leaves the throttle alone.
            if (result.error().code == QLatin1String(kPinTakenCode))
                return refuseAsTaken();
            decision.kind = PinDecision::Kind::refused;
            decision.message = result.error().message;
            return decision;
        }
        decision.kind = PinDecision::Kind::signIn;
        // Read again after the command, so the session is built from the row as it is now stored.
        // It can come back empty, which the caller below handles as a user not found.
        decision.user = users.findById(userId);
        return decision;
    });
    const PinDecision decision = co_await guard(_lifetime, storing);
    switch (decision.kind) {
    case PinDecision::Kind::signIn:
        if (!decision.user)
            co_return loginFail(kUserNotFound, true);
        // Trimmed, so the main register gets the PIN in the same form as from loginWithPin.
        applyLocalUserSession(*decision.user, pin.trimmed());
        co_return VenquilLoginOk{};
    case PinDecision::Kind::waiting:
        co_return VenquilLoginFail{SignInThrottle::waitMessage(decision.waitSeconds), false};
    case PinDecision::Kind::unknownUser:
        co_return loginFail(kUserNotFound, true);
    case PinDecision::Kind::refused:
    case PinDecision::Kind::notUnique:
    case PinDecision::Kind::wrongPin:
        break;
    }
    // Reached in practice with `refused`, the only one of the three kinds the job above sets, and
    // that one carries a message.
    co_return VenquilLoginFail{decision.message, false};
}

// Signs the register in as its own kiosk user, creating the row the first time. The id is the
// kiosk prefix plus the device id, so each later call finds the same row again. The values filled
// in here matter only for that first insert.
QCoro::Task<VenquilLoginResult> VenquilPosAuthService::loginAsKiosk() {
    schema::LocalUser kiosk;
    kiosk.id = QString::fromLatin1(kKioskPrefix) + _deviceId;
    kiosk.tenantId = _tenantId;
    kiosk.locationId = _locationId;
    kiosk.displayName = QStringLiteral("Kiosk");
    kiosk.loginCode = kiosk.id;
    kiosk.pinCode = QString();
    kiosk.role = QStringLiteral("cashier");
    kiosk.permissionsJson = LocalRolePermissionResolver::encodePermissions({QStringLiteral("sales.basic")});
    kiosk.isActive = true;
    kiosk.createdAt = _clock.nowUtc();
    kiosk.updatedAt = kiosk.createdAt;
    auto creating = _database.run([kiosk](AppDatabase& d) {
        LocalUserRepository users(d);
        // An existing row, also a deactivated one, stays as it is.
        d.connection().transaction([&] { users.insertOrIgnore(kiosk); });
        return users.findById(kiosk.id);
    });
    // The row read back decides, not the one built above: a kiosk user that was deactivated
    // earlier must stay refused.
    const std::optional<schema::LocalUser> row = co_await guard(_lifetime, creating);
    if (!row)
        co_return loginFail(kKioskNotCreated);
    if (!row->isActive)
        co_return loginFail(kKioskDisabled);
    applyLocalUserSession(*row);
    co_return VenquilLoginOk{};
}

void VenquilPosAuthService::logout() {
    _supportOwnerAdmin.lockSupportDetailsAdminTools();
    _session.setUserContext(VenquilUserContext::signedOut());
}

// Builds the sign-in tiles from eligible users, without kiosk users. Whether the viewer is the
// system owner is read before the job, so the list fits the viewer who asked for it, even if the
// session changes meanwhile.
QCoro::Task<std::vector<VenquilSelectableUser>> VenquilPosAuthService::listSelectableUsers() {
    const bool viewerIsSystemOwner = _session.userContext().isSystemOwner;
    auto loading = _database.run([tenantId = _tenantId, locationId = _locationId](AppDatabase& d) {
        std::vector<schema::LocalUser> users;
        for (auto& user : eligibleUsers(d, tenantId, locationId))
            if (!isKioskUserId(user.id))
                users.push_back(std::move(user));
        // Holds active roles of this tenant only. A user whose role is missing here gets the
        // stored role key as label: with role "role-7" deactivated, the tile shows "role-7".
        std::map<QString, QString> roleNames;
        for (const auto& role : LocalPosRoleRepository(d).all())
            if (role.tenantId == tenantId && role.isActive)
                roleNames[role.id] = role.name;
        return std::make_pair(std::move(users), std::move(roleNames));
    });
    const auto loaded = co_await guard(_lifetime, loading);
    const auto& [users, roleNames] = loaded;
    // The visibility policy works on sessions, not on rows, so each user is converted first and
    // the outcome is matched back by user id.
    std::vector<VenquilUserContext> sessions;
    for (const auto& user : users)
        sessions.push_back(sessionForUser(user));
    std::vector<VenquilSelectableUser> tiles;
    const auto visible = VenquilUserManagementPolicy::filterVisibleUsers(sessions, viewerIsSystemOwner);
    // Runs over the rows and not over the policy's answer, so the tiles keep the order in which
    // the users were read.
    for (const auto& user : users) {
        const bool shown = std::any_of(visible.begin(), visible.end(),
                                       [&](const VenquilUserContext& c) { return c.userId == user.id; });
        if (!shown)
            continue;
        const auto role = roleNames.find(user.role);
        tiles.push_back(VenquilSelectableUser{user.id, user.displayName,
                                              role != roleNames.end() ? role->second : user.role});
    }
    co_return tiles;
}

// Approves a single action with the PIN of any eligible user and leaves the current session as it
// is. The support code is not tried here, but the wait and the failure count are those of the
// sign-in.
QCoro::Task<bool> VenquilPosAuthService::pinAuthorizesManageDevices(QString pinArgument) {
    const QString pin = pinArgument.trimmed();
    if (pin.isEmpty())
        co_return false;
    const Clock* clock = &_clock;
    auto checking =
        _database.run([pin, clock, tenantId = _tenantId, locationId = _locationId](AppDatabase& d) {
            PosLocalKvRepository kv(d);
            SignInThrottleStore throttle(kv);
            const QDateTime now = clock->nowUtc();
            if (throttle.remainingWaitSeconds(pinThrottleKey(), now) > 0)
                return false;
            std::vector<schema::LocalUser> eligible = eligibleUsers(d, tenantId, locationId);
            std::vector<schema::LocalUser> matches;
            // Moving the rows out is fine because usersWithPin names each index at most once and
            // `eligible` is not read afterwards.
            for (const std::size_t index : usersWithPin(eligible, pin))
                matches.push_back(std::move(eligible[index]));
            if (matches.empty()) {
                d.connection().transaction([&] { throttle.recordFailure(pinThrottleKey(), now); });
                return false;
            }
            if (matches.size() > 1)
                return false;
            // The throttle counts wrong PINs, not missing rights: a known PIN clears it even when
            // the role check below then refuses.
            d.connection().transaction([&] { throttle.reset(pinThrottleKey()); });
            const schema::LocalUser& user = matches.front();
            // An admin passes without a lookup; another role needs the device-management
            // permission in its resolved set.
            if (parseVenquilUserRole(user.role) == VenquilUserRole::admin)
                return true;
            return LocalRolePermissionResolver(d).resolvePermissionCodes(user.role).count(
                       QString::fromLatin1(kManageDevicesCode)) > 0;
        });
    // The job works on copies and nothing of this service is used after the await.
    const bool authorized = co_await checking;
    co_return authorized;
}

// Checks the signed-in user's own PIN and right to support functions, then stores the new code.
// Without a code it does the same checks and changes no code, so a caller can use it to ask
// whether the user may continue.
QCoro::Task<SupportCodeChangeAnswer>
VenquilPosAuthService::changeSupportCodeWithPin(QString pinArgument, std::optional<QString> codeArgument) {
    const QString pin = pinArgument.trimmed();
    const std::optional<QString> code =
        codeArgument ? std::optional<QString>(codeArgument->trimmed()) : std::nullopt;
    const VenquilUserContext user = _session.userContext();
    // A system-owner session is turned away too, since it has no user PIN of its own to check.
    if (!user.userId || user.userId->trimmed().isEmpty() || user.isSystemOwner)
        co_return SupportCodeChangeAnswer{false, QStringLiteral("Meld je eerst aan met je eigen gebruiker.")};
    if (pin.isEmpty())
        co_return SupportCodeChangeAnswer{false, QString::fromLatin1(kEnterPin)};
    if (code && !SupportCodeSetting::isWellFormed(*code))
        co_return SupportCodeChangeAnswer{false, QStringLiteral("De supportcode heeft vier cijfers.")};
    const Clock* clock = &_clock;
    const SupportAuditContext auditContext = _supportOwnerAdmin.auditContext();
    const QString userId = *user.userId;
    auto changing = _database.run([pin, code, userId, clock, auditContext, tenantId = _tenantId,
                                   locationId = _locationId](AppDatabase& d) -> SupportCodeChangeAnswer {
        PosLocalKvRepository kv(d);
        SignInThrottleStore throttle(kv);
        const QDateTime now = clock->nowUtc();
        if (const qint64 remaining = throttle.remainingWaitSeconds(pinThrottleKey(), now); remaining > 0)
            return SupportCodeChangeAnswer{false, SignInThrottle::waitMessage(remaining)};
        const std::vector<schema::LocalUser> users = eligibleUsers(d, tenantId, locationId);
        // The user is looked up again among the eligible ones; someone deactivated since signing
        // in can no longer change the code.
        const auto self = std::find_if(users.begin(), users.end(),
                                       [&](const schema::LocalUser& u) { return u.id == userId; });
        if (self == users.end())
            return SupportCodeChangeAnswer{false, QString::fromLatin1(kUserNotFound)};
        if (self->pinCode.isEmpty())
            return SupportCodeChangeAnswer{false, QStringLiteral("Stel eerst een PIN in voor je gebruiker.")};
        // Compared with this user's PIN alone: a colleague's valid PIN counts as wrong here and
        // adds to the throttle.
        if (!pinMatches(*self, pin)) {
            d.connection().transaction([&] { throttle.recordFailure(pinThrottleKey(), now); });
            return SupportCodeChangeAnswer{false, QString::fromLatin1(kWrongPin)};
        }
        // Comes after the PIN check, so someone who does not know the PIN learns nothing about the
        // rights of the role.
        const bool held =
            parseVenquilUserRole(self->role) == VenquilUserRole::admin ||
            LocalRolePermissionResolver(d)
                    .resolvePermissionCodes(self->role)
                    .count(QString::fromLatin1(VenquilSupportOwnerAdminService::kSupportAccessCode)) > 0;
        if (!held)
            return SupportCodeChangeAnswer{
                false,
                QStringLiteral(
                    "Je rol heeft geen recht op supportfuncties; de supportcode blijft zoals hij is.")};
        // The PIN prompt tries the support code first: a code that is someone's PIN would open the owner
        // login for that user.
        if (code && std::any_of(users.begin(), users.end(),
                                [&](const schema::LocalUser& u) { return pinMatches(u, *code); }))
            return SupportCodeChangeAnswer{
                false, QStringLiteral("Deze code is de PIN van een gebruiker. Kies een andere supportcode.")};
        // Clearing the throttle and storing the code succeed or fail together. When only the PIN
        // was checked, just the throttle is cleared.
        d.connection().transaction([&] {
            throttle.reset(pinThrottleKey());
            if (code)
                VenquilSupportOwnerAdminService::storeSupportCode(d, auditContext, userId, *code);
        });
        return SupportCodeChangeAnswer{true, QString()};
    });
    const SupportCodeChangeAnswer answer = co_await changing;
    co_return answer;
}

// The variant for sessions the support service allows to skip the PIN. No PIN is tried, so the
// throttle is neither read nor written, but the code must have the right form and be nobody's PIN,
// as in the other variant.
QCoro::Task<SupportCodeChangeAnswer>
VenquilPosAuthService::changeSupportCodeWithoutPin(QString codeArgument) {
    const QString code = codeArgument.trimmed();
    if (!_supportOwnerAdmin.mayChangeSupportCodeWithoutPin())
        co_return SupportCodeChangeAnswer{false, QStringLiteral("Meld je eerst aan met je eigen gebruiker.")};
    if (!SupportCodeSetting::isWellFormed(code))
        co_return SupportCodeChangeAnswer{false, QStringLiteral("De supportcode heeft vier cijfers.")};
    // Audit context and actor are taken from the session before the job, which works on copies.
    // The actor may be none.
    const SupportAuditContext auditContext = _supportOwnerAdmin.auditContext();
    const std::optional<QString> actor = currentActor();
    auto changing = _database.run([code, actor, auditContext, tenantId = _tenantId,
                                   locationId = _locationId](AppDatabase& d) -> SupportCodeChangeAnswer {
        // Each eligible user is compared through pinMatches, so the clash is found for PINs stored
        // as a hash as well.
        const std::vector<schema::LocalUser> users = eligibleUsers(d, tenantId, locationId);
        if (std::any_of(users.begin(), users.end(),
                        [&](const schema::LocalUser& u) { return pinMatches(u, code); }))
            return SupportCodeChangeAnswer{
                false, QStringLiteral("Deze code is de PIN van een gebruiker. Kies een andere supportcode.")};
        d.connection().transaction(
            [&] { VenquilSupportOwnerAdminService::storeSupportCode(d, auditContext, actor, code); });
        return SupportCodeChangeAnswer{true, QString()};
    });
    const SupportCodeChangeAnswer answer = co_await changing;
    co_return answer;
}

// Acts only on the change to satellite. The remembered role starts out unset, so the first
// settings after a start count as a change: satellite, satellite, another role, satellite does the
// work at the first and the fourth call.
void VenquilPosAuthService::applyNetworkSettings(const VenquilNetworkSettings& settings) {
    const int role = static_cast<int>(settings.role);
    const bool becameSatellite =
        settings.role == VenquilDeviceRole::satellite && _lastNetworkRole != std::optional<int>(role);
    _lastNetworkRole = role;
    if (!becameSatellite)
        return;
    // An extra register keeps PINs only as hashes: PINs stored in the clear before are hashed in place, so
    // operators sign in as before.
    [[maybe_unused]] auto hashing = _database.run([](AppDatabase& d) {
        // Both steps share one try: if hashing throws, the proof keys are not dropped in this run
        // either. Nobody awaits the job, so the log line is the only trace of a failure.
        try {
            if (const int hashed = LocalUserRepository(d).hashPlainPins(); hashed > 0)
                vlog(QStringLiteral("[auth] %1 pincodes als hash opgeslagen").arg(hashed));
            // The keys a main register checks PIN proofs with have no place on an extra register.
            if (const int dropped = dropHubProofKeys(d); dropped > 0)
                vlog(QStringLiteral("[auth] %1 sleutels voor pinbewijzen verwijderd").arg(dropped));
        } catch (const std::exception& error) {
            vlog(QStringLiteral("[auth] pincodes niet als hash opgeslagen: %1")
                     .arg(QString::fromUtf8(error.what())));
        }
    });
    // Happens at once, without waiting for the hashing job. A system-owner session and sessions of
    // other users stay open.
    const VenquilUserContext& current = _session.userContext();
    if (current.userId == QString::fromLatin1(kBuiltinManagerId) && !current.isSystemOwner)
        _session.setUserContext(VenquilUserContext::signedOut());
}

} // namespace venquil
