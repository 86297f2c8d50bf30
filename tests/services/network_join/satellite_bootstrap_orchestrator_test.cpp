/*
 * Drives the join of an extra register from first contact to ready or failed, mostly against a
 * real loopback hub. JoiningRegister holds the register's database, notifier and options; a test
 * sets those fields first and then calls joinHub or join, which runs one orchestrator to its end.
 * The run gets the location context, checks the tenant, fetches the changes, wipes if asked,
 * applies them, and has to pass a minimum-data gate and a parity gate. Tests then compare the
 * result, the notifier's snapshots, the tables and the diagnostic log.
 */
#include "services/network/join/satellite_bootstrap_orchestrator.h"

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/masterdata_sync_entries.h"
#include "core/masterdata/masterdata_change_event_codec.h"
#include "core/masterdata/parity/masterdata_parity_diagnostics.h"
#include "core/masterdata/snapshots/catalogue_snapshots.h"
#include "core/masterdata/snapshots/user_snapshots.h"
#include "core/network/join/satellite_join_state.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/use_cases/printing/printer_setup_command.h"
#include "services/masterdata/masterdata_reconnect_resync_service.h"
#include "services/masterdata_distribution/masterdata_satellite_fixture.h"
#include "support/fake_customer_api.h"
#include "support/hub_masterdata_seed.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QTcpServer>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace venquil;

namespace satellite_bootstrap_orchestrator_test {

using venquil::testing::countRows;
using venquil::testing::FakeCustomerApi;
using venquil::testing::hubSeedPriceChange;
using venquil::testing::hubSeedProductChange;
using venquil::testing::hubSeedUserChange;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;
using venquil::testing::MasterdataSatellite;
using venquil::testing::putChangesOnHub;
using venquil::testing::runToEnd;
using S = SatelliteJoinState;

namespace {

const QDateTime kChangedAt = venquil::testing::kHubSeedChangedAt;

// Two products with prices and one user.
std::vector<MasterdataChangeEvent> smallLocation() {
    // Five changes, the 5 that appliedEvents is compared with: two products, two prices and a
    // user. Each price comes after the product it belongs to.
    return {hubSeedProductChange(QStringLiteral("p-koffie"), QStringLiteral("Koffie")),
            hubSeedPriceChange("p-koffie", 280),
            hubSeedProductChange(QStringLiteral("p-thee"), QStringLiteral("Thee")),
            hubSeedPriceChange("p-thee", 250), hubSeedUserChange(QStringLiteral("u-anna"))};
}

// Binding to port 0 lets the system pick a free port. The socket is closed again before the number
// is used, so a connection to it finds no listener as long as nothing else takes the port in
// between.
quint16 unusedJoinPort() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Compares the whole line, so it suits lines whose text is fully known. The log is shared within
// the process, which is why a test calls clearForTests() before the run it wants to read about.
bool joinLogged(const QString& line) {
    for (const auto& entry : PilotDiag::recent()) {
        if (entry.channel == QLatin1String("join") && entry.message == line)
            return true;
    }
    return false;
}

// For lines with a part that varies or is not worth fixing, such as the hub's port or the text of
// an exception.
bool joinLoggedStartingWith(const QString& prefix) {
    for (const auto& entry : PilotDiag::recent()) {
        if (entry.channel == QLatin1String("join") && entry.message.startsWith(prefix))
            return true;
    }
    return false;
}

// Without printRouting no provider is installed at all, which is the case of a main register that
// has no routing to offer. That differs from a provider that answers with blank values.
HubTestServer::Config hubConfig(const QString& label = QStringLiteral("Centrum"),
                                std::optional<Json> printRouting = std::nullopt) {
    HubTestServer::Config config;
    config.locationLabel = label;
    if (printRouting) {
        // The routing is copied into the outer lambda and again into the provider, so it stays
        // valid after hubConfig has returned.
        config.beforeStart = [routing = *printRouting](VenquilHubServer& server) {
            // A coroutine lambda reads its captures from the lambda object, not from its own
            // frame. The copy stored in the hooks therefore has to live until the task has
            // finished.
            server.context().hooks().printRoutingProvider = [routing]() -> QCoro::Task<Json> {
                co_return routing;
            };
        };
    }
    return config;
}

// An extra register about to join: its database and apply path, the join state machine and the
// orchestrator's other inputs, and a client of the hub for its paired device.
struct JoiningRegister {
    // The notifier takes the clock, which is already built because it is declared earlier. The
    // fixture's resync service is replaced by one that also receives the apply registry. The
    // listener captures this, so a JoiningRegister must stay where it was created.
    JoiningRegister() : notifier(clock) {
        satellite.resync = std::make_unique<MasterdataReconnectResyncService>(
            satellite.db.database(), *satellite.distribution, MasterdataJoinApplyParts{&satellite.registry});
        notifier.addListener([this](const SatelliteJoinSnapshot& snapshot) { seen.push_back(snapshot); });
    }

