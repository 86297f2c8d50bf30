/*
 * Turns each request of the closeout page into a database job and awaits its result. The X report
 * and the reprint are commands: they get fresh metadata and go through the command handler in a
 * transaction with the idempotency check on. The other three functions only read. The X report
 * first awaits two reads of its own, the newest Z and the boek ids, so its period is fixed before
 * the job that makes the report begins. Jobs take copies of ids or the address of the
 * dependencies, which therefore have to live until the returned task has ended.
 */
#include "app/reporting/closeout_runs.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/reporting/z_report_headless.h"
#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/journals/report_journal_repository.h"
#include "core/use_cases/cash_drawer/cash_drawer_management_query.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/printing/reprint_document_command.h"
#include "core/use_cases/report_commands/report_commands.h"
#include "services/printing/print_event_publisher.h"

#include <QCoroFuture>
#include <QUuid>

namespace venquil {

namespace {

// Each call makes a new command id, so running the same report twice gives the handler two
// separate commands and not a repeat of one. The creation time is stored in UTC, whatever time
// zone `now` has.
CommandMetadata freshMetadata(const PosShellDependencies& deps, const QDateTime& now) {
    CommandMetadata metadata;
    metadata.commandId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    metadata.sourceDeviceId = deps.deviceId;
    metadata.createdAt = now.toUTC();
    return metadata;
}

} // namespace

QCoro::Task<CommandResult<QString>> runXReportNow(PosShellDependencies& dependencies, QDateTime now,
                                                  bool cashDrawerManagementEnabled) {
    PosShellDependencies* deps = &dependencies;
    // Not cut to the second as a Z's moment is: the X closes nothing, and its fractional end counts every
    // stored sale up to now, as the open period view does (a sale of the newest Z's own second included).
    now = now.isValid() ? now : QDateTime::currentDateTime();
    // Read again at each run, so a Z made since the page was opened moves the start of the period.
    // Before the first Z the value is empty and openPeriodBounds gets no last close.
    auto reading = loadLastZClose(dependencies);
    const std::optional<QDateTime> lastZ = co_await reading;
    const SalesReportPeriodBounds bounds = openPeriodBounds(lastZ, now);
    auto booking = boekIds(dependencies);
    const BoekIds boek = co_await booking;

    GenerateXReportCommand command;
    command.metadata = freshMetadata(*deps, now);
    command.tenantId = deps->tenantId;
    command.locationId = deps->locationId;
    command.periodStart = bounds.start;
    command.periodEnd = bounds.endExclusive;
    command.boekTenantId = boek.tenantId;
    command.boekLocationId = boek.locationId;
    command.cashDrawerManagementEnabled = cashDrawerManagementEnabled;
    // Taken from the dependencies before the job. The final name is resolved inside the job,
    // because reportLocationName also needs the database.
    const std::optional<QString> registeredName = registeredLocationName(*deps);
    auto running =
        deps->database.run([deps, commandArgument = command, registeredName](AppDatabase& database) {
            // A captured value is const inside a lambda that is not mutable, so the command is
            // copied once more before its location name can be set.
            GenerateXReportCommand command = commandArgument;
            command.locationName = reportLocationName(database, command.locationId, registeredName);
            GenerateXReportCommandExecutor executor(
                ReportCommandStores{database, *deps->reportJournal, *deps->audit, *deps->fiscalJournal,
                                    deps->printEvents, deps->receiptConfig.get()});
            // The executor and its stores are locals or references of this job; the handler's
            // result is complete when the job returns, and nothing of the executor is used after
            // it.
            return deps->commandHandler->run(command, executor,
                                             {.runInTransaction = true, .requireIdempotency = true});
        });
    const CommandResult<QString> result = co_await running;
    co_return result;
}

QCoro::Task<CommandResult<QString>> runThermalReportReprint(PosShellDependencies& dependencies,
                                                            QString documentId) {
    PosShellDependencies* deps = &dependencies;
    const ReprintDocumentCommand command{freshMetadata(*deps, QDateTime::currentDateTime()), documentId,
                                         false};
    auto running = deps->database.run([deps, command](AppDatabase& database) {
        // No direct printer: the print request goes out after the commit.
        ReprintDocumentCommandExecutor executor(database, deps->printEvents);
        return deps->commandHandler->run(command, executor,
                                         {.runInTransaction = true, .requireIdempotency = true});
    });
    const CommandResult<QString> result = co_await running;
    co_return result;
}

QCoro::Task<std::vector<ReportingThermalPrintJournalRow>>
loadReportingPrintJournal(PosShellDependencies& dependencies, bool failedOnly) {
    auto loading = dependencies.database.run([failedOnly](AppDatabase& database) {
        PrintManagementQuery query(database);
        // The failed list takes the limit constant of the report list, so changing that constant
        // changes the length of both this list and whatever else uses it.
        const std::vector<PrintJournalView> views =
            failedOnly ? query.listJournal(QStringLiteral("failed"), std::nullopt,
                                           PrintManagementQuery::kThermalReportJournalLimit)
                       : query.listThermalReportJournal();
        // The views are turned into page rows inside the job, so the query and its views end there
        // and only finished rows leave it.
        std::vector<ReportingThermalPrintJournalRow> rows;
        rows.reserve(views.size());
        for (const PrintJournalView& view : views)
            rows.push_back(ReportingThermalPrintJournalRow::fromPrintJournalView(view));
        return rows;
    });
    std::vector<ReportingThermalPrintJournalRow> rows = co_await loading;
    co_return rows;
}

QCoro::Task<std::optional<QDateTime>> loadLastZClose(PosShellDependencies& dependencies) {
    PosShellDependencies* deps = &dependencies;
    const QString tenantId = deps->tenantId;
    const QString locationId = deps->locationId;
    auto loading = deps->database.run([deps, tenantId, locationId](AppDatabase&) {
        // The location goes before the tenant here. Both are QString, so a swapped pair would
        // still compile and would look for a Z under the wrong ids.
        return deps->reportJournal->findLatestZClose(locationId, tenantId);
    });
    const std::optional<QDateTime> last = co_await loading;
    co_return last;
}

QCoro::Task<qint64> loadExpectedDrawerCash(PosShellDependencies& dependencies) {
    const QString tenantId = dependencies.tenantId;
    const QString locationId = dependencies.locationId;
    auto loading = dependencies.database.run([tenantId, locationId](AppDatabase& database) {
        // Takes the location before the tenant as well. The balance is a whole number of cents:
        // 12.50 in the drawer is returned as 1250.
        return CashDrawerManagementQuery(database).load(locationId, tenantId).expectedBalanceCents;
    });
    const qint64 expected = co_await loading;
    co_return expected;
}

} // namespace venquil
