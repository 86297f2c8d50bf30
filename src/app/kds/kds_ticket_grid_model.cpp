/*
 * Turns the current frame of the ticket grid into card views, totals, menus and small dialogs, and
 * passes taps on to the screen controller. setFrame is the main entry: it stores the frame, has
 * refreshCards rebuild the cards that differ, signals the change and then plays the taps that
 * waited for a redraw. Built views are cached by order id and emptied again beyond a limit, so
 * viewOf rebuilds one when a row asks for it. Menu and dialogs work on copies taken when they
 * open, so a later frame does not change the line or count they act on.
 */
#include "app/kds/kds_ticket_grid_model.h"

#include "app/kds/kds_ticket_grid_rules.h"
#include "core/kitchen/kds_screen_controller.h"
#include "services/kds/kds_service.h"

#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <utility>

namespace venquil {

namespace kds_ticket_grid_model_detail {

// Null without a service. The pointer refers to the service's own configuration and not to a copy,
// so it must not be kept longer than the service.
const KdsRoutingConfig* routingOf(const KdsGridFrame& frame) {
    return frame.service ? &frame.service->routingConfig() : nullptr;
}

// No colour becomes an invalid QVariant, which callers can test with isValid(). The number is read
// as ARGB with its alpha kept: 0x80FF0000 gives red at alpha 128.
QVariant colourOrNull(const KdsKleur& colour) {
    if (!colour)
        return {};
    return QColor::fromRgba(static_cast<QRgb>(*colour));
}

// The card inputs every card of the grid shares: the moment, thresholds, lookups, orders and texts.
KdsOrderCardInputs sharedCardInputs(const KdsGridFrame& frame, const KitchenOrder& order, bool dark) {
    KdsOrderCardInputs inputs;
    inputs.order = order;
    inputs.now = frame.now;
    inputs.warnSeconds = kdsWarnSeconds(frame.settings);
    inputs.lateSeconds = kdsLateSeconds(frame.settings);
    inputs.textScale = kdsCardScale(frame.settings);
    inputs.lineGrouping = kdsLineGrouping(frame.settings);
    inputs.strings = KdsStrings(frame.settings ? frame.settings->uiLanguage : QStringLiteral("nl"));
    inputs.dark = dark;
    // The lookups are used while the card's view is built, within this redraw.
    const KdsRoutingConfig* config = routingOf(frame);
    const KdsService* service = frame.service;
    const std::optional<KdsSettingsView> settings = frame.settings;
    const KdsStrings strings = inputs.strings;
    // The lookups capture the raw config pointer, which is null without a service, while settings
    // and texts are captured by value.
    inputs.lineAccentFor = [config](const KitchenLine& line) { return kdsLineAccentFor(config, line); };
    inputs.courseAccentFor = [config](int course) { return kdsCourseAccentFor(config, course); };
    inputs.courseLabelFor = [config, settings, strings](int course) {
        return kdsCourseLabelFor(config, settings, strings, course);
    };
    inputs.categoryAccentFor = [config](const std::optional<QString>& category) {
        return kdsCategoryAccentFor(config, category);
    };
    inputs.categoryLabelFor = [config](const std::optional<QString>& category) {
        return kdsCategoryLabelFor(config, category);
    };
    // Without a service the order comes from an empty routing configuration, so cards still get a
    // defined order of groups.
    inputs.courseOrder = [service](int course) {
        return service ? service->gangVolgorde(course) : kdsGangVolgorde(KdsRoutingConfig(), course);
    };
    inputs.categoryOrder = [service](const std::optional<QString>& category) {
        return service ? service->groepVolgorde(category)
                       : kdsGroepVolgorde(KdsRoutingConfig(), QHash<QString, int>(), category);
    };
    return inputs;
}

} // namespace kds_ticket_grid_model_detail

KdsOrderCardInputs kdsGridCardInputs(const KdsGridFrame& frame, const KitchenOrder& order, double width,
                                     std::optional<double> maxHeight, bool dark) {
    KdsOrderCardInputs inputs = kds_ticket_grid_model_detail::sharedCardInputs(frame, order, dark);
    inputs.width = width;
    inputs.maxHeight = maxHeight;
    inputs.stationFilter = kdsGridStationFilter(frame.settings);
    inputs.readOnly = false;
    // The full ticket is offered on a card only when a station filter is set, the case in which
    // the card itself is built for one station.
    inputs.hasOpenFullTicket = inputs.stationFilter.has_value();
    inputs.isNew = frame.flashing.contains(order.kitchenOrderId);
    inputs.bumpMode = kdsBumpMode(frame.settings);
    inputs.hasStageAll = true;
    inputs.hasServeStaged = true;
    return inputs;
}

// The full ticket differs from the grid card on purpose: no station filter, no height limit and
// read only, with a fixed width and bump mode that do not follow the screen's settings.
KdsOrderCardInputs kdsFullTicketCardInputs(const KdsGridFrame& frame, const KitchenOrder& order, bool dark) {
    KdsOrderCardInputs inputs = kds_ticket_grid_model_detail::sharedCardInputs(frame, order, dark);
    inputs.width = 460;
    inputs.maxHeight = std::nullopt;
    inputs.stationFilter = std::nullopt;
    inputs.readOnly = true;
    inputs.hasOpenFullTicket = false;
    inputs.isNew = false;
    inputs.bumpMode = QStringLiteral("ready");
    return inputs;
}

KdsTicketGridModel::KdsTicketGridModel(QObject* parent) : QObject(parent), _cardRows(new KdsCardRows(this)) {
    // The rows are the grid's own: they live no longer than it.
    _cardRows->setViewBron([this](const QString& orderId) { return viewOf(orderId); });
}

// Gives the rows their view on request. An unknown id yields an empty map; a view that keepView
// has emptied is built again from the order the card holds, with the same width, height limit and
// theme that refreshCards uses.
QVariantMap KdsTicketGridModel::viewOf(const QString& orderId) {
    const auto found = _built.find(orderId);
    if (found == _built.end())
        return {};
    CardBuilt& card = *found;
    if (card.view.isEmpty()) {
        // An infinite, NaN, zero or negative height means no limit. refreshCards applies the same
        // test, and the two must stay alike or a rebuilt view would differ from the first one.
        const std::optional<double> limit = std::isfinite(_kaartMaxHoogte) && _kaartMaxHoogte > 0
                                                ? std::optional<double>(_kaartMaxHoogte)
                                                : std::nullopt;
        KdsOrderCardInputs inputs = kdsGridCardInputs(_frame, *card.order, _kaartBreedte, limit, _dark);
        inputs.isNew = card.isNew;
        card.view = kdsOrderCardView(inputs);
        card.view.insert(QStringLiteral("contentKey"), kdsCardContentKey(card.view));
        ++_cardViewsBuilt;
    }
    // Each read counts as a use, also when the view was still there, so the views read last are
    // the last to be emptied.
    keepView(orderId, card);
    return card.view;
}

// Keeps the most recently used views, by queueing each use with a new serial instead of moving
// older entries. With A used at 1, B at 2 and A again at 3, popping (A, 1) leaves A alone because
// its keptAt is 3, while popping (B, 2) empties B. Only the view is dropped; the card keeps its
// order, flash and estimated height.
void KdsTicketGridModel::keepView(const QString& orderId, CardBuilt& card) {
    card.keptAt = ++_keepSerial;
    _viewsKept.emplace_back(orderId, card.keptAt);
    while (_viewsKept.size() > kViewsKept) {
        const auto [id, serial] = _viewsKept.front();
        _viewsKept.pop_front();
        const auto found = _built.find(id);
        // A view read again since is kept by its later entry.
        if (found != _built.end() && found->keptAt == serial)
            found->view = QVariantMap();
    }
}

int KdsTicketGridModel::cardViewsHeld() const {
    return static_cast<int>(std::count_if(_built.cbegin(), _built.cend(),
                                          [](const CardBuilt& card) { return !card.view.isEmpty(); }));
}

// The waiting taps come last because they are matched to positions in the new frame, and by then
// the rows and the listeners have already been brought up to date.
void KdsTicketGridModel::setFrame(KdsGridFrame frame) {
    _frame = std::move(frame);
    ++_version;
    // The rows change first, so that a card that stays reads its (possibly moved) index in the new frame.
    refreshCards();
    Q_EMIT changed();
    Q_EMIT versionChanged();
    actOnWaitingTaps();
}

// A clock tick moves the rows' moment without refreshCards and without changed(), so no card view
// is rebuilt for it.
void KdsTicketGridModel::setNow(const QDateTime& now) {
    _frame.now = now;
    ++_version;
    _cardRows->setMoment(now, kdsWarnSeconds(_frame.settings), kdsLateSeconds(_frame.settings));
    Q_EMIT versionChanged();
}

// Packs the inputs that all cards share into bytes that can be compared in one go. An input that
// affects every card must be added here, or cards would keep their old look after it changes. The
// moment is left out because rows get it through setMoment, and the flash because it is compared
// per card.
QByteArray KdsTicketGridModel::cardSignature() const {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    const KdsService* service = _frame.service;
    stream << _frame.settingsRevision << _frame.settings.has_value() << _dark << _kaartBreedte
           << _kaartMaxHoogte << static_cast<quint64>(reinterpret_cast<quintptr>(service))
           << (service ? service->routingRevision() : quint64(0));
    return bytes;
}

void KdsTicketGridModel::refreshCards() {
    // A card is built again only when its order, its flash or an input all cards share changed; its clock
    // is worked out for every card, and handed on only where it differs.
    const QByteArray signature = cardSignature();
    // One difference in the shared inputs rebuilds every card. Switching to dark, for example,
    // changes the signature although each order is still the same.
    const bool everyCard = signature != _builtSignature;
    _builtSignature = signature;
    const int warn = kdsWarnSeconds(_frame.settings);
    const int late = kdsLateSeconds(_frame.settings);
    const std::optional<double> limit = std::isfinite(_kaartMaxHoogte) && _kaartMaxHoogte > 0
                                            ? std::optional<double>(_kaartMaxHoogte)
                                            : std::nullopt;
    // The cards are kept in place: a redraw touches the cards that changed, came or went. The cards at
    // either end whose order is the very same one (shared, not compared) and whose flash did not change
    // stay as they are; only the span between them is worked out again, from `first` up to `oldEnd` in the
    // rows and up to `newEnd` in the frame.
    const KitchenOrderList& visible = _frame.visible;
    // The span has one start but two ends, since the old and the new list can differ in length.
    // When every card is rebuilt it covers both lists whole.
    const KdsCardSpan span = everyCard
                                 ? KdsCardSpan{0, _builtOrders.size(), visible.size()}
                                 : kdsChangedSpan(_builtOrders, visible, _builtFlashing, _frame.flashing);
    const std::size_t first = span.first;
    const std::size_t oldEnd = span.beforeEnd;
    const std::size_t newEnd = span.afterEnd;
    std::vector<KdsCardRow> rows;
    rows.reserve(newEnd - first);
    // The ids whose view was rebuilt. They go to the rows separately, because a row in the span
    // may be replaced while its view stayed the same.
    QSet<QString> changedViews;
    QSet<QString> spanIds;
    for (std::size_t index = first; index < newEnd; ++index) {
        const KitchenOrder& order = visible[index];
        const KitchenOrderList::Shared& shared = visible.shared(index);
        const QString& id = order.kitchenOrderId;
        spanIds.insert(id);
        const bool isNew = _frame.flashing.contains(id);
        auto found = _built.find(id);
        const bool fresh = found == _built.end();
        if (fresh)
            found = _built.insert(id, CardBuilt{});
        CardBuilt& card = *found;
        // The very order the card was built from is equal without comparing; another one is compared.
        const bool sameOrder = !fresh && (card.order == shared || *card.order == order);
        // An equal order keeps the card; its pointer is taken, so that the next frame compares pointers.
        card.order = shared;
        // A card that only moved meets none of these conditions. Going from [A, B] to [B, A] with
        // the same orders puts both in the span, yet neither view is built again.
        if (fresh || everyCard || card.isNew != isNew || !sameOrder) {
            card.isNew = isNew;
            card.view = kdsOrderCardView(kdsGridCardInputs(_frame, order, _kaartBreedte, limit, _dark));
            card.view.insert(QStringLiteral("contentKey"), kdsCardContentKey(card.view));
            // The estimate is stored beside the view because the row needs it even after keepView
            // has emptied that view.
            card.hoogteSchatting = kdsKaartHoogteSchatting(card.view);
            ++_cardViewsBuilt;
            keepView(id, card);
            changedViews.insert(id);
        }
        // The row reads its view from the card when a card is built for it.
        rows.push_back(KdsCardRow{.orderId = id,
                                  .hoogteSchatting = card.hoogteSchatting,
                                  .createdAt = order.createdAt,
                                  .isNew = isNew});
    }
    // The cards of the span that left the grid.
    for (std::size_t index = first; index < oldEnd; ++index) {
        const QString& id = _builtOrders[index].kitchenOrderId;
        // An id that is also in the new span merely moved and keeps its card. This loop reads the
        // old list, so it has to run before _builtOrders is overwritten.
        if (!spanIds.contains(id))
            _built.remove(id);
    }
    // Orders and flashes are remembered together, as kdsChangedSpan compares both with the next
    // frame.
    _builtOrders = visible;
    _builtFlashing = _frame.flashing;
    // The new rows read their clocks at the new moment, the others with one change of them all.
    _cardRows->setMoment(_frame.now, warn, late);
    // Takes the old rows from first up to oldEnd out and puts the new ones in their place. Either
    // side may be empty: a card that leaves gives one old row and no new ones.
    _cardRows->replaceRows(first, oldEnd - first, std::move(rows), changedViews);
}

// Finds the part of the list that differs by trimming equal pointers from the front and then from
// the back. From [A, B, C, D] to [A, C, D] the front stops at 1 and the back at 2 and 1, giving
// {1, 2, 1}: B goes and nothing is rebuilt. Equal orders behind different pointers stay in the
// span, and refreshCards compares those by value.
KdsCardSpan kdsChangedSpan(const KitchenOrderList& before, const KitchenOrderList& after,
                           const QSet<QString>& flashingBefore, const QSet<QString>& flashingAfter) {
    std::size_t first = 0;
    std::size_t beforeEnd = before.size();
    std::size_t afterEnd = after.size();
    while (first < beforeEnd && first < afterEnd && before.shared(first) == after.shared(first))
        ++first;
    // Both ends must stay above first, so that a card already matched from the front is not
    // matched again from the back.
    while (beforeEnd > first && afterEnd > first &&
           before.shared(beforeEnd - 1) == after.shared(afterEnd - 1)) {
        --beforeEnd;
        --afterEnd;
    }
    // A card outside the span whose flash began or ended joins it, with the cards between.
    const auto widen = [&](const QString& id) {
        // The cards before first are the same in both lists, so an index found in the new list
        // also holds for the old one and a single start is enough.
        for (std::size_t i = 0; i < first; ++i) {
            if (after[i].kitchenOrderId == id) {
                first = i;
                return;
            }
        }
        for (std::size_t i = afterEnd; i < after.size(); ++i) {
            if (after[i].kitchenOrderId == id) {
                // Behind the span both lists hold the same cards, shifted by the difference in
                // length, so both ends move by the same number. With ends 2 and 1 and the id at
                // new index 2, they become 4 and 3.
                beforeEnd += i + 1 - afterEnd;
                afterEnd = i + 1;
                return;
            }
        }
    };
    // A flash that began and one that ended both change the card, so the sets are compared in both
    // directions. An id already inside the span, or no longer in the grid, changes nothing.
    for (const QString& id : flashingAfter) {
        if (!flashingBefore.contains(id))
            widen(id);
    }
    for (const QString& id : flashingBefore) {
        if (!flashingAfter.contains(id))
            widen(id);
    }
    // Unchanged lists of ten cards give {10, 10, 10}, an empty span. If the card at index 2 then
    // starts flashing, the result is {2, 10, 10}: eight cards are looked at, and only the one
    // whose flash differs is rebuilt.
    return {first, beforeEnd, afterEnd};
}

// Made anew on each call from the frame's settings, so texts follow a change of language. Without
// settings they are Dutch.
KdsStrings KdsTicketGridModel::strings() const {
    return KdsStrings(_frame.settings ? _frame.settings->uiLanguage : QStringLiteral("nl"));
}

QStringList KdsTicketGridModel::orderIds() const {
    QStringList ids;
    for (const KitchenOrder& order : _frame.visible)
        ids.push_back(order.kitchenOrderId);
    return ids;
}

// Gives 0 when there are no settings, the same as a columnsOverride of 0.
int KdsTicketGridModel::kolommen() const {
    return _frame.settings ? static_cast<int>(_frame.settings->columnsOverride) : 0;
}

// The column grows with the card scale: at a scale of 1.5 it is 504 wide.
double KdsTicketGridModel::kolomBreedte() const {
    return 336 * kdsCardScale(_frame.settings);
}

void KdsTicketGridModel::setDark(bool dark) {
    if (dark == _dark)
        return;
    // The new value has to be stored before refreshCards, which finds it through the signature and
    // then rebuilds every card.
    _dark = dark;
    ++_version;
    refreshCards();
    Q_EMIT changed();
    Q_EMIT versionChanged();
}

// A new width rebuilds every card but raises only the size signal, not the version. An equal value
// returns early, which spares that work when a layout sets the same width again.
void KdsTicketGridModel::setKaartBreedte(double breedte) {
    if (breedte == _kaartBreedte)
        return;
    _kaartBreedte = breedte;
    refreshCards();
    Q_EMIT kaartMaatChanged();
}

void KdsTicketGridModel::setKaartMaxHoogte(double hoogte) {
    if (hoogte == _kaartMaxHoogte)
        return;
    _kaartMaxHoogte = hoogte;
    refreshCards();
    Q_EMIT kaartMaatChanged();
}

QVariantList KdsTicketGridModel::totalsChips() const {
    QVariantList list;
    for (const KdsTotalsChip& chip : kdsTotalsChips(strings())) {
        list.push_back(QVariantMap{
            {QStringLiteral("mode"), chip.mode},
            {QStringLiteral("icon"), chip.icon},
            {QStringLiteral("iconColour"), kds_ticket_grid_model_detail::colourOrNull(chip.iconColour)},
            {QStringLiteral("tooltip"), chip.tooltip},
            {QStringLiteral("selected"), chip.mode == _frame.totalsMode},
            {QStringLiteral("objectName"), QStringLiteral("kds-totalen-modus-") + chip.mode},
        });
    }
    return list;
}

QVariantList KdsTicketGridModel::totalsRows() const {
    // Read again at every redraw: the totals of every open ticket are worked out only while they are shown.
    if (!_frame.totalsShown)
        return {};
    // Null without a service; the accent lookup below receives it as it is.
    const KdsRoutingConfig* config = kds_ticket_grid_model_detail::routingOf(_frame);
    const std::optional<QString> filter = _frame.settings ? _frame.settings->stationFilter : std::nullopt;
    const std::vector<KdsTotalRow> rows =
        kdsTotalsRows(_frame.visible, _frame.totalsMode, filter,
                      [config](const KitchenLine& line) { return kdsLineAccentFor(config, line); });
    const bool takes = kdsTotalsRowTakes(_frame.totalsMode);
    QVariantList list;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const KdsTotalRow& row = rows[i];
        const QVariant accent = kds_ticket_grid_model_detail::colourOrNull(row.accent);
        list.push_back(QVariantMap{
            {QStringLiteral("name"), row.name},
            {QStringLiteral("total"), row.total},
            {QStringLiteral("totalText"), QString::number(row.total) + QStringLiteral("\u00D7")},
            {QStringLiteral("accent"), accent.isValid() ? accent : QVariant(QColor(Qt::transparent))},
            {QStringLiteral("takes"), takes},
            {QStringLiteral("objectName"), QStringLiteral("kds-totalen-rij-") + QString::number(i)},
        });
    }
    return list;
}

