/*
 * Collects the answers to the grid editor's questions without touching the grid itself. Input
 * arrives through set(), choose(), clearCell() or confirm(); an accepted answer is stored in the
 * model, and finish() ends the dialog. The editor then reads result(), clearChosen() or chosen(),
 * and takes their untouched starting values as a cancel. The product list is loaded before its
 * sheet is opened.
 */
#include "app/backoffice/products/screens/grid/product_grid_dialog_models.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/repositories/catalogue/product_repository.h"

#include <QColor>
#include <QCoroFuture>
#include <QPointer>

namespace venquil {

QVariantMap PosGridPriceDialogModel::view() const {
    return {{QStringLiteral("mode"), _mode},
            {QStringLiteral("cents"), _cents},
            {QStringLiteral("showCents"), _mode == QLatin1String("override_price")},
            {QStringLiteral("error"), _error}};
}

void PosGridPriceDialogModel::set(const QString& key, const QVariant& value) {
    if (key == QLatin1String("mode"))
        _mode = value.toString();
    else if (key == QLatin1String("cents"))
        _cents = value.toString();
    // An error belongs to the input that caused it, so a change to either field removes it.
    _error.clear();
    Q_EMIT changed();
}

void PosGridPriceDialogModel::confirm() {
    // Assigned on each attempt, so after a refused amount the result is empty and closing the
    // dialog then counts as a cancel.
    _result = posGridModifierPriceFrom(_mode, _cents);
    if (!_result) {
        _error = QStringLiteral("Voer een geldig getal in (centen).");
        Q_EMIT changed();
        return;
    }
    finish();
}

PosGridSlotPickerModel::PosGridSlotPickerModel(ArticleDialogEnvironment environment, QString title,
                                               QSet<QString> excluded, bool modifierTile, QObject* parent)
    : ArticleDialogModel(std::move(environment), parent), _title(std::move(title)),
      _excluded(std::move(excluded)), _modifierTile(modifierTile) {}

QCoro::Task<void> PosGridSlotPickerModel::load() {
    const QPointer<PosGridSlotPickerModel> self(this);
    PosShellSession* shell = _env.session();
    if (!shell)
        co_return;
    PosShellDependencies& deps = shell->dependencies();
    // Copied so that the database job holds its own strings and reaches into neither the model nor
    // the session.
    const QString tenantId = deps.tenantId;
    const QString locationId = deps.locationId;
    auto reading = deps.database.run([tenantId, locationId](AppDatabase& database) {
        return ProductRepository(database).listActive(tenantId, locationId, kLimit);
    });
    std::vector<ProductEntry> products = co_await guard(this, reading);
    if (!self)
        co_return;
    _products = std::move(products);
    _loading = false;
    Q_EMIT changed();
}

QVariantMap PosGridSlotPickerModel::view() const {
    QVariantList items;
    for (const ProductEntry& product : _products) {
        // Filters for display and leaves `_products` whole, so a shorter query brings products
        // back without a new read. The search cannot find what the kLimit cut left out.
        if (!posGridSlotPickerKeeps(product, _excluded, _modifierTile, _query))
            continue;
        // The colour is written as #AARRGGBB: a stored 4294901760 is 0xFFFF0000 and gives
        // "#ffff0000". No accent gives an empty string.
        items.append(
            QVariantMap{{QStringLiteral("id"), product.id},
                        {QStringLiteral("name"), product.name},
                        {QStringLiteral("sku"), product.sku.value_or(QString()).trimmed()},
                        {QStringLiteral("accent"),
                         product.accentColorArgb
                             ? QColor::fromRgba(quint32(*product.accentColorArgb)).name(QColor::HexArgb)
                             : QString()}});
    }
    return {{QStringLiteral("title"), _title},
            {QStringLiteral("loading"), _loading},
            {QStringLiteral("query"), _query},
            {QStringLiteral("items"), items}};
}

void PosGridSlotPickerModel::set(const QString& key, const QVariant& value) {
    if (key == QLatin1String("query")) {
        _query = value.toString();
        Q_EMIT changed();
    }
}

// An id that is not in the loaded list does nothing and leaves the dialog open.
void PosGridSlotPickerModel::choose(const QString& productId) {
    for (const ProductEntry& product : _products)
        if (product.id == productId) {
            _chosen = product;
            finish();
            return;
        }
}

void PosGridSlotPickerModel::clearCell() {
    // Needs a flag of its own, because an empty `_chosen` already means that the dialog was
    // cancelled.
    _clear = true;
    finish();
}

} // namespace venquil
