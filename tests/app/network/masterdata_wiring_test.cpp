// The master-data wiring of a register on a real database: the authority follows the LAN role, the
// dispatcher applies only the master-data family, and the parity health recomputes once per burst and keeps
// its last snapshot when a computation fails. Also the start-up load of the LAN settings and the rules of
// the main register's reach.

#include "app/network/lan_hub_adapters.h"
#include "app/network/lan_register_fixture.h"
#include "app/network/masterdata_parity_health_notifier.h"
#include "app/network/masterdata_wiring.h"
#include "core/domain/catalogue/tax_rate_entry.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"

#include "core/masterdata/parity/masterdata_parity_diagnostics.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <stdexcept>

using namespace venquil;

namespace masterdata_wiring_test {

using venquil::testing::LanRegister;
using venquil::testing::lanSettings;
using venquil::testing::lanSpin;
using venquil::testing::lanTaxRateEvent;
using venquil::testing::lanWaitUntil;
using venquil::testing::runToEnd;

// Counts inside the fixture's database runner, so it reads the same database that the dispatcher
// under test writes to. An absent scalar counts as 0.
qint64 changelogRows(LanRegister& reg) {
    return reg.db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM masterdata_changelog").value_or(0);
    });
}

// Only the first count varies; the second stays at 4. So snapshotWith(4) has equal counts and
// snapshotWith(2) has 2 against 4, which makes the two distinguishable when whole snapshots are
// compared.
MasterdataParitySnapshot snapshotWith(qint64 runtime) {
    return MasterdataParitySnapshot({{QStringLiteral("tax_rate"), runtime, 4}});
}

TEST(MasterdataWiring, TheAuthorityFollowsTheLanRole) {
    LanRegister reg;
    // Bound once, before any settings exist, so the later checks show each role change reaching
    // this same guard object.
    RuntimeMasterdataAuthorityGuard& guard = *reg.deps->masterdataGuard;
    // Nothing loaded: the authority by the rules, while the holder's guard keeps its cautious replica.
    EXPECT_EQ(reg.masterdata().authority(), RuntimeMasterdataAuthority::authority);
    EXPECT_FALSE(guard.canWrite());

    struct Step {
        VenquilDeviceRole role;
        RuntimeMasterdataAuthority expected;
    };
    // The order makes the guard flip at every step: it starts as replica, then goes to authority,
    // replica and authority again. A role change that did not get through would leave the previous
    // value and fail its step.
    for (const Step& step : {Step{VenquilDeviceRole::hub, RuntimeMasterdataAuthority::authority},
                             Step{VenquilDeviceRole::satellite, RuntimeMasterdataAuthority::replica},
                             Step{VenquilDeviceRole::standalone, RuntimeMasterdataAuthority::authority}}) {
        // No event loop runs between this call and the checks, so both the wiring's answer and the
        // guard must have followed by the time setSettings returns.
        reg.providers().setSettings(lanSettings(reg.deviceId, step.role));
        EXPECT_EQ(reg.masterdata().authority(), step.expected) << toString(step.role).toStdString();
        EXPECT_EQ(guard.authority(), step.expected) << toString(step.role).toStdString();
    }
    // The loop ends on standalone, which may write, so the role goes back to satellite before the
    // refusal is tested.
    reg.providers().setSettings(lanSettings(reg.deviceId, VenquilDeviceRole::satellite));
    EXPECT_THROW(guard.assertWriteable(QStringLiteral("product")), MasterdataReadOnlyError);
    // Missing settings count as authority, the same answer the wiring gave at the start of the
    // test.
    EXPECT_EQ(runtimeMasterdataAuthorityFor(std::nullopt), RuntimeMasterdataAuthority::authority);
}

TEST(MasterdataWiring, TheDispatcherAppliesOnlyMasterdataEvents) {
    LanRegister reg;
    // The payload names a tax_rate entity on purpose, so only the event type tells this event
    // apart from a master-data change.
    HubEventEnvelope claimed;
    claimed.eventId = QStringLiteral("evt-claim");
    claimed.eventType = QStringLiteral("table.claimed");
    claimed.payload = Json{{"entityType", "tax_rate"}, {"entityId", "tax-1"}, {"version", 1}};
    // An event outside the family still ends ok: it is skipped, not reported as a failure. The row
    // count and the tick, both still 0, show that nothing was applied.
    ASSERT_TRUE(runToEnd(reg.masterdata().dispatchMasterdataRealtimeEvent(claimed)).ok());
    EXPECT_EQ(changelogRows(reg), 0);
    EXPECT_EQ(reg.providers().masterdataApplyTick(), 0);

    ASSERT_TRUE(runToEnd(reg.masterdata().dispatchMasterdataRealtimeEvent(lanTaxRateEvent(
                             QStringLiteral("tax-1"), QStringLiteral("Laag"), 1, QStringLiteral("e-1"))))
                    .ok());
    EXPECT_EQ(reg.taxRateName(QStringLiteral("tax-1")), QStringLiteral("Laag"));
    EXPECT_EQ(reg.providers().masterdataApplyTick(), 1);
    // The same event again is a duplicate: nothing applied, the tick stays.
    ASSERT_TRUE(runToEnd(reg.masterdata().dispatchMasterdataRealtimeEvent(lanTaxRateEvent(
                             QStringLiteral("tax-1"), QStringLiteral("Laag"), 1, QStringLiteral("e-1"))))
                    .ok());
    EXPECT_EQ(reg.providers().masterdataApplyTick(), 1);
}

