#pragma once

// What the sales screen offers to sell: the product tiles with their prices under the active price list,
// the category tabs, the choice of tab, the product search and the manual product grid of a tab. The
// loaders are synchronous and run inside a database job; the rest are pure functions.

#include "app/pos_shell/pos_shell_views.h"
#include "core/domain/sales/foundation_enums.h"
#include "core/settings/venquil_settings_enums.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// Whether the tabs are the location's own screen categories (every mode but omzetgroepen).
bool posIsScreenCategoryMode(VenquilPosProductScreenCategoryMode mode);

// Where the catalogue is read and how it is priced.
struct PosCatalogueScope {
    QString tenantId;
    QString locationId;
    QString priceKey = QStringLiteral("default");
    QDateTime nowUtc;
    SalesChannel channel = SalesChannel::pos;
    VenquilPosProductScreenCategoryMode mode = VenquilPosProductScreenCategoryMode::omzetgroepen;
};

// A product's screen category and its position in it.
struct PosCategoryLink {
    QString categoryId;
    qint64 sortOrder = 0;
};
using PosCategoryLinkMap = QHash<QString, PosCategoryLink>;

// The product-to-category links; empty in omzetgroepen mode.
PosCategoryLinkMap loadPosCategoryLinkMap(AppDatabase& database, VenquilPosProductScreenCategoryMode mode);

// Every active product of the tenant for the location (or for every location) that is shown on the main
// grid with role "normal" or "both" and has a price under the key, by sort order then name. A product
// without an applicable price is left out; other errors propagate.
QList<PosProductView> loadPosShellProducts(AppDatabase& database, const PosCatalogueScope& scope);

// The tile of a product that only a manual grid names: none unless it exists, is active, is not deleted
// and has an applicable price. It carries no barcodes.
std::optional<PosProductView> loadPosGridSlotProduct(AppDatabase& database, const PosCatalogueScope& scope,
                                                     const PosCategoryLinkMap& links,
                                                     const QString& productId);

// The category tabs: the revenue groups by name (omzetgroepen), else the screen categories allowed in the
// layout mode, main tabs each followed by their sub-tabs.
QList<PosProductCategoryView> loadPosShellCategories(AppDatabase& database, const PosCatalogueScope& scope,
                                                     PosLayoutMode layoutMode);

// Main-then-sub order: a tab whose parent is not in the list becomes a main tab; each main tab is followed
// by its sub-tabs in input order; tabs nested below a sub-tab are left out.
QList<PosProductCategoryView> posOrdenOpHoofdEnSub(const QList<PosProductCategoryView>& tabs);

// The tab to select for a chosen id: the id itself unless it names a main tab with sub-tabs; then, of the
// main tab (when it has products of its own) and its sub-tabs, the remembered one or else the first.
QString posTabVoorSelectie(const QList<PosProductCategoryView>& tabs,
                           const std::function<bool(const QString&)>& hasOwnProducts,
                           const std::optional<QString>& remembered, const QString& selectedId);

// The products of a tab in their order; all of them without a tab.
QList<PosProductView> posFilterVisibleProducts(const QList<PosProductView>& products,
                                               const std::optional<QString>& categoryId);

// Search over name, SKU and barcodes, ignoring case: exact matches first, then names starting with the
// text, then by name. An empty (or blank) text matches nothing.
QList<PosProductView> posSearchProducts(const QList<PosProductView>& products, const QString& text);

// The products of which one barcode equals the text, ignoring case.
QList<PosProductView> posBarcodeHits(const QList<PosProductView>& products, const QString& text);

// The manual grid of a tab as the screen shows it, or none for the plain list.
struct PosManualGridSurface {
    qint64 columns = 0;
    QList<PosProductGridCellView> cells;

    bool operator==(const PosManualGridSurface&) const = default;
};

// The slots of a layout placed one after another over `columns` (at least 1): blank slots are dropped, the
// order follows rows then columns. The rows are `rows` or, when more are needed, as many as are filled.
struct PosDerivedGrid {
    qint64 columns = 0;
    qint64 rows = 0;
    std::vector<PosProductGridSlotEntry> slots;
};
PosDerivedGrid posDeriveInheritedGrid(const std::vector<PosProductGridSlotEntry>& slots, qint64 columns,
                                      qint64 rows);

// One cell per row and column; a cell is empty without a slot, with a blank product or with a product not
// in the map.
// Rows and columns of a manual grid are kept within 1..99.
inline constexpr qint64 kPosManualGridMinDimension = 1;
inline constexpr qint64 kPosManualGridMaxDimension = 99;
qint64 posClampManualGridDimension(qint64 value);

QList<PosProductGridCellView>
posBuildManualProductGridCells(qint64 columns, qint64 rows, const QHash<QString, PosProductView>& products,
                               const std::vector<PosProductGridSlotEntry>& slots);

// The manual grid of the selected tab for the layout mode, looked up over the profiles (own profile,
// standard 4:3, wide 16:9, tablet, phone), or in eigenSchermcategorieenOvernemen mode derived from the wide
// layout; none when the plain list is shown.
std::optional<PosManualGridSurface>
loadPosManualGridSurface(AppDatabase& database, const PosCatalogueScope& scope, PosLayoutMode layoutMode,
                         const QList<PosProductView>& products, const std::optional<QString>& selectedTabId);

} // namespace venquil
