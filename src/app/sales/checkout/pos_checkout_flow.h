#pragma once

// The rules of the checkout's frame: which checkout method a quick-checkout payment method starts, the
// frame's size on a screen, which actions the electronic payment view offers in a phase, when the panel may
// be dismissed and when it closes itself, the zones of the wide panel and the measures of the narrow one.
// Pure functions; the page and the panel's view model use them.

#include "core/domain/sales/foundation_enums.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace venquil {

class PosShellState;
struct PaymentMethodEntry;
struct PosPaymentAttemptView;
struct VenquilPinIntegrationPrefs;

// The checkout method a quick checkout selects for a payment method's behaviour: "cash" → "cash",
// "electronic" → "card", "account" → "account", "voucher" → none (the operator chooses in the panel), any
// other → "cash".
std::optional<QString> quickCheckoutMethodForBehavior(const QString& behavior);
// The provider of a quick checkout: for an "electronic" method the one resolved for its id, else "manual".
QString quickCheckoutProvider(const PaymentMethodEntry& method, bool customerApiConfigured,
                              const VenquilPinIntegrationPrefs& prefs);

// The frame's largest size on a screen of W × H logical pixels: 1220 × 820 on a wide display, else
// 980 × 700, the width clamped into [min(0.95 W, 640), 0.95 W] and the height into [min(0.94 H, 420), 0.94
// H].
QSizeF checkoutFrameMaxSize(double screenWidth, double screenHeight, bool wideDisplay);

// Starting, waiting and verifying: a card payment is under way.
bool isElectronicPaymentRunning(const std::optional<ElectronicPaymentPhase>& phase);

// The actions the electronic payment view offers in a phase.
struct CheckoutOverlayActions {
    bool close = false;
    bool retry = false;
    bool cancel = false;
    bool confirmPaid = false;
    bool recheck = false;
    bool markNotPaid = false;

    bool operator==(const CheckoutOverlayActions&) const = default;
};
// Close and try again once the payment has a result (not while it runs); cancel while waiting; confirm as
// paid and ask again on timeout and verify; record as not paid on verify.
CheckoutOverlayActions checkoutOverlayActions(const std::optional<ElectronicPaymentPhase>& phase);

// The id of the first failed card attempt (what "try again" retries); none when there is none.
std::optional<QString> firstFailedCardAttemptId(const QList<PosPaymentAttemptView>& attempts);

// Whether the operator may dismiss the checkout (close button, a tap outside): not while the controller is
// busy or a card payment is starting, waiting or verifying.
bool checkoutDismissAllowed(const PosShellState& state);
// Whether a tap outside the panel waits for the checkout's work to end instead of acting now: while the
// controller is busy or the sale is being paid or finalized (`saleWorkRunning`), but not while a card payment
// is starting, waiting or verifying (such a tap is refused).
bool checkoutOutsideTapWaits(const PosShellState& state, bool saleWorkRunning);

// What the opened checkout says when payments already made cover the bill with an excess nobody chose for
// (a stop came between the payment and the sale): that the sale is paid and which choice finishes it. None
// otherwise.
std::optional<QString> checkoutPaidNotFinishedText(const PosShellState& state);

// Follows one opened panel with its `wasOpen` flag (false when the panel is pushed): sees the controller's
// open flag of a new state and answers true when the panel should close now, i.e. once the checkout turned
// closed after it was open, never before the controller opened it.
bool checkoutPanelShouldClose(bool& wasOpen, bool isCheckoutOpen);

// The shares of the free length of the wide panel's zones (left, cash, right); a zone with share 0 is not
// shown. Compact (stacked) 58/0/42; otherwise with quick cash 34/26/40, without 46/0/54.
struct CheckoutZoneShares {
    int left = 0;
    int cash = 0;
    int right = 0;

    bool operator==(const CheckoutZoneShares&) const = default;
};
CheckoutZoneShares checkoutZoneShares(bool compact, bool quickCash);

// The narrow layout below this panel width.
inline constexpr double kCheckoutTelefoonMaxWidth = 600;
// The frame's content is compact (zones stacked) below this logical screen width.
inline constexpr double kCheckoutCompactScreenWidth = 900;

// The narrow layout's method area: rows of two buttons 56 high (1 or 2 rows) with the gap between them.
double checkoutTelefoonMethodAreaHeight(int optionCount, double methodButtonGap);

// What the narrow layout's keypad height depends on.
struct CheckoutTelefoonBlocks {
    // The height available (none: unbounded, counts as 700).
    std::optional<double> available;
    // The theme's text scale factor.
    double textScale = 1;
    bool hasInput = false;
    bool showExtra = false;
    bool quickCashShown = false;
    int attemptCount = 0;
    bool hasCustomerId = false;
    bool onAccount = false;
    double methodAreaHeight = 56;
};
// The available height minus the other blocks, clamped to 230 … 352.
double checkoutTelefoonKeypadHeight(const CheckoutTelefoonBlocks& blocks);
// The attempt list's box: 0 without attempts, 72 for one, 128 for more.
double checkoutTelefoonAttemptBoxHeight(int attemptCount);

// Why an address cannot take a receipt ("" when it can): one address, no white space or line breaks, one
// "@" with a name before it and a domain with a dot after it.
QString checkoutEmailAddressProblem(const QString& trimmedAddress);

} // namespace venquil
