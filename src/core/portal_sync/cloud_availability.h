#pragma once

// Stock deviations (low, sold out) between a register and the portal: the item a push sends and the rows
// a pull reads.

#include "core/domain/catalogue/product_availability.h"
#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

// One row of the portal's availability list.
struct CloudAvailability {
    QString productId;
    ProductAvailabilityStatus status = ProductAvailabilityStatus::inStock;
    std::optional<qint64> remainingCount;
    std::optional<QString> updatedByName;
    QDateTime updatedAt; // UTC

    bool operator==(const CloudAvailability&) const = default;
};

// "productId", "locationId", "status" (its wire text), "remainingCount", "updatedByName", "updatedAt"
// (UTC, ISO 8601).
Json availabilityPushItem(const ProductAvailabilityEntry& entry);

// The rows of an answer's "items" list, in order: none when the answer or its list is missing (or "items"
// is no list). Objects with a blank product id or without a readable "updatedAt" are left out; a status
// other than the exact wire texts (trimmed) is inStock; the remaining count is truncated. A present
// "productId", "updatedAt" or "updatedByName" that is no text, or a "remainingCount" that is no number,
// raises CloudRowValueError.
std::optional<std::vector<CloudAvailability>> cloudAvailabilitiesOf(const std::optional<Json>& answer);

} // namespace venquil
