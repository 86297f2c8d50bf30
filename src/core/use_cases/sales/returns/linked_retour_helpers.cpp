/*
 * Computes the signed cent amounts of a return, checks requested quantities against the receipt,
 * and builds the JSON payload that reports the return. The net and gross helpers are the base: the
 * totals, the tax groups and the payload lines are built on them, so a change of sign there
 * reaches all three. The quantity check is a pure function over three line lists; a wrapper reads
 * the earlier returns, and if needed the sold lines, from the repository before calling it.
 * Nothing here writes to the store.
 */
#include "core/use_cases/sales/returns/linked_retour_helpers.h"

#include "core/domain/sales/bonnummer.h"
#include "core/domain/sales/payment_settlement.h"
#include "core/domain/sales/tax_amount_math.h"
#include "core/repositories/money/sales_repository.h"
#include "core/use_cases/sales/finalize/sale_document_values.h"
#include "core/use_cases/sales/finalize/sale_finalized_payload.h"
#include "core/use_cases/sales/finalize/sale_tax_summary.h"
#include "core/use_cases/sales/orders/order_command_support.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"

#include <QHash>
#include <QLocale>

#include <cmath>

namespace venquil {

namespace {

// Absorbs the rounding of binary fractions. With 0.3 sold and 0.1 returned, the subtraction leaves
// 0.19999999999999998, and without this margin a request for the last 0.2 would be refused.
constexpr double kQuantityTolerance = 0.000000001;

bool centsInRange(qint64 cents) {
    return cents >= -linkedRetourMaxCents && cents <= linkedRetourMaxCents;
}

bool quantityInRange(double quantity) {
    return std::isfinite(quantity) && std::abs(quantity) <= linkedRetourMaxQuantity;
}

bool basisPointsInRange(std::optional<qint64> basisPoints) {
    return !basisPoints || (*basisPoints >= 0 && *basisPoints <= linkedRetourMaxBasisPoints);
}

bool optionalInRange(std::optional<qint64> value, qint64 low, qint64 high) {
    return !value || (*value >= low && *value <= high);
}

bool isValidLine(const LinkedRetourLineInput& line) {
    // The quantity and the unit price may be negative, but the net total may not:
    // linkedRetourNettoCents sets the sign by the discount mark, so a negative amount would turn
    // the line's direction around.
    return quantityInRange(line.quantity) && line.quantity != 0.0 && centsInRange(line.unitPriceCents) &&
           line.lineNetTotalCents >= 0 && line.lineNetTotalCents <= linkedRetourMaxCents &&
           basisPointsInRange(line.taxRatePercentBasisPoints);
}

// A whole number as such, else the shortest decimal form with a point ("1.5").
QString quantityText(double quantity) {
    // The size limit keeps the cast to qint64 defined, since converting a double outside that
    // type's range is undefined behaviour. So 2.0 becomes "2".
    if (quantity == std::floor(quantity) && std::abs(quantity) < 1e15)
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'g', QLocale::FloatingPointShortest);
}

QString lineTypeOf(const LinkedRetourLineInput& line) {
    // The order of the tests matters. Deposits and discounts taken along with an article carry a
    // parent id too, so testing the parent first would report them as modifiers.
    if (line.statiegeld)
        return QStringLiteral("deposit");
    if (line.korting)
        return QStringLiteral("discount");
    if (line.parentSaleLineId)
        return QStringLiteral("modifier");
    return QStringLiteral("product");
}

} // namespace

qint64 linkedRetourNettoCents(const LinkedRetourLineInput& line) {
    return line.korting ? line.lineNetTotalCents : -line.lineNetTotalCents;
}

qint64 linkedRetourBrutoCents(const LinkedRetourLineInput& line) {
    const double quantity = std::abs(line.quantity);
    // No tax rate enters the gross of a discount: it is the quantity times the unit price without
    // its sign, then negated. A quantity of 2 at -50 or at 50 cents gives -100 either way.
    if (line.korting)
        return -roundedCents(quantity * static_cast<double>(std::abs(line.unitPriceCents)));
    return TaxAmountMath::grossPayableCentsForCatalogBackedLine(line.unitPriceCents, line.lineNetTotalCents,
                                                                line.taxRatePercentBasisPoints, quantity);
}

