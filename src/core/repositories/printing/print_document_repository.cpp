/*
 * Inserts print documents and reads them back by id, by type and reference, or as a list. Where
 * several rows can match, the newest comes first, judged by creation time and then by rowid. The
 * two list methods share one ordering clause and differ in whether the payload is fetched, so for
 * the same limit they return the same documents in the same order.
 */
#include "core/repositories/printing/print_document_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/print_tables.h"

#include <algorithm>
#include <string>

namespace venquil {

using schema::PrintDocument;

namespace {

// Newest first; rowid breaks ties within one second (the later insert is the newer document).
constexpr const char* kNewestFirst = "ORDER BY created_at DESC, rowid DESC LIMIT ?";

// Filled by position, so this must follow the field order of PrintDocumentEntry, as create() must
// follow that of PrintDocument.
PrintDocumentEntry printDocumentFromRow(const PrintDocument& row) {
    return PrintDocumentEntry{row.id, row.type, row.referenceId, row.payloadJson, row.createdAt};
}

} // namespace

void PrintDocumentRepository::create(const PrintDocumentEntry& e) {
    schema::printDocumentsTable().insert(
        _database.connection(), PrintDocument{e.id, e.type, e.referenceId, e.payloadJson, e.createdAt});
}

std::optional<PrintDocumentEntry> PrintDocumentRepository::findById(const QString& id) {
    const auto row = schema::printDocumentsTable().selectOne(_database.connection(), "WHERE id = ?", id);
    return row ? std::optional(printDocumentFromRow(*row)) : std::nullopt;
}

// The arguments run type first, then reference, the reverse of the method's name. Both are
// QString, so swapping them compiles and looks for the wrong pair.
std::optional<PrintDocumentEntry>
PrintDocumentRepository::findLatestByReferenceIdAndType(const QString& type, const QString& referenceId) {
    // rowid breaks ties within one second: the later insert counts as the newer document.
    const auto row = schema::printDocumentsTable().selectOne(
        _database.connection(), "WHERE type = ? AND reference_id = ? ORDER BY created_at DESC, rowid DESC",
        type, referenceId);
    return row ? std::optional(printDocumentFromRow(*row)) : std::nullopt;
}

std::vector<PrintDocumentEntry> PrintDocumentRepository::listLatestWithoutPayloads(int limit) {
    // The columns before the payload only, so SQLite leaves the payload's overflow pages unread.
    auto statement = _database.connection().prepareCached(
        std::string("SELECT \"id\", \"type\", \"reference_id\", \"created_at\" FROM \"print_documents\" ") +
        kNewestFirst);
    // The LIMIT at the end of kNewestFirst is the only placeholder. A negative limit becomes 0,
    // since SQLite would take it as no limit.
    statement->bind(1, static_cast<qint64>(std::max(limit, 0)));
    std::vector<PrintDocumentEntry> out;
    // Columns 0 to 3 follow the SELECT list above, with created_at at 3. The empty text takes the
    // payload's place in the entry, so its hash would not match the journal's.
    while (statement->step())
        out.push_back(PrintDocumentEntry{statement->readText(0), statement->readText(1),
                                         statement->readText(2), QString(), statement->read<QDateTime>(3)});
    return out;
}

std::vector<PrintDocumentEntry> PrintDocumentRepository::listLatest(int limit) {
    std::vector<PrintDocumentEntry> out;
    for (const auto& row : schema::printDocumentsTable().select(_database.connection(), kNewestFirst,
                                                                static_cast<qint64>(std::max(limit, 0))))
        out.push_back(printDocumentFromRow(row));
    return out;
}

} // namespace venquil
