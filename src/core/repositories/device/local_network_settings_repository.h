#pragma once

// Reads and writes the LAN settings of a device in local_network_settings. Synchronous; call it inside a
// database job.

#include "core/runtime/clock.h"
#include "core/use_cases/network/venquil_network_settings.h"

namespace venquil {

class AppDatabase;

class NetworkSettingsRepository {
public:
    explicit NetworkSettingsRepository(AppDatabase& database, const Clock& clock = SystemClock::instance())
        : _database(database), _clock(clock) {}

    // The stored settings, or the defaults when the device has none; never writes. A stored role that is
    // neither "hub" nor "satellite" loads as standalone with the network off (and is logged), so a
    // damaged row never starts a hub.
    VenquilNetworkSettings loadForDevice(const QString& deviceId);
    // One insert-or-update of the device's row; absent values clear their columns. The schema's three
    // eligibility flags are left as they are.
    void save(const VenquilNetworkSettings& settings);

private:
    AppDatabase& _database;
    const Clock& _clock;
};

} // namespace venquil
