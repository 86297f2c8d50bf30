/*
 * Passes the print routing record through to its repository, built anew per call around the given
 * database, so the adapter holds no state and belongs inside a database job.
 */
#include "services/settings/print_routing_settings_store_adapter.h"

#include "core/repositories/printing/print_routing_settings_repository.h"

namespace venquil {

std::optional<PrintRoutingSettingEntry> PrintRoutingSettingsStoreAdapter::load(AppDatabase& database) {
    return PrintRoutingSettingsRepository(database).load();
}

void PrintRoutingSettingsStoreAdapter::upsert(AppDatabase& database, const PrintRoutingSettingEntry& entry) {
    PrintRoutingSettingsRepository(database).upsert(entry);
}

} // namespace venquil
