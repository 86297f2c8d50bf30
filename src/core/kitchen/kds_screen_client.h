#pragma once

// The extra screen's end of the kitchen screen link, without its socket: the link hands it every snapshot
// message it receives and gives it a line writer for the actions. It keeps the orders of the last applied
// snapshot and publishes them.

#include "core/domain/kitchen/kitchen_order.h"
#include "core/domain/kitchen/kitchen_order_list.h"
#include "core/json/qt_json.h"
#include "core/kitchen/kitchen_broadcast.h"

#include <QByteArray>

#include <functional>

namespace venquil {

class KdsScreenClient {
public:
    // Writes one line to the main screen; false when the link is not connected.
    using LineWriter = std::function<bool(const QByteArray& line)>;

    explicit KdsScreenClient(LineWriter writer = {}) : _writer(std::move(writer)) {}

    void setLineWriter(LineWriter writer) { _writer = std::move(writer); }

    // Adds "type": "action" in front of the message's keys and sends it as one JSON line; false, without
    // sending, when the link is down.
    bool sendAction(const Json& message);

    // Applies a snapshot message: its "orders" are read with the snapshot codec, elements that are no
    // objects or give no order are skipped. A snapshot that cannot be read changes nothing and gives false.
    bool applySnapshot(const Json& message);

    // The orders of the last applied snapshot; empty before the first.
    const KitchenOrderList& orders() const { return _orders; }
    KitchenStream<KitchenOrderList>& ordersStream() { return _ordersStream; }
    // Orders of a snapshot whose id the previous snapshot did not have (nothing for the first snapshot).
    KitchenStream<KitchenOrder>& newOrderStream() { return _newOrderStream; }

private:
    LineWriter _writer;
    KitchenOrderList _orders;
    bool _hadSnapshot = false;
    KitchenBroadcast<KitchenOrderList> _ordersStream;
    KitchenBroadcast<KitchenOrder> _newOrderStream;
};

} // namespace venquil
