// An extra register joining its main register over loopback: the whole join bootstrap (location context,
// every page of the change feed, wipe and apply in one transaction, printer targets, minimum data gate
// and parity gate) of a location with 20 000 products, each with a price and a barcode, and one user.
// Each iteration starts from a new, empty register file; only the run is timed. Reported: the run's time
// and the master data changes applied per second.

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/domain/masterdata_sync_entries.h"
#include "core/masterdata/masterdata_apply_handlers.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/masterdata/masterdata_apply_targets.h"
#include "core/masterdata/parity/masterdata_parity_diagnostics.h"
#include "core/masterdata/snapshots/catalogue_snapshots.h"
#include "core/masterdata/snapshots/user_snapshots.h"
#include "core/network/join/satellite_join_state.h"
#include "core/repositories/catalogue/product_barcode_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/runtime/clock.h"
#include "services/hub/venquil_hub_server.h"
#include "services/masterdata/masterdata_reconnect_resync_service.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/network/join/satellite_bootstrap_orchestrator.h"
#include "support/bench_application.h"
#include "support/hub_bench_server.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace venquil;

namespace satellite_join_bench {

// Sets the size of the one generated location behind both groups of benchmarks. joinBenchLocation
// turns it into change events, which are written once to a hub's changelog, for the join runs to
// fetch over HTTP, and once to a local changelog file, for the feed page reads. Both fixtures are
// built on first use and shared by later runs, so nothing may write to them in between. The feed
// depths further down are fixed numbers that fit this size: with fewer products the deepest page
// would no longer be full and its benchmark would be skipped.
constexpr int kJoinBenchProducts = 20000;
// A product, its price and its barcode each, and the one user.
constexpr qint64 kJoinBenchChanges = 3LL * kJoinBenchProducts + 1;
// Stamped on the events and their snapshots, given to the hub client and bound in the feed
// queries. These must agree, since the scan query filters on the tenant and would return no rows
// for another one.
const QString kJoinBenchTenant = QStringLiteral("tenant-1");

// The instant that the events' times are offsets from. As a function-local static it is built on
// the first call.
const QDateTime& joinBenchChangedAt() {
    static const QDateTime at(QDate(2026, 3, 2), QTime(11, 0, 0), Qt::UTC);
    return at;
}

// `second` is an offset from joinBenchChangedAt, so a negative value lies before it: -3600 gives
// 10:00:00 UTC. The snapshot is taken by value and moved into the event, which saves a second copy
// of the JSON.
MasterdataChangeEvent joinBenchChange(const QString& type, const QString& id, Json snapshot, int second) {
    MasterdataChangeEvent event;
    event.entityType = type;
    event.entityId = id;
    event.version = 1;
    // Spread over the hour before, a few changes per second, as a portal import leaves them.
    event.changedAt = joinBenchChangedAt().addSecs(second);
    event.sourceDeviceId = QStringLiteral("hub-main");
    event.snapshot = std::move(snapshot);
    event.tenantId = kJoinBenchTenant;
    return event;
}

std::vector<MasterdataChangeEvent> joinBenchLocation() {
    std::vector<MasterdataChangeEvent> events;
    // Room for 3 × 20 000 + 1 = 60 001 events, so the vector does not reallocate while it is
    // filled.
    events.reserve(static_cast<std::size_t>(kJoinBenchChanges));
    const QDateTime at = joinBenchChangedAt();
    for (int i = 0; i < kJoinBenchProducts; ++i) {
        // Padded to five digits, so 42 becomes p-00042 and the last product is p-19999. The price
        // and barcode ids are built from this id and stay unique with it.
        const QString id = QStringLiteral("p-%1").arg(i, 5, 10, QLatin1Char('0'));
        // Integer division spreads the products evenly: product 0 falls at -3600, product 10 000
        // at -1800 and product 19 999 at -3600 + 3599 = -1. Each second therefore holds five or
        // six products, or 15 to 18 changes with the same time, which is why a feed cursor needs
        // the id as well as the time.
        const int second = -3600 + i * 3600 / kJoinBenchProducts;
        schema::Product product;
        product.id = id;
        product.tenantId = kJoinBenchTenant;
        product.name = QStringLiteral("Artikel %1").arg(i);
        product.productType = QStringLiteral("standaard");
        product.taxRateId = QStringLiteral("btw-laag");
        product.revenueGroupId = QStringLiteral("rg-dranken");
        product.isActive = true;
        product.version = 1;
        product.source = QStringLiteral("hub");
        product.createdAt = at;
        product.updatedAt = at;
        events.push_back(joinBenchChange(QStringLiteral("product"), id, productSnapshot(product), second));

        schema::ProductPrice price;
        price.id = id + QStringLiteral("-prijs");
        price.tenantId = kJoinBenchTenant;
        price.productId = id;
        price.priceType = QStringLiteral("default");
        // Prices run from 150 to 1049 cents and repeat after 900 products.
        price.priceCents = 150 + i % 900;
        price.isDefault = true;
        price.isActive = true;
        price.version = 1;
        price.source = QStringLiteral("hub");
        price.createdAt = at;
        price.updatedAt = at;
        events.push_back(
            joinBenchChange(QStringLiteral("product_price"), price.id, productPriceSnapshot(price), second));

        schema::ProductBarcode barcode;
        barcode.id = id + QStringLiteral("-ean");
        barcode.tenantId = kJoinBenchTenant;
        barcode.productId = id;
        // Five fixed digits and the product number padded to eight make 13 digits, different for
        // each product: product 42 gets 8710000000042.
        barcode.barcode = QStringLiteral("87100%1").arg(i, 8, 10, QLatin1Char('0'));
        barcode.barcodeType = QStringLiteral("ean13");
        barcode.isPrimary = true;
        barcode.createdAt = at;
        barcode.updatedAt = at;
        events.push_back(joinBenchChange(QStringLiteral("product_barcode"), barcode.id,
                                         productBarcodeSnapshot(barcode), second));
    }
    schema::LocalUser user;
    user.id = QStringLiteral("u-anna");
    user.tenantId = kJoinBenchTenant;
    user.displayName = QStringLiteral("Anna");
    user.loginCode = QStringLiteral("anna");
    user.pinCode = QStringLiteral("1234");
    user.role = QStringLiteral("manager");
    user.permissionsJson = QStringLiteral("[]");
    user.isActive = true;
    user.createdAt = at;
    user.updatedAt = at;
    // Offset 0 is one second after the last products, so the user is the newest change and comes
    // last in a feed ordered by time.
    events.push_back(joinBenchChange(QStringLiteral("user"), user.id, localUserSnapshot(user), 0));
    return events;
}

// The main register with the location's master data in its changelog, and the joining device paired.
struct JoinBenchHub {
    JoinBenchHub() {
        // The job below captures this vector by reference. That holds because the constructor
        // waits for the job to finish before the vector goes out of scope.
        const std::vector<MasterdataChangeEvent> events = joinBenchLocation();
        server.registerDatabase()
            .run([&events](AppDatabase& database) {
                MasterdataChangelogRepository changelog(database);
                // One transaction around all 60 001 appends. Without it SQLite would commit each
                // append on its own, and the set-up would take far longer.
                database.connection().transaction([&] {
                    for (const auto& event : events)
                        changelog.appendApplied(event, QString(),
                                                QUuid::createUuid().toString(QUuid::WithoutBraces));
                });
            })
            .waitForFinished();
        device = server.pairDevice(QStringLiteral("sat-1"));
    }

