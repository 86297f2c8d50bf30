#pragma once

// Kitchen orders for the kitchen display screen tests: builders of KitchenOrder and KitchenLine values of
// the shapes the screens meet (a table order, a counter order with an order number, a served order, a
// ready order, an order with a cancelled line), and a way to feed them through a real KitchenEngine as
// the ticket intake would, so that actions can go through a LocalKdsScreenController.
//
// Each area adds its own builders in its own marked section below; keep the shared ones unchanged.

#include "app/kds/kds_order_card.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/domain/kitchen/kitchen_order_codec.h"
#include "core/json/qt_json.h"
#include "core/kitchen/kitchen_engine.h"
#include "core/kitchen/kitchen_test_support.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <vector>

namespace venquil::kds_test_orders {

// ---- shared (page and archive) ----

// 10 March 2026, 12:00 in Amsterdam: the moment most tests measure against.
inline QDateTime kdsNow() {
    return QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);
}

// One line (live and pending unless told otherwise), created with its order.
inline KitchenLine kdsLine(const QString& orderId, const QString& lineId,
                           const QString& product = QStringLiteral("Friet"), int quantity = 1,
                           KitchenLineStatus status = KitchenLineStatus::pending) {
    return kitchen_testing::makeLine(lineId, orderId, quantity, 0, status, product);
}

// An order received `ageSeconds` before kdsNow(), with one pending line "<id>-l1" (Friet) unless lines are
// given. Source reference `sourceRef`, source system venquil.
inline KitchenOrder kdsOrder(const QString& id, qint64 ageSeconds = 60,
                             const QString& sourceRef = QStringLiteral("T1"),
                             std::vector<KitchenLine> lines = {}) {
    KitchenOrder order;
    order.kitchenOrderId = id;
    order.sourceRef = sourceRef;
    order.sourceSystem = KitchenSourceSystem::venquil;
    order.createdAt = kdsNow().addSecs(-ageSeconds);
    order.updatedAt = order.createdAt;
    if (lines.empty())
        lines.push_back(kdsLine(id, id + QStringLiteral("-l1")));
    for (KitchenLine& line : lines) {
        line.kitchenOrderId = id;
        line.createdAt = order.createdAt;
        line.updatedAt = order.createdAt;
    }
    order.lines = std::move(lines);
    return order;
}

// A table order: table reference and source reference "<table>-<number>", no order number reference.
inline KitchenOrder kdsTableOrder(const QString& id, const QString& table, const QString& number,
                                  qint64 ageSeconds = 60) {
    KitchenOrder order = kdsOrder(id, ageSeconds, table + QStringLiteral("-") + number);
    order.tableRef = table;
    order.serviceMode = QStringLiteral("eat_in");
    return order;
}

// A counter order with an order number reference and a customer.
inline KitchenOrder kdsCounterOrder(const QString& id, const QString& orderNo,
                                    const QString& customer = QStringLiteral("Jansen"),
                                    qint64 ageSeconds = 60) {
    KitchenOrder order = kdsOrder(id, ageSeconds, QStringLiteral("BON-") + orderNo);
    order.orderNoRef = orderNo;
    order.customerRef = customer;
    order.serviceMode = QStringLiteral("take_away");
    return order;
}

// Applies `change` to every live line of the order.
template <typename Change> KitchenOrder kdsEveryLiveLine(KitchenOrder order, Change change) {
    for (KitchenLine& line : order.lines) {
        if (!line.cancelled)
            change(line);
    }
    return order;
}

// Every live line ready at `readyAt` (status ready); updated then too.
inline KitchenOrder kdsReady(KitchenOrder order, const QDateTime& readyAt) {
    order = kdsEveryLiveLine(std::move(order), [&](KitchenLine& line) {
        line.status = KitchenLineStatus::ready;
        line.preparedQuantity = line.quantity;
        line.readyAt = readyAt;
        line.updatedAt = readyAt;
    });
    order.status = KitchenOrderStatus::ready;
    order.updatedAt = readyAt;
    return order;
}

// Every live line served at `servedAt` (none: the order keeps no served time, only its update time).
inline KitchenOrder kdsServed(KitchenOrder order, const std::optional<QDateTime>& servedAt,
                              const QDateTime& updatedAt) {
    order = kdsEveryLiveLine(std::move(order), [&](KitchenLine& line) {
        line.status = KitchenLineStatus::served;
        line.preparedQuantity = line.quantity;
        line.servedAt = servedAt;
        line.updatedAt = updatedAt;
    });
    order.status = KitchenOrderStatus::served;
    order.servedAt = servedAt;
    order.updatedAt = updatedAt;
    return order;
}

// Every live line staged at `stagedAt` (after having been ready then).
inline KitchenOrder kdsStaged(KitchenOrder order, const QDateTime& stagedAt) {
    return kdsEveryLiveLine(kdsReady(std::move(order), stagedAt), [&](KitchenLine& line) {
        line.status = KitchenLineStatus::staged;
        line.stagedAt = stagedAt;
    });
}

// A cancelled line "<order>-x<n>" to add to an order's lines.
inline KitchenLine kdsCancelledLine(const QString& orderId, const QString& lineId,
                                    const QString& product = QStringLiteral("Cola")) {
    return kdsLine(orderId, lineId, product, 1, KitchenLineStatus::cancelled);
}

