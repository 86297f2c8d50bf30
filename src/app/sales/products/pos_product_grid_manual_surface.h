#pragma once

// The manual product grid: stored layouts and slots turned into the cells the product grid shows, the
// re-flow of a grid into another number of columns, and the sizing of the grid area (both forms).

#include "app/pos_shell/catalogue/pos_shell_catalogue.h" // posClampManualGridDimension
#include "app/pos_shell/pos_shell_views.h"
#include "core/domain/catalogue/pos_product_grid_entry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace venquil {

// The cells of a manual grid, row by row: exactly rows × columns (each kept within 1..99); slots outside
// the grid are ignored, a later slot on the same place replaces an earlier one.
QList<PosProductGridCellView> buildManualProductGridCells(const PosProductGridLayoutEntry& layout,
                                                          const QHash<QString, PosProductView>& productsById,
                                                          const std::vector<PosProductGridSlotEntry>& slots);

// The filled slots of a grid re-flowed, in row-then-column order, into `columns` (at least 1); the layout
// keeps every field but its columns and rows (the given rows, or more when the slots need them). Kept
// within 1..99 like every manual grid: slots past row 99 are dropped.
std::pair<PosProductGridLayoutEntry, std::vector<PosProductGridSlotEntry>>
deriveInheritedGridForProfile(const PosProductGridLayoutEntry& layout,
                              const std::vector<PosProductGridSlotEntry>& slots, qint64 columns, qint64 rows);

// The default grid of a layout mode's viewport profile: compact 3 × 7, standard 6 × 4, wide 8 × 4,
// portrait 4 × 6.
PosGridSize posStandaardRaster(PosLayoutMode mode);

// The sizing of the grid area.
struct PosProductRasterMaten {
    int kolommen = 1;
    int zichtbareRijen = 1;
    double rijHoogte = 1;
    double celBreedte = 0;
    bool scrollt = false;
    // The places of the grid: columns × visible rows when everything fits, else one per item.
    int plaatsen = 0;

    static constexpr double afstand = 6;       // between rows and between columns
    static constexpr double minRijHoogte = 78; // a row needs 72 plus the gap to count as fitting

    bool operator==(const PosProductRasterMaten&) const = default;
};
// `rijDoel` is the manual grid's rows needed or the free grid's default rows; `kolommen` the columns.
PosProductRasterMaten posProductRasterMaten(double width, double height, int kolommen, int items,
                                            int rijDoel);

} // namespace venquil
