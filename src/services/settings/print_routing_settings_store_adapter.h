#pragma once

// The settings services' print routing record, stored in the register database's "default" row.

#include "services/settings/settings_ports.h"

namespace venquil {

class PrintRoutingSettingsStoreAdapter final : public PrintRoutingSettingsStore {
public:
    std::optional<PrintRoutingSettingEntry> load(AppDatabase& database) override;
    void upsert(AppDatabase& database, const PrintRoutingSettingEntry& entry) override;
};

} // namespace venquil
