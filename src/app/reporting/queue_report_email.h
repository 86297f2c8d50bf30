#pragma once

// The e-mail of a stored report: looks up its report journal row, records a "report_email" delivery
// ("pending", then "sent" or "failed" after its one attempt) and hands the report to the cloud e-mail queue
// on the report channel, without recipients (the server uses the location's defaults). Without a
// configured cloud address the delivery is recorded as failed with "email.config_missing". The Z-report
// flow starts it after the report is saved and does not wait for it.

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"
#include "core/email/api_core_email_config.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QString>

namespace venquil {

class AppDatabase;
class ApiCoreEmailDeliveryProvider;
class ReportJournalRepository;

struct QueueReportEmailCommand {
    CommandMetadata metadata;
    QString reportJournalId; // the stored X or Z report
};

class QueueReportEmailCommandExecutor {
public:
    // Everything given must outlive the executor; `provider` may be null.
    QueueReportEmailCommandExecutor(QString tenantId, QString locationId, QString deviceId,
                                    AppDatabase& database, ReportJournalRepository& reportJournal,
                                    ApiCoreEmailConfig config, ApiCoreEmailDeliveryProvider* provider);

    // Value: the id of the delivery journal row. Failures: "validation.related_record_not_found" (no row
    // written), "email.config_missing", or the provider's code and message.
    QCoro::Task<CommandResult<QString>> execute(QueueReportEmailCommand command);

private:
    QString _tenantId;
    QString _locationId;
    QString _deviceId;
    AppDatabase& _database;
    ReportJournalRepository& _reportJournal;
    ApiCoreEmailConfig _config;
    ApiCoreEmailDeliveryProvider* _provider;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
