/*
 * Turns order records, statuses and times into the Dutch texts, sections, chips and buttons that
 * the online orders panel shows. Nothing is kept between calls: the current time and the refund
 * permission come in as arguments, so equal input gives an equal result apart from the local time
 * zone. Order status drives the section, the chip and the buttons, each through its own chain of
 * string comparisons, so a new status has to be added to all three. An unknown status is
 * tolerated: it gets no section, its raw text as chip and only the details button.
 */
#include "app/sales/online/pos_online_orders_rules.h"

#include "app/sales/page/pos_display_formats.h"

#include <algorithm>

namespace venquil {

OnlineOrderSection onlineOrderSectionOf(const QString& status) {
    if (status == QLatin1String("awaiting_acceptance"))
        return OnlineOrderSection::nieuw;
    // An order that is ready stays in the same section as one still being prepared, because it has
    // yet to be handed over; only its chip and buttons change.
    if (status == QLatin1String("accepted") || status == QLatin1String("ready"))
        return OnlineOrderSection::inBehandeling;
    if (status == QLatin1String("completed") || status == QLatin1String("cancelled"))
        return OnlineOrderSection::recent;
    // The comparison is exact and case-sensitive, so an empty or unknown status ends here, and
    // geen has an empty title.
    return OnlineOrderSection::geen;
}

QString onlineOrderSectionTitle(OnlineOrderSection section) {
    switch (section) {
    case OnlineOrderSection::nieuw:
        return QStringLiteral("Nieuw — te accepteren");
    case OnlineOrderSection::inBehandeling:
        return QStringLiteral("In behandeling");
    case OnlineOrderSection::recent:
        return QStringLiteral("Recent");
    case OnlineOrderSection::geen:
        break;
    }
    return QString();
}

bool onlineIsDelivery(const OnlineOrderSummary& order) {
    return order.fulfillmentType == QLatin1String("delivery");
}

QString onlineStatusChipText(const OnlineOrderSummary& order) {
    const QString& status = order.status;
    if (status == QLatin1String("awaiting_acceptance"))
        return QStringLiteral("Nieuw");
    if (status == QLatin1String("accepted"))
        return QStringLiteral("In de keuken");
    // The one status whose chip depends on the fulfilment type: a ready delivery reads "Onderweg",
    // a ready pickup "Klaar".
    if (status == QLatin1String("ready"))
        return onlineIsDelivery(order) ? QStringLiteral("Onderweg") : QStringLiteral("Klaar");
    if (status == QLatin1String("completed"))
        return QStringLiteral("Afgerond");
    if (status == QLatin1String("cancelled"))
        return QStringLiteral("Geannuleerd");
    return status;
}

// Builds the buttons in display order from status, payment and fulfilment type. The refund
// permission only governs "cancel"; rejecting a new order is offered without it. An accepted,
// unpaid pickup with mayRefund gives ready, settle, adjust, cancel, details.
QList<OnlineOrderAction> onlineOrderActions(const OnlineOrderSummary& order, bool mayRefund) {
    // The object name is the prefix plus the order id, which keeps the same button on different
    // cards apart. Labels are read as UTF-8, while keys, styles and prefixes must stay within
    // Latin-1.
    const auto action = [&order](const char* key, const char* label, const char* style, const char* prefix) {
        return OnlineOrderAction{QString::fromLatin1(key), QString::fromUtf8(label),
                                 QString::fromLatin1(style), QString::fromLatin1(prefix) + order.id};
    };
    const bool delivery = onlineIsDelivery(order);
    const bool paid = order.isPaid();
    QList<OnlineOrderAction> actions;
    const QString& status = order.status;
    if (status == QLatin1String("awaiting_acceptance")) {
        actions.append(action("accept", "Accepteren", "filled", "online-accepteren-"));
        actions.append(action("reject", "Weigeren", "text", "online-weigeren-"));
    } else if (status == QLatin1String("accepted")) {
        actions.append(action("ready", "Klaar", "filled", "online-klaar-"));
        // Settling at the register is for unpaid pickups; an unpaid delivery is paid at the door,
        // as its payment chip says.
        if (!paid && !delivery)
            actions.append(action("settle", "Afrekenen op kassa", "text", "online-afrekenen-"));
        actions.append(action("adjust", "Tijd bijstellen", "text", "online-tijd-"));
        if (mayRefund)
            actions.append(action("cancel", "Annuleren", "danger", "online-annuleren-"));
    } else if (status == QLatin1String("ready")) {
        // An unpaid pickup cannot be marked collected from its card: settling takes the place of
        // that button as the filled one. Paid orders and all deliveries can be closed directly,
        // and both labels share the key "collected".
        if (paid || delivery) {
            if (delivery)
                actions.append(action("collected", "Bezorgd", "filled", "online-bezorgd-"));
            else
                actions.append(action("collected", "Afgehaald", "filled", "online-afgehaald-"));
        } else {
            actions.append(action("settle", "Afrekenen op kassa", "filled", "online-afrekenen-"));
        }
        if (mayRefund)
            actions.append(action("cancel", "Annuleren", "danger", "online-annuleren-"));
    }
    // Both labels carry the same key and object name prefix; only the wording differs for a
    // finished order.
    const bool finished = status == QLatin1String("completed") || status == QLatin1String("cancelled");
    actions.append(finished ? action("details", "Bekijk", "text", "online-details-")
                            : action("details", "Details", "text", "online-details-"));
    return actions;
}

// The refund status is tested before the payment, so a paid order that was refunded reads
// "Teruggestort" and not "Betaald". A missing or unrecognised refund status falls through to the
// payment texts.
OnlinePayChip onlinePayChip(const OnlineOrderSummary& order) {
    const QString refund = order.refundStatus.value_or(QString());
    if (refund == QLatin1String("refunded"))
        return {QStringLiteral("Teruggestort"), QStringLiteral("quiet")};
    if (refund == QLatin1String("manual"))
        return {QStringLiteral("Zelf terugstorten"), QStringLiteral("error")};
    if (refund == QLatin1String("failed"))
        return {QStringLiteral("Terugstorten mislukt"), QStringLiteral("error")};
    if (order.isPaid())
        return {QStringLiteral("Betaald"), QStringLiteral("primary")};
    return {onlineIsDelivery(order) ? QStringLiteral("Betalen bij bezorgen")
                                    : QStringLiteral("Betalen bij afhalen"),
            QStringLiteral("quiet")};
}

QString onlineHhmm(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString onlineAgo(const std::optional<QDateTime>& time, const QDateTime& now) {
    if (!time || !time->isValid())
        return QString();
    // Whole units, rounded towards zero: 59 seconds gives 0 and reads "zojuist", 119 minutes reads
    // "1 uur geleden". A time later than now gives zero or a negative number and also reads
    // "zojuist". Hours are not turned into days, so 50 hours stays "50 uur geleden".
    const qint64 minutes = time->secsTo(now) / 60;
    if (minutes < 1)
        return QStringLiteral("zojuist");
    if (minutes >= 60)
        return QString::number(minutes / 60) + QStringLiteral(" uur geleden");
    return QString::number(minutes) + QStringLiteral(" min geleden");
}

QString onlineItemsLine(const OnlineOrderSummary& order) {
    return QString::number(order.itemCount) + QStringLiteral(" art. · ") + formatEuroNl(order.totalCents);
}

QString onlineCustomerLine(const OnlineOrderSummary& order) {
    QString line = order.customerName;
    // A missing phone and an empty one are treated alike, so no loose separator is left at the end
    // of the line.
    const QString phone = order.customerPhone.value_or(QString());
    if (!phone.isEmpty())
        line += QStringLiteral(" · ") + phone;
    if (order.promisedTime && order.promisedTime->isValid())
        line += QStringLiteral(" · klaar ± ") + onlineHhmm(*order.promisedTime);
    return line;
}

QString onlineNewPillText(int count) {
    return count > 0 ? QString::number(count) + QStringLiteral(" nieuw") : QString();
}

QList<int> onlineAcceptMinuteChoices() {
    return {10, 15, 20, 25, 30, 45, 60};
}

// The dialog selects a reason by its index in this list, so the order matters: index 0 is the
// initial choice. The two lists share only "Niet leverbaar" and "Anders".
QStringList onlineCancelReasons(bool reject) {
    if (reject)
        return {QStringLiteral("Te druk"), QStringLiteral("Niet leverbaar"), QStringLiteral("Zaak sluit"),
                QStringLiteral("Anders")};
    return {QStringLiteral("Klant belde af"), QStringLiteral("Niet leverbaar"),
            QStringLiteral("Klant niet gekomen"), QStringLiteral("Anders")};
}

QString onlineCancelDialogTitle(const QString& label, bool reject) {
    return label + (reject ? QStringLiteral(" weigeren?") : QStringLiteral(" annuleren?"));
}

QString onlineCancelInfoLine(const OnlineOrderSummary& order) {
    QString line = order.customerName + QStringLiteral(" · ") + formatEuroNl(order.totalCents);
    const QString phone = order.customerPhone.value_or(QString());
    if (!phone.isEmpty())
        line += QStringLiteral(" · ") + phone;
    return line;
}

// The refund sentence depends on the status in the outcome: "refunded" reports the amount as
// returned, "manual" tells the operator to pay it back. With any other status, or none, the
// message ends after the first sentence.
QString onlineCancelDoneMessage(const QString& label, bool reject, const OnlineAnnuleerUitkomst& outcome) {
    const QString amount = formatEuroNl(outcome.refundedCents);
    const QString refund = outcome.refundStatus.value_or(QString());
    QString refundText;
    if (refund == QLatin1String("refunded"))
        refundText = QStringLiteral(" ") + amount + QStringLiteral(" is teruggestort via MultiSafepay.");
    else if (refund == QLatin1String("manual"))
        refundText = QStringLiteral(" Stort ") + amount + QStringLiteral(" zelf terug aan de klant.");
    return label + QStringLiteral(" is ") +
           (reject ? QStringLiteral("geweigerd") : QStringLiteral("geannuleerd")) + QStringLiteral(".") +
           refundText;
}

QString onlineCancelFailedTitle(const QString& label, bool reject) {
    return label + QStringLiteral(" niet ") +
           (reject ? QStringLiteral("geweigerd") : QStringLiteral("geannuleerd"));
}

// Subtotal and total are always present; the rows between them appear only for amounts above zero.
// The discount is held as a positive number and negated for display, so 200 cents shows as minus 2
// euros. The total is taken from the order summary and not added up from the rows.
QList<OnlineTotalRow> onlineDetailTotals(const OnlineOrderDetail& detail) {
    QList<OnlineTotalRow> rows;
    rows.append({QStringLiteral("Subtotaal"), formatEuroNl(detail.subtotalCents), false});
    if (detail.discountCents > 0)
        rows.append({QStringLiteral("Korting"), formatEuroNl(-detail.discountCents), false});
    if (detail.deliveryFeeCents > 0)
        rows.append({QStringLiteral("Bezorgkosten"), formatEuroNl(detail.deliveryFeeCents), false});
    if (detail.tipCents > 0)
        rows.append({QStringLiteral("Fooi"), formatEuroNl(detail.tipCents), false});
    rows.append({QStringLiteral("Totaal"), formatEuroNl(detail.summary.totalCents), true});
    return rows;
}

QSizeF onlinePanelSize(double windowWidth, double windowHeight) {
    // A window 800 wide gives min(780, 760) = 760; one 30 wide would give -10, which the outer max
    // raises to 0.
    const double width = std::max(0.0, std::min(780.0, windowWidth - 40.0));
    const double height = std::max(0.0, std::min(640.0, windowHeight - 40.0));
    return {width, height};
}

double onlineDialogWidth(double preferred, double windowWidth, double margin) {
    // With the default margin of 24, a preferred width of 420 on a window of 400 becomes 352.
    return std::max(0.0, std::min(preferred, windowWidth - 2 * margin));
}

QString onlineQuickBannerText(const std::optional<QDateTime>& pauseUntil, const QDateTime& now) {
    // The end must lie strictly after now, so at the very moment the pause ends the banner already
    // reads as open.
    if (pauseUntil && pauseUntil->isValid() && *pauseUntil > now)
        return QStringLiteral("Tijdelijk gesloten tot ") + onlineHhmm(*pauseUntil);
    return QStringLiteral("Online open");
}

} // namespace venquil
