// The main register's services wired into a real LAN runtime on loopback over a real register database:
// what exists in each role, the stock state reaching a paired register's event stream, a satellite's sale
// reaching the main register's outbox, the location settings broadcast, the known devices and the Z
// closeout the hub asks for.

#include "app/network/main_register_hub_wiring.h"

#include "app/pos_shell/service_mode_rules.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/print_entries.h"
#include "core/domain/sales/customer_entry.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/runtime/clock.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/printing/print_event_publisher.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"
#include "services/sync/sync_event_outbox_processor.h"
#include "support/fake_customer_api.h"
#include "support/hub_test_server.h"
#include "support/lan_test_pings.h"
#include "support/loopback_wait.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>

using namespace venquil;

namespace main_register_hub_wiring_test {

using venquil::testing::closedLoopbackUrl;
using venquil::testing::FakeCustomerApi;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestEventStream;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

// The fixture gives the same tenant and location to the dependency holder, the runtime inputs and
// the tests' own rows. A row under another location would not be what the hub under test answers
// from. The two register ids must differ, because the known devices are told apart by id.
const QString kWiringTenant = QStringLiteral("4c1e9a2b-7d3f-4b6a-8e5c-0f1a2b3c4d5e");
const QString kWiringLocation = QStringLiteral("9b8a7c6d-5e4f-4a3b-b2c1-d0e9f8a7b6c5");
const QString kWiringMainRegister = QStringLiteral("0a1b2c3d-4e5f-4061-a7b8-c9d0e1f2a3b4");
const QString kWiringExtraRegister = QStringLiteral("6e5d4c3b-2a19-4f8e-9d7c-6b5a4f3e2d1c");

// A fixed moment in explicit UTC, so timestamps in expected JSON do not depend on the machine's
// time zone. The fixture's clock starts here and rows are dated relative to it: addSecs(-30) gives
// 11:59:30.
QDateTime wiringNow() {
    return QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
}

// Runs this thread's event loop in slices of at most 5 ms until the condition holds or the time is
// up. The sockets and tasks under test move on while events are processed, so a plain sleep would
// not do. The condition is called many times and must bear that; the last call counts a change
// that came in during the final slice. A timeout gives false, and the caller decides whether that
// is a failure.
template <typename Done> bool waitUntil(Done done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// This register: its database, its dependency holder (with a customer API, so the portal sync exists),
// its LAN runtime in the given role on 127.0.0.1 port 0 and the wiring under test.
class MainRegister {
public:
    // The order in the body matters: the dependencies come first, the suppliers are taken from
    // them, the runtime gets those suppliers in its inputs, and the wiring goes on after the
    // runtime has started.
    explicit MainRegister(VenquilDeviceRole role, MainRegisterHubWiringOptions options = {})
        : clock(wiringNow()), wiring(withClock(std::move(options))) {
        PosShellRootOptions root;
        root.customerApiBaseUrl = portal.baseUrl();
        root.documentsFolder = db.folder();
        // An hour is far longer than a test, so no repeated portal cycle comes in between a test's
        // steps.
        root.portalSyncInterval = std::chrono::hours(1);
        deps = createPosShellDependencies(db.database(), kWiringMainRegister, QStringLiteral("Kassa 1"),
                                          kWiringLocation, kWiringTenant, publisher, root);
        // Kept as a member as well as copied into the inputs below, so a test can call a supplier
        // directly without going through the hub.
        suppliers = MainRegisterHubWiring::suppliersFor(*deps);

        HubNetworkRuntimeInputs in;
        in.deviceId = kWiringMainRegister;
        in.tenantId = kWiringTenant;
        in.locationId = kWiringLocation;
        in.settings = VenquilNetworkSettings::defaultsForDevice(kWiringMainRegister, clock);
        in.settings.role = role;
        in.settings.networkEnabled = true;
        in.clock = &clock;
        in.log = [](const QString&) {};
        // The same database the dependencies were built on: what a test writes through db is what
        // the hub's hooks and the outbox work with.
        in.registerDatabase = &db.database();
        // The hub's own files go into a separate temporary folder, not the register's documents
        // folder. The lambda holds the path by value.
        in.hubDocumentsFolder = [path = _hubDir.path()] { return path; };
        // The type is written out because this is a filled optional with an empty list, "looked
        // and found no interface". A bare pair of braces would give an empty optional instead.
        in.lanInterfaces = [] {
            return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{});
        };
        in.hubBindAddress = QHostAddress::LocalHost;
        // Port 0 lets the system pick a free port, so tests can run side by side. The port in use
        // is known after the start and read through port().
        in.hubListenPort = 0;
        venquil::testing::lanWithoutPings(in);
        in.hubHooks = suppliers.hubHooks;
        in.closeoutZRunner = suppliers.closeoutZRunner;
        // The satellite gets an endpoint and a secret but no hub to work with. Intervals of an
        // hour keep the repeated checks out of the test, and the 300 ms bounds keep a first check
        // or a hub call from holding up the start.
        if (role == VenquilDeviceRole::satellite) {
            in.settings.hubEndpoint = closedLoopbackUrl();
            in.deviceSecret = [] { return std::optional<QString>(QStringLiteral("geheim")); };
            in.discoveryAddresses = [] { return QStringList(); };
            in.healthPolicy.checkInterval = std::chrono::hours(1);
            in.intervals.recoveryProbe = std::chrono::hours(1);
            in.intervals.watchdogCheck = std::chrono::hours(1);
            in.intervals.firstHealthBound = std::chrono::milliseconds(300);
            in.hubCallTimeout = std::chrono::milliseconds(300);
        }
        // The inputs are moved into the runtime, so nothing may read them after this line. The
        // start runs to its end before the wiring, which needs the hub's server and store to be
        // there. A failed start is recorded as a test failure, but construction goes on, since a
        // fatal assertion cannot return from a constructor.
        runtime = std::make_unique<HubNetworkRuntime>(std::move(in));
        const TaskOutcome<void> started = runToEnd(runtime->start());
        EXPECT_TRUE(started.ok()) << started.errorMessage().toStdString();
        // Called in both roles: a satellite gets its portal hooks here too, while the wire call
        // after it leaves the hub's parts out for that role.
        wiring.wirePortalHooks(*runtime, *deps);
        wiring.wire(*runtime, *deps);
    }
    // The wiring stops first, while the hub's server and store still exist, because stopping
    // clears the hooks it placed in them. The runtime is stopped here and not left to member
    // destruction: the hub's folder is the last member, so it is removed first once this body
    // ends.
    ~MainRegister() {
        wiring.stop();
        runToEnd(runtime->stop());
    }

    quint16 port() const { return runtime->hubServer()->port(); }
    // Runs f as a job of the hub database and blocks until its result is there. The job holds its
    // own share of the store. This thread's event loop stands still meanwhile, so f must not wait
    // for anything that needs it, and f should return values, not pointers into the store. Usable
    // in the hub role, where the runtime has a store.
    template <typename F> auto inStore(F f) {
        std::shared_ptr<HubStateStore> store = runtime->hubStore();
        return runtime->hubDatabase()->run([store, f](HubDatabase&) mutable { return f(*store); }).result();
    }
    // Pairs a register with the code on the hub's screen.
    HubTestDevice pair(const QString& deviceId, const QString& name = QStringLiteral("Terras")) {
        const QDateTime at = clock.nowUtc();
        // Reading the code and using it happen in one job, so no other store job comes in between.
        // The offer is asked for at the fixture's clock time, the time the hub works with. A
        // refused code gives a device with an empty secret.
        const QString secret = inStore([at, deviceId, name](HubStateStore& store) {
            const QString code = store.currentPairingOffer(at)->code;
            return store.validatePairingCode(code, name, QStringLiteral("127.0.0.1"), deviceId)
                .deviceSecret.value_or(QString());
        });
        return HubTestDevice{deviceId, secret};
    }
    // Waits for the 200 head before handing out the stream. A test may then change something at
    // once: the hub has already accepted the listener, so the event cannot go out before anyone is
    // listening.
    std::unique_ptr<HubTestEventStream> openEvents(const HubTestDevice& device) {
        auto stream = std::make_unique<HubTestEventStream>(port(), device);
        EXPECT_EQ(stream->waitForHead(), 200);
        return stream;
    }

    // The order of these members is part of the design. They are destroyed from the bottom up, so
    // the wiring goes before the runtime, the runtime before the dependencies, and those before
    // the database, the portal and the clock they point to.
    FixedClock clock;
    FakeCustomerApi portal;
    TempAppDatabase db;
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
    HubRuntimeSuppliers suppliers;
    std::unique_ptr<HubNetworkRuntime> runtime;
    MainRegisterHubWiring wiring;

private:
    // Runs in the constructor's initialiser list. The clock is declared before the wiring, so it
    // already exists when its address is taken. A clock set by the caller is replaced, which keeps
    // the wiring and the runtime on the same time.
    MainRegisterHubWiringOptions withClock(MainRegisterHubWiringOptions options) {
        options.clock = &clock;
        return options;
    }
    QTemporaryDir _hubDir;
};

// The next "stock.availability.state" frame whose items are not empty.
std::optional<Json> nextStockItems(HubTestEventStream& stream) {
    // A state frame without items may come before the one a test caused, so empty ones are
    // skipped. With frames [] and [p-cola] the second is returned. A wait that ends without a
    // frame stops the search, and five empty frames also give nothing.
    for (int i = 0; i < 5; ++i) {
        const std::optional<venquil::testing::HubTestFrame> frame =
            stream.waitForEvent("stock.availability.state");
        if (!frame)
            return std::nullopt;
        const Json items = frame->envelope()["payload"]["items"];
        if (!items.empty())
            return items;
    }
    return std::nullopt;
}

TEST(MainRegisterHubWiring, TheHubRoleGetsItsHooksRelayAndCatchUpTheSatelliteRoleOnlyRunnerAndPortalHooks) {
    int asked = 0;
    MainRegisterHubWiringOptions options;
    // At 30 ms the three runs asked for below fit easily within the 5 s that waitUntil allows.
    options.slotCatchUpInterval = std::chrono::milliseconds(30);
    // Takes the place of the real request and counts the calls. The counter is captured by
    // reference, so it is declared outside both blocks and outlives the registers that use this
    // option.
    options.slotRequest = [&asked](QString, QString) -> QCoro::Task<SatelliteSlotAnswer> {
        ++asked;
        co_return SatelliteSlotAnswer{};
    };
    {
        MainRegister hub(VenquilDeviceRole::hub, options);
        // Paired after the wiring has started, so the first catch-up run may find no register to
        // ask. That is why the wait below looks at both numbers: three runs may have made two
        // requests, and it then goes on until the third.
        hub.pair(kWiringExtraRegister);
        EXPECT_TRUE(hub.wiring.isHubWired());
        EXPECT_TRUE(hub.wiring.hasSaleReceiptRelay());
        EXPECT_TRUE(hub.wiring.hasStockSubscription());
        EXPECT_TRUE(hub.wiring.hasSlotCatchUp());
        EXPECT_TRUE(hub.wiring.hasPortalHooks());
        // A reference to the server's live hooks, not a copy. The checks after stop read the same
        // object and so see that it was emptied in place.
        const HubServerHooks& hooks = hub.runtime->hubServer()->context().hooks();
        EXPECT_TRUE(hooks.satelliteSyncReceiver && hooks.voorraadStand && hooks.retourBonnenZoeker &&
                    hooks.retourClaimer && hooks.retourVrijgever && hooks.kadobonOpzoeker &&
                    hooks.kadobonInwisselaar && hooks.onlineDoorgever && hooks.facturenLijst &&
                    hooks.factuurMailer && hooks.locatieOverzicht);
        EXPECT_TRUE(hub.inStore([](HubStateStore& store) {
            return store.bestelwijzeVoorExtraKassas && store.bestelwijzenLijst && store.onSaleReceiptStored;
        }));
        // Once at once, then on the interval, asking for the paired register each time.
        EXPECT_TRUE(waitUntil([&] { return hub.wiring.slotCatchUpRuns() >= 3 && asked >= 3; }));

        // A new wiring replaces the old one; stop ends everything and clears the store's hooks.
        hub.wiring.wire(*hub.runtime, *hub.deps);
        EXPECT_TRUE(hub.wiring.hasSaleReceiptRelay());
        // The fixture's destructor stops the wiring once more, so stop has to bear a second call.
        hub.wiring.stop();
        EXPECT_FALSE(hub.wiring.hasSaleReceiptRelay());
        EXPECT_FALSE(hub.wiring.hasStockSubscription());
        EXPECT_FALSE(hub.wiring.hasSlotCatchUp());
        EXPECT_FALSE(hub.wiring.hasPortalHooks());
        EXPECT_FALSE(hooks.satelliteSyncReceiver || hooks.voorraadStand || hooks.retourClaimer ||
                     hooks.kadobonInwisselaar || hooks.onlineDoorgever || hooks.locatieOverzicht);
        EXPECT_TRUE(hub.inStore(
            [](HubStateStore& store) { return !store.onSaleReceiptStored && !store.bestelwijzenLijst; }));
        const int runsAtStop = hub.wiring.slotCatchUpRuns();
        // Used as a pause: the condition is never true, so the event loop runs for the full 100
        // ms. That is more than three intervals of 30 ms, enough for a timer that was still alive
        // to raise the count.
        waitUntil([] { return false; }, 100);
        EXPECT_EQ(hub.wiring.slotCatchUpRuns(), runsAtStop);
    }
    {
        MainRegister satellite(VenquilDeviceRole::satellite, options);
        EXPECT_EQ(satellite.runtime->hubServer(), nullptr);
        EXPECT_FALSE(satellite.wiring.isHubWired());
        EXPECT_FALSE(satellite.wiring.hasSaleReceiptRelay());
        EXPECT_FALSE(satellite.wiring.hasStockSubscription());
        EXPECT_FALSE(satellite.wiring.hasSlotCatchUp());
        EXPECT_EQ(satellite.wiring.slotCatchUpRuns(), 0);
        EXPECT_TRUE(satellite.wiring.hasPortalHooks());
        // The closeout runner comes from the dependencies alone and does not depend on the role,
        // so a satellite can make its own Z as well.
        EXPECT_TRUE(static_cast<bool>(satellite.suppliers.closeoutZRunner));
        // Portal settings on a register that runs no hub go nowhere (and break nothing).
        EXPECT_TRUE(
            runToEnd(satellite.deps->portalSync->_applyLocationSettings(Json{{"tafelNaamVragen", true}}))
                .ok());
    }
}

TEST(MainRegisterHubWiring, StockDeviationsReachAPairedRegistersStreamAndTheStockRoute) {
    MainRegister hub(VenquilDeviceRole::hub);
    const HubTestDevice extra = hub.pair(kWiringExtraRegister);
    // Opened before the change, so what arrives later was caused by it. Nothing in this test sends
    // an event itself; the write to the database has to lead to the frame.
    auto stream = hub.openEvents(extra);

    const QDateTime changedAt = QDateTime(QDate(2026, 3, 2), QTime(11, 30), Qt::UTC);
    hub.db.run([&](AppDatabase& d) {
        AvailabilityChange change;
        change.remainingCount = 0;
        change.actorName = QStringLiteral("Sanne");
        change.updatedAt = changedAt;
        hub.deps->productAvailability->setStatus(kWiringTenant, kWiringLocation, QStringLiteral("p-cola"),
                                                 ProductAvailabilityStatus::soldOut, change);
        // This preference belongs to the answer of the stock route, not to the items in the event.
        // It therefore appears in the last check and not in the expected list.
        LocalPosPresentationPrefsRepository(d).upsertUitverkochtTochVerkopen(kWiringLocation, true);
    });

    // Compared as a whole, so a field too many fails as well. The values follow from the change
    // above: soldOut becomes "sold_out", the actor's name becomes updatedByName, and 11:30 UTC is
    // written with milliseconds and a Z.
    const Json expected = Json::array({Json{{"productId", "p-cola"},
                                            {"status", "sold_out"},
                                            {"remainingCount", 0},
                                            {"updatedByName", "Sanne"},
                                            {"updatedAt", "2026-03-02T11:30:00.000Z"}}});
    const std::optional<Json> items = nextStockItems(*stream);
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(*items, expected);

    // Calls the hook behind the route directly, without HTTP. It has to give the same items as the
    // stream, so both ways of learning the stock agree.
    const TaskOutcome<Json> stand = runToEnd(hub.runtime->hubServer()->context().hooks().voorraadStand());
    ASSERT_TRUE(stand.ok()) << stand.errorMessage().toStdString();
    EXPECT_EQ(stand.value(), (Json{{"items", expected}, {"uitverkochtTochVerkopen", true}}));
}

TEST(MainRegisterHubWiring, ASatellitesSaleReachesTheMainRegistersOutboxThroughTheReceiver) {
    MainRegister hub(VenquilDeviceRole::hub);
    const HubTestDevice extra = hub.pair(kWiringExtraRegister);

    // The extra register ships its outbox to the hub with its pairing secret.
    TempAppDatabase satelliteDb;
    QNetworkAccessManager network;
    // The extra register has a cloud of its own here, apart from the main register's portal. Its
    // list of requests must stay empty, which shows that the sale went through the hub.
    FakeCustomerApi satelliteCloud;
    VenquilHubHttpClient::Options clientOptions;
    clientOptions.deviceSecret = [secret = extra.secret] { return std::optional<QString>(secret); };
    auto client = std::make_shared<VenquilHubHttpClient>(
        QStringLiteral("http://127.0.0.1:%1").arg(hub.port()), kWiringExtraRegister, kWiringLocation,
        kWiringTenant, clientOptions);
    // Works on the hub's clock, so the row dated 30 seconds earlier lies in the past for the
    // processor too.
    SyncEventOutboxProcessor processor(satelliteDb.database(), network, nullptr, satelliteCloud.baseUrl(),
                                       hub.clock);
    processor.setHubEndpointResolver([client] { return client; });
    satelliteDb.run([](AppDatabase& d) {
        SyncEventOutboxRepository(d).insertPending({"row-s1", "ev-s1", "key-s1", kWiringTenant,
                                                    kWiringLocation, kWiringExtraRegister, "sale.finalized",
                                                    2, R"({"saleId":"s1","totals":{"totalCents":1250}})",
                                                    wiringNow().addSecs(-30)});
    });
    // The task is kept in a variable while waitFor runs the event loop. The hub answers from this
    // same process, so blocking without the loop would leave the request unanswered.
    auto shipping = processor.runOnce();
    QCoro::waitFor(shipping);

    // Reads the table anew on each call. The sender's run may end before the row is in the main
    // register's outbox, so the test polls for it.
    const auto mainRows = [&] {
        return hub.db.run([](AppDatabase& d) {
            return schema::syncEventOutboxTable().select(d.connection(), "ORDER BY id");
        });
    };
    ASSERT_TRUE(waitUntil([&] { return !mainRows().empty(); }));
    const auto rows = mainRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].eventId, "ev-s1");
    EXPECT_EQ(rows[0].eventType, "sale.finalized");
    // The row keeps the id of the register that made the sale; passing through the hub does not
    // turn it into a sale of the main register.
    EXPECT_EQ(rows[0].deviceId, kWiringExtraRegister);
    const auto satelliteRows = satelliteDb.run(
        [](AppDatabase& d) { return schema::syncEventOutboxTable().select(d.connection(), "ORDER BY id"); });
    ASSERT_EQ(satelliteRows.size(), 1u);
    // The hub's acceptance is enough for the extra register to mark its row as synced. From there
    // the main register's outbox carries the event further.
    EXPECT_EQ(satelliteRows[0].syncStatus, "synced");
    EXPECT_TRUE(satelliteCloud.requests().empty());
    // The accepted event asked the main register's own outbox run to ship at once.
    EXPECT_TRUE(waitUntil([&] {
        // Both conditions are needed: a tick shows that a run was asked for, and not being busy
        // shows that it has ended, so it is not cut off when the fixture goes.
        return hub.deps->saleFinalizedScheduler->tickCount() >= 1 &&
               !hub.deps->saleFinalizedScheduler->isBusy();
    }));
}

