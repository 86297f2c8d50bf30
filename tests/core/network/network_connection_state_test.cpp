#include "core/network/connection/network_connection_state.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace venquil;

namespace network_connection_state_test {

using S = NetworkConnectionState;

const std::vector<S> kAllStates = {S::disconnected,     S::connecting,     S::connected,
                                   S::reconnecting,     S::degraded,       S::emergencyMode,
                                   S::protocolMismatch, S::staleConnection};

// The allowed targets per state besides the state itself.
const std::map<S, std::set<S>> kAllowed = {
    {S::disconnected, {kAllStates.begin(), kAllStates.end()}},
    {S::connecting, {S::connected, S::reconnecting, S::emergencyMode, S::protocolMismatch, S::disconnected}},
    {S::connected, {S::reconnecting, S::degraded, S::staleConnection, S::emergencyMode, S::disconnected}},
    {S::reconnecting, {S::connecting, S::connected, S::degraded, S::emergencyMode, S::disconnected}},
    {S::degraded, {S::connected, S::reconnecting, S::emergencyMode, S::staleConnection, S::disconnected}},
    {S::emergencyMode, {S::reconnecting, S::connecting, S::disconnected}},
    {S::protocolMismatch, {S::reconnecting, S::disconnected}},
    {S::staleConnection, {S::reconnecting, S::emergencyMode, S::disconnected}},
};

// Brings a fresh machine into `state` (every state is reachable from disconnected).
NetworkConnectionStateMachine machineIn(S state) {
    NetworkConnectionStateMachine machine;
    machine.transition(state);
    return machine;
}

TEST(NetworkConnectionStateMachineTest, FollowsTheTransitionTableForEveryPair) {
    EXPECT_EQ(NetworkConnectionStateMachine().state(), S::disconnected);
    for (S from : kAllStates) {
        for (S to : kAllStates) {
            NetworkConnectionStateMachine machine = machineIn(from);
            ASSERT_EQ(machine.state(), from);
            const bool allowed = from == to || kAllowed.at(from).contains(to);
            const S result = machine.transition(to);
            EXPECT_EQ(result, allowed ? to : from) << networkConnectionStateName(from).toStdString() << " -> "
                                                   << networkConnectionStateName(to).toStdString();
            EXPECT_EQ(machine.state(), result);
            EXPECT_EQ(networkConnectionTransitionAllowed(from, to), allowed);
        }
    }
}

TEST(NetworkConnectionStateMachineTest, EmergencyAndMismatchLeaveOnlyThroughTheirExits) {
    NetworkConnectionStateMachine machine = machineIn(S::emergencyMode);
    EXPECT_EQ(machine.transition(S::connected), S::emergencyMode);
    EXPECT_EQ(machine.transition(S::degraded), S::emergencyMode);
    EXPECT_EQ(machine.transition(S::connecting), S::connecting);
    EXPECT_EQ(machine.transition(S::protocolMismatch), S::protocolMismatch);
    EXPECT_EQ(machine.transition(S::connecting), S::protocolMismatch);
    EXPECT_EQ(machine.transition(S::reconnecting), S::reconnecting);
}

TEST(NetworkConnectionStateTest, NamesAndTextForms) {
    EXPECT_EQ(networkConnectionStateName(S::staleConnection), "staleConnection");
    EXPECT_EQ(networkConnectionStateText(S::emergencyMode), "NetworkConnectionState.emergencyMode");
    EXPECT_EQ(networkConnectionStateText(S::disconnected), "NetworkConnectionState.disconnected");
    EXPECT_EQ(networkRuntimeStateName(NetworkRuntimeState::satelliteConnected), "satelliteConnected");
    EXPECT_EQ(networkRuntimeStateText(NetworkRuntimeState::hubActive), "NetworkRuntimeState.hubActive");
}

TEST(NetworkRuntimeTelemetryTest, CopyWithReplacesGivenFieldsAndKeepsTheRest) {
    const NetworkRuntimeTelemetry initial;
    EXPECT_EQ(initial.reconnectCount, 0);
    EXPECT_EQ(initial.sseReconnectAttempt, 0);
    EXPECT_FALSE(initial.connectionState.has_value());
    EXPECT_FALSE(initial.lastSseEventType.has_value());

    const QDateTime t1 = QDateTime::fromString("2026-03-01T10:00:00Z", Qt::ISODate);
    const QDateTime t2 = t1.addSecs(20);
    const NetworkRuntimeTelemetry first = initial.copyWith({
        .lastSseEventType = QStringLiteral("hub.ping"),
        .lastSseEventAt = t1,
        .emergencyModeReason = QStringLiteral("Hoofdkassa niet bereikbaar"),
        .connectedDeviceCount = 3,
        .connectionState = S::connected,
        .reconnectCount = 2,
        .connectionQuality = QStringLiteral("good"),
        .degradedSince = t1,
        .splitBrainWarning = false,
    });
    EXPECT_EQ(first.lastSseEventType, "hub.ping");
    EXPECT_EQ(first.connectedDeviceCount, 3);
    EXPECT_EQ(first.splitBrainWarning, false);
    EXPECT_EQ(first.reconnectCount, 2);
    EXPECT_NE(first, initial);

    // An absent member keeps the value; a given one replaces it.
    const NetworkRuntimeTelemetry second = first.copyWith({.lastSsePingAt = t2, .sseReconnectAttempt = 4});
    NetworkRuntimeTelemetry expected = first;
    expected.lastSsePingAt = t2;
    expected.sseReconnectAttempt = 4;
    EXPECT_EQ(second, expected);
    EXPECT_EQ(first.copyWith({}), first);
}

TEST(NetworkRuntimeTelemetryTest, ClearFlagsWinOverGivenValues) {
    const QDateTime t1 = QDateTime::fromString("2026-03-01T10:00:00Z", Qt::ISODate);
    const NetworkRuntimeTelemetry base = NetworkRuntimeTelemetry().copyWith(
        {.emergencyModeReason = QStringLiteral("oud"), .degradedSince = t1});

    const NetworkRuntimeTelemetry cleared = base.copyWith({.emergencyModeReason = QStringLiteral("nieuw"),
                                                           .degradedSince = t1.addSecs(5),
                                                           .clearDegradedSince = true,
                                                           .clearEmergencyReason = true});
    EXPECT_FALSE(cleared.emergencyModeReason.has_value());
    EXPECT_FALSE(cleared.degradedSince.has_value());

    // Each flag clears only its own field.
    const NetworkRuntimeTelemetry onlyReason = base.copyWith({.clearEmergencyReason = true});
    EXPECT_FALSE(onlyReason.emergencyModeReason.has_value());
    EXPECT_EQ(onlyReason.degradedSince, t1);
}

} // namespace network_connection_state_test
