#pragma once

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"

namespace venquil {

// Runs one command record. Created per run over the repositories it needs; names end in
// `CommandExecutor`. Everything is checked before the first write: a returned failure does not roll
// the transaction back.
template <RuntimeCommand C, typename R> class RuntimeCommandExecutor {
public:
    virtual ~RuntimeCommandExecutor() = default;
    virtual CommandResult<R> execute(const C& command) = 0;
};

// Optional second interface of an executor: called after a successful commit (print requests and the
// like). It may use state kept by `execute`. Its errors are dropped.
template <RuntimeCommand C, typename R> class RuntimeCommandPostCommitHook {
public:
    virtual ~RuntimeCommandPostCommitHook() = default;
    virtual void onCommitted(const C& command, const CommandResult<R>& result) = 0;
};

} // namespace venquil
