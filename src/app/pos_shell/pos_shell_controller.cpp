/*
 * Reads the register's data in database jobs and turns the results into updates of one
 * PosShellState, whose replacement in assign emits stateChanged. initialize loads everything for a
 * session and resumes the operator's open direct sale; after that, invalidation topics reload the
 * parked orders and the tables through _applyShellInvalidation. The controller may be destroyed
 * while a coroutine is suspended, so long sequences wait through guard and check a QPointer before
 * they touch a member again. The actor, the sales channel and the price context are asked from the
 * PosShellReaders callbacks at the moment of use.
 */
#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/catalogue/pos_price_context_notifier.h"
#include "app/pos_shell/catalogue/pos_price_levels_config_notifier.h"
#include "app/pos_shell/catalogue/pos_shell_catalogue.h"
#include "app/pos_shell/checkout/checkout_summary.h"
#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/pos_shell_parked_hub_ports.h"
#include "app/pos_shell/receipt_line_consolidation.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/sales/order_ownership_policy.h"
#include "core/masterdata/masterdata_change_hook.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/payments/default_payment_methods_command.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "core/use_cases/sales/parked/parked_orders_query.h"
#include "core/use_cases/sales/tables/tables_overview_query.h"
#include "core/use_cases/users/ensure_builtin_roles_commands.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/printing/print_event_publisher.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"
#include "services/sync/sync_event_outbox_processor.h"

#include <QMutex>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QTimer>

#include <sqlite3.h>

#include <coroutine>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace venquil {

namespace pos_shell_controller_detail {

// The databases whose leftover edit locks of this device were already released in this process, by object
// and file, so a new database at a reused address is not taken for an old one.
bool markLocksReleasedOnce(const AppDatabase& database, const QString& file) {
    // Both statics are shared by every controller of the process, hence the mutex. insert reports
    // true just for a new pair, so the first caller gets true and later callers with the same
    // object and file get false.
    static QMutex mutex;
    static std::set<std::pair<const AppDatabase*, QString>> marked;
    QMutexLocker lock(&mutex);
    return marked.insert({&database, file}).second;
}

// SQLite gives a null or empty name for an in-memory or temporary database. Such databases are
// then told apart by the address of their object alone.
QString mainFileOf(AppDatabase& database) {
    const char* name = sqlite3_db_filename(database.connection().handle(), "main");
    return name ? QString::fromUtf8(name) : QString();
}

// What the resume job hands back. The default value, without an order id, means that there is no
// sale to resume.
struct ResumedSale {
    std::optional<QString> orderId;
    QList<PosOrderLineView> lines;
    qint64 grossPayableCents = 0;
};

} // namespace pos_shell_controller_detail

// The callbacks hold references, so the three arguments must outlive the readers and their copies.
// Each call reads the present value: after a change of user or setting the next call gives the new
// one, without building new readers.
PosShellReaders posShellReadersFrom(const VenquilSettingsProviders& settings,
                                    const PosPriceLevelsConfigNotifier& priceLevels,
                                    const PosPriceContextNotifier& priceContext) {
    PosShellReaders readers;
    readers.actorUserId = [&settings]() -> std::optional<QString> {
        // A blank user id counts as nobody signed in, so callers need to test only for an empty
        // optional. The id itself is returned untrimmed.
        const auto& id = settings.userContext().userId;
        if (!id || id->trimmed().isEmpty())
            return std::nullopt;
        return id;
    };
    readers.actorDisplayName = [&settings] { return settings.userContext().displayName; };
    readers.actorIsSystemOwner = [&settings] { return settings.userContext().isSystemOwner; };
    readers.salesChannel = [&settings] {
        return settings.settings().device.deviceType == QLatin1String("kiosk") ? QStringLiteral("kiosk")
                                                                               : QStringLiteral("pos");
    };
    readers.priceContext = [&priceLevels, &priceContext] {
        return posPriceContextRef(priceContext.activePriceListId(), priceLevels.state().lists);
    };
    readers.productScreenCategoryMode = [&settings] { return settings.posProductScreenCategoryMode(); };
    readers.autoReceiptPrint = [&settings] { return settings.autoReceiptPrint(); };
    readers.orderNumberStartValue = [&settings] {
        return settings.settings().reporting.orderNumberStartValue.value_or(1);
    };
    readers.cashManagementEnabled = [&settings] { return settings.settings().modules.cashManagementEnabled; };
    readers.actorHasPermission = [&settings](VenquilPermission permission) {
        return settings.canAccess(permission);
    };
    return readers;
}

