// What grows with history: a register in the middle of a day of 2 000 sales after 0, 100 000 and 300 000
// earlier sales in closed periods (support/register_fixture.h, historyRegister). Each path should cost the
// same at every size:
//  - BM_HistorySessionStart: PosShellController::initialize, the sales session start, on a register whose
//    events have nowhere to go; BM_HistorySessionStartWithDestination the same with a cloud address (on
//    loopback, never reached: the start only reads the outbox's figures), where the start shows how many
//    events wait (every earlier sale's event is still pending);
//  - BM_HistoryDayDashboard: SalesDashboardQuery::load of the open day, beside BM_HistoryDayRawFloor, the
//    day's figures as plain SQLite aggregates over the same file;
//  - BM_HistoryDayZ: the day's Z command through the bus, closing the day's drawer (what it wrote is undone
//    after each run, untimed);
//  - BM_HistoryFinalize: one finalization through the bus (the open order seeded untimed);
//  - BM_HistoryRead: the reads a register runs all day (cash journal, latest orders, receipt-number search,
//    fiscal day, drawer screen);
//  - BM_HistoryShipperPass: the fiscal journal shipper's pass, every 25 s on the register's worker, by a
//    shipper that made passes before: nothing new, or one entry stored since (untimed); beside
//    BM_HistoryShipperRawTwin, the same SQLite work written raw, and BM_HistoryShipperFirstPass, the first
//    pass after a start (a fresh shipper, nothing left to queue).

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "core/audit/audit_repository.h"
#include "core/commands/command_idempotency_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/commands/runtime_transaction_repository.h"
#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/json/peer_json.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/repositories/journals/report_journal_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/cash_drawer/cash_drawer_management_query.h"
#include "core/use_cases/fiscal/fiscal_journal_cloud_shipper.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/report_commands/report_commands.h"
#include "core/use_cases/reporting/sales_dashboard_query.h"
#include "platform/raw_printer_spooler.h"
#include "services/printing/print_event_publisher.h"

#include <QCoroTask>
#include <QFileInfo>

#include "raw_insert.h"
#include "support/bench_application.h"
#include "support/register_fixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace venquil;
using namespace venquil::bench;

namespace history_bench {

void historySizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("earlier_sales")->Arg(0)->Arg(100000)->Arg(300000);
}

// With VENQUIL_BENCH_SLOW=<microseconds> set, the statements of `database` that take at least that long
// while `on` are written to the error output with their time, to find what reads the history.
void traceSlow(AppDatabase& database, bool on, const char* what) {
    static const char* threshold = std::getenv("VENQUIL_BENCH_SLOW");
    if (!threshold)
        return;
    static const sqlite3_int64 minimum = std::max(1, std::atoi(threshold)) * sqlite3_int64{1000};
    database
        .run([on, what](AppDatabase& d) {
            sqlite3* db = d.connection().handle();
            if (!on) {
                sqlite3_trace_v2(db, 0, nullptr, nullptr);
                return;
            }
            std::fprintf(stderr, "slow statements of %s:\n", what);
            sqlite3_trace_v2(
                db, SQLITE_TRACE_PROFILE,
                [](unsigned, void*, void* statement, void* nanoseconds) {
                    const auto ns = *static_cast<sqlite3_int64*>(nanoseconds);
                    if (ns >= minimum)
                        if (const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement)))
                            std::fprintf(stderr, "  %8.1f ms  %s\n", ns / 1e6, text);
                    return 0;
                },
                nullptr);
        })
        .waitForFinished();
}

