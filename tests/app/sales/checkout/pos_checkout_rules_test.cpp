/*
 * Checks the checkout's calculations and decisions one function at a time, without a screen, a
 * controller or a terminal. Most tests walk a table of rows, each holding inputs and expected
 * results, and stream the row's name or inputs so that a failure tells which row broke. Amounts
 * are whole cents throughout, and texts use the Dutch form with a decimal comma. Rounding comes
 * first in the flow: it is worked out from the selected payment method, then passed to the label
 * and to the amounts.
 */
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/checkout/pos_checkout_amounts.h"
#include "app/sales/checkout/pos_checkout_flow.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/settings/venquil_pin_integration_prefs.h"

#include <gtest/gtest.h>

namespace pos_checkout_rules_test {

using namespace venquil;

// The selected method is "cash" for every intent but "account", even when paymentMethodId is
// "pin". A test that expects different results for "cash" and "pin" therefore proves that the id
// decides, not the selected method. The three amounts are not checked against each other, so
// callers must pass a total, remaining and paid that fit together.
PosShellState checkoutState(qint64 total, qint64 remaining, qint64 paid, const QString& input,
                            const QString& paymentMethodId = QStringLiteral("cash"),
                            const QString& intent = QStringLiteral("immediate")) {
    // Designated initialisers must follow the order in which the fields are declared, so a new
    // field goes in its declared place and not simply at the end.
    return PosShellState().copyWith({.totalCents = total,
                                     .checkoutSettlementIntent = intent,
                                     .checkoutSelectedMethod = intent == QLatin1String("account")
                                                                   ? QStringLiteral("account")
                                                                   : QStringLiteral("cash"),
                                     .checkoutSelectedPaymentMethodId = paymentMethodId,
                                     .checkoutAmountInput = input,
                                     .checkoutPaidCents = paid,
                                     .checkoutRemainingCents = remaining});
}

// The card's id "pin" differs from its behaviour "electronic", so a lookup that confuses the two
// finds no card. Its rounding flag keeps the default, and the "pin" row of the rounding test
// relies on that default meaning no rounding.
std::vector<PaymentMethodEntry> methods() {
    PaymentMethodEntry cash;
    cash.id = QStringLiteral("cash");
    cash.behavior = QStringLiteral("cash");
    cash.roundsToFiveCents = true;
    PaymentMethodEntry card;
    card.id = QStringLiteral("pin");
    card.behavior = QStringLiteral("electronic");
    return {cash, card};
}

TEST(CheckoutAmountTexts, LabelAndCents) {
    // The sign is written separately from the digits: -2 has zero whole euros, and a plain
    // division by 100 would lose the minus. The value 105 covers the split into 1 euro and 05
    // cents, and zero drops the whole suffix.
    const struct {
        qint64 rounding;
        const char* label;
    } labels[] = {{0, "Te betalen"},
                  {2, "Te betalen (afronding +0,02)"},
                  {-2, "Te betalen (afronding -0,02)"},
                  {105, "Te betalen (afronding +1,05)"}};
    for (const auto& row : labels)
        EXPECT_EQ(teBetalenLabel(row.rounding), QString::fromUtf8(row.label)) << row.rounding;
    // Cents are padded to two digits: 1235 splits into 12 and 35, while 5 splits into 0 and 05.
    EXPECT_EQ(formatCents(1235), QStringLiteral("€ 12,35"));
    EXPECT_EQ(formatCents(5), QStringLiteral("€ 0,05"));
}

TEST(CheckoutRounding, FollowsTheSelectedMethodAndLoading) {
    // Rounding goes to the nearest five cents and keeps its sign: 1233 becomes 1235, so +2, and
    // 1232 becomes 1230, so -2. The last three rows give zero for different reasons: a method that
    // does not round, an id that is not in the list, and a list that has not been loaded.
    const struct {
        qint64 remaining;
        const char* methodId;
        bool loaded;
        qint64 rounding;
        const char* label;
    } rows[] = {{1233, "cash", true, 2, "Te betalen (afronding +0,02)"},
                {1232, "cash", true, -2, "Te betalen (afronding -0,02)"},
                {1233, "pin", true, 0, "Te betalen"},
                {1233, "unknown", true, 0, "Te betalen"},
                {1233, "cash", false, 0, "Te betalen"}};
    for (const auto& row : rows) {
        const PosShellState state =
            checkoutState(row.remaining, row.remaining, 0, QString(), QString::fromLatin1(row.methodId));
        // An empty optional means that the methods are not loaded yet, which differs from a loaded
        // list without a match, as in the "unknown" row. Both must give zero rather than fail.
        const auto active = row.loaded ? std::optional(methods()) : std::nullopt;
        const qint64 rounding = afrondingVoorGeselecteerdeBetaalwijze(active, state);
        EXPECT_EQ(rounding, row.rounding) << row.remaining << row.methodId;
        EXPECT_EQ(teBetalenLabel(rounding), QString::fromUtf8(row.label));
        // The signed rounding is added to what remains, so 1232 with -2 asks for 1230.
        EXPECT_EQ(computeCheckoutAmounts(state, rounding).amountToPay, row.remaining + row.rounding);
    }
}

TEST(CheckoutAmounts, ReceivedRestAndExtra) {
    // Received is what was paid earlier plus what is typed now; it is compared with the total
    // after rounding. A shortfall becomes rest and a surplus becomes extra, so at most one of them
    // is above zero. With 1232 and -2 the amount due is 1230, and 1300 typed leaves 70 extra. On
    // account the typed text is dropped entirely, so even hasInput is false.
    const struct {
        const char* name;
        qint64 total, remaining, paid;
        const char* input;
        const char* intent;
        qint64 rounding;
        qint64 received, rest, extra;
        bool showExtra, hasInput;
    } rows[] = {
        {"nothing typed", 1235, 1235, 0, "", "immediate", 0, 0, 1235, 0, false, false},
        {"typed 20,00", 1235, 1235, 0, "2000", "immediate", 0, 2000, 0, 765, true, true},
        {"typed less", 1235, 1235, 0, "500", "immediate", 0, 500, 735, 0, false, true},
        {"part paid", 1235, 735, 500, "735", "immediate", 0, 1235, 0, 0, false, true},
        {"on account ignores input", 1235, 1235, 0, "2000", "account", 0, 0, 1235, 0, false, false},
        {"rounded up", 1233, 1233, 0, "1235", "immediate", 2, 1235, 0, 0, false, true},
        {"rounded down", 1232, 1232, 0, "1300", "immediate", -2, 1300, 0, 70, true, true},
    };
    for (const auto& row : rows) {
        const PosShellState state =
            checkoutState(row.total, row.remaining, row.paid, QString::fromLatin1(row.input),
                          QStringLiteral("cash"), QString::fromLatin1(row.intent));
        // The rounding comes straight from the row, so these results do not depend on the payment
        // method lookup.
        const CheckoutAmounts a = computeCheckoutAmounts(state, row.rounding);
        EXPECT_EQ(a.received, row.received) << row.name;
        EXPECT_EQ(a.rest, row.rest) << row.name;
        EXPECT_EQ(a.extra, row.extra) << row.name;
        EXPECT_EQ(a.showExtra, row.showExtra) << row.name;
        EXPECT_EQ(a.hasInput, row.hasInput) << row.name;
    }
    // A typed text too long for a number counts as nothing typed.
    const CheckoutAmounts huge =
        computeCheckoutAmounts(checkoutState(1235, 1235, 0, QString(25, QLatin1Char('9'))), 0);
    // Twenty-five nines exceed the largest 64-bit integer, about 9.2 × 10^18, so the conversion
    // cannot succeed. The input must then be 0, leaving the full 1235 to pay.
    EXPECT_EQ(huge.input, 0);
    EXPECT_EQ(huge.rest, 1235);
}

// An unknown behaviour such as "barter" falls back to "cash", whereas "voucher" gives no method at
// all. Callers must therefore handle the empty result, and cannot take it to mean an unknown
// behaviour.
TEST(QuickCheckout, MethodByBehaviourAndProvider) {
    EXPECT_EQ(quickCheckoutMethodForBehavior(QStringLiteral("voucher")), std::nullopt);
    EXPECT_EQ(quickCheckoutMethodForBehavior(QStringLiteral("cash")), QStringLiteral("cash"));
    EXPECT_EQ(quickCheckoutMethodForBehavior(QStringLiteral("electronic")), QStringLiteral("card"));
    EXPECT_EQ(quickCheckoutMethodForBehavior(QStringLiteral("account")), QStringLiteral("account"));
    EXPECT_EQ(quickCheckoutMethodForBehavior(QStringLiteral("barter")), QStringLiteral("cash"));

    VenquilPinIntegrationPrefs prefs;
    prefs.electronicProviderCode = QStringLiteral("ccv_its");
    PaymentMethodEntry card;
    card.id = QStringLiteral("pin");
    card.behavior = QStringLiteral("electronic");
    EXPECT_EQ(quickCheckoutProvider(card, false, prefs), QStringLiteral("ccv_its"));
    // With "multisafepay" the second argument decides: false falls back to "manual" and true keeps
    // the provider. The "ccv_its" code above is kept even with false.
    prefs.electronicProviderCode = QStringLiteral("multisafepay");
    EXPECT_EQ(quickCheckoutProvider(card, false, prefs), QStringLiteral("manual"));
    EXPECT_EQ(quickCheckoutProvider(card, true, prefs), QStringLiteral("multisafepay"));
    // The copy keeps the id "pin" and changes only the behaviour, so the result "manual" shows
    // that the behaviour decides, whatever provider is configured.
    PaymentMethodEntry cash = card;
    cash.behavior = QStringLiteral("cash");
    EXPECT_EQ(quickCheckoutProvider(cash, true, prefs), QStringLiteral("manual"));
}

// Each side is the smaller of a fixed maximum and a share of the screen, 95 % of the width and 94
// % of the height, worked out independently. For 1280 by 720 the width share is 1216, so 980
// applies, while the height share of 676.8 is below 700 and wins.
TEST(CheckoutFrame, SizeOnScreens) {
    const struct {
        double w, h;
        bool wide;
        double maxW, maxH;
    } rows[] = {{1920, 1080, false, 980, 700},  // pixel ratio 1
                {1920, 1080, true, 1220, 820},  // pixel ratio 1.25 (2400 physical)
                {1280, 720, false, 980, 676.8}, // the height capped at 94 %
                {800, 480, false, 760, 451.2},  // both capped
                {400, 800, false, 380, 700}};   // a phone: 95 % of the width
    for (const auto& row : rows) {
        const QSizeF size = checkoutFrameMaxSize(row.w, row.h, row.wide);
        EXPECT_DOUBLE_EQ(size.width(), row.maxW) << row.w << "x" << row.h;
        EXPECT_DOUBLE_EQ(size.height(), row.maxH) << row.w << "x" << row.h;
    }
}

TEST(CheckoutOverlay, ActionsPerPhase) {
    using P = ElectronicPaymentPhase;
    // Actions not named in a row are expected to be off. Cancel belongs to waiting alone.
    // Confirming and rechecking are offered in verify and timeout, but only verify has a separate
    // not-paid action, while only timeout of those two can close or retry.
    const struct {
        std::optional<P> phase;
        CheckoutOverlayActions actions;
    } rows[] = {
        {std::nullopt, {}},
        {P::starting, {}},
        {P::waiting, {.cancel = true}},
        {P::verify, {.confirmPaid = true, .recheck = true, .markNotPaid = true}},
        {P::timeout, {.close = true, .retry = true, .confirmPaid = true, .recheck = true}},
        {P::declined, {.close = true, .retry = true}},
        {P::cancelled, {.close = true, .retry = true}},
        {P::completed, {.close = true, .retry = true}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(checkoutOverlayActions(row.phase), row.actions) << (row.phase ? int(*row.phase) : -1);

    // The first attempt failed but is a manual cash one, and the second is a card attempt that
    // completed. Only the third is both by card and failed, so cutting the list to two entries
    // leaves nothing to find.
    const QList<PosPaymentAttemptView> attempts{
        {QStringLiteral("a1"), QStringLiteral("cash"), std::nullopt, QStringLiteral("manual"), 100,
         QStringLiteral("failed"), std::nullopt},
        {QStringLiteral("a2"), QStringLiteral("card"), std::nullopt, QStringLiteral("ccv_its"), 100,
         QStringLiteral("completed"), std::nullopt},
        {QStringLiteral("a3"), QStringLiteral("card"), std::nullopt, QStringLiteral("ccv_its"), 100,
         QStringLiteral("failed"), std::nullopt}};
    EXPECT_EQ(firstFailedCardAttemptId(attempts), QStringLiteral("a3"));
    EXPECT_EQ(firstFailedCardAttemptId(attempts.mid(0, 2)), std::nullopt);
}

TEST(CheckoutDismiss, NotWhileBusyOrPaying) {
    // The default state is neither busy nor in a payment phase. It is const, so each copyWith
    // below starts from the same base and tests one condition alone.
    const PosShellState idle;
    EXPECT_TRUE(checkoutDismissAllowed(idle));
    EXPECT_FALSE(checkoutDismissAllowed(idle.copyWith({.isBusy = true})));
    for (const ElectronicPaymentPhase phase :
         {ElectronicPaymentPhase::starting, ElectronicPaymentPhase::waiting, ElectronicPaymentPhase::verify})
        EXPECT_FALSE(checkoutDismissAllowed(idle.copyWith({.electronicPaymentPhase = phase})));
    EXPECT_TRUE(
        checkoutDismissAllowed(idle.copyWith({.electronicPaymentPhase = ElectronicPaymentPhase::declined})));
}

TEST(CheckoutPanel, ClosesItselfOnlyAfterTheControllerOpenedIt) {
    // Pushed while the earlier checkout is still closed: no close until it was open.
    bool wasOpen = false;
    EXPECT_FALSE(checkoutPanelShouldClose(wasOpen, false));
    EXPECT_FALSE(checkoutPanelShouldClose(wasOpen, false));
    // Seeing the checkout open sets wasOpen through the reference, so the caller must keep one
    // variable for the life of the panel. That is why the last call returns true although it is
    // written exactly like the first.
    EXPECT_FALSE(checkoutPanelShouldClose(wasOpen, true));
    EXPECT_FALSE(checkoutPanelShouldClose(wasOpen, true));
    EXPECT_TRUE(checkoutPanelShouldClose(wasOpen, false));
}

TEST(CheckoutPanel, ZonesAndNarrowMeasures) {
    // The shares are percentages that add up to 100, and the middle zone is 0 when it is not used.
    // The outer parentheses are needed because the macro would otherwise split the braces at their
    // commas.
    EXPECT_EQ(checkoutZoneShares(true, true), (CheckoutZoneShares{58, 0, 42}));
    EXPECT_EQ(checkoutZoneShares(false, true), (CheckoutZoneShares{34, 26, 40}));
    EXPECT_EQ(checkoutZoneShares(false, false), (CheckoutZoneShares{46, 0, 54}));

    // One or two methods take a single row of 56. From three on the height is two rows and one
    // gap, 2 × 56 + 8 = 120, and it stops there: seven methods get no more.
    EXPECT_DOUBLE_EQ(checkoutTelefoonMethodAreaHeight(1, 8), 56);
    EXPECT_DOUBLE_EQ(checkoutTelefoonMethodAreaHeight(2, 8), 56);
    EXPECT_DOUBLE_EQ(checkoutTelefoonMethodAreaHeight(3, 8), 120);
    EXPECT_DOUBLE_EQ(checkoutTelefoonMethodAreaHeight(7, 8), 120);

    // 700 − (114 + 48 + 8 + 10 + 56) = 464, clamped to 352.
    CheckoutTelefoonBlocks blocks;
    blocks.available = 700;
    blocks.quickCashShown = true;
    blocks.methodAreaHeight = 56;
    EXPECT_DOUBLE_EQ(checkoutTelefoonKeypadHeight(blocks), 352);
    // A short screen with everything shown: at least 230.
    blocks.available = 560;
    blocks.hasInput = true;
    blocks.showExtra = true;
    blocks.attemptCount = 2;
    blocks.hasCustomerId = true;
    // The blocks of the next case alone take 350, which here would leave 210, so the lower limit
    // applies.
    EXPECT_DOUBLE_EQ(checkoutTelefoonKeypadHeight(blocks), 230);
    // 640 − (126 + 22 + 48 + 8 + 80 + 10 + 56) = 290.
    blocks.available = 640;
    // The same struct is reused, so hasInput, quickCashShown and the method area height carry over
    // from above. The result of 290 lies between the limits 230 and 352, which makes this the case
    // that checks the sum itself.
    blocks.showExtra = false;
    blocks.attemptCount = 1;
    blocks.hasCustomerId = false;
    EXPECT_DOUBLE_EQ(checkoutTelefoonKeypadHeight(blocks), 290);
    EXPECT_DOUBLE_EQ(checkoutTelefoonAttemptBoxHeight(0), 0);
    EXPECT_DOUBLE_EQ(checkoutTelefoonAttemptBoxHeight(1), 72);
    EXPECT_DOUBLE_EQ(checkoutTelefoonAttemptBoxHeight(3), 128);
}

TEST(CheckoutEmail, OneAddressOfAPlausibleForm) {
    // The function returns a problem text, and an empty one means accepted. Each refused row
    // breaks one rule: no dot in the domain, no @, a comma or semicolon as in a list, a line
    // break, a space, or nothing before the @.
    const struct {
        const char* address;
        bool accepted;
    } rows[] = {{"klant@voorbeeld.nl", true},    {"a.b+c@sub.domein.com", true}, {"klant@voorbeeld", false},
                {"klant.voorbeeld.nl", false},   {"een@a.nl,twee@b.nl", false},  {"een@a.nl;x.nl", false},
                {"klant@voor\nbeeld.nl", false}, {"kl ant@voorbeeld.nl", false}, {"@voorbeeld.nl", false}};
    for (const auto& row : rows)
        EXPECT_EQ(checkoutEmailAddressProblem(QString::fromUtf8(row.address)).isEmpty(), row.accepted)
            << row.address;
}

} // namespace pos_checkout_rules_test