    // Built afresh for each run from the current fields, so a test can still change the tenant,
    // the hydrator or withParity after construction. The pointers lead to members, so the register
    // has to outlive the orchestrator.
    SatelliteBootstrapInputs inputs(bool wipe = false) {
        SatelliteBootstrapInputs in;
        in.database = &satellite.db.database();
        in.resyncService = satellite.resync.get();
        in.joinNotifier = &notifier;
        in.locationContextHolder = &contextHolder;
        in.localTenantId = localTenantId;
        in.parityDiagnostics = withParity ? &parity : nullptr;
        in.hydrator = hydrator;
        in.wipeBeforeSync = wipe;
        in.clock = &clock;
        return in;
    }

    // A join that does not succeed is a normal value with success = false. Only a run that ends in
    // an error fails the check here; the empty result then lets the caller's own checks carry on.
    SatelliteBootstrapResult join(VenquilHubHttpClient& client, bool wipe = false) {
        SatelliteBootstrapOrchestrator orchestrator(inputs(wipe));
        auto outcome = runToEnd(orchestrator.run(client));
        EXPECT_TRUE(outcome.ok()) << outcome.errorMessage().toStdString();
        return outcome.ok() ? outcome.value() : SatelliteBootstrapResult{};
    }

    // Pairs on each call and builds the client from what pairing returned, so it can be called
    // again for a second run on the same hub.
    SatelliteBootstrapResult joinHub(HubTestServer& hub, bool wipe = false) {
        const HubTestDevice device = hub.pairDevice(QStringLiteral("sat-1"));
        auto client = satellite.clientFor(venquil::testing::masterdataHubUrl(hub.port()), device);
        return join(*client, wipe);
    }

    // Folds neighbouring snapshots with the same state into one, since a state is reported again
    // when only its detail or steps change. Syncing, syncing, applying becomes syncing, applying;
    // a state that returns later is listed again.
    std::vector<S> states() const {
        std::vector<S> result;
        for (const auto& snapshot : seen) {
            if (result.empty() || result.back() != snapshot.state)
                result.push_back(snapshot.state);
        }
        return result;
    }

    const SatelliteJoinSnapshot& snapshot() const { return notifier.snapshot(); }

    // A product of an earlier join, applied through the register's own apply path.
    void holdOldProduct() {
        const auto event = hubSeedProductChange(QStringLiteral("p-oud"), QStringLiteral("Oud"));
        // Leaves one product and one changelog row, the starting point for the row counts in the
        // wipe and failed-fetch tests.
        auto applying = satellite.distribution->applyIncomingEvent(MasterdataChangeEventCodec::toEnvelope(
            event, QStringLiteral("oud-1"), MasterdataEventTypes::resync(QStringLiteral("product"))));
        const auto applied = runToEnd(std::move(applying));
        // A failing ASSERT only leaves this method; the calling test goes on.
        ASSERT_TRUE(applied.ok() && applied.value().applied);
    }

    // Stands still, so the updatedAt written when print routing is adopted can be compared
    // exactly. Members are built in this order: the notifier needs the clock, and parity needs the
    // database in satellite.
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC)};
    MasterdataSatellite satellite;
    SatelliteJoinNotifier notifier;
    SatelliteLocationContextHolder contextHolder;
    MasterdataParityDiagnostics parity{satellite.db.database()};
    // When false, a null pointer is passed for the diagnostics and the parity gate is skipped.
    bool withParity = true;
    // Empty means the register has no tenant yet and takes over the main register's. A filled
    // value has to match it, or the join is refused.
    QString localTenantId;
    // Unset unless a test fills it. It runs between applying the changes and the parity gate, so
    // tests also use it to damage the tables at exactly that point.
    MasterdataInMemoryStoreHydrator hydrator;
    std::vector<SatelliteJoinSnapshot> seen;
};

} // namespace

