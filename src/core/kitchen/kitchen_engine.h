#pragma once

// The in-memory heart of a kitchen display that works as a main screen. It holds the orders by id, takes
// kitchen events from the registered sources, turns tickets into orders, joins addition tickets into open
// tickets, carries out register cancellations and the kitchen screen's commands, records every change as a
// kitchen event, and publishes the order list. It persists only through the two callbacks, without
// waiting: the state in memory is the truth. A callback hands its job a `PersistDone`, which the job calls
// on the thread where it ends (no future continuation: see once_reply.h); a failure is logged.
//
// Everything runs on one thread (the event loop); only the log function may also be called from the
// database worker, when a persistence job fails, so it must be thread-safe (vlog is).

#include "core/domain/kitchen/kitchen_event.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/domain/kitchen/kitchen_order_list.h"
#include "core/json/qt_json.h"
#include "core/kitchen/kitchen_broadcast.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/runtime/once_reply.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class KitchenOrderSource;
class KitchenStatusPublisher;

class KitchenEngine {
public:
    using LogFunction = std::function<void(const QString& line)>;
    // Told once how a persistence job ended (true, or its exception); dropped unrun, nothing is logged.
    using PersistDone = OnceReply<bool>;
    using PersistOrderCallback = std::function<void(const KitchenOrder&, PersistDone)>;
    using PersistEventCallback = std::function<void(const KitchenEvent&, PersistDone)>;

    static constexpr qint64 kProcessedEventSeconds = 72 * 3600;

    // Every log line goes to `log` (vlog when none), prefixed "[KitchenEngine] ".
    explicit KitchenEngine(LogFunction log = {}, const Clock& clock = SystemClock::instance(),
                           IdSource& ids = UuidIdSource::instance());
    ~KitchenEngine();
    KitchenEngine(const KitchenEngine&) = delete;
    KitchenEngine& operator=(const KitchenEngine&) = delete;

    // Life cycle: seed, set the callbacks, register the sources, start; stop, dispose.
    void seedOrders(const std::vector<KitchenOrder>& orders);
    void seedProcessedEventIds(const QSet<QString>& ids);
    void setPersistOrderCallback(PersistOrderCallback callback) {
        _persistOrderCallback = std::move(callback);
    }
    void setPersistEventCallback(PersistEventCallback callback) {
        _persistEventCallback = std::move(callback);
    }
    // The source must outlive its registration: stop() (also run by the destructor) unsubscribes.
    void registerSource(KitchenOrderSource& source);
    void start();
    void stop();
    void dispose();

    // The actor written into every recorded event; "kds" until the owner sets it.
    const QString& actor() const { return _actor; }
    void setActor(const QString& actor) { _actor = actor; }

    void addStatusPublisher(KitchenStatusPublisher* publisher);
    void removeStatusPublisher(KitchenStatusPublisher* publisher);

    // Intake of one source event.
    void handleEvent(const KitchenEvent& event);
    // Cancels up to `count` pieces made from the source line `key`, newest order first; returns the
    // pieces that were not found.
    int annuleerBronRegels(const QString& key, int count);

    // Streams: every change publishes orderList() (a screen command once, when all its changes are made);
    // orders that need the kitchen's attention go to newOrderStream.
    KitchenStream<KitchenOrderList>& ordersStream() { return _ordersStream; }
    KitchenStream<KitchenOrder>& newOrderStream() { return _newOrderStream; }
    // Every order in memory, in arrival order, as ordersStream publishes it: a copy of the list copies no
    // order, and the list after a change shares every order that did not change.
    const KitchenOrderList& orderList() const { return _orders; }
    // The same orders, each copied.
    std::vector<KitchenOrder> allOrders() const { return _orders.toVector(); }
    // Orders neither served nor cancelled, oldest first.
    std::vector<KitchenOrder> openOrders() const;
    std::optional<KitchenOrder> order(const QString& kitchenOrderId) const;
    bool isEventProcessed(const QString& sourceEventId) const {
        return _processedEventIds.contains(sourceEventId);
    }