// A null clock or id source is replaced by the process-wide instance. One that is passed in must
// outlive the controller and its database jobs, because the resume job in _initializeSteps uses
// both by reference.
PosShellController::PosShellController(PosShellDependencies& dependencies, bool quickCashEnabled,
                                       PosShellReaders readers, const Clock* clock, IdSource* ids,
                                       QObject* parent)
    : QObject(parent), _deps(dependencies), _quickCashEnabled(quickCashEnabled), _readers(std::move(readers)),
      _clock(clock ? *clock : SystemClock::instance()), _ids(ids ? *ids : UuidIdSource::instance()) {
    // The last controller made receives the outbox processor's figures.
    _deps.onSyncOutboxDiagnostics =
        [self = QPointer<PosShellController>(this)](const SyncOutboxDiagnosticsSnapshot& snapshot) {
            // The callback stays in the dependencies after this controller is destroyed. The
            // QPointer is null by then, and a late snapshot is dropped.
            if (self)
                self->applySyncOutboxDiagnostics(snapshot);
        };
    // Every finished print job shows in print management at once.
    connect(&_deps.printEvents, &PrintEventPublisher::completedEvents, this,
            [this] { [[maybe_unused]] auto reloading = _refreshPrintJournalOnly(); });
    // The timer is only set up here; _initializeSteps starts it at its end, so a start that fails
    // halfway does not get that far. As a child of the controller it is destroyed with it.
    _hubReceiptRetry = new QTimer(this);
    _hubReceiptRetry->setObjectName(QStringLiteral("hubReceiptRetry"));
    _hubReceiptRetry->setInterval(std::chrono::milliseconds(kHubReceiptRetryInterval));
    connect(_hubReceiptRetry, &QTimer::timeout, this, [this] {
        [[maybe_unused]] auto flushing = flushHubReceiptOutbox();
        [[maybe_unused]] auto resending = resendParkedOrdersToHub();
    });
}

PosShellController::~PosShellController() = default;

// Counts a change of the active order or its lines in _saleChanges, which _initializeSteps
// compares to see whether the sale moved on during its reads. The comparison has to come before
// the move, while the old and the new state both exist. A change of a notice or a table list
// leaves the count alone.
void PosShellController::assign(PosShellState next) {
    if (next.activeOrderId() != _state.activeOrderId() || next.lines() != _state.lines())
        ++_saleChanges;
    _state = std::move(next);
    Q_EMIT stateChanged();
}

// ---- machinery ----

QCoro::Task<void> PosShellController::_withBusy(std::function<QCoro::Task<void>()> operationArgument,
                                                bool suppressCommandLoadingIndicator) {
    // The callable must stay in this frame until the await below has ended. A coroutine made from
    // a lambda keeps using the captures stored in the lambda object, and the outcome wrapper
    // refers to it by reference.
    const std::function<QCoro::Task<void>()> operation = operationArgument;
    // Operations may nest or overlap, so they are counted. With two of them the count runs 1, 2,
    // 1, 0, and isBusy drops at the last step and not when the first one ends. Each start also
    // wipes the error and the notice that an earlier operation left.
    ++_busyCount;
    update({.isBusy = true,
            .suppressCommandLoadingIndicator = suppressCommandLoadingIndicator,
            .clearError = true,
            .clearFeedback = true});
    auto running = asOutcome([&operation] { return operation(); });
    const TaskOutcome<void> outcome = co_await guard(this, running);
    // A failure stops here: it becomes the error text and an error notice, and the caller
    // continues as after a success. Since the outcome carries the error as a value, the lines
    // below still run and the count comes down again.
    if (!outcome) {
        const QString text = posShellFriendlyErrorMessage(outcome.errorMessage());
        update({.errorMessage = text});
        _setFeedback(text, true);
    }
    --_busyCount;
    if (_busyCount == 0)
        update({.isBusy = false, .suppressCommandLoadingIndicator = false});
}