LinkedRetourTotals linkedRetourTotals(const std::vector<LinkedRetourLineInput>& lines, qint64 tipCents) {
    LinkedRetourTotals totals;
    for (const LinkedRetourLineInput& line : lines) {
        const qint64 net = linkedRetourNettoCents(line);
        const qint64 gross = linkedRetourBrutoCents(line);
        totals.subtotalCents += net;
        // Net and gross have opposite signs, so their sum is the tax with its sign turned. An
        // article with gross 1210 and net -1000 adds -210; a discount with gross -121 and net 100
        // adds 21.
        totals.taxCents += -(gross + net);
    }
    totals.totalCents = totals.subtotalCents + totals.taxCents;
    // Either sign of the incoming tip makes money going out: 200 and -200 both become -200.
    totals.tipCents = -std::abs(tipCents);
    totals.paidTotalCents = totals.totalCents + totals.tipCents;
    return totals;
}

std::optional<ValidationIssue> controleerRetourRegels(const std::vector<LinkedRetourLineInput>& lines,
                                                      const std::vector<SaleLineEntry>& soldLines,
                                                      const std::vector<SaleLineEntry>& earlierReturnLines) {
    QHash<QString, double> returned;
    for (const SaleLineEntry& line : earlierReturnLines) {
        // A NaN must not enter the sum: what remains would become NaN too, and since no comparison
        // with NaN is true, the over-return test would never trigger. The absolute value lets
        // stored quantities count the same with either sign.
        if (std::isfinite(line.quantity))
            returned[line.sourceOrderLineId] += std::abs(line.quantity);
    }
    QHash<QString, double> sold;
    // The sold quantity keeps its sign, so a line sold with a zero or negative quantity leaves
    // nothing to return.
    for (const SaleLineEntry& line : soldLines)
        sold[line.id] = line.quantity;

    // Lines named twice in one return share what is left of them.
    QHash<QString, double> requestedBefore;
    for (const LinkedRetourLineInput& line : lines) {
        if (!isValidLine(line))
            return ValidationIssue{QStringLiteral("retour.invalid_line"),
                                   QStringLiteral("Ongeldige retourregel (") + line.name +
                                       QStringLiteral(").")};
        const auto soldQuantity = sold.constFind(line.originSaleLineId);
        if (soldQuantity == sold.constEnd())
            return ValidationIssue{QStringLiteral("retour.line_not_in_origin"),
                                   QStringLiteral("Deze regel hoort niet bij de originele bon (") +
                                       line.name + QStringLiteral(").")};
        // Sold 3, returned earlier 1 and asked for 1 by a previous line of this return leaves 1. A
        // request for 2 then fails, and the message names 1 as the quantity still possible.
        const double remaining = *soldQuantity - returned.value(line.originSaleLineId, 0.0) -
                                 requestedBefore.value(line.originSaleLineId, 0.0);
        const double requested = std::abs(line.quantity);
        if (requested > remaining + kQuantityTolerance) {
            const QString message =
                remaining <= 0.0 ? QStringLiteral("Deze bon is al teruggeboekt (") + line.name +
                                       QStringLiteral("). Er kan niet meer terug dan er verkocht is.")
                                 : QStringLiteral("Van ") + line.name + QStringLiteral(" kan nog maar ") +
                                       quantityText(remaining) + QStringLiteral(" terug.");
            return ValidationIssue{QStringLiteral("retour.exceeds_sold"), message};
        }
        // Added after the comparison, or the line would be held against itself.
        requestedBefore[line.originSaleLineId] += requested;
    }
    return std::nullopt;
}

