/*
 * Describes the fiscal journal and report journal tables and creates their indexes. Both table
 * functions build their description once and return the same object from then on. The descriptions
 * declare only the id as key, so the rule on repeated Z reports lives entirely in
 * ensureJournalIndexes, which has to run after the tables are created.
 */
#include "core/database/schema/journal_tables.h"

namespace venquil::schema {

using db::col;

const db::Table<FiscalJournalEntryRow>& fiscalJournalEntriesTable() {
    using R = FiscalJournalEntryRow;
    // chainId has the SQL default '', written with its own quotes because the text is an SQL
    // expression: an insert that omits the column gets an empty string, not null. previousHash is
    // the one optional hash, so an entry can be stored without a predecessor.
    static const db::Table<R> table("fiscalJournalEntries", "fiscal_journal_entries", "FiscalJournalEntry",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("deviceId", &R::deviceId),
                                        col("chainId", &R::chainId, {.defaultSql = "''"}),
                                        col("sequenceNo", &R::sequenceNo),
                                        col("saleId", &R::saleId, {.references = "sales (id)"}),
                                        col("entryType", &R::entryType),
                                        col("payloadJson", &R::payloadJson),
                                        col("previousHash", &R::previousHash),
                                        col("payloadHash", &R::payloadHash),
                                        col("entryHash", &R::entryHash),
                                        col("createdAt", &R::createdAt),
                                    },
                                    {"id"});
    return table;
}

const db::Table<ReportJournalData>& reportJournalTable() {
    using R = ReportJournalData;
    static const db::Table<R> table("reportJournal", "report_journal", "ReportJournalData",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("reportType", &R::reportType),
                                        col("periodStart", &R::periodStart),
                                        col("periodEnd", &R::periodEnd),
                                        col("periodKey", &R::periodKey),
                                        col("payloadJson", &R::payloadJson),
                                        col("payloadHash", &R::payloadHash),
                                        col("createdAt", &R::createdAt),
                                    },
                                    {"id"});
    return table;
}

void ensureJournalIndexes(sql::Connection& connection) {
    // The where clause limits uniqueness to Z reports: two 'x' rows with the same tenant, location
    // and period key are accepted, a second 'z' row is refused. The comparison is with lower-case
    // 'z', so a row stored as 'Z' would escape the rule. An upsert that targets this index must
    // repeat the where clause to match it.
    connection.execute("create unique index if not exists idx_report_journal_z_period_unique on "
                       "report_journal(tenant_id, location_id, period_key) where report_type = 'z'");
    // With device, location and tenant fixed, entries lie in sequence_no order, so the last
    // position or a range is found without sorting. chain_id is not in the index.
    connection.execute("create index if not exists idx_fiscal_journal_chain_position on "
                       "fiscal_journal_entries(device_id, location_id, tenant_id, sequence_no)");
}

} // namespace venquil::schema
