#pragma once

// Restoring a checkpoint ZIP into the register database without ever losing data: the ZIP is checked
// before anything is closed (sidecar size and SHA-256 when a sidecar lies beside it, the manifest entry,
// the export type), the database entry is streamed into a temporary file beside the register database
// and must pass `PRAGMA integrity_check`; then the register's own connection takes the file's content
// with SQLite's online backup in one step (one transaction: a failure leaves the old database as it was).
// Every refusal throws std::runtime_error with its Dutch text.

#include "core/export/export_checkpoint_manifest.h"

#include <QString>

namespace venquil {

class AppDatabase;

class CheckpointRestore {
public:
    static constexpr qint64 kMaxDatabaseBytes = 8LL * 1024 * 1024 * 1024;

    // The manifest of the ZIP: the sidecar (when present) must match the file, the manifest entry must be
    // found and read, the export type must be "runtime_checkpoint_v1".
    static ExportCheckpointManifest readAndCheck(const QString& zipPath);

    // "Deze backup hoort bij een andere organisatie of vestiging." when the manifest's tenant or location
    // differ from this register's (when this register has them).
    static void checkBelongsHere(const ExportCheckpointManifest& manifest, const QString& tenantId,
                                 const QString& locationId);

    // Streams the database entry into `targetPath` and checks it opens as SQLite and passes
    // `PRAGMA integrity_check`. The file is removed again when a check fails.
    static void extractAndVerify(const QString& zipPath, const ExportCheckpointManifest& manifest,
                                 const QString& targetPath);

    // Where a restore streams the backup's database before it takes it: "<database file>.restore-check".
    static QString verifiedCopyPath(const QString& databaseFile);
    // Removes what a restore that a close or a crash interrupted left at `verifiedCopyPath` (with its SQLite
    // side files); a restore takes its copy within one run, so at a start any such file is a leftover.
    // Returns the number of files removed.
    static int removeLeftoverVerifiedCopy(const QString& databaseFile);

    // Inside a job of `database`: replaces its content by that of the verified file, atomically; then draws
    // a new master-data epoch, so the extra registers follow the restored master data.
    static void replaceDatabaseContent(AppDatabase& database, const QString& verifiedPath);
};

} // namespace venquil
