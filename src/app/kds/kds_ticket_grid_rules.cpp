/*
 * Settles what a kitchen screen shows and offers, using nothing but the orders, settings and clock
 * passed in, so the same arguments give the same answer. kdsSplitOrders reads the bump mode and
 * station filter once, then puts each order to kdsVisibleHere and kdsIsFinished. The bump mode
 * also steers kdsTapAction and kdsLineMenuEntries, whose string values come back through
 * kdsLineMenuAction. The totals functions share one set of mode strings, and a quantity typed on
 * the keypad ends in kdsTakeQuantity.
 */
#include "app/kds/kds_ticket_grid_rules.h"

#include "app/controls/input/pos_input_dialogs.h"
#include "app/kds/kds_strings.h"
#include "core/domain/kitchen/kds_routing_config.h"

#include <QHash>

#include <algorithm>

namespace venquil {

namespace kds_ticket_grid_rules_detail {

// The `cancelled` flag alone decides; the status is not consulted, although KitchenLineStatus has
// a `cancelled` value as well.
bool isLive(const KitchenLine& line) {
    return !line.cancelled;
}

// The statuses in which the kitchen's own work on a line is done. The visibility rule for one
// station and the line menu both lean on this set.
bool isReadyStagedOrServed(KitchenLineStatus status) {
    return status == KitchenLineStatus::ready || status == KitchenLineStatus::staged ||
           status == KitchenLineStatus::served;
}

// Whole seconds from `from` to `to`, fractions cut off.
qint64 wholeSecondsBetween(const QDateTime& from, const QDateTime& to) {
    // Integer division cuts toward zero: 479,999 ms gives 479, so a threshold of 480 is reached
    // only once the last second is complete.
    return from.msecsTo(to) / 1000;
}

} // namespace kds_ticket_grid_rules_detail

QString kdsBumpMode(const std::optional<KdsSettingsView>& settings) {
    return settings ? settings->bumpMode : QStringLiteral("ready");
}

// These modes handle lines from ready onward (see kdsTapAction). Any other string, an unknown one
// included, counts as a kitchen mode.
bool kdsIsServingMode(const QString& bumpMode) {
    return bumpMode == QLatin1String("pass") || bumpMode == QLatin1String("expedite") ||
           bumpMode == QLatin1String("runner");
}

std::optional<QString> kdsGridStationFilter(const std::optional<KdsSettingsView>& settings) {
    // The settings answer for their own mode here, while kdsVisibleHere asks kdsIsServingMode;
    // both have to name the same modes, or the filter and the visibility rule part ways.
    if (!settings || settings->isServingMode())
        return std::nullopt;
    return settings->stationFilter;
}

// Without settings a ticket warns after 480 seconds, 8 minutes, and is late after 720, 12 minutes.
int kdsWarnSeconds(const std::optional<KdsSettingsView>& settings) {
    return settings ? static_cast<int>(settings->warnSeconds) : 480;
}

int kdsLateSeconds(const std::optional<KdsSettingsView>& settings) {
    return settings ? static_cast<int>(settings->lateSeconds) : 720;
}

double kdsCardScale(const std::optional<KdsSettingsView>& settings) {
    return settings ? settings->cardScale() : 1.0;
}

QString kdsLineGrouping(const std::optional<KdsSettingsView>& settings) {
    return settings ? settings->lineGrouping : QStringLiteral("auto");
}

bool kdsNetGeannuleerd(const QDateTime& updatedAt, const QDateTime& now) {
    // The bound is exclusive: 179,999 ms still shows, 180,000 does not. A timestamp ahead of `now`
    // gives a negative difference and so counts as recent too.
    return updatedAt.msecsTo(now) < kKdsGeannuleerdZichtbaarMs;
}

bool kdsFullyStaged(const KitchenOrder& order) {
    // Keeps an order without lines, or with cancelled lines only, from passing as fully staged
    // merely because no line objected.
    bool anyLive = false;
    for (const KitchenLine& line : order.lines) {
        if (!kds_ticket_grid_rules_detail::isLive(line))
            continue;
        anyLive = true;
        if (line.status != KitchenLineStatus::staged && line.status != KitchenLineStatus::served)
            return false;
    }
    return anyLive;
}

// The order of the checks matters: the order's own cancelled and served states come first and hold
// in every mode, then the serving modes, then the station filter, and only then the rule for a
// kitchen screen without a filter.
bool kdsVisibleHere(const KitchenOrder& order, const QString& bumpMode,
                    const std::optional<QString>& gridStationFilter, const QDateTime& now) {
    // Neither mode nor station counts here, so a fresh cancellation reaches every screen,
    // whichever station had the work.
    if (order.status == KitchenOrderStatus::cancelled)
        return kdsNetGeannuleerd(order.updatedAt, now);
    if (order.status == KitchenOrderStatus::served)
        return false;
    // "pass" and "runner" keep every order that is still open. "expedite" lets go of an order once
    // it is fully staged, the same moment at which kdsIsFinished starts to claim it.
    if (kdsIsServingMode(bumpMode))
        return !(bumpMode == QLatin1String("expedite") && kdsFullyStaged(order));
    if (gridStationFilter) {
        // With a filter only the station's own lines are judged, not the order's status: one
        // station may be done while another is still cooking.
        bool anyLiveHere = false;
        bool workLeft = false;
        bool recentCancellation = false;
        for (const KitchenLine& line : order.lines) {
            if (line.stationId != *gridStationFilter)
                continue;
            if (kds_ticket_grid_rules_detail::isLive(line)) {
                anyLiveHere = true;
                if (!kds_ticket_grid_rules_detail::isReadyStagedOrServed(line.status))
                    workLeft = true;
            } else if (kdsNetGeannuleerd(line.updatedAt, now)) {
                recentCancellation = true;
            }
        }
        // Nothing left to make here: the card stays only to show that a line of this station was
        // just cancelled. An order that never had a line for the station gives false as well.
        if (!anyLiveHere)
            return recentCancellation;
        // In "ready" the card leaves when the station's last live line is ready. With one line
        // ready and one in progress it stays; with both ready it goes, even if other stations are
        // still busy. In the other kitchen modes it stays until the order is served or cancelled.
        return bumpMode == QLatin1String("ready") ? workLeft : true;
    }
    if (bumpMode == QLatin1String("ready") && order.status == KitchenOrderStatus::ready)
        return false;
    return true;
}

bool kdsIsFinished(const KitchenOrder& order, const QString& bumpMode) {
    if (order.status == KitchenOrderStatus::served)
        return true;
    if (bumpMode == QLatin1String("ready"))
        return order.status == KitchenOrderStatus::ready;
    // The status check is needed because a cancelled order can still hold staged lines that are
    // not flagged as cancelled themselves.
    if (bumpMode == QLatin1String("expedite"))
        return order.status != KitchenOrderStatus::cancelled && kdsFullyStaged(order);
    return false;
}

// Mode and station are ignored, so the answer may be true although this screen will not change,
// but not the other way round. It looks ahead from `now`: true at 179 seconds means the
// cancellation still has to disappear, and at 180 seconds, when it has, the answer is already
// false.
bool kdsZichtbaarheidVolgtDeTijd(const KitchenOrderList& orders, const QDateTime& now) {
    for (const KitchenOrder& order : orders) {
        if (order.status == KitchenOrderStatus::cancelled && kdsNetGeannuleerd(order.updatedAt, now))
            return true;
        for (const KitchenLine& line : order.lines)
            if (line.cancelled && kdsNetGeannuleerd(line.updatedAt, now))
                return true;
    }
    return false;
}

KdsOrderSplit kdsSplitOrders(const KitchenOrderList& orders, const std::optional<KdsSettingsView>& settings,
                             const QDateTime& now) {
    const QString bumpMode = kdsBumpMode(settings);
    const std::optional<QString> filter = kdsGridStationFilter(settings);
    KdsOrderSplit split;
    // The orders themselves are shared, not copied.
    for (auto it = orders.begin(); it != orders.end(); ++it) {
        // The two tests are independent. An order cancelled more than three minutes ago lands in
        // neither list. A ready order in mode "ready" can land in both, when the filtered station
        // has no live line but one that was just cancelled.
        if (kdsVisibleHere(*it, bumpMode, filter, now))
            split.visible.push_back(it.shared());
        if (kdsIsFinished(*it, bumpMode))
            split.finished.push_back(it.shared());
    }
    // Stable, so that orders created at the same moment keep their order from the list and their
    // cards do not swap places between two splits.
    split.visible.stableSort(
        [](const KitchenOrder& a, const KitchenOrder& b) { return a.createdAt < b.createdAt; });
    return split;
}

KdsKleur kdsUrgentieVan(const std::vector<const KitchenOrder*>& orders, const QDateTime& now, int warnSeconds,
                        int lateSeconds) {
    // Starting from 0 means that an empty group, or orders created after `now`, count as zero
    // seconds old. The pointers are followed unchecked and must not be null.
    qint64 oldest = 0;
    for (const KitchenOrder* order : orders)
        oldest = std::max(oldest, kds_ticket_grid_rules_detail::wholeSecondsBetween(order->createdAt, now));
    // Late goes first because an age past the late threshold is normally past the warn threshold
    // too. With 480 and 720, an age of 719 gives orange and 720 gives red.
    if (oldest >= lateSeconds)
        return kKdsKleurRood;
    if (oldest >= warnSeconds)
        return kKdsKleurOranje;
    return std::nullopt;
}

KdsKleur kdsLineAccentFor(const KdsRoutingConfig* config, const KitchenLine& line) {
    if (!config)
        return std::nullopt;
    // Which of these attributes wins when several have a colour is up to the routing
    // configuration.
    return config->lineColor(line.category, line.productName, line.sourceLineRef, line.stationId);
}

KdsKleur kdsCategoryAccentFor(const KdsRoutingConfig* config, const std::optional<QString>& category) {
    return config ? config->categoryColor(category) : std::nullopt;
}

std::optional<QString> kdsCategoryLabelFor(const KdsRoutingConfig* config,
                                           const std::optional<QString>& category) {
    return config ? config->categoryDisplayName(category) : std::nullopt;
}

KdsKleur kdsCourseAccentFor(const KdsRoutingConfig* config, int course) {
    return config ? config->courseColor(course) : std::nullopt;
}

std::optional<QString> kdsCourseLabelFor(const KdsRoutingConfig* config,
                                         const std::optional<KdsSettingsView>& settings,
                                         const KdsStrings& strings, int course) {
    if (config) {
        // A configuration without a name for this course falls through to the till's names instead
        // of ending the search.
        if (std::optional<QString> name = config->courseDisplayName(course))
            return name;
    }
    if (!settings || settings->posSystem != QLatin1String("icrtouch"))
        return std::nullopt;
    if (std::optional<QString> name = settings->kpCategorieNaam(course))
        return name;
    return strings.kpCategory(course);
}

QString kdsLineStatusLabel(const KdsStrings& strings, KitchenLineStatus status) {
    // There is no default case, so a compiler that checks switches over enums can point out a
    // status added later. The empty string below catches values outside the enum.
    switch (status) {
    case KitchenLineStatus::pending:
        return strings.statusPending();
    case KitchenLineStatus::inProgress:
        return strings.statusInProgress();
    case KitchenLineStatus::onHold:
        return strings.statusOnHold();
    case KitchenLineStatus::ready:
        return strings.statusReady();
    case KitchenLineStatus::staged:
        return strings.statusStaged();
    case KitchenLineStatus::served:
        return strings.statusServed();
    case KitchenLineStatus::cancelled:
        return strings.statusCancelled();
    }
    return {};
}

// Decides from the mode first and the status second, so the same line can offer different steps on
// different screens: a ready line is served on "pass", staged on "expedite" and left alone on
// "runner".
KdsLineAction kdsTapAction(const QString& bumpMode, const KitchenLine& line) {
    // The card offers no tap on a cancelled line; the engine would refuse it anyway.
    if (!kds_ticket_grid_rules_detail::isLive(line))
        return KdsLineAction::none;
    const KitchenLineStatus status = line.status;
    // "pass" serves straight from ready, without staging in between. The other two serving modes
    // share that path: "expedite" stages the line and "runner" serves it.
    if (bumpMode == QLatin1String("pass"))
        return status == KitchenLineStatus::ready || status == KitchenLineStatus::staged
                   ? KdsLineAction::serve
                   : KdsLineAction::none;
    if (bumpMode == QLatin1String("expedite"))
        return status == KitchenLineStatus::ready ? KdsLineAction::stage : KdsLineAction::none;
    if (bumpMode == QLatin1String("runner"))
        return status == KitchenLineStatus::staged ? KdsLineAction::serve : KdsLineAction::none;
    // An unknown mode offers no tap at all, although kdsVisibleHere still shows its orders.
    if (bumpMode != QLatin1String("ready") && bumpMode != QLatin1String("served"))
        return KdsLineAction::none;
    // Both kitchen modes move a line on by one step: pending starts, in progress becomes ready.
    // From ready on a tap does nothing; going back is left to the menu.
    switch (status) {
    case KitchenLineStatus::pending:
        return KdsLineAction::start;
    case KitchenLineStatus::inProgress:
        return KdsLineAction::ready;
    case KitchenLineStatus::onHold:
        return KdsLineAction::resume;
    default:
        return KdsLineAction::none;
    }
}

QString kdsLineMenuHeader(const KdsStrings& strings, const KitchenLine& line) {
    return QString::number(line.quantity) + QStringLiteral("\u00D7 ") + line.productName +
           QStringLiteral(" \u00B7 ") + kdsLineStatusLabel(strings, line.status);
}

std::vector<KdsLineMenuEntry> kdsLineMenuEntries(const KdsStrings& strings, const QString& bumpMode,
                                                 const KitchenLine& line) {
    const bool serving = kdsIsServingMode(bumpMode);
    const bool live = kds_ticket_grid_rules_detail::isLive(line);
    const KitchenLineStatus status = line.status;
    std::vector<KdsLineMenuEntry> entries;
    const bool settled = live && (kds_ticket_grid_rules_detail::isReadyStagedOrServed(status) ||
                                  status == KitchenLineStatus::onHold);
    if (!serving && line.quantity > 1 && !settled)
        entries.push_back({KdsLineAction::partial, QStringLiteral("partial"), QStringLiteral("\u25D4"),
                           strings.actionPartialReady()});
    // Hold and resume exclude each other: only unfinished work can be put on hold, and only a line
    // on hold can be resumed.
    if (!serving && live && (status == KitchenLineStatus::pending || status == KitchenLineStatus::inProgress))
        entries.push_back(
            {KdsLineAction::hold, QStringLiteral("hold"), QStringLiteral("\u2016"), strings.actionHold()});
    if (!serving && live && status == KitchenLineStatus::onHold)
        entries.push_back({KdsLineAction::resume, QStringLiteral("resume"), QStringLiteral("\u25B6"),
                           strings.actionResume()});
    // Each side takes back different steps. A serving screen undoes staged and served, but leaves
    // a ready line to the kitchen; a kitchen screen can also undo in progress and ready. Pending
    // and on hold offer no step back on either.
    const bool canStepBack =
        live && (serving ? (status == KitchenLineStatus::staged || status == KitchenLineStatus::served)
                         : (status == KitchenLineStatus::inProgress ||
                            kds_ticket_grid_rules_detail::isReadyStagedOrServed(status)));
    if (canStepBack)
        entries.push_back({KdsLineAction::revert, QStringLiteral("revert"), QStringLiteral("\u21B6"),
                           strings.actionStepBack()});
    return entries;
}

// The way back from the `value` strings in kdsLineMenuEntries. The two have to stay in step: an
// entry whose value is missing here would be shown but lead to `none`, as an empty string does.
KdsLineAction kdsLineMenuAction(const QString& value) {
    if (value == QLatin1String("partial"))
        return KdsLineAction::partial;
    if (value == QLatin1String("hold"))
        return KdsLineAction::hold;
    if (value == QLatin1String("resume"))
        return KdsLineAction::resume;
    if (value == QLatin1String("revert"))
        return KdsLineAction::revert;
    return KdsLineAction::none;
}

int kdsPartialStartCount(const KitchenLine& line) {
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds cross. Prepared 5 of quantity 3 gives 3; a negative quantity gives 0.
    return std::clamp(line.preparedQuantity, 0, std::max(0, line.quantity));
}

bool kdsIsTotalsMode(const QString& mode) {
    return mode == QLatin1String("all") || mode == QLatin1String("todo") || mode == QLatin1String("busy") ||
           mode == QLatin1String("ready") || mode == QLatin1String("staged");
}

namespace kds_ticket_grid_rules_detail {

bool matchesTotalsMode(const QString& mode, KitchenLineStatus status) {
    if (mode == QLatin1String("todo"))
        return status == KitchenLineStatus::pending;
    if (mode == QLatin1String("busy"))
        return status == KitchenLineStatus::inProgress;
    if (mode == QLatin1String("ready"))
        return status == KitchenLineStatus::ready;
    if (mode == QLatin1String("staged"))
        return status == KitchenLineStatus::staged;
    // Reached by "all", but also by any unknown mode, which therefore counts everything not yet
    // served. kdsIsTotalsMode is what tells the two apart.
    return status != KitchenLineStatus::served;
}

} // namespace kds_ticket_grid_rules_detail

std::vector<KdsTotalRow> kdsTotalsRows(const KitchenOrderList& orders, const QString& mode,
                                       const std::optional<QString>& stationFilter,
                                       const std::function<KdsKleur(const KitchenLine&)>& accentFor) {
    std::vector<KdsTotalRow> rows;
    // Holds each name's index in `rows`, not a pointer, because push_back may move the rows. The
    // indexes are valid only until the sort below.
    QHash<QString, std::size_t> rowOf;
    for (const KitchenOrder& order : orders) {
        for (const KitchenLine& line : order.lines) {
            if (line.cancelled)
                continue;
            if (stationFilter && line.stationId != *stationFilter)
                continue;
            if (!kds_ticket_grid_rules_detail::matchesTotalsMode(mode, line.status))
                continue;
            // Names are merged after trimming but with regard to case: " Friet" and "Friet" share
            // a row, "friet" gets its own.
            const QString name = line.productName.trimmed();
            if (name.isEmpty())
                continue;
            const auto found = rowOf.constFind(name);
            if (found != rowOf.constEnd()) {
                rows[*found].total += line.quantity;
                continue;
            }
            // Must come before the push_back: the current size is the index the new row is about
            // to get.
            rowOf.insert(name, rows.size());
            // The first line of a product sets the row's accent; later ones only add their
            // quantity. An empty `accentFor` is allowed and gives no accent.
            rows.push_back({name, line.quantity, accentFor ? accentFor(line) : std::nullopt});
        }
    }
    // Stable, so rows with equal totals whose names differ only in case stay in the order in which
    // they were first met.
    std::stable_sort(rows.begin(), rows.end(), [](const KdsTotalRow& a, const KdsTotalRow& b) {
        if (a.total != b.total)
            return a.total > b.total;
        return a.name.toLower() < b.name.toLower();
    });
    return rows;
}

// The mode strings must be ones that kdsIsTotalsMode and matchesTotalsMode know.
std::vector<KdsTotalsChip> kdsTotalsChips(const KdsStrings& strings) {
    return {
        {QStringLiteral("all"), QStringLiteral("\u221E"), std::nullopt, strings.totalsAll()},
        {QStringLiteral("todo"), QStringLiteral("\u25CB"), std::nullopt, strings.totalsTodo()},
        {QStringLiteral("busy"), QStringLiteral("\u2668"), kKdsKleurOranje, strings.totalsBusy()},
        {QStringLiteral("ready"), QStringLiteral("\u2714"), kKdsKleurGroen, strings.totalsReady()},
        {QStringLiteral("staged"), QStringLiteral("\u25A4"), kKdsKleurBlauw, strings.statusStaged()},
    };
}

bool kdsTotalsRowTakes(const QString& mode) {
    return mode == QLatin1String("todo") || mode == QLatin1String("busy");
}

// Meaningful only where kdsTotalsRowTakes is true; for "ready" or "all" it would answer pending as
// well.
KitchenLineStatus kdsTakeFromStatus(const QString& mode) {
    return mode == QLatin1String("busy") ? KitchenLineStatus::inProgress : KitchenLineStatus::pending;
}

int kdsTakeQuantity(const QString& text, int count) {
    bool ok = false;
    // Digits too large for an int fail to convert, so they give 0 and not `count`. A readable 9
    // with a count of 4 gives 4.
    const int typed = text.trimmed().toInt(&ok);
    return std::clamp(ok ? typed : 0, 0, std::max(0, count));
}

QPointF kdsAnchoredInputPosition(QPointF press, QSizeF screen) {
    // On a screen too small for both bounds the panel keeps to the top left edge.
    const double left = std::max(8.0, std::min(press.x() - 324, screen.width() - 308));
    const double top = std::max(8.0, std::min(press.y() - 220, screen.height() - 448));
    return {left, top};
}

QString kdsAnchoredInputAfterKey(const QString& text, const QString& key) {
    return posKeypadEntryAfterKey(text, key, kKdsAnchoredInputMaxDigits);
}

KdsTakeEntry kdsTakeEntryAfterKey(const KdsTakeEntry& entry, const QString& key) {
    if (!entry.prefilled)
        return {kdsAnchoredInputAfterKey(entry.text, key), false};
    // Trying the key on an empty text shows whether it types something. "CLEAR" and "BACKSPACE"
    // leave the text empty just as an unknown key does, so they are named separately below.
    const QString fresh = kdsAnchoredInputAfterKey(QString(), key);
    const bool known = !fresh.isEmpty() || key == QLatin1String("CLEAR") || key == QLatin1String("BACKSPACE");
    return known ? KdsTakeEntry{fresh, false} : entry;
}

QString kdsAnchoredInputDisplay(const QString& text, const QString& suffix) {
    if (text.isEmpty())
        return QStringLiteral("\u2013 ") + suffix;
    return text + QLatin1Char(' ') + suffix;
}

QSizeF kdsFullTicketDialogSize(QSizeF screen) {
    // The 48 is the 24 on both sides together: 1280 × 800 gives 500 × 752. The outer max prevents
    // a negative size on a screen smaller than 48.
    return {std::max(0.0, std::min(500.0, screen.width() - 48)),
            std::max(0.0, std::min(920.0, screen.height() - 48))};
}

} // namespace venquil
