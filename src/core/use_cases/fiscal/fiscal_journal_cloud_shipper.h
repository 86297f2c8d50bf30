#pragma once

// Queues this device's fiscal journal entries for the cloud: every entry of the chain that has no
// "fiscal.journal.appended" event in the sync outbox yet gets one (version 2), keyed by tenant, location,
// device, chain and sequence number, so an entry is queued exactly once.

#include <QString>
#include <QStringList>

namespace venquil {

class AppDatabase;
class IdSource;

// Synchronous; call inside a database job. Database errors reach the caller.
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
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
