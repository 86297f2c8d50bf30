#pragma once

// Recording one master-data change on the authority: the changelog row and its audit event, written
// inside the caller's database transaction, and the LAN event that goes out after the commit.
// Synchronous; call inside a database job.

#include "core/domain/masterdata_sync_entries.h"
#include "core/hub/hub_state_records.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

namespace venquil {

class AppDatabase;
class Clock;
class IdSource;

struct MasterdataRecordRequest {
    QString entityType;
    QString entityId;
    qint64 version = 0;
    Json snapshot = Json::object();
    QString sourceDeviceId;
    QString tenantId;
    std::optional<QString> locationId;
    std::optional<QDateTime> changedAt; // none: now
    std::optional<Json> previous;
    std::optional<QString> changedBy;
    std::optional<QString> eventType; // none: "masterdata.<entityType>.updated"
    MasterdataChangeSource source = MasterdataChangeSource::hub;
};

// What a recording did: `recorded` false when the changelog already held the event id or this version.
struct MasterdataRecordContext {
    bool recorded = false;
    QString eventId;
    std::optional<HubEventEnvelope> envelope; // only when recorded
};

// A change whose version is below the newest one the changelog holds for the record: versions never go
// down, so the caller's write fails instead of being recorded out of order.
class MasterdataStaleVersionError : public std::runtime_error {
public:
    MasterdataStaleVersionError(const QString& entityType, const QString& entityId, qint64 version,
                                qint64 storedVersion);
    qint64 storedVersion() const { return _storedVersion; }

private:
    qint64 _storedVersion;
};

class MasterdataChangeRecorder {
public:
    MasterdataChangeRecorder(AppDatabase& database, const Clock& clock, IdSource& ids)
        : _database(database), _clock(clock), _ids(ids) {}

    // Appends the change under `eventId` (empty: a new id from the id source) and audits it, both in
    // one savepoint of the calling job. The same event id or the same type, id and version again gives
    // `recorded` false and writes nothing; a version below the stored one throws
    // MasterdataStaleVersionError. Errors of the stores pass on and undo both writes.
    MasterdataRecordContext record(const MasterdataRecordRequest& request, const QString& eventId);

private:
    AppDatabase& _database;
    const Clock& _clock;
    IdSource& _ids;
};

} // namespace venquil
