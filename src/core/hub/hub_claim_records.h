#pragma once

// The two protocol records of a claim on a table or an order at the main register. JSON keys are the
// field names; times travel as ISO 8601 UTC text.

#include <nlohmann/json_fwd.hpp>

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

namespace venquil {

using Json = nlohmann::ordered_json;

// A claim record from another machine that cannot be read (a value of the wrong JSON type, an unreadable
// time).
class HubProtocolError : public std::runtime_error {
public:
    explicit HubProtocolError(const QString& message)
        : std::runtime_error("hub.invalid_record: " + message.toStdString()) {}
};

struct HubOrderClaimRequest {
    QString commandId;
    QString sourceDeviceId;
    std::optional<QString> actorUserId;
    QString orderId; // the claimed resource's id, a table id for a table claim
    std::optional<QString> tableId;
    std::optional<QString> lockScope;
    QDateTime requestedAt;

    bool operator==(const HubOrderClaimRequest&) const = default;

    Json toJson() const;
    // Absent texts are empty, absent options none, an absent `requestedAt` is `now`. Throws
    // HubProtocolError for a value of another type or an unreadable time.
    static HubOrderClaimRequest fromJson(const Json& json, const QDateTime& now);
};

struct HubOrderClaimResponse {
    QString commandId;
    bool granted = false;
    std::optional<QString> ownerDeviceId;
    std::optional<QString> conflictReason; // "heldByOtherDevice" or "hubRejected"
    std::optional<QDateTime> lockExpiresAt;
    QDateTime respondedAt;

    bool operator==(const HubOrderClaimResponse&) const = default;

    Json toJson() const;
    // `granted` is false when absent or null; an absent `respondedAt` is `now`. Throws HubProtocolError as
    // above.
    static HubOrderClaimResponse fromJson(const Json& json, const QDateTime& now);
};

} // namespace venquil
