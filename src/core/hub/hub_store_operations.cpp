/*
 * Wraps a ticket in a hub event under a fresh event id, broadcasts it and returns that id, so the
 * caller can refer to the event later.
 */
#include "core/hub/hub_state_store.h"

#include <nlohmann/json.hpp>

namespace venquil {

QString HubStateStore::broadcastKdsTicket(const QString& documentId, const QString& screenKey,
                                          const QString& sourceDeviceId, const Json& ticket) {
    HubEventEnvelope envelope;
    envelope.eventId = nextEventId();
    envelope.sourceDeviceId = sourceDeviceId;
    envelope.eventType = QStringLiteral("kds.ticket");
    envelope.occurredAt = now();
    // The ticket is nested unchanged beside the screen key and document id, so its own fields
    // cannot collide with them.
    envelope.payload = Json{{"screenKey", screenKey}, {"documentId", documentId}, {"ticket", ticket}};
    broadcastEvent(envelope);
    return envelope.eventId;
}

} // namespace venquil
