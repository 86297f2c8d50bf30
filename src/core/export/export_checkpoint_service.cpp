#include "core/export/export_checkpoint_service.h"
#include "core/runtime/owner_guard.h"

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
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

namespace checkpoint_service_detail {

QString checkpointStamp(const QDateTime& utc) {
    return utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
}

// Holds a checkpoint name: the first of "<base>.zip", "<base>-2.zip", "<base>-3.zip", … for which neither
// the ZIP, nor its sidecar, nor an unfinished "<ZIP>.partial" exists, by creating that partial file empty
// and exclusively, so that a second checkpoint within the same second never replaces an earlier one. The
// ZIP is written under the partial name and renamed when whole; the partial (and a partial sidecar) go
// again on every other way out.
struct ReservedCheckpointName {
    QString fileName;
    QString zipPath;
    QString partialPath;
    bool done = false;

    ReservedCheckpointName(const QString& directory, const QDateTime& exportedAtUtc) {
        const QDir dir(directory);
        for (int sequence = 1; sequence < 10000; ++sequence) {
            const QString name = ExportCheckpointService::exportFileNameFor(exportedAtUtc, sequence);
            const QString path = dir.filePath(name);
            if (QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".manifest.json")))
                continue;
            QFile file(path + QStringLiteral(".partial"));
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                fileName = name;
                zipPath = path;
                partialPath = file.fileName();
                return;
            }
            if (!QFileInfo::exists(file.fileName()))
                break; // not a name clash: the folder cannot be written
        }
        throw std::runtime_error(
            QStringLiteral("Kan geen checkpointbestand aanmaken in %1.").arg(directory).toStdString());
    }
    ReservedCheckpointName(const ReservedCheckpointName&) = delete;
    ReservedCheckpointName& operator=(const ReservedCheckpointName&) = delete;
    ~ReservedCheckpointName() {
        if (!done) {
            QFile::remove(partialPath);
            QFile::remove(zipPath + QStringLiteral(".manifest.json.partial"));
        }
    }
};

void throwIfStopped(const std::atomic<bool>& stop) {
    if (stop)
        throw CheckpointExportStopped();
}

// The exports running in this process, by the database they read; never destroyed, so an export that ends
// at process exit still finds it.
struct RunningExports {
    std::mutex mutex;
    std::multimap<const AppDatabase*, std::shared_ptr<std::atomic<bool>>> stops;
};

RunningExports& runningExports() {
    static auto* running = new RunningExports;
    return *running;
}

// One running export's entry, with its stop flag, for as long as it lives.
class RunningExport {
public:
    explicit RunningExport(const AppDatabase& database)
        : _database(&database), _stop(std::make_shared<std::atomic<bool>>(false)) {
        RunningExports& running = runningExports();
        const std::lock_guard lock(running.mutex);
        running.stops.emplace(_database, _stop);
    }
    RunningExport(const RunningExport&) = delete;
    RunningExport& operator=(const RunningExport&) = delete;
    ~RunningExport() {
        RunningExports& running = runningExports();
        const std::lock_guard lock(running.mutex);
        const auto [from, to] = running.stops.equal_range(_database);
        for (auto it = from; it != to; ++it)
            if (it->second == _stop) {
                running.stops.erase(it);
                break;
            }
    }
    const std::shared_ptr<std::atomic<bool>>& stop() const { return _stop; }

private:
    const AppDatabase* _database;
    std::shared_ptr<std::atomic<bool>> _stop;
};

