/*
 * Checks a typed support code against the stored one in database jobs, and changes in-memory state
 * only after such a job has finished: the unlocked flag for the drawer, the user context for the
 * PIN prompt. Both paths share one wait counter in the register's key-value store, so failures on
 * one side delay the other. Each job gets copies of the input, the actor and an audit context, and
 * does not touch the service object. Separately, a cached answer to whether the user's role may
 * change the code is read again on every settings change, with a generation number to discard
 * outdated reads.
 */
#include "app/pos_shell/session/support_owner_admin_service.h"
#include "core/runtime/owner_guard.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/local_role_permission_resolver.h"
#include "core/settings/sign_in_throttle_store.h"
#include "core/settings/support_code_setting.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroFuture>
#include <QPointer>

namespace venquil {

namespace support_owner_admin_detail {

constexpr const char* kUnlockSucceeded = "support.admin_tools_unlock_succeeded";
constexpr const char* kUnlockFailed = "support.admin_tools_unlock_failed";
constexpr const char* kCodeChanged = "support.code_changed";
constexpr const char* kOwnerLogin = "auth.system_owner_login";
constexpr const char* kOwnerLoginFailed = "auth.system_owner_login_failed";

// Also used for a code change, so that event carries the source "drawer_support_details" as well.
Json drawerPayload(const SupportAuditContext& context) {
    Json payload = Json::object();
    payload["tenantId"] = context.tenantId;
    payload["locationId"] = context.locationId;
    payload["deviceId"] = context.deviceId;
    payload["source"] = "drawer_support_details";
    return payload;
}

// Shared by the successful and the failed owner sign-in; only the event type tells them apart.
// Unlike the drawer payload it has no tenantId.
Json ownerPayload(const SupportAuditContext& context) {
    Json payload = Json::object();
    payload["targetUserId"] = VenquilSupportOwnerAdminService::kOwnerUserId;
    payload["targetRole"] = "admin";
    payload["deviceId"] = context.deviceId;
    payload["locationId"] = context.locationId;
    payload["source"] = "support_code";
    payload["reason"] = "user_menu_pin";
    return payload;
}

// Opens no transaction of its own: the event commits or rolls back with the caller's. The
// context's clock and id source are dereferenced here, so neither may be null.
void appendSupportAudit(AppDatabase& database, const SupportAuditContext& context, const char* type,
                        const std::optional<QString>& actorUserId, Json payload) {
    AuditRepository(database).append(AuditEvent{context.ids->newId(), QString::fromLatin1(type),
                                                context.clock->nowUtc(), actorUserId, std::move(payload)});
}

// The actor of an audit event: the signed-in user, none when nobody is.
std::optional<QString> currentActor(const VenquilSettingsProviders& session) {
    // A blank id counts as nobody, but an id that passes is returned untrimmed, exactly as the
    // session holds it.
    const auto& userId = session.userContext().userId;
    if (!userId || userId->trimmed().isEmpty())
        return std::nullopt;
    return userId;
}

} // namespace support_owner_admin_detail

using namespace support_owner_admin_detail;

VenquilSupportOwnerAdminService::VenquilSupportOwnerAdminService(AppDatabase& database,
                                                                 VenquilSettingsProviders& session,
                                                                 QString tenantId, QString locationId,
                                                                 QString deviceId, const Clock& clock,
                                                                 IdSource& ids, QObject* parent)
    : QObject(parent), _database(database), _session(session), _tenantId(std::move(tenantId)),
      _locationId(std::move(locationId)), _deviceId(std::move(deviceId)), _clock(clock), _ids(ids) {
    // The returned task is dropped: the refresh runs on by itself and reports through
    // supportCodeRightChanged.
    connect(&_session, &VenquilSettingsProviders::changed, this, [this] { refreshSupportCodeRight(); });
    // The signal only covers later changes, so the user already in the session at construction
    // needs this first read.
    refreshSupportCodeRight();
}

// The user id is not blank, so events written during this session name "system-owner-admin" as
// their actor.
VenquilUserContext VenquilSupportOwnerAdminService::ownerAdminSession() {
    VenquilUserContext context;
    context.userId = QString::fromLatin1(kOwnerUserId);
    context.role = VenquilUserRole::admin;
    context.displayName = QString::fromLatin1(kOwnerDisplayName);
    context.isSystemOwner = true;
    context.roleKey = std::nullopt;
    return context;
}

SupportAuditContext VenquilSupportOwnerAdminService::auditContext() const {
    return SupportAuditContext{_tenantId, _locationId, _deviceId, &_clock, &_ids};
}

// Emits only on a real change, so locking twice signals once.
void VenquilSupportOwnerAdminService::setUnlocked(bool unlocked) {
    if (_unlocked == unlocked)
        return;
    _unlocked = unlocked;
    Q_EMIT adminToolsUnlockedChanged();
}

void VenquilSupportOwnerAdminService::lockSupportDetailsAdminTools() {
    setUnlocked(false);
}

QCoro::Task<SupportUnlockOutcome>
VenquilSupportOwnerAdminService::unlockSupportDetailsAdminTools(QString code) {
    const QString trimmed = code.trimmed();
    // Taken before the job starts, so the audit names whoever was signed in when the code was
    // entered, even if the session changes meanwhile.
    const std::optional<QString> actor = currentActor(_session);
    const SupportAuditContext context = auditContext();
    auto unlocking = _database.run([trimmed, actor, context](AppDatabase& d) {
        // Counter, comparison and audit event share one transaction, so a failure is not counted
        // without its event, nor the event stored without the count.
        return d.connection().transaction([&]() -> SupportUnlockOutcome {
            PosLocalKvRepository kv(d);
            SignInThrottleStore throttle(kv);
            const QString key = QString::fromLatin1(SignInThrottleStore::kSupportCodeKey);
            const QDateTime now = context.clock->nowUtc();
            // Comes before the comparison, so even the right code is refused during a wait. Such a
            // try is audited with "throttled" but not passed to recordFailure, so repeating it
            // does not add to the counter.
            if (const qint64 wait = throttle.remainingWaitSeconds(key, now); wait > 0) {
                Json payload = drawerPayload(context);
                payload["throttled"] = true;
                appendSupportAudit(d, context, kUnlockFailed, actor, std::move(payload));
                return SupportUnlockOutcome{false, SignInThrottle::waitMessage(wait)};
            }
            // Checked after the wait: while a wait runs, the wait message is the answer even with
            // no code configured.
            if (!SupportCodeSetting(kv).isConfigured())
                return SupportUnlockOutcome{false, std::nullopt, true};
            if (SupportCodeSetting(kv).matches(trimmed)) {
                throttle.reset(key);
                appendSupportAudit(d, context, kUnlockSucceeded, actor, drawerPayload(context));
                return SupportUnlockOutcome{true, std::nullopt};
            }
            throttle.recordFailure(key, now);
            appendSupportAudit(d, context, kUnlockFailed, actor, drawerPayload(context));
            return SupportUnlockOutcome{false, std::nullopt};
        });
    });
    const SupportUnlockOutcome outcome = co_await guard(this, unlocking);
    // Reached only once the job has returned; an exception from it leaves the flag as it was.
    if (outcome.unlocked)
        setUnlocked(true);
    co_return outcome;
}

QCoro::Task<bool> VenquilSupportOwnerAdminService::supportCodeConfigured() {
    auto reading = _database.run([](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        return SupportCodeSetting(kv).isConfigured();
    });
    // Nothing of the service is used after this await, so it needs no guard.
    co_return co_await reading;
}

// The system owner passes without a user id, the role admin does not: role admin with the id "  "
// gives signedIn false, and so false.
bool VenquilSupportOwnerAdminService::mayChangeSupportCodeWithoutPin() const {
    const VenquilUserContext& user = _session.userContext();
    const bool signedIn = user.isSystemOwner || (user.userId && !user.userId->trimmed().isEmpty());
    return signedIn && (user.isSystemOwner || user.role == VenquilUserRole::admin);
}

// Answers at once from the cached role right, without a database read. Until the first read for a
// user is done, a user with only the role permission gets false.
bool VenquilSupportOwnerAdminService::mayChangeSupportCode() const {
    if (mayChangeSupportCodeWithoutPin())
        return true;
    const auto& userId = _session.userContext().userId;
    return userId && !userId->trimmed().isEmpty() && _roleMaySetCode;
}

// Two quick changes start two reads, with generations 1 and 2; if the first finishes last, its 1
// no longer matches 2 and its answer is dropped. For the same user, as after a role edit, the
// earlier answer stands until the new one arrives.
QCoro::Task<void> VenquilSupportOwnerAdminService::refreshSupportCodeRight() {
    const QPointer<VenquilSupportOwnerAdminService> self(this);
    const quint64 generation = ++_rightGeneration;
    // A copy, because the session's user can change while the read is awaited.
    const VenquilUserContext user = _session.userContext();
    // Another user does not borrow the last one's answer while theirs is read.
    if (user.userId != _rightUserId) {
        _rightUserId = user.userId;
        if (std::exchange(_roleMaySetCode, false))
            Q_EMIT supportCodeRightChanged();
    }
    bool may = false;
    // Nobody signed in and the system owner both skip the read and end with false; the owner is
    // already admitted by mayChangeSupportCodeWithoutPin.
    if (user.userId && !user.userId->trimmed().isEmpty() && !user.isSystemOwner) {
        // Without a usable role key the built-in role's name is looked up instead.
        const QString roleKey = user.roleKey && !user.roleKey->trimmed().isEmpty() ? user.roleKey->trimmed()
                                                                                   : valueName(user.role);
        // A failed read becomes an outcome without a value, which below counts as not holding the
        // permission.
        auto reading = asOutcome<std::exception>(_database.run([roleKey](AppDatabase& d) {
            return LocalRolePermissionResolver(d).resolvePermissionCodes(roleKey).count(
                       QString::fromLatin1(kSupportAccessCode)) > 0;
        }));
        const TaskOutcome<bool> held = co_await guard(this, reading);
        may = held && held.value();
    }
    // The service may be gone or a newer refresh started during the await. An unchanged answer
    // ends here too, without a signal.
    if (!self || generation != self->_rightGeneration || self->_roleMaySetCode == may)
        co_return;
    self->_roleMaySetCode = may;
    Q_EMIT self->supportCodeRightChanged();
}

// Checks neither the user's right nor the form of the code; the caller must have done both.
void VenquilSupportOwnerAdminService::storeSupportCode(AppDatabase& database,
                                                       const SupportAuditContext& context,
                                                       const std::optional<QString>& actorUserId,
                                                       const QString& code) {
    PosLocalKvRepository kv(database);
    SupportCodeSetting(kv).store(code);
    appendSupportAudit(database, context, kCodeChanged, actorUserId, drawerPayload(context));
}

QCoro::Task<bool> VenquilSupportOwnerAdminService::changeSupportCode(QString code) {
    // Refuses before any database work. A user who has only the role permission is refused here as
    // well, since this path asks for no PIN.
    if (!mayChangeSupportCodeWithoutPin() || !SupportCodeSetting::isWellFormed(code))
        co_return false;
    const QString trimmed = code.trimmed();
    const std::optional<QString> actor = currentActor(_session);
    const SupportAuditContext context = auditContext();
    auto storing = _database.run([trimmed, actor, context](AppDatabase& d) {
        // The new hash and its event are stored together or not at all.
        d.connection().transaction([&] { storeSupportCode(d, context, actor, trimmed); });
    });
    co_await storing;
    co_return true;
}

QCoro::Task<OwnerSignInCheck> VenquilSupportOwnerAdminService::activateSystemOwner(QString pin) {
    const QString trimmed = pin.trimmed();
    // Read before the session switches, so the login event names the user who was signed in until
    // then, if any.
    const std::optional<QString> actor = currentActor(_session);
    const SupportAuditContext context = auditContext();
    auto checking = _database.run([trimmed, actor, context](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        SignInThrottleStore throttle(kv);
        const QString supportKey = QString::fromLatin1(SignInThrottleStore::kSupportCodeKey);
        // Unlike in the drawer, a try during the wait leaves no audit event here.
        if (throttle.remainingWaitSeconds(supportKey, context.clock->nowUtc()) > 0)
            return OwnerSignInCheck::waiting;
        // Not counted yet: the entry may still be an ordinary user's PIN, which this job cannot
        // tell.
        if (!SupportCodeSetting(kv).matches(trimmed))
            return OwnerSignInCheck::notSupportCode;
        // Audit and cleared counters commit together before the session changes.
        d.connection().transaction([&] {
            throttle.reset(supportKey);
            // The support code also clears the PIN counter, so earlier wrong PINs no longer hold
            // up the prompt.
            throttle.reset(QString::fromLatin1(SignInThrottleStore::kPinKey));
            appendSupportAudit(d, context, kOwnerLogin, actor, ownerPayload(context));
        });
        return OwnerSignInCheck::opened;
    });
    const OwnerSignInCheck check = co_await guard(this, checking);
    // Runs after the commit, so the owner session does not open without its audit event.
    if (check == OwnerSignInCheck::opened)
        _session.setUserContext(ownerAdminSession());
    co_return check;
}

// Uses the same key as the drawer: two wrong codes there and one failed try here make three
// recorded failures on one counter, if no success resets it in between.
void VenquilSupportOwnerAdminService::recordFailedOwnerAttempt(AppDatabase& database,
                                                               const SupportAuditContext& context,
                                                               const std::optional<QString>& actorUserId) {
    PosLocalKvRepository kv(database);
    SignInThrottleStore(kv).recordFailure(QString::fromLatin1(SignInThrottleStore::kSupportCodeKey),
                                          context.clock->nowUtc());
    appendSupportAudit(database, context, kOwnerLoginFailed, actorUserId, ownerPayload(context));
}

} // namespace venquil
