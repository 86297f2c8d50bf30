/*
 * Queues a stored report for mailing and keeps a delivery journal row of the attempt. One call
 * goes through fixed steps: look up the report, write a pending row, submit to the provider, then
 * write the outcome built from that same row. Database work runs in jobs on the database, and the
 * coroutine awaits each one before going on. A failed submission is journalled before it is
 * returned as an error.
 */
#include "app/reporting/queue_report_email.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/domain/journal_entries.h"
#include "core/email/email_delivery_journal.h"
#include "core/json/qt_json.h"
#include "core/repositories/journals/email_delivery_journal_repository.h"
#include "core/repositories/journals/report_journal_repository.h"
#include "services/email/api_core_email_delivery_provider.h"

#include <QCoroFuture>

namespace venquil {

// The database and report journal are held by reference, so both must outlive this object. The
// provider may be null; execute then takes the configuration error path.
QueueReportEmailCommandExecutor::QueueReportEmailCommandExecutor(QString tenantId, QString locationId,
                                                                 QString deviceId, AppDatabase& database,
                                                                 ReportJournalRepository& reportJournal,
                                                                 ApiCoreEmailConfig config,
                                                                 ApiCoreEmailDeliveryProvider* provider)
    : _tenantId(std::move(tenantId)), _locationId(std::move(locationId)), _deviceId(std::move(deviceId)),
      _database(database), _reportJournal(reportJournal), _config(std::move(config)), _provider(provider) {}

QCoro::Task<CommandResult<QString>>
QueueReportEmailCommandExecutor::execute(QueueReportEmailCommand commandArgument) {
    const QueueReportEmailCommand command = commandArgument;
    ReportJournalRepository* journal = &_reportJournal;
    const QString reportId = command.reportJournalId;
    auto finding = _database.run([journal, reportId](AppDatabase&) { return journal->findById(reportId); });
    // An unknown report id ends here, before a delivery row is written, so this failure leaves no
    // trace in the delivery journal.
    const std::optional<ReportJournalEntry> report = co_await guard(_lifetime, finding);
    if (!report)
        co_return CommandResult<QString>::failure(
            CommandError{QStringLiteral("validation.related_record_not_found"),
                         QStringLiteral("Rapportjournaal niet gevonden.")});

    EmailDeliveryJournalEntry row = EmailDeliveryJournal::pendingRow(
        QStringLiteral("report_email"), report->id, QStringLiteral("Venquil rapportmail (queued)"),
        command.metadata.createdAt);
    row.toAddress = QStringLiteral("(server default)");
    // The pending row is stored before the submission, so an attempt that is cut off halfway still
    // has a row. The job captures its own copy because row is used again below.
    auto journalling =
        _database.run([row](AppDatabase& d) { EmailDeliveryJournalRepository(d).upsert(row); });
    co_await guard(_lifetime, journalling);

    // Held back instead of returned at once, so that both branches reach the final journal write.
    std::optional<CommandError> error;
    EmailDeliveryJournalEntry done;
    if (!_provider || !_config.canSubmit()) {
        error = CommandError{QStringLiteral("email.config_missing"),
                             QStringLiteral("E-mailqueue niet geconfigureerd (api_core base-url).")};
        done = EmailDeliveryJournal::attempted(row, false, std::nullopt,
                                               QString::fromUtf8(EmailDeliveryJournal::kConfigMissingError));
    } else {
        Json payload = Json::object();
        payload["id"] = report->id;
        payload["reportType"] = report->reportType;
        payload["periodStart"] = jsonUtcTime(report->periodStart);
        payload["periodEnd"] = jsonUtcTime(report->periodEnd);
        payload["periodKey"] = report->periodKey;
        payload["payloadHash"] = report->payloadHash;
        // The snapshot comes from the payload stored with the report; nothing is recalculated from
        // current sales.
        payload["snapshot"] = EmailDeliveryJournal::decodedPayload(report->payloadJson);
        auto submitting = _provider->submitQueuedEmail(
            EmailChannel::report, _tenantId, _locationId, _deviceId, command.metadata.commandId,
            std::move(payload), std::nullopt, std::nullopt, report->id);
        const EmailSendResult sent = co_await guard(_lifetime, submitting);
        // Code and message are joined into one text: "timeout" and "no reply" give "timeout: no
        // reply".
        done = EmailDeliveryJournal::attempted(row, sent.ok, sent.externalMessageId,
                                               sent.errorCode.value_or(QString()) + QStringLiteral(": ") +
                                                   sent.message.value_or(QString()));
        if (!sent.ok)
            error = CommandError{sent.errorCode.value_or(QStringLiteral("email.send_failed")),
                                 sent.message.value_or(QStringLiteral("Rapport-mail mislukt."))};
    }
    auto recording =
        _database.run([done](AppDatabase& d) { EmailDeliveryJournalRepository(d).upsert(done); });
    co_await guard(_lifetime, recording);
    if (error)
        co_return CommandResult<QString>::failure(*error);
    // The caller gets the id of the delivery row, not that of the report.
    co_return CommandResult<QString>::success(row.id);
}

} // namespace venquil
