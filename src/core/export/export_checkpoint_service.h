#pragma once

// The runtime checkpoint: a ZIP "venquil-checkpoint-<UTC stamp>.zip" (with "-2", "-3", … when that name is
// taken, so no checkpoint replaces another) in the checkpoints folder with one top
// folder "venquil_checkpoint_<stamp>…" holding manifest.json, a JSON snapshot of fourteen runtime tables
// (read and written in chunks) and a copy of the register database made with SQLite's online backup (in
// steps of a few hundred pages, one database job per step, so sales go on between steps), and beside it
// the sidecar manifest with the ZIP's size and SHA-256. Encoding, packing and hashing run on short-lived
// workers; the caller's thread stays free.
//
// A checkpoint is written as "<ZIP name>.partial" (its part archives beside it under that name) and takes
// its final name only when it is whole; the sidecar follows the same way. The work folder in the system's
// temporary folder is held by a lock file beside it ("<work folder>.lock") while the export runs. An export
// stopped by the program's end (`stopRunning`) ends within a second or two and removes all it wrote; what a
// process that ended outright left is removed at the next start (`removeLeftovers`).

#include "core/export/export_checkpoint_manifest.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>

namespace venquil {

class AppDatabase;

struct ExportCheckpointRequest {
    QString tenantId;
    QString locationId;
    QString deviceId;
    std::optional<QString> deviceCode;
    ExportCheckpointReason reason = ExportCheckpointReason::manualSupport;
    QDateTime exportedAtUtc;
};

// The export was stopped because the program ends; what it wrote is removed.
class CheckpointExportStopped : public std::runtime_error {
public:
    CheckpointExportStopped();
};

struct ExportCheckpointResult {
    ExportCheckpointManifest manifest;

    bool operator==(const ExportCheckpointResult&) const = default;

    // exportFileName, exportRelativePath, zipBytes, zipSha256, reason, snapshotRowCounts.
    Json toAuditPayload() const;
};

// A step text and a fraction (0..1), or no fraction for an indeterminate step.
using ExportProgress = std::function<void(const QString& step, std::optional<double> fraction)>;

class ExportCheckpointService {
public:
    static constexpr std::array<const char*, 14> kSnapshotTables{"orders",
                                                                 "order_lines",
                                                                 "order_totals",
                                                                 "sales",
                                                                 "sale_lines",
                                                                 "sale_payments",
                                                                 "report_journal",
                                                                 "print_documents",
                                                                 "print_journal",
                                                                 "fiscal_journal_entries",
                                                                 "audit_events",
                                                                 "command_executions",
                                                                 "sync_event_outbox",
                                                                 "payment_attempts"};
    static constexpr const char* kDatabaseFolder = "database";
    static constexpr int kRowsPerChunk = 2000;
    static constexpr int kPagesPerBackupStep = 4096;

    explicit ExportCheckpointService(AppDatabase& database) : _database(database) {}

    // Throws on any failure after removing its work folder; a half-written ZIP stays without a sidecar.
    QCoro::Task<ExportCheckpointResult> exportCheckpoint(ExportProgress onProgress,
                                                         ExportCheckpointRequest request);

    // "venquil-checkpoint-YYYYMMDDTHHMMSS.zip" of the UTC time; from the second checkpoint within the same
    // second on, "venquil-checkpoint-YYYYMMDDTHHMMSS-<sequence>.zip" (sequence 2, 3, …).
    static QString exportFileNameFor(const QDateTime& exportedAtUtc, int sequence = 1);

    // Asks every export running over `database` to stop: each ends soon with CheckpointExportStopped.
    static void stopRunning(const AppDatabase& database);
    // Whether an export over `database` is still running (it is until its work folder and parts are gone).
    static bool isRunning(const AppDatabase& database);

    // Removes what unfinished exports left: in `checkpointsDirectory` the unfinished ZIPs, part archives and
    // sidecars this export writes (and an empty file under a checkpoint's name, which an earlier version
    // reserved the name with), matched by their names only; in `temporaryDirectory` the work folders whose
    // export no longer runs (its lock is free) with their lock files. Whole checkpoints, their sidecars and
    // every other file stay. Returns the number of files and folders removed.
    static int removeLeftovers(const QString& checkpointsDirectory, const QString& temporaryDirectory);
    // The checkpoints folder beside `database`'s file, without creating it.
    static QString existingCheckpointsDirectory(const AppDatabase& database);

private:
    AppDatabase& _database;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

namespace checkpoint_service_detail {

// {"table":…,"rowCount":…,"rows":[ : how a snapshot table file begins.
QByteArray tableFileHead(const QString& table, qint64 rowCount);

// Writes the table file at `path` again with the head of `rowCount` rows in place of its first
// `writtenHeadBytes` bytes: for a table whose rows changed while they were read.
void rewriteTableHead(const QString& path, qint64 writtenHeadBytes, const QString& table, qint64 rowCount);

} // namespace checkpoint_service_detail

} // namespace venquil
