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

// Why a request's signature does not prove its device. `storeFull`: the device's share of the kept
// nonces (or the whole store) is full for the window; it may send again once some of them expired.
enum class HubSignatureFault {
    none,
    missing,
    malformed,
    stale,
    invalid,
    replayed,
    bodyMismatch,
    busy,
    storeFull
};
const char* hubSignatureFaultCode(HubSignatureFault fault);

// The signing headers when every one is present and well formed (device id, a decimal timestamp, a nonce
// of 16 to 64 characters, two 64-character hex texts); none when any is missing or malformed.
std::optional<HubSignedHead> readHubSignedHead(const QString& deviceId, const QString& timestamp,
                                               const QString& nonce, const QString& bodyHash,
                                               const QString& signature);

// A nonce the main register keeps: the device that signed with it and the nonce.
using HubNonceKey = std::pair<QString, QByteArray>;

// Nonces the main register has seen per device, each kept until its timestamp has left the window, so a
// captured request is refused when sent again; a nonce is never forgotten earlier. Bounded instead by
// refusing: a device that holds `maxPerDevice` nonces (some 150 requests a second for two minutes) gets
// `storeFull` until its first ones expire. The whole store holds at most `maxEntries`; its last fifth is
// kept for devices that hold fewer than a twentieth of a share (a register's ordinary use), so a few
// devices filling their shares leave the others room. What one device sends never removes another's.
class HubNonceCache {
public:
    explicit HubNonceCache(std::size_t maxEntries = 200'000, std::size_t maxPerDevice = 20'000);

    // Whether the timestamp lies within the window around `nowMs`.
    static bool isFresh(qint64 timestampMs, qint64 nowMs);
    // Whether the device used the nonce already (within the window).
    bool seen(const QString& deviceId, const QByteArray& nonce) const;
    // Records the nonce: `none`; `replayed` when it was seen; `storeFull` when there is no room for it
    // (nothing recorded; `retryAtMs`, when given, gets the moment room frees up).
    HubSignatureFault take(const QString& deviceId, const QByteArray& nonce, qint64 timestampMs, qint64 nowMs,
                           qint64* retryAtMs = nullptr);
    std::size_t size() const { return _forgetAt.size(); }
    std::size_t sizeOf(const QString& deviceId) const;
    // Until when a nonce taken at `nowMs` for a request of `timestampMs` is kept.
    static qint64 forgetAt(qint64 timestampMs, qint64 nowMs);
    // A nonce kept from before a restart, until `forgetAtMs`. One over the bounds (only when they were
    // lowered) is not kept and is added to `skipped`, so its row can go too.
    void restore(const QString& deviceId, const QByteArray& nonce, qint64 forgetAtMs, qint64 nowMs,
                 std::vector<HubNonceKey>* skipped = nullptr);

private:
    // (forget-at, arrival): the first to expire first, and of those the first that came.
    using Age = std::pair<qint64, quint64>;
    void expire(qint64 nowMs);
    // None when there is room for one more nonce of the device, else when room frees up.
    std::optional<qint64> fullUntil(const QString& deviceId, bool withReserve) const;
    void insert(const HubNonceKey& key, qint64 forgetAtMs);
    void drop(HubNonceKey key);

    std::size_t _max;
    std::size_t _maxPerDevice;
    std::size_t _reserve; // the last part of `_max`, for devices under `_smallShare`
    std::size_t _smallShare;
    quint64 _arrivals = 0;
    std::map<HubNonceKey, Age> _forgetAt;
    std::map<Age, HubNonceKey> _byAge;
    std::map<QString, std::map<Age, QByteArray>> _byDevice;
};

} // namespace venquil
