/*
 * Checks the catalogue tables of the database schema against a hand-written copy of what they
 * should look like. Columns, CREATE TABLE text and row counts are read back through SQLite's own
 * metadata, the registry is compared by position, and raw inserts probe the constraints. Database
 * work goes through run on a temporary database, whose lambda returns plain values that are then
 * compared outside it. A change to one of these tables has to be repeated in the expected list
 * here, or the comparison fails.
 */
#include "core/database/app_database.h"
#include "core/database/schema/app_schema.h"
#include "core/database/schema/catalogue_purchase_tables.h"
#include "core/database/schema/catalogue_tables.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace catalogue_schema_test {

using venquil::testing::TempAppDatabase;

namespace {

// "name TYPE [NN] [=default]" per column, in order.
struct ExpectedTable {
    const char* table;
    // Compared as whole strings, so spacing counts: one space before NN and before the equals
    // sign, none after it. A default is the SQL text SQLite reports, so a text default keeps its
    // quotes, as in ='normal', and a number reads =0.
    std::vector<const char*> columns;
    std::vector<const char*> sqlFragments; // must appear in the CREATE TABLE text
};

// Built on the first call and then reused. An empty fragment list, as for product_units, leaves
// only the columns and the row count to be checked.
const std::vector<ExpectedTable>& expectedTables() {
    static const std::vector<ExpectedTable> tables = {
        {"products",
         {"id TEXT NN",
          "tenant_id TEXT NN",
          "location_id TEXT",
          "name TEXT NN",
          "sku TEXT",
          "tax_rate_id TEXT NN",
          "revenue_group_id TEXT NN",
          "product_type TEXT NN",
          "image_url TEXT",
          "description_short TEXT",
          "description_long TEXT",
          "is_available_online INTEGER NN =0",
          "online_price_cents INTEGER",
          "kiosk_price_cents INTEGER",
          "accent_color_argb INTEGER",
          "product_role TEXT NN ='normal'",
          "show_on_main_grid INTEGER NN =1",
          "allow_open_price INTEGER NN =0",
          "no_discount INTEGER NN =0",
          "is_weight_based INTEGER NN =0",
          "shelf_label INTEGER",
          "content_amount INTEGER",
          "content_unit TEXT",
          "gift_card_linked_product_id TEXT",
          "sort_order INTEGER NN =0",
          "is_active INTEGER NN",
          "record_nr INTEGER NN =0",
          "version INTEGER NN",
          "source TEXT NN",
          "created_at INTEGER NN",
          "updated_at INTEGER NN",
          "deleted_at INTEGER"},
         {R"(CHECK ("shelf_label" IN (0, 1)))", R"(CHECK ("is_active" IN (0, 1)))",
          R"(CHECK ("show_on_main_grid" IN (0, 1)))"}},
        {"product_barcodes",
         {"id TEXT NN", "tenant_id TEXT NN", "location_id TEXT", "product_id TEXT NN", "barcode TEXT NN",
          "barcode_type TEXT NN", "is_primary INTEGER NN", "created_at INTEGER NN", "updated_at INTEGER NN",
          "deleted_at INTEGER"},
         {"REFERENCES products (id)", R"(CHECK ("is_primary" IN (0, 1)))"}},
        {"product_prices",
         {"id TEXT NN", "tenant_id TEXT NN", "location_id TEXT", "product_id TEXT NN", "price_list_id TEXT",
          "price_type TEXT NN", "price_cents INTEGER NN", "currency_code TEXT NN ='EUR'",
          "valid_from INTEGER", "valid_to INTEGER", "is_default INTEGER NN", "is_active INTEGER NN",
          "version INTEGER NN", "source TEXT NN", "created_at INTEGER NN", "updated_at INTEGER NN",
          "deleted_at INTEGER"},
         {"REFERENCES products (id)", R"(CHECK ("is_default" IN (0, 1)))"}},
        {"allergens",
         {"id TEXT NN", "tenant_id TEXT NN", "name TEXT NN", "code TEXT NN", "is_active INTEGER NN",
          "version INTEGER NN", "source TEXT NN", "created_at INTEGER NN", "updated_at INTEGER NN",
          "deleted_at INTEGER"},
         {R"(CHECK ("is_active" IN (0, 1)))"}},
        {"product_allergens",
         {"product_id TEXT NN", "allergen_id TEXT NN", "tenant_id TEXT NN", "created_at INTEGER NN"},
         {"REFERENCES products (id)", "REFERENCES allergens (id)",
          R"(PRIMARY KEY ("product_id", "allergen_id"))"}},
        {"product_availability",
         {"id TEXT NN", "tenant_id TEXT NN", "location_id TEXT NN", "product_id TEXT NN",
          "status TEXT NN ='in_stock'", "remaining_count INTEGER", "updated_by_user_id TEXT",
          "updated_by_name TEXT", "updated_at INTEGER NN", "version INTEGER NN =0"},
         {"REFERENCES products (id)"}},
        {"suppliers",
         {"id TEXT NN", "tenant_id TEXT NN", "name TEXT NN", "supplier_number TEXT", "email TEXT",
          "phone TEXT", "is_active INTEGER NN", "version INTEGER NN", "source TEXT NN",
          "created_at INTEGER NN", "updated_at INTEGER NN", "deleted_at INTEGER"},
         {R"(CHECK ("is_active" IN (0, 1)))"}},
        {"product_units",
         {"id TEXT NN", "tenant_id TEXT NN", "code TEXT NN", "name TEXT NN", "base_unit_id TEXT",
          "conversion_factor_to_base REAL NN", "is_active INTEGER NN", "version INTEGER NN", "source TEXT NN",
          "created_at INTEGER NN", "updated_at INTEGER NN", "deleted_at INTEGER"},
         {}},
        {"product_supplier_items",
         {"id TEXT NN",
          "tenant_id TEXT NN",
          "location_id TEXT",
          "product_id TEXT NN",
          "supplier_id TEXT NN",
          "supplier_sku TEXT",
          "purchase_unit_id TEXT NN",
          "base_unit_id TEXT NN",
          "quantity_per_purchase_unit REAL NN",
          "purchase_price_excl_cents INTEGER NN",
          "currency_code TEXT NN",
          "tax_rate_id TEXT",
          "is_preferred INTEGER NN",
          "valid_from INTEGER",
          "valid_to INTEGER",
          "is_active INTEGER NN",
          "version INTEGER NN",
          "source TEXT NN",
          "created_at INTEGER NN",
          "updated_at INTEGER NN",
          "deleted_at INTEGER"},
         {"REFERENCES products (id)", "REFERENCES suppliers (id)", R"(CHECK ("is_preferred" IN (0, 1)))"}},
        {"product_inventory_settings",
         {"id TEXT NN", "tenant_id TEXT NN", "location_id TEXT", "product_id TEXT NN",
          "track_stock INTEGER NN", "allow_negative_stock INTEGER NN", "unit_id TEXT", "version INTEGER NN",
          "source TEXT NN", "created_at INTEGER NN", "updated_at INTEGER NN", "deleted_at INTEGER"},
         {R"(CHECK ("allow_negative_stock" IN (0, 1)))"}},
        {"product_value_settings",
         {"id TEXT NN", "tenant_id TEXT NN", "location_id TEXT", "product_id TEXT NN", "value_type TEXT NN",
          "points_value INTEGER", "token_value INTEGER", "deposit_value_cents INTEGER", "version INTEGER NN",
          "source TEXT NN", "created_at INTEGER NN", "updated_at INTEGER NN", "deleted_at INTEGER"},
         {"REFERENCES products (id)"}},
        {"product_deposit_links",
         {"id TEXT NN", "tenant_id TEXT NN", "parent_product_id TEXT NN", "deposit_product_id TEXT NN",
          "sort_order INTEGER NN =0", "version INTEGER NN =1", "source TEXT NN ='local'",
          "created_at INTEGER NN", "updated_at INTEGER NN", "deleted_at INTEGER"},
         {"REFERENCES products (id)"}},
    };
    return tables;
}

TEST(CatalogueSchemaTest, NewDatabaseHasTheTablesWithExactColumns) {
    TempAppDatabase db;
    for (const auto& expected : expectedTables()) {
        const auto [columns, sql, rows] = db.run([&](AppDatabase& d) {
            auto& c = d.connection();
            std::vector<std::string> found;
            auto info = c.prepare("PRAGMA table_info(" + std::string(expected.table) + ")");
            while (info.step()) {
                // table_info returns cid, name, type, notnull, dflt_value and pk, numbered from 0.
                // The sort_order of products therefore becomes "sort_order INTEGER", then gains "
                // NN" and " =0".
                std::string col =
                    info.read<QString>(1).toStdString() + " " + info.read<QString>(2).toStdString();
                // In an ordinary rowid table SQLite does not infer NOT NULL from a text primary
                // key, so NN on an id column there means the schema spells it out.
                if (info.read<qint64>(3))
                    col += " NN";
                // Null here means that no DEFAULT was declared; such a column gets no suffix.
                if (!info.isNull(4))
                    col += " =" + info.read<QString>(4).toStdString();
                found.push_back(col);
            }
            // The stored CREATE TABLE statement is needed for the CHECK and REFERENCES clauses,
            // which table_info does not report. If nothing is found the text is empty and every
            // fragment search fails with the table's name.
            const auto text =
                c.queryScalar<QString>("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?",
                                       QString::fromLatin1(expected.table));
            const auto count =
                c.queryScalar<qint64>("SELECT COUNT(*) FROM \"" + std::string(expected.table) + "\"");
            // -1 stands for a count that returned no value, so it cannot be mistaken for an empty
            // table.
            return std::make_tuple(found, text.value_or(QString()).toStdString(), count.value_or(-1));
        });
        // The expected C strings are turned into std::string so that contents are compared, not
        // pointers. Vector equality also covers order and number, so an added, missing or moved
        // column fails.
        EXPECT_EQ(columns, std::vector<std::string>(expected.columns.begin(), expected.columns.end()))
            << expected.table;
        for (const char* fragment : expected.sqlFragments)
            EXPECT_NE(sql.find(fragment), std::string::npos) << expected.table << ": " << fragment;
        EXPECT_EQ(rows, 0) << expected.table;
    }
}

TEST(CatalogueSchemaTest, RegistryPositions) {
    // Keyed by position, so the order in which the registry lists its entries does not matter. A
    // later entry on the same position would replace the earlier one.
    std::map<int, std::string> positions;
    for (const auto& entry : schema::catalogueSchemaTables())
        positions[entry.position] = entry.table->sqlName();
    // The whole map is compared, so an unexpected position fails just as a missing one does. That
    // includes the gaps: nothing from this registry may sit at 17, 18, 20 or 21.
    const std::map<int, std::string> expected = {{7, "products"},
                                                 {8, "product_barcodes"},
                                                 {9, "product_prices"},
                                                 {10, "suppliers"},
                                                 {11, "product_units"},
                                                 {12, "product_supplier_items"},
                                                 {13, "allergens"},
                                                 {14, "product_allergens"},
                                                 {15, "product_inventory_settings"},
                                                 {16, "product_value_settings"},
                                                 {19, "product_availability"},
                                                 {22, "product_deposit_links"}};
    EXPECT_EQ(positions, expected);
    EXPECT_EQ(schema::productsTable().accessorName(), "products");
    // One table carries three names: product_availability in SQL, productAvailability as accessor
    // name and ProductAvailabilityData as row name.
    EXPECT_EQ(schema::productAvailabilityTable().accessorName(), "productAvailability");
    EXPECT_EQ(schema::productAvailabilityTable().rowName(), "ProductAvailabilityData");
}

struct ConstraintCase {
    const char* name;
    const char* sql;
    bool accepted;
};

TEST(CatalogueSchemaTest, ConstraintsOfTheSchemaOnlyTables) {
    TempAppDatabase db;
    // Cases share the id 'a' and one database, so order matters: within product_supplier_items the
    // rejected inserts come before the accepted one, or the row already present could be what
    // rejects them. The case with supplier 'nobody' is accepted although the column is declared
    // with REFERENCES suppliers (id), so the declaration is not enforced on this connection.
    const std::vector<ConstraintCase> cases = {
        {"supplier item without currency",
         "INSERT INTO product_supplier_items (id, tenant_id, product_id, supplier_id, "
         "purchase_unit_id, base_unit_id, quantity_per_purchase_unit, "
         "purchase_price_excl_cents, is_preferred, is_active, version, source, "
         "created_at, updated_at) VALUES ('a', 't', 'p', 's', 'u', 'u', 1.5, 100, 0, "
         "1, 1, 'local', 0, 0)",
         false},
        {"supplier item preferred 2",
         "INSERT INTO product_supplier_items (id, tenant_id, product_id, supplier_id, "
         "purchase_unit_id, base_unit_id, quantity_per_purchase_unit, "
         "purchase_price_excl_cents, currency_code, is_preferred, is_active, version, "
         "source, created_at, updated_at) VALUES ('a', 't', 'p', 's', 'u', 'u', 1.5, 100, "
         "'EUR', 2, 1, 1, 'local', 0, 0)",
         false},
        {"supplier item for an unknown supplier",
         "INSERT INTO product_supplier_items (id, tenant_id, product_id, "
         "supplier_id, purchase_unit_id, base_unit_id, "
         "quantity_per_purchase_unit, purchase_price_excl_cents, "
         "currency_code, is_preferred, is_active, version, source, "
         "created_at, updated_at) VALUES ('a', 't', 'p', 'nobody', 'u', 'u', "
         "1.5, 100, 'EUR', 1, 1, 1, 'local', 0, 0)",
         true},
        {"inventory without track_stock",
         "INSERT INTO product_inventory_settings (id, tenant_id, product_id, "
         "allow_negative_stock, version, source, created_at, updated_at) VALUES "
         "('a', 't', 'p', 0, 1, 'local', 0, 0)",
         false},
        {"inventory negative stock 2",
         "INSERT INTO product_inventory_settings (id, tenant_id, product_id, track_stock, "
         "allow_negative_stock, version, source, created_at, updated_at) VALUES "
         "('a', 't', 'p', 1, 2, 1, 'local', 0, 0)",
         false},
        {"deposit link with required columns only",
         "INSERT INTO product_deposit_links (id, tenant_id, "
         "parent_product_id, deposit_product_id, created_at, updated_at) "
         "VALUES ('a', 't', 'p', 'd', 0, 0)",
         true},
    };
    for (const auto& c : cases) {
        // Only an SqlError counts as a rejection; any other exception leaves the loop and fails
        // the test. The catch relies on run passing the lambda's exception on to the caller.
        bool accepted = true;
        try {
            db.run([&](AppDatabase& d) { d.connection().exec(c.sql); });
        } catch (const sql::SqlError&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted) << c.name;
    }
    // Reads the row left by the last case through the typed table definition. That insert named
    // neither sort_order, version nor source, so the values 0, 1 and 'local' checked below are the
    // column defaults.
    const auto link = db.run([](AppDatabase& d) {
        return schema::productDepositLinksTable().selectOne(d.connection(), "WHERE id = 'a'");
    });
    ASSERT_TRUE(link);
    EXPECT_EQ(link->sortOrder, 0);
    EXPECT_EQ(link->version, 1);
    EXPECT_EQ(link->source, QStringLiteral("local"));
}

// Opening must create missing tables in a database that already exists, not only in a new one.
TEST(CatalogueSchemaTest, DroppedTableIsRecreatedOnOpening) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) { d.connection().exec("DROP TABLE product_units"); });
    db.reopen();
    // The query would throw if the table were still missing, so a count of 0 shows it is back and
    // empty.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM product_units");
    }),
              0);
}

} // namespace

} // namespace catalogue_schema_test
