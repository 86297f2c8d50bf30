#pragma once

// One kitchen order as a ticket card: what the card shows (head, service band, sections and lines, the
// bump button) is decided here from the order, the moment and the settings it is given; KdsOrderCard.qml
// draws the view this builds and reports every action through its signals.

#include "app/kds/kds_strings.h"
#include "core/domain/kitchen/kitchen_order.h"

#include <QDateTime>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace venquil {

// A kitchen colour: 32-bit ARGB (0xAARRGGBB), none when not set.
using KdsKleur = std::optional<qint64>;

struct KdsOrderCardInputs {
    KitchenOrder order;
    QDateTime now;
    int warnSeconds = 480;
    int lateSeconds = 720;
    double width = 336;
    std::optional<double> maxHeight;
    double textScale = 1.0;
    std::optional<QString> stationFilter;
    std::function<KdsKleur(const KitchenLine&)> lineAccentFor;
    std::function<KdsKleur(int course)> courseAccentFor;
    std::function<std::optional<QString>(int course)> courseLabelFor;
    std::function<int(int course)> courseOrder;
    QString lineGrouping = QStringLiteral("auto");
    std::function<KdsKleur(const std::optional<QString>& category)> categoryAccentFor;
    std::function<int(const std::optional<QString>& category)> categoryOrder;
    std::function<std::optional<QString>(const std::optional<QString>& category)> categoryLabelFor;
    bool readOnly = false;
    // The card offers these actions only when the grid gives them.
    bool hasOpenFullTicket = false;
    KdsStrings strings;
    bool isNew = false;
    QString bumpMode = QStringLiteral("ready");
    bool hasStageAll = false;
    bool hasServeStaged = false;
    // The theme's brightness, for the tints.
    bool dark = false;
};

// The card's view for KdsOrderCard.qml (property `view`).
QVariantMap kdsOrderCardView(const KdsOrderCardInputs& inputs);

} // namespace venquil
