#pragma once

// The forms a master-data change takes besides the value itself: its JSON payload (the LAN event's
// payload and one entry of the hub's change feed), the LAN event envelope, and a stored changelog row.
// Decoding never repairs a payload: a value of the wrong kind is an error, not a default.

#include "core/domain/masterdata_sync_entries.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <optional>
#include <stdexcept>

namespace venquil {

using Json = nlohmann::ordered_json;
struct HubEventEnvelope;

namespace schema {
struct MasterdataChangelogData;
}

// A change payload key holding a value of the wrong kind, or a change moment that does not parse.
// Message: masterdata event field "<key>" expected <kind>, got <type> (<value>)
class MasterdataEventFormatError : public std::runtime_error {
public:
    explicit MasterdataEventFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

namespace MasterdataEventTypes {
// True exactly when the event type begins with "masterdata.".
bool isMasterdata(const QString& eventType);
// "masterdata.<entityType>.updated": a recorded change.
QString updated(const QString& entityType);
// "masterdata.<entityType>.resync": a change rebuilt during resynchronisation.
QString resync(const QString& entityType);
} // namespace MasterdataEventTypes

namespace MasterdataChangeSourceWire {
// The wire name ("hub", "cloud", "system").
QString name(MasterdataChangeSource source);
// Absent counts as empty; "cloud" and "system" in any case give those, every other text gives hub.
MasterdataChangeSource fromWire(const std::optional<QString>& text);
} // namespace MasterdataChangeSourceWire

class MasterdataChangeEventCodec {
public:
    MasterdataChangeEventCodec() = delete;

    static constexpr const char* kProtocolVersion = "1.0.0";

    // "entityType", "entityId", "version", "changedAt" (UTC, milliseconds, "Z"), "changedBy" (when set),
    // "source", "sourceDeviceId", "snapshot", "previous", "tenantId", "locationId" (each when set).
    static Json toJson(const MasterdataChangeEvent& event);

    // Reads the keys of toJson. "version" is any number, truncated; "changedAt" an ISO 8601 text taken
    // to UTC; a missing "snapshot" is an empty map, a missing "sourceDeviceId" the empty text.
    // Throws MasterdataEventFormatError for a value of the wrong kind or an unreadable time.
    static MasterdataChangeEvent fromJson(const Json& map);

    // None when the payload's "entityType" or "entityId" is no text or "version" no number; otherwise
    // fromJson of the payload (which may still throw for another key).
    static std::optional<MasterdataChangeEvent> tryFromEnvelope(const HubEventEnvelope& envelope);

    // The LAN event carrying the change: protocol "1.0.0", source device, actor, tenant, location and
    // moment from the change, the payload toJson. A change handed over as an rvalue gives its snapshot
    // and previous state to the payload instead of copying them.
    static HubEventEnvelope toEnvelope(MasterdataChangeEvent event, const QString& eventId,
                                       const QString& eventType);

    // A copy with another snapshot.
    static MasterdataChangeEvent withSnapshot(const MasterdataChangeEvent& event, Json snapshot);

    // The change a stored changelog row holds. Stored JSON that no longer reads throws
    // MasterdataEventFormatError.
    static MasterdataChangeEvent fromChangelogRow(const schema::MasterdataChangelogData& row);
};

} // namespace venquil
