/*
 * Builds the JSON from which a sale's receipt can be laid out, using the sale's data and the
 * layout settings passed in. Payment method names are resolved beforehand by a separate function,
 * whose result reaches the snapshot through the layout, so the builder itself does no lookups.
 * Names, logo paths and texts are stored in the snapshot as they are at that moment. Tax groups
 * come from the same summary function as the fiscal payload, which keeps both documents on one
 * calculation.
 */
#include "core/use_cases/sales/finalize/receipt_snapshot.h"

#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/sales/online_bestelling_herkomst.h"
#include "core/use_cases/sales/finalize/sale_tax_summary.h"

#include <QSet>

namespace venquil {

namespace {

// Trailing white space removed (leading blanks stay, for centring), empty lines dropped.
QStringList receiptLines(const QStringList& configured) {
    // A line of "  Shop  " becomes "  Shop", and a line of blanks only shrinks to nothing and is
    // dropped. The result can be empty, which callers use to leave out the whole key.
    QStringList lines;
    for (const QString& line : configured) {
        qsizetype end = line.size();
        while (end > 0 && line.at(end - 1).isSpace())
            --end;
        if (end > 0)
            lines.push_back(line.left(end));
    }
    return lines;
}

Json textArray(const QStringList& lines) {
    Json array = Json::array();
    for (const QString& line : lines)
        array.push_back(line);
    return array;
}

// Missing line values are written as explicit nulls, so each snapshot line has the same set of
// keys, unlike the lines of the fiscal payload.
Json receiptSnapshotLineJson(const OrderLineEntry& line) {
    Json json = Json::object();
    json["id"] = line.id;
    json["parentOrderLineId"] = saleTextOrNull(line.parentOrderLineId);
    json["productId"] = saleTextOrNull(line.productId);
    json["lineType"] = line.lineType;
    json["name"] = line.name;
    json["quantity"] = line.quantity;
    json["unitPriceCents"] = line.unitPriceCents;
    json["totalCents"] = line.totalCents;
    json["taxRateId"] = saleTextOrNull(line.taxRateId);
    json["taxRatePercentBasisPoints"] =
        line.taxRatePercentBasisPoints ? Json(*line.taxRatePercentBasisPoints) : Json(nullptr);
    json["revenueGroupId"] = saleTextOrNull(line.revenueGroupId);
    json["reasonCode"] = saleTextOrNull(line.reasonCode);
    json["reasonText"] = saleTextOrNull(line.reasonText);
    json["appliedProductPriceId"] = saleTextOrNull(line.appliedProductPriceId);
    json["appliedPriceType"] = saleTextOrNull(line.appliedPriceType);
    json["isWeightLine"] = line.isWeightLine;
    return json;
}

Json receiptSnapshotPaymentJson(const FinalizeSalePaymentInput& payment,
                                const QHash<QString, QString>& names) {
    Json json = Json::object();
    json["paymentMethodId"] = payment.paymentMethodId;
    // A method without a resolved name gets no display name key; its id is still there for the
    // reader to fall back on.
    if (const auto name = names.constFind(payment.paymentMethodId); name != names.constEnd())
        json["paymentMethodDisplayName"] = *name;
    json["amountCents"] = payment.amountCents;
    json["currencyCode"] = payment.currencyCode;
    if (payment.provider && !payment.provider->isEmpty())
        json["paymentProviderId"] = *payment.provider;
    if (payment.externalReference && !payment.externalReference->isEmpty())
        json["providerExternalReferenceJson"] = *payment.externalReference;
    return json;
}

} // namespace

// Maps each distinct payment method id to a label, taking the stored record's name first and the
// built-in name second. Ids for which neither gives a name are absent from the result, so readers
// must handle a missing entry.
QHash<QString, QString>
resolveReceiptPaymentMethodNames(const std::vector<FinalizeSalePaymentInput>& payments,
                                 const PaymentMethodLookup& lookup) {
    QHash<QString, QString> names;
    QSet<QString> seen;
    for (const FinalizeSalePaymentInput& payment : payments) {
        const QString& id = payment.paymentMethodId;
        // Two payments with the same method cost one lookup. The separate set also remembers ids
        // that turned out to have no name, which the result map alone could not show.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        std::optional<QString> name;
        // The lookup may be an empty function; then only the built-in names are used.
        if (lookup) {
            if (const std::optional<PaymentMethodEntry> record = lookup(id))
                name = nonEmptyDisplayLabel(record->name);
        }
        // This covers both a missing record and a record whose name gives no usable label.
        if (!name)
            name = builtInPaymentMethodName(id);
        if (name)
            names.insert(id, *name);
    }
    return names;
}

Json buildReceiptSnapshot(const SaleDocumentInput& sale, const ReceiptSnapshotLayout& layout) {
    const OrderFoundationEntry& order = sale.order;
    Json snapshot = Json::object();
    snapshot["saleId"] = sale.saleId;
    appendReceiptNumberKeys(snapshot, sale.deviceNumber, sale.receiptNumber, sale.receiptSeries, true,
                            sale.orderNumber);
    snapshot["orderId"] = order.id;
    if (layout.targetId && !layout.targetId->isEmpty())
        snapshot["targetId"] = *layout.targetId;

    // The header is always present, with null store and location names, whereas the footer is
    // written only when it has content.
    Json header = Json::object();
    header["storeName"] = nullptr;
    header["locationName"] = nullptr;
    if (const QStringList lines = receiptLines(layout.headerLines); !lines.isEmpty())
        header["brandLines"] = textArray(lines);
    if (layout.headerLogoPath && !layout.headerLogoPath->isEmpty())
        header["logoPath"] = *layout.headerLogoPath;
    snapshot["header"] = header;

    // Invoice details are added only for a sale settled on account, below the configured footer
    // lines. They are appended after the clean-up, so their own blank lines and trailing spaces
    // stay as supplied.
    QStringList footerLines = receiptLines(layout.footerLines);
    if (sale.settlementType == QLatin1String("account") && layout.invoiceDetails)
        footerLines += layout.invoiceDetails->bonRegels();
    Json footer = Json::object();
    if (!footerLines.isEmpty())
        footer["brandLines"] = textArray(footerLines);
    if (layout.footerLogoPath && !layout.footerLogoPath->isEmpty())
        footer["logoPath"] = *layout.footerLogoPath;
    if (!footer.empty())
        snapshot["footer"] = footer;

    snapshot["format"] = Json{{"paperWidthMm", 80}, {"charsPerLine", 40}};
    snapshot["createdAt"] = saleDocumentTime(sale.metadata.createdAt);

    Json lines = Json::array();
    // Deleted lines are left out and the order of the others is kept. Nothing is re-sorted here,
    // so the caller must already have put parents before their children where the receipt needs
    // that.
    for (const OrderLineEntry& line : sale.lines) {
        if (!line.deletedAt)
            lines.push_back(receiptSnapshotLineJson(line));
    }
    snapshot["lines"] = lines;
    snapshot["totals"] = saleTotalsJson(sale.totals);
    Json taxes = Json::array();
    for (const SaleTaxGroup& group : saleTaxSummaryOf(sale.lines))
        taxes.push_back(saleTaxGroupJson(group));
    snapshot["taxes"] = taxes;
    snapshot["taxesExcludeOutOfScope"] = true;

    Json payments = Json::array();
    // Payments follow the order of the sale. Names come from the map in the layout, so a map made
    // for other payments would leave names out without an error.
    for (const FinalizeSalePaymentInput& payment : sale.payments)
        payments.push_back(receiptSnapshotPaymentJson(payment, layout.paymentMethodNames));
    snapshot["payments"] = payments;

    snapshot["cashier"] = saleCashierJson(sale.cashierUserId, sale.cashierDisplayName);
    snapshot["salesChannel"] = order.salesChannel;
    snapshot["orderType"] = order.orderType;
    if (const auto onlineOrderId = onlineBestellingIdVan(order))
        snapshot["onlineOrderId"] = *onlineOrderId;
    // Device label and buzzer number are trimmed and left out when blank: " 12 " is stored as
    // "12".
    if (const auto label = saleTrimmedNonBlank(sale.deviceLabel))
        snapshot["deviceLabel"] = *label;
    if (const auto buzzer = saleTrimmedNonBlank(sale.buzzerNumber))
        snapshot["buzzerNumber"] = *buzzer;
    if (order.customerName && !order.customerName->isEmpty())
        snapshot["customerName"] = *order.customerName;
    if (order.customerId && !order.customerId->isEmpty())
        snapshot["customerId"] = *order.customerId;
    // The table id on the order decides, not the name: a table name without a table id is ignored
    // and the key becomes null. A table with a blank name keeps its id and has no name key.
    if (order.tableId) {
        Json table = Json::object();
        table["tableId"] = *order.tableId;
        if (const auto name = saleTrimmedNonBlank(sale.tableName))
            table["name"] = *name;
        snapshot["table"] = table;
    } else {
        snapshot["table"] = nullptr;
    }
    // The settlement is formatted from values worked out before this call; payments and totals are
    // not compared with it here.
    snapshot["settlement"] = saleSettlementJson(sale.settlementType, sale.paymentStatus, sale.settlement);
    return snapshot;
}

} // namespace venquil
