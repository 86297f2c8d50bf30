/*
 * Turns one refused change into a row of the conflicts table by checking its detail, rendering it
 * as text and writing all columns in a single insert.
 */
#include "core/repositories/journals/masterdata_conflict_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/masterdata_sync_tables.h"

#include <stdexcept>

namespace venquil {

using schema::MasterdataConflict;

void MasterdataConflictsRepository::record(const QString& conflictId, const QString& entityType,
                                           const QString& entityId, qint64 hubVersion, qint64 cloudVersion,
                                           const Json& detail, const QDateTime& detectedAt) {
    // Checked before the insert, so a throw leaves no row behind; an array or a bare string is
    // refused, while null passes.
    if (!detail.is_null() && !detail.is_object())
        throw std::invalid_argument("masterdata conflict detail must be a JSON object");
    // A null detail becomes an empty object, so the rows written here hold an object in this
    // column.
    const QString detailText = detail.is_null() ? QStringLiteral("{}") : jsonText(detail);
    // The versions are stored as given, without comparing them, and no earlier conflict of the
    // same record is looked up.
    schema::masterdataConflictsTable().insert(
        _database.connection(), schema::MasterdataConflictsCompanion()
                                    .set(&MasterdataConflict::id, conflictId)
                                    .set(&MasterdataConflict::entityType, entityType)
                                    .set(&MasterdataConflict::entityId, entityId)
                                    .set(&MasterdataConflict::hubVersion, hubVersion)
                                    .set(&MasterdataConflict::cloudVersion, cloudVersion)
                                    .set(&MasterdataConflict::reason, QStringLiteral("cloud_hub_divergence"))
                                    .set(&MasterdataConflict::detailJson, detailText)
                                    .set(&MasterdataConflict::detectedAt, detectedAt)
                                    .set(&MasterdataConflict::status, QStringLiteral("open")));
}

} // namespace venquil