TEST(SatelliteBootstrapOrchestrator, FreshRegisterJoinsAndBecomesReady) {
    HubTestServer hub(hubConfig());
    putChangesOnHub(hub, smallLocation());
    JoiningRegister joining; // no tenant of its own yet
    qint64 hydrated = -1;
    // The assignment is also the return value, so the same 3 turns up in the variable and in the
    // log line checked below.
    joining.hydrator = [&hydrated](AppDatabase&) { return hydrated = 3; };
    PilotDiag::clearForTests();

    const SatelliteBootstrapResult result = joining.joinHub(hub);

    EXPECT_TRUE(result.success);
    EXPECT_FALSE(result.failureCode);
    EXPECT_EQ(result.appliedEvents, 5);
    // Two products are in the table, as the row count below shows, yet this is 1: the figure
    // answers whether the threshold of one is met and is not a total.
    EXPECT_EQ(result.productCount, 1);
    EXPECT_EQ(result.userCount, 1);
    ASSERT_TRUE(result.parity);
    EXPECT_TRUE(result.parity->isCriticalInSync());
    EXPECT_EQ(hydrated, 3);
    // The main register's tenant is taken without a check and kept for the run after.
    ASSERT_TRUE(joining.contextHolder.context);
    EXPECT_EQ(joining.contextHolder.context->tenantId, "tenant-1");
    EXPECT_EQ(result.locationContext, joining.contextHolder.context);

    EXPECT_EQ(joining.states(), (std::vector<S>{S::paired, S::bootstrapPending, S::bootstrapSyncing,
                                                S::bootstrapApplying, S::runtimeReady}));
    // The context is fetched while syncing, before anything else is shown.
    EXPECT_EQ(joining.seen.at(2).detail, "Verbinden met hoofdkassa");
    EXPECT_EQ(joining.snapshot().detail, "Verbonden met Centrum");
    EXPECT_FALSE(joining.snapshot().failureCode);
    EXPECT_EQ(joining.snapshot().completedBootstrapSteps,
              (QStringList{"connect", "location", "data", "verify"}));
    EXPECT_FALSE(joining.snapshot().wipedBeforeSync);
    EXPECT_EQ(joining.snapshot().appliedEntityCount, 5);

    EXPECT_EQ(countRows(joining.satellite.db, "products"), 2);
    EXPECT_EQ(countRows(joining.satellite.db, "product_prices"), 2);
    EXPECT_EQ(countRows(joining.satellite.db, "local_users"), 1);
    // Matched by prefix because the port differs per run. Nothing follows localTenantId= since
    // this register has no tenant.
    EXPECT_TRUE(joinLoggedStartingWith(
        QStringLiteral("run() start: enteringFrom=demo localTenantId= baseUrl=http://127.0.0.1:")));
    EXPECT_TRUE(joinLogged(QStringLiteral("steps after connect+location: [connect, location]")));
    EXPECT_TRUE(joinLogged(QStringLiteral("resync OK: appliedEvents=5")));
    EXPECT_TRUE(joinLogged(
        QStringLiteral("minimum-gate: productCount=1 userCount=1 (threshold product>=1 user>=1)")));
    EXPECT_TRUE(joinLogged(QStringLiteral("in-memory-hydrate hydrated=3")));
    EXPECT_TRUE(joinLoggedStartingWith(QStringLiteral("parity-gate OK summary=")));
    EXPECT_TRUE(joinLogged(QStringLiteral("steps before runtimeReady: [connect, location, data, verify]")));
    // The number of critical types is asked for instead of written out, so the expected line
    // follows that list when it grows.
    EXPECT_TRUE(joinLogged(
        QStringLiteral("SUCCESS state -> runtimeReady (applied=5 products=1 users=1 criticalSynced=%1)")
            .arg(MasterdataParitySnapshot::criticalTypes().size())));

    // A second run on the ready register does its work without leaving runtimeReady.
    const auto before = joining.seen.size();
    const SatelliteBootstrapResult again = joining.joinHub(hub);
    EXPECT_TRUE(again.success);
    EXPECT_EQ(again.appliedEvents, 0); // everything came already
    // Snapshots from index before onwards belong to the second run. Another state among them would
    // show a working register as if it were still joining.
    for (auto i = before; i < joining.seen.size(); ++i)
        EXPECT_EQ(joining.seen[i].state, S::runtimeReady);
    EXPECT_EQ(joining.snapshot().completedBootstrapSteps,
              (QStringList{"connect", "location", "data", "verify"}));
}

TEST(SatelliteBootstrapOrchestrator, ReadyDetailNamesTheLocationOrTheMainRegister) {
    // The empty label is a hub that gives its location no name; the ready text then falls back to
    // the general word for the main register.
    const struct {
        QString label;
        QString detail;
    } cases[] = {{QStringLiteral("Strandpaviljoen"), QStringLiteral("Verbonden met Strandpaviljoen")},
                 {QString(), QStringLiteral("Verbonden met hoofdkassa")}};
    for (const auto& c : cases) {
        HubTestServer hub(hubConfig(c.label));
        putChangesOnHub(hub, smallLocation());
        JoiningRegister joining;
        EXPECT_TRUE(joining.joinHub(hub).success) << c.label.toStdString();
        EXPECT_EQ(joining.snapshot().detail, c.detail);
    }
}

