#pragma once

// The runtime checkpoint: a ZIP "venquil-checkpoint-<UTC stamp>.zip" (with "-2", "-3", … when that name is
// taken, so no checkpoint replaces another) in the checkpoints folder with one top
// folder "venquil_checkpoint_<stamp>…" holding manifest.json, a JSON snapshot of fourteen runtime tables
// (read and written in chunks) and a copy of the register database made with SQLite's online backup (in
// steps of a few hundred pages, one database job per step, so sales go on between steps), and beside it
// the sidecar manifest with the ZIP's size and SHA-256. Encoding, packing and hashing run on short-lived
// workers; the caller's thread stays free.

#include "core/export/export_checkpoint_manifest.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <optional>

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
