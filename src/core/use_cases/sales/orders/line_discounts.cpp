/*
 * Works out how much discount a product line can take, and cuts existing discounts back when that
 * amount shrinks. Discount lines are stored with negative amounts, while limits and reported
 * discounts are positive gross cents, so signs flip where the two meet. discountLineAmounts finds
 * amounts that fit a limit; capLineDiscounts applies them and is the one function here that
 * writes.
 */
#include "core/use_cases/sales/orders/line_discounts.h"

#include "core/domain/sales/tax_amount_math.h"
#include "core/repositories/orders/order_line_repository.h"

#include <algorithm>
#include <limits>

namespace venquil {

namespace {

// Addition can overflow only when both numbers have the same sign, so the sign of b tells which
// end of the range to return.
qint64 lineDiscountsSaturatingAdd(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

qint64 lineGrossPayableCents(const OrderLineEntry& line) {
    return TaxAmountMath::grossPayableCentsForCatalogBackedLine(
        line.unitPriceCents, line.totalCents, line.taxRatePercentBasisPoints, line.quantity);
}

// Returns copies in the order of the input, which decides in capLineDiscounts which discount is
// served first.
std::vector<OrderLineEntry> discountLinesOf(const std::vector<OrderLineEntry>& orderLines,
                                            const QString& parentLineId) {
    std::vector<OrderLineEntry> out;
    for (const OrderLineEntry& line : orderLines) {
        if (!line.deletedAt && line.parentOrderLineId == parentLineId &&
            line.lineType == QLatin1String("discount"))
            out.push_back(line);
    }
    return out;
}

// Discounts are negative, so adding them lowers the headroom: a line of 1000 with discounts of
// -300 and -200 leaves 500. A line already discounted beyond its price gives 0, not a negative
// limit.
qint64 remainingDiscountHeadroomGrossCents(const std::vector<OrderLineEntry>& orderLines,
                                           const OrderLineEntry& parent) {
    qint64 headroom = lineGrossPayableCents(parent);
    for (const OrderLineEntry& discount : discountLinesOf(orderLines, parent.id))
        headroom = lineDiscountsSaturatingAdd(headroom, lineGrossPayableCents(discount));
    return std::max<qint64>(headroom, 0);
}

// Tries the limit and at most two cents below it, never going down to 0. A limit of 0 or less
// skips the loop, and the empty result tells capLineDiscounts that nothing fits.
DiscountLineAmounts discountLineAmounts(qint64 maxGrossDiscountCents, std::optional<qint64> basisPoints) {
    // A line whose net part equals its unit price reads as priced without VAT and takes its VAT on top, so
    // for a few cents the line can take more than its unit price: then one cent less is tried.
    for (qint64 gross = maxGrossDiscountCents; gross > 0 && gross >= maxGrossDiscountCents - 2; --gross) {
        DiscountLineAmounts amounts;
        amounts.unitPriceCents = -gross;
        amounts.totalCents = TaxAmountMath::netLineTotalCentsFromCatalogUnit(-gross, true, basisPoints, 1.0);
        amounts.grossCents = -TaxAmountMath::grossPayableCentsForCatalogBackedLine(
            amounts.unitPriceCents, amounts.totalCents, basisPoints, 1.0);
        if (amounts.grossCents <= maxGrossDiscountCents)
            return amounts;
    }
    return {};
}

std::vector<CappedDiscount> capLineDiscounts(OrderLineRepository& lines,
                                             const std::vector<OrderLineEntry>& orderLines,
                                             const OrderLineEntry& parent, const QDateTime& at) {
    std::vector<CappedDiscount> capped;
    // A return line has a negative gross amount and so starts at 0, which leaves no room for a
    // discount.
    qint64 remaining = std::max<qint64>(lineGrossPayableCents(parent), 0);
    // Earlier discounts go first. With 500 left for discounts of 300, 400 and 100 at 0 basis
    // points, the first stays, the second is cut to 200 and the third is removed. A discount that
    // fits is not written, so its version stays the same.
    for (OrderLineEntry discount : discountLinesOf(orderLines, parent.id)) {
        const qint64 taken = -lineGrossPayableCents(discount);
        if (taken <= remaining) {
            remaining -= taken;
            continue;
        }
        discount.version += 1;
        discount.updatedAt = at;
        const DiscountLineAmounts amounts =
            remaining > 0 ? discountLineAmounts(remaining, discount.taxRatePercentBasisPoints)
                          : DiscountLineAmounts{};
        if (amounts.grossCents > 0) {
            discount.quantity = 1.0;
            discount.unitPriceCents = amounts.unitPriceCents;
            discount.totalCents = amounts.totalCents;
            discount.priceDeltaCents = amounts.grossCents;
            lines.update(discount);
            // Subtracts what the line really took, so a cent lost to rounding remains available to
            // the next discount.
            remaining -= amounts.grossCents;
            capped.push_back({discount.id, amounts.grossCents, false});
        } else {
            // Nothing fits any more, so the line is soft-deleted and reported with amount 0 and
            // the removed mark.
            discount.deletedAt = at;
            lines.softDelete(discount);
            capped.push_back({discount.id, 0, true});
        }
    }
    return capped;
}

Json cappedDiscountsJson(const std::vector<CappedDiscount>& capped) {
    Json out = Json::array();
    for (const CappedDiscount& entry : capped) {
        Json item = Json::object();
        item["lineId"] = entry.lineId;
        item["discountGrossCents"] = entry.discountGrossCents;
        item["removed"] = entry.removed;
        out.push_back(std::move(item));
    }
    return out;
}

} // namespace venquil
