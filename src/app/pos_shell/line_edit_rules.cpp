/*
 * Decides what an edit on the bill may do and works out the values for it, while the state is only
 * read. Most answers are a plan, a refusal text for the operator, or neither when there is no
 * active order; carrying them out is left to the caller. The planning functions share one path:
 * find the parent line in the state, refuse if it does not fit, then fill in a plan. The kitchen
 * functions turn quantity edits into differences per line, and the last two pick the path for a
 * return or for clearing the order.
 */
#include "app/pos_shell/line_edit_rules.h"

#include "app/pos_shell/pos_shell_state.h"
#include "core/domain/catalogue/product_price_entry.h"
#include "core/domain/sales/order_entries.h"
#include "core/domain/validation/product_role_validator.h"
#include "core/use_cases/sales/orders/attached_line_commands.h"
#include "core/use_cases/sales/orders/product_price_resolver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace venquil {

namespace line_edit_rules_detail {

bool isProductLine(const PosOrderLineView& line) {
    return line.lineType == QLatin1String("product");
}

// The parent of a child line on a bill line: its newest order line, which must be a product line.
struct AttachParent {
    // attachParentFor sets exactly one of the two, so callers test `refusal` before they
    // dereference `line`.
    std::optional<PosOrderLineView> line;
    std::optional<QString> refusal;
};

AttachParent attachParentFor(const PosShellState& state, const PosReceiptLineView& receiptLine) {
    // A line that is no longer in the state gets the same refusal as a line that is not a product.
    const std::optional<PosOrderLineView> parent = posLineByIdFromState(state, receiptLine.mutationLineId());
    if (!parent || !isProductLine(*parent))
        return {std::nullopt, QString::fromLatin1(PosLineEditTexts::kAlleenOpProductregels)};
    return {parent, std::nullopt};
}

PosAttachedLinePlan attachedPlanFor(const PosShellState& state, const PosOrderLineView& parent,
                                    PosOrderAttachedLineKind kind, const QString& name, double quantity) {
    PosAttachedLinePlan plan;
    // The parent's own order goes first, because the lines of a bill can belong to different
    // orders. The callers here have already checked for an active order, so the empty string is
    // not reached through them.
    plan.orderId = parent.orderId.value_or(state.activeOrderId().value_or(QString()));
    plan.parentLineId = parent.id;
    plan.kind = kind;
    plan.name = name;
    plan.quantity = quantity;
    return plan;
}

// Refuses only on a product that is found and marked noDiscount. A line without a product, or with
// one that is not in the state's list, can get a discount.
bool productRefusesDiscount(const PosShellState& state, const PosOrderLineView& parent) {
    if (!parent.productId)
        return false;
    for (const PosProductView& product : state.products()) {
        if (product.id == *parent.productId)
            return product.noDiscount;
    }
    return false;
}

// The shared checks of both discount kinds. The plan that comes back has no percentage or amount
// yet; the caller adds it.
PosAttachedLineDecision discountDecision(const PosShellState& state, const PosReceiptLineView& receiptLine,
                                         PosOrderAttachedLineKind kind, const QString& name) {
    if (!state.activeOrderId())
        return {};
    const AttachParent parent = attachParentFor(state, receiptLine);
    if (parent.refusal)
        return {parent.refusal, std::nullopt};
    if (productRefusesDiscount(state, *parent.line))
        return {QString::fromLatin1(PosLineEditTexts::kGeenKortingToegestaan), std::nullopt};
    return {std::nullopt, attachedPlanFor(state, *parent.line, kind, name, 1.0)};
}

} // namespace line_edit_rules_detail

// Returns a copy, so the result stays usable after the state's lines change.
std::optional<PosOrderLineView> posLineByIdFromState(const PosShellState& state, const QString& lineId) {
    using namespace line_edit_rules_detail;
    for (const PosOrderLineView& line : state.lines()) {
        if (line.id == lineId)
            return line;
    }
    return std::nullopt;
}

// An unknown line id does not give an empty result: like a line without its own order, it falls
// back to the active order.
std::optional<QString> posOrderIdVoorRegel(const PosShellState& state, const QString& lineId) {
    using namespace line_edit_rules_detail;
    const std::optional<PosOrderLineView> line = posLineByIdFromState(state, lineId);
    if (line && line->orderId)
        return line->orderId;
    return state.activeOrderId();
}

// Groups stand in the order in which their order first appears, and ids keep the given order.
// Lines a, b, c of orders 1, 2, 1 give (1: a, c) and (2: b). An id for which no order is found is
// left out.
QList<std::pair<QString, QStringList>> posGroupLineIdsByOrder(const PosShellState& state,
                                                              const QStringList& lineIds) {
    using namespace line_edit_rules_detail;
    QList<std::pair<QString, QStringList>> groups;
    for (const QString& lineId : lineIds) {
        const std::optional<QString> orderId = posOrderIdVoorRegel(state, lineId);
        if (!orderId)
            continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& entry) { return entry.first == *orderId; });
        if (group == groups.end())
            groups.append({*orderId, QStringList{lineId}});
        else
            group->second.append(lineId);
    }
    return groups;
}

