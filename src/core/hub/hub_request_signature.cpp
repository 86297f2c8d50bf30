/*
 * Signs a hub request with an HMAC over its method, target, timestamp, nonce and body hash, parses
 * the headers that carry such a signature, and remembers used nonces. hubSignedHeaders is the
 * sending path; readHubSignedHead returns the parts from which hubSignatureInput and hubSignature
 * can rebuild the same value for comparison. HubNonceCache holds its entries in three maps that
 * insert and drop change together. It gets the current time as an argument and takes no lock, so
 * calls on one cache must be serialized by its owner.
 */
#include "core/hub/hub_request_signature.h"

#include "core/settings/pin_hash.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace venquil {

namespace hub_request_signature_detail {

// Upper-case digits fail too, so a caller that accepts them has to lower the text first, as
// hubSigningKeyOfStoredHash does.
bool isLowerHex(const QByteArray& text, qsizetype size) {
    if (text.size() != size)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The letters, digits, '-' and '_' allowed here cover URL-style base64 as well as the 32 hex
// characters of newHubNonce. A line break cannot pass, so a nonce cannot shift the lines of the
// signature input.
bool isNonceText(const QByteArray& text) {
    if (text.size() < 16 || text.size() > 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
              c == '_'))
            return false;
    return true;
}

} // namespace hub_request_signature_detail

using namespace hub_request_signature_detail;

// Whitespace around the secret is dropped before hashing, so a stored hash must have been made
// from the trimmed secret to give the same key.
QByteArray hubSigningKeyOfSecret(const QString& secret) {
    return QCryptographicHash::hash(secret.trimmed().toUtf8(), QCryptographicHash::Sha256);
}

// Turns 64 hex characters into the 32 key bytes. An empty result means there is no key and has to
// be checked by the caller, because an HMAC can be computed with an empty key too.
QByteArray hubSigningKeyOfStoredHash(const QString& storedHash) {
    const QByteArray hex = storedHash.trimmed().toLatin1().toLower();
    if (!isLowerHex(hex, 64))
        return {};
    return QByteArray::fromHex(hex);
}

QByteArray hubBodyHash(const QByteArray& body) {
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
}

// Both sides must join exactly the same bytes in this order; a target with its query reordered or
// re-encoded gives another signature.
QByteArray hubSignatureInput(const QByteArray& method, const QByteArray& target, const QByteArray& timestamp,
                             const QByteArray& nonce, const QByteArray& bodyHash) {
    return method + '\n' + target + '\n' + timestamp + '\n' + nonce + '\n' + bodyHash;
}

QByteArray hubSignature(const QByteArray& key, const QByteArray& input) {
    return QMessageAuthenticationCode::hash(input, key, QCryptographicHash::Sha256).toHex();
}

bool hubSignaturesEqual(const QByteArray& left, const QByteArray& right) {
    return equalBytesConstantTime(left, right);
}

// Four 32-bit words make 16 bytes and thus 32 hex characters, within the 16 to 64 that isNonceText
// accepts.
QByteArray newHubNonce() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()),
                      static_cast<qsizetype>(words.size() * sizeof(quint32)))
        .toHex();
}

QList<QPair<QByteArray, QByteArray>> hubSignedHeaders(const QString& deviceId, const QByteArray& key,
                                                      const QByteArray& method, const QByteArray& target,
                                                      const QByteArray& body, const QDateTime& at,
                                                      const QByteArray& nonce) {
    // The timestamp and body hash are made once and used both as headers and in the signed input,
    // so the two cannot differ.
    const QByteArray timestamp = QByteArray::number(at.toMSecsSinceEpoch());
    const QByteArray bodyHash = hubBodyHash(body);
    return {{kHubDeviceIdHeader, deviceId.toUtf8()},
            {kHubTimestampHeader, timestamp},
            {kHubNonceHeader, nonce},
            {kHubBodyHashHeader, bodyHash},
            {kHubSignatureHeader,
             hubSignature(key, hubSignatureInput(method, target, timestamp, nonce, bodyHash))}};
}

