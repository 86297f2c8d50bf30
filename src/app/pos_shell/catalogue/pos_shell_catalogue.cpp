/*
 * Builds what the sales screen shows from the catalogue tables: priced product tiles, category
 * tabs, search and barcode results, and the manual tile grid of a tab. The mode in the scope
 * decides where tabs and tile categories come from: revenue groups in one mode, screen categories
 * in the others. The filter, search and barcode functions work in memory on a list of tiles such
 * as loadPosShellProducts returns. loadPosManualGridSurface takes such a list too and reads from
 * the database the slot products that it lacks.
 */
#include "app/pos_shell/catalogue/pos_shell_catalogue.h"

#include "app/pos_shell/catalogue/price_context.h"
#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/database/sql/json_id_list.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/domain/catalogue/product_price_entry.h"
#include "core/domain/search_fold.h"
#include "core/repositories/catalogue/pos_product_grid_layout_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"

#include <QSet>

#include <algorithm>

namespace venquil {

namespace pos_shell_catalogue_detail {

// Sort order for a product without a category link, which puts it behind linked products with a
// lower order.
constexpr qint64 kUnlinkedSortOrder = 999999;

// Keeps products with another role, such as condiment or hidden, out of the product list. A grid
// slot can still show them, because loadPosGridSlotProduct does not check the role.
bool isSaleRole(const QString& role) {
    return role == QLatin1String("normal") || role == QLatin1String("both");
}

// Category id → tab colour: screen categories first, revenue groups replace an equal id.
QHash<QString, qint64> loadColourMap(AppDatabase& database, const QString& tenantId) {
    QHash<QString, qint64> colours;
    // The IS NOT NULL condition is what allows the colour to be dereferenced without a check, here
    // and in the next loop.
    for (const auto& row : schema::screenCategoriesTable().select(
             database.connection(), "WHERE \"tenant_id\" = ? AND \"tab_color_argb\" IS NOT NULL", tenantId))
        colours.insert(row.id, *row.tabColorArgb);
    // Has to run second: QHash::insert replaces the value of an equal key, and that is how the
    // revenue group wins.
    for (const auto& row : schema::revenueGroupsTable().select(
             database.connection(), "WHERE \"tenant_id\" = ? AND \"tab_color_argb\" IS NOT NULL", tenantId))
        colours.insert(row.id, *row.tabColorArgb);
    return colours;
}

// Product id → its live barcodes of the location (or every location), in the order read; only those of
// `productIds`.
QHash<QString, QStringList> loadBarcodeMap(AppDatabase& database, const QString& tenantId,
                                           const QString& locationId, const QStringList& productIds) {
    QHash<QString, QStringList> barcodes;
    // Primary codes sort first, and productView relies on it: it takes the first code of the list
    // as the tile's single barcode.
    for (const auto& row : schema::productBarcodesTable().select(
             database.connection(),
             // "+" keeps the planner off the tenant's code index, which would read every code of the
             // tenant: the product id index finds the few codes of the shown products.
             std::string("WHERE +\"tenant_id\" = ? AND (\"location_id\" = ? OR \"location_id\" IS NULL) AND "
                         "\"deleted_at\" IS NULL AND \"product_id\"") +
                 sql::kInJsonIds + " ORDER BY \"is_primary\" DESC, \"barcode\" ASC",
             tenantId, locationId, sql::jsonIdList(productIds)))
        barcodes[row.productId].append(row.barcode);
    return barcodes;
}

// The tile of a priced product; category, sort order and colour by the mode.
PosProductView productView(const ProductEntry& product, const PosTilePrice& price,
                           const PosCatalogueScope& scope, const PosCategoryLinkMap& links,
                           const QHash<QString, qint64>& colours, const QStringList& barcodes) {
    PosProductView view;
    view.id = product.id;
    view.name = product.name;
    view.priceCents = price.tilePriceCents;
    if (posIsScreenCategoryMode(scope.mode)) {
        // A product without a link keeps an empty category. It then matches no tab in
        // posFilterVisibleProducts, but still appears in the unfiltered list and in search
        // results.
        const auto link = links.constFind(product.id);
        if (link != links.constEnd()) {
            view.categoryId = link->categoryId;
            view.sortOrder = link->sortOrder;
        } else {
            view.sortOrder = kUnlinkedSortOrder;
        }
    } else {
        view.categoryId = product.revenueGroupId;
        // Equal for all products in this mode, so the sort in loadPosShellProducts falls through
        // to the name.
        view.sortOrder = 0;
    }
    view.productRole = product.productRole;
    view.sku = product.sku;
    view.barcodes = barcodes;
    if (!barcodes.isEmpty())
        view.barcode = barcodes.first();
    view.imageUrl = product.imageUrl;
    view.accentColorArgb = product.accentColorArgb;
    // The product's own colour wins; the category colour only fills a gap, and without either the
    // tile has no accent.
    if (!view.accentColorArgb && view.categoryId) {
        const auto colour = colours.constFind(*view.categoryId);
        if (colour != colours.constEnd())
            view.accentColorArgb = *colour;
    }
    view.allowOpenPrice = product.allowOpenPrice;
    view.noDiscount = product.noDiscount;
    view.isWeightBased = product.isWeightBased;
    return view;
}

// A set flag for the layout mode overrides isActive, and an unset one falls back to it. Portrait
// has no flag of its own and so follows isActive. loadPosShellCategories selects only active rows,
// so there a flag can hide a tab but not bring back an inactive one.
bool layoutModeAllows(const schema::ScreenCategory& row, PosLayoutMode mode) {
    std::optional<bool> flag;
    switch (mode) {
    case PosLayoutMode::compact:
        flag = row.isActiveCompact;
        break;
    case PosLayoutMode::standard:
        flag = row.isActiveStandard;
        break;
    case PosLayoutMode::wide:
        flag = row.isActiveWide;
        break;
    case PosLayoutMode::portrait:
        break;
    }
    return flag.value_or(row.isActive);
}

// In manualGridLayout mode the tab id is first passed as the last argument of findActiveLayout
// and, when that finds nothing, as the one before it. The other modes make only the second lookup.
std::optional<PosProductGridLayoutEntry> findLayoutForProfile(AppDatabase& database,
                                                              const PosCatalogueScope& scope,
                                                              const QString& tabId, const QString& profile) {
    PosProductGridLayoutRepository layouts(database);
    if (scope.mode == VenquilPosProductScreenCategoryMode::manualGridLayout) {
        if (auto byGroup =
                layouts.findActiveLayout(scope.tenantId, scope.locationId, profile, std::nullopt, tabId))
            return byGroup;
    }
    return layouts.findActiveLayout(scope.tenantId, scope.locationId, profile, tabId, std::nullopt);
}

} // namespace pos_shell_catalogue_detail

// Defined by exclusion: any mode except omzetgroepen counts as a screen category mode, including
// one added to the enum later.
bool posIsScreenCategoryMode(VenquilPosProductScreenCategoryMode mode) {
    return mode != VenquilPosProductScreenCategoryMode::omzetgroepen;
}

// Reads the whole link table, without a tenant filter. The map holds one link per product, so of
// several rows for one product the last one read stays. In revenue group mode it is empty without
// a query, as productView does not consult it then.
PosCategoryLinkMap loadPosCategoryLinkMap(AppDatabase& database, VenquilPosProductScreenCategoryMode mode) {
    PosCategoryLinkMap links;
    if (!posIsScreenCategoryMode(mode))
        return links;
    for (const auto& row : schema::productScreenCategoryLinksTable().select(database.connection()))
        links.insert(row.productId, {row.categoryId, row.sortOrder});
    return links;
}

QList<PosProductView> loadPosShellProducts(AppDatabase& database, const PosCatalogueScope& scope) {
    using namespace pos_shell_catalogue_detail;
    // One read transaction: outside one, each statement takes and drops SQLite's file lock and looks at the
    // write-ahead log again, and the rows would not be of one moment.
    return database.connection().transaction([&] {
        // Every active product of the sales screen's grid, however large the catalogue.
        std::vector<ProductEntry> products =
            ProductRepository(database).listShownOnMainGrid(scope.tenantId, scope.locationId);
        // Done before the ids are collected, so that barcodes and prices are fetched for the
        // remaining products only.
        std::erase_if(products, [](const ProductEntry& product) { return !isSaleRole(product.productRole); });
        QStringList ids;
        ids.reserve(static_cast<qsizetype>(products.size()));
        for (const ProductEntry& product : products)
            ids.append(product.id);
        const PosCategoryLinkMap links = loadPosCategoryLinkMap(database, scope.mode);
        const QHash<QString, qint64> colours = loadColourMap(database, scope.tenantId);
        // Barcodes and prices are each fetched in one call for all ids and then looked up per
        // product, instead of being queried inside the loop.
        const QHash<QString, QStringList> barcodes =
            loadBarcodeMap(database, scope.tenantId, scope.locationId, ids);
        const QHash<QString, std::vector<ProductPriceEntry>> prices =
            ProductPriceRepository(database).listActiveOf(ids);

        QList<PosProductView> views;
        views.reserve(static_cast<qsizetype>(products.size()));
        for (const ProductEntry& product : products) {
            // prices.value returns an empty list for a product without price rows, so
            // posResolveTilePrice decides about those products too.
            const auto price = posResolveTilePrice(product, prices.value(product.id), scope.priceKey,
                                                   scope.nowUtc, scope.channel);
            // Without a resolved price there is no tile at all, rather than one showing 0.
            if (!price)
                continue;
            views.append(productView(product, *price, scope, links, colours, barcodes.value(product.id)));
        }
        // Order 2 "Thee", order 1 "Water" and order 2 "Cola" become Water, Cola, Thee. Tiles equal
        // in both order and name keep the order in which they were read.
        std::stable_sort(views.begin(), views.end(), [](const PosProductView& a, const PosProductView& b) {
            if (a.sortOrder != b.sortOrder)
                return a.sortOrder < b.sortOrder;
            return a.name < b.name;
        });
        return views;
    });
}

// Loads one product for a grid slot that the product list does not cover. Missing, inactive,
// deleted and unpriced products give none. The view carries no barcodes, and the colour map is
// read again on each call, so this suits a few leftover slots and not a whole catalogue.
std::optional<PosProductView> loadPosGridSlotProduct(AppDatabase& database, const PosCatalogueScope& scope,
                                                     const PosCategoryLinkMap& links,
                                                     const QString& productId) {
    using namespace pos_shell_catalogue_detail;
    const auto product = ProductRepository(database).findById(productId);
    if (!product || !product->isActive || product->deletedAt)
        return std::nullopt;
    const auto price = posResolveTilePrice(*product, ProductPriceRepository(database).listActive(product->id),
                                           scope.priceKey, scope.nowUtc, scope.channel);
    if (!price)
        return std::nullopt;
    return productView(*product, *price, scope, links, loadColourMap(database, scope.tenantId), {});
}

// In revenue group mode the tabs are a flat list and the layout mode plays no part. In the other
// modes the categories pass the layout mode's flags and are then arranged as main tabs with their
// sub tabs.
QList<PosProductCategoryView> loadPosShellCategories(AppDatabase& database, const PosCatalogueScope& scope,
                                                     PosLayoutMode layoutMode) {
    using namespace pos_shell_catalogue_detail;
    QList<PosProductCategoryView> tabs;
    if (!posIsScreenCategoryMode(scope.mode)) {
        const auto groups =
            schema::revenueGroupsTable().select(database.connection(),
                                                "WHERE \"tenant_id\" = ? AND (\"location_id\" = ? OR "
                                                "\"location_id\" IS NULL) AND \"is_active\" = 1 "
                                                "AND \"deleted_at\" IS NULL ORDER BY \"name\" ASC",
                                                scope.tenantId, scope.locationId);
        // The groups are numbered 0, 1, 2 in the order of their names, which gives their tabs a
        // sort order.
        qint64 position = 0;
        for (const auto& group : groups)
            tabs.append({group.id, group.name, position++, group.tabColorArgb, std::nullopt});
        return tabs;
    }
    const auto categories = schema::screenCategoriesTable().select(
        database.connection(),
        "WHERE \"tenant_id\" = ? AND (\"location_id\" = ? OR \"location_id\" IS NULL) AND \"is_active\" = 1 "
        "ORDER BY \"sort_order\" ASC",
        scope.tenantId, scope.locationId);
    for (const auto& category : categories) {
        if (layoutModeAllows(category, layoutMode))
            tabs.append(
                {category.id, category.name, category.sortOrder, category.tabColorArgb, category.parentId});
    }
    // Comes after the layout filter, so a sub category whose parent was hidden for this layout
    // becomes a main tab itself.
    return posOrdenOpHoofdEnSub(tabs);
}

// Places each main tab directly before its sub tabs and otherwise keeps the given order. With A, B
// under A, C, D under A, and E under an absent X, the result is A, B, D, C, E.
QList<PosProductCategoryView> posOrdenOpHoofdEnSub(const QList<PosProductCategoryView>& tabs) {
    QSet<QString> ids;
    for (const auto& tab : tabs)
        ids.insert(tab.id);
    QList<PosProductCategoryView> mains;
    QList<PosProductCategoryView> subs;
    for (PosProductCategoryView tab : tabs) {
        if (!tab.parentId || !ids.contains(*tab.parentId)) {
            // An absent parent is cleared, so that later code which tests parentId, such as
            // posTabVoorSelectie, treats the tab as a main one.
            tab.parentId.reset();
            mains.append(tab);
        } else {
            subs.append(tab);
        }
    }
    QList<PosProductCategoryView> ordered;
    for (const auto& main : mains) {
        ordered.append(main);
        for (const auto& sub : subs)
            if (sub.parentId == main.id)
                ordered.append(sub);
    }
    return ordered;
}

// Decides which tab opens when one is selected. For a main tab M with subs S1 and S2 and nothing
// remembered, that is M if it has products of its own, else S1. With S2 remembered it is S2 in
// both cases.
QString posTabVoorSelectie(const QList<PosProductCategoryView>& tabs,
                           const std::function<bool(const QString&)>& hasOwnProducts,
                           const std::optional<QString>& remembered, const QString& selectedId) {
    const auto tab =
        std::find_if(tabs.begin(), tabs.end(), [&](const auto& t) { return t.id == selectedId; });
    // A sub tab or an unknown id is returned unchanged; only a main tab can lead on to another.
    if (tab == tabs.end() || tab->parentId)
        return selectedId;
    QStringList candidates;
    for (const auto& other : tabs)
        if (other.parentId == selectedId)
            candidates.append(other.id);
    if (candidates.isEmpty())
        return selectedId;
    // The function object may be empty, and calling it then would throw, hence the first test.
    // Putting the main tab in front makes it the default answer below.
    if (hasOwnProducts && hasOwnProducts(selectedId))
        candidates.prepend(selectedId);
    // A remembered tab that has gone or belongs to another main tab is ignored.
    if (remembered && candidates.contains(*remembered))
        return *remembered;
    return candidates.first();
}

QList<PosProductView> posFilterVisibleProducts(const QList<PosProductView>& products,
                                               const std::optional<QString>& categoryId) {
    // No category means no filter: the whole list comes back, including products without a
    // category.
    if (!categoryId)
        return products;
    QList<PosProductView> visible;
    for (const auto& product : products)
        if (product.categoryId == categoryId)
            visible.append(product);
    return visible;
}

// Matches the folded text against name, SKU and all barcodes, then ranks exact matches first,
// names that start with the text next, and the rest last.
QList<PosProductView> posSearchProducts(const QList<PosProductView>& products, const QString& text) {
    const QString query = foldedForSearch(text.trimmed());
    // Blank input finds nothing. Without this test it would match every product, since each string
    // contains the empty one.
    if (query.isEmpty())
        return {};
    struct Match {
        // Points into the caller's list, which stays unchanged during the search; products are
        // copied only into the final result.
        const PosProductView* product;
        bool exact;
        bool prefix;
    };
    std::vector<Match> matches;
    for (const auto& product : products) {
        const QString name = foldedForSearch(product.name);
        const QString sku = foldedForSearch(product.sku.value_or(QString()));
        bool contains = name.contains(query) || (product.sku && sku.contains(query));
        bool exact = name == query || (product.sku && sku == query);
        for (const auto& barcode : product.barcodes) {
            const QString code = foldedForSearch(barcode);
            contains = contains || code.contains(query);
            exact = exact || code == query;
        }
        // An exact match is also a containing one, so testing contains misses none. The prefix
        // rank looks at the name alone: a code that merely starts with the text ranks with the
        // rest.
        if (contains)
            matches.push_back({&product, exact, name.startsWith(query)});
    }
    // For "cola" the names "cola", "cola zero" and "cherry cola" come out in that order; within
    // one rank the name decides.
    std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        if (a.exact != b.exact)
            return a.exact;
        if (a.prefix != b.prefix)
            return a.prefix;
        return a.product->name < b.product->name;
    });
    QList<PosProductView> result;
    result.reserve(static_cast<qsizetype>(matches.size()));
    for (const auto& match : matches)
        result.append(*match.product);
    return result;
}

