/*
 * Swaps the child lines under one or more product lines for a new set of options. The product
 * lines and their orders are checked first, while the order lines are read into memory; then one
 * transaction soft-deletes the old children and adds the new ones through
 * AddModifierToOrderCommandExecutor. After the transaction the stock booking is called for the
 * orders involved, and a single audit event lists the removed and added ids per product line. An
 * empty option list is accepted and just takes the old children off.
 */
#include "core/use_cases/sales/orders/replace_line_options_command.h"

#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/sales/statiegeld_regel.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/use_cases/sales/orders/add_option_line_command.h"
#include "core/use_cases/sales/orders/order_command_support.h"
#include "core/use_cases/sales/orders/order_ownership_gate.h"
#include "core/use_cases/sales/orders/runtime_completion_audit_writer.h"
#include "core/use_cases/stock/voorraad_boeking.h"

#include <QSet>

#include <cmath>
#include <exception>

namespace venquil {

namespace replace_line_options_command_detail {

using OptionsChangeResult = CommandResult<QStringList>;

OptionsChangeResult refuseOptionsChange(const char* code, const QString& message) {
    return orderCommandFailure<QStringList>(ValidationIssue{QString::fromLatin1(code), message});
}

// Thrown inside the savepoint so a refused option undoes the lines already changed.
struct OptionsChangeRefused {
    // Carries the add command's error out of the transaction, so the caller gets that error
    // unchanged.
    CommandError error;
};

} // namespace replace_line_options_command_detail

CommandResult<QStringList>
ReplaceLineOptionsCommandExecutor::execute(const ReplaceLineOptionsCommand& command) {
    using namespace replace_line_options_command_detail;
    const CommandMetadata& metadata = command.metadata;
    if (auto refused = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return orderCommandFailure<QStringList>(*refused);
    if (command.productLineIds.isEmpty())
        return refuseOptionsChange("validation.required",
                                   QStringLiteral("productLineIds must not be empty."));

    // Every order the lines stand on must still take changes from this register.
    OrderFoundationRepository orders(_database);
    OrderLineRepository lines(_database);
    AuditRepository audit(_database);
    // Each product line is kept with the lines of its order as they stood before the first change,
    // so options added further on are not taken for old children and removed again.
    std::vector<std::pair<OrderLineEntry, std::vector<OrderLineEntry>>> parents;
    QStringList orderIds;
    for (const QString& lineId : command.productLineIds) {
        const std::optional<OrderLineEntry> found = lines.findById(lineId);
        if (!found || found->deletedAt)
            return refuseOptionsChange("validation.related_record_not_found",
                                       QStringLiteral("Order line not found."));
        // Only a top-level product line qualifies; a product line that hangs under another line is
        // refused as well.
        if (found->lineType != QLatin1String("product") || found->parentOrderLineId)
            return refuseOptionsChange("validation.invalid_state",
                                       QStringLiteral("Alleen op productregels mogelijk."));
        // The open check and the ownership gate run once per order: three lines on two orders give
        // two checks. orderIds keeps the order of first appearance.
        if (!orderIds.contains(found->orderId)) {
            OpenOrderCheck openCheck = loadOpenOrder(
                orders, found->orderId,
                QStringLiteral("Deze bon is niet meer open; regels kunnen niet meer worden gewijzigd."));
            if (const auto* refused = std::get_if<ValidationIssue>(&openCheck))
                return orderCommandFailure<QStringList>(*refused);
            const OrderOwnershipGateResult gate = OrderOwnershipGate::prepareForMutation(
                audit, metadata, std::get<OrderFoundationEntry>(openCheck), orders, _ids);
            if (gate.denial)
                return orderCommandFailure<QStringList>(*gate.denial);
            orderIds.append(found->orderId);
        }
        parents.emplace_back(*found, lines.listAllByOrder(found->orderId));
    }

    QStringList addedIds;
    Json changed = Json::array();
    try {
        // A refusal has to leave this lambda as an exception; returning normally would keep the
        // lines changed so far.
        _database.connection().transaction([&] {
            for (const auto& [parentLine, orderLines] : parents) {
                const OrderLineEntry* parent = &parentLine;
                Json removed = Json::array();
                for (OrderLineEntry child : orderLines) {
                    // Only direct children count, and of those only the ones isVolgregel accepts;
                    // other lines under the product stay.
                    if (child.parentOrderLineId != parent->id ||
                        !isVolgregel(child.lineType, child.parentOrderLineId))
                        continue;
                    removed.push_back(child.id);
                    // child is a copy, so the new version and times reach the store only through
                    // the softDelete call below.
                    child.version += 1;
                    child.updatedAt = metadata.createdAt;
                    child.deletedAt = metadata.createdAt;
                    lines.softDelete(child);
                }
                Json added = Json::array();
                for (const ReplacementLineOption& option : command.options) {
                    AddModifierToOrderCommand add;
                    add.metadata = metadata;
                    add.lineId = _ids.newId();
                    add.orderId = parent->orderId;
                    add.parentLineId = parent->id;
                    add.name = option.name;
                    // The sign moves from the quantity to isReturn: a product line of -2 gives
                    // options with quantity 2 and isReturn true.
                    add.quantity = std::fabs(parent->quantity);
                    add.priceDeltaCents = option.priceDeltaCents;
                    add.taxRateId = option.taxRateId;
                    add.revenueGroupId = option.revenueGroupId;
                    add.modifierProductId = option.modifierProductId;
                    add.appliedProductPriceId = option.appliedProductPriceId;
                    add.appliedPriceType = option.appliedPriceType;
                    add.isReturn = parent->quantity < 0;
                    const CommandResult<QString> result =
                        AddModifierToOrderCommandExecutor(_database, _ids).execute(add);
                    // Checked per option: when the second of three is refused, the first one and
                    // the deletions are undone too.
                    if (result.isFailure())
                        throw OptionsChangeRefused{result.error()};
                    // The flat list runs through the product lines in turn: two lines with three
                    // options give six ids, the first three belonging to the first line.
                    addedIds.append(result.value());
                    added.push_back(result.value());
                }
                changed.push_back(Json{{"productLineId", parent->id},
                                       {"removedLineIds", std::move(removed)},
                                       {"addedLineIds", std::move(added)}});
            }
        });
    } catch (const OptionsChangeRefused& refused) {
        // Only a refused option ends up here; other exceptions pass on to the caller.
        return OptionsChangeResult::failure(refused.error);
    }

    try {
        // Runs after the transaction, so a stock failure cannot undo the options: it is logged and
        // the command still succeeds.
        _voorraad.stemAf(orderIds, true);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[voorraad] terugboeken na optiewijziging mislukt voor %1: %2")
                 .arg(orderIds.join(QLatin1Char(',')), QString::fromUtf8(error.what())));
    }

    Json orderList = Json::array();
    for (const QString& orderId : orderIds)
        orderList.push_back(orderId);
    Json payload = Json::object();
    payload["entityType"] = "order";
    // There is a first order because an empty productLineIds was refused at the start. The event
    // is filed under that order, while the snapshot names all of them.
    payload["entityId"] = orderIds.first();
    payload["snapshot"] = Json{{"orderIds", std::move(orderList)}, {"lines", std::move(changed)}};
    RuntimeCompletionAuditWriter(audit, _ids)
        .write(metadata, payload, QStringLiteral("order_line.options_replaced"));
    return OptionsChangeResult::success(addedIds);
}

} // namespace venquil
