/*
 * Holds the products of one location that are not in stock as a map in memory, reloads it when the
 * stock table changes, and keeps the local table in step with the portal or, on an extra register,
 * with the main register. Reports go through the command handler in a database job, after which
 * the map is reloaded and the new state pushed. Pending "back in stock" marks and the versions
 * known to the portal decide what still has to be sent. Work runs as coroutines, so after a wait
 * they check that the object still exists before touching its members.
 */
#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "core/runtime/owner_guard.h"

#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/satellite_stock_takeover.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/qt_json.h"
#include "core/portal_sync/cloud_availability.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/stock/product_availability_commands.h"
#include "core/use_cases/stock/voorraad_naar_hoofdkassa.h"
#include "services/database/database_change_notifier.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "services/portal_sync/product_availability_cloud_service.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace venquil {

namespace voorraad_standen_detail {

// Compared literally with the table names in tablesChanged; a name that differs from the real
// table silently ends the reload on change.
constexpr const char* kStockTable = "product_availability";
constexpr const char* kPrefsTable = "local_pos_presentation_prefs";

// Used when a failure brings only a blank message: meld reports success by returning no text, so a
// failure must have one to show.
const QString& meldenMisluktTekst() {
    static const QString value = QStringLiteral("Melden mislukt.");
    return value;
}

// The timer used when the options supply no factory. Starting it again replaces the running
// interval and callback, which _planPush uses to postpone a push.
class QtVoorraadTimer final : public VoorraadTimer {
public:
    void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> onTimeout) override {
        // The old connection has to go first. Otherwise each restart would add a callback, and one
        // timeout would run them all.
        _timer.stop();
        QObject::disconnect(_connection);
        _timer.setSingleShot(!repeating);
        _timer.setInterval(interval);
        _connection = QObject::connect(&_timer, &QTimer::timeout, std::move(onTimeout));
        _timer.start();
    }
    void stop() override { _timer.stop(); }

private:
    QTimer _timer;
    QMetaObject::Connection _connection;
};

