#pragma once

// Runs master-data commands on the authority: refuses them on a register that may not write master data,
// reserves the change's event id on the event loop (the hub's next id while the hub runs), runs the command
// through the command bus in one transaction in which its change is recorded in the changelog, and
// broadcasts the recorded change after the commit. Built by each back-office service that needs one.

#include "core/commands/command_result.h"
#include "core/commands/runtime_command_handler.h"
#include "core/masterdata/commands/masterdata_mutation.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace venquil {

class AppDatabase;
class MasterdataAuthorityGuard;
class RuntimeMasterdataDistributionService;

// What one command job hands back: the bus's result and, after a commit, what was recorded.
template <typename R> struct MasterdataRun {
    CommandResult<R> result = CommandResult<R>::success();
    std::vector<MasterdataRecordContext> committed;
};
using MasterdataMutationRun = MasterdataRun<QString>;

class MasterdataCommandRunner {
public:
    static constexpr const char* kReadOnlyCode = "masterdata.read_only";
    static constexpr const char* kDistributionMissingCode = "masterdata.distribution_service_missing";

    // `guard` and `distribution` may be null: every command then fails without running.
    MasterdataCommandRunner(AppDatabase& database, const MasterdataAuthorityGuard* guard,
                            RuntimeMasterdataDistributionService* distribution)
        : _database(database), _guard(guard), _distribution(distribution) {}

    // Runs `command` with the executor `makeExecutor(AppDatabase&)` builds on the database worker (any
    // type with `executeMutation(command)` giving CommandResult<MutationOutput>); `entityType` is the
    // changed record's type key ("tax_rate", ...). Succeeds with the record's id. A hub that cannot give
    // an event id fails the task before the command runs. `eventIds` event ids are reserved before the
    // job, one for each change the command may record (its own and its further changes); a recording
    // beyond them takes a fresh id of the distribution's id source.
    template <RuntimeCommand C, typename MakeExecutor>
    QCoro::Task<CommandResult<QString>> runMutation(C command, QString entityType, MakeExecutor makeExecutor,
                                                    int eventIds = 1) {
        RunJob<QString> job = [command = std::move(command), entityType = std::move(entityType),
                               makeExecutor = std::move(makeExecutor)](
                                  AppDatabase& database, const MasterdataChangeRecording& recording) mutable {
            RuntimeTransactionRepository transactions(database);
            CommandIdempotencyRepository idempotency(database);
            RuntimeCommandHandler bus(transactions, idempotency);
            auto inner = makeExecutor(database);
            MasterdataDistributingExecutor<C, decltype(inner)> executor(database, inner, entityType,
                                                                        recording);
            MasterdataMutationRun run;
            run.result =
                bus.run(command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
            run.committed = std::move(executor).committedContexts();
            return run;
        };
        return runRecorded<QString>(std::move(job), eventIds);
    }

    // Runs `command` through the command bus in one transaction with the executor that
    // `makeExecutor(AppDatabase&, const MasterdataChangeRecording&)` builds on the database worker: a
    // RuntimeCommandExecutor<C, R> that records its changes through the recording it gets and hands them
    // out with `committedContexts()`. Refused, reserved and broadcast as runMutation.
    template <typename R, RuntimeCommand C, typename MakeExecutor>
    QCoro::Task<CommandResult<R>> runRecording(C command, MakeExecutor makeExecutor, int eventIds) {
        RunJob<R> job = [command = std::move(command), makeExecutor = std::move(makeExecutor)](
                            AppDatabase& database, const MasterdataChangeRecording& recording) mutable {
            RuntimeTransactionRepository transactions(database);
            CommandIdempotencyRepository idempotency(database);
            RuntimeCommandHandler bus(transactions, idempotency);
            auto executor = makeExecutor(database, recording);
            MasterdataRun<R> run;
            run.result =
                bus.run(command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
            run.committed = std::move(executor).committedContexts();
            return run;
        };
        return runRecorded<R>(std::move(job), eventIds);
    }

private:
    template <typename R>
    using RunJob = std::function<MasterdataRun<R>(AppDatabase&, const MasterdataChangeRecording&)>;
    // Runs the job on the database worker and hands back what it committed; a refusal before the job is
    // returned as its error.
    using Job =
        std::function<std::vector<MasterdataRecordContext>(AppDatabase&, const MasterdataChangeRecording&)>;
    QCoro::Task<std::optional<CommandError>> runJob(Job job, int eventIds);

    // The argument is copied into a local first, as in runJob.
    template <typename R> QCoro::Task<CommandResult<R>> runRecorded(RunJob<R> jobArgument, int eventIds) {
        RunJob<R> inner = std::move(jobArgument);
        auto run = std::make_shared<MasterdataRun<R>>();
        Job job = [run, inner = std::move(inner)](AppDatabase& database,
                                                  const MasterdataChangeRecording& recording) {
            *run = inner(database, recording);
            return std::move(run->committed); // only the result is read back from `run`
        };
        auto running = runJob(std::move(job), eventIds);
        const std::optional<CommandError> refused = co_await running;
        if (refused)
            co_return CommandResult<R>::failure(*refused);
        co_return std::move(run->result);
    }

    AppDatabase& _database;
    const MasterdataAuthorityGuard* _guard;
    RuntimeMasterdataDistributionService* _distribution;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