    // Commands of the kitchen screen. Unknown ids and states that do not accept a command are ignored.
    void startLine(const QString& orderId, const QString& lineId);
    void readyLine(const QString& orderId, const QString& lineId);
    void stageLine(const QString& orderId, const QString& lineId);
    void serveLine(const QString& orderId, const QString& lineId);
    void holdLine(const QString& orderId, const QString& lineId);
    void resumeLine(const QString& orderId, const QString& lineId);
    void revertLine(const QString& orderId, const QString& lineId);
    void setPreparedQuantity(const QString& orderId, const QString& lineId, int prepared);
    void readyAllLines(const QString& orderId, const std::optional<QString>& stationId = std::nullopt);
    void stageOrder(const QString& orderId);
    void serveOrder(const QString& orderId);
    void serveStagedLines(const QString& orderId);
    void unstageOrder(const QString& orderId);
    void unbumpOrder(const QString& orderId);
    void recallOrder(const QString& orderId);
    void takeQuantityForProduct(const QString& productName, int count, KitchenLineStatus from,
                                const std::optional<QString>& stationId = std::nullopt);

    // Drops from memory what the retention rule no longer keeps; returns the number of orders dropped.
    int ruimGeheugenOp();

private:
    QDateTime now() const;
    void log(const QString& message) const;

    // The changes of one command publish the order list once, when the command is done: a bump of a
    // ticket of five lines is one new list, not five.
    class PublishOnce {
    public:
        explicit PublishOnce(KitchenEngine& engine) : _engine(engine) { ++_engine._publishHeld; }
        ~PublishOnce();
        PublishOnce(const PublishOnce&) = delete;
        PublishOnce& operator=(const PublishOnce&) = delete;

    private:
        KitchenEngine& _engine;
    };

    const KitchenOrder* find(const QString& orderId) const;
    void put(const KitchenOrder& order);
    void publishAll();
    void persistOrder(const KitchenOrder& order);
    void persistEventRecord(const KitchenEvent& event);
    void recordEvent(KitchenEventType type, const KitchenOrder& order, const Json& payload,
                     const std::optional<QString>& lineId = std::nullopt,
                     const std::optional<QString>& stationId = std::nullopt);
    void announceOrder(const KitchenOrder& order);
    void announceCourse(const KitchenOrder& order, const KitchenCourse& course);

    void reduceOrderReceived(const KitchenEvent& event);
    void annuleerVanuitPayload(const QString& payload);
    const KitchenOrder* openBonVan(const QString& key) const;

    // The change steps shared by the commands and the intake.
    bool lineCommand(const QString& orderId, const QString& lineId, KitchenEventType type,
                     bool emitOrderEvent = true, bool recordLineEvent = true);
    void replaceLine(const QString& orderId, std::size_t index, const KitchenLine& newLine,
                     std::optional<KitchenEventType> type, const Json& extraPayload, bool emitOrderEvent);
    void replaceOrderLines(const KitchenOrder& order, std::vector<KitchenLine> lines,
                           bool clearServedAt = false);
    std::optional<QString> splitLine(const QString& orderId, const QString& lineId, int pieces);
    void mergeSplitLines(const QString& orderId);
    void serveLines(const QString& orderId, bool includeReady);

    std::shared_ptr<const LogFunction> _log;
    const Clock& _clock;
    IdSource& _ids;

    // The orders in arrival order, and each one's place in that list by kitchen order id.
    KitchenOrderList _orders;
    QHash<QString, std::size_t> _positions;
    QHash<QString, QDateTime> _processedEventIds; // first seen
    QHash<QString, KitchenOrderStatus> _announcedStatus;
    std::vector<KitchenStatusPublisher*> _publishers;
    std::vector<std::pair<KitchenOrderSource*, int>> _subscriptions;

    KitchenBroadcast<KitchenOrderList> _ordersStream;
    KitchenBroadcast<KitchenOrder> _newOrderStream;
    int _publishHeld = 0;
    bool _publishPending = false;
    PersistOrderCallback _persistOrderCallback;
    PersistEventCallback _persistEventCallback;
    QString _actor = QStringLiteral("kds");
};

} // namespace venquil