    bench::HubBenchServer server;
    bench::HubBenchDevice device;
};

// A new, empty extra register: its own file, the apply path as the LAN wiring builds it, the join state
// machine and the parity check.
struct JoinBenchRegister {
    // The member initialisers and the body follow the dependencies: the path comes from the
    // folder, the repositories take the database, the notifier takes the clock, and the resync
    // service takes the distribution service. The four apply targets match the four entity types
    // that joinBenchLocation produces; a new type there needs its target here too.
    JoinBenchRegister()
        : database([path = folder.path()] { return path; }), products(database), prices(database),
          barcodes(database), users(database), guard([] { return RuntimeMasterdataAuthority::replica; }),
          notifier(clock), parity(database) {
        MasterdataApplyTargets targets;
        targets.products = &products;
        targets.productPrices = &prices;
        targets.productBarcodes = &barcodes;
        targets.localUsers = &users;
        MasterdataApplyHandlers::install(registry, targets);
        MasterdataDistributionParts parts;
        parts.database = &database;
        parts.guard = &guard;
        parts.applyRegistry = &registry;
        distribution = std::make_unique<RuntimeMasterdataDistributionService>(std::move(parts));
        resync = std::make_unique<MasterdataReconnectResyncService>(database, *distribution,
                                                                    MasterdataJoinApplyParts{&registry});
    }

