/*
 * Tests the waiting time after failed sign-ins, first as plain calculations on a state of failure
 * count and last failure time, then through the store that keeps that state as text in the
 * key-value table. All times are passed in, so no test depends on the real clock.
 */
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/sign_in_throttle.h"
#include "core/settings/sign_in_throttle_store.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace sign_in_throttle_test {

using namespace venquil::testing;

const QDateTime kThrottleAt = QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);

TEST(SignInThrottle, WaitStartsAfterFiveFailuresAndDoublesUpToFifteenMinutes) {
    // The wait is 30 seconds at five failures and doubles with each one after that. Ten would give
    // 960 and is held at 900. The count of 5000 checks that the doubling does not overflow on the
    // way to that limit.
    const std::vector<std::pair<int, qint64>> cases{{0, 0},   {4, 0},    {5, 30},   {6, 60},    {7, 120},
                                                    {9, 480}, {10, 900}, {11, 900}, {5000, 900}};
    for (const auto& [failures, wait] : cases)
        EXPECT_EQ(SignInThrottle::waitAfterFailures(failures), wait) << failures;
}

TEST(SignInThrottle, RemainingWaitCountsFromTheLastFailureAndNeverGrowsWhenTheClockGoesBack) {
    const SignInThrottleState six{6, kThrottleAt};
    EXPECT_EQ(SignInThrottle::remainingWaitSeconds(six, kThrottleAt), 60);
    // Six failures mean 60 seconds, of which 45 have passed.
    EXPECT_EQ(SignInThrottle::remainingWaitSeconds(six, kThrottleAt.addSecs(45)), 15);
    EXPECT_EQ(SignInThrottle::remainingWaitSeconds(six, kThrottleAt.addSecs(60)), 0);
    // With the clock an hour back, a plain subtraction would give 3660 seconds; the result is held
    // at the full wait of 60.
    EXPECT_EQ(SignInThrottle::remainingWaitSeconds(six, kThrottleAt.addSecs(-3600)), 60);
    EXPECT_EQ(SignInThrottle::remainingWaitSeconds(SignInThrottleState{4, kThrottleAt}, kThrottleAt), 0);

    SignInThrottleState state;
    for (int i = 0; i < 5; ++i)
        state = SignInThrottle::afterFailure(state, kThrottleAt);
    // Each failure adds one and records its own time, starting from a state without any.
    EXPECT_EQ(state, (SignInThrottleState{5, kThrottleAt}));
}

TEST(SignInThrottle, WaitMessageSaysHowLong) {
    // Below a minute the text counts seconds, from 60 on whole minutes rounded up, so 61 seconds
    // becomes 2 minutes. One second and one minute use the singular.
    const std::vector<std::pair<qint64, const char*>> cases{
        {30, "Te veel onjuiste pogingen. Probeer het over 30 seconden opnieuw."},
        {1, "Te veel onjuiste pogingen. Probeer het over 1 seconde opnieuw."},
        {60, "Te veel onjuiste pogingen. Probeer het over 1 minuut opnieuw."},
        {61, "Te veel onjuiste pogingen. Probeer het over 2 minuten opnieuw."},
        {900, "Te veel onjuiste pogingen. Probeer het over 15 minuten opnieuw."},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(SignInThrottle::waitMessage(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(SignInThrottle, StoredFormRoundTripsAndRejectsDamage) {
    // The 123 milliseconds check that the stored time is not cut to whole seconds.
    for (const SignInThrottleState& state :
         {SignInThrottleState{}, SignInThrottleState{7, kThrottleAt.addMSecs(123)}})
        EXPECT_EQ(SignInThrottle::decode(SignInThrottle::encode(state)), state);
    EXPECT_EQ(SignInThrottle::encode(SignInThrottleState{}), QStringLiteral("0;"));
    // A count above zero needs a time, so "3;" is refused although "0;" is valid. The last text
    // has one part too many.
    for (const char* bad : {"", "x;", "-1;", "3;", "3;gisteren", "3;2026-12-15T12:00:00Z;1"})
        EXPECT_FALSE(SignInThrottle::decode(QString::fromLatin1(bad))) << bad;
}

TEST(SignInThrottleStore, CountsResetsAndTreatsADamagedCounterAsFiveFailures) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        SignInThrottleStore store(kv);
        const QString key = QString::fromLatin1(SignInThrottleStore::kPinKey);
        EXPECT_EQ(store.load(key), SignInThrottleState{});
        for (int i = 0; i < 6; ++i)
            store.recordFailure(key, kThrottleAt);
        // Six failures give a wait of 60 seconds, and ten of those have passed.
        EXPECT_EQ(store.remainingWaitSeconds(key, kThrottleAt.addSecs(10)), 50);
        store.reset(key);
        EXPECT_EQ(store.load(key), SignInThrottleState{});

        kv.setString(key, QStringLiteral("garbage"));
        // Damaged text does not count as a clean start: it loads as the number of free failures,
        // without a time.
        EXPECT_EQ(store.load(key), (SignInThrottleState{SignInThrottle::kFreeFailures, std::nullopt}));
        // With no time of a last failure there is nothing to count from, so no wait applies yet.
        EXPECT_EQ(store.remainingWaitSeconds(key, kThrottleAt), 0);
        store.recordFailure(key, kThrottleAt);
        // The next failure counts as the sixth, hence 60 seconds and not the 30 of a fifth.
        EXPECT_EQ(store.remainingWaitSeconds(key, kThrottleAt), 60);
    });
}

} // namespace sign_in_throttle_test
