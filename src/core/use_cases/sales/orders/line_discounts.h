#pragma once

// Discounts on a product line: how much discount the line still takes (its headroom), the amounts of a
// discount line, and bringing the discounts back within the line's gross amount when that shrinks.
//
// A discount line is always held in the VAT-inclusive form: its unit price is minus the gross discount and
// its total is the net part of that gross amount, whatever the rate says about catalogue prices. So the
// customer's total drops by exactly the discount on a VAT-exclusive line too.

#include "core/domain/sales/order_entries.h"
#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class OrderLineRepository;

// What the customer pays for a catalogue-backed line (negative for discounts and returns).
qint64 lineGrossPayableCents(const OrderLineEntry& line);

// The live discount lines under the product line, in the order given.
std::vector<OrderLineEntry> discountLinesOf(const std::vector<OrderLineEntry>& orderLines,
                                            const QString& parentLineId);

// The parent's gross amount minus what its discount lines already take; never below 0.
qint64 remainingDiscountHeadroomGrossCents(const std::vector<OrderLineEntry>& orderLines,
                                           const OrderLineEntry& parent);

// The stored amounts of a discount line that takes off at most maxGrossDiscountCents (> 0) at the rate:
// unit price minus the discount, total its net part. grossCents is what the line takes off: the full
// amount, except for the few amounts of some cents that no line can hold exactly at that rate (the VAT
// rounds to 0 on the discount but to 1 on its net part), which take one cent less. 0 when nothing fits.
struct DiscountLineAmounts {
    qint64 grossCents = 0;
    qint64 unitPriceCents = 0;
    qint64 totalCents = 0;
};
DiscountLineAmounts discountLineAmounts(qint64 maxGrossDiscountCents, std::optional<qint64> basisPoints);

// A discount line changed by the cap: reduced to discountGrossCents, or removed (0).
struct CappedDiscount {
    QString lineId;
    qint64 discountGrossCents = 0;
    bool removed = false;
};

// Keeps the discounts of the (already rewritten) parent within its gross amount: discounts are kept in the
// order given (oldest first) while they fit; the first that does not fit is reduced to what is left, and
// every one after it is removed (soft-deleted). Changed lines get version + 1 and updatedAt = at.
std::vector<CappedDiscount> capLineDiscounts(OrderLineRepository& lines,
                                             const std::vector<OrderLineEntry>& orderLines,
                                             const OrderLineEntry& parent, const QDateTime& at);

// [{"lineId", "discountGrossCents", "removed"}, ...] for audit snapshots.
Json cappedDiscountsJson(const std::vector<CappedDiscount>& capped);

} // namespace venquil
