/*
 * Keeps the kitchen's orders in memory and moves their lines through the kitchen states. Events
 * from the registered sources enter through handleEvent, screen commands through the public line
 * and order methods; most of both end in lineCommand, which checks and makes one transition. A
 * change replaces the whole order through replaceOrderLines, which derives the statuses again,
 * stores, publishes and saves. Pointers from find therefore go stale after a change, and the code
 * looks the order up again or works on a copy. Seed orders and attach listeners before start(),
 * since the streams buffer nothing.
 */
#include "core/kitchen/kitchen_engine.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/domain/kitchen/kitchen_bewaren.h"
#include "core/domain/kitchen/kitchen_json.h"
#include "core/domain/kitchen/kitchen_order_codec.h"
#include "core/domain/kitchen/kitchen_transitions.h"
#include "core/json/peer_json.h"
#include "core/kitchen/kitchen_order_source.h"
#include "core/kitchen/kitchen_status_publisher.h"

#include <algorithm>
#include <memory>

namespace venquil {

using T = KitchenTransitions;
using E = KitchenEventType;
using S = KitchenLineStatus;

namespace {

const QString& kLogPrefix() {
    static const QString value = QStringLiteral("[KitchenEngine] ");
    return value;
}

bool isOpen(const KitchenOrder& order) {
    return order.status != KitchenOrderStatus::served && order.status != KitchenOrderStatus::cancelled;
}

// Compares the origin and not the line id, because a piece made by splitLine has a fresh id. The
// dash belongs to the match: key "12" fits origin "K7-12" but not "K7-112".
bool madeFrom(const KitchenLine& line, const QString& key) {
    return line.originId().endsWith(QLatin1Char('-') + key);
}

// Which types a line command can carry out at all. It must list the same types as transition
// below: a type missing here is refused, one missing there would be recorded without changing the
// line.
bool accepts(E type, const KitchenLine& line) {
    switch (type) {
    case E::lineStarted:
        return T::canStartLine(line);
    case E::lineHold:
        return T::canHoldLine(line);
    case E::lineResume:
        return T::canResumeLine(line);
    case E::lineReady:
        return T::canReadyLine(line);
    case E::lineStaged:
        return T::canStageLine(line);
    case E::lineServed:
        return T::canServeLine(line);
    case E::lineReverted:
        return T::canRevertLine(line);
    case E::lineCancelled:
        return T::canCancelLine(line);
    default:
        return false;
    }
}

KitchenLine transition(E type, const KitchenLine& line, const QDateTime& now) {
    switch (type) {
    case E::lineStarted:
        return T::startLine(line, now);
    case E::lineHold:
        return T::holdLine(line, now);
    case E::lineResume:
        return T::resumeLine(line, now);
    case E::lineReady:
        return T::readyLine(line, now);
    case E::lineStaged:
        return T::stageLine(line, now);
    case E::lineServed:
        return T::serveLine(line, now);
    case E::lineReverted:
        return T::revertLine(line, now);
    case E::lineCancelled:
        return T::cancelLine(line, now);
    default:
        return line;
    }
}

// The index holds for this order object only; a split or a merge moves the lines of its successor.
std::optional<std::size_t> indexOfLine(const KitchenOrder& order, const QString& lineId) {
    for (std::size_t i = 0; i < order.lines.size(); ++i) {
        if (order.lines[i].kitchenLineId == lineId)
            return i;
    }
    return std::nullopt;
}

// Needs a pointer that holds an exception, since rethrowing a null one is undefined.
QString kitchenEngineErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("onbekende fout");
    }
}

// The end of a persistence job, told on the thread where it ended: a failure is logged there.
KitchenEngine::PersistDone logFailure(std::shared_ptr<const KitchenEngine::LogFunction> log,
                                      const QString& prefix) {
    // Captures the shared log function and the prefix by value, not the engine, so a job may end
    // on another thread or after the engine is gone.
    return KitchenEngine::PersistDone([log, prefix](const TaskOutcome<bool>& ended) {
        if (ended || ended.holds<OnceReplyDropped>())
            return;
        (*log)(kLogPrefix() + prefix + kitchenEngineErrorText(ended.error()));
    });
}

} // namespace

KitchenEngine::KitchenEngine(LogFunction log, const Clock& clock, IdSource& ids)
    : _log(std::make_shared<const LogFunction>(log ? std::move(log)
                                                   : LogFunction([](const QString& line) { vlog(line); }))),
      _clock(clock), _ids(ids) {}

// The callbacks given to the sources capture this engine, so they must be withdrawn before it
// goes.
KitchenEngine::~KitchenEngine() {
    stop();
}

QDateTime KitchenEngine::now() const {
    return _clock.nowUtc().toLocalTime();
}

void KitchenEngine::log(const QString& message) const {
    (*_log)(kLogPrefix() + message);
}

// ---- life cycle ----------------------------------------------------------------------------------------

void KitchenEngine::seedOrders(const std::vector<KitchenOrder>& orders) {
    // Stored without publishing, saving or announcing: these orders come back from storage, and
    // start() shows them.
    for (const auto& order : orders)
        put(order);
}

// The ids come without a time, so their retention in ruimGeheugenOp counts from now. An id already
// known keeps its own time.
void KitchenEngine::seedProcessedEventIds(const QSet<QString>& ids) {
    const QDateTime seenAt = now();
    for (const auto& id : ids) {
        if (!_processedEventIds.contains(id))
            _processedEventIds.insert(id, seenAt);
    }
}

