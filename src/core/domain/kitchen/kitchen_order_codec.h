#pragma once

// The order object that travels in the payload of an `orderReceived` event (under "kitchen_order"). It
// describes a ticket as it arrives: no statuses, times or prepared counts.

#include "core/domain/kitchen/kitchen_order.h"
#include "core/json/qt_json.h"

#include <optional>

namespace venquil {

class KitchenOrderCodec {
public:
    // Every key, nulls included.
    static Json toMap(const KitchenOrder& order);
    // A new, received order whose times are all `receivedAt`; none when "kitchen_order_id" or "source_ref"
    // is missing. A value of the wrong JSON type throws KitchenCodecError.
    static std::optional<KitchenOrder> fromMap(const Json& map, const QDateTime& receivedAt);
    // 1 "Voorgerecht", 2 "Hoofdgerecht", 3 "Nagerecht", 0 none, any other "Gang <n>".
    static std::optional<QString> defaultCourseName(int courseNumber);
    // The course of an order with its default name, status received.
    static KitchenCourse makeCourse(const QString& kitchenOrderId, int courseNumber);
};

} // namespace venquil
