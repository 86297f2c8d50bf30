#include "core/use_cases/sales/orders/order_totals_calculator.h"

#include "core/domain/sales/tax_amount_math.h"

#include <cmath>
#include <limits>

namespace venquil {

namespace {

// round(quantity × unit price), halves away from zero; none when the product is not a finite number within
// the range of cents.
std::optional<qint64> catalogueLineTotalCents(double quantity, qint64 unitPriceCents) {
    const double product = quantity * static_cast<double>(unitPriceCents);
    if (!std::isfinite(product) || std::fabs(product) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(std::round(product));
}

qint64 orderTotalsCalculatorSaturatingAdd(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

qint64 orderLineTaxCents(const OrderLineEntry& line) {
    const qint64 basisPoints = line.taxRatePercentBasisPoints.value_or(0);
    if (basisPoints <= 0)
        return 0;
    const std::optional<qint64> gross = catalogueLineTotalCents(line.quantity, line.unitPriceCents);
    // A line whose catalogue total cannot be formed can only be taken as priced without VAT.
    if (!gross || line.totalCents == *gross)
        return TaxAmountMath::taxCentsFromNetTaxableBase(line.totalCents, basisPoints);
    return TaxAmountMath::taxCentsFromGrossInclusiveLine(*gross, basisPoints);
}

OrderTotalsComputation OrderTotalsCalculator::calculate(const std::vector<OrderLineEntry>& lines) const {
    OrderTotalsComputation totals;
    for (const OrderLineEntry& line : lines) {
        if (line.deletedAt)
            continue;
        totals.subtotalCents = orderTotalsCalculatorSaturatingAdd(totals.subtotalCents, line.totalCents);
        totals.taxCents = orderTotalsCalculatorSaturatingAdd(totals.taxCents, orderLineTaxCents(line));
    }
    totals.totalCents = orderTotalsCalculatorSaturatingAdd(totals.subtotalCents, totals.taxCents);
    return totals;
}

const OrderTotalsCalculator& OrderTotalsCalculator::instance() {
    static const OrderTotalsCalculator calculator;
    return calculator;
}

} // namespace venquil