// The source is kept as a bare pointer and must stay alive until stop() has unsubscribed from it.
void KitchenEngine::registerSource(KitchenOrderSource& source) {
    const int token =
        source.subscribe([this](const KitchenEvent& event) { handleEvent(event); },
                         [this](const QString& error) { log(QStringLiteral("Source-fout: ") + error); });
    _subscriptions.emplace_back(&source, token);
    log(QStringLiteral("Bron geregistreerd: ") + source.sourceSystemId());
}

void KitchenEngine::start() {
    publishAll();
    log(QStringLiteral("Gestart (%1 orders hersteld)").arg(_orders.size()));
}

// Clearing the list makes a second call, such as the one from the destructor, do nothing.
void KitchenEngine::stop() {
    for (const auto& [source, token] : _subscriptions)
        source->unsubscribe(token);
    _subscriptions.clear();
}

// Closing drops the listeners and turns later publishing into nothing. The sources stay
// subscribed; that is the work of stop().
void KitchenEngine::dispose() {
    _ordersStream.close();
    _newOrderStream.close();
}

// Null and a publisher already in the list are ignored. The pointer is not owned, so a publisher
// has to be removed before it is destroyed.
void KitchenEngine::addStatusPublisher(KitchenStatusPublisher* publisher) {
    if (publisher && std::find(_publishers.begin(), _publishers.end(), publisher) == _publishers.end())
        _publishers.push_back(publisher);
}

void KitchenEngine::removeStatusPublisher(KitchenStatusPublisher* publisher) {
    _publishers.erase(std::remove(_publishers.begin(), _publishers.end(), publisher), _publishers.end());
}

// ---- orders in memory ----------------------------------------------------------------------------------

const KitchenOrder* KitchenEngine::find(const QString& orderId) const {
    // Gives a pointer to the order held in _orders, or null. put() swaps that order for a new
    // object, so do not use the pointer after a call that changes the order.
    const auto it = _positions.constFind(orderId);
    return it == _positions.constEnd() ? nullptr : &_orders[*it];
}

void KitchenEngine::put(const KitchenOrder& order) {
    // A new order in place of the old one: lists handed out earlier keep the old one, and share the rest.
    auto shared = std::make_shared<const KitchenOrder>(order);
    const auto it = _positions.constFind(order.kitchenOrderId);
    // A known order keeps its place in the list, so the positions of the others stay right.
    if (it != _positions.constEnd()) {
        _orders.set(*it, std::move(shared));
        return;
    }
    // The position is the size before the push, so these two lines cannot change places.
    _positions.insert(order.kitchenOrderId, _orders.size());
    _orders.push_back(std::move(shared));
}

std::vector<KitchenOrder> KitchenEngine::openOrders() const {
    std::vector<KitchenOrder> list;
    for (const KitchenOrder& order : _orders) {
        if (isOpen(order))
            list.push_back(order);
    }
    // Oldest first; the stable sort leaves orders with the same time in the order in which they
    // came in. takeQuantityForProduct relies on this to serve the longest waiting order first.
    std::stable_sort(list.begin(), list.end(),
                     [](const KitchenOrder& a, const KitchenOrder& b) { return a.createdAt < b.createdAt; });
    return list;
}

std::optional<KitchenOrder> KitchenEngine::order(const QString& kitchenOrderId) const {
    if (const KitchenOrder* found = find(kitchenOrderId))
        return *found;
    return std::nullopt;
}

// The guards count, so with nested ones just the outermost publishes, and only when publishAll was
// asked for meanwhile. Listeners run inside this destructor and must not let an exception out, as
// that would end the program.
KitchenEngine::PublishOnce::~PublishOnce() {
    if (--_engine._publishHeld > 0 || !_engine._publishPending)
        return;
    // Cleared before publishing, so that a command given by a listener starts with a fresh flag.
    _engine._publishPending = false;
    _engine.publishAll();
}

void KitchenEngine::publishAll() {
    // While a guard is held the request is just noted; ten requests within one command become one
    // published list.
    if (_publishHeld > 0) {
        _publishPending = true;
        return;
    }
    // The list as it is now, also for listeners told after one that changes the orders again.
    const KitchenOrderList published = _orders;
    _ordersStream.publish(published);
}

// ---- persistence and events ----------------------------------------------------------------------------

void KitchenEngine::persistOrder(const KitchenOrder& order) {
    if (!_persistOrderCallback)
        return;
    // A failure can come in two ways: thrown at once by the callback, or told later through the
    // PersistDone. Both end in the log, and the change in memory stays.
    try {
        _persistOrderCallback(order, logFailure(_log, QStringLiteral("persistOrder mislukt: ")));
    } catch (...) {
        log(QStringLiteral("persistOrder mislukt: ") + kitchenEngineErrorText(std::current_exception()));
    }
}

void KitchenEngine::persistEventRecord(const KitchenEvent& event) {
    if (!_persistEventCallback)
        return;
    try {
        _persistEventCallback(event, logFailure(_log, QStringLiteral("persistEvent mislukt: ")));
    } catch (...) {
        log(QStringLiteral("persistEvent mislukt: ") + kitchenEngineErrorText(std::current_exception()));
    }
}

// Writes down what the kitchen itself did. The event goes straight to storage and not through
// handleEvent, so it is not carried out a second time. Without a line id it concerns the whole
// order.
void KitchenEngine::recordEvent(KitchenEventType type, const KitchenOrder& order, const Json& payload,
                                const std::optional<QString>& lineId,
                                const std::optional<QString>& stationId) {
    KitchenEvent event;
    event.eventId = _ids.newId();
    event.eventType = type;
    event.sourceOrderId = order.sourceRef;
    event.kitchenOrderId = order.kitchenOrderId;
    event.kitchenLineId = lineId;
    event.sourceSystem = KitchenSourceSystem::kds;
    event.sourceEventId = QStringLiteral("kds-") + event.eventId;
    event.sourceSequence = 0;
    event.stationId = stationId;
    event.actorRef = _actor;
    event.payload = jsonText(payload);
    event.occurredAt = now();
    persistEventRecord(event);
}