const char* hubSignatureFaultCode(HubSignatureFault fault) {
    // There is no default case, so a compiler can warn about a fault without a code. A malformed
    // head and a wrong signature share one code, which does not tell the sender which of the two
    // it was.
    switch (fault) {
    case HubSignatureFault::none:
        return "";
    case HubSignatureFault::missing:
        return "signature_missing";
    case HubSignatureFault::malformed:
    case HubSignatureFault::invalid:
        return "signature_invalid";
    case HubSignatureFault::stale:
        return "signature_stale";
    case HubSignatureFault::replayed:
        return "nonce_replayed";
    case HubSignatureFault::bodyMismatch:
        return "body_hash_mismatch";
    case HubSignatureFault::storeFull:
        return "nonce_store_full";
    case HubSignatureFault::busy:
        break;
    }
    return "signature_busy";
}

std::optional<HubSignedHead> readHubSignedHead(const QString& deviceId, const QString& timestamp,
                                               const QString& nonce, const QString& bodyHash,
                                               const QString& signature) {
    HubSignedHead head;
    head.deviceId = deviceId.trimmed();
    // The timestamp is kept as text beside its number because the signature covers the text:
    // "0123" and "123" are the same number but sign differently.
    head.timestamp = timestamp.trimmed().toLatin1();
    head.nonce = nonce.trimmed().toLatin1();
    head.bodyHash = bodyHash.trimmed().toLatin1();
    head.signature = signature.trimmed().toLatin1();
    // At most 16 digits, and no sign, keep the number below 10^16, so toLongLong cannot overflow,
    // nor can the window arithmetic done with it later.
    if (head.deviceId.isEmpty() || head.timestamp.isEmpty() || head.timestamp.size() > 16)
        return std::nullopt;
    for (char c : head.timestamp)
        if (c < '0' || c > '9')
            return std::nullopt;
    head.timestampMs = head.timestamp.toLongLong();
    if (!isNonceText(head.nonce) || !isLowerHex(head.bodyHash, 64) || !isLowerHex(head.signature, 64))
        return std::nullopt;
    return head;
}

// Both bounds are at least 1, which fullUntil relies on. With the defaults the reserve is 200,000
// / 5 = 40,000 entries and the small share 20,000 / 20 = 1,000. The last two members are computed
// from the first two, so the declaration order in the class matters.
HubNonceCache::HubNonceCache(std::size_t maxEntries, std::size_t maxPerDevice)
    : _max(std::max<std::size_t>(maxEntries, 1)), _maxPerDevice(std::max<std::size_t>(maxPerDevice, 1)),
      _reserve(_max / 5), _smallShare(std::max<std::size_t>(_maxPerDevice / 20, 1)) {}

bool HubNonceCache::isFresh(qint64 timestampMs, qint64 nowMs) {
    return std::llabs(timestampMs - nowMs) <= kHubSignatureWindowMs;
}

// Only looks: an entry past its time still counts here until the next take or restore expires it.
bool HubNonceCache::seen(const QString& deviceId, const QByteArray& nonce) const {
    return _forgetAt.count({deviceId, nonce}) > 0;
}

std::size_t HubNonceCache::sizeOf(const QString& deviceId) const {
    const auto own = _byDevice.find(deviceId);
    return own == _byDevice.end() ? 0 : own->second.size();
}

HubSignatureFault HubNonceCache::take(const QString& deviceId, const QByteArray& nonce, qint64 timestampMs,
                                      qint64 nowMs, qint64* retryAtMs) {
    // Expiring comes first so that outdated entries neither count as replays nor take up room. The
    // replay test precedes the room test, so a repeated nonce is reported as such even when the
    // store is full. Freshness is not tested here; isFresh does that.
    expire(nowMs);
    HubNonceKey key{deviceId, nonce};
    if (_forgetAt.count(key))
        return HubSignatureFault::replayed;
    if (const std::optional<qint64> until = fullUntil(deviceId, true)) {
        if (retryAtMs)
            *retryAtMs = *until;
        return HubSignatureFault::storeFull;
    }
    insert(key, forgetAt(timestampMs, nowMs));
    return HubSignatureFault::none;
}

