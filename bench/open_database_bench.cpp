// Opening an existing register database at the current version: pragmas, version read, the
// self-repair walk (one table-info query per registered table) and the version record. Against it, the
// bare connection with its two pragmas.

#include "core/database/app_database.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace venquil;

namespace {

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
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA user_version;", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_OpenBareConnection)->Unit(benchmark::kMicrosecond);

} // namespace
