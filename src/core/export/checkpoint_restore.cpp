/*
 * Carries out a checkpoint restore as separate steps that the caller has to run in order: read the
 * manifest, check that it belongs to this register, extract and verify the database, then replace
 * the live content. The manifest returned by the first step feeds the next two, and the verified
 * file made by the third feeds the last. The live database is touched only in that last step, so a
 * refusal in an earlier one leaves it unchanged.
 */
#include "core/export/checkpoint_restore.h"

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/export/checkpoint_zip.h"
#include "core/export/sqlite_online_backup.h"
#include "core/masterdata/masterdata_hub_follow.h"
#include "core/runtime/id_source.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace venquil {

namespace checkpoint_restore_detail {
// Marked noreturn so the compiler knows that no code runs after a refusal; callers need no return
// behind it.
[[noreturn]] void refuseRestore(const QString& text) {
    throw std::runtime_error(text.toStdString());
}
} // namespace checkpoint_restore_detail

using checkpoint_restore_detail::refuseRestore;

ExportCheckpointManifest CheckpointRestore::readAndCheck(const QString& zipPath) {
    if (!QFileInfo(zipPath).isFile())
        refuseRestore(QStringLiteral("Het bestand bestaat niet of kan niet gelezen worden."));
    const QString sidecarPath = zipPath + QStringLiteral(".manifest.json");
    // The sidecar is optional, but once it exists it must be readable and match. Its contents
    // serve only for the size and hash comparison; the manifest returned at the end comes from
    // inside the ZIP.
    if (QFileInfo(sidecarPath).isFile()) {
        QFile sidecarFile(sidecarPath);
        if (!sidecarFile.open(QIODevice::ReadOnly))
            refuseRestore(QStringLiteral("Het manifest naast de backup kan niet gelezen worden."));
        const QByteArray bytes = sidecarFile.readAll();
        ExportCheckpointManifest sidecar;
        try {
            sidecar = ExportCheckpointManifest::fromJson(Json::parse(bytes.constBegin(), bytes.constEnd()));
        } catch (const std::exception&) {
            refuseRestore(QStringLiteral("Het manifest naast de backup is ongeldig."));
        }
        const ZipFileDigest digest = digestOfFile(zipPath);
        // The computed hash is lower-case hex, so the sidecar's is lowered before the comparison.
        if (digest.bytes != sidecar.zipBytes || digest.sha256 != sidecar.zipSha256.toLower())
            refuseRestore(
                QStringLiteral("het bestand komt niet overeen met zijn manifest (grootte of SHA-256)."));
    }
    const QByteArray entry = readCheckpointManifestEntry(zipPath);
    ExportCheckpointManifest manifest;
    try {
        const Json json = entry.isEmpty() ? Json() : Json::parse(entry.constBegin(), entry.constEnd());
        // An empty entry became a JSON null above and is refused here. The refusal is a
        // std::runtime_error, which neither handler below catches, so its text reaches the caller
        // unchanged.
        if (!json.is_object())
            refuseRestore(QStringLiteral("manifest.json is geen JSON-object"));
        manifest = ExportCheckpointManifest::fromJson(json);
    } catch (const Json::exception&) {
        refuseRestore(QStringLiteral("manifest.json is geen geldige JSON"));
    } catch (const std::invalid_argument& error) {
        refuseRestore(QString::fromUtf8(error.what()));
    }
    if (manifest.exportType != QLatin1String(ExportCheckpointManifest::kExportType))
        refuseRestore(QStringLiteral("Onbekend exporttype: ") + manifest.exportType);
    return manifest;
}

void CheckpointRestore::checkBelongsHere(const ExportCheckpointManifest& manifest, const QString& tenantId,
                                         const QString& locationId) {
    // An empty id on this register's side skips that comparison: with no tenant and no location
    // set, any backup is accepted here.
    const bool otherTenant = !tenantId.isEmpty() && manifest.tenantId != tenantId;
    const bool otherLocation = !locationId.isEmpty() && manifest.locationId != locationId;
    if (otherTenant || otherLocation)
        refuseRestore(QStringLiteral("Deze backup hoort bij een andere organisatie of vestiging."));
}

void CheckpointRestore::extractAndVerify(const QString& zipPath, const ExportCheckpointManifest& manifest,
                                         const QString& targetPath) {
    // The name must be one plain file name without folders, because the extraction compares it
    // with the last part of an entry name.
    if (!zipEntryNameIsSafe(manifest.databaseFileName) ||
        manifest.databaseFileName.contains(QLatin1Char('/')) ||
        manifest.databaseFileName.contains(QLatin1Char('\\')) || manifest.databaseFileName.isEmpty())
        refuseRestore(QStringLiteral("Ongeldige databasenaam in de backup."));
    try {
        extractCheckpointDatabaseEntry(zipPath, manifest.databaseFileName, targetPath, kMaxDatabaseBytes);
        QString verdict;
        try {
            SqliteFileConnection connection(targetPath, false);
            // Read through a memory map: the check reads every page, most of them more than once.
            connection.queryText("PRAGMA mmap_size=2147418112;");
            verdict = connection.queryText("PRAGMA integrity_check;");
        } catch (const std::exception&) {
            // A file that does not open as a database ends up with an empty verdict and is refused
            // like a damaged one. The connection is closed by now, since it lives only inside the
            // inner block, so the removal below does not meet an open handle from here.
            verdict.clear();
        }
        if (verdict != QLatin1String("ok"))
            refuseRestore(
                QStringLiteral("De database in de backup is beschadigd (integriteitscontrole mislukt)."));
    } catch (...) {
        // Every failure, also one halfway through the extraction, removes the copy and the side
        // files SQLite may have made, then passes the original error on.
        QFile::remove(targetPath);
        QFile::remove(targetPath + QStringLiteral("-wal"));
        QFile::remove(targetPath + QStringLiteral("-shm"));
        throw;
    }
}

QString CheckpointRestore::verifiedCopyPath(const QString& databaseFile) {
    return databaseFile + QStringLiteral(".restore-check");
}

int CheckpointRestore::removeLeftoverVerifiedCopy(const QString& databaseFile) {
    // Without this test the path would be just ".restore-check" in the working directory.
    if (databaseFile.isEmpty())
        return 0;
    const QString path = verifiedCopyPath(databaseFile);
    int removed = 0;
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"),
                                path + QStringLiteral("-journal")})
        if (QFileInfo(file).isFile() && QFile::remove(file))
            ++removed;
    return removed;
}

void CheckpointRestore::replaceDatabaseContent(AppDatabase& database, const QString& verifiedPath) {
    SqliteFileConnection source(verifiedPath, false);
    // The live database is the destination and the verified file the source; swapping the two
    // handles would overwrite the backup's copy.
    SqliteOnlineBackup backup(database.connection().handle(), source.handle());
    // One step copies everything in one transaction; busy answers are retried a few times.
    for (int tries = 0; backup.step(-1); ++tries)
        if (tries >= 50)
            refuseRestore(QStringLiteral("De database is bezet; probeer het opnieuw."));
    backup.finish();
    // The master data went back to the backup's: the extra registers follow it when they see the new epoch.
    MasterdataEpoch::renew(database, UuidIdSource::instance());
}

} // namespace venquil