// The line comes from the snapshot taken when the menu opened, while the language follows the
// current settings.
QString KdsTicketGridModel::menuHeader() const {
    return _menu ? kdsLineMenuHeader(strings(), _menu->snapshot) : QString();
}

QVariantList KdsTicketGridModel::menuEntries() const {
    QVariantList list;
    if (!_menu)
        return list;
    // The entries are worked out from the line and the bump mode as they were at the long press,
    // so they do not shift under a finger when a new frame arrives.
    for (const KdsLineMenuEntry& entry : kdsLineMenuEntries(strings(), _menu->bumpMode, _menu->snapshot)) {
        list.push_back(QVariantMap{
            {QStringLiteral("value"), entry.value},
            {QStringLiteral("icon"), entry.icon},
            {QStringLiteral("label"), entry.label},
            {QStringLiteral("objectName"), QStringLiteral("kds-regelmenu-") + entry.value},
        });
    }
    return list;
}

QString KdsTicketGridModel::partialTitle() const {
    return _partial ? strings().partialTitle(_partial->productName) : QString();
}

QString KdsTicketGridModel::partialCountText() const {
    if (!_partial)
        return {};
    return QString::number(_partial->count) + QStringLiteral(" / ") + QString::number(_partial->quantity);
}

QString KdsTicketGridModel::takeDisplay() const {
    return _take ? kdsAnchoredInputDisplay(_take->entry.text,
                                           QStringLiteral("/ ") + QString::number(_take->count))
                 : QString();
}

