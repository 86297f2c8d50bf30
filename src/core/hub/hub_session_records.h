#pragma once

// Records of the location's user sessions: the revoke event that tells a register its user was logged out,
// and the outcome of a login at the hub.

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

struct HubSessionRevokeEvent {
    QString eventId;
    QString sourceDeviceId;
    QString actorUserId;
    QString revokedUserId;
    std::optional<QString> revokedDeviceId;
    QString revokeReason; // "loginOnOtherDevice" or "managerForcedLogout"
    std::optional<QString> replacementSessionId;
    QDateTime occurredAt;

    bool operator==(const HubSessionRevokeEvent&) const = default;
    // Keys in field order; the two optional ones only when set.
    Json toJson() const;
};

struct HubSessionLoginOutcome {
    bool granted = true;
    std::optional<HubSessionRevokeEvent> revoke;
    // The device of the replaced session; only with a revoke event.
    std::optional<QString> revokedDeviceId;
};

} // namespace venquil