TEST(SatelliteBootstrapOrchestrator, WipeAfterTheFetchReplacesTheOldData) {
    HubTestServer hub(hubConfig());
    putChangesOnHub(hub, smallLocation());
    JoiningRegister joining;
    // This product is not among the hub's changes, so nothing but the wipe can remove it. Without
    // the wipe the table would end with 3 products instead of 2.
    joining.holdOldProduct();
    PilotDiag::clearForTests();

    const SatelliteBootstrapResult result = joining.joinHub(hub, /*wipe=*/true);

    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.appliedEvents, 5);
    EXPECT_EQ(countRows(joining.satellite.db, "products", "id = ?", "p-oud"), 0);
    // The changelog row has to go together with the product. The parity gate sets the changelog
    // against the tables, and a leftover entry would count as a product that the table lacks.
    EXPECT_EQ(countRows(joining.satellite.db, "masterdata_changelog", "entity_id = ?", "p-oud"), 0);
    EXPECT_EQ(countRows(joining.satellite.db, "products"), 2);
    EXPECT_EQ(joining.snapshot().completedBootstrapSteps,
              (QStringList{"connect", "location", "wipe", "data", "verify"}));
    EXPECT_TRUE(joining.snapshot().wipedBeforeSync);
    EXPECT_TRUE(joinLogged(QStringLiteral("wipe masterdata start")));
    EXPECT_TRUE(joinLogged(QStringLiteral("wipe masterdata OK")));
}

// Printer targets belong to this register and do not come from the hub, so a wipe that clears them
// has to be followed by a rebuild from local settings.
TEST(SatelliteBootstrapOrchestrator, WipingJoinRestoresTheRegistersOwnPrinterTargets) {
    HubTestServer hub(hubConfig());
    putChangesOnHub(hub, smallLocation());
    JoiningRegister joining;
    NetworkPrinterSlotV1 bar;
    bar.id = QStringLiteral("bar");
    bar.label = QStringLiteral("Bar");
    bar.host = QStringLiteral("bon-printer");
    bar.port = 9100;
    NetworkPrinterRoutingConfigV2 routing;
    routing.printers = {bar};
    // Stores the printer list in the settings row and also the targets derived from it. The wipe
    // clears the targets, and the join rebuilds them from the list.
    joining.satellite.db.run([&routing](AppDatabase& d) {
        PrintRoutingSettingEntry row;
        row.id = PrintRoutingSettingsRepository::kDefaultId();
        row.updatedAt = kChangedAt;
        row.extendedRoutingJson = routing.encode();
        PrintRoutingSettingsRepository(d).upsert(row);
        PrintTargetRepository targets(d);
        ApparaatPrintroutes::schrijf(targets, routing, kChangedAt);
    });
    const auto targetsBefore = countRows(joining.satellite.db, "print_targets");
    // With no targets to begin with, the equal counts after the join would prove nothing.
    ASSERT_GT(targetsBefore, 0);
    PilotDiag::clearForTests();

    EXPECT_TRUE(joining.joinHub(hub, /*wipe=*/true).success);

    // The wipe emptied the targets; they come back from this register's own printer list.
    EXPECT_EQ(countRows(joining.satellite.db, "print_targets"), targetsBefore);
    // The list holds a single printer, so each rebuilt target must carry its host. Equal counts
    // alone would not show where the rows point.
    EXPECT_EQ(countRows(joining.satellite.db, "print_targets", "host = ?", "bon-printer"), targetsBefore);
    EXPECT_TRUE(joinLogged(QStringLiteral("printroutes hersteld uit eigen printerlijst")));
}

TEST(SatelliteBootstrapOrchestrator, FailedWipeIsNotRecordedAsWipedAndTheNewDataStillArrives) {
    HubTestServer hub(hubConfig());
    putChangesOnHub(hub, smallLocation());
    JoiningRegister joining;
    joining.holdOldProduct();
    joining.satellite.db.run([](AppDatabase& d) {
        // The trigger aborts the wipe at the first product row. It fires per row, so the old
        // product has to be there; on an empty table the delete would simply succeed.
        d.connection().exec("CREATE TRIGGER keep_products BEFORE DELETE ON products "
                            "BEGIN SELECT RAISE(ABORT, 'wissen geweigerd'); END");
    });
    PilotDiag::clearForTests();

    const SatelliteBootstrapResult result = joining.joinHub(hub, /*wipe=*/true);

    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.appliedEvents, 5);
    // The wipe rolled back whole: the old product and its changelog row are still there.
    EXPECT_EQ(countRows(joining.satellite.db, "products"), 3);
    // Five new rows plus the one of the old product. The products add up the same way: 2 + 1 = 3.
    EXPECT_EQ(countRows(joining.satellite.db, "masterdata_changelog"), 6);
    // The wipe still appears among the completed steps below although it failed. This flag is what
    // tells whether the old data really went.
    EXPECT_FALSE(joining.snapshot().wipedBeforeSync);
    EXPECT_EQ(joining.snapshot().completedBootstrapSteps,
              (QStringList{"connect", "location", "wipe", "data", "verify"}));
    EXPECT_TRUE(joinLoggedStartingWith(QStringLiteral("wipe masterdata threw (non-fatal): ")));
    EXPECT_FALSE(joinLogged(QStringLiteral("wipe masterdata OK")));
}