QString KdsTicketGridModel::takeConfirmLabel() const {
    if (!_take)
        return {};
    // The label follows the action takeConfirm will request: lines in progress are taken to ready,
    // pending ones are started.
    return _take->busy ? strings().totalsReady() : strings().totalsTakeStart();
}

// Builds the view afresh for the size the caller gives and leaves the cache alone, unlike viewOf,
// which works at the grid's own card size.
QVariantMap KdsTicketGridModel::cardView(int index, double width, double maxHeight) const {
    // A card whose order has just left the grid is drawn once more before it goes: give it a complete
    // view of no order, so none of its bindings reads a missing key.
    if (index < 0 || index >= cardCount())
        return kdsOrderCardView(KdsOrderCardInputs{.strings = strings()});
    const KitchenOrder& order = _frame.visible[static_cast<std::size_t>(index)];
    const std::optional<double> limit =
        std::isfinite(maxHeight) && maxHeight > 0 ? std::optional<double>(maxHeight) : std::nullopt;
    QVariantMap view = kdsOrderCardView(kdsGridCardInputs(_frame, order, width, limit, _dark));
    view.insert(QStringLiteral("contentKey"), kdsCardContentKey(view));
    return view;
}

// Covers the line lists only, so a change elsewhere in the view, such as its button, leaves the
// key as it was. It must be worked out before contentKey is inserted or from these lists alone, as
// here.
QString kdsCardContentKey(const QVariantMap& view) {
    // The card's line lists, serialised whole: equal only when every tile is the same.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << view.value(QStringLiteral("sections")) << view.value(QStringLiteral("lines"))
           << view.value(QStringLiteral("cancelledLines"));
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QVariant KdsTicketGridModel::urgentieVan(int eerste, int aantal) const {
    std::vector<const KitchenOrder*> orders;
    // The range is cut to the cards that exist. With 5 cards, start 3 and count 4 the end is
    // min(5, 7) = 5, so cards 3 and 4 count; a negative count gives an empty range.
    const int tot = std::min(cardCount(), eerste + std::max(0, aantal));
    for (int index = std::max(0, eerste); index < tot; ++index)
        orders.push_back(&_frame.visible[static_cast<std::size_t>(index)]);
    return kds_ticket_grid_model_detail::colourOrNull(
        kdsUrgentieVan(orders, _frame.now, kdsWarnSeconds(_frame.settings), kdsLateSeconds(_frame.settings)));
}

QString KdsTicketGridModel::bonnenAantal(int count) const {
    return strings().bonnenAantal(count);
}

QSizeF KdsTicketGridModel::fullTicketSize(double screenWidth, double screenHeight) const {
    return kdsFullTicketDialogSize(QSizeF(screenWidth, screenHeight));
}

// The pointer refers into the stored frame, so it must not be used after that frame is replaced.
// Null when the order is not among the visible ones.
const KitchenOrder* KdsTicketGridModel::findOrder(const QString& orderId) const {
    const auto found =
        std::find_if(_frame.visible.begin(), _frame.visible.end(),
                     [&](const KitchenOrder& order) { return order.kitchenOrderId == orderId; });
    return found == _frame.visible.end() ? nullptr : &*found;
}

const KitchenLine* KdsTicketGridModel::findLine(const QString& orderId, const QString& lineId) const {
    const KitchenOrder* order = findOrder(orderId);
    if (!order)
        return nullptr;
    for (const KitchenLine& line : order->lines) {
        if (line.kitchenLineId == lineId)
            return &line;
    }
    return nullptr;
}

// Returns the controller, clearing an earlier error first, or reports that the service has not
// started and returns null. actionFailed is raised at each failed attempt, even when the error
// text is the same as before.
KdsScreenController* KdsTicketGridModel::controllerOrFail() {
    if (_frame.controller) {
        if (!_lastError.isEmpty()) {
            _lastError.clear();
            Q_EMIT errorChanged();
        }
        return _frame.controller;
    }
    _lastError = QString::fromUtf8(KdsServiceNotStarted().what());
    Q_EMIT errorChanged();
    Q_EMIT actionFailed(_lastError);
    return nullptr;
}

// What a tap does is decided from the line's current state and the bump mode. The controller is
// asked for last, so a tap on a line that is gone or has no action raises no error.
void KdsTicketGridModel::tapLine(const QString& orderId, const QString& lineId) {
    const KitchenLine* line = findLine(orderId, lineId);
    if (!line)
        return;
    const KdsLineAction action = kdsTapAction(kdsBumpMode(_frame.settings), *line);
    if (action == KdsLineAction::none)
        return;
    KdsScreenController* controller = controllerOrFail();
    if (!controller)
        return;
    switch (action) {
    case KdsLineAction::start:
        controller->startLine(orderId, lineId);
        break;
    case KdsLineAction::ready:
        controller->readyLine(orderId, lineId);
        break;
    case KdsLineAction::stage:
        controller->stageLine(orderId, lineId);
        break;
    case KdsLineAction::serve:
        controller->serveLine(orderId, lineId);
        break;
    case KdsLineAction::resume:
        controller->resumeLine(orderId, lineId);
        break;
    default:
        break;
    }
}

void KdsTicketGridModel::longPressLine(const QString& orderId, const QString& lineId, double x, double y) {
    const KitchenLine* line = findLine(orderId, lineId);
    if (!line || line->cancelled)
        return;
    // The line is copied, since a pointer into the frame would not outlive the next setFrame.
    // Cancelled lines get no menu.
    _menu = MenuState{{orderId, lineId}, *line, kdsBumpMode(_frame.settings), x, y};
    Q_EMIT menuChanged();
}

// Passes the grid's station filter along, whereas serve, stageAll and serveStaged hand over the
// order id alone.
void KdsTicketGridModel::allDone(const QString& orderId) {
    if (KdsScreenController* controller = controllerOrFail())
        controller->readyAllLines(orderId, kdsGridStationFilter(_frame.settings));
}

void KdsTicketGridModel::serve(const QString& orderId) {
    if (KdsScreenController* controller = controllerOrFail())
        controller->serveOrder(orderId);
}

void KdsTicketGridModel::stageAll(const QString& orderId) {
    if (KdsScreenController* controller = controllerOrFail())
        controller->stageOrder(orderId);
}

void KdsTicketGridModel::serveStaged(const QString& orderId) {
    if (KdsScreenController* controller = controllerOrFail())
        controller->serveStagedLines(orderId);
}

// Lets one tap per card act between two frames. A second tap is stored with the card's position,
// because the first may make that card leave: with [A, B], two quick taps on A act on A once, and
// if the next frame is [B], the second goes to B at position 0.
void KdsTicketGridModel::cardButton(const QString& orderId, const QString& action) {
    if (_buttonActed.contains(orderId)) {
        const auto at =
            std::find_if(_frame.visible.begin(), _frame.visible.end(),
                         [&](const KitchenOrder& order) { return order.kitchenOrderId == orderId; });
        if (at != _frame.visible.end())
            _waitingTaps.push_back({static_cast<int>(at - _frame.visible.begin()), orderId});
        return;
    }
    actOnButton(orderId, action);
}

void KdsTicketGridModel::actOnButton(const QString& orderId, const QString& action) {
    // The mark stays until the next setFrame clears it in actOnWaitingTaps; a clock tick does not
    // clear it.
    _buttonActed.insert(orderId);
    if (action == QLatin1String("allDone"))
        allDone(orderId);
    else if (action == QLatin1String("serve"))
        serve(orderId);
    else if (action == QLatin1String("stageAll"))
        stageAll(orderId);
    else if (action == QLatin1String("serveStaged"))
        serveStaged(orderId);
}

void KdsTicketGridModel::actOnWaitingTaps() {
    // The marks must go before the taps are played, or cards acted on in the previous frame would
    // hold them back again.
    _buttonActed.clear();
    // The list is moved out first because the loop may add to _waitingTaps again, which would
    // otherwise invalidate the iteration.
    const std::vector<WaitingTap> taps = std::exchange(_waitingTaps, {});
    for (const WaitingTap& tap : taps) {
        // A tap whose position no longer exists, because the grid became shorter, is dropped.
        if (tap.index >= cardCount())
            continue;
        const KitchenOrder& order = _frame.visible[static_cast<std::size_t>(tap.index)];
        const QString orderId = order.kitchenOrderId;
        // Another tap already went to this card: this one waits for the next redraw too.
        if (_buttonActed.contains(orderId)) {
            _waitingTaps.push_back({tap.index, orderId});
            continue;
        }
        // The button is read from the card now at that position, so the tap does what that card
        // offers in the new frame and not what the earlier card offered. A disabled button or a
        // card without one uses up the tap without effect.
        const QVariantMap button =
            kdsOrderCardView(kdsGridCardInputs(_frame, order, _kaartBreedte, std::nullopt, _dark))
                .value(QStringLiteral("button"))
                .toMap();
        if (button.value(QStringLiteral("enabled")).toBool())
            actOnButton(orderId, button.value(QStringLiteral("action")).toString());
    }
}

void KdsTicketGridModel::openFullTicket(const QString& orderId) {
    const KitchenOrder* order = findOrder(orderId);
    if (!order)
        return;
    // The dialog keeps the ticket and the settings as they were when it opened.
    _fullTicket = FullTicketState{orderId, kdsOrderCardView(kdsFullTicketCardInputs(_frame, *order, _dark))};
    Q_EMIT fullTicketChanged();
}

// Closing what is not open raises no signal; closeMenu, partialCancel and takeCancel keep to the
// same rule.
void KdsTicketGridModel::closeFullTicket() {
    if (!_fullTicket)
        return;
    _fullTicket.reset();
    Q_EMIT fullTicketChanged();
}

void KdsTicketGridModel::chooseMenuEntry(const QString& value) {
    if (!_menu)
        return;
    // Copied before the reset, which destroys the stored state. The menu is closed and signalled
    // before anything else happens, so it is gone when the partial dialog opens, and also when the
    // value has no action.
    const MenuState menu = *_menu;
    _menu.reset();
    Q_EMIT menuChanged();
    const KdsLineAction action = kdsLineMenuAction(value);
    if (action == KdsLineAction::none)
        return;
    if (action == KdsLineAction::partial) {
        openPartial(menu.line, menu.snapshot);
        return;
    }
    KdsScreenController* controller = controllerOrFail();
    if (!controller)
        return;
    if (action == KdsLineAction::hold)
        controller->holdLine(menu.line.orderId, menu.line.lineId);
    else if (action == KdsLineAction::resume)
        controller->resumeLine(menu.line.orderId, menu.line.lineId);
    else if (action == KdsLineAction::revert)
        controller->revertLine(menu.line.orderId, menu.line.lineId);
}

void KdsTicketGridModel::closeMenu() {
    if (!_menu)
        return;
    _menu.reset();
    Q_EMIT menuChanged();
}

void KdsTicketGridModel::openPartial(const LineRef& line, const KitchenLine& snapshot) {
    // A negative quantity counts as 0, so the dialog never shows a total below zero.
    _partial = PartialState{line, snapshot.productName, kdsPartialStartCount(snapshot),
                            std::max(0, snapshot.quantity)};
    Q_EMIT partialChanged();
}

void KdsTicketGridModel::partialMinus() {
    if (!partialMinusEnabled())
        return;
    --_partial->count;
    Q_EMIT partialChanged();
}

void KdsTicketGridModel::partialPlus() {
    if (!partialPlusEnabled())
        return;
    ++_partial->count;
    Q_EMIT partialChanged();
}

void KdsTicketGridModel::partialSave() {
    if (!_partial)
        return;
    // The dialog closes before the controller is asked for, so without a service the count is not
    // kept and the error is reported with the dialog already gone.
    const PartialState partial = *_partial;
    _partial.reset();
    Q_EMIT partialChanged();
    if (KdsScreenController* controller = controllerOrFail())
        controller->setPreparedQuantity(partial.line.orderId, partial.line.lineId, partial.count);
}

void KdsTicketGridModel::partialCancel() {
    if (!_partial)
        return;
    _partial.reset();
    Q_EMIT partialChanged();
}

void KdsTicketGridModel::chooseTotalsMode(const QString& mode) {
    if (!kdsIsTotalsMode(mode))
        return;
    Q_EMIT totalsModeChosen(mode);
}

void KdsTicketGridModel::longPressTotalsRow(const QString& name, int count, double x, double y,
                                            double screenWidth, double screenHeight) {
    // Only modes whose rows can be taken open the input, and a row without items does not.
    if (!kdsTotalsRowTakes(_frame.totalsMode) || count <= 0)
        return;
    TakeState take;
    take.productName = name;
    take.count = count;
    take.busy = _frame.totalsMode == QLatin1String("busy");
    // Filter and mode are fixed here, so a change of totals mode while the input is open does not
    // alter what takeConfirm requests.
    take.stationFilter = _frame.settings ? _frame.settings->stationFilter : std::nullopt;
    take.position = kdsAnchoredInputPosition(QPointF(x, y), QSizeF(screenWidth, screenHeight));
    // The entry starts with the row's full count, so confirming at once asks for all of them.
    take.entry = KdsTakeEntry{QString::number(count), true};
    _take = take;
    Q_EMIT takeChanged();
}

void KdsTicketGridModel::takeKey(const QString& key) {
    if (!_take)
        return;
    const KdsTakeEntry entry = kdsTakeEntryAfterKey(_take->entry, key);
    // A key that leaves the entry as it was raises no signal.
    if (entry == _take->entry)
        return;
    _take->entry = entry;
    Q_EMIT takeChanged();
}

void KdsTicketGridModel::takeConfirm() {
    // An empty entry keeps the input open, while a quantity of zero or less, checked further down,
    // closes it without an action.
    if (!_take || _take->entry.text.isEmpty())
        return;
    const TakeState take = *_take;
    _take.reset();
    Q_EMIT takeChanged();
    // The count from the moment of opening goes along with the typed text, and not the total in
    // the current frame.
    const int quantity = kdsTakeQuantity(take.entry.text, take.count);
    if (quantity <= 0)
        return;
    if (KdsScreenController* controller = controllerOrFail())
        controller->takeQuantityForProduct(
            take.productName, quantity,
            take.busy ? KitchenLineStatus::inProgress : KitchenLineStatus::pending, take.stationFilter);
}

void KdsTicketGridModel::takeCancel() {
    if (!_take)
        return;
    _take.reset();
    Q_EMIT takeChanged();
}

} // namespace venquil
