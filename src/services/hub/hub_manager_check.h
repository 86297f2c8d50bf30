#pragma once

// Whether a user of the register that runs the hub may act as a manager, and the proof by PIN that acts
// from other devices on the network carry.

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

// True for an active user of the register database who is an administrator or whose role holds the
// permission. Blocks until the register database answered, at most a few seconds: call it off the event
// loop (the hub store's worker). A database error or no answer in time counts as no.
bool hubUserHoldsPermission(AppDatabase& registerDatabase, const QString& userId, const QString& permission);

// What the hub's check of a PIN from the network decided.
enum class HubPinVerdict {
    proven,    // the PIN is the user's (and the user holds the permission, when one was asked)
    refused,   // wrong PIN, no PIN stored, unknown or inactive user, or the permission is missing
    throttled, // the wait after too many refusals runs; nothing was compared
};

struct HubPinCheck {
    HubPinVerdict verdict = HubPinVerdict::refused;
    qint64 waitSeconds = 0; // while throttled
};

// The hub's one counter of refused PIN checks, in the register database's key/value store (it survives a
// restart). Separate from the register's own sign-in counter, so that guesses over the network never lock
// the main register's own PIN prompt.
inline constexpr const char* kHubPinThrottleKey = "sign_in_throttle.hub_pin";

// A register database job: whether `pin` is the PIN of the active user `userId` and, when `permission` is
// given, the user is an administrator or the user's role holds it. Throttled like the register's sign-in
// (SignInThrottle): during the wait nothing is compared; every refusal of a given PIN counts (a request
// without a PIN is refused uncounted), only a proof resets the count. The PIN is never logged.
QFuture<HubPinCheck> checkHubUserPin(AppDatabase& registerDatabase, const QString& userId, const QString& pin,
                                     const std::optional<QString>& permission, const QDateTime& now);

// A register database job: whether the register database holds an active user with this id who has a
// PIN (a sign-in of such a user elsewhere needs that PIN). A database error counts as yes.
QFuture<bool> hubUserHasPin(AppDatabase& registerDatabase, const QString& userId);

} // namespace venquil