QCoro::Task<void> PosShellController::_sleep(std::chrono::milliseconds duration) {
    // A controller that ended during the wait ends the waiting operation (the guard's OwnerGone) and frees
    // it.
    if (_sleepOverride) {
        auto waiting = _sleepOverride(duration);
        co_await guard(this, waiting);
    } else {
        co_await guard(this, OwnedPause(this, duration));
    }
}

CommandMetadata PosShellController::_metadata() const {
    return CommandMetadata::fresh(_clock, _ids, _deps.deviceId, _actorUserId(), _actorIsSystemOwner());
}

// Stamps a command with the given user in place of the signed-in one, and never as system owner,
// whoever is signed in.
CommandMetadata PosShellController::_metadataForUser(const QString& userId) const {
    return CommandMetadata::fresh(_clock, _ids, _deps.deviceId, userId, false);
}

// The version rises by one with each notice. The same text twice in a row therefore still gives a
// different state, and a listener can tell the second notice from the first.
void PosShellController::_setFeedback(const QString& message, bool isError) {
    update({.feedbackMessage = message,
            .feedbackKind = isError ? QStringLiteral("error") : QStringLiteral("success"),
            .feedbackVersion = _state.feedbackVersion() + 1});
}

void PosShellController::_setWarning(const QString& message) {
    update({.feedbackMessage = message,
            .feedbackKind = QStringLiteral("warning"),
            .feedbackVersion = _state.feedbackVersion() + 1});
}

// The hub's tenant goes before the register's own; a missing reader, no value or an empty id falls
// back to the register's. The parked orders use this id, while the session start and the table
// sections keep to _deps.tenantId.
QString PosShellController::_effectiveTenantId() const {
    const auto hub = _readers.hubTenantId ? _readers.hubTenantId() : std::nullopt;
    return hub && !hub->isEmpty() ? *hub : _deps.tenantId;
}

QString PosShellController::_effectiveLocationId() const {
    const auto hub = _readers.hubLocationId ? _readers.hubLocationId() : std::nullopt;
    return hub && !hub->isEmpty() ? *hub : _deps.locationId;
}

std::optional<QString> PosShellController::_actorUserId() const {
    return _readers.actorUserId ? _readers.actorUserId() : std::nullopt;
}

// Without a reader the actor is not the system owner, so the wider access has to be granted
// explicitly.
bool PosShellController::_actorIsSystemOwner() const {
    return _readers.actorIsSystemOwner && _readers.actorIsSystemOwner();
}

// Anything other than "kiosk", including a missing reader, counts as pos.
SalesChannel PosShellController::_salesChannel() const {
    return _readers.salesChannel && _readers.salesChannel() == QLatin1String("kiosk") ? SalesChannel::kiosk
                                                                                      : SalesChannel::pos;
}

PosPriceContextRef PosShellController::_priceContext() const {
    if (_readers.priceContext)
        return _readers.priceContext();
    return {QString::fromLatin1(kPosDefaultPriceKey),
            posPriceLevelFallbackLabel(QString::fromLatin1(kPosDefaultPriceKey))};
}

VenquilPosProductScreenCategoryMode PosShellController::_categoryMode() const {
    return _readers.productScreenCategoryMode ? _readers.productScreenCategoryMode()
                                              : VenquilPosProductScreenCategoryMode::omzetgroepen;
}

QDateTime PosShellController::_now() const {
    return _clock.nowUtc();
}

QString PosShellController::_newId() const {
    return _ids.newId();
}

// ---- invalidation and diagnostics ----

