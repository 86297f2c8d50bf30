#pragma once

// The print journal: one row per print document with its status ("pending", "printing", "printed",
// "failed"), attempts and last error. Synchronous; call inside a database job.

#include "core/domain/print_entries.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

class PrintJournalRepository {
public:
    explicit PrintJournalRepository(AppDatabase& database) : _database(database) {}

    static constexpr int kUnprintedLimit = 200;

    // Insert of all columns; a taken id or a second row for the document throws the constraint error.
    void create(const PrintJournalEntry& entry);
    // Insert, or replace every column of the row with this id (a null error clears the stored one). A row
    // of the same document under another id fails on the unique document index.
    void upsert(const PrintJournalEntry& entry);
    std::optional<PrintJournalEntry> findByDocumentId(const QString& documentId);
    // At most `limit` rows, newest first.
    std::vector<PrintJournalEntry> listLatest(int limit);
    // "pending" and "failed" rows, oldest first, at most 200.
    std::vector<PrintJournalEntry> listUnprinted();
    // "pending" and "failed" rows of documents of these types, oldest first, at most `limit`: the types
    // are filtered before the limit, so rows of other documents never crowd these out.
    std::vector<PrintJournalEntry> listUnprintedOfTypes(const QStringList& documentTypes,
                                                        int limit = kUnprintedLimit);
    // "printing" rows of documents of these types, oldest first (prints an ended process left behind).
    std::vector<PrintJournalEntry> listPrintingOfTypes(const QStringList& documentTypes);
    // Deletes the document's journal row (the document stays); the number of rows deleted.
    int deleteByDocumentId(const QString& documentId);
    // Deletes every "pending", "failed" and "printing" row; the number deleted.
    int deleteUnprinted();

private:
    void ensureIndexes();

    AppDatabase& _database;
};

} // namespace venquil
