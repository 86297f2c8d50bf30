/*
 * Translates between the kitchen display's own data and the JSON exchanged with the portal.
 * readKdsPortalRouting turns a portal answer into stations and rules, and kdsCatalogusMelding
 * reports the groups and local configuration. For kitchen progress, kdsCloudEvents builds events
 * from an order and one kitchen event without storing anything, and enqueueKdsCloudEvents then
 * puts them in the outbox. Idempotency keys made from line and order ids connect those two steps:
 * the same happening built twice gets the same key, and a key the outbox already holds is skipped.
 */
#include "core/kitchen/display/kds_portal_payloads.h"

#include "core/domain/kitchen/kitchen_json.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/runtime/id_source.h"

#include <QSet>

#include <cmath>

namespace venquil {

namespace kds_portal_payloads_detail {

// Ends the reading of the whole answer, not only of the element at fault. The readers below rely
// on it never returning.
[[noreturn]] void wrongPortalType(const char* key) {
    throw KitchenCodecError(QStringLiteral("\"%1\" heeft een verkeerd type").arg(QLatin1String(key)));
}

// An absent key and a JSON null both give nullopt; another type, such as the number 5, throws. An
// empty text is returned as it is, so callers decide what blank means.
std::optional<QString> portalText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        wrongPortalType(key);
    return it->get<QString>();
}

// A JSON number as a whole number (decimals dropped); a number out of range or another type throws.
std::optional<qint64> portalWhole(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number())
        wrongPortalType(key);
    // Takes whole numbers that fit in 64 bits, including floats such as 12.0. Only what it turns
    // down goes on to the truncation below.
    if (const auto whole = peerJsonInt64(*it))
        return *whole;
    const double value = it->get<double>();
    // Keeps the cast within range. 12.7 passes and becomes 12, and -3.9 becomes -3; an unsigned
    // number above the signed maximum also arrives here and throws.
    if (!std::isfinite(value) || std::fabs(value) > 9.0e15)
        wrongPortalType(key);
    return static_cast<qint64>(std::trunc(value));
}

Json groupList(const std::vector<TouchPointGroep>& groups) {
    Json list = Json::array();
    for (const auto& group : groups) {
        // The name is trimmed before both the blank test and the cut to 128 characters, so
        // surrounding spaces do not use up that length.
        const QString name = group.naam.trimmed();
        if (name.isEmpty())
            continue;
        list.push_back(Json{{"nummer", group.nummer}, {"naam", name.left(128)}});
    }
    return list;
}

// The moment the last line became ready: lines ready at 12:01 and 12:04 give 12:04. Without any
// ready time the result is nullopt, and each caller picks its own substitute.
std::optional<QDateTime> latestReadyAt(const KitchenOrder& order) {
    std::optional<QDateTime> latest;
    for (const auto& line : order.lines) {
        if (line.readyAt && (!latest || *line.readyAt > *latest))
            latest = line.readyAt;
    }
    return latest;
}

} // namespace kds_portal_payloads_detail

