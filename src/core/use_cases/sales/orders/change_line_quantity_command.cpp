/*
 * Refuses a bad actor, quantity, order or line first, and writes line rows only after that. The
 * changed line is stored before its children are read; option and deposit lines take over its
 * signed quantity, then capLineDiscounts measures the discounts against the new gross amount.
 * Stock follows once those rows are final, and the audit event comes last because it reports the
 * new total and the capped discounts.
 */
#include "core/use_cases/sales/orders/change_line_quantity_command.h"

#include "core/audit/audit_repository.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/sales/statiegeld_regel.h"
#include "core/domain/sales/tax_amount_math.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/use_cases/sales/orders/line_discounts.h"
#include "core/use_cases/sales/orders/order_command_support.h"
#include "core/use_cases/sales/orders/order_ownership_gate.h"
#include "core/use_cases/sales/orders/runtime_completion_audit_writer.h"
#include "core/use_cases/stock/voorraad_boeking.h"

#include <cmath>
#include <exception>

namespace venquil {

namespace {

CommandResult<QString> refuseQuantityChange(const char* code, const QString& message) {
    return orderCommandFailure<QString>(ValidationIssue{QString::fromLatin1(code), message});
}

// A null or empty id gives no rate without a lookup; the callers then treat the price as not
// including tax.
std::optional<TaxRateEntry> rateOf(TaxRateRepository& rates, const std::optional<QString>& taxRateId) {
    if (!taxRateId || taxRateId->isEmpty())
        return std::nullopt;
    return rates.findById(*taxRateId);
}

} // namespace

CommandResult<QString>
UpdateOrderLineQuantityCommandExecutor::execute(const UpdateOrderLineQuantityCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    if (auto refused = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return orderCommandFailure<QString>(*refused);
    // The finite test is needed beside the comparison: infinity is greater than 0 and would pass
    // it, while NaN fails both.
    if (!(std::isfinite(command.quantity) && command.quantity > 0.0))
        return refuseQuantityChange("validation.invalid_quantity", QStringLiteral("Quantity must be > 0."));

    OrderFoundationRepository orders(_database);
    const auto loaded = orders.findById(command.orderId);
    if (!loaded)
        return refuseQuantityChange("validation.related_record_not_found",
                                    QStringLiteral("Order not found."));

    AuditRepository audit(_database);
    OrderOwnershipGateResult gate =
        OrderOwnershipGate::prepareForMutation(audit, metadata, *loaded, orders, _ids);
    if (gate.denial)
        return orderCommandFailure<QString>(*gate.denial);
    const OrderFoundationEntry& order = gate.order;
    if (order.status != QLatin1String("open"))
        return refuseQuantityChange(
            "validation.invalid_status_transition",
            QStringLiteral("Deze bon is niet meer open; regels kunnen niet meer worden gewijzigd."));

    OrderLineRepository lines(_database);
    const auto found = lines.findById(command.lineId);
    // A line of another order gets the same refusal as an unknown id, so a wrong order id can't be
    // used to change it.
    if (!found || found->orderId != order.id)
        return refuseQuantityChange("validation.related_record_not_found",
                                    QStringLiteral("Order line not found."));
    if (found->deletedAt)
        return refuseQuantityChange("validation.related_record_inactive",
                                    QStringLiteral("Order line is inactive."));
    if (isVolgregel(found->lineType, found->parentOrderLineId))
        return refuseQuantityChange(
            "order_line.modifier_quantity_locked",
            QStringLiteral("Het aantal van een optie volgt het aantal van het artikel zelf; pas "
                           "daar het aantal aan."));
    // A discount is one amount (quantity 1) measured against its product line; more of it could exceed
    // what the line costs.
    if (found->lineType == QLatin1String("discount"))
        return refuseQuantityChange(
            "order_line.discount_quantity_locked",
            QStringLiteral("Het aantal van een korting ligt vast; geef een nieuwe korting."));

    TaxRateRepository rates(_database);
    const std::optional<TaxRateEntry> rate = rateOf(rates, found->taxRateId);
    const bool includesTax = rate && rate->priceIncludesTax;
    // The percentage stored on the line wins over the one in the rate table, so a later rate
    // change doesn't reprice it; the table still decides whether the price includes tax. With
    // neither, 0 applies.
    const qint64 basisPoints = found->taxRatePercentBasisPoints.value_or(rate ? rate->rateBps : qint64(0));

    // The command carries a positive number and the stored line supplies the sign: 3 on a line of
    // -1 gives -3. The children below get this signed value too.
    const double signedQuantity = found->quantity >= 0.0 ? command.quantity : -command.quantity;
    OrderLineEntry line = *found;
    line.quantity = signedQuantity;
    line.totalCents = TaxAmountMath::netLineTotalCentsFromCatalogUnit(line.unitPriceCents, includesTax,
                                                                      basisPoints, signedQuantity);
    line.version += 1;
    line.updatedAt = metadata.createdAt;
    lines.update(line);

    const std::vector<OrderLineEntry> orderLines = lines.listAllByOrder(order.id);
    for (const OrderLineEntry& child : orderLines) {
        if (child.parentOrderLineId != line.id)
            continue;
        bool childIncludesTax = false;
        qint64 childBasisPoints = 0;
        // Deposits count at 0 basis points, so there is no tax to take out: a unit price of 15 at
        // quantity 6 totals 90.
        if (child.lineType == QLatin1String("deposit")) {
            childIncludesTax = true;
        } else if (child.lineType == QLatin1String("modifier")) {
            // An option without its own rate id borrows the product line's. Its percentage comes
            // from its own row, then from that rate, then from the product line, and is 0 if none
            // has one.
            const std::optional<TaxRateEntry> childRate =
                rateOf(rates, child.taxRateId ? child.taxRateId : line.taxRateId);
            childIncludesTax = childRate && childRate->priceIncludesTax;
            childBasisPoints =
                child.taxRatePercentBasisPoints
                    ? *child.taxRatePercentBasisPoints
                    : (childRate ? childRate->rateBps : line.taxRatePercentBasisPoints.value_or(0));
        } else {
            continue;
        }
        OrderLineEntry follower = child;
        follower.quantity = signedQuantity;
        // Multiplies before rounding, so the line is rounded as a whole: 33 cents at 1.25 is 41.25
        // and becomes 41 before any included tax is taken out.
        follower.totalCents = TaxAmountMath::netLineTotalCentsFromCatalogLineTotal(
            roundedCents(static_cast<double>(child.unitPriceCents) * signedQuantity), childIncludesTax,
            childBasisPoints);
        follower.version += 1;
        follower.updatedAt = metadata.createdAt;
        lines.update(follower);
    }

    // Takes the updated line, not the one first found, because the ceiling must come from the new
    // quantity. The list was read before the follower writes, which doesn't matter here: just its
    // discount lines are used.
    const std::vector<CappedDiscount> capped = capLineDiscounts(lines, orderLines, line, metadata.createdAt);

    // The new quantity is already written, so a stock failure is logged and the audit event still
    // follows.
    try {
        _voorraad.stemAf(QStringList{order.id}, true);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[voorraad] terugboeken na aantalwijziging mislukt voor %1: %2")
                 .arg(order.id, QString::fromUtf8(error.what())));
    }

    Json snapshot = Json::object();
    snapshot["quantity"] = command.quantity;
    snapshot["totalCents"] = line.totalCents;
    if (!capped.empty())
        snapshot["cappedDiscounts"] = cappedDiscountsJson(capped);
    Json payload = Json::object();
    payload["entityType"] = "order_line";
    payload["entityId"] = line.id;
    payload["snapshot"] = std::move(snapshot);
    RuntimeCompletionAuditWriter(audit, _ids)
        .write(command, payload, QStringLiteral("order_line.quantity_updated"));
    return CommandResult<QString>::success(line.id);
}

} // namespace venquil