std::vector<SaleLineEntry> eerdereRetourRegels(SalesRepository& sales, const QString& originSaleId) {
    std::vector<SaleLineEntry> lines;
    for (const SaleEntry& retour : sales.findLinkedRetoursBySaleId(originSaleId)) {
        for (SaleLineEntry& line : sales.listSaleLines(retour.id))
            lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<QString>
retourBovenVerkochtMelding(const QString& originSaleId, const std::vector<LinkedRetourLineInput>& lines,
                           SalesRepository& sales,
                           const std::optional<std::vector<SaleLineEntry>>& verkochtRegels) {
    const std::vector<SaleLineEntry> earlier = eerdereRetourRegels(sales, originSaleId);
    const std::vector<SaleLineEntry> sold =
        verkochtRegels ? *verkochtRegels : sales.listSaleLines(originSaleId);
    // Only the message text is handed on and the code is dropped, so a caller who must tell the
    // cases apart has to call controleerRetourRegels itself.
    if (const auto issue = controleerRetourRegels(lines, sold, earlier))
        return issue->message;
    return std::nullopt;
}

bool isGeldigeOntvangenHerkomst(const SaleEntry& originSale, const std::vector<SaleLineEntry>& soldLines) {
    for (const qint64 cents :
         {originSale.subtotalCents, originSale.taxCents, originSale.totalCents, originSale.paidTotalCents,
          originSale.changeCents, originSale.tipCents, originSale.cashbackCents,
          originSale.settlementDifferenceCents, originSale.roundingCents}) {
        if (!centsInRange(cents))
            return false;
    }
    if (!optionalInRange(originSale.deviceNumber, 1, 999) ||
        !optionalInRange(originSale.receiptNumber, 1, hoogsteUitgegevenNummer) ||
        !optionalInRange(originSale.deviceSequence, 1, hoogsteUitgegevenNummer))
        return false;
    for (const SaleLineEntry& line : soldLines) {
        // Unlike in isValidLine, a quantity of zero passes here and the line total may be
        // negative.
        if (!quantityInRange(line.quantity) || !centsInRange(line.unitPriceCents) ||
            !centsInRange(line.totalCents) || !basisPointsInRange(line.taxRatePercentBasisPoints))
            return false;
    }
    return true;
}

std::optional<QString> linkedRetourOrderId(const ExecuteLinkedRetourCommand& command,
                                           const SaleEntry& originSale) {
    // An empty id counts as absent, so it does not hide the origin's id.
    if (command.orderId && !command.orderId->isEmpty())
        return command.orderId;
    if (!originSale.orderId.isEmpty())
        return originSale.orderId;
    return std::nullopt;
}

std::optional<QString> linkedRetourProviderReference(const ExecuteLinkedRetourCommand& command) {
    // The refund transaction id alone decides: without it there is no reference, even when a
    // provider or merchant order id is set.
    if (!command.mspRefundTransactionId || command.mspRefundTransactionId->isEmpty())
        return std::nullopt;
    Json reference = Json::object();
    reference["provider"] = command.paymentProvider;
    reference["merchantOrderId"] = saleTextOrNull(command.mspMerchantOrderId);
    reference["refundTransactionId"] = *command.mspRefundTransactionId;
    return jsonText(reference);
}

Json linkedRetourIngestPayload(const ExecuteLinkedRetourCommand& command, qint64 deviceNumber,
                               const Bonnummer& bonnummer, const SaleEntry& originSale,
                               const std::optional<QString>& providerReference, qint64 subtotalCents,
                               qint64 taxCents, qint64 totalCents) {
    // The three amounts arrive as parameters and are not checked against the lines, so the caller
    // must take them from the same lines, as linkedRetourTotals does. The tip comes from the
    // command: a total of -1210 with a tip of 200 gives a paid total of -1410.
    const qint64 tipCents = -std::abs(command.tipCents);
    const qint64 paidTotalCents = totalCents + tipCents;

    Json payload = Json::object();
    payload["saleId"] = command.retourSaleId;
    payload["receiptNumber"] = bonnummer.nummer;
    if (isKassaReeks(bonnummer.reeks))
        payload["receiptSeries"] = QStringLiteral("kassa");
    payload["deviceNumber"] = deviceNumber;
    payload["deviceSequence"] = bonnummer.nummer;
    payload["orderId"] = saleTextOrNull(linkedRetourOrderId(command, originSale));
    payload["saleType"] = "linked_retour";
    payload["correctionOriginSaleId"] = command.originSaleId;
    payload["correctionOriginReceiptNumber"] = command.originReceiptNumber;
    if (isKassaReeks(command.originReceiptSeries))
        payload["correctionOriginReceiptSeries"] = QStringLiteral("kassa");
    if (command.originDeviceNumber)
        payload["correctionOriginDeviceNumber"] = *command.originDeviceNumber;
    if (command.retourReason)
        payload["retourReason"] = *command.retourReason;
    payload["totals"] =
        saleTotalsJson(OrderTotalsComputation{subtotalCents, taxCents, totalCents, command.currencyCode});

    SaleTaxSummary summary;
    for (const LinkedRetourLineInput& line : command.lines) {
        // Deposits stay out of the tax groups but keep their place in the payload's lines, and
        // linkedRetourTotals counts them too. The taxesExcludeOutOfScope flag below is set for
        // every return, with or without deposits.
        if (line.statiegeld)
            continue;
        const qint64 net = linkedRetourNettoCents(line);
        summary.add(line.taxRateId, line.taxRatePercentBasisPoints, net,
                    -(linkedRetourBrutoCents(line) + net));
    }
    Json taxes = Json::array();
    for (const SaleTaxGroup& group : summary.groups())
        taxes.push_back(saleTaxGroupJson(group));
    payload["taxes"] = taxes;
    payload["taxesExcludeOutOfScope"] = true;

    Json payments = Json::array();
    payments.push_back(saleIngestPaymentJson(command.paymentMethodId, paidTotalCents, command.currencyCode,
                                             command.paymentProvider, providerReference, nullptr));
    payload["payments"] = payments;
    payload["createdAt"] = saleDocumentTime(command.metadata.createdAt);
    payload["cashier"] = saleCashierJson(command.metadata.actorUserId, command.cashierDisplayName);
    if (const auto label = saleTrimmedNonBlank(command.deviceLabel))
        payload["deviceLabel"] = *label;
    payload["deviceId"] = command.metadata.sourceDeviceId;
    if (originSale.customerId && !originSale.customerId->isEmpty())
        payload["customerId"] = *originSale.customerId;

    Json order = Json::object();
    order["orderType"] = saleTextOrNull(originSale.orderTypeSnapshot);
    order["salesChannel"] = saleTextOrNull(originSale.salesChannelSnapshot);
    payload["order"] = order;

    // Only the paid total and the tip are filled in; the other fields keep the defaults of the
    // type.
    PaymentSettlementSnapshot settlement;
    settlement.paidTotalCents = paidTotalCents;
    settlement.tipCents = tipCents;
    payload["settlement"] =
        saleSettlementJson(QStringLiteral("immediate"), QStringLiteral("paid"), settlement);

    Json lines = Json::array();
    for (const LinkedRetourLineInput& line : command.lines) {
        Json json = Json::object();
        // Line and parent are both named by ids of the origin's sale lines, so the receipt's
        // nesting can be followed in the return.
        json["lineKey"] = line.originSaleLineId;
        if (line.parentSaleLineId)
            json["parentLineKey"] = *line.parentSaleLineId;
        json["originLineKey"] = saleTextOrNull(line.sourceOrderLineId);
        // naarInput fills in the line's own id when the sale line has no product, so for a
        // discount the payload gives null instead of an id that may name no product.
        json["productId"] = line.korting ? Json(nullptr) : Json(line.productId);
        json["name"] = line.name;
        json["quantity"] = -std::abs(line.quantity);
        json["unitPriceCents"] = line.unitPriceCents;
        json["revenueGroupId"] = saleTextOrNull(line.revenueGroupId);
        // Net and gross both get the direction of the return: an article goes out as -1000 and
        // -1210, a discount as 100 and 121. The unit price above stays as it was sold.
        json["lineTotalCents"] = linkedRetourNettoCents(line);
        json["lineGrossCents"] = -linkedRetourBrutoCents(line);
        json["lineType"] = lineTypeOf(line);
        json["taxRatePercentBasisPoints"] = line.taxRatePercentBasisPoints;
        lines.push_back(json);
    }
    payload["lines"] = lines;
    return payload;
}

} // namespace venquil
