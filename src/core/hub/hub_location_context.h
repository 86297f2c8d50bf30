#pragma once

// What the main register tells an extra register about the location it serves: tenant, location and hub
// identity, its protocol version, its capabilities, its clock and (when configured) its print routing.

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

struct HubLocationContext {
    QString tenantId;
    QString locationId;
    QString locationDisplayName;
    QString hubDeviceId;
    QString protocolVersion = QStringLiteral("1.0.0");
    Json runtimeCapabilities = Json::object();
    QDateTime serverTime;
    // Holds among others "printerRoutingMode" and "revenueGroupPrintCategoryJson".
    std::optional<Json> printRouting;

    bool operator==(const HubLocationContext&) const = default;

    // Keys in the protocol's order; "serverTime" as ISO 8601 UTC text, "printRouting" only when set.
    Json toJson() const;
    // Absent (or null) texts are empty, the protocol version "1.0.0", the capabilities an empty object and
    // the server time `nowUtc` (also when unreadable). None when the context is no object or a key holds
    // another JSON type.
    static std::optional<HubLocationContext> fromJson(const Json& json, const QDateTime& nowUtc);
    // The identity part for support: "tenantId", "locationId", "locationDisplayName", "hubDeviceId",
    // "protocolVersion", "serverTimeUtc".
    Json toSupportJson() const;
};

} // namespace venquil