TEST(MainRegisterHubWiring, PortalLocationSettingsAreBroadcastOncePerChange) {
    MainRegister hub(VenquilDeviceRole::hub);
    const HubTestDevice extra = hub.pair(kWiringExtraRegister);
    auto stream = hub.openEvents(extra);

    PortalSyncService& portal = *hub.deps->portalSync;
    // The same object applied twice is broadcast once.
    for (const bool ask : {true, true, false})
        ASSERT_TRUE(runToEnd(portal._applyLocationSettings(Json{{"tafelNaamVragen", ask}})).ok());

    const auto first = stream->waitForEvent("location.settings.updated");
    ASSERT_TRUE(first.has_value());
    const Json envelope = first->envelope();
    EXPECT_EQ(envelope["payload"], (Json{{"tafelNaamVragen", true}}));
    EXPECT_EQ(envelope["sourceDeviceId"], kWiringMainRegister.toStdString());
    EXPECT_EQ(envelope["protocolVersion"], "1.0.0");
    // Frames arrive in the order they were sent. Had the repeated object been broadcast, this
    // second frame would carry true and the check on false would fail. The short wait at the end
    // catches a surplus frame after that.
    const auto second = stream->waitForEvent("location.settings.updated");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->envelope()["payload"], (Json{{"tafelNaamVragen", false}}));
    EXPECT_FALSE(
        stream->waitForEvent("location.settings.updated", std::chrono::milliseconds(150)).has_value());
}

