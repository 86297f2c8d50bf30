/*
 * Decides how an online order becomes kitchen lines and a booking plan, and words the outcome for
 * the operator in Dutch. Splitting a line into base product and options is the shared step: the
 * kitchen order uses it for names and prices, and the plan uses it to find which option products
 * must be known. Planning checks the order first and fills in a plan only when the amounts add up
 * to the total of the order; otherwise the plan carries just a reason code. Cancellation takes a
 * separate path, which selects the sale lines to take back and composes a message from the result.
 * Nothing is kept between calls.
 */
#include "core/online/online_booking_rules.h"

#include "core/domain/sales/sale_entries.h"
#include "core/use_cases/printing/receipt_thermal_text_layout_helpers.h"
#include "core/use_cases/sales/returns/linked_retour_command.h"
#include "core/use_cases/sales/returns/linked_retour_line_rules.h"

namespace venquil {

namespace online_booking_rules_detail {

// Amounts come from the online shop; a sum that does not fit is treated as one that does not add up.
std::optional<qint64> checkedAdd(qint64 a, qint64 b) {
    qint64 sum = 0;
    // The builtin returns true on overflow and leaves a wrapped value in sum, which must not be
    // used.
    if (__builtin_add_overflow(a, b, &sum))
        return std::nullopt;
    return sum;
}

// Used for quantity times price, with the same rule as checkedAdd: no value when the product
// exceeds 64 bits.
std::optional<qint64> checkedMul(qint64 a, qint64 b) {
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return std::nullopt;
    return product;
}

// Text of only whitespace counts as absent, so callers never store a blank value.
std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace online_booking_rules_detail

using namespace online_booking_rules_detail;

// With base 850 and options 100 and 50 the sum is 1000: a unit price of 1000 splits, a unit price
// of 950 gives none. A line without options or without a base price does not split either.
std::optional<OnlineRegelSplitsing> splitsOnlineRegel(const OnlineOrderLine& line) {
    if (line.options.empty() || !line.baseUnitPriceCents)
        return std::nullopt;
    std::optional<qint64> sum = *line.baseUnitPriceCents;
    for (const OnlineOrderLineOption& option : line.options) {
        // Reading *sum is valid in each round, because an overflow returns before the next one.
        sum = checkedAdd(*sum, option.priceCents);
        if (!sum)
            return std::nullopt;
    }
    if (*sum != line.unitPriceCents)
        return std::nullopt;
    OnlineRegelSplitsing splitsing;
    const QString baseName = line.baseName.value_or(QString()).trimmed();
    // A missing or blank base name falls back to the full line name, so the base product still has
    // a label.
    splitsing.basisNaam = baseName.isEmpty() ? line.name : baseName;
    splitsing.basisPrijsCents = *line.baseUnitPriceCents;
    splitsing.opties = line.options;
    return splitsing;
}

// Options of a line that does not split are left out, because such a line is handled as one
// product at its full price. Each id is listed once, however many lines use it.
QStringList onlineOptieArtikelIds(const std::vector<OnlineOrderLine>& lines) {
    QStringList ids;
    for (const OnlineOrderLine& line : lines) {
        const auto splitsing = splitsOnlineRegel(line);
        if (!splitsing)
            continue;
        for (const OnlineOrderLineOption& option : splitsing->opties) {
            if (option.productId && !ids.contains(*option.productId))
                ids.append(*option.productId);
        }
    }
    return ids;
}

// Both texts must match exactly, including case; a prepaid order whose payment is still pending
// does not qualify.
bool isOnlineVooruitbetaald(const OnlineOrderSummary& summary) {
    return summary.paymentMode == QLatin1String("online_prepaid") &&
           summary.paymentStatus == QLatin1String("paid");
}

std::optional<QString> bestelwijzeVanOnlineFulfillment(const QString& fulfillmentType) {
    if (fulfillmentType == QLatin1String("pickup"))
        return QStringLiteral("take_away");
    if (fulfillmentType == QLatin1String("delivery"))
        return QStringLiteral("delivery");
    if (fulfillmentType == QLatin1String("eat_in"))
        return QStringLiteral("eat_in");
    return std::nullopt;
}

// Builds everything in memory from the arguments. Line ids follow from the order id and the
// positions, so the same input gives the same ids: order "A" yields "A-r0" for its first line and
// "A-r0-o1" for the second option of that line.
std::pair<OrderFoundationEntry, std::vector<OrderLineEntry>>
onlineWerkbonOrder(const OnlineOrderDetail& detail, const QString& locationId, const QDateTime& now,
                   const std::map<QString, OnlineArtikelInfo>& productInfo, const QString& orderId,
                   const QSet<QString>& depositIds, const QString& tenantId) {
    const OnlineOrderSummary& summary = detail.summary;
    OrderFoundationEntry order;
    order.id = orderId;
    order.tenantId = tenantId;
    order.locationId = locationId;
    order.orderType = QStringLiteral("direct_sale");
    order.salesChannel = QStringLiteral("webshop");
    order.status = QStringLiteral("open");
    order.customerName = trimmedOrNone(summary.customerName);
    order.requestedAt = summary.promisedTime;
    order.deliveryAddress = detail.deliveryAddress;
    order.isExternal = true;
    order.externalOrderId = summary.id;
    order.externalSource = QStringLiteral("online");
    order.invoiceRequested = false;
    order.createdByUserId = QStringLiteral("online");
    order.version = 1;
    order.source = MasterdataSource::local;
    order.createdAt = now;
    order.updatedAt = now;

    // Sets the fields that product and option lines have in common. It captures by reference, so
    // it must not outlive this call.
    const auto blankLine = [&] {
        OrderLineEntry entry;
        entry.tenantId = tenantId;
        entry.locationId = locationId;
        entry.orderId = orderId;
        entry.isWeightLine = false;
        entry.stockBookedQty = 0;
        entry.version = 1;
        entry.source = MasterdataSource::local;
        entry.createdAt = now;
        entry.updatedAt = now;
        return entry;
    };

    std::vector<OrderLineEntry> lines;
    for (std::size_t i = 0; i < detail.lines.size(); ++i) {
        const OnlineOrderLine& line = detail.lines[i];
        const auto splitsing = splitsOnlineRegel(line);
        const double quantity = static_cast<double>(line.quantity);

        OrderLineEntry product = blankLine();
        product.id = orderId + QStringLiteral("-r") + QString::number(i);
        product.productId = trimmedOrNone(line.productId);
        product.lineType = QStringLiteral("product");
        // A split line shows the base name and base price, since its options follow as separate
        // lines. An unsplit line keeps the full name and price.
        product.name = splitsing ? splitsing->basisNaam : line.name;
        product.quantity = quantity;
        product.unitPriceCents = splitsing ? splitsing->basisPrijsCents : line.unitPriceCents;
        // Quantity 2 with base 850 and one option of 150 gives 1700 here and 300 on the option
        // line, together 2000. An overflowing product becomes 0 and the line is still made. An
        // unsplit line takes the received line total without recomputing it.
        product.totalCents = splitsing ? checkedMul(line.quantity, splitsing->basisPrijsCents).value_or(0)
                                       : line.lineTotalCents;
        if (product.productId) {
            // A product missing from the map leaves tax rate and revenue group unset; the line is
            // still made.
            const auto info = productInfo.find(*product.productId);
            if (info != productInfo.end()) {
                product.taxRateId = info->second.taxRateId;
                product.revenueGroupId = info->second.revenueGroupId;
            }
        }
        product.reasonText = trimmedOrNone(line.note);
        // The product goes in before its options, so a parent always precedes the lines that refer
        // to it. The vector holds a copy, which leaves product usable for the options below.
        lines.push_back(product);

        if (!splitsing)
            continue;
        // With three options of which the second is a deposit, the remaining ids end in "-o0" and
        // "-o2".
        for (std::size_t j = 0; j < splitsing->opties.size(); ++j) {
            const OnlineOrderLineOption& option = splitsing->opties[j];
            if (option.productId && depositIds.contains(*option.productId))
                continue; // a deposit is not cooked; the position number stays taken
            OrderLineEntry optionLine = blankLine();
            optionLine.id = product.id + QStringLiteral("-o") + QString::number(j);
            optionLine.parentOrderLineId = product.id;
            optionLine.productId = option.productId;
            optionLine.lineType = QStringLiteral("modifier");
            optionLine.name = option.name;
            optionLine.quantity = quantity;
            optionLine.unitPriceCents = option.priceCents;
            optionLine.priceDeltaCents = option.priceCents;
            optionLine.totalCents = checkedMul(line.quantity, option.priceCents).value_or(0);
            // An option takes the tax rate and revenue group of its parent line, even when it has
            // a product id of its own.
            optionLine.taxRateId = product.taxRateId;
            optionLine.revenueGroupId = product.revenueGroupId;
            lines.push_back(optionLine);
        }
    }
    return {order, lines};
}

namespace online_booking_rules_detail {

// Sets only the reason, so the lines stay empty and the amounts stay zero. A set reason is what
// marks a plan as refused.
OnlineBoekPlan refusedPlan(const char* code) {
    OnlineBoekPlan plan;
    plan.reden = QString::fromLatin1(code);
    return plan;
}

} // namespace online_booking_rules_detail

// The checks run from payment and lines to products, quantities and the delivery product, with the
// amounts last. An order with several problems reports just the first one, so moving a check
// changes which reason the operator sees.
OnlineBoekPlan planOnlineBoeking(const QSet<QString>& knownProductIds,
                                 const std::optional<QString>& bezorgArtikelId,
                                 const OnlineOrderDetail& detail) {
    if (!isOnlineVooruitbetaald(detail.summary))
        return refusedPlan("niet_vooruitbetaald");
    if (detail.lines.empty())
        return refusedPlan("geen_regels");
    for (const OnlineOrderLine& line : detail.lines) {
        if (!knownProductIds.contains(line.productId.trimmed()))
            return refusedPlan("onbekend_artikel");
        if (line.quantity < 1)
            return refusedPlan("ongeldig_aantal");
    }
    // Option products must be known as well, but only those of lines that split.
    for (const QString& optionProductId : onlineOptieArtikelIds(detail.lines)) {
        if (!knownProductIds.contains(optionProductId))
            return refusedPlan("onbekend_artikel");
    }
    // Without a delivery fee the delivery product may be absent.
    if (detail.deliveryFeeCents > 0 && !bezorgArtikelId)
        return refusedPlan("geen_bezorgartikel");

    // Adds up what the customer should have paid. Two items at 1000, a fee of 250 and a discount
    // of 200 give a net of 2050; a tip of 100 makes 2150, which must equal the order's total to
    // the cent.
    std::optional<qint64> netto = 0;
    for (const OnlineOrderLine& line : detail.lines) {
        const auto amount = checkedMul(line.unitPriceCents, line.quantity);
        // An overflow in either the product or the sum empties netto and refuses the order, so
        // *netto always holds a value at the start of a round.
        netto = amount ? checkedAdd(*netto, *amount) : std::nullopt;
        if (!netto)
            return refusedPlan("bedrag_klopt_niet");
    }
    netto = checkedAdd(*netto, detail.deliveryFeeCents);
    if (netto)
        netto = checkedAdd(*netto, -detail.discountCents);
    // The tip is added to a separate value, because netto goes into the plan without it.
    const auto betaald = netto ? checkedAdd(*netto, detail.tipCents) : std::nullopt;
    // A net of zero or less is refused too, even if the total matches, for example when the
    // discount cancels the whole order.
    if (!netto || *netto <= 0 || !betaald || *betaald != detail.summary.totalCents)
        return refusedPlan("bedrag_klopt_niet");

    OnlineBoekPlan plan;
    plan.regels = detail.lines;
    if (detail.deliveryFeeCents >= 1)
        plan.bezorgArtikelId = bezorgArtikelId;
    plan.kortingCents = detail.discountCents;
    plan.fooiCents = detail.tipCents;
    plan.nettoCents = *netto;
    return plan;
}

// The last text serves "niet_vooruitbetaald" and also any code without a branch. A new reason code
// in planOnlineBoeking needs its own branch here, or the operator reads that the order was not
// prepaid.
QString onlineBoekRedenTekst(const QString& code) {
    if (code == QLatin1String("geen_regels"))
        return QStringLiteral("de bestelling heeft geen regels");
    if (code == QLatin1String("onbekend_artikel"))
        return QStringLiteral("een artikel van de bestelsite staat niet (meer) op de kassa");
    if (code == QLatin1String("ongeldig_aantal"))
        return QStringLiteral("een regel heeft een ongeldig aantal");
    if (code == QLatin1String("geen_bezorgartikel"))
        return QStringLiteral("er is geen artikel \"Bezorgkosten\" om de bezorgkosten op te boeken");
    if (code == QLatin1String("bedrag_klopt_niet"))
        return QStringLiteral("het bedrag van de regels klopt niet met wat de klant betaalde");
    return QStringLiteral("de bestelling is niet vooruit betaald");
}

// Picks the lines that the return rules accept as returnable articles, then passes them on
// together with the full sale. A sale without such lines passes an empty selection.
std::vector<LinkedRetourLineInput> onlineTegenboekingRegels(const std::vector<SaleLineEntry>& saleLines) {
    std::vector<SaleLineEntry> articles;
    for (const SaleLineEntry& line : saleLines) {
        if (isRetourneerbareArtikelregel(line))
            articles.push_back(line);
    }
    return linkedRetourRegelsVoor(saleLines, articles);
}

namespace online_booking_rules_detail {

// "€ 12,50": the magnitude, decimal comma.
QString euroBedrag(qint64 cents) {
    QString amount = ReceiptTextHelpers::formatCurrency(cents);
    // Only a leading minus is dropped, so -1250 and 1250 cents read the same.
    if (amount.startsWith(QLatin1Char('-')))
        amount.remove(0, 1);
    return QStringLiteral("€ ") + amount;
}

// The sentence starts with a space because it is appended to another one. A missing or unlisted
// status asks the operator to check the refund rather than claiming an outcome.
QString terugstortZin(const std::optional<QString>& refundStatus) {
    const QString status = refundStatus.value_or(QString());
    if (status == QLatin1String("refunded"))
        return QStringLiteral(" Het geld is via MultiSafepay teruggestort.");
    if (status == QLatin1String("manual"))
        return QStringLiteral(" Stort het geld zelf terug aan de klant.");
    if (status == QLatin1String("failed"))
        return QStringLiteral(" Terugstorten via MultiSafepay is mislukt: stort het geld zelf terug.");
    return QStringLiteral(" Controleer of het geld is teruggestort.");
}

} // namespace online_booking_rules_detail

// Puts the message together from the order label, the result of booking back and an optional
// kitchen sentence. The refund sentence is added only when the sale was booked back by this
// cancellation.
std::optional<QString> onlineAnnuleringMelding(bool keukenGemeld, const QString& label,
                                               const std::optional<QString>& refundStatus,
                                               const std::optional<OnlineTerugboeking>& terugboeking) {
    const QString keuken =
        keukenGemeld ? QStringLiteral(" De keuken heeft een annuleringsbon gekregen.") : QString();
    const QString bestelling = QStringLiteral("Bestelling ") + label;
    // No booking result means there is no sale to report on; the message then exists only if the
    // kitchen was told.
    if (!terugboeking) {
        if (!keukenGemeld)
            return std::nullopt;
        return bestelling + QStringLiteral(" is geannuleerd.") + keuken;
    }
    // Two outcomes return from their case. The failed one breaks out to the text below the switch.
    switch (terugboeking->soort) {
    case OnlineTerugboekingSoort::geboekt: {
        // With a return receipt number the parentheses hold "retourbon", the number and the
        // amount; without one they hold only the amount.
        const QString retourbon =
            terugboeking->retourBonnummer
                ? QStringLiteral("retourbon ") + *terugboeking->retourBonnummer + QStringLiteral(", ")
                : QString();
        return bestelling + QStringLiteral(" is geannuleerd en de verkoop is teruggeboekt (") + retourbon +
               euroBedrag(terugboeking->bedragCents) + QStringLiteral(").") + terugstortZin(refundStatus) +
               keuken;
    }
    case OnlineTerugboekingSoort::alGedaan: {
        const QString bon = terugboeking->bonnummer
                                ? QStringLiteral(" (bon ") + *terugboeking->bonnummer + QStringLiteral(")")
                                : QString();
        return bestelling + QStringLiteral(" is geannuleerd; de verkoop") + bon +
               QStringLiteral(" was al teruggeboekt.") + keuken;
    }
    case OnlineTerugboekingSoort::mislukt:
        break;
    }
    // Without a receipt number the instruction still reads as a sentence, ending in "op de bon".
    const QString bon = terugboeking->bonnummer ? QStringLiteral("bon ") + *terugboeking->bonnummer
                                                : QStringLiteral("de bon");
    return bestelling + QStringLiteral(" is geannuleerd, maar de verkoop kon niet worden teruggeboekt: ") +
           terugboeking->reden.value_or(QString()) + QStringLiteral(". Maak een retour op ") + bon +
           QStringLiteral(".") + keuken;
}

} // namespace venquil
