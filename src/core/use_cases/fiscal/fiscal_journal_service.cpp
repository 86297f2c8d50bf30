/*
 * Appends entries to a device's hash chain and verifies that chain. The three public append
 * methods differ only in entry type and payload, and all end in the private append, which
 * translates the ids, finds the latest entry and builds the next one on its number, hash and chain
 * id. No position in the chain is remembered between calls: the latest stored entry decides what
 * comes next, so no other append for the device may come between the lookup and the insert. Both
 * appending and checking widen the ids to their equivalents when there is a translation.
 */
#include "core/use_cases/fiscal/fiscal_journal_service.h"

#include "core/database/app_database.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/fiscal/fiscal_chain.h"
#include "core/use_cases/fiscal/satellite_id_translation.h"

namespace venquil {

FiscalIdTranslationNotLoadedError::FiscalIdTranslationNotLoadedError()
    : std::runtime_error("Fiscaal journaal: de vertaling van de satelliet-ids is nog niet geladen; "
                         "de boeking is niet toegevoegd.") {}

FiscalJournalService::FiscalJournalService(AppDatabase& database, const SatelliteIdTranslation* translation)
    : FiscalJournalService(database, translation, UuidIdSource::instance()) {}

FiscalJournalService::FiscalJournalService(AppDatabase& database, const SatelliteIdTranslation* translation,
                                           IdSource& ids)
    : _database(database), _translation(translation), _ids(ids) {}

FiscalJournalEntry FiscalJournalService::appendSaleFinalizedEntry(const QDateTime& createdAt,
                                                                  const QString& deviceId,
                                                                  const QString& locationId,
                                                                  const Json& payload, const QString& saleId,
                                                                  const QString& tenantId) {
    return append(createdAt, deviceId, QStringLiteral("sale_finalized"), locationId, payload, saleId,
                  tenantId);
}

FiscalJournalEntry FiscalJournalService::appendLinkedRetourEntry(const QDateTime& createdAt,
                                                                 const QString& deviceId,
                                                                 const QString& locationId,
                                                                 const Json& payload, const QString& saleId,
                                                                 const QString& tenantId) {
    return append(createdAt, deviceId, QStringLiteral("sale_linked_retour_issued"), locationId, payload,
                  saleId, tenantId);
}

FiscalJournalEntry FiscalJournalService::appendEventEntry(const std::optional<QString>& actorUserId,
                                                          const QDateTime& createdAt, const QString& deviceId,
                                                          const QString& entryType, const QString& locationId,
                                                          const Json& payload, const QString& saleId,
                                                          const QString& tenantId) {
    // Only this path wraps the payload; the two sale methods pass theirs on as it is.
    return append(createdAt, deviceId, entryType, locationId, eventPayload(actorUserId, payload), saleId,
                  tenantId);
}

FiscalKetenUitslag FiscalJournalService::controleerKetenVoorApparaat(const QString& deviceId,
                                                                     const QString& locationId,
                                                                     const QString& tenantId) {
    // On an extra register that joined a main register the chain runs on from its own ids into the
    // business's: all of it is checked as one.
    const EquivalentIdSets ids = _translation ? _translation->gelijkwaardig(tenantId, locationId)
                                              : EquivalentIdSets{{locationId}, {tenantId}};
    return controleerFiscaleKeten(
        FiscalJournalRepository(_database).listForDevice(deviceId, ids.locationIds, ids.tenantIds));
}

// With actor "u1" and payload {"reden": "x"} the result is {"journalFormat": 2, "actorUserId":
// "u1", "reden": "x"}. A null payload gives just the leading keys, while an array, text or number
// throws before anything is stored.
Json FiscalJournalService::eventPayload(const std::optional<QString>& actorUserId, const Json& payload) {
    if (!payload.is_null() && !payload.is_object())
        throw std::invalid_argument("Fiscal journal event payload must be a JSON object.");
    // The order of these assignments matters: the payload is hashed as text, so another key order
    // would give another hash.
    Json out = Json::object();
    out["journalFormat"] = 2;
    if (actorUserId)
        out["actorUserId"] = *actorUserId;
    if (payload.is_object()) {
        // A caller key equal to one of the two above replaces its value and keeps its place.
        for (const auto& [key, value] : payload.items())
            out[key] = value;
    }
    return out;
}

FiscalJournalEntry FiscalJournalService::append(const QDateTime& createdAt, const QString& deviceId,
                                                const QString& entryType, const QString& locationId,
                                                const Json& payload, const QString& saleId,
                                                const QString& tenantId) {
    // Without a translation the ids are used as given, and the chain is looked up under that
    // single pair.
    TranslatedIds ids{tenantId, locationId};
    EquivalentIdSets chainIds{{locationId}, {tenantId}};
    if (_translation) {
        // Tested before the lookup, since ids that are not yet translated could miss the existing
        // chain and start again at 1.
        if (!_translation->isLoaded())
            throw FiscalIdTranslationNotLoadedError();
        ids = _translation->vertaal(tenantId, locationId);
        // The entries booked under the register's own ids before it joined stay the start of this chain.
        chainIds = _translation->gelijkwaardig(ids.tenantId, ids.locationId);
    }
    // Normalised once, and the same value is both stored and hashed. 10:15:30.789 becomes
    // 10:15:30.000, so the milliseconds of the caller's time are not kept in the entry.
    const QDateTime moment = normaliseerFiscalTijdstip(createdAt);

    FiscalJournalRepository repository(_database);
    // Searches under all equivalent ids, whereas the new entry is written under the translated
    // pair only. That lets the first entry after a join continue the chain booked under the
    // register's own ids.
    const auto latest = repository.findLatest(deviceId, chainIds.locationIds, chainIds.tenantIds);

    FiscalJournalEntry entry;
    entry.tenantId = ids.tenantId;
    entry.locationId = ids.locationId;
    entry.deviceId = deviceId;
    // Number, previous hash and chain id must come from the same latest entry. After an entry
    // numbered 41 the new one gets 42, the entry hash of 41 and its chain id; with no entry yet it
    // gets 1, no previous hash and a fresh chain id.
    entry.sequenceNo = latest ? latest->sequenceNo + 1 : 1;
    entry.previousHash = latest ? std::optional<QString>(latest->entryHash) : std::nullopt;
    entry.chainId = latest ? latest->chainId : _ids.newId();
    entry.referenceId = saleId;
    entry.entryType = entryType;
    // Serialised once: the stored text and the hashed text must be identical, because the check
    // hashes the stored text and does not serialise the payload again.
    entry.payloadRaw = jsonText(payload);
    entry.payloadHash = berekenFiscalPayloadHash(entry.payloadRaw);
    entry.createdAt = moment;
    // Needs the payload hash, previous hash and sequence number set above. The ids are the
    // translated ones, as stored in the entry; hashing the caller's ids would make the check
    // report regelhashOnjuist after a join.
    entry.entryHash = berekenFiscalEntryHash(moment, deviceId, ids.locationId, entry.payloadHash,
                                             entry.previousHash, saleId, entry.sequenceNo, ids.tenantId);
    entry.entryId = _ids.newId();
    repository.append(entry);
    return entry;
}

} // namespace venquil
