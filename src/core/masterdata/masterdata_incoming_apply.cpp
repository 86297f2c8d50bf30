/*
 * Takes an envelope through a chain of checks and, when it passes, stores the change. Event type
 * and payload are checked before the transaction opens; event id and version are checked inside
 * it, against the same changelog the change is then appended to. Expected refusals are returned as
 * results with a reason, while store errors leave as exceptions and roll back.
 */
#include "core/masterdata/masterdata_incoming_apply.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/hub/hub_state_records.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/masterdata/masterdata_change_event_codec.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/repositories/journals/masterdata_conflict_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

namespace venquil {

MasterdataApplyResult MasterdataIncomingApply::apply(const HubEventEnvelope& envelope) {
    if (!MasterdataEventTypes::isMasterdata(envelope.eventType))
        return MasterdataApplyResult::refused(QStringLiteral("not_masterdata"));
    const std::optional<MasterdataChangeEvent> decoded =
        MasterdataChangeEventCodec::tryFromEnvelope(envelope);
    if (!decoded)
        return MasterdataApplyResult::refused(QStringLiteral("invalid_payload"));
    const MasterdataChangeEvent& event = *decoded;
    // One moment for both the conflict row and the audit event. It is the time of applying here,
    // not the time the change was made, which stays in the event.
    const QDateTime appliedAt = _clock.nowUtc();

    return _database.connection().transaction([&]() -> MasterdataApplyResult {
        MasterdataChangelogRepository changelog(_database, _clock, _ids);
        // An empty event id cannot identify a repeat, so it skips this test and relies on the
        // version check and the append.
        if (!envelope.eventId.isEmpty() && changelog.hasEventId(envelope.eventId))
            return MasterdataApplyResult::refused(QStringLiteral("duplicate_event"));

        // An equal version is refused too: with 5 stored, only 6 or higher goes on.
        if (const auto stored = changelog.latestFor(event.entityId, event.entityType);
            stored && stored->version >= event.version) {
            const QString incomingSource = MasterdataChangeSourceWire::name(event.source);
            std::optional<QString> conflictId;
            // A conflict needs a strictly older version from another source. An equal version, or
            // an older one from the same source, is refused without a conflict row.
            if (stored->version > event.version && stored->source != incomingSource) {
                // The stored version goes to the side that wrote it and the incoming version to
                // the other. Stored hub 9 with incoming cloud 7 gives hub 9 and cloud 7; stored
                // cloud 9 with incoming hub 7 gives hub 7 and cloud 9.
                const qint64 hubVersion =
                    stored->source == QLatin1String("hub") ? stored->version : event.version;
                const qint64 cloudVersion =
                    stored->source == QLatin1String("cloud") ? stored->version : event.version;
                Json detail = Json::object();
                detail["incomingSource"] = incomingSource;
                detail["storedSource"] = stored->source;
                detail["incomingVersion"] = event.version;
                detail["storedVersion"] = stored->version;
                detail["eventId"] = envelope.eventId;
                conflictId = _ids.newId();
                MasterdataConflictsRepository(_database).record(*conflictId, event.entityType, event.entityId,
                                                                hubVersion, cloudVersion, detail, appliedAt);
            }
            // Returned rather than thrown, because an exception would roll back the conflict row
            // just written.
            return MasterdataApplyResult::refused(QStringLiteral("version_regression"), conflictId);
        }

        // The append can still decline after the earlier checks, and stopping here keeps the store
        // row from being written without a changelog row.
        if (!changelog.appendApplied(event, envelope.eventId, _ids.newId()))
            return MasterdataApplyResult::refused(QStringLiteral("duplicate_event"));

        // Writes the change to its own store. An exception here also undoes the changelog row
        // above, so the same event can be offered again later.
        _registry.apply(event);

        AuditEvent audit;
        audit.id = _ids.newId();
        audit.type = QStringLiteral("masterdata.replica.applied");
        // Holds identifying fields only; the snapshot is not copied into this audit event.
        audit.occurredAt = appliedAt;
        audit.actorId = event.changedBy;
        audit.payload = Json::object();
        audit.payload["eventId"] = envelope.eventId;
        audit.payload["entityType"] = event.entityType;
        audit.payload["entityId"] = event.entityId;
        audit.payload["version"] = event.version;
        audit.payload["source"] = MasterdataChangeSourceWire::name(event.source);
        audit.payload["sourceDeviceId"] = event.sourceDeviceId;
        audit.payload["protocolVersion"] = envelope.protocolVersion;
        AuditRepository(_database).append(audit);
        return MasterdataApplyResult::appliedResult();
    });
}

} // namespace venquil
