/*
 * Turns a prepared sale into the JSON object for its fiscal journal entry, reading only its
 * argument and writing nothing. Order identity, numbers and actor come first, then totals and
 * taxes, live lines, settlement and payments. Totals and settlement amounts are copied as handed
 * over, so they must be final before the call. Absent values follow two conventions, a left-out
 * key or an explicit null, and moving a key from one to the other changes the journal text.
 */
#include "core/use_cases/sales/finalize/fiscal_sale_payload.h"

#include "core/use_cases/sales/finalize/sale_tax_summary.h"

namespace venquil {

namespace {

// Optional line keys are written whenever the value is not null; empty texts are written too.
void putIfSet(Json& json, const char* key, const std::optional<QString>& value) {
    if (value)
        json[key] = *value;
}

// Every order line has the same fixed core of keys, and the optional ones appear only when the
// line carries a value. A top-level line therefore has no parentLineId key at all, rather than a
// null one.
Json lineJson(const OrderLineEntry& line) {
    Json json = Json::object();
    json["lineId"] = line.id;
    putIfSet(json, "parentLineId", line.parentOrderLineId);
    json["lineType"] = line.lineType;
    putIfSet(json, "productId", line.productId);
    json["name"] = line.name;
    json["quantity"] = line.quantity;
    json["unitPriceCents"] = line.unitPriceCents;
    json["totalCents"] = line.totalCents;
    putIfSet(json, "taxRateId", line.taxRateId);
    // The test is on presence, not on the amount: a rate of 0 is still written, and only an
    // unknown rate leaves the key out.
    if (line.taxRatePercentBasisPoints)
        json["taxRatePercentBasisPoints"] = *line.taxRatePercentBasisPoints;
    putIfSet(json, "revenueGroupId", line.revenueGroupId);
    putIfSet(json, "reasonCode", line.reasonCode);
    putIfSet(json, "reasonText", line.reasonText);
    return json;
}

Json paymentJson(const FinalizeSalePaymentInput& payment) {
    Json json = Json::object();
    json["paymentMethodId"] = payment.paymentMethodId;
    json["amountCents"] = payment.amountCents;
    json["currencyCode"] = payment.currencyCode;
    // Unlike the optional line keys, an empty provider or reference counts as absent here, so the
    // key is dropped.
    if (payment.provider && !payment.provider->isEmpty())
        json["provider"] = *payment.provider;
    if (payment.externalReference && !payment.externalReference->isEmpty())
        json["providerExternalReference"] = *payment.externalReference;
    return json;
}

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

Json buildFiscalSalePayload(const SaleDocumentInput& sale) {
    const OrderFoundationEntry& order = sale.order;
    Json payload = Json::object();
    payload["journalFormat"] = fiscalSaleJournalFormat;
    payload["orderId"] = order.id;
    appendReceiptNumberKeys(payload, sale.deviceNumber, sale.receiptNumber, sale.receiptSeries);
    // An empty cashier id falls through to the command's actor: cashier "" with actor "u7" gives
    // "u7". The key is written even when neither is filled, whereas the display name below is left
    // out when blank.
    const std::optional<QString> actor =
        nonEmpty(sale.cashierUserId) ? sale.cashierUserId : nonEmpty(sale.metadata.actorUserId);
    payload["actorUserId"] = saleTextOrNull(actor);
    if (const auto name = saleTrimmedNonBlank(sale.cashierDisplayName))
        payload["actorDisplayName"] = *name;
    payload["orderType"] = order.orderType;
    payload["salesChannel"] = order.salesChannel;
    // The table id is written whenever it is set, even as an empty text, while an empty customer
    // id or name is dropped.
    putIfSet(payload, "tableId", order.tableId);
    if (const auto customerId = nonEmpty(order.customerId))
        payload["customerId"] = *customerId;
    if (const auto customerName = nonEmpty(order.customerName))
        payload["customerName"] = *customerName;
    payload["subtotalCents"] = sale.totals.subtotalCents;
    payload["taxCents"] = sale.totals.taxCents;
    payload["totalCents"] = sale.totals.totalCents;
    payload["currencyCode"] = sale.totals.currencyCode;

    Json taxes = Json::array();
    for (const SaleTaxGroup& group : saleTaxSummaryOf(sale.lines))
        taxes.push_back(saleTaxGroupJson(group));
    payload["taxes"] = taxes;
    Json lines = Json::array();
    for (const OrderLineEntry& line : sale.lines) {
        // Lines with a deletion time are skipped and the rest keep their given order, so the
        // caller's ordering of the lines decides the journal text.
        if (!line.deletedAt)
            lines.push_back(lineJson(line));
    }
    payload["lines"] = lines;

    payload["settlementType"] = sale.settlementType;
    payload["paymentStatus"] = sale.paymentStatus;
    payload["paidTotalCents"] = sale.settlement.paidTotalCents;
    payload["changeCents"] = sale.settlement.changeCents;
    payload["tipCents"] = sale.settlement.tipCents;
    payload["cashbackCents"] = sale.settlement.cashbackCents;
    payload["settlementDifferenceCents"] = sale.settlement.settlementDifferenceCents;
    payload["roundingCents"] = sale.settlement.roundingCents;
    Json payments = Json::array();
    for (const FinalizeSalePaymentInput& payment : sale.payments)
        payments.push_back(paymentJson(payment));
    payload["payments"] = payments;
    return payload;
}

} // namespace venquil
