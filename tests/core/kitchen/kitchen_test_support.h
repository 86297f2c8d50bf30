/*
 * Builds lines, ticket payloads and events, and runs a KitchenEngine whose output lands in plain
 * containers that tests can inspect. The usual path is ticketLine into ticket, ticket into
 * orderReceived, and the resulting event into the engine's handleEvent. The harness confirms each
 * persist request at once, so a test sees the outcome without waiting for storage. Clock and ids
 * are predictable, which lets tests compare exact times and ids.
 */
#pragma once

// Builders and an engine harness shared by the kitchen tests.

#include "core/domain/kitchen/kitchen_order.h"
#include "core/domain/kitchen/kitchen_order_codec.h"
#include "core/json/qt_json.h"
#include "core/kitchen/kitchen_engine.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <mutex>
#include <vector>

namespace venquil::kitchen_testing {

// 10 March 2026, 12:00 in Amsterdam.
inline QDateTime baseTime() {
    // Qt::LocalTime uses the time zone of the process, so the instant behind this value depends on
    // the machine. Derive expected times from this function and not from fixed epoch numbers.
    return QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);
}

// Sets no startedAt, stagedAt or readyAt, whatever the status. A test that depends on those times
// has to add them itself.
inline KitchenLine makeLine(const QString& id, const QString& orderId, int quantity = 1, int course = 0,
                            KitchenLineStatus status = KitchenLineStatus::pending,
                            const QString& product = QStringLiteral("Friet"),
                            const QString& station = QStringLiteral("default")) {
    KitchenLine line;
    line.kitchenLineId = id;
    line.kitchenOrderId = orderId;
    line.productName = product;
    line.quantity = quantity;
    line.stationId = station;
    line.courseNumber = course;
    line.status = status;
    // Status and flag both express cancellation. Deriving one from the other keeps a built line
    // consistent.
    line.cancelled = status == KitchenLineStatus::cancelled;
    line.createdAt = baseTime();
    line.updatedAt = baseTime();
    return line;
}

// A ticket line object of the payload codec.
inline Json ticketLine(const QString& id, const QString& product, int quantity = 1, int course = 0,
                       bool cancelled = false, const QString& station = QStringLiteral("default")) {
    Json line = Json::object();
    line["kitchen_line_id"] = id;
    line["product_name"] = product;
    line["quantity"] = quantity;
    line["station_id"] = station;
    line["course_number"] = course;
    line["cancelled"] = cancelled;
    return line;
}

inline Json ticket(const QString& orderId, const QString& sourceRef, std::vector<Json> lines) {
    Json map = Json::object();
    map["kitchen_order_id"] = orderId;
    map["source_ref"] = sourceRef;
    map["source_system"] = "venquil";
    Json list = Json::array();
    for (auto& line : lines)
        list.push_back(std::move(line));
    map["lines"] = list;
    return map;
}

// The ids follow from sourceEventId: "src-1" gives eventId "evt-src-1". Two calls with the same
// sourceEventId therefore produce events with equal ids, so use a new one for each event that
// should count as distinct.
inline KitchenEvent orderReceived(const QString& sourceEventId, const Json& order, bool bijboeking = false,
                                  bool retour = false, QDateTime occurredAt = baseTime()) {
    Json payload = Json::object();
    payload["kitchen_order"] = order;
    payload["bijboeking"] = bijboeking;
    payload["retour"] = retour;
    KitchenEvent event;
    event.eventId = QStringLiteral("evt-") + sourceEventId;
    event.eventType = KitchenEventType::orderReceived;
    // Read back from the ticket, so the event and its payload name the same source order. A ticket
    // without source_ref gives an empty id.
    event.sourceOrderId = QString::fromStdString(order.value("source_ref", std::string()));
    event.sourceSystem = KitchenSourceSystem::venquil;
    event.sourceEventId = sourceEventId;
    event.payload = jsonText(payload);
    event.occurredAt = occurredAt;
    return event;
}

struct Cancellation {
    QString key;
    int aantal;
    QString naam;
};

