/*
 * Lets screen code written against `KdsScreenController` work on an engine in its own process,
 * with a reference to that engine as its only state.
 */
#pragma once

#include "core/kitchen/kds_screen_controller.h"

namespace venquil {

// A forward declaration is enough, as only a reference is kept; the .cpp file includes the full
// engine header to make the calls.
class KitchenEngine;

// The controller of a main kitchen screen: every operation goes unchanged to the engine's operation of the
// same name.
class LocalKdsScreenController final : public KdsScreenController {
public:
    // The engine is referenced, not owned, so it must outlive this controller.
    explicit LocalKdsScreenController(KitchenEngine& engine) : _engine(engine) {}

    KitchenStream<KitchenOrderList>& ordersStream() override;
    KitchenStream<KitchenOrder>& newOrderStream() override;
    // Returned by value: the caller holds the list as it was at the call, and hears of later
    // changes through `ordersStream()`.
    KitchenOrderList allOrders() const override;

    void startLine(const QString& orderId, const QString& lineId) override;
    void readyLine(const QString& orderId, const QString& lineId) override;
    void stageLine(const QString& orderId, const QString& lineId) override;
    void serveLine(const QString& orderId, const QString& lineId) override;
    void holdLine(const QString& orderId, const QString& lineId) override;
    void resumeLine(const QString& orderId, const QString& lineId) override;
    void revertLine(const QString& orderId, const QString& lineId) override;
    void setPreparedQuantity(const QString& orderId, const QString& lineId, int prepared) override;
    // C++ takes a default argument from the type the call is made through, not from the override
    // that runs, so changing it here leaves calls through the base class as they were.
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
    KitchenEngine& _engine;
};

} // namespace venquil
