/*
 * Filters orders in three passes: drop the old ones, pick the most recently changed finished ones
 * among the rest, then keep what is open, recently changed or picked. The passes work on pointers
 * into the caller's list, and only the kept orders are copied.
 */
#include "core/domain/kitchen/kitchen_bewaren.h"

#include <QSet>

#include <algorithm>

namespace venquil {

std::vector<KitchenOrder> KitchenBewaren::houdVast(const std::vector<KitchenOrder>& orders,
                                                   const QDateTime& now) {
    // Both bounds are exclusive: with now at Thursday 12:00, an order created on Monday at 12:00
    // exactly is dropped, even if it is still open.
    const QDateTime ageBound = now.addSecs(-kMaxAgeSeconds);
    const QDateTime finishedBound = now.addSecs(-kFinishedSeconds);

    std::vector<const KitchenOrder*> young;
    for (const auto& order : orders) {
        if (order.createdAt > ageBound)
            young.push_back(&order);
    }

    auto isFinished = [](const KitchenOrder& o) {
        return o.status == KitchenOrderStatus::served || o.status == KitchenOrderStatus::ready;
    };
    std::vector<const KitchenOrder*> finished;
    for (const KitchenOrder* order : young) {
        if (isFinished(*order))
            finished.push_back(order);
    }
    // Newest change first; on equal times the earlier order in the input takes the place under the
    // limit.
    std::stable_sort(finished.begin(), finished.end(), [](const KitchenOrder* a, const KitchenOrder* b) {
        return a->updatedAt > b->updatedAt;
    });
    QSet<QString> recent;
    for (std::size_t i = 0; i < finished.size() && i < kRecentFinished; ++i)
        recent.insert(finished[i]->kitchenOrderId);

    std::vector<KitchenOrder> kept;
    for (const KitchenOrder* order : young) {
        // Cancelled orders are neither open nor collected as finished above, so they normally stay
        // only through the 12-hour bound.
        const bool open = !isFinished(*order) && order->status != KitchenOrderStatus::cancelled;
        if (open || order->updatedAt > finishedBound || recent.contains(order->kitchenOrderId))
            kept.push_back(*order);
    }
    return kept;
}

} // namespace venquil