TEST(MasterdataWiring, ABurstOfAppliedChangesGivesOneRecomputeAfterTheLast) {
    LanRegister reg;
    // Separate providers, not the fixture's, so the tick and the snapshot checked below come from
    // this wiring alone.
    VenquilNetworkProviders providers;
    // The compute callback captures this vector and the clock by reference. Both are declared
    // before the wiring, so they are destroyed after it and a late call cannot reach a dead
    // object.
    std::vector<qint64> computedAt;
    QElapsedTimer clock;
    clock.start();
    MasterdataWiringOptions options;
    // Three times the 40 ms gap between the events, so each change arrives while the wait of the
    // previous one is still running. With changes at about 0, 40 and 80 ms the recompute is due
    // near 200 ms. A wait that did not restart would end near 120 ms, only 40 ms after the last
    // change, and fail the distance check.
    options.parityDebounce = std::chrono::milliseconds(120);
    options.parityCompute = [&]() -> QCoro::Task<MasterdataParitySnapshot> {
        computedAt.push_back(clock.elapsed());
        co_return snapshotWith(4);
    };
    MasterdataWiring wiring(*reg.deps, providers, options);

    qint64 lastApplied = 0;
    // Version and event id both rise with each round, so no event is dropped as a duplicate and
    // the tick must reach 3.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(runToEnd(wiring.dispatchMasterdataRealtimeEvent(
                                 lanTaxRateEvent(QStringLiteral("tax-1"), QStringLiteral("Versie %1").arg(i),
                                                 i, QStringLiteral("e-%1").arg(i))))
                        .ok());
        lastApplied = clock.elapsed();
        // No pause after the last event: the check that nothing has been computed yet has to run
        // before the debounce ends.
        if (i < 3)
            lanSpin(40);
    }
    EXPECT_EQ(providers.masterdataApplyTick(), 3);
    EXPECT_TRUE(computedAt.empty());
    EXPECT_TRUE(lanWaitUntil([&] { return !computedAt.empty(); }, 2000));
    // Longer than the debounce, so a second recompute for the same burst would have shown up
    // before the count is checked.
    lanSpin(200);
    // Stops the test on a mismatch, because front() on an empty vector is undefined.
    ASSERT_EQ(computedAt.size(), 1u);
    // Leaves 10 ms of slack under the 120 ms debounce: lastApplied is read after the dispatch
    // returned, when the wait may already be running.
    EXPECT_GE(computedAt.front() - lastApplied, 110);
    EXPECT_EQ(providers.lastMasterdataParitySnapshot(), snapshotWith(4));

    // After disposal no recompute runs.
    providers.raiseMasterdataApplyTick();
    // Disposed while the recompute for the tick just raised is still waiting. The 200 ms that
    // follow outlast the debounce, so a wait that survived would raise the count to 2.
    wiring.dispose();
    lanSpin(200);
    EXPECT_EQ(computedAt.size(), 1u);
}

TEST(MasterdataWiring, AFailedRecomputeKeepsTheLastSnapshot) {
    LanRegister reg;
    VenquilNetworkProviders providers;
    // Captured by reference, so flipping it later changes what the stored callback does without
    // building a new wiring.
    bool fail = false;
    MasterdataWiringOptions options;
    options.parityCompute = [&]() -> QCoro::Task<MasterdataParitySnapshot> {
        // Thrown inside the coroutine, so the exception travels in the task and surfaces where the
        // recompute awaits it.
        if (fail)
            throw MasterdataParityError(QStringLiteral("tax_rate: database is locked"));
        co_return snapshotWith(2);
    };
    MasterdataWiring wiring(*reg.deps, providers, options);
    // Called directly, so neither an applied change nor the debounce is involved. This success
    // puts a snapshot in place for the failure to leave alone.
    ASSERT_TRUE(runToEnd(wiring.parityHealth().recompute()).ok());
    ASSERT_EQ(providers.lastMasterdataParitySnapshot(), snapshotWith(2));
    fail = true;
    // The outcome is ok although the computation threw: the recompute handles the error itself,
    // and its caller sees no failure.
    EXPECT_TRUE(runToEnd(wiring.parityHealth().recompute()).ok());
    EXPECT_EQ(providers.lastMasterdataParitySnapshot(), snapshotWith(2));
}

