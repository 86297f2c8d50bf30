/*
 * Hands out random nonces and remembers for each the device, the user and the moment of issue, in
 * a map keyed by the nonce text. Issuing first clears expired entries and makes room under both
 * limits, then adds the new one. Taking removes the entry before judging it, so each nonce gets
 * one answer.
 */
#include "services/hub/hub_pin_challenges.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace venquil {

namespace hub_pin_challenges_detail {
constexpr std::chrono::seconds kLifetime{HubPinChallenges::kLifetimeSeconds};
} // namespace hub_pin_challenges_detail

QString HubPinChallenges::issue(const QString& deviceId, const QString& userId) {
    const auto now = std::chrono::steady_clock::now();
    dropExpired(now);
    const auto ofDevice = std::count_if(_open.begin(), _open.end(),
                                        [&](const auto& entry) { return entry.second.deviceId == deviceId; });
    // At the limit the device's oldest nonce gives way: with eight open, the ninth issue ends the
    // first.
    if (ofDevice >= kMaxPerDevice)
        dropOldest(&deviceId);
    if (static_cast<int>(_open.size()) >= kMaxOpen)
        dropOldest(nullptr);
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->generate(words.begin(), words.end());
    const QByteArray raw(reinterpret_cast<const char*>(words.data()), sizeof(words));
    const QString nonce =
        QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    _open[nonce] = Open{deviceId, userId, now};
    return nonce;
}

bool HubPinChallenges::take(const QString& nonce, const QString& deviceId, const QString& userId) {
    auto found = _open.find(nonce);
    if (found == _open.end())
        return false;
    // Copied first, because the erase destroys the entry that the comparison below still needs.
    const Open open = found->second;
    _open.erase(found);
    return open.deviceId == deviceId && open.userId == userId &&
           std::chrono::steady_clock::now() - open.issuedAt < hub_pin_challenges_detail::kLifetime;
}

void HubPinChallenges::dropExpired(std::chrono::steady_clock::time_point now) {
    std::erase_if(_open, [&](const auto& entry) {
        // An age of exactly 60 s counts as expired, here and in take().
        return now - entry.second.issuedAt >= hub_pin_challenges_detail::kLifetime;
    });
}

void HubPinChallenges::dropOldest(const QString* ofDevice) {
    auto oldest = _open.end();
    for (auto it = _open.begin(); it != _open.end(); ++it) {
        // Null means that entries of every device compete.
        if (ofDevice && it->second.deviceId != *ofDevice)
            continue;
        if (oldest == _open.end() || it->second.issuedAt < oldest->second.issuedAt)
            oldest = it;
    }
    if (oldest != _open.end())
        _open.erase(oldest);
}

} // namespace venquil