void KitchenEngine::announceOrder(const KitchenOrder& order) {
    // Tells the publishers a status once: the same status as the last one told for this order is
    // passed over.
    const auto it = _announcedStatus.constFind(order.kitchenOrderId);
    if (it != _announcedStatus.constEnd() && *it == order.status)
        return;
    // Noted before the publishers are called, so that one calling back into the engine does not
    // get the same status again.
    _announcedStatus.insert(order.kitchenOrderId, order.status);
    // A copy of the list keeps this loop valid when a publisher is added or removed during the
    // call.
    const auto publishers = _publishers;
    for (KitchenStatusPublisher* publisher : publishers)
        publisher->orderStatusChanged(order, order.status);
}

// Unlike the order status, nothing is remembered here: a course that becomes ready again after a
// line went back is told again.
void KitchenEngine::announceCourse(const KitchenOrder& order, const KitchenCourse& course) {
    const auto publishers = _publishers;
    for (KitchenStatusPublisher* publisher : publishers)
        publisher->courseReady(order, course);
}

// ---- intake --------------------------------------------------------------------------------------------

void KitchenEngine::handleEvent(const KitchenEvent& event) {
    // A source may deliver an event twice; the second one stops here, before it is saved or
    // handled.
    if (_processedEventIds.contains(event.sourceEventId)) {
        log(QStringLiteral("Dedup: ") + event.sourceEventId);
        return;
    }
    // An event without a key cannot be recognised again; it is handled but not remembered.
    if (!event.sourceEventId.isEmpty())
        _processedEventIds.insert(event.sourceEventId, now());
    // Saved before it is handled, so an event whose payload turns out to be unusable is still on
    // record.
    persistEventRecord(event);

    switch (event.eventType) {
    case E::orderReceived:
        reduceOrderReceived(event);
        break;
    case E::lineCancelled:
        // An event that names one kitchen line cancels it directly. It was saved just above, hence
        // the last argument false, which keeps lineCommand from recording the cancellation again.
        // Without both ids the payload must name register lines.
        if (event.kitchenOrderId && event.kitchenLineId)
            lineCommand(*event.kitchenOrderId, *event.kitchenLineId, E::lineCancelled, true, false);
        else
            annuleerVanuitPayload(event.payload);
        break;
    // Other types are saved but change no order.
    default:
        break;
    }
}

// Finds the open order that holds a line of this register key. When several do, the newest wins:
// of orders made at 18:00 and 18:20 it is the one of 18:20, and with equal times the one later in
// the list.
const KitchenOrder* KitchenEngine::openBonVan(const QString& key) const {
    const KitchenOrder* best = nullptr;
    for (const KitchenOrder& order : _orders) {
        const KitchenOrder* candidate = &order;
        if (!isOpen(*candidate))
            continue;
        const bool holds = std::any_of(candidate->lines.begin(), candidate->lines.end(),
                                       [&](const KitchenLine& line) { return madeFrom(line, key); });
        if (holds && (!best || candidate->createdAt >= best->createdAt))
            best = candidate;
    }
    return best;
}

