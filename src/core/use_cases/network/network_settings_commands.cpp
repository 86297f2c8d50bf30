#include "core/use_cases/network/network_settings_commands.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/repositories/local_network_settings_repository.h"
#include "core/runtime/id_source.h"

namespace venquil {

CommandResult<Nothing>
ReplaceVenquilNetworkSettingsCommandExecutor::execute(const ReplaceVenquilNetworkSettingsCommand& command) {
    const VenquilNetworkSettings& settings = command.settings;
    if (!VenquilHubProtocolVersion::isCompatibleWith(settings.protocolVersion)) {
        return CommandResult<Nothing>::failure(CommandError{
            QString::fromLatin1(kProtocolIncompatibleCode),
            QStringLiteral("Netwerkversie komt niet overeen. Werk beide kassa\u2019s bij."), Json::object()});
    }

    _settings.save(settings);

    Json payload = Json::object();
    payload["deviceId"] = settings.deviceId;
    payload["deviceRole"] = toString(settings.role);
    payload["networkEnabled"] = settings.networkEnabled;
    if (settings.hubEndpoint)
        payload["hubEndpoint"] = *settings.hubEndpoint;
    payload["hubProtocolVersion"] = settings.protocolVersion;
    _audit.append(AuditEvent{_ids.newId(), QString::fromLatin1(kAuditType), command.metadata.createdAt,
                             command.metadata.actorUserId, std::move(payload)});
    return CommandResult<Nothing>::success();
}

} // namespace venquil
