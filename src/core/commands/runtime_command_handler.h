#pragma once

#include "core/commands/command_idempotency_repository.h"
#include "core/commands/runtime_command_executor.h"
#include "core/commands/runtime_transaction_repository.h"

#include <exception>
#include <typeinfo>

namespace venquil {

struct RunOptions {
    bool runInTransaction = false;
    // The check against "success" records is made for every run; kept for callers that state it.
    bool requireIdempotency = false;
};

// The command bus. Every state-changing command runs through `run` inside a database job: each
// command id succeeds at most once, the work optionally runs in one transaction, the outcome is
// recorded, a stray exception becomes a returned failure, and the post-commit hook runs after a
// successful commit. Holds no state between runs.
class RuntimeCommandHandler {
public:
    RuntimeCommandHandler(RuntimeTransactionRepository& transactions,
                          CommandIdempotencyRepository& idempotency)
        : _transactions(transactions), _idempotency(idempotency) {}

    template <RuntimeCommand C, typename R>
    CommandResult<R> run(const C& command, RuntimeCommandExecutor<C, R>& executor, RunOptions options = {}) {
        const CommandMetadata& metadata = command.metadata;
        auto executeWithPolicy = [&]() -> CommandResult<R> {
            if (_idempotency.isAlreadyExecuted(metadata.commandId))
                return CommandResult<R>::failure(alreadyExecutedError());
            CommandResult<R> result = executor.execute(command);
            if (result.isFailure())
                _idempotency.markFailed(metadata, result.error().code);
            else
                _idempotency.markSuccess(metadata);
            return result;
        };

        std::exception_ptr thrown;
        try {
            CommandResult<R> result = options.runInTransaction
                                          ? _transactions.runInTransaction(executeWithPolicy)
                                          : executeWithPolicy();
            runPostCommitHook(command, executor, result);
            return result;
        } catch (...) {
            thrown = std::current_exception();
        }
        // Outside the rolled-back transaction; if this write throws, that error reaches the caller.
        _idempotency.markFailed(metadata, QString::fromLatin1(kUnhandledExceptionCode));
        return CommandResult<R>::failure(
            unhandledExceptionError(thrown, commandTypeName(typeid(C)), metadata));
    }

    static constexpr const char* kAlreadyExecutedCode = "runtime.command_already_executed";
    static constexpr const char* kUnhandledExceptionCode = "runtime.unhandled_exception";

    static CommandError alreadyExecutedError();
    static CommandError unhandledExceptionError(const std::exception_ptr& thrown, const QString& commandType,
                                                const CommandMetadata& metadata);
    // The record type's name without namespaces, e.g. "ParkOrderCommand".
    static QString commandTypeName(const std::type_info& type);

private:
    template <RuntimeCommand C, typename R>
    void runPostCommitHook(const C& command, RuntimeCommandExecutor<C, R>& executor,
                           const CommandResult<R>& result) {
        if (result.isFailure())
            return;
        auto* hook = dynamic_cast<RuntimeCommandPostCommitHook<C, R>*>(&executor);
        if (!hook)
            return;
        try {
            hook->onCommitted(command, result);
        } catch (...) {
            // A failing hook changes nothing: the command has committed.
        }
    }

    RuntimeTransactionRepository& _transactions;
    CommandIdempotencyRepository& _idempotency;
};

} // namespace venquil
