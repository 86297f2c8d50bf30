#pragma once

// The fixed product grid: its screen profiles with their default size, the grid record, its filled cells and
// the cell as the grid editor holds it.

#include "core/domain/enum_names.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace venquil {

enum class PosProductGridViewportProfile { phone, tablet, standard_4_3, wide_16_9 };

template <> struct EnumNames<PosProductGridViewportProfile> {
    static constexpr std::string_view typeName = "PosProductGridViewportProfile";
    static constexpr std::array<std::string_view, 4> names{"phone", "tablet", "standard_4_3", "wide_16_9"};
};

struct PosGridSize {
    qint64 columns = 0;
    qint64 rows = 0;
    bool operator==(const PosGridSize&) const = default;
};

// The default (columns, rows) of a fresh grid for the profile.
PosGridSize defaultPosGridSize(PosProductGridViewportProfile profile);

// One fixed grid; locationId is empty for a grid valid at every location.
struct PosProductGridLayoutEntry {
    QString id;
    QString tenantId;
    QString locationId;
    QString viewportProfile; // the stored profile key, such as "phone" or the older "compact"
    qint64 columns = 0;
    qint64 rows = 0;
    bool isActive = false;
    std::optional<QString> categoryId;     // screen category scope
    std::optional<QString> revenueGroupId; // revenue group scope
    std::optional<QString> name;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const PosProductGridLayoutEntry&) const = default;
};

// One filled cell of a grid; rows and columns count from 0.
struct PosProductGridSlotEntry {
    qint64 rowIndex = 0;
    qint64 columnIndex = 0;
    std::optional<QString> productId;
    std::optional<qint64> tileColorArgb;
    QString tileKind; // "sale_product" for an ordinary sales tile, or "modifier_product"
    std::optional<QString> modifierPriceMode; // "product_price", "override_price" or "free"
    std::optional<qint64> modifierOverridePriceCents;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const PosProductGridSlotEntry&) const = default;
};

// A cell as the grid editor holds it; an empty cell has no product.
struct PosProductGridCellSnapshot {
    qint64 rowIndex = 0;
    qint64 columnIndex = 0;
    std::optional<QString> productId;
    std::optional<qint64> tileColorArgb;
    QString tileKind;
    std::optional<QString> modifierPriceMode;
    std::optional<qint64> modifierOverridePriceCents;

    bool operator==(const PosProductGridCellSnapshot&) const = default;
};

} // namespace venquil
