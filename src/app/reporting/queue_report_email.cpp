#include "app/reporting/queue_report_email.h"

#include "core/database/app_database.h"
#include "core/domain/journal_entries.h"
#include "core/json/qt_json.h"
#include "core/repositories/email_delivery_journal_repository.h"
#include "core/repositories/report_journal_repository.h"
#include "services/email/api_core_email_delivery_provider.h"

#include <QCoroFuture>
#include <QUuid>

namespace venquil {

QueueReportEmailCommandExecutor::QueueReportEmailCommandExecutor(QString tenantId, QString locationId,
                                                                 QString deviceId, AppDatabase& database,
                                                                 ReportJournalRepository& reportJournal,
                                                                 ApiCoreEmailConfig config,
                                                                 ApiCoreEmailDeliveryProvider* provider)
    : _tenantId(std::move(tenantId)), _locationId(std::move(locationId)), _deviceId(std::move(deviceId)),
      _database(database), _reportJournal(reportJournal), _config(std::move(config)), _provider(provider) {}

QCoro::Task<CommandResult<QString>>
QueueReportEmailCommandExecutor::execute(QueueReportEmailCommand command) {
    ReportJournalRepository* journal = &_reportJournal;
    const QString reportId = command.reportId;
    auto finding = _database.run([journal, reportId](AppDatabase&) { return journal->findById(reportId); });
    const std::optional<ReportJournalEntry> report = co_await finding;
    if (!report)
        co_return CommandResult<QString>::failure(
            CommandError{QStringLiteral("validation.related_record_not_found"),
                         QStringLiteral("Rapportjournaal niet gevonden.")});

    EmailDeliveryJournalEntry row;
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.provider = QStringLiteral("api_core");
    row.purpose = QStringLiteral("report_email");
    row.referenceId = report->id;
    row.subject =
        report->reportType == QLatin1String("z") ? QStringLiteral("Z-rapport") : QStringLiteral("X-rapport");
    row.status = QStringLiteral("pending");
    row.createdAt =
        command.metadata.createdAt.isValid() ? command.metadata.createdAt : QDateTime::currentDateTimeUtc();
    row.updatedAt = row.createdAt;
    auto journalling =
        _database.run([row](AppDatabase& d) { EmailDeliveryJournalRepository(d).upsert(row); });
    co_await journalling;

    EmailDeliveryJournalEntry done = row;
    done.updatedAt = QDateTime::currentDateTimeUtc();
    std::optional<CommandError> error;
    if (!_provider || !_config.canSubmit()) {
        error = CommandError{QStringLiteral("email.config_missing"),
                             QStringLiteral("E-mailqueue niet geconfigureerd (api_core base-url).")};
    } else {
        Json snapshot = Json::parse(report->payloadJson.toStdString(), nullptr, false);
        if (snapshot.is_discarded())
            snapshot = nullptr;
        const Json payload{{"reportId", report->id},
                           {"reportType", report->reportType},
                           {"periodStart", jsonUtcTime(report->periodStart)},
                           {"periodEnd", jsonUtcTime(report->periodEnd)},
                           {"periodKey", report->periodKey},
                           {"payloadHash", report->payloadHash},
                           {"snapshot", snapshot}};
        auto submitting = _provider->submitQueuedEmail(EmailChannel::report, _tenantId, _locationId,
                                                       _deviceId, command.metadata.commandId, payload,
                                                       std::nullopt, std::nullopt, report->id);
        const EmailSendResult sent = co_await submitting;
        done.attempts = 1;
        done.externalMessageId = sent.externalMessageId;
        if (!sent.ok)
            error = CommandError{sent.errorCode.value_or(QStringLiteral("email.send_failed")),
                                 sent.message.value_or(QStringLiteral("Rapport-mail mislukt."))};
    }
    done.status = error ? QStringLiteral("failed") : QStringLiteral("sent");
    if (error)
        done.lastError = error->code + QStringLiteral(": ") + error->message;
    auto recording =
        _database.run([done](AppDatabase& d) { EmailDeliveryJournalRepository(d).upsert(done); });
    co_await recording;
    if (error)
        co_return CommandResult<QString>::failure(*error);
    co_return CommandResult<QString>::success(row.id);
}

} // namespace venquil
