#pragma once

// The signature a paired device puts on every request to its main register instead of its secret: the
// device id, a timestamp, a nonce, the body's SHA-256 and an HMAC-SHA256 over method, request target,
// timestamp, nonce and body hash. The key is the SHA-256 of the device secret, which is what the main
// register stores of it, so the secret itself never crosses the wire after pairing. The main register
// refuses a stale timestamp and a nonce it has seen (`HubNonceCache`).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace venquil {

inline constexpr const char* kHubDeviceIdHeader = "x-device-id";
// Unix time in milliseconds.
inline constexpr const char* kHubTimestampHeader = "x-venquil-timestamp";
inline constexpr const char* kHubNonceHeader = "x-venquil-nonce";
// SHA-256 of the body, 64 lower-case hex characters (also of an empty body).
inline constexpr const char* kHubBodyHashHeader = "x-venquil-content-sha256";
// HMAC-SHA256, 64 lower-case hex characters.
inline constexpr const char* kHubSignatureHeader = "x-venquil-signature";

// How far a request's timestamp may lie from the main register's clock.
inline constexpr qint64 kHubSignatureWindowMs = 60'000;

// The signing key of a device: the SHA-256 of its secret (32 bytes).
QByteArray hubSigningKeyOfSecret(const QString& secret);
// The signing key from the hash the main register stores ("devices:secretHashes"); empty when not hex.
QByteArray hubSigningKeyOfStoredHash(const QString& storedHash);

QByteArray hubBodyHash(const QByteArray& body);
// method "\n" target "\n" timestamp "\n" nonce "\n" body hash
QByteArray hubSignatureInput(const QByteArray& method, const QByteArray& target, const QByteArray& timestamp,
                             const QByteArray& nonce, const QByteArray& bodyHash);
QByteArray hubSignature(const QByteArray& key, const QByteArray& input);
// Compares two texts in time independent of where they differ.
bool hubSignaturesEqual(const QByteArray& left, const QByteArray& right);

// 128 bits from the system's cryptographic random source as 32 hex characters.
QByteArray newHubNonce();

// Every signing header of one request (`target`: path and query exactly as on the request line).
QList<QPair<QByteArray, QByteArray>> hubSignedHeaders(const QString& deviceId, const QByteArray& key,
                                                      const QByteArray& method, const QByteArray& target,
                                                      const QByteArray& body, const QDateTime& at,
                                                      const QByteArray& nonce = newHubNonce());

// The signing headers as a request carries them.
struct HubSignedHead {
    QString deviceId;
    QByteArray timestamp;
    QByteArray nonce;
    QByteArray bodyHash;
    QByteArray signature;
    qint64 timestampMs = 0;
};

// Why a request's signature does not prove its device.
enum class HubSignatureFault { none, missing, malformed, stale, invalid, replayed, bodyMismatch, busy };
// "signature_missing", "signature_invalid", "signature_stale", "nonce_replayed", … for logs and answers.
const char* hubSignatureFaultCode(HubSignatureFault fault);

// The signing headers when every one is present and well formed (device id, a decimal timestamp, a nonce
// of 16 to 64 characters, two 64-character hex texts); none when any is missing or malformed.
std::optional<HubSignedHead> readHubSignedHead(const QString& deviceId, const QString& timestamp,
                                               const QString& nonce, const QString& bodyHash,
                                               const QString& signature);

// A nonce the main register keeps: the device that signed with it and the nonce.
using HubNonceKey = std::pair<QString, QByteArray>;

// Nonces the main register has seen per device, each kept until its timestamp has left the window, so a
// captured request is refused when sent again. Bounded: past `maxPerDevice` nonces of one device (some
// 150 requests a second for two minutes) that device's first to expire is dropped, and past `maxEntries` in
// all the first to expire of any device, so that what one device sends costs the others nothing until the
// whole cache is full. A dropped nonce is no longer refused (the README's "Known limitations").
class HubNonceCache {
public:
    explicit HubNonceCache(std::size_t maxEntries = 200'000, std::size_t maxPerDevice = 20'000)
        : _max(std::max<std::size_t>(maxEntries, 1)), _maxPerDevice(std::max<std::size_t>(maxPerDevice, 1)) {}

    // Whether the timestamp lies within the window around `nowMs`.
    static bool isFresh(qint64 timestampMs, qint64 nowMs);
    // Whether the device used the nonce already (within the window).
    bool seen(const QString& deviceId, const QByteArray& nonce) const;
    // Records the nonce; `replayed` when it was seen, else `none`. The nonces dropped to make room are
    // added to `dropped`.
    HubSignatureFault take(const QString& deviceId, const QByteArray& nonce, qint64 timestampMs, qint64 nowMs,
                           std::vector<HubNonceKey>* dropped = nullptr);
    std::size_t size() const { return _forgetAt.size(); }
    // Until when a nonce taken at `nowMs` for a request of `timestampMs` is kept.
    static qint64 forgetAt(qint64 timestampMs, qint64 nowMs);
    // A nonce kept from before a restart, until `forgetAtMs` (within the same bounds as take).
    void restore(const QString& deviceId, const QByteArray& nonce, qint64 forgetAtMs, qint64 nowMs,
                 std::vector<HubNonceKey>* dropped = nullptr);

private:
    // (forget-at, arrival): the first to expire first, and of those the first that came.
    using Age = std::pair<qint64, quint64>;
    void expire(qint64 nowMs);
    void insert(const HubNonceKey& key, qint64 forgetAtMs, std::vector<HubNonceKey>* dropped);
    void drop(HubNonceKey key);

    std::size_t _max;
    std::size_t _maxPerDevice;
    quint64 _arrivals = 0;
    std::map<HubNonceKey, Age> _forgetAt;
    std::map<Age, HubNonceKey> _byAge;
    std::map<QString, std::map<Age, QByteArray>> _byDevice;
};

} // namespace venquil