// The same prefix search on the net channel, where the client reports a response body it could not
// read.
bool netLoggedStartingWith(const QString& prefix) {
    for (const auto& entry : PilotDiag::recent()) {
        if (entry.channel == QLatin1String("net") && entry.message.startsWith(prefix))
            return true;
    }
    return false;
}

// The whole fetch has to succeed before the wipe or the first apply begins. A wipe is asked for
// here and the fetch breaks off late, which is the case where a wrong order would leave the
// register empty.
TEST(SatelliteBootstrapOrchestrator, FailedFetchKeepsTheOldDataAndWipesNothing) {
    // The main register answers its context and a first full page, then fails on the second page: with an
    // error status, with a body that is a JSON list, or with a body cut off halfway.
    struct SecondPage {
        const char* name;
        int status;
        QByteArray body;
        // True where the status is 200 but the body is unusable, which the client logs as a parse
        // failure. An error status is reported in another way.
        bool parseFailure;
    };
    const std::vector<SecondPage> secondPages{
        {"HTTP 500", 500, "{}", false},
        {"a list", 200, "[]", true},
        {"cut off", 200, R"({"events":[{"eventId":"hub-evt-x","entityType":"prod)", true},
    };
    for (const SecondPage& second : secondPages) {
        SCOPED_TRACE(second.name);
        FakeCustomerApi hub;
        HubLocationContext context;
        context.tenantId = QStringLiteral("tenant-1");
        context.locationId = QStringLiteral("loc-1");
        context.locationDisplayName = QStringLiteral("Centrum");
        context.hubDeviceId = QStringLiteral("hub-main");
        context.serverTime = kChangedAt;
        hub.respondJson("GET", "/hub/v1/location/context", 200,
                        QByteArray::fromStdString(context.toJson().dump()));
        Json page = Json::array();
        // A page of exactly kResyncPageSize entries means that more may follow, so a second
        // request is made. With one entry fewer the fetch would end there and never meet the
        // failing answer.
        for (int i = 0; i < SatelliteBootstrapOrchestrator::kResyncPageSize; ++i) {
            const auto event = hubSeedProductChange(QStringLiteral("p-%1").arg(i), QStringLiteral("Nieuw"));
            // The seconds run from 00 to 59 and start again, so i = 61 gives 11:00:01.000Z. That
            // keeps the timestamp valid for whatever page size is set.
            page.push_back(
                Json{{"eventId", QStringLiteral("hub-evt-%1").arg(i)},
                     {"entityType", "product"},
                     {"entityId", event.entityId},
                     {"version", 1},
                     {"changedAt",
                      QStringLiteral("2026-03-02T11:00:%1.000Z").arg(i % 60, 2, 10, QLatin1Char('0'))},
                     {"source", "hub"},
                     {"sourceDeviceId", "hub-main"},
                     {"snapshot", event.snapshot},
                     {"tenantId", "tenant-1"}});
        }
        hub.respondJson("GET", "/hub/v1/masterdata/changes", 200,
                        QByteArray::fromStdString(Json{{"events", page}}.dump()));
        // The same route is scripted a second time: the answer above serves the first page, this
        // one the second.
        hub.respondJson("GET", "/hub/v1/masterdata/changes", second.status, second.body);

        JoiningRegister joining;
        joining.holdOldProduct();
        // The fake API does no pairing, so the device and its secret are made up here.
        const HubTestDevice device{QStringLiteral("sat-1"), QStringLiteral("geheim")};
        auto client = joining.satellite.clientFor(hub.baseUrl(), device);
        PilotDiag::clearForTests();

        const SatelliteBootstrapResult result = joining.join(*client, /*wipe=*/true);

        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.failureCode, "bootstrap.resync_failed");
        EXPECT_EQ(result.appliedEvents, 0);
        EXPECT_TRUE(result.locationContext);
        // Absent instead of 0, because the run stopped before anything was counted. The location
        // context is present, as it was fetched before the changes.
        EXPECT_FALSE(result.productCount);
        EXPECT_EQ(joining.snapshot().state, S::degraded);
        EXPECT_EQ(joining.snapshot().detail, "Synchronisatie onderbroken — opnieuw proberen");
        EXPECT_EQ(joining.snapshot().failureCode, "bootstrap.resync_failed");
        EXPECT_FALSE(joining.snapshot().wipedBeforeSync);
        // Neither wipe nor data is listed, as both come after a complete fetch.
        EXPECT_EQ(joining.snapshot().completedBootstrapSteps, (QStringList{"connect", "location"}));
        // Nothing of the first page went in, nothing old went out.
        EXPECT_EQ(countRows(joining.satellite.db, "products"), 1);
        EXPECT_EQ(countRows(joining.satellite.db, "products", "id = ?", "p-oud"), 1);
        EXPECT_EQ(countRows(joining.satellite.db, "masterdata_changelog"), 1);
        EXPECT_FALSE(joinLogged(QStringLiteral("wipe masterdata start")));
        EXPECT_TRUE(joinLoggedStartingWith(QStringLiteral("FAIL resync threw: ")));
        // Compared with the flag and not simply expected to be true: the HTTP 500 case must not be
        // logged as a parse failure.
        EXPECT_EQ(netLoggedStartingWith(QStringLiteral("fetchMasterdataChanges: HTTP 200 PARSE-FAIL ")),
                  second.parseFailure);
        // One request for the context and two for pages. Asking for the failed page again would
        // make it 4.
        EXPECT_EQ(hub.requests().size(), 3u);
    }
}

