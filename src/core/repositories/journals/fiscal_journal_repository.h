#pragma once

// The stored fiscal journal: every device's hash-chained entries, this register's own and, on the main
// register, those received from its satellites. The store only adds rows; numbers, chain ids and hashes
// are decided by the fiscal journal service.

#include "core/domain/journal_entries.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// One fiscal entry's place in its device's chain, for reads over many entries: the payload, as its stored
// UTF-8 bytes, only for the entry types the reader asked for (null for the others).
struct FiscalJournalPosition {
    QString deviceId;
    QString chainId;
    qint64 sequenceNo = 0;
    QString entryType;
    QByteArray payloadJson;

    bool operator==(const FiscalJournalPosition&) const = default;
};

// Synchronous; call inside a database job. Opens no transaction of its own, so a caller's transaction
// includes its writes; database errors (sql::SqlError) reach the caller.
class FiscalJournalRepository {
public:
    explicit FiscalJournalRepository(AppDatabase& database) : _database(database) {}

    // Plain insert of all thirteen columns; a taken id throws the database's constraint error, a record
    // lacking a required value JournalRecordInvalidError.
    void append(const FiscalJournalEntry& entry);
    // Stores a satellite's entry exactly as received; an id already stored leaves the table unchanged.
    void appendOntvangen(const FiscalJournalEntry& entry);
    // The device's entry with the highest sequence number, whatever its chain id.
    std::optional<FiscalJournalEntry> findLatest(const QString& deviceId, const QString& locationId,
                                                 const QString& tenantId);
    // The device's entries in ascending sequence number, every chain id in one list.
    std::vector<FiscalJournalEntry> listForDevice(const QString& deviceId, const QString& locationId,
                                                  const QString& tenantId);
    // The same over several ids that mean one business (an extra register that joined a main register
    // books under its own ids before the join and under the business's after it). Empty lists match
    // nothing.
    std::optional<FiscalJournalEntry> findLatest(const QString& deviceId, const QStringList& locationIds,
                                                 const QStringList& tenantIds);
    std::vector<FiscalJournalEntry> listForDevice(const QString& deviceId, const QStringList& locationIds,
                                                  const QStringList& tenantIds);
    // The same entries, only those stored after the row with SQLite row id `afterRowId` (rows only get
    // added, so these are the ones a reader that stopped there has not seen), ascending sequence number and
    // then storage order. Read along the row ids, so the older history costs nothing.
    std::vector<FiscalJournalEntry> listForDeviceAfterRow(const QString& deviceId,
                                                          const QStringList& locationIds,
                                                          const QStringList& tenantIds, qint64 afterRowId);
    // Entries of every device of the location with vanaf < created_at <= tot (whole seconds), ordered by
    // device id and sequence number.
    std::vector<FiscalJournalEntry> listVoorLocatie(const QString& locationId, const QString& tenantId,
                                                    const QDateTime& tot, const QDateTime& vanaf);
    // The same period and order as listVoorLocatie, but only each entry's chain position and type, with
    // the payload of the entry types in `payloadTypes` (a location's journal over a day, without decoding
    // every sale's payload).
    std::vector<FiscalJournalPosition> listPositiesVoorLocatie(const QString& locationId,
                                                               const QString& tenantId, const QDateTime& tot,
                                                               const QDateTime& vanaf,
                                                               const QStringList& payloadTypes);

private:
    void ensureIndexes();
    std::vector<FiscalJournalEntry> selectForDevice(const QString& deviceId, const QStringList& locationIds,
                                                    const QStringList& tenantIds, const std::string& tail,
                                                    std::optional<qint64> afterRowId = std::nullopt);

    AppDatabase& _database;
};

} // namespace venquil
