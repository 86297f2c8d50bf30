#pragma once

// PINs as they leave the main register: a salted, slow key derivation. New hashes use Argon2id (memory-hard,
// libsodium), text form "argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<verifier>"; older ones PBKDF2-HMAC-
// SHA256, "pbkdf2-sha256$<iterations>$<salt>$<verifier>" (salt and verifier in base64). Each text carries its
// own parameters, so they can rise later while older hashes keep verifying. An extra register checks a typed
// PIN against either form without holding the PIN. From the derived key come two values that cannot be
// turned into each other: the verifier (shared with every device that signs operators in) and the proof key
// (known only to the main register and to whoever types the PIN), so a copy of the verifier signs no manager
// act. Every derivation is slow on purpose: call it off the event loop.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

struct PinHash {
    enum class Kdf { pbkdf2Sha256, argon2id };

    static constexpr const char* kScheme = "pbkdf2-sha256";
    static constexpr const char* kArgon2idScheme = "argon2id";
    // PBKDF2 iterations of the older PIN hashes (and of the short-lived pairing codes).
    static constexpr int kIterations = 100000;
    // Argon2id cost of new PIN hashes, measured on the development machine (docs/developer/hub-and-lan.md,
    // "Known limitations").
    static constexpr int kArgon2Passes = 2;
    static constexpr int kArgon2MemoryKiB = 128 * 1024;
    static constexpr int kSaltBytes = 16;

    Kdf kdf = Kdf::pbkdf2Sha256;
    // PBKDF2: iterations; Argon2id: passes.
    int iterations = kIterations;
    int memoryKiB = 0; // Argon2id only
    QByteArray salt;
    QByteArray verifier; // 32 bytes

    bool operator==(const PinHash&) const = default;

    // The text form; parse() reads it back (none for any other text, a plain PIN included, and for
    // parameters outside what a register can compute).
    QString encoded() const;
    static std::optional<PinHash> parse(const QString& text);
    static bool looksEncoded(const QString& text);
    // Whether a hash has the current function and at least the current cost (else it is upgraded at the
    // next successful sign-in).
    bool isCurrent() const;
    // The parameters of a new hash (no salt, no verifier).
    static PinHash currentParameters();
    // PBKDF2 iterations of a new pairing-code hash.
    static int currentPbkdf2Iterations();
    // Lowers (or raises) the cost of new hashes for this process; every hash keeps its own parameters, so
    // stored hashes verify under any setting. The test programs call it so thousands of hashes stay cheap.
    static void setProcessCost(int argon2Passes, int argon2MemoryKiB, int pbkdf2Iterations);
    // The KDF's name in the text form and in a PIN challenge ("pbkdf2-sha256", "argon2id").
    QString kdfName() const;
    static std::optional<Kdf> kdfFromName(const QString& name);
    // Whether the parameters lie in the range a register computes (bounds memory and time of a hash from
    // another machine).
    bool parametersInRange() const;
};

// The 32-byte key derived from the PIN's UTF-8 text under the hash's function, salt and parameters.
// Throws std::runtime_error when the derivation fails (parameters out of range, no memory).
QByteArray derivePinKey(const QString& pin, const PinHash& parameters);
// PBKDF2-HMAC-SHA256 of the PIN's UTF-8 text (32 bytes).
QByteArray derivePinKey(const QString& pin, const QByteArray& salt, int iterations);
// The verifier and the proof key of a derived key.
QByteArray pinVerifierOf(const QByteArray& derivedKey);
QByteArray pinProofKeyOf(const QByteArray& derivedKey);
// A fresh random salt of kSaltBytes.
QByteArray newPinSalt();
// A new hash of `pin` with a fresh random salt and the current (Argon2id) parameters.
PinHash hashPin(const QString& pin);
// A PBKDF2 hash of `pin` with the given salt and iterations.
PinHash hashPinWith(const QString& pin, const QByteArray& salt, int iterations);
// The hash of `pin` under the function and parameters of `parameters`, with its salt.
PinHash hashPinLike(const QString& pin, const PinHash& parameters);
// Whether the typed PIN is the one behind `hash` (compared in time independent of the content).
bool pinMatchesHash(const PinHash& hash, const QString& typedPin);
// Whether `typedPin` is the stored PIN: a stored hash text is checked as a hash, any other stored text
// (the main register's own PINs) is compared as it is. An empty stored PIN matches nothing.
bool storedPinMatches(const QString& stored, const QString& typedPin);

// storedPinMatches for each stored PIN, in order. Hash texts cost a derivation each, so they are checked
// side by side on a small pool of their own (at most four at a time: each Argon2id takes its memory): a
// PIN-only sign-in over several users waits about one derivation per four users. Blocks its caller: call it
// inside a worker job.
std::vector<bool> storedPinsMatch(const std::vector<QString>& stored, const QString& typedPin);

// HMAC-SHA256 of `message` under `key`, and a comparison in time independent of where they differ.
QByteArray pinProofMac(const QByteArray& proofKey, const QByteArray& message);
bool equalBytesConstantTime(const QByteArray& left, const QByteArray& right);

} // namespace venquil
