#pragma once

// The fiscal journal (the per-device hash chains of fiscally relevant events) and the report journal
// (every X and Z report made by the register).

#include "core/database/table.h"

namespace venquil::schema {

// Stored row of `fiscal_journal_entries` (the domain record is venquil::FiscalJournalEntry).
struct FiscalJournalEntryRow {
    QString id;
    QString tenantId;
    QString locationId;
    QString deviceId;
    QString chainId;
    qint64 sequenceNo = 0;
    QString saleId; // the entry's reference, a sale only for the sale entry types
    QString entryType;
    QString payloadJson;
    std::optional<QString> previousHash;
    QString payloadHash;
    QString entryHash;
    QDateTime createdAt;
    bool operator==(const FiscalJournalEntryRow&) const = default;
};
using FiscalJournalEntriesCompanion = db::Companion<FiscalJournalEntryRow>;
const db::Table<FiscalJournalEntryRow>& fiscalJournalEntriesTable();

// Stored row of `report_journal` (the domain record is venquil::ReportJournalEntry).
struct ReportJournalData {
    QString id;
    QString tenantId;
    QString locationId;
    QString reportType;
    QDateTime periodStart;
    QDateTime periodEnd;
    QString periodKey;
    QString payloadJson;
    QString payloadHash;
    QDateTime createdAt;
    bool operator==(const ReportJournalData&) const = default;
};
using ReportJournalCompanion = db::Companion<ReportJournalData>;
const db::Table<ReportJournalData>& reportJournalTable();

// At most one Z report per tenant, location and period key; the chain position lookup of the fiscal
// journal (not unique: the table accepts two entries at one position).
void ensureJournalIndexes(sql::Connection& connection);

} // namespace venquil::schema
