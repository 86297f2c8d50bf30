/*
 * Names the connection and runtime states, guards which connection state may follow which, and
 * merges partial updates into a telemetry record. The state machine asks the transition rule
 * before it changes its state and ignores a move that is not allowed. The telemetry merge is
 * separate: it copies a connection state from a patch without consulting that rule.
 */
#include "core/network/connection/network_connection_state.h"

namespace venquil {

QString networkConnectionStateName(NetworkConnectionState state) {
    switch (state) {
    case NetworkConnectionState::disconnected:
        return QStringLiteral("disconnected");
    case NetworkConnectionState::connecting:
        return QStringLiteral("connecting");
    case NetworkConnectionState::connected:
        return QStringLiteral("connected");
    case NetworkConnectionState::reconnecting:
        return QStringLiteral("reconnecting");
    case NetworkConnectionState::degraded:
        return QStringLiteral("degraded");
    case NetworkConnectionState::emergencyMode:
        return QStringLiteral("emergencyMode");
    case NetworkConnectionState::protocolMismatch:
        return QStringLiteral("protocolMismatch");
    case NetworkConnectionState::staleConnection:
        return QStringLiteral("staleConnection");
    }
    // Fallback for a value outside the enum; it reads as the disconnected state.
    return QStringLiteral("disconnected");
}

// The name with its type in front, for example "NetworkConnectionState.degraded".
QString networkConnectionStateText(NetworkConnectionState state) {
    return QStringLiteral("NetworkConnectionState.") + networkConnectionStateName(state);
}

// The table of permitted moves. Each state may go to disconnected, and disconnected may go
// anywhere, so a dropped connection can always start afresh. A new state needs a case here as well
// as in the name function, or it can be entered from disconnected but not left.
bool networkConnectionTransitionAllowed(NetworkConnectionState from, NetworkConnectionState to) {
    using S = NetworkConnectionState;
    // Staying put is allowed from each state, so repeating a report is harmless and the cases
    // below need not list their own state.
    if (from == to)
        return true;
    switch (from) {
    case S::disconnected:
        return true;
    case S::connecting:
        // An attempt cannot become degraded or stale, since both presuppose a connection. Apart
        // from disconnected, this is the one state that leads to protocolMismatch.
        return to == S::connected || to == S::reconnecting || to == S::emergencyMode ||
               to == S::protocolMismatch || to == S::disconnected;
    // A live connection does not go back to connecting directly; it passes through reconnecting or
    // disconnected first.
    case S::connected:
        return to == S::reconnecting || to == S::degraded || to == S::staleConnection ||
               to == S::emergencyMode || to == S::disconnected;
    case S::reconnecting:
        return to == S::connecting || to == S::connected || to == S::degraded || to == S::emergencyMode ||
               to == S::disconnected;
    case S::degraded:
        return to == S::connected || to == S::reconnecting || to == S::emergencyMode ||
               to == S::staleConnection || to == S::disconnected;
    // Emergency mode has no direct way to connected: emergencyMode, reconnecting, connected is
    // accepted, while the jump straight to connected is refused.
    case S::emergencyMode:
        return to == S::reconnecting || to == S::connecting || to == S::disconnected;
    // Neither connected nor emergencyMode can follow directly; a new attempt or a disconnect has
    // to come first.
    case S::protocolMismatch:
        return to == S::reconnecting || to == S::disconnected;
    case S::staleConnection:
        return to == S::reconnecting || to == S::emergencyMode || to == S::disconnected;
    }
    return false;
}

// Returns the state in force after the call. A refused move raises no error, so a caller finds out
// by comparing the result with the target: asking for connected while in staleConnection returns
// staleConnection.
NetworkConnectionState NetworkConnectionStateMachine::transition(NetworkConnectionState target) {
    if (networkConnectionTransitionAllowed(_state, target))
        _state = target;
    return _state;
}

QString networkRuntimeStateName(NetworkRuntimeState state) {
    switch (state) {
    case NetworkRuntimeState::disabled:
        return QStringLiteral("disabled");
    case NetworkRuntimeState::hubActive:
        return QStringLiteral("hubActive");
    case NetworkRuntimeState::satelliteConnected:
        return QStringLiteral("satelliteConnected");
    case NetworkRuntimeState::hubDisconnected:
        return QStringLiteral("hubDisconnected");
    case NetworkRuntimeState::emergencyMode:
        return QStringLiteral("emergencyMode");
    }
    // A value outside the enum reads as disabled.
    return QStringLiteral("disabled");
}

QString networkRuntimeStateText(NetworkRuntimeState state) {
    return QStringLiteral("NetworkRuntimeState.") + networkRuntimeStateName(state);
}

// Returns a changed copy and leaves this record as it was. A field missing from the patch means
// "keep", so a patch cannot empty a field by omitting it; the two clear flags at the end exist for
// that.
NetworkRuntimeTelemetry NetworkRuntimeTelemetry::copyWith(const NetworkRuntimeTelemetryPatch& patch) const {
    NetworkRuntimeTelemetry next = *this;
    if (patch.lastSseEventType)
        next.lastSseEventType = patch.lastSseEventType;
    if (patch.lastSseEventAt)
        next.lastSseEventAt = patch.lastSseEventAt;
    if (patch.lastReconnectReason)
        next.lastReconnectReason = patch.lastReconnectReason;
    if (patch.lastReconnectAt)
        next.lastReconnectAt = patch.lastReconnectAt;
    if (patch.emergencyModeReason)
        next.emergencyModeReason = patch.emergencyModeReason;
    if (patch.lastHeartbeatAt)
        next.lastHeartbeatAt = patch.lastHeartbeatAt;
    if (patch.connectedDeviceCount)
        next.connectedDeviceCount = patch.connectedDeviceCount;
    if (patch.connectionState)
        next.connectionState = patch.connectionState;
    if (patch.lastSsePingAt)
        next.lastSsePingAt = patch.lastSsePingAt;
    // The test is for presence, not for a nonzero count, so a patch holding 0 does reset the
    // counter. The value is unwrapped here because the record stores a plain count.
    if (patch.reconnectCount)
        next.reconnectCount = *patch.reconnectCount;
    if (patch.sseReconnectAttempt)
        next.sseReconnectAttempt = *patch.sseReconnectAttempt;
    if (patch.connectionQuality)
        next.connectionQuality = patch.connectionQuality;
    if (patch.degradedSince)
        next.degradedSince = patch.degradedSince;
    if (patch.knownHubInstanceId)
        next.knownHubInstanceId = patch.knownHubInstanceId;
    if (patch.remoteHubInstanceId)
        next.remoteHubInstanceId = patch.remoteHubInstanceId;
    if (patch.splitBrainWarning)
        next.splitBrainWarning = patch.splitBrainWarning;
    // The clear flags are handled after the copies and therefore win: a patch with both a
    // degradedSince moment and clearDegradedSince ends without one. Moving these checks up would
    // let the new value survive.
    if (patch.clearDegradedSince)
        next.degradedSince.reset();
    if (patch.clearEmergencyReason)
        next.emergencyModeReason.reset();
    return next;
}

} // namespace venquil