void KitchenEngine::reduceOrderReceived(const KitchenEvent& event) {
    std::optional<KitchenOrder> ticket;
    bool bijboeking = false;
    bool retour = false;
    try {
        const Json payload = parsePeerJsonOrThrow(event.payload);
        if (const Json* map = kitchen_json::member(payload, "kitchen_order"))
            ticket = KitchenOrderCodec::fromMap(*map, event.occurredAt);
        // Only a JSON true sets these flags; a missing field, the number 1 or the text "true"
        // counts as false.
        bijboeking = payload.value("bijboeking", Json()) == Json(true);
        retour = payload.value("retour", Json()) == Json(true);
    } catch (const std::exception& e) {
        log(QStringLiteral("orderReceived payload-fout: ") + QString::fromUtf8(e.what()));
        // The flags are read after the order was built, so an error there must also drop the
        // order.
        ticket.reset();
    }
    if (!ticket) {
        log(QStringLiteral("orderReceived: geen bruikbare order in payload"));
        return;
    }

    // An addition to something already ordered: its lines go into the open orders that hold the
    // same register line, and what finds no such order stays behind as a ticket of its own. When
    // the ticket's order is already known, this part is skipped and the check below turns the
    // ticket away.
    if (bijboeking && !find(ticket->kitchenOrderId)) {
        const QString prefix = ticket->kitchenOrderId + QLatin1Char('-');
        std::vector<KitchenLine> staying;
        for (const auto& line : ticket->lines) {
            // The register key is what follows the order id: in ticket "K7" the line "K7-12" has
            // key "12". A line id built otherwise gives an empty key and stays on the ticket.
            const QString key =
                line.kitchenLineId.startsWith(prefix) ? line.kitchenLineId.mid(prefix.size()) : QString();
            const KitchenOrder* target = key.isEmpty() ? nullptr : openBonVan(key);
            if (!target) {
                staying.push_back(line);
                continue;
            }
            // A copy, because replaceOrderLines puts a new object in the place that target points
            // to.
            const KitchenOrder targetOrder = *target;
            // The line moves to the other order but keeps its own id, so a later cancellation by
            // register key still finds it.
            const KitchenLine added =
                line.copyWith({.kitchenOrderId = targetOrder.kitchenOrderId, .updatedAt = now()});
            auto lines = targetOrder.lines;
            lines.push_back(added);
            replaceOrderLines(targetOrder, std::move(lines));
            const KitchenOrder updated = *find(targetOrder.kitchenOrderId);
            Json payload = Json::object();
            payload["product_name"] = added.productName;
            payload["quantity"] = added.quantity;
            recordEvent(E::lineAdded, updated, payload, added.kitchenLineId, added.stationId);
            // The order is not new, but it changed and needs attention on the screens.
            _newOrderStream.publish(updated);
            log(QStringLiteral("Bijboeking ") + added.productName + QStringLiteral(" × ") +
                QString::number(added.quantity) + QStringLiteral(" in bon ") + updated.sourceRef);
        }
        // Nothing left over means no order has to be made from this ticket.
        if (staying.empty())
            return;
        ticket->lines = std::move(staying);
    }

    // The same ticket can come again under another event id, which the check in handleEvent does
    // not catch. The order in memory, with the work already done on it, wins.
    if (find(ticket->kitchenOrderId)) {
        log(QStringLiteral("Order al bekend: ") + ticket->sourceRef);
        return;
    }

    const bool anyActive = std::any_of(ticket->lines.begin(), ticket->lines.end(),
                                       [](const KitchenLine& l) { return !l.cancelled; });
    // A ticket without an active line, so also one without lines, gives the kitchen nothing to
    // make. A retour is let through all the same.
    if (!anyActive && !retour) {
        log(QStringLiteral("orderReceived zonder actieve regels: ") + ticket->sourceRef);
        return;
    }

    // Course and order statuses are derived from the lines; what the ticket says about them is not
    // used.
    std::vector<KitchenCourse> courses;
    for (const auto& course : ticket->courses)
        courses.push_back(T::deriveCourseStatus(course, ticket->lines));
    const KitchenOrder order = ticket->copyWith(
        {.status = T::deriveOrderStatus(ticket->lines), .courses = std::move(courses), .updatedAt = now()});
    // Into memory first, so that listeners and publishers who ask the engine for the order find
    // it.
    put(order);
    publishAll();
    persistOrder(order);
    if (!retour)
        announceOrder(order);
    _newOrderStream.publish(order);
    log(QStringLiteral("Nieuwe order: ") + order.sourceRef + QStringLiteral(" (") +
        QString::number(order.lines.size()) + QStringLiteral(" regels)"));
}

// Carries out the cancellation entries of a payload one by one. A payload without "annulering" is
// ignored; a field of the wrong type ends the loop through the catch below, and the entries
// handled before it stay cancelled.
void KitchenEngine::annuleerVanuitPayload(const QString& payloadText) {
    try {
        const Json payload = parsePeerJsonOrThrow(payloadText);
        const Json* entries = kitchen_json::member(payload, "annulering");
        if (!entries)
            return;
        if (!entries->is_array())
            throw KitchenCodecError(QStringLiteral("veld \"annulering\": lijst verwacht"));
        for (const auto& entry : *entries) {
            const auto key = kitchen_json::optString(entry, "bron_regel_id");
            const int aantal = kitchen_json::optInt(entry, "aantal").value_or(0);
            const auto naam = kitchen_json::optString(entry, "naam");
            // A missing "aantal" was read as 0 and is skipped here, like an entry without a key.
            if (!key || aantal < 1)
                continue;
            const int notFound = annuleerBronRegels(*key, aantal);
            QString line = QStringLiteral("Annulering van de kassa: ") + naam.value_or(*key) +
                           QStringLiteral(" × ") + QString::number(aantal);
            if (notFound >= 1)
                line += QStringLiteral(" (") + QString::number(notFound) + QStringLiteral(" niet gevonden)");
            log(line);
            // True when at least one piece was cancelled: with 3 asked and 1 not found, 2 were,
            // and the screens must draw attention to it.
            if (notFound < aantal) {
                // Listeners may change the orders while they are told, so the loop runs over its
                // own list.
                const KitchenOrderList orders = _orders;
                for (const auto& order : orders) {
                    const bool hit =
                        std::any_of(order.lines.begin(), order.lines.end(),
                                    [&](const KitchenLine& l) { return l.cancelled && madeFrom(l, *key); });
                    if (hit)
                        _newOrderStream.publish(order);
                }
            }
        }
    } catch (const std::exception& e) {
        log(QStringLiteral("annulering payload-fout: ") + QString::fromUtf8(e.what()));
    }
}