// Holds the lock file beside a work folder while the export runs, so that `removeLeftovers` of another
// start leaves the folder alone. Declared before the work folder: it is released after the folder went.
class WorkFolderLock {
public:
    void hold(const QString& workFolder) {
        _lock.emplace(workFolder + QStringLiteral(".lock"));
        _lock->setStaleLockTime(0);
        if (!_lock->tryLock(0))
            throw std::runtime_error("Kan de werkmap van de checkpoint niet vastleggen.");
    }

private:
    std::optional<QLockFile> _lock;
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
QFuture<std::shared_ptr<const SnapshotRowChunk>>
readSnapshotChunk(AppDatabase& database, const QString& table, qint64 after, qint64 upTo) {
    std::string sql = "SELECT rowid AS \"__venquil_rowid\", * FROM \"" + table.toStdString() +
                      "\" WHERE rowid > ? AND rowid <= ? ORDER BY rowid LIMIT " +
                      std::to_string(ExportCheckpointService::kRowsPerChunk);
    return database.run([sql = std::move(sql), after, upTo](AppDatabase& d) {
        auto read = std::make_shared<SnapshotRowChunk>();
        sql::Statement statement = d.connection().prepare(sql);
        statement.bindAll(after, upTo);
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

// The table's rows when its snapshot starts: their number and the highest rowid. Rows written later are
// not part of the snapshot.
struct SnapshotExtent {
    qint64 rows = 0;
    qint64 lastRowid = 0;
};

QFuture<SnapshotExtent> readSnapshotExtent(AppDatabase& database, const QString& table) {
    std::string sql = "SELECT count(*), coalesce(max(rowid), 0) FROM \"" + table.toStdString() + "\"";
    return database.run([sql = std::move(sql)](AppDatabase& d) {
        sql::Statement statement = d.connection().prepare(sql);
        statement.step();
        return SnapshotExtent{statement.readInt64(0), statement.readInt64(1)};
    });
}

[[noreturn]] void failTableFile(const QString& path, const QFile& file) {
    throw std::runtime_error(QStringLiteral("Kan %1 niet schrijven: %2")
                                 .arg(QFileInfo(path).fileName(), file.errorString())
                                 .toStdString());
}

// {"table":…,"rowCount":…,"rows":[
QByteArray tableFileHead(const QString& table, qint64 rowCount) {
    Json head = Json::object();
    head["table"] = table;
    head["rowCount"] = rowCount;
    std::string prefix = head.dump();
    prefix.pop_back(); // the closing brace
    prefix += ",\"rows\":[";
    return QByteArray::fromStdString(prefix);
}

// Appends the chunk's rows to the open table file, after a comma unless they are the table's first.
void appendSnapshotChunk(QFile& file, const SnapshotRowChunk& chunk, bool first) {
    const bool ok = (first || file.write(",", 1) == 1) && file.write(chunk.json) == chunk.json.size();
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("Kan de tabelgegevens niet schrijven: %1").arg(file.errorString()).toStdString());
}

// Rewrites the table file under the head of `rowCount` rows: for a table whose rows changed while they
// were read, so that the head counted others.
void rewriteTableHead(const QString& path, qint64 writtenHeadBytes, const QString& table, qint64 rowCount) {
    const QString rewritten = path + QStringLiteral(".rewrite");
    QFile in(path);
    QFile out(rewritten);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(writtenHeadBytes))
        failTableFile(path, in);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failTableFile(path, out);
    const QByteArray head = tableFileHead(table, rowCount);
    bool ok = out.write(head) == head.size();
    while (ok && !in.atEnd()) {
        const QByteArray block = in.read(1 << 16);
        ok = out.write(block) == block.size();
    }
    if (!ok || !out.flush())
        failTableFile(path, out);
    out.close();
    in.close();
    if (!QFile::remove(path) || !QFile::rename(rewritten, path))
        throw std::runtime_error(
            QStringLiteral("Kan %1 niet schrijven.").arg(QFileInfo(path).fileName()).toStdString());
}

// Copies the register database into `copyPath` through a connection of its own, inside one read
// transaction: the copy shows one moment, and the register's writes meanwhile neither wait for it nor make it
// start again. Stops early when asked to.
void copyDatabaseAtOneMoment(const QString& sourcePath, const QString& copyPath,
                             const std::atomic<bool>& cancelled, const std::atomic<bool>& stop) {
    SqliteFileConnection source(sourcePath, false);
    source.queryText("BEGIN");
    source.queryText("SELECT count(*) FROM sqlite_master");
    SqliteFileConnection target(copyPath, true);
    SqliteOnlineBackup backup(target.handle(), source.handle());
    while (!cancelled && !stop && backup.step(ExportCheckpointService::kPagesPerBackupStep)) {
    }
    throwIfStopped(stop);
    if (!cancelled)
        backup.finish();
}

// One table's snapshot, held by the caller for the whole table: the coroutine below keeps only a pointer
// to it, so nothing with a destructor lives in its frame across an await but named futures.
struct SnapshotTableJob {
    AppDatabase* database = nullptr;
    QString table;
    QString tablePath;
    std::shared_ptr<QFile> file;
    qint64 headBytes = 0;
    qint64 expected = 0;
    qint64 upTo = 0;
    qint64 count = 0;
    qint64 after = std::numeric_limits<qint64>::min();
    const std::atomic<bool>* stop = nullptr;
};

// Writes the table file: the head with the number of rows the table holds at the start, then the rows up to
// the highest rowid of that moment in chunks, straight into the file. When rows below it came or went
// meanwhile, the head is written again with the number really written. Every awaited future is named first:
// GCC 12 may free temporaries of an awaited expression twice or early.
QCoro::Task<void> snapshotTable(SnapshotTableJob* job) {
    QFuture<SnapshotExtent> measuring = readSnapshotExtent(*job->database, job->table);
    const SnapshotExtent extent = co_await measuring;
    job->expected = extent.rows;
    job->upTo = extent.lastRowid;
    job->file = std::make_shared<QFile>(job->tablePath);
    const QByteArray head = tableFileHead(job->table, job->expected);
    job->headBytes = head.size();
    if (!job->file->open(QIODevice::WriteOnly | QIODevice::Truncate) || job->file->write(head) != head.size())
        failTableFile(job->tablePath, *job->file);
    // The next chunk is read on the database worker while the current one is written.
    QFuture<std::shared_ptr<const SnapshotRowChunk>> reading =
        readSnapshotChunk(*job->database, job->table, job->after, job->upTo);
    bool more = true;
    while (more) {
        const std::shared_ptr<const SnapshotRowChunk> chunk = co_await reading;
        throwIfStopped(*job->stop);
        more = chunk->rows == ExportCheckpointService::kRowsPerChunk;
        if (more)
            reading = readSnapshotChunk(*job->database, job->table, chunk->lastRowid, job->upTo);
        if (chunk->rows > 0) {
            const bool first = job->count == 0;
            QFuture<void> appending = QtConcurrent::run(
                [file = job->file, chunk, first] { appendSnapshotChunk(*file, *chunk, first); });
            co_await appending;
            job->count += chunk->rows;
            job->after = chunk->lastRowid;
        }
    }
    QFuture<void> ending = QtConcurrent::run([job] {
        if (job->file->write("]}", 2) != 2 || !job->file->flush())
            failTableFile(job->tablePath, *job->file);
        job->file->close();
        if (job->count != job->expected)
            rewriteTableHead(job->tablePath, job->headBytes, job->table, job->count);
    });
    co_await ending;
    job->file.reset();
}

// Runs the packing; once the export is asked to stop, whatever failed is reported as the stop.
template <typename Pack> ZipFileDigest packStoppably(const std::atomic<bool>& stop, Pack pack) {
    try {
        return pack();
    } catch (...) {
        if (stop)
            throw CheckpointExportStopped();
        throw;
    }
}

// What an unfinished export leaves in the checkpoints folder, by name: the ZIP and sidecar under their
// partial names (libzip's own temporary files beside the partial ZIP included), and the part archives of
// an earlier version, which wrote them beside the final name.
const QRegularExpression& unfinishedCheckpointFile() {
    static const QRegularExpression pattern(
        QStringLiteral("^venquil-checkpoint-\\d{8}T\\d{6}(-\\d+)?\\.zip"
                       "(\\.partial(\\.[A-Za-z0-9]+)*|\\.manifest\\.json\\.partial|\\.(pre\\d+|part[12])(\\.["
                       "A-Za-z0-9]{6})?)$"));
    return pattern;
}
// A checkpoint's final name, and libzip's temporary file beside it (six random characters).
const QRegularExpression& checkpointZipFile() {
    static const QRegularExpression pattern(
        QStringLiteral("^venquil-checkpoint-\\d{8}T\\d{6}(-\\d+)?\\.zip$"));
    return pattern;
}
const QRegularExpression& checkpointZipTemporaryFile() {
    static const QRegularExpression pattern(
        QStringLiteral("^venquil-checkpoint-\\d{8}T\\d{6}(-\\d+)?\\.zip\\.[A-Za-z0-9]{6}$"));
    return pattern;
}
// A work folder ("venquil_checkpoint_" + stamp + six characters of the temporary-folder creation) and its
// lock file.
const QRegularExpression& checkpointWorkFolder() {
    static const QRegularExpression pattern(
        QStringLiteral("^venquil_checkpoint_\\d{8}T\\d{6}[A-Za-z0-9]{6}$"));
    return pattern;
}
const QRegularExpression& checkpointWorkLock() {
    static const QRegularExpression pattern(
        QStringLiteral("^venquil_checkpoint_\\d{8}T\\d{6}[A-Za-z0-9]{6}\\.lock$"));
    return pattern;
}

// A work folder without a lock file this young may belong to an export that is just taking its lock.
constexpr qint64 kUnlockedWorkFolderGraceSeconds = 600;

} // namespace checkpoint_service_detail

using namespace checkpoint_service_detail;

CheckpointExportStopped::CheckpointExportStopped()
    : std::runtime_error("De checkpoint-export is gestopt: het programma sluit af.") {}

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

void ExportCheckpointService::stopRunning(const AppDatabase& database) {
    RunningExports& running = runningExports();
    const std::lock_guard lock(running.mutex);
    const auto [from, to] = running.stops.equal_range(&database);
    for (auto it = from; it != to; ++it)
        *it->second = true;
}

bool ExportCheckpointService::isRunning(const AppDatabase& database) {
    RunningExports& running = runningExports();
    const std::lock_guard lock(running.mutex);
    return running.stops.count(&database) > 0;
}

QString ExportCheckpointService::existingCheckpointsDirectory(const AppDatabase& database) {
    // The database file itself may not be written yet: its folder is known all the same.
    const QString file = RuntimeDatabasePaths::resolveRuntimeDatabaseFiles(database).databaseFile;
    if (file.isEmpty())
        return {};
    return QDir(QFileInfo(file).absolutePath())
        .filePath(QString::fromLatin1(RuntimeDatabasePaths::kCheckpointsFolder));
}

int ExportCheckpointService::removeLeftovers(const QString& checkpointsDirectory,
                                             const QString& temporaryDirectory) {
    int removed = 0;
    if (!checkpointsDirectory.isEmpty() && QFileInfo(checkpointsDirectory).isDir()) {
        const QDir dir(checkpointsDirectory);
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            const QString name = info.fileName();
            const bool unfinished =
                unfinishedCheckpointFile().match(name).hasMatch() ||
                (checkpointZipFile().match(name).hasMatch() && info.size() == 0 &&
                 !QFileInfo::exists(info.filePath() + QStringLiteral(".manifest.json"))) ||
                (checkpointZipTemporaryFile().match(name).hasMatch() && !isWholeZip(info.filePath()));
            if (unfinished && QFile::remove(info.filePath()))
                ++removed;
        }
    }
    if (!temporaryDirectory.isEmpty() && QFileInfo(temporaryDirectory).isDir()) {
        const QDir dir(temporaryDirectory);
        const QDateTime graceFrom = QDateTime::currentDateTimeUtc().addSecs(-kUnlockedWorkFolderGraceSeconds);
        for (const QFileInfo& info : dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden |
                                                       QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
            const QString name = info.fileName();
            const bool folder = info.isDir() && checkpointWorkFolder().match(name).hasMatch();
            const bool strayLock = info.isFile() && checkpointWorkLock().match(name).hasMatch() &&
                                   !QFileInfo::exists(info.filePath().chopped(5));
            if (!folder && !strayLock)
                continue;
            const QString lockPath = folder ? info.filePath() + QStringLiteral(".lock") : info.filePath();
            if (folder && !QFileInfo::exists(lockPath) && info.lastModified().toUTC() > graceFrom)
                continue;
            // Free only when no running export holds it; the lock of an export that ended outright is stale.
            QLockFile lock(lockPath);
            lock.setStaleLockTime(0);
            if (!lock.tryLock(0))
                continue;
            if (folder && QDir(info.filePath()).removeRecursively())
                ++removed;
            // The lock file itself goes when `lock` unlocks.
        }
    }
    return removed;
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
    // Registered first, so it is gone only after everything below: `isRunning` tells when all is removed.
    const RunningExport running(_database);
    const std::shared_ptr<std::atomic<bool>> stop = running.stop();
    ReservedCheckpointName reserved(checkpoints, exportedAt);
    const QString fileName = reserved.fileName;
    const QString zipPath = reserved.zipPath;
    const QString partialPath = reserved.partialPath;
    const QString relativePath =
        QString::fromLatin1(RuntimeDatabasePaths::kCheckpointsFolder) + QDir::separator() + fileName;

