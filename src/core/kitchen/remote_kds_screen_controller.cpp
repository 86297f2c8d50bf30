/*
 * Turns each screen command into a small JSON message for the screen client, which also supplies
 * the streams and the order list. Commands on one line go through `lineAction`, or build their own
 * message when they carry more; those on a whole order go through `orderAction` in the same way.
 * Every path ends in `send()`. No order is changed here, and the action names and field keys are
 * what the receiver reads, so both ends must agree on them.
 */
#include "core/kitchen/remote_kds_screen_controller.h"

#include "core/domain/kitchen/kitchen_json.h"
#include "core/kitchen/kds_screen_client.h"

namespace venquil {

KitchenStream<KitchenOrderList>& RemoteKdsScreenController::ordersStream() {
    return _client.ordersStream();
}

KitchenStream<KitchenOrder>& RemoteKdsScreenController::newOrderStream() {
    return _client.newOrderStream();
}

// Sends no request: the answer is what the client's `orders()` gives at the moment of the call.
KitchenOrderList RemoteKdsScreenController::allOrders() const {
    return _client.orders();
}

// The one way out for every command. The result is dropped and the command methods return void, so
// a screen cannot tell from the call whether its action went out.
void RemoteKdsScreenController::send(const Json& message) {
    // The link may be down: the action is then lost, by design.
    (void)_client.sendAction(message);
}

// For example, `readyLine("o1", "l2")` sends action "readyLine", order_id "o1" and line_id "l2".
// The action is plain text that the compiler does not tie to the method, so renaming a method must
// leave its literal alone.
void RemoteKdsScreenController::lineAction(const char* action, const QString& orderId,
                                           const QString& lineId) {
    Json message = Json::object();
    message["action"] = action;
    message["order_id"] = orderId;
    message["line_id"] = lineId;
    send(message);
}

// Here the message has no `line_id` key at all, rather than an empty one.
void RemoteKdsScreenController::orderAction(const char* action, const QString& orderId) {
    Json message = Json::object();
    message["action"] = action;
    message["order_id"] = orderId;
    send(message);
}

void RemoteKdsScreenController::startLine(const QString& orderId, const QString& lineId) {
    lineAction("startLine", orderId, lineId);
}

void RemoteKdsScreenController::readyLine(const QString& orderId, const QString& lineId) {
    lineAction("readyLine", orderId, lineId);
}

void RemoteKdsScreenController::stageLine(const QString& orderId, const QString& lineId) {
    lineAction("stageLine", orderId, lineId);
}

void RemoteKdsScreenController::serveLine(const QString& orderId, const QString& lineId) {
    lineAction("serveLine", orderId, lineId);
}

void RemoteKdsScreenController::holdLine(const QString& orderId, const QString& lineId) {
    lineAction("holdLine", orderId, lineId);
}

void RemoteKdsScreenController::resumeLine(const QString& orderId, const QString& lineId) {
    lineAction("resumeLine", orderId, lineId);
}

void RemoteKdsScreenController::revertLine(const QString& orderId, const QString& lineId) {
    lineAction("revertLine", orderId, lineId);
}

void RemoteKdsScreenController::setPreparedQuantity(const QString& orderId, const QString& lineId,
                                                    int prepared) {
    // Built in full here because `lineAction` sends at once, which leaves no moment to add
    // `prepared`.
    Json message = Json::object();
    message["action"] = "setPreparedQuantity";
    message["order_id"] = orderId;
    message["line_id"] = lineId;
    message["prepared"] = prepared;
    send(message);
}

void RemoteKdsScreenController::readyAllLines(const QString& orderId,
                                              const std::optional<QString>& stationId) {
    Json message = Json::object();
    message["action"] = "readyAllLines";
    message["order_id"] = orderId;
    // The key is present even when no station is given; `optionalText` supplies the value for that
    // case.
    message["station_id"] = kitchen_json::optionalText(stationId);
    send(message);
}

void RemoteKdsScreenController::stageOrder(const QString& orderId) {
    orderAction("stageOrder", orderId);
}

void RemoteKdsScreenController::serveOrder(const QString& orderId) {
    orderAction("serveOrder", orderId);
}

void RemoteKdsScreenController::serveStagedLines(const QString& orderId) {
    orderAction("serveStagedLines", orderId);
}

void RemoteKdsScreenController::unstageOrder(const QString& orderId) {
    orderAction("unstageOrder", orderId);
}

void RemoteKdsScreenController::unbumpOrder(const QString& orderId) {
    orderAction("unbumpOrder", orderId);
}

void RemoteKdsScreenController::recallOrder(const QString& orderId) {
    orderAction("recallOrder", orderId);
}

void RemoteKdsScreenController::takeQuantityForProduct(const QString& productName, int count,
                                                       KitchenLineStatus from,
                                                       const std::optional<QString>& stationId) {
    Json message = Json::object();
    message["action"] = "takeQuantityForProduct";
    message["product_name"] = productName;
    message["count"] = count;
    // The status travels as its name and not as the enum's number, so reordering the enum does not
    // alter the message, while changing a name does.
    message["from"] = kitchenLineStatusName(from);
    message["station_id"] = kitchen_json::optionalText(stationId);
    send(message);
}

} // namespace venquil