TEST(MainRegisterHubWiring, ACustomerIsSpreadToThePairedRegistersAsAMasterDataChange) {
    // Declared before the register so that it outlives it. The option looks the pointer up on each
    // call: it is still empty while the register is being built, and a service put in its place
    // later is used without wiring again.
    std::unique_ptr<RuntimeMasterdataDistributionService> distribution;
    MainRegisterHubWiringOptions options;
    options.distribution = [&distribution]() -> MasterdataDistributionService* { return distribution.get(); };
    MainRegister hub(VenquilDeviceRole::hub, options);
    RuntimeMasterdataAuthorityGuard guard([] { return RuntimeMasterdataAuthority::authority; });
    MasterdataApplyRegistry registry;
    MasterdataDistributionParts parts;
    parts.database = &hub.db.database();
    parts.guard = &guard;
    parts.applyRegistry = &registry;
    // Looks up the hub's database and store at each call. The raw pointers stay owned by the
    // runtime, so they may be used as long as the hub runs.
    parts.hubStore = [&hub]() -> std::optional<MasterdataHubAccess> {
        return MasterdataHubAccess{hub.runtime->hubDatabase().get(), hub.runtime->hubStore().get()};
    };
    parts.clock = &hub.clock;
    distribution = std::make_unique<RuntimeMasterdataDistributionService>(parts);

    const HubTestDevice extra = hub.pair(kWiringExtraRegister);
    auto stream = hub.openEvents(extra);
    CustomerEntry customer;
    customer.id = QStringLiteral("klant-7");
    customer.tenantId = kWiringTenant;
    customer.locationId = kWiringLocation;
    customer.name = QStringLiteral("Bakkerij de Vries");
    customer.version = 3;
    customer.createdAt = wiringNow();
    customer.updatedAt = wiringNow();
    const TaskOutcome<void> spread = runToEnd(hub.wiring.klantNaarKassas(customer));
    ASSERT_TRUE(spread.ok()) << spread.errorMessage().toStdString();

    const auto frame = stream->waitForEvent("masterdata.customer.updated");
    ASSERT_TRUE(frame.has_value());
    const Json payload = frame->envelope()["payload"];
    // Searches the text of the whole payload, so the test asks that the id and the name are in it
    // without fixing where they stand.
    EXPECT_NE(payload.dump().find("klant-7"), std::string::npos) << payload.dump();
    EXPECT_NE(payload.dump().find("Bakkerij de Vries"), std::string::npos) << payload.dump();

    // A customer the portal cycle pulls goes the same way.
    hub.portal.respondJson("GET", "/customer/v1/ar/device/customers", 200,
                           R"({"customers":[{"id":"klant-uit-portaal","version":2,"name":"Slagerij Mol"}]})");
    // The holder's own first cycle may still run (a second start then returns at once): wait for it first.
    PortalSyncService& portalSync = *hub.deps->portalSync;
    const QDeadlineTimer idle(10000);
    while (portalSync.isCycleRunning() && !idle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    runToEnd(portalSync.runCycle());
    // The frame of the first customer was already read above, so the next one of this type has to
    // be the customer from the portal.
    const auto pulled = stream->waitForEvent("masterdata.customer.updated");
    ASSERT_TRUE(pulled.has_value());
    const std::string pulledPayload = pulled->envelope()["payload"].dump();
    EXPECT_NE(pulledPayload.find("klant-uit-portaal"), std::string::npos) << pulledPayload;
    EXPECT_NE(pulledPayload.find("Slagerij Mol"), std::string::npos) << pulledPayload;

    // A refusal of the distribution (this register is no authority) is swallowed.
    RuntimeMasterdataAuthorityGuard replica([] { return RuntimeMasterdataAuthority::replica; });
    parts.guard = &replica;
    // The wiring now finds this service through the option's lambda. Its guard answers replica, so
    // it refuses the change, and the task must still end well: a customer stays saved when it
    // cannot be spread.
    distribution = std::make_unique<RuntimeMasterdataDistributionService>(parts);
    EXPECT_TRUE(runToEnd(hub.wiring.klantNaarKassas(customer)).ok());
}

TEST(MainRegisterHubWiring, KnownDevicesBeginWithThisRegisterAndCountOnlyReachableUndamagedOnesOnline) {
    const QDateTime at = wiringNow();
    // Builds a registered device last seen ten seconds before the moment of asking. A defective
    // one is marked five seconds before it and keeps its connection status, so the two can
    // contradict each other.
    const auto device = [&](const char* id, const char* name, HubDeviceConnectionStatus status,
                            bool defective = false, bool isHub = false) {
        HubRegisteredDevice d;
        d.deviceId = QString::fromLatin1(id);
        d.displayName = QString::fromLatin1(name);
        d.connectionStatus = status;
        d.lastSeenAt = at.addSecs(-10);
        d.isHub = isHub;
        if (defective)
            d.markedDefectiveAt = at.addSecs(-5);
        return d;
    };
    using Status = HubDeviceConnectionStatus;

    // With nothing registered, this register alone, reachable, under the label its id gives.
    const auto alone =
        MainRegisterHubWiring::bekendeApparaten({}, QStringLiteral("kassa-0001"), std::nullopt, at);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0],
              (LokaalBekendApparaat{"kassa-0001", QStringLiteral("Kassa 0001"), std::nullopt, at, true}));

    // Seven devices go in and six come out. The hub's own entry is left out, and the entry of this
    // register gives way to the one placed first, so its label is "Kassa 1" and not "Zelf". Spaces
    // around a name are cut off, and a name of spaces gives no label. Reconnecting still counts as
    // reachable; offline, stale and marked defective do not, even when the defective one is
    // online.
    const auto listed = MainRegisterHubWiring::bekendeApparaten(
        {device("hub-x", "Hoofdkassa", Status::online, false, true),
         device("kassa-0001", "Zelf", Status::online), device("bar", "  Bar  ", Status::online),
         device("terras", "Terras", Status::reconnecting), device("kapot", "Kapot", Status::online, true),
         device("weg", "   ", Status::offline), device("oud", "Oud", Status::stale)},
        QStringLiteral("kassa-0001"), QStringLiteral("Kassa 1"), at);
    std::vector<std::tuple<QString, std::optional<QString>, bool>> seen;
    for (const auto& d : listed)
        seen.emplace_back(d.deviceId, d.label, d.reachable);
    EXPECT_EQ(seen, (std::vector<std::tuple<QString, std::optional<QString>, bool>>{
                        {"kassa-0001", QStringLiteral("Kassa 1"), true},
                        {"bar", QStringLiteral("Bar"), true},
                        {"terras", QStringLiteral("Terras"), true},
                        {"kapot", QStringLiteral("Kapot"), false},
                        {"weg", std::nullopt, false},
                        {"oud", QStringLiteral("Oud"), false}}));

    // Over the running hub: this register first, then the paired register.
    MainRegister hub(VenquilDeviceRole::hub);
    hub.pair(kWiringExtraRegister, QStringLiteral("Terras"));
    const auto known = runToEnd(hub.wiring.bekendeApparaten(hub.clock.nowUtc()));
    ASSERT_TRUE(known.ok()) << known.errorMessage().toStdString();
    // Exactly two: if the hub also holds an entry for itself, it must not come out beside the one
    // for this register.
    ASSERT_EQ(known.value().size(), 2u);
    EXPECT_EQ(known.value()[0], (LokaalBekendApparaat{kWiringMainRegister, QStringLiteral("Kassa 1"),
                                                      std::nullopt, hub.clock.nowUtc(), true}));
    EXPECT_EQ(known.value()[1].deviceId, kWiringExtraRegister);
    EXPECT_EQ(known.value()[1].label, std::optional<QString>("Terras"));
}

