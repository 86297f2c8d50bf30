#pragma once

// The growing wait after wrong sign-in secrets on a device (the support code, user PINs): the first five
// wrong tries in a row cost nothing; after the fifth each further try waits 30 seconds, doubling with every
// further wrong try, at most 15 minutes. Pure rules; the state is stored by SignInThrottleStore.

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

struct SignInThrottleState {
    int failures = 0;                       // wrong tries in a row
    std::optional<QDateTime> lastFailureAt; // UTC, absent without failures

    bool operator==(const SignInThrottleState&) const = default;
};

class SignInThrottle {
public:
    SignInThrottle() = delete;

    static constexpr int kFreeFailures = 5;
    static constexpr qint64 kFirstWaitSeconds = 30;
    static constexpr qint64 kMaxWaitSeconds = 15 * 60;

    // The wait after `failures` wrong tries in a row: 0 below five, 30 s after the fifth, doubling for each
    // further one, capped at 15 minutes.
    static qint64 waitAfterFailures(int failures);
    // Seconds still to wait at `now` before the next try; 0 when a try is allowed. A clock set back never
    // makes the wait longer than the wait itself.
    static qint64 remainingWaitSeconds(const SignInThrottleState& state, const QDateTime& now);
    // The state after one more wrong try at `now`.
    static SignInThrottleState afterFailure(const SignInThrottleState& state, const QDateTime& now);

    // The operator text for a refused try: "Te veel onjuiste pogingen. Probeer het over 30 seconden
    // opnieuw." Under a minute in seconds, otherwise in whole minutes rounded up.
    static QString waitMessage(qint64 remainingSeconds);

    // Stored form "<failures>;<last failure, ISO 8601 UTC with ms>" ("0;" without failures).
    static QString encode(const SignInThrottleState& state);
    // None for a text not in the stored form.
    static std::optional<SignInThrottleState> decode(const QString& text);
};

} // namespace venquil
