/*
 * Connects a running hub to this register's own data and services. The suppliers are asked for
 * first and give the hub its providers; wire then fills the hooks of one running hub, and
 * wirePortalHooks ties in the portal sync separately. What a wiring sets up lives in a shared
 * State, which endHubWiring takes down before a next wiring and on stop. Work crosses between the
 * event loop, the register database's worker and the hub database's worker, so callbacks carry
 * shared pointers or copies and hub store hooks are set in hub database jobs.
 */
#include "app/network/main_register_hub_wiring.h"
#include "core/runtime/owner_guard.h"

#include "app/reporting/location_closeout_z_coordinator.h"

#include "app/network/hub_counter_restart.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/main_register_operations.h"
#include "app/network/register_number_assigner.h"
#include "app/pos_shell/service_mode_rules.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/reporting/z_report_headless.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/catalogue/product_availability.h"
#include "core/domain/sales/customer_entry.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/network_operator_messages.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/settings/venquil_settings_resolver.h"
#include "core/use_cases/customers/customer_snapshot.h"
#include "core/use_cases/printing/printer_setup_command.h"
#include "core/use_cases/sales/parked/parked_orders_query.h"
#include "core/use_cases/stock/voorraad_stand.h"
#include "services/backoffice/masterdata_change_ports.h"
#include "services/database/database_change_notifier.h"
#include "services/hub/hub_receipt_cloud_relay.h"
#include "services/hub/hub_register_database.h"
#include "services/hub/venquil_hub_server.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/printing/hub_print_relay_service.h"
#include "services/runtime/task_outcome.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"

#include <nlohmann/json.hpp>

#include <QCoroFuture>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <exception>

#include <mutex>

namespace venquil {

namespace main_register_hub_wiring_detail {

// The order-mode setting as the hub holds it, for the health answer: read from the register database when
// the hub is wired and again after every committed change of the device-local settings, by a job that
// hands its value over itself. The hub's answers read only this copy and never wait on the register worker.
// The table of the device-local settings, where the order-mode setting is kept.
inline constexpr const char* kOrderModeTable = "pos_local_kv";

// Written by a job on the register database and read by the hub's hooks, so both sides take the
// mutex. It is held through shared pointers, which lets a queued read finish after the wiring that
// asked for it has gone.
struct OrderModeSetting {
    std::mutex mutex;
    BestelwijzeInstellingWaarde value;

    using Stored = std::pair<std::optional<QString>, std::optional<QString>>;

