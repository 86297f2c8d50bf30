#pragma once

// The LAN settings of one device as the LAN runtime and the network settings store pass them around.

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class Clock;

enum class VenquilDeviceRole { hub, satellite, standalone };

// "hub", "satellite", "standalone".
QString toString(VenquilDeviceRole role);
// "VenquilDeviceRole." followed by the name.
QString toDebugString(VenquilDeviceRole role);

struct VenquilDeviceRoleParsing {
    // Trimmed and lower-cased: "satellite" is a satellite, every other text a hub.
    static VenquilDeviceRole parse(const QString& text);
    // Trimmed and lower-cased: the role of a stored "hub" or "satellite"; none for any other text (a
    // damaged or unknown role, which must not start a hub).
    static std::optional<VenquilDeviceRole> parseStored(const QString& text);
};

struct VenquilHubProtocolVersion {
    static constexpr const char* kCurrent = "1.0.0";
    // The trimmed text is not empty and its part before the first "." reads as the integer 1.
    static bool isCompatibleWith(const std::optional<QString>& version);
};

struct VenquilNetworkSettings {
    QString deviceId;
    VenquilDeviceRole role = VenquilDeviceRole::hub;
    QString hubProtocolVersion = QString::fromLatin1(VenquilHubProtocolVersion::kCurrent);
    bool networkEnabled = false;
    std::optional<QString> hubEndpoint;
    std::optional<QString> pairedHubDeviceId;
    std::optional<QDateTime> lastHubConnectionAt;
    std::optional<qint64> lastHubLatencyMs;
    QDateTime updatedAt;

    // A device without stored settings: hub, version "1.0.0", network off, updated now (UTC).
    static VenquilNetworkSettings defaultsForDevice(const QString& deviceId, const Clock& clock);
    // The same record with the given fields replaced; an absent argument keeps the current value, so a
    // copy never clears one of them.
    VenquilNetworkSettings copyWith(std::optional<QString> hubEndpoint = std::nullopt,
                                    std::optional<QDateTime> lastHubConnectionAt = std::nullopt,
                                    std::optional<qint64> lastHubLatencyMs = std::nullopt,
                                    std::optional<QDateTime> updatedAt = std::nullopt) const;
    bool operator==(const VenquilNetworkSettings&) const = default;
};

} // namespace venquil
