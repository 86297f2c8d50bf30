/*
 * Keeps an in-memory map of the products that deviate from in stock, plus the sell-when-sold-out
 * flag, and refreshes both from the database. The loads are coroutines: they copy what the job
 * needs, await it, and test a QPointer before touching a member again, because the object may have
 * been destroyed meanwhile. volg() connects the change signal and starts both loads;
 * onTablesChanged then repeats the load that belongs to the changed table. meld() writes a new
 * state and awaits laad() before it answers. changed() goes out only when a load gives something
 * other than what is already held.
 */
#include "app/pos_shell/voorraad_standen.h"

#include "app/pos_shell/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/repositories/local_pos_presentation_prefs_repository.h"
#include "core/repositories/product_availability_repository.h"
#include "services/database/database_change_notifier.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

#include <vector>

namespace venquil {

namespace voorraad_standen_detail {

constexpr const char* kStockTable = "product_availability";
constexpr const char* kPrefsTable = "local_pos_presentation_prefs";

const QString& meldenMisluktTekst() {
    static const QString value = QStringLiteral("Melden mislukt.");
    return value;
}

} // namespace voorraad_standen_detail

VoorraadStanden::VoorraadStanden(PosShellDependencies& dependencies, QObject* parent)
    : QObject(parent), _deps(dependencies) {}

VoorraadStanden::~VoorraadStanden() = default;

ProductAvailabilityStatus VoorraadStanden::statusVan(const QString& productId) const {
    const auto found = _standen.constFind(productId);
    return found == _standen.constEnd() ? ProductAvailabilityStatus::inStock : found->status;
}

// Empty both for a product without an entry and for an entry without a count; statusVan tells the
// two apart.
std::optional<qint64> VoorraadStanden::aantalVan(const QString& productId) const {
    const auto found = _standen.constFind(productId);
    return found == _standen.constEnd() ? std::nullopt : found->remainingCount;
}

// The notifier doubles as the mark that following has begun. It is connected before the first
// loads start, so a change reported while they run still leads to a reload. The returned tasks are
// dropped on purpose of no result: a QCoro task starts at once and runs on without its handle.
void VoorraadStanden::volg() {
    if (_notifier)
        return;
    _notifier = std::make_unique<DatabaseChangeNotifier>(_deps.database);
    connect(_notifier.get(), &DatabaseChangeNotifier::tablesChanged, this, &VoorraadStanden::onTablesChanged);
    laad();
    laadTochVerkopen();
}

void VoorraadStanden::onTablesChanged(const QStringList& tables) {
    using namespace voorraad_standen_detail;
    if (tables.contains(QLatin1String(kStockTable)))
        laad();
    if (tables.contains(QLatin1String(kPrefsTable)))
        laadTochVerkopen();
}

QCoro::Task<void> VoorraadStanden::laad() {
    QPointer<VoorraadStanden> self(this);
    // Numbers the loads in starting order. With loads 1 and 2 running and 2 finishing first, the
    // applied number becomes 2 and load 1 is dropped, as 1 <= 2. If load 2 fails, the applied
    // number stays 0 and the result of load 1 is still used.
    const quint64 generation = ++_laadGeneratie;
    ProductAvailabilityRepository* store = _deps.productAvailability.get();
    const QString tenantId = _deps.tenantId;
    const QString locationId = _deps.locationId;
    auto reading = asOutcome(_deps.database.run(
        [store, tenantId, locationId](AppDatabase&) { return store->listAfwijkend(tenantId, locationId); }));
    const TaskOutcome<std::vector<ProductAvailabilityEntry>> listed = co_await reading;
    // self is tested first, because the generation test reads a member.
    if (!self || !listed || generation <= self->_toegepasteGeneratie)
        co_return;
    // Recorded before the comparison with the old map, so that a load without differences also
    // outdates the loads started before it.
    self->_toegepasteGeneratie = generation;
    QMap<QString, ProductAvailabilityEntry> standen;
    // The first entry of a product wins. In-stock entries stay out, which matches statusVan
    // answering inStock for a missing key.
    for (const ProductAvailabilityEntry& entry : listed.value())
        if (entry.status != ProductAvailabilityStatus::inStock && !standen.contains(entry.productId))
            standen.insert(entry.productId, entry);
    if (standen == self->_standen)
        co_return;
    self->_standen = std::move(standen);
    Q_EMIT self->changed();
}

QCoro::Task<void> VoorraadStanden::laadTochVerkopen() {
    QPointer<VoorraadStanden> self(this);
    const QString locationId = _deps.locationId;
    auto reading = asOutcome(_deps.database.run([locationId](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d).loadUitverkochtTochVerkopen(locationId);
    }));
    const TaskOutcome<std::optional<bool>> stored = co_await reading;
    if (!self || !stored)
        co_return;
    // Nothing stored counts as true, the member's initial value, so a first load without a stored
    // flag emits nothing.
    const bool tochVerkopen = stored.value().value_or(true);
    if (tochVerkopen == self->_tochVerkopen)
        co_return;
    self->_tochVerkopen = tochVerkopen;
    Q_EMIT self->changed();
}

QCoro::Task<std::optional<QString>> VoorraadStanden::meld(QString productIdArgument,
                                                          ProductAvailabilityStatus statusArgument,
                                                          std::optional<qint64> aantalArgument) {
    using namespace voorraad_standen_detail;
    QPointer<VoorraadStanden> self(this);
    const QString productId = productIdArgument;
    const ProductAvailabilityStatus status = statusArgument;
    const std::optional<qint64> aantal = aantalArgument;
    ProductAvailabilityRepository* store = _deps.productAvailability.get();
    const QString tenantId = _deps.tenantId;
    const QString locationId = _deps.locationId;
    auto reporting = asOutcome(
        _deps.database.run([store, tenantId, locationId, productId, status, aantal](AppDatabase& d) {
            AvailabilityChange change;
            // The count travels only with low: sold out reported with a count of 5 is passed on
            // without the 5.
            if (status == ProductAvailabilityStatus::low)
                change.remainingCount = aantal;
            return d.connection().transaction(
                [&] { return store->setStatus(tenantId, locationId, productId, status, change); });
        }));
    const TaskOutcome<ProductAvailabilityEntry> reported = co_await reporting;
    if (!reported) {
        // A message of only spaces trims to empty and gets the fixed text.
        const QString message = reported.errorMessage().trimmed();
        const std::optional<QString> failure = message.isEmpty() ? meldenMisluktTekst() : message;
        co_return failure;
    }
    // The report has already succeeded here, so the answer is success even when the object is gone
    // or the reload fails.
    if (self) {
        auto reloading = self->laad();
        co_await reloading;
    }
    co_return std::nullopt;
}

} // namespace venquil
