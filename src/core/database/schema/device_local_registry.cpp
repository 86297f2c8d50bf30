/*
 * Pairs the four device-local tables with their numbers, as pointers to function-local statics
 * that stay valid after the returned vector is gone.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/device_local_stores_tables.h"
#include "core/database/schema/device_local_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> deviceLocalSchemaTables() {
    return {
        {57, &localPosPresentationPrefsTable()},
        {58, &supportModulePreferencesTable()},
        {61, &localReceiptConfigTable()},
        {62, &localNetworkSettingsTable()},
    };
}

} // namespace venquil::schema