TEST(MasterdataWiring, TheRealParityComputationCountsEveryType) {
    LanRegister reg;
    ASSERT_TRUE(runToEnd(reg.masterdata().dispatchMasterdataRealtimeEvent(lanTaxRateEvent(
                             QStringLiteral("tax-1"), QStringLiteral("Laag"), 1, QStringLiteral("e-1"))))
                    .ok());
    ASSERT_TRUE(runToEnd(reg.masterdata().parityHealth().recompute()).ok());
    const std::optional<MasterdataParitySnapshot>& snapshot = reg.providers().lastMasterdataParitySnapshot();
    ASSERT_TRUE(snapshot.has_value());
    // find gives a pointer that may be null, hence the assertion before it is read. One applied
    // event must count once on each side: one stored tax rate and one changelog entry.
    const MasterdataParityCounts* taxRates = snapshot->find(QStringLiteral("tax_rate"));
    ASSERT_NE(taxRates, nullptr);
    EXPECT_EQ(taxRates->runtime, 1);
    EXPECT_EQ(taxRates->changelog, 1);
}

TEST(MasterdataWiring, ThePortalRebroadcastRecordsCloudRecordsThroughTheDistributionService) {
    LanRegister reg;
    reg.providers().setSettings(lanSettings(reg.deviceId, VenquilDeviceRole::hub));
    // Comes after the hub settings are stored, since the start works from the current settings.
    // The event id check at the end depends on this running hub.
    ASSERT_TRUE(runToEnd(reg.notifier().startFromCurrentSettings()).ok());
    reg.db.run([](AppDatabase& d) {
        TaxRateEntry rate;
        rate.id = QStringLiteral("tax-cloud");
        rate.tenantId = QStringLiteral("tenant-1");
        rate.name = QStringLiteral("Hoog");
        rate.rateBps = 2100;
        rate.isActive = true;
        rate.version = 4;
        rate.source = MasterdataSource::cloud;
        rate.createdAt = rate.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        // Stored straight through the repository, without dispatching an event, so the rebroadcast
        // has a cloud record to pick up.
        TaxRateRepository(d).create(rate);
    });
    const MasterdataChangelogBackfillFactory factory = masterdataChangelogBackfillFactory();
    // Declared before the backfill because the context's log callback writes into it by reference.
    std::vector<QString> lines;
    const MasterdataChangelogBackfillContext context{
        reg.deviceId, QStringLiteral("loc-1"), QStringLiteral("tenant-1"),
        [&lines](const QString& line) { lines.push_back(line); }};
    const std::unique_ptr<MasterdataChangelogBackfill> backfill = factory(reg.db.database(), context);
    const TaskOutcome<qint64> recorded =
        runToEnd(backfill->rebroadcastCloudChanges(reg.deps->masterdata->hubDistribution()));
    ASSERT_TRUE(recorded.ok());
    // A lower bound, as the test only needs its own record to be among those recorded; the lookup
    // below confirms that it is.
    EXPECT_GE(recorded.value(), 1);
    const auto entry = reg.db.run([](AppDatabase& d) {
        return MasterdataChangelogRepository(d).latestFor(QStringLiteral("tax-cloud"),
                                                          QStringLiteral("tax_rate"));
    });
    ASSERT_TRUE(entry.has_value());
    EXPECT_GE(entry->version, 4); // never below the stored version
    // Recorded on the running hub: the event id comes from its sequence.
    EXPECT_TRUE(entry->eventId.value_or(QString()).startsWith(QStringLiteral("hub-evt-")));
}

