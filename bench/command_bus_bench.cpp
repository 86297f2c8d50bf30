// One command through the bus (transaction, idempotency check and record, 10 rows and an audit event)
// against the same statements run with raw sqlite3 calls, both on a WAL file with the register's schema.

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/schema/runtime_tables.h"
#include "core/database/sql/connection.h"
#include "core/domain/local_time_zone.h"

#include <QTemporaryDir>

#include "support/bench_application.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace venquil;

namespace command_bus_bench {

constexpr int kRows = 10;

struct WriteRowsCommand {
    CommandMetadata metadata;
};

class WriteRowsCommandExecutor : public RuntimeCommandExecutor<WriteRowsCommand, Nothing> {
public:
    explicit WriteRowsCommandExecutor(AppDatabase& d) : _d(d) {}
    CommandResult<Nothing> execute(const WriteRowsCommand& c) override {
        const QDateTime now = c.metadata.createdAt;
        for (int i = 0; i < kRows; ++i) {
            schema::runtimeWritesTable().insert(
                _d.connection(),
                schema::RuntimeWrite{c.metadata.commandId + QLatin1Char('.') + QString::number(i), "order",
                                     "order-1", R"({"qty":1})", now});
        }
        AuditRepository(_d).append(
            {c.metadata.commandId, "order.updated", now, std::nullopt, Json{{"rows", kRows}}});
        return CommandResult<Nothing>::success();
    }

private:
    AppDatabase& _d;
};

// One command through the bus, as the services run it: built and run inside one database job.
bool runWriteRowsCommand(AppDatabase& d, const QString& id) {
    RuntimeTransactionRepository transactions(d);
    CommandIdempotencyRepository idempotency(d);
    RuntimeCommandHandler bus(transactions, idempotency);
    WriteRowsCommandExecutor executor(d);
    const WriteRowsCommand command{{id, "device-1", QDateTime::currentDateTimeUtc(), std::nullopt, false}};
    return bus.run(command, executor, {.runInTransaction = true}).isSuccess();
}

// Both sides must leave the same rows: 10 rows, one audit event and one execution record per command.
bool holdsRowsOf(sqlite3* db, qint64 commands) {
    const auto count = [db](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        qint64 value = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    };
    return count("SELECT COUNT(*) FROM runtime_writes") == commands * kRows &&
           count("SELECT COUNT(*) FROM audit_events") == commands &&
           count("SELECT COUNT(*) FROM command_executions WHERE status = 'success'") == commands;
}

// One job per command, waited for as a caller does. "job_us" is the time the job took on the worker,
// "handoff_us" the rest of the round trip: queueing, waking the worker and waking the caller.
void BM_CommandThroughBus(benchmark::State& state) {
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    database.run([](AppDatabase&) {}).waitForFinished(); // open outside the measurement
    qint64 n = 0;
    double jobSeconds = 0;
    double totalSeconds = 0;
    for (auto _ : state) {
        const QString id = QStringLiteral("cmd-%1").arg(++n);
        const auto start = std::chrono::steady_clock::now();
        const bool ok =
            database
                .run([id, &jobSeconds](AppDatabase& d) {
                    const auto jobStart = std::chrono::steady_clock::now();
                    const bool success = runWriteRowsCommand(d, id);
                    jobSeconds +=
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - jobStart).count();
                    return success;
                })
                .result();
        totalSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError("command failed");
            break;
        }
    }
    state.counters["job_us"] = benchmark::Counter(jobSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["handoff_us"] =
        benchmark::Counter((totalSeconds - jobSeconds) * 1e6, benchmark::Counter::kAvgIterations);
    if (!database.run([n](AppDatabase& d) { return holdsRowsOf(d.connection().handle(), n); }).result())
        state.SkipWithError("the commands did not leave their rows");
}
BENCHMARK(BM_CommandThroughBus)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same commands run one after another inside one job: the bus without the hop to the worker.
void BM_CommandOnWorker(benchmark::State& state) {
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    database.run([](AppDatabase&) {}).waitForFinished();
    database
        .run([&state](AppDatabase& d) {
            qint64 n = 0;
            for (auto _ : state) {
                if (!runWriteRowsCommand(d, QStringLiteral("cmd-%1").arg(++n))) {
                    state.SkipWithError("command failed");
                    return;
                }
            }
            if (!holdsRowsOf(d.connection().handle(), n))
                state.SkipWithError("the commands did not leave their rows");
        })
        .waitForFinished();
}
BENCHMARK(BM_CommandOnWorker)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The cost of handing a job to the worker and waiting for it, without any SQL.
void BM_EmptyJobRoundTrip(benchmark::State& state) {
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    database.run([](AppDatabase&) {}).waitForFinished();
    for (auto _ : state)
        database.run([](AppDatabase&) { return 1; }).waitForFinished();
}
BENCHMARK(BM_EmptyJobRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The raw twin does what the bus and the command do on the file, statement for statement: the savepoint,
// the check for an earlier success of the command id, the 10 rows, the audit event and the execution
// record as the bus's insert-or-update, and the release, with statements prepared once, on a file made by
// the register (same schema, same pragmas, the same 32 MiB page cache, the same open flags). Every sqlite3
// return code is checked; a failure ends the benchmark with an error.
class RawBusTwin {
public:
    explicit RawBusTwin(const QString& path) {
        // Without SQLite's own locking and with its settings, as the register's connection opens (it belongs
        // to one thread).
        venquil::sql::prepareSqliteLibrary();
        _ok = sqlite3_open_v2(path.toUtf8().constData(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK &&
              exec("PRAGMA journal_mode=WAL;") && exec("PRAGMA synchronous=NORMAL;") &&
              exec("PRAGMA cache_size=-32768;") &&
              prepare(&_alreadyDone,
                      "SELECT 1 FROM command_executions WHERE command_id = ? AND status = 'success'") &&
              prepare(&_insertRow,
                      "INSERT INTO \"runtime_writes\" (\"id\", \"aggregate_type\", \"aggregate_id\", "
                      "\"payload_json\", \"created_at\") VALUES (?, ?, ?, ?, ?)") &&
              prepare(&_insertAudit, "INSERT INTO \"audit_events\" (\"id\", \"type\", \"occurred_at\", "
                                     "\"actor_id\", \"payload_json\") VALUES (?, ?, ?, ?, ?)") &&
              prepare(&_insertExecution,
                      "INSERT INTO \"command_executions\" (\"command_id\", \"source_device_id\", "
                      "\"command_created_at\", \"status\", \"error_code\") VALUES (?, ?, ?, ?, ?) ON "
                      "CONFLICT(\"command_id\") DO UPDATE SET \"source_device_id\" = "
                      "excluded.\"source_device_id\", "
                      "\"command_created_at\" = excluded.\"command_created_at\", \"status\" = "
                      "excluded.\"status\", \"error_code\" = excluded.\"error_code\"");
    }
    ~RawBusTwin() {
        sqlite3_finalize(_alreadyDone);
        sqlite3_finalize(_insertRow);
        sqlite3_finalize(_insertAudit);
        sqlite3_finalize(_insertExecution);
        sqlite3_close(_db);
    }
    RawBusTwin(const RawBusTwin&) = delete;
    RawBusTwin& operator=(const RawBusTwin&) = delete;

    bool ok() const { return _ok; }
    sqlite3* handle() const { return _db; }
    std::string error() const { return _db ? sqlite3_errmsg(_db) : "cannot open"; }

    bool writeCommand(const std::string& id, qint64 now) {
        if (!exec("SAVEPOINT sp_1"))
            return false;
        bool ok = bindText(_alreadyDone, 1, id) && sqlite3_step(_alreadyDone) == SQLITE_DONE &&
                  sqlite3_reset(_alreadyDone) == SQLITE_OK;
        for (int i = 0; ok && i < kRows; ++i) {
            const std::string rowId = id + "." + std::to_string(i);
            ok = bindText(_insertRow, 1, rowId) && bindText(_insertRow, 2, "order") &&
                 bindText(_insertRow, 3, "order-1") && bindText(_insertRow, 4, R"({"qty":1})") &&
                 sqlite3_bind_int64(_insertRow, 5, now) == SQLITE_OK && stepDone(_insertRow);
        }
        ok = ok && bindText(_insertAudit, 1, id) && bindText(_insertAudit, 2, "order.updated") &&
             sqlite3_bind_int64(_insertAudit, 3, now) == SQLITE_OK &&
             sqlite3_bind_null(_insertAudit, 4) == SQLITE_OK && bindText(_insertAudit, 5, R"({"rows":10})") &&
             stepDone(_insertAudit);
        ok = ok && bindText(_insertExecution, 1, id) && bindText(_insertExecution, 2, "device-1") &&
             sqlite3_bind_int64(_insertExecution, 3, now) == SQLITE_OK &&
             bindText(_insertExecution, 4, "success") &&
             sqlite3_bind_null(_insertExecution, 5) == SQLITE_OK && stepDone(_insertExecution);
        if (!ok) {
            sqlite3_exec(_db, "ROLLBACK TO sp_1; RELEASE sp_1", nullptr, nullptr, nullptr);
            return false;
        }
        return exec("RELEASE sp_1");
    }

private:
    bool exec(const char* sql) { return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    bool prepare(sqlite3_stmt** statement, const char* sql) {
        return sqlite3_prepare_v2(_db, sql, -1, statement, nullptr) == SQLITE_OK;
    }
    static bool bindText(sqlite3_stmt* statement, int index, const std::string& text) {
        return sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    static bool stepDone(sqlite3_stmt* statement) {
        const bool done = sqlite3_step(statement) == SQLITE_DONE;
        return sqlite3_reset(statement) == SQLITE_OK && done;
    }

    sqlite3* _db = nullptr;
    sqlite3_stmt* _alreadyDone = nullptr;
    sqlite3_stmt* _insertRow = nullptr;
    sqlite3_stmt* _insertAudit = nullptr;
    sqlite3_stmt* _insertExecution = nullptr;
    bool _ok = false;
};

void BM_RawSqlite(benchmark::State& state) {
    QTemporaryDir dir;
    {
        AppDatabase schemaMaker([&] { return dir.path(); });
        schemaMaker.run([](AppDatabase&) {}).waitForFinished();
    }
    RawBusTwin raw(dir.filePath(QString::fromLatin1(AppDatabase::kFileName)));
    if (!raw.ok()) {
        state.SkipWithError(raw.error().c_str());
        return;
    }
    qint64 n = 0;
    for (auto _ : state) {
        if (!raw.writeCommand("cmd-" + std::to_string(++n), 1765790527)) {
            state.SkipWithError(raw.error().c_str());
            return;
        }
    }
    if (!holdsRowsOf(raw.handle(), n))
        state.SkipWithError("the raw writes did not leave their rows");
}
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The raw twin as the bus is used: each command's raw writes handed to a thread of their own that owns the
// connection, the caller blocked until they are done. The hand-off is a bare mutex and condition variable
// (no queue, no future), so what the bus adds over it is the bus's own.
class RawTwinThread {
public:
    explicit RawTwinThread(RawBusTwin& raw) : _raw(raw), _thread([this] { serve(); }) {}
    ~RawTwinThread() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _changed.notify_all();
        _thread.join();
    }
    RawTwinThread(const RawTwinThread&) = delete;
    RawTwinThread& operator=(const RawTwinThread&) = delete;

    bool writeCommand(std::string id, qint64 now) {
        std::unique_lock lock(_mutex);
        _id = std::move(id);
        _now = now;
        _pending = true;
        _changed.notify_all();
        _changed.wait(lock, [this] { return !_pending; });
        return _ok;
    }

private:
    void serve() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _changed.wait(lock, [this] { return _pending || _stopping; });
            if (_stopping)
                return;
            const std::string id = _id;
            const qint64 now = _now;
            lock.unlock();
            const bool ok = _raw.writeCommand(id, now);
            lock.lock();
            _ok = ok;
            _pending = false;
            _changed.notify_all();
        }
    }

    RawBusTwin& _raw;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::string _id;
    qint64 _now = 0;
    bool _pending = false;
    bool _ok = false;
    bool _stopping = false;
    std::thread _thread;
};

void BM_RawSqliteOnThread(benchmark::State& state) {
    QTemporaryDir dir;
    {
        AppDatabase schemaMaker([&] { return dir.path(); });
        schemaMaker.run([](AppDatabase&) {}).waitForFinished();
    }
    RawBusTwin raw(dir.filePath(QString::fromLatin1(AppDatabase::kFileName)));
    if (!raw.ok()) {
        state.SkipWithError(raw.error().c_str());
        return;
    }
    qint64 n = 0;
    {
        RawTwinThread thread(raw);
        for (auto _ : state) {
            if (!thread.writeCommand("cmd-" + std::to_string(++n), 1765790527)) {
                state.SkipWithError(raw.error().c_str());
                return;
            }
        }
    }
    if (!holdsRowsOf(raw.handle(), n))
        state.SkipWithError("the raw writes did not leave their rows");
}
BENCHMARK(BM_RawSqliteOnThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Prints the usual table, then the ratio of each measured path to its raw sqlite3 twin.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Keyed by function name and arguments (without "/real_time"); with repetitions the median is used.
        for (const auto& run : runs) {
            const std::string name = keyOf(run.run_name.function_name, run.run_name.args);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                _medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                _perIteration[name] = run.GetAdjustedRealTime();
            _units[name] = benchmark::GetTimeUnitString(run.time_unit);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const std::vector<std::tuple<const char*, const char*, const char*>> pairs = {
            {"bus/raw", "BM_CommandThroughBus", "BM_RawSqlite"},
            {"bus on worker/raw", "BM_CommandOnWorker", "BM_RawSqlite"},
            {"bus/raw handed to a thread", "BM_CommandThroughBus", "BM_RawSqliteOnThread"},
            {"sale stores/raw", "BM_SaleThroughStores", "BM_SaleRawSqlite"},
            {"finalize sale/raw", "BM_FinalizeSaleThroughBus", "BM_FinalizeSaleRawSqlite"},
            {"feed page keyset/offset scan", "BM_FeedPageByKeyset", "BM_FeedPageByScan"},
            {"day's load/floor", "BM_HistoryDayDashboard", "BM_HistoryDayRawFloor"},
            {"product import/raw", "BM_ProductImportEndToEnd", "BM_ProductImportRaw"},
        };
        // Each argument of the measured path against the same argument of its twin.
        for (const auto& [label, ours, raw] : pairs) {
            for (const std::string& args : argumentsOf(ours)) {
                const double a = timeOf(keyOf(ours, args));
                const double b = timeOf(keyOf(raw, args));
                if (a > 0 && b > 0)
                    std::printf("%s%s%s ratio: %.2f (%.1f %s vs %.1f %s per iteration)\n", label,
                                args.empty() ? "" : " ", args.c_str(), a / b, a, unitOf(keyOf(ours, args)), b,
                                unitOf(keyOf(raw, args)));
            }
        }
    }

private:
    static std::string keyOf(const std::string& function, const std::string& args) {
        return args.empty() ? function : function + "/" + args;
    }
    std::vector<std::string> argumentsOf(const std::string& function) const {
        std::vector<std::string> found;
        for (const auto* times : {&_medians, &_perIteration})
            for (const auto& [key, time] : *times) {
                std::string args;
                if (key == function)
                    args.clear();
                else if (key.rfind(function + "/", 0) == 0)
                    args = key.substr(function.size() + 1);
                else
                    continue;
                if (std::find(found.begin(), found.end(), args) == found.end())
                    found.push_back(args);
            }
        return found;
    }

    double timeOf(const std::string& name) const {
        if (const auto median = _medians.find(name); median != _medians.end())
            return median->second;
        const auto single = _perIteration.find(name);
        return single == _perIteration.end() ? 0 : single->second;
    }

    const char* unitOf(const std::string& name) const {
        const auto unit = _units.find(name);
        return unit == _units.end() ? "" : unit->second;
    }

    std::map<std::string, double> _medians;
    std::map<std::string, const char*> _units; // times are in each benchmark's own unit
    std::map<std::string, double> _perIteration;
};

} // namespace command_bus_bench

int main(int argc, char** argv) {
    // As the program does before any thread starts (without it every date-time read checks the zone file).
    venquil::readLocalTimeZoneOnce();
    benchmark::Initialize(&argc, argv);
    // One application for every benchmark (the start-up one needs a GUI one), made before the first and
    // never destroyed.
    venquil::bench::ensureBenchApplication();
    command_bus_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The registers, hubs and files the benchmarks kept end here, while the application still lives.
    venquil::bench::endKeptObjects();
    benchmark::Shutdown();
    std::fflush(nullptr);
    return 0;
}
