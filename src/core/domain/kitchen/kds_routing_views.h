#pragma once

// Stations and routing rules as they travel between the store, the routing configuration, the portal fetch
// and the screen link. Colours are 32-bit ARGB values (alpha in the top byte).

#include <QString>

#include <optional>

namespace venquil {

struct KdsStationView {
    QString id;
    QString name;
    qint64 sortOrder = 0;
    std::optional<qint64> colorArgb;

    bool operator==(const KdsStationView&) const = default;
};

struct KdsRoutingRuleView {
    QString scope; // "product", "category" or "course"
    QString id;
    QString matchValue;
    std::optional<QString> stationId;
    std::optional<qint64> colorArgb;
    qint64 sortOrder = 0; // as stored; 0 when built from a portal payload, a snapshot or a dialog
    std::optional<QString> displayName;

    bool operator==(const KdsRoutingRuleView&) const = default;
};

} // namespace venquil
