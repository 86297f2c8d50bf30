#include "core/use_cases/fiscal/fiscal_journal_cloud_shipper.h"

#include "core/database/app_database.h"
#include "core/database/schema/journal_tables.h"
#include "core/database/schema/outbox_tables.h"
#include "core/domain/journal_entries.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/fiscal/fiscal_chain.h"

#include <optional>
#include <set>

namespace venquil {

FiscalJournalCloudShipper::FiscalJournalCloudShipper(AppDatabase& database)
    : FiscalJournalCloudShipper(database, UuidIdSource::instance()) {}

QString FiscalJournalCloudShipper::idempotencyKey(const QString& tenantId, const QString& locationId,
                                                  const QString& deviceId, const QString& chainId,
                                                  qint64 sequenceNo) {
    return QStringLiteral("fiscal-journal:") + tenantId + QLatin1Char(':') + locationId + QLatin1Char(':') +
           deviceId + QLatin1Char(':') + chainId + QLatin1Char(':') + QString::number(sequenceNo);
}

int FiscalJournalCloudShipper::shipPendingEntries(const QString& deviceId, const QString& locationId,
                                                  const QString& tenantId) {
    return shipPendingEntries(deviceId, QStringList{locationId}, QStringList{tenantId});
}

int FiscalJournalCloudShipper::shipPendingEntries(const QString& deviceId, const QStringList& locationIds,
                                                  const QStringList& tenantIds) {
    auto& connection = _database.connection();
    const auto& journalTable = schema::fiscalJournalEntriesTable();
    const auto& outboxTable = schema::syncEventOutboxTable();
    // Taken before the entries are read: a row stored meanwhile lies past it and is read again next time.
    const db::RowMark journalEnd = db::lastRowMark(connection, journalTable);
    const bool sameIds = _handled && _handled->deviceId == deviceId && _handled->locationIds == locationIds &&
                         _handled->tenantIds == tenantIds;
    const bool continues = sameIds && db::rowMarkHolds(connection, journalTable, _handled->journal) &&
                           db::rowMarkHolds(connection, outboxTable, _handled->outbox);
    FiscalJournalRepository journal(_database);
    const std::vector<FiscalJournalEntry> entries =
        continues ? journal.listForDeviceAfterRow(deviceId, locationIds, tenantIds, _handled->journal.rowId)
                  : journal.listForDevice(deviceId, locationIds, tenantIds);
    SyncEventOutboxRepository outbox(_database);
    // Over the whole chain the keys are read at once (one pass over the outbox beats a lookup per entry);
    // a few new entries are looked up one by one in the outbox's key index.
    std::optional<std::set<QString>> known;
    if (!continues && !entries.empty())
        known = outbox.listIdempotencyKeysForType(QString::fromLatin1(kEventType));
    int queued = 0;
    for (const FiscalJournalEntry& entry : entries) {
        const QString key =
            idempotencyKey(entry.tenantId, entry.locationId, entry.deviceId, entry.chainId, entry.sequenceNo);
        // Also skips a second stored entry with the same chain and sequence number (the table does not
        // forbid one): the first one shipped is the one the receiver gets.
        if (known ? !known->insert(key).second : outbox.existsForIdempotencyKey(key))
            continue;
        // A stored text that is no JSON (only possible for a damaged row) travels as null beside its raw
        // text, which the receiver checks against the hash.
        Json payloadValue = parsePeerJson(entry.payloadRaw);
        if (payloadValue.is_discarded())
            payloadValue = nullptr;
        Json payload = Json::object();
        payload["entryId"] = entry.entryId;
        payload["chainId"] = entry.chainId;
        payload["sequenceNo"] = entry.sequenceNo;
        payload["entryType"] = entry.entryType;
        payload["referenceId"] = entry.referenceId;
        payload["payload"] = std::move(payloadValue);
        payload["payloadRaw"] = entry.payloadRaw;
        payload["payloadHash"] = entry.payloadHash;
        payload["previousHash"] = entry.previousHash ? Json(*entry.previousHash) : Json(nullptr);
        payload["entryHash"] = entry.entryHash;
        payload["createdAt"] = fiscalTijdstipTekst(entry.createdAt);

        SyncEventOutboxInsert insert;
        insert.id = _ids.newId();
        insert.eventId = _ids.newId();
        insert.idempotencyKey = key;
        insert.tenantId = entry.tenantId;
        insert.locationId = entry.locationId;
        insert.deviceId = entry.deviceId;
        insert.eventType = QString::fromLatin1(kEventType);
        insert.eventVersion = kEventVersion;
        insert.payloadJson = jsonText(payload);
        insert.occurredAt = entry.createdAt;
        // Only what was really stored counts: a row written meanwhile under the same key stays as it is.
        if (outbox.insertPending(insert))
            ++queued;
    }
    _handled =
        HandledUpTo{deviceId, locationIds, tenantIds, journalEnd, db::lastRowMark(connection, outboxTable)};
    return queued;
}

} // namespace venquil
