#pragma once

// PINs as they leave the main register: a salted PBKDF2-HMAC-SHA256 derivation. The text form
// "pbkdf2-sha256$<iterations>$<salt>$<verifier>" (salt and verifier in base64) lets an extra register check
// a typed PIN without holding it. From the derived key come two values that cannot be turned into each
// other: the verifier (shared with every paired device) and the proof key (known only to the main register
// and to whoever types the PIN), so a copy of the verifier signs no manager act.

#include <QByteArray>
#include <QString>

#include <optional>

namespace venquil {

struct PinHash {
    static constexpr const char* kScheme = "pbkdf2-sha256";
    static constexpr int kIterations = 100000;
    static constexpr int kSaltBytes = 16;

    int iterations = kIterations;
    QByteArray salt;
    QByteArray verifier; // 32 bytes

    // The text form; parse() reads it back (none for any other text, a plain PIN included).
    QString encoded() const;
    static std::optional<PinHash> parse(const QString& text);
    static bool looksEncoded(const QString& text);
};

// PBKDF2-HMAC-SHA256 of the PIN's UTF-8 text (32 bytes). Slow on purpose: call it off the event loop.
QByteArray derivePinKey(const QString& pin, const QByteArray& salt, int iterations);
// The verifier and the proof key of a derived key.
QByteArray pinVerifierOf(const QByteArray& derivedKey);
QByteArray pinProofKeyOf(const QByteArray& derivedKey);
// A fresh random salt of kSaltBytes.
QByteArray newPinSalt();
// A new hash of `pin` with a fresh random salt.
PinHash hashPin(const QString& pin);
// The hash of `pin` with the given salt and iterations.
PinHash hashPinWith(const QString& pin, const QByteArray& salt, int iterations);
// Whether the typed PIN is the one behind `hash` (compared in time independent of the content).
bool pinMatchesHash(const PinHash& hash, const QString& typedPin);
// Whether `typedPin` is the stored PIN: a stored hash text is checked as a hash, any other stored text
// (the main register's own PINs) is compared as it is. An empty stored PIN matches nothing.
bool storedPinMatches(const QString& stored, const QString& typedPin);

// HMAC-SHA256 of `message` under `key`, and a comparison in time independent of where they differ.
QByteArray pinProofMac(const QByteArray& proofKey, const QByteArray& message);
bool equalBytesConstantTime(const QByteArray& left, const QByteArray& right);

} // namespace venquil
