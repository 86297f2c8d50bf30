#include "core/network/join/satellite_join_state.h"
#include "core/runtime/clock.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace venquil;

namespace satellite_join_state_test {

using J = SatelliteJoinState;

const std::vector<J> kAllJoinStates = {J::demo,
                                       J::pairing,
                                       J::paired,
                                       J::bootstrapPending,
                                       J::bootstrapSyncing,
                                       J::bootstrapApplying,
                                       J::runtimeReady,
                                       J::degraded,
                                       J::emergencyMode};

const std::map<J, std::set<J>> kAllowedJoin = {
    {J::demo, {J::pairing, J::paired, J::runtimeReady}},
    {J::pairing, {J::paired, J::demo, J::degraded}},
    {J::paired, {J::bootstrapPending, J::bootstrapSyncing, J::degraded, J::emergencyMode}},
    {J::bootstrapPending, {J::bootstrapSyncing, J::emergencyMode, J::degraded}},
    {J::bootstrapSyncing, {J::bootstrapApplying, J::emergencyMode, J::degraded}},
    {J::bootstrapApplying, {J::runtimeReady, J::degraded, J::emergencyMode}},
    {J::runtimeReady, {J::degraded, J::emergencyMode, J::pairing}},
    {J::degraded, {J::runtimeReady, J::bootstrapPending, J::bootstrapSyncing, J::emergencyMode, J::pairing}},
    {J::emergencyMode, {J::bootstrapPending, J::bootstrapSyncing, J::runtimeReady, J::degraded, J::pairing}},
};

// Walks a notifier from demo into `state` through allowed steps.
void bringTo(SatelliteJoinNotifier& notifier, J state) {
    const std::map<J, std::vector<J>> paths = {
        {J::demo, {}},
        {J::pairing, {J::pairing}},
        {J::paired, {J::paired}},
        {J::bootstrapPending, {J::paired, J::bootstrapPending}},
        {J::bootstrapSyncing, {J::paired, J::bootstrapSyncing}},
        {J::bootstrapApplying, {J::paired, J::bootstrapSyncing, J::bootstrapApplying}},
        {J::runtimeReady, {J::runtimeReady}},
        {J::degraded, {J::paired, J::degraded}},
        {J::emergencyMode, {J::paired, J::emergencyMode}},
    };
    for (J step : paths.at(state))
        notifier.transitionTo(step);
}

struct SatelliteJoinNotifierTest : ::testing::Test {
    FixedClock clock{QDateTime::fromString("2026-03-01T10:00:00Z", Qt::ISODate)};
    SatelliteJoinNotifier notifier{clock};
    std::vector<SatelliteJoinSnapshot> published;

