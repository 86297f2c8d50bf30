#pragma once

// What a main kitchen screen exchanges with the cloud portal: the kitchen configuration the portal may
// manage, the catalogue report the screen sends, and the business events made from kitchen milestones.

#include "core/domain/kitchen/kds_routing_config.h"
#include "core/domain/kitchen/kitchen_event.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/kitchen/display/kds_settings_view.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class IdSource;

// The portal's kitchen configuration answer, read.
struct KdsPortalRouting {
    bool configured = false;
    std::vector<KdsStationView> stations;
    std::vector<KdsRoutingRuleView> rules;
};

// Reads the answer: "configured" only when it is true; stations without id or name and rules without id,
// a known scope or a match value are skipped. A value of the wrong JSON type throws KitchenCodecError, so
// nothing of a malformed answer is used.
KdsPortalRouting readKdsPortalRouting(const nlohmann::ordered_json& answer);

// The catalogue report: "kassaSysteem", "kpCategories", "groups" (blank names left out, names trimmed and
// cut to 128 characters) and "localConfig" (null without a configuration or when it is empty).
nlohmann::ordered_json kdsCatalogusMelding(const std::optional<KdsRoutingConfig>& config,
                                           const std::vector<TouchPointGroep>& groups,
                                           const QString& kassaSysteem,
                                           const std::vector<TouchPointGroep>& kpCategories);

// One business event for the sync outbox.
struct KdsCloudEvent {
    QString eventType;
    QString idempotencyKey;
    QDateTime occurredAt;
    QString payloadJson;

    bool operator==(const KdsCloudEvent&) const = default;
};

// The events a recorded kitchen event gives, with the order as it is in memory now (none when the engine
// no longer holds it): a readied live line gives "kitchen.line.prepared", followed by
// "kitchen.order.ready" when the order is then ready; a served order gives "kitchen.order.served".
std::vector<KdsCloudEvent> kdsCloudEvents(const std::optional<KitchenOrder>& order, const KitchenEvent& event,
                                          const QDateTime& now);

// Who the device's outbox events are booked for.
struct KdsOutboxIdentity {
    QString tenantId;
    QString locationId;
    QString deviceId;
};

// Queues each event as a pending sync outbox event (version 1, a new id as row and event id) unless the
// outbox already holds its idempotency key; returns how many were queued. Runs inside a database job.
int enqueueKdsCloudEvents(AppDatabase& database, const std::vector<KdsCloudEvent>& events,
                          const KdsOutboxIdentity& identity, IdSource& ids);

} // namespace venquil
