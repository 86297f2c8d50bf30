// The runtime checkpoint on a register file of 100 000 earlier sales (with their lines, payments, audit and
// journal rows): the export through the checkpoint service (chunked snapshots, stepped online backup, ZIP
// and SHA-256) against the raw floor of one sqlite3_backup of the same file plus a libzip deflate of the
// copy; and the restore (checks, streamed extraction, integrity check, online backup into the register's
// connection) against a raw sqlite3_backup from an already extracted file. The export also reports its
// peak resident memory (VmHWM, reset before each run where the kernel allows it).

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/export/checkpoint_restore.h"
#include "core/export/export_checkpoint_service.h"
#include "core/export/runtime_database_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "raw_insert.h"
#include "support/bench_task.h"
#include "support/register_fixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace venquil;
using namespace venquil::bench;

namespace checkpoint_bench {

constexpr int kSales = 100000;

ExportCheckpointRequest benchRequest() {
    return {kBenchTenant,
            kBenchLocation,
            kBenchDevice,
            QStringLiteral("BENCH"),
            ExportCheckpointReason::manualSupport,
            kBenchTime};
}

// Resets the peak resident size of this process (Linux: "5" into clear_refs); false where not allowed.
bool resetPeakMemory() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    return static_cast<bool>(refs);
}

// The peak resident size in KiB (VmHWM), or 0 when it cannot be read.
double peakMemoryKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6));
    return 0;
}

// The whole of `from` copied into `to` in one sqlite3_backup step.
void rawBackup(sqlite3* to, sqlite3* from) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        throw RawSqliteError(std::string("backup init: ") + sqlite3_errmsg(to));
    check(to, sqlite3_backup_step(backup, -1), "backup step");
    check(to, sqlite3_backup_finish(backup), "backup finish");
}

// Removes the checkpoints a run wrote, so every run writes the same file names.
void clearCheckpoints(AppDatabase& database) {
    QDir folder(RuntimeDatabasePaths::checkpointsDirectory(database));
    for (const QString& name : folder.entryList(QDir::Files))
        folder.remove(name);
}

void BM_CheckpointExportThroughService(benchmark::State& state) {
    runOrSkip(state, [&] {
        QTemporaryDir dir;
        copyOfEarlierSalesFile(dir, kSales);
        AppDatabase database([&] { return dir.path(); });
        ExportCheckpointService service(database);
        double peak = 0;
        qint64 zipBytes = 0;
        for (auto _ : state) {
            state.PauseTiming();
            clearCheckpoints(database);
            resetPeakMemory();
            state.ResumeTiming();
            const ExportCheckpointResult result =
                awaitBenchTask(service.exportCheckpoint({}, benchRequest()));
            zipBytes = result.manifest.zipBytes;
            peak = std::max(peak, peakMemoryKiB());
            if (result.manifest.totalRows() <= 0)
                throw RawSqliteError("the checkpoint holds no rows");
        }
        state.counters["zip_MiB"] = static_cast<double>(zipBytes) / (1024.0 * 1024.0);
        state.counters["peak_rss_MiB"] = peak / 1024.0;
    });
}
BENCHMARK(BM_CheckpointExportThroughService)->Unit(benchmark::kMillisecond)->Iterations(3);

