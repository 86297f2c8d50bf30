// Opening an existing register database at the current version: pragmas, version read, the
// self-repair walk (one table-info query per registered table) and the version record. Against it, the
// bare connection with its two pragmas.

#include "core/database/app_database.h"

#include <QTemporaryDir>

#include "raw_insert.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

using namespace venquil;

namespace open_database_bench {

void BM_OpenCurrentFile(benchmark::State& state) {
    QTemporaryDir dir;
    {
        AppDatabase first([&] { return dir.path(); });
        first.run([](AppDatabase&) {}).waitForFinished(); // the file is created outside the measurement
    }
    for (auto _ : state) {
        AppDatabase database([&] { return dir.path(); });
        database.run([](AppDatabase&) {}).waitForFinished();
    }
}
BENCHMARK(BM_OpenCurrentFile)->Unit(benchmark::kMicrosecond);

void BM_OpenBareConnection(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(AppDatabase::kFileName));
    {
        AppDatabase first([&] { return dir.path(); });
        first.run([](AppDatabase&) {}).waitForFinished();
    }
    venquil::bench::runOrSkip(state, [&] {
        for (auto _ : state) {
            sqlite3* db = venquil::bench::openChecked(path.toStdString());
            std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close_v2);
            venquil::bench::execChecked(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
            venquil::bench::RawStatement version(db, "PRAGMA user_version;");
            if (version.run() != 1)
                throw venquil::bench::RawSqliteError("no user_version");
        }
    });
}
BENCHMARK(BM_OpenBareConnection)->Unit(benchmark::kMicrosecond);

} // namespace open_database_bench
