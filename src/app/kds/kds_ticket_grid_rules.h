#pragma once

// The rules of the kitchen display's ticket grid: which orders a screen shows and which count as finished,
// the urgency colour of a group of tickets, the colour and label lookups the cards use, what a tap on a
// line does in each bump mode, the line menu's entries, the partial-ready count, the product totals and the
// take-quantity keypad. Pure functions over kitchen orders and the settings; the grid model calls them.

#include "app/kds/kds_order_card.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/domain/kitchen/kitchen_order_list.h"
#include "core/kitchen/display/kds_settings_view.h"

#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class KdsRoutingConfig;
class KdsStrings;

inline constexpr qint64 kKdsKleurGroen = 0xFF2E7D32;
inline constexpr qint64 kKdsKleurOranje = 0xFFEF6C00;
inline constexpr qint64 kKdsKleurRood = 0xFFC62828;
inline constexpr qint64 kKdsKleurBlauw = 0xFF1565C0;

// How long a cancellation stays on screen.
inline constexpr qint64 kKdsGeannuleerdZichtbaarMs = 180'000;

// ---- What the settings say, with the values a screen without settings uses ----
// The bump mode ("ready" without settings).
QString kdsBumpMode(const std::optional<KdsSettingsView>& settings);
bool kdsIsServingMode(const QString& bumpMode);
// The station filter for the grid: the settings' filter, but none in the serving modes.
std::optional<QString> kdsGridStationFilter(const std::optional<KdsSettingsView>& settings);
int kdsWarnSeconds(const std::optional<KdsSettingsView>& settings);
int kdsLateSeconds(const std::optional<KdsSettingsView>& settings);
// The card scale (1 without settings).
double kdsCardScale(const std::optional<KdsSettingsView>& settings);
QString kdsLineGrouping(const std::optional<KdsSettingsView>& settings);

// ---- Visibility ----
// Both lists share their orders with the list they were split from.
struct KdsOrderSplit {
    KitchenOrderList visible;  // oldest first
    KitchenOrderList finished; // unsorted; the page sorts them by archive time
};

// Less than 180 seconds have passed since `updatedAt`.
bool kdsNetGeannuleerd(const QDateTime& updatedAt, const QDateTime& now);
// Whether the moment alone may change which of these orders show: an order or line cancelled so recently
// that it still shows. Otherwise a tick of the clock moves the cards' clocks only.
bool kdsZichtbaarheidVolgtDeTijd(const KitchenOrderList& orders, const QDateTime& now);
// At least one live line and every live line staged or served.
bool kdsFullyStaged(const KitchenOrder& order);
// Whether a screen in `bumpMode` with the grid's station filter shows the order at `now`.
bool kdsVisibleHere(const KitchenOrder& order, const QString& bumpMode,
                    const std::optional<QString>& gridStationFilter, const QDateTime& now);
// Served; or ready in mode "ready"; or fully staged and not cancelled in mode "expedite".
bool kdsIsFinished(const KitchenOrder& order, const QString& bumpMode);

// The visible and finished orders of `orders` at `now` under the settings (none: bump mode "ready",
// no station filter).
KdsOrderSplit kdsSplitOrders(const KitchenOrderList& orders, const std::optional<KdsSettingsView>& settings,
                             const QDateTime& now);

// ---- Urgency ----
// Red from the late threshold on, orange from the warn threshold on (both inclusive), else none; judged on
// the oldest order of the group (whole seconds since creation).
KdsKleur kdsUrgentieVan(const std::vector<const KitchenOrder*>& orders, const QDateTime& now, int warnSeconds,
                        int lateSeconds);

// ---- Colour and label lookups (none without a routing configuration) ----
KdsKleur kdsLineAccentFor(const KdsRoutingConfig* config, const KitchenLine& line);
KdsKleur kdsCategoryAccentFor(const KdsRoutingConfig* config, const std::optional<QString>& category);
std::optional<QString> kdsCategoryLabelFor(const KdsRoutingConfig* config,
                                           const std::optional<QString>& category);