QCoro::Task<void>
PosShellController::ingestExternalSurfaceInvalidation(QSet<InvalidationTopic> topicsArgument) {
    const QSet<InvalidationTopic> topics = topicsArgument;
    // Topics that arrive while a round runs are joined into one set. If calls for tables,
    // parkedOrders and tables again come in during a round, one further round handles both topics
    // for the three of them.
    _pendingInvalidation = _pendingInvalidation.value_or(QSet<InvalidationTopic>()).unite(topics);
    const QPointer<PosShellController> self(this);
    if (_invalidationRunning) {
        // Applied by the round after the one running now; done when that round is.
        if (!_nextInvalidationRound) {
            _nextInvalidationRound = std::make_shared<QPromise<void>>();
            _nextInvalidationRound->start();
        }
        QFuture<void> round = _nextInvalidationRound->future();
        co_await round;
        co_return;
    }
    _invalidationRunning = true;
    std::optional<TaskOutcome<void>> failed;
    while (_pendingInvalidation) {
        // The topics and the promise of their waiters are taken together, before the first
        // suspension. A call that arrives during the round then opens a new set and a new promise,
        // and is not reported done by a round that did not include its topics. The promise is null
        // in the first round, since that caller runs the loop itself.
        const QSet<InvalidationTopic> now = *std::exchange(_pendingInvalidation, std::nullopt);
        const std::shared_ptr<QPromise<void>> round = std::exchange(_nextInvalidationRound, nullptr);
        auto applying =
            asOutcome([this, now] { return _applyShellInvalidation(ShellInvalidationEvent{now}); });
        const TaskOutcome<void> applied = co_await guard(this, applying);
        // The round's waiters go on also when this controller went meanwhile (they check it themselves).
        if (round)
            round->finish();
        if (!self)
            co_return;
        // A failed round does not stop the loop, because topics that came in meanwhile still need
        // their turn. The last failure is kept for the call that runs the loop; the waiting calls
        // are released without it.
        if (!applied)
            failed = applied;
    }
    // The flag has to drop before the rethrow. If it stayed up, later calls would wait for a round
    // that nobody runs.
    _invalidationRunning = false;
    if (failed)
        failed->rethrow();
}

// Goes straight to _applyShellInvalidation without joining the queued rounds, so the caller waits
// for exactly this reload and receives its error.
QCoro::Task<void> PosShellController::refreshTables() {
    auto applying = _applyShellInvalidation(ShellInvalidationEvent{{InvalidationTopic::tables}});
    co_await applying;
}

QCoro::Task<void> PosShellController::refreshParkedOrders() {
    auto applying = _applyShellInvalidation(ShellInvalidationEvent{{InvalidationTopic::parkedOrders}});
    co_await applying;
}

// Reloads what the topics name, shows it in one update and publishes the event last, so listeners
// on the hub find this state already renewed. Topics other than parkedOrders and tables load
// nothing here and are just passed on.
QCoro::Task<void> PosShellController::_applyShellInvalidation(ShellInvalidationEvent eventArgument) {
    const ShellInvalidationEvent event = eventArgument;
    const bool parked = event.topics.contains(InvalidationTopic::parkedOrders);
    const bool tables = event.topics.contains(InvalidationTopic::tables);
    // An optional that stays empty leaves its field in the state as it is. A round for
    // parkedOrders alone therefore does not disturb the tables on the screen.
    std::optional<QList<PosParkedOrderView>> parkedOrders;
    std::optional<QList<PosTableView>> tableViews;
    std::optional<QList<PosTableSectionView>> sections;
    // A controller that goes (a session ended) while a read runs is never touched again.
    const QPointer<PosShellController> self(this);
    if (parked) {
        auto loading = _loadParkedOrders();
        parkedOrders = co_await guard(this, loading);
        if (!self)
            co_return;
    }
    if (tables) {
        auto loading = _loadTables();
        tableViews = co_await guard(this, loading);
        if (!self)
            co_return;
        if (_deps.loadTableSections) {
            auto future = _deps.loadTableSections(_deps.tenantId, _deps.locationId);
            const std::vector<PosTableSectionView> loaded = co_await guard(this, future);
            if (!self)
                co_return;
            sections = QList<PosTableSectionView>(loaded.begin(), loaded.end());
        } else {
            // Without a loader for sections the present ones are handed back, so the update
            // changes nothing about them.
            sections = _state.tableSections();
        }
    }
    // Works on the loaded list in place, so it must run before the update below copies that list
    // into the state.
    if (tableViews)
        _nameHoldingRegisters(*tableViews);
    if (parked || tables)
        update({.parkedOrders = parkedOrders, .tables = tableViews, .tableSections = sections});
    // Follows the update and receives the same table list, so the active order is compared with
    // what was just read.
    if (tables) {
        auto syncing = _syncActiveOrderContext(tableViews);
        co_await guard(this, syncing);
        if (!self)
            co_return;
    }
    if (_deps.invalidationHub)
        _deps.invalidationHub->publish(event);
}

