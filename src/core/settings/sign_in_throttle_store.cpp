/*
 * Joins the throttle rules to the key/value store: each operation loads the state under its key,
 * applies SignInThrottle, and writes the encoded result back if it changed something. Nothing is
 * cached between calls.
 */
#include "core/settings/sign_in_throttle_store.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/device/pos_local_kv_repository.h"

namespace venquil {

SignInThrottleState SignInThrottleStore::load(const QString& key) {
    const std::optional<QString> text = _kv.getString(key);
    if (!text)
        return {};
    if (auto state = SignInThrottle::decode(*text))
        return *state;
    vlog(QStringLiteral("[SignInThrottleStore] unreadable counter under %1; counted as %2 failures")
             .arg(key)
             .arg(SignInThrottle::kFreeFailures));
    return SignInThrottleState{SignInThrottle::kFreeFailures, std::nullopt};
}

qint64 SignInThrottleStore::remainingWaitSeconds(const QString& key, const QDateTime& now) {
    return SignInThrottle::remainingWaitSeconds(load(key), now);
}

void SignInThrottleStore::recordFailure(const QString& key, const QDateTime& now) {
    // After an unreadable text this stores six failures with a time, so the next wait is 60
    // seconds.
    _kv.setString(key, SignInThrottle::encode(SignInThrottle::afterFailure(load(key), now)));
}

void SignInThrottleStore::reset(const QString& key) {
    // An unreadable text loads as five failures, so a reset replaces it too.
    if (load(key).failures == 0)
        return;
    _kv.setString(key, SignInThrottle::encode(SignInThrottleState{}));
}

} // namespace venquil
