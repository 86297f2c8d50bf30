#pragma once

// The rules of the online orders panel and the quick online controls: which section and chip an order
// gets, which buttons its card offers, the card's lines, the payment chip, the time texts, the messages of
// a cancel, the dialogs' choices and the panel's size on the window. Pure functions, no state.

#include "core/online/online_order_records.h"

#include <QDateTime>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

enum class OnlineOrderSection { nieuw, inBehandeling, recent, geen };

OnlineOrderSection onlineOrderSectionOf(const QString& status);
// "Nieuw — te accepteren", "In behandeling", "Recent"; "" for geen.
QString onlineOrderSectionTitle(OnlineOrderSection section);

// Delivery when the fulfilment type is "delivery"; every other order counts as pickup.
bool onlineIsDelivery(const OnlineOrderSummary& order);
// The status chip: "Nieuw", "In de keuken", "Klaar"/"Onderweg", "Afgerond", "Geannuleerd", else the
// status itself.
QString onlineStatusChipText(const OnlineOrderSummary& order);

// One button of a card, top to bottom. `style`: "filled", "text" or "danger" (a text button in the error
// colour). `key` names the action: accept, reject, ready, settle, adjust, cancel, collected, details.
struct OnlineOrderAction {
    QString key;
    QString label;
    QString style;
    QString objectName;

    bool operator==(const OnlineOrderAction&) const = default;
};
// The status actions of the card followed by "Bekijk" (finished orders) or "Details".
QList<OnlineOrderAction> onlineOrderActions(const OnlineOrderSummary& order, bool mayRefund);

// The payment chip: its text and tone ("quiet", "error", "primary").
struct OnlinePayChip {
    QString text;
    QString tone;

    bool operator==(const OnlinePayChip&) const = default;
};
OnlinePayChip onlinePayChip(const OnlineOrderSummary& order);

// The local time as "HH:mm".
QString onlineHhmm(const QDateTime& time);
// "zojuist", "<n> min geleden", "<n> uur geleden"; "" without a time.
QString onlineAgo(const std::optional<QDateTime>& time, const QDateTime& now);
// "3 art. · € 24,50".
QString onlineItemsLine(const OnlineOrderSummary& order);
// The customer's name, " · " and the phone (when any), " · klaar ± " and the promised time (when any).
QString onlineCustomerLine(const OnlineOrderSummary& order);
// "<n> nieuw", "" for none.
QString onlineNewPillText(int count);

// The preparation times offered: 10, 15, 20, 25, 30, 45, 60.
QList<int> onlineAcceptMinuteChoices();
// The reasons a reject or a cancel offers, the first chosen at first.
QStringList onlineCancelReasons(bool reject);
// "A7 weigeren?" / "A7 annuleren?".
QString onlineCancelDialogTitle(const QString& label, bool reject);
// The quiet line of the cancel dialog: name, total and phone.
QString onlineCancelInfoLine(const OnlineOrderSummary& order);
// The notice after a cancel or reject: label, " is geweigerd." or " is geannuleerd." and the refund text.
QString onlineCancelDoneMessage(const QString& label, bool reject, const OnlineAnnuleerUitkomst& outcome);
// The alert's title after a failed cancel: label + " niet geweigerd" / " niet geannuleerd".
QString onlineCancelFailedTitle(const QString& label, bool reject);

// One row of the detail's totals: label, amount text, heavy.
struct OnlineTotalRow {
    QString label;
    QString amount;
    bool bold = false;

    bool operator==(const OnlineTotalRow&) const = default;
};
QList<OnlineTotalRow> onlineDetailTotals(const OnlineOrderDetail& detail);

// The panel on a window: 780 × 640 less a margin of 20 on each side, never below 0 (so on a small window
// the panel shrinks to what fits instead of overflowing).
QSizeF onlinePanelSize(double windowWidth, double windowHeight);
// A dialog of `preferred` width on a window of `windowWidth` with `margin` on each side, never below 0.
double onlineDialogWidth(double preferred, double windowWidth, double margin = 24);

// The banner of the quick controls: "Tijdelijk gesloten tot HH:mm" while paused, else "Online open".
QString onlineQuickBannerText(const std::optional<QDateTime>& pauseUntil, const QDateTime& now);

} // namespace venquil