    // Hands out pointers to this object's own members, so they hold only while the register lives
    // and stays at its address. The benchmark keeps it on the heap and lets go of it only after
    // the run has returned.
    SatelliteBootstrapInputs inputs() {
        SatelliteBootstrapInputs in;
        in.database = &database;
        in.resyncService = resync.get();
        in.joinNotifier = &notifier;
        in.locationContextHolder = &contextHolder;
        in.parityDiagnostics = &parity;
        // A register switched to the satellite role empties its master data in its first join.
        in.wipeBeforeSync = true;
        in.clock = &clock;
        return in;
    }

    // Declared before the database on purpose. Members are destroyed in reverse order, so the
    // database goes first and the folder with its file is removed last. The same order takes the
    // services down before the repositories and the registry they point to.
    QTemporaryDir folder;
    AppDatabase database;
    ProductRepository products;
    ProductPriceRepository prices;
    ProductBarcodeRepository barcodes;
    LocalUserRepository users;
    MasterdataApplyRegistry registry;
    RuntimeMasterdataAuthorityGuard guard;
    std::unique_ptr<RuntimeMasterdataDistributionService> distribution;
    std::unique_ptr<MasterdataReconnectResyncService> resync;
    // Stands still at 12:00, an hour after the newest change, so the time the join reads from it
    // is the same in every run. It must stay above the notifier, which is constructed from it.
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC)};
    SatelliteJoinNotifier notifier;
    SatelliteLocationContextHolder contextHolder;
    MasterdataParityDiagnostics parity;
};

void BM_SatelliteJoinBootstrap20kProducts(benchmark::State& state) {
    // Static, so the 60 001 changes are written and the device is paired once, however often the
    // benchmark library calls this function. It is built before the timed loop starts.
    static JoinBenchHub& hub = bench::keptToTheEnd(new JoinBenchHub());
    const QString baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(hub.server.port());
    VenquilHubHttpClientOptions options;
    options.deviceSecret = [secret = hub.device.secret] { return std::optional<QString>(secret); };
    qint64 applied = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto joining = std::make_unique<JoinBenchRegister>();
        VenquilHubHttpClient client(baseUrl, hub.device.id, QStringLiteral("loc-1"), kJoinBenchTenant,
                                    options);
        SatelliteBootstrapOrchestrator orchestrator(joining->inputs());
        state.ResumeTiming();

        const SatelliteBootstrapResult result = QCoro::waitFor(orchestrator.run(client));

        state.PauseTiming();
        // Success alone is not enough: a join that applied fewer changes would look faster than it
        // is. The count must be exactly 60 001.
        if (!result.success || result.appliedEvents != kJoinBenchChanges) {
            state.SkipWithError("the join did not take the whole location");
            break;
        }
        applied += result.appliedEvents;
        // Destroyed here, while the clock is stopped. Left to the end of the loop body, closing
        // the database and deleting its folder would fall after ResumeTiming and be counted as
        // join time.
        joining.reset();
        state.ResumeTiming();
    }
    // kIsRate divides the total by the measured time. Three joins apply 180 003 changes, so 6
    // seconds of measured time would report about 30 000 per second.
    state.counters["changes/s"] =
        benchmark::Counter(static_cast<double>(applied), benchmark::Counter::kIsRate);
    state.counters["changes"] = static_cast<double>(kJoinBenchChanges);
}

