#pragma once

// What a kitchen screen reads and acts through: on a main kitchen screen the local controller drives the
// engine, on an extra screen the remote controller sends each action over the screen link. Actions report
// no failure.

#include "core/domain/kitchen/kitchen_order.h"
#include "core/domain/kitchen/kitchen_order_list.h"
#include "core/kitchen/kitchen_broadcast.h"

#include <optional>

namespace venquil {

class KdsScreenController {
public:
    virtual ~KdsScreenController() = default;

    virtual KitchenStream<KitchenOrderList>& ordersStream() = 0;
    // Orders that need attention (new, or changed by a register).
    virtual KitchenStream<KitchenOrder>& newOrderStream() = 0;
    // The present orders; a copy of the list copies no order.
    virtual KitchenOrderList allOrders() const = 0;

    virtual void startLine(const QString& orderId, const QString& lineId) = 0;
    virtual void readyLine(const QString& orderId, const QString& lineId) = 0;
    virtual void stageLine(const QString& orderId, const QString& lineId) = 0;
    virtual void serveLine(const QString& orderId, const QString& lineId) = 0;
    virtual void holdLine(const QString& orderId, const QString& lineId) = 0;
    virtual void resumeLine(const QString& orderId, const QString& lineId) = 0;
    virtual void revertLine(const QString& orderId, const QString& lineId) = 0;
    virtual void setPreparedQuantity(const QString& orderId, const QString& lineId, int prepared) = 0;
    virtual void readyAllLines(const QString& orderId,
                               const std::optional<QString>& stationId = std::nullopt) = 0;
    virtual void stageOrder(const QString& orderId) = 0;
    virtual void serveOrder(const QString& orderId) = 0;
    virtual void serveStagedLines(const QString& orderId) = 0;
    virtual void unstageOrder(const QString& orderId) = 0;
    virtual void unbumpOrder(const QString& orderId) = 0;
    virtual void recallOrder(const QString& orderId) = 0;
    virtual void takeQuantityForProduct(const QString& productName, int count, KitchenLineStatus from,
                                        const std::optional<QString>& stationId = std::nullopt) = 0;
};

} // namespace venquil
