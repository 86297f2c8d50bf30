#pragma once

// VAT arithmetic on whole euro cents and rates in basis points (2100 = 21 %). An absent rate counts as 0.
// Negative amounts (returns, refunds, discounts) are split exactly like positive ones, with their sign kept.

#include <QtGlobal>

#include <optional>

namespace venquil {

class TaxAmountMath {
public:
    // VAT due on a net amount: net × rate / 10000, rounded on the magnitude with halves away from zero.
    static qint64 taxCentsFromNetTaxableBase(qint64 netBaseCents, std::optional<qint64> rateBasisPoints);

    // The VAT contained in a VAT-inclusive amount; 0 for a rate below 1.
    static qint64 taxCentsFromGrossInclusiveLine(qint64 grossCents, std::optional<qint64> rateBasisPoints);

    // The net part of a VAT-inclusive amount.
    static qint64 netCentsFromGrossInclusiveLineSplit(qint64 grossCents,
                                                      std::optional<qint64> rateBasisPoints);

    // A net line total plus its VAT.
    static qint64 grossCentsFromNetLineTotal(qint64 netLineTotalCents, std::optional<qint64> rateBasisPoints);

    // The net total of a catalogue line total: the VAT is taken out only when pricesIncludeVat is exactly
    // true.
    static qint64 netLineTotalCentsFromCatalogLineTotal(qint64 catalogLineTotalCents,
                                                        std::optional<bool> pricesIncludeVat,
                                                        std::optional<qint64> rateBasisPoints);

    // As above, for the line total round(quantity × unit price).
    static qint64 netLineTotalCentsFromCatalogUnit(qint64 unitPriceCents,
                                                   std::optional<bool> pricesIncludeVat,
                                                   std::optional<qint64> rateBasisPoints, double quantity);

    // What the customer pays for a catalogue-backed line. The stored net line total tells how the line was
    // priced: equal to the catalogue line total means a net price (VAT is added), otherwise the catalogue
    // price already held the VAT and is paid as it is.
    static qint64 grossPayableCentsForCatalogBackedLine(qint64 unitPriceCents, qint64 netLineTotalCents,
                                                        std::optional<qint64> rateBasisPoints,
                                                        double quantity);
};

} // namespace venquil