bool posQuantityRemovesLine(double quantity) {
    using namespace line_edit_rules_detail;
    // Written as a negation so that NaN, which is not greater than 0, also counts as removal, just
    // like 0 and negative quantities.
    return !(quantity > 0);
}

PosKitchenQuantityChanges posKitchenChangeForQuantity(const std::optional<OrderLineEntry>& before,
                                                      double newQuantity) {
    using namespace line_edit_rules_detail;
    // Only the difference is reported: from 2 to 5 gives +3, from 5 to 2 gives -3. Without an
    // earlier line or without a change the result is empty.
    if (!before || before->quantity == newQuantity)
        return {};
    return {{before->id, newQuantity - before->quantity}};
}

// The quantities come from the lines as read, so they must be read before the removal. A removed
// line of 3 gives -3, and an id that is not among the lines read gives nothing.
PosKitchenQuantityChanges posKitchenChangeForRemoval(const std::vector<OrderLineEntry>& linesRead,
                                                     const QStringList& removedIds) {
    using namespace line_edit_rules_detail;
    PosKitchenQuantityChanges changes;
    for (const OrderLineEntry& line : linesRead) {
        if (removedIds.contains(line.id))
            changes.insert(line.id, -line.quantity);
    }
    return changes;
}

PosKitchenQuantityChanges posKitchenChangeForClear(const std::vector<OrderLineEntry>& linesRead) {
    using namespace line_edit_rules_detail;
    PosKitchenQuantityChanges changes;
    for (const OrderLineEntry& line : linesRead) {
        // Clearing reports only the lines without a parent. posKitchenChangeForRemoval differs: it
        // also reports a child line when its id is named.
        if (!line.parentOrderLineId)
            changes.insert(line.id, -line.quantity);
    }
    return changes;
}

QString posDiscountPercentLineName(double percent) {
    using namespace line_edit_rules_detail;
    // One decimal, with a point: 10 gives "Korting (10.0%)".
    return QStringLiteral("Korting (") + QString::number(percent, 'f', 1) + QStringLiteral("%)");
}

PosAttachedLineDecision posPlanReasonLine(const PosShellState& state, const PosReceiptLineView& receiptLine,
                                          PosOrderAttachedLineKind kind) {
    using namespace line_edit_rules_detail;
    if (!state.activeOrderId())
        return {};
    QString name;
    // Only these three kinds are accepted. Another kind is a programming error and throws, but
    // only once there is an active order, since that test comes first.
    switch (kind) {
    case PosOrderAttachedLineKind::waste:
        name = QStringLiteral("Breuk");
        break;
    case PosOrderAttachedLineKind::ownUse:
        name = QStringLiteral("Eigen gebruik");
        break;
    case PosOrderAttachedLineKind::representation:
        name = QStringLiteral("Representatie");
        break;
    default:
        throw std::invalid_argument("posPlanReasonLine: not a reason kind");
    }
    const AttachParent parent = attachParentFor(state, receiptLine);
    if (parent.refusal)
        return {parent.refusal, std::nullopt};
    // Takes over the parent's quantity, so a reason on a line of 3 covers all 3. Discounts and
    // notes always have quantity 1.
    return {std::nullopt, attachedPlanFor(state, *parent.line, kind, name, parent.line->quantity)};
}

PosAttachedLineDecision posPlanDiscountPercent(const PosShellState& state,
                                               const PosReceiptLineView& receiptLine, double percent) {
    using namespace line_edit_rules_detail;
    PosAttachedLineDecision decision =
        discountDecision(state, receiptLine, PosOrderAttachedLineKind::discountFromPercentOfParentGross,
                         posDiscountPercentLineName(percent));
    // There is no plan without an active order or after a refusal. The plan carries the exact
    // percentage, while the name shows it rounded to one decimal.
    if (decision.plan)
        decision.plan->discountPercent = percent;
    return decision;
}

PosAttachedLineDecision posPlanDiscountGrossCents(const PosShellState& state,
                                                  const PosReceiptLineView& receiptLine, qint64 grossCents) {
    using namespace line_edit_rules_detail;
    PosAttachedLineDecision decision = discountDecision(
        state, receiptLine, PosOrderAttachedLineKind::discountFromGrossCents, QStringLiteral("Korting"));
    if (decision.plan)
        decision.plan->discountGrossCents = grossCents;
    return decision;
}

// Skips the discount check, so a product that refuses discounts can still get a note.
PosAttachedLineDecision posPlanNote(const PosShellState& state, const PosReceiptLineView& receiptLine,
                                    const QString& text) {
    using namespace line_edit_rules_detail;
    if (!state.activeOrderId())
        return {};
    const AttachParent parent = attachParentFor(state, receiptLine);
    if (parent.refusal)
        return {parent.refusal, std::nullopt};
    return {std::nullopt,
            attachedPlanFor(state, *parent.line, PosOrderAttachedLineKind::note, text.trimmed(), 1.0)};
}