TEST(SatelliteBootstrapOrchestrator, UnreachableMainRegisterEndsInEmergencyMode) {
    JoiningRegister joining;
    const HubTestDevice device{QStringLiteral("sat-1"), QStringLiteral("geheim")};
    auto client = joining.satellite.clientFor(venquil::testing::masterdataHubUrl(unusedJoinPort()), device);
    PilotDiag::clearForTests();

    const SatelliteBootstrapResult result = joining.join(*client);

    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.failureCode, "bootstrap.context_unreachable");
    EXPECT_EQ(result.appliedEvents, 0);
    EXPECT_FALSE(result.locationContext);
    EXPECT_FALSE(joining.contextHolder.context);
    // Emergency mode is for a main register that cannot be reached at all. The failures after a
    // successful context fetch in the other tests end in degraded instead.
    EXPECT_EQ(joining.snapshot().state, S::emergencyMode);
    EXPECT_EQ(joining.snapshot().detail, "Hoofdkassa is niet bereikbaar");
    EXPECT_TRUE(joinLoggedStartingWith(QStringLiteral(
        "FAIL fetchLocationContext returned null (failureCode=bootstrap.context_unreachable) baseUrl=")));
}

TEST(SatelliteBootstrapOrchestrator, MainRegisterOfAnotherTenantIsRefused) {
    HubTestServer hub(hubConfig());
    putChangesOnHub(hub, smallLocation());
    JoiningRegister joining;
    joining.localTenantId = QStringLiteral("tenant-2");

    const SatelliteBootstrapResult result = joining.joinHub(hub);

    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.failureCode, "bootstrap.tenant_mismatch");
    EXPECT_EQ(result.appliedEvents, 0);
    // The refused context is still handed back, so the caller can see which tenant answered. It is
    // not put in the holder, which keeps the register from working under another tenant.
    ASSERT_TRUE(result.locationContext);
    EXPECT_EQ(result.locationContext->tenantId, "tenant-1");
    EXPECT_FALSE(joining.contextHolder.context);
    EXPECT_EQ(joining.snapshot().state, S::degraded);
    EXPECT_EQ(joining.snapshot().detail, "Andere locatie dan deze kassa");
    // The tenant check comes before any change is applied, so a refusal leaves no row behind.
    EXPECT_EQ(countRows(joining.satellite.db, "masterdata_changelog"), 0);
}

