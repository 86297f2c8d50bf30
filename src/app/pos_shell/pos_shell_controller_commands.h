#pragma once

// Shared by the controller and the services that act for it (the online order booking): runs one command
// through the holder's command bus on the database worker, in a transaction with the idempotency check, and
// fails the job with PosShellStateError carrying the command's error text. Awaiting the future hands back
// the success value or rethrows that error.

#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"

#include <QFuture>

#include <utility>

namespace venquil::pos_shell_commands {

template <typename T> struct CommandValue;
template <typename R> struct CommandValue<CommandResult<R>> { using type = R; };

template <typename Command, typename MakeExecutor>
auto runCommand(PosShellDependencies& deps, Command command, MakeExecutor makeExecutor) {
    using Result = decltype(makeExecutor(std::declval<AppDatabase&>()).execute(command));
    using Value = typename CommandValue<Result>::type;
    return deps.database.run([&deps, command = std::move(command),
                              makeExecutor = std::move(makeExecutor)](AppDatabase& d) mutable -> Value {
        auto executor = makeExecutor(d);
        const Result result = deps.commandHandler->run(
            command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
        if (result.isFailure())
            throw PosShellStateError(posShellCommandErrorText(&result.error()));
        return result.value();
    });
}

} // namespace venquil::pos_shell_commands
