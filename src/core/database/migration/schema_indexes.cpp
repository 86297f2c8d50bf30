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

void runKitchenIndexes(sql::Connection& connection) {
    for (const auto& statement : schema::kitchenIndexStatements())
        connection.execute(statement);
}

struct IndexGroup {
    std::vector<std::string> tables; // every one must be registered
    std::function<void(sql::Connection&)> create;
};

const std::vector<IndexGroup>& indexGroups() {
    static const std::vector<IndexGroup> groups = {
        {{"product_availability"}, schema::ensureProductAvailabilityIndexes},
        {{"product_barcodes"}, schema::ensureProductBarcodeIndexes},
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
    };
    return groups;
}

bool registered(const std::vector<const db::TableDef*>& registry, const std::string& name) {
    return std::any_of(registry.begin(), registry.end(),
                       [&](const db::TableDef* table) { return table->sqlName() == name; });
}

} // namespace

void createIndexes(sql::Connection& connection, const std::vector<const db::TableDef*>& registry) {
    for (const auto& group : indexGroups()) {
        const bool complete =
            std::all_of(group.tables.begin(), group.tables.end(),
                        [&](const std::string& name) { return registered(registry, name); });
        if (complete)
            group.create(connection);
    }
    if (registered(registry, "gift_cards"))
        createGiftCardCodeIndex(connection);
}

void createGiftCardCodeIndex(sql::Connection& connection) {
    try {
        schema::ensureGiftCardIndexes(connection);
    } catch (const sql::SqlError& error) {
        qint64 duplicates = 0;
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