PosModifierParent posResolveModifierParentProductLineId(const PosShellState& state) {
    using namespace line_edit_rules_detail;
    const std::optional<QString>& selected = state.selectedLineId();
    // No selection, a blank id and an id that is not among the lines all end in the same refusal,
    // which asks for a main item.
    const std::optional<PosOrderLineView> line =
        selected && !selected->trimmed().isEmpty() ? posLineByIdFromState(state, *selected) : std::nullopt;
    if (!line)
        return {std::nullopt, QString::fromLatin1(PosLineEditTexts::kSelecteerHoofdartikelOpBon)};
    // Tested apart from the other line types because a selected modifier has its own text. A
    // product line that has a parent itself falls through to the last refusal.
    if (line->lineType == QLatin1String("modifier"))
        return {std::nullopt, QString::fromLatin1(PosLineEditTexts::kSelecteerHoofdartikel)};
    if (line->lineType == QLatin1String("product") && !line->parentOrderLineId)
        return {line->id, std::nullopt};
    return {std::nullopt, QString::fromLatin1(PosLineEditTexts::kGeenCondimentMogelijk)};
}

double posModifierQuantityForParent(const PosShellState& state, const QString& parentLineId) {
    using namespace line_edit_rules_detail;
    const std::optional<PosOrderLineView> parent = posLineByIdFromState(state, parentLineId);
    // The sign is dropped, so a returned parent of -2 gives a modifier quantity of 2. An unknown
    // parent gives 1.
    return parent ? std::abs(parent->quantity) : 1.0;
}

PosModifierPriceMode posModifierPriceMode(const QString& priceMode) {
    using namespace line_edit_rules_detail;
    // A blank mode counts as "product_price". The mode is returned even when the validator rejects
    // it, so the message beside it has to be checked before the mode is used.
    QString mode = priceMode.trimmed();
    if (mode.isEmpty())
        mode = QStringLiteral("product_price");
    const std::optional<ValidationIssue> issue = ProductRoleValidator::validateModifierLinkPriceMode(mode);
    return {mode, issue ? std::optional<QString>(issue->message) : std::nullopt};
}

PosModifierPrice posModifierPrice(const QString& mode, const std::optional<qint64>& priceDeltaCents,
                                  const std::vector<ProductPriceEntry>& activePrices, const QString& priceKey,
                                  const QDateTime& nowUtc) {
    using namespace line_edit_rules_detail;
    PosModifierPrice price;
    // Returns before the price list is looked at, so a free modifier needs no catalogue price.
    if (mode == QLatin1String("free"))
        return price;
    if (mode == QLatin1String("override_price")) {
        // Here the delta is the whole unit price and is not added to a catalogue price; a missing
        // one counts as 0. A negative value stays in the result next to the refusal, so the
        // refusal has to be read first.
        price.unitPriceCents = priceDeltaCents.value_or(0);
        if (price.unitPriceCents < 0)
            price.refusal = QString::fromLatin1(PosLineEditTexts::kNegatievePrijsDelta);
        return price;
    }
    // Every mode other than the two above needs a catalogue price. The empty list is caught before
    // the resolver so that it gets its own text.
    if (activePrices.empty()) {
        price.refusal = QString::fromLatin1(PosLineEditTexts::kGeenCatalogusprijsCondiment);
        return price;
    }
    // Only ProductPriceStateError becomes a refusal, with its message as the text. Other
    // exceptions go on to the caller.
    try {
        const ResolvedProductPrice resolved =
            ProductPriceResolver().resolveFromEntries(priceKey, activePrices, nowUtc);
        price.unitPriceCents = resolved.unitPriceCents;
        price.appliedProductPriceId = resolved.productPriceId;
        price.appliedPriceType = resolved.resolvedPriceType;
    } catch (const ProductPriceStateError& error) {
        price.refusal = QString::fromUtf8(error.what());
    }
    return price;
}

PosPendingReturnStep posPendingReturnStep(const PosShellState& state) {
    using namespace line_edit_rules_detail;
    // Tested first, so a table order is refused even when a return is already pending.
    if (state.activeOrderType() == QStringLiteral("table"))
        return PosPendingReturnStep::refusedOnTable;
    return state.pendingReturnSale() ? PosPendingReturnStep::alreadyArmed : PosPendingReturnStep::arm;
}

PosClearOrderPath posClearOrderPath(const PosShellState& state, bool hasCompletedPaymentAttempt) {
    using namespace line_edit_rules_detail;
    if (!state.activeOrderId())
        return PosClearOrderPath::nothing;
    // Comes before the tests on order type and lines, so an order with a completed payment is
    // refused on every path that would clear it.
    if (hasCompletedPaymentAttempt)
        return PosClearOrderPath::refusedPaid;
    if (state.activeOrderType() == QStringLiteral("table"))
        return PosClearOrderPath::clearTableBill;
    // Only direct sales get here. One without lines is dropped, and one with lines is voided.
    return state.lines().isEmpty() ? PosClearOrderPath::dropEmptyDirectSale
                                   : PosClearOrderPath::voidDirectSale;
}

} // namespace venquil