// Whole seconds since the epoch, rounded down.
qint64 seconde(const QDateTime& time) {
    const qint64 ms = time.toMSecsSinceEpoch();
    // Integer division cuts towards zero, so times before 1970 need their own branch to round
    // down: 1999 ms gives 1, and -1500 ms gives -((1500 + 999) / 1000) = -2.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

// Products put back in stock here whose push the portal has not yet accepted: product id → time. Stored per
// location in pos_local_kv so a restart keeps them.
using Markeringen = QMap<QString, QDateTime>;

QString markeringSleutel(const QString& locationId) {
    return QStringLiteral("voorraad.op_voorraad_onbevestigd:") + locationId;
}

// Tolerates damaged content: text that is not a JSON object gives no marks at all, while an entry
// with a non-string or invalid time is skipped and the others are kept.
Markeringen leesMarkeringen(AppDatabase& database, const QString& locationId) {
    Markeringen out;
    const std::optional<QString> stored =
        PosLocalKvRepository(database).getString(markeringSleutel(locationId));
    if (!stored)
        return out;
    // With exceptions switched off, invalid JSON gives a discarded value, which the object test
    // below turns into an empty result.
    const Json parsed = Json::parse(stored->toStdString(), nullptr, false);
    if (!parsed.is_object())
        return out;
    for (const auto& [productId, time] : parsed.items()) {
        if (!time.is_string())
            continue;
        const QDateTime at =
            QDateTime::fromString(QString::fromStdString(time.get<std::string>()), Qt::ISODateWithMs);
        if (at.isValid())
            out.insert(QString::fromStdString(productId), at.toUTC());
    }
    return out;
}

// Writes the whole set under one key, with milliseconds. Marks are cleared on an exactly equal
// time, so a time cut to whole seconds would no longer match after being read back.
void schrijfMarkeringen(AppDatabase& database, const QString& locationId, const Markeringen& marks) {
    Json object = Json::object();
    for (auto it = marks.constBegin(); it != marks.constEnd(); ++it)
        object[it.key().toStdString()] = it.value().toUTC().toString(Qt::ISODateWithMs).toStdString();
    PosLocalKvRepository(database).setString(markeringSleutel(locationId),
                                             QString::fromStdString(object.dump()));
}

// Sets or clears the marks of products; a clear with a time only clears a mark of exactly that time (a
// later mark of the same product stays).
struct MarkeringWijziging {
    // With neither time filled in, the mark is removed whatever its time is. When both are filled
    // in, zet wins.
    QString productId;
    std::optional<QDateTime> zet;       // set to this time
    std::optional<QDateTime> alsGelijk; // clear only when the mark has this time
};

// Reads the stored marks, applies the changes in order (a later change of the same product wins)
// and writes only when the result differs. Read and write must stay within one database job, since
// the full object is replaced.
void wijzigMarkeringen(AppDatabase& database, const QString& locationId,
                       const std::vector<MarkeringWijziging>& changes) {
    if (changes.empty())
        return;
    Markeringen marks = leesMarkeringen(database, locationId);
    const Markeringen before = marks;
    for (const MarkeringWijziging& change : changes) {
        if (change.zet)
            marks.insert(change.productId, *change.zet);
        else if (!change.alsGelijk || marks.value(change.productId) == *change.alsGelijk)
            marks.remove(change.productId);
    }
    if (marks != before)
        schrijfMarkeringen(database, locationId, marks);
}

// The in-stock item a pending mark pushes.
ProductAvailabilityEntry opVoorraadItem(const QString& tenantId, const QString& locationId,
                                        const QString& productId, const QDateTime& at) {
    ProductAvailabilityEntry entry;
    entry.tenantId = tenantId;
    entry.locationId = locationId;
    entry.productId = productId;
    entry.status = ProductAvailabilityStatus::inStock;
    // The time of the mark itself, because _vergeetMarkeringen clears a mark only when the pushed
    // entry carries exactly that time.
    entry.updatedAt = at;
    return entry;
}

// What one reconciliation with the portal decided, applied on the UI thread.
struct AfstemUitkomst {
    // Filled with local rows that are newer than the portal's, local deviations the portal did not
    // list, and marks that are still pending.
    std::vector<ProductAvailabilityEntry> push;
    // Product id → the portal's version now; none: the portal holds no row.
    std::vector<std::pair<QString, std::optional<qint64>>> versies;
};

// Compares the portal's rows with the local table (inside a database job): the newer side of each product
// wins in whole seconds; a portal row not newer than a pending in-stock mark does not bring its state back.
AfstemUitkomst stemAfMet(AppDatabase& database, ProductAvailabilityRepository& store, const QString& tenantId,
                         const QString& locationId, const std::vector<CloudAvailability>& portal) {
    AfstemUitkomst out;
    // A snapshot that stays unchanged during the loop, which keeps the iterators into it valid.
    // Marks to clear are gathered in vergeten and written in one go afterwards.
    Markeringen marks = leesMarkeringen(database, locationId);
    std::vector<MarkeringWijziging> vergeten;
    QSet<QString> gezien;
    for (const CloudAvailability& item : portal) {
        gezien.insert(item.productId);
        const std::optional<ProductAvailabilityEntry> local =
            store.findByProduct(tenantId, locationId, item.productId);
        const auto mark = marks.constFind(item.productId);
        if (local) {
            const qint64 portalSeconde = seconde(item.updatedAt);
            const qint64 lokaalSeconde = seconde(local->updatedAt);
            // Milliseconds are ignored: portal 10:00:05.900 against local 10:00:05.100 is a tie,
            // not a newer portal row. Only a difference in whole seconds makes one side win.
            if (portalSeconde < lokaalSeconde) {
                out.push.push_back(*local);
                continue;
            }
            if (portalSeconde == lokaalSeconde) {
                // On a tie the local row stays as it is, and its version is noted as known to the
                // portal, so _teSturen does not offer it again.
                out.versies.emplace_back(item.productId, local->version);
                continue;
            }
        } else if (mark != marks.constEnd() && seconde(item.updatedAt) <= seconde(*mark)) {
            // Put back in stock here after the portal's row: the mark goes with the push below.
            if (item.status == ProductAvailabilityStatus::inStock)
                vergeten.push_back({item.productId, std::nullopt, *mark});
            // The local table is left alone. Example: a mark of 10:00:05.400 and a sold-out portal
            // row of 10:00:05.900 fall in the same second, so the product stays in stock here. Its
            // mark remains and is pushed by the last loop; only a portal row that already says in
            // stock clears it.
            continue;
        }
        // From here on the portal's row wins, so a mark that is still there is outdated and must
        // not be pushed over it.
        if (mark != marks.constEnd())
            vergeten.push_back({item.productId, std::nullopt, *mark});
        // No local row already counts as in stock, so there is nothing to write. The empty version
        // only removes what was remembered about the portal.
        if (!local && item.status == ProductAvailabilityStatus::inStock) {
            out.versies.emplace_back(item.productId, std::nullopt);
            continue;
        }
        AvailabilityChange change;
        change.remainingCount = item.remainingCount;
        change.actorName = item.updatedByName;
        // The portal's time is passed along rather than the register's clock, because the next
        // reconciliation weighs both sides by updatedAt.
        change.updatedAt = item.updatedAt;
        const ProductAvailabilityEntry stored =
            store.setStatus(tenantId, locationId, item.productId, item.status, change);
        // The version the local store gave the row, not one from the portal. Once noted in
        // _cloudVersies it equals the reloaded row, so a state just received is not sent straight
        // back.
        out.versies.emplace_back(item.productId, item.status == ProductAvailabilityStatus::inStock
                                                     ? std::nullopt
                                                     : std::optional<qint64>(stored.version));
    }
    // A deviation the portal did not list is treated as unknown there and pushed; its absence does
    // not put the product back in stock here. An empty portal list therefore pushes every local
    // deviation.
    for (const ProductAvailabilityEntry& entry : store.listAfwijkend(tenantId, locationId))
        if (!gezien.contains(entry.productId))
            out.push.push_back(entry);
    wijzigMarkeringen(database, locationId, vergeten);
    // The remaining marks go with this push, unless the product deviates again by now.
    for (auto it = marks.constBegin(); it != marks.constEnd(); ++it) {
        // The snapshot still contains the marks that were just cleared, so these have to be
        // filtered out by hand.
        const bool vergetenNu =
            std::any_of(vergeten.begin(), vergeten.end(),
                        [&](const MarkeringWijziging& c) { return c.productId == it.key(); });
        if (!vergetenNu && !store.findByProduct(tenantId, locationId, it.key()))
            out.push.push_back(opVoorraadItem(tenantId, locationId, it.key(), it.value()));
    }
    return out;
}

// The register's stock link (which relays to the main register on an extra register), else the plain store.
ProductAvailabilityRepository& voorraadKoppeling(PosShellDependencies& deps) {
    if (deps.voorraadNaarHoofdkassa)
        return *deps.voorraadNaarHoofdkassa;
    return *deps.productAvailability;
}

// Leaves out rows that are in stock, which makes absence from the map mean "in stock"; statusVan
// relies on that. If a product occurs twice, the last entry stays.
QMap<QString, ProductAvailabilityEntry> kaartVan(const std::vector<ProductAvailabilityEntry>& entries) {
    QMap<QString, ProductAvailabilityEntry> standen;
    for (const ProductAvailabilityEntry& entry : entries)
        if (entry.status != ProductAvailabilityStatus::inStock)
            standen.insert(entry.productId, entry);
    return standen;
}

} // namespace voorraad_standen_detail