// Real time, because database jobs run on a worker and the calling thread's CPU time would miss
// them. The count is fixed at three joins instead of being chosen by the library.
BENCHMARK(BM_SatelliteJoinBootstrap20kProducts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One page of 200 changes of that location's feed, at the depth given (the changes before it already
// taken): by keyset through the store as the hub's feed route reads it, and by the route's former
// statement, whose OR of two bounds scans the feed from its start. Both return the same rows.
constexpr int kFeedPage = 200;

// The same changes as the hub's, in a local file, so that the page reads are measured without
// HTTP. The folder is declared before the database, so it outlives it.
struct FeedBenchFile {
    FeedBenchFile() : database([path = folder.path()] { return path; }) {
        const std::vector<MasterdataChangeEvent> events = joinBenchLocation();
        database
            .run([&events](AppDatabase& d) {
                MasterdataChangelogRepository changelog(d);
                d.connection().transaction([&] {
                    for (const auto& event : events)
                        changelog.appendApplied(event, QString(),
                                                QUuid::createUuid().toString(QUuid::WithoutBraces));
                });
            })
            .waitForFinished();
    }
    // The last row before the page at `depth`, as the previous page's cursor names it.
    std::pair<QDateTime, QString> cursorAt(int depth) {
        // Depth counts the changes already taken and starts at 1: depth 1 reads offset 0, the
        // first row, and the page then begins at the second. The ordering must be the same as in
        // the page queries, or the cursor would name another place in the feed. There is no tenant
        // filter here, which makes no difference because all events carry one tenant.
        return database
            .run([depth](AppDatabase& d) {
                const auto rows = schema::masterdataChangelogTable().select(
                    d.connection(), "ORDER BY changed_at, id LIMIT 1 OFFSET ?",
                    static_cast<qint64>(depth - 1));
                if (rows.empty())
                    throw std::runtime_error("the feed is shorter than the depth asked");
                return std::make_pair(rows.front().changedAt, rows.front().id);
            })
            .result();
    }

    QTemporaryDir folder;
    AppDatabase database;
};

FeedBenchFile& feedBenchFile() {
    static FeedBenchFile& file = bench::keptToTheEnd(new FeedBenchFile());
    return file;
}

std::vector<schema::MasterdataChangelogData> feedPageByScan(AppDatabase& d, const QDateTime& since,
                                                            const QString& afterId) {
    // The time is bound twice, once for later changes and once for those of the same instant with
    // a greater id. After a cursor of (10:00:05, b), the row (10:00:05, a) is left out, while
    // (10:00:05, c) and (10:00:06, a) are returned. Without the second half, the rest of the
    // cursor's second would be lost.
    return schema::masterdataChangelogTable().select(
        d.connection(),
        "WHERE (tenant_id IS NULL OR tenant_id = '' OR tenant_id = ?) AND (changed_at > ? OR (changed_at = ? "
        "AND id > ?)) ORDER BY changed_at, id LIMIT ?",
        kJoinBenchTenant, since, since, afterId, static_cast<qint64>(kFeedPage));
}

// Runs either reader under the same conditions: same file, same cursor, looked up before timing
// starts, and one database job per iteration. `read` must return a container. Only its size leaves
// the job, so freeing the rows is part of the measured time.
template <typename Read> void feedPageAtDepth(benchmark::State& state, Read read) {
    FeedBenchFile& file = feedBenchFile();
    const auto [since, afterId] = file.cursorAt(static_cast<int>(state.range(0)));
    std::size_t rows = 0;
    for (auto _ : state) {
        // The structured bindings are copied into the lambda by name, since C++17 does not allow
        // capturing them directly.
        rows = file.database
                   .run([&, since = since, afterId = afterId](AppDatabase& d) {
                       return read(d, since, afterId).size();
                   })
                   .result();
        benchmark::DoNotOptimize(rows);
    }
    // Checks the last iteration's page only; the file does not change between reads, so the
    // earlier ones held the same rows.
    if (rows != static_cast<std::size_t>(kFeedPage))
        state.SkipWithError("the page did not hold 200 changes");
}

void BM_FeedPageByKeyset(benchmark::State& state) {
    feedPageAtDepth(state, [](AppDatabase& d, const QDateTime& since, const QString& afterId) {
        return MasterdataChangelogRepository(d).listFeedPage(kJoinBenchTenant, since, afterId, kFeedPage);
    });
}
// The start, the middle and nearly the end of the feed. At 59 800 there are 60 001 - 59 800 = 201
// changes left, just enough for a full page of 200.
BENCHMARK(BM_FeedPageByKeyset)->Arg(1)->Arg(30000)->Arg(59800)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FeedPageByScan(benchmark::State& state) {
    feedPageAtDepth(state, feedPageByScan);
}
// Keep these depths equal to those of the keyset benchmark, so that the two can be compared line
// by line.
BENCHMARK(BM_FeedPageByScan)->Arg(1)->Arg(30000)->Arg(59800)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace satellite_join_bench
