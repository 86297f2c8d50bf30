// Products, category tabs, the grid surface, search and the price list of the sales screen.

#include "app/pos_shell/catalogue/pos_shell_catalogue.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/runtime/clock.h"
#include "core/runtime/owner_guard.h"
#include "core/use_cases/sales/orders/product_customization_query.h"

#include <algorithm>

namespace venquil {

namespace pos_shell_controller_products_detail {

// An absent id counts as no tab, so a caller may dereference the id once this returns true.
bool hasTab(const QList<PosProductCategoryView>& tabs, const std::optional<QString>& id) {
    return id && std::any_of(tabs.begin(), tabs.end(), [&](const auto& t) { return t.id == *id; });
}

} // namespace pos_shell_controller_products_detail

QCoro::Task<QList<PosProductView>> PosShellController::_loadProducts() {
    // The scope is filled in before the job starts and captured by value, so the database job
    // reads nothing from the controller and works with one fixed time, price key and mode.
    PosCatalogueScope scope{_deps.tenantId, _deps.locationId, _priceContext().priceTypeKey,
                            _now(),         _salesChannel(),  _categoryMode()};
    auto job = _deps.database.run([scope](AppDatabase& d) { return loadPosShellProducts(d, scope); });
    const QList<PosProductView> products = co_await job;
    co_return products;
}

QCoro::Task<QList<PosProductCategoryView>> PosShellController::_loadProductCategories() {
    PosCatalogueScope scope{_deps.tenantId, _deps.locationId, _priceContext().priceTypeKey,
                            _now(),         _salesChannel(),  _categoryMode()};
    const PosLayoutMode layoutMode = _state.layoutMode();
    auto job = _deps.database.run(
        [scope, layoutMode](AppDatabase& d) { return loadPosShellCategories(d, scope, layoutMode); });
    const QList<PosProductCategoryView> tabs = co_await job;
    co_return tabs;
}

// Turns a chosen tab id into the tab that really opens, which for a main tab with sub-tabs can be
// one of those. Without a product list it judges by the products in the state; refreshProductGrid
// passes its own because they are not in the state yet.
QString PosShellController::_bladVoor(const QString& id, const QList<PosProductCategoryView>& tabs,
                                      const QList<PosProductView>* productsOrNull) const {
    const QList<PosProductView>& products = productsOrNull ? *productsOrNull : _state.products();
    const auto hasOwnProducts = [&products](const QString& tabId) {
        return std::any_of(products.begin(), products.end(),
                           [&](const auto& p) { return p.categoryId == tabId; });
    };
    // The memory is keyed by main tab, so looking up a sub-tab normally finds nothing and that
    // sub-tab is opened as asked.
    const auto remembered = _rememberedSubtabs.constFind(id);
    return posTabVoorSelectie(
        tabs, hasOwnProducts,
        remembered == _rememberedSubtabs.constEnd() ? std::nullopt : std::optional<QString>(*remembered), id);
}

// Stores which tab to reopen under a main tab. Choosing sub-tab B of A stores A -> B; choosing A
// itself stores A -> A, which replaces an earlier B. A main tab without sub-tabs and an id that is
// not in the state's tabs store nothing.
void PosShellController::_onthoudSubtab(const QString& tabId) {
    const QList<PosProductCategoryView>& tabs = _state.productCategories();
    const auto tab = std::find_if(tabs.begin(), tabs.end(), [&](const auto& t) { return t.id == tabId; });
    if (tab == tabs.end())
        return;
    if (tab->parentId) {
        _rememberedSubtabs.insert(*tab->parentId, tabId);
        return;
    }
    // An empty parentId never equals tabId, so only real sub-tabs count here.
    if (std::any_of(tabs.begin(), tabs.end(), [&](const auto& t) { return t.parentId == tabId; }))
        _rememberedSubtabs.insert(tabId, tabId);
}

std::optional<QString>
PosShellController::_defaultProductCategoryTabId(const QList<PosProductCategoryView>& tabs,
                                                 const std::optional<QString>& preferred,
                                                 const QList<PosProductView>* products) const {
    using namespace pos_shell_controller_products_detail;
    // Here the preferred tab comes back unchecked, even when it is none: without a tab the plain
    // list shows all products. In screen category mode with at least one tab, the steps below
    // always choose one.
    if (tabs.isEmpty() || !posIsScreenCategoryMode(_categoryMode()))
        return preferred;
    if (hasTab(tabs, preferred))
        return _bladVoor(*preferred, tabs, products);
    // If every tab has a parent, the first tab in the list stands in for a main tab.
    const auto main = std::find_if(tabs.begin(), tabs.end(), [](const auto& t) { return !t.parentId; });
    return _bladVoor(main != tabs.end() ? main->id : tabs.first().id, tabs, products);
}

// Resolves the id first and uses only the result from then on: for the memory, the state and the
// grid surface. Without an id the selection is cleared.
QCoro::Task<void> PosShellController::setSelectedProductCategory(std::optional<QString> tabIdArgument) {
    const std::optional<QString> tabId = tabIdArgument;
    std::optional<QString> selection;
    if (tabId)
        selection = _bladVoor(*tabId, _state.productCategories());
    if (selection) {
        // Choosing main tab A when it opens on sub-tab B stores B under A, because the resolved
        // tab is remembered and not the chosen one.
        _onthoudSubtab(*selection);
        update({.selectedProductCategoryId = selection});
    } else {
        update({.clearSelectedProductCategoryId = true});
    }
    auto applying = _applyProductGridSurface(_state.products(), selection);
    co_await applying;
}

QCoro::Task<void> PosShellController::_springTerugNaarBovensteCategorie() {
    // Without a preferred tab this gives the first main tab, or the sub-tab remembered for it, in
    // screen category mode, and no tab in omzetgroepen mode. If that is already the selection, the
    // surface lookup in the database is saved.
    const std::optional<QString> top = _defaultProductCategoryTabId(_state.productCategories(), std::nullopt);
    if (top == _state.selectedProductCategoryId())
        co_return;
    auto selecting = setSelectedProductCategory(top);
    co_await selecting;
}

// Both loads finish before the state is touched, so products, tabs and selection change in a
// single update and the selection always fits the tabs beside it.
QCoro::Task<void> PosShellController::refreshProductGrid() {
    using namespace pos_shell_controller_products_detail;
    auto loadingProducts = _loadProducts();
    const QList<PosProductView> products = co_await guard(this, loadingProducts);
    auto loadingTabs = _loadProductCategories();
    const QList<PosProductCategoryView> tabs = co_await guard(this, loadingTabs);
    // Read after the loads, so a tab chosen while they ran is the one that is kept.
    const std::optional<QString> current = _state.selectedProductCategoryId();
    // The check against the new tabs has to happen here, because _defaultProductCategoryTabId
    // returns a preferred tab unchecked in omzetgroepen mode or when there are no tabs. A
    // selection that has disappeared would otherwise stay.
    const std::optional<QString> tab =
        _defaultProductCategoryTabId(tabs, hasTab(tabs, current) ? current : std::nullopt, &products);
    PosShellStateUpdate next{.products = products, .productCategories = tabs};
    next.selectedProductCategoryId = tab;
    next.clearSelectedProductCategoryId = !tab;
    update(next);
    auto applying = _applyProductGridSurface(products, tab);
    co_await applying;
}

QCoro::Task<ProductCustomizationDto> PosShellController::loadProductCustomization(QString productIdArgument) {
    const QString productId = productIdArgument;
    // Channel and price key are fixed before the job, so a price list change during the load does
    // not mix into this result.
    const SalesChannel channel = _salesChannel();
    const QString priceKey = _priceContext().priceTypeKey;
    auto job = _deps.database.run([productId, channel, priceKey](AppDatabase& d) {
        return ProductCustomizationQuery(d).getByProduct(productId, channel, priceKey);
    });
    ProductCustomizationDto customization = co_await job;
    co_return customization;
}

void PosShellController::setLayoutMode(PosLayoutMode mode) {
    if (mode == _state.layoutMode())
        return;
    // The mode must be in the state before the surface is applied, since _applyProductGridSurface
    // reads it from there.
    update({.layoutMode = mode});
    // Nobody waits: the surface follows when its lookup is done.
    [[maybe_unused]] auto applying =
        _applyProductGridSurface(_state.products(), _state.selectedProductCategoryId());
}

// Looks up the manual grid in a database job and then shows either that grid or the plain list.
// Products and tab come from the caller, while price key, channel and layout mode are read at the
// start.
QCoro::Task<void> PosShellController::_applyProductGridSurface(QList<PosProductView> productsArgument,
                                                               std::optional<QString> tabIdArgument) {
    const QList<PosProductView> products = productsArgument;
    const std::optional<QString> tabId = tabIdArgument;
    PosCatalogueScope scope{_deps.tenantId, _deps.locationId, _priceContext().priceTypeKey,
                            _now(),         _salesChannel(),  _categoryMode()};
    const PosLayoutMode layoutMode = _state.layoutMode();
    const QPointer<PosShellController> self(this);
    auto job = _deps.database.run([scope, layoutMode, products, tabId](AppDatabase& d) {
        return loadPosManualGridSurface(d, scope, layoutMode, products, tabId);
    });
    const std::optional<PosManualGridSurface> surface = co_await guard(this, job);
    // The controller can be destroyed during the wait; the QPointer is then null and the update
    // must not run.
    if (!self)
        co_return;
    if (surface) {
        // Each branch also empties what the other one fills, so no tiles or cells of the previous
        // surface stay behind.
        update({.visibleProducts = QList<PosProductView>(),
                .useManualProductGrid = true,
                .manualProductGridColumns = surface->columns,
                .productGridCells = surface->cells});
    } else {
        update({.visibleProducts = posFilterVisibleProducts(products, tabId),
                .useManualProductGrid = false,
                .productGridCells = QList<PosProductGridCellView>(),
                .clearManualProductGridColumns = true});
    }
}

// ---- search ----

void PosShellController::clearSearchOverlay() {
    update({.searchQuery = QString(), .searchResults = QList<PosProductView>(), .isSearchOpen = false});
}

// Handles typed text and scanned barcodes alike: a text that is the barcode of exactly one product
// adds that product at once, any other text fills the result list.
QCoro::Task<void> PosShellController::setSearchQuery(QString textArgument) {
    const QString text = textArgument.trimmed();
    if (text.isEmpty()) {
        clearSearchOverlay();
        co_return;
    }
    const QList<PosProductView> matches = posSearchProducts(_state.products(), text);
    const QList<PosProductView> hits = posBarcodeHits(matches, text);
    // Two products with the same barcode give two hits, so the user picks one from the results
    // instead of getting an arbitrary one.
    if (hits.size() == 1) {
        const PosProductView product = hits.first();
        // Cleared before the stock check and the adding, so the search is already closed while
        // those are awaited, and stays closed when the check refuses.
        clearSearchOverlay();
        if (_stockCheck) {
            // The copy keeps the callable alive during the wait, even if _stockCheck is replaced
            // meanwhile.
            const PosStockCheck check = _stockCheck;
            auto checking = check(product);
            const bool mayAdd = co_await guard(this, checking);
            if (!mayAdd)
                co_return;
        }
        auto adding = addProduct(product);
        co_await adding;
        co_return;
    }
    // Without matches the text stays in the state but the result list is closed.
    update({.searchQuery = text,
            .searchResults = matches.mid(0, kSearchResultLimit),
            .isSearchOpen = !matches.isEmpty()});
}

// ---- price lists ----

void PosShellController::syncActivePriceDisplayFromContext() {
    const PosPriceContextRef price = _priceContext();
    update({.activePosPriceTypeKey = price.priceTypeKey, .activePosPriceLabel = price.label});
}

QCoro::Task<void> PosShellController::onPosPriceContextChanged() {
    // Comes before the loading test, so key and label follow the new price list even when the
    // product refresh is skipped.
    syncActivePriceDisplayFromContext();
    if (_state.isLoading())
        co_return;
    auto refreshing = _refreshProductGridPricesOnly();
    co_await refreshing;
}

// Tabs and selection stay as they are. Search results and grid cells hold product views with their
// prices, so both are rebuilt from the newly loaded products.
QCoro::Task<void> PosShellController::_refreshProductGridPricesOnly() {
    auto loading = _loadProducts();
    const QList<PosProductView> products = co_await guard(this, loading);
    // After a price change every match is listed, not only the first ten.
    update({.products = products, .searchResults = posSearchProducts(products, _state.searchQuery())});
    auto applying = _applyProductGridSurface(products, _state.selectedProductCategoryId());
    co_await applying;
}

} // namespace venquil