// Unlike orderReceived, this always uses "order" as the source order id. The lines to cancel are
// named only by the entries in the payload.
inline KitchenEvent registerCancellation(const QString& sourceEventId,
                                         const std::vector<Cancellation>& entries) {
    Json list = Json::array();
    for (const auto& entry : entries) {
        Json item = Json::object();
        item["bron_regel_id"] = entry.key;
        item["aantal"] = entry.aantal;
        // An empty naam leaves the key out altogether, so tests can cover payloads with and
        // without it.
        if (!entry.naam.isEmpty())
            item["naam"] = entry.naam;
        list.push_back(item);
    }
    Json payload = Json::object();
    payload["annulering"] = list;
    KitchenEvent event;
    event.eventId = QStringLiteral("evt-") + sourceEventId;
    event.eventType = KitchenEventType::lineCancelled;
    event.sourceOrderId = QStringLiteral("order");
    event.sourceSystem = KitchenSourceSystem::venquil;
    event.sourceEventId = sourceEventId;
    event.payload = jsonText(payload);
    event.occurredAt = baseTime();
    return event;
}

// An engine on a fixed clock with predictable ids, recording its log lines, its recorded events, the orders
// it persisted and what it published.
struct EngineHarness {
    FixedClock clock{baseTime()};
    SequenceIdSource ids{QStringLiteral("id")};
    // Held by the log callback, clearRecords and logs whenever they touch logLines. Read log lines
    // through logs(), which returns a copy made under the lock.
    std::mutex mutex;
    QStringList logLines;
    std::vector<KitchenEvent> events;
    std::vector<KitchenOrder> persisted;
    std::vector<std::vector<KitchenOrder>> published;
    std::vector<KitchenOrder> attention;
    // Keep the engine as the last member. It is given the clock, the ids and a callback that
    // writes to the members above, and C++ builds members in declaration order and destroys them
    // in reverse, so they exist before it and outlive it.
    KitchenEngine engine{[this](const QString& line) {
                             std::lock_guard lock(mutex);
                             logLines.push_back(line);
                         },
                         clock, ids};

    EngineHarness() {
        engine.setPersistOrderCallback(
            [this](const KitchenOrder& order, const KitchenEngine::PersistDone& done) {
                // The order is recorded before done is called, so the record is already there when
                // the engine carries on. Both persist callbacks report success within the call. A
                // test of failure or delay has to install its own callback.
                persisted.push_back(order);
                done(true);
            });
        engine.setPersistEventCallback(
            [this](const KitchenEvent& event, const KitchenEngine::PersistDone& done) {
                events.push_back(event);
                done(true);
            });
        // Each publication is kept as its own vector, so a test can count them and compare
        // successive states.
        engine.ordersStream().listen(
            [this](const KitchenOrderList& list) { published.push_back(list.toVector()); });
        engine.newOrderStream().listen([this](const KitchenOrder& order) { attention.push_back(order); });
    }

    // An unknown id makes value() throw, which fails the test at once instead of giving it an
    // empty order.
    KitchenOrder order(const QString& id) const { return engine.order(id).value(); }
    KitchenLine line(const QString& orderId, const QString& lineId) const {
        // The loop runs over a member of the temporary that order() returns. Naming the member
        // directly keeps that temporary alive for the whole loop, and the found line is returned
        // as a copy because the order is gone afterwards.
        for (const auto& line : order(orderId).lines) {
            if (line.kitchenLineId == lineId)
                return line;
        }
        throw std::runtime_error("no line " + lineId.toStdString());
    }

    // Engine events (source system kds) by type name, in order.
    QStringList eventTypes() const {
        QStringList types;
        for (const auto& event : events) {
            if (event.sourceSystem == KitchenSourceSystem::kds)
                types.push_back(kitchenEventTypeName(event.eventType));
        }
        return types;
    }
    // The index counts only events from source system kds, in line with eventTypes. With recorded
    // sources venquil, kds, kds, index 1 gives the third record. An index past the end throws.
    Json payloadOf(std::size_t engineEventIndex) const {
        std::size_t seen = 0;
        for (const auto& event : events) {
            if (event.sourceSystem != KitchenSourceSystem::kds)
                continue;
            if (seen++ == engineEventIndex)
                return Json::parse(event.payload.toStdString());
        }
        throw std::runtime_error("no such event");
    }
    // Empties the records only. The engine keeps its orders, and the id sequence is not reset, so
    // ids handed out afterwards do not start over.
    void clearRecords() {
        std::lock_guard lock(mutex);
        logLines.clear();
        events.clear();
        persisted.clear();
        published.clear();
        attention.clear();
    }
    QStringList logs() {
        std::lock_guard lock(mutex);
        return logLines;
    }
};

} // namespace venquil::kitchen_testing