TEST(SatelliteBootstrapOrchestrator, MissingProductsOrUsersStopTheJoin) {
    // In the second and third case the product or user is seeded with false. Its change is applied
    // and yet counts as 0, so the gate asks for usable records and not just for rows. With both
    // kinds missing, as in the first case, the detail names the products.
    const struct {
        std::vector<MasterdataChangeEvent> data;
        qint64 products;
        qint64 users;
        QString detail;
    } cases[] = {
        {{}, 0, 0, QStringLiteral("Nog geen artikelen ontvangen — opnieuw synchroniseren")},
        {{hubSeedUserChange(QStringLiteral("u-1")),
          hubSeedProductChange(QStringLiteral("p-uit"), QStringLiteral("Uit"), false)},
         0,
         1,
         QStringLiteral("Nog geen artikelen ontvangen — opnieuw synchroniseren")},
        {{hubSeedProductChange(QStringLiteral("p-1"), QStringLiteral("Bier")),
          hubSeedUserChange(QStringLiteral("u-uit"), false)},
         1,
         0,
         QStringLiteral("Nog geen gebruikers ontvangen — opnieuw synchroniseren")},
    };
    for (const auto& c : cases) {
        HubTestServer hub(hubConfig());
        putChangesOnHub(hub, c.data);
        JoiningRegister joining;
        const SatelliteBootstrapResult result = joining.joinHub(hub);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.failureCode, "bootstrap.insufficient_data");
        // The gate sits after the apply: in the second case both changes go in, and the join is
        // refused all the same.
        EXPECT_EQ(result.appliedEvents, static_cast<qint64>(c.data.size()));
        EXPECT_EQ(result.productCount, c.products);
        EXPECT_EQ(result.userCount, c.users);
        EXPECT_TRUE(result.locationContext);
        EXPECT_EQ(joining.snapshot().state, S::degraded);
        EXPECT_EQ(joining.snapshot().detail, c.detail);
        EXPECT_EQ(joining.snapshot().failureCode, "bootstrap.insufficient_data");
    }
}

TEST(SatelliteBootstrapOrchestrator, IncompleteCriticalDataFailsTheParityGate) {
    HubTestServer hub(hubConfig());
    putChangesOnHub(hub, smallLocation());
    JoiningRegister joining;
    // A price row lost after it was applied: the changelog knows two, the table holds one.
    joining.hydrator = [](AppDatabase& d) {
        d.connection().execute("DELETE FROM product_prices WHERE id = 'p-thee-prijs'");
        return qint64{0};
    };
    PilotDiag::clearForTests();

    const SatelliteBootstrapResult result = joining.joinHub(hub);

    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.failureCode, "bootstrap.parity_incomplete");
    EXPECT_EQ(result.appliedEvents, 5);
    // The minimum gate was passed, since p-koffie and p-thee are both still there, so it is the
    // parity gate that stops this join.
    EXPECT_EQ(result.productCount, 1);
    ASSERT_TRUE(result.parity);
    // Reads as rows in the table over entities known to the changelog. Critical types without a
    // gap are left out of the text.
    EXPECT_EQ(result.parity->formatCriticalGap(), "product_price=1/2");
    EXPECT_EQ(joining.snapshot().state, S::degraded);
    EXPECT_EQ(joining.snapshot().detail, "Synchronisatie incompleet — opnieuw synchroniseren");
    EXPECT_EQ(joining.snapshot().failureCode, "bootstrap.parity_incomplete");
    EXPECT_TRUE(joinLoggedStartingWith(
        QStringLiteral("FAIL parity_incomplete missing=[product_price] summary=product_price=1/2 "
                       "(failureCode=bootstrap.parity_incomplete) fullParity=")));
}

TEST(SatelliteBootstrapOrchestrator, ParityThatCannotBeComputedDoesNotPass) {
    HubTestServer hub(hubConfig());
    putChangesOnHub(hub, smallLocation());
    JoiningRegister joining;
    joining.hydrator = [](AppDatabase& d) {
        // Without this table the parity figures cannot be queried. The gate treats that as not
        // passed, unlike a register with no diagnostics wired, where it is skipped.
        d.connection().exec("DROP TABLE product_barcodes");
        return qint64{0};
    };

    const SatelliteBootstrapResult result = joining.joinHub(hub);

    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.failureCode, "bootstrap.parity_incomplete");
    // The failure code is the same as for a real gap; the absent parity is what sets the two cases
    // apart.
    EXPECT_FALSE(result.parity);
    EXPECT_EQ(joining.snapshot().state, S::degraded);
}

TEST(SatelliteBootstrapOrchestrator, WithoutParityDiagnosticsTheGateIsSkipped) {
    HubTestServer hub(hubConfig());
    putChangesOnHub(hub, smallLocation());
    JoiningRegister joining;
    joining.withParity = false;
    // The hydrator fails in the same run to show that its error is logged and does not end the
    // join. The return type is written out because a body that only throws would be deduced as
    // void.
    joining.hydrator = [](AppDatabase&) -> qint64 { throw std::runtime_error("geheugen vol"); };
    PilotDiag::clearForTests();

    const SatelliteBootstrapResult result = joining.joinHub(hub);

    EXPECT_TRUE(result.success);
    EXPECT_FALSE(result.parity);
    EXPECT_EQ(joining.snapshot().state, S::runtimeReady);
    EXPECT_TRUE(joinLogged(QStringLiteral("in-memory-hydrate threw, parity may fail: geheugen vol")));
    EXPECT_TRUE(
        joinLogged(QStringLiteral("parity-gate skipped (no diagnostics wired) — critical types unverified")));
}

