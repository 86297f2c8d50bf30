/*
 * Turns the page's requests into work for the database worker. The load copies the tenant and
 * location ids and runs a query; the three command functions fill a command with metadata, ids and
 * amount, then hand it to the shared command handler together with an executor built on the
 * worker. Those three differ only in their command and executor, and they return the handler's
 * result unchanged. The jobs reach the handler, ledger, audit and journal through a pointer to the
 * dependency holder, so that holder has to stay alive until a job ends.
 */
#include "app/backoffice/money/cash_management_runs.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/use_cases/cash_drawer/cash_drawer_commands.h"
#include "core/use_cases/cash_drawer/cash_drawer_management_query.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/fiscal/satelliet_id_vertaling.h"

#include <QCoroFuture>
#include <QDateTime>

namespace venquil {

namespace {

// Called before the job is queued, so the metadata is made once per request on the caller's side.
// The actor's id and owner flag are separate: the flag can be set while the id is empty.
CommandMetadata cashMetadata(const PosShellDependencies& deps, const CashActor& actor) {
    CommandMetadata metadata =
        CommandMetadata::fresh(SystemClock::instance(), UuidIdSource::instance(), deps.deviceId);
    metadata.actorUserId = actor.userId;
    metadata.actorIsSystemOwner = actor.isSystemOwner;
    return metadata;
}

// Shared by all three commands. Because of the transaction, what an executor writes to the ledger,
// audit and journal is kept or rolled back as a whole.
constexpr RunOptions kCashRun{.runInTransaction = true, .requireIdempotency = true};

} // namespace

QCoro::Task<CashDrawerManagementSnapshot> loadCashManagementSnapshot(PosShellDependencies& dependencies) {
    PosShellDependencies* deps = &dependencies;
    const QString tenantId = deps->tenantId;
    const QString locationId = deps->locationId;
    // The translation object is optional; without one the query gets an empty set of equivalent
    // ids.
    const EquivalentIds ids = deps->satelliteIds ? deps->satelliteIds->equivalentIds() : EquivalentIds{};
    // Everything the query needs is captured by value, so this job does not read the dependency
    // holder on the worker. Mind the argument order of load(): location comes before tenant, and
    // as both are strings the compiler would not notice a swap.
    auto loading = deps->database.run([ids, tenantId, locationId](AppDatabase& database) {
        return CashDrawerManagementQuery(database, ids).load(locationId, tenantId);
    });
    CashDrawerManagementSnapshot snapshot = co_await loading;
    co_return snapshot;
}

QCoro::Task<CommandResult<QString>> runStartCashDrawerSession(PosShellDependencies& dependencies,
                                                              CashActor actor, qint64 openingFloatCents,
                                                              bool cashManagementEnabled) {
    PosShellDependencies* deps = &dependencies;
    StartCashDrawerSessionCommand command;
    command.metadata = cashMetadata(*deps, actor);
    command.tenantId = deps->tenantId;
    command.locationId = deps->locationId;
    command.deviceId = deps->deviceId;
    command.openingFloatCents = openingFloatCents;
    command.cashDrawerManagementEnabled = cashManagementEnabled;
    // The command is captured by value and the holder by pointer, so the job refers to nothing in
    // this coroutine's frame. The executor is local to the job and lives just as long as the
    // handler's run.
    auto running = deps->database.run([deps, command](AppDatabase&) {
        StartCashDrawerSessionCommandExecutor executor(*deps->cashDrawerLedger, *deps->audit,
                                                       *deps->fiscalJournal);
        return deps->commandHandler->run(command, executor, kCashRun);
    });
    const CommandResult<QString> result = co_await running;
    co_return result;
}

QCoro::Task<CommandResult<QString>>
runCashDrawerManualMovement(PosShellDependencies& dependencies, CashActor actor,
                            CashDrawerManualMovementKind kind, qint64 amountCents,
                            std::optional<QString> note, bool cashManagementEnabled) {
    PosShellDependencies* deps = &dependencies;
    RecordCashDrawerManualMovementCommand command;
    command.metadata = cashMetadata(*deps, actor);
    command.tenantId = deps->tenantId;
    command.locationId = deps->locationId;
    command.deviceId = deps->deviceId;
    // The kind carries the direction and the amount carries no sign: the page sends 15 euro paid
    // out as kind paidOut with amountCents 1500, not -1500.
    command.kind = kind;
    command.amountCents = amountCents;
    command.cashDrawerManagementEnabled = cashManagementEnabled;
    command.note = std::move(note);
    auto running = deps->database.run([deps, command](AppDatabase&) {
        RecordCashDrawerManualMovementCommandExecutor executor(*deps->cashDrawerLedger, *deps->audit,
                                                               *deps->fiscalJournal);
        return deps->commandHandler->run(command, executor, kCashRun);
    });
    const CommandResult<QString> result = co_await running;
    co_return result;
}

QCoro::Task<CommandResult<QString>> runSafeDrop(PosShellDependencies& dependencies, CashActor actor,
                                                qint64 amountCents, bool cashManagementEnabled) {
    PosShellDependencies* deps = &dependencies;
    SafeDropCommand command;
    command.metadata = cashMetadata(*deps, actor);
    command.tenantId = deps->tenantId;
    command.locationId = deps->locationId;
    command.deviceId = deps->deviceId;
    command.amountCents = amountCents;
    command.cashDrawerManagementEnabled = cashManagementEnabled;
    auto running = deps->database.run([deps, command](AppDatabase&) {
        // A safe drop is carried out on top of the manual movement executor. That one is declared
        // first, so it is destroyed last and is there for as long as the safe drop executor uses
        // it.
        RecordCashDrawerManualMovementCommandExecutor movements(*deps->cashDrawerLedger, *deps->audit,
                                                                *deps->fiscalJournal);
        SafeDropCommandExecutor executor(movements);
        return deps->commandHandler->run(command, executor, kCashRun);
    });
    const CommandResult<QString> result = co_await running;
    co_return result;
}

} // namespace venquil