// With VENQUIL_BENCH_TOTALS set, the time of each statement summed over every run while `on`, written to
// the error output when it ends: SQLite times statements in whole milliseconds, so only sums over many runs
// show statements of a fraction of one.
void traceTotals(AppDatabase& database, bool on, const char* what) {
    if (!std::getenv("VENQUIL_BENCH_TOTALS"))
        return;
    static std::map<std::string, std::pair<std::int64_t, sqlite3_int64>> totals;
    database
        .run([on, what](AppDatabase& d) {
            sqlite3* db = d.connection().handle();
            if (on) {
                sqlite3_trace_v2(
                    db, SQLITE_TRACE_PROFILE,
                    [](unsigned, void*, void* statement, void* nanoseconds) {
                        if (const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement))) {
                            auto& total = totals[text];
                            ++total.first;
                            total.second += *static_cast<sqlite3_int64*>(nanoseconds);
                        }
                        return 0;
                    },
                    nullptr);
                return;
            }
            sqlite3_trace_v2(db, 0, nullptr, nullptr);
            std::vector<std::pair<sqlite3_int64, std::string>> sorted;
            for (const auto& [text, total] : totals)
                sorted.emplace_back(total.second, std::to_string(total.first) + " x  " + text);
            std::sort(sorted.rbegin(), sorted.rend());
            std::fprintf(stderr, "statement totals of %s:\n", what);
            for (std::size_t i = 0; i < sorted.size() && i < 20; ++i)
                std::fprintf(stderr, "  %9.1f ms  %s\n", sorted[i].first / 1e6,
                             sorted[i].second.substr(0, 220).c_str());
            totals.clear();
        })
        .waitForFinished();
}

SalesReportPeriodBounds openDay() {
    return {openDayStart(), kBenchTime};
}

// The sales session on the register of one size, made once per process.
struct SessionRegister {
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
    std::unique_ptr<PosShellController> controller;

    SessionRegister(AppDatabase& database, bool withDestination) {
        ensureBenchApplication();
        PosShellRootOptions options;
        options.customerApiBaseUrl = withDestination ? QStringLiteral("http://127.0.0.1:9/api") : QString();
        options.documentsFolder = QFileInfo(database.filePath()).absolutePath();
        deps = createPosShellDependencies(database, kBenchDevice, QStringLiteral("Kassa 1"), kBenchLocation,
                                          kBenchTenant, publisher, options);
        // No real spooler is asked for its printers (it may browse the network).
        deps->windowsPrinters = std::make_shared<NoBenchPrinters>();
        PosShellReaders readers;
        readers.actorUserId = [] { return std::optional<QString>(kBenchUser); };
        controller = std::make_unique<PosShellController>(*deps, true, readers);
    }
};

SessionRegister& sessionRegister(int earlierSales, bool withDestination) {
    // Ended after the benchmarks, before its history file: at exit the slots a holder with a cloud address
    // leaves (function-local statics of the program) may be gone before a static here would let it go.
    static std::map<std::pair<int, bool>, SessionRegister*> registers;
    SessionRegister*& slot = registers[{earlierSales, withDestination}];
    if (!slot)
        slot = &keptToTheEnd(new SessionRegister(historyRegister(earlierSales), withDestination));
    return *slot;
}

void runSessionStart(benchmark::State& state, bool withDestination) {
    runOrSkip(state, [&] {
        SessionRegister& r = sessionRegister(static_cast<int>(state.range(0)), withDestination);
        QCoro::waitFor(r.controller->initialize()); // warms the page cache and the stores' set-up
        traceSlow(r.deps->database, true, "the session start");
        QCoro::waitFor(r.controller->initialize(true));
        traceSlow(r.deps->database, false, "the session start");
        for (auto _ : state)
            QCoro::waitFor(r.controller->initialize(true));
        state.counters["pending_shown"] = static_cast<double>(r.controller->state().syncOutboxPendingCount());
    });
}

void BM_HistorySessionStart(benchmark::State& state) {
    runSessionStart(state, false);
}
BENCHMARK(BM_HistorySessionStart)->Apply(historySizes)->Unit(benchmark::kMillisecond);

void BM_HistorySessionStartWithDestination(benchmark::State& state) {
    runSessionStart(state, true);
}
BENCHMARK(BM_HistorySessionStartWithDestination)->Apply(historySizes)->Unit(benchmark::kMillisecond);

