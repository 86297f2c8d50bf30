/*
 * Presents the parked bills as a grid of tiles. The free functions are pure: they turn a height, a
 * width or one parked order into sizes and display texts without touching the page, and the model
 * applies them whenever a property is read. The model stores only the page and the two sizes the
 * panel writes, so a changed() signal is all it takes to bring every derived property up to date.
 * Reopening a bill and hiding the panel are left to the page.
 */
#include "app/sales/bill/pos_parked_orders_panel_model.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/page/pos_page_view_model.h"
#include "app/sales/page/pos_shell_page_state.h"

#include <algorithm>
#include <cmath>

namespace venquil {

namespace pos_parked_orders_panel_detail {
inline constexpr double kPanelHeight = 360;
inline constexpr double kPanelMinHeight = 220;
inline constexpr double kPanelScreenShare = 0.42;
inline constexpr double kTileMaxWidth = 280;
// Must equal what spacing() in the header gives the view; otherwise the computed tile widths and
// the drawn gaps no longer add up to the grid's width.
inline constexpr double kTileSpacing = 10;
inline constexpr double kTileAspect = 1.35;
} // namespace pos_parked_orders_panel_detail

double posParkedOrdersPanelHeight(double screenHeight) {
    using namespace pos_parked_orders_panel_detail;
    const double upper = std::max(0.0, screenHeight * kPanelScreenShare);
    // Lowers the minimum to the upper bound on small screens, since std::clamp requires its lower
    // bound not to exceed the upper. A height of 1000 gives bounds 220 and 420 and so 360; 700
    // gives 294; 400 gives 168 for both bounds and so 168.
    const double lower = std::min(kPanelMinHeight, upper);
    return std::clamp(kPanelHeight, lower, upper);
}

QString posParkedOrderTimeText(const std::optional<QDateTime>& updatedAt) {
    // An absent time and an invalid one are treated alike, as unknown.
    if (!updatedAt || !updatedAt->isValid())
        return QString();
    return updatedAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString posParkedOrderUnitsText(double articleUnits) {
    // The finite check comes first because infinity equals its own floor and would otherwise reach
    // the cast to qint64, which is undefined for it.
    const bool whole = std::isfinite(articleUnits) && articleUnits == std::floor(articleUnits);
    const QString number =
        whole ? QString::number(qint64(articleUnits)) : QString::number(articleUnits, 'f', 2);
    // The singular needs exactly 1: zero gives "0 artikelen", and 0.999 is rounded in the text
    // only and gives "1.00 artikelen".
    return number + (articleUnits == 1.0 ? QStringLiteral(" artikel") : QStringLiteral(" artikelen"));
}

PosParkedOrderBadge posParkedOrderBadge(const PosParkedOrderView& order) {
    // Tested before isLocked, so a bill with both flags set shows as this session's own.
    if (order.isLockedByMe)
        return PosParkedOrderBadge::dezeSessie;
    if (order.isLocked)
        return PosParkedOrderBadge::anderApparaat;
    return PosParkedOrderBadge::vrij;
}

QString posParkedOrderBadgeText(PosParkedOrderBadge badge) {
    switch (badge) {
    case PosParkedOrderBadge::dezeSessie:
        return QStringLiteral("Deze sessie");
    case PosParkedOrderBadge::anderApparaat:
        return QStringLiteral("Ander apparaat");
    case PosParkedOrderBadge::vrij:
        // Leaves the switch for the shared return below, which also gives a value outside the enum
        // a text.
        break;
    }
    return QStringLiteral("Vrij");
}

PosParkedOrdersGrid posParkedOrdersGrid(double width) {
    using namespace pos_parked_orders_panel_detail;
    PosParkedOrdersGrid grid;
    // An unmeasured grid keeps the defaults of one column and zero-sized tiles, so a reader never
    // gets a column count of 0.
    if (!std::isfinite(width) || width <= 0)
        return grid;
    // The fewest columns whose tiles are no wider than the maximum.
    grid.columns = std::max(1, int(std::ceil((width + kTileSpacing) / (kTileMaxWidth + kTileSpacing))));
    grid.tileWidth = std::max(0.0, (width - kTileSpacing * (grid.columns - 1)) / grid.columns);
    grid.tileHeight = grid.tileWidth / kTileAspect;
    return grid;
}

PosParkedOrderTileView posParkedOrderTileView(const PosParkedOrderView& order) {
    PosParkedOrderTileView tile;
    tile.orderId = order.orderId;
    tile.key = QStringLiteral("parked-order-") + order.orderId;
    // left(8) returns the whole id when it is shorter than that.
    tile.title = QStringLiteral("Bon ") + order.orderId.left(8);
    const PosParkedOrderBadge badge = posParkedOrderBadge(order);
    tile.badgeText = posParkedOrderBadgeText(badge);
    tile.badgeKind =
        badge == PosParkedOrderBadge::vrij ? QStringLiteral("success") : QStringLiteral("warning");
    tile.otherUser = !order.isOwn;
    // Filled in for own bills as well; otherUser tells whether the text applies. A blank owner
    // name counts as unknown.
    const QString owner = order.ownerName.value_or(QString()).trimmed();
    tile.otherUserText =
        owner.isEmpty() ? QStringLiteral("Andere gebruiker") : QStringLiteral("Andere gebruiker: ") + owner;
    tile.timeText = posParkedOrderTimeText(order.updatedAt);
    tile.unitsText = posParkedOrderUnitsText(order.articleUnits);
    tile.amountText = formatEuroNl(order.totalCents);
    const QString customer = order.customerName.value_or(QString());
    if (!customer.trimmed().isEmpty())
        tile.customerName = customer;
    // The presence of a reason decides, not its content: an empty reason still gives the prefix.
    if (order.notAtHubReason)
        tile.notAtHubText = QStringLiteral("Niet op de hoofdkassa: ") + *order.notAtHubReason;
    return tile;
}

PosParkedOrdersPanelModel::PosParkedOrdersPanelModel(QObject* parent) : QObject(parent) {}

PosParkedOrdersPanelModel::~PosParkedOrdersPanelModel() {
    // The callback handed over in setPageObject() captures this, so the watch is stopped before
    // the members are destroyed.
    _watch.stop();
}

QObject* PosParkedOrdersPanelModel::pageObject() const {
    return _page.data();
}

void PosParkedOrdersPanelModel::setPageObject(QObject* page) {
    // When the helper returns false, neither signal goes out. Otherwise both are needed, because
    // page notifies through pageChanged() and the tiles and empty through changed().
    if (!posAttachViewModelPage(this, _page, _watch, page, [this] { Q_EMIT changed(); }))
        return;
    Q_EMIT pageChanged();
    Q_EMIT changed();
}

void PosParkedOrdersPanelModel::setScreenHeight(double height) {
    // The panel writes this value itself, and changed() makes its bindings run again; stopping on
    // an equal value keeps that from going round endlessly.
    if (height == _screenHeight)
        return;
    _screenHeight = height;
    Q_EMIT changed();
}

void PosParkedOrdersPanelModel::setGridWidth(double width) {
    if (width == _gridWidth)
        return;
    _gridWidth = width;
    Q_EMIT changed();
}

// Built anew on each read, in the order of the state's parked orders. It uses the same page checks
// as empty(), so the two agree on whether there is anything to show.
QVariantList PosParkedOrdersPanelModel::tiles() const {
    QVariantList list;
    if (!_page || !_page->isAlive())
        return list;
    for (const PosParkedOrderView& order : _page->shellState().parkedOrders()) {
        const PosParkedOrderTileView tile = posParkedOrderTileView(order);
        list.append(QVariantMap{{QStringLiteral("orderId"), tile.orderId},
                                {QStringLiteral("key"), tile.key},
                                {QStringLiteral("title"), tile.title},
                                {QStringLiteral("badgeText"), tile.badgeText},
                                {QStringLiteral("badgeKind"), tile.badgeKind},
                                {QStringLiteral("otherUser"), tile.otherUser},
                                {QStringLiteral("otherUserText"), tile.otherUserText},
                                {QStringLiteral("timeText"), tile.timeText},
                                {QStringLiteral("unitsText"), tile.unitsText},
                                {QStringLiteral("amountText"), tile.amountText},
                                {QStringLiteral("customerName"), tile.customerName},
                                {QStringLiteral("notAtHubText"), tile.notAtHubText}});
    }
    return list;
}

bool PosParkedOrdersPanelModel::empty() const {
    return !_page || !_page->isAlive() || _page->shellState().parkedOrders().isEmpty();
}

QVariantMap PosParkedOrdersPanelModel::texts() {
    return {{QStringLiteral("title"), QStringLiteral("Geparkeerde bonnen")},
            {QStringLiteral("emptyText"), QStringLiteral("Geen geparkeerde bonnen.")},
            {QStringLiteral("closeTooltip"), QStringLiteral("Sluiten")},
            {QStringLiteral("closeIcon"), QStringLiteral("\u2715")},
            {QStringLiteral("otherUser"), QStringLiteral("Andere gebruiker")}};
}

void PosParkedOrdersPanelModel::close() {
    if (_page)
        _page->_closeParkedOrdersPanel();
}

void PosParkedOrdersPanelModel::open(const QString& orderId) {
    if (_page)
        _page->_resumeParkedOrderFromPanel(orderId);
}

} // namespace venquil