// Unlike the search, this needs the whole code to be equal, ignoring case and outer spaces.
// Several products can share a code, so the caller may get more than one hit.
QList<PosProductView> posBarcodeHits(const QList<PosProductView>& products, const QString& text) {
    const QString query = text.trimmed().toLower();
    QList<PosProductView> hits;
    if (query.isEmpty())
        return hits;
    for (const auto& product : products) {
        const bool hit = std::any_of(product.barcodes.begin(), product.barcodes.end(),
                                     [&](const QString& code) { return code.toLower() == query; });
        if (hit)
            hits.append(product);
    }
    return hits;
}

// Fits the filled slots of one layout into a grid of another width. Empty slots are dropped and
// the rest close up in reading order, so gaps in the source layout are lost while the sequence
// stays.
PosDerivedGrid posDeriveInheritedGrid(const std::vector<PosProductGridSlotEntry>& slots, qint64 columns,
                                      qint64 rows) {
    std::vector<PosProductGridSlotEntry> filled;
    for (const auto& slot : slots)
        if (slot.productId && !slot.productId->trimmed().isEmpty())
            filled.push_back(slot);
    // Reading order, row before column, has to be fixed before the positions are overwritten
    // below.
    std::stable_sort(filled.begin(), filled.end(), [](const auto& a, const auto& b) {
        return a.rowIndex != b.rowIndex ? a.rowIndex < b.rowIndex : a.columnIndex < b.columnIndex;
    });
    // At least 1, because the width is used as a divisor.
    const qint64 width = std::max<qint64>(1, columns);
    const qint64 count = static_cast<qint64>(filled.size());
    PosDerivedGrid grid;
    grid.columns = width;
    // Rounds up, so the last partly filled row counts, and grows beyond the requested rows when
    // needed: 7 tiles at width 3 with 2 rows asked give (7 + 2) / 3 = 3 rows.
    grid.rows = std::max(rows, (count + width - 1) / width);
    for (qint64 i = 0; i < count; ++i) {
        // At width 3 the tile with index 4 lands in row 1, column 1.
        filled[static_cast<std::size_t>(i)].rowIndex = i / width;
        filled[static_cast<std::size_t>(i)].columnIndex = i % width;
    }
    grid.slots = std::move(filled);
    return grid;
}

