#pragma once

// Printing a generated report: the print document with its pending journal row, and the operator's texts
// for the outcome. The writer publishes the print request only after its own transaction has committed.

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;
class IdSource;

// The report print payload: "kind", "reportType", "reportId", "plainText", "structured", in this order.
QString posReportPrintPayloadJson(const QString& documentType, const QString& reportType,
                                  const QString& reportId, const QString& plainText, const Json& structured);

// Stores the report's print document (type by thermalReportDocumentTypeForJournalReportType) and its pending
// journal row, hashed over exactly the stored payload text. Call inside a database job (inside the
// caller's transaction); returns the document id, which the caller publishes after its commit.
QString enqueuePosReportPrint(const QDateTime& createdAt, const QString& plainText, AppDatabase& database,
                              IdSource& ids, const QString& reportId, const Json& structured,
                              const QString& reportType);

enum class ThermalReportPrintObserveKind {
    printed,
    failed,
    stillPending,
    noPrintJob,
    unexpectedDocumentType
};

struct ThermalReportPrintObserveResult {
    ThermalReportPrintObserveKind kind = ThermalReportPrintObserveKind::noPrintJob;
    std::optional<QString> detail;
    bool operator==(const ThermalReportPrintObserveResult&) const = default;
};

// The snack text after the outcome of an X (isZ false) or Z report.
QString thermalReportSnackAfterObserve(bool isZ, const ThermalReportPrintObserveResult& result);
// One Dutch sentence for a print error text.
QString thermalReportPrintFriendlyDetail(const std::optional<QString>& detail);

} // namespace venquil