SalesDashboardLoadInput dayInput() {
    SalesDashboardLoadInput input;
    input.bounds = openDay();
    input.deviceId = kBenchDevice;
    input.locationId = kBenchLocation;
    input.tenantId = kBenchTenant;
    input.cashDrawerManagementEnabled = true;
    return input;
}

void BM_HistoryDayDashboard(benchmark::State& state) {
    runOrSkip(state, [&] {
        AppDatabase& database = historyRegister(static_cast<int>(state.range(0)));
        qint64 sales = 0;
        traceSlow(database, true, "the day's load");
        database.run([](AppDatabase& d) { SalesDashboardQuery(d).load(dayInput()); }).waitForFinished();
        traceSlow(database, false, "the day's load");
        for (auto _ : state)
            sales = database
                        .run([](AppDatabase& d) {
                            return SalesDashboardQuery(d).load(dayInput()).totals.aantalVerkopen;
                        })
                        .result();
        if (sales != kDaySales)
            throw RawSqliteError("the day's load counted " + std::to_string(sales) + " sales");
    });
}
BENCHMARK(BM_HistoryDayDashboard)->Apply(historySizes)->Unit(benchmark::kMillisecond);

// The floor: the day's totals, tax rows, revenue groups, articles, payments, drawer movements and receipt
// prints as plain aggregates, each over an index of its table.
void BM_HistoryDayRawFloor(benchmark::State& state) {
    runOrSkip(state, [&] {
        AppDatabase& database = historyRegister(static_cast<int>(state.range(0)));
        database
            .run([&state](AppDatabase& d) {
                sqlite3* db = d.connection().handle();
                const std::string from = std::to_string(openDay().start.toSecsSinceEpoch());
                const std::string to = std::to_string(openDay().endExclusive.toSecsSinceEpoch());
                const std::string where =
                    " s.tenant_id = 'tenant-1' AND s.location_id = 'loc-1' AND s.status = "
                    "'finalized' AND s.created_at >= " +
                    from + " AND s.created_at < " + to;
                const std::vector<std::string> sql = {
                    "SELECT count(*), sum(subtotal_cents), sum(tax_cents), sum(total_cents), sum(tip_cents), "
                    "sum(change_cents) FROM sales s WHERE" +
                        where,
                    "SELECT l.tax_rate_id, sum(l.total_cents), sum(l.quantity) FROM sales s JOIN sale_lines "
                    "l "
                    "ON l.sale_id = s.id WHERE" +
                        where + " GROUP BY l.tax_rate_id",
                    "SELECT l.revenue_group_id, sum(l.total_cents), sum(l.quantity) FROM sales s JOIN "
                    "sale_lines l ON l.sale_id = s.id WHERE" +
                        where + " GROUP BY l.revenue_group_id",
                    "SELECT l.product_id, l.line_type, sum(l.total_cents), sum(l.quantity) FROM sales s JOIN "
                    "sale_lines l ON l.sale_id = s.id WHERE" +
                        where + " GROUP BY l.product_id, l.line_type",
                    "SELECT p.payment_method_id, sum(p.amount_cents) FROM sales s JOIN sale_payments p ON "
                    "p.sale_id = s.id WHERE" +
                        where + " GROUP BY p.payment_method_id",
                    "SELECT t.payment_method_id, sum(t.delta_cents) FROM cash_drawer_sessions c JOIN "
                    "cash_drawer_transactions t ON t.session_id = c.id WHERE c.status = 'open' AND "
                    "t.occurred_at >= " +
                        from + " AND t.occurred_at < " + to + " GROUP BY t.payment_method_id",
                    "SELECT count(*) FROM sales s JOIN print_documents p ON p.reference_id = s.id AND p.type "
                    "= "
                    "'receipt' WHERE" +
                        where,
                };
                std::vector<std::unique_ptr<RawStatement>> statements;
                for (const std::string& text : sql)
                    statements.push_back(std::make_unique<RawStatement>(db, text));
                std::int64_t rows = 0;
                for (auto _ : state)
                    for (auto& statement : statements)
                        rows += statement->run();
                benchmark::DoNotOptimize(rows);
            })
            .waitForFinished();
    });
}
BENCHMARK(BM_HistoryDayRawFloor)->Apply(historySizes)->Unit(benchmark::kMillisecond);

