#pragma once

#include "core/json/qt_json.h"
#include "core/kitchen/kds_screen_controller.h"

namespace venquil {

class KdsScreenClient;

// The controller of an extra kitchen screen: it shows the orders of the last snapshot from the main screen
// and sends every action there as one action message. An action given while the link is down is lost; the
// screen shows a change only when the next snapshot arrives.
class RemoteKdsScreenController final : public KdsScreenController {
public:
    explicit RemoteKdsScreenController(KdsScreenClient& client) : _client(client) {}

    KitchenStream<KitchenOrderList>& ordersStream() override;
    KitchenStream<KitchenOrder>& newOrderStream() override;
    KitchenOrderList allOrders() const override;

    void startLine(const QString& orderId, const QString& lineId) override;
    void readyLine(const QString& orderId, const QString& lineId) override;
    void stageLine(const QString& orderId, const QString& lineId) override;
    void serveLine(const QString& orderId, const QString& lineId) override;
    void holdLine(const QString& orderId, const QString& lineId) override;
    void resumeLine(const QString& orderId, const QString& lineId) override;
    void revertLine(const QString& orderId, const QString& lineId) override;
    void setPreparedQuantity(const QString& orderId, const QString& lineId, int prepared) override;
    void readyAllLines(const QString& orderId,
                       const std::optional<QString>& stationId = std::nullopt) override;
    void stageOrder(const QString& orderId) override;
    void serveOrder(const QString& orderId) override;
    void serveStagedLines(const QString& orderId) override;
    void unstageOrder(const QString& orderId) override;
    void unbumpOrder(const QString& orderId) override;
    void recallOrder(const QString& orderId) override;
    void takeQuantityForProduct(const QString& productName, int count, KitchenLineStatus from,
                                const std::optional<QString>& stationId = std::nullopt) override;

private:
    void lineAction(const char* action, const QString& orderId, const QString& lineId);
    void orderAction(const char* action, const QString& orderId);
    void send(const Json& message);

    KdsScreenClient& _client;
};

} // namespace venquil
