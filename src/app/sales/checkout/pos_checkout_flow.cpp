/*
 * Answers questions about the checkout's frame from plain values and a read-only shell state, and
 * keeps no state of its own. The overlay actions, the dismiss rule and the outside-tap rule all
 * rest on isElectronicPaymentRunning, so they agree on when a card payment blocks the operator.
 * The remaining functions pick quick-checkout methods, compute sizes in logical pixels, and word
 * the messages for an unfinished sale or a refused e-mail address. checkoutPanelShouldClose is the
 * one that writes to its caller, through the flag passed in.
 */
#include "app/sales/checkout/pos_checkout_flow.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/checkout/pos_checkout_methods.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/validation/customer_validator.h"
#include "core/settings/venquil_pin_integration_prefs.h"

#include <algorithm>
#include <cmath>

namespace venquil {

std::optional<QString> quickCheckoutMethodForBehavior(const QString& behavior) {
    // Matching is exact, so an empty or differently cased behaviour falls through to "cash" at the
    // end.
    if (behavior == QLatin1String("voucher"))
        return std::nullopt;
    if (behavior == QLatin1String("electronic"))
        return QStringLiteral("card");
    if (behavior == QLatin1String("account"))
        return QStringLiteral("account");
    return QStringLiteral("cash");
}

QString quickCheckoutProvider(const PaymentMethodEntry& method, bool customerApiConfigured,
                              const VenquilPinIntegrationPrefs& prefs) {
    // The preferences are consulted for electronic methods only; a provider override on a cash or
    // account method has no effect here.
    if (method.behavior != QLatin1String("electronic"))
        return QStringLiteral("manual");
    return resolveElectronicProviderForMethod(customerApiConfigured, method.id, prefs);
}

QSizeF checkoutFrameMaxSize(double screenWidth, double screenHeight, bool wideDisplay) {
    const double preferredWidth = wideDisplay ? 1220 : 980;
    const double preferredHeight = wideDisplay ? 820 : 700;
    // The preferred sizes lie above the floors of 640 and 420, so the result is the smaller of
    // preferred size and cap. A wide 1280 x 800 screen has caps 1216 and 752 and gets 1216 x 752;
    // a 600 x 400 screen gets 570 x 376.
    const double widthCap = 0.95 * screenWidth;
    const double heightCap = 0.94 * screenHeight;
    // std::clamp needs low <= high; min(cap, floor) never exceeds the cap.
    const double width = std::clamp(preferredWidth, std::min(widthCap, 640.0), widthCap);
    const double height = std::clamp(preferredHeight, std::min(heightCap, 420.0), heightCap);
    return {width, height};
}

bool isElectronicPaymentRunning(const std::optional<ElectronicPaymentPhase>& phase) {
    // An empty optional equals none of these phases, so no payment counts as not running.
    return phase == ElectronicPaymentPhase::starting || phase == ElectronicPaymentPhase::waiting ||
           phase == ElectronicPaymentPhase::verify;
}

CheckoutOverlayActions checkoutOverlayActions(const std::optional<ElectronicPaymentPhase>& phase) {
    CheckoutOverlayActions actions;
    // Without a phase even close stays off, although nothing is running.
    if (!phase)
        return actions;
    const bool running = isElectronicPaymentRunning(phase);
    actions.close = !running;
    actions.retry = !running;
    actions.cancel = phase == ElectronicPaymentPhase::waiting;
    // Verify is both running and unsure: it offers confirm, recheck and not-paid, but neither
    // close nor retry. Timeout is unsure but no longer running, so it offers close and retry
    // beside confirm and recheck.
    const bool unsure = phase == ElectronicPaymentPhase::timeout || phase == ElectronicPaymentPhase::verify;
    actions.confirmPaid = unsure;
    actions.recheck = unsure;
    actions.markNotPaid = phase == ElectronicPaymentPhase::verify;
    return actions;
}

std::optional<QString> firstFailedCardAttemptId(const QList<PosPaymentAttemptView>& attempts) {
    // The earliest match in list order wins, even if a later card attempt succeeded.
    for (const PosPaymentAttemptView& attempt : attempts)
        if (attempt.status == QLatin1String("failed") && attempt.method == QLatin1String("card"))
            return attempt.id;
    return std::nullopt;
}

bool checkoutDismissAllowed(const PosShellState& state) {
    return !state.isBusy() && !isElectronicPaymentRunning(state.electronicPaymentPhase());
}

bool checkoutOutsideTapWaits(const PosShellState& state, bool saleWorkRunning) {
    // A running card payment overrules the other two conditions: the tap is then not kept waiting,
    // and checkoutDismissAllowed refuses it as well.
    return (state.isBusy() || saleWorkRunning) && !isElectronicPaymentRunning(state.electronicPaymentPhase());
}

std::optional<QString> checkoutPaidNotFinishedText(const PosShellState& state) {
    // An unset choice and a blank one both count as not chosen. Each side is judged separately, so
    // a chosen cash excess does not hide an open card excess.
    const bool cash = state.checkoutCompletedCashExcessCents() > 0 &&
                      state.checkoutCashOverpaymentResolution().value_or(QString()).trimmed().isEmpty();
    const bool card = state.checkoutCompletedElectronicExcessCents() > 0 &&
                      state.checkoutElectronicOverpaymentResolution().value_or(QString()).trimmed().isEmpty();
    if (!state.isCheckoutOpen() || state.checkoutResultVisible() || state.checkoutRemainingCents() > 0 ||
        (!cash && !card))
        return std::nullopt;
    // With both sides open the text names the two differences instead of the buttons, since the
    // cash and card buttons differ.
    const QString choice = cash && card
                               ? QStringLiteral("wat er met het contante en het pin-verschil gebeurt")
                           : cash ? QStringLiteral("\u201cWisselgeld\u201d of \u201cFooi\u201d")
                                  : QStringLiteral("\u201cCashback\u201d of \u201cFooi\u201d");
    return QStringLiteral("Deze verkoop is al betaald, maar werd niet afgerond. Kies ") + choice +
           QStringLiteral(" om hem af te ronden.");
}

bool checkoutPanelShouldClose(bool& wasOpen, bool isCheckoutOpen) {
    // Traced over successive states: closed with a false flag gives false, open sets the flag, and
    // the next closed state gives true. The flag is not reset here, so each opened panel needs its
    // own.
    if (isCheckoutOpen) {
        wasOpen = true;
        return false;
    }
    return wasOpen;
}

CheckoutZoneShares checkoutZoneShares(bool compact, bool quickCash) {
    // Compact wins over quick cash, which gets no zone of its own there. Each set of shares adds
    // up to 100.
    if (compact)
        return {58, 0, 42};
    if (quickCash)
        return {34, 26, 40};
    return {46, 0, 54};
}

double checkoutTelefoonMethodAreaHeight(int optionCount, double methodButtonGap) {
    // Two buttons share a row, rounded up: 3 options need 2 rows. No options still reserve 1 row
    // and 5 options stay at 2. With a gap of 8, two rows measure 120.
    const int rows = std::clamp((optionCount + 1) / 2, 1, 2);
    return rows * 56.0 + (rows - 1) * methodButtonGap;
}

double checkoutTelefoonKeypadHeight(const CheckoutTelefoonBlocks& b) {
    // An infinite height, like a missing one, would leave nothing to subtract from, hence the
    // fixed 700.
    const double available = b.available && std::isfinite(*b.available) ? *b.available : 700.0;
    const double c = b.textScale;
    double taken = (b.hasInput ? 126.0 : 92.0) * c + 22;
    if (b.showExtra)
        taken += 84 * c + 8;
    if (b.quickCashShown)
        taken += 48;
    taken += 8;
    // These are the heights of checkoutTelefoonAttemptBoxHeight plus 8, so the two must change
    // together.
    taken += b.attemptCount <= 0 ? 0 : (b.attemptCount == 1 ? 80 : 136);
    if (b.hasCustomerId)
        taken += 72 * c + 8;
    if (b.onAccount)
        taken += 36 * c + 8;
    // With 700 available, scale 1, input, extra, quick cash, one attempt and a method area of 120,
    // taken is 376 and 194 remains, which is raised to 230. The minimum wins over fitting, so the
    // blocks together can exceed the available height.
    return std::clamp(available - (taken + 10 + b.methodAreaHeight), 230.0, 352.0);
}

double checkoutTelefoonAttemptBoxHeight(int attemptCount) {
    if (attemptCount <= 0)
        return 0;
    return attemptCount == 1 ? 72 : 128;
}

QString checkoutEmailAddressProblem(const QString& trimmedAddress) {
    const QString refused =
        QStringLiteral("Ongeldig e-mailadres. Vul één e-mailadres in, bijv. naam@voorbeeld.nl.");
    // These checks refuse lists of addresses before the validator runs. The caller must trim
    // first, as the parameter name says.
    if (trimmedAddress.isEmpty() || trimmedAddress.count(QLatin1Char('@')) != 1 ||
        trimmedAddress.contains(QLatin1Char(',')) || trimmedAddress.contains(QLatin1Char(';')))
        return refused;
    // A set result means the validator objects; its content is not passed on, so every refusal
    // reads the same.
    if (CustomerValidator::validateEmail(trimmedAddress))
        return refused;
    return QString();
}

} // namespace venquil
