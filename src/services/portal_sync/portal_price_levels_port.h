#pragma once

// What the portal sync needs of the sales screen's price-level holders: the configured levels with their
// default, the replacement by the portal's lists, and the active price list with its reset. The sales
// screen implements it over its two holders and hands it over at start-up.

#include "core/portal_sync/price_level_link.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class PortalPriceLevelsPort {
public:
    virtual ~PortalPriceLevelsPort() = default;
    // The levels in their configured order.
    virtual std::vector<PortalPriceList> lists() const = 0;
    // The configured default level, else the first; none without levels.
    virtual std::optional<PortalPriceList> defaultList() const = 0;
    // The portal's levels and default id replace the configuration (sorted and stored by the holder).
    virtual void setFromSync(const std::optional<QString>& defaultPriceListId,
                             const std::vector<PortalPriceList>& lists) = 0;
    // The sales screen's active price list; none: the default.
    virtual std::optional<QString> activePriceListId() const = 0;
    virtual void resetToDefault() = 0;
};

} // namespace venquil
