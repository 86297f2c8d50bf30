#pragma once

#include "core/commands/runtime_command_executor.h"
#include "core/use_cases/network/venquil_network_settings.h"

namespace venquil {

class AuditRepository;
class IdSource;
class NetworkSettingsRepository;

// Replaces the stored LAN settings of the settings' device. Runs without a seller check: the LAN
// runtime applies settings while nobody is signed in.
struct ReplaceVenquilNetworkSettingsCommand {
    CommandMetadata metadata;
    VenquilNetworkSettings settings;
};

class ReplaceVenquilNetworkSettingsCommandExecutor
    : public RuntimeCommandExecutor<ReplaceVenquilNetworkSettingsCommand, Nothing> {
public:
    static constexpr const char* kProtocolIncompatibleCode = "network_settings.protocol_incompatible";
    static constexpr const char* kAuditType = "network_settings.replaced";

    ReplaceVenquilNetworkSettingsCommandExecutor(NetworkSettingsRepository& settings, AuditRepository& audit,
                                                 IdSource& ids)
        : _settings(settings), _audit(audit), _ids(ids) {}

    CommandResult<Nothing> execute(const ReplaceVenquilNetworkSettingsCommand& command) override;

private:
    NetworkSettingsRepository& _settings;
    AuditRepository& _audit;
    IdSource& _ids;
};

} // namespace venquil
