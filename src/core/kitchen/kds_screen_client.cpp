/*
 * Turns screen actions into JSON lines for the link, and received snapshots into the list of
 * orders the extra screen shows. An action changes nothing here; its effect arrives with a later
 * snapshot, which replaces the whole list.
 */
#include "core/kitchen/kds_screen_client.h"

#include "core/domain/kitchen/kitchen_snapshot_codec.h"

#include <QSet>

namespace venquil {

bool KdsScreenClient::sendAction(const Json& message) {
    if (!_writer)
        return false;
    Json line = Json::object();
    line["type"] = "action";
    if (message.is_object()) {
        for (const auto& [key, value] : message.items()) {
            // A "type" in the message is skipped, so it cannot overwrite the "action" set above.
            if (key != "type")
                line[key] = value;
        }
    }
    return _writer(QByteArray::fromStdString(line.dump()) + '\n');
}

bool KdsScreenClient::applySnapshot(const Json& message) {
    std::vector<KitchenOrder> orders;
    try {
        const auto list = message.is_object() ? message.find("orders") : message.end();
        if (message.is_object() && list != message.end() && list->is_array()) {
            const QDateTime readAt = QDateTime::currentDateTime();
            for (const auto& element : *list) {
                if (!element.is_object())
                    continue;
                if (auto order = KitchenSnapshotCodec::orderFromMap(element, readAt))
                    orders.push_back(std::move(*order));
            }
        }
    } catch (const std::exception&) {
        return false;
    }

    // The old ids must be collected before _orders is replaced, or no order would count as new.
    QSet<QString> previous;
    for (const auto& order : _orders)
        previous.insert(order.kitchenOrderId);
    const bool first = !_hadSnapshot;
    // Set before publishing, so a snapshot applied from within a listener is not taken for the
    // first.
    _hadSnapshot = true;
    _orders = KitchenOrderList(std::move(orders));
    // The list as it is now, also for listeners told after a snapshot applied from within a listener.
    const KitchenOrderList published = _orders;
    _ordersStream.publish(published);
    if (!first) {
        for (const auto& order : published) {
            if (!previous.contains(order.kitchenOrderId))
                _newOrderStream.publish(order);
        }
    }
    return true;
}

} // namespace venquil