struct NoPrinter : PrintRequestPublisher {
    void emitPrintRequested(const QString&, bool) override {}
};

// Undoes what a run wrote: rows above the highest row id of each large table are deleted, the small
// tables (drawer sessions, counters, journals of reports) are put back whole.
class FileRestorer {
public:
    explicit FileRestorer(sqlite3* db) : _db(db) {
        for (const auto& [table, count] : rowCounts(db)) {
            if (table.rfind("sqlite_", 0) == 0)
                continue;
            if (count < 20000) {
                execChecked(db, "DROP TABLE IF EXISTS temp.\"keep_" + table + "\"");
                execChecked(db, "CREATE TEMP TABLE \"keep_" + table +
                                    "\" AS SELECT rowid AS keep_rowid, * FROM \"" + table + "\"");
                _small.push_back(table);
            } else {
                _largeMax[table] = 0;
            }
        }
        for (const auto& [table, id] : maxRowIds(db))
            if (_largeMax.count(table))
                _largeMax[table] = id;
    }
    void restore() {
        execChecked(_db, "BEGIN");
        for (const auto& [table, id] : _largeMax)
            execChecked(_db, "DELETE FROM \"" + table + "\" WHERE rowid > " + std::to_string(id));
        for (const std::string& table : _small) {
            execChecked(_db, "DELETE FROM \"" + table + "\"");
            std::string columns;
            RawStatement names(_db, "SELECT name FROM pragma_table_info(?)");
            names.bind(1, table);
            for (;;) {
                const int rc = sqlite3_step(names.handle());
                if (rc == SQLITE_DONE)
                    break;
                check(_db, rc, "columns of " + table);
                columns +=
                    ", \"" +
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(names.handle(), 0))) + "\"";
            }
            execChecked(_db, "INSERT INTO \"" + table + "\" (rowid" + columns + ") SELECT keep_rowid" +
                                 columns + " FROM temp.\"keep_" + table + "\"");
        }
        execChecked(_db, "COMMIT");
    }

private:
    sqlite3* _db;
    std::vector<std::string> _small;
    std::map<std::string, std::int64_t> _largeMax;
};

std::string runDayZ(AppDatabase& d, qint64 run) {
    RuntimeTransactionRepository transactions(d);
    CommandIdempotencyRepository idempotency(d);
    RuntimeCommandHandler bus(transactions, idempotency);
    ReportJournalRepository journal(d);
    AuditRepository audit(d);
    FiscalJournalService fiscal(d);
    CashDrawerLedgerRepository ledger(d);
    SyncEventOutboxRepository outbox(d);
    NoPrinter printer;
    GenerateZReportCommand command;
    command.metadata = CommandMetadata{QStringLiteral("history-z-%1").arg(run), kBenchDevice, kBenchTime,
                                       std::nullopt, false};
    command.tenantId = kBenchTenant;
    command.locationId = kBenchLocation;
    command.periodStart = openDay().start;
    command.periodEnd = openDay().endExclusive;
    // The day's drawer is closed with the Z, as on a register that manages its cash drawer.
    command.cashDrawerManagementEnabled = true;
    command.cashDrawerZClose = CashDrawerZCloseInput{};
    GenerateZReportCommandExecutor executor({}, ReportCommandStores{d, journal, audit, fiscal, printer},
                                            ledger, outbox);
    const auto result = bus.run(command, executor, {.runInTransaction = true});
    return result.isSuccess()
               ? std::string()
               : (result.error().code + QStringLiteral(": ") + result.error().message).toStdString();
}

