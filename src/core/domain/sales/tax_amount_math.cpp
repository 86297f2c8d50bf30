/*
 * Converts between net, VAT and gross amounts by forming products in 128 bits, rounding once and
 * clamping the result to the range of cents. The two tax methods do the rounding; the net and
 * gross methods subtract or add their result, so the parts of a line add up to its total. The
 * catalogue methods first turn quantity and unit price into a rounded line total and then pass it
 * to those methods. No state is kept between calls.
 */
#include "core/domain/sales/tax_amount_math.h"

#include <cmath>
#include <limits>

namespace venquil {

namespace {

// Products of an amount and a rate are formed in 128 bits so that no input can overflow them.
__extension__ typedef __int128 Wide;

// Negating the lowest qint64 gives a value one above the highest, which fits in Wide but not in
// the result; it comes back as the highest.
qint64 clampToCents(Wide value) {
    constexpr qint64 maxCents = std::numeric_limits<qint64>::max();
    constexpr qint64 minCents = std::numeric_limits<qint64>::min();
    if (value > Wide(maxCents))
        return maxCents;
    if (value < Wide(minCents))
        return minCents;
    return static_cast<qint64>(value);
}

// magnitude / divisor rounded with halves away from zero, with the given sign.
qint64 roundedQuotient(Wide magnitude, Wide divisor, bool negative) {
    // Adding half the divisor makes the truncating division round. For 50 cents at 2100 the
    // magnitude is 105000: (105000 + 5000) / 10000 = 11 for an exact 10.5. The sign is applied
    // afterwards, so -50 gives -11. With an odd divisor an exact half cannot occur, so cutting
    // divisor / 2 down does no harm.
    const Wide quotient = (magnitude + divisor / 2) / divisor;
    return clampToCents(negative ? -quotient : quotient);
}

// round(quantity × unit price), halves away from zero. A quantity that is not a finite number, or a product
// beyond the range of cents, gives 0: there is no meaningful line total to split.
qint64 catalogLineTotalCents(double quantity, qint64 unitPriceCents) {
    const double product = quantity * static_cast<double>(unitPriceCents);
    // The limit lies just under 2^63, about 9.22e18. It must be tested before the cast, because
    // converting a double outside the qint64 range is undefined.
    if (!std::isfinite(product) || std::fabs(product) >= 9.2e18)
        return 0;
    return static_cast<qint64>(std::round(product));
}

} // namespace

qint64 TaxAmountMath::taxCentsFromNetTaxableBase(qint64 netBaseCents, std::optional<qint64> rateBasisPoints) {
    const qint64 rate = rateBasisPoints.value_or(0);
    if (rate == 0 || netBaseCents == 0)
        return 0;
    const Wide product = Wide(netBaseCents) * Wide(rate);
    // The sign comes from the product, so a negative rate is accepted here and turns the sign of
    // the tax around.
    return roundedQuotient(product < 0 ? -product : product, 10000, product < 0);
}

qint64 TaxAmountMath::taxCentsFromGrossInclusiveLine(qint64 grossCents,
                                                     std::optional<qint64> rateBasisPoints) {
    const qint64 rate = rateBasisPoints.value_or(0);
    if (rate < 1 || grossCents == 0)
        return 0;
    const Wide magnitude = grossCents < 0 ? -Wide(grossCents) : Wide(grossCents);
    // The gross holds 10000 + rate parts, of which rate are VAT: 100 cents at 2100 gives 210000 /
    // 12100 = 17.36, rounded to 17.
    return roundedQuotient(magnitude * Wide(rate), Wide(10000) + Wide(rate), grossCents < 0);
}

qint64 TaxAmountMath::netCentsFromGrossInclusiveLineSplit(qint64 grossCents,
                                                          std::optional<qint64> rateBasisPoints) {
    if (grossCents == 0)
        return 0;
    // The net is the remainder after the rounded VAT instead of a rounded division of its own, so
    // net and VAT always add up to the gross: 100 splits into 83 and 17.
    if (rateBasisPoints.value_or(0) > 0)
        return clampToCents(Wide(grossCents) -
                            Wide(taxCentsFromGrossInclusiveLine(grossCents, rateBasisPoints)));
    return grossCents;
}

qint64 TaxAmountMath::grossCentsFromNetLineTotal(qint64 netLineTotalCents,
                                                 std::optional<qint64> rateBasisPoints) {
    return clampToCents(Wide(netLineTotalCents) +
                        Wide(taxCentsFromNetTaxableBase(netLineTotalCents, rateBasisPoints)));
}

qint64 TaxAmountMath::netLineTotalCentsFromCatalogLineTotal(qint64 catalogLineTotalCents,
                                                            std::optional<bool> pricesIncludeVat,
                                                            std::optional<qint64> rateBasisPoints) {
    if (catalogLineTotalCents == 0)
        return 0;
    // The split is made on the magnitude so that it never depends on the sign.
    const bool negative = catalogLineTotalCents < 0;
    // Clamping lets the lowest qint64 pass as the highest, which can be negated again below
    // without overflow.
    const qint64 magnitude =
        clampToCents(negative ? -Wide(catalogLineTotalCents) : Wide(catalogLineTotalCents));
    const qint64 net = pricesIncludeVat == true
                           ? netCentsFromGrossInclusiveLineSplit(magnitude, rateBasisPoints)
                           : magnitude;
    return negative ? -net : net;
}

qint64 TaxAmountMath::netLineTotalCentsFromCatalogUnit(qint64 unitPriceCents,
                                                       std::optional<bool> pricesIncludeVat,
                                                       std::optional<qint64> rateBasisPoints,
                                                       double quantity) {
    // Rounding to whole cents comes before the split: 1.5 × 333 = 499.5 becomes 500, and at 2100
    // inclusive that leaves 500 - 87 = 413.
    return netLineTotalCentsFromCatalogLineTotal(catalogLineTotalCents(quantity, unitPriceCents),
                                                 pricesIncludeVat, rateBasisPoints);
}

qint64 TaxAmountMath::grossPayableCentsForCatalogBackedLine(qint64 unitPriceCents, qint64 netLineTotalCents,
                                                            std::optional<qint64> rateBasisPoints,
                                                            double quantity) {
    const qint64 lineTotal = catalogLineTotalCents(quantity, unitPriceCents);
    if (rateBasisPoints.value_or(0) < 1)
        return grossCentsFromNetLineTotal(netLineTotalCents, rateBasisPoints);
    // Take a unit price of 121, quantity 1 and rate 2100. A stored net of 121 equals the line
    // total, so 25 VAT is added and 146 is due; a stored net of 100 differs, so 121 is due.
    if (netLineTotalCents == lineTotal)
        return grossCentsFromNetLineTotal(netLineTotalCents, rateBasisPoints);
    return lineTotal;
}

} // namespace venquil
