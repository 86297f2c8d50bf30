/*
 * Turns a count of wrong tries and the time of the last one into a remaining wait, an operator
 * text and a stored text. Everything works on values passed in, including the current time, so no
 * clock or storage is touched here. A failed try goes through afterFailure and encode; a later
 * check goes through decode and remainingWaitSeconds.
 */
#include "core/settings/sign_in_throttle.h"

#include <QStringList>

#include <algorithm>

namespace venquil {

qint64 SignInThrottle::waitAfterFailures(int failures) {
    if (failures < kFreeFailures)
        return 0;
    qint64 wait = kFirstWaitSeconds;
    // Seven failures give two doublings: 30, 60, 120 seconds. Ten would reach 960, which the
    // return cuts to 900. Stopping at the cap also keeps a huge count from overflowing.
    for (int extra = failures - kFreeFailures; extra > 0 && wait < kMaxWaitSeconds; --extra)
        wait *= 2;
    return std::min(wait, kMaxWaitSeconds);
}

qint64 SignInThrottle::remainingWaitSeconds(const SignInThrottleState& state, const QDateTime& now) {
    const qint64 wait = waitAfterFailures(state.failures);
    if (wait == 0 || !state.lastFailureAt)
        return 0;
    const qint64 elapsed = state.lastFailureAt->secsTo(now);
    // A last failure in the future gives a negative elapsed time, which counts as zero, so the
    // full wait applies.
    return std::clamp<qint64>(wait - std::max<qint64>(elapsed, 0), 0, wait);
}

SignInThrottleState SignInThrottle::afterFailure(const SignInThrottleState& state, const QDateTime& now) {
    // The count levels off at 1001, far beyond where the wait reaches its cap, so the increment
    // cannot overflow.
    return SignInThrottleState{std::min(state.failures, 1000) + 1, now.toUTC()};
}

QString SignInThrottle::waitMessage(qint64 remainingSeconds) {
    QString span;
    if (remainingSeconds < 60) {
        const qint64 seconds = std::max<qint64>(remainingSeconds, 1);
        span = seconds == 1 ? QStringLiteral("1 seconde") : QStringLiteral("%1 seconden").arg(seconds);
    } else {
        // Rounds up: 60 seconds give 1 minute, 61 give 2.
        const qint64 minutes = (remainingSeconds + 59) / 60;
        span = minutes == 1 ? QStringLiteral("1 minuut") : QStringLiteral("%1 minuten").arg(minutes);
    }
    return QStringLiteral("Te veel onjuiste pogingen. Probeer het over %1 opnieuw.").arg(span);
}

QString SignInThrottle::encode(const SignInThrottleState& state) {
    QString text = QString::number(state.failures) + QLatin1Char(';');
    if (state.lastFailureAt)
        text += state.lastFailureAt->toUTC().toString(Qt::ISODateWithMs);
    return text;
}

std::optional<SignInThrottleState> SignInThrottle::decode(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 2)
        return std::nullopt;
    bool ok = false;
    const int failures = parts[0].toInt(&ok);
    if (!ok || failures < 0)
        return std::nullopt;
    SignInThrottleState state{failures, std::nullopt};
    if (!parts[1].isEmpty()) {
        const QDateTime at = QDateTime::fromString(parts[1], Qt::ISODateWithMs);
        if (!at.isValid())
            return std::nullopt;
        state.lastFailureAt = at.toUTC();
    } else if (failures > 0) {
        // Failures without a time would produce no wait at all, so such a text is rejected.
        return std::nullopt;
    }
    return state;
}

} // namespace venquil