// --- VoorraadTochVerkopen ---

VoorraadTochVerkopen::VoorraadTochVerkopen(PosShellDependencies& dependencies, QObject* parent)
    : QObject(parent), _deps(dependencies) {}

// Reads the stored setting for the location and signals only a real change. A blank location or a
// failed read leaves the current value as it was.
QCoro::Task<void> VoorraadTochVerkopen::laad() {
    // The object can be destroyed while the database job runs. The pointer then becomes null, and
    // after the wait it is tested before members are used.
    QPointer<VoorraadTochVerkopen> self(this);
    const QString locationId = _deps.locationId;
    if (locationId.trimmed().isEmpty())
        co_return;
    auto reading = asOutcome(_deps.database.run([locationId](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d).loadUitverkochtTochVerkopen(locationId);
    }));
    const TaskOutcome<std::optional<bool>> stored = co_await guard(this, reading);
    if (!self || !stored)
        co_return;
    // A location without a stored choice counts as true.
    const bool waarde = stored.value().value_or(true);
    if (waarde == self->_waarde)
        co_return;
    self->_waarde = waarde;
    Q_EMIT self->changed();
}

// --- VoorraadStanden ---

VoorraadStanden::VoorraadStanden(PosShellDependencies& dependencies, VoorraadTochVerkopen& tochVerkopen,
                                 VoorraadStandenOpties opties, QObject* parent)
    : QObject(parent), _deps(dependencies), _tochVerkopen(tochVerkopen), _opties(std::move(opties)) {
    // Passes a change of the setting on as a change of the stock states, so a listener needs only
    // this one signal. The setting object is held by reference and has to outlive this one.
    connect(&_tochVerkopen, &VoorraadTochVerkopen::changed, this, &VoorraadStanden::changed);
    // Both timers are made here, by the given factory or as Qt timers, so volg and _planPush only
    // have to start them.
    auto maak = _opties.maakTimer ? _opties.maakTimer : [] {
        return std::unique_ptr<VoorraadTimer>(new voorraad_standen_detail::QtVoorraadTimer);
    };
    _afstemTimer = maak();
    _pushTimer = maak();
}

