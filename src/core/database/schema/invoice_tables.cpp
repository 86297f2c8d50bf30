/*
 * Describes the four invoice tables to the database layer and creates the one index they need
 * beyond their keys. Each table function ties column names to members of a row struct, builds the
 * description on its first call and returns the same object afterwards. Columns are named in
 * camelCase here but in snake_case in SQL text, so saleId is sale_id in the index statement. The
 * tables must exist before ensureInvoiceIndexes runs, because an index cannot be created on an
 * absent table.
 */
#include "core/database/schema/invoice_tables.h"

#include "core/database/sql/connection.h"

namespace venquil::schema {

using db::col;

const db::Table<Invoice>& invoicesTable() {
    using R = Invoice;
    // A function-local static is initialised once, even when several threads make the first call
    // together, and keeps its address until the program ends. invoiceSchemaTables relies on that:
    // it keeps &invoicesTable(), which would dangle if the table were a plain local.
    static const db::Table<R> table("invoices", "invoices", "Invoice",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("customerId", &R::customerId),
                                        col("invoiceNumber", &R::invoiceNumber),
                                        col("invoiceDate", &R::invoiceDate),
                                        col("dueDate", &R::dueDate),
                                        col("status", &R::status),
                                        col("subtotalCents", &R::subtotalCents),
                                        col("taxCents", &R::taxCents),
                                        col("totalCents", &R::totalCents),
                                        col("paidCents", &R::paidCents),
                                        col("currencyCode", &R::currencyCode),
                                        col("version", &R::version),
                                        col("source", &R::source),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

const db::Table<InvoiceSale>& invoiceSalesTable() {
    using R = InvoiceSale;
    // The key is the link's own id, so the key alone would let one sale appear in several rows;
    // the unique index on sale_id is what prevents that.
    static const db::Table<R> table("invoiceSales", "invoice_sales", "InvoiceSale",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("invoiceId", &R::invoiceId, {.references = "invoices (id)"}),
                                        col("saleId", &R::saleId, {.references = "sales (id)"}),
                                        col("createdAt", &R::createdAt),
                                    },
                                    {"id"});
    return table;
}

const db::Table<InvoiceLine>& invoiceLinesTable() {
    using R = InvoiceLine;
    // quantity is a double but money is whole cents: 1.5 units at 333 cents make 499.5, which no
    // cent column can hold, so totalCents is kept as a column of its own.
    static const db::Table<R> table("invoiceLines", "invoice_lines", "InvoiceLine",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("invoiceId", &R::invoiceId, {.references = "invoices (id)"}),
                                        col("sourceSaleLineId", &R::sourceSaleLineId),
                                        col("saleId", &R::saleId, {.references = "sales (id)"}),
                                        col("productId", &R::productId),
                                        col("name", &R::name),
                                        col("quantity", &R::quantity),
                                        col("unitPriceCents", &R::unitPriceCents),
                                        col("totalCents", &R::totalCents),
                                        col("taxRateId", &R::taxRateId),
                                        col("revenueGroupId", &R::revenueGroupId),
                                        col("createdAt", &R::createdAt),
                                    },
                                    {"id"});
    return table;
}

const db::Table<InvoicePayment>& invoicePaymentsTable() {
    using R = InvoicePayment;
    // invoiceId is a plain id here, without the reference that invoice_sales and invoice_lines
    // declare on theirs. syncedAt is optional, so a payment row can exist without one.
    static const db::Table<R> table("invoicePayments", "invoice_payments", "InvoicePayment",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("deviceId", &R::deviceId),
                                        col("invoiceId", &R::invoiceId),
                                        col("customerId", &R::customerId),
                                        col("amountCents", &R::amountCents),
                                        col("paidVia", &R::paidVia),
                                        col("paymentMethodId", &R::paymentMethodId),
                                        col("receivedAt", &R::receivedAt),
                                        col("actorUserId", &R::actorUserId),
                                        col("commandId", &R::commandId),
                                        col("note", &R::note),
                                        col("createdAt", &R::createdAt),
                                        col("syncedAt", &R::syncedAt),
                                    },
                                    {"id"});
    return table;
}

void ensureInvoiceIndexes(sql::Connection& connection) {
    // The index has no where clause: with sale S linked to invoice A, a second row linking S to B
    // is refused even after A gets a deletedAt, until the first link row is gone. "if not exists"
    // compares only the index name, so new columns under this name would leave an existing
    // database with the old index.
    connection.execute("create unique index if not exists idx_invoice_sales_sale_active_unique on "
                       "invoice_sales(sale_id)");
}

} // namespace venquil::schema
