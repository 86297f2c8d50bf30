/*
 * Turns checkout data into the texts, glyphs, amounts and flags that the checkout's smaller blocks
 * display. The functions keep no state between calls. Statuses, phases, payment methods and error
 * codes arrive as strings and are compared exactly, including case, so a new value needs its own
 * branch here or it falls through to the default. Amounts stay in whole cents until they are
 * formatted.
 */
#include "app/sales/checkout/pos_checkout_blocks.h"

#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/page/pos_display_formats.h"

#include <algorithm>

namespace venquil {

QString betaalwijzeNaam(const QString& method) {
    if (method == QLatin1String("cash"))
        return QStringLiteral("Contant");
    if (method == QLatin1String("card"))
        return QStringLiteral("Pin");
    if (method == QLatin1String("voucher"))
        return QStringLiteral("Kadobon");
    if (method == QLatin1String("account"))
        return QStringLiteral("Op rekening");
    return method;
}

CheckoutAttemptRow checkoutAttemptRow(const PosPaymentAttemptView& attempt) {
    CheckoutAttemptRow row;
    row.id = attempt.id;
    row.title = betaalwijzeNaam(attempt.method) + QLatin1Char(' ') + formatEuroNl(attempt.amountCents);
    // The starting tone holds for the branches below that do not set their own: in progress,
    // cancelled and the final one.
    row.iconTone = QStringLiteral("default");
    const QString& status = attempt.status;
    if (status == QLatin1String("in_progress")) {
        row.statusText = QStringLiteral("Bezig met betalen…");
        row.icon = QStringLiteral("\u21BB");
        row.spinning = true;
    } else if (status == QLatin1String("completed")) {
        row.statusText = QStringLiteral("Betaald");
        row.icon = QStringLiteral("\u2714");
        row.iconTone = QStringLiteral("success");
    } else if (status == QLatin1String("failed")) {
        // Trimmed, so that a reason of only spaces gives the general text and not an empty status.
        const QString reason = attempt.failureReason.value_or(QString()).trimmed();
        row.statusText = reason.isEmpty() ? QStringLiteral("Betaling mislukt") : reason;
        row.icon = QStringLiteral("\u2716");
        row.iconTone = QStringLiteral("error");
    } else if (status == QLatin1String("timeout")) {
        row.statusText = QStringLiteral("Controleer de terminal");
        row.icon = QStringLiteral("\u26A0");
        row.iconTone = QStringLiteral("warning");
    } else if (status == QLatin1String("requires_reconciliation")) {
        row.statusText = QStringLiteral("Onbekende status - controleer de betaling");
        row.icon = QStringLiteral("?");
        row.iconTone = QStringLiteral("warning");
    } else if (status == QLatin1String("cancelled")) {
        row.statusText = QStringLiteral("Geannuleerd");
        row.icon = QStringLiteral("\u2298");
    } else {
        // Takes every status not named above, among them "created" and "authorized", which the
        // flags below do tell apart.
        row.statusText = QStringLiteral("Gestart");
        row.icon = QStringLiteral("\u25CB");
    }
    // The flags are worked out apart from the texts and may overlap: "in_progress" can be both
    // retried and cancelled, "authorized" only cancelled, while "completed" and "cancelled" allow
    // neither.
    row.canRetry = status == QLatin1String("failed") || status == QLatin1String("timeout") ||
                   status == QLatin1String("requires_reconciliation") ||
                   status == QLatin1String("in_progress");
    row.canCancel = status == QLatin1String("created") || status == QLatin1String("in_progress") ||
                    status == QLatin1String("authorized");
    // Only an attempt of the manual provider that is still in "created" can be completed by hand.
    row.canCompleteManual = status == QLatin1String("created") && attempt.provider == QLatin1String("manual");
    return row;
}

// The keys are plain strings that the compiler does not check against the struct. A field that is
// added or renamed has to be changed here as well, or QML reads undefined.
QVariantMap checkoutAttemptRowToVariant(const CheckoutAttemptRow& row) {
    return QVariantMap{{QStringLiteral("id"), row.id},
                       {QStringLiteral("title"), row.title},
                       {QStringLiteral("statusText"), row.statusText},
                       {QStringLiteral("icon"), row.icon},
                       {QStringLiteral("iconTone"), row.iconTone},
                       {QStringLiteral("spinning"), row.spinning},
                       {QStringLiteral("canRetry"), row.canRetry},
                       {QStringLiteral("canCancel"), row.canCancel},
                       {QStringLiteral("canCompleteManual"), row.canCompleteManual}};
}

CheckoutOverpaymentView checkoutOverpaymentView(const CheckoutOverpaymentInput& input) {
    CheckoutOverpaymentView view;
    // A negative surplus counts as none.
    const qint64 pending = std::max<qint64>(input.pendingExtraCents, 0);
    // An excess from completed payments goes before the typed surplus; they are not added up. With
    // 300 completed and 500 typed the amount is 300; with nothing completed it is 500 if cash is
    // selected and 0 if not. The card amount follows the same rule.
    view.cashAmountCents = input.completedCashExcessCents >= 1 ? input.completedCashExcessCents
                           : input.cashSelected                ? pending
                                                               : 0;
    view.cardAmountCents = input.completedElectronicExcessCents >= 1 ? input.completedElectronicExcessCents
                           : input.cardSelected                      ? pending
                                                                     : 0;
    // These conditions match the amounts above: a side is shown exactly when its amount is greater
    // than 0. Change both together.
    view.showCash = input.completedCashExcessCents > 0 || (input.cashSelected && pending > 0);
    view.showCard = input.completedElectronicExcessCents > 0 || (input.cardSelected && pending > 0);
    // With nothing to show, the titles, chip texts and height keep their defaults, so visible()
    // has to be tested before they are used.
    if (!view.visible())
        return view;
    // Outside compact mode the chips follow the keypad keys within limits: a key height of 60
    // gives 60, 40 gives 52 and 90 gives 72.
    view.chipHeight = input.compact ? 44.0 : std::clamp(input.keypadKeyHeight, 52.0, 72.0);
    // In compact mode the cash title wins when both sides are shown.
    if (input.compact)
        view.title =
            view.showCash ? QStringLiteral("Wisselgeld of fooi?") : QStringLiteral("Cashback of fooi?");
    else
        view.title = QStringLiteral("Verwerk overschot");
    const QString separator = input.compact ? QStringLiteral("  ") : QStringLiteral("\n");
    const QString cash = formatEuroNl(view.cashAmountCents);
    const QString card = formatEuroNl(view.cardAmountCents);
    view.cashChangeText = QStringLiteral("Wisselgeld") + separator + cash;
    view.cashTipText = QStringLiteral("Fooi") + separator + cash;
    view.cardCashbackText = QStringLiteral("Cashback") + separator + card;
    view.cardTipText = QStringLiteral("Fooi") + separator + card;
    // An empty optional never equals a string, so without a resolution no chip is selected.
    view.cashChangeSelected = input.cashResolution == QStringLiteral("change");
    view.cashTipSelected = input.cashResolution == QStringLiteral("tip");
    view.cardCashbackSelected = input.electronicResolution == QStringLiteral("cashback");
    view.cardTipSelected = input.electronicResolution == QStringLiteral("tip");
    return view;
}

CheckoutCustomerBannerView checkoutCustomerBanner(const std::optional<QString>& name,
                                                  const std::optional<QString>& customerId,
                                                  bool allowsAccount, qint64 openBalanceCents,
                                                  qint64 openInvoiceCount) {
    CheckoutCustomerBannerView view;
    const QString trimmed = name.value_or(QString()).trimmed();
    view.hasCustomer = !trimmed.isEmpty();
    view.nameText = view.hasCustomer ? trimmed : QStringLiteral("Geen klant gekoppeld aan deze bon");
    // A name without a customer id is still shown, but without the account lines below it.
    if (!view.hasCustomer || !customerId || customerId->isEmpty())
        return view;
    // The number of invoices decides, not the balance: with a count of 0 the line is left out
    // whatever the balance is.
    if (openInvoiceCount > 0)
        view.extraLines.append(
            QStringLiteral("Open: ") + formatEuroNl(openBalanceCents) + QStringLiteral(" · ") +
            QString::number(openInvoiceCount) + QLatin1Char(' ') +
            (openInvoiceCount == 1 ? QStringLiteral("factuur") : QStringLiteral("facturen")));
    if (!allowsAccount)
        view.extraLines.append(QStringLiteral("Mag niet op rekening kopen"));
    return view;
}

CheckoutTileMeasures checkoutTileMeasures(bool dense) {
    // One text size smaller when dense: the theme's scale 11, 12, 14, 16, 20, 24.
    if (dense)
        return CheckoutTileMeasures{9, 2, 11, 20, 14, 12};
    // The values are positional and all of type int, so reordering the fields of the struct would
    // shift the measures without a compile error. This set equals the struct's defaults.
    return CheckoutTileMeasures{12, 4, 12, 24, 16, 14};
}

double checkoutMethodButtonHeight(double given, double metricsHeight) {
    return given > 0 ? given : metricsHeight;
}

// Five options give {0, 1}, {2, 3} and {4, -1}; zero options give an empty list. Callers have to
// test the second index for -1 before using it.
QList<QPair<int, int>> checkoutMethodRows(int optionCount) {
    QList<QPair<int, int>> rows;
    for (int i = 0; i < optionCount; i += 2)
        rows.append({i, i + 1 < optionCount ? i + 1 : -1});
    return rows;
}

ElectronicPaymentView electronicPaymentView(const QString& phase, const QString& message,
                                            const QString& statusText, const QString& qrUrl,
                                            const ElectronicPaymentActionsOffered& offered) {
    ElectronicPaymentView view;
    view.tone = QStringLiteral("default");
    // These flags say what the phase permits. At the end each is combined with what the caller
    // offers, so an action appears only when both agree. An unknown phase sets none of them and
    // leaves title and glyph empty.
    bool close = false, retry = false, cancel = false, confirm = false, recheck = false, notPaid = false;
    bool showMessage = false;
    if (phase == QLatin1String("starting")) {
        view.title = QStringLiteral("Betaling starten");
        view.lead = QStringLiteral("Verbinden met pinautomaat…");
        view.glyph = QStringLiteral("\u21BB");
        view.showAmount = true;
    } else if (phase == QLatin1String("waiting")) {
        view.title = QStringLiteral("Wachten op betaling");
        view.glyph = QStringLiteral("\u21BB");
        view.showAmount = true;
        view.showStatus = !statusText.trimmed().isEmpty();
        view.showQr = !qrUrl.trimmed().isEmpty();
        // Waiting is the only phase that permits cancelling; while starting there is no action at
        // all, even if the caller offers one.
        cancel = true;
    } else if (phase == QLatin1String("completed")) {
        view.title = QStringLiteral("Betaling geslaagd");
        view.glyph = QStringLiteral("\u2714");
        view.tone = QStringLiteral("success");
        view.showAmount = true;
    } else if (phase == QLatin1String("declined")) {
        view.title = QStringLiteral("Betaling geweigerd");
        view.glyph = QStringLiteral("\u2716");
        view.tone = QStringLiteral("error");
        showMessage = true;
        close = retry = true;
    } else if (phase == QLatin1String("cancelled")) {
        view.title = QStringLiteral("Betaling geannuleerd");
        view.glyph = QStringLiteral("\u2298");
        // The message is not shown in this phase, even when one is passed.
        close = true;
    } else if (phase == QLatin1String("timeout")) {
        view.title = QStringLiteral("Geen antwoord van de pinautomaat");
        view.glyph = QStringLiteral("\u26A0");
        view.tone = QStringLiteral("warning");
        showMessage = true;
        // A timeout permits a retry but not marking as unpaid; "verify" below is the reverse. Both
        // permit confirming the payment and checking it again.
        close = retry = confirm = recheck = true;
    } else if (phase == QLatin1String("verify")) {
        view.title = QStringLiteral("Controleer de betaling");
        view.glyph = QStringLiteral("?");
        view.tone = QStringLiteral("warning");
        showMessage = true;
        view.showStatus = !statusText.trimmed().isEmpty();
        close = confirm = recheck = notPaid = true;
    }
    // Only the phases that ask for the message replace the lead, so the fixed text of "starting"
    // stays in place.
    if (showMessage)
        view.lead = message.trimmed();
    view.showClose = close && offered.close;
    view.showRetry = retry && offered.retry;
    view.showCancel = cancel && offered.cancel;
    view.showConfirmPaid = confirm && offered.confirmPaid;
    view.showRecheck = recheck && offered.recheck;
    view.showMarkNotPaid = notPaid && offered.markNotPaid;
    return view;
}

QString kadobonZoekCode(const QString& typed) {
    return typed.trimmed().toUpper();
}

QString kadobonFoutmelding(const std::optional<QString>& errorCode) {
    // A missing code ends in the same general text as an unknown one.
    const QString code = errorCode.value_or(QString());
    if (code == QLatin1String("gift_card.not_found"))
        return QStringLiteral("Kadobon niet gevonden.");
    if (code == QLatin1String("gift_card.already_redeemed"))
        return QStringLiteral("Kadobon is al volledig ingewisseld.");
    if (code == QLatin1String("gift_card.cancelled"))
        return QStringLiteral("Kadobon is geannuleerd.");
    if (code == QLatin1String("gift_card.expired"))
        return QStringLiteral("Kadobon is verlopen.");
    if (code == QLatin1String("gift_card.no_balance"))
        return QStringLiteral("Kadobon heeft geen saldo meer.");
    if (code == QLatin1String("gift_card.hub_unreachable"))
        return QStringLiteral("Hoofdkassa niet bereikbaar. Probeer het zo opnieuw.");
    return QStringLiteral("Kadobon kon niet worden gevalideerd.");
}

QString kadobonGeldigTot(const QDateTime& expiresAt) {
    // Converted to local time before formatting, because the day can differ: 23:30 UTC on 31
    // December is already 1 January in the Netherlands. An invalid date gives an empty text.
    return expiresAt.toLocalTime().toString(QStringLiteral("dd-MM-yyyy"));
}

std::optional<qint64> kadobonInwisselBedrag(qint64 balanceCents, qint64 remainingCents) {
    if (remainingCents <= 0 || balanceCents <= 0)
        return std::nullopt;
    // A balance of 2500 with 1800 remaining takes 1800; a balance of 1000 takes 1000 and leaves
    // 800 to be paid another way. The check above keeps the result greater than 0.
    return std::min(balanceCents, remainingCents);
}

} // namespace venquil
