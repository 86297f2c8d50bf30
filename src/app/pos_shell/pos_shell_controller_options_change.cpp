// Changing the options of a bill line already rung up: only its option lines are swapped.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/use_cases/sales/orders/replace_line_options_command.h"
#include "core/use_cases/stock/voorraad_boeking.h"

namespace venquil {

namespace pos_shell_controller_options_change_detail {

// The braces fill the struct by position, so these seven values must stay in the order of its
// fields. Swapping two ids of the same type would still compile.
ReplacementLineOption replacementOf(const ProductCustomizationSelectionInput& input) {
    return {input.name,
            input.priceDeltaCents,
            input.taxRateId,
            input.revenueGroupId,
            input.optionProductId,
            input.appliedProductPriceId,
            input.appliedPriceType};
}

} // namespace pos_shell_controller_options_change_detail

QCoro::Task<bool> PosShellController::changeReceiptLineOptions(
    PosReceiptLineView receiptLineArgument,
    QList<ProductCustomizationSelectionInput> customizationsArgument) {
    using namespace pos_shell_controller_options_change_detail;
    const PosReceiptLineView receiptLine = receiptLineArgument;
    const QList<ProductCustomizationSelectionInput> customizations = customizationsArgument;
    // Without an active order or without order lines behind the receipt line there is nothing to
    // change; the answer is false before the busy state is entered.
    if (!_state.activeOrderId() || receiptLine.lineIds.isEmpty())
        co_return false;
    const QString activeOrderId = *_state.activeOrderId();
    // The work inside _withBusy returns no value, so the outcome comes out through this shared
    // flag. It stays false when the command does not complete.
    auto done = std::make_shared<bool>(false);
    auto running = _withBusy(
        [this, receiptLine, customizations, activeOrderId, done]() -> QCoro::Task<void> {
            ReplaceLineOptionsCommand command;
            command.metadata = _metadata();
            // One receipt line can stand for several order lines, as receipt lines are
            // consolidated from them. All their ids go along, so the whole group gets the same
            // options.
            command.productLineIds = receiptLine.lineIds;
            for (const ProductCustomizationSelectionInput& input : customizations)
                command.options.push_back(replacementOf(input));
            // The executor takes the stock booking by reference, so the dependency must be present
            // by the time this runs.
            auto replacing = pos_shell_commands::runCommand(
                _deps, std::move(command), [stock = _deps.voorraadBoeking.get()](AppDatabase& d) {
                    return ReplaceLineOptionsCommandExecutor(d, *stock);
                });
            // The flag is set after the command but before the refresh: a refresh that fails does
            // not turn a change already made into a false answer.
            co_await guard(this, replacing);
            *done = true;
            auto refreshing = _refreshLinesAfterLineMutation(activeOrderId);
            co_await guard(this, refreshing);
            // Another register sees the changed bill at once; nobody waits for the push.
            [[maybe_unused]] auto pushing = _maybePushTableSnapshot(activeOrderId);
        },
        true);
    co_await guard(this, running);
    co_return *done;
}

} // namespace venquil
