/*
 * Takes a finished report to the printer queue and words the outcome for the user. The plain text
 * and the structured data are packed into one JSON payload and enqueued as a print document; once
 * the print job has been observed, its result kind and error detail are turned into a Dutch
 * message.
 */
#include "core/use_cases/reporting/report_print.h"

#include "core/printing/print_document_types.h"
#include "core/repositories/printing/print_document_enqueue.h"

namespace venquil {

QString posReportPrintPayloadJson(const QString& documentType, const QString& reportType,
                                  const QString& reportId, const QString& plainText, const Json& structured) {
    Json payload = Json::object();
    payload["kind"] = documentType;
    payload["reportType"] = reportType;
    payload["reportId"] = reportId;
    payload["plainText"] = plainText;
    payload["structured"] = structured;
    return jsonText(payload);
}

// The document type is derived once from the report type and used for both the queued document and
// the "kind" in its payload, so the two agree. The result of the enqueue call is returned
// unchanged.
QString enqueuePosReportPrint(const QDateTime& createdAt, const QString& plainText, AppDatabase& database,
                              IdSource& ids, const QString& reportId, const Json& structured,
                              const QString& reportType) {
    const QString type = thermalReportDocumentTypeForJournalReportType(reportType);
    return enqueuePrintDocument(database, ids,
                                {type, reportId,
                                 posReportPrintPayloadJson(type, reportType, reportId, plainText, structured),
                                 createdAt});
}

// Every outcome says that the report was saved, so a print failure is not read as a lost report.
QString thermalReportSnackAfterObserve(bool isZ, const ThermalReportPrintObserveResult& result) {
    const QString report = isZ ? QStringLiteral("Z-rapport") : QStringLiteral("X-rapport");
    const QString notPrinted =
        QStringLiteral("Rapport is veilig opgeslagen, maar niet geprint. Controleer Print "
                       "Management of probeer opnieuw via Rapport printjournaal.");
    switch (result.kind) {
    case ThermalReportPrintObserveKind::printed:
        return report + QStringLiteral(" opgeslagen en afgedrukt.");
    case ThermalReportPrintObserveKind::failed:
        // A missing printer setting gets the general text alone; other failures have a readable
        // cause added behind it.
        if (result.detail && result.detail->toLower().contains(QLatin1String("print.target_not_configured")))
            return notPrinted;
        return notPrinted + QLatin1Char(' ') + thermalReportPrintFriendlyDetail(result.detail);
    case ThermalReportPrintObserveKind::stillPending:
        return report + QStringLiteral(" opgeslagen. Print nog niet afgerond — zie Rapport printjournaal.");
    // Without an observed result for this report, the message claims nothing about printing.
    case ThermalReportPrintObserveKind::noPrintJob:
    case ThermalReportPrintObserveKind::unexpectedDocumentType:
        break;
    }
    return report + QStringLiteral(" opgeslagen.");
}

QString thermalReportPrintFriendlyDetail(const std::optional<QString>& detail) {
    if (!detail || detail->trimmed().isEmpty())
        return QStringLiteral("Onbekende printfout.");
    // Matching is done on lower-case text, so the fragments in the table must be lower case too or
    // they would never match.
    const QString text = detail->toLower();
    struct Rule {
        std::initializer_list<const char*> fragments;
        const char* sentence;
    };
    // Order matters, as the first matching rule wins: a detail with both "print.fallback_used" and
    // "timeout" reports the back-up printer, not the timeout.
    static const Rule rules[] = {
        {{"print.fallback_used"},
         "Primaire printer niet bereikbaar — automatisch afgedrukt op de ingestelde back-upprinter."},
        {{"print.target_not_configured"},
         "Geen rapportprinter ingesteld (Printers & apparaten → Rapporten printen op)."},
        {{"print.target_ambiguous"},
         "Meerdere printers voor dit type — kies een expliciet doel in Print Management."},
        {{"print.renderer_not_found"}, "Renderer ontbreekt voor dit documenttype."},
        {{"print.adapter_not_found"}, "Geen geschikte printadapter voor dit documenttype."},
        {{"print.hash_mismatch"}, "Afdrukdata komt niet overeen met het journaal (hash-mismatch)."},
        {{"socketexception", "failed host lookup", "network is unreachable"},
         "Printer niet bereikbaar (netwerk)."},
        {{"timed out", "timeout"}, "Timeout bij verbinden met de printer."},
        {{"print.a4_delivery_not_configured"}, "PDF/A4 gaat niet via de thermische printer."},
    };
    for (const Rule& rule : rules)
        for (const char* fragment : rule.fragments)
            if (text.contains(QLatin1String(fragment)))
                return QString::fromUtf8(rule.sentence);
    // An unknown detail is not shown raw; the sentence refers to the journal instead.
    return QStringLiteral("Print mislukt — zie technische details in het journaal.");
}

} // namespace venquil
