#pragma once

#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"

#include <QCoroFuture>
#include <QCoroTask>

namespace venquil {

// Runs commands through the bus on the database worker and hands the result back to the event loop,
// which keeps serving while the job runs.
class CommandDispatcher {
public:
    explicit CommandDispatcher(AppDatabase& database) : _database(database) {}

    // `makeExecutor(AppDatabase&)` builds the executor on the worker, over the repositories it needs.
    template <RuntimeCommand C, typename MakeExecutor>
    auto dispatch(C command, MakeExecutor makeExecutor, RunOptions options = {.runInTransaction = true})
        -> QCoro::Task<decltype(makeExecutor(std::declval<AppDatabase&>()).execute(command))> {
        using Result = decltype(makeExecutor(std::declval<AppDatabase&>()).execute(command));
        auto future = _database.run([command = std::move(command), makeExecutor = std::move(makeExecutor),
                                     options](AppDatabase& d) mutable -> Result {
            RuntimeTransactionRepository transactions(d);
            CommandIdempotencyRepository idempotency(d);
            RuntimeCommandHandler bus(transactions, idempotency);
            auto executor = makeExecutor(d);
            return bus.run(command, executor, options);
        });
        co_return co_await future;
    }

private:
    AppDatabase& _database;
};

} // namespace venquil
