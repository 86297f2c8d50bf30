/*
 * Turns stored document types, statuses and timestamps of print jobs into the Dutch texts of the
 * print lists, and builds a display row from a journal view. Both document label functions read
 * one constant table through a shared lookup and differ in the column they pass. The row carries
 * the finished document label but the raw status, so a caller gets the wording and tone of the
 * status from the separate status functions.
 */
#include "core/use_cases/reporting/report_print_journal.h"

#include "core/use_cases/reporting/report_print.h"

#include <array>

namespace venquil {

namespace {

// One table of document types for both print lists: the report journal's label and the sales page's.
struct DocumentTypeLabels {
    const char* type;
    // May be null: the type then has no label in this column, and the lookup gives back the raw
    // type, as for "a4_report".
    const char* kindLabel;
    const char* salesLabel;
};

constexpr std::array kDocumentTypeLabels{
    DocumentTypeLabels{"receipt", "Kassabon", "Kassabon"},
    DocumentTypeLabels{"order_ticket", "Keukenbon", "Orderbon"},
    DocumentTypeLabels{"retour_receipt", "Retourbon", "Retourbon"},
    DocumentTypeLabels{"gift_card", "Kadobon", "Kadobon"},
    DocumentTypeLabels{"online_order_ticket", "Online bestelbon", "Online bestelbon"},
    DocumentTypeLabels{"bill", "Rekening", "Rekening (tafel)"},
    DocumentTypeLabels{"x_report", "X-rapport", "X-rapport"},
    DocumentTypeLabels{"z_report", "Z-rapport", "Z-rapport"},
    DocumentTypeLabels{"pos_report", "POS-rapport", "POS rapport"},
    DocumentTypeLabels{"a4_report", nullptr, "A4 rapport"},
    DocumentTypeLabels{"invoice_pdf", nullptr, "Factuur PDF"},
    DocumentTypeLabels{"test", nullptr, "Testprint"},
};

// The pointer to member picks the column, so one loop serves both lists: "order_ticket" gives
// "Keukenbon" through kindLabel and "Orderbon" through salesLabel.
QString labelOf(const QString& documentType, const char* DocumentTypeLabels::*column) {
    for (const DocumentTypeLabels& labels : kDocumentTypeLabels) {
        if (documentType == QLatin1String(labels.type))
            return labels.*column ? QString::fromUtf8(labels.*column) : documentType;
    }
    return documentType;
}

} // namespace

QString printDocumentKindLabel(const QString& documentType) {
    return labelOf(documentType, &DocumentTypeLabels::kindLabel);
}

QString printDocumentSalesLabel(const QString& documentType) {
    return labelOf(documentType, &DocumentTypeLabels::salesLabel);
}

QString printJournalStatusLabel(const QString& status) {
    if (status == QLatin1String("printed"))
        return QStringLiteral("Afgedrukt");
    if (status == QLatin1String("failed"))
        return QStringLiteral("Mislukt");
    if (status == QLatin1String("pending"))
        return QStringLiteral("Wachtrij");
    if (status == QLatin1String("printing"))
        return QStringLiteral("Bezig");
    return status;
}

// Unlike the label, an unknown status does not pass through here but becomes "other", so the
// result is one of four fixed values.
QString printJournalStatusTone(const QString& status) {
    if (status == QLatin1String("printed") || status == QLatin1String("failed"))
        return status;
    if (status == QLatin1String("pending") || status == QLatin1String("printing"))
        return QStringLiteral("waiting");
    return QStringLiteral("other");
}

QString printJournalCreatedText(const QDateTime& createdAt) {
    return createdAt.toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
}

ReportingThermalPrintJournalRow
ReportingThermalPrintJournalRow::fromPrintJournalView(const PrintJournalView& view) {
    ReportingThermalPrintJournalRow row;
    row.documentId = view.documentId;
    row.kindLabel = printDocumentKindLabel(view.documentType);
    row.createdAt = view.createdAt;
    row.status = view.status;
    row.attempts = view.attempts;
    // Without this check a row with no error would still get an error text from the helper.
    if (view.lastError)
        row.friendlyError = thermalReportPrintFriendlyDetail(view.lastError);
    return row;
}

} // namespace venquil
