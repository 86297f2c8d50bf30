#pragma once

// The station lookup the ticket mappers use for every kitchen line. The kitchen display service passes one
// over its current routing configuration; without one (or when it gives nothing) a line goes to "default".

#include <QString>

#include <functional>
#include <optional>

namespace venquil {

class KdsRoutingConfig;

// (product id, product name, category or routing hint) → station id, or nothing.
using KitchenStationResolver = std::function<std::optional<QString>(const std::optional<QString>& productId,
                                                                    const std::optional<QString>& productName,
                                                                    const std::optional<QString>& category)>;

// A resolver over the configuration that `config` points at when a line is looked up (null: no answer),
// so a reloaded configuration is used at once. Calls KdsRoutingConfig::resolveStation(category, name, id).
KitchenStationResolver routingStationResolver(std::function<const KdsRoutingConfig*()> config);

} // namespace venquil
