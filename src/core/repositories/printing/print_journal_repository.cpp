/*
 * Reads and writes the print journal, and also lists its rows by the type of the document they
 * belong to. The queries and writes first call ensureIndexes; the plain ones then go through the
 * journal table's own helpers. The two lists by type share selectOfTypes, which joins the
 * documents table because the type is stored there and not in the journal. Lists of unprinted or
 * printing rows run oldest first, and listLatest runs newest first.
 */
#include "core/repositories/printing/print_journal_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/print_tables.h"
#include "core/database/store_indexes.h"

#include <algorithm>
#include <limits>

namespace venquil {

using schema::PrintJournalData;

namespace {

// Passed by position, as in printJournalToRow; a changed field order in either struct must be
// followed in both functions.
PrintJournalEntry printJournalFromRow(const PrintJournalData& row) {
    return PrintJournalEntry{row.id,       row.documentId, row.hash,     row.status,
                             row.attempts, row.lastError,  row.createdAt};
}

PrintJournalData printJournalToRow(const PrintJournalEntry& e) {
    return PrintJournalData{e.id, e.documentId, e.hash, e.status, e.attempts, e.lastError, e.createdAt};
}

std::vector<PrintJournalEntry> printJournalFromRows(const std::vector<PrintJournalData>& rows) {
    std::vector<PrintJournalEntry> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back(printJournalFromRow(row));
    return out;
}

// Journal rows in `statuses` whose document has one of `documentTypes`, oldest first, at most `limit`.
std::vector<PrintJournalEntry> selectOfTypes(sql::Connection& connection, const std::string& statuses,
                                             const QStringList& documentTypes, qint64 limit) {
    // No types means no rows, without running a query. A limit of 0 or less also ends here,
    // because SQLite would take a negative LIMIT as no limit.
    if (documentTypes.isEmpty() || limit <= 0)
        return {};
    const auto& table = schema::printJournalTable();
    // The column list is built from the table's own definitions, in their order, so that readRow
    // can read the result as a journal row. The "j." prefix is needed because both joined tables
    // have columns such as id and created_at.
    std::string columns;
    for (const db::ColumnDef* column : table.columnDefs())
        columns += (columns.empty() ? "j." : ", j.") + column->quotedName();
    // One placeholder per type: two types give "?, ?". The types are bound as values, but
    // `statuses` goes into the SQL as it stands, so it must be a list of quoted literals like
    // those passed below.
    std::string placeholders;
    for (qsizetype i = 0; i < documentTypes.size(); ++i)
        placeholders += i == 0 ? "?" : ", ?";
    // The inner join leaves out a journal row whose document does not exist.
    auto statement = connection.prepareCached(
        "SELECT " + columns + " FROM print_journal AS j JOIN print_documents AS d ON d.id = j.document_id" +
        " WHERE j.status IN (" + statuses + ") AND d.type IN (" + placeholders +
        ") ORDER BY j.created_at ASC, j.rowid ASC LIMIT ?");
    // SQLite counts parameters from 1. With two types they take 1 and 2, and the limit is bound at
    // 3, matching its place at the end of the statement.
    int index = 1;
    for (const QString& type : documentTypes)
        statement->bind(index++, type);
    statement->bind(index, limit);
    std::vector<PrintJournalEntry> rows;
    while (statement->step())
        rows.push_back(printJournalFromRow(table.readRow(*statement)));
    return rows;
}

} // namespace

void PrintJournalRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "PrintJournalRepository", schema::ensurePrintIndexes);
}

void PrintJournalRepository::create(const PrintJournalEntry& entry) {
    ensureIndexes();
    schema::printJournalTable().insert(_database.connection(), printJournalToRow(entry));
}

void PrintJournalRepository::upsert(const PrintJournalEntry& entry) {
    ensureIndexes();
    schema::printJournalTable().upsert(_database.connection(), printJournalToRow(entry));
}

std::optional<PrintJournalEntry> PrintJournalRepository::findByDocumentId(const QString& documentId) {
    ensureIndexes();
    const auto row =
        schema::printJournalTable().selectOne(_database.connection(), "WHERE document_id = ?", documentId);
    return row ? std::optional(printJournalFromRow(*row)) : std::nullopt;
}

std::vector<PrintJournalEntry> PrintJournalRepository::listLatest(int limit) {
    ensureIndexes();
    // The lower bound of 0 keeps a negative limit from returning the whole journal.
    return printJournalFromRows(schema::printJournalTable().select(
        _database.connection(), "ORDER BY created_at DESC, rowid DESC LIMIT ?",
        static_cast<qint64>(std::max(limit, 0))));
}

std::vector<PrintJournalEntry> PrintJournalRepository::listUnprinted() {
    ensureIndexes();
    // Not limited to a document type, so a row is listed here even when its document is missing,
    // unlike in listUnprintedOfTypes.
    return printJournalFromRows(schema::printJournalTable().select(
        _database.connection(),
        "WHERE status IN ('failed', 'pending') ORDER BY created_at ASC, rowid ASC LIMIT ?",
        static_cast<qint64>(kUnprintedLimit)));
}

std::vector<PrintJournalEntry> PrintJournalRepository::listUnprintedOfTypes(const QStringList& documentTypes,
                                                                            int limit) {
    ensureIndexes();
    // Same statuses as listUnprinted, but the caller's limit applies instead of kUnprintedLimit.
    return selectOfTypes(_database.connection(), "'failed', 'pending'", documentTypes, limit);
}

std::vector<PrintJournalEntry> PrintJournalRepository::listPrintingOfTypes(const QStringList& documentTypes) {
    ensureIndexes();
    // The largest 64-bit value serves as "no limit" and still passes the check for a positive
    // limit, so no matching row is cut off.
    return selectOfTypes(_database.connection(), "'printing'", documentTypes,
                         std::numeric_limits<qint64>::max());
}

int PrintJournalRepository::deleteByDocumentId(const QString& documentId) {
    ensureIndexes();
    return schema::printJournalTable().deleteWhere(_database.connection(), "document_id = ?", documentId);
}

int PrintJournalRepository::deleteUnprinted() {
    ensureIndexes();
    // Includes 'printing', which listUnprinted leaves out, so rows already being printed are
    // deleted too. Only journal rows are deleted here, not their documents.
    return schema::printJournalTable().deleteWhere(_database.connection(),
                                                   "status IN ('failed', 'pending', 'printing')");
}

} // namespace venquil
