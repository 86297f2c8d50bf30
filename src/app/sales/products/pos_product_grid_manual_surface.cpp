/*
 * Re-flows manual grids and works out how many rows and places fit the grid area, leaving the
 * placing of slots to the catalogue functions and keeping the dimensions within bounds around
 * them.
 */
#include "app/sales/products/pos_product_grid_manual_surface.h"

#include "app/pos_shell/catalogue/pos_shell_catalogue.h"

#include <algorithm>
#include <cmath>

namespace venquil {

QList<PosProductGridCellView> buildManualProductGridCells(const PosProductGridLayoutEntry& layout,
                                                          const QHash<QString, PosProductView>& productsById,
                                                          const std::vector<PosProductGridSlotEntry>& slots) {
    return posBuildManualProductGridCells(layout.columns, layout.rows, productsById, slots);
}

std::pair<PosProductGridLayoutEntry, std::vector<PosProductGridSlotEntry>>
deriveInheritedGridForProfile(const PosProductGridLayoutEntry& layout,
                              const std::vector<PosProductGridSlotEntry>& slots, qint64 columns,
                              qint64 rows) {
    // Clamped before the re-flow, because the place of each slot follows from the width.
    const qint64 width = posClampManualGridDimension(columns);
    PosDerivedGrid derived = posDeriveInheritedGrid(slots, width, rows);
    PosProductGridLayoutEntry result = layout;
    result.columns = derived.columns;
    result.rows = posClampManualGridDimension(derived.rows);
    // Row indexes start at 0, so with 99 rows the last one kept is 98.
    std::erase_if(derived.slots,
                  [&](const PosProductGridSlotEntry& slot) { return slot.rowIndex >= result.rows; });
    return {result, std::move(derived.slots)};
}

PosGridSize posStandaardRaster(PosLayoutMode mode) {
    return defaultPosGridSize(posGridProfileForLayoutMode(mode));
}

PosProductRasterMaten posProductRasterMaten(double width, double height, int kolommen, int items,
                                            int rijDoel) {
    constexpr double gap = PosProductRasterMaten::afstand;
    PosProductRasterMaten maten;
    maten.kolommen = std::max(1, kolommen);
    const int count = std::max(0, items);
    // Rounds up: 13 items in 6 columns need 3 rows.
    const int needed = (count + maten.kolommen - 1) / maten.kolommen;
    const int target = std::max(1, rijDoel);
    // The last row has no gap below it, hence the added gap: height 400 gives 406 / 78, so 5 rows
    // fit. With a target of 4, four rows of (400 - 18) / 4 = 95.5 are shown.
    const int fit =
        std::max(1, static_cast<int>(std::floor((height + gap) / PosProductRasterMaten::minRijHoogte)));
    maten.zichtbareRijen = std::min(target, fit);
    maten.rijHoogte =
        height <= 0 ? 1.0 : std::max(1.0, (height - (maten.zichtbareRijen - 1) * gap) / maten.zichtbareRijen);
    maten.celBreedte = std::max(0.0, (width - (maten.kolommen - 1) * gap) / maten.kolommen);
    maten.scrollt = maten.zichtbareRijen < needed;
    // Without scrolling the places fill the whole area, including those without an item.
    maten.plaatsen = maten.scrollt ? count : maten.kolommen * maten.zichtbareRijen;
    return maten;
}

} // namespace venquil