    // Queues a read of the stored setting that hands its value to `setting`; a failed read keeps the last.
    static void reload(AppDatabase& database, std::shared_ptr<OrderModeSetting> setting) {
        [[maybe_unused]] auto reading = database.run([setting](AppDatabase& d) {
            // Nobody awaits this job, so an exception must be handled here to be seen at all. Both
            // keys are read before take is entered, which means that no database read happens
            // under the mutex.
            try {
                PosLocalKvRepository kv(d);
                setting->take(Stored{kv.getString(QString::fromLatin1(kServiceModeEnabledKey)),
                                     kv.getString(QString::fromLatin1(kServiceModeWijzenKey))});
            } catch (const std::exception& error) {
                vlog(QStringLiteral("[hub] bestelwijze laden mislukt: %1")
                         .arg(QString::fromUtf8(error.what())));
            }
        });
    }
    void take(const Stored& stored) {
        std::lock_guard lock(mutex);
        // Starts from a fresh default and not from the current value, so nothing of the previous
        // setting is carried into the new one.
        value = BestelwijzeInstelling::laad(BestelwijzeInstellingWaarde{}, stored.first, stored.second);
    }
    // Any thread (the hub worker).
    BestelwijzeInstellingWaarde current() {
        // Returns a copy made under the lock, so the caller can work with it while a reload
        // replaces the value.
        std::lock_guard lock(mutex);
        return value;
    }
};

// The relay behind the store's receipt hook; cleared before the relay ends.
struct RelayHandle {
    // Held both while the hook calls the relay and while the pointer is cleared. Once endHubWiring
    // has had the lock, no hook is still inside the relay and later hooks find a null pointer.
    std::mutex mutex;
    HubSaleReceiptCloudRelay* relay = nullptr;
};

// Used by the stock route and by the stock event alike, so the other registers get the same item
// shape both ways. No entries give an empty list, which is still a valid full state.
std::vector<Json> stockItems(const std::vector<ProductAvailabilityEntry>& entries) {
    std::vector<Json> items;
    items.reserve(entries.size());
    for (const ProductAvailabilityEntry& entry : entries)
        items.push_back(voorraadStandNaarMap(entry));
    return items;
}

// Hands an event of this register to the hub's streams (a hub database job, not awaited). Any thread.
void broadcastFromHub(const std::shared_ptr<HubDatabase>& hubDatabase,
                      const std::shared_ptr<HubStateStore>& store, IdSource& ids, const Clock& clock,
                      const QString& deviceId, const QString& eventType, Json payload) {
    // The id and the time are set here, on the caller's thread, so the event carries the moment it
    // was handed over and not the moment the hub worker gets to it.
    HubEventEnvelope envelope;
    envelope.eventId = ids.newId();
    envelope.protocolVersion = QStringLiteral("1.0.0");
    envelope.sourceDeviceId = deviceId;
    envelope.occurredAt = clock.nowUtc();
    envelope.eventType = eventType;
    envelope.payload = std::move(payload);
    [[maybe_unused]] auto broadcasting =
        hubDatabase->run([store, envelope](HubDatabase&) { store->broadcastEvent(envelope); });
}

QCoro::Task<Json> loadPrintRouting(AppDatabase* database) {
    auto loading = database->run([](AppDatabase& d) -> Json {
        const std::optional<PrintRoutingSettingEntry> entry = PrintRoutingSettingsRepository(d).load();
        // Nothing stored answers JSON null, which differs from a stored row whose fields are
        // empty.
        if (!entry)
            return Json();
        // Keeps both keys in the answer at all times: a value that is not stored becomes null
        // instead of a missing key.
        const auto textOrNull = [](const std::optional<QString>& value) {
            return value ? Json(*value) : Json();
        };
        Json routing{{"printerRoutingMode", textOrNull(entry->printerRoutingMode)},
                     {"revenueGroupPrintCategoryJson", textOrNull(entry->revenueGroupPrintCategoryJson)}};
        // This register's printers as the extra registers reach them: through its relay, by role.
        const std::optional<NetworkPrinterRoutingConfigV2> own =
            NetworkPrinterRoutingConfigV2::decodeAny(entry->extendedRoutingJson);
        // The relay key is added only for a register that has printers of its own and does not
        // reach them solely through a main register. Otherwise the key is left out altogether, not
        // set to null.
        if (ApparaatPrintroutes::heeftEigenPrinters(own) && !ApparaatPrintroutes::alleenViaHoofdkassa(own))
            routing["relayPrinterRoutingJson"] = ApparaatPrintroutes::viaHoofdkassa(*own).encode();
        return routing;
    });
    const Json routing = co_await loading;
    co_return routing;
}

// The stock route's answer: this register's deviations, newest change first, and the sell-when-sold-out
// setting when it is stored. Read on the hub's look-up reader, never in the register worker's queue.
QCoro::Task<Json> loadStockAnswer(std::shared_ptr<HubRegisterDatabase> reads, IdSource* ids,
                                  const Clock* clock, bool withPrefs, QString tenantId, QString locationId) {
    // The id source and the clock are captured as pointers and used on the reader, so both must
    // outlive the hub's look-ups.
    auto reading = reads->lookUp([ids, clock, withPrefs, tenantId, locationId](AppDatabase& reader) {
        ProductAvailabilityRepository availability(reader, *ids, *clock);
        // nlohmann reads a pair of a string and a value inside the braces as an object, so this is
        // an object with the one key "items".
        Json answer{{"items", stockItems(availability.listAfwijkend(tenantId, locationId))}};
        // The receiver can tell a stored "no" from no setting: stored false gives the key with
        // false, nothing stored gives no key.
        if (withPrefs)
            if (const std::optional<bool> sell = LocalPosPresentationPrefsRepository(reader, *clock)
                                                     .loadUitverkochtTochVerkopen(locationId))
                answer["uitverkochtTochVerkopen"] = *sell;
        return answer;
    });
    const Json answer = co_await reading;
    co_return answer;
}

QCoro::Task<std::optional<std::vector<Json>>> loadOwnParkedOrders(AppDatabase* database,
                                                                  ParkedOrdersQuery* query, QString deviceId,
                                                                  QString locationId, QString tenantId) {
    // The query brings its own access, so the job ignores its database argument. Running it as a
    // job still places it in line with the other work on the register database.
    auto listing = database->run([query, deviceId, locationId, tenantId](AppDatabase&) {
        return query->listAsHubPayload(deviceId, locationId, tenantId);
    });
    const std::vector<Json> orders = co_await listing;
    // The optional is filled even when the list is empty, so "no parked orders" arrives as an
    // empty list and not as "no answer".
    co_return std::optional<std::vector<Json>>(orders);
}

// An extra register's own Z for a location closeout: refused while cash counting is on (the register closes
// apart), else made headless; a Z made earlier for the same command counts as closed.
QCoro::Task<HubCloseoutZRunResult> runOwnCloseoutZ(PosShellDependencies* dependencies, QString commandId) {
    // Runs in three steps: read the settings, refuse or make the Z, then translate the command's
    // result into the status the hub understands. Failures become a status with a message, so the
    // hub gets an answer in those cases too.
    AppDatabase* database = &dependencies->database;
    const QString locationId = dependencies->locationId;
    struct Settings {
        bool cashManagement = false;
        qint64 orderNumberStartValue = 1;
    };
    // Both settings come from one snapshot in one job, so they belong to the same moment.
    auto reading = asOutcome(database->run([locationId](AppDatabase& d) {
        const PresentationPrefsSnapshot prefs =
            LocalPosPresentationPrefsRepository(d).loadForLocation(locationId);
        return Settings{VenquilSettingsResolver::metKasbeheer(prefs.kasbeheerModus).cashManagementEnabled,
                        prefs.orderNumberStartValue.value_or(1)};
    }));
    const TaskOutcome<Settings> settings = co_await reading;
    HubCloseoutZRunResult result;
    // Refuses only on a setting that was actually read. When the read failed, this test is false
    // and the Z goes ahead, with the failure logged below.
    if (settings && settings.value().cashManagement) {
        result.status = HubCloseoutZStatus::refused;
        result.message = QString::fromUtf8(MainRegisterHubWiring::kCashManagementRefusal);
        co_return result;
    }
    if (!settings)
        vlog(QStringLiteral("[hub] Z-verzoek %1: kasinstelling niet te lezen: %2")
                 .arg(commandId, settings.errorMessage()));
    // A stored start of 100 gives 100; nothing stored gives 1 through value_or; a failed read
    // gives 1 here.
    const qint64 startValue = settings ? settings.value().orderNumberStartValue : 1;
    auto running = asOutcome(runZReportHeadless(commandId, *dependencies, startValue, std::nullopt));
    const TaskOutcome<ZReportHeadlessResult> ran = co_await running;
    if (!ran) {
        result.status = HubCloseoutZStatus::failed;
        result.message = QString::fromUtf8(MainRegisterHubWiring::kCloseoutFailed) + QStringLiteral(": ") +
                         ran.errorMessage();
        co_return result;
    }
    const CommandResult<QString>& outcome = ran.value().result;
    const std::optional<CommandError> error = outcome.errorOrNull();
    // The code for a command that was already executed is the one error that passes, because the Z
    // for that command id exists. This makes a repeated request end as closed instead of failed.
    if (error && error->code != QLatin1String(RuntimeCommandHandler::kAlreadyExecutedCode)) {
        result.status = HubCloseoutZStatus::failed;
        result.message = error->message.isEmpty() ? QString::fromUtf8(MainRegisterHubWiring::kCloseoutFailed)
                                                  : error->message;
        co_return result;
    }
    result.status = HubCloseoutZStatus::closed;
    result.payload = ran.value().payload;
    // A fresh run has the report id in the command's value. A repeated command has an error and no
    // value there, so the id comes from the headless result instead.
    result.reportId = outcome.valueOrNull() ? outcome.valueOrNull() : ran.value().reportId;
    co_return result;
}

// Keeps the receiver alive while its event is handled, also when a new wiring replaced it meanwhile.
QCoro::Task<int> receiveSyncEvent(std::shared_ptr<SatellietSyncOntvanger> receiver, Json event) {
    auto receiving = receiver->ontvang(std::move(event));
    const int status = co_await receiving;
    co_return status;
}

QCoro::Task<void> runSlotCatchUp(std::shared_ptr<SatellietSlotInhaalslag> catchUp,
                                 QPointer<VenquilHubServer> server) {
    // The pointer is empty once the server has been destroyed. A server that does not listen skips
    // this turn; the timer brings the next one.
    if (!server || !server->isListening())
        co_return;
    // The shared pointer in this coroutine's frame keeps the catch-up alive when the wiring is
    // ended during the run.
    auto running = asOutcome(catchUp->draai(server->context()));
    const TaskOutcome<std::map<QString, int>> ran = co_await running;
    if (!ran)
        vlog(QStringLiteral("[hub] kassanummers inhalen mislukt: ") + ran.errorMessage());
}

} // namespace main_register_hub_wiring_detail

using namespace main_register_hub_wiring_detail;

// Held by a shared pointer so that a running coroutine can keep it. Callbacks stored inside it
// hold only a weak pointer, as a strong one would make the state keep itself alive.
struct MainRegisterHubWiring::State {
    // Not cleared by endHubWiring, since stop still needs it afterwards to reach the portal sync.
    // Null until the first wiring.
    PosShellDependencies* dependencies = nullptr;

