#pragma once

// A proof over the LAN that the sender knows a user's PIN, without the PIN on the wire. The sender asks the
// main register for a one-time nonce (with the user's salt and derivation parameters), derives the proof key
// from the typed PIN (derivePinKey, pinProofKeyOf) and puts {"nonce", "mac"} under "pinProof" in the body.
// The MAC is an HMAC-SHA256 under the proof key over the nonce, the method, the path, the sending device, the
// user and the SHA-256 of the body without "pinProof"; the main register checks it against its own users.

#include "core/json/qt_json.h"
#include "core/settings/pin_hash.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace venquil {

inline constexpr const char* kHubPinProofField = "pinProof";

struct HubPinProof {
    QString nonce;
    QByteArray mac;
};

// What the proof in `body` covers. `body` may hold "pinProof"; it is left out.
QByteArray hubPinProofMessage(const QString& nonce, const QString& method, const QString& path,
                              const QString& deviceId, const QString& userId, const Json& body);
// The body's "pinProof"; none when absent or not {"nonce": text, "mac": base64 text}.
std::optional<HubPinProof> hubPinProofIn(const Json& body);
// The derivation parameters a PIN challenge answer carries ("salt", "iterations", and for Argon2id "kdf"
// "argon2id" and "memoryKiB"); none when they are missing, of another type or out of range.
std::optional<PinHash> hubPinChallengeParameters(const Json& challenge);

// `body` with its "pinProof" made with the proof key.
Json withHubPinProof(Json body, const QByteArray& proofKey, const QString& nonce, const QString& method,
                     const QString& path, const QString& deviceId, const QString& userId);

} // namespace venquil
