/*
 * Keeps the allergens of the current order and its customer ready for display. A state change of
 * the controller leads to refreshFor, which reduces the lines to a key of product ids and starts a
 * background load if the key or the customer is new. The load reads from the source and writes to
 * the model at its end. The last key and customer serve twice: they stop repeated loads, and they
 * tell a finishing load whether its result still fits.
 */
#include "allergen_indicator.h"

#include "allergen_views.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/catalogue/allergen_repository.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QSet>

#include <algorithm>

namespace venquil {

QFuture<std::map<QString, QStringList>>
DatabaseAllergenIndicatorSource::loadCodesForProducts(const QStringList& productIds) {
    // The ids are captured by value because the job may run after this call has returned.
    return _database.run([productIds](AppDatabase& d) {
        return ProductAllergenRepository(d).loadCodesForProducts(productIds);
    });
}

QFuture<AllergenCustomerField>
DatabaseAllergenIndicatorSource::loadCustomerAllergens(const QString& customerId) {
    return _database.run([customerId](AppDatabase& d) {
        return ProductAllergenRepository(d).loadCustomerAllergens(customerId);
    });
}

// Sorting makes the result independent of line order: lines with B, A, B give A, B. Reordering
// lines or adding a product again therefore starts no new load.
QStringList allergenIndicatorProductIds(const QList<PosOrderLineView>& lines) {
    QStringList ids;
    for (const PosOrderLineView& line : lines) {
        if (line.productId && !ids.contains(*line.productId))
            ids.append(*line.productId);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

QStringList allergenIndicatorProductCodes(const std::map<QString, QStringList>& codesByProduct) {
    QStringList all;
    for (const auto& [productId, codes] : codesByProduct)
        all.append(codes);
    return AllergenCatalog::sortCodes(all);
}

// One load, run detached; it writes its result only while it is still the newest.
struct AllergenIndicatorLoad {
    // The shared source stays alive until the load ends.
    static QCoro::Task<void> run(QPointer<PosAllergenIndicatorModel> model,
                                 std::shared_ptr<AllergenIndicatorSource> source, QStringList productIds,
                                 QString key, std::optional<QString> customerId) {
        QStringList productCodes;
        // An order without products skips the read and goes on with an empty list, which clears
        // the earlier product icons.
        if (!productIds.isEmpty()) {
            auto loadingProducts = asOutcome<std::exception>(source->loadCodesForProducts(productIds));
            const TaskOutcome<std::map<QString, QStringList>> products = co_await loadingProducts;
            if (!products) {
                vlog(QStringLiteral("[allergenen] artikelallergenen laden mislukt: ") +
                     products.errorMessage());
                co_return;
            }
            productCodes = allergenIndicatorProductCodes(products.value());
        }
        AllergenCustomerField customer;
        if (customerId) {
            auto loadingCustomer = asOutcome<std::exception>(source->loadCustomerAllergens(*customerId));
            // A failed read arrives as an outcome, not as an exception. Nothing has been written
            // yet, so leaving here keeps the product icons unchanged too, although their read
            // succeeded.
            const TaskOutcome<AllergenCustomerField> loaded = co_await loadingCustomer;
            if (!loaded) {
                vlog(QStringLiteral("[allergenen] klantallergenen laden mislukt: ") + loaded.errorMessage());
                co_return;
            }
            customer = loaded.value();
        }
        // The model may have been destroyed during the waits, so the pointer is tested before its
        // fields. Example: a load for A that ends after B was added finds the key "A,B" and drops
        // its result.
        if (!model || model->_lastKey != key || model->_lastCustomerId != customerId)
            co_return;
        // Cleaning comes before the comparison, so stray spaces do not count as a change, and a
        // note of spaces alone does not show the customer chip.
        customer.codes = allergenRowCodes(customer.codes);
        customer.note = customer.note.trimmed();
        if (productCodes == model->_productCodes && customer.codes == model->_customerCodes &&
            customer.note == model->_customerNote)
            co_return;
        // All three fields are set before the signal, so its receivers never read a mix of old and
        // new values.
        model->_productCodes = productCodes;
        model->_customerCodes = customer.codes;
        model->_customerNote = customer.note;
        Q_EMIT model->changed();
    }
};

PosAllergenIndicatorModel::PosAllergenIndicatorModel(QObject* parent) : QObject(parent) {}

PosAllergenIndicatorModel::~PosAllergenIndicatorModel() = default;

// This starts no load; a load already running keeps the source it was given.
void PosAllergenIndicatorModel::setSource(std::shared_ptr<AllergenIndicatorSource> source) {
    _source = std::move(source);
}

// The database source is created on first need and then kept. The result is null while no source
// is set and the dependencies are not provided.
AllergenIndicatorSource* PosAllergenIndicatorModel::source() {
    if (!_source && posShellDependenciesProvider().isProvided())
        _source =
            std::make_shared<DatabaseAllergenIndicatorSource>(posShellDependenciesProvider().read().database);
    return _source.get();
}

QObject* PosAllergenIndicatorModel::controller() const {
    return _controller.data();
}

void PosAllergenIndicatorModel::setController(QObject* controller) {
    // An object of another type becomes null here and so detaches the current controller.
    auto* typed = qobject_cast<PosShellController*>(controller);
    if (typed == _controller)
        return;
    if (_controller)
        disconnect(_controller, nullptr, this, nullptr);
    _controller = typed;
    if (_controller)
        connect(_controller, &PosShellController::stateChanged, this,
                &PosAllergenIndicatorModel::refreshFromController);
    Q_EMIT controllerChanged();
    // The signal reports only later changes, so the present state is fetched once by hand.
    refreshFromController();
}

void PosAllergenIndicatorModel::refreshFromController() {
    if (_controller)
        refreshFor(_controller->state().lines(), _controller->state().activeOrderCustomerId());
}

void PosAllergenIndicatorModel::refreshFor(const QList<PosOrderLineView>& lines,
                                           const std::optional<QString>& customerId) {
    const QStringList productIds = allergenIndicatorProductIds(lines);
    const QString key = productIds.join(QLatin1Char(','));
    // No key yet differs from the empty key of an empty order, so the first refresh does load.
    if (_lastKey == key && _lastCustomerId == customerId)
        return;
    if (!source())
        return; // nothing to read from yet; the next change tries again
    // These must be set before the load starts: without products and customer it never waits, and
    // reaches its own check before run returns.
    _lastKey = key;
    _lastCustomerId = customerId;
    ++_loadsStarted;
    [[maybe_unused]] auto loading = AllergenIndicatorLoad::run(QPointer<PosAllergenIndicatorModel>(this),
                                                               _source, productIds, key, customerId);
}

} // namespace venquil
