#pragma once

// The rules of the screen links tab and the fixed product grid editor: the tab's surface per mode, the
// tree-ordered category list, the revenue-group panel's group, the layout id of a new grid, the cells read
// from stored slots, the format fallback, the shown rows, the checks before a save, dropping, swapping and
// clearing cells, the tile texts and colours and both product pickers' filters. Plain functions; the
// grid is a value that each action replaces whole.

#include "app/backoffice/products/article_management_state.h"
#include "core/domain/catalogue/pos_product_grid_entry.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/settings/venquil_settings_enums.h"
#include "core/use_cases/article_management/article_management_rows.h"
#include "core/use_cases/article_management/replace_grid_layout_command.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

enum class SchermkoppelingArticleTabSurface { omzetEmpty, eigenRaster, omzetgroepRaster };

// omzetgroepen → omzetEmpty; the two own-category modes → eigenRaster; manualGridLayout → omzetgroepRaster.
SchermkoppelingArticleTabSurface schermkoppelingSurfaceFor(VenquilPosProductScreenCategoryMode mode);

// The rows passing the filter and the search (trimmed, lower-cased, over volledigeNaam), each sub-tab right
// behind its kept main tab, a sub-tab whose main tab is not kept on its own.
std::vector<AdminScreenCategoryRow> filterScreenCategories(const std::vector<AdminScreenCategoryRow>& rows,
                                                           ArticleActiveFilter filter, const QString& search);

// The "Valt onder" choices of a card: the active main tabs other than the row itself, in state order.
std::vector<AdminScreenCategoryRow>
screenCategoryParentChoices(const std::vector<AdminScreenCategoryRow>& rows, const QString& rowId);

// The revenue-group panel's group: the remembered one while it is active, else the first active one.
std::optional<QString> revenueGroupPanelCurrent(const std::vector<AdminGroupRow>& groups,
                                                const std::optional<QString>& remembered);

// "grid-<tenant>-<location>-cat|rg-<scope id trimmed>-<profile>".
QString posGridComputedLayoutId(const QString& tenantId, const QString& locationId,
                                PosProductGridLayoutScope scope, const QString& scopeId,
                                PosProductGridViewportProfile profile);

PosProductGridCellSnapshot posGridEmptyCell(qint64 row, qint64 column);
std::vector<PosProductGridCellSnapshot> posGridEmptyCells(qint64 rows, qint64 columns);
// A stored layout as cells row by row; positions without a slot are empty, slots outside are dropped.
std::vector<PosProductGridCellSnapshot>
posGridCellsFromSlots(const std::vector<PosProductGridSlotEntry>& slots, qint64 rows, qint64 columns);
bool posGridSlotsHoldProduct(const std::vector<PosProductGridSlotEntry>& slots);
// The formats tried when the current one holds no product: 4:3, 16:9, tablet, phone without the current.
std::vector<PosProductGridViewportProfile> posGridFallbackProfiles(PosProductGridViewportProfile current);

// The larger of the stored rows and (the last row holding a product + 2).
qint64 posGridEffectiveRows(const std::vector<PosProductGridCellSnapshot>& cells, qint64 rows);
// The cells followed by empty rows up to the effective rows.
std::vector<PosProductGridCellSnapshot>
posGridDisplayCells(const std::vector<PosProductGridCellSnapshot>& cells, qint64 rows, qint64 columns);

// Why the grid cannot be saved ("Ongeldig raster.", the product-in-two-cells text), or none.
std::optional<QString> posGridSnapshotProblem(const std::vector<PosProductGridCellSnapshot>& cells,
                                              qint64 rows, qint64 columns);

struct PosGridShape {
    std::vector<PosProductGridCellSnapshot> cells;
    qint64 rows = 0;

    bool operator==(const PosGridShape&) const = default;
};
// A drop on `row` below the stored rows first adds the empty rows up to it.
PosGridShape posGridGrownTo(const std::vector<PosProductGridCellSnapshot>& cells, qint64 rows, qint64 columns,
                            qint64 row);
// A product from the picker at (row, column): the first cell holding it is emptied, the target replaced.
// None when the target lies outside the grid.
std::optional<std::vector<PosProductGridCellSnapshot>>
posGridPlaced(const std::vector<PosProductGridCellSnapshot>& cells, qint64 columns,
              PosProductGridCellSnapshot placed);
// Two cells trade places with all they hold; none when either lies outside or they are the same cell.
std::optional<std::vector<PosProductGridCellSnapshot>>
posGridSwapped(const std::vector<PosProductGridCellSnapshot>& cells, qint64 columns, qint64 fromRow,
               qint64 fromColumn, qint64 row, qint64 column);
// The cell at (row, column) put in place (empty, or a new content); none outside the grid.
std::optional<std::vector<PosProductGridCellSnapshot>>
posGridReplaced(const std::vector<PosProductGridCellSnapshot>& cells, qint64 columns,
                PosProductGridCellSnapshot cell);

// The tile text: the product's name, or "… " and the first 6 characters of the trimmed id while unknown.
QString posGridCellLabel(const QString& productId, const ProductEntry* product);
// The tile background: its own colour at 35 %, else the product's accent at 22 %, as "#AARRGGBB"; empty
// for the neutral shade.
QString posGridCellBackground(const PosProductGridCellSnapshot& cell, const ProductEntry* product);

// The article picker beside the grid: the role (and the main-grid flag for sales tiles), the group and the
// untrimmed, lower-cased query over name and sku.
bool posGridPickerKeeps(const ProductEntry& product, bool modifierMode, const std::optional<QString>& groupId,
                        const QString& query);
// The product chooser of a tapped cell: not among the excluded ids, the role of the pick mode, the trimmed,
// lower-cased query over name and sku.
bool posGridSlotPickerKeeps(const ProductEntry& product, const QSet<QString>& excluded, bool modifierTile,
                            const QString& query);

// The price dialog's "OK": none when "override_price" has a text that is not a whole number.
struct PosGridModifierPrice {
    QString mode;
    std::optional<qint64> overrideCents;

    bool operator==(const PosGridModifierPrice&) const = default;
};
std::optional<PosGridModifierPrice> posGridModifierPriceFrom(const QString& mode, const QString& centsText);

} // namespace venquil
