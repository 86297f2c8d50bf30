/*
 * Reads and writes print target rows, and turns a master-data snapshot into such a row. Queries
 * pass their rows through one shared conversion, and the snapshot path decodes into an entry that
 * then takes the ordinary upsert. Decoding is finished before the table is touched.
 */
#include "core/repositories/printing/print_target_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/print_tables.h"
#include "core/json/peer_json.h"
#include "core/masterdata/masterdata_snapshot_codec.h"

namespace venquil {

using schema::PrintTarget;

namespace {

// Positional, so the order has to match the members of the entry; the same holds for the row built
// in upsert.
PrintTargetEntry printTargetFromRow(const PrintTarget& row) {
    return PrintTargetEntry{row.targetId, row.documentType,       row.host,
                            row.port,     row.windowsPrinterName, row.updatedAt};
}

std::vector<PrintTargetEntry> printTargetFromRows(const std::vector<PrintTarget>& rows) {
    std::vector<PrintTargetEntry> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back(printTargetFromRow(row));
    return out;
}

// A port is a whole number of a TCP port (0 to 65535); a fraction is refused rather than cut off, and a
// number out of range rather than wrapped around.
qint64 portField(const Json& snapshot) {
    // A missing key and an explicit null both become a null pointer, so the error below treats
    // them alike.
    const auto found = snapshot.find("port");
    const Json* value = found == snapshot.end() || found->is_null() ? nullptr : &*found;
    // The kind is checked before the range: 9100 passes, while "9100" and 9100.0 are refused as no
    // JSON integer, and 65536 fails the range.
    const auto port =
        value && value->is_number_integer() ? peerJsonIntInRange(*value, 0, 65535) : std::nullopt;
    // One error covers absent, wrong kind and out of range.
    if (!port)
        throw MasterdataSnapshotCodec::missing("port", value, QStringLiteral("int"));
    return *port;
}

} // namespace

std::vector<PrintTargetEntry> PrintTargetRepository::listByDocumentType(const QString& documentType) {
    return printTargetFromRows(schema::printTargetsTable().select(
        _database.connection(), "WHERE document_type = ? ORDER BY target_id ASC", documentType));
}

std::vector<PrintTargetEntry> PrintTargetRepository::listAll() {
    return printTargetFromRows(
        schema::printTargetsTable().select(_database.connection(), "ORDER BY target_id ASC"));
}

std::optional<PrintTargetEntry> PrintTargetRepository::findById(const QString& targetId) {
    const auto row =
        schema::printTargetsTable().selectOne(_database.connection(), "WHERE target_id = ?", targetId);
    return row ? std::optional(printTargetFromRow(*row)) : std::nullopt;
}

void PrintTargetRepository::upsert(const PrintTargetEntry& e) {
    schema::printTargetsTable().upsert(
        _database.connection(),
        PrintTarget{e.targetId, e.documentType, e.host, e.port, e.windowsPrinterName, e.updatedAt});
}

void PrintTargetRepository::upsertFromSnapshot(const Json& snapshot) {
    using C = MasterdataSnapshotCodec;
    // Filled field by field, in the order in which a faulty snapshot reports its first error.
    PrintTargetEntry entry;
    entry.targetId = C::stringField(snapshot, "targetId");
    entry.documentType = C::stringField(snapshot, "documentType");
    entry.host = C::stringField(snapshot, "host");
    entry.port = portField(snapshot);
    entry.windowsPrinterName = C::stringFieldOrNull(snapshot, "windowsPrinterName");
    entry.updatedAt = C::dateTimeField(snapshot, "updatedAt");
    // Reached only when every field above was decoded, so a throwing field leaves the stored
    // target as it was.
    upsert(entry);
}

// An unknown id matches no row and changes nothing.
void PrintTargetRepository::deleteById(const QString& targetId) {
    schema::printTargetsTable().deleteWhere(_database.connection(), "target_id = ?", targetId);
}

} // namespace venquil