// One sqlite3_backup of the whole file into a copy, then the copy deflated into a ZIP with libzip.
void BM_CheckpointExportRawFloor(benchmark::State& state) {
    runOrSkip(state, [&] {
        QTemporaryDir dir;
        const std::string source = copyOfEarlierSalesFile(dir, kSales).toStdString();
        const std::string copy = dir.filePath(QStringLiteral("copy.sqlite")).toStdString();
        const std::string archive = dir.filePath(QStringLiteral("copy.zip")).toStdString();
        sqlite3* from = openChecked(source);
        qint64 zipBytes = 0;
        for (auto _ : state) {
            state.PauseTiming();
            std::remove(copy.c_str());
            std::remove(archive.c_str());
            state.ResumeTiming();
            sqlite3* to = openChecked(copy);
            rawBackup(to, from);
            sqlite3_close(to);

            int error = 0;
            zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
            if (!zip)
                throw RawSqliteError("zip_open failed: " + std::to_string(error));
            zip_source_t* file = zip_source_file(zip, copy.c_str(), 0, -1);
            const zip_int64_t index =
                file ? zip_file_add(zip, "database/venquil_runtime.sqlite", file, ZIP_FL_ENC_UTF_8) : -1;
            if (index < 0) {
                zip_source_free(file);
                zip_discard(zip);
                throw RawSqliteError("zip_file_add failed");
            }
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
            if (zip_close(zip) < 0) {
                zip_discard(zip);
                throw RawSqliteError("zip_close failed");
            }
            zipBytes = QFileInfo(QString::fromStdString(archive)).size();
        }
        sqlite3_close(from);
        state.counters["zip_MiB"] = static_cast<double>(zipBytes) / (1024.0 * 1024.0);
    });
}
BENCHMARK(BM_CheckpointExportRawFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// A checkpoint of the 100 000-sales file, made once per benchmark (outside the measurement).
struct MadeCheckpoint {
    QTemporaryDir dir;
    QString zipPath;
    QString extractedPath; // the database entry, extracted and checked
};

void makeCheckpoint(MadeCheckpoint& made) {
    QTemporaryDir source;
    copyOfEarlierSalesFile(source, kSales);
    AppDatabase database([&] { return source.path(); });
    ExportCheckpointService service(database);
    const ExportCheckpointResult result = awaitBenchTask(service.exportCheckpoint({}, benchRequest()));
    const QString zip =
        QDir(RuntimeDatabasePaths::checkpointsDirectory(database)).filePath(result.manifest.exportFileName);
    made.zipPath = made.dir.filePath(result.manifest.exportFileName);
    if (!QFile::copy(zip, made.zipPath) ||
        !QFile::copy(zip + QStringLiteral(".manifest.json"), made.zipPath + QStringLiteral(".manifest.json")))
        throw RawSqliteError("cannot copy the checkpoint");
    made.extractedPath = made.dir.filePath(QStringLiteral("extracted.sqlite"));
    CheckpointRestore::extractAndVerify(made.zipPath, result.manifest, made.extractedPath);
}

void BM_CheckpointRestoreThroughService(benchmark::State& state) {
    runOrSkip(state, [&] {
        MadeCheckpoint made;
        makeCheckpoint(made);
        QTemporaryDir target;
        AppDatabase database([&] { return target.path(); });
        database.run([](AppDatabase&) {}).waitForFinished();
        const QString verified = database.filePath() + QStringLiteral(".restore-check");
        for (auto _ : state) {
            const ExportCheckpointManifest manifest = CheckpointRestore::readAndCheck(made.zipPath);
            CheckpointRestore::checkBelongsHere(manifest, kBenchTenant, kBenchLocation);
            CheckpointRestore::extractAndVerify(made.zipPath, manifest, verified);
            database
                .run([verified](AppDatabase& d) { CheckpointRestore::replaceDatabaseContent(d, verified); })
                .waitForFinished();
            QFile::remove(verified);
        }
    });
}
BENCHMARK(BM_CheckpointRestoreThroughService)->Unit(benchmark::kMillisecond)->Iterations(3);

// The raw floor: one sqlite3_backup from the already extracted file into an open connection.
void BM_CheckpointRestoreRawFloor(benchmark::State& state) {
    runOrSkip(state, [&] {
        MadeCheckpoint made;
        makeCheckpoint(made);
        QTemporaryDir target;
        sqlite3* to = openChecked(target.filePath(QStringLiteral("venquil_runtime.sqlite")).toStdString());
        sqlite3* from = openChecked(made.extractedPath.toStdString());
        for (auto _ : state) {
            rawBackup(to, from);
        }
        sqlite3_close(from);
        sqlite3_close(to);
    });
}
BENCHMARK(BM_CheckpointRestoreRawFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same work as the restore through the service, in raw calls: the SHA-256 of the ZIP, the database
// entry inflated into a file, its integrity check, and one sqlite3_backup into a target with the register's
// pragmas (write-ahead log, synchronous NORMAL, 32 MiB cache) that holds a register's data already.
void BM_CheckpointRestoreRawTwin(benchmark::State& state) {
    runOrSkip(state, [&] {
        MadeCheckpoint made;
        makeCheckpoint(made);
        QTemporaryDir target;
        const std::string targetPath =
            target.filePath(QStringLiteral("venquil_runtime.sqlite")).toStdString();
        const std::string extracted = target.filePath(QStringLiteral("extracted.sqlite")).toStdString();
        sqlite3* to = openChecked(targetPath);
        execChecked(to, "PRAGMA journal_mode=WAL;");
        execChecked(to, "PRAGMA synchronous=NORMAL;");
        execChecked(to, "PRAGMA cache_size=-32768;");
        {
            sqlite3* from = openChecked(made.extractedPath.toStdString());
            rawBackup(to, from); // a register with data, as the service's target after its first run
            sqlite3_close(from);
        }
        for (auto _ : state) {
            QFile zipFile(made.zipPath);
            if (!zipFile.open(QIODevice::ReadOnly))
                throw RawSqliteError("cannot read the checkpoint");
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(&zipFile);
            benchmark::DoNotOptimize(hash.result());

            int error = 0;
            zip_t* zip = zip_open(made.zipPath.toUtf8().constData(), ZIP_RDONLY, &error);
            if (!zip)
                throw RawSqliteError("zip_open failed");
            zip_int64_t index = -1;
            for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
                if (QString::fromUtf8(zip_get_name(zip, static_cast<zip_uint64_t>(i), 0))
                        .endsWith(QLatin1String("/database/venquil_runtime.sqlite")))
                    index = i;
            zip_file_t* entry =
                index < 0 ? nullptr : zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
            std::FILE* out = std::fopen(extracted.c_str(), "wb");
            if (!entry || !out)
                throw RawSqliteError("cannot extract the database");
            std::vector<char> buffer(1 << 16);
            zip_int64_t read = 0;
            while ((read = zip_fread(entry, buffer.data(), buffer.size())) > 0)
                std::fwrite(buffer.data(), 1, static_cast<size_t>(read), out);
            std::fclose(out);
            zip_fclose(entry);
            zip_discard(zip);

            sqlite3* from = openChecked(extracted);
            execChecked(from, "PRAGMA mmap_size=2147418112;");
            sqlite3_stmt* check = nullptr;
            sqlite3_prepare_v2(from, "PRAGMA integrity_check;", -1, &check, nullptr);
            if (!check || sqlite3_step(check) != SQLITE_ROW ||
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) != "ok")
                throw RawSqliteError("integrity check failed");
            sqlite3_finalize(check);
            rawBackup(to, from);
            sqlite3_close(from);
            std::remove(extracted.c_str());
        }
        sqlite3_close(to);
    });
}
BENCHMARK(BM_CheckpointRestoreRawTwin)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace checkpoint_bench
