// The hub database: opening an existing file at version 6 (version read, repair walk over the ten tables,
// the two receipt indexes) against a bare connection; and one durable counter write, a metadata upsert in
// its own transaction through the worker, against the same upsert of the same row in raw SQLite on the
// same file. Both keep SQLite's default rollback journal and synchronous setting, as the hub does.

#include "core/hub/hub_database.h"
#include "core/hub/hub_tables.h"
#include "raw_insert.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace venquil;

namespace hub_database_bench {

QString hubBenchFile(const QTemporaryDir& dir) {
    return QDir(dir.path()).filePath(QString::fromLatin1(HubDatabase::kFileName));
}

void createHubBenchFile(const QTemporaryDir& dir) {
    HubDatabase first([&] { return dir.path(); });
    first.run([](HubDatabase&) {}).waitForFinished();
}

void BM_HubOpenCurrentFile(benchmark::State& state) {
    QTemporaryDir dir;
    createHubBenchFile(dir);
    for (auto _ : state) {
        HubDatabase database([&] { return dir.path(); });
        database.run([](HubDatabase&) {}).waitForFinished();
    }
}
BENCHMARK(BM_HubOpenCurrentFile)->Unit(benchmark::kMicrosecond);

void BM_HubOpenBareConnection(benchmark::State& state) {
    QTemporaryDir dir;
    createHubBenchFile(dir);
    const std::string path = hubBenchFile(dir).toStdString();
    bench::runOrSkip(state, [&] {
        for (auto _ : state) {
            sqlite3* db = bench::openChecked(path);
            bench::execChecked(db, "PRAGMA user_version;");
            sqlite3_close(db);
        }
    });
}
BENCHMARK(BM_HubOpenBareConnection)->Unit(benchmark::kMicrosecond);

void BM_HubCounterWrite(benchmark::State& state) {
    QTemporaryDir dir;
    HubDatabase database([&] { return dir.path(); });
    qint64 counter = 0;
    const QDateTime at = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        database
            .run([&](HubDatabase& d) {
                d.connection().transaction([&] {
                    schema::putHubMetadata(d.connection(), QStringLiteral("seq:bon:loc-1"),
                                           QString::number(++counter), at);
                });
            })
            .waitForFinished();
    }
}
BENCHMARK(BM_HubCounterWrite)->Unit(benchmark::kMicrosecond);

void BM_HubRawCounterUpsert(benchmark::State& state) {
    QTemporaryDir dir;
    createHubBenchFile(dir);
    bench::runOrSkip(state, [&] {
        sqlite3* db = bench::openChecked(hubBenchFile(dir).toStdString());
        {
            bench::RawStatement upsert(
                db, "INSERT INTO hub_runtime_metadata_rows (key, value, updated_at) VALUES "
                    "(?, ?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value, "
                    "updated_at = excluded.updated_at");
            std::int64_t counter = 0;
            for (auto _ : state) {
                upsert.bind(1, std::string("seq:bon:loc-1"))
                    .bind(2, std::to_string(++counter))
                    .bind(3, std::int64_t{1765790527});
                upsert.runChanging(1);
            }
        }
        sqlite3_close(db);
    });
}
BENCHMARK(BM_HubRawCounterUpsert)->Unit(benchmark::kMicrosecond);

} // namespace hub_database_bench
