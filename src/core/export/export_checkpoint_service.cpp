#include "core/export/export_checkpoint_service.h"

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/database/sql/statement.h"
#include "core/environment/venquil_environment.h"
#include "core/export/checkpoint_zip.h"
#include "core/export/runtime_database_paths.h"
#include "core/export/sqlite_online_backup.h"
#include "core/json/json_writer.h"
#include "core/runtime/task_outcome.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace venquil {

namespace checkpoint_service_detail {

QString checkpointStamp(const QDateTime& utc) {
    return utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
}

// Holds a checkpoint name: the first of "<base>.zip", "<base>-2.zip", "<base>-3.zip", … for which neither
// the ZIP nor its sidecar exists, created empty and exclusively so that a second checkpoint within the same
// second never replaces an earlier one. The empty file is removed again when the export ends before packing.
struct ReservedCheckpointName {
    QString fileName;
    QString zipPath;
    bool packing = false;

    ReservedCheckpointName(const QString& directory, const QDateTime& exportedAtUtc) {
        const QDir dir(directory);
        for (int sequence = 1; sequence < 10000; ++sequence) {
            const QString name = ExportCheckpointService::exportFileNameFor(exportedAtUtc, sequence);
            const QString path = dir.filePath(name);
            if (QFileInfo::exists(path + QStringLiteral(".manifest.json")))
                continue;
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                fileName = name;
                zipPath = path;
                return;
            }
            if (!QFileInfo::exists(path))
                break; // not a name clash: the folder cannot be written
        }
        throw std::runtime_error(
            QStringLiteral("Kan geen checkpointbestand aanmaken in %1.").arg(directory).toStdString());
    }
    ReservedCheckpointName(const ReservedCheckpointName&) = delete;
    ReservedCheckpointName& operator=(const ReservedCheckpointName&) = delete;
    ~ReservedCheckpointName() {
        if (!packing)
            QFile::remove(zipPath);
    }
};

void writeCheckpointFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush())
        throw std::runtime_error(QStringLiteral("Kan %1 niet schrijven: %2")
                                     .arg(QFileInfo(path).fileName(), file.errorString())
                                     .toStdString());
    file.close();
}

// One chunk of a table: its rows as JSON objects, comma separated, in rowid order.
struct SnapshotRowChunk {
    QByteArray json;
    qint64 rows = 0;
    qint64 lastRowid = 0;
};

// The next rows of `table` after the rowid `after`, in rowid order, written as JSON on the database worker
// straight from the values SQLite holds (one job): every column under its name in the row's order; numbers,
// texts and null as they are, a blob as base64 text. The same bytes as the row's JSON object dumped.
QFuture<std::shared_ptr<const SnapshotRowChunk>> readSnapshotChunk(AppDatabase& database,
                                                                   const QString& table, qint64 after) {
    std::string sql = "SELECT rowid AS \"__venquil_rowid\", * FROM \"" + table.toStdString() +
                      "\" WHERE rowid > ? ORDER BY rowid LIMIT " +
                      std::to_string(ExportCheckpointService::kRowsPerChunk);
    return database.run([sql = std::move(sql), after](AppDatabase& d) {
        auto read = std::make_shared<SnapshotRowChunk>();
        sql::Statement statement = d.connection().prepare(sql);
        statement.bindAll(after);
        const int columns = statement.columnCount();
        std::vector<std::string> names;
        for (int c = 1; c < columns; ++c)
            names.push_back(statement.columnName(c).toStdString());
        JsonWriter out;
        while (statement.step()) {
            read->lastRowid = statement.readInt64(0);
            ++read->rows;
            out.beginObject();
            for (int c = 1; c < columns; ++c) {
                out.key(names[static_cast<size_t>(c - 1)]);
                switch (statement.storageOf(c)) {
                case sql::Statement::Storage::integer:
                    out.value(statement.readInt64(c));
                    break;
                case sql::Statement::Storage::real:
                    out.raw(QByteArray::fromStdString(Json(statement.readDouble(c)).dump()));
                    break;
                case sql::Statement::Storage::text:
                    out.utf8(statement.readUtf8(c));
                    break;
                case sql::Statement::Storage::blob:
                    out.value(QString::fromLatin1(statement.readBlob(c).toBase64()));
                    break;
                case sql::Statement::Storage::null:
                    out.null();
                    break;
                }
            }
            out.endObject();
        }
        read->json = out.take();
        return std::shared_ptr<const SnapshotRowChunk>(std::move(read));
    });
}

// Appends the chunk's rows to the open part file, after a comma unless they are the table's first.
void appendSnapshotChunk(QFile& part, const SnapshotRowChunk& chunk, bool first) {
    const bool ok = (first || part.write(",", 1) == 1) && part.write(chunk.json) == chunk.json.size();
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("Kan de tabelgegevens niet schrijven: %1").arg(part.errorString()).toStdString());
}

