// Finalizing one sale (10 lines, 2 payments, every step with fakes for the network collaborators) through
// the bus on a file of 1 000, 10 000, 20 000 and 100 000 earlier real finalizations, against the same reads
// and writes with raw sqlite3 calls in one transaction. Both paths must grow the file by the same rows, or
// the benchmark stops.

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"

#include <QTemporaryDir>

#include "raw_insert.h"
#include "support/register_fixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

using namespace venquil;
using namespace venquil::bench;

namespace finalize_sale_bench {

using Growth = std::map<std::string, std::int64_t>;

// What one real finalization does to the file, learnt from a first finalization on the copy.
struct FinalizationShape {
    Growth seeding;      // rows the open order brings
    Growth finalization; // rows the finalization adds
    std::shared_ptr<RowTemplates> rows;
};

QDateTime benchTimeOf(qint64 n) {
    return kBenchTime.addSecs(n);
}

// Seeds order "order-<n>" and finalizes it, on the database's worker.
FinalizationShape learnShape(AppDatabase& database, bool keepRows) {
    return database
        .run([keepRows](AppDatabase& d) {
            sqlite3* db = d.connection().handle();
            FinalizationShape shape;
            const auto start = rowCounts(db);
            seedOpenOrder(d, QStringLiteral("order-0"), benchTimeOf(0));
            const auto seeded = rowCounts(db);
            const auto before = maxRowIds(db);
            traceStatements(db, true, "one finalization");
            const bool finalized = finalizeOrder(d, QStringLiteral("order-0"), 0, benchTimeOf(0));
            traceStatements(db, false, "one finalization");
            if (!finalized)
                throw RawSqliteError("the first finalization failed");
            shape.seeding = rowGrowth(start, seeded);
            shape.finalization = rowGrowth(seeded, rowCounts(db));
            if (keepRows)
                shape.rows = std::make_shared<RowTemplates>(db, before);
            return shape;
        })
        .result();
}

// Earlier sales on the file, so the growth of a finalization's cost with its history shows.
void historySizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("earlier_sales")->Arg(1000)->Arg(10000)->Arg(earlierFinalizations())->Arg(100000);
}

Growth sum(const Growth& a, const Growth& b) {
    Growth out = a;
    for (const auto& [table, count] : b)
        out[table] += count;
    return out;
}

void BM_FinalizeSaleThroughBus(benchmark::State& state) {
    runOrSkip(state, [&] {
        QTemporaryDir dir;
        copyOfEarlierSalesFile(dir, static_cast<int>(state.range(0)));
        AppDatabase database([&] { return dir.path(); });
        // Opens the file and lets every store make its indexes outside the measurement.
        const FinalizationShape shape = learnShape(database, false);
        const Growth start =
            database.run([](AppDatabase& d) { return rowCounts(d.connection().handle()); }).result();
        qint64 n = 0;
        for (auto _ : state) {
            const qint64 id = ++n;
            const QString orderId = QStringLiteral("order-%1").arg(id);
            state.PauseTiming();
            database.run([orderId, id](AppDatabase& d) { seedOpenOrder(d, orderId, benchTimeOf(id)); })
                .waitForFinished();
            state.ResumeTiming();
            const bool ok = database
                                .run([orderId, id](AppDatabase& d) {
                                    return finalizeOrder(d, orderId, id, benchTimeOf(id));
                                })
                                .result();
            if (!ok)
                throw RawSqliteError("finalization " + std::to_string(id) + " failed");
        }
        const Growth end =
            database.run([](AppDatabase& d) { return rowCounts(d.connection().handle()); }).result();
        expectSameGrowth(scaled(sum(shape.seeding, shape.finalization), n), rowGrowth(start, end),
                         "the finalizations");
    });
}
BENCHMARK(BM_FinalizeSaleThroughBus)->Apply(historySizes)->Unit(benchmark::kMicrosecond);

