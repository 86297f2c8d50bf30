/*
 * Turns database rows into one state value and announces each replacement with stateChanged. load
 * publishes categories, selection and products together, while selectCategory publishes the new
 * selection first and its products when they arrive. Other calls can change the state while a
 * coroutine waits, so selectCategory reads _state again after its wait.
 */
#include "app/pos_shell/catalogue/kiosk_display_notifier.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/domain/catalogue/product_price_entry.h"
#include "core/repositories/catalogue/kiosk_screen_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"

#include <QCoroFuture>

#include <algorithm>

namespace venquil {

namespace kiosk_display_notifier_detail {

// The default price is looked for among this many active rows; one further down is not seen.
constexpr int kKioskPriceRows = 5;

// The kiosk price, else the default price among the first rows, else the first row; 0 without prices.
qint64 kioskDisplayPrice(const ProductEntry& product, const std::vector<ProductPriceEntry>& prices) {
    // A kiosk price of 0 is still a set price and wins over the price rows.
    if (product.kioskPriceCents)
        return *product.kioskPriceCents;
    if (prices.empty())
        return 0;
    // With rows of 300 and 250 cents and the second marked default the result is 250; without a
    // mark it is 300.
    const auto marked = std::find_if(prices.begin(), prices.end(), [](const auto& p) { return p.isDefault; });
    return marked != prices.end() ? marked->priceCents : prices.front().priceCents;
}

} // namespace kiosk_display_notifier_detail

KioskDisplayNotifier::KioskDisplayNotifier(PosShellDependencies& dependencies, QObject* parent)
    : QObject(parent), _deps(dependencies) {}

void KioskDisplayNotifier::assign(KioskDisplayState next) {
    _state = std::move(next);
    Q_EMIT stateChanged();
}

QCoro::Task<QList<KioskProductDisplayView>> KioskDisplayNotifier::loadProducts(QString categoryIdArgument) {
    using namespace kiosk_display_notifier_detail;
    const QString categoryId = categoryIdArgument;
    auto job = _deps.database.run([categoryId](AppDatabase& d) {
        ProductRepository products(d);
        ProductPriceRepository prices(d);
        QList<KioskProductDisplayView> views;
        for (const auto& link : KioskScreenRepository(d).listProducts(categoryId)) {
            // A link can outlive its product's sale: missing, inactive and deleted products are
            // skipped here.
            const auto product = products.findById(link.productId);
            if (!product || !product->isActive || product->deletedAt)
                continue;
            views.append({product->id, product->name, product->imageUrl,
                          kioskDisplayPrice(*product, prices.listActive(product->id, kKioskPriceRows)),
                          link.sortOrder, product->accentColorArgb});
        }
        return views;
    });
    const QList<KioskProductDisplayView> views = co_await job;
    co_return views;
}

QCoro::Task<void> KioskDisplayNotifier::load() {
    // The ids are copied on this side, so the job on the worker does not read _deps.
    const QString tenantId = _deps.tenantId;
    const QString locationId = _deps.locationId;
    auto job = _deps.database.run([tenantId, locationId](AppDatabase& d) {
        QList<KioskCatDisplayView> views;
        for (const auto& row : KioskScreenRepository(d).listCategories(tenantId, locationId))
            views.append({row.id, row.name, row.imageUrl, row.sortOrder});
        return views;
    });
    const QList<KioskCatDisplayView> categories = co_await guard(this, job);
    std::optional<QString> selection = _state.selectedCategoryId;
    // An existing selection is kept; without one and without categories the product list stays
    // empty.
    if (!selection && !categories.isEmpty())
        selection = categories.first().id;
    QList<KioskProductDisplayView> products;
    if (selection) {
        auto loading = loadProducts(*selection);
        products = co_await guard(this, loading);
    }
    assign({categories, selection, products, true});
}

QCoro::Task<void> KioskDisplayNotifier::selectCategory(std::optional<QString> categoryIdArgument) {
    const std::optional<QString> categoryId = categoryIdArgument;
    KioskDisplayState next = _state;
    next.selectedCategoryId = categoryId;
    // Emptied before the query, so the old category's products never appear under the new
    // selection.
    next.products.clear();
    assign(next);
    if (!categoryId)
        co_return;
    auto loading = loadProducts(*categoryId);
    const QList<KioskProductDisplayView> products = co_await guard(this, loading);
    // A later selection wins over this one's answer.
    if (_state.selectedCategoryId != categoryId)
        co_return;
    // Copied afresh, since a load during the wait may have replaced the categories.
    next = _state;
    next.products = products;
    assign(next);
}

} // namespace venquil
