/*
 * Works out the open period, fills one Z command and runs it inside a job on the device database;
 * a second job on the hub database follows only when the numbering there has to restart too. The
 * newest Z's close is read first, because it is the start of the new period. The first job also
 * reads back the stored payload, so the answer carries the report as it was saved. Counter resets
 * come after the commit: when one fails it is logged, and the Z's own result stays as it was.
 */
#include "app/reporting/z_report_headless.h"

#include "app/network/hub_counter_restart.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/journals/report_journal_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/fiscal/satelliet_id_vertaling.h"
#include "services/printing/print_event_publisher.h"

#include "services/runtime/task_outcome.h"

#include <QCoroFuture>

namespace venquil {

namespace z_report_headless_detail {

// An empty translation counts as none, so a value means "really another id": ("", "loc1") and
// ("loc1", "loc1") give none, ("loc9", "loc1") gives "loc9".
std::optional<QString> differentFrom(const QString& translated, const QString& own) {
    return translated.isEmpty() || translated == own ? std::nullopt : std::optional<QString>(translated);
}

// Id and payload come from the same journal row, which can be another row than the one asked for
// when the lookup falls back to the newest Z.
struct StoredZ {
    QString id;
    Json payload;
};

// Tries the given id first and takes the location's newest Z when there is no id or no row for it.
// By now the command has run, so a std::exception here is logged and costs the caller the payload,
// not the result.
std::optional<StoredZ> storedPayload(ReportJournalRepository& journal, const std::optional<QString>& reportId,
                                     const QString& locationId, const QString& tenantId) {
    try {
        std::optional<ReportJournalEntry> row;
        if (reportId)
            row = journal.findById(*reportId);
        if (!row)
            row = journal.findLatestZReport(locationId, tenantId);
        if (!row)
            return std::nullopt;
        // With exceptions switched off, broken text comes back as a discarded value; the check
        // below turns that, and JSON that is not an object, into none.
        Json payload = Json::parse(row->payloadJson.toStdString(), nullptr, false);
        if (payload.is_discarded() || !payload.is_object())
            return std::nullopt;
        return StoredZ{row->id, std::move(payload)};
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[report] Z-payload niet te lezen: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

} // namespace z_report_headless_detail

using namespace z_report_headless_detail;

// A reader that is not set and one that throws both end as none, so a report can go on without
// this name.
std::optional<QString> registeredLocationName(const PosShellDependencies& dependencies) {
    if (!dependencies.readRegistration)
        return std::nullopt;
    try {
        return _trimToNull(dependencies.readRegistration().locationName);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[report] registratie niet gelezen voor de locatienaam: ") +
             QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

// A last close at 23:10 in a UTC+2 zone gives a start of 21:10 UTC, while the end keeps the time
// zone it came with.
SalesReportPeriodBounds openPeriodBounds(const std::optional<QDateTime>& lastZClose, const QDateTime& now) {
    // In UTC, so the period starts with the same text as the newest Z's generatedAt.
    return {lastZClose ? lastZClose->toUTC() : QDateTime::fromSecsSinceEpoch(0, Qt::UTC),
            now.isValid() ? now : QDateTime::currentDateTime()};
}

// The shared pointer is copied first, so the translation stays alive during the wait. The ids are
// translated only after gereed() has finished. `dependencies` is read again after the wait and
// must still exist then.
QCoro::Task<BoekIds> boekIds(PosShellDependencies& dependencies) {
    std::shared_ptr<SatellietIdVertaling> translation = dependencies.satelliteIds;
    if (!translation)
        co_return BoekIds{};
    co_await translation->gereed();
    const TranslatedIds ids = translation->vertaal(dependencies.tenantId, dependencies.locationId);
    co_return BoekIds{differentFrom(ids.locationId, dependencies.locationId),
                      differentFrom(ids.tenantId, dependencies.tenantId)};
}

// `dependencies` is a reference that is used after every await and inside the database jobs, so it
// must outlive the whole coroutine. The other arguments are taken by value and live in the
// coroutine itself.
QCoro::Task<ZReportHeadlessResult> runZReportHeadless(QString commandId, PosShellDependencies& dependencies,
                                                      qint64 orderNumberStartValue,
                                                      std::optional<ZReportHubCounters> hubStore,
                                                      ZReportHeadlessOptions options) {
    // The ledger and the journal keep whole seconds: the Z's moment is cut to one, so a sale of the same
    // second falls in the next period, never in both.
    QDateTime now = options.now.value_or(QDateTime::currentDateTime());
    // 12:00:05.730 becomes 12:00:05.000, which is also the excluded end of the period: a sale
    // stored at 12:00:05 waits for the next Z.
    now = now.addMSecs(-now.time().msec());
    PosShellDependencies* deps = &dependencies;
    const QString tenantId = deps->tenantId;
    const QString locationId = deps->locationId;

    auto latest = deps->database.run([deps, tenantId, locationId](AppDatabase&) {
        return deps->reportJournal->findLatestZClose(locationId, tenantId);
    });
    const std::optional<QDateTime> lastZ = co_await latest;
    const SalesReportPeriodBounds bounds = openPeriodBounds(lastZ, now);
    const BoekIds boek = co_await boekIds(dependencies);

    GenerateZReportCommand command;
    command.boekTenantId = boek.tenantId;
    command.boekLocationId = boek.locationId;
    // One commandId may go to several registers, so the device id makes it unique for each: "z1"
    // on "kassa2" becomes "z1:kassa2". The command runs with requireIdempotency, so the same call
    // must bring the same commandId to be recognised as a repeat.
    command.metadata.commandId = commandId + QLatin1Char(':') + deps->deviceId;
    command.metadata.sourceDeviceId = deps->deviceId;
    command.metadata.createdAt = now.toUTC();
    command.tenantId = tenantId;
    command.locationId = locationId;
    command.periodStart = bounds.start;
    command.periodEnd = bounds.endExclusive;
    command.cashDrawerManagementEnabled = options.cashDrawerManagementEnabled;
    command.cashCountRequiredAtClose = options.cashCountRequiredAtClose;
    command.extraVoetnoot = options.extraVoetnoot;
    command.cashDrawerZClose = options.cashDrawerZClose;
    // Read before the database job starts and handed to it by value; there it is the spare name
    // for reportLocationName.
    const std::optional<QString> registeredName = registeredLocationName(*deps);

    struct Ran {
        CommandResult<QString> result;
        std::optional<StoredZ> stored;
        bool resetDone = false;
    };
    // Without a running hub only this register's counters restart; its hub, when it runs one later,
    // starts from them.
    const bool withoutHub = !hubStore || !hubStore->database || !hubStore->store;
    auto running = deps->database.run([deps, commandArgument = command, orderNumberStartValue, withoutHub,
                                       registeredName](AppDatabase& database) {
        // The captured command is const because the lambda is not mutable. This copy can take the
        // location name, which needs the open database and so is filled in only here.
        GenerateZReportCommand command = commandArgument;
        command.locationName = reportLocationName(database, command.locationId, registeredName);
        bool reset = false;
        // After the commit: the register's order counter restarts at the start value.
        auto onSequencesReset = [&database, &reset, orderNumberStartValue,
                                 withoutHub](const QString& location) {
            // Set before the resets are tried, so the hub's reset further on still follows when
            // one of these fails.
            reset = true;
            // The mark and the counter each have their own try: a failed mark does not stop the
            // order counter, and no std::exception goes back to the executor for a Z that is
            // already committed.
            if (withoutHub) {
                try {
                    markHubCountersRestart(database, location);
                } catch (const std::exception& error) {
                    vlog(QStringLiteral("[report] herstart van de hubtellers niet genoteerd: ") +
                         QString::fromUtf8(error.what()));
                }
            }
            try {
                DeviceReceiptSequenceRepository(database).resetOrderSequence(location, orderNumberStartValue);
            } catch (const std::exception& error) {
                vlog(QStringLiteral("[report] ordernummering niet teruggezet: ") +
                     QString::fromUtf8(error.what()));
            }
        };
        // The callback holds references to `database` and `reset`, so the executor must not live
        // longer than this job.
        GenerateZReportCommandExecutor executor(
            onSequencesReset,
            ReportCommandStores{database, *deps->reportJournal, *deps->audit, *deps->fiscalJournal,
                                deps->printEvents, deps->receiptConfig.get()},
            *deps->cashDrawerLedger, *deps->syncOutbox);
        Ran ran{deps->commandHandler->run(command, executor,
                                          {.runInTransaction = true, .requireIdempotency = true}),
                std::nullopt, false};
        // Copied only after run() has returned, since the callback changes the flag during the
        // run.
        ran.resetDone = reset;
        // A repeated command is an error here, yet its report exists, so it gets its payload too;
        // without an id in the result that is the location's newest Z. Other errors leave `stored`
        // empty, so a refused Z is never answered with an earlier report's payload.
        const std::optional<CommandError> error = ran.result.errorOrNull();
        if (!error || error->code == QLatin1String(RuntimeCommandHandler::kAlreadyExecutedCode))
            ran.stored = storedPayload(*deps->reportJournal, ran.result.valueOrNull(), command.locationId,
                                       command.tenantId);
        return ran;
    });
    const Ran ran = co_await running;

    // The hub's numbering stays as it is when the callback did not run or the caller did not ask
    // for the reset.
    if (ran.resetDone && hubStore && options.resetHubCounters && hubStore->database && hubStore->store) {
        std::shared_ptr<HubStateStore> store = hubStore->store;
        // The job holds its own share of the store, which keeps it alive until the job has run.
        // asOutcome turns a failure into a value to log, so the finished Z still reaches the
        // caller.
        auto resetting =
            asOutcome(hubStore->database->run([store, locationId, orderNumberStartValue](HubDatabase&) {
                store->resetOrderSequence(locationId, orderNumberStartValue);
                store->resetReceiptSequence(locationId);
            }));
        const TaskOutcome<void> reset = co_await resetting;
        if (!reset)
            vlog(QStringLiteral("[report] hubtellers niet teruggezet: ") + reset.errorMessage());
    }
    ZReportHeadlessResult answer;
    // The result is passed on even without a stored payload, so a successful Z can come back with
    // `payload` and `reportId` absent.
    answer.result = ran.result;
    if (ran.stored) {
        answer.payload = ran.stored->payload;
        answer.reportId = ran.stored->id;
    }
    co_return answer;
}

} // namespace venquil