    void SetUp() override {
        notifier.addListener([this](const SatelliteJoinSnapshot& s) { published.push_back(s); });
    }
    void bringTo(J state) {
        satellite_join_state_test::bringTo(notifier, state);
        ASSERT_EQ(notifier.snapshot().state, state);
    }
};

TEST(SatelliteJoinTransitionTest, FollowsTheTableForEveryPair) {
    for (J from : kAllJoinStates) {
        for (J to : kAllJoinStates) {
            FixedClock clock{QDateTime::fromString("2026-03-01T10:00:00Z", Qt::ISODate)};
            SatelliteJoinNotifier notifier{clock};
            bringTo(notifier, from);
            ASSERT_EQ(notifier.snapshot().state, from);
            notifier.transitionTo(to);
            const bool allowed = from == to || kAllowedJoin.at(from).contains(to);
            const std::string pair = satelliteJoinStateName(from).toStdString() + " -> " +
                                     satelliteJoinStateName(to).toStdString();
            EXPECT_EQ(notifier.snapshot().state, allowed ? to : from) << pair;
            EXPECT_EQ(satelliteJoinTransitionAllowed(from, to), allowed) << pair;
        }
    }
    EXPECT_EQ(satelliteJoinStateText(J::bootstrapApplying), "SatelliteJoinState.bootstrapApplying");
    EXPECT_EQ(satelliteJoinStateName(J::emergencyMode), "emergencyMode");
}

TEST_F(SatelliteJoinNotifierTest, StartsInDemoAndMovesThroughTheBootstrap) {
    EXPECT_EQ(notifier.snapshot(), SatelliteJoinSnapshot{});
    notifier.transitionTo(J::paired, QStringLiteral("Verbonden met hoofdkassa"));
    clock.advanceSeconds(1);
    notifier.transitionTo(J::bootstrapSyncing, QStringLiteral("Gegevens worden opgehaald"));
    const QDateTime syncAt = clock.nowUtc();
    notifier.recordBootstrapStep(QString::fromLatin1(SatelliteJoinSteps::kWipe), true);
    notifier.recordBootstrapStep(QString::fromLatin1(SatelliteJoinSteps::kConnect));
    notifier.recordAppliedEvents(40);
    notifier.recordAppliedEvents(2);
    clock.advanceSeconds(1);
    notifier.transitionTo(J::bootstrapApplying, QStringLiteral("Locatie wordt geactiveerd"));

    const SatelliteJoinSnapshot& s = notifier.snapshot();
    EXPECT_EQ(s.state, J::bootstrapApplying);
    EXPECT_EQ(s.detail, "Locatie wordt geactiveerd");
    EXPECT_FALSE(s.failureCode.has_value());
    EXPECT_EQ(s.bootstrapStartedAt, syncAt);
    EXPECT_EQ(s.lastTransitionAt, clock.nowUtc());
    EXPECT_EQ(s.appliedEntityCount, 42);
    EXPECT_EQ(s.completedBootstrapSteps, (QStringList{"wipe", "connect"}));
    EXPECT_TRUE(s.wipedBeforeSync);
    EXPECT_TRUE(s.hasCompletedStep("connect"));
    EXPECT_FALSE(s.hasCompletedStep("verify"));
    // Every accepted change reaches the listener, in order, with the snapshot it made.
    ASSERT_EQ(published.size(), 7u);
    EXPECT_EQ(published.back(), s);
    EXPECT_EQ(published[0].state, J::paired);
}

TEST_F(SatelliteJoinNotifierTest, RefusedTransitionChangesNothingAndTellsNobody) {
    bringTo(J::runtimeReady);
    const SatelliteJoinSnapshot before = notifier.snapshot();
    const std::size_t told = published.size();
    clock.advanceSeconds(5);
    for (J refused : {J::paired, J::bootstrapPending, J::bootstrapSyncing, J::bootstrapApplying, J::demo})
        notifier.transitionTo(refused, QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(notifier.snapshot(), before);
    EXPECT_EQ(published.size(), told);
}

TEST_F(SatelliteJoinNotifierTest, TransitionReplacesDetailAndFailureCode) {
    bringTo(J::paired);
    notifier.transitionTo(J::emergencyMode, QStringLiteral("Hoofdkassa niet bereikbaar"),
                          QStringLiteral("health.hubDisconnected"));
    notifier.transitionTo(J::degraded);
    EXPECT_FALSE(notifier.snapshot().detail.has_value());
    EXPECT_FALSE(notifier.snapshot().failureCode.has_value());

    // Moving to itself is accepted: new time, new detail and code.
    clock.advanceSeconds(3);
    notifier.transitionTo(J::degraded, QStringLiteral("Opnieuw"),
                          QStringLiteral("bootstrap.parity_incomplete"));
    EXPECT_EQ(notifier.snapshot().lastTransitionAt, clock.nowUtc());
    EXPECT_EQ(notifier.snapshot().detail, "Opnieuw");
    EXPECT_EQ(notifier.snapshot().failureCode, "bootstrap.parity_incomplete");
}

TEST_F(SatelliteJoinNotifierTest, EnteringSyncingRestartsTheBookkeepingAndReadyKeepsIt) {
    bringTo(J::bootstrapSyncing);
    const QDateTime firstStart = *notifier.snapshot().bootstrapStartedAt;
    notifier.recordBootstrapStep(QStringLiteral("wipe"), true);
    notifier.recordAppliedEvents(7);
    clock.advanceSeconds(2);
    notifier.transitionTo(J::bootstrapSyncing);
    EXPECT_TRUE(notifier.snapshot().completedBootstrapSteps.isEmpty());
    EXPECT_EQ(notifier.snapshot().appliedEntityCount, 0);
    EXPECT_EQ(notifier.snapshot().bootstrapStartedAt, firstStart.addSecs(2));
    // The wipe mark is never taken back.
    EXPECT_TRUE(notifier.snapshot().wipedBeforeSync);

    notifier.recordBootstrapStep(QStringLiteral("data"));
    notifier.recordAppliedEvents(5);
    notifier.transitionTo(J::bootstrapApplying);
    notifier.transitionTo(J::runtimeReady);
    const SatelliteJoinSnapshot& ready = notifier.snapshot();
    EXPECT_FALSE(ready.bootstrapStartedAt.has_value());
    EXPECT_EQ(ready.completedBootstrapSteps, QStringList{"data"});
    EXPECT_EQ(ready.appliedEntityCount, 5);
    EXPECT_TRUE(ready.wipedBeforeSync);
}

TEST_F(SatelliteJoinNotifierTest, StepsAreRecordedOnceAndCountsMustBePositive) {
    bringTo(J::bootstrapSyncing);
    notifier.recordBootstrapStep(QStringLiteral("wipe"));
    const std::size_t told = published.size();
    // Already listed: the wipe flag is ignored too.
    notifier.recordBootstrapStep(QStringLiteral("wipe"), true);
    notifier.recordAppliedEvents(0);
    notifier.recordAppliedEvents(-3);
    EXPECT_EQ(published.size(), told);
    EXPECT_FALSE(notifier.snapshot().wipedBeforeSync);
    EXPECT_EQ(notifier.snapshot().appliedEntityCount, 0);
    EXPECT_EQ(notifier.snapshot().completedBootstrapSteps, QStringList{"wipe"});
}

TEST_F(SatelliteJoinNotifierTest, RemovedListenerHearsNothingMore) {
    int calls = 0;
    const int id = notifier.addListener([&](const SatelliteJoinSnapshot&) { ++calls; });
    notifier.transitionTo(J::paired);
    notifier.removeListener(id);
    notifier.transitionTo(J::bootstrapPending);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(published.size(), 2u);
}

TEST(SatelliteJoinSnapshotTest, CopyWithClearFlagsWinOverValues) {
    SatelliteJoinSnapshot base;
    base.detail = QStringLiteral("oud");
    base.failureCode = QStringLiteral("bootstrap.resync_failed");
    base.bootstrapStartedAt = QDateTime::fromString("2026-03-01T10:00:00Z", Qt::ISODate);
    base.completedBootstrapSteps = {QStringLiteral("wipe")};

    const SatelliteJoinSnapshot cleared = base.copyWith({.detail = QStringLiteral("nieuw"),
                                                         .failureCode = QStringLiteral("x"),
                                                         .completedBootstrapSteps = QStringList{"data"},
                                                         .clearDetail = true,
                                                         .clearFailureCode = true,
                                                         .clearBootstrapStartedAt = true,
                                                         .clearCompletedSteps = true});
    EXPECT_FALSE(cleared.detail.has_value());
    EXPECT_FALSE(cleared.failureCode.has_value());
    EXPECT_FALSE(cleared.bootstrapStartedAt.has_value());
    EXPECT_TRUE(cleared.completedBootstrapSteps.isEmpty());

    const SatelliteJoinSnapshot replaced =
        base.copyWith({.state = J::degraded, .appliedEntityCount = 9, .wipedBeforeSync = true});
    EXPECT_EQ(replaced.state, J::degraded);
    EXPECT_EQ(replaced.detail, "oud");
    EXPECT_EQ(replaced.appliedEntityCount, 9);
    EXPECT_TRUE(replaced.wipedBeforeSync);
    EXPECT_EQ(base.copyWith({}), base);
}

} // namespace satellite_join_state_test
