#pragma once

// The first-start form's "Koppelen aan een hoofdkassa": a fresh register searches the LAN for a main
// register and pairs with it (with the code shown there) before it has a registration of its own. A granted
// pairing is taken in one go: the LAN settings (extra register of that main register), the device secret
// and the registration with the main register's business, its names and the register number handed out.
// Until then nothing is stored: the secret the main register hands out is kept in memory.

#include "core/network/lan_addresses.h"
#include "core/runtime/owner_guard.h"
#include "services/hub/lan_hub_discovery.h"
#include "services/network/setup/network_setup_service.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;
class DeviceRegistrationStore;

namespace platform {
class SecureKeyStore;
}

struct FirstStartJoinOptions {
    // The hosts the search probes; none: this machine's networks.
    HubProbeAddressSource probeAddresses;
    quint16 discoveryPort = NetworkSetupService::kHubPort;
    std::chrono::milliseconds perHostTimeout = HubLanDiscovery::kDefaultPerHostTimeout;
    // Replaces the time-out of every call to the main register (tests).
    std::optional<std::chrono::milliseconds> hubCallTimeout;
    // Where the device secret goes; none: the register's own store (as the LAN runtime reads it).
    platform::SecureKeyStore* secureKeyStore = nullptr;
};

class FirstStartJoin {
public:
    // `database` and `registrations` must outlive the join.
    FirstStartJoin(AppDatabase& database, DeviceRegistrationStore& registrations,
                   FirstStartJoinOptions options = {});
    ~FirstStartJoin();
    FirstStartJoin(const FirstStartJoin&) = delete;
    FirstStartJoin& operator=(const FirstStartJoin&) = delete;

    // The setup service of this install (its install code as device id, its own business); built once.
    // Null when the install code cannot be stored.
    NetworkSetupService* setup();
    // Takes a granted pairing as described above; the operator text of a failure (then nothing stays
    // stored), none on success.
    QCoro::Task<std::optional<QString>> take(SatellitePairResult paired);

private:
    platform::SecureKeyStore& keys();

    AppDatabase& _database;
    DeviceRegistrationStore& _registrations;
    FirstStartJoinOptions _options;
    std::unique_ptr<platform::SecureKeyStore> _ownKeys;
    std::unique_ptr<NetworkSetupService> _setup;
    QString _installCode;
    // The secret of the last granted pairing; sent again on a new attempt, so the main register rotates it.
    std::shared_ptr<std::optional<QString>> _secret = std::make_shared<std::optional<QString>>();

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