QCoro::Task<QList<PosParkedOrderView>> PosShellController::_loadParkedOrders() {
    // The actor and the ids are copied into locals because the job captures by value. It then
    // needs nothing of the controller while it runs, and a change of user halfway does not mix two
    // actors in one list.
    const bool owner = _actorIsSystemOwner();
    const auto userId = _actorUserId();
    const QString deviceId = _deps.deviceId;
    const QString tenant = _effectiveTenantId();
    const QString location = _effectiveLocationId();
    // Through the main register on a LAN: an extra register reads its list here first, so the database job
    // never waits on the network; the main register reads its own hub state inside the job. Without a LAN
    // the register lists its own parked orders.
    const PosShellParkedHubPorts hub = PosShellParkedHubPorts::from(_readers, deviceId);
    std::shared_ptr<PosShellListedParkedOrders> fromMain;
    if (hub.http) {
        const QPointer<PosShellController> self(this);
        auto listing = asOutcome(hub.http->listParkedOrders());
        TaskOutcome<std::vector<Json>> listed = co_await guard(this, listing);
        if (!self)
            co_return QList<PosParkedOrderView>();
        // A failed request becomes an empty list and not a null pointer. Null tells the query that
        // there was no main register to ask over HTTP, so the two cases stay apart.
        fromMain = std::make_shared<PosShellListedParkedOrders>(listed ? std::move(listed).value()
                                                                       : std::vector<Json>{});
    }
    auto job = _deps.database.run([=](AppDatabase& d) {
        const auto rows = ParkedOrdersQuery(d).list(owner, deviceId, userId, fromMain.get(), hub.store.list(),
                                                    location, tenant);
        QList<PosParkedOrderView> views;
        LocalUserRepository users(d);
        std::map<QString, std::optional<QString>> names; // each parker looked up once
        for (const ParkedOrderDto& row : rows) {
            std::optional<QString> ownerName;
            if (row.ownerUserId) {
                // A user that is not found is remembered too: the entry stays without a name. Five
                // orders parked by one user cost one lookup, whether or not that user exists.
                auto [known, fresh] = names.try_emplace(*row.ownerUserId);
                if (fresh)
                    if (const std::optional<schema::LocalUser> user = users.findById(*row.ownerUserId))
                        known->second = user->displayName;
                ownerName = known->second;
            }
            views.append({row.orderId, row.customerName, row.articleUnits, row.totalCents, row.updatedAt,
                          row.isLocked, row.isLockedByThisSession, row.isOwnedByCurrentUser, ownerName,
                          row.notAtHubReason});
        }
        return views;
    });
    const QList<PosParkedOrderView> views = co_await job;
    co_return views;
}

void PosShellController::applySyncOutboxDiagnostics(const SyncOutboxDiagnosticsSnapshot& snapshot) {
    update({.syncOutboxPendingCount = snapshot.pendingCount,
            .syncOutboxLastErrorSummary = snapshot.lastErrorSummary,
            .syncOutboxLastSuccessAt = snapshot.lastSuccessAt});
}

QCoro::Task<void> PosShellController::refreshSyncOutboxDiagnostics() {
    const QPointer<PosShellController> self(this);
    // Without a destination nothing is shown as waiting (shownDiagnostics), so the pending rows, which
    // then only grow, are not counted.
    const bool countPending = !_deps.syncOutboxProcessor || _deps.syncOutboxProcessor->hasDestination();
    auto job = _deps.database.run([countPending](AppDatabase& d) {
        return SyncEventOutboxRepository(d).readDiagnostics(countPending);
    });
    const SyncOutboxDiagnosticsSnapshot snapshot = co_await guard(this, job);
    if (!self)
        co_return;
    applySyncOutboxDiagnostics(
        _deps.syncOutboxProcessor ? _deps.syncOutboxProcessor->shownDiagnostics(snapshot) : snapshot);
}

// ---- session start ----

