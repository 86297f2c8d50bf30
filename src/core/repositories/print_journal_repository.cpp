/*
 * Reads and writes the print journal, converting between the domain entry and the schema row on
 * the way in and out. The queries and writes first call ensureIndexes and then go through the
 * journal table on the repository's connection. Unprinted rows come back oldest first, as a work
 * queue would take them, while the general list is newest first.
 */
#include "core/repositories/print_journal_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/print_tables.h"
#include "core/database/store_indexes.h"

#include <algorithm>

namespace venquil {

using schema::PrintJournalData;

namespace {

// Fields are passed by position here and in toRow, so both must follow the declared field order of
// the struct they build.
PrintJournalEntry fromRow(const PrintJournalData& row) {
    return PrintJournalEntry{row.id,       row.documentId, row.hash,     row.status,
                             row.attempts, row.lastError,  row.createdAt};
}

PrintJournalData toRow(const PrintJournalEntry& e) {
    return PrintJournalData{e.id, e.documentId, e.hash, e.status, e.attempts, e.lastError, e.createdAt};
}

std::vector<PrintJournalEntry> fromRows(const std::vector<PrintJournalData>& rows) {
    std::vector<PrintJournalEntry> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back(fromRow(row));
    return out;
}

} // namespace

void PrintJournalRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "PrintJournalRepository", schema::ensurePrintIndexes);
}

void PrintJournalRepository::create(const PrintJournalEntry& entry) {
    ensureIndexes();
    schema::printJournalTable().insert(_database.connection(), toRow(entry));
}

void PrintJournalRepository::upsert(const PrintJournalEntry& entry) {
    ensureIndexes();
    schema::printJournalTable().upsert(_database.connection(), toRow(entry));
}

std::optional<PrintJournalEntry> PrintJournalRepository::findByDocumentId(const QString& documentId) {
    ensureIndexes();
    const auto row =
        schema::printJournalTable().selectOne(_database.connection(), "WHERE document_id = ?", documentId);
    return row ? std::optional(fromRow(*row)) : std::nullopt;
}

std::vector<PrintJournalEntry> PrintJournalRepository::listLatest(int limit) {
    ensureIndexes();
    // SQLite takes a negative LIMIT as no limit, so it is raised to 0: listLatest(-1) returns
    // nothing instead of the whole table. Rows with equal times are ordered by rowid, the later
    // insert first.
    return fromRows(schema::printJournalTable().select(_database.connection(),
                                                       "ORDER BY created_at DESC, rowid DESC LIMIT ?",
                                                       static_cast<qint64>(std::max(limit, 0))));
}

std::vector<PrintJournalEntry> PrintJournalRepository::listUnprinted() {
    ensureIndexes();
    // Rows in status 'printing' are left out here, and kUnprintedLimit keeps the oldest rows when
    // there are more.
    return fromRows(schema::printJournalTable().select(
        _database.connection(),
        "WHERE status IN ('failed', 'pending') ORDER BY created_at ASC, rowid ASC LIMIT ?",
        static_cast<qint64>(kUnprintedLimit)));
}

int PrintJournalRepository::deleteByDocumentId(const QString& documentId) {
    ensureIndexes();
    return schema::printJournalTable().deleteWhere(_database.connection(), "document_id = ?", documentId);
}

int PrintJournalRepository::deleteUnprinted() {
    // Wider than listUnprinted: rows in status 'printing' go as well, and no limit applies, so
    // more rows can be deleted than that list showed.
    ensureIndexes();
    return schema::printJournalTable().deleteWhere(_database.connection(),
                                                   "status IN ('failed', 'pending', 'printing')");
}

} // namespace venquil
