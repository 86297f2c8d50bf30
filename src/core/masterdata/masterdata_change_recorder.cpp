/*
 * Turns a request into a changelog row, an audit event and an envelope handed back to the caller.
 * The request is copied into one event with its defaults filled in; that event passes the version
 * check and the changelog append, and only a successful append leads to the audit write. These
 * steps share one transaction, while the envelope is built from the same event after it.
 */
#include "core/masterdata/masterdata_change_recorder.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/masterdata/masterdata_change_event_codec.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <QScopeGuard>

namespace venquil {

// Keeps the stored version as a number beside the message text, so a handler can read it without
// parsing.
MasterdataStaleVersionError::MasterdataStaleVersionError(const QString& entityType, const QString& entityId,
                                                         qint64 version, qint64 storedVersion)
    : std::runtime_error(QStringLiteral("masterdata.stale_version: %1 %2 versie %3 is ouder dan de "
                                        "vastgelegde versie %4")
                             .arg(entityType, entityId)
                             .arg(version)
                             .arg(storedVersion)
                             .toStdString()),
      _storedVersion(storedVersion) {}

MasterdataRecordContext MasterdataChangeRecorder::record(const MasterdataRecordRequest& request,
                                                         const QString& eventIdArgument) {
    MasterdataChangeEvent event;
    event.entityType = request.entityType;
    event.entityId = request.entityId;
    event.version = request.version;
    // Changelog, audit event and envelope all take their time from this one value, so a defaulted
    // time cannot differ between them.
    event.changedAt = request.changedAt ? request.changedAt->toUTC() : _clock.nowUtc();
    event.changedBy = request.changedBy;
    event.source = request.source;
    event.sourceDeviceId = request.sourceDeviceId;
    event.snapshot = request.snapshot.is_null() ? Json::object() : request.snapshot;
    event.previous = request.previous;
    event.tenantId = request.tenantId;
    event.locationId = request.locationId;

    // Settled before the transaction because the id is also needed after it, for the envelope and
    // for the result of a change that was not recorded.
    const QString eventId = eventIdArgument.isEmpty() ? _ids.newId() : eventIdArgument;
    const QString eventType = request.eventType.value_or(MasterdataEventTypes::updated(request.entityType));

    const bool recorded = _database.connection().transaction([&] {
        MasterdataChangelogRepository changelog(_database, _clock, _ids);
        // Only a strictly newer stored version throws. With 7 stored, version 6 throws, while 7
        // goes on to the append, which reports a repeat by returning false.
        if (const auto stored = changelog.latestVersionFor(event.entityId, event.entityType);
            stored && *stored > event.version)
            throw MasterdataStaleVersionError(event.entityType, event.entityId, event.version, *stored);
        // Must run before the snapshot is lent to the audit payload, since the event has to be
        // whole here.
        if (!changelog.appendApplied(event, eventId, _ids.newId()))
            return false;

        AuditEvent audit;
        audit.id = _ids.newId();
        audit.type = eventType;
        audit.occurredAt = event.changedAt;
        audit.actorId = event.changedBy;
        audit.payload = Json::object();
        audit.payload["eventId"] = eventId;
        audit.payload["entityType"] = event.entityType;
        audit.payload["entityId"] = event.entityId;
        audit.payload["version"] = event.version;
        audit.payload["source"] = MasterdataChangeSourceWire::name(event.source);
        audit.payload["sourceDeviceId"] = event.sourceDeviceId;
        if (event.previous)
            audit.payload["previous"] = *event.previous;
        // The snapshot is lent to the payload and taken back for the envelope, so its tree is not copied.
        audit.payload["snapshot"] = std::move(event.snapshot);
        audit.payload["tenantId"] = request.tenantId;
        if (event.locationId)
            audit.payload["locationId"] = *event.locationId;
        // Declared after the audit event, so it runs before that event is destroyed, also when the
        // append throws. Without it the envelope below would be built from a moved-from snapshot.
        const auto giveBack = qScopeGuard([&] { event.snapshot = std::move(audit.payload["snapshot"]); });
        AuditRepository(_database).append(audit);
        return true;
    });
    if (!recorded)
        return MasterdataRecordContext{false, eventId, std::nullopt};
    return MasterdataRecordContext{
        true, eventId, MasterdataChangeEventCodec::toEnvelope(std::move(event), eventId, eventType)};
}

} // namespace venquil