VoorraadStanden::~VoorraadStanden() {
    dispose();
}

// A product without an entry is in stock, which also holds for an unknown id and before the first
// load has finished.
ProductAvailabilityStatus VoorraadStanden::statusVan(const QString& productId) const {
    const auto found = _standen.constFind(productId);
    return found == _standen.constEnd() ? ProductAvailabilityStatus::inStock : found->status;
}

// None has two meanings here: the product has no deviating state, or it has one without a count.
std::optional<qint64> VoorraadStanden::aantalVan(const QString& productId) const {
    const auto found = _standen.constFind(productId);
    return found == _standen.constEnd() ? std::nullopt : found->remainingCount;
}

QDateTime VoorraadStanden::_nu() const {
    return (_opties.clock ? *_opties.clock : SystemClock::instance()).nowUtc();
}

CommandMetadata VoorraadStanden::_metadata() const {
    const VenquilUserContext user = _opties.gebruiker ? _opties.gebruiker() : VenquilUserContext::signedOut();
    std::optional<QString> userId = user.userId;
    // A blank user id is treated as no user, so the command does not carry an empty id.
    if (userId && userId->trimmed().isEmpty())
        userId.reset();
    return CommandMetadata::fresh(_opties.clock ? *_opties.clock : SystemClock::instance(),
                                  _opties.ids ? *_opties.ids : UuidIdSource::instance(), _deps.deviceId,
                                  userId, user.isSystemOwner);
}

bool VoorraadStanden::_isSatelliet() const {
    return _deps.voorraadNaarHoofdkassa && _deps.voorraadNaarHoofdkassa->isSatelliet();
}

// Gives none on an extra register, even when the options supply a portal service, so such a
// register neither pulls from nor pushes to the portal itself. Callers must test the result for
// null.
std::unique_ptr<ProductAvailabilityCloudService> VoorraadStanden::_cloud() const {
    if (_isSatelliet())
        return nullptr;
    if (_opties.cloud)
        return _opties.cloud();
    return ProductAvailabilityCloudService::tryCreate(_deps.customerApiBaseUrl, _deps.deviceId,
                                                      _deps.locationId, _deps.tenantId);
}

// Starts following once; a second call, or a call after dispose, does nothing. The tasks are
// started without waiting for them.
void VoorraadStanden::volg() {
    if (_notifier || _disposed)
        return;
    _notifier = std::make_unique<DatabaseChangeNotifier>(_deps.database);
    // Connected before the first load, so a change made while that load runs still leads to a new
    // one.
    connect(_notifier.get(), &DatabaseChangeNotifier::tablesChanged, this, &VoorraadStanden::onTablesChanged);
    laadOpnieuw();
    _tochVerkopen.laad();
    stemAfMetCloud();
    QPointer<VoorraadStanden> self(this);
    // The interval only covers the repeats; the first reconciliation was started directly above.
    _afstemTimer->start(kAfstemInterval, true, [self] {
        if (self)
            self->stemAfMetCloud();
    });
}

// May be called more than once, and the destructor calls it too. The flag is set first and stays
// set, so volg and _planPush do nothing afterwards.
void VoorraadStanden::dispose() {
    if (_disposed)
        return;
    _disposed = true;
    if (_afstemTimer)
        _afstemTimer->stop();
    if (_pushTimer)
        _pushTimer->stop();
    _notifier.reset();
}

void VoorraadStanden::onTablesChanged(const QStringList& tables) {
    using namespace voorraad_standen_detail;
    if (tables.contains(QLatin1String(kStockTable))) {
        QPointer<VoorraadStanden> self(this);
        // The lambda captures nothing and takes the pointer as a parameter: parameters are copied
        // into the coroutine's own frame, whereas captures would disappear with the temporary
        // lambda while the reload is still waiting.
        [](QPointer<VoorraadStanden> selfArgument) -> QCoro::Task<void> {
            const QPointer<VoorraadStanden> me = selfArgument;
            // The reload has to finish before planning, because _planPush compares the entries in
            // memory with the versions known to the portal.
            auto loading = me->laadOpnieuw();
            co_await loading;
            if (me && me->_levend())
                me->_planPush();
        }(self);
    }
    if (tables.contains(QLatin1String(kPrefsTable)))
        _tochVerkopen.laad();
}

