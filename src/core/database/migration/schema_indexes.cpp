/*
 * Creates secondary indexes from two lists: groups of functions taken from the schema headers, and
 * entries of name, table and columns that are turned into SQL here. createIndexes and
 * createHotPathIndexes both check the caller's registry before they touch a table. An error in a
 * group reaches the caller, while an SqlError from a hot-path index or the gift-card code index is
 * logged and passed over. createHistoryIndexes does no check itself; within createIndexes its
 * group entry does that for it.
 */
#include "core/database/migration/schema_indexes.h"

#include "core/database/schema/cash_drawer_tables.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/gift_card_tables.h"
#include "core/database/schema/invoice_tables.h"
#include "core/database/schema/journal_tables.h"
#include "core/database/schema/kitchen_tables.h"
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/database/schema/orders_tables.h"
#include "core/database/schema/outbox_tables.h"
#include "core/database/schema/print_tables.h"
#include "core/database/schema/sales_ledger_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/database/sql/connection.h"
#include "core/database/table.h"
#include "core/diagnostics/pilot_diag.h"

#include <algorithm>
#include <functional>

namespace venquil {

namespace {

// Gives the kitchen statements, which come as a list, the signature that IndexGroup::create asks
// for. An error in one statement leaves the rest unrun.
void runKitchenIndexes(sql::Connection& connection) {
    for (const auto& statement : schema::kitchenIndexStatements())
        connection.execute(statement);
}

// A creation function with the tables its indexes lie on. The function runs as a whole, so a group
// is either handed over completely or skipped completely.
struct IndexGroup {
    std::vector<std::string> tables; // every one must be registered
    std::function<void(sql::Connection&)> create;
};

const std::vector<IndexGroup>& indexGroups() {
    // Built once, at the first call. The history group shows the effect of listing several tables:
    // when "sales" is not registered, none of its five indexes is attempted here, including the
    // four on other tables.
    static const std::vector<IndexGroup> groups = {
        {{"product_availability"}, schema::ensureProductAvailabilityIndexes},
        {{"product_barcodes"}, schema::ensureProductBarcodeIndexes},
        {{"product_prices"}, schema::ensureProductPriceIndexes},
        {{"report_journal", "fiscal_journal_entries"}, schema::ensureJournalIndexes},
        {{"invoice_sales"}, schema::ensureInvoiceIndexes},
        {{"order_lines"}, schema::ensureOrderLinesIndexes},
        {{"order_locks"}, schema::ensureOrderLocksIndexes},
        {{"print_journal"}, schema::ensurePrintIndexes},
        {{"payment_attempts"}, schema::ensurePaymentAttemptsIndexes},
        {{"local_users"}, schema::ensureLocalUsersIndexes},
        {{"masterdata_changelog"}, schema::ensureMasterdataSyncIndexes},
        {{"sync_event_outbox"}, schema::ensureOutboxIndexes},
        {{"cash_drawer_sessions", "cash_drawer_transactions"}, schema::ensureCashDrawerIndexes},
        {{"pos_product_grid_slots", "pos_product_grid_layouts"}, schema::ensurePosProductGridIndexes},
        {{"sales"}, schema::ensureSalesIndexes},
        {{"kitchen_events", "kitchen_lines", "kitchen_orders"}, runKitchenIndexes},
        {{"print_documents", "cash_drawer_transactions", "sync_event_outbox", "sales"}, createHistoryIndexes},
    };
    return groups;
}

// Looks at the definitions of the build, not at the live file, and compares names exactly,
// including case.
bool registered(const std::vector<const db::TableDef*>& registry, const std::string& name) {
    return std::any_of(registry.begin(), registry.end(),
                       [&](const db::TableDef* table) { return table->sqlName() == name; });
}

} // namespace

// SQLite's "if not exists" goes by the index name alone. Changing the columns of an entry under
// its old name therefore leaves files that already have that index unchanged; a different column
// list needs a new name.
const std::vector<HotPathIndex>& hotPathIndexes() {
    // No index on sales(tenant_id, location_id, created_at): it draws the receipt-number search away
    // from idx_sales_receipt_number into a scan of every sale of the location.
    static const std::vector<HotPathIndex> indexes = {
        {"idx_print_journal_status_created", "print_journal", "status, created_at"},
        {"idx_print_journal_created", "print_journal", "created_at"},
        {"idx_orders_status_updated", "orders", "tenant_id, location_id, status, updated_at"},
        {"idx_orders_location_updated", "orders", "tenant_id, location_id, updated_at"},
        {"idx_sale_lines_sale_id", "sale_lines", "sale_id"},
        {"idx_sale_payments_sale_id", "sale_payments", "sale_id"},
        {"idx_payment_attempts_sale_id", "payment_attempts", "sale_id"},
        {"idx_cash_drawer_tx_session", "cash_drawer_transactions", "session_id"},
        {"idx_sales_created_at", "sales", "created_at"},
        {"idx_print_documents_reference", "print_documents", "reference_id, type"},
        {"idx_fiscal_journal_location_created", "fiscal_journal_entries",
         "tenant_id, location_id, created_at"},
        {"idx_products_main_grid", "products", "tenant_id, show_on_main_grid"},
    };
    return indexes;
}

void createHotPathIndexes(sql::Connection& connection, const std::vector<const db::TableDef*>& registry) {
    for (const HotPathIndex& index : hotPathIndexes()) {
        if (!registered(registry, index.table))
            continue;
        // The try block sits inside the loop so that one failing index does not keep the later
        // ones from being made.
        try {
            // The first entry becomes "create index if not exists idx_print_journal_status_created
            // on print_journal(status, created_at)". The parts are pasted in unquoted, so the
            // entries must be valid SQL as they stand.
            connection.exec(std::string("create index if not exists ") + index.name + " on " + index.table +
                            "(" + index.columns + ")");
        } catch (const sql::SqlError& error) {
            vlog(QStringLiteral("[schema] index %1 niet aan te maken: %2")
                     .arg(QString::fromLatin1(index.name), QString::fromUtf8(error.what())));
        }
    }
}

void createIndexes(sql::Connection& connection, const std::vector<const db::TableDef*>& registry) {
    for (const auto& group : indexGroups()) {
        const bool complete =
            std::all_of(group.tables.begin(), group.tables.end(),
                        [&](const std::string& name) { return registered(registry, name); });
        if (complete)
            group.create(connection);
    }
    // Kept outside the groups because a failure here is tolerated, whereas an error from a group
    // ends the call. It runs last, after the groups have succeeded.
    if (registered(registry, "gift_cards"))
        createGiftCardCodeIndex(connection);
}

void createHistoryIndexes(sql::Connection& connection) {
    // The time column leads so that a period can be sought directly; the type is then read from
    // the index itself.
    connection.exec(
        "create index if not exists idx_print_documents_created on print_documents(created_at, type)");
    connection.exec(
        "create index if not exists idx_cash_drawer_tx_occurred on cash_drawer_transactions(occurred_at)");
    connection.exec("create index if not exists idx_sync_event_outbox_attempt on "
                    "sync_event_outbox(sync_status, last_attempt_at, occurred_at, id)");
    // A partial index: SQLite considers it only for queries whose WHERE clause implies that
    // last_error is not null.
    connection.exec("create index if not exists idx_sync_event_outbox_last_error on "
                    "sync_event_outbox(last_attempt_at, occurred_at, id) where last_error is not null");
    // A receipt number comes back after every Z: the newest sales of a number in the index's order.
    connection.exec("create index if not exists idx_sales_receipt_created on sales(tenant_id, location_id, "
                    "receipt_number, created_at) where receipt_number is not null");
}

void createGiftCardCodeIndex(sql::Connection& connection) {
    try {
        schema::ensureGiftCardIndexes(connection);
    } catch (const sql::SqlError& error) {
        // Counts codes, not rows: with A, A, A, B, B and C in one tenant the result is 2.
        qint64 duplicates = 0;
        // This count serves the log line only. If it fails as well, the number stays 0 and the
        // error from the index creation is still the one reported.
        try {
            duplicates = connection
                             .queryScalar<qint64>("SELECT count(*) FROM (SELECT 1 FROM gift_cards GROUP BY "
                                                  "tenant_id, code HAVING count(*) > 1)")
                             .value_or(0);
        } catch (const sql::SqlError&) {
        }
        vlog(QStringLiteral("[schema] idx_gift_cards_code niet aangemaakt (%1 cadeaukaartcodes dubbel binnen "
                            "één tenant): %2")
                 .arg(duplicates)
                 .arg(QString::fromUtf8(error.what())));
    }
}

} // namespace venquil