// The finalization's statements by hand, as the command runs them (VENQUIL_BENCH_STATEMENTS lists them):
// its reads (the command record, the order, the expired-lock sweep and its lock, lines and payments, the
// payment methods, an earlier sale of the order, the receipt counter, the drawer period and the two
// drawer-movement key lookups, the printers, the receipt layout, the fiscal chain head, the line's VAT
// rate and revenue group), the rows a real finalization inserted (copied from the first one, keys made
// unique), its updates of the receipt counter, the payments, the order and the lock it releases, and its
// 13 savepoints. It writes what the command writes: the sale with its lines and payments, two drawer
// movements, three print documents with their journal rows, the fiscal entry, the audit and outbox rows
// and the command record. Only the order differs: the copied rows go in together.
void BM_FinalizeSaleRawSqlite(benchmark::State& state) {
    runOrSkip(state, [&] {
        QTemporaryDir dir;
        copyOfEarlierSalesFile(dir, static_cast<int>(state.range(0)));
        Growth seeding;
        Growth finalization;
        std::shared_ptr<RowTemplates> rows;
        {
            // The shape comes from the real command on this copy; the raw path then works on the file alone.
            AppDatabase database([&] { return dir.path(); });
            FinalizationShape shape = learnShape(database, true);
            seeding = shape.seeding;
            finalization = shape.finalization;
            rows = std::move(shape.rows);
            if (rows->growth() != finalization)
                throw RawSqliteError("the copied rows (" + describe(rows->growth()) +
                                     ") are not what the finalization added (" + describe(finalization) +
                                     ")");
            // The open orders of the raw runs are seeded by the stores, before the measurement.
            database
                .run([&state](AppDatabase& d) {
                    for (qint64 id = 1; id <= state.max_iterations; ++id)
                        seedOpenOrder(d, QStringLiteral("order-%1").arg(id), benchTimeOf(id));
                })
                .waitForFinished();
            database.close().waitForFinished();
        }
        const QString path = dir.filePath(QString::fromLatin1(AppDatabase::kFileName));
        sqlite3* db = openChecked(path.toStdString());
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close_v2);
        execChecked(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        rows->prepare(db);
        RawStatement done(db, "SELECT 1 FROM command_executions WHERE command_id = ? AND status = 'success'");
        RawStatement order(db, "SELECT * FROM orders WHERE id = ? LIMIT 1");
        RawStatement lock(db,
                          "SELECT * FROM order_locks WHERE order_id = ? AND lock_type = 'active_edit' AND "
                          "released_at IS NULL AND (expires_at IS NULL OR expires_at > ?) ORDER BY locked_at "
                          "DESC LIMIT 1");
        RawStatement lines(db, "SELECT * FROM order_lines WHERE order_id = ? AND deleted_at IS NULL ORDER BY "
                               "created_at ASC");
        RawStatement attempts(db,
                              "SELECT * FROM payment_attempts WHERE order_id = ? AND status = 'completed' "
                              "ORDER BY created_at ASC");
        RawStatement methods(db, "SELECT * FROM payment_methods ORDER BY name ASC");
        RawStatement saleOfOrder(db, "SELECT * FROM sales WHERE order_id = ? ORDER BY CASE WHEN sale_type = "
                                     "'linked_retour' THEN 1 ELSE 0 END, created_at ASC, rowid ASC LIMIT 1");
        RawStatement counters(db, "SELECT * FROM device_receipt_sequences");
        RawStatement counter(db, "SELECT * FROM device_receipt_sequences WHERE location_id = ? LIMIT 1");
        RawStatement drawer(
            db, "SELECT * FROM cash_drawer_sessions WHERE tenant_id IN (?) AND location_id IN (?) "
                "AND status = 'open' ORDER BY opened_at ASC, id ASC");
        RawStatement printers(db, "SELECT * FROM print_routing_settings WHERE id = 'default' LIMIT 1");
        RawStatement layout(db, "SELECT * FROM local_receipt_config WHERE location_id = ? LIMIT 1");
        RawStatement chainHead(db,
                               "SELECT * FROM fiscal_journal_entries WHERE tenant_id = ? AND location_id = ? "
                               "AND device_id = ? ORDER BY sequence_no DESC LIMIT 1");
        RawStatement taxRate(db, "SELECT * FROM tax_rates WHERE id = 'tax-21' LIMIT 1");
        RawStatement revenueGroup(db, "SELECT * FROM revenue_groups WHERE id = 'rg-1' LIMIT 1");
        RawStatement serviceMode(db, "SELECT service_mode FROM orders WHERE id = ?");
        RawStatement lockAtEnd(
            db, "SELECT * FROM order_locks WHERE order_id = ? AND released_at IS NULL ORDER BY "
                "locked_at DESC LIMIT 1");
        RawStatement sweep(db,
                           "UPDATE order_locks SET released_at = ?, updated_at = ? WHERE lock_type = ? AND "
                           "released_at IS NULL AND expires_at IS NOT NULL AND expires_at <= ?");
        RawStatement releaseLock(db, "UPDATE order_locks SET released_at = ?, updated_at = ? WHERE id = ?");
        RawStatement movementKey(db,
                                 "select id from cash_drawer_transactions where idempotency_key = ? limit 1");
        RawStatement draw(
            db, "UPDATE device_receipt_sequences SET last_sequence = last_sequence + 1, updated_at = ? "
                "WHERE location_id = ?");
        RawStatement assign(db,
                            "UPDATE payment_attempts SET sale_id = ?, updated_at = ? WHERE order_id = ? AND "
                            "sale_id IS NULL");
        RawStatement close(db,
                           "UPDATE orders SET status = 'finalized', version = version + 1, updated_at = ? "
                           "WHERE id = ?");
        const std::string tenant = kBenchTenant.toStdString();
        const std::string location = kBenchLocation.toStdString();
        const std::string device = kBenchDevice.toStdString();
        const auto start = rowCounts(db);
        qint64 n = 0;
        for (auto _ : state) {
            const qint64 id = ++n;
            const std::string orderId = "order-" + std::to_string(id);
            const std::string saleId = "raw-sale-" + std::to_string(id);
            const std::int64_t now = benchTimeOf(id).toSecsSinceEpoch();
            const auto inSavepoint = [db](const std::function<void()>& step) {
                execChecked(db, "SAVEPOINT raw_step");
                step();
                execChecked(db, "RELEASE raw_step");
            };
            execChecked(db, "BEGIN");
            done.bind(1, "cmd-" + std::to_string(id)).run();
            if (order.bind(1, orderId).run() != 1)
                throw RawSqliteError("order " + orderId + " not found");
            inSavepoint([&] {
                sweep.bind(1, now).bind(2, now).bind(3, "active_edit").bind(4, now).run();
                if (lock.bind(1, orderId).bind(2, now).run() != 1)
                    throw RawSqliteError("order " + orderId + " is not locked");
            });
            if (lines.bind(1, orderId).run() != kOrderLines)
                throw RawSqliteError("order " + orderId + " lacks its lines");
            if (attempts.bind(1, orderId).run() != 2)
                throw RawSqliteError("order " + orderId + " lacks its payments");
            methods.run();
            saleOfOrder.bind(1, orderId).run();
            inSavepoint([&] {
                counters.run();
                counter.bind(1, location).run();
            });
            inSavepoint([&] {
                counters.run();
                counter.bind(1, location).run();
                draw.bind(1, now).bind(2, location).runChanging(1);
            });
            inSavepoint([] {});
            assign.bind(1, saleId).bind(2, now).bind(3, orderId).runChanging(2);
            inSavepoint([&] {
                drawer.bind(1, tenant).bind(2, location).run();
                for (int k = 0; k < 2; ++k)
                    if (movementKey.bind(1, saleId + "-drawer-" + std::to_string(k)).run() != 0)
                        throw RawSqliteError("a drawer movement key is taken");
            });
            for (int document = 0; document < 3; ++document) {
                inSavepoint([&] {
                    if (document < 2)
                        printers.run();
                    if (document == 0)
                        layout.bind(1, location).run();
                    inSavepoint([] {});
                });
            }
            rows->insertAll(id);
            close.bind(1, now).bind(2, orderId).runChanging(1);
            chainHead.bind(1, tenant).bind(2, location).bind(3, device).run();
            inSavepoint([&] {
                taxRate.run();
                revenueGroup.run();
                serviceMode.bind(1, orderId).run();
            });
            inSavepoint([&] {
                check(db, sqlite3_bind_text(lockAtEnd.handle(), 1, orderId.c_str(), -1, SQLITE_TRANSIENT),
                      "bind the lock's order");
                if (sqlite3_step(lockAtEnd.handle()) != SQLITE_ROW)
                    throw RawSqliteError("order " + orderId + " lost its lock");
                const std::string lockId =
                    reinterpret_cast<const char*>(sqlite3_column_text(lockAtEnd.handle(), 0));
                check(db, sqlite3_reset(lockAtEnd.handle()), "reset the lock read");
                releaseLock.bind(1, now).bind(2, now).bind(3, lockId).runChanging(1);
            });
            execChecked(db, "COMMIT");
        }
        // The raw runs add the finalization's rows; the seeded orders were there before the count.
        expectSameGrowth(scaled(finalization, n), rowGrowth(start, rowCounts(db)), "the raw finalizations");
    });
}
BENCHMARK(BM_FinalizeSaleRawSqlite)->Apply(historySizes)->Unit(benchmark::kMicrosecond);

} // namespace finalize_sale_bench