// Replaces the map with the rows now in the table. A blank location or a failed read leaves the
// map as it is.
QCoro::Task<void> VoorraadStanden::laadOpnieuw() {
    using namespace voorraad_standen_detail;
    QPointer<VoorraadStanden> self(this);
    if (_deps.locationId.trimmed().isEmpty())
        co_return;
    // Numbers the reloads, since several can overlap. If 5 finishes before 4, 5 is applied and 4
    // is dropped on arrival because 4 <= 5. If 5 fails, the applied number stays lower and the
    // result of 4 is still used.
    const quint64 generation = ++_laadGeneratie;
    ProductAvailabilityRepository* store = _deps.productAvailability.get();
    const QString tenantId = _deps.tenantId;
    const QString locationId = _deps.locationId;
    auto reading = asOutcome(_deps.database.run(
        [store, tenantId, locationId](AppDatabase&) { return store->listAfwijkend(tenantId, locationId); }));
    const TaskOutcome<std::vector<ProductAvailabilityEntry>> listed = co_await guard(this, reading);
    if (!self || !self->_levend() || !listed || generation <= self->_toegepasteGeneratie)
        co_return;
    self->_toegepasteGeneratie = generation;
    QMap<QString, ProductAvailabilityEntry> standen = kaartVan(listed.value());
    // An equal map gives no signal, so listeners do not refresh for a table change that altered
    // nothing for them.
    if (standen == self->_standen)
        co_return;
    self->_standen = std::move(standen);
    Q_EMIT self->changed();
}

// Waits for the first reconciliation: before it _cloudVersies says nothing about the portal, and
// every local row would be sent without comparing times.
void VoorraadStanden::_planPush() {
    if (!_afgestemd || _disposed || _teSturen().empty())
        return;
    QPointer<VoorraadStanden> self(this);
    // Starting the timer again restarts the delay, so a burst of changes ends in one push after
    // the last of them.
    _pushTimer->start(kPushVertraging, false, [self] {
        if (self)
            self->_stuurGewijzigd();
    });
}

// Selects deviating rows whose version the portal is not known to hold: version 4 with 3 known is
// sent, with 4 known it is not. Products back in stock are not in the map and thus not found here;
// they travel through direct pushes and marks.
std::vector<ProductAvailabilityEntry> VoorraadStanden::_teSturen() const {
    std::vector<ProductAvailabilityEntry> out;
    for (const ProductAvailabilityEntry& entry : _standen) {
        const auto known = _cloudVersies.constFind(entry.productId);
        if (known == _cloudVersies.constEnd() || *known != entry.version)
            out.push_back(entry);
    }
    return out;
}

QCoro::Task<void> VoorraadStanden::_stuurGewijzigd() {
    if (!_levend())
        co_return;
    // Determined again when the timer fires, since another push may have delivered these rows
    // during the delay.
    const std::vector<ProductAvailabilityEntry> entries = _teSturen();
    if (entries.empty())
        co_return;
    auto pushing = _stuur(entries);
    co_await pushing;
}

// Sends the entries and gives true only when the portal accepted them. Without a portal service or
// entries, or when the object is gone after the wait, it gives false.
QCoro::Task<bool> VoorraadStanden::_stuur(std::vector<ProductAvailabilityEntry> entriesArgument) {
    QPointer<VoorraadStanden> self(this);
    const std::vector<ProductAvailabilityEntry> entries = entriesArgument;
    if (entries.empty() || !_levend())
        co_return false;
    std::unique_ptr<ProductAvailabilityCloudService> cloud = _cloud();
    if (!cloud)
        co_return false;
    auto pushing = asOutcome(cloud->pushAll(entries));
    const TaskOutcome<bool> accepted = co_await guard(this, pushing);
    // A refused or failed push changes neither the known versions nor the marks, so the entries
    // stay due for a later attempt.
    if (!self || !self->_levend() || !accepted || !accepted.value())
        co_return false;
    // The portal holds these versions now; a product it has in stock has no row there.
    for (const ProductAvailabilityEntry& entry : entries) {
        if (entry.status == ProductAvailabilityStatus::inStock)
            self->_cloudVersies.remove(entry.productId);
        else
            self->_cloudVersies.insert(entry.productId, entry.version);
    }
    // Only after acceptance; clearing a mark earlier would let the next pull bring the old state
    // back if the push failed.
    auto forgetting = self->_vergeetMarkeringen(entries);
    co_await forgetting;
    co_return true;
}

