#pragma once

// The LAN facts support needs: a snapshot the support page shows as rows, and the "lanRuntime" member of
// the exported support document. Both are pure builders over values the LAN runtime and its holder give.

#include "core/json/qt_json.h"
#include "core/network/connection/network_connection_state.h"
#include "core/network/join/satellite_join_state.h"
#include "core/network/ui/network_ui_status.h"
#include "core/use_cases/network/venquil_network_settings.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// What the LAN runtime exposes to the diagnostics (the runtime itself lives in services).
struct NetworkRuntimeFacts {
    bool inEmergency = false;
    std::optional<QString> emergencyMessage;
    NetworkUiStatus uiStatus = NetworkUiStatus::disabled;
    bool isHubConnected = false;
    NetworkConnectionState connectionState = NetworkConnectionState::disconnected;

    bool operator==(const NetworkRuntimeFacts&) const = default;
};

// What the support page shows as rows; made by NetworkDiagnosticsAssembler.
struct NetworkDiagnosticsSnapshot {
    VenquilDeviceRole role = VenquilDeviceRole::hub;
    bool networkEnabled = false;
    QString protocolVersion;
    QString networkMode; // the role's name with the network on, else "disabled"
    bool hubConnected = false;
    NetworkRuntimeState runtimeState = NetworkRuntimeState::disabled;
    std::optional<QString> hubEndpoint;
    std::optional<QDateTime> lastHubConnectionAt;
    std::optional<QDateTime> lastHeartbeatAt;
    std::optional<int> connectedDeviceCount;
    std::optional<QString> hubHost;
    std::optional<qint64> lastHubLatencyMs;
    std::optional<QString> note; // "Netwerk uitgeschakeld." with the network off
    std::optional<QString> lastSseEventType;
    std::optional<QDateTime> lastSseEventAt;
    std::optional<QString> lastReconnectReason;
    std::optional<QDateTime> lastReconnectAt;
    std::optional<QString> emergencyModeReason;
    std::optional<QString> connectionStatus;
    int reconnectCount = 0;
    int sseReconnectAttempt = 0;
    std::optional<QString> connectionQuality;
    std::optional<QDateTime> lastSsePingAt;
    std::optional<QString> knownHubInstanceId;
    std::optional<QString> remoteHubInstanceId;
    std::optional<bool> splitBrainWarning;
    std::optional<QDateTime> degradedSince;

    bool operator==(const NetworkDiagnosticsSnapshot&) const = default;
};

class NetworkDiagnosticsAssembler {
public:
    // `runtime` may be null (no LAN runtime running).
    static NetworkDiagnosticsSnapshot assemble(const NetworkRuntimeFacts* runtime,
                                               const VenquilNetworkSettings& settings,
                                               const NetworkRuntimeTelemetry& telemetry);
};

// The host of the trimmed endpoint; the empty text when it has no authority part; none when absent, blank
// or unreadable.
std::optional<QString> hubHostFromEndpoint(const std::optional<QString>& endpoint);

// Scheme, host and port only: user information, path, query and fragment are dropped. None when absent,
// blank, unreadable or without a host.
std::optional<QString> stripHubEndpointSecrets(const std::optional<QString>& endpoint);

// What the support payload reads, once each, from the application's LAN state.
struct LanRuntimeSupportInputs {
    std::optional<VenquilNetworkSettings> settings;
    NetworkUiStatus uiStatus = NetworkUiStatus::disabled;
    NetworkRuntimeTelemetry telemetry;
    std::optional<NetworkRuntimeFacts> runtime;
    SatelliteJoinSnapshot join;
    // Already in their support form (made by their owners); absent gives JSON null.
    std::optional<Json> adoptedHubContext;
    std::optional<Json> parity;
};

// The "telemetry" member of the support payload.
Json telemetryToSupportMap(const NetworkRuntimeTelemetry& telemetry);

// The "lanRuntime" member of the support export: settings, connection, telemetry, join,
// adoptedHubContext and parity, in this order.
Json buildLanRuntimeSupportPayload(const LanRuntimeSupportInputs& inputs);

} // namespace venquil
