#pragma once

// The journal of e-mails sent through the cloud API: one row per e-mail, first written "pending" and
// then replaced by its outcome under the same id. Rows are never removed here.

#include "core/domain/journal_entries.h"

namespace venquil {

class AppDatabase;

// Synchronous; call inside a database job. Database errors (sql::SqlError) reach the caller.
class EmailDeliveryJournalRepository {
public:
    explicit EmailDeliveryJournalRepository(AppDatabase& database) : _database(database) {}

    // Writes every column of the entry (absent optionals as NULL), replacing a row with the same id
    // whole. An invalid time throws std::invalid_argument before any SQL runs.
    void upsert(const EmailDeliveryJournalEntry& entry);

private:
    AppDatabase& _database;
};

} // namespace venquil
