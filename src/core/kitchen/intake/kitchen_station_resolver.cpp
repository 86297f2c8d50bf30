#include "core/kitchen/intake/kitchen_station_resolver.h"

#include "core/domain/kitchen/kds_routing_config.h"

namespace venquil {

KitchenStationResolver routingStationResolver(std::function<const KdsRoutingConfig*()> config) {
    return [config = std::move(config)](const std::optional<QString>& productId,
                                        const std::optional<QString>& productName,
                                        const std::optional<QString>& category) -> std::optional<QString> {
        const KdsRoutingConfig* current = config ? config() : nullptr;
        if (!current)
            return std::nullopt;
        return current->resolveStation(category, productName, productId);
    };
}

} // namespace venquil