// The table file: {"table":…,"rowCount":…,"rows":[ + the part file + ]}.
void assembleTableFile(const QString& path, const QString& partPath, const QString& table, qint64 rowCount) {
    QFile out(path);
    QFile part(partPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !part.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Kan %1 niet schrijven.").arg(QFileInfo(path).fileName()).toStdString());
    Json head = Json::object();
    head["table"] = table;
    head["rowCount"] = rowCount;
    std::string prefix = head.dump();
    prefix.pop_back(); // the closing brace
    prefix += ",\"rows\":[";
    bool ok =
        out.write(prefix.data(), static_cast<qint64>(prefix.size())) == static_cast<qint64>(prefix.size());
    while (ok && !part.atEnd()) {
        const QByteArray block = part.read(1 << 16);
        ok = out.write(block) == block.size();
    }
    ok = ok && out.write("]}", 2) == 2 && out.flush();
    if (!ok)
        throw std::runtime_error(QStringLiteral("Kan %1 niet schrijven: %2")
                                     .arg(QFileInfo(path).fileName(), out.errorString())
                                     .toStdString());
    out.close();
    part.close();
    QFile::remove(partPath);
}

// One table's snapshot, held by the caller for the whole table: the coroutine below keeps only a pointer
// to it, so nothing with a destructor lives in its frame across an await but named futures.
struct SnapshotTableJob {
    AppDatabase* database = nullptr;
    QString table;
    QString partPath;
    QString tablePath;
    std::shared_ptr<QFile> part;
    qint64 count = 0;
    qint64 after = std::numeric_limits<qint64>::min();
};

// Streams the rows of one table in chunks to its part file, then writes the table file. Every awaited
// future is named first: GCC 12 may free temporaries of an awaited expression twice or early.
QCoro::Task<void> snapshotTable(SnapshotTableJob* job) {
    job->part = std::make_shared<QFile>(job->partPath);
    if (!job->part->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("Kan de tabelgegevens niet schrijven.");
    // The next chunk is read on the database worker while the current one is encoded.
    QFuture<std::shared_ptr<const SnapshotRowChunk>> reading =
        readSnapshotChunk(*job->database, job->table, job->after);
    bool more = true;
    while (more) {
        const std::shared_ptr<const SnapshotRowChunk> chunk = co_await reading;
        more = chunk->rows == ExportCheckpointService::kRowsPerChunk;
        if (more)
            reading = readSnapshotChunk(*job->database, job->table, chunk->lastRowid);
        if (chunk->rows > 0) {
            const bool first = job->count == 0;
            QFuture<void> appending = QtConcurrent::run(
                [part = job->part, chunk, first] { appendSnapshotChunk(*part, *chunk, first); });
            co_await appending;
            job->count += chunk->rows;
            job->after = chunk->lastRowid;
        }
    }
    job->part->close();
    job->part.reset();
    QFuture<void> assembling = QtConcurrent::run(
        [job] { assembleTableFile(job->tablePath, job->partPath, job->table, job->count); });
    co_await assembling;
}

} // namespace checkpoint_service_detail

using namespace checkpoint_service_detail;

Json ExportCheckpointResult::toAuditPayload() const {
    const Json manifestJson = manifest.toJson();
    Json payload = Json::object();
    payload["exportFileName"] = manifest.exportFileName;
    payload["exportRelativePath"] = manifest.exportRelativePath;
    payload["zipBytes"] = manifest.zipBytes;
    payload["zipSha256"] = manifest.zipSha256;
    payload["reason"] = manifest.reason;
    payload["snapshotRowCounts"] = manifestJson.at("snapshotRowCounts");
    return payload;
}

QString ExportCheckpointService::exportFileNameFor(const QDateTime& exportedAtUtc, int sequence) {
    QString name = QStringLiteral("venquil-checkpoint-") + checkpointStamp(exportedAtUtc);
    if (sequence > 1)
        name += QLatin1Char('-') + QString::number(sequence);
    return name + QStringLiteral(".zip");
}

QCoro::Task<ExportCheckpointResult>
ExportCheckpointService::exportCheckpoint(ExportProgress onProgressArgument,
                                          ExportCheckpointRequest requestArgument) {
    // Arguments are copied into locals first: GCC 12 may destroy class-type coroutine parameters twice.
    const ExportProgress onProgress = onProgressArgument;
    const ExportCheckpointRequest request = requestArgument;
    const QDateTime exportedAt = request.exportedAtUtc.toUTC();
    const QString stamp = checkpointStamp(exportedAt);
    const QString checkpoints = RuntimeDatabasePaths::checkpointsDirectory(_database);
    ReservedCheckpointName reserved(checkpoints, exportedAt);
    const QString fileName = reserved.fileName;
    const QString zipPath = reserved.zipPath;
    const QString relativePath =
        QString::fromLatin1(RuntimeDatabasePaths::kCheckpointsFolder) + QDir::separator() + fileName;

    // Removed on every way out.
    QTemporaryDir work(
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("venquil_checkpoint_") + stamp + QStringLiteral("XXXXXX")));
    if (!work.isValid())
        throw std::runtime_error("Kan geen werkmap voor de checkpoint aanmaken.");
    const QDir workDir(work.path());

    QFuture<void> checkpointing =
        _database.run([](AppDatabase& d) { d.connection().exec("PRAGMA wal_checkpoint(FULL);"); });
    co_await checkpointing;

    const RuntimeDatabaseFiles files = RuntimeDatabasePaths::resolveRuntimeDatabaseFiles(_database);
    if (!workDir.mkpath(QStringLiteral("snapshots")))
        throw std::runtime_error("Kan de map snapshots niet aanmaken.");
    const QDir snapshots(workDir.filePath(QStringLiteral("snapshots")));

    ExportCheckpointManifest manifest;
    const auto job = std::make_unique<SnapshotTableJob>();
    for (size_t i = 0; i < kSnapshotTables.size(); ++i) {
        *job = SnapshotTableJob{};
        job->database = &_database;
        job->table = QString::fromLatin1(kSnapshotTables[i]);
        job->partPath = snapshots.filePath(job->table + QStringLiteral(".rows.part"));
        job->tablePath = snapshots.filePath(job->table + QStringLiteral(".json"));
        if (onProgress)
            onProgress(QStringLiteral("Gegevens verzamelen (") + job->table + QLatin1Char(')'),
                       static_cast<double>(i) / 16.0);
        QCoro::Task<void> snapshotting = snapshotTable(job.get());
        co_await snapshotting;
        manifest.snapshotTables.append(job->table);
        manifest.snapshotRowCounts.emplace_back(job->table, job->count);
    }

    if (files.hasOnDiskDatabase()) {
        if (!workDir.mkpath(QString::fromLatin1(kDatabaseFolder)))
            throw std::runtime_error("Kan de map database niet aanmaken.");
        const QString copyPath = QDir(workDir.filePath(QString::fromLatin1(kDatabaseFolder)))
                                     .filePath(QString::fromLatin1(AppDatabase::kFileName));
        // The copy's connection and backup live across the steps; each step is one job.
        struct Copy {
            std::unique_ptr<SqliteFileConnection> target;
            std::unique_ptr<SqliteOnlineBackup> backup;
        };
        auto copy = std::make_shared<Copy>();
        bool more = true;
        std::exception_ptr failed;
        while (more && !failed) {
            auto stepping = asOutcome(_database.run([copy, copyPath](AppDatabase& d) {
                if (!copy->backup) {
                    copy->target = std::make_unique<SqliteFileConnection>(copyPath, true);
                    copy->backup =
                        std::make_unique<SqliteOnlineBackup>(copy->target->handle(), d.connection().handle());
                }
                if (copy->backup->step(kPagesPerBackupStep))
                    return true;
                copy->backup->finish();
                copy->backup.reset();
                copy->target.reset();
                return false;
            }));
            const TaskOutcome<bool> stepped = co_await stepping;
            failed = stepped.error();
            more = stepped && stepped.value();
        }
        if (failed) {
            // The backup refers to the register's connection: end it on the database thread.
            QFuture<void> ending = _database.run([copy](AppDatabase&) {
                copy->backup.reset();
                copy->target.reset();
            });
            co_await ending;
            std::rethrow_exception(failed);
        }
    }

    const QString version = QCoreApplication::applicationVersion().trimmed();
    manifest.schemaVersion = 1;
    manifest.exportType = QString::fromLatin1(ExportCheckpointManifest::kExportType);
    manifest.reason = exportCheckpointReasonCode(request.reason);
    manifest.exportedAtUtc = exportedAt;
    manifest.tenantId = request.tenantId;
    manifest.locationId = request.locationId;
    manifest.deviceId = request.deviceId;
    manifest.deviceCode = request.deviceCode;
    manifest.appVersion = version.isEmpty() ? QStringLiteral("unknown") : version;
    manifest.appBuildNumber = QStringLiteral("unknown");
    manifest.venquilEnv = VenquilEnvironment::environmentName();
    manifest.databaseSchemaVersion = AppDatabase::kSchemaVersion;
    manifest.databaseFileName = QString::fromLatin1(AppDatabase::kFileName);
    manifest.zipBytes = 0;
    manifest.zipSha256.clear();
    manifest.exportFileName = fileName;
    manifest.exportRelativePath = relativePath;
    writeCheckpointFile(workDir.filePath(QStringLiteral("manifest.json")),
                        QByteArray::fromStdString(manifest.toJson().dump()));

    if (onProgress)
        onProgress(QStringLiteral("Backup inpakken"), 0.875);
    const QString workPath = work.path();
    reserved.packing = true; // from here a failed ZIP stays, without a sidecar
    QFuture<ZipFileDigest> packing =
        QtConcurrent::run([workPath, zipPath] { return packFolderAndHash(workPath, zipPath); });
    const ZipFileDigest digest = co_await packing;
    if (onProgress)
        onProgress(QStringLiteral("Backup controleren"), std::nullopt);

    manifest.zipBytes = digest.bytes;
    manifest.zipSha256 = digest.sha256;
    writeCheckpointFile(zipPath + QStringLiteral(".manifest.json"),
                        QByteArray::fromStdString(manifest.toJson().dump()));
    co_return ExportCheckpointResult{manifest};
}

} // namespace venquil
