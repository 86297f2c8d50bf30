#pragma once

// The LAN settings of one device as the LAN runtime and the network settings store pass them around.

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class Clock;

enum class VenquilDeviceRole { hub, satellite, standalone };

QString toString(VenquilDeviceRole role);

struct VenquilDeviceRoleParsing {
    // Trimmed and lower-cased: "satellite" is a satellite, every other text a hub.
    static VenquilDeviceRole parse(const QString& text);
};

struct VenquilHubProtocolVersion {
    static constexpr const char* kCurrent = "1.0.0";
    // The trimmed text is not empty and its part before the first "." reads as the integer 1.
    static bool isCompatibleWith(const std::optional<QString>& version);
};

struct VenquilNetworkSettings {
    QString deviceId;
    VenquilDeviceRole role = VenquilDeviceRole::hub;
    QString protocolVersion = QString::fromLatin1(VenquilHubProtocolVersion::kCurrent);
    bool networkEnabled = false;
    std::optional<QString> hubEndpoint;
    std::optional<QString> pairedHubDeviceId;
    std::optional<QDateTime> lastHubConnectionAt;
    std::optional<qint64> lastHubLatencyMs;
    QDateTime updatedAt;

    // A device without stored settings: hub, version "1.0.0", network off, updated now (UTC).
    static VenquilNetworkSettings defaultsForDevice(const QString& deviceId, const Clock& clock);
    bool operator==(const VenquilNetworkSettings&) const = default;
};

} // namespace venquil
