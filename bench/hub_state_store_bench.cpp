// The hub state store on its database worker: one durable receipt number drawn through the store (one job
// per draw, waited for, as a route handler does) against the same metadata row upserted with raw sqlite3
// calls on the same file; and one whole-state save of a busy location (30 registers, 100 table orders
// and 200 sale receipts in the file). The hub keeps SQLite's default rollback journal and settings, and
// so does the raw side.
//
// A whole-state save rewrites the locks, sessions, registers with their presence, the pairing offer and
// the metadata; table orders and sale receipts keep rows of their own (written when they change), so
// they are in the file the save works on but are not rewritten by it.

#include "core/hub/hub_database.h"
#include "core/hub/hub_state_persistence.h"
#include "core/hub/hub_state_store.h"
#include "core/runtime/clock.h"
#include "raw_insert.h"
#include "support/hub_bench_store.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>

using namespace venquil;

namespace hub_state_store_bench {

using bench::hubBenchStart;
using bench::HubBenchStore;

constexpr int kHubBenchSatellites = 29; // with the main register itself: 30 registers
constexpr int kHubBenchTableOrders = 100;
constexpr int kHubBenchSaleReceipts = 200;
constexpr const char* kHubBenchReceiptKey = "loc-1";
constexpr const char* kHubBenchReceiptRow = "seq:bon:loc-1";

QString hubBenchSatellite(int n) {
    return QStringLiteral("sat-%1").arg(n % kHubBenchSatellites + 1);
}

// "<prefix><n>" as UTF-8 text.
std::string hubBenchId(const char* prefix, int n) {
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n).toStdString();
}

Json hubBenchOrderLines(int lines) {
    Json out = Json::array();
    for (int i = 0; i < lines; ++i)
        out.push_back({{"productId", hubBenchId("prod-", i + 1)},
                       {"name", "Verse munthee"},
                       {"quantity", 1 + i % 3},
                       {"unitPriceCents", 350 + 25 * i}});
    return out;
}

// A busy location: 29 satellites seen in the last minute besides the main register, 100 open table
// orders and 200 sale receipts, all written through the store in one transaction (quick to set up).
void seedHubBenchLocation(HubBenchStore& hub) {
    HubStateSnapshot snapshot;
    const QDateTime at = hubBenchStart();
    for (int i = 0; i < kHubBenchSatellites; ++i) {
        HubRegisteredDevice device;
        device.deviceId = hubBenchSatellite(i);
        device.displayName = QStringLiteral("Kassa %1").arg(i + 2);
        device.pairedAt = at.addDays(-30);
        device.lastSeenAt = at.addSecs(-(i % 60));
        device.connectionStatus = HubDeviceConnectionStatus::online;
        device.lastCommandAt = at.addSecs(-(i % 90));
        device.lastKnownIp = QStringLiteral("127.0.0.%1").arg(i + 2);
        snapshot.registeredDevices.push_back(device);
        snapshot.lastSeenAt[device.deviceId] = device.lastSeenAt;
        snapshot.lastCommandAt[device.deviceId] = *device.lastCommandAt;
        snapshot.connectionStatus[device.deviceId] = device.connectionStatus;
    }
    hub.database()
        .run([&](HubDatabase& d) {
            HubStateStore& store = hub.store();
            d.connection().transaction([&] {
                store.importSnapshot(snapshot);
                store.configureHubPresentation(QStringLiteral("hub-1"), QStringLiteral("inst-1"),
                                               QStringLiteral("Centrum"),
                                               QStringLiteral("http://127.0.0.1:8765"));
                store.refreshPairingCode(QStringLiteral("hub-1"));
                for (int i = 0; i < kHubBenchTableOrders; ++i) {
                    const QString orderId = QStringLiteral("order-%1").arg(i + 1);
                    store.upsertTableOrderSnapshot(orderId,
                                                   {{"orderId", orderId.toStdString()},
                                                    {"sourceDeviceId", hubBenchSatellite(i).toStdString()},
                                                    {"tableId", hubBenchId("t", i + 1)},
                                                    {"orderNumber", i + 1},
                                                    {"locationId", "loc-1"},
                                                    {"status", "open"},
                                                    {"lines", hubBenchOrderLines(6)}});
                }
                for (int i = 0; i < kHubBenchSaleReceipts; ++i) {
                    const Json document = {{"lines", hubBenchOrderLines(4)}, {"payments", {{"cash", 1250}}}};
                    store.upsertSaleReceipt({{"saleId", hubBenchId("sale-", i + 1)},
                                             {"locationId", "loc-1"},
                                             {"sourceDeviceId", hubBenchSatellite(i).toStdString()},
                                             {"deviceLabel", "Terras"},
                                             {"createdAt", at.addSecs(-60 * (kHubBenchSaleReceipts - i))
                                                               .toString(Qt::ISODateWithMs)
                                                               .toStdString()},
                                             {"totalCents", 1250 + i},
                                             {"receiptPayloadJson", document.dump()}});
                }
            });
        })
        .waitForFinished();
}