// Bad input is handled in two ways. An answer that is no object, or lists that are no arrays,
// count as nothing received, and incomplete elements are skipped; a field of the wrong type throws
// KitchenCodecError, so no partial routing is returned.
KdsPortalRouting readKdsPortalRouting(const Json& answer) {
    namespace d = kds_portal_payloads_detail;
    KdsPortalRouting routing;
    if (!answer.is_object())
        return routing;
    const auto configured = answer.find("configured");
    // Only a real JSON true counts. An absent key, null, 1 or "true" leaves the routing
    // unconfigured, and the lists are then not read at all.
    routing.configured = configured != answer.end() && configured->is_boolean() && configured->get<bool>();
    if (!routing.configured)
        return routing;

    const auto stations = answer.find("stations");
    if (stations != answer.end() && stations->is_array()) {
        qint64 position = 0;
        for (const auto& element : *stations) {
            // Counts skipped elements as well, so the default order is the place in the portal's
            // list. If the second of three stations has no name and none has a sortOrder, the
            // others get 0 and 2.
            const qint64 index = position++;
            if (!element.is_object())
                continue;
            const QString id = d::portalText(element, "stationId").value_or(QString()).trimmed();
            const QString name = d::portalText(element, "name").value_or(QString()).trimmed();
            // Both numbers are read before the blank test below, so a wrong type throws even in a
            // station that would be skipped.
            const auto sortOrder = d::portalWhole(element, "sortOrder");
            const auto color = d::portalWhole(element, "colorArgb");
            if (id.isEmpty() || name.isEmpty())
                continue;
            routing.stations.push_back(KdsStationView{id, name, sortOrder.value_or(index), color});
        }
    }
    const auto rules = answer.find("rules");
    if (rules != answer.end() && rules->is_array()) {
        const QSet<QString> scopes{QStringLiteral("product"), QStringLiteral("category"),
                                   QStringLiteral("course")};
        for (const auto& element : *rules) {
            if (!element.is_object())
                continue;
            KdsRoutingRuleView rule;
            rule.id = d::portalText(element, "ruleId").value_or(QString()).trimmed();
            rule.scope = d::portalText(element, "scope").value_or(QString()).trimmed();
            rule.matchValue = d::portalText(element, "matchValue").value_or(QString()).trimmed();
            const auto displayName = d::portalText(element, "displayName");
            rule.stationId = d::portalText(element, "stationId");
            rule.colorArgb = d::portalWhole(element, "colorArgb");
            // A rule needs an id, one of the three known scopes and something to match. The scope
            // is compared exactly, so "Product" is skipped.
            if (rule.id.isEmpty() || !scopes.contains(rule.scope) || rule.matchValue.isEmpty())
                continue;
            if (displayName && !displayName->trimmed().isEmpty())
                rule.displayName = displayName->trimmed();
            // The size before the push is the index of this rule, so accepted rules are numbered
            // 0, 1, 2 without gaps in the order received. A sortOrder sent with a rule is not
            // read.
            rule.sortOrder = static_cast<qint64>(routing.rules.size());
            routing.rules.push_back(std::move(rule));
        }
    }
    return routing;
}

Json kdsCatalogusMelding(const std::optional<KdsRoutingConfig>& config,
                         const std::vector<TouchPointGroep>& groups, const QString& kassaSysteem,
                         const std::vector<TouchPointGroep>& kpCategories) {
    namespace d = kds_portal_payloads_detail;
    Json report = Json::object();
    report["kassaSysteem"] = kassaSysteem;
    report["kpCategories"] = d::groupList(kpCategories);
    report["groups"] = d::groupList(groups);
    // A configuration without stations and rules is reported like no configuration: localConfig is
    // null, not an object with two empty lists. The key itself is present in both cases.
    if (!config || (config->stations().empty() && config->rules().empty())) {
        report["localConfig"] = nullptr;
        return report;
    }
    // Filled while the stations are written and complete before the rules start, because each rule
    // checks its station against it.
    QSet<QString> stationIds;
    Json stations = Json::array();
    for (const auto& station : config->stations()) {
        stationIds.insert(station.id);
        Json object = Json::object();
        object["stationId"] = station.id;
        object["name"] = station.name;
        object["colorArgb"] = jsonOrNull(station.colorArgb);
        object["sortOrder"] = station.sortOrder;
        object["isActive"] = true;
        stations.push_back(std::move(object));
    }
    Json rules = Json::array();
    qint64 position = 0;
    for (const auto& rule : config->rules()) {
        Json object = Json::object();
        object["ruleId"] = rule.id;
        object["scope"] = rule.scope;
        object["matchValue"] = rule.matchValue;
        // A rule may name a station that is not in this report. It is then sent with a null
        // station, so each station id among the rules also occurs among the stations.
        object["stationId"] =
            rule.stationId && stationIds.contains(*rule.stationId) ? Json(*rule.stationId) : Json(nullptr);
        object["colorArgb"] = jsonOrNull(rule.colorArgb);
        // Numbers the rules by their place in the configuration, so the receiver can restore that
        // order.
        object["sortOrder"] = position++;
        object["displayName"] = jsonOrNull(rule.displayName);
        rules.push_back(std::move(object));
    }
    report["localConfig"] = Json{{"stations", std::move(stations)}, {"rules", std::move(rules)}};
    return report;
}

