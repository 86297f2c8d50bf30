#include "core/use_cases/network/network_settings_commands.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/repositories/device/local_network_settings_repository.h"
#include "core/runtime/id_source.h"

#include <QUrl>

namespace venquil {

namespace network_settings_commands_detail {

// The endpoint without user information ("user:pw@"): the audit trail never keeps credentials.
QString endpointWithoutUserInfo(const QString& endpoint) {
    const qsizetype at = endpoint.indexOf(QLatin1Char('@'));
    if (at < 0)
        return endpoint;
    QUrl url(endpoint);
    if (url.isValid() && !url.host().isEmpty()) {
        if (url.userInfo().isEmpty())
            return endpoint;
        url.setUserInfo(QString());
        return url.toString();
    }
    // Not readable as an address: drop everything between the scheme and the last "@".
    const qsizetype scheme = endpoint.indexOf(QStringLiteral("://"));
    const qsizetype lastAt = endpoint.lastIndexOf(QLatin1Char('@'));
    return (scheme >= 0 && scheme < lastAt ? endpoint.left(scheme + 3) : QString()) +
           endpoint.mid(lastAt + 1);
}

} // namespace network_settings_commands_detail

CommandResult<Nothing>
ReplaceVenquilNetworkSettingsCommandExecutor::execute(const ReplaceVenquilNetworkSettingsCommand& command) {
    const VenquilNetworkSettings& settings = command.settings;
    if (!VenquilHubProtocolVersion::isCompatibleWith(settings.hubProtocolVersion)) {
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
        payload["hubEndpoint"] =
            network_settings_commands_detail::endpointWithoutUserInfo(*settings.hubEndpoint);
    payload["hubProtocolVersion"] = settings.hubProtocolVersion;
    _audit.append(AuditEvent{_ids.newId(), QString::fromLatin1(kAuditType), command.metadata.createdAt,
                             command.metadata.actorUserId, std::move(payload)});
    return CommandResult<Nothing>::success();
}

} // namespace venquil