QCoro::Task<void> VoorraadStanden::stemAfMetCloud() {
    // One at a time: a tick while one still waits is skipped.
    if (_bezig || !_levend())
        co_return;
    QPointer<VoorraadStanden> self(this);
    _bezig = true;
    auto running = asOutcome(_isSatelliet() ? stemAfMetHoofdkassa() : _stemAf());
    const TaskOutcome<void> ran = co_await guard(this, running);
    if (!self)
        co_return;
    // Reached after a failure as well, because asOutcome turns an error into a result. A flag left
    // on true would make every later tick be skipped.
    self->_bezig = false;
    if (!ran)
        vlog(QStringLiteral("[voorraad] afstemmen mislukt: ") + ran.errorMessage());
}

// Pulls the portal's rows, compares them in a database job, notes the versions, pushes what is
// newer here and then reloads the map. A failure in the pull or comparison ends the run; the next
// tick starts afresh.
QCoro::Task<void> VoorraadStanden::_stemAf() {
    using namespace voorraad_standen_detail;
    QPointer<VoorraadStanden> self(this);
    std::unique_ptr<ProductAvailabilityCloudService> cloud = _cloud();
    if (!cloud)
        co_return;
    auto pulling = asOutcome(cloud->pull());
    const TaskOutcome<std::optional<std::vector<CloudAvailability>>> pulled = co_await guard(this, pulling);
    // No list at all stops the run, unlike an empty list, which is a valid answer and is compared
    // like any other.
    if (!self || !self->_levend() || !pulled || !pulled.value())
        co_return;
    const std::vector<CloudAvailability> portal = *pulled.value();
    ProductAvailabilityRepository* store = &voorraadKoppeling(_deps);
    const QString tenantId = _deps.tenantId;
    const QString locationId = _deps.locationId;
    auto comparing = asOutcome(_deps.database.run([store, tenantId, locationId, portal](AppDatabase& d) {
        // One transaction, so rows taken over from the portal and the marks cleared for them are
        // stored together or not at all.
        return d.connection().transaction([&] { return stemAfMet(d, *store, tenantId, locationId, portal); });
    }));
    const TaskOutcome<AfstemUitkomst> compared = co_await guard(this, comparing);
    if (!self || !self->_levend() || !compared)
        co_return;
    const AfstemUitkomst uitkomst = compared.value();
    // Noted before this run reloads the map, so that rows just taken over already match in
    // _teSturen.
    for (const auto& [productId, version] : uitkomst.versies) {
        if (version)
            self->_cloudVersies.insert(productId, *version);
        else
            self->_cloudVersies.remove(productId);
    }
    if (!uitkomst.push.empty()) {
        auto pushing = self->_stuur(uitkomst.push);
        co_await guard(this, pushing);
        if (!self || !self->_levend())
            co_return;
    }
    // Set even if the push above was refused: the comparison has been made, and what was not
    // accepted is still found through its version or mark.
    self->_afgestemd = true;
    auto loading = self->laadOpnieuw();
    co_await guard(this, loading);
    if (!self || !self->_levend())
        co_return;
    auto flagging = self->_tochVerkopen.laad();
    co_await flagging;
}

// Clears the marks of accepted in-stock entries, each only at its own time. If a product is put
// back at 10:00:00.100 and again at 10:00:03.250 while the first push is under way, acceptance of
// the first leaves the second mark in place.
QCoro::Task<void> VoorraadStanden::_vergeetMarkeringen(std::vector<ProductAvailabilityEntry> sentArgument) {
    using namespace voorraad_standen_detail;
    const std::vector<ProductAvailabilityEntry> sent = sentArgument;
    std::vector<MarkeringWijziging> changes;
    for (const ProductAvailabilityEntry& entry : sent)
        if (entry.status == ProductAvailabilityStatus::inStock)
            changes.push_back({entry.productId, std::nullopt, entry.updatedAt});
    if (changes.empty())
        co_return;
    const QString locationId = _deps.locationId;
    auto writing = asOutcome(_deps.database.run(
        [locationId, changes](AppDatabase& d) { wijzigMarkeringen(d, locationId, changes); }));
    const TaskOutcome<void> written = co_await guard(this, writing);
    // Only logged: the mark then stays, and the next reconciliation handles it again.
    if (!written)
        vlog(QStringLiteral("[voorraad] markeringen bijwerken mislukt: ") + written.errorMessage());
}