qint64 posClampManualGridDimension(qint64 value) {
    return std::clamp(value, kPosManualGridMinDimension, kPosManualGridMaxDimension);
}

QList<PosProductGridCellView>
posBuildManualProductGridCells(qint64 columnsArgument, qint64 rowsArgument,
                               const QHash<QString, PosProductView>& products,
                               const std::vector<PosProductGridSlotEntry>& slots) {
    // A stored grid is kept within 1..99 rows and columns; slots outside it are ignored.
    const qint64 columns = posClampManualGridDimension(columnsArgument);
    const qint64 rows = posClampManualGridDimension(rowsArgument);
    // Holds pointers into `slots`, valid for this call only. When two slots name the same cell,
    // the later one wins.
    QHash<QPair<qint64, qint64>, const PosProductGridSlotEntry*> byCell;
    for (const auto& slot : slots)
        byCell.insert({slot.rowIndex, slot.columnIndex}, &slot);
    QList<PosProductGridCellView> cells;
    // Appends exactly one cell per position, empty ones included, so a cell's index is row *
    // columns + column: row 2, column 1 of a grid with 4 columns is index 9.
    for (qint64 row = 0; row < rows; ++row) {
        for (qint64 column = 0; column < columns; ++column) {
            PosProductGridCellView cell;
            const PosProductGridSlotEntry* slot = byCell.value({row, column});
            if (!slot) {
                cells.append(cell);
                continue;
            }
            // Copied before the product is looked up, so a slot without a usable product still
            // keeps its colour and kind.
            cell.tileColorArgb = slot->tileColorArgb;
            if (!slot->tileKind.isEmpty())
                cell.tileKind = slot->tileKind;
            cell.modifierPriceMode = slot->modifierPriceMode;
            cell.modifierOverridePriceCents = slot->modifierOverridePriceCents;
            const QString productId = slot->productId.value_or(QString()).trimmed();
            const auto product = products.constFind(productId);
            // A product id that is not in the map is treated like a slot without a product.
            if (productId.isEmpty() || product == products.constEnd()) {
                cells.append(cell);
                continue;
            }
            cell.isEmpty = false;
            cell.product = *product;
            // Products with these roles are not sold as ordinary tiles, so a slot stored as a sale
            // product becomes a modifier tile here, before the tile's price is chosen.
            if (cell.tileKind == QLatin1String("sale_product") &&
                (product->productRole == QLatin1String("condiment") ||
                 product->productRole == QLatin1String("hidden")))
                cell.tileKind = QStringLiteral("modifier_product");
            if (cell.isModifierGridTile()) {
                // For a product of 150 cents "free" shows 0, "override_price" with 50 shows 50 and
                // without an amount 0, and any other or missing mode shows 150.
                const QString priceMode = cell.modifierPriceMode.value_or(QString()).trimmed();
                if (priceMode == QLatin1String("free"))
                    cell.displayPriceCents = 0;
                else if (priceMode == QLatin1String("override_price"))
                    cell.displayPriceCents = cell.modifierOverridePriceCents.value_or(0);
                else
                    cell.displayPriceCents = product->priceCents;
            } else {
                cell.displayPriceCents = product->priceCents;
            }
            cells.append(cell);
        }
    }
    return cells;
}

