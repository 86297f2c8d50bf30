/*
 * Turns the stored state of the screen links tab and the product grid into what is shown, and a
 * user's action into a new grid value. A grid is a vector of cells in row-major order;
 * posGridCellsFromSlots or posGridEmptyCells builds it, and indexOf relies on that order to find a
 * cell. Placing, swapping and replacing work on a copy and give none for a position outside the
 * grid, so the caller's cells stay as they were. A drop on a row that posGridDisplayCells added
 * has to go through posGridGrownTo first, because the stored vector has no cell there yet.
 */
#include "app/backoffice/products/screens/grid/product_grid_editor_rules.h"

#include "core/domain/enum_names.h"
#include "core/domain/search_fold.h"
#include "core/domain/validation/product_role_validator.h"

#include <QColor>
#include <QHash>

#include <algorithm>

namespace venquil {

namespace product_grid_editor_rules_detail {

bool passesFilter(const AdminScreenCategoryRow& row, ArticleActiveFilter filter) {
    switch (filter) {
    case ArticleActiveFilter::actief:
        return row.isActive;
    case ArticleActiveFilter::inactief:
        return !row.isActive;
    case ArticleActiveFilter::beide:
        return true;
    }
    // A value outside the enumerators hides nothing, the same as beide.
    return true;
}

// A missing id, an empty one and one of blanks alone all count as no product.
bool hasProduct(const PosProductGridCellSnapshot& cell) {
    return !cell.productId.value_or(QString()).trimmed().isEmpty();
}

// Row-major position of a cell: with 4 columns, row 2 and column 1 give 2 * 4 + 1 = 9, which
// exists in a grid of 12 cells but not in one of 9. The column has its own bound, because column 4
// of row 0 would otherwise land on index 4, the first cell of row 1.
std::optional<std::size_t> indexOf(qint64 columns, qint64 row, qint64 column, std::size_t size) {
    if (row < 0 || column < 0 || columns <= 0 || column >= columns)
        return std::nullopt;
    const qint64 index = row * columns + column;
    if (index >= qint64(size))
        return std::nullopt;
    return std::size_t(index);
}

QString withAlpha(qint64 argb, double opacity) {
    QColor color = QColor::fromRgba(quint32(argb));
    color.setAlphaF(float(opacity));
    return color.name(QColor::HexArgb);
}

// The query as `foldedForSearch` gives it.
bool queryMatches(const ProductEntry& product, const QString& foldedQuery) {
    return foldedForSearch(product.name).contains(foldedQuery) ||
           foldedForSearch(product.sku.value_or(QString())).contains(foldedQuery);
}

} // namespace product_grid_editor_rules_detail

using namespace product_grid_editor_rules_detail;

SchermkoppelingArticleTabSurface schermkoppelingSurfaceFor(VenquilPosProductScreenCategoryMode mode) {
    switch (mode) {
    case VenquilPosProductScreenCategoryMode::omzetgroepen:
        return SchermkoppelingArticleTabSurface::omzetEmpty;
    case VenquilPosProductScreenCategoryMode::eigenSchermcategorieen:
    case VenquilPosProductScreenCategoryMode::eigenSchermcategorieenOvernemen:
        return SchermkoppelingArticleTabSurface::eigenRaster;
    case VenquilPosProductScreenCategoryMode::manualGridLayout:
        return SchermkoppelingArticleTabSurface::omzetgroepRaster;
    }
    // A value outside the enumerators gets the surface without a grid.
    return SchermkoppelingArticleTabSurface::omzetEmpty;
}

std::vector<AdminScreenCategoryRow> filterScreenCategories(const std::vector<AdminScreenCategoryRow>& rows,
                                                           ArticleActiveFilter filter,
                                                           const QString& search) {
    // Trimmed before folding, so a search of blanks alone becomes empty and filters nothing.
    const QString query = foldedForSearch(search.trimmed());
    std::vector<AdminScreenCategoryRow> kept;
    // The ids are collected in a full first pass, because a sub-tab may stand before its main tab
    // in the input. The order B1 (under B), A, B comes out as A, B, B1.
    QSet<QString> keptIds;
    for (const AdminScreenCategoryRow& row : rows) {
        if (!passesFilter(row, filter))
            continue;
        if (!query.isEmpty() && !foldedForSearch(row.volledigeNaam()).contains(query))
            continue;
        kept.push_back(row);
        keptIds.insert(row.id);
    }
    std::vector<AdminScreenCategoryRow> ordered;
    for (const AdminScreenCategoryRow& row : kept) {
        // Its main tab is kept too, so the inner loop adds this row right behind that tab; adding
        // it here as well would show it twice.
        if (row.parentId && keptIds.contains(*row.parentId))
            continue;
        ordered.push_back(row);
        for (const AdminScreenCategoryRow& child : kept)
            if (child.parentId && *child.parentId == row.id)
                ordered.push_back(child);
    }
    return ordered;
}

std::vector<AdminScreenCategoryRow>
screenCategoryParentChoices(const std::vector<AdminScreenCategoryRow>& rows, const QString& rowId) {
    // Rows that have a parent themselves are not offered, so a choice from this list does not put
    // a tab under a sub-tab. Leaving out rowId keeps a row from becoming its own parent.
    std::vector<AdminScreenCategoryRow> out;
    for (const AdminScreenCategoryRow& row : rows)
        if (row.isActive && !row.parentId && row.id != rowId)
            out.push_back(row);
    return out;
}

// One pass serves both outcomes: the first active group is noted as the fallback while the search
// for the remembered one goes on. With A and B active and B remembered, A is noted and B returned;
// if B is inactive it is skipped and A is returned. Without an active group the result is none.
std::optional<QString> revenueGroupPanelCurrent(const std::vector<AdminGroupRow>& groups,
                                                const std::optional<QString>& remembered) {
    std::optional<QString> first;
    for (const AdminGroupRow& group : groups) {
        if (!group.isActive)
            continue;
        if (remembered && group.id == *remembered)
            return group.id;
        if (!first)
            first = group.id;
    }
    return first;
}

QString posGridComputedLayoutId(const QString& tenantId, const QString& locationId,
                                PosProductGridLayoutScope scope, const QString& scopeId,
                                PosProductGridViewportProfile profile) {
    // Each scope other than screenCategory is written as "rg".
    const QString kind =
        scope == PosProductGridLayoutScope::screenCategory ? QStringLiteral("cat") : QStringLiteral("rg");
    return QStringLiteral("grid-") + tenantId + QLatin1Char('-') + locationId + QLatin1Char('-') + kind +
           QLatin1Char('-') + scopeId.trimmed() + QLatin1Char('-') + valueName(profile);
}

// The initialiser is positional, so its order has to follow the fields of the snapshot: row,
// column, product, colour, kind, modifier price mode, override price. An empty cell still carries
// a kind, "sale_product".
PosProductGridCellSnapshot posGridEmptyCell(qint64 row, qint64 column) {
    return PosProductGridCellSnapshot{
        row, column, std::nullopt, std::nullopt, QStringLiteral("sale_product"), std::nullopt, std::nullopt};
}

// Rows outside, columns inside: this is the order that indexOf counts in. Zero or negative sizes
// give an empty vector.
std::vector<PosProductGridCellSnapshot> posGridEmptyCells(qint64 rows, qint64 columns) {
    std::vector<PosProductGridCellSnapshot> cells;
    for (qint64 r = 0; r < rows; ++r)
        for (qint64 c = 0; c < columns; ++c)
            cells.push_back(posGridEmptyCell(r, c));
    return cells;
}

std::vector<PosProductGridCellSnapshot>
posGridCellsFromSlots(const std::vector<PosProductGridSlotEntry>& slots, qint64 rows, qint64 columns) {
    // The pointers refer to elements of the caller's vector, which outlives this local map. When
    // two slots share a position, insert replaces the earlier entry and the last slot wins.
    QHash<QPair<qint64, qint64>, const PosProductGridSlotEntry*> byPlace;
    for (const PosProductGridSlotEntry& slot : slots)
        byPlace.insert({slot.rowIndex, slot.columnIndex}, &slot);
    std::vector<PosProductGridCellSnapshot> cells;
    for (qint64 r = 0; r < rows; ++r)
        for (qint64 c = 0; c < columns; ++c) {
            const PosProductGridSlotEntry* slot = byPlace.value({r, c}, nullptr);
            if (!slot) {
                cells.push_back(posGridEmptyCell(r, c));
                continue;
            }
            // The position comes from the loop and the content from the slot. A blank kind is read
            // as "sale_product"; another kind is kept as stored, blanks around it included.
            cells.push_back(PosProductGridCellSnapshot{
                r, c, slot->productId, slot->tileColorArgb,
                slot->tileKind.trimmed().isEmpty() ? QStringLiteral("sale_product") : slot->tileKind,
                slot->modifierPriceMode, slot->modifierOverridePriceCents});
        }
    return cells;
}

bool posGridSlotsHoldProduct(const std::vector<PosProductGridSlotEntry>& slots) {
    return std::any_of(slots.begin(), slots.end(), [](const PosProductGridSlotEntry& slot) {
        return !slot.productId.value_or(QString()).trimmed().isEmpty();
    });
}

std::vector<PosProductGridViewportProfile> posGridFallbackProfiles(PosProductGridViewportProfile current) {
    std::vector<PosProductGridViewportProfile> out;
    for (PosProductGridViewportProfile profile :
         {PosProductGridViewportProfile::standard_4_3, PosProductGridViewportProfile::wide_16_9,
          PosProductGridViewportProfile::tablet, PosProductGridViewportProfile::phone})
        if (profile != current)
            out.push_back(profile);
    return out;
}

// The + 2 turns the last used row index into a row count and adds one spare empty row to drop on.
// With 4 stored rows and a product in row 3 the result is 5; with the last product in row 1 it is
// max(4, 3) = 4. The -1 marks a grid without products, which keeps its stored rows.
qint64 posGridEffectiveRows(const std::vector<PosProductGridCellSnapshot>& cells, qint64 rows) {
    qint64 last = -1;
    for (const PosProductGridCellSnapshot& cell : cells)
        if (hasProduct(cell))
            last = std::max(last, cell.rowIndex);
    return last < 0 ? rows : std::max(rows, last + 2);
}

// The extra rows are for showing; the stored row count does not change here. They are appended
// behind the existing cells, so the row-major order holds when cells has rows * columns entries.
std::vector<PosProductGridCellSnapshot>
posGridDisplayCells(const std::vector<PosProductGridCellSnapshot>& cells, qint64 rows, qint64 columns) {
    std::vector<PosProductGridCellSnapshot> out = cells;
    const qint64 effective = posGridEffectiveRows(cells, rows);
    for (qint64 r = rows; r < effective; ++r)
        for (qint64 c = 0; c < columns; ++c)
            out.push_back(posGridEmptyCell(r, c));
    return out;
}

std::optional<QString> posGridSnapshotProblem(const std::vector<PosProductGridCellSnapshot>& cells,
                                              qint64 rows, qint64 columns) {
    // The signs are tested apart from the product, because 0 rows with no cells would satisfy the
    // size comparison.
    if (rows <= 0 || columns <= 0 || qint64(cells.size()) != rows * columns)
        return QStringLiteral("Ongeldig raster.");
    QSet<QString> seen;
    for (const PosProductGridCellSnapshot& cell : cells) {
        // Ids are compared trimmed, and cells without a product are skipped, so many empty cells
        // do not count as duplicates.
        const QString id = cell.productId.value_or(QString()).trimmed();
        if (id.isEmpty())
            continue;
        if (seen.contains(id))
            return QStringLiteral("Een product mag maar één cel vullen. Haal het eerst elders weg.");
        seen.insert(id);
    }
    return std::nullopt;
}

// With 4 stored rows, a drop on row 5 appends rows 4 and 5 and gives a shape of 6 rows; a row that
// already exists returns the cells unchanged. The column count has to be the one the cells were
// built with, or later index calculations point at the wrong cells.
PosGridShape posGridGrownTo(const std::vector<PosProductGridCellSnapshot>& cells, qint64 rows, qint64 columns,
                            qint64 row) {
    PosGridShape shape{cells, rows};
    if (row < rows)
        return shape;
    for (qint64 r = rows; r <= row; ++r)
        for (qint64 c = 0; c < columns; ++c)
            shape.cells.push_back(posGridEmptyCell(r, c));
    shape.rows = row + 1;
    return shape;
}

std::optional<std::vector<PosProductGridCellSnapshot>>
posGridPlaced(const std::vector<PosProductGridCellSnapshot>& cells, qint64 columns,
              PosProductGridCellSnapshot placed) {
    const std::optional<std::size_t> target =
        indexOf(columns, placed.rowIndex, placed.columnIndex, cells.size());
    if (!target)
        return std::nullopt;
    std::vector<PosProductGridCellSnapshot> next = cells;
    // Copied before placed is moved into the grid further down.
    const QString id = placed.productId.value_or(QString());
    // The old cell is emptied before the target is written. The other way round, the search could
    // meet the newly placed cell first and empty that one. A product dropped on its own cell is
    // cleared and then written again, and placing a cell without a product clears nothing but its
    // target.
    for (PosProductGridCellSnapshot& cell : next)
        if (cell.productId.value_or(QString()) == id && !id.trimmed().isEmpty()) {
            cell = posGridEmptyCell(cell.rowIndex, cell.columnIndex);
            break;
        }
    next[*target] = std::move(placed);
    return next;
}

std::optional<std::vector<PosProductGridCellSnapshot>>
posGridSwapped(const std::vector<PosProductGridCellSnapshot>& cells, qint64 columns, qint64 fromRow,
               qint64 fromColumn, qint64 row, qint64 column) {
    const std::optional<std::size_t> source = indexOf(columns, fromRow, fromColumn, cells.size());
    const std::optional<std::size_t> target = indexOf(columns, row, column, cells.size());
    if (!source || !target || *source == *target)
        return std::nullopt;
    std::vector<PosProductGridCellSnapshot> next = cells;
    PosProductGridCellSnapshot moved = cells[*source];
    PosProductGridCellSnapshot displaced = cells[*target];
    // The contents change index, so their coordinates have to change with them;
    // posGridEffectiveRows, for one, reads rowIndex from the cell and not from its place in the
    // vector.
    moved.rowIndex = row;
    moved.columnIndex = column;
    displaced.rowIndex = fromRow;
    displaced.columnIndex = fromColumn;
    next[*target] = std::move(moved);
    next[*source] = std::move(displaced);
    return next;
}

std::optional<std::vector<PosProductGridCellSnapshot>>
posGridReplaced(const std::vector<PosProductGridCellSnapshot>& cells, qint64 columns,
                PosProductGridCellSnapshot cell) {
    // Unlike posGridPlaced, this does not look for the same product in other cells; a double shows
    // up in posGridSnapshotProblem.
    const std::optional<std::size_t> target = indexOf(columns, cell.rowIndex, cell.columnIndex, cells.size());
    if (!target)
        return std::nullopt;
    std::vector<PosProductGridCellSnapshot> next = cells;
    next[*target] = std::move(cell);
    return next;
}

QString posGridCellLabel(const QString& productId, const ProductEntry* product) {
    if (product)
        return product->name;
    return QStringLiteral("\u2026 ") + productId.trimmed().left(6);
}

QString posGridCellBackground(const PosProductGridCellSnapshot& cell, const ProductEntry* product) {
    // The tile's own colour also applies to a cell without a product; the accent below needs both
    // a product id in the cell and the product itself.
    if (cell.tileColorArgb)
        return withAlpha(*cell.tileColorArgb, 0.35);
    if (hasProduct(cell) && product && product->accentColorArgb)
        return withAlpha(*product->accentColorArgb, 0.22);
    return QString();
}

// In modifier mode the role alone decides and showOnMainGrid is not looked at. Without a groupId,
// products of each group pass.
bool posGridPickerKeeps(const ProductEntry& product, bool modifierMode, const std::optional<QString>& groupId,
                        const QString& query) {
    if (modifierMode) {
        if (!ProductRoleValidator::canActAsModifierProduct(product.productRole))
            return false;
    } else if (!ProductRoleValidator::canAppearOnMainProductGrid(product.productRole) ||
               !product.showOnMainGrid) {
        return false;
    }
    if (groupId && product.revenueGroupId != *groupId)
        return false;
    return query.isEmpty() || queryMatches(product, foldedForSearch(query));
}

bool posGridSlotPickerKeeps(const ProductEntry& product, const QSet<QString>& excluded, bool modifierTile,
                            const QString& query) {
    if (excluded.contains(product.id))
        return false;
    if (modifierTile) {
        if (!ProductRoleValidator::canActAsModifierProduct(product.productRole))
            return false;
    } else if (!ProductRoleValidator::canAppearOnMainProductGrid(product.productRole) ||
               !product.showOnMainGrid) {
        return false;
    }
    // Folded after trimming, so blanks alone keep each product that passed the role test.
    const QString folded = foldedForSearch(query.trimmed());
    return folded.isEmpty() || queryMatches(product, folded);
}

// Two kinds of none are kept apart: an empty result means the text was refused, while a result
// without overrideCents means the mode takes no price and the text was not read. For
// "override_price", "1250" gives 1250 cents, while "12.50" and an empty text are refused.
std::optional<PosGridModifierPrice> posGridModifierPriceFrom(const QString& mode, const QString& centsText) {
    if (mode != QLatin1String("override_price"))
        return PosGridModifierPrice{mode, std::nullopt};
    bool ok = false;
    const qint64 cents = centsText.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return PosGridModifierPrice{mode, cents};
}

} // namespace venquil