// Cancels up to count pieces of a register line, newest order first, and returns how many could
// not be found. Asked for 3 with one line of 2 in the kitchen, it cancels that line and returns 1.
int KitchenEngine::annuleerBronRegels(const QString& key, int count) {
    const PublishOnce once(*this);
    int remaining = count;
    if (key.isEmpty())
        return remaining;
    // Ids and times instead of pointers, since each cancellation replaces an order object.
    std::vector<std::pair<QString, QDateTime>> orders;
    for (const KitchenOrder& order : _orders)
        orders.emplace_back(order.kitchenOrderId, order.createdAt);
    std::stable_sort(orders.begin(), orders.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });

    for (const auto& [orderId, createdAt] : orders) {
        if (remaining <= 0)
            break;
        const KitchenOrder* order = find(orderId);
        if (!order)
            continue;
        std::vector<KitchenLine> candidates;
        for (const auto& line : order->lines) {
            // Served lines are left out: what has gone to the guest cannot be cancelled any more.
            if (!line.cancelled && line.status != S::cancelled && line.status != S::served &&
                madeFrom(line, key))
                candidates.push_back(line);
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const KitchenLine& a, const KitchenLine& b) {
                             // Goes by the numeric value of the status, so changing the order of
                             // that enum also changes which lines are cancelled first.
                             return static_cast<int>(a.status) < static_cast<int>(b.status);
                         });
        for (const auto& candidate : candidates) {
            if (remaining <= 0)
                break;
            const KitchenOrder* current = find(orderId);
            if (!current)
                break;
            // The earlier cancellations in this loop may have merged or moved lines, so the line
            // is looked up again by id and its present quantity is used.
            const auto index = indexOfLine(*current, candidate.kitchenLineId);
            if (!index)
                continue;
            const KitchenLine line = current->lines[*index];
            if (!T::canCancelLine(line))
                continue;
            // Only part of the line has to go. With 2 remaining and a line of 5, the split leaves
            // 3 in place and makes a piece of 2, and just that piece is cancelled.
            if (remaining < line.quantity) {
                if (const auto piece = splitLine(orderId, line.kitchenLineId, remaining))
                    lineCommand(orderId, *piece, E::lineCancelled);
                remaining = 0;
            } else {
                lineCommand(orderId, line.kitchenLineId, E::lineCancelled);
                remaining -= line.quantity;
            }
        }
    }
    return std::max(remaining, 0);
}

// ---- change steps --------------------------------------------------------------------------------------

bool KitchenEngine::lineCommand(const QString& orderId, const QString& lineId, KitchenEventType type,
                                bool emitOrderEvent, bool recordLineEvent) {
    // The common path of a line change: look up, check, make the transition, store. It returns
    // false and changes nothing when the order or line is unknown or its state does not allow the
    // step.
    const KitchenOrder* order = find(orderId);
    if (!order)
        return false;
    const auto index = indexOfLine(*order, lineId);
    if (!index || !accepts(type, order->lines[*index]))
        return false;
    const KitchenLine newLine = transition(type, order->lines[*index], now());
    replaceLine(orderId, *index, newLine, recordLineEvent ? std::optional(type) : std::nullopt,
                Json::object(), emitOrderEvent);

    // Commands over a whole order pass false here and record a single order event after their
    // loop, instead of testing for it at each line.
    if (emitOrderEvent) {
        // Looked up again, because replaceLine stored a new order and may have merged its pieces
        // as well.
        if (const KitchenOrder* updated = find(orderId)) {
            Json payload = Json::object();
            payload["source_ref"] = updated->sourceRef;
            if (type == E::lineServed && updated->status == KitchenOrderStatus::served)
                recordEvent(E::orderServed, *updated, payload);
            else if (type == E::lineStaged && T::isFullyStaged(updated->lines))
                recordEvent(E::orderStaged, *updated, payload);
        }
    }
    return true;
}

// Stores one changed line and then deals with what follows from it, in a fixed order: the line
// event, the merging of pieces, the order status, the course. Without a type no line event is
// recorded.
void KitchenEngine::replaceLine(const QString& orderId, std::size_t index, const KitchenLine& newLine,
                                std::optional<KitchenEventType> type, const Json& extraPayload,
                                bool emitOrderEvent) {
    const KitchenOrder* order = find(orderId);
    if (!order || index >= order->lines.size())
        return;
    // Read now, since the order pointer no longer shows the present state once the lines are
    // replaced.
    const KitchenOrderStatus previous = order->status;
    auto lines = order->lines;
    lines[index] = newLine;
    replaceOrderLines(*order, std::move(lines));
    const KitchenOrder* updated = find(orderId);
    if (!updated)
        return;

    // Recorded before the merge, which may take this line into an earlier piece and so remove its
    // id from the order.
    if (type) {
        Json payload = Json::object();
        payload["product_name"] = newLine.productName;
        payload["status"] = kitchenLineStatusName(newLine.status);
        // Written last, so an extra key with the same name replaces the standard value.
        for (const auto& [key, value] : extraPayload.items())
            payload[key] = value;
        recordEvent(*type, *updated, payload, newLine.kitchenLineId, newLine.stationId);
    }
    // Its new status may now equal that of another piece of the same origin.
    if (newLine.splitOrigin)
        mergeSplitLines(orderId);

    const KitchenOrder* current = find(orderId);
    if (!current)
        return;
    // Publishers are called with this copy, so it stays valid even if one of them calls back and
    // changes the order.
    const KitchenOrder snapshot = *current;
    if (emitOrderEvent && snapshot.status != previous)
        announceOrder(snapshot);
    // Only a line that has just become ready can complete its course. The course status was
    // derived again when the lines were stored, so it already counts this line.
    if (newLine.status == S::ready && !newLine.cancelled) {
        for (const auto& course : snapshot.courses) {
            if (course.courseNumber != newLine.courseNumber || course.status != KitchenOrderStatus::ready)
                continue;
            Json payload = Json::object();
            payload["course_number"] = course.courseNumber;
            recordEvent(E::courseReady, snapshot, payload);
            announceCourse(snapshot, course);
            break;
        }
    }
}

