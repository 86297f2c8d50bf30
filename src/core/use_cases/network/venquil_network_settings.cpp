#include "core/use_cases/network/venquil_network_settings.h"

#include "core/runtime/clock.h"

namespace venquil {

QString toString(VenquilDeviceRole role) {
    switch (role) {
    case VenquilDeviceRole::hub:
        return QStringLiteral("hub");
    case VenquilDeviceRole::satellite:
        return QStringLiteral("satellite");
    case VenquilDeviceRole::standalone:
        return QStringLiteral("standalone");
    }
    return QStringLiteral("hub");
}

QString toDebugString(VenquilDeviceRole role) {
    return QStringLiteral("VenquilDeviceRole.") + toString(role);
}

VenquilDeviceRole VenquilDeviceRoleParsing::parse(const QString& text) {
    return text.trimmed().toLower() == QLatin1String("satellite") ? VenquilDeviceRole::satellite
                                                                  : VenquilDeviceRole::hub;
}

std::optional<VenquilDeviceRole> VenquilDeviceRoleParsing::parseStored(const QString& text) {
    const QString name = text.trimmed().toLower();
    if (name == QLatin1String("satellite"))
        return VenquilDeviceRole::satellite;
    if (name == QLatin1String("hub"))
        return VenquilDeviceRole::hub;
    return std::nullopt;
}

bool VenquilHubProtocolVersion::isCompatibleWith(const std::optional<QString>& version) {
    if (!version)
        return false;
    const QString trimmed = version->trimmed();
    if (trimmed.isEmpty())
        return false;
    const QString major = trimmed.section(QLatin1Char('.'), 0, 0);
    bool ok = false;
    const int value = major.toInt(&ok);
    return ok && value == 1;
}

VenquilNetworkSettings VenquilNetworkSettings::defaultsForDevice(const QString& deviceId,
                                                                 const Clock& clock) {
    VenquilNetworkSettings settings;
    settings.deviceId = deviceId;
    settings.updatedAt = clock.nowUtc();
    return settings;
}

VenquilNetworkSettings VenquilNetworkSettings::copyWith(std::optional<QString> newHubEndpoint,
                                                        std::optional<QDateTime> newLastHubConnectionAt,
                                                        std::optional<qint64> newLastHubLatencyMs,
                                                        std::optional<QDateTime> newUpdatedAt) const {
    VenquilNetworkSettings copy = *this;
    if (newHubEndpoint)
        copy.hubEndpoint = std::move(newHubEndpoint);
    if (newLastHubConnectionAt)
        copy.lastHubConnectionAt = std::move(newLastHubConnectionAt);
    if (newLastHubLatencyMs)
        copy.lastHubLatencyMs = newLastHubLatencyMs;
    if (newUpdatedAt)
        copy.updatedAt = *newUpdatedAt;
    return copy;
}

} // namespace venquil