TEST(VenquilNetworkProviders, HydrateLoadsTheStoredSettingsOrTheDefaults) {
    LanRegister reg;
    PosShellDependenciesProvider notProvided;
    // Without dependencies the load still ends ok and leaves the settings empty, instead of
    // filling in defaults.
    ASSERT_TRUE(runToEnd(hydrateVenquilNetworkSettings(notProvided, reg.providers())).ok());
    EXPECT_FALSE(reg.providers().settings().has_value());

    PosShellDependenciesProvider provided;
    provided.provide(reg.deps.get());
    ASSERT_TRUE(runToEnd(hydrateVenquilNetworkSettings(provided, reg.providers())).ok());
    ASSERT_TRUE(reg.providers().settings().has_value());
    // Nothing has been saved yet, so these are the defaults: the hub role with the LAN switched
    // off, under the register's own device id.
    EXPECT_EQ(reg.providers().settings()->role, VenquilDeviceRole::hub);
    EXPECT_FALSE(reg.providers().settings()->networkEnabled);
    EXPECT_EQ(reg.providers().settings()->deviceId, reg.deviceId);

    const VenquilNetworkSettings satellite =
        lanSettings(reg.deviceId, VenquilDeviceRole::satellite, true, QStringLiteral("http://10.0.0.5:8765"));
    // Saved behind the providers' back, so only the second load can bring it in. That load must
    // replace the settings already held.
    reg.db.run([&](AppDatabase& d) { NetworkSettingsRepository(d).save(satellite); });
    ASSERT_TRUE(runToEnd(hydrateVenquilNetworkSettings(provided, reg.providers())).ok());
    EXPECT_EQ(reg.providers().settings()->role, VenquilDeviceRole::satellite);
    EXPECT_EQ(reg.providers().settings()->hubEndpoint, QStringLiteral("http://10.0.0.5:8765"));
    provided.provide(nullptr);
}

// Existence depends on the role and a non-blank address. Two spaces count as no address, a hub
// gets none even with one, and switching the LAN off makes no difference.
TEST(VenquilNetworkProviders, ViaHoofdkassaExistsOnlyForASatelliteWithAHubAddress) {
    struct Case {
        const char* name;
        std::optional<VenquilNetworkSettings> settings;
        bool exists;
    };
    const QString id = QStringLiteral("kassa-1");
    const std::vector<Case> cases = {
        {"no settings", std::nullopt, false},
        {"hub", lanSettings(id, VenquilDeviceRole::hub, true, QStringLiteral("http://10.0.0.5:8765")), false},
        {"satellite without address", lanSettings(id, VenquilDeviceRole::satellite), false},
        {"satellite with a blank address",
         lanSettings(id, VenquilDeviceRole::satellite, true, QStringLiteral("  ")), false},
        {"satellite, LAN off",
         lanSettings(id, VenquilDeviceRole::satellite, false, QStringLiteral("http://h:8765")), true},
        {"satellite", lanSettings(id, VenquilDeviceRole::satellite, true, QStringLiteral("http://h:8765")),
         true},
    };
    for (const Case& c : cases) {
        // The getter returns null to mimic a register without a running runtime. The route must
        // still exist for the right settings and pass that null on when called.
        const ViaHoofdkassa via = viaHoofdkassaFor(c.settings, [] { return nullptr; });
        EXPECT_EQ(static_cast<bool>(via), c.exists) << c.name;
        if (via) {
            EXPECT_EQ(via(), nullptr) << c.name << ": no runtime runs";
        }
    }
}

TEST(VenquilNetworkProviders, StateHoldersSignalRealChangesOnly) {
    VenquilNetworkProviders providers;
    std::vector<std::pair<NetworkUiStatus, NetworkUiStatus>> changes;
    int settingsChanges = 0;
    QObject::connect(
        &providers, &VenquilNetworkProviders::uiStatusChanged, &providers,
        [&](NetworkUiStatus previous, NetworkUiStatus next) { changes.emplace_back(previous, next); });
    QObject::connect(&providers, &VenquilNetworkProviders::settingsChanged, &providers,
                     [&] { ++settingsChanges; });
    // Equals the starting status, so it signals nothing. With the repeated reconnecting also
    // silent, four calls give two changes, each carrying the previous and the next status.
    providers.setUiStatus(NetworkUiStatus::disabled);
    providers.setUiStatus(NetworkUiStatus::reconnecting);
    providers.setUiStatus(NetworkUiStatus::reconnecting);
    providers.setUiStatus(NetworkUiStatus::hubConnected);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], std::make_pair(NetworkUiStatus::disabled, NetworkUiStatus::reconnecting));
    EXPECT_EQ(changes[1], std::make_pair(NetworkUiStatus::reconnecting, NetworkUiStatus::hubConnected));
    const VenquilNetworkSettings hub = lanSettings(QStringLiteral("kassa-1"), VenquilDeviceRole::hub);
    // The first call goes from no settings to hub and signals; the second passes equal settings
    // and does not, so the count stays at 1.
    providers.setSettings(hub);
    providers.setSettings(hub);
    EXPECT_EQ(settingsChanges, 1);
    EXPECT_EQ(providers.telemetry().reconnectCount, 0);
    EXPECT_EQ(providers.telemetry().sseReconnectAttempt, 0);
    EXPECT_EQ(providers.joinNotifier().snapshot().state, SatelliteJoinState::demo);
}

} // namespace masterdata_wiring_test
