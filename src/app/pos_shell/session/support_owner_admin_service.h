#pragma once

// The installation's support code at work: in the navigation drawer it unlocks the support admin tools,
// at a PIN prompt it opens the hidden owner-admin session (a built-in administrator with the system-owner
// flag who is no stored user). Wrong codes, through the drawer and the PIN prompt alike, count on one
// durable counter with a growing wait (SignInThrottle); every attempt in the drawer and every counted owner
// attempt is audited. The code is never logged, audited or shown.

#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/settings/venquil_settings_sources.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;
class VenquilSettingsProviders;

// The answer of a drawer unlock.
struct SupportUnlockOutcome {
    bool unlocked = false;
    // Set when the try was refused because of the wait after wrong codes (the code was not looked at).
    std::optional<QString> waitMessage;
    // No support code is configured on this register: nothing was compared, counted or audited.
    bool notConfigured = false;

    bool operator==(const SupportUnlockOutcome&) const = default;
};

// The answer of an owner-admin sign-in.
enum class OwnerSignInCheck {
    opened,         // the support code: the owner-admin session is set
    notSupportCode, // compared and refused; nothing changed
    waiting,        // not compared: wrong codes are being waited out
};

// The device identity and sources an audit event of the support code needs; copied into database jobs.
struct SupportAuditContext {
    QString tenantId;
    QString locationId;
    QString deviceId;
    const Clock* clock = nullptr;
    IdSource* ids = nullptr;
};

class VenquilSupportOwnerAdminService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool adminToolsUnlocked READ adminToolsUnlocked NOTIFY adminToolsUnlockedChanged)

public:
    static constexpr const char* kOwnerUserId = "system-owner-admin";
    static constexpr const char* kOwnerDisplayName = "Venquil Owner Admin";

    // `session` is the one session holder of the register; `clock` and `ids` must outlive the service and
    // every job it started.
    VenquilSupportOwnerAdminService(AppDatabase& database, VenquilSettingsProviders& session,
                                    QString tenantId, QString locationId, QString deviceId,
                                    const Clock& clock = SystemClock::instance(),
                                    IdSource& ids = UuidIdSource::instance(), QObject* parent = nullptr);

    // User id "system-owner-admin", admin, "Venquil Owner Admin", system owner, no role key.
    static VenquilUserContext ownerAdminSession();

    bool adminToolsUnlocked() const { return _unlocked; }

    // Drawer: unlocks the support admin tools with the (trimmed) support code. Every try is audited
    // ("support.admin_tools_unlock_succeeded" / "support.admin_tools_unlock_failed") before the flag
    // changes; a wrong code counts toward the wait, and during the wait the code is not compared. Database
    // errors fail the task with nothing unlocked.
    QCoro::Task<SupportUnlockOutcome> unlockSupportDetailsAdminTools(QString code);
    // Whether a support code is configured on this register.
    QCoro::Task<bool> supportCodeConfigured();
    // Whether the signed-in user may set or change the support code: the role admin, the owner login, or a
    // signed-in user whose role holds "support.access" (Supportfuncties), who confirms with their own PIN
    // (VenquilPosAuthService::changeSupportCodeWithPin). The role's codes are read again whenever the
    // session's settings change (another user, a role edit); `supportCodeRightChanged` follows.
    bool mayChangeSupportCode() const;
    // The role admin or the owner login: no PIN is asked.
    bool mayChangeSupportCodeWithoutPin() const;
    // Stores a new four-digit code (as its salted hash) with the audit event "support.code_changed" (no
    // code in it) in one transaction. False, with nothing changed, when the user is not the role admin or
    // the owner login, or the code is not four digits; database errors fail the task.
    QCoro::Task<bool> changeSupportCode(QString code);
    // Inside a database job and transaction: stores the hash of the trimmed, well-formed `code` and appends
    // "support.code_changed".
    static void storeSupportCode(AppDatabase& database, const SupportAuditContext& context,
                                 const std::optional<QString>& actorUserId, const QString& code);
    static constexpr const char* kSupportAccessCode = "support.access";
    // Sets the unlocked flag false; no audit event.
    void lockSupportDetailsAdminTools();

    // PIN prompt: opens the owner-admin session when the trimmed PIN is the support code. The audit event
    // "auth.system_owner_login" and the cleared counters are committed first; when that fails the task
    // fails and the session is unchanged. A refused PIN changes nothing: the PIN prompt goes on with the
    // users and counts a PIN that is nobody's through recordFailedOwnerAttempt.
    QCoro::Task<OwnerSignInCheck> activateSystemOwner(QString pin);

    SupportAuditContext auditContext() const;

    // Inside a database job and transaction: a PIN prompt try that was compared with the support code and
    // is nobody's PIN. Counts on the support-code counter and appends "auth.system_owner_login_failed".
    static void recordFailedOwnerAttempt(AppDatabase& database, const SupportAuditContext& context,
                                         const std::optional<QString>& actorUserId);

Q_SIGNALS:
    void adminToolsUnlockedChanged();
    void supportCodeRightChanged();

private:
    void setUnlocked(bool unlocked);
    QCoro::Task<void> refreshSupportCodeRight();

    AppDatabase& _database;
    VenquilSettingsProviders& _session;
    QString _tenantId;
    QString _locationId;
    QString _deviceId;
    const Clock& _clock;
    IdSource& _ids;
    bool _unlocked = false;
    // The signed-in user's role holds "support.access"; `_rightGeneration` drops answers for an earlier user.
    bool _roleMaySetCode = false;
    quint64 _rightGeneration = 0;
    std::optional<QString> _rightUserId; // the user `_roleMaySetCode` was read for
};

} // namespace venquil