TEST(MainRegisterHubWiring, TheZCloseoutIsRefusedWithCashManagementAndOtherwiseMadeOnce) {
    TempAppDatabase db;
    PrintEventPublisher publisher;
    PosShellRootOptions root;
    root.customerApiBaseUrl = QString();
    root.documentsFolder = db.folder();
    auto deps = createPosShellDependencies(db.database(), kWiringMainRegister, QStringLiteral("Kassa 1"),
                                           kWiringLocation, kWiringTenant, publisher, root);
    // No runtime is started in this test. The runner has to do its work with the dependencies
    // alone.
    const HubRuntimeSuppliers suppliers = MainRegisterHubWiring::suppliersFor(*deps);

    // Each call gives the same command id, "z-1". That makes the second call a repetition of the
    // first and not a request for a new Z.
    const auto run = [&] {
        auto outcome = runToEnd(suppliers.closeoutZRunner(QStringLiteral("z-1")));
        EXPECT_TRUE(outcome.ok()) << outcome.errorMessage().toStdString();
        return outcome.value();
    };
    // Without cash counting the register makes its own Z and answers with it; the same command again is
    // the same Z.
    const HubCloseoutZRunResult closed = run();
    EXPECT_EQ(closed.status, HubCloseoutZStatus::closed);
    ASSERT_TRUE(closed.reportId.has_value());
    ASSERT_TRUE(closed.payload.has_value());
    EXPECT_EQ((*closed.payload)["reportScope"], "device");
    // The database is new and holds no earlier Z to continue from, so the period starts at the
    // epoch.
    EXPECT_EQ((*closed.payload)["periodStart"], "1970-01-01T00:00:00.000Z");
    const HubCloseoutZRunResult again = run();
    EXPECT_EQ(again.status, HubCloseoutZStatus::closed);
    EXPECT_EQ(again.reportId, closed.reportId);
    EXPECT_EQ(again.payload, closed.payload);
    // Counts the stored reports as well, since equal answers alone would not show that the second
    // call added no row.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>(
            "SELECT count(*) FROM report_journal WHERE report_type = 'z'");
    }),
              1);

    db.run([](AppDatabase& d) {
        LocalPosPresentationPrefsRepository(d).upsertKasbeheerModus(kWiringLocation,
                                                                    VenquilKasbeheerModus::optioneel);
    });
    // The id "z-1" already has a closed Z, yet the answer is now a refusal. The cash setting is
    // therefore looked at before an earlier result is given back, and the refusal carries no
    // report id and no payload.
    const HubCloseoutZRunResult refused = run();
    EXPECT_EQ(refused,
              (HubCloseoutZRunResult{QStringLiteral("Kas-tellen staat aan; deze kassa sluit apart af."),
                                     std::nullopt, std::nullopt, HubCloseoutZStatus::refused}));
}

