#pragma once

// A product's deviation from being in stock at a location.

#include "core/domain/enum_names.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace venquil {

enum class ProductAvailabilityStatus { inStock, low, soldOut };

template <> struct EnumNames<ProductAvailabilityStatus> {
    static constexpr std::string_view typeName = "ProductAvailabilityStatus";
    static constexpr std::array<std::string_view, 3> names{"inStock", "low", "soldOut"};
    static constexpr std::array<std::string_view, 3> storage{"in_stock", "low", "sold_out"};
};

// The status for a stored value: trimmed, then compared exactly with "in_stock", "low" and "sold_out";
// anything else (no value included) is inStock.
ProductAvailabilityStatus parseProductAvailabilityStatus(const std::optional<QString>& value);
ProductAvailabilityStatus parseProductAvailabilityStatus(const QString& value);

struct ProductAvailabilityEntry {
    QString id;
    QString tenantId;
    QString locationId;
    QString productId;
    ProductAvailabilityStatus status = ProductAvailabilityStatus::inStock;
    std::optional<qint64> remainingCount;
    std::optional<QString> updatedByUserId;
    std::optional<QString> updatedByName;
    QDateTime updatedAt;
    qint64 version = 0;

    // The entry put back in stock: status inStock, no remaining count, the given update time.
    ProductAvailabilityEntry copyWith(const QDateTime& newUpdatedAt) const;

    bool operator==(const ProductAvailabilityEntry&) const = default;
};

} // namespace venquil
