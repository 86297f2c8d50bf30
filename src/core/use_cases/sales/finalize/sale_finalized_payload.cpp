/*
 * Builds the JSON payload of a finalized sale in two steps. First resolveSaleIngestMasterLabels
 * gathers names by id through the lookups it is given; then buildSaleFinalizedIngestPayload
 * assembles the document from the sale and those labels, without any lookup of its own. Names are
 * kept much as they were found, and labelIn trims, cuts and drops blank ones when they are read. A
 * label that is missing therefore costs the payload one optional key and nothing else.
 */
#include "core/use_cases/sales/finalize/sale_finalized_payload.h"

#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/sales/online_bestelling_herkomst.h"
#include "core/domain/sales/tax_amount_math.h"

#include <QSet>

namespace venquil {

namespace {

// A missing map, a missing id, an unknown id and a blank name all give none, so callers need a
// single test before they write a label key.
std::optional<QString> labelIn(const QHash<QString, QString>* names, const std::optional<QString>& id) {
    if (!names || !id)
        return std::nullopt;
    const auto found = names->constFind(*id);
    if (found == names->constEnd())
        return std::nullopt;
    return nonEmptyDisplayLabel(*found);
}

// The line types for which the price delta is sent as "verkoopwaardeInclCents".
bool carriesSalesValue(const QString& lineType) {
    return lineType == QLatin1String("representation") || lineType == QLatin1String("own_use") ||
           lineType == QLatin1String("waste");
}

// Product, revenue group and tax rate keys are always present and null when unknown; the other
// optional values are left out when they are absent.
Json saleFinalizedPayloadLineJson(const OrderLineEntry& line, const SaleIngestMasterLabels& labels) {
    Json json = Json::object();
    json["lineKey"] = line.id;
    if (line.parentOrderLineId)
        json["parentLineKey"] = *line.parentOrderLineId;
    json["productId"] = saleTextOrNull(line.productId);
    json["name"] = line.name;
    json["quantity"] = line.quantity;
    json["unitPriceCents"] = line.unitPriceCents;
    json["revenueGroupId"] = saleTextOrNull(line.revenueGroupId);
    json["lineTotalCents"] = line.totalCents;
    // The gross amount is derived from unit price, line total, rate and quantity, and stands
    // beside the stored line total instead of replacing it.
    json["lineGrossCents"] = TaxAmountMath::grossPayableCentsForCatalogBackedLine(
        line.unitPriceCents, line.totalCents, line.taxRatePercentBasisPoints, line.quantity);
    json["lineType"] = line.lineType;
    // Null keeps a missing rate apart from a real rate of 0. The tax summary does not make that
    // difference: there a missing rate counts as 0.
    json["taxRatePercentBasisPoints"] =
        line.taxRatePercentBasisPoints ? Json(*line.taxRatePercentBasisPoints) : Json(nullptr);
    if (line.appliedPriceType && !line.appliedPriceType->isEmpty())
        json["appliedPriceType"] = *line.appliedPriceType;
    if (line.appliedProductPriceId && !line.appliedProductPriceId->isEmpty())
        json["appliedProductPriceId"] = *line.appliedProductPriceId;
    // A "waste" line with a delta of 250 sends 250. With a delta of 0, a negative one or none the
    // key is left out, as it is for other line types whatever their delta.
    if (carriesSalesValue(line.lineType) && line.priceDeltaCents && *line.priceDeltaCents >= 1)
        json["verkoopwaardeInclCents"] = *line.priceDeltaCents;
    if (line.isWeightLine)
        json["isWeightLine"] = true;
    if (const auto name = labelIn(&labels.revenueGroupNames, line.revenueGroupId))
        json["revenueGroupDisplayName"] = *name;
    return json;
}

} // namespace

SaleIngestMasterLabels resolveSaleIngestMasterLabels(const std::vector<OrderLineEntry>& lines,
                                                     const std::vector<FinalizeSalePaymentInput>& payments,
                                                     const NameLookup& taxRateName,
                                                     const NameLookup& revenueGroupName,
                                                     const PaymentMethodLookup& paymentMethod) {
    SaleIngestMasterLabels labels;
    // Shared by tax rates and revenue groups: idOf picks the id field of a line. Each call has its
    // own set of seen ids, so the same text may occur as both kinds of id.
    const auto resolveNames = [&lines](auto idOf, const NameLookup& lookup, QHash<QString, QString>& into) {
        QSet<QString> seen;
        for (const OrderLineEntry& line : lines) {
            const std::optional<QString>& id = idOf(line);
            if (line.deletedAt || !id || seen.contains(*id))
                continue;
            // The id is marked before the lookup, so one without a record is not looked up again
            // on later lines.
            seen.insert(*id);
            // Calling an empty std::function would throw; without a lookup the map just stays
            // empty.
            if (!lookup)
                continue;
            if (const std::optional<QString> name = lookup(*id))
                into.insert(*id, *name);
        }
    };
    resolveNames([](const OrderLineEntry& line) -> const std::optional<QString>& { return line.taxRateId; },
                 taxRateName, labels.taxRateNames);
    resolveNames(
        [](const OrderLineEntry& line) -> const std::optional<QString>& { return line.revenueGroupId; },
        revenueGroupName, labels.revenueGroupNames);

    QSet<QString> seen;
    for (const FinalizeSalePaymentInput& payment : payments) {
        const QString& id = payment.paymentMethodId;
        if (seen.contains(id))
            continue;
        seen.insert(id);
        // Without a lookup every payment method counts as having no record, which still leaves the
        // built-in names.
        const std::optional<PaymentMethodEntry> record = paymentMethod ? paymentMethod(id) : std::nullopt;
        if (!record) {
            if (const auto name = builtInPaymentMethodName(id))
                labels.paymentMethodNames.insert(id, *name);
            continue;
        }
        // The name is stored even when it is blank. labelIn then yields no label, and the built-in
        // name does not take its place: that is reserved for methods without a record.
        labels.paymentMethodNames.insert(id, record->name);
        if (const auto drawer = saleTrimmedNonBlank(record->drawerLabel))
            labels.drawerLabels.insert(id, *drawer);
    }
    return labels;
}

Json saleIngestTaxGroupJson(const SaleTaxGroup& group, const QHash<QString, QString>* taxRateNames) {
    // Starts from the shared row, so a group has the same four keys here as in saleTaxGroupJson.
    Json json = saleTaxGroupJson(group);
    if (const auto name = labelIn(taxRateNames, group.taxRateId))
        json["taxRateDisplayName"] = *name;
    return json;
}

Json saleIngestPaymentJson(const QString& paymentMethodId, qint64 amountCents, const QString& currencyCode,
                           const std::optional<QString>& providerId,
                           const std::optional<QString>& providerExternalReference,
                           const SaleIngestMasterLabels* labels) {
    Json json = Json::object();
    json["paymentMethodId"] = paymentMethodId;
    json["amountCents"] = amountCents;
    json["currencyCode"] = currencyCode;
    if (providerId && !providerId->isEmpty())
        json["paymentProviderId"] = *providerId;
    // The reference goes in as one string value; its JSON text is not parsed here.
    if (providerExternalReference && !providerExternalReference->isEmpty())
        json["providerExternalReferenceJson"] = *providerExternalReference;
    if (labels) {
        if (const auto name = labelIn(&labels->paymentMethodNames, paymentMethodId))
            json["paymentMethodDisplayName"] = *name;
        if (const auto drawer = labelIn(&labels->drawerLabels, paymentMethodId))
            json["drawerLabel"] = *drawer;
    }
    return json;
}

// The order of the checks decides: an order with both a delivery address and a table is
// "delivery". A stored mode that is not blank wins over everything and is returned as it is,
// without trimming.
QString saleServiceMode(const OrderFoundationEntry& order, const std::optional<QString>& storedServiceMode) {
    if (storedServiceMode && !storedServiceMode->trimmed().isEmpty())
        return *storedServiceMode;
    if (order.deliveryAddress && !order.deliveryAddress->trimmed().isEmpty())
        return QStringLiteral("delivery");
    if (!order.tableId)
        return QStringLiteral("take_away");
    return QStringLiteral("eat_in");
}

Json buildSaleFinalizedIngestPayload(const SaleDocumentInput& sale, const SaleIngestMasterLabels& labels,
                                     const std::optional<QString>& storedServiceMode) {
    const OrderFoundationEntry& order = sale.order;
    Json payload = Json::object();
    payload["saleId"] = sale.saleId;
    // The order number is not asked for here, so this payload gets no "orderNumber" key.
    appendReceiptNumberKeys(payload, sale.deviceNumber, sale.receiptNumber, sale.receiptSeries);
    payload["orderId"] = order.id;
    payload["totals"] = saleTotalsJson(sale.totals);
    Json taxes = Json::array();
    // Deposit and gift-card lines are missing from the tax groups but do appear under "lines".
    // With a product line of 1000 and a gift card of 2500, the bases add up to 1000 while both
    // lines are listed.
    for (const SaleTaxGroup& group : saleTaxSummaryOf(sale.lines))
        taxes.push_back(saleIngestTaxGroupJson(group, &labels.taxRateNames));
    payload["taxes"] = taxes;
    payload["taxesExcludeOutOfScope"] = true;
    Json payments = Json::array();
    for (const FinalizeSalePaymentInput& payment : sale.payments)
        payments.push_back(saleIngestPaymentJson(payment.paymentMethodId, payment.amountCents,
                                                 payment.currencyCode, payment.provider,
                                                 payment.externalReference, &labels));
    payload["payments"] = payments;
    payload["createdAt"] = saleDocumentTime(sale.metadata.createdAt);
    payload["cashier"] = saleCashierJson(sale.cashierUserId, sale.cashierDisplayName);
    if (const auto label = saleTrimmedNonBlank(sale.deviceLabel))
        payload["deviceLabel"] = *label;
    payload["deviceId"] = sale.metadata.sourceDeviceId;
    if (order.customerId && !order.customerId->isEmpty())
        payload["customerId"] = *order.customerId;
    if (const auto name = saleTrimmedNonBlank(order.customerName))
        payload["customerName"] = *name;
    payload["salesChannel"] = order.salesChannel;
    payload["serviceMode"] = saleServiceMode(order, storedServiceMode);
    // Determined once, because the same id is written both at the top level and inside "order".
    const std::optional<QString> onlineOrderId = onlineBestellingIdVan(order);
    if (onlineOrderId)
        payload["onlineOrderId"] = *onlineOrderId;

    Json orderJson = Json::object();
    orderJson["orderType"] = order.orderType;
    orderJson["salesChannel"] = order.salesChannel;
    if (order.tableId)
        orderJson["tableId"] = *order.tableId;
    if (const auto tableName = saleTrimmedNonBlank(sale.tableName))
        orderJson["tableName"] = *tableName;
    if (onlineOrderId)
        orderJson["onlineOrderId"] = *onlineOrderId;
    payload["order"] = orderJson;
    payload["settlement"] = saleSettlementJson(sale.settlementType, sale.paymentStatus, sale.settlement);

    Json lines = Json::array();
    for (const OrderLineEntry& line : sale.lines) {
        // Deleted lines are skipped here as well as in the tax summary, so both describe the same
        // set of active lines.
        if (!line.deletedAt)
            lines.push_back(saleFinalizedPayloadLineJson(line, labels));
    }
    payload["lines"] = lines;
    return payload;
}

} // namespace venquil