void BM_HistoryDayZ(benchmark::State& state) {
    runOrSkip(state, [&] {
        AppDatabase& database = historyRegister(static_cast<int>(state.range(0)));
        auto restorer =
            database
                .run([](AppDatabase& d) { return std::make_shared<FileRestorer>(d.connection().handle()); })
                .result();
        static qint64 n = 0;
        for (auto _ : state) {
            const qint64 run = ++n;
            traceSlow(database, run == 1, "the day's Z");
            const std::string failure =
                database.run([run](AppDatabase& d) { return runDayZ(d, run); }).result();
            traceSlow(database, false, "the day's Z");
            state.PauseTiming();
            database.run([restorer](AppDatabase&) { restorer->restore(); }).waitForFinished();
            state.ResumeTiming();
            if (!failure.empty())
                throw RawSqliteError("the Z command failed: " + failure);
        }
    });
}
BENCHMARK(BM_HistoryDayZ)->Apply(historySizes)->Unit(benchmark::kMillisecond);

void BM_HistoryFinalize(benchmark::State& state) {
    runOrSkip(state, [&] {
        AppDatabase& database = historyRegister(static_cast<int>(state.range(0)));
        static qint64 n = 0;
        traceTotals(database, true, "the finalizations");
        for (auto _ : state) {
            const qint64 id = 2000000 + ++n;
            const QString orderId = QStringLiteral("order-%1").arg(id);
            const QDateTime at = kBenchTime.addSecs(n);
            state.PauseTiming();
            database.run([orderId, at](AppDatabase& d) { seedOpenOrder(d, orderId, at); }).waitForFinished();
            traceSlow(database, n == 1, "a finalization");
            state.ResumeTiming();
            const bool ok = database
                                .run([orderId, id, at, first = n == 1](AppDatabase& d) {
                                    traceStatements(d.connection().handle(), first, "a finalization");
                                    const bool done = finalizeOrder(d, orderId, id, at);
                                    traceStatements(d.connection().handle(), false, "a finalization");
                                    return done;
                                })
                                .result();
            state.PauseTiming();
            traceSlow(database, false, "a finalization");
            state.ResumeTiming();
            if (!ok)
                throw RawSqliteError("finalization " + std::to_string(id) + " failed");
        }
        traceTotals(database, false, "the finalizations");
    });
}
BENCHMARK(BM_HistoryFinalize)->Apply(historySizes)->Unit(benchmark::kMicrosecond);

using DayRead = std::size_t (*)(int earlierSales);

std::size_t onWorker(int earlierSales, std::size_t (*read)(AppDatabase&)) {
    return historyRegister(earlierSales).run([read](AppDatabase& d) { return read(d); }).result();
}

std::size_t cashJournal(int earlierSales) {
    return static_cast<std::size_t>(
        QCoro::waitFor(sessionRegister(earlierSales, false).controller->loadCashJournalSales()).size());
}
std::size_t latestOrders(int earlierSales) {
    return onWorker(earlierSales, [](AppDatabase& d) {
        return OrderFoundationRepository(d).listLatest(kBenchTenant, kBenchLocation, 50).size();
    });
}
// A receipt number every earlier day has too, and one only the open day reached.
std::size_t receiptSearch(int earlierSales) {
    return onWorker(earlierSales, [](AppDatabase& d) {
        SalesRepository sales(d);
        return sales.listByReceiptNumber(kBenchTenant, kBenchLocation, 100).size() +
               sales.listByReceiptNumber(kBenchTenant, kBenchLocation, kDaySales - 10).size();
    });
}
std::size_t fiscalDay(int earlierSales) {
    return onWorker(earlierSales, [](AppDatabase& d) {
        return FiscalJournalRepository(d)
            .listVoorLocatie(kBenchLocation, kBenchTenant, kBenchTime, openDayStart())
            .size();
    });
}
std::size_t drawerScreen(int earlierSales) {
    return onWorker(earlierSales, [](AppDatabase& d) {
        return CashDrawerManagementQuery(d).load(kBenchLocation, kBenchTenant).movements.size();
    });
}

