/*
 * Looks through the checkpoints folder for the sidecar manifests of one device and returns the
 * newest that is recent enough. Each file is read, parsed and compared in turn, with one best
 * candidate kept along the way. Errors are caught at two levels: per file, so one bad sidecar does
 * not end the search, and around the whole, so the caller gets nullopt instead of an exception.
 */
#include "core/export/checkpoint_guard.h"

#include <QDir>
#include <QFile>

#include <exception>

namespace venquil {

std::optional<ExportCheckpointManifest>
CheckpointGuard::findValidCheckpoint(const QString& checkpointsDirectory, const QString& deviceId,
                                     qint64 nowMicros) {
    try {
        const qint64 cutoff = nowMicros - kMaxAgeMicros;
        // Creates the folder when it does not exist yet, so a first call simply finds no entries.
        QDir().mkpath(checkpointsDirectory);
        const QFileInfoList entries =
            QDir(checkpointsDirectory).entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
        std::optional<ExportCheckpointManifest> best;
        for (const QFileInfo& entry : entries) {
            if (!entry.filePath().endsWith(QLatin1String(".manifest.json")))
                continue;
            try {
                QFile file(entry.filePath());
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray bytes = file.readAll();
                const Json json = Json::parse(bytes.constBegin(), bytes.constEnd());
                if (!json.is_object())
                    continue;
                ExportCheckpointManifest manifest = ExportCheckpointManifest::fromJson(json);
                // The limit is inclusive: with the current time at 100,000,000,000 the cutoff is
                // 13,600,000,000, and a manifest of exactly that moment still counts.
                if (manifest.deviceId != deviceId || manifest.exportedAtMicrosSinceEpoch() < cutoff)
                    continue;
                // The comparison is strict, so of two equally new manifests the one listed first
                // stays.
                if (!best || manifest.exportedAtMicrosSinceEpoch() > best->exportedAtMicrosSinceEpoch())
                    best = std::move(manifest);
            } catch (const std::exception&) {
                continue;
            }
        }
        return best;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<ExportCheckpointManifest>
CheckpointGuard::findValidCheckpoint(const QString& checkpointsDirectory, const QString& deviceId) {
    // The clock is read in milliseconds and scaled, so the last three digits are always zero.
    return findValidCheckpoint(checkpointsDirectory, deviceId,
                               QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000);
}

} // namespace venquil
