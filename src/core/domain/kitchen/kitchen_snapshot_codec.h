#pragma once

// Complete kitchen orders, with statuses, prepared counts, hold reasons, courses and all times, as JSON
// objects: the orders of the screen-link snapshots. The reader is lenient: elements of the wrong shape are
// skipped and missing values get defaults, but a line or course value of another JSON type than its key
// holds throws KitchenCodecError.

#include "core/domain/kitchen/kitchen_order.h"
#include "core/json/qt_json.h"

#include <optional>

namespace venquil {

class KitchenSnapshotCodec {
public:
    static Json orderToMap(const KitchenOrder& order);
    static Json lineToMap(const KitchenLine& line);
    // None when "kitchen_order_id" or "source_ref" is missing; `readAt` stands in for missing times.
    static std::optional<KitchenOrder> orderFromMap(const Json& map,
                                                    const QDateTime& readAt = QDateTime::currentDateTime());
    // None when "kitchen_line_id" is missing; `orderId` fills a missing "kitchen_order_id".
    static std::optional<KitchenLine> lineFromMap(const Json& map, const QString& orderId,
                                                  const QDateTime& readAt = QDateTime::currentDateTime());
};

} // namespace venquil
