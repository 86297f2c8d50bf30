/*
 * Sells gift cards by writing one line on an open order, followed by an audit event that describes
 * it. Checks that need no database come first; then the order is loaded and passed through the
 * ownership gate. Every refusal returns before the line is created, and the line is created before
 * its event is appended. Amounts are whole cents, while the quantity is a double.
 */
#include "core/use_cases/sales/orders/add_gift_card_line_command.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/domain/validation/modifier_prompt_validator.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/use_cases/sales/orders/order_command_support.h"
#include "core/use_cases/sales/orders/order_ownership_gate.h"

#include <cmath>

namespace venquil {

namespace {

CommandResult<QString> addGiftCardLineInvalidAmount(const QString& message) {
    return orderCommandFailure<QString>(
        ValidationIssue{QStringLiteral("validation.invalid_amount"), message});
}

} // namespace

CommandResult<QString>
AddGiftCardLineToOrderCommandExecutor::execute(const AddGiftCardLineToOrderCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    if (auto refused = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return orderCommandFailure<QString>(*refused);
    // A quantity that is not a finite number has no total: refused like a quantity of 0.
    if (!std::isfinite(command.quantity) || !(command.quantity > 0.0))
        return addGiftCardLineInvalidAmount(QStringLiteral("Quantity must be > 0."));
    if (auto refused =
            ModifierPromptValidator::validateRequiredName(command.name, QStringLiteral("Gift card line")))
        return orderCommandFailure<QString>(*refused);
    // The smallest accepted card value is 1 cent, so a command that leaves valueCents at its
    // default of 0 is refused.
    if (command.valueCents < 1)
        return addGiftCardLineInvalidAmount(QStringLiteral("Kadobonwaarde moet groter dan 0 zijn."));

    OrderFoundationRepository orders(_database);
    OpenOrderCheck openCheck = loadOpenOrder(orders, command.orderId, kOrderNotOpenForArticlesMessage());
    if (const auto* refused = std::get_if<ValidationIssue>(&openCheck))
        return orderCommandFailure<QString>(*refused);
    AuditRepository audit(_database);
    OrderOwnershipGateResult gate = OrderOwnershipGate::prepareForMutation(
        audit, metadata, std::get<OrderFoundationEntry>(openCheck), orders, _ids);
    if (gate.denial)
        return orderCommandFailure<QString>(*gate.denial);
    // The line and the snapshot are built from the order the gate returns, not from the entry
    // loaded before it. This is a reference into gate, which therefore has to outlive it.
    const OrderFoundationEntry& order = gate.order;

    // Multiplied as a double because the quantity may be fractional, then brought back to whole
    // cents: 2500 cents times 2 gives 5000, and 2500 times 0.5 gives 1250.
    const qint64 totalCents = roundedCents(static_cast<double>(command.valueCents) * command.quantity);
    if (totalCents < 0)
        return addGiftCardLineInvalidAmount(QStringLiteral("totalCents must be >= 0 in Stage 3A."));

    OrderLineEntry line = newOrderLine(command.lineId, order, metadata);
    line.productId = command.linkedProductId;
    line.lineType = QStringLiteral("gift_card");
    line.name = command.name;
    line.quantity = command.quantity;
    line.unitPriceCents = command.valueCents;
    line.totalCents = totalCents;
    OrderLineRepository(_database).create(line);

    Json snapshot = Json::object();
    snapshot["orderId"] = order.id;
    putOptionalText(snapshot, "productId", command.linkedProductId);
    snapshot["lineType"] = "gift_card";
    snapshot["name"] = command.name;
    snapshot["quantity"] = command.quantity;
    snapshot["unitPriceCents"] = command.valueCents;
    snapshot["totalCents"] = totalCents;
    // An explicit null, in keeping with the line, on which this method sets no tax rate.
    snapshot["taxRatePercentBasisPoints"] = nullptr;
    // The snapshot is moved into the call, so it must not be read afterwards.
    appendOrderLineAudit(audit, _ids, QStringLiteral("order_line.added"), metadata, line,
                         std::move(snapshot));
    return CommandResult<QString>::success(command.lineId);
}

} // namespace venquil
