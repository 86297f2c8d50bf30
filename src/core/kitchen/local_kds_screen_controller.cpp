/*
 * Forwards the streams, the order list and the screen commands straight to a `KitchenEngine` in
 * the same process. The commands return nothing: a caller sees the outcome in the list published
 * on `ordersStream()`, and the engine ignores an unknown id or a state that does not accept the
 * command. No lock or thread switch is made here, so calls must come from the thread the engine
 * runs on.
 */
#include "core/kitchen/local_kds_screen_controller.h"

#include "core/kitchen/kitchen_engine.h"

namespace venquil {

// This is the engine's own stream, not a copy, so the reference must not be used after the engine
// is gone.
KitchenStream<KitchenOrderList>& LocalKdsScreenController::ordersStream() {
    return _engine.ordersStream();
}

KitchenStream<KitchenOrder>& LocalKdsScreenController::newOrderStream() {
    return _engine.newOrderStream();
}

// Takes `orderList()` and not the engine's own `allOrders()`, which copies each order into a
// vector. The list returned here shares its orders with the engine's list.
KitchenOrderList LocalKdsScreenController::allOrders() const {
    return _engine.orderList();
}

void LocalKdsScreenController::startLine(const QString& orderId, const QString& lineId) {
    _engine.startLine(orderId, lineId);
}

void LocalKdsScreenController::readyLine(const QString& orderId, const QString& lineId) {
    _engine.readyLine(orderId, lineId);
}

void LocalKdsScreenController::stageLine(const QString& orderId, const QString& lineId) {
    _engine.stageLine(orderId, lineId);
}

void LocalKdsScreenController::serveLine(const QString& orderId, const QString& lineId) {
    _engine.serveLine(orderId, lineId);
}

void LocalKdsScreenController::holdLine(const QString& orderId, const QString& lineId) {
    _engine.holdLine(orderId, lineId);
}

void LocalKdsScreenController::resumeLine(const QString& orderId, const QString& lineId) {
    _engine.resumeLine(orderId, lineId);
}

void LocalKdsScreenController::revertLine(const QString& orderId, const QString& lineId) {
    _engine.revertLine(orderId, lineId);
}

// The number is passed on as given: no range is applied at this level.
void LocalKdsScreenController::setPreparedQuantity(const QString& orderId, const QString& lineId,
                                                   int prepared) {
    _engine.setPreparedQuantity(orderId, lineId, prepared);
}

void LocalKdsScreenController::readyAllLines(const QString& orderId,
                                             const std::optional<QString>& stationId) {
    _engine.readyAllLines(orderId, stationId);
}

void LocalKdsScreenController::stageOrder(const QString& orderId) {
    _engine.stageOrder(orderId);
}

void LocalKdsScreenController::serveOrder(const QString& orderId) {
    _engine.serveOrder(orderId);
}

void LocalKdsScreenController::serveStagedLines(const QString& orderId) {
    _engine.serveStagedLines(orderId);
}

void LocalKdsScreenController::unstageOrder(const QString& orderId) {
    _engine.unstageOrder(orderId);
}

void LocalKdsScreenController::unbumpOrder(const QString& orderId) {
    _engine.unbumpOrder(orderId);
}

void LocalKdsScreenController::recallOrder(const QString& orderId) {
    _engine.recallOrder(orderId);
}

void LocalKdsScreenController::takeQuantityForProduct(const QString& productName, int count,
                                                      KitchenLineStatus from,
                                                      const std::optional<QString>& stationId) {
    _engine.takeQuantityForProduct(productName, count, from, stationId);
}

} // namespace venquil
