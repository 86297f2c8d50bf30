#pragma once

#include "core/domain/kitchen/kitchen_enums.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// One entry of the kitchen event log: produced by a ticket source, or recorded by the engine for every
// change it makes (source system `kds`, source event id "kds-" + event id).
struct KitchenEvent {
    QString eventId;
    KitchenEventType eventType = KitchenEventType::orderReceived;
    QString sourceOrderId;
    std::optional<QString> kitchenOrderId;
    std::optional<QString> kitchenLineId;
    KitchenSourceSystem sourceSystem = KitchenSourceSystem::generic;
    QString sourceEventId; // de-duplication key
    qint64 sourceSequence = 0;
    std::optional<QString> stationId;
    std::optional<QString> actorRef;
    QString payload; // JSON text of an object
    QDateTime occurredAt;

    bool operator==(const KitchenEvent&) const = default;
};

} // namespace venquil
