#pragma once

// How a register's LAN runtime describes its connection: the connection states with their allowed
// transitions, the coarse LAN state of the diagnostics and the telemetry record screens show.

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

enum class NetworkConnectionState {
    disconnected,
    connecting,
    connected,
    reconnecting,
    degraded,
    emergencyMode,
    protocolMismatch,
    staleConnection,
};

// Bare value name ("connected"), as diagnostic lines use it.
QString networkConnectionStateName(NetworkConnectionState state);
// Text form "NetworkConnectionState.connected".
QString networkConnectionStateText(NetworkConnectionState state);

// Whether the fixed transition table lets `from` move to `to` (a state may always move to itself).
bool networkConnectionTransitionAllowed(NetworkConnectionState from, NetworkConnectionState to);

// The runtime's one connection state; starts disconnected.
class NetworkConnectionStateMachine {
public:
    NetworkConnectionState state() const { return _state; }
    // Moves to `target` when the table allows it; gives the resulting state (unchanged when refused).
    NetworkConnectionState transition(NetworkConnectionState target);

private:
    NetworkConnectionState _state = NetworkConnectionState::disconnected;
};

// The coarse LAN state the diagnostics show.
enum class NetworkRuntimeState { disabled, hubActive, satelliteConnected, hubDisconnected, emergencyMode };

// Bare value name ("hubActive").
QString networkRuntimeStateName(NetworkRuntimeState state);
// Text form "NetworkRuntimeState.hubActive".
QString networkRuntimeStateText(NetworkRuntimeState state);

// One optional per telemetry field; an absent member keeps the current value. The flags clear their field
// whatever value is given.
struct NetworkRuntimeTelemetryPatch {
    std::optional<QString> lastSseEventType;
    std::optional<QDateTime> lastSseEventAt;
    std::optional<QString> lastReconnectReason;
    std::optional<QDateTime> lastReconnectAt;
    std::optional<QString> emergencyModeReason;
    std::optional<QDateTime> lastHeartbeatAt;
    std::optional<int> connectedDeviceCount;
    std::optional<NetworkConnectionState> connectionState;
    std::optional<QDateTime> lastSsePingAt;
    std::optional<int> reconnectCount;
    std::optional<int> sseReconnectAttempt;
    std::optional<QString> connectionQuality;
    std::optional<QDateTime> degradedSince;
    std::optional<QString> knownHubInstanceId;
    std::optional<QString> remoteHubInstanceId;
    std::optional<bool> splitBrainWarning;
    bool clearDegradedSince = false;
    bool clearEmergencyReason = false;
};

// Immutable telemetry of the LAN runtime (times UTC); every change makes a new record with copyWith.
struct NetworkRuntimeTelemetry {
    std::optional<QString> lastSseEventType;
    std::optional<QDateTime> lastSseEventAt;
    std::optional<QString> lastReconnectReason;
    std::optional<QDateTime> lastReconnectAt;
    std::optional<QString> emergencyModeReason;
    std::optional<QDateTime> lastHeartbeatAt;
    std::optional<int> connectedDeviceCount;
    std::optional<NetworkConnectionState> connectionState;
    std::optional<QDateTime> lastSsePingAt;
    int reconnectCount = 0;
    int sseReconnectAttempt = 0;
    std::optional<QString> connectionQuality; // "good", "fair" or "poor"
    std::optional<QDateTime> degradedSince;
    std::optional<QString> knownHubInstanceId;
    std::optional<QString> remoteHubInstanceId;
    std::optional<bool> splitBrainWarning;

    NetworkRuntimeTelemetry copyWith(const NetworkRuntimeTelemetryPatch& patch) const;
    bool operator==(const NetworkRuntimeTelemetry&) const = default;
};

} // namespace venquil
