/*
 * Adds an option under an existing line of an open order, either as a taxed modifier line or, when
 * the option's product is a deposit article, as a deposit line without VAT. Execute does the
 * shared checks for both: seller, quantity, name, price, open order, ownership and parent line.
 * Only then does it split, handing deposits to voegStatiegeldToe, which relies on those checks and
 * does not repeat them. Both paths create the line first and then append the same kind of audit
 * event.
 */
#include "core/use_cases/sales/orders/add_option_line_command.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/domain/sales/statiegeld_regel.h"
#include "core/domain/sales/tax_amount_math.h"
#include "core/domain/validation/modifier_prompt_validator.h"
#include "core/domain/validation/order_line_validator.h"
#include "core/domain/validation/product_role_validator.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/use_cases/sales/orders/order_command_support.h"
#include "core/use_cases/sales/orders/order_ownership_gate.h"

#include <cmath>

namespace venquil {

namespace {

CommandResult<QString> refuse(const char* code, const QString& message) {
    return orderCommandFailure<QString>(ValidationIssue{QString::fromLatin1(code), message});
}

// A missing value is written as JSON null instead of being left out, so the key is present in the
// snapshot either way.
void putOptionalNumber(Json& json, const char* key, const std::optional<qint64>& value) {
    if (value)
        json[key] = *value;
    else
        json[key] = nullptr;
}

// Only a missing value becomes null; a text that is present but empty is written as an empty text.
Json addOptionLineNullableText(const std::optional<QString>& value) {
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

QString formatModifierQuantity(double quantity) {
    const double rounded = std::round(quantity);
    // A value within 1e-9 of a whole number counts as whole, so 2.0000000001 prints as "2". The
    // finite test and the 9e15 limit keep the cast within the range of qint64; anything that fails
    // them is printed by the three-decimal form below.
    if (std::isfinite(quantity) && std::fabs(quantity - rounded) < 1e-9 && std::fabs(rounded) < 9e15)
        return QString::number(static_cast<qint64>(rounded));
    return QString::number(quantity, 'f', 3);
}

CommandResult<QString> AddModifierToOrderCommandExecutor::execute(const AddModifierToOrderCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    if (auto refused = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return orderCommandFailure<QString>(*refused);

    // From here on the local quantity carries the direction of the line: 2 becomes -2 when
    // isReturn is set. The later steps use this value and not command.quantity.
    const LineQuantityCheck quantityCheck = signedLineQuantity(command.quantity, command.isReturn);
    if (const auto* refused = std::get_if<ValidationIssue>(&quantityCheck))
        return orderCommandFailure<QString>(*refused);
    const double quantity = std::get<double>(quantityCheck);

    if (auto refused =
            ModifierPromptValidator::validateRequiredName(command.name, QStringLiteral("Order line")))
        return orderCommandFailure<QString>(*refused);
    // The price itself may not be negative, also for a return. The minus sign of a return comes
    // from the quantity alone, otherwise two negatives would give a positive total.
    if (command.priceDeltaCents < 0)
        return refuse("validation.invalid_amount", QStringLiteral("priceDeltaCents must be >= 0."));
    const QString lineType = QStringLiteral("modifier");
    if (auto refused = OrderLineValidator::validateLineType(lineType))
        return orderCommandFailure<QString>(*refused);

    OrderFoundationRepository orders(_database);
    OpenOrderCheck openCheck =
        loadOpenOrder(orders, command.orderId,
                      QStringLiteral("Deze bon is niet meer open; er kunnen geen opties meer bij."));
    if (const auto* refused = std::get_if<ValidationIssue>(&openCheck))
        return orderCommandFailure<QString>(*refused);

    AuditRepository audit(_database);
    OrderOwnershipGateResult gate = OrderOwnershipGate::prepareForMutation(
        audit, metadata, std::get<OrderFoundationEntry>(openCheck), orders, _ids);
    if (gate.denial)
        return orderCommandFailure<QString>(*gate.denial);
    const OrderFoundationEntry& order = gate.order;

    OrderLineRepository lines(_database);
    const auto parent = lines.findById(command.parentLineId);
    if (!parent)
        return refuse("validation.related_record_not_found",
                      QStringLiteral("Hoofdartikel voor deze optie niet gevonden."));
    // The parent is looked up by its id alone, so its order has to be compared here. Without this
    // an option could hang under a line of another bill.
    if (parent->orderId != order.id)
        return refuse("validation.invalid_state",
                      QStringLiteral("Hoofdartikel voor deze optie hoort bij een andere bon."));
    if (parent->deletedAt)
        return refuse("validation.related_record_inactive",
                      QStringLiteral("Hoofdartikel voor deze optie staat niet meer op de bon."));
    // Compares signed quantities, so the direction must match too: an option of 2 under a return
    // line of -2 differs by 4 and is refused. The tolerance absorbs rounding noise in fractional
    // quantities, and the negated form also refuses a NaN, for which each comparison is false.
    if (!(std::fabs(quantity - parent->quantity) < 1e-9))
        return refuse("validation.invalid_state",
                      QStringLiteral("Aantal van deze optie (") + formatModifierQuantity(quantity) +
                          QStringLiteral(") moet gelijk zijn aan het aantal van \"") + parent->name +
                          QStringLiteral("\" (") + formatModifierQuantity(parent->quantity) +
                          QStringLiteral(")."));

    // These start as the caller's values and are overwritten together when an option product is
    // given, so that name, tax rate and revenue group then come from the same product.
    QString name = command.name;
    std::optional<QString> taxRateId = command.taxRateId;
    std::optional<QString> revenueGroupId = command.revenueGroupId;
    if (command.modifierProductId) {
        const auto product = ProductRepository(_database).findById(*command.modifierProductId);
        if (!product)
            return refuse("validation.related_record_not_found",
                          QStringLiteral("Condimentproduct niet gevonden."));
        if (!product->isActive || product->deletedAt)
            return refuse("validation.related_record_inactive",
                          QStringLiteral("Condimentproduct is inactief."));
        if (auto refused = ProductRoleValidator::validateModifierProductRole(product->productRole))
            return orderCommandFailure<QString>(*refused);
        // Leaves before the tax rate is resolved: a deposit needs none, so a parent without a rate
        // does not stop it.
        if (isStatiegeldArtikelType(product->productType))
            return voegStatiegeldToe(command, order, *parent, *product, quantity, audit);
        name = product->name;
        taxRateId = product->taxRateId;
        revenueGroupId = product->revenueGroupId;
    }

    // An id that is given but empty is not replaced by the parent's: the option then has no rate.
    if (!taxRateId)
        taxRateId = parent->taxRateId;
    if (!taxRateId || taxRateId->isEmpty())
        return refuse(
            "validation.invalid_state",
            QStringLiteral("Modifier heeft een BTW-tarief nodig (ontbreekt op bovenliggende regel)."));
    const auto rate = TaxRateRepository(_database).findById(*taxRateId);
    if (!rate)
        return refuse("validation.related_record_not_found", QStringLiteral("BTW-tarief niet gevonden."));
    if (!rate->isActive || rate->deletedAt)
        return refuse("validation.related_record_inactive", QStringLiteral("BTW-tarief is inactief."));

    // The price is in catalogue form and the total is net, so the rate decides whether tax is
    // taken out. At 2100 basis points, 121 cents including tax times 2 gives 200 net; 100 cents
    // excluding tax times 2 also gives 200.
    const qint64 totalCents = TaxAmountMath::netLineTotalCentsFromCatalogUnit(
        command.priceDeltaCents, rate->priceIncludesTax, rate->rateBps, quantity);
    // The total must point the same way as the line. Zero passes in both directions, which lets a
    // free option through.
    if (command.isReturn) {
        if (totalCents > 0)
            return refuse("validation.invalid_amount",
                          QStringLiteral("Return line totals must not be positive."));
    } else if (totalCents < 0) {
        return refuse("validation.invalid_amount", QStringLiteral("totalCents must be >= 0 in Stage 3A."));
    }

    OrderLineEntry line = newOrderLine(command.lineId, order, metadata);
    line.parentOrderLineId = parent->id;
    line.productId = command.modifierProductId;
    line.lineType = lineType;
    line.name = name;
    line.quantity = quantity;
    // Both price fields hold the price of one unit as given in the command; only totalCents
    // includes the quantity.
    line.unitPriceCents = command.priceDeltaCents;
    line.priceDeltaCents = command.priceDeltaCents;
    line.totalCents = totalCents;
    line.taxRateId = taxRateId;
    line.taxRatePercentBasisPoints = rate->rateBps;
    // Unlike the tax rate, an empty revenue group does fall back to that of the parent line.
    line.revenueGroupId =
        revenueGroupId && !revenueGroupId->isEmpty() ? revenueGroupId : parent->revenueGroupId;
    // The price id and type are copied from the command for the record; no price is looked up for
    // an option.
    line.appliedProductPriceId = command.appliedProductPriceId;
    line.appliedPriceType = command.appliedPriceType;
    lines.create(line);

    Json snapshot = Json::object();
    snapshot["orderId"] = order.id;
    snapshot["parentOrderLineId"] = parent->id;
    snapshot["lineType"] = lineType;
    snapshot["name"] = name;
    snapshot["quantity"] = quantity;
    snapshot["unitPriceCents"] = line.unitPriceCents;
    snapshot["catalogUnitPriceCents"] = line.unitPriceCents;
    snapshot["taxPriceIncludesTax"] = rate->priceIncludesTax;
    putOptionalNumber(snapshot, "taxRatePercentBasisPoints", line.taxRatePercentBasisPoints);
    snapshot["productId"] = addOptionLineNullableText(line.productId);
    snapshot["appliedProductPriceId"] = addOptionLineNullableText(line.appliedProductPriceId);
    snapshot["appliedPriceType"] = addOptionLineNullableText(line.appliedPriceType);
    snapshot["priceDeltaCents"] = command.priceDeltaCents;
    snapshot["totalCents"] = totalCents;
    appendOrderLineAudit(audit, _ids, QStringLiteral("order_line.modifier_added"), metadata, line,
                         std::move(snapshot));
    return CommandResult<QString>::success(command.lineId);
}

// Expects execute to have verified the order, the parent and the product, the signed quantity and
// a price of 0 or more. With 25 cents a quantity of 2 totals 50, and a return of -2 totals -50.
// The caller passes its own audit repository along so both paths append through the same one.
CommandResult<QString> AddModifierToOrderCommandExecutor::voegStatiegeldToe(
    const AddModifierToOrderCommand& command, const OrderFoundationEntry& order, const OrderLineEntry& parent,
    const ProductEntry& depositProduct, double quantity, AuditRepository& audit) {
    const CommandMetadata& metadata = command.metadata;
    // A deposit carries no VAT; a return deposit line is negative.
    const qint64 totalCents =
        TaxAmountMath::netLineTotalCentsFromCatalogUnit(command.priceDeltaCents, true, 0, quantity);

    // No tax rate, percentage or revenue group is filled in here, and the snapshot below leaves
    // out the tax keys that a modifier line has.
    OrderLineEntry line = newOrderLine(command.lineId, order, metadata);
    line.parentOrderLineId = parent.id;
    line.productId = depositProduct.id;
    line.lineType = QStringLiteral("deposit");
    // As with other option products, the name comes from the product, so the name in the command
    // does not reach the line.
    line.name = depositProduct.name;
    line.quantity = quantity;
    line.unitPriceCents = command.priceDeltaCents;
    line.priceDeltaCents = command.priceDeltaCents;
    line.totalCents = totalCents;
    line.appliedProductPriceId = command.appliedProductPriceId;
    line.appliedPriceType = command.appliedPriceType;
    OrderLineRepository(_database).create(line);

    Json snapshot = Json::object();
    snapshot["orderId"] = order.id;
    snapshot["parentOrderLineId"] = parent.id;
    snapshot["lineType"] = line.lineType;
    snapshot["name"] = line.name;
    snapshot["quantity"] = quantity;
    snapshot["unitPriceCents"] = line.unitPriceCents;
    snapshot["productId"] = depositProduct.id;
    snapshot["priceDeltaCents"] = command.priceDeltaCents;
    snapshot["totalCents"] = totalCents;
    appendOrderLineAudit(audit, _ids, QStringLiteral("order_line.modifier_added"), metadata, line,
                         std::move(snapshot));
    return CommandResult<QString>::success(command.lineId);
}

} // namespace venquil
