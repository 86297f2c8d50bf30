/*
 * Describes the sales ledger: sales, their lines, their payments and the receipt counters, plus
 * the indexes for looking sales up. Lines and payments point to their sale through sale_id, and a
 * sale points to its order. Each description is a static object built on first use, so the
 * registry can hold its address. The index function needs the sales table to exist first.
 */
#include "core/database/schema/sales_ledger_tables.h"

namespace venquil::schema {

using db::col;

// orderId is the one column here with a REFERENCES clause. customerId, invoiceId and
// correctionOriginSaleId are stored as bare values, so the schema does not tie them to a row
// elsewhere.
const db::Table<Sale>& salesTable() {
    using R = Sale;
    // An insert that leaves out the type and status columns with defaults yields a normal,
    // immediate, paid sale. A sale that is still open for payment therefore has to set
    // paymentStatus explicitly. Omitted amounts with a default become 0 and not null, so sums over
    // them need no null handling.
    static const db::Table<R> table(
        "sales", "sales", "Sale",
        {
            col("id", &R::id),
            col("tenantId", &R::tenantId),
            col("locationId", &R::locationId),
            col("orderId", &R::orderId, {.references = "orders (id)"}),
            col("customerId", &R::customerId),
            col("orderTypeSnapshot", &R::orderTypeSnapshot),
            col("salesChannelSnapshot", &R::salesChannelSnapshot),
            col("saleNumber", &R::saleNumber),
            col("deviceNumber", &R::deviceNumber),
            col("deviceSequence", &R::deviceSequence),
            col("receiptNumber", &R::receiptNumber),
            col("receiptSeries", &R::receiptSeries),
            col("saleType", &R::saleType, {.defaultSql = "'normal'"}),
            col("correctionOriginSaleId", &R::correctionOriginSaleId),
            col("status", &R::status),
            col("settlementType", &R::settlementType, {.defaultSql = "'immediate'"}),
            col("paymentStatus", &R::paymentStatus, {.defaultSql = "'paid'"}),
            col("dueDate", &R::dueDate),
            col("invoiceId", &R::invoiceId),
            col("invoicePending", &R::invoicePending, {.defaultSql = "0"}),
            col("subtotalCents", &R::subtotalCents),
            col("taxCents", &R::taxCents),
            col("totalCents", &R::totalCents),
            col("paidTotalCents", &R::paidTotalCents, {.defaultSql = "0"}),
            col("changeCents", &R::changeCents, {.defaultSql = "0"}),
            col("tipCents", &R::tipCents, {.defaultSql = "0"}),
            col("settlementDifferenceCents", &R::settlementDifferenceCents, {.defaultSql = "0"}),
            col("cashbackCents", &R::cashbackCents, {.defaultSql = "0"}),
            col("roundingCents", &R::roundingCents, {.defaultSql = "0"}),
            col("currencyCode", &R::currencyCode),
            col("createdByUserId", &R::createdByUserId),
            col("createdAt", &R::createdAt),
            col("version", &R::version),
            col("source", &R::source),
        },
        {"id"});
    return table;
}

// parentSaleLineId refers back to sale_lines, while sourceOrderLineId is a bare value without a
// reference. Name, price and tax rate are columns of the line itself, so a later change to the
// product does not alter what was sold.
const db::Table<SaleLine>& saleLinesTable() {
    using R = SaleLine;
    static const db::Table<R> table(
        "saleLines", "sale_lines", "SaleLine",
        {
            col("id", &R::id),
            col("saleId", &R::saleId, {.references = "sales (id)"}),
            col("sourceOrderLineId", &R::sourceOrderLineId),
            col("parentSaleLineId", &R::parentSaleLineId, {.references = "sale_lines (id)"}),
            col("productId", &R::productId),
            col("lineType", &R::lineType),
            col("name", &R::name),
            col("quantity", &R::quantity),
            col("unitPriceCents", &R::unitPriceCents),
            col("totalCents", &R::totalCents),
            col("taxRateId", &R::taxRateId),
            col("revenueGroupId", &R::revenueGroupId),
            col("taxRatePercentBasisPoints", &R::taxRatePercentBasisPoints),
            col("isWeightLine", &R::isWeightLine, {.defaultSql = "0"}),
        },
        {"id"});
    return table;
}

// Payments are rows of their own, so a sale can be split: 2000 cents paid as 1500 and 500 gives
// two rows with the same saleId and different payment methods.
const db::Table<SalePayment>& salePaymentsTable() {
    using R = SalePayment;
    static const db::Table<R> table("salePayments", "sale_payments", "SalePayment",
                                    {
                                        col("id", &R::id),
                                        col("saleId", &R::saleId, {.references = "sales (id)"}),
                                        col("paymentMethodId", &R::paymentMethodId),
                                        col("amountCents", &R::amountCents),
                                        col("currencyCode", &R::currencyCode),
                                        col("paymentStatus", &R::paymentStatus),
                                        col("createdAt", &R::createdAt),
                                    },
                                    {"id"});
    return table;
}

// The key is location_id alone, so a location has one row and deviceNumber is just a value in it.
// Code that advances a counter has to update that row, not insert another.
const db::Table<DeviceReceiptSequence>& deviceReceiptSequencesTable() {
    using R = DeviceReceiptSequence;
    // lastSequence and lastOfflineSequence start at 0 when omitted; lastOrderSequence has no
    // default, so its starting value is left to the writer.
    static const db::Table<R> table(
        "deviceReceiptSequences", "device_receipt_sequences", "DeviceReceiptSequence",
        {
            col("locationId", &R::locationId),
            col("deviceNumber", &R::deviceNumber),
            col("lastSequence", &R::lastSequence, {.defaultSql = "0"}),
            col("lastOrderSequence", &R::lastOrderSequence),
            col("lastOfflineSequence", &R::lastOfflineSequence, {.defaultSql = "0"}),
            col("updatedAt", &R::updatedAt, {.defaultSql = db::kCurrentUnixSeconds}),
        },
        {"location_id"});
    return table;
}

void ensureSalesIndexes(sql::Connection& connection) {
    // Tenant and location lead, so a receipt number is searched within one location. Sales without
    // a number are left out of the index, and an equality test on receipt_number still qualifies
    // because it rules out null. The index is not unique, so it speeds up the search but does not
    // reject a repeated number.
    connection.execute("create index if not exists idx_sales_receipt_number on sales(tenant_id, location_id, "
                       "receipt_number) where receipt_number is not null");
    // Finalization checks for an existing sale of the order on every sale.
    connection.execute("create index if not exists idx_sales_order_id on sales(order_id)");
    // Holds only the sales that point at another sale, so it stays small however many ordinary
    // sales there are. Finding the corrections of sale S1 reads just the entries for S1.
    connection.execute("create index if not exists idx_sales_correction_origin on "
                       "sales(correction_origin_sale_id) where correction_origin_sale_id is not null");
}

} // namespace venquil::schema
