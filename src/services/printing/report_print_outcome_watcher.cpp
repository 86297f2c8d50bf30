#include "services/printing/report_print_outcome_watcher.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QTimer>

namespace venquil {

ReportThermalPrintOutcomeWatcher::ReportThermalPrintOutcomeWatcher(AppDatabase& database, const Clock& clock,
                                                                   Wait wait)
    : _database(database), _clock(clock), _wait(std::move(wait)) {
    if (!_wait)
        _wait = [](std::chrono::milliseconds interval) -> QCoro::Task<void> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(interval);
            co_await timer;
        };
}

QCoro::Task<ThermalReportPrintObserveResult>
ReportThermalPrintOutcomeWatcher::observeAfterEnqueue(QString reportId, QString reportType) {
    using K = ThermalReportPrintObserveKind;
    const QString type = thermalReportDocumentTypeForJournalReportType(reportType);
    if (type != PrintDocumentTypes::xReport() && type != PrintDocumentTypes::zReport() &&
        type != PrintDocumentTypes::posReport())
        co_return ThermalReportPrintObserveResult{K::unexpectedDocumentType, std::nullopt};
    auto finding = _database.run([reportId, type](AppDatabase& d) -> std::optional<QString> {
        const auto document = PrintDocumentRepository(d).findLatestByReferenceIdAndType(type, reportId);
        return document ? std::optional<QString>(document->id) : std::nullopt;
    });
    const std::optional<QString> documentId = co_await guard(_lifetime, finding);
    if (!documentId)
        co_return ThermalReportPrintObserveResult{K::noPrintJob, std::nullopt};
    const QDateTime deadline = _clock.nowUtc().addMSecs(kDeadline.count());
    while (_clock.nowUtc() < deadline) {
        auto reading = _database.run(
            [id = *documentId](AppDatabase& d) { return PrintJournalRepository(d).findByDocumentId(id); });
        const std::optional<PrintJournalEntry> row = co_await guard(_lifetime, reading);
        if (row && row->status == PrintJournalStatuses::printed())
            co_return ThermalReportPrintObserveResult{K::printed, std::nullopt};
        if (row && row->status == PrintJournalStatuses::failed())
            co_return ThermalReportPrintObserveResult{K::failed, row->lastError};
        auto waiting = _wait(kPollInterval);
        co_await guard(_lifetime, waiting);
    }
    co_return ThermalReportPrintObserveResult{K::stillPending, std::nullopt};
}

} // namespace venquil
