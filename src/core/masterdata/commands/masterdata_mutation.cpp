/*
 * Turns the change an executor describes into changelog requests, and settles the versions and
 * failures that go with it. recordMutationOutput builds each request with recordRequest and passes
 * it to the recording callback, keeping the returned contexts in recording order. Executors use
 * nextVersion and staleVersion before they write: the first raises a version above the changelog,
 * the second words the refusal of an outdated one. Nothing here opens a transaction, so the caller
 * must already be inside one for the record and its changelog entry to stand or fall together.
 */
#include "core/masterdata/commands/masterdata_mutation.h"

#include "core/database/app_database.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"

#include <algorithm>

namespace venquil::masterdata_mutation {

MasterdataRecordRequest recordRequest(const QString& entityType, const MasterdataChangeRecord& change,
                                      const CommandMetadata& metadata) {
    MasterdataRecordRequest request;
    request.entityType = entityType;
    request.entityId = change.entityId;
    request.version = change.version;
    request.snapshot = change.payload.is_null() ? Json::object() : change.payload;
    // Null and {} both mean no earlier state and leave `previous` unset, so a create is not
    // recorded as a change from an empty record.
    if (!change.previous.is_null() && !(change.previous.is_object() && change.previous.empty()))
        request.previous = change.previous;
    request.tenantId = change.tenantId;
    if (!change.locationId.isEmpty())
        request.locationId = change.locationId;
    if (!change.eventType.isEmpty())
        request.eventType = change.eventType;
    request.changedAt = metadata.createdAt.toUTC();
    request.changedBy = metadata.actorUserId;
    request.sourceDeviceId = metadata.sourceDeviceId;
    request.source = MasterdataChangeSource::hub;
    return request;
}

CommandError executorFailure(CommandError error) {
    if (!error.code.isEmpty())
        return error;
    return CommandError{QString::fromLatin1(kExecutorFailureCode),
                        QStringLiteral("Masterdata mutation executor failed."), Json::object()};
}

void recordMutationOutput(const QString& entityType, const MutationOutput& output,
                          const CommandMetadata& metadata, const MasterdataChangeRecording& recording,
                          std::vector<MasterdataRecordContext>& contexts,
                          std::vector<QString>& furtherTypes) {
    // The own change goes first, because committedContext() hands out the front of this list.
    if (output.recordChange)
        contexts.push_back(recording(recordRequest(entityType, output.change, metadata)));
    for (const MasterdataFurtherChange& further : output.furtherChanges) {
        contexts.push_back(recording(recordRequest(further.entityType, further.change, metadata)));
        // Three further changes of one type give three contexts but one entry here, so the change
        // hook is called once for that type.
        if (further.entityType != entityType &&
            std::find(furtherTypes.begin(), furtherTypes.end(), further.entityType) == furtherTypes.end())
            furtherTypes.push_back(further.entityType);
    }
}

qint64 nextVersion(AppDatabase& database, const QString& entityType, const QString& entityId,
                   qint64 requested) {
    const auto latest = MasterdataChangelogRepository(database).latestVersionFor(entityId, entityType);
    if (!latest)
        return requested;
    // With 7 as the newest version in the changelog, a requested 5 becomes 8 and a requested 12
    // stays 12.
    return std::max(requested, *latest + 1);
}

CommandError staleVersion(const QString& entityType, const QString& entityId, qint64 version,
                          qint64 storedVersion) {
    Json details = Json::object();
    details["entityType"] = entityType;
    details["entityId"] = entityId;
    details["version"] = version;
    details["storedVersion"] = storedVersion;
    return CommandError{QString::fromLatin1(kStaleVersionCode),
                        QStringLiteral("Dit gegeven is intussen gewijzigd. Laad het opnieuw en probeer het "
                                       "nog eens."),
                        std::move(details)};
}

} // namespace venquil::masterdata_mutation