// With a clock at 1,000,000 a timestamp of 1,030,000 is kept until 1,090,000, the last millisecond
// at which isFresh still accepts it; a timestamp of 970,000 is kept until 1,060,000.
qint64 HubNonceCache::forgetAt(qint64 timestampMs, qint64 nowMs) {
    // Kept until the timestamp is out of the window, whichever clock moves: then the request is stale.
    return std::max(timestampMs, nowMs) + kHubSignatureWindowMs;
}

// Expired and duplicate rows are dropped without being added to `skipped`. The cap is twice the
// window because a fresh timestamp lies at most 60,000 ms ahead and is kept 60,000 ms beyond that.
void HubNonceCache::restore(const QString& deviceId, const QByteArray& nonce, qint64 forgetAtMs, qint64 nowMs,
                            std::vector<HubNonceKey>* skipped) {
    expire(nowMs);
    HubNonceKey key{deviceId, nonce};
    if (forgetAtMs < nowMs || _forgetAt.count(key))
        return;
    // What was taken fits again, reserve or not; only lowered bounds leave rows out.
    if (fullUntil(deviceId, false)) {
        if (skipped)
            skipped->push_back(key);
        return;
    }
    // Never kept longer than a fresh take would keep it.
    insert(key, std::min(forgetAtMs, nowMs + 2 * kHubSignatureWindowMs));
}

std::optional<qint64> HubNonceCache::fullUntil(const QString& deviceId, bool withReserve) const {
    const auto own = _byDevice.find(deviceId);
    const std::size_t held = own == _byDevice.end() ? 0 : own->second.size();
    // The bound is at least 1, so reaching it means the device has entries and `own` can be
    // dereferenced.
    if (held >= _maxPerDevice)
        return own->second.begin()->first.first;
    // With the defaults, once 160,000 nonces are stored a device holding 1,000 or more is refused,
    // while one holding fewer may go on until 200,000. Either refusal implies a stored entry, so
    // _byAge is not empty below.
    const bool overReserve = withReserve && held >= _smallShare && _forgetAt.size() >= _max - _reserve;
    if (_forgetAt.size() >= _max || overReserve)
        return _byAge.begin()->first.first; // the first nonce of anyone to expire
    return std::nullopt;
}

// The key must not be present yet: emplace would keep the old age in _forgetAt while the other two
// maps gained a second entry. The arrival number keeps ages unique when several nonces expire in
// the same millisecond.
void HubNonceCache::insert(const HubNonceKey& key, qint64 forgetAtMs) {
    const Age age{forgetAtMs, _arrivals++};
    _forgetAt.emplace(key, age);
    _byAge.emplace(age, key);
    _byDevice[key.first].emplace(age, key.second);
}

// By value: a key named by one of the indexes is freed with its entry while it is dropped.
void HubNonceCache::drop(const HubNonceKey key) {
    const auto found = _forgetAt.find(key);
    if (found == _forgetAt.end())
        return;
    // Copied before the erase, since the age is the key into the other two maps.
    const Age age = found->second;
    _forgetAt.erase(found);
    _byAge.erase(age);
    if (auto own = _byDevice.find(key.first); own != _byDevice.end()) {
        own->second.erase(age);
        // A device without nonces loses its map, so _byDevice does not grow with every device that
        // ever signed.
        if (own->second.empty())
            _byDevice.erase(own);
    }
}

void HubNonceCache::expire(qint64 nowMs) {
    // The map is ordered by time, so the loop stops at the first entry still valid. The comparison
    // is strict: an entry is still held at its forget-at millisecond, when its request can still
    // be fresh.
    while (!_byAge.empty() && _byAge.begin()->first.first < nowMs) {
        const HubNonceKey key = _byAge.begin()->second;
        drop(key);
    }
}

} // namespace venquil