// Puts new lines into an order and brings all that depends on them up to date. Saving happens at
// each call, while publishing can be held back by a PublishOnce: five lines made ready in one
// command are saved at least five times but published once.
void KitchenEngine::replaceOrderLines(const KitchenOrder& order, std::vector<KitchenLine> lines,
                                      bool clearServedAt) {
    const QDateTime at = now();
    // The statuses must be derived before the lines are moved into the new order below.
    const KitchenOrderStatus status = T::deriveOrderStatus(lines);
    std::vector<KitchenCourse> courses;
    courses.reserve(order.courses.size());
    for (const auto& course : order.courses)
        courses.push_back(T::deriveCourseStatus(course, lines));
    const bool served = status == KitchenOrderStatus::served;
    const KitchenOrder updated = order.copyWith({.status = status,
                                                 .courses = std::move(courses),
                                                 .lines = std::move(lines),
                                                 .updatedAt = at,
                                                 .servedAt = served ? std::optional(at) : std::nullopt,
                                                 .clearServedAt = !served && clearServedAt});
    put(updated);
    publishAll();
    persistOrder(updated);
}

// Splits pieces off a line and returns the id of the new line. From a line of 5 with 4 prepared,
// splitting off 2 leaves 3 with 3 prepared and gives a piece of 2 with none prepared. Both keep
// the same status, so the caller must change the piece before the next merge, which would
// otherwise join them again.
std::optional<QString> KitchenEngine::splitLine(const QString& orderId, const QString& lineId, int pieces) {
    const KitchenOrder* found = find(orderId);
    if (!found)
        return std::nullopt;
    const KitchenOrder order = *found;
    const auto index = indexOfLine(order, lineId);
    if (!index)
        return std::nullopt;
    const KitchenLine& line = order.lines[*index];
    // Both parts must keep at least 1, so a line of 5 can give off 1 to 4 pieces; a line of 1
    // cannot be split.
    if (pieces < 1 || pieces >= line.quantity)
        return std::nullopt;

    const QDateTime at = now();
    // A piece that is split again passes on its first origin, so all its parts still belong to one
    // group.
    const QString origin = line.originId();
    const int remainder = line.quantity - pieces;
    const KitchenLine old = line.copyWith({.quantity = remainder,
                                           .preparedQuantity = std::min(line.preparedQuantity, remainder),
                                           .splitOrigin = origin,
                                           .updatedAt = at});
    const KitchenLine piece = line.copyWith({.kitchenLineId = _ids.newId(),
                                             .quantity = pieces,
                                             .preparedQuantity = 0,
                                             .splitOrigin = origin,
                                             .updatedAt = at});

    auto lines = order.lines;
    lines[*index] = old;
    // Right behind the line it came from, so the pieces stay together on the ticket.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*index) + 1, piece);
    replaceOrderLines(order, std::move(lines));

    Json payload = Json::object();
    payload["product_name"] = line.productName;
    payload["from_line"] = line.kitchenLineId;
    payload["quantity"] = pieces;
    payload["remainder"] = remainder;
    recordEvent(E::lineSplit, *find(orderId), payload, piece.kitchenLineId, line.stationId);
    return piece.kitchenLineId;
}

// Joins the pieces of a split line that have come to the same state again. The earliest piece of a
// group stays and takes in the quantities of the later ones; an order with nothing to join is
// neither saved nor published.
void KitchenEngine::mergeSplitLines(const QString& orderId) {
    const KitchenOrder* found = find(orderId);
    if (!found)
        return;
    const KitchenOrder order = *found;
    if (std::none_of(order.lines.begin(), order.lines.end(),
                     [](const KitchenLine& l) { return l.splitOrigin.has_value(); }))
        return;

    const QDateTime at = now();
    std::vector<KitchenLine> lines = order.lines;
    std::vector<bool> removed(lines.size(), false);
    QHash<QString, std::size_t> firstOfGroup;
    QSet<std::size_t> grown;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const KitchenLine& line = lines[i];
        // A cancelled piece stays a line of its own, so its quantity is not added to what must
        // still be made.
        if (!line.splitOrigin || line.cancelled)
            continue;
        // Pieces match only when origin, status and hold reason are all equal: 3 pending and 2 in
        // progress stay apart, and so do two held for different reasons.
        const QString key = *line.splitOrigin + QLatin1Char('\n') + kitchenLineStatusName(line.status) +
                            QLatin1Char('|') + line.holdReason.value_or(QString());
        const auto it = firstOfGroup.constFind(key);
        if (it == firstOfGroup.constEnd()) {
            firstOfGroup.insert(key, i);
            continue;
        }
        // Pieces of 3 and 2 with 1 and 2 prepared become one line of 5 with 3 prepared.
        KitchenLine& first = lines[*it];
        first.quantity += line.quantity;
        first.preparedQuantity += line.preparedQuantity;
        grown.insert(*it);
        removed[i] = true;
    }
    if (grown.isEmpty())
        return;

    std::vector<KitchenLine> remaining;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (removed[i])
            continue;
        KitchenLine line = lines[i];
        if (grown.contains(i))
            line = line.copyWith(
                {.preparedQuantity = std::clamp(line.preparedQuantity, 0, std::max(line.quantity, 0)),
                 .updatedAt = at});
        remaining.push_back(line);
    }
    QHash<QString, int> activePieces;
    for (const auto& line : remaining) {
        if (line.splitOrigin && !line.cancelled)
            activePieces[*line.splitOrigin] += 1;
    }
    for (auto& line : remaining) {
        // With at most one active piece there is nothing left to join, so the mark goes and later
        // commands on the line no longer look for pieces.
        if (line.splitOrigin && activePieces.value(*line.splitOrigin) <= 1)
            line = line.copyWith({.updatedAt = at, .clearSplitOrigin = true});
    }

    replaceOrderLines(order, std::move(remaining));
    Json payload = Json::object();
    payload["order_ref"] = order.sourceRef;
    recordEvent(E::lineMerged, *find(orderId), payload);
    log(QStringLiteral("Gesplitste regels samengevoegd (") + order.sourceRef + QLatin1Char(')'));
}