// The counterpart of _stemAf for an extra register: fetches the state from the main register and
// takes it over locally. It does not set _afgestemd, so it does not release the delayed portal
// push.
QCoro::Task<void> VoorraadStanden::stemAfMetHoofdkassa() {
    QPointer<VoorraadStanden> self(this);
    if (!_levend())
        co_return;
    std::shared_ptr<VenquilHubHttpClient> client;
    if (_opties.hoofdkassa) {
        client = _opties.hoofdkassa();
    } else {
        HubNetworkRuntime* runtime = _deps.hubNetworkRuntime ? _deps.hubNetworkRuntime->runtime() : nullptr;
        client = runtime ? runtime->httpClient() : nullptr;
    }
    // Without a connection to the main register the local state stays as it is until a later tick.
    if (!client)
        co_return;
    // Must be read before the request goes out. It is weighed together with the answer afterwards,
    // and reading it after the wait would hide what happened in between.
    const std::uint64_t mark = voorraadMerkVoorVragen(_deps);
    auto fetching = asOutcome(client->fetchVoorraadStandEnInstelling());
    const TaskOutcome<std::optional<HubStockRecord>> record = co_await guard(this, fetching);
    if (!self || !self->_levend() || !record || !record.value())
        co_return;
    auto taking = asOutcome(
        neemJoinVoorraadOver(self->_deps, voorraadAntwoordNogNieuw(self->_deps, *record.value(), mark)));
    const TaskOutcome<void> taken = co_await guard(this, taking);
    if (!self || !self->_levend())
        co_return;
    if (!taken) {
        vlog(QStringLiteral("[voorraad] overnemen van de hoofdkassa mislukt: ") + taken.errorMessage());
        co_return;
    }
    auto loading = self->laadOpnieuw();
    co_await guard(this, loading);
    if (!self || !self->_levend())
        co_return;
    auto flagging = self->_tochVerkopen.laad();
    co_await flagging;
}

