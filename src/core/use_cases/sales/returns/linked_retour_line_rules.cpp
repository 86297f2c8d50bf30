/*
 * Turns lines of a finalized sale into the input lines of a return, and answers which lines,
 * payments and sales qualify. A chosen product line goes through linkedRetourRegelsVoor, which
 * converts it and its children that carry money one by one with naarInput; the discount and
 * deposit marks set there later decide the sign and the line type. The functions work on their
 * arguments alone and keep no state.
 */
#include "core/use_cases/sales/returns/linked_retour_line_rules.h"

#include <cstdlib>

namespace venquil {

LinkedRetourLineInput naarInput(const SaleLineEntry& saleLine, bool korting, bool statiegeld) {
    LinkedRetourLineInput input;
    input.productId =
        saleLine.productId && !saleLine.productId->isEmpty() ? *saleLine.productId : saleLine.id;
    input.name = saleLine.name;
    input.quantity = saleLine.quantity;
    input.unitPriceCents = saleLine.unitPriceCents;
    // The amount loses its sign here and the discount mark gives the direction instead, so a
    // discount of -200 becomes 200 with korting set.
    input.lineNetTotalCents = std::llabs(saleLine.totalCents);
    // An absent rate becomes 0, so absent and zero cannot be told apart afterwards.
    input.taxRatePercentBasisPoints = saleLine.taxRatePercentBasisPoints.value_or(0);
    input.taxRateId = saleLine.taxRateId;
    input.revenueGroupId = saleLine.revenueGroupId;
    input.originSaleLineId = saleLine.id;
    input.parentSaleLineId = saleLine.parentSaleLineId;
    if (!saleLine.sourceOrderLineId.isEmpty())
        input.sourceOrderLineId = saleLine.sourceOrderLineId;
    input.korting = korting;
    input.statiegeld = statiegeld;
    return input;
}

bool isRetourneerbareArtikelregel(const SaleLineEntry& saleLine) {
    const bool isArticle =
        saleLine.lineType == QLatin1String("product") || saleLine.lineType == QLatin1String("normal");
    return isArticle && !saleLine.parentSaleLineId && saleLine.quantity > 0.0;
}

std::vector<LinkedRetourLineInput> linkedRetourRegelsVoor(const std::vector<SaleLineEntry>& saleLines,
                                                          const std::vector<SaleLineEntry>& chosenLines) {
    std::vector<LinkedRetourLineInput> inputs;
    for (const SaleLineEntry& chosen : chosenLines) {
        inputs.push_back(naarInput(chosen));
        for (const SaleLineEntry& child : saleLines) {
            // A line without a parent never equals an id, so the other top-level lines drop out
            // here.
            if (child.parentSaleLineId != chosen.id)
                continue;
            // Discounts do not use this test; they are judged by their unit price alone.
            const bool carriesAmount = child.quantity > 0.0 && child.totalCents != 0;
            if (child.lineType == QLatin1String("modifier") && carriesAmount)
                inputs.push_back(naarInput(child));
            else if (child.lineType == QLatin1String("discount") && child.unitPriceCents != 0)
                inputs.push_back(naarInput(child, true, false));
            else if (child.lineType == QLatin1String("deposit") && carriesAmount)
                inputs.push_back(naarInput(child, false, true));
        }
    }
    return inputs;
}

bool isGeboekteBetaling(const SalePaymentEntry& salePayment) {
    return salePayment.paymentStatus == QLatin1String("recorded") ||
           salePayment.paymentStatus == QLatin1String("completed");
}

std::optional<QString> retourOpBonBlokkade(const SaleEntry& sale) {
    if (sale.orderTypeSnapshot != QStringLiteral("table"))
        return std::nullopt;
    const QString number = sale.receiptNumber ? QString::number(*sale.receiptNumber) : QString();
    return QStringLiteral("Bon ") + number +
           QStringLiteral(" is een tafelbon. Een afgerekende tafel haal je terug met \"Tafel terughalen\".");
}

} // namespace venquil
