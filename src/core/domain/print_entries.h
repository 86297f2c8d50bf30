#pragma once

// The records of print documents, their journal, print targets, the print routing settings and print
// categories.

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

// One document to print, with its JSON payload.
struct PrintDocumentEntry {
    QString id;
    QString type;
    QString referenceId;
    QString payloadJson;
    QDateTime createdAt;

    bool operator==(const PrintDocumentEntry&) const = default;
};

// The print state of one document.
struct PrintJournalEntry {
    QString id;
    QString documentId;
    QString hash;
    QString status;
    qint64 attempts = 0;
    std::optional<QString> lastError;
    QDateTime createdAt;

    bool operator==(const PrintJournalEntry&) const = default;
};

// The printer address of one target and document type.
struct PrintTargetEntry {
    QString targetId;
    QString documentType;
    QString host;
    qint64 port = 0;
    std::optional<QString> windowsPrinterName;
    QDateTime updatedAt;

    bool operator==(const PrintTargetEntry&) const = default;
};

// The print routing settings.
struct PrintRoutingSettingEntry {
    QString id;
    bool printOrderTicketsOnParkedOrders = false;
    bool printOrderTicketsOnTableBooking = false;
    // JSON object from revenue group id to target; only entries whose value is a text are kept.
    Json revenueGroupTargetMapping = Json::object();
    QDateTime updatedAt;
    std::optional<QString> extendedRoutingJson;
    std::optional<QString> printerRoutingMode;
    std::optional<QString> revenueGroupPrintCategoryJson;
    std::optional<QString> printerRoleLabelsJson;
    qint64 kpTopMarginLines = 0;
    QString orderTicketArticleStyle;
    QString orderTicketHighlightStyle;
    bool werkbonToonPrijzen = false;

    bool operator==(const PrintRoutingSettingEntry&) const = default;
};

// One print category of order tickets.
struct PrintCategoryEntry {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString name;
    qint64 sortOrder = 0;
    bool printEnabled = false;
    QString withinCategorySort;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    QStringList printerRoleKeys;
    QStringList kdsScreenKeys;

    bool operator==(const PrintCategoryEntry&) const = default;
};

// The print routing of one product.
struct ProductPrintRoutingEntry {
    QString productId;
    std::optional<QString> printCategoryId;
    QDateTime updatedAt;
    QStringList printerRoleKeys;

    bool operator==(const ProductPrintRoutingEntry&) const = default;
};

} // namespace venquil
