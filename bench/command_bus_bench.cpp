// One command through the bus (transaction, idempotency record, 10 rows and an audit event) against
// the same 10 rows written with raw sqlite3 calls in one transaction, both on a WAL file.

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/schema/runtime_tables.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

using namespace venquil;

namespace {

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

void BM_CommandThroughBus(benchmark::State& state) {
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    database.run([](AppDatabase&) {}).waitForFinished(); // open outside the measurement
    qint64 n = 0;
    for (auto _ : state) {
        const QString id = QStringLiteral("cmd-%1").arg(++n);
        database
            .run([id](AppDatabase& d) {
                RuntimeTransactionRepository transactions(d);
                CommandIdempotencyRepository idempotency(d);
                RuntimeCommandHandler bus(transactions, idempotency);
                WriteRowsCommandExecutor executor(d);
                const WriteRowsCommand command{
                    {id, "device-1", QDateTime::currentDateTimeUtc(), std::nullopt, false}};
                return bus.run(command, executor, {.runInTransaction = true}).isSuccess();
            })
            .waitForFinished();
    }
}
BENCHMARK(BM_CommandThroughBus)->Unit(benchmark::kMicrosecond);

// The cost of handing a job to the worker and waiting for it, without any SQL.
void BM_EmptyJobRoundTrip(benchmark::State& state) {
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    database.run([](AppDatabase&) {}).waitForFinished();
    for (auto _ : state)
        database.run([](AppDatabase&) { return 1; }).waitForFinished();
}
BENCHMARK(BM_EmptyJobRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_RawSqlite(benchmark::State& state) {
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    sqlite3_open(dir.filePath(QStringLiteral("raw.sqlite")).toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, schema::runtimeWritesTable().createTableSql().c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO runtime_writes (id, aggregate_type, aggregate_id, payload_json, created_at) "
        "VALUES (?, ?, ?, ?, ?)",
        -1, &insert, nullptr);
    qint64 n = 0;
    for (auto _ : state) {
        ++n;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kRows; ++i) {
            const std::string id = "cmd-" + std::to_string(n) + "." + std::to_string(i);
            sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, "order", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, "order-1", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, R"({"qty":1})", -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 5, 1765790527);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then the ratio of each measured path to its raw sqlite3 twin.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            _perIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const std::vector<std::tuple<const char*, const char*, const char*>> pairs = {
            {"bus/raw", "BM_CommandThroughBus", "BM_RawSqlite"},
            {"sale stores/raw", "BM_SaleThroughStores", "BM_SaleRawSqlite"},
            {"finalize sale/raw", "BM_FinalizeSaleThroughBus", "BM_FinalizeSaleRawSqlite"},
        };
        for (const auto& [label, ours, raw] : pairs) {
            const auto a = _perIteration.find(ours);
            const auto b = _perIteration.find(raw);
            if (a != _perIteration.end() && b != _perIteration.end() && b->second > 0)
                std::printf("%s ratio: %.2f (%.1f us vs %.1f us per iteration)\n", label,
                            a->second / b->second, a->second, b->second);
        }
    }

private:
    std::map<std::string, double> _perIteration;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