void BM_HistoryRead(benchmark::State& state, DayRead read) {
    runOrSkip(state, [&] {
        const int size = static_cast<int>(state.range(0));
        std::size_t rows = read(size); // warms the page cache and the stores' set-up
        traceSlow(historyRegister(size), true, "a day's read");
        read(size);
        traceSlow(historyRegister(size), false, "a day's read");
        for (auto _ : state)
            benchmark::DoNotOptimize(rows = read(size));
        state.counters["rows"] = static_cast<double>(rows);
    });
}

#define VENQUIL_HISTORY_READ(name)                                                                           \
    BENCHMARK_CAPTURE(BM_HistoryRead, name, &name)->Apply(historySizes)->Unit(benchmark::kMicrosecond)

VENQUIL_HISTORY_READ(cashJournal);
VENQUIL_HISTORY_READ(latestOrders);
VENQUIL_HISTORY_READ(receiptSearch);
VENQUIL_HISTORY_READ(fiscalDay);
VENQUIL_HISTORY_READ(drawerScreen);

// ---- the fiscal journal shipper ----

qint64 countOf(AppDatabase& d, const std::string& sql) {
    return d.connection().queryScalar<qint64>(sql).value_or(0);
}

// The shipper on a copy of its own of the register file (copy 1): the file holds the fiscal entries and the
// sales' outbox rows but none of the "fiscal.journal.appended" events a running register holds for each
// entry, so one full pass makes them first (untimed).
struct ShipperRegister {
    AppDatabase& database;
    FiscalJournalCloudShipper shipper;
    Json salePayload; // the latest sale entry's payload, for the entries added
    qint64 entries = 0;
    qint64 eventsInFile = 0;
    qint64 added = 0;

    explicit ShipperRegister(int earlierSales)
        : database(historyRegister(earlierSales, 1)), shipper(database) {
        database
            .run([this](AppDatabase& d) {
                entries = countOf(d, "SELECT count(*) FROM fiscal_journal_entries");
                eventsInFile = countOf(
                    d, "SELECT count(*) FROM sync_event_outbox WHERE event_type = 'fiscal.journal.appended'");
                const auto latest =
                    FiscalJournalRepository(d).findLatest(kBenchDevice, kBenchLocation, kBenchTenant);
                if (!latest)
                    throw RawSqliteError("the register file holds no fiscal entries");
                salePayload = parsePeerJson(latest->payloadRaw);
                shipper.shipPendingEntries(kBenchDevice, kBenchLocation, kBenchTenant);
            })
            .waitForFinished();
    }

    // One sale entry more, after the file's last one.
    void addEntry() {
        const qint64 n = ++added;
        database
            .run([this, n](AppDatabase& d) {
                FiscalJournalService(d).appendSaleFinalizedEntry(
                    kBenchTime.addSecs(n), kBenchDevice, kBenchLocation, salePayload,
                    QStringLiteral("shipper-sale-%1").arg(n), kBenchTenant);
            })
            .waitForFinished();
    }

    int pass() {
        return database
            .run([this](AppDatabase&) {
                return shipper.shipPendingEntries(kBenchDevice, kBenchLocation, kBenchTenant);
            })
            .result();
    }
};

ShipperRegister& shipperRegister(int earlierSales) {
    static std::map<int, ShipperRegister*> registers;
    ShipperRegister*& slot = registers[earlierSales];
    if (!slot)
        slot = &keptToTheEnd(new ShipperRegister(earlierSales));
    return *slot;
}