// The order-received event the ticket intake would emit for `order` (its lines as pending, live lines).
inline KitchenEvent kdsOrderReceived(const KitchenOrder& order) {
    Json payload = Json::object();
    payload["kitchen_order"] = KitchenOrderCodec::toMap(order);
    KitchenEvent event;
    event.eventId = QStringLiteral("evt-") + order.kitchenOrderId;
    event.eventType = KitchenEventType::orderReceived;
    event.sourceOrderId = order.sourceRef;
    event.sourceSystem = order.sourceSystem;
    event.sourceEventId = QStringLiteral("src-") + order.kitchenOrderId;
    event.payload = jsonText(payload);
    event.occurredAt = order.createdAt;
    return event;
}

// Feeds the orders through the engine's intake, in the given order.
inline void kdsFeed(KitchenEngine& engine, const std::vector<KitchenOrder>& orders) {
    for (const KitchenOrder& order : orders)
        engine.handleEvent(kdsOrderReceived(order));
}

// ---- ticket grid (G) ----

} // namespace venquil::kds_test_orders

#include "app/kds/kds_ticket_grid_model.h"
#include "app/kds/kds_ticket_grid_rules.h"
#include "core/kitchen/kitchen_test_support.h"
#include "core/kitchen/local_kds_screen_controller.h"

namespace venquil::kds_test_orders {

// A line of `product` for kdsOrder (which sets its order), at a station.
inline KitchenLine kdsGridLine(const QString& lineId, const QString& product, int quantity = 1,
                               const QString& station = QStringLiteral("default")) {
    KitchenLine line = kdsLine(QString(), lineId, product, quantity);
    line.stationId = station;
    return line;
}

// A main screen's kitchen for the grid: a real engine on a clock fixed at kdsNow(), its local controller,
// and the grid fed a frame as the page does at each redraw (after every change of the engine once
// `followEngine` is called).
struct KdsGridKitchen {
    kitchen_testing::EngineHarness harness;
    LocalKdsScreenController controller{harness.engine};
    KdsTicketGridModel grid;
    std::optional<KdsSettingsView> settings;
    // Bump after changing `settings`, as the page does at each new settings view.
    quint64 settingsRevision = 0;
    QSet<QString> flashing;
    bool withController = true;
    bool totalsShown = true;
    QString totalsMode = QStringLiteral("all");
    // The moment of each redraw.
    QDateTime now = kdsNow();

    explicit KdsGridKitchen(const std::vector<KitchenOrder>& orders, std::optional<QString> bumpMode = {}) {
        if (bumpMode)
            setMode(*bumpMode);
        kdsFeed(harness.engine, orders);
        redraw();
    }

    // Redraws at every change of the engine and keeps the totals mode the grid chooses.
    void followEngine() {
        harness.engine.ordersStream().listen([this](const KitchenOrderList&) { redraw(); });
        QObject::connect(&grid, &KdsTicketGridModel::totalsModeChosen, &grid, [this](const QString& mode) {
            totalsMode = mode;
            redraw();
        });
    }

    void setMode(const QString& bumpMode, std::optional<QString> stationFilter = std::nullopt) {
        KdsSettingsView view = settings.value_or(KdsSettingsView());
        view.bumpMode = bumpMode;
        view.stationFilter = std::move(stationFilter);
        view.posSystem = QStringLiteral("venquil");
        settings = view;
        ++settingsRevision;
        redraw();
    }

    void redraw() {
        KdsGridFrame frame;
        frame.now = now;
        // The list the engine publishes, as the page takes it from the stream.
        frame.visible = kdsSplitOrders(harness.engine.orderList(), settings, frame.now).visible;
        frame.settings = settings;
        frame.settingsRevision = settingsRevision;
        frame.flashing = flashing;
        frame.totalsShown = totalsShown;
        frame.totalsMode = totalsMode;
        frame.controller = withController ? &controller : nullptr;
        grid.setFrame(std::move(frame));
    }

    KitchenLineStatus status(const QString& orderId, const QString& lineId) const {
        return harness.line(orderId, lineId).status;
    }
};

// ---- ticket card and bell (H) ----

// The inputs of a card for `order` at kdsNow(), in Dutch unless a language is given, with the defaults of
// a grid without settings (480 and 720 s, grouping "auto", bump mode "ready").
inline KdsOrderCardInputs kdsCardInputs(const KitchenOrder& order,
                                        const QString& language = QStringLiteral("nl")) {
    KdsOrderCardInputs inputs;
    inputs.order = order;
    inputs.now = kdsNow();
    inputs.strings = KdsStrings(language);
    return inputs;
}

// A line of a station, course and category (given ones only).
inline KitchenLine kdsCardLine(const QString& orderId, const QString& lineId, const QString& product,
                               const QString& station = QStringLiteral("default"), int course = 0,
                               std::optional<QString> category = std::nullopt,
                               KitchenLineStatus status = KitchenLineStatus::pending) {
    KitchenLine line = kdsLine(orderId, lineId, product, 1, status);
    line.stationId = station;
    line.courseNumber = course;
    line.category = std::move(category);
    return line;
}

} // namespace venquil::kds_test_orders