// ---- screen commands -----------------------------------------------------------------------------------

void KitchenEngine::startLine(const QString& orderId, const QString& lineId) {
    // Held for the whole command, here and in the commands below: one step can store the order
    // twice, once for the line and once for the merge, and the listeners should see just the end
    // result.
    const PublishOnce once(*this);
    lineCommand(orderId, lineId, E::lineStarted);
}

void KitchenEngine::readyLine(const QString& orderId, const QString& lineId) {
    const PublishOnce once(*this);
    lineCommand(orderId, lineId, E::lineReady);
}

void KitchenEngine::stageLine(const QString& orderId, const QString& lineId) {
    const PublishOnce once(*this);
    lineCommand(orderId, lineId, E::lineStaged);
}

void KitchenEngine::serveLine(const QString& orderId, const QString& lineId) {
    const PublishOnce once(*this);
    lineCommand(orderId, lineId, E::lineServed);
}

void KitchenEngine::holdLine(const QString& orderId, const QString& lineId) {
    const PublishOnce once(*this);
    lineCommand(orderId, lineId, E::lineHold);
}

void KitchenEngine::resumeLine(const QString& orderId, const QString& lineId) {
    const PublishOnce once(*this);
    lineCommand(orderId, lineId, E::lineResume);
}

void KitchenEngine::revertLine(const QString& orderId, const QString& lineId) {
    const PublishOnce once(*this);
    lineCommand(orderId, lineId, E::lineReverted);
}

void KitchenEngine::setPreparedQuantity(const QString& orderId, const QString& lineId, int prepared) {
    const PublishOnce once(*this);
    const KitchenOrder* order = find(orderId);
    if (!order)
        return;
    const auto index = indexOfLine(*order, lineId);
    if (!index || !T::canSetPreparedQuantity(order->lines[*index]))
        return;
    const KitchenLine newLine = T::setPreparedQuantity(order->lines[*index], prepared, now());
    // The event type follows from the result: the number can make the line ready, and anything
    // else counts as work started. This goes past lineCommand because the event must also carry
    // the number.
    const E type = newLine.status == S::ready && !newLine.cancelled ? E::lineReady : E::lineStarted;
    Json extra = Json::object();
    extra["prepared_quantity"] = newLine.preparedQuantity;
    replaceLine(orderId, *index, newLine, type, extra, true);
}

void KitchenEngine::readyAllLines(const QString& orderId, const std::optional<QString>& stationId) {
    const PublishOnce once(*this);
    const KitchenOrder* order = find(orderId);
    if (!order)
        return;
    // A copy, as the commands below replace the order. A line that a merge has taken in meanwhile
    // is refused by lineCommand; its quantity went along with the piece that took it in.
    const auto lines = order->lines;
    for (const auto& line : lines) {
        if (line.cancelled || (stationId && line.stationId != *stationId))
            continue;
        if (line.status != S::pending && line.status != S::inProgress && line.status != S::onHold)
            continue;
        // A line on hold is taken off hold first and then made ready, so it leaves two events.
        if (line.status == S::onHold)
            lineCommand(orderId, line.kitchenLineId, E::lineResume);
        lineCommand(orderId, line.kitchenLineId, E::lineReady);
    }
}

void KitchenEngine::stageOrder(const QString& orderId) {
    const PublishOnce once(*this);
    const KitchenOrder* order = find(orderId);
    if (!order)
        return;
    const auto lines = order->lines;
    bool staged = false;
    for (const auto& line : lines) {
        // The command stands left of the "||" so that it runs for each ready line; the other way
        // round the loop would stop staging after the first success.
        if (!line.cancelled && line.status == S::ready)
            staged = lineCommand(orderId, line.kitchenLineId, E::lineStaged, false) || staged;
    }
    const KitchenOrder* updated = find(orderId);
    // Lines that are not ready yet stay behind, and then the order is not fully staged and no
    // order event is recorded.
    if (staged && updated && T::isFullyStaged(updated->lines)) {
        Json payload = Json::object();
        payload["source_ref"] = updated->sourceRef;
        recordEvent(E::orderStaged, *updated, payload);
    }
}

// Serves the staged lines and, with includeReady, also those that are ready but not staged. Lines
// still being made are left alone. It holds no guard itself; both callers do.
void KitchenEngine::serveLines(const QString& orderId, bool includeReady) {
    const KitchenOrder* order = find(orderId);
    if (!order)
        return;
    const auto lines = order->lines;
    bool served = false;
    for (const auto& line : lines) {
        if (line.cancelled || !(line.status == S::staged || (includeReady && line.status == S::ready)))
            continue;
        served = lineCommand(orderId, line.kitchenLineId, E::lineServed, false) || served;
    }
    const KitchenOrder* updated = find(orderId);
    // One event for the whole order, and only if this call served something and no unfinished line
    // keeps the order open.
    if (served && updated && updated->status == KitchenOrderStatus::served) {
        Json payload = Json::object();
        payload["source_ref"] = updated->sourceRef;
        recordEvent(E::orderServed, *updated, payload);
    }
}

void KitchenEngine::serveOrder(const QString& orderId) {
    const PublishOnce once(*this);
    serveLines(orderId, true);
}

void KitchenEngine::serveStagedLines(const QString& orderId) {
    const PublishOnce once(*this);
    serveLines(orderId, false);
}

void KitchenEngine::unstageOrder(const QString& orderId) {
    const PublishOnce once(*this);
    const KitchenOrder* order = find(orderId);
    if (!order)
        return;
    const auto lines = order->lines;
    // Goes by the statuses from before the command, so a line takes one step back and not two.
    for (const auto& line : lines) {
        if (!line.cancelled && line.status == S::staged)
            lineCommand(orderId, line.kitchenLineId, E::lineReverted);
    }
}