// Times `pass` once per iteration, each after `fresh` entries stored untimed; each pass must queue them.
template <typename Pass> void timePasses(benchmark::State& state, ShipperRegister& r, int fresh, Pass pass) {
    for (auto _ : state) {
        if (fresh > 0) {
            state.PauseTiming();
            for (int i = 0; i < fresh; ++i)
                r.addEntry();
            state.ResumeTiming();
        }
        const int queued = pass();
        if (queued != fresh)
            throw RawSqliteError("the pass queued " + std::to_string(queued) + " events");
    }
    state.counters["entries"] = static_cast<double>(r.entries);
    state.counters["fiscal_events_in_file"] = static_cast<double>(r.eventsInFile);
}

// `fresh`: the entries stored before each pass.
void BM_HistoryShipperPass(benchmark::State& state, int fresh) {
    runOrSkip(state, [&] {
        ShipperRegister& r = shipperRegister(static_cast<int>(state.range(0)));
        r.pass(); // whatever an earlier benchmark stored
        traceSlow(r.database, true, "a shipper pass");
        r.pass();
        traceSlow(r.database, false, "a shipper pass");
        timePasses(state, r, fresh, [&r] { return r.pass(); });
    });
}
BENCHMARK_CAPTURE(BM_HistoryShipperPass, nothing_new, 0)->Apply(historySizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HistoryShipperPass, one_new, 1)->Apply(historySizes)->Unit(benchmark::kMicrosecond);

// The floor of a later pass: the journal's last row, the two remembered rows still in place, the device's
// entries past the remembered one along the row ids, for each its key looked up and its event stored, and
// the outbox's last row.
class RawShipperPass {
public:
    explicit RawShipperPass(sqlite3* db)
        : _db(db), _lastEntry(db, "SELECT rowid, id FROM fiscal_journal_entries ORDER BY rowid DESC LIMIT 1"),
          _entryAt(db, "SELECT id FROM fiscal_journal_entries WHERE rowid = ?"),
          _eventAt(db, "SELECT id FROM sync_event_outbox WHERE rowid = ?"),
          _entriesAfter(
              db, "SELECT id, tenant_id, location_id, device_id, chain_id, sequence_no, sale_id, "
                  "entry_type, payload_json, previous_hash, payload_hash, entry_hash, created_at FROM "
                  "fiscal_journal_entries WHERE rowid > ? AND +tenant_id IN (?) AND +location_id IN (?) "
                  "AND +device_id = ? ORDER BY sequence_no ASC, rowid ASC"),
          _keyKnown(db, "SELECT id FROM sync_event_outbox WHERE idempotency_key = ? LIMIT 1"),
          _insert(
              db,
              "INSERT INTO sync_event_outbox (id, event_id, idempotency_key, tenant_id, location_id, "
              "device_id, event_type, event_version, payload_json, occurred_at, sync_status, retry_count) "
              "VALUES (?, ?, ?, ?, ?, ?, 'fiscal.journal.appended', 2, ?, ?, 'pending', 0) ON CONFLICT DO "
              "NOTHING"),
          _lastEvent(db, "SELECT rowid, id FROM sync_event_outbox ORDER BY rowid DESC LIMIT 1") {
        last(_lastEntry, _entryRow, _entryId);
        last(_lastEvent, _eventRow, _eventId);
    }

