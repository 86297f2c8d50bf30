#pragma once

// Operator sign-in at the register against the local users of the device's tenant and location: a tap on
// a user tile, a PIN for a chosen user or a PIN alone, the first PIN of a user who has none, the device's
// kiosk user, and sign-out. The signed-in user lives in the session holder (VenquilSettingsProviders'
// user context). A PIN equal to the support code opens the owner-admin session before any user is looked
// at. Wrong PINs on this device count toward a growing wait (SignInThrottle). A PIN never appears in a log,
// an audit payload or an error text. Every sign-in is reported to the main register when there is one.
// UI thread only.

#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/runtime/owner_guard.h"
#include "core/settings/venquil_settings_sources.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace venquil {

class AppDatabase;
class HubSessionLoginPort;
class VenquilSettingsProviders;
class VenquilSupportOwnerAdminService;
struct VenquilNetworkSettings;
namespace schema {
struct LocalUser;
}

// The session was set.
struct VenquilLoginOk {
    bool operator==(const VenquilLoginOk&) const = default;
};
// The tapped user must enter a PIN.
struct VenquilLoginNeedsPin {
    QString userId;
    bool operator==(const VenquilLoginNeedsPin&) const = default;
};
// The tapped user (not a cashier) has no PIN yet: a new one must be chosen (setFirstPin) before the
// session starts. "Later" signs nobody in.
struct VenquilLoginNeedsFirstPin {
    QString userId;
    bool operator==(const VenquilLoginNeedsFirstPin&) const = default;
};
// Refused with a Dutch operator text; `userListOutdated` asks the login gate to reload its tiles.
struct VenquilLoginFail {
    QString message;
    bool userListOutdated = false;
    bool operator==(const VenquilLoginFail&) const = default;
};
using VenquilLoginResult =
    std::variant<VenquilLoginOk, VenquilLoginNeedsPin, VenquilLoginNeedsFirstPin, VenquilLoginFail>;

// The answer of a support-code step: done, or refused with a Dutch operator text.
struct SupportCodeChangeAnswer {
    bool ok = false;
    QString message;
    bool operator==(const SupportCodeChangeAnswer&) const = default;
};

// One login tile.
struct VenquilSelectableUser {
    QString id;
    QString displayName;
    QString roleLabel; // the active role's name, or the user's raw role text
    bool operator==(const VenquilSelectableUser&) const = default;
};

class VenquilPosAuthService {
public:
    static constexpr const char* kUserNotFound = "Gebruiker niet gevonden";
    static constexpr const char* kEnterPin = "Voer een PIN in";
    static constexpr const char* kPinNotUnique = "PIN niet uniek; kies een gebruiker";
    static constexpr const char* kWrongPin = "Onjuiste PIN";
    static constexpr const char* kKioskNotCreated = "Kioskgebruiker kon niet worden aangemaakt";
    static constexpr const char* kKioskDisabled = "Kioskgebruiker is uitgeschakeld";
    static constexpr const char* kKioskPrefix = "kiosk-";

    // The main register's session port of the running LAN runtime, or null without one; read at each use.
    using HubSessionReader = std::function<std::shared_ptr<HubSessionLoginPort>()>;

    // `session` is the register's one session holder; `clock` and `ids` must outlive the service and the
    // jobs it started.
    VenquilPosAuthService(AppDatabase& database, VenquilSettingsProviders& session,
                          VenquilSupportOwnerAdminService& supportOwnerAdmin, QString tenantId,
                          QString locationId, QString deviceId, HubSessionReader hubSession = {},
                          const Clock& clock = SystemClock::instance(),
                          IdSource& ids = UuidIdSource::instance());

    // Tile tap: a cashier (and a user with a PIN only after it) signs in at once; a user who is not a
    // cashier answers NeedsPin when a PIN is stored, NeedsFirstPin when none is.
    QCoro::Task<VenquilLoginResult> loginAsUser(QString userId);
    // The support code first, then the eligible users' PINs (of `forUserId` alone when given). During the
    // wait after five wrong PINs in a row nothing is compared and the wait message is answered.
    QCoro::Task<VenquilLoginResult> loginWithPin(QString pin,
                                                 std::optional<QString> forUserId = std::nullopt);
    // The first-PIN step: stores the new PIN (4 to 8 digits, unique, not the support code) of a user who is
    // not a cashier and has none, then signs the user in. Refusals answer the command's Dutch text; a PIN
    // refused as taken counts as a wrong PIN.
    QCoro::Task<VenquilLoginResult> setFirstPin(QString userId, QString pin);
    // The device's kiosk user ("kiosk-" + device id), created once.
    QCoro::Task<VenquilLoginResult> loginAsKiosk();
    // Locks the support admin tools and sets the anonymous session.
    void logout();
    // Reports the signed-in operator to the main register again, without a PIN (so it ends no session
    // elsewhere): for a sign-in made before the LAN runtime ran, e.g. before this register became the main
    // register. Nothing without a signed-in operator or a runtime.
    void reportSignedInUserToHub();

    // Active users of the tenant at this device's location (kiosk users left out), in the store's order
    // (by display name), with the name of their role.
    QCoro::Task<std::vector<VenquilSelectableUser>> listSelectableUsers();
    // Whether the PIN is exactly one eligible user's, who is an admin or whose role has "devices.manage".
    // The support code is not accepted here. Counts like a PIN sign-in.
    QCoro::Task<bool> pinAuthorizesManageDevices(QString pin);
    // The support code set by a signed-in user whose role holds "support.access": `pin` must be that user's
    // own PIN (a wrong one counts like a PIN sign-in; the wait after five applies). With `code` none only
    // the PIN and the right are checked; with a code it is stored (four digits, as its salted hash, audited
    // "support.code_changed") unless it is some active user's PIN. The answer's text says why not.
    QCoro::Task<SupportCodeChangeAnswer> changeSupportCodeWithPin(QString pin, std::optional<QString> code);
    // The same for the role admin and the owner login, who need no PIN: the four-digit code is stored
    // unless it is some active user's PIN.
    QCoro::Task<SupportCodeChangeAnswer> changeSupportCodeWithoutPin(QString code);

    static bool isKioskUserId(const QString& userId);
    // The local-user session of a user row.
    static VenquilUserContext sessionForUser(const schema::LocalUser& user);

    // Called with each new value of the device's network settings: on a change to the extra-register role
    // while the built-in "user-manager" is signed in (not the system owner), signs out.
    void applyNetworkSettings(const VenquilNetworkSettings& settings);

private:
    // `pin`: the PIN the user signed in with, passed on to the main register with the sign-in.
    void applyLocalUserSession(const schema::LocalUser& user, std::optional<QString> pin = std::nullopt);
    std::optional<QString> currentActor() const;

    AppDatabase& _database;
    VenquilSettingsProviders& _session;
    VenquilSupportOwnerAdminService& _supportOwnerAdmin;
    QString _tenantId;
    QString _locationId;
    QString _deviceId;
    HubSessionReader _hubSession;
    const Clock& _clock;
    IdSource& _ids;
    std::optional<int> _lastNetworkRole;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