QCoro::Task<void> PosShellController::initialize(bool force) {
    // Skips a repeated start while a sale is active. A finished start without an active order does
    // run again, and so can still pick up an open sale.
    if (!force && !_state.isLoading() && _state.activeOrderId())
        co_return;
    const PosPriceContextRef price = _priceContext();
    update({.isLoading = true,
            .activePosPriceTypeKey = price.priceTypeKey,
            .activePosPriceLabel = price.label,
            .clearError = true});
    const QPointer<PosShellController> self(this);
    // An error from any of the steps arrives here as a value and ends the loading state with a
    // readable text. Steps that finished before it keep their effect in the database.
    auto running = asOutcome([this] { return _initializeSteps(); });
    const TaskOutcome<void> outcome = co_await guard(this, running);
    if (self && !outcome)
        update({.isLoading = false, .errorMessage = posShellFriendlyErrorMessage(outcome.errorMessage())});
}

// The order matters: roles, operators and payment methods are ensured before anything is read, and
// leftover locks are released before a sale is claimed. The reads that follow are collected in
// locals and shown in one update, so a failure among them leaves the earlier sale and lists on the
// screen.
QCoro::Task<void> PosShellController::_initializeSteps() {
    using namespace pos_shell_controller_detail;
    const QString tenant = _deps.tenantId;
    const QString location = _deps.locationId;
    const QString deviceId = _deps.deviceId;
    // A controller that ends during its start (the register closes meanwhile) stops at the next step.
    const QPointer<PosShellController> self(this);

    // Roles: directly, never stopping the start.
    {
        EnsureBuiltinRolesCommand command{_metadata(), tenant, location};
        auto job = _deps.database.run([command](AppDatabase& d) {
            try {
                EnsureBuiltinRolesCommandExecutor(d).execute(command);
            } catch (const std::exception& error) {
                vlog(QStringLiteral("[PosShellController] _ensureBuiltinRolesIfNeeded non-fatal: ") +
                     QString::fromUtf8(error.what()));
            }
        });
        co_await guard(this, job);
        if (!self)
            co_return;
    }
    {
        // Unlike the step for the roles, this one catches nothing: an error ends the start and is
        // reported by initialize.
        auto running = pos_shell_commands::runCommand(
            _deps, EnsurePosOperatorsCommand{_metadata(), tenant, location},
            [](AppDatabase& d) { return EnsurePosOperatorsCommandExecutor(d); });
        co_await guard(this, running);
        if (!self)
            co_return;
    }
    // Payment methods are master data, so a register that may not write those skips this step.
    if (_mayWriteMasterdata()) {
        auto running = pos_shell_commands::runCommand(
            _deps, EnsureDefaultPaymentMethodsCommand{_metadata(), tenant, location},
            [](AppDatabase& d) { return EnsureDefaultPaymentMethodsCommandExecutor(d); });
        const int created = co_await guard(this, running);
        if (!self)
            co_return;
        // Others are told only when something was really created. A later start that finds the
        // methods in place gets 0 and stays silent.
        if (created > 0 && hasMasterdataChangeHook(_deps.database))
            notifyMasterdataChanged(_deps.database, QStringLiteral("payment_method"));
    }
    {
        // Once per database object in the life of the process; errors are ignored.
        auto job = _deps.database.run([deviceId](AppDatabase& d) {
            try {
                // Only the first start may release: the claim further down takes a lock of this
                // same type, and a forced second start would otherwise drop the lock of the sale
                // being edited.
                if (markLocksReleasedOnce(d, mainFileOf(d)))
                    OrderLockRepository(d).releaseAllForDevice(
                        deviceId, QString::fromLatin1(OrderLockRepository::kActiveEdit));
            } catch (const std::exception& error) {
                vlog(QStringLiteral("[PosShellController] vrijgeven achtergebleven locks mislukt: ") +
                     QString::fromUtf8(error.what()));
            }
        });
        co_await guard(this, job);
        if (!self)
            co_return;
    }

    auto loadingProducts = _loadProducts();
    const QList<PosProductView> products = co_await guard(this, loadingProducts);
    if (!self)
        co_return;
    auto loadingTabs = _loadProductCategories();
    const QList<PosProductCategoryView> tabs = co_await guard(this, loadingTabs);
    if (!self)
        co_return;
    // The tab the operator had chosen is kept only if it is still among the loaded tabs. Otherwise
    // no preference is passed and _defaultProductCategoryTabId makes the choice.
    std::optional<QString> preferred;
    const auto& selected = _state.selectedProductCategoryId();
    if (selected && std::any_of(tabs.begin(), tabs.end(), [&](const auto& t) { return t.id == *selected; }))
        preferred = selected;
    const std::optional<QString> tab = _defaultProductCategoryTabId(tabs, preferred, &products);

    // The signed-in operator's open direct sale, claimed for this device.
    const auto userId = _actorUserId();
    const bool owner = _actorIsSystemOwner();
    const QDateTime now = _now();
    const QString lockType = QString::fromLatin1(OrderLockRepository::kActiveEdit);
    IdSource& ids = _ids;
    const Clock& clock = _clock;
    // A sale started, changed or parked while the start's later steps ran keeps what it shows.
    const quint64 saleChangesBefore = _saleChanges;
    auto resuming = _deps.database.run([=, &ids, &clock](AppDatabase& d) {
        ResumedSale resumed;
        // With nobody signed in and no system owner there is no one to resume a sale for, and no
        // lock is taken.
        if (!userId && !owner)
            return resumed;
        OrderLockRepository locks(d, ids, clock);
        OrderLineRepository lines(d);
        // Goes through at most 50 orders and stops at the first that passes all tests, so no more
        // than one sale is claimed. Table orders are left out, as only a direct sale is resumed
        // here.
        for (const OrderFoundationEntry& order :
             OrderFoundationRepository(d).listLatest(tenant, location, 50)) {
            if (order.deletedAt || order.status != QLatin1String("open") ||
                order.orderType == QLatin1String("table"))
                continue;
            bool matches = OrderOwnershipPolicy::matchesActorForActiveDirectSale(owner, userId, order);
            // An order with neither owner nor creator cannot be matched by user. It still counts
            // when this device holds an active edit lock on it, taken by the same user or without
            // a user. If user A holds that lock and user B signs in, the order is passed over.
            if (!matches && !order.ownerUserId && !order.createdByUserId) {
                const auto lock = locks.findActiveByOrderId(order.id, lockType, now);
                matches = lock && lock->lockedByDeviceId == deviceId &&
                          (!lock->lockedByUserId || lock->lockedByUserId == userId);
            }
            // An order without lines is passed over, so a later entry in the list that does have
            // lines can still be resumed.
            if (!matches || lines.listByOrder(order.id, false, 1).empty())
                continue;
            // An order that someone else is editing is skipped and not taken over. The test comes
            // before the claim and uses the same moment, so both judge the expiry of locks alike.
            if (locks.isLockedByOther(order.id, deviceId, lockType, userId, now))
                continue;
            // The lock gets an end time, so a register that stops without releasing it does not
            // hold the order for good.
            locks.acquire(tenant, location, order.id, deviceId, userId, now, lockType,
                          now.addSecs(kActiveEditLockSeconds));
            resumed.orderId = order.id;
            for (const OrderLineEntry& line : lines.listByOrder(order.id))
                resumed.lines.append(posOrderLineViewFromEntry(line));
            // The payable amount is calculated from the stored lines and not added up from the
            // views, so the calculator's rules decide the total.
            resumed.grossPayableCents =
                OrderTotalsCalculator::instance().calculate(lines.listByOrder(order.id)).totalCents;
            break;
        }
        return resumed;
    });
    const ResumedSale resumed = co_await guard(this, resuming);
    if (!self)
        co_return;

    auto loadingParked = _loadParkedOrders();
    const QList<PosParkedOrderView> parked = co_await guard(this, loadingParked);
    if (!self)
        co_return;
    auto loadingTables = _loadTables();
    QList<PosTableView> tables = co_await guard(this, loadingTables);
    if (!self)
        co_return;
    auto loadingPrint = _loadPrintState();
    const PosShellPrintState print = co_await guard(this, loadingPrint);
    if (!self)
        co_return;
    auto loadingAttempts = _loadPaymentAttempts(resumed.orderId);
    const QList<PosPaymentAttemptView> attempts = co_await guard(this, loadingAttempts);
    if (!self)
        co_return;
    auto loadingRounding = _laadAfrondingPerBetaalwijze();
    co_await guard(this, loadingRounding);
    if (!self)
        co_return;
    // Needs the attempts and the rounding per payment method, which is why both are loaded first.
    // The overpayment choices and the settlement intent come from the present state, the amount
    // from the resumed sale, which is 0 without one.
    const PosCheckoutSummary checkout = computePosCheckoutSummary(
        attempts, _afrondingPerBetaalwijze, _state.checkoutCashOverpaymentResolution(),
        _state.checkoutElectronicOverpaymentResolution(), _state.checkoutSettlementIntent(),
        resumed.grossPayableCents);

    // Names learnt while the rest was read count too.
    _nameHoldingRegisters(tables);
    PosShellStateUpdate next{.isLoading = false,
                             .products = products,
                             .productCategories = tabs,
                             .searchQuery = QString(),
                             .searchResults = QList<PosProductView>(),
                             .isSearchOpen = false,
                             .lines = resumed.lines,
                             .receiptLines = consolidatePosReceiptLines(resumed.lines),
                             .totalCents = resumed.grossPayableCents,
                             .parkedOrders = parked,
                             .tables = tables,
                             .printTargets = print.targets,
                             .printJournalEntries = print.journal,
                             .windowsPrinters = print.windowsPrintersKnown(),
                             .windowsPrintersAnswered = print.windowsPrintersAnswered,
                             .printRoutingSettings = print.routingSettings,
                             .checkoutAttempts = attempts,
                             .checkoutPaidCents = checkout.paidCents,
                             .checkoutRemainingCents = checkout.remainingCents,
                             .checkoutCanFinalize = checkout.canFinalize,
                             .checkoutQuickCashEnabled = _quickCashEnabled,
                             .checkoutCompletedCashExcessCents = checkout.completedCashExcessCents,
                             .checkoutCompletedElectronicExcessCents =
                                 checkout.completedElectronicExcessCents,
                             .pendingReturnSale = false,
                             .clearError = true};
    next.selectedProductCategoryId = tab;
    // An empty optional would mean "leave the field alone", so having no tab must be said with the
    // clear flag. The active order and the selected line below follow the same rule.
    next.clearSelectedProductCategoryId = !tab;
    // The operator touched the sale during the reads, for example when the count went from 4 to 5.
    // The fields of the sale are emptied so the update leaves them alone; otherwise the older
    // resumed sale would overwrite the newer one. The active order and the selected line are not
    // set in this branch either. Products, tabs, parked orders, tables and printers are still
    // renewed.
    if (_saleChanges != saleChangesBefore) {
        next.lines.reset();
        next.receiptLines.reset();
        next.totalCents.reset();
        next.checkoutAttempts.reset();
        next.checkoutPaidCents.reset();
        next.checkoutRemainingCents.reset();
        next.checkoutCanFinalize.reset();
        next.checkoutCompletedCashExcessCents.reset();
        next.checkoutCompletedElectronicExcessCents.reset();
        next.pendingReturnSale.reset();
    } else {
        next.activeOrderId = resumed.orderId;
        next.clearActiveOrderId = !resumed.orderId;
        // Resuming selects the first line, so line actions have a target at once. Without lines, a
        // selection left from an earlier sale is cleared.
        if (resumed.lines.isEmpty())
            next.clearSelectedLine = true;
        else
            next.selectedLineId = resumed.lines.first().id;
    }
    update(next);

    auto surfacing = _applyProductGridSurface(products, tab);
    co_await guard(this, surfacing);
    if (!self)
        co_return;
    auto syncing = _syncActiveOrderContext(tables);
    co_await guard(this, syncing);
    if (!self)
        co_return;
    auto diagnostics = refreshSyncOutboxDiagnostics();
    co_await guard(this, diagnostics);
    if (!self)
        co_return;
    if (_deps.saleFinalizedScheduler)
        _deps.saleFinalizedScheduler->ensureStarted();
    // Nobody waits for the flush; it ends on its own and never throws.
    [[maybe_unused]] auto flushing = flushHubReceiptOutbox();
    // A repeated start leaves a running timer alone. Calling start again would begin the interval
    // anew and push the next retry back.
    if (!_hubReceiptRetry->isActive())
        _hubReceiptRetry->start();
}

} // namespace venquil
