#pragma once

// The stored X and Z reports of the register. The newest Z report of a tenant and location marks where
// the next open period begins; at most one Z report exists per period key. The store only adds rows.

#include "core/domain/journal_entries.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

// Synchronous; call inside a database job. Opens no transaction of its own; database errors
// (sql::SqlError) reach the caller.
class ReportJournalRepository {
public:
    explicit ReportJournalRepository(AppDatabase& database) : _database(database) {}

    // Plain insert of all ten columns. A taken id, or a Z report whose tenant, location and period key
    // are already held by a Z report, throws the database's constraint error; a record lacking a value
    // JournalRecordInvalidError.
    void append(const ReportJournalEntry& entry);
    std::optional<ReportJournalEntry> findById(const QString& id);
    // The tenant and location's Z report with the newest creation time.
    std::optional<ReportJournalEntry> findLatestZReport(const QString& locationId, const QString& tenantId);
    // The creation time (not the period end) of that same newest Z report.
    std::optional<QDateTime> findLatestZClose(const QString& locationId, const QString& tenantId);
    // Whether a Z report with exactly this period key exists; X reports never count.
    bool hasZForPeriod(const QString& locationId, const QString& periodKey, const QString& tenantId);

private:
    void ensureIndexes();

    AppDatabase& _database;
};

} // namespace venquil
