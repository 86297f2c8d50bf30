// Editing the bill after articles were put on it: quantities, removals, child lines (notes, discounts,
// reason lines), options from the fixed grid, emptying or voiding the order and the return mode.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/domain/catalogue/product_price_entry.h"
#include "core/domain/sales/order_entries.h"
#include "core/navigation/venquil_navigation_guard.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/sales/orders/add_option_line_command.h"
#include "core/use_cases/sales/orders/attached_line_commands.h"
#include "core/use_cases/sales/orders/change_line_quantity_command.h"
#include "core/use_cases/sales/orders/void_clear_remove_commands.h"
#include "core/use_cases/sales/parked/park_resume_cancel_commands.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "services/runtime/task_outcome.h"

#include <QSet>

#include <algorithm>

namespace venquil {

namespace pos_shell_controller_lines_detail {

// The bytes are decoded as UTF-8 despite the parameter name, so accented letters in the texts come
// out right.
QString text(const char* latin) {
    return QString::fromUtf8(latin);
}

} // namespace pos_shell_controller_lines_detail

// Reads the lines as the database has them now, not as the screen state shows them. The editing
// methods use it to keep a picture of the bill from before a change. The lambda holds its own copy
// of the id, so the database work does not lean on this coroutine's variables.
QCoro::Task<std::vector<OrderLineEntry>> PosShellController::_readOrderLines(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    auto reading =
        _deps.database.run([orderId](AppDatabase& d) { return OrderLineRepository(d).listByOrder(orderId); });
    std::vector<OrderLineEntry> lines = co_await reading;
    co_return lines;
}

// Acts as a gate: it returns quietly when none of the orders has a completed payment attempt and
// throws PosShellStateError otherwise. An empty list passes. Callers must await it before their
// first change, because it undoes nothing.
QCoro::Task<void> PosShellController::_refuseWhenPaid(QStringList orderIdsArgument) {
    const QStringList orderIds = orderIdsArgument;
    auto reading = _deps.database.run([orderIds](AppDatabase& d) {
        PaymentAttemptRepository attempts(d);
        // One order with a completed attempt is enough to refuse the whole set, so the search
        // stops at the first hit.
        for (const QString& orderId : orderIds) {
            const auto completed = attempts.listByOrderIdAndStatus(orderId, QStringLiteral("completed"));
            if (!completed.empty())
                return true;
        }
        return false;
    });
    const bool paid = co_await guard(this, reading);
    // The throw happens here and not in the database lambda, which only answers yes or no. The
    // message starts with a fixed code and a colon, followed by the text for the user.
    if (paid)
        throw PosShellStateError(QStringLiteral("order.payment_completed: ") +
                                 QString::fromUtf8(PosLineEditTexts::kBetalingEerstAfhandelen));
}

// ---- quantities and removals ----

QCoro::Task<void> PosShellController::updateQuantity(QString lineIdArgument, double quantity) {
    const QString lineId = lineIdArgument;
    // The order is looked up through the line in the screen state, so it need not be the active
    // order. A line that the state does not know ends the call without any feedback.
    const std::optional<QString> orderId = posOrderIdVoorRegel(_state, lineId);
    if (!orderId)
        co_return;
    const QString order = *orderId;
    // A quantity that counts as removal never reaches the quantity command. It takes the same two
    // steps as removeLine, so the follow-up for an emptied direct sale and the removal message
    // apply here too.
    if (posQuantityRemovesLine(quantity)) {
        auto running = _withBusy(
            [this, order, lineId]() -> QCoro::Task<void> {
                auto removing = _removeOrderLineWithoutBusy(order, lineId);
                co_await guard(this, removing);
                auto after = _afterDirectSaleLineRemoval(order);
                co_await guard(this, after);
            },
            true);
        co_await running;
        co_return;
    }
    auto running = _withBusy(
        [this, order, lineId, quantity]() -> QCoro::Task<void> {
            auto reading = _readOrderLines(order);
            // Must be read before the command runs: afterwards the database holds the new
            // quantity, and the difference for the kitchen could no longer be worked out.
            const std::vector<OrderLineEntry> before = co_await guard(this, reading);
            // Stays empty when the database no longer has this line; the kitchen helper is then
            // handed an empty value instead of a made-up old quantity.
            std::optional<OrderLineEntry> old;
            for (const OrderLineEntry& line : before)
                if (line.id == lineId)
                    old = line;
            UpdateOrderLineQuantityCommand command{_metadata(), order, lineId, quantity};
            // The command is moved away, so its fields must not be used after this call. The stock
            // service is borrowed as a raw pointer: _deps keeps the ownership, and the service has
            // to outlive the database work.
            auto updating = pos_shell_commands::runCommand(
                _deps, std::move(command), [stock = _deps.voorraadBoeking.get()](AppDatabase& d) {
                    return UpdateOrderLineQuantityCommandExecutor(d, *stock);
                });
            co_await guard(this, updating);
            // Reached only when the command went through; if it throws, the kitchen gets no change
            // for a quantity that was not stored.
            _noteerKeukenwijziging(order, before, posKitchenChangeForQuantity(old, quantity));
            auto refreshing = _refreshLinesAfterLineMutation(order);
            co_await guard(this, refreshing);
            // Another register sees the changed bill at once; nobody waits for the push.
            [[maybe_unused]] auto pushing = _maybePushTableSnapshot(order);
        },
        true);
    co_await running;
}

// Takes one order line id, not a whole receipt line, and follows updateQuantity completely,
// including its removal path. The quantity is therefore the new one for that single line.
QCoro::Task<void> PosShellController::adjustConsolidatedLineQuantity(QString lineId, double quantity) {
    auto updating = updateQuantity(lineId, quantity);
    co_await updating;
}

QCoro::Task<void> PosShellController::removeLine(QString lineIdArgument) {
    const QString lineId = lineIdArgument;
    // Same lookup as in updateQuantity: an unknown line makes the call do nothing.
    const std::optional<QString> orderId = posOrderIdVoorRegel(_state, lineId);
    if (!orderId)
        co_return;
    const QString order = *orderId;
    // Removal and follow-up share one busy section, so the shell does not become free between the
    // deleted line and the refreshed bill.
    auto running = _withBusy(
        [this, order, lineId]() -> QCoro::Task<void> {
            auto removing = _removeOrderLineWithoutBusy(order, lineId);
            co_await guard(this, removing);
            auto after = _afterDirectSaleLineRemoval(order);
            co_await guard(this, after);
        },
        true);
    co_await running;
}

// Removes one line and leaves the busy state, the refresh and the feedback to the caller, which
// already runs inside _withBusy. With meldKeuken false the caller also takes over the kitchen
// change, as removeConsolidatedReceiptLine does to report several lines at once.
QCoro::Task<void> PosShellController::_removeOrderLineWithoutBusy(QString orderIdArgument,
                                                                  QString lineIdArgument, bool meldKeuken) {
    const QString orderId = orderIdArgument;
    const QString lineId = lineIdArgument;
    std::vector<OrderLineEntry> before;
    // The old lines are needed only for the kitchen change, so this read is skipped when the
    // caller reports it.
    if (meldKeuken) {
        auto reading = _readOrderLines(orderId);
        before = co_await guard(this, reading);
    }
    RemoveOrderLineCommand command;
    command.metadata = _metadata();
    command.orderId = orderId;
    command.orderLineId = lineId;
    auto removing = pos_shell_commands::runCommand(_deps, std::move(command),
                                                   [stock = _deps.voorraadBoeking.get()](AppDatabase& d) {
                                                       return RemoveOrderLineCommandExecutor(d, *stock);
                                                   });
    co_await guard(this, removing);
    // Uses the lines read before the removal, since the removed line can no longer be found in the
    // database at this point.
    if (meldKeuken)
        _noteerKeukenwijziging(orderId, before, posKitchenChangeForRemoval(before, {lineId}));
}

// Shared ending of every removal, for tables as well as direct sales. Example: taking the only
// line off a direct sale leaves no lines, so the order goes to the cancelling step; with two lines
// one remains and the order is kept. An emptied table order is pushed and not cancelled.
QCoro::Task<void> PosShellController::_afterDirectSaleLineRemoval(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    // The refresh has to come first, because the test for an empty bill below looks at the lines
    // in the state and not at the database.
    auto refreshing = _refreshLinesAfterLineMutation(orderId);
    co_await guard(this, refreshing);
    if (_state.activeOrderType() == QStringLiteral("table")) {
        [[maybe_unused]] auto pushing = _maybePushTableSnapshot(orderId);
    } else if (_state.lines().isEmpty()) {
        auto cancelling = _cancelEmptyOpenDirectSaleOrderIfNeeded(orderId);
        co_await guard(this, cancelling);
    }
    // Set at the very end, so the message also follows when the sale was cancelled and the shell
    // was reset.
    _setFeedback(QString::fromUtf8(PosLineEditTexts::kRegelVerwijderd), false);
}

QCoro::Task<void> PosShellController::_cancelEmptyOpenDirectSaleOrderIfNeeded(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    // An empty active order compares as different too, so without an active order this returns as
    // well. That keeps the reset below from wiping a sale other than the one that was asked for.
    if (_state.activeOrderId() != orderId)
        co_return;
    auto reading = _deps.database.run([orderId](AppDatabase& d) {
        // The status comes from the database instead of the screen state. An order that cannot be
        // found counts as not open.
        const auto order = OrderFoundationRepository(d).findById(orderId);
        return order && order->status == QLatin1String("open");
    });
    const bool open = co_await guard(this, reading);
    if (open) {
        // Without a known user the command carries an empty user id instead of failing here.
        CancelOrderCommand command{_metadata(), orderId, _deps.deviceId, _actorUserId().value_or(QString())};
        auto cancelling =
            pos_shell_commands::runCommand(_deps, std::move(command), [&deps = _deps](AppDatabase& d) {
                return CancelOrderCommandExecutor(d, *deps.fiscalJournal);
            });
        co_await guard(this, cancelling);
    }
    // Runs for an order that was not open too: there is nothing to cancel then, but the shell
    // still has to let go of it.
    auto resetting = _resetDirectSaleShellToEmpty();
    co_await resetting;
}

QCoro::Task<void> PosShellController::removeConsolidatedReceiptLine(PosReceiptLineView receiptLineArgument) {
    const PosReceiptLineView receiptLine = receiptLineArgument;
    if (!_state.activeOrderId())
        co_return;
    // One receipt line can stand for lines from several orders, while a removal command names
    // exactly one order. Hence the ids are first split per order.
    const QList<std::pair<QString, QStringList>> groups = posGroupLineIdsByOrder(_state, receiptLine.lineIds);
    const QString activeOrderId = *_state.activeOrderId();
    auto running = _withBusy(
        [this, groups, activeOrderId]() -> QCoro::Task<void> {
            for (const auto& [orderId, lineIds] : groups) {
                // Read once per order, before its first removal. Reading again between removals
                // would lose the lines that are already gone.
                auto reading = _readOrderLines(orderId);
                const std::vector<OrderLineEntry> before = co_await guard(this, reading);
                // Newest first, so a line is gone before the one it may hang under.
                for (auto it = lineIds.crbegin(); it != lineIds.crend(); ++it) {
                    // False keeps each single removal from reporting to the kitchen; the loop does
                    // that once per order below. For ids a, b and c the removals run c, b, a,
                    // followed by one change that covers all three.
                    auto removing = _removeOrderLineWithoutBusy(orderId, *it, false);
                    co_await guard(this, removing);
                }
                _noteerKeukenwijziging(orderId, before, posKitchenChangeForRemoval(before, lineIds));
            }
            // Comes after all groups, so the refresh, the possible cancelling and the message
            // happen once. The active order is used here even when the removed lines belonged to
            // other orders.
            auto after = _afterDirectSaleLineRemoval(activeOrderId);
            co_await guard(this, after);
        },
        true);
    co_await running;
}

// ---- child lines ----

QCoro::Task<void> PosShellController::_runAttachedLinePlan(PosAttachedLineDecision decisionArgument,
                                                           std::optional<QString> noticeArgument) {
    // Common route for notes, discounts and reason lines. The posPlan functions decide from the
    // state what may be added; this method only shows their refusal or carries out their plan.
    const PosAttachedLineDecision decision = decisionArgument;
    const std::optional<QString> notice = noticeArgument;
    // A refusal wins over a plan and ends the call before the busy state starts. The second
    // argument of _setFeedback is true for refusals and false for successes throughout these
    // methods.
    if (decision.refusal) {
        _setFeedback(*decision.refusal, true);
        co_return;
    }
    // A decision with neither refusal nor plan means there is nothing to do, and the user sees no
    // message.
    if (!decision.plan)
        co_return;
    const PosAttachedLinePlan plan = *decision.plan;
    auto running = _withBusy(
        [this, plan, notice]() -> QCoro::Task<void> {
            AddAttachedOrderLineCommand command;
            command.metadata = _metadata();
            // A fresh id is made for every run, so adding the same note or discount twice gives
            // two separate child lines.
            command.lineId = _newId();
            // The order comes from the plan and not from the active order; the refresh and the
            // push below use that same id.
            command.orderId = plan.orderId;
            command.parentLineId = plan.parentLineId;
            command.kind = plan.kind;
            command.name = plan.name;
            command.quantity = plan.quantity;
            command.discountGrossCents = plan.discountGrossCents;
            command.discountPercent = plan.discountPercent;
            auto adding = pos_shell_commands::runCommand(_deps, std::move(command), [](AppDatabase& d) {
                return AddAttachedOrderLineCommandExecutor(d);
            });
            co_await guard(this, adding);
            auto refreshing = _refreshLinesAfterLineMutation(plan.orderId);
            co_await guard(this, refreshing);
            // Another register sees the changed bill at once; nobody waits for the push.
            [[maybe_unused]] auto pushing = _maybePushTableSnapshot(plan.orderId);
            // Shown only after the line was stored and the bill refreshed, so a failed command
            // never leaves a success message behind.
            if (notice)
                _setFeedback(*notice, false);
        },
        true);
    co_await running;
}

QCoro::Task<void> PosShellController::_addZeroReasonChildLine(PosOrderAttachedLineKind kind,
                                                              PosReceiptLineView receiptLineArgument) {
    const PosReceiptLineView receiptLine = receiptLineArgument;
    // Passing no notice makes success silent: the new child line on the bill is the only sign. A
    // refusal from the plan is still shown.
    auto running = _runAttachedLinePlan(posPlanReasonLine(_state, receiptLine, kind), std::nullopt);
    co_await running;
}

// The three reason methods differ only in the kind they pass on; rules for all of them belong in
// _addZeroReasonChildLine or in posPlanReasonLine.
QCoro::Task<void> PosShellController::addReceiptLineWaste(PosReceiptLineView receiptLine) {
    auto adding = _addZeroReasonChildLine(PosOrderAttachedLineKind::waste, receiptLine);
    co_await adding;
}

QCoro::Task<void> PosShellController::addReceiptLineOwnUse(PosReceiptLineView receiptLine) {
    auto adding = _addZeroReasonChildLine(PosOrderAttachedLineKind::ownUse, receiptLine);
    co_await adding;
}

QCoro::Task<void> PosShellController::addReceiptLineRepresentation(PosReceiptLineView receiptLine) {
    auto adding = _addZeroReasonChildLine(PosOrderAttachedLineKind::representation, receiptLine);
    co_await adding;
}

QCoro::Task<void> PosShellController::addReceiptLineDiscountPercent(PosReceiptLineView receiptLineArgument,
                                                                    double percent) {
    const PosReceiptLineView receiptLine = receiptLineArgument;
    // The percentage goes to the planner unchecked, and a value it refuses replaces the success
    // notice with the refusal text.
    auto running = _runAttachedLinePlan(posPlanDiscountPercent(_state, receiptLine, percent),
                                        QString::fromUtf8(PosLineEditTexts::kKortingToegepast));
    co_await running;
}

QCoro::Task<void>
PosShellController::addReceiptLineDiscountGrossCents(qint64 grossCents,
                                                     PosReceiptLineView receiptLineArgument) {
    // The amount is in whole cents, so 250 means 2.50. Mind the argument order: here the amount
    // comes before the receipt line, while the percentage variant takes the receipt line first.
    const PosReceiptLineView receiptLine = receiptLineArgument;
    auto running = _runAttachedLinePlan(posPlanDiscountGrossCents(_state, receiptLine, grossCents),
                                        QString::fromUtf8(PosLineEditTexts::kKortingToegepast));
    co_await running;
}

QCoro::Task<void> PosShellController::addReceiptLineNote(QString textArgument,
                                                         PosReceiptLineView receiptLineArgument) {
    // As with the discounts, the planner judges the text, and whatever it refuses never becomes a
    // command.
    const QString noteText = textArgument;
    const PosReceiptLineView receiptLine = receiptLineArgument;
    auto running = _runAttachedLinePlan(posPlanNote(_state, receiptLine, noteText),
                                        QString::fromUtf8(PosLineEditTexts::kOpmerkingToegevoegd));
    co_await running;
}

// ---- options from the fixed grid ----

QCoro::Task<void> PosShellController::addModifierFromManualProductGrid(std::optional<qint64> priceDeltaCents,
                                                                       QString priceModeArgument,
                                                                       PosProductView productArgument) {
    using namespace pos_shell_controller_lines_detail;
    const QString priceMode = priceModeArgument;
    const PosProductView product = productArgument;
    // Taken before the first wait: arming or disarming while this runs does not change this option.
    const bool isReturn = _state.pendingReturnSale();
    auto running = _withBusy(
        [this, priceDeltaCents, priceMode, product, isReturn]() -> QCoro::Task<void> {
            // Has to come before the parent is looked up, because both the order and the parent
            // line are needed for the command. An empty result is reported to the user as a
            // refusal.
            auto ensuring = _ensureActiveDirectSaleOrderForMutation();
            const std::optional<QString> orderId = co_await guard(this, ensuring);
            if (!orderId) {
                _setFeedback(text(PosLineEditTexts::kMeldGebruikerAan), true);
                co_return;
            }
            const PosModifierParent parent = posResolveModifierParentProductLineId(_state);
            // An option cannot stand alone: without a parent product line the call ends here. The
            // refusal text falls back to an empty string when the resolver gave none.
            if (!parent.lineId) {
                _setFeedback(parent.refusal.value_or(QString()), true);
                co_return;
            }
            // The quantity follows from the parent line; the caller has no say in it.
            const double quantity = posModifierQuantityForParent(_state, *parent.lineId);
            // The mode text is checked before the database is used, so an unknown mode costs no
            // lookup.
            const PosModifierPriceMode mode = posModifierPriceMode(priceMode);
            if (mode.refusal) {
                _setFeedback(*mode.refusal, true);
                co_return;
            }
            const QString productId = product.id;
            // Price type and time are fixed here, outside the database lambda, which works with
            // copies only and does not touch the controller. One moment in time thus serves for
            // all prices compared.
            const QString priceKey = _priceContext().priceTypeKey;
            const QDateTime now = _now();
            struct Looked {
                PosModifierPrice price;
                std::optional<ProductEntry> product;
            };
            const QString modeText = mode.mode;
            auto looking = _deps.database.run([=](AppDatabase& d) {
                Looked looked;
                std::vector<ProductPriceEntry> prices;
                // Stored prices are read only in this mode. In other modes the list stays empty
                // and the price has to come from priceDeltaCents.
                if (modeText == QLatin1String("product_price"))
                    prices = ProductPriceRepository(d).listActive(productId);
                looked.price = posModifierPrice(modeText, priceDeltaCents, prices, priceKey, now);
                // A refused price makes the product lookup pointless, so the product then stays
                // empty.
                if (!looked.price.refusal)
                    looked.product = ProductRepository(d).findById(productId);
                return looked;
            });
            const Looked looked = co_await guard(this, looking);
            // Keep this test ahead of the product test: a refused price also leaves the product
            // empty, and in the other order the user would read that the article was not found.
            if (looked.price.refusal) {
                _setFeedback(*looked.price.refusal, true);
                co_return;
            }
            // The tile can show an article that the database no longer returns, so the product
            // from the grid is not enough on its own.
            if (!looked.product) {
                _setFeedback(text(PosLineEditTexts::kArtikelNietGevonden), true);
                co_return;
            }
            AddModifierToOrderCommand option;
            option.metadata = _metadata();
            option.lineId = _newId();
            option.orderId = *orderId;
            option.parentLineId = *parent.lineId;
            // The name is the one shown on the tile, whereas the tax rate and revenue group below
            // come from the product just read from the database.
            option.name = product.name;
            option.quantity = quantity;
            // Takes the price as worked out by posModifierPrice, not the raw argument of this
            // method.
            option.priceDeltaCents = looked.price.unitPriceCents;
            option.taxRateId = looked.product->taxRateId;
            option.revenueGroupId = looked.product->revenueGroupId;
            option.modifierProductId = productId;
            option.appliedProductPriceId = looked.price.appliedProductPriceId;
            option.appliedPriceType = looked.price.appliedPriceType;
            option.isReturn = isReturn;
            auto adding = pos_shell_commands::runCommand(_deps, std::move(option), [](AppDatabase& d) {
                return AddModifierToOrderCommandExecutor(d);
            });
            co_await guard(this, adding);
            auto refreshing = _refreshLinesAfterLineMutation(*orderId);
            co_await guard(this, refreshing);
            // Another register sees the changed bill at once; nobody waits for the push.
            [[maybe_unused]] auto pushing = _maybePushTableSnapshot(*orderId);
            // Return mode is good for one option and is switched off only after that option was
            // stored. Any refusal or failure above leaves it armed, so the user can try again.
            if (isReturn)
                update({.pendingReturnSale = false});
        },
        true);
    co_await running;
}

// ---- emptying the order and the return mode ----

QCoro::Task<void> PosShellController::clearOrder() {
    using namespace pos_shell_controller_lines_detail;
    if (!_state.activeOrderId())
        co_return;
    auto running = _withBusy(
        [this]() -> QCoro::Task<void> {
            // Checked again because the active order may have changed between the call and the
            // start of this body.
            const std::optional<QString> active = _state.activeOrderId();
            if (!active)
                co_return;
            const QString activeOrderId = *active;
            // The orders of the bill on the screen: those its lines name, else the active order alone.
            QStringList orderIds;
            // Example: table lines that name orders A, A and B give the list A, B. Lines without
            // an order id are passed over.
            if (_state.activeOrderType() == QStringLiteral("table"))
                for (const PosOrderLineView& line : _state.lines())
                    if (line.orderId && !orderIds.contains(*line.orderId))
                        orderIds.append(*line.orderId);
            if (orderIds.isEmpty())
                orderIds.append(activeOrderId);
            // All orders are checked before the first one is cleared. Otherwise a payment on the
            // second order would be noticed only when the first was already empty.
            auto checking = _refuseWhenPaid(orderIds);
            co_await guard(this, checking);

            // A completed payment has already thrown above, so these first two cases end without a
            // message of their own.
            switch (posClearOrderPath(_state, false)) {
            case PosClearOrderPath::nothing:
            case PosClearOrderPath::refusedPaid:
                co_return;
            case PosClearOrderPath::clearTableBill: {
                for (const QString& orderId : orderIds) {
                    auto reading = _readOrderLines(orderId);
                    const std::vector<OrderLineEntry> before = co_await guard(this, reading);
                    // An order without lines gets no command and no kitchen change, but the other
                    // orders of the table are still handled.
                    if (before.empty())
                        continue;
                    ClearOrderCommand command;
                    command.metadata = _metadata();
                    command.orderId = orderId;
                    auto clearing = pos_shell_commands::runCommand(
                        _deps, std::move(command), [&deps = _deps](AppDatabase& d) {
                            return ClearOrderCommandExecutor(d, *deps.fiscalJournal, *deps.voorraadBoeking);
                        });
                    co_await guard(this, clearing);
                    // The kitchen change is built from the lines read before clearing, one change
                    // per order.
                    _noteerKeukenwijziging(orderId, before, posKitchenChangeForClear(before));
                }
                // One refresh after the loop is enough, since the screen shows the orders of the
                // table as a single bill.
                auto refreshing = _refreshLinesAfterLineMutation(activeOrderId);
                co_await guard(this, refreshing);
                // Another register sees the changed bill at once; nobody waits for the push.
                [[maybe_unused]] auto pushing = _maybePushTableSnapshot(activeOrderId);
                _setFeedback(text(PosLineEditTexts::kOrderGeleegd), false);
                co_return;
            }
            case PosClearOrderPath::dropEmptyDirectSale: {
                // There are no lines to void here, so the order is only cancelled when still open
                // and the shell goes back to empty.
                auto cancelling = _cancelEmptyOpenDirectSaleOrderIfNeeded(activeOrderId);
                co_await guard(this, cancelling);
                _setFeedback(text(PosLineEditTexts::kGeenActieveVerkoop), false);
                co_return;
            }
            case PosClearOrderPath::voidDirectSale: {
                // A direct sale with lines is voided as a whole, with a reason code, the device
                // and the user, instead of being emptied like a table bill.
                VoidDirectSaleCommand command{_metadata(), activeOrderId,
                                              text(PosLineEditTexts::kVoidReasonCode), _deps.deviceId,
                                              _actorUserId().value_or(QString())};
                auto voiding = pos_shell_commands::runCommand(
                    _deps, std::move(command), [&deps = _deps](AppDatabase& d) {
                        return VoidDirectSaleCommandExecutor(d, *deps.fiscalJournal);
                    });
                co_await guard(this, voiding);
                // Only after the void has succeeded: when it throws, the sale stays on the screen.
                auto resetting = _resetDirectSaleShellToEmpty();
                co_await guard(this, resetting);
                _setFeedback(text(PosLineEditTexts::kBonGeannuleerd), false);
                co_return;
            }
            }
        },
        true);
    co_await running;
}

void PosShellController::setPendingReturnSale() {
    using namespace pos_shell_controller_lines_detail;
    // The tile is hidden without the permission; a call from elsewhere is refused here too.
    if (_readers.actorHasPermission && !_readers.actorHasPermission(VenquilPermission::refund)) {
        _setFeedback(QStringLiteral("Geen toegang: je mag geen retour boeken."), true);
        return;
    }
    // The state decides the step; a table order refuses return mode.
    switch (posPendingReturnStep(_state)) {
    case PosPendingReturnStep::refusedOnTable:
        _setFeedback(text(PosLineEditTexts::kRetourNietOpTafel), true);
        return;
    // A second call does not switch the mode off again; it changes nothing and shows nothing.
    case PosPendingReturnStep::alreadyArmed:
        return;
    case PosPendingReturnStep::arm:
        // Only sets the flag and touches no order. addModifierFromManualProductGrid reads it at
        // its start and clears it after storing a return option.
        update({.pendingReturnSale = true});
        _setFeedback(text(PosLineEditTexts::kRetourmodus), false);
        return;
    }
}

} // namespace venquil
