#pragma once

// The e-mail of a stored report: looks up its report journal row, records a "report_email" delivery and
// hands the report to the cloud e-mail queue on the report channel. Without a configured cloud address the
// delivery is recorded as failed with "email.config_missing".

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"
#include "core/email/api_core_email_config.h"

#include <QCoroTask>
#include <QString>

namespace venquil {

class AppDatabase;
class ApiCoreEmailDeliveryProvider;
class ReportJournalRepository;

struct QueueReportEmailCommand {
    CommandMetadata metadata;
    QString reportId;
};

class QueueReportEmailCommandExecutor {
public:
    // Everything given must outlive the executor; `provider` may be null.
    QueueReportEmailCommandExecutor(QString tenantId, QString locationId, QString deviceId,
                                    AppDatabase& database, ReportJournalRepository& reportJournal,
                                    ApiCoreEmailConfig config, ApiCoreEmailDeliveryProvider* provider);

    // Value: the id of the delivery journal row.
    QCoro::Task<CommandResult<QString>> execute(QueueReportEmailCommand command);

private:
    QString _tenantId;
    QString _locationId;
    QString _deviceId;
    AppDatabase& _database;
    ReportJournalRepository& _reportJournal;
    ApiCoreEmailConfig _config;
    ApiCoreEmailDeliveryProvider* _provider;
};

} // namespace venquil
