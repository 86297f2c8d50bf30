#include "core/kitchen/display/kds_screen_action.h"

#include "core/domain/kitchen/kitchen_json.h"
#include "core/kitchen/kitchen_engine.h"

namespace venquil {

namespace kds_screen_action_detail {

// Puts the engine's actor back when the action ends, however it ends.
class ActorSwap {
public:
    ActorSwap(KitchenEngine& engine, const QString& actor) : _engine(engine), _previous(engine.actor()) {
        _engine.setActor(actor);
    }
    ~ActorSwap() { _engine.setActor(_previous); }
    ActorSwap(const ActorSwap&) = delete;
    ActorSwap& operator=(const ActorSwap&) = delete;

private:
    KitchenEngine& _engine;
    QString _previous;
};

using LineOperation = void (KitchenEngine::*)(const QString&, const QString&);
using OrderOperation = void (KitchenEngine::*)(const QString&);

LineOperation lineOperation(const QString& action) {
    if (action == QLatin1String("startLine"))
        return &KitchenEngine::startLine;
    if (action == QLatin1String("readyLine"))
        return &KitchenEngine::readyLine;
    if (action == QLatin1String("stageLine"))
        return &KitchenEngine::stageLine;
    if (action == QLatin1String("serveLine"))
        return &KitchenEngine::serveLine;
    if (action == QLatin1String("holdLine"))
        return &KitchenEngine::holdLine;
    if (action == QLatin1String("resumeLine"))
        return &KitchenEngine::resumeLine;
    if (action == QLatin1String("revertLine"))
        return &KitchenEngine::revertLine;
    return nullptr;
}

OrderOperation orderOperation(const QString& action) {
    if (action == QLatin1String("stageOrder"))
        return &KitchenEngine::stageOrder;
    if (action == QLatin1String("serveStagedLines"))
        return &KitchenEngine::serveStagedLines;
    if (action == QLatin1String("serveOrder"))
        return &KitchenEngine::serveOrder;
    if (action == QLatin1String("unbumpOrder"))
        return &KitchenEngine::unbumpOrder;
    if (action == QLatin1String("unstageOrder"))
        return &KitchenEngine::unstageOrder;
    if (action == QLatin1String("recallOrder"))
        return &KitchenEngine::recallOrder;
    return nullptr;
}

} // namespace kds_screen_action_detail

KdsScreenActionResult applyKdsScreenAction(KitchenEngine& engine, const Json& message, const QString& actor) {
    namespace d = kds_screen_action_detail;
    using R = KdsScreenActionResult;
    const QString action = kitchen_json::optString(message, "action").value_or(QString());
    const auto orderId = kitchen_json::optString(message, "order_id");
    const auto lineId = kitchen_json::optString(message, "line_id");

    d::ActorSwap swap(engine, actor);
    if (const auto operation = d::lineOperation(action)) {
        if (!orderId || !lineId)
            return R::missingFields;
        (engine.*operation)(*orderId, *lineId);
        return R::applied;
    }
    if (const auto operation = d::orderOperation(action)) {
        if (!orderId)
            return R::missingFields;
        (engine.*operation)(*orderId);
        return R::applied;
    }
    if (action == QLatin1String("setPreparedQuantity")) {
        const auto prepared = kitchen_json::optInt(message, "prepared");
        if (!orderId || !lineId || !prepared)
            return R::missingFields;
        engine.setPreparedQuantity(*orderId, *lineId, *prepared);
        return R::applied;
    }
    if (action == QLatin1String("readyAllLines")) {
        const auto station = kitchen_json::optString(message, "station_id");
        if (!orderId)
            return R::missingFields;
        engine.readyAllLines(*orderId, station);
        return R::applied;
    }
    if (action == QLatin1String("takeQuantityForProduct")) {
        const auto product = kitchen_json::optString(message, "product_name");
        const auto count = kitchen_json::optInt(message, "count");
        const auto from = kitchen_json::optString(message, "from");
        const auto station = kitchen_json::optString(message, "station_id");
        if (!product || !count || !from)
            return R::missingFields;
        engine.takeQuantityForProduct(*product, *count, kitchenLineStatusFromName(*from), station);
        return R::applied;
    }
    return R::unknownAction;
}

} // namespace venquil