TEST(MainRegisterHubWiring, SuppliersAnswerFromTheRegisterDatabase) {
    MainRegister hub(VenquilDeviceRole::hub);

    // Print routing: none while none is stored, then the two stored values.
    const auto routing = [&] { return runToEnd(hub.suppliers.hubHooks.printRoutingProvider()).value(); };
    EXPECT_TRUE(routing().is_null());
    hub.db.run([](AppDatabase& d) {
        PrintRoutingSettingEntry entry;
        entry.id = PrintRoutingSettingsRepository::kDefaultId();
        entry.updatedAt = wiringNow();
        entry.printerRoutingMode = QStringLiteral("per_categorie");
        PrintRoutingSettingsRepository(d).upsert(entry);
    });
    // The field that was not set is present with null instead of being left out, so the reader
    // gets both keys.
    EXPECT_EQ(routing(),
              (Json{{"printerRoutingMode", "per_categorie"}, {"revenueGroupPrintCategoryJson", nullptr}}));

    // No parked orders of this register yet: an empty list, not none.
    const auto parked = runToEnd(hub.suppliers.hubHooks.localParkedOrdersProvider());
    ASSERT_TRUE(parked.ok()) << parked.errorMessage().toStdString();
    EXPECT_EQ(parked.value(), std::optional<std::vector<Json>>(std::vector<Json>{}));

    // The order-mode hooks follow the stored setting after every change.
    const auto orderMode = [&] {
        // Both hooks are called inside one store job, where the hub uses them too, so the two
        // values belong together.
        return hub.inStore([](HubStateStore& store) {
            return std::make_pair(store.bestelwijzeVoorExtraKassas(), store.bestelwijzenLijst());
        });
    };
    EXPECT_EQ(orderMode(), std::make_pair(std::optional<bool>(), std::optional<QString>()));
    hub.db.run([](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        kv.setString(QString::fromLatin1(kServiceModeEnabledKey), QStringLiteral("true"));
        kv.setString(QString::fromLatin1(kServiceModeWijzenKey), QStringLiteral("take_away,eat_in"));
    });
    // The write and the hub's update are separate steps, hence the wait. The stored text
    // "take_away,eat_in" comes back as "eat_in,take_away": the list has an order of its own and
    // does not follow the stored one.
    EXPECT_TRUE(waitUntil([&] {
        return orderMode() ==
               std::make_pair(std::optional<bool>(true), std::optional<QString>("eat_in,take_away"));
    }));
}

