/*
 * Stateless conversions for the sales screen: stored order lines and payment attempts are copied
 * into view records, and a layout mode is mapped to a product grid profile.
 */
#include "app/pos_shell/pos_shell_views.h"

#include "core/domain/sales/order_entries.h"

namespace venquil {

PosProductGridViewportProfile posGridProfileForLayoutMode(PosLayoutMode mode) {
    switch (mode) {
    case PosLayoutMode::compact:
        return PosProductGridViewportProfile::phone;
    case PosLayoutMode::wide:
        return PosProductGridViewportProfile::wide_16_9;
    case PosLayoutMode::portrait:
        return PosProductGridViewportProfile::tablet;
    case PosLayoutMode::standard:
        // Leaves the switch for the return below, which also catches a value outside the enum.
        break;
    }
    return PosProductGridViewportProfile::standard_4_3;
}

// Copies by name, so a field added to both records keeps its default in the view until it is
// assigned here too.
PosOrderLineView posOrderLineViewFromEntry(const OrderLineEntry& entry, bool withOrderId) {
    PosOrderLineView view;
    view.id = entry.id;
    // Without the flag orderId stays empty, so views of one line built with and without it compare
    // unequal.
    if (withOrderId)
        view.orderId = entry.orderId;
    view.productId = entry.productId;
    view.parentOrderLineId = entry.parentOrderLineId;
    view.lineType = entry.lineType;
    view.name = entry.name;
    view.quantity = entry.quantity;
    view.unitPriceCents = entry.unitPriceCents;
    view.totalCents = entry.totalCents;
    view.taxRatePercentBasisPoints = entry.taxRatePercentBasisPoints;
    view.taxRateId = entry.taxRateId;
    view.revenueGroupId = entry.revenueGroupId;
    view.reasonCode = entry.reasonCode;
    view.reasonText = entry.reasonText;
    view.priceDeltaCents = entry.priceDeltaCents;
    view.appliedProductPriceId = entry.appliedProductPriceId;
    view.appliedPriceType = entry.appliedPriceType;
    view.isWeightLine = entry.isWeightLine;
    return view;
}

PosPaymentAttemptView posPaymentAttemptViewFromEntry(const PaymentAttemptEntry& entry) {
    // Values are matched by position and must follow the view's declaration order; swapping method
    // and status, both QString there, would still compile.
    return PosPaymentAttemptView{entry.id,          entry.method, entry.paymentMethodId, entry.provider,
                                 entry.amountCents, entry.status, entry.failureReason};
}

} // namespace venquil
