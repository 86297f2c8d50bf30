#pragma once

// Keeps this device's hash chain of fiscal journal entries. Commands call it inside their database
// transaction: the read of the latest entry and the insert of the new one then form one step, and a
// failure rolls the command back together with the entry.

#include "core/domain/journal_entries.h"
#include "core/json/qt_json.h"
#include "core/use_cases/fiscal/fiscal_chain_check.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

namespace venquil {

class AppDatabase;
class IdSource;
class SatelliteIdTranslation;

// The service was given a satellite id translation that has not loaded the business's ids yet. Booking
// under the device's own ids would start a second chain for the device, so nothing is appended.
class FiscalIdTranslationNotLoadedError : public std::runtime_error {
public:
    FiscalIdTranslationNotLoadedError();
};

// Synchronous; call inside a database job, within the transaction of the command that records the event.
// Errors of the store (sql::SqlError, JournalRecordInvalidError) reach the caller unchanged.
class FiscalJournalService {
public:
    // `translation` is optional (registers that do not translate ids pass none); both it and `ids` must
    // outlive the service.
    explicit FiscalJournalService(AppDatabase& database, const SatelliteIdTranslation* translation = nullptr);
    FiscalJournalService(AppDatabase& database, const SatelliteIdTranslation* translation, IdSource& ids);

    // An entry of type "sale_finalized" with the caller's payload unchanged.
    FiscalJournalEntry appendSaleFinalizedEntry(const QDateTime& createdAt, const QString& deviceId,
                                                const QString& locationId, const Json& payload,
                                                const QString& saleId, const QString& tenantId);
    // An entry of type "sale_linked_retour_issued" with the caller's payload unchanged.
    FiscalJournalEntry appendLinkedRetourEntry(const QDateTime& createdAt, const QString& deviceId,
                                               const QString& locationId, const Json& payload,
                                               const QString& saleId, const QString& tenantId);
    // An entry of the given type whose payload starts with "journalFormat": 2 and, with an actor,
    // "actorUserId", followed by the caller's keys in order. `payload` must be an object (or null).
    FiscalJournalEntry appendEventEntry(const std::optional<QString>& actorUserId, const QDateTime& createdAt,
                                        const QString& deviceId, const QString& entryType,
                                        const QString& locationId, const Json& payload, const QString& saleId,
                                        const QString& tenantId);

    // Reads the chain stored under exactly these ids (no translation) in sequence order and verifies it.
    FiscalKetenUitslag controleerKetenVoorApparaat(const QString& deviceId, const QString& locationId,
                                                   const QString& tenantId);

    // The "journalFormat" / "actorUserId" / caller keys payload of an event entry.
    static Json eventPayload(const std::optional<QString>& actorUserId, const Json& payload);

private:
    FiscalJournalEntry append(const QDateTime& createdAt, const QString& deviceId, const QString& entryType,
                              const QString& locationId, const Json& payload, const QString& saleId,
                              const QString& tenantId);

    AppDatabase& _database;
    const SatelliteIdTranslation* _translation;
    IdSource& _ids;
};

} // namespace venquil