// Gives zero, one or two events. The order must be the one the event names; without an order, or
// with another id, the result is empty, as it is for event types other than lineReady and
// orderServed. `now` only fills in for a missing time.
std::vector<KdsCloudEvent> kdsCloudEvents(const std::optional<KitchenOrder>& order, const KitchenEvent& event,
                                          const QDateTime& now) {
    namespace d = kds_portal_payloads_detail;
    std::vector<KdsCloudEvent> events;
    if (!event.kitchenOrderId || !order || order->kitchenOrderId != *event.kitchenOrderId)
        return events;
    const QString source = kitchenSourceSystemName(order->sourceSystem);

    if (event.eventType == KitchenEventType::lineReady) {
        if (!event.kitchenLineId)
            return events;
        const KitchenLine* line = nullptr;
        for (const auto& candidate : order->lines) {
            if (candidate.kitchenLineId == *event.kitchenLineId)
                line = &candidate;
        }
        // The event may name a line that is not in the order or has been cancelled; neither is
        // reported as prepared.
        if (!line || line->cancelled)
            return events;
        // One value serves as both the payload's readyAt and the time of the event, so the two
        // agree even when `now` stands in.
        const QDateTime readyAt = line->readyAt.value_or(now);
        Json payload = Json::object();
        payload["stationId"] = line->stationId;
        payload["productName"] = line->productName;
        payload["quantity"] = line->quantity;
        payload["receivedAt"] = jsonUtcTime(order->createdAt);
        payload["startedAt"] = jsonOrNull(line->startedAt);
        payload["readyAt"] = jsonUtcTime(readyAt);
        payload["orderRef"] = order->sourceRef;
        payload["sourceSystem"] = source;
        events.push_back({QStringLiteral("kitchen.line.prepared"),
                          QStringLiteral("kds-line-prep-") + line->kitchenLineId, readyAt,
                          jsonText(payload)});
        // The order event follows the line event when the order as a whole is ready. With three
        // lines of which one is cancelled, the lineReady that finds the order ready gives both
        // events, with linesCount 2. A later lineReady on the same order builds the order event
        // again under the same key.
        if (order->status == KitchenOrderStatus::ready) {
            const QDateTime orderReady = d::latestReadyAt(*order).value_or(now);
            int live = 0;
            for (const auto& candidate : order->lines)
                live += candidate.cancelled ? 0 : 1;
            Json ready = Json::object();
            ready["orderRef"] = order->sourceRef;
            ready["receivedAt"] = jsonUtcTime(order->createdAt);
            ready["readyAt"] = jsonUtcTime(orderReady);
            ready["linesCount"] = live;
            ready["sourceSystem"] = source;
            events.push_back({QStringLiteral("kitchen.order.ready"),
                              QStringLiteral("kds-order-ready-") + order->kitchenOrderId, orderReady,
                              jsonText(ready)});
        }
    } else if (event.eventType == KitchenEventType::orderServed) {
        // Needs no line id, since it concerns the whole order. A missing served time becomes
        // `now`, but a missing ready time stays null in the payload.
        const QDateTime servedAt = order->servedAt.value_or(now);
        Json payload = Json::object();
        payload["orderRef"] = order->sourceRef;
        payload["receivedAt"] = jsonUtcTime(order->createdAt);
        payload["readyAt"] = jsonOrNull(d::latestReadyAt(*order));
        payload["servedAt"] = jsonUtcTime(servedAt);
        payload["sourceSystem"] = source;
        events.push_back({QStringLiteral("kitchen.order.served"),
                          QStringLiteral("kds-order-served-") + order->kitchenOrderId, servedAt,
                          jsonText(payload)});
    }
    return events;
}

// Takes the events in the order given, so a line event is offered before its order event. Returns
// how many were really inserted; skipped keys and inserts that report false do not count.
int enqueueKdsCloudEvents(AppDatabase& database, const std::vector<KdsCloudEvent>& events,
                          const KdsOutboxIdentity& identity, IdSource& ids) {
    SyncEventOutboxRepository outbox(database);
    int queued = 0;
    for (const auto& event : events) {
        // Tested before a new id is taken, so a repeated event uses up no id.
        if (outbox.existsForIdempotencyKey(event.idempotencyKey))
            continue;
        const QString id = ids.newId();
        // The fields are filled by position, so their order must follow SyncEventOutboxInsert. The
        // new id is deliberately passed for both of the first two.
        SyncEventOutboxInsert insert{id,
                                     id,
                                     event.idempotencyKey,
                                     identity.tenantId,
                                     identity.locationId,
                                     identity.deviceId,
                                     event.eventType,
                                     1,
                                     event.payloadJson,
                                     event.occurredAt};
        queued += outbox.insertPending(insert) ? 1 : 0;
    }
    return queued;
}

} // namespace venquil
