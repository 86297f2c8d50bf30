#pragma once

// The stored print documents with their journal, the print targets and the device's print routing row.

#include "core/database/table.h"

namespace venquil::schema {

// One document to print; never changed once stored.
struct PrintDocument {
    QString id;
    QString type;
    QString referenceId;
    QString payloadJson;
    QDateTime createdAt;
    bool operator==(const PrintDocument&) const = default;
};
using PrintDocumentsCompanion = db::Companion<PrintDocument>;
const db::Table<PrintDocument>& printDocumentsTable();

// The print state of one document (at most one row per document).
struct PrintJournalData {
    QString id;
    QString documentId;
    QString hash;
    QString status;
    qint64 attempts = 0;
    std::optional<QString> lastError;
    QDateTime createdAt;
    bool operator==(const PrintJournalData&) const = default;
};
using PrintJournalCompanion = db::Companion<PrintJournalData>;
const db::Table<PrintJournalData>& printJournalTable();

// One printer for one kind of document; host, port and spooler name together encode the transport.
struct PrintTarget {
    QString targetId;
    QString documentType;
    QString host;
    qint64 port = 0;
    std::optional<QString> windowsPrinterName;
    QDateTime updatedAt;
    bool operator==(const PrintTarget&) const = default;
};
using PrintTargetsCompanion = db::Companion<PrintTarget>;
const db::Table<PrintTarget>& printTargetsTable();

// The device-wide print routing options; one row, id "default".
struct PrintRoutingSetting {
    QString id;
    bool printOrderTicketsOnParkedOrders = false;
    bool printOrderTicketsOnTableBooking = false;
    QString revenueGroupTargetMappingJson;
    std::optional<QString> extendedRoutingJson;
    std::optional<QString> printerRoutingMode;
    std::optional<QString> revenueGroupPrintCategoryJson;
    std::optional<QString> printerRoleLabelsJson;
    qint64 kpTopMarginLines = 0;
    QString orderTicketArticleStyle;
    QString orderTicketHighlightStyle;
    bool werkbonToonPrijzen = false;
    QDateTime updatedAt;
    bool operator==(const PrintRoutingSetting&) const = default;
};
using PrintRoutingSettingsCompanion = db::Companion<PrintRoutingSetting>;
const db::Table<PrintRoutingSetting>& printRoutingSettingsTable();

// The secondary indexes of these tables ("if not exists").
void ensurePrintIndexes(sql::Connection& connection);

} // namespace venquil::schema
