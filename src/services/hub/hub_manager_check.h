#pragma once

// Whether a user of the register that runs the hub may act as a manager, and the proof by PIN that acts
// from other devices on the network carry.

#include "core/hub/hub_pin_proof.h"
#include "core/hub/hub_shared_pins.h"
#include "core/settings/pin_hash.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <optional>

namespace venquil {

class HubRegisterDatabase;

// True for an active user of the register database who is an administrator or whose role holds the
// permission. Read on the link's look-ups reader, never in the register worker's queue; blocks until it
// answered, at most a few seconds: call it off the event loop (the hub store's worker). A database error or
// no answer in time counts as no.
bool hubUserHoldsPermission(HubRegisterDatabase& registerDatabase, const QString& userId,
                            const QString& permission);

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

// Refused PIN checks are counted per device and user in the register database's key/value store (they
// survive a restart), under this prefix followed by "<device id>.<user id>". Separate from the register's
// own sign-in counter, so that guesses over the network never lock the main register's own PIN prompt, and
// one device's guesses never lock another device or another user out.
inline constexpr const char* kHubPinThrottlePrefix = "sign_in_throttle.hub_pin.";
QString hubPinThrottleKey(const QString& deviceId, const QString& userId);

// What shows that the PIN is known: typed on the main register itself (compared with the stored PIN), or a
// proof from another device (see HubPinProof) with the message it covers. The nonce of a proof has been
// taken from the hub's open challenges already.
struct HubPinEvidence {
    std::optional<QString> typedPin;
    std::optional<HubPinProof> proof;
    QByteArray proofMessage;
    bool isEmpty() const;
};

// A register database job: whether the evidence proves the PIN of the active user `userId` and, when
// `permission` is given, the user is an administrator or the user's role holds it. Throttled per
// `deviceId` and user like the register's sign-in (SignInThrottle): during the wait nothing is compared;
// every refusal counts (a request without evidence is refused uncounted), only a proof resets the count.
// An unknown user counts under one shared name. The PIN is never logged. A short job (it writes the count):
// a proof is checked against the kept shared form only, nothing is derived here.
QFuture<HubPinCheck> checkHubUserPin(HubRegisterDatabase& registerDatabase, const QString& deviceId,
                                     const QString& userId, const HubPinEvidence& evidence,
                                     const std::optional<QString>& permission, const QDateTime& now);

// Read on the look-ups reader: the salt and iterations of the user's shared PIN hash, none when the user is
// unknown, inactive or has no PIN, or when the user's plain PIN has no shared form yet (`missing`: derive
// it, deriveHubSharedPinsNow, and read again).
struct HubPinSalt {
    QByteArray salt;
    int iterations = 0; // PBKDF2 iterations or Argon2id passes
    PinHash::Kdf kdf = PinHash::Kdf::pbkdf2Sha256;
    int memoryKiB = 0; // Argon2id only
};
struct HubPinSaltRead {
    std::optional<HubPinSalt> salt;
    std::optional<HubSharedPinToDerive> missing;
};
QFuture<HubPinSaltRead> hubUserPinSalt(HubRegisterDatabase& registerDatabase, const QString& userId);

// What the register database holds of a user who signs in through the hub: no user of this id, a
// deactivated one, an active user without a PIN, or one with a PIN (a sign-in of such a user elsewhere
// needs that PIN). Read on the look-ups reader; a database error counts as a PIN.
enum class HubSignInUser { unknown, deactivated, withoutPin, withPin };
QFuture<HubSignInUser> hubSignInUser(HubRegisterDatabase& registerDatabase, const QString& userId);

} // namespace venquil
