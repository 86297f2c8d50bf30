/*
 * Builds the repositories on one AppDatabase and hands out their addresses as a
 * MasterdataApplyTargets, so handlers installed from targets() write to the same database that a
 * test reads. The order is database first, then the stores, then the installation of the handlers,
 * and the stores must stay alive for as long as those handlers can run. countRows() needs only the
 * TempAppDatabase and so also serves tests that do not build the stores.
 */
#pragma once

// Every store the master-data apply handlers write to, over one test database, and small helpers to
// read back what a change left in the changelog, the conflicts and the audit trail.

#include "core/database/app_database.h"
#include "core/masterdata/masterdata_apply_targets.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/catalogue/pos_product_grid_apply_repository.h"
#include "core/repositories/catalogue/product_barcode_repository.h"
#include "core/repositories/catalogue/product_modifier_link_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_prompt_group_repository.h"
#include "core/repositories/catalogue/product_prompt_link_repository.h"
#include "core/repositories/catalogue/product_prompt_option_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/catalogue/revenue_group_repository.h"
#include "core/repositories/catalogue/screen_category_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/device/local_pos_role_repository.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "support/temp_database.h"

#include <string>

namespace venquil::testing {

// Holds the repositories by value while targets() gives out pointers to them. Keep one object in
// one place: a copy or a moved object has other addresses, and pointers taken earlier would still
// lead to the old one.
struct MasterdataTestStores {
    // Passes the same database to each repository, so a change written through one can be seen by
    // queries made through another. The receipt configuration also needs a folder.
    MasterdataTestStores(AppDatabase& d, const QString& documentsFolder)
        : products(d), productPrices(d), productBarcodes(d), revenueGroups(d), taxRates(d), paymentMethods(d),
          screenCategories(d), screenLayoutApply(d), productScreenCategoryLinks(d), modifierLinks(d),
          promptGroups(d), promptOptions(d), promptLinks(d), localUsers(d), localRoles(d),
          receiptConfig(d, documentsFolder), tables(d), tableSections(d), printCategories(d), printTargets(d),
          printRoutingSettings(d), customers(d) {}

    // The braces match by position, so a repository added here must stand where
    // MasterdataApplyTargets declares its pointer. The pointers own nothing and are valid only
    // while this object lives.
    MasterdataApplyTargets targets() {
        return MasterdataApplyTargets{&products,
                                      &productPrices,
                                      &productBarcodes,
                                      &revenueGroups,
                                      &taxRates,
                                      &paymentMethods,
                                      &screenCategories,
                                      &screenLayoutApply,
                                      &productScreenCategoryLinks,
                                      &modifierLinks,
                                      &promptGroups,
                                      &promptOptions,
                                      &promptLinks,
                                      &localUsers,
                                      &localRoles,
                                      &receiptConfig,
                                      &tables,
                                      &tableSections,
                                      &printCategories,
                                      &printTargets,
                                      &printRoutingSettings,
                                      &customers};
    }

    // Members are constructed in the order declared here, whatever the initialiser list says. Keep
    // the two in the same order, or compilers can warn.
    ProductRepository products;
    ProductPriceRepository productPrices;
    ProductBarcodeRepository productBarcodes;
    RevenueGroupRepository revenueGroups;
    TaxRateRepository taxRates;
    PaymentMethodRepository paymentMethods;
    ScreenCategoryRepository screenCategories;
    ScreenLayoutApplyRepository screenLayoutApply;
    ProductScreenCategoryLinkRepository productScreenCategoryLinks;
    ProductModifierLinkRepository modifierLinks;
    ProductPromptGroupRepository promptGroups;
    ProductPromptOptionRepository promptOptions;
    ProductPromptLinkRepository promptLinks;
    LocalUserRepository localUsers;
    LocalPosRoleRepository localRoles;
    ReceiptConfigRepository receiptConfig;
    TableRepository tables;
    TableSectionRepository tableSections;
    PrintCategoryRepository printCategories;
    PrintTargetRepository printTargets;
    // Its stored row matters to printer changes: if that row lists printers of its own, a
    // network_printer change does not reach print_targets.
    PrintRoutingSettingsRepository printRoutingSettings;
    CustomerRepository customers;
};

// COUNT(*) of a table, with an optional WHERE clause bound to one text.
inline qint64 countRows(TempAppDatabase& db, const std::string& table, const std::string& where = {},
                        const QString& value = {}) {
    // The table name and the condition become part of the SQL text, and only the value is bound.
    // The condition therefore needs exactly one placeholder, as in "event_id = ?" with
    // "hub-evt-1".
    return db.run([&](AppDatabase& d) {
        const std::string sql =
            "SELECT COUNT(*) FROM \"" + table + "\"" + (where.empty() ? "" : " WHERE " + where);
        // Without a condition there is no placeholder to bind, so the value is ignored and the
        // query runs without parameters.
        if (where.empty())
            return d.connection().queryScalar<qint64>(sql).value_or(0);
        // COUNT(*) yields a row even for an empty table, so value_or(0) mainly unwraps the
        // optional.
        return d.connection().queryScalar<qint64>(sql, value).value_or(0);
    });
}

} // namespace venquil::testing