    int pass() {
        std::int64_t entryRow = 0;
        std::string entryId;
        last(_lastEntry, entryRow, entryId);
        if (!holds(_entryAt, _entryRow, _entryId) || !holds(_eventAt, _eventRow, _eventId))
            throw RawSqliteError("the remembered rows moved");
        struct Entry {
            std::string id, tenant, location, device, key, payload;
            std::int64_t createdAt = 0;
        };
        std::vector<Entry> entries;
        _entriesAfter.bind(1, _entryRow)
            .bind(2, kBenchTenant.toStdString())
            .bind(3, kBenchLocation.toStdString());
        _entriesAfter.bind(4, kBenchDevice.toStdString());
        for (sqlite3_stmt* st = _entriesAfter.handle(); step(st);) {
            Entry e{text(st, 0), text(st, 1), text(st, 2), text(st, 3), {}, {}, sqlite3_column_int64(st, 12)};
            e.key = "fiscal-journal:" + e.tenant + ":" + e.location + ":" + e.device + ":" + text(st, 4) +
                    ":" + std::to_string(sqlite3_column_int64(st, 5));
            // The envelope's size: the payload twice (decoded and raw) beside the hashes and ids.
            e.payload = "{\"entryId\":\"" + e.id + "\",\"payload\":" + text(st, 8) + ",\"payloadRaw\":\"" +
                        text(st, 8) + "\",\"hashes\":\"" + text(st, 9) + text(st, 10) + text(st, 11) + "\"}";
            entries.push_back(std::move(e));
        }
        check(_db, sqlite3_reset(_entriesAfter.handle()), "reset the entries");
        int queued = 0;
        for (const Entry& e : entries) {
            _keyKnown.bind(1, e.key);
            if (_keyKnown.run() > 0)
                continue;
            const std::string id = "raw-" + e.id;
            _insert.bind(1, id).bind(2, id + "-event").bind(3, e.key).bind(4, e.tenant).bind(5, e.location);
            _insert.bind(6, e.device).bind(7, e.payload).bind(8, e.createdAt);
            _insert.runChanging(1);
            ++queued;
        }
        _entryRow = entryRow;
        _entryId = entryId;
        last(_lastEvent, _eventRow, _eventId);
        return queued;
    }

private:
    bool step(sqlite3_stmt* st) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            return true;
        check(_db, rc, "step");
        return false;
    }
    static std::string text(sqlite3_stmt* st, int column) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        return value ? std::string(value, static_cast<std::size_t>(sqlite3_column_bytes(st, column)))
                     : std::string();
    }
    void last(RawStatement& statement, std::int64_t& row, std::string& id) {
        row = 0;
        id.clear();
        if (step(statement.handle())) {
            row = sqlite3_column_int64(statement.handle(), 0);
            id = text(statement.handle(), 1);
        }
        check(_db, sqlite3_reset(statement.handle()), "reset");
    }
    bool holds(RawStatement& statement, std::int64_t row, const std::string& id) {
        statement.bind(1, row);
        const bool same = step(statement.handle()) && text(statement.handle(), 0) == id;
        check(_db, sqlite3_reset(statement.handle()), "reset");
        return row == 0 || same;
    }

    sqlite3* _db;
    RawStatement _lastEntry, _entryAt, _eventAt, _entriesAfter, _keyKnown, _insert, _lastEvent;
    std::int64_t _entryRow = 0, _eventRow = 0;
    std::string _entryId, _eventId;
};

void BM_HistoryShipperRawTwin(benchmark::State& state, int fresh) {
    runOrSkip(state, [&] {
        ShipperRegister& r = shipperRegister(static_cast<int>(state.range(0)));
        r.pass();
        auto twin =
            r.database
                .run([](AppDatabase& d) { return std::make_shared<RawShipperPass>(d.connection().handle()); })
                .result();
        timePasses(state, r, fresh, [&r, twin] {
            return r.database.run([twin](AppDatabase&) { return twin->pass(); }).result();
        });
    });
}
BENCHMARK_CAPTURE(BM_HistoryShipperRawTwin, nothing_new, 0)
    ->Apply(historySizes)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HistoryShipperRawTwin, one_new, 1)->Apply(historySizes)->Unit(benchmark::kMicrosecond);

void BM_HistoryShipperFirstPass(benchmark::State& state) {
    runOrSkip(state, [&] {
        ShipperRegister& r = shipperRegister(static_cast<int>(state.range(0)));
        r.pass();
        timePasses(state, r, 0, [&r] {
            return r.database
                .run([](AppDatabase& d) {
                    return FiscalJournalCloudShipper(d).shipPendingEntries(kBenchDevice, kBenchLocation,
                                                                           kBenchTenant);
                })
                .result();
        });
    });
}
BENCHMARK(BM_HistoryShipperFirstPass)->Apply(historySizes)->Unit(benchmark::kMillisecond);

} // namespace history_bench
