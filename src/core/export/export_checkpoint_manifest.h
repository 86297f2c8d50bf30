#pragma once

// The manifest of a checkpoint archive: written inside the ZIP (zipBytes 0, zipSha256 empty) and beside it
// as the sidecar "<zip>.manifest.json" (the real size and SHA-256). Read back by the checkpoint guard,
// the restore and the installation reset.

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace venquil {

enum class ExportCheckpointReason { manualSupport, preApplicationReset, preInstallationReset };

// "manual_support", "pre_application_reset", "pre_installation_reset".
QString exportCheckpointReasonCode(ExportCheckpointReason reason);

struct ExportCheckpointManifest {
    static constexpr const char* kExportType = "runtime_checkpoint_v1";

    qint64 schemaVersion = 1;
    QString exportType;
    QString reason;
    // UTC; `exportedAtMicros` holds the microseconds below the millisecond (0..999).
    QDateTime exportedAtUtc;
    int exportedAtMicros = 0;
    QString tenantId;
    QString locationId;
    QString deviceId;
    std::optional<QString> deviceCode;
    QString appVersion;
    QString appBuildNumber;
    QString venquilEnv;
    qint64 databaseSchemaVersion = 0;
    QString databaseFileName;
    QStringList snapshotTables;
    std::vector<std::pair<QString, qint64>> snapshotRowCounts;
    qint64 zipBytes = 0;
    QString zipSha256;
    QString exportFileName;
    QString exportRelativePath;

    bool operator==(const ExportCheckpointManifest&) const = default;

    // Keys in field order; the time as ISO 8601 UTC with milliseconds (and microseconds when not zero).
    Json toJson() const;
    // Throws std::invalid_argument for a value of the wrong kind or a missing or unreadable
    // exportedAtUtc; every other missing value gets its default.
    static ExportCheckpointManifest fromJson(const Json& object);

    // Microseconds since the epoch of exportedAtUtc.
    qint64 exportedAtMicrosSinceEpoch() const;
    // The sum of the row counts.
    qint64 totalRows() const;
};

// An ISO 8601 date-time as microseconds since the epoch (fractions up to microseconds kept); none when
// unreadable.
std::optional<qint64> parseIsoMicrosSinceEpoch(const QString& text);

} // namespace venquil
