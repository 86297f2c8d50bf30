#pragma once

// The LAN status as operators see it, and the fixed texts of each status.

#include <QString>

namespace venquil {

enum class NetworkUiStatus {
    disabled,
    standalone,
    hubConnected,
    hubDisconnected,
    reconnecting,
    emergencyMode,
    degraded,
    protocolMismatch,
    staleConnection,
    sessionRevoked,
};

// Bare value name ("hubConnected").
QString networkUiStatusName(NetworkUiStatus status);
// Text form "NetworkUiStatus.hubConnected".
QString networkUiStatusText(NetworkUiStatus status);

struct NetworkStatusBadgeModel {
    QString title;
    QString message;
    QString shortLabel;

    static NetworkStatusBadgeModel fromStatus(NetworkUiStatus status);
    bool operator==(const NetworkStatusBadgeModel&) const = default;
};

} // namespace venquil