TEST(SatelliteBootstrapOrchestrator, PrintRoutingOfTheMainRegisterIsAdoptedKeepingTheRest) {
    // The margin, both styles and the price flag get values other than the defaults checked in the
    // last block, so a join that reset one of them would be noticed.
    PrintRoutingSettingEntry stored;
    stored.id = QStringLiteral("default");
    stored.printerRoutingMode = QStringLiteral("per_omzetgroep");
    stored.revenueGroupPrintCategoryJson = QStringLiteral(R"({"rg-1":"keuken"})");
    stored.kpTopMarginLines = 3;
    stored.orderTicketArticleStyle = QStringLiteral("normaal");
    stored.orderTicketHighlightStyle = QStringLiteral("omgekeerd");
    stored.werkbonToonPrijzen = true;
    stored.updatedAt = kChangedAt.addDays(-1);
    // Gives the whole entry, or nothing when no row is stored. Comparing whole entries also
    // catches a change in a field that the main register does not supply.
    const auto load = [](JoiningRegister& joining) {
        return joining.satellite.db.run(
            [](AppDatabase& d) { return PrintRoutingSettingsRepository(d).load(); });
    };

    {
        // Only the mode comes along: the mode is replaced, the rest stays.
        HubTestServer hub(
            hubConfig(QStringLiteral("Centrum"), Json{{"printerRoutingMode", "alles_naar_bar"}}));
        putChangesOnHub(hub, smallLocation());
        JoiningRegister joining;
        joining.satellite.db.run(
            [&stored](AppDatabase& d) { PrintRoutingSettingsRepository(d).upsert(stored); });
        PilotDiag::clearForTests();
        EXPECT_TRUE(joining.joinHub(hub).success);
        PrintRoutingSettingEntry expected = stored;
        expected.printerRoutingMode = QStringLiteral("alles_naar_bar");
        // Adopting routing rewrites the row, so its time moves to the register's fixed clock.
        expected.updatedAt = joining.clock.nowUtc();
        EXPECT_EQ(load(joining), expected);
        EXPECT_TRUE(joinLogged(QStringLiteral("printRouting toegepast: mode=alles_naar_bar")));
    }
    {
        // Blank values of the main register replace nothing of this register's.
        HubTestServer hub(hubConfig(QStringLiteral("Centrum"), Json{{"printerRoutingMode", " "},
                                                                    {"revenueGroupPrintCategoryJson", ""}}));
        putChangesOnHub(hub, smallLocation());
        JoiningRegister joining;
        joining.satellite.db.run(
            [&stored](AppDatabase& d) { PrintRoutingSettingsRepository(d).upsert(stored); });
        EXPECT_TRUE(joining.joinHub(hub).success);
        PrintRoutingSettingEntry expected = stored;
        // The row is written again even though both values were blank, so updatedAt moves while
        // the settings stay. A mode of a single space counts as blank too. When no routing comes
        // at all, as in the next block, the time stays as well.
        expected.updatedAt = joining.clock.nowUtc();
        EXPECT_EQ(load(joining), expected);
    }
    {
        // No routing from the main register: the stored settings stay untouched.
        HubTestServer hub(hubConfig());
        putChangesOnHub(hub, smallLocation());
        JoiningRegister joining;
        joining.satellite.db.run(
            [&stored](AppDatabase& d) { PrintRoutingSettingsRepository(d).upsert(stored); });
        EXPECT_TRUE(joining.joinHub(hub).success);
        EXPECT_EQ(load(joining), stored);
    }
    {
        // Nothing stored yet: a new row with the defaults and both adopted values.
        HubTestServer hub(hubConfig(QStringLiteral("Centrum"),
                                    Json{{"printerRoutingMode", "per_categorie"},
                                         {"revenueGroupPrintCategoryJson", R"({"rg-2":"bar"})"}}));
        putChangesOnHub(hub, smallLocation());
        JoiningRegister joining;
        EXPECT_TRUE(joining.joinHub(hub).success);
        // No row was stored in this block, so finding one shows that the join created it.
        const auto adopted = load(joining);
        ASSERT_TRUE(adopted);
        EXPECT_EQ(adopted->printerRoutingMode, "per_categorie");
        EXPECT_EQ(adopted->revenueGroupPrintCategoryJson, R"({"rg-2":"bar"})");
        EXPECT_EQ(adopted->orderTicketArticleStyle, "dubbel_breed_dubbel_hoog_vet");
        EXPECT_EQ(adopted->orderTicketHighlightStyle, "geen");
        EXPECT_EQ(adopted->kpTopMarginLines, 0);
        EXPECT_FALSE(adopted->werkbonToonPrijzen);
    }
}

} // namespace satellite_bootstrap_orchestrator_test
