/*
 * Reads a stored availability text and builds the back-in-stock copy of an entry; both parse
 * overloads end in the same lookup, so they share one fallback.
 */
#include "core/domain/catalogue/product_availability.h"

namespace venquil {

ProductAvailabilityStatus parseProductAvailabilityStatus(const QString& value) {
    return parseEnum<ProductAvailabilityStatus>(value.trimmed()).value_or(ProductAvailabilityStatus::inStock);
}

ProductAvailabilityStatus parseProductAvailabilityStatus(const std::optional<QString>& value) {
    return parseProductAvailabilityStatus(value.value_or(QString()));
}

ProductAvailabilityEntry ProductAvailabilityEntry::copyWith(const QDateTime& newUpdatedAt) const {
    // The user fields and version carry over unchanged from the entry.
    ProductAvailabilityEntry copy = *this;
    copy.status = ProductAvailabilityStatus::inStock;
    copy.remainingCount.reset();
    copy.updatedAt = newUpdatedAt;
    return copy;
}

} // namespace venquil