    // Removed on every way out; held by its lock until then.
    WorkFolderLock workLock;
    QTemporaryDir work(
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("venquil_checkpoint_") + stamp + QStringLiteral("XXXXXX")));
    if (!work.isValid())
        throw std::runtime_error("Kan geen werkmap voor de checkpoint aanmaken.");
    workLock.hold(work.path());
    const QDir workDir(work.path());

    QFuture<void> checkpointing =
        _database.run([](AppDatabase& d) { d.connection().exec("PRAGMA wal_checkpoint(FULL);"); });
    co_await guard(_lifetime, checkpointing);
    throwIfStopped(*stop);

    const RuntimeDatabaseFiles files = RuntimeDatabasePaths::resolveRuntimeDatabaseFiles(_database);
    if (!workDir.mkpath(QStringLiteral("snapshots")))
        throw std::runtime_error("Kan de map snapshots niet aanmaken.");
    const QDir snapshots(workDir.filePath(QStringLiteral("snapshots")));

    // The database copy is taken first and deflated while the snapshots are written, each snapshot file as
    // soon as it is complete: deflating is the slow part of a checkpoint. Declared after the work folder, so
    // it stops before the folder goes.
    ZipPrepacker prepacker(partialPath, stop);
    if (onProgress)
        onProgress(QStringLiteral("Gegevens verzamelen (") + QString::fromLatin1(kSnapshotTables[0]) +
                       QLatin1Char(')'),
                   0.0);

    if (files.hasOnDiskDatabase()) {
        if (!workDir.mkpath(QString::fromLatin1(kDatabaseFolder)))
            throw std::runtime_error("Kan de map database niet aanmaken.");
        const QString copyPath = QDir(workDir.filePath(QString::fromLatin1(kDatabaseFolder)))
                                     .filePath(QString::fromLatin1(AppDatabase::kFileName));
        const QString sourcePath = files.databaseFile;
        prepacker.deflate(0, {copyPath}, [sourcePath, copyPath, stop](const std::atomic<bool>& cancelled) {
            copyDatabaseAtOneMoment(sourcePath, copyPath, cancelled, *stop);
        });
    }

    ExportCheckpointManifest manifest;
    const auto job = std::make_unique<SnapshotTableJob>();
    for (size_t i = 0; i < kSnapshotTables.size(); ++i) {
        *job = SnapshotTableJob{};
        job->database = &_database;
        job->table = QString::fromLatin1(kSnapshotTables[i]);
        job->tablePath = snapshots.filePath(job->table + QStringLiteral(".json"));
        job->stop = stop.get();
        throwIfStopped(*stop);
        if (onProgress && i > 0)
            onProgress(QStringLiteral("Gegevens verzamelen (") + job->table + QLatin1Char(')'),
                       static_cast<double>(i) / 16.0);
        QCoro::Task<void> snapshotting = snapshotTable(job.get());
        co_await guard(_lifetime, snapshotting);
        prepacker.deflate(1, {job->tablePath});
        manifest.snapshotTables.append(job->table);
        manifest.snapshotRowCounts.emplace_back(job->table, job->count);
    }

    // The running program's version, else the one it was built as.
    QString version = QCoreApplication::applicationVersion().trimmed();
    if (version.isEmpty())
        version = VenquilEnvironment::appVersion();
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
    ZipPrepacker* const prepacked = &prepacker;
    QFuture<ZipFileDigest> packing = QtConcurrent::run([workPath, partialPath, prepacked, stop] {
        return packStoppably(*stop, [&] {
            prepacked->finish();
            return packFolderAndHash(workPath, partialPath, prepacked, stop.get());
        });
    });
    const ZipFileDigest digest = co_await guard(_lifetime, packing);
    throwIfStopped(*stop);
    if (onProgress)
        onProgress(QStringLiteral("Backup controleren"), std::nullopt);

    // Whole: the ZIP takes its name, then the sidecar (written under a name of its own first) takes its own.
    if (!QFile::rename(partialPath, zipPath))
        throw std::runtime_error(QStringLiteral("Kan %1 niet opslaan.").arg(fileName).toStdString());
    reserved.done = true;
    manifest.zipBytes = digest.bytes;
    manifest.zipSha256 = digest.sha256;
    const QString sidecarPath = zipPath + QStringLiteral(".manifest.json");
    writeCheckpointFile(sidecarPath + QStringLiteral(".partial"),
                        QByteArray::fromStdString(manifest.toJson().dump()));
    if (!QFile::rename(sidecarPath + QStringLiteral(".partial"), sidecarPath)) {
        QFile::remove(sidecarPath + QStringLiteral(".partial"));
        throw std::runtime_error(
            QStringLiteral("Kan %1.manifest.json niet opslaan.").arg(fileName).toStdString());
    }
    co_return ExportCheckpointResult{manifest};
}

} // namespace venquil