// Records the new state of one product. Returns no text on success and a message on failure; the
// push to the portal has no influence on that answer.
QCoro::Task<std::optional<QString>> VoorraadStanden::meld(QString productIdArgument,
                                                          ProductAvailabilityStatus statusArgument,
                                                          std::optional<qint64> aantalArgument) {
    using namespace voorraad_standen_detail;
    QPointer<VoorraadStanden> self(this);
    const QString productId = productIdArgument;
    const ProductAvailabilityStatus status = statusArgument;
    const std::optional<qint64> aantal = aantalArgument;
    const VenquilUserContext user = _opties.gebruiker ? _opties.gebruiker() : VenquilUserContext::signedOut();
    const ReportProductAvailabilityCommand command{_metadata(),
                                                   _deps.tenantId,
                                                   _deps.locationId,
                                                   productId,
                                                   status,
                                                   aantal,
                                                   user.userId ? std::optional<QString>(user.displayName)
                                                               : std::nullopt};
    // An extra register does not push to the portal itself, so no acceptance would ever clear a
    // mark made there.
    const bool markeren = !_isSatelliet();
    // Read once and used for both the mark and the pushed entry, because the two times have to be
    // equal for the mark to be cleared.
    const QDateTime nu = _nu();
    // The job captures the dependencies instead of this object, which may be destroyed before the
    // job has run.
    PosShellDependencies* deps = &_deps;
    auto reporting = asOutcome(_deps.database.run([deps, command, markeren, nu](AppDatabase& d) {
        AuditRepository audit(d);
        ReportProductAvailabilityCommandExecutor executor(voorraadKoppeling(*deps), audit);
        const CommandResult<ProductAvailabilityEntry> result = deps->commandHandler->run(
            command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
        if (result.isSuccess() && markeren) {
            // Put back in stock: remembered until the portal has it, so a pull of the old state cannot
            // bring it back. Any other report replaces an earlier mark.
            const bool inStock = command.status == ProductAvailabilityStatus::inStock;
            // The command has already succeeded at this point, so a failure to store the mark is
            // logged and does not turn the report into a failure.
            try {
                wijzigMarkeringen(d, command.locationId,
                                  {{command.productId, inStock ? std::optional<QDateTime>(nu) : std::nullopt,
                                    std::nullopt}});
            } catch (const std::exception& error) {
                vlog(QStringLiteral("[voorraad] markering opslaan mislukt: ") +
                     QString::fromUtf8(error.what()));
            }
        }
        return result;
    }));
    const TaskOutcome<CommandResult<ProductAvailabilityEntry>> reported = co_await guard(this, reporting);
    // Comes before the test of self, so the caller hears of a failure even if this object has gone
    // in the meantime.
    if (!reported || reported.value().isFailure()) {
        const QString message =
            (reported ? reported.value().error().message : reported.errorMessage()).trimmed();
        const std::optional<QString> failure = message.isEmpty() ? meldenMisluktTekst() : message;
        co_return failure;
    }
    ProductAvailabilityEntry entry = reported.value().value();
    // Gives the entry the time of the mark in place of the stored row's time; with any other time
    // _vergeetMarkeringen would leave the mark behind.
    if (entry.status == ProductAvailabilityStatus::inStock)
        entry.updatedAt = nu;
    if (!self || !self->_levend())
        co_return std::nullopt;
    auto reloading = self->laadOpnieuw();
    co_await guard(this, reloading);
    // Not awaited, so the caller has its answer without waiting for the network. If the portal
    // does not accept an in-stock entry, its mark brings it back at the next reconciliation.
    if (self && self->_levend())
        self->_stuur({entry});
    co_return std::nullopt;
}

// Puts the whole location back in stock with one command. Gives the count reported by that
// command, or none when it failed.
QCoro::Task<std::optional<int>> VoorraadStanden::allesOpVoorraad() {
    using namespace voorraad_standen_detail;
    QPointer<VoorraadStanden> self(this);
    const VenquilUserContext user = _opties.gebruiker ? _opties.gebruiker() : VenquilUserContext::signedOut();
    const ResetProductAvailabilityCommand command{_metadata(), _deps.tenantId, _deps.locationId,
                                                  user.userId ? std::optional<QString>(user.displayName)
                                                              : std::nullopt};
    const bool markeren = !_isSatelliet();
    const QDateTime nu = _nu();
    PosShellDependencies* deps = &_deps;
    struct Terugzetting {
        CommandResult<int> result = CommandResult<int>::success(0);
        std::vector<ProductAvailabilityEntry> kopieen;
    };
    auto resetting = asOutcome(_deps.database.run([deps, command, markeren, nu](AppDatabase& d) {
        Terugzetting out;
        // Has to be read before the command runs: afterwards the list no longer tells which
        // products were put back and need a mark.
        const std::vector<ProductAvailabilityEntry> before =
            deps->productAvailability->listAfwijkend(command.tenantId, command.locationId);
        AuditRepository audit(d);
        ResetProductAvailabilityCommandExecutor executor(voorraadKoppeling(*deps), audit);
        out.result = deps->commandHandler->run(
            command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
        // After a failed command no marks are set, since the old states still apply.
        if (out.result.isFailure())
            return out;
        std::vector<MarkeringWijziging> marks;
        for (const ProductAvailabilityEntry& entry : before) {
            out.kopieen.push_back(entry.copyWith(nu));
            marks.push_back({entry.productId, nu, std::nullopt});
        }
        if (markeren) {
            try {
                wijzigMarkeringen(d, command.locationId, marks);
            } catch (const std::exception& error) {
                vlog(QStringLiteral("[voorraad] markeringen opslaan mislukt: ") +
                     QString::fromUtf8(error.what()));
            }
        }
        return out;
    }));
    const TaskOutcome<Terugzetting> reset = co_await guard(this, resetting);
    if (!reset || reset.value().result.isFailure())
        co_return std::nullopt;
    const int count = reset.value().result.value();
    // The reset itself is already done, so the count is returned even when this object no longer
    // exists.
    if (!self || !self->_levend())
        co_return count;
    // With no versions known any more, a row that still deviates after the reload counts as due
    // for sending.
    self->_cloudVersies.clear();
    if (!reset.value().kopieen.empty())
        self->_stuur(reset.value().kopieen);
    auto reloading = self->laadOpnieuw();
    co_await reloading;
    co_return count;
}

} // namespace venquil
