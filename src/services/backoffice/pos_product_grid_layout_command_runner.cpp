/*
 * Runs a replacement of the product grid layout as one "screen_layout" mutation and returns the
 * runner's result unchanged, failures included.
 */
#include "services/backoffice/pos_product_grid_layout_command_runner.h"
#include "core/runtime/owner_guard.h"

#include "services/masterdata/masterdata_command_runner.h"

namespace venquil {

QCoro::Task<CommandResult<QString>> PosProductGridLayoutCommandRunner::replaceLayoutSnapshot(
    ReplacePosProductGridLayoutSnapshotCommand commandArgument) {
    const ReplacePosProductGridLayoutSnapshotCommand command = commandArgument;
    // Plain pointers let the lambda work without capturing this; both objects must outlive the
    // mutation.
    const Clock* clock = &_clock;
    IdSource* ids = &_ids;
    MasterdataCommandRunner runner(_database, _guard, _distribution);
    // The command is copied in, not moved, because changeCount reads it in the same call and
    // argument order is unspecified.
    auto running = runner.runMutation(
        command, QStringLiteral("screen_layout"),
        [clock, ids](AppDatabase& database) {
            return ReplacePosProductGridLayoutSnapshotExecutor(database, *clock, *ids);
        },
        ReplacePosProductGridLayoutSnapshotExecutor::changeCount(command));
    co_return co_await running;
}

} // namespace venquil