KdsKleur kdsCourseAccentFor(const KdsRoutingConfig* config, int course);
// The rule's name; on screens fed by ICRTouch tills else the till's KP category name or "KP-categorie n".
std::optional<QString> kdsCourseLabelFor(const KdsRoutingConfig* config,
                                         const std::optional<KdsSettingsView>& settings,
                                         const KdsStrings& strings, int course);

QString kdsLineStatusLabel(const KdsStrings& strings, KitchenLineStatus status);

// ---- Line actions ----
enum class KdsLineAction { none, start, ready, stage, serve, hold, resume, revert, partial };

// What a tap on the line does in the bump mode.
KdsLineAction kdsTapAction(const QString& bumpMode, const KitchenLine& line);

struct KdsLineMenuEntry {
    KdsLineAction action = KdsLineAction::none;
    QString value; // "partial", "hold", "resume", "revert"
    QString icon;
    QString label;
    bool operator==(const KdsLineMenuEntry&) const = default;
};

// "3× Friet · Nog niet gestart"
QString kdsLineMenuHeader(const KdsStrings& strings, const KitchenLine& line);
// The entries under the header, in order; possibly none.
std::vector<KdsLineMenuEntry> kdsLineMenuEntries(const KdsStrings& strings, const QString& bumpMode,
                                                 const KitchenLine& line);
KdsLineAction kdsLineMenuAction(const QString& value);

// The partial-ready dialog's first count: the prepared quantity within 0..quantity.
int kdsPartialStartCount(const KitchenLine& line);

// ---- Totals ----
struct KdsTotalRow {
    QString name;
    int total = 0;
    KdsKleur accent;
    bool operator==(const KdsTotalRow&) const = default;
};

bool kdsIsTotalsMode(const QString& mode);
// The product totals of the visible orders in the mode ("all", "todo", "busy", "ready", "staged"),
// largest first, equal totals by name regardless of case. Lines of other stations than `stationFilter`
// (when set) and cancelled lines are left out.
std::vector<KdsTotalRow> kdsTotalsRows(const KitchenOrderList& orders, const QString& mode,
                                       const std::optional<QString>& stationFilter,
                                       const std::function<KdsKleur(const KitchenLine&)>& accentFor);

struct KdsTotalsChip {
    QString mode;
    QString icon;
    KdsKleur iconColour; // none: the muted text colour
    QString tooltip;
};
std::vector<KdsTotalsChip> kdsTotalsChips(const KdsStrings& strings);

// Whether a long press on a row takes a quantity in this mode ("todo" and "busy").
bool kdsTotalsRowTakes(const QString& mode);
// The status the taken pieces come from: inProgress in "busy", else pending.
KitchenLineStatus kdsTakeFromStatus(const QString& mode);
// The typed count within 0..count (unreadable: 0).
int kdsTakeQuantity(const QString& text, int count);

// ---- Anchored numeric input ----
inline constexpr double kKdsAnchoredInputWidth = 300;
inline constexpr int kKdsAnchoredInputMaxDigits = 4;
// The panel's top left near the press point, kept 8 from the screen's edges.
QPointF kdsAnchoredInputPosition(QPointF press, QSizeF screen);
QString kdsAnchoredInputAfterKey(const QString& text, const QString& key);
// "12 / 5", or "– / 5" while nothing is typed.
QString kdsAnchoredInputDisplay(const QString& text, const QString& suffix);

// The take-quantity entry: the typed text, and whether it is still the total it opened with.
struct KdsTakeEntry {
    QString text;
    bool prefilled = false;
    bool operator==(const KdsTakeEntry&) const = default;
};
// The entry after a keypad key. The total it opened with stands until the first key, which starts afresh:
// a digit replaces it (3 typed on "4 / 4" takes 3, not 43), "CLEAR" and "BACKSPACE" empty it. Other keys
// change nothing.
KdsTakeEntry kdsTakeEntryAfterKey(const KdsTakeEntry& entry, const QString& key);

// ---- Full-ticket dialog ----
// At most 500 × 920, 24 from the screen's edges.
QSizeF kdsFullTicketDialogSize(QSizeF screen);

} // namespace venquil
