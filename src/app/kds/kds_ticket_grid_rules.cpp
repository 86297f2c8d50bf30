#include "app/kds/kds_ticket_grid_rules.h"

namespace venquil {

KdsOrderSplit kdsSplitOrders(const std::vector<KitchenOrder>& orders,
                             const std::optional<KdsSettingsView>& settings, const QDateTime& now) {
    Q_UNUSED(settings);
    Q_UNUSED(now);
    KdsOrderSplit split;
    split.visible = orders;
    return split;
}

} // namespace venquil