// Finds the layout for the selected tab, completes the products its slots need and builds the
// cells. It gives none in revenue group mode, without a selected tab, or when no layout is found.
std::optional<PosManualGridSurface>
loadPosManualGridSurface(AppDatabase& database, const PosCatalogueScope& scope, PosLayoutMode layoutMode,
                         const QList<PosProductView>& products, const std::optional<QString>& selectedTabId) {
    using namespace pos_shell_catalogue_detail;
    if (!posIsScreenCategoryMode(scope.mode) || !selectedTabId)
        return std::nullopt;
    const PosProductGridViewportProfile profile = posGridProfileForLayoutMode(layoutMode);
    const QString wide = valueName(PosProductGridViewportProfile::wide_16_9);
    PosProductGridLayoutRepository layouts(database);

    qint64 columns = 0;
    qint64 rows = 0;
    std::vector<PosProductGridSlotEntry> slots;
    // In this mode the smaller profiles follow the wide layout, even if a layout of their own is
    // stored. The wide profile itself takes the other branch.
    if (scope.mode == VenquilPosProductScreenCategoryMode::eigenSchermcategorieenOvernemen &&
        profile != PosProductGridViewportProfile::wide_16_9) {
        const auto layout = findLayoutForProfile(database, scope, *selectedTabId, wide);
        if (!layout)
            return std::nullopt;
        // Supplies the column count and the least number of rows; more tiles than fit add rows.
        const PosGridSize size = defaultPosGridSize(profile);
        PosDerivedGrid derived =
            posDeriveInheritedGrid(layouts.listSlotsForLayout(layout->id), size.columns, size.rows);
        columns = derived.columns;
        rows = derived.rows;
        slots = std::move(derived.slots);
    } else {
        std::optional<PosProductGridLayoutEntry> layout;
        QStringList tried;
        // Tries the screen's own profile first and then the others as substitutes. For the tablet
        // profile the order is tablet, standard_4_3, wide, phone, as `tried` skips the second
        // mention of tablet.
        for (const QString& name :
             {valueName(profile), valueName(PosProductGridViewportProfile::standard_4_3), wide,
              valueName(PosProductGridViewportProfile::tablet),
              valueName(PosProductGridViewportProfile::phone)}) {
            if (tried.contains(name))
                continue;
            tried.append(name);
            layout = findLayoutForProfile(database, scope, *selectedTabId, name);
            if (layout)
                break;
        }
        if (!layout)
            return std::nullopt;
        columns = layout->columns;
        rows = layout->rows;
        slots = layouts.listSlotsForLayout(layout->id);
    }

    QHash<QString, PosProductView> byId;
    for (const auto& product : products)
        byId.insert(product.id, product);
    const PosCategoryLinkMap links = loadPosCategoryLinkMap(database, scope.mode);
    // Slots may name products the list leaves out, for instance condiments. Each one found is
    // added to the map, so further slots with the same product cause no new query.
    for (const auto& slot : slots) {
        const QString id = slot.productId.value_or(QString()).trimmed();
        if (id.isEmpty() || byId.contains(id))
            continue;
        if (auto view = loadPosGridSlotProduct(database, scope, links, id))
            byId.insert(id, *view);
    }
    // The builder clamps its dimensions itself; the column count is clamped here in the same way,
    // so that it matches the row length of the cells.
    return PosManualGridSurface{posClampManualGridDimension(columns),
                                posBuildManualProductGridCells(columns, rows, byId, slots)};
}

} // namespace venquil
