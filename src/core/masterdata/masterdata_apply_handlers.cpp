#include "core/masterdata/masterdata_apply_handlers.h"

#include "core/masterdata/masterdata_apply_registry.h"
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
#include "core/use_cases/printing/printer_setup_command.h"

#include <stdexcept>

namespace venquil {

namespace masterdata_apply_handlers_detail {

template <typename Store> Store& required(Store* store, const QString& entityType) {
    if (!store)
        throw std::logic_error(
            QStringLiteral("masterdata apply: geen opslag voor %1").arg(entityType).toStdString());
    return *store;
}

// A handler that hands the event's snapshot unchanged to the store.
template <typename Store>
void plainHandler(MasterdataApplyRegistry& registry, const char* key, Store* store) {
    const QString entityType = QString::fromLatin1(key);
    registry.registerHandler(entityType, [store, entityType](const MasterdataChangeEvent& event) {
        required(store, entityType).upsertFromSnapshot(event.snapshot);
    });
}

bool blankText(const Json& snapshot, const char* key) {
    const auto it = snapshot.find(key);
    if (it == snapshot.end() || it->is_null())
        return true;
    return it->is_string() && it->get<QString>().trimmed().isEmpty();
}

} // namespace masterdata_apply_handlers_detail

Json MasterdataApplyHandlers::snapshotMetEnvelopContext(const MasterdataChangeEvent& event) {
    using masterdata_apply_handlers_detail::blankText;
    Json snapshot = event.snapshot.is_object() ? event.snapshot : Json::object();
    if (blankText(snapshot, "tenantId") && event.tenantId && !event.tenantId->isEmpty())
        snapshot["tenantId"] = *event.tenantId;
    if (blankText(snapshot, "locationId") && event.locationId && !event.locationId->isEmpty())
        snapshot["locationId"] = *event.locationId;
    return snapshot;
}

void MasterdataApplyHandlers::install(MasterdataApplyRegistry& registry, const MasterdataApplyTargets& t) {
    using masterdata_apply_handlers_detail::plainHandler;
    using masterdata_apply_handlers_detail::required;
    plainHandler(registry, "product", t.products);
    plainHandler(registry, "product_price", t.productPrices);
    plainHandler(registry, "product_barcode", t.productBarcodes);
    plainHandler(registry, "revenue_group", t.revenueGroups);
    plainHandler(registry, "tax_rate", t.taxRates);
    plainHandler(registry, "payment_method", t.paymentMethods);
    plainHandler(registry, "screen_category", t.screenCategories);
    plainHandler(registry, "screen_layout", t.screenLayoutApply);
    plainHandler(registry, "product_screen_category_link", t.productScreenCategoryLinks);
    plainHandler(registry, "modifier_link", t.modifierLinks);
    plainHandler(registry, "prompt_group", t.promptGroups);
    plainHandler(registry, "prompt_option", t.promptOptions);
    plainHandler(registry, "prompt_link", t.promptLinks);
    plainHandler(registry, "user", t.localUsers);
    plainHandler(registry, "role", t.localRoles);
    ReceiptConfigRepository* receiptConfig = t.receiptConfig;
    registry.registerHandler(QStringLiteral("receipt_config"),
                             [receiptConfig](const MasterdataChangeEvent& event) {
                                 required(receiptConfig, QStringLiteral("receipt_config"))
                                     .upsertFromSnapshot(snapshotMetEnvelopContext(event));
                             });
    plainHandler(registry, "floor_table", t.tables);
    plainHandler(registry, "floor_section", t.tableSections);
    plainHandler(registry, "print_category", t.printCategories);
    PrintTargetRepository* printTargets = t.printTargets;
    PrintRoutingSettingsRepository* routing = t.printRoutingSettings;
    registry.registerHandler(QStringLiteral("network_printer"),
                             [printTargets, routing](const MasterdataChangeEvent& event) {
                                 const QString key = QStringLiteral("network_printer");
                                 // A register with printers of its own keeps them: the main register's
                                 // printers are not taken over.
                                 if (ApparaatPrintroutes::heeftEigenPrintersIn(required(routing, key)))
                                     return;
                                 required(printTargets, key).upsertFromSnapshot(event.snapshot);
                             });
    plainHandler(registry, "customer", t.customers);
}

} // namespace venquil
