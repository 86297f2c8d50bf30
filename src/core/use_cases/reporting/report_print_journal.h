#pragma once

// The rows of the report print journal and the failed prints list: the Dutch labels of document types and
// journal statuses, and one row per print journal row with its document.

#include "core/use_cases/printing/print_management_query.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// The label of a document type in the report print journal ("Kassabon", "X-rapport", …); any other type
// is shown as it is.
QString printDocumentKindLabel(const QString& documentType);
// The label of a document type on the sales page's print management ("Rekening (tafel)", "Orderbon", …).
QString printDocumentSalesLabel(const QString& documentType);
// "Afgedrukt", "Mislukt", "Wachtrij", "Bezig"; any other status unchanged.
QString printJournalStatusLabel(const QString& status);
// The chip look of a status: "printed", "failed", "waiting" (pending and printing) or "other".
QString printJournalStatusTone(const QString& status);
// "05-03-2026 14:07" in local time.
QString printJournalCreatedText(const QDateTime& createdAt);

struct ReportingThermalPrintJournalRow {
    QString documentId;
    QString kindLabel;
    QDateTime createdAt;
    QString status;
    qint64 attempts = 0;
    std::optional<QString> friendlyError; // absent without a last error

    static ReportingThermalPrintJournalRow fromPrintJournalView(const PrintJournalView& view);
    bool operator==(const ReportingThermalPrintJournalRow&) const = default;
};

} // namespace venquil
