#pragma once

// Which kitchen orders a screen shows and which count as finished, by the screen's bump mode and
// station filter; the page splits its order list with these at every redraw.

#include "core/domain/kitchen/kitchen_order.h"
#include "core/services/kitchen/display/kds_settings_view.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace venquil {

struct KdsOrderSplit {
    std::vector<KitchenOrder> visible;  // oldest first
    std::vector<KitchenOrder> finished; // unsorted; the page sorts them by archive time
};

// The visible and finished orders of `orders` at `now` under the settings (none: bump mode "ready",
// no station filter).
KdsOrderSplit kdsSplitOrders(const std::vector<KitchenOrder>& orders,
                             const std::optional<KdsSettingsView>& settings, const QDateTime& now);

} // namespace venquil