// One GET on a new connection to the hub, answered within `ms` while the event loop runs; the JSON body.
std::optional<Json> getJson(quint16 port, const QByteArray& target, int ms = 10'000) {
    // The request is written before the connection stands; the socket keeps it and sends it once
    // connected. "connection: close" makes the hub close after its answer, and that close is the
    // sign that the answer is complete. A refused connection also ends the wait, with nothing
    // read.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("GET " + target + " HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\n\r\n");
    QByteArray raw;
    waitUntil(
        [&] {
            raw += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        ms);
    // Picks up bytes that came in together with the close, after the last read in the loop.
    raw += socket.readAll();
    const qsizetype body = raw.indexOf("\r\n\r\n");
    if (!raw.startsWith("HTTP/1.1 200") || body < 0)
        return std::nullopt;
    // The body begins after the four bytes of the blank line. Parsing is told not to throw, so
    // text that is not JSON gives a discarded value.
    return Json::parse(raw.mid(body + 4).toStdString(), nullptr, false);
}

TEST(MainRegisterHubWiring, HealthAnswersFromWhatTheHubHoldsWhileTheRegisterWorkerIsBusy) {
    MainRegister hub(VenquilDeviceRole::hub);
    hub.db.run([](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        kv.setString(QString::fromLatin1(kServiceModeEnabledKey), QStringLiteral("true"));
        kv.setString(QString::fromLatin1(kServiceModeWijzenKey), QStringLiteral("eat_in"));
    });
    // Has to succeed before the worker is held: the change reaches the hub after the write, and
    // the test needs it to be there already. A missing key reads as false, so the polling goes on
    // until the setting shows.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<Json> health = getJson(hub.port(), "/hub/v1/health");
        return health && health->value("bestelwijze", false);
    }));

    // The register worker is held by a long job (a sale, a report); health still answers, with the
    // setting as last changed, and leaves the register worker alone.
    std::promise<void> release;
    // A shared future, because the job must be able to copy what it captures and a plain future
    // can only be moved.
    std::shared_future<void> released = release.get_future().share();
    QFuture<void> holding = hub.db.database().run([released](AppDatabase&) { released.wait(); });
    // Cleared after the polling, so the entries looked at below come from the two requests made
    // while the worker is held.
    PilotDiag::clearForTests();
    const std::optional<Json> health = getJson(hub.port(), "/hub/v1/health", 20'000);
    const std::optional<Json> discover = getJson(hub.port(), "/hub/v1/discover", 20'000);
    // Copied before the worker is let go, so whatever runs after the release does not count.
    const std::vector<PilotDiagEntry> logged = PilotDiag::recent();
    // The worker is let go before the first check, so a check that ends the test early does not
    // leave it held. Had an answer needed the worker, its request would have run into the 20 s
    // limit and given no value.
    release.set_value();
    holding.waitForFinished();
    EXPECT_TRUE(std::none_of(logged.begin(), logged.end(), [](const PilotDiagEntry& entry) {
        return entry.message.contains(QStringLiteral("kassadatabase"));
    }));
    ASSERT_TRUE(health.has_value());
    EXPECT_EQ((*health)["status"], "ok");
    EXPECT_EQ((*health)["bestelwijze"], true);
    EXPECT_EQ((*health)["bestelwijzen"], "eat_in");
    ASSERT_TRUE(discover.has_value());
    EXPECT_EQ((*discover)["service"], "venquil-hub");
}

// Settles `task` into `into` (its value or its error) once it ends.
template <typename T>
QCoro::Task<void> settleInto(QCoro::Task<T> task, std::shared_ptr<std::optional<TaskOutcome<T>>> into) {
    // The wrapped task stays in a variable of this coroutine until it has ended. The target is a
    // shared pointer held by value, so there is still a place to write to if the test has already
    // returned.
    auto settling = asOutcome(std::move(task));
    into->emplace(co_await settling);
}

TEST(MainRegisterHubWiring, WhatTheOtherRegistersOnlyReadIsAnsweredWhileTheRegisterWorkerIsHeld) {
    MainRegister hub(VenquilDeviceRole::hub);
    hub.db.run([&](AppDatabase&) {
        hub.deps->productAvailability->setStatus(kWiringTenant, kWiringLocation, QStringLiteral("p-cola"),
                                                 ProductAvailabilityStatus::soldOut, AvailabilityChange{});
    });
    const HubServerHooks& hooks = hub.runtime->hubServer()->context().hooks();

    // The register worker is held by a long job (a sale, a report): the stock, a receipt to return, a gift
    // card, the invoices and the location overview are still answered, from the hub's own readers.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    QFuture<void> holding = hub.db.database().run([released](AppDatabase&) { released.wait(); });
    // Each stays empty until its hook has answered, with a value or with an error. Being filled
    // therefore says that an answer came, not that it was a good one.
    auto stock = std::make_shared<std::optional<TaskOutcome<Json>>>();
    auto card = std::make_shared<std::optional<TaskOutcome<Json>>>();
    auto invoices = std::make_shared<std::optional<TaskOutcome<std::vector<Json>>>>();
    auto overview = std::make_shared<std::optional<TaskOutcome<Json>>>();
    auto receipts = std::make_shared<std::optional<TaskOutcome<std::vector<Json>>>>();
    // All five are asked at once, without waiting for one before the next. The array keeps the
    // tasks until the end of the test.
    QCoro::Task<void> asks[] = {
        settleInto(hooks.retourBonnenZoeker(1, std::nullopt), receipts),
        settleInto(hooks.voorraadStand(), stock),
        settleInto(hooks.kadobonOpzoeker(QStringLiteral("GEEN-KAART")), card),
        settleInto(hooks.facturenLijst(std::nullopt, false, 10), invoices),
        settleInto(hooks.locatieOverzicht(wiringNow().addDays(-1), wiringNow()), overview)};
    const auto allAnswered = [&] { return *stock && *receipts && *card && *invoices && *overview; };
    // Noted now and checked later. The worker is released first and the second wait lets late
    // tasks end, so even a failing run does not leave tasks working on a register that is being
    // taken down.
    const bool answeredWhileHeld = waitUntil(allAnswered, 20'000);
    release.set_value();
    holding.waitForFinished();
    waitUntil(allAnswered, 20'000);
    EXPECT_TRUE(answeredWhileHeld);
    // Fatal, because the lines below read the results and an empty one has nothing to read.
    ASSERT_TRUE(allAnswered());
    ASSERT_TRUE((*stock)->ok()) << (*stock)->errorMessage().toStdString();
    EXPECT_EQ((*stock)->value()["items"].size(), 1u);
    ASSERT_TRUE((*receipts)->ok()) << (*receipts)->errorMessage().toStdString();
    EXPECT_TRUE((*receipts)->value().empty());
    ASSERT_TRUE((*card)->ok()) << (*card)->errorMessage().toStdString();
    // An unknown card is an ordinary answer with valid set to false, not an error of the task.
    EXPECT_EQ((*card)->value()["valid"], false);
    ASSERT_TRUE((*invoices)->ok()) << (*invoices)->errorMessage().toStdString();
    EXPECT_TRUE((*invoices)->value().empty());
    EXPECT_TRUE((*overview)->ok()) << (*overview)->errorMessage().toStdString();
}

} // namespace main_register_hub_wiring_test