// The value of one metadata row, read on `db`; empty when there is none.
std::string hubBenchMetadataValue(sqlite3* db, const char* key) {
    bench::RawStatement select(db, "SELECT value FROM hub_runtime_metadata_rows WHERE key = ?");
    select.bind(1, std::string(key));
    const int rc = sqlite3_step(select.handle());
    bench::check(db, rc, "read metadata row");
    if (rc != SQLITE_ROW)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.handle(), 0));
    return text ? text : "";
}

// One job per draw, waited for. "job_us" is the time the draw took on the worker, "handoff_us" the rest
// of the round trip.
void hubBenchDraws(benchmark::State& state) {
    HubBenchStore hub;
    seedHubBenchLocation(hub);
    const QString key = QString::fromLatin1(kHubBenchReceiptKey);
    qint64 drawn = 0;
    double jobSeconds = 0;
    double totalSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const qint64 next =
            hub.database()
                .run([&](HubDatabase&) {
                    const auto jobStart = std::chrono::steady_clock::now();
                    const qint64 value = hub.store().nextReceiptSequence(key);
                    jobSeconds +=
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - jobStart).count();
                    return value;
                })
                .result();
        totalSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (next != ++drawn)
            throw bench::RawSqliteError("the store handed out " + std::to_string(next) + " instead of " +
                                        std::to_string(drawn));
    }
    state.counters["job_us"] = benchmark::Counter(jobSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["handoff_us"] =
        benchmark::Counter((totalSeconds - jobSeconds) * 1e6, benchmark::Counter::kAvgIterations);
    const std::string stored =
        hub.database()
            .run([](HubDatabase& d) {
                return hubBenchMetadataValue(d.connection().handle(), kHubBenchReceiptRow);
            })
            .result();
    if (stored != std::to_string(drawn))
        throw bench::RawSqliteError(std::string(kHubBenchReceiptRow) + " holds '" + stored + "' instead of " +
                                    std::to_string(drawn));
}

void BM_HubStateReceiptSequenceDraw(benchmark::State& state) {
    bench::runOrSkip(state, [&] { hubBenchDraws(state); });
}
BENCHMARK(BM_HubStateReceiptSequenceDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same row of the same file, upserted in autocommit with a statement prepared once; store and
// database are closed first, so nothing else holds the file.
void BM_HubStateRawReceiptSequenceUpsert(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        HubBenchStore hub;
        seedHubBenchLocation(hub);
        // The row exists, as after the first draw.
        hub.database()
            .run([&](HubDatabase&) {
                hub.store().nextReceiptSequence(QString::fromLatin1(kHubBenchReceiptKey));
            })
            .waitForFinished();
        const std::string path = hub.file();
        const std::int64_t updatedAt = hub.nowSeconds();
        hub.close();
        sqlite3* db = bench::openChecked(path);
        try {
            std::int64_t counter = 0;
            {
                bench::RawStatement upsert(db,
                                           "INSERT INTO hub_runtime_metadata_rows (key, value, updated_at) "
                                           "VALUES (?, ?, ?) ON CONFLICT(key) DO UPDATE SET value = "
                                           "excluded.value, updated_at = excluded.updated_at");
                for (auto _ : state) {
                    upsert.bind(1, std::string(kHubBenchReceiptRow))
                        .bind(2, std::to_string(++counter))
                        .bind(3, updatedAt);
                    upsert.runChanging(1);
                }
            }
            const std::string stored = hubBenchMetadataValue(db, kHubBenchReceiptRow);
            if (stored != std::to_string(counter))
                throw bench::RawSqliteError(std::string(kHubBenchReceiptRow) + " holds '" + stored +
                                            "' instead of " + std::to_string(counter));
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
        bench::check(db, sqlite3_close(db), "close " + path);
    });
}
BENCHMARK(BM_HubStateRawReceiptSequenceUpsert)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One whole-state save of the busy location per job, waited for; afterwards the file must hold the 30
// registers with their presence, the 100 table orders and the 200 sale receipts.
void BM_HubStateWholeSave(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        HubBenchStore hub;
        seedHubBenchLocation(hub);
        hub.database()
            .run([&](HubDatabase&) {
                hub.store().nextReceiptSequence(QString::fromLatin1(kHubBenchReceiptKey));
            })
            .waitForFinished();
        for (auto _ : state)
            hub.database().run([&](HubDatabase&) { hub.store().flushPersistence(); }).waitForFinished();
        const auto counts = hub.database()
                                .run([](HubDatabase& d) { return bench::rowCounts(d.connection().handle()); })
                                .result();
        const auto expect = [&](const std::string& table, std::int64_t rows) {
            const auto it = counts.find(table);
            const std::int64_t found = it == counts.end() ? -1 : it->second;
            if (found != rows)
                throw bench::RawSqliteError(table + " holds " + std::to_string(found) + " rows instead of " +
                                            std::to_string(rows));
        };
        expect("hub_registered_device_rows", kHubBenchSatellites + 1);
        expect("hub_network_device_presence", kHubBenchSatellites + 1);
        expect("hub_active_pairing_rows", 1);
        expect("hub_order_snapshot_rows", kHubBenchTableOrders);
        expect("hub_sale_receipt_rows", kHubBenchSaleReceipts);
    });
}
BENCHMARK(BM_HubStateWholeSave)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace hub_state_store_bench