    // The hub wiring of the current start.
    std::shared_ptr<HubDatabase> hubDatabase;
    std::shared_ptr<HubStateStore> store;
    QPointer<VenquilHubServer> server;
    std::shared_ptr<SatellietSyncOntvanger> receiver;
    std::shared_ptr<MainRegisterOperations> operations;
    std::unique_ptr<AvailabilityWatch> stockWatch;
    std::unique_ptr<DatabaseChangeNotifier> orderModeChanges;
    std::unique_ptr<HubSaleReceiptCloudRelay> relay;
    std::shared_ptr<RelayHandle> relayHandle;
    std::unique_ptr<QTimer> catchUpTimer;
    std::shared_ptr<SatellietSlotInhaalslag> catchUp;
    // Not reset when a wiring ends, so it counts over all wirings of this object.
    int catchUpRuns = 0;

    // The portal hooks.
    std::unique_ptr<QObject> portalContext;

    // Can be called at any time and more than once, as each step first checks that there is
    // something to end. The sources of new work stop first, then the hooks go, and the hub store
    // and database are released last because the clearing job still needs them.
    void endHubWiring() {
        if (catchUpTimer) {
            catchUpTimer->stop();
            catchUpTimer.reset();
        }
        catchUp.reset();
        orderModeChanges.reset();
        if (stockWatch) {
            stockWatch->cancel();
            stockWatch.reset();
        }
        // Must come before the relay is disposed. A receipt hook on the hub worker either finishes
        // before this lock is taken or sees null afterwards.
        if (relayHandle) {
            std::lock_guard lock(relayHandle->mutex);
            relayHandle->relay = nullptr;
        }
        relayHandle.reset();
        if (relay) {
            relay->dispose();
            relay.reset();
        }
        // The server may have been destroyed before this wiring ends; the QPointer is then null
        // and its hooks went with it.
        if (server) {
            server->context().hooks().satelliteSyncReceiver = nullptr;
            server->context().hooks().voorraadStand = nullptr;
            MainRegisterOperations::clear(server->context().hooks());
        }
        operations.reset();
        if (store && hubDatabase) {
            // The hooks of this wiring go with it; a later wiring sets its own after this job.
            [[maybe_unused]] auto clearing = hubDatabase->run([store = store](HubDatabase&) {
                store->onSaleReceiptStored = nullptr;
                store->bestelwijzeVoorExtraKassas = nullptr;
                store->bestelwijzenLijst = nullptr;
            });
        }
        receiver.reset();
        server = nullptr;
        store.reset();
        hubDatabase.reset();
    }
};

namespace main_register_hub_wiring_detail {

// The known registers over the hub of `state`; only this register before a wiring.
QCoro::Task<std::vector<LokaalBekendApparaat>>
knownDevicesOf(std::shared_ptr<MainRegisterHubWiring::State> state, QDateTime at) {
    // Without dependencies not even the own id is known, so the list is empty. With dependencies
    // but no hub, the list holds this register alone.
    if (state->dependencies == nullptr)
        co_return std::vector<LokaalBekendApparaat>{};
    // The own id and label are copied before the await, so the dependencies are not touched after
    // it.
    const QString ownId = state->dependencies->deviceId;
    const std::optional<QString> ownLabel = state->dependencies->deviceLabel;
    std::vector<HubRegisteredDevice> registered;
    if (state->store && state->hubDatabase) {
        auto listing = state->hubDatabase->run(
            [store = state->store, at](HubDatabase&) { return store->listRegisteredDevices(at); });
        registered = co_await listing;
    }
    co_return MainRegisterHubWiring::bekendeApparaten(registered, ownId, ownLabel, at);
}

} // namespace main_register_hub_wiring_detail

MainRegisterHubWiring::MainRegisterHubWiring() : MainRegisterHubWiring(MainRegisterHubWiringOptions{}) {}

MainRegisterHubWiring::MainRegisterHubWiring(MainRegisterHubWiringOptions options)
    : _options(std::move(options)), _state(std::make_shared<State>()) {}

// stop reads the dependencies of the last wiring, so those must still exist when this object is
// destroyed.
MainRegisterHubWiring::~MainRegisterHubWiring() {
    stop();
}

// The suppliers capture the database and the services as plain pointers, so the dependencies must
// outlive whatever holds the suppliers. A service that is absent now leaves its hook unset, and
// adding it later has no effect on suppliers already handed out.
HubRuntimeSuppliers MainRegisterHubWiring::suppliersFor(PosShellDependencies& dependencies) {
    HubRuntimeSuppliers suppliers;
    AppDatabase* database = &dependencies.database;
    suppliers.hubHooks.printRoutingProvider = [database] { return loadPrintRouting(database); };
    if (HubPrintRelayService* printing = dependencies.hubPrintRelayService.get())
        suppliers.hubHooks.printRelayHandler = [printing](QString rolKey, QString documentType,
                                                          QByteArray bytes) {
            // The order turns around here: the hook receives role, document type, bytes, while the
            // print relay takes bytes, document type, role. The role and type are both strings, so
            // swapping them would still compile.
            return printing->printOpRol(std::move(bytes), std::move(documentType), std::move(rolKey));
        };
    if (ParkedOrdersQuery* parked = dependencies.parkedOrdersQuery.get())
        suppliers.hubHooks.localParkedOrdersProvider = [database, parked, deviceId = dependencies.deviceId,
                                                        locationId = dependencies.locationId,
                                                        tenantId = dependencies.tenantId] {
            return loadOwnParkedOrders(database, parked, deviceId, locationId, tenantId);
        };
    // Register numbers: the portal's, or for a business without one the main register's own.
    const QPointer<HubNetworkRuntimeNotifier> owner(dependencies.hubNetworkRuntime.get());
    // The assigner gets a function instead of the hub itself, because these suppliers can be made
    // before the hub runs. Each call looks up the current runtime and answers nothing until both
    // its database and its store are there.
    suppliers.hubHooks.kassanummerToewijzer = makeRegisterNumberAssigner(
        dependencies, portalSlotServiceFor(dependencies),
        [owner]() -> std::optional<HubStoreAccess> {
            HubNetworkRuntime* runtime = owner ? owner->runtime() : nullptr;
            if (!runtime || !runtime->hubDatabase() || !runtime->hubStore())
                return std::nullopt;
            return HubStoreAccess{runtime->hubDatabase(), runtime->hubStore()};
        },
        QPointer<QObject>(owner.data()));
    suppliers.closeoutZRunner = [deps = &dependencies](QString commandId) {
        return runOwnCloseoutZ(deps, std::move(commandId));
    };
    return suppliers;
}

// Must be called again for each new hub start, since it holds on to the server, store and database
// the runtime has now. The operations are made before the receiver that uses them, and the receipt
// hook is queued before the relay exists, which the handle bridges.
void MainRegisterHubWiring::wire(HubNetworkRuntime& runtime, PosShellDependencies& dependencies) {
    State& state = *_state;
    // Comes before the check on the hub's parts. A runtime without a hub therefore leaves nothing
    // of the previous wiring behind in the state, and isHubWired answers false.
    state.endHubWiring();
    state.dependencies = &dependencies;

    VenquilHubServer* server = runtime.hubServer();
    std::shared_ptr<HubStateStore> store = runtime.hubStore();
    std::shared_ptr<HubDatabase> hubDatabase = runtime.hubDatabase();
    if (server == nullptr || !store || !hubDatabase)
        return;
    state.server = server;
    state.store = store;
    state.hubDatabase = hubDatabase;
    // Counters this register restarted (a Z) while it ran no hub are where the hub's counters start.
    runUnawaited(startHubCountersWhereRegisterStands(&dependencies.database, hubDatabase, store,
                                                     dependencies.locationId),
                 [](const QString& error) { vlog(QStringLiteral("[hub] locatietellers: ") + error); });

    PosShellDependencies* deps = &dependencies;
    AppDatabase* database = &dependencies.database;
    const QString deviceId = dependencies.deviceId;
    const QString tenantId = dependencies.tenantId;
    const QString locationId = dependencies.locationId;
    // Both are passed on by address to callbacks and jobs that outlast this call, so a source
    // given in the options must outlive the wiring and its queued jobs.
    IdSource& ids = _options.ids ? *_options.ids : UuidIdSource::instance();
    const Clock& clock = _options.clock ? *_options.clock : SystemClock::instance();

    // The other registers' sync events, on the event loop.
    SatellietSyncOntvanger::Hooks receiverHooks;
    // The scheduler is looked up at each accepted event, so one that is not there is simply
    // skipped.
    receiverHooks.onAccepted = [deps] {
        if (deps->saleFinalizedScheduler) {
            [[maybe_unused]] auto shipping = deps->saleFinalizedScheduler->nu();
        }
    };
    // The time is taken when the sale is forwarded, before the job waits its turn on the hub
    // worker.
    receiverHooks.onSaleForwarded = [hubDatabase, store, clockPtr = &clock](const QString& saleId) {
        const QDateTime at = clockPtr->nowUtc();
        [[maybe_unused]] auto marking = hubDatabase->run(
            [store, saleId, at](HubDatabase&) { store->markSaleReceiptsRelayed({saleId}, at); });
    };
    // The operations for the other registers: behind the routes and inside the receiver.
    MainRegisterOperationsOptions operationOptions;
    operationOptions.distribution = _options.distribution;
    // The state owns the operations that hold this function, so a strong pointer here would be a
    // cycle that never ends.
    operationOptions.bekendeApparaten = [weak = std::weak_ptr<State>(_state)](QDateTime at) {
        std::shared_ptr<State> current = weak.lock();
        // When the state has gone, an empty one stands in. It has no dependencies, so
        // knownDevicesOf answers an empty list without a special case here.
        if (!current)
            current = std::make_shared<State>();
        return knownDevicesOf(std::move(current), std::move(at));
    };
    operationOptions.clock = &clock;
    operationOptions.ids = &ids;
    state.operations = MainRegisterOperations::make(dependencies, std::move(operationOptions));
    MainRegisterOperations::install(state.operations, server->context());
    state.receiver = std::make_shared<SatellietSyncOntvanger>(
        *database, [tenantId] { return tenantId; }, [locationId] { return locationId; },
        MainRegisterOperations::syncOperations(state.operations), std::move(receiverHooks), ids);
    // Captures the receiver itself and not the state, so an event that is already under way stays
    // with the receiver it started on.
    server->context().hooks().satelliteSyncReceiver = [receiver = state.receiver](Json event) {
        return receiveSyncEvent(receiver, std::move(event));
    };

    // The order-mode setting: read now and after every change of the device-local settings.
    auto orderMode = std::make_shared<OrderModeSetting>();
    // Only queues the read. Until it has run, the hub's answers use a default-constructed setting.
    OrderModeSetting::reload(*database, orderMode);
    state.orderModeChanges = std::make_unique<DatabaseChangeNotifier>(*database);
    // The connection lives as long as the notifier, so resetting the notifier in endHubWiring is
    // enough to end it.
    QObject::connect(state.orderModeChanges.get(), &DatabaseChangeNotifier::tablesChanged,
                     [database, orderMode](const QStringList& tables) {
                         // Changes to other tables are ignored; a sale written to the database
                         // causes no reload. A change to another key in the same table does, which
                         // costs one extra read and gives the same value.
                         if (tables.contains(QLatin1String(kOrderModeTable)))
                             OrderModeSetting::reload(*database, orderMode);
                     });

    // Stock: the route answers from the register database.
    ProductAvailabilityRepository* availability = dependencies.productAvailability.get();
    // Whether the sell-when-sold-out setting is part of the answer is decided here, once per
    // wiring. Without a product availability repository the hook stays unset.
    if (availability != nullptr)
        server->context().hooks().voorraadStand =
            [reads = server->context().registerDatabaseLink(), ids = &ids, clock = &clock,
             withPrefs = dependencies.presentationPrefs != nullptr, tenantId,
             locationId] { return loadStockAnswer(reads, ids, clock, withPrefs, tenantId, locationId); };

    auto handle = std::make_shared<RelayHandle>();
    // The hub's answers to a location-wide Z reach the coordinator on the event loop.
    LocationCloseoutZCoordinator::StoreCallbacks closeout;
    // Without a coordinator both callbacks stay empty, and the job below then leaves the store's
    // own closeout hooks as they are.
    if (dependencies.locationCloseoutZ)
        closeout = dependencies.locationCloseoutZ->storeCallbacks();
    // Set in a hub database job and not directly, because endHubWiring may have queued a job that
    // clears these hooks. Wiring the same hub again would otherwise set them first and lose them
    // when that job runs.
    [[maybe_unused]] auto hooking = hubDatabase->run([store, orderMode, handle, closeout](HubDatabase&) {
        if (closeout.onResult)
            store->onCloseoutZResult = closeout.onResult;
        if (closeout.onWake)
            store->onPendingCloseoutZDelivered = closeout.onWake;
        store->bestelwijzeVoorExtraKassas = [orderMode] {
            return BestelwijzeInstelling::voorExtraKassas(orderMode->current());
        };
        store->bestelwijzenLijst = [orderMode] {
            return BestelwijzeInstelling::alsLijst(orderMode->current());
        };
        // Captures the handle and not the relay, which is made further down. A receipt stored
        // before the relay is filled in finds null and asks for nothing.
        store->onSaleReceiptStored = [handle] {
            std::lock_guard lock(handle->mutex);
            if (handle->relay)
                handle->relay->requestRelay();
        };
    });

    // Every change of the location's stock deviations goes to the other registers as one whole list.
    if (availability != nullptr) {
        IdSource* idsPtr = &ids;
        const Clock* clockPtr = &clock;
        // The callback holds shared pointers to the hub's database and store, so a change reported
        // during the takedown still has a valid target. endHubWiring cancels the watch before it
        // releases its own pointers.
        state.stockWatch = availability->watchAfwijkend(
            tenantId, locationId,
            [hubDatabase, store, idsPtr, clockPtr,
             deviceId](const std::vector<ProductAvailabilityEntry>& list) {
                broadcastFromHub(hubDatabase, store, *idsPtr, *clockPtr, deviceId,
                                 QString::fromLatin1(kStockStateEvent), Json{{"items", stockItems(list)}});
            },
            [](std::exception_ptr) {});
    }

    // Sale receipts of the other registers to the cloud.
    HubSaleReceiptCloudRelay::Providers providers;
    // These return the copies made at this wiring. A changed tenant or location reaches the relay
    // only through a new wiring.
    providers.tenantId = [tenantId] { return tenantId; };
    providers.ownDeviceId = [deviceId] { return deviceId; };
    providers.locationId = [locationId] { return locationId; };
    // The relay is handed the hub database and the store by reference, which is why endHubWiring
    // disposes of it before letting go of the shared pointers.
    state.relay =
        std::make_unique<HubSaleReceiptCloudRelay>(*hubDatabase, *store, *database, providers, clock);
    {
        // The block ends the lock before the relay is started, so the start does not hold up a
        // receipt hook on the hub worker.
        std::lock_guard lock(handle->mutex);
        handle->relay = state.relay.get();
    }
    state.relayHandle = handle;
    state.relay->ensureStarted();

    // Register numbers for registers that paired while the portal could not be asked.
    if (_options.slotRequest) {
        // Made only when the options give a way to ask for slots; without it there is no timer and
        // hasSlotCatchUp stays false.
        state.catchUp = std::make_shared<SatellietSlotInhaalslag>(_options.slotRequest, ids);
        // Holds the state weakly because the timer that calls this function belongs to that state.
        // A tick after the catch-up was dropped does nothing.
        const auto runOnce = [weak = std::weak_ptr<State>(_state)] {
            const std::shared_ptr<State> current = weak.lock();
            if (!current || !current->catchUp)
                return;
            // Counts starts and not successes: a run that returns at once because the server does
            // not listen counts as well.
            ++current->catchUpRuns;
            [[maybe_unused]] auto running = runSlotCatchUp(current->catchUp, current->server);
        };
        // A QTimer first fires after a full interval, so the first run is made by hand. With an
        // interval of 60 seconds the runs start at 0, 60 and 120 seconds.
        runOnce();
        state.catchUpTimer = std::make_unique<QTimer>();
        state.catchUpTimer->setInterval(_options.slotCatchUpInterval);
        QObject::connect(state.catchUpTimer.get(), &QTimer::timeout, runOnce);
        state.catchUpTimer->start();
    }
}

// Independent of wire: endHubWiring leaves these hooks alone. The hub's server, store and database
// are taken from the runtime at this call, so hooks made before the hub was up forward no settings
// until this is called again.
void MainRegisterHubWiring::wirePortalHooks(HubNetworkRuntime& runtime, PosShellDependencies& dependencies) {
    State& state = *_state;
    // Destroying the old context first silences the customer hook of an earlier call, also when
    // the new dependencies have no portal sync and the function returns early.
    state.portalContext.reset();
    state.dependencies = &dependencies;
    PortalSyncService* portal = dependencies.portalSync.get();
    if (portal == nullptr)
        return;
    state.portalContext = std::make_unique<QObject>();

    const QPointer<VenquilHubServer> server(runtime.hubServer());
    std::shared_ptr<HubDatabase> hubDatabase = runtime.hubDatabase();
    std::shared_ptr<HubStateStore> store = runtime.hubStore();
    IdSource* ids = _options.ids ? _options.ids : &UuidIdSource::instance();
    const Clock* clock = _options.clock ? _options.clock : &SystemClock::instance();
    // Customers pulled from the portal go on to the extra registers; the guard ends with this wiring.
    const QPointer<QObject> guard(state.portalContext.get());
    // The hook captures a plain this, so the guard has to be tested first. stop destroys the
    // context, also from the destructor, and from then on the hook returns before it touches the
    // object.
    portal->onCustomerPulled = [this, guard](const CustomerEntry& customer) {
        if (!guard)
            return;
        // The task runs on after being dropped here; klantNaarKassas logs its own failures.
        [[maybe_unused]] auto handing = klantNaarKassas(customer);
    };
    // The portal sync hands over each new location settings object once; the registers hear it as an event.
    portal->onLocationSettingsForward = [server, hubDatabase, store, ids, clock,
                                         deviceId = dependencies.deviceId](const Json& settings) {
        // An empty hub pointer or a server that has gone drops the settings. So does JSON that is
        // not an object, such as null or a list.
        if (!server || !hubDatabase || !store || !settings.is_object())
            return;
        broadcastFromHub(hubDatabase, store, *ids, *clock, deviceId,
                         QString::fromLatin1(kLocationSettingsEvent), settings);
    };
}

// Ends both halves and may be repeated. The customer hook goes quiet with its context, but the
// settings hook has no such guard and is therefore taken off the portal sync itself.
void MainRegisterHubWiring::stop() {
    _state->endHubWiring();
    _state->portalContext.reset();
    if (_state->dependencies && _state->dependencies->portalSync)
        _state->dependencies->portalSync->onLocationSettingsForward = nullptr;
}

QCoro::Task<void> MainRegisterHubWiring::klantNaarKassas(CustomerEntry customer) {
    // Keeps the state alive for this run, also when the wiring object goes while the change is
    // being recorded.
    const std::shared_ptr<State> state = _state;
    MasterdataDistributionService* distribution = _options.distribution ? _options.distribution() : nullptr;
    // The customer is dropped without a log line when there is no distribution service, no
    // dependencies or no wired hub.
    if (distribution == nullptr || state->dependencies == nullptr || !state->store)
        co_return;
    const QString deviceId = state->dependencies->deviceId;
    auto recording = asOutcome([&] {
        // The version goes out as it was handed over; unlike the customer follow-up after a report
        // from another register, nothing is read again here.
        return distribution->recordHubChange(customer.id, QStringLiteral("customer"), customer.locationId,
                                             customerSnapshot(customer), deviceId, customer.tenantId,
                                             customer.version, MasterdataChangeSource::hub);
    });
    // The guard ends this await when the wiring object is destroyed.
    const TaskOutcome<void> recorded = co_await guard(_lifetime, recording);
    if (!recorded)
        vlog(QStringLiteral("[hub] klant %1 niet naar de kassa's: %2")
                 .arg(customer.id, recorded.errorMessage()));
}

std::vector<LokaalBekendApparaat>
MainRegisterHubWiring::bekendeApparaten(const std::vector<HubRegisteredDevice>& registered,
                                        const QString& ownDeviceId, const std::optional<QString>& ownLabel,
                                        const QDateTime& at) {
    std::vector<LokaalBekendApparaat> devices;
    // This register comes first, is taken as seen at the asked moment and counts as reachable
    // without a check.
    devices.push_back({ownDeviceId, NetworkOperatorMessages::deviceLabelForId(ownDeviceId, ownLabel),
                       std::nullopt, at, true});
    for (const HubRegisteredDevice& device : registered) {
        // Skips the hub's own entry and any entry with this register's id, as this register is
        // already in the list.
        if (device.isHub || device.deviceId == ownDeviceId)
            continue;
        const QString name = device.displayName.trimmed();
        // A register that is reconnecting still counts as reachable, so a short drop of the
        // connection does not change the list.
        const bool reachable = device.connectionStatus == HubDeviceConnectionStatus::online ||
                               device.connectionStatus == HubDeviceConnectionStatus::reconnecting;
        // A defect mark wins over the connection: online with a mark gives unreachable. A name of
        // only spaces becomes "no name" instead of a blank label.
        devices.push_back({device.deviceId, name.isEmpty() ? std::nullopt : std::optional<QString>(name),
                           std::nullopt, device.lastSeenAt, reachable && !device.markedDefectiveAt});
    }
    return devices;
}

QCoro::Task<std::vector<LokaalBekendApparaat>> MainRegisterHubWiring::bekendeApparaten(QDateTime at) {
    return knownDevicesOf(_state, std::move(at));
}

// The store is set only when the runtime had a server, a store and a database, so this one pointer
// stands for a complete hub.
bool MainRegisterHubWiring::isHubWired() const {
    return static_cast<bool>(_state->store);
}
bool MainRegisterHubWiring::hasSaleReceiptRelay() const {
    return static_cast<bool>(_state->relay);
}
// Also false on a wired hub when the dependencies have no product availability repository.
bool MainRegisterHubWiring::hasStockSubscription() const {
    return _state->stockWatch && _state->stockWatch->isActive();
}
bool MainRegisterHubWiring::hasSlotCatchUp() const {
    return _state->catchUpTimer && _state->catchUpTimer->isActive();
}
// True only after wirePortalHooks found a portal sync; it says nothing about whether a hub runs.
bool MainRegisterHubWiring::hasPortalHooks() const {
    return static_cast<bool>(_state->portalContext);
}
int MainRegisterHubWiring::slotCatchUpRuns() const {
    return _state->catchUpRuns;
}

} // namespace venquil
