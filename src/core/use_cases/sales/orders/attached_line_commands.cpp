/*
 * Attaches a note, a discount or a reason line (representation, own use or waste) to a product
 * line of an open order. Execute checks the seller, order, ownership, parent and tax rate for all
 * kinds, then works out the amounts for the requested kind. Discounts go through
 * insertDiscountLine, and all kinds end in insertLine, the one place that writes the new line and
 * its audit event. A reason line also sets the price of the parent to zero, through a callback
 * that insertLine runs between those two writes.
 */
#include "core/use_cases/sales/orders/attached_line_commands.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/domain/catalogue/tax_rate_entry.h"
#include "core/domain/sales/tax_amount_math.h"
#include "core/domain/validation/modifier_prompt_validator.h"
#include "core/domain/validation/order_line_validator.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/use_cases/sales/orders/line_discounts.h"
#include "core/use_cases/sales/orders/order_command_support.h"
#include "core/use_cases/sales/orders/order_ownership_gate.h"

#include <algorithm>
#include <cmath>

namespace venquil {

namespace {

CommandResult<QString> refuseAttached(const char* code, const QString& message) {
    return orderCommandFailure<QString>(ValidationIssue{QString::fromLatin1(code), message});
}

// Decides which kinds take the branch that zeroes the parent. A new kind that is not listed here
// and has no case of its own in the switch of execute would be stored as a note.
bool isReasonKind(PosOrderAttachedLineKind kind) {
    return kind == PosOrderAttachedLineKind::representation || kind == PosOrderAttachedLineKind::ownUse ||
           kind == PosOrderAttachedLineKind::waste;
}

// The trimmed text, or the fallback when it is missing or empty.
QString trimmedOr(const std::optional<QString>& text, const QString& fallback) {
    // Text made up only of blanks counts as missing, because the test is done after trimming.
    const QString trimmed = text ? text->trimmed() : QString();
    return trimmed.isEmpty() ? fallback : trimmed;
}

// Euros with two decimals and a decimal point, for cents of 0 or more.
QString euros(qint64 cents) {
    // The cents are padded to two digits: 1205 gives "12.05", where without padding it would read
    // "12.5".
    return QString::number(cents / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

Json attachedNullableText(const std::optional<QString>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json nullableNumber(const std::optional<qint64>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Far above any real amount: keeps a percentage of a huge line from leaving the range of cents.
constexpr double kMaxPercentDiscountCents = 1e15;

} // namespace

// These names go into the audit event as attachKind and differ from the stored line types, for
// example ownUse here against own_use there.
QString toString(PosOrderAttachedLineKind kind) {
    switch (kind) {
    case PosOrderAttachedLineKind::note:
        return QStringLiteral("note");
    case PosOrderAttachedLineKind::discountFromGrossCents:
        return QStringLiteral("discountFromGrossCents");
    case PosOrderAttachedLineKind::discountFromPercentOfParentGross:
        return QStringLiteral("discountFromPercentOfParentGross");
    case PosOrderAttachedLineKind::representation:
        return QStringLiteral("representation");
    case PosOrderAttachedLineKind::ownUse:
        return QStringLiteral("ownUse");
    case PosOrderAttachedLineKind::waste:
        return QStringLiteral("waste");
    }
    return QString();
}

// Several kinds can share a line type: both discount kinds are stored as "discount", so the line
// itself does not tell whether a percentage or an amount was asked for. A value outside the enum
// gives a null string.
QString attachedLineType(PosOrderAttachedLineKind kind) {
    switch (kind) {
    case PosOrderAttachedLineKind::note:
        return QStringLiteral("note");
    case PosOrderAttachedLineKind::discountFromGrossCents:
    case PosOrderAttachedLineKind::discountFromPercentOfParentGross:
        return QStringLiteral("discount");
    case PosOrderAttachedLineKind::representation:
        return QStringLiteral("representation");
    case PosOrderAttachedLineKind::ownUse:
        return QStringLiteral("own_use");
    case PosOrderAttachedLineKind::waste:
        return QStringLiteral("waste");
    }
    return QString();
}

CommandResult<QString>
AddAttachedOrderLineCommandExecutor::execute(const AddAttachedOrderLineCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    if (auto refused = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return orderCommandFailure<QString>(*refused);
    if (auto refused =
            ModifierPromptValidator::validateRequiredName(command.name, QStringLiteral("Order line")))
        return orderCommandFailure<QString>(*refused);

    OrderFoundationRepository orders(_database);
    OpenOrderCheck openCheck =
        loadOpenOrder(orders, command.orderId,
                      QStringLiteral("Deze bon is niet meer open; er kunnen geen regels meer bij."));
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
        return refuseAttached("validation.related_record_not_found",
                              QStringLiteral("Parent order line not found."));
    if (parent->orderId != order.id)
        return refuseAttached("validation.invalid_state",
                              QStringLiteral("Parent line must belong to same order."));
    if (parent->deletedAt)
        return refuseAttached("validation.related_record_inactive",
                              QStringLiteral("Parent order line is inactive."));
    // Excludes other line types as parent, so a discount or note cannot be attached to another
    // discount, a modifier or a deposit.
    if (parent->lineType != QLatin1String("product"))
        return refuseAttached("validation.invalid_state",
                              QStringLiteral("Alleen productregels ondersteunen deze actie."));

    // The new line takes over the tax rate of its parent, so the rate must exist and be active for
    // every kind, even for a note that carries no amount.
    if (!parent->taxRateId || parent->taxRateId->isEmpty())
        return refuseAttached("validation.invalid_state", QStringLiteral("Parentregel mist BTW-tarief."));
    const auto rate = TaxRateRepository(_database).findById(*parent->taxRateId);
    if (!rate)
        return refuseAttached("validation.related_record_not_found",
                              QStringLiteral("BTW-tarief niet gevonden."));
    if (!rate->isActive || rate->deletedAt)
        return refuseAttached("validation.related_record_inactive",
                              QStringLiteral("BTW-tarief is inactief."));

    // Read before anything is written, so the list does not contain the new line. The discount
    // branches use it to find what can still be discounted, and the reason branch to find the
    // discounts it has to cap.
    const std::vector<OrderLineEntry> orderLines = lines.listAllByOrder(order.id);

    if (isReasonKind(command.kind)) {
        if (!(std::isfinite(command.quantity) && command.quantity > 0.0))
            return refuseAttached("validation.invalid_amount", QStringLiteral("Quantity must be > 0."));
        const QString lineType = attachedLineType(command.kind);
        // Thanks to the fallbacks neither reason field is empty when it reaches the validator, so
        // a command without a reason is still accepted on that point.
        const QString reasonCode = trimmedOr(command.reasonCode, QStringLiteral("inventory.reporting.stub"));
        const QString reasonText =
            trimmedOr(command.reasonText, QStringLiteral("Voorraadrapportage: nog niet gekoppeld (stub)."));
        if (auto refused = OrderLineValidator::validateReasonFields(lineType, reasonCode, reasonText))
            return orderCommandFailure<QString>(*refused);

        // The value is worked out from the parent's unit price, which is possible only now: the
        // callback below sets that price to 0. The net total comes first because the gross
        // calculation needs it as input.
        const qint64 net = TaxAmountMath::netLineTotalCentsFromCatalogUnit(
            parent->unitPriceCents, rate->priceIncludesTax, rate->rateBps, command.quantity);
        const qint64 value = TaxAmountMath::grossPayableCentsForCatalogBackedLine(
            parent->unitPriceCents, net, rate->rateBps, command.quantity);

        ChildLine child;
        child.lineType = lineType;
        // The line itself costs nothing, so this field is where the gross value written off is
        // kept. For a parent whose price is already 0 the value is 0 and the field stays unset.
        if (value >= 1)
            child.priceDeltaCents = value;
        child.quantity = command.quantity;
        child.reasonCode = reasonCode;
        child.reasonText = reasonText;
        child.totalCents = 0;
        child.unitPriceCents = 0;
        // The product line now costs nothing, so no discount can stay on it.
        const auto zeroParent = [&]() -> std::optional<Json> {
            // Works on a copy, so the parent entry that insertLine receives keeps its old price.
            // The version goes up by one and the update time is that of the command.
            OrderLineEntry zeroed = *parent;
            zeroed.unitPriceCents = 0;
            zeroed.totalCents = 0;
            zeroed.version += 1;
            zeroed.updatedAt = metadata.createdAt;
            lines.update(zeroed);
            // The changed parent is passed separately because orderLines was read earlier and
            // still holds its old price.
            const std::vector<CappedDiscount> capped =
                capLineDiscounts(lines, orderLines, zeroed, metadata.createdAt);
            // With no value returned, insertLine leaves the cappedDiscounts key out of the
            // snapshot altogether.
            if (capped.empty())
                return std::nullopt;
            return cappedDiscountsJson(capped);
        };
        // The callback captures locals by reference. That holds because insertLine calls it before
        // returning; it must not be stored and run later.
        return insertLine(command, child, order, *parent, *rate, audit, zeroParent);
    }

    switch (command.kind) {
    case PosOrderAttachedLineKind::discountFromPercentOfParentGross: {
        const std::optional<double> percent = command.discountPercent;
        // Written as negated comparisons so that a NaN is refused as well. Exactly 100 percent is
        // allowed, 0 is not.
        if (!percent || !(*percent > 0.0) || !(*percent <= 100.0))
            return refuseAttached("validation.invalid_amount",
                                  QStringLiteral("Kortingpercentage moet tussen 0 en 100 liggen."));
        const qint64 parentGross = lineGrossPayableCents(*parent);
        // Taken from the gross amount of the parent line and rounded to whole cents: 15 percent of
        // 333 is 49.95 and becomes 50, while 1 percent of 30 is 0.3, becomes 0 and is refused
        // below.
        double raw = std::round(static_cast<double>(parentGross) * *percent / 100.0);
        // The limit has to be applied before the cast, since converting a double outside the range
        // of qint64 is undefined behaviour.
        raw = std::clamp(raw, 0.0, kMaxPercentDiscountCents);
        qint64 discount = static_cast<qint64>(raw);
        if (discount < 1)
            return refuseAttached("validation.invalid_amount", QStringLiteral("Berekende korting is €0."));
        // A percentage is lowered to what is left instead of refused: a discount of 125 with 100
        // left becomes 100. Only when nothing is left does it fail, with a different message from
        // a percentage that rounds to 0.
        discount = std::min(discount, remainingDiscountHeadroomGrossCents(orderLines, *parent));
        if (discount <= 0)
            return refuseAttached("validation.invalid_amount",
                                  QStringLiteral("Geen resterend kortingsbedrag op deze regel."));
        return insertDiscountLine(command, discount, order, *parent, *rate, audit);
    }
    case PosOrderAttachedLineKind::discountFromGrossCents: {
        const std::optional<qint64> discount = command.discountGrossCents;
        if (!discount || *discount <= 0)
            return refuseAttached("validation.invalid_amount",
                                  QStringLiteral("Korting (bruto) moet > €0 zijn."));
        // An exact amount is not lowered, in contrast to a percentage. If 800 is asked and 700 is
        // left, the command is refused and the message names 7.00 as the maximum.
        const qint64 headroom = remainingDiscountHeadroomGrossCents(orderLines, *parent);
        if (headroom < *discount)
            return refuseAttached(
                "validation.invalid_amount",
                QStringLiteral("Korting is groter dan resterend bedrag op deze regel (max €") +
                    euros(headroom) + QStringLiteral(" bruto)."));
        return insertDiscountLine(command, *discount, order, *parent, *rate, audit);
    }
    case PosOrderAttachedLineKind::note:
    // The reason kinds have already returned above, so this is reached by a note or by a value
    // outside the enum, and both are stored as a note.
    default: {
        ChildLine child;
        child.lineType = QStringLiteral("note");
        child.quantity = 1.0;
        return insertLine(command, child, order, *parent, *rate, audit);
    }
    }
}

// Takes the discount as a positive gross amount and turns it into a line with a negative unit
// price. Keeping the discount within what is left on the parent is up to the caller.
CommandResult<QString> AddAttachedOrderLineCommandExecutor::insertDiscountLine(
    const AddAttachedOrderLineCommand& command, qint64 discountGrossCents, const OrderFoundationEntry& order,
    const OrderLineEntry& parent, const TaxRateEntry& rate, AuditRepository& audit) {
    const DiscountLineAmounts amounts = discountLineAmounts(discountGrossCents, rate.rateBps);
    if (amounts.grossCents < 1)
        return refuseAttached("validation.invalid_amount", QStringLiteral("Berekende korting is €0."));
    if (amounts.unitPriceCents >= 0)
        return refuseAttached("validation.invalid_amount",
                              QStringLiteral("unitPriceCents must be < 0 for discount lines."));
    if (amounts.totalCents > 0)
        return refuseAttached("validation.invalid_amount",
                              QStringLiteral("Discount line totals must be <= 0."));
    ChildLine child;
    child.lineType = QStringLiteral("discount");
    // Kept as a positive gross amount, whereas the unit price is negative and the total is 0 or
    // less. The quantity is fixed at 1 whatever the command says, because the amount already
    // covers the whole line.
    child.priceDeltaCents = amounts.grossCents;
    child.quantity = 1.0;
    child.totalCents = amounts.totalCents;
    child.unitPriceCents = amounts.unitPriceCents;
    return insertLine(command, child, order, parent, rate, audit);
}

// Last step for all kinds. It checks the signs once more against the line type, so amounts
// prepared by any branch meet the same rules before the write: discounts total 0 or less with a
// negative unit price, other lines total 0 or more.
CommandResult<QString> AddAttachedOrderLineCommandExecutor::insertLine(
    const AddAttachedOrderLineCommand& command, const ChildLine& child, const OrderFoundationEntry& order,
    const OrderLineEntry& parent, const TaxRateEntry& rate, AuditRepository& audit,
    const std::function<std::optional<Json>()>& afterInsert) {
    const CommandMetadata& metadata = command.metadata;
    if (auto refused = OrderLineValidator::validateLineType(child.lineType))
        return orderCommandFailure<QString>(*refused);
    const bool isDiscount = child.lineType == QLatin1String("discount");
    if (isDiscount) {
        if (child.totalCents > 0)
            return refuseAttached("validation.invalid_amount",
                                  QStringLiteral("Discount line totals must be <= 0."));
    } else if (child.totalCents < 0) {
        return refuseAttached("validation.invalid_amount",
                              QStringLiteral("totalCents must be >= 0 in Stage 3A."));
    }
    if ((child.lineType == QLatin1String("product") || child.lineType == QLatin1String("modifier")) &&
        child.unitPriceCents < 0)
        return refuseAttached("validation.invalid_amount",
                              QStringLiteral("unitPriceCents must be >= 0 for product/modifier lines."));
    if (isDiscount && child.unitPriceCents >= 0)
        return refuseAttached("validation.invalid_amount",
                              QStringLiteral("unitPriceCents must be < 0 for discount lines."));

    OrderLineEntry line = newOrderLine(command.lineId, order, metadata);
    line.parentOrderLineId = parent.id;
    line.lineType = child.lineType;
    line.name = command.name;
    line.quantity = child.quantity;
    line.unitPriceCents = child.unitPriceCents;
    line.priceDeltaCents = child.priceDeltaCents;
    line.totalCents = child.totalCents;
    // Tax rate and revenue group are those of the parent, so that a discount counts against the
    // same rate and group as the product it lowers. The percentage comes from the rate record as
    // just read, not from the parent line.
    line.taxRateId = parent.taxRateId;
    line.taxRatePercentBasisPoints = rate.rateBps;
    line.revenueGroupId = parent.revenueGroupId;
    line.reasonCode = child.reasonCode;
    line.reasonText = child.reasonText;
    OrderLineRepository(_database).create(line);

    // Runs after the new line exists and before the event is written, because its result belongs
    // in that event. The test is needed as calling an empty std::function throws.
    const std::optional<Json> cappedDiscounts = afterInsert ? afterInsert() : std::nullopt;

    Json snapshot = Json::object();
    snapshot["orderId"] = order.id;
    snapshot["parentOrderLineId"] = parent.id;
    snapshot["lineType"] = line.lineType;
    // Records the requested kind next to the line type, which keeps a percentage discount
    // distinguishable from a fixed one.
    snapshot["attachKind"] = toString(command.kind);
    snapshot["name"] = line.name;
    snapshot["quantity"] = line.quantity;
    snapshot["unitPriceCents"] = line.unitPriceCents;
    snapshot["taxPriceIncludesTax"] = rate.priceIncludesTax;
    snapshot["priceDeltaCents"] = nullableNumber(line.priceDeltaCents);
    snapshot["totalCents"] = line.totalCents;
    snapshot["taxRatePercentBasisPoints"] = rate.rateBps;
    snapshot["reasonCode"] = attachedNullableText(line.reasonCode);
    snapshot["reasonText"] = attachedNullableText(line.reasonText);
    if (cappedDiscounts)
        snapshot["cappedDiscounts"] = *cappedDiscounts;
    appendOrderLineAudit(audit, _ids, QStringLiteral("order_line.attached"), metadata, line,
                         std::move(snapshot));
    return CommandResult<QString>::success(command.lineId);
}

} // namespace venquil
