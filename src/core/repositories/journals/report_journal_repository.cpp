/*
 * Stores finished reports and answers questions about the Z reports among them. An entry is
 * checked for completeness and then inserted as it stands; reading turns the row back into an
 * entry field by field. The newest Z report is found by one shared query, so the report and its
 * closing moment cannot disagree.
 */
#include "core/repositories/journals/report_journal_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/journal_tables.h"
#include "core/database/store_indexes.h"
#include "core/repositories/journals/journal_record_error.h"

namespace venquil {

using schema::ReportJournalData;

namespace {

// Filled by position, as is the reverse conversion below. Several neighbours share a type, so a
// reordered struct would still compile and mix up the values.
ReportJournalEntry reportJournalFromRow(const ReportJournalData& row) {
    return ReportJournalEntry{row.id,        row.tenantId,  row.locationId,  row.reportType,  row.periodStart,
                              row.periodEnd, row.periodKey, row.payloadJson, row.payloadHash, row.createdAt};
}

// All ten columns are required.
ReportJournalData reportJournalToCheckedRow(const ReportJournalEntry& e) {
    // The names are collected first and thrown together, so one error lists every gap: an entry
    // without id and createdAt reports both.
    QStringList missing;
    const auto needText = [&missing](const QString& value, const char* field) {
        // Null is tested, not empty: a default-constructed QString is refused, while an empty text
        // that is not null passes.
        if (value.isNull())
            missing << QString::fromLatin1(field);
    };
    const auto needTime = [&missing](const QDateTime& value, const char* field) {
        if (!value.isValid())
            missing << QString::fromLatin1(field);
    };
    needText(e.id, "id");
    needText(e.tenantId, "tenantId");
    needText(e.locationId, "locationId");
    needText(e.reportType, "reportType");
    needTime(e.periodStart, "periodStart");
    needTime(e.periodEnd, "periodEnd");
    needText(e.periodKey, "periodKey");
    needText(e.payloadJson, "payloadJson");
    needText(e.payloadHash, "payloadHash");
    needTime(e.createdAt, "createdAt");
    if (!missing.isEmpty())
        throw JournalRecordInvalidError(missing);
    return ReportJournalData{e.id,        e.tenantId,  e.locationId,  e.reportType,  e.periodStart,
                             e.periodEnd, e.periodKey, e.payloadJson, e.payloadHash, e.createdAt};
}

// The placeholders stand for tenant, then location, the reverse of the parameter order of the find
// methods; both are QString, so a swap would silently find nothing.
const std::string& kLatestZ() {
    static const std::string value =
        "WHERE tenant_id = ? AND location_id = ? AND report_type = 'z' ORDER BY created_at DESC";
    return value;
}

} // namespace

void ReportJournalRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "ReportJournalRepository", schema::ensureJournalIndexes);
}

// The check comes first, so an incomplete entry throws before the database is touched.
void ReportJournalRepository::append(const ReportJournalEntry& entry) {
    const auto row = reportJournalToCheckedRow(entry);
    ensureIndexes();
    schema::reportJournalTable().insert(_database.connection(), row);
}

std::optional<ReportJournalEntry> ReportJournalRepository::findById(const QString& id) {
    ensureIndexes();
    const auto row = schema::reportJournalTable().selectOne(_database.connection(), "WHERE id = ?", id);
    if (!row)
        return std::nullopt;
    return reportJournalFromRow(*row);
}

std::optional<ReportJournalEntry> ReportJournalRepository::findLatestZReport(const QString& locationId,
                                                                             const QString& tenantId) {
    ensureIndexes();
    const auto row =
        schema::reportJournalTable().selectOne(_database.connection(), kLatestZ(), tenantId, locationId);
    if (!row)
        return std::nullopt;
    return reportJournalFromRow(*row);
}

// Goes through findLatestZReport, so a change to what counts as newest reaches both methods.
std::optional<QDateTime> ReportJournalRepository::findLatestZClose(const QString& locationId,
                                                                   const QString& tenantId) {
    const auto latest = findLatestZReport(locationId, tenantId);
    if (!latest)
        return std::nullopt;
    return latest->createdAt;
}

// Compares the key as text, letter for letter. The answer holds for the moment of the query; a
// later append still relies on the table's constraint.
bool ReportJournalRepository::hasZForPeriod(const QString& locationId, const QString& periodKey,
                                            const QString& tenantId) {
    ensureIndexes();
    return _database.connection()
        .queryScalar<qint64>("SELECT 1 FROM report_journal WHERE tenant_id = ? AND location_id = ? AND "
                             "period_key = ? AND report_type = 'z' LIMIT 1",
                             tenantId, locationId, periodKey)
        .has_value();
}

} // namespace venquil