void KitchenEngine::unbumpOrder(const QString& orderId) {
    const PublishOnce once(*this);
    const KitchenOrder* order = find(orderId);
    if (!order)
        return;
    const auto lines = order->lines;
    for (const auto& line : lines) {
        // Touches the ready lines only; for staged ones there is unstageOrder.
        if (!line.cancelled && line.status == S::ready)
            lineCommand(orderId, line.kitchenLineId, E::lineReverted);
    }
}

void KitchenEngine::recallOrder(const QString& orderId) {
    const PublishOnce once(*this);
    const KitchenOrder* found = find(orderId);
    // An order that is still open, or was cancelled, cannot be recalled.
    if (!found || found->status != KitchenOrderStatus::served)
        return;
    const KitchenOrder order = *found;
    const QDateTime at = now();
    auto lines = order.lines;
    // The lines are turned back together and stored once, so the order does not pass through half
    // recalled states and one event covers them all.
    for (auto& line : lines) {
        if (!line.cancelled && line.status == S::served)
            line = T::revertLine(line, at);
    }
    // The order is no longer served, so its served time must go too.
    replaceOrderLines(order, std::move(lines), true);
    Json payload = Json::object();
    payload["source_ref"] = order.sourceRef;
    recordEvent(E::orderRecalled, *find(orderId), payload);
    log(QStringLiteral("Order teruggehaald: ") + order.sourceRef);
}

// Starts or finishes a number of pieces of one product across the open orders, oldest first. With
// 4 asked and lines of 3 and 5, the line of 3 is taken whole and the 5 is split into 4 that wait
// and 1 that is taken.
void KitchenEngine::takeQuantityForProduct(const QString& productName, int count, KitchenLineStatus from,
                                           const std::optional<QString>& stationId) {
    const PublishOnce once(*this);
    // Just the steps from pending and from in progress exist here; any other status does nothing.
    if (count < 1 || (from != S::pending && from != S::inProgress))
        return;
    const E command = from == S::pending ? E::lineStarted : E::lineReady;
    // Names are compared without outer white space and without regard to capitals, so " Friet" and
    // "friet" are one product.
    const QString key = productName.trimmed().toLower();
    int remaining = count;

    for (const auto& open : openOrders()) {
        if (remaining <= 0)
            break;
        const QString& orderId = open.kitchenOrderId;
        std::vector<QString> ids;
        for (const auto& line : open.lines) {
            if (!line.cancelled && line.status == from && (!stationId || line.stationId == *stationId) &&
                line.productName.trimmed().toLower() == key)
                ids.push_back(line.kitchenLineId);
        }
        for (const auto& lineId : ids) {
            if (remaining <= 0)
                break;
            const KitchenOrder* current = find(orderId);
            if (!current)
                break;
            const auto index = indexOfLine(*current, lineId);
            // A merge during this loop can remove a line or change it, so its status and quantity
            // are read afresh.
            if (!index || current->lines[*index].status != from)
                continue;
            const int quantity = current->lines[*index].quantity;
            if (remaining < quantity) {
                if (const auto piece = splitLine(orderId, lineId, remaining))
                    lineCommand(orderId, *piece, command);
                remaining = 0;
            } else {
                lineCommand(orderId, lineId, command);
                remaining -= quantity;
            }
        }
        // If the command on a piece was refused, both parts still have the same status; this joins
        // them again.
        mergeSplitLines(orderId);
    }
    log(QStringLiteral("Deelname ") + productName + QStringLiteral(": ") +
        QString::number(count - std::max(remaining, 0)) + QStringLiteral(" van ") + QString::number(count) +
        QStringLiteral(" (") + kitchenEventTypeName(command) + QLatin1Char(')'));
}

// ---- retention -----------------------------------------------------------------------------------------

int KitchenEngine::ruimGeheugenOp() {
    // Drops from memory the orders that the retention rule no longer keeps, and returns their
    // number. Nothing is saved or deleted in storage here.
    const QDateTime at = now();
    QSet<QString> keep;
    for (const auto& order : KitchenBewaren::houdVast(allOrders(), at))
        keep.insert(order.kitchenOrderId);

    int removed = 0;
    KitchenOrderList kept;
    kept.reserve(_orders.size());
    QHash<QString, std::size_t> positions;
    for (std::size_t i = 0; i < _orders.size(); ++i) {
        const QString& id = _orders[i].kitchenOrderId;
        if (keep.contains(id)) {
            // Places shift when orders drop out, so the index is built anew, each position again
            // taken before the push.
            positions.insert(id, kept.size());
            // Hands over the shared order itself, without copying its lines.
            kept.push_back(_orders.shared(i));
        } else {
            _announcedStatus.remove(id);
            ++removed;
        }
    }
    // List and index belong together and must be replaced as a pair, with no lookup in between.
    _orders = std::move(kept);
    _positions = std::move(positions);

    // Bounds the memory for known event ids. An event that comes back after this time is handled
    // as a new one.
    const QDateTime seenBound = at.addSecs(-kProcessedEventSeconds);
    for (auto it = _processedEventIds.begin(); it != _processedEventIds.end();) {
        if (*it < seenBound)
            it = _processedEventIds.erase(it);
        else
            ++it;
    }

    if (removed > 0) {
        log(QStringLiteral("Geheugen opgeruimd: %1 afgeronde bonnen").arg(removed));
        publishAll();
    }
    return removed;
}

} // namespace venquil
