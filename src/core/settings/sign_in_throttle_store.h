#pragma once

// The wrong-try counters of this device, kept in the device key/value store so that they survive a
// restart. Synchronous; call inside a database job, and inside a transaction when a write goes with other
// writes.

#include "core/settings/sign_in_throttle.h"

#include <QDateTime>
#include <QString>

namespace venquil {

class PosLocalKvRepository;

class SignInThrottleStore {
public:
    // Wrong support codes, through the drawer and the PIN prompt alike.
    static constexpr const char* kSupportCodeKey = "sign_in_throttle.support_code";
    // Wrong PINs at the PIN prompts of this device.
    static constexpr const char* kPinKey = "sign_in_throttle.pin";

    explicit SignInThrottleStore(PosLocalKvRepository& kv) : _kv(kv) {}

    // The stored state; none stored gives no failures. A text that cannot be read counts as five failures
    // without a time (no wait now, the next wrong try waits), so damage never unlocks more than that.
    SignInThrottleState load(const QString& key);
    qint64 remainingWaitSeconds(const QString& key, const QDateTime& now);
    void recordFailure(const QString& key, const QDateTime& now);
    // Writes only when there were failures.
    void reset(const QString& key);

private:
    PosLocalKvRepository& _kv;
};

} // namespace venquil
