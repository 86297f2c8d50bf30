#pragma once

#include "core/domain/kitchen/kitchen_order.h"

namespace venquil {

// Told by the kitchen engine when an order's announced status changes and when a course becomes ready.
class KitchenStatusPublisher {
public:
    virtual ~KitchenStatusPublisher() = default;
    virtual void orderStatusChanged(const KitchenOrder& order, KitchenOrderStatus status) = 0;
    virtual void courseReady(const KitchenOrder& order, const KitchenCourse& course) = 0;
};

} // namespace venquil
