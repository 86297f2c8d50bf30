/*
 * Describes the tables for print documents, their journal, the printers and the routing options,
 * and adds the index that ties one journal row to one document. The accessors each build a static
 * table object once and share it. What is printed and how printing went are kept in separate
 * tables, linked by document_id.
 */
#include "core/database/schema/print_tables.h"

namespace venquil::schema {

using db::col;

const db::Table<PrintDocument>& printDocumentsTable() {
    using R = PrintDocument;
    static const db::Table<R> table("printDocuments", "print_documents", "PrintDocument",
                                    {
                                        col("id", &R::id),
                                        col("type", &R::type),
                                        col("referenceId", &R::referenceId),
                                        col("payloadJson", &R::payloadJson),
                                        col("createdAt", &R::createdAt),
                                    },
                                    {"id"});
    return table;
}

// Status, attempts and last error live here, so recording a print result leaves the row in
// print_documents untouched.
const db::Table<PrintJournalData>& printJournalTable() {
    using R = PrintJournalData;
    static const db::Table<R> table(
        "printJournal", "print_journal", "PrintJournalData",
        {
            col("id", &R::id),
            col("documentId", &R::documentId, {.references = "print_documents (id)"}),
            col("hash", &R::hash),
            col("status", &R::status),
            col("attempts", &R::attempts),
            col("lastError", &R::lastError),
            col("createdAt", &R::createdAt),
        },
        {"id"});
    return table;
}

// The key is target_id alone and documentType is an ordinary column, so several targets may name
// the same document type; the schema does not choose between them.
const db::Table<PrintTarget>& printTargetsTable() {
    using R = PrintTarget;
    static const db::Table<R> table("printTargets", "print_targets", "PrintTarget",
                                    {
                                        col("targetId", &R::targetId),
                                        col("documentType", &R::documentType),
                                        col("host", &R::host),
                                        col("port", &R::port),
                                        col("windowsPrinterName", &R::windowsPrinterName),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"target_id"});
    return table;
}

// Only the margin, the two ticket styles and werkbonToonPrijzen have SQL defaults. The style
// strings start empty in the struct, so code that builds a whole row itself has to fill them in to
// match what the database would supply.
const db::Table<PrintRoutingSetting>& printRoutingSettingsTable() {
    using R = PrintRoutingSetting;
    static const db::Table<R> table(
        "printRoutingSettings", "print_routing_settings", "PrintRoutingSetting",
        {
            col("id", &R::id),
            col("printOrderTicketsOnParkedOrders", &R::printOrderTicketsOnParkedOrders),
            col("printOrderTicketsOnTableBooking", &R::printOrderTicketsOnTableBooking),
            col("revenueGroupTargetMappingJson", &R::revenueGroupTargetMappingJson),
            col("extendedRoutingJson", &R::extendedRoutingJson),
            col("printerRoutingMode", &R::printerRoutingMode),
            col("revenueGroupPrintCategoryJson", &R::revenueGroupPrintCategoryJson),
            col("printerRoleLabelsJson", &R::printerRoleLabelsJson),
            col("kpTopMarginLines", &R::kpTopMarginLines, {.defaultSql = "0"}),
            col("orderTicketArticleStyle", &R::orderTicketArticleStyle,
                {.defaultSql = "'dubbel_breed_dubbel_hoog_vet'"}),
            col("orderTicketHighlightStyle", &R::orderTicketHighlightStyle, {.defaultSql = "'geen'"}),
            col("werkbonToonPrijzen", &R::werkbonToonPrijzen, {.defaultSql = "0"}),
            col("updatedAt", &R::updatedAt),
        },
        {"id"});
    return table;
}

void ensurePrintIndexes(sql::Connection& connection) {
    // This index, not the primary key, limits a document to one journal row. A second attempt for
    // document D1 has to update the existing row, because another insert with that document_id
    // fails.
    connection.execute(
        "create unique index if not exists idx_print_journal_document_unique on print_journal(document_id)");
}

} // namespace venquil::schema
