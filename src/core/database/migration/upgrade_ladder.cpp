/*
 * Brings an older database up to date by running a fixed list of steps, each a version number with
 * its statements. Small builder functions turn compact text into LadderStatement values, and
 * upgradeLadder keeps the finished list for the life of the process. runUpgradeLadder chooses
 * steps by the version the file started from and hands each statement to runLadderStatement, which
 * looks up the table definition and carries the statement out. Column additions check the live
 * table first, so columns already present are passed over. The run wraps no transaction around the
 * steps; the table conversions open their own.
 */
#include "core/database/migration/upgrade_ladder.h"

#include "core/database/migration/schema_indexes.h"
#include "core/database/migration/schema_zelfherstel.h"
#include "core/database/schema/gift_card_tables.h"
#include "core/database/sql/connection.h"
#include "core/database/table.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_shared_pins.h"

#include <QString>

#include <initializer_list>
#include <sstream>
#include <stdexcept>

namespace venquil {

namespace {

using Statements = std::vector<LadderStatement>;

// Strips spaces only, not tabs or line breaks, and gives an empty string for blank input. For "  a
// b " the first kept position is 2 and the last is 4, so 4 - 2 + 1 = 3 characters remain: "a b".
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// "a, b = 'x', c = 0 flag, d ref": one add-column statement per column.
Statements addColumns(bool tolerant, const std::string& table, const std::string& columns, LadderOp op) {
    // The text "product_role = 'normal', show_on_main_grid = 1 flag" gives two statements:
    // product_role with default 'normal', and show_on_main_grid with default 1 and flag set.
    // Defaults are kept as SQL text, quotes included.
    Statements out;
    std::stringstream list(columns);
    std::string item;
    // The split knows nothing of SQL quoting, so a default may not contain a comma. It may not
    // contain a space either, because the default is read up to the next blank.
    while (std::getline(list, item, ',')) {
        std::istringstream words(trim(item));
        LadderStatement s;
        s.op = op;
        s.tolerant = tolerant;
        s.table = table;
        words >> s.column;
        std::string word;
        while (words >> word) {
            // The marks are separate words, so the equals sign needs a space on both sides. "a=0"
            // would be read as a column name in its entirety, and then fail in definedColumn.
            if (word == "=")
                words >> s.defaultSql;
            else if (word == "flag")
                s.flag = true;
            else if (word == "ref")
                s.refersToProducts = true;
            else
                throw std::logic_error("upgrade ladder: unknown column mark " + word);
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Strict addition: the type comes from the column's definition, the default from the text given
// here, and an SQL error ends the upgrade.
Statements S(const std::string& table, const std::string& columns) {
    return addColumns(false, table, columns, LadderOp::AddColumn);
}
// Like S, but an SqlError while adding is swallowed and the ladder goes on. A table or column
// without a definition still throws, because that is a different exception type.
Statements T(const std::string& table, const std::string& columns) {
    return addColumns(true, table, columns, LadderOp::AddColumn);
}
// Takes the whole column from its definition, including nullability and default. Only the names in
// the list count; a default or mark written there would be parsed but not used.
Statements C(const std::string& table, const std::string& columns) {
    return addColumns(false, table, columns, LadderOp::AddColumnFromDef);
}
// The table gets the layout this build defines, not the one it had at the step's version. A table
// created by an early step can therefore already hold columns that later steps add; those
// additions find them in the live table and do nothing.
Statements create(std::initializer_list<const char*> tables) {
    Statements out;
    for (const char* table : tables) {
        LadderStatement s;
        s.op = LadderOp::CreateTable;
        s.table = table;
        out.push_back(std::move(s));
    }
    return out;
}
// The table name stays empty, so runLadderStatement looks up no definition for it. A misspelt
// table inside the SQL comes to light only when SQLite runs the statement.
Statements sqlStatement(bool tolerant, std::string sql) {
    LadderStatement s;
    s.op = LadderOp::Sql;
    s.tolerant = tolerant;
    s.sql = std::move(sql);
    return {s};
}
// For SQL the later steps rely on: a failure ends the upgrade.
Statements Sx(std::string sql) {
    return sqlStatement(false, std::move(sql));
}
// For updates that may follow a tolerant column addition. In step 111, for instance, the UPDATE
// sets a column that T may have failed to add, so it has to be allowed to fail as well.
Statements Tx(std::string sql) {
    return sqlStatement(true, std::move(sql));
}
// For work that does not fit one statement. The action receives the registry to look up its own
// tables, and the version the upgrade started from. The statement is not tolerant, so errors from
// the action reach the caller.
Statements custom(std::function<void(sql::Connection&, const TableRegistry&, int)> action) {
    LadderStatement s;
    s.op = LadderOp::Custom;
    s.custom = std::move(action);
    return {s};
}

// Joins the parts into one list and keeps their order, so an UPDATE may rely on a column added by
// a part before it. With runsWhileBelow left at 0 the step runs for files below its own version.
// Step 8 passes 11 instead, so that files at 8, 9 and 10 get it too.
LadderStep step(int version, std::initializer_list<Statements> parts, int runsWhileBelow = 0) {
    LadderStep out;
    out.version = version;
    out.runsWhileBelow = runsWhileBelow == 0 ? version : runsWhileBelow;
    for (const auto& part : parts)
        out.statements.insert(out.statements.end(), part.begin(), part.end());
    return out;
}

// Looks in the main schema's catalogue. Temporary tables are listed in a separate one, so the
// copies that the conversions make do not count here.
bool tableExists(sql::Connection& connection, const std::string& name) {
    return connection
               .queryScalar<qint64>("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
                                    QString::fromStdString(name))
               .value_or(0) > 0;
}

// Builds a quoted column list: id and name become "id", "name". An empty list gives an empty
// string, which is no valid column list, so rebuildTableKeepingRows handles that case before using
// it in SQL.
std::string joined(const std::vector<std::string>& names, const std::string& prefix = {}) {
    std::string out;
    for (const auto& name : names)
        out += (out.empty() ? "" : ", ") + prefix + "\"" + name + "\"";
    return out;
}

// Order lines of versions 8 to 10 had an older layout; the current one replaces it.
void orderLinesStep(sql::Connection& connection, const TableRegistry& registry, int effective) {
    // Looked up first, so a build without this definition throws before the database is touched.
    const db::TableDef& table = registeredTable(registry, "order_lines");
    // Files below 8 come from before this step and get the table created. Files at 8, 9 or 10
    // already have rows in it, so it is rebuilt around them; from 11 on the step is not run.
    if (effective < 8)
        connection.exec(table.createTableSql());
    else
        rebuildTableKeepingRows(connection, table);
}

// Modifiers become products of role "condiment" and their links move to the current link layout;
// a modifier's price delta becomes the link's override price (0: free). Drops only the old layouts,
// so a resumed upgrade keeps links carried over before.
void modifiersBecomeProducts(sql::Connection& connection, const TableRegistry& registry, int) {
    // One transaction, because between the drops and the last insert the old rows exist only in
    // temporary tables. A failure halfway must not leave the file with the old tables gone and the
    // new ones unfilled.
    connection.transaction([&] {
        const auto oldLinkColumns = kolommenVan(connection, "product_modifier_links");
        // The column modifier_id occurs in the old link layout; the current one has
        // modifier_product_id. Its presence therefore tells whether there are links still to
        // convert. In a resumed upgrade where they have been converted, oldLinks is false and the
        // table is neither dropped nor copied.
        const bool oldLinks = oldLinkColumns.count("modifier_id") > 0;
        const bool oldModifiers = tableExists(connection, "product_modifiers");
        if (oldModifiers) {
            // A copy is needed because product_modifiers is dropped further down, while its prices
            // are still read when the links are filled in.
            connection.exec("CREATE TEMP TABLE venquil_old_modifiers AS SELECT * FROM product_modifiers");
            const auto live = kolommenVan(connection, "products");
            // Pairs of a products column and the SQL expression that fills it from an old modifier
            // row: a bare name reads a column, a value with inner quotes is a literal. The id is
            // kept, so a link's modifier_id can serve unchanged as the new modifier_product_id.
            const std::vector<std::pair<std::string, std::string>> mapping = {
                {"id", "id"},
                {"tenant_id", "tenant_id"},
                {"name", "name"},
                {"tax_rate_id", "''"},
                {"revenue_group_id", "''"},
                {"product_type", "'normal'"},
                {"product_role", "'condiment'"},
                {"show_on_main_grid", "0"},
                {"is_active", "is_active"},
                {"version", "version"},
                {"source", "source"},
                {"created_at", "created_at"},
                {"updated_at", "updated_at"},
                {"deleted_at", "deleted_at"},
            };
            std::string targets;
            std::string values;
            for (const auto& [column, value] : mapping) {
                // Columns the live products table does not have are left out of both lists, since
                // naming one would fail the whole INSERT. The two strings grow together, so the
                // n-th target still matches the n-th value.
                if (!live.count(column))
                    continue;
                targets += (targets.empty() ? "\"" : ", \"") + column + "\"";
                values += (values.empty() ? "" : ", ") + value;
            }
            // A product that already has the modifier's id is left as it is; without OR IGNORE
            // that clash would abort the conversion.
            connection.exec("INSERT OR IGNORE INTO products (" + targets + ") SELECT " + values +
                            " FROM temp.venquil_old_modifiers");
        }
        if (oldLinks)
            connection.exec(
                "CREATE TEMP TABLE venquil_old_modifier_links AS SELECT * FROM product_modifier_links");
        // The links go before the modifiers, because the old link table has a foreign key to
        // product_modifiers.
        if (oldLinks)
            connection.exec("DROP TABLE IF EXISTS product_modifier_links");
        connection.exec("DROP TABLE IF EXISTS product_modifiers");
        connection.exec(registeredTable(registry, "product_modifier_links").createTableSql());
        if (oldLinks) {
            // Without the old modifier table no price is known. The literal NULL then takes the
            // place of the column, and every link falls into the 'product_price' branch.
            const std::string delta = oldModifiers ? "m.price_delta_cents" : "NULL";
            // A LEFT JOIN, so that a link whose modifier row is missing is still carried over,
            // with an unknown price, instead of dropping out of the result unnoticed.
            const std::string join =
                oldModifiers ? " LEFT JOIN temp.venquil_old_modifiers m ON m.id = l.modifier_id" : "";
            // The price delta decides the mode: 50 gives 'override_price' with 50, 0 gives 'free'
            // with no override price, and NULL gives 'product_price' with no override price. Rows
            // that clash on a unique key or lack a required value are skipped by OR IGNORE, which
            // shows in the count compared below.
            const int carried = connection.execute(
                "INSERT OR IGNORE INTO product_modifier_links (id, tenant_id, parent_product_id, "
                "modifier_product_id, sort_order, price_mode, override_price_cents, created_at) SELECT l.id, "
                "l.tenant_id, l.product_id, l.modifier_id, l.sort_order, CASE WHEN " +
                delta + " IS NULL THEN 'product_price' WHEN " + delta +
                " = 0 THEN 'free' ELSE 'override_price' END, CASE WHEN " + delta + " <> 0 THEN " + delta +
                " END, l.created_at FROM temp.venquil_old_modifier_links l" + join);
            const qint64 total =
                connection.queryScalar<qint64>("SELECT count(*) FROM temp.venquil_old_modifier_links")
                    .value_or(0);
            // Skipped links are reported but do not stop the upgrade. With 12 old links of which
            // 10 were inserted, the log speaks of 2 out of 12.
            if (carried < total)
                vlog(QStringLiteral(
                         "[schema] product_modifier_links: %1 van %2 koppelingen niet over te nemen")
                         .arg(total - carried)
                         .arg(total));
            // Temporary tables last as long as the connection. Left in place, this one would make
            // the CREATE TEMP TABLE of a second run on the same connection fail.
            connection.exec("DROP TABLE temp.venquil_old_modifier_links");
        }
        if (oldModifiers)
            connection.exec("DROP TABLE temp.venquil_old_modifiers");
    });
}

// The indexes of the reads that walked the whole history (print documents by time, drawer movements by
// time, the outbox's last delivery and last error, a receipt number's newest sales).
void historyIndexesStep(sql::Connection& connection, const TableRegistry& registry, int) {
    // Called for the check alone, the result is not used: a table missing from the registry throws
    // here, before the first index is made.
    for (const char* table : {"print_documents", "cash_drawer_transactions", "sync_event_outbox", "sales"})
        registeredTable(registry, table);
    createHistoryIndexes(connection);
}

// PINs kept as typed on the main register become their hash (see hashPlainPinsOnUpgrade).
// Secure delete: the typed PINs leave no bytes in the pages the step rewrites or frees.
void hashPlainPinsStep(sql::Connection& connection, const TableRegistry& registry, int) {
    // As in the step before, a missing definition has to throw before any row is changed.
    for (const char* table : {"local_users", "masterdata_changelog"})
        registeredTable(registry, table);
    // Ties the setting to this scope: the constructor turns it on before the first PIN is
    // rewritten, and the destructor turns it off even when hashing throws. If turning it on fails,
    // the exception leaves the function and no hashing takes place.
    struct SecureDelete {
        sql::Connection& connection;
        explicit SecureDelete(sql::Connection& c) : connection(c) {
            connection.exec("PRAGMA secure_delete = ON;");
        }
        ~SecureDelete() {
            // Destructors are noexcept by default, so an exception leaving this one would end the
            // program. It may also run while the error from the hashing is already on its way to
            // the caller.
            try {
                connection.exec("PRAGMA secure_delete = OFF;");
            } catch (...) {
            }
        }
    } secureDelete(connection);
    // Has to stay below the guard object, which lives until the end of the function and so covers
    // the whole call.
    hashPlainPinsOnUpgrade(connection);
}

// Unlike createGiftCardCodeIndex, this lets the error through: if the index cannot be made, the
// step fails. Step 78 runs it directly after creating the tables it needs.
void giftCardCodeIndexStrict(sql::Connection& connection, const TableRegistry& registry, int) {
    registeredTable(registry, "gift_cards");
    schema::ensureGiftCardIndexes(connection);
}

// Steps run in the order written here, not by number: step 60 stands between 21 and 22, so a file
// starting at 30 gets it before step 31. Gaps in the numbering are versions without work on this
// ladder. A new step has to come after the ones whose tables or columns it uses, and existing ones
// must stay valid for files of any older version.
std::vector<LadderStep> buildLadder() {
    // Step 7 spells out its two modifier tables in SQL because step 43 depends on that old layout:
    // it reads price_delta_cents and modifier_id and then drops both tables. Taking
    // product_modifier_links from the registry in step 7 would give the new layout too early.
    // Within step 43 the conversion comes last, after product_role and show_on_main_grid have been
    // added to products, so that its column check finds them and fills them in.
    return {
        step(2, {create({"runtime_writes"})}),
        step(3, {create({"command_executions"})}),
        step(4, {create({"tax_rates", "revenue_groups", "payment_methods"})}),
        step(5, {create({"products", "product_barcodes"})}),
        step(6, {create({"product_prices", "suppliers", "product_units", "product_supplier_items",
                         "allergens", "product_allergens", "product_inventory_settings",
                         "product_value_settings", "orders", "tables", "customers"})}),
        step(
            7,
            {Sx("CREATE TABLE IF NOT EXISTS product_modifiers (id TEXT NOT NULL PRIMARY KEY, tenant_id TEXT "
                "NOT NULL, name TEXT NOT NULL, modifier_type TEXT NOT NULL, price_delta_cents INTEGER NOT "
                "NULL, is_active INTEGER NOT NULL CHECK (is_active IN (0, 1)), version INTEGER NOT NULL, "
                "source TEXT NOT NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, deleted_at "
                "INTEGER NULL)"),
             Sx("CREATE TABLE IF NOT EXISTS product_modifier_links (id TEXT NOT NULL PRIMARY KEY, tenant_id "
                "TEXT NOT NULL, product_id TEXT NOT NULL REFERENCES products (id), modifier_id TEXT NOT NULL "
                "REFERENCES product_modifiers (id), sort_order INTEGER NOT NULL, created_at INTEGER NOT "
                "NULL)"),
             create({"product_prompt_groups", "product_prompt_options", "product_prompt_links"})}),
        step(8, {custom(orderLinesStep)}, 11),
        step(11, {create({"order_totals"})}),
        step(12, {create({"sales", "sale_lines", "sale_payments"})}),
        step(13, {create({"fiscal_journal_entries"})}),
        step(14, {create({"report_journal"})}),
        step(15, {S("orders", "sales_channel = 'pos', requested_at, delivery_address, is_external = 0, "
                              "external_order_id, external_source"),
                  Sx("update orders set order_type = 'direct_sale' where order_type is null or order_type in "
                     "('direct', 'parked')"),
                  S("products", "image_url, description_short, description_long, is_available_online = 0"),
                  S("customers",
                    "default_payment_term_days, allow_account_sales = 0, credit_limit_cents, invoice_email"),
                  S("sales", "customer_id, settlement_type = 'immediate', payment_status = 'paid', due_date, "
                             "invoice_id, invoice_pending = 0"),
                  create({"invoices", "invoice_sales", "invoice_lines"})}),
        step(16, {S("sales", "order_type_snapshot, sales_channel_snapshot")}),
        step(17, {create({"order_locks"})}),
        step(18, {create({"open_table_states"})}),
        step(19, {create({"print_documents", "print_journal"})}),
        step(20, {create({"print_targets", "print_routing_settings"})}),
        step(21, {create({"payment_attempts"})}),
        step(60, {T("products", "allow_open_price = 0, no_discount = 0")}),
        step(22, {create({"local_users", "screen_categories", "product_screen_category_links",
                          "cash_drawer_states"})}),
        step(23, {S("orders", "created_by_user_id, owner_user_id")}),
        step(24, {S("order_lines", "applied_product_price_id, applied_price_type")}),
        step(26, {create({"email_delivery_journal"})}),
        step(27, {create({"sync_event_outbox"})}),
        step(28, {S("tax_rates", "rate_bps = 0")}),
        step(29, {S("sale_lines", "tax_rate_percent_basis_points")}),
        step(30, {S("tax_rates", "price_includes_tax = 1")}),
        step(31, {S("sales",
                    "paid_total_cents = 0, change_cents = 0, tip_cents = 0, settlement_difference_cents = 0"),
                  create({"cash_drawer_sessions", "cash_drawer_transactions"})}),
        step(32, {S("sales", "cashback_cents = 0")}),
        step(33, {S("print_routing_settings", "extended_routing_json")}),
        step(34, {S("products", "accent_color_argb")}),
        step(35, {create({"pos_product_grid_layouts", "pos_product_grid_slots"})}),
        step(36, {Sx("update pos_product_grid_layouts set viewport_profile = 'phone' where "
                     "lower(viewport_profile) "
                     "in ('compact')"),
                  Sx("update pos_product_grid_layouts set viewport_profile = 'standard_4_3' where "
                     "lower(viewport_profile) in ('standard')"),
                  Sx("update pos_product_grid_layouts set viewport_profile = 'wide_16_9' where "
                     "lower(viewport_profile) in ('wide')")}),
        step(37, {S("screen_categories", "tab_color_argb"), S("pos_product_grid_slots", "tile_color_argb")}),
        step(38, {S("revenue_groups", "tab_color_argb")}),
        step(39, {create({"local_pos_presentation_prefs"})}),
        step(40, {S("local_pos_presentation_prefs",
                    "pin_electronic_provider, pin_msp_terminal_id, pin_msp_terminal_label")}),
        step(41, {create({"support_module_preferences"})}),
        step(43, {S("products", "product_role = 'normal', show_on_main_grid = 1 flag"),
                  S("product_prompt_options", "linked_modifier_product_id ref"),
                  custom(modifiersBecomeProducts)}),
        step(
            44,
            {S("product_prompt_options", "price_mode = 'override_price', override_price_cents"),
             Sx("UPDATE product_prompt_options SET price_mode = 'product_price', override_price_cents = NULL "
                "WHERE linked_modifier_product_id IS NOT NULL"),
             Sx("UPDATE product_prompt_options SET price_mode = 'free', override_price_cents = NULL WHERE "
                "linked_modifier_product_id IS NULL AND price_delta_cents = 0"),
             Sx("UPDATE product_prompt_options SET price_mode = 'override_price', override_price_cents = "
                "price_delta_cents WHERE linked_modifier_product_id IS NULL AND price_delta_cents <> 0")}),
        step(45, {S("pos_product_grid_slots",
                    "tile_kind = 'sale_product', modifier_price_mode, modifier_override_price_cents")}),
        step(46, {S("sales", "device_number, device_sequence, receipt_number"),
                  create({"device_receipt_sequences"})}),
        step(47, {create({"local_pos_roles", "local_receipt_config"})}),
        step(48, {create({"local_network_settings"})}),
        step(49, {create({"masterdata_changelog", "masterdata_conflicts"})}),
        step(
            50,
            {S("payment_methods", "behavior = 'electronic', change_drawer_payment_method_id, is_built_in = 0 "
                                  "flag, drawer_label"),
             Sx("UPDATE payment_methods SET behavior = 'cash', is_built_in = 1, "
                "change_drawer_payment_method_id "
                "= 'cash', drawer_label = 'Contant in lade' WHERE id = 'cash'"),
             Sx("UPDATE payment_methods SET behavior = 'electronic', is_built_in = 1, "
                "change_drawer_payment_method_id = 'cash', drawer_label = 'Pin ontvangen' WHERE id = 'card'"),
             S("payment_attempts", "payment_method_id"), S("cash_drawer_transactions", "payment_method_id")}),
        step(51, {S("payment_methods", "allow_negative = 0 flag")}),
        step(52, {S("local_pos_presentation_prefs", "ui_theme_mode")}),
        step(53, {S("local_pos_presentation_prefs", "dag_start_uur")}),
        step(54, {create({"print_categories", "product_print_routing"})}),
        step(55, {C("sales", "sale_type, correction_origin_sale_id")}),
        step(56, {C("local_pos_presentation_prefs", "pin_ccv_its_config_json")}),
        step(57, {C("local_pos_presentation_prefs", "pin_payment_method_provider_map_json")}),
        step(58, {C("local_pos_presentation_prefs", "pin_msp_app2_app_package")}),
        step(59, {create({"product_deposit_links"})}),
        step(61, {S("print_targets", "windows_printer_name")}),
        step(62, {S("products", "sort_order = 0")}),
        step(63, {S("orders", "customer_name")}),
        step(64, {S("local_pos_presentation_prefs", "cash_drawer_printer_slot_id")}),
        step(65, {S("revenue_groups", "sort_order = 0")}),
        step(66, {S("orders", "service_mode"), S("product_prompt_groups", "channel = 'both'")}),
        step(67, {S("local_pos_presentation_prefs", "device_type")}),
        step(68, {T("tax_rates", "record_nr = 0"), T("revenue_groups", "record_nr = 0"),
                  T("print_categories", "record_nr = 0"), T("products", "record_nr = 0"),
                  T("product_prompt_groups", "record_nr = 0"), T("local_users", "record_nr = 0"),
                  T("screen_categories", "record_nr = 0")}),
        step(69, {S("local_pos_presentation_prefs", "screensaver_config_json")}),
        step(70, {create({"kiosk_screen_categories", "kiosk_screen_products"})}),
        step(72, {T("print_categories", "printer_role_keys_json"),
                  T("product_print_routing", "printer_role_keys_json"),
                  T("print_routing_settings", "printer_role_labels_json"),
                  Tx("UPDATE print_routing_settings SET print_order_tickets_on_parked_orders = 0")}),
        step(73, {T("tables", "label, sort_order = 0")}),
        step(74, {T("screen_categories", "is_active_compact, is_active_standard, is_active_wide")}),
        step(76, {create({"table_sections"}), T("tables", "section_id")}),
        step(77, {T("local_pos_presentation_prefs", "buzzer_mode, buzzer_input_mode")}),
        step(78, {create({"gift_cards", "gift_card_transactions"}), custom(giftCardCodeIndexStrict)}),
        step(79, {T("local_pos_presentation_prefs", "gift_cards_enabled, gift_card_validity_days")}),
        step(80, {T("products", "gift_card_linked_product_id"),
                  T("gift_cards", "redemption_scope, linked_product_id"),
                  T("local_pos_presentation_prefs", "gift_card_redemption_scope")}),
        step(81, {T("payment_methods", "receipt_drawer_payment_method_id")}),
        step(82, {T("local_pos_presentation_prefs",
                    "auto_receipt_print, cached_company_name, cached_location_name")}),
        step(83, {T("local_network_settings", "paired_hub_device_id")}),
        step(84, {T("orders", "order_number")}),
        step(85, {create({"remote_order_snapshots"})}),
        step(86, {T("payment_methods", "is_quick_checkout = 0")}),
        step(87, {T("customers", "location_id, record_nr = 0, first_name, last_name, company_name, street, "
                                 "house_number, postal_code, city, note, allergens, price_list_id, "
                                 "discount_percent_bps")}),
        step(88, {T("fiscal_journal_entries", "chain_id = ''")}),
        step(89, {create({"kitchen_orders", "kitchen_lines", "kitchen_events", "kds_local_settings"})}),
        step(90, {T("kds_local_settings", "bump_mode = 'ready'")}),
        step(91, {T("kds_local_settings", "card_scale_pct = 100, columns_override = 0")}),
        step(92,
             {T("local_pos_presentation_prefs", "kds_forward_enabled, kds_forward_host, kds_forward_port"),
              T("kds_local_settings", "source_venquil_enabled = 1, source_printer_enabled = 1")}),
        step(93, {create({"kds_stations", "kds_routing_rules"}), T("kds_local_settings", "station_filter")}),
        step(94, {T("kds_local_settings", "line_grouping = 'auto'")}),
        step(95, {T("kds_local_settings", "ui_language = 'nl'")}),
        step(96, {T("kitchen_orders", "machine_ref")}),
        step(97, {T("kds_local_settings", "idle_background_path")}),
        step(98, {T("kitchen_lines", "split_origin")}),
        step(99, {T("kitchen_orders", "order_no_ref")}),
        step(100,
             {T("kitchen_lines", "staged_at"),
              T("kds_local_settings", "screen_role = 'standalone', screen_host, screen_host_port = 9100")}),
        step(101,
             {T("tables", "plan_x, plan_y, plan_width, plan_height, plan_rotation = 0, plan_shape = 'rect'"),
              T("table_sections", "plan_width = 1200, plan_height = 800")}),
        step(102, {T("local_pos_presentation_prefs", "pos_table_view_mode")}),
        step(103, {T("local_pos_presentation_prefs", "pos_table_tile_fields")}),
        step(105, {T("orders", "bill_printed_at")}),
        step(106, {T("order_lines", "kitchen_announced_at")}),
        step(107, {T("print_categories", "kds_screen_keys_json"),
                   T("local_pos_presentation_prefs", "kds_screens_json")}),
        step(108, {T("kds_local_settings", "kds_screen_key")}),
        step(109,
             {T("local_pos_presentation_prefs", "kasbeheer_modus"), T("cash_drawer_transactions", "note")}),
        step(111, {T("payment_methods", "opens_cash_drawer = 0"),
                   Tx("UPDATE payment_methods SET opens_cash_drawer = 1 WHERE behavior = 'cash'")}),
        step(112, {T("local_pos_presentation_prefs", "ui_scale_percent")}),
        step(113, {T("local_pos_presentation_prefs", "buzzer_role_keys")}),
        step(114, {T("local_pos_presentation_prefs", "tafel_naam_vragen")}),
        step(115, {create({"invoice_payments"})}),
        step(116, {T("local_pos_presentation_prefs", "factuurgegevens_json")}),
        step(117, {T("print_routing_settings", "kp_top_margin_lines = 0")}),
        step(118, {T("print_routing_settings", "order_ticket_article_style = 'dubbel_breed_dubbel_hoog_vet', "
                                               "order_ticket_highlight_style = 'geen'")}),
        step(119, {T("payment_methods", "rounds_to_five_cents = 0"),
                   Tx("UPDATE payment_methods SET rounds_to_five_cents = 1 WHERE behavior = 'cash' AND "
                      "is_built_in = 1"),
                   T("sales", "rounding_cents = 0")}),
        step(120, {T("screen_categories", "parent_id")}),
        step(121, {T("local_pos_presentation_prefs", "order_number_start_value")}),
        step(122, {T("device_receipt_sequences", "last_order_sequence")}),
        step(123, {create({"hub_receipt_outbox"})}),
        step(124,
             {T("local_pos_presentation_prefs", "klantendisplay_resultaat_seconden, pin_viva_terminal_id")}),
        step(125, {T("print_routing_settings", "werkbon_toon_prijzen = 0")}),
        step(126, {C("orders", "table_bill_number")}),
        step(127, {create({"product_availability"})}),
        step(128, {C("order_lines", "stock_booked_qty")}),
        step(129, {C("products", "online_price_cents, kiosk_price_cents"),
                   C("product_prompt_options", "online_price_cents, kiosk_price_cents"),
                   C("product_prompt_links", "channels"), C("product_prompt_options", "updated_at"),
                   C("product_prompt_links", "updated_at")}),
        step(130, {C("product_prompt_links", "deleted_at")}),
        step(131, {C("local_pos_presentation_prefs", "uitverkocht_toch_verkopen")}),
        step(132, {C("sales", "receipt_series"), C("device_receipt_sequences", "last_offline_sequence")}),
        step(133, {C("local_pos_presentation_prefs", "klantdisplay_reclame_config_json")}),
        step(134, {C("kds_local_settings",
                     "icr_host, icr_socket_port, icr_socket_code, icr_groups_json, icr_groups_fetched_at")}),
        step(135, {C("kds_local_settings", "icr_kp_categories_json")}),
        step(136, {C("kds_local_settings", "sound_volume")}),
        step(137, {C("kds_local_settings", "screen_name")}),
        step(138, {C("kds_routing_rules", "display_name")}),
        step(139, {C("products", "is_weight_based"), C("order_lines", "is_weight_line"),
                   C("sale_lines", "is_weight_line")}),
        step(140, {C("products", "shelf_label, content_amount, content_unit")}),
        step(141, {custom(historyIndexesStep)}),
        step(kTypedPinsHashedVersion, {custom(hashPlainPinsStep)}),
    };
}

// Booleans and date-times are stored as integers, so they share the final return. The switch has
// no default branch, which lets a compiler warn when a new column type is not handled.
const char* sqlTypeOf(db::ColumnType type) {
    switch (type) {
    case db::ColumnType::Text:
        return "TEXT";
    case db::ColumnType::Real:
        return "REAL";
    case db::ColumnType::Blob:
        return "BLOB";
    case db::ColumnType::Integer:
    case db::ColumnType::Boolean:
    case db::ColumnType::DateTime:
        break;
    }
    return "INTEGER";
}

// Ties the names typed in the ladder to the definitions of the build. The logic_error is not an
// SqlError, so it also gets past statements marked tolerant, and a misspelt name cannot go by
// quietly.
const db::ColumnDef& definedColumn(const db::TableDef& table, const std::string& name) {
    for (const db::ColumnDef* column : table.columnDefs()) {
        if (column->sqlName == name)
            return *column;
    }
    throw std::logic_error("upgrade ladder: column " + table.sqlName() + "." + name +
                           " is not in the table's definition");
}

void runAddColumn(sql::Connection& connection, const db::TableDef& table, const LadderStatement& s) {
    // Comes before the look at the live table, so a name without a definition throws even when the
    // file already has such a column.
    const db::ColumnDef& column = definedColumn(table, s.column);
    // Lets the ladder run again over a file where an earlier attempt got part of the way, and
    // skips columns that came with a table created in the current layout.
    if (kolommenVan(connection, table.sqlName()).count(s.column))
        return;
    // The default in the ladder text decides nullability too. "sort_order = 0" gives NOT NULL
    // DEFAULT 0, and a bare name gives NULL. SQLite accepts a NOT NULL column on an existing table
    // only with a default that is not null, so the two go together.
    std::string sql = "ALTER TABLE " + table.quotedName() + " ADD COLUMN \"" + s.column + "\" " +
                      sqlTypeOf(column.type) +
                      (s.defaultSql.empty() ? " NULL" : " NOT NULL DEFAULT " + s.defaultSql);
    // For show_on_main_grid this appends CHECK ("show_on_main_grid" IN (0, 1)) after the default,
    // which must itself be 0 or 1.
    if (s.flag)
        sql += " CHECK (\"" + s.column + "\" IN (0, 1))";
    // With foreign keys on, SQLite adds a referencing column only if its default is NULL. A column
    // marked ref should therefore carry no default in the ladder text.
    if (s.refersToProducts)
        sql += " REFERENCES products (id)";
    connection.exec(sql);
}

} // namespace

// Built at the first call and kept, so the returned reference stays valid until the program ends.
// A wrong mark in any column list throws here, whatever version the file has.
const std::vector<LadderStep>& upgradeLadder() {
    static const std::vector<LadderStep> ladder = buildLadder();
    return ladder;
}

// Returns a reference to the definition the registry points to, not a copy, so it is valid as long
// as that definition is. Callers that only want the check ignore the result.
const db::TableDef& registeredTable(const TableRegistry& registry, const std::string& name) {
    for (const db::TableDef* table : registry) {
        if (table->sqlName() == name)
            return *table;
    }
    throw std::logic_error("upgrade ladder: table " + name + " is not registered in this build");
}

// Tolerance reaches as far as SqlError: a tolerant statement may fail in the database, but other
// exceptions pass through. The starting version is used by custom actions alone.
void runLadderStatement(sql::Connection& connection, const TableRegistry& registry,
                        const LadderStatement& statement, int effective) {
    // The descriptors are looked up first: a missing one is a fault of the build, never tolerated.
    const db::TableDef* table =
        statement.table.empty() ? nullptr : &registeredTable(registry, statement.table);
    try {
        switch (statement.op) {
        case LadderOp::CreateTable:
            // The pointer is set here, as in both column cases, because the builders for these
            // operations fill in a table name. It is null for plain SQL and custom actions, which
            // do not use it.
            connection.exec(table->createTableSql());
            break;
        case LadderOp::AddColumn:
            runAddColumn(connection, *table, statement);
            break;
        case LadderOp::AddColumnFromDef:
            voegKolomToeIndienNodig(connection, *table, definedColumn(*table, statement.column));
            break;
        case LadderOp::Sql:
            connection.exec(statement.sql);
            break;
        case LadderOp::Custom:
            statement.custom(connection, registry, effective);
            break;
        }
    } catch (const sql::SqlError&) {
        // Swallowing the error undoes nothing and retries nothing; the ladder carries on with the
        // next statement of the same step.
        if (!statement.tolerant)
            throw;
    }
}

// The starting version stays the same during the whole run, so a custom step sees what the file
// was, not how far the ladder has come. The target is used only to tell whether there is anything
// to do.
void runUpgradeLadder(sql::Connection& connection, const TableRegistry& registry, int effective, int to) {
    if (effective >= to)
        return;
    for (const LadderStep& s : upgradeLadder()) {
        // Starting at 9, steps 2 to 7 are skipped, step 8 runs because its limit is 11, and so
        // does everything after it. Starting at 11, steps 8 and 11 are skipped and step 12 is the
        // first to run.
        if (effective >= s.runsWhileBelow)
            continue;
        for (const LadderStatement& statement : s.statements)
            runLadderStatement(connection, registry, statement, effective);
    }
}

// Puts a table into its current layout by setting the rows aside, dropping the table, creating it
// anew and putting the rows back. Adding columns would not be enough where the old layout has
// columns or constraints that the new one lacks.
void rebuildTableKeepingRows(sql::Connection& connection, const db::TableDef& table) {
    connection.transaction([&] {
        const auto live = kolommenVan(connection, table.sqlName());
        // An empty set means the table does not exist, so there are no rows to keep and creating
        // it is all there is to do.
        if (live.empty()) {
            connection.exec(table.createTableSql());
            return;
        }
        // Columns found both in the live table and in the definition. Data in columns that exist
        // only in the old table is not carried over; columns that exist only in the new one take
        // their default.
        std::vector<std::string> shared;
        for (const db::ColumnDef* column : table.columnDefs()) {
            if (live.count(column->sqlName))
                shared.push_back(column->sqlName);
        }
        connection.exec("CREATE TEMP TABLE venquil_rebuild AS SELECT * FROM " + table.quotedName());
        // Dropping the table takes its indexes and triggers along, and this function does not put
        // them back.
        connection.exec("DROP TABLE " + table.quotedName());
        connection.exec(table.createTableSql());
        const qint64 total =
            connection.queryScalar<qint64>("SELECT count(*) FROM temp.venquil_rebuild").value_or(0);
        // Both lists come from the same vector, so each value lands in the column of the same
        // name. With no shared column the SQL would have empty parentheses, so nothing is copied
        // and the count is 0.
        const int carried =
            shared.empty()
                ? 0
                : connection.execute("INSERT OR IGNORE INTO " + table.quotedName() + " (" + joined(shared) +
                                     ") SELECT " + joined(shared) + " FROM temp.venquil_rebuild");
        connection.exec("DROP TABLE temp.venquil_rebuild");
        // Rows that OR IGNORE skipped, for example over a constraint the old layout did not have,
        // are gone after this point. The log gives their number: 197 of 200 carried reads as 3 out
        // of 200.
        if (carried < total)
            vlog(QStringLiteral("[schema] %1 opnieuw opgebouwd: %2 van %3 rijen niet over te nemen")
                     .arg(QString::fromStdString(table.sqlName()))
                     .arg(total - carried)
                     .arg(total));
    });
}

} // namespace venquil
