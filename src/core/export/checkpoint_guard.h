#pragma once

// Whether this device has a checkpoint of at most 24 hours: the newest sidecar manifest of the device in
// the checkpoints folder. A sidecar alone is enough (the ZIP, its hash and the export type are not looked
// at); unreadable and foreign sidecars are skipped; it never fails.

#include "core/export/export_checkpoint_manifest.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class CheckpointGuard {
public:
    static constexpr qint64 kMaxAgeMicros = 86'400'000'000LL;

    // `nowMicros`: the current time in microseconds since the epoch (UTC).
    static std::optional<ExportCheckpointManifest>
    findValidCheckpoint(const QString& checkpointsDirectory, const QString& deviceId, qint64 nowMicros);
    static std::optional<ExportCheckpointManifest> findValidCheckpoint(const QString& checkpointsDirectory,
                                                                       const QString& deviceId);
};

} // namespace venquil
