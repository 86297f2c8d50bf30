#include "core/database/app_database.h"
#include "core/database/schema/invoice_tables.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace invoice_tables_test {

using venquil::testing::TempAppDatabase;

namespace {

TEST(InvoiceTablesTest, ANewFileHasTheTablesInColumnOrder) {
    struct Case {
        const char* table;
        QStringList columns;
        QStringList references; // "column->table"
    };
    // The column lists are in declaration order, so a column added in the middle or moved makes
    // the test fail. The empty reference lists matter too: invoice_payments has an invoice_id but
    // declares no foreign key for it.
    const std::vector<Case> cases{
        {"invoices",
         {"id", "tenant_id", "location_id", "customer_id", "invoice_number", "invoice_date", "due_date",
          "status", "subtotal_cents", "tax_cents", "total_cents", "paid_cents", "currency_code", "version",
          "source", "created_at", "updated_at", "deleted_at"},
         {}},
        {"invoice_sales",
         {"id", "tenant_id", "invoice_id", "sale_id", "created_at"},
         {"invoice_id->invoices", "sale_id->sales"}},
        {"invoice_lines",
         {"id", "tenant_id", "invoice_id", "source_sale_line_id", "sale_id", "product_id", "name", "quantity",
          "unit_price_cents", "total_cents", "tax_rate_id", "revenue_group_id", "created_at"},
         {"invoice_id->invoices", "sale_id->sales"}},
        {"invoice_payments",
         {"id", "tenant_id", "location_id", "device_id", "invoice_id", "customer_id", "amount_cents",
          "paid_via", "payment_method_id", "received_at", "actor_user_id", "command_id", "note", "created_at",
          "synced_at"},
         {}},
    };
    TempAppDatabase db;
    for (const auto& c : cases) {
        const auto [columns, references] = db.run([table = QString::fromLatin1(c.table)](AppDatabase& d) {
            QStringList names;
            auto info = d.connection().prepare("SELECT name FROM pragma_table_info(?) ORDER BY cid");
            info.bind(1, table);
            while (info.step())
                names << info.readText(0);
            QStringList refs;
            // Both column names are SQL keywords and must stay quoted for the statement to parse.
            auto keys = d.connection().prepare("SELECT \"from\", \"table\" FROM pragma_foreign_key_list(?)");
            keys.bind(1, table);
            while (keys.step())
                refs << keys.readText(0) + QStringLiteral("->") + keys.readText(1);
            refs.sort();
            return std::pair{names, refs};
        });
        EXPECT_EQ(columns, c.columns) << c.table;
        EXPECT_EQ(references, c.references) << c.table;
    }
}

TEST(InvoiceTablesTest, RowTextNamesEveryField) {
    const schema::InvoiceSale row{QStringLiteral("l-1"), QStringLiteral("t-1"), QStringLiteral("inv-1"),
                                  QStringLiteral("s-1"), QDateTime::fromSecsSinceEpoch(0, Qt::UTC)};
    const QString text = schema::invoiceSalesTable().toText(row);
    // Compares only the start of the text, which leaves the way the date is written open while
    // fixing the names and order of the fields.
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("InvoiceSale(id: l-1, tenantId: t-1, invoiceId: inv-1, saleId: "
                                       "s-1, createdAt: ")))
        << text.toStdString();
}

} // namespace

} // namespace invoice_tables_test
