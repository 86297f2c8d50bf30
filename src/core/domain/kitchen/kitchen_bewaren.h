#pragma once

// The retention rule for kitchen orders, shared by the engine's memory clean-up and the store's reload:
// orders of the last 72 hours; finished ones only while changed in the last 12 hours or among the 30
// most recently changed ready or served orders.

#include "core/domain/kitchen/kitchen_order.h"

#include <vector>

namespace venquil {

class KitchenBewaren {
public:
    static constexpr qint64 kMaxAgeSeconds = 72 * 3600;
    static constexpr qint64 kFinishedSeconds = 12 * 3600;
    static constexpr std::size_t kRecentFinished = 30;

    // The orders to keep, in their given order.
    static std::vector<KitchenOrder> houdVast(const std::vector<KitchenOrder>& orders, const QDateTime& now);
};

} // namespace venquil
