#pragma once

// Queues this device's fiscal journal entries for the cloud: every entry of the chain that has no
// "fiscal.journal.appended" event in the sync outbox yet gets one (version 2), keyed by tenant, location,
// device, chain and sequence number, so an entry is queued exactly once.
//
// A shipper remembers, per device and id lists, the last journal row it fully handled (with the outbox's
// last row then); its next pass reads only the entries stored after it and looks each key up in the outbox.
// The first pass, a pass over other ids, and a pass after either table lost the remembered row (emptied,
// the file replaced) read the whole chain. Nothing of this is stored: the outbox's keys stay the record.

#include "core/database/row_mark.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

class AppDatabase;
class IdSource;

// Synchronous; call inside a job of the one database it was built over, outside a transaction that may
// still roll back (what it queued would be taken as done). Database errors reach the caller; a failed
// pass leaves the remembered row as it was, so the next pass reads the same entries again.
class FiscalJournalCloudShipper {
public:
    static constexpr const char* kEventType = "fiscal.journal.appended";
    static constexpr int kEventVersion = 2;

    explicit FiscalJournalCloudShipper(AppDatabase& database);
    FiscalJournalCloudShipper(AppDatabase& database, IdSource& ids) : _database(database), _ids(ids) {}

    // The number of events queued.
    int shipPendingEntries(const QString& deviceId, const QString& locationId, const QString& tenantId);
    // The same over the ids that mean one business (an extra register's own ids and its business's).
    int shipPendingEntries(const QString& deviceId, const QStringList& locationIds,
                           const QStringList& tenantIds);

    // "fiscal-journal:" + tenant + ":" + location + ":" + device + ":" + chain id + ":" + sequence number.
    static QString idempotencyKey(const QString& tenantId, const QString& locationId, const QString& deviceId,
                                  const QString& chainId, qint64 sequenceNo);

private:
    // The last rows of the journal and the outbox after a pass that handled every entry of these ids.
    struct HandledUpTo {
        QString deviceId;
        QStringList locationIds;
        QStringList tenantIds;
        db::RowMark journal;
        db::RowMark outbox;
    };

    AppDatabase& _database;
    IdSource& _ids;
    std::optional<HandledUpTo> _handled;
};

} // namespace venquil
