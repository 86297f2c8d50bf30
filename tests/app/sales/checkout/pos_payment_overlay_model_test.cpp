// The electronic payment view per phase, as its view model gives it: the amount label, what each phase
// shows and which buttons it offers with their texts and enable rules.

#include "app/sales/checkout/pos_electronic_payment_overlay_model.h"
#include "support/qstring_print.h"

#include <QVariant>
#include <gtest/gtest.h>

namespace pos_payment_overlay_model_test {

using namespace venquil;

// A model with every action offered, in `phase`.
void setUp(PosElectronicPaymentOverlayModel& view, const char* phase) {
    // setProperty finds the property by its name at run time. A misspelled name still compiles and
    // only makes it return false, which nothing here checks, so a renamed property shows up as a
    // failing expectation further down.
    view.setProperty("phase", QString::fromLatin1(phase));
    view.setProperty("amountCents", 1250.0);
    // With every offer on, a button that stays hidden in a test is hidden by the phase and not by
    // a missing offer. Tests that need an offer withdrawn set it to false afterwards.
    for (const char* offered :
         {"canClose", "canRetry", "canCancel", "canConfirmPaid", "canRecheck", "canMarkNotPaid"})
        view.setProperty(offered, true);
}

// Cents go in as a signed whole number. For -5 the euro part is 0, which carries no sign of its
// own, so the minus has to come from the whole amount: "€ -0,05".
TEST(ElectronicPaymentAmountLabel, EurosCommaAndTwoDigitCentsWithTheMinusAfterTheSign) {
    EXPECT_EQ(electronicPaymentAmountLabel(1250), "€ 12,50");
    EXPECT_EQ(electronicPaymentAmountLabel(-5), "€ -0,05");
    EXPECT_EQ(electronicPaymentAmountLabel(-50), "€ -0,50");
    EXPECT_EQ(electronicPaymentAmountLabel(0), "€ 0,00");
    // Thousands are not grouped: 123456789 cents gives 1234567 and 89 with just the comma between
    // them.
    EXPECT_EQ(electronicPaymentAmountLabel(123456789), "€ 1234567,89");
}

TEST(ElectronicPaymentOverlayModel, EachPhaseShowsItsViewAndButtons) {
    // One row per phase. The buttons are compared as an ordered list, so a row must name them in
    // the order in which the checks at the end of the loop append them, which says nothing about
    // their order on screen.
    struct Case {
        const char* phase;
        bool amount, spinner, icon;
        QString headline;
        QString headlineTone;
        QStringList buttons;
    };
    // The expected buttons assume all six offers are on. "waiting" therefore lists just "cancel"
    // although closing and retrying are offered too: the phase filters the offers.
    const std::vector<Case> cases = {
        {"starting", true, true, false, "Verbinden met pinautomaat…", "default", {}},
        {"waiting", true, true, false, "Wachten op terminal…", "default", {"cancel"}},
        {"completed", true, false, true, "Betaling geslaagd", "success", {}},
        {"declined", true, false, true, "Betaling geweigerd", "error", {"close", "retry"}},
        {"cancelled", false, false, true, "Betaling geannuleerd", "default", {"close"}},
        {"timeout",
         true,
         false,
         true,
         "Time-out — geen respons van terminal",
         "error",
         {"recheck", "confirmPaid", "close", "retry"}},
        {"verify",
         true,
         false,
         true,
         "Controleer de betaling",
         "default",
         {"recheck", "confirmPaid", "notPaid"}},
    };
    for (const Case& c : cases) {
        // The expectations do not stop the loop, so the trace tells which phase a failure belongs
        // to.
        SCOPED_TRACE(c.phase);
        // A new model for each row keeps texts and flags of one phase from reaching the next.
        PosElectronicPaymentOverlayModel view;
        setUp(view, c.phase);
        EXPECT_EQ(view.showAmount(), c.amount);
        // The text is filled in each phase, also in "cancelled" where showAmount() is false.
        // Hiding the amount is left to that flag.
        EXPECT_EQ(view.amountText(), "€ 12,50");
        EXPECT_EQ(view.showSpinner(), c.spinner);
        EXPECT_EQ(view.showIcon(), c.icon);
        EXPECT_EQ(view.headline(), c.headline);
        EXPECT_EQ(view.headlineTone(), c.headlineTone);
        // Gathering the visible buttons in one list also catches a button too many, which checking
        // just the expected ones would miss.
        QStringList shown;
        if (view.showRecheck())
            shown << "recheck";
        if (view.showConfirmPaid())
            shown << "confirmPaid";
        if (view.showNotPaid())
            shown << "notPaid";
        if (view.showCancel())
            shown << "cancel";
        if (view.showClose())
            shown << "close";
        if (view.showRetry())
            shown << "retry";
        EXPECT_EQ(shown, c.buttons);
    }
}

TEST(ElectronicPaymentOverlayModel, WaitingShowsTheQrOnlyForALinkThatIsNotBlank) {
    PosElectronicPaymentOverlayModel view;
    setUp(view, "waiting");
    view.setProperty("qrUrl", QStringLiteral("  https://pay.example/abc  "));
    EXPECT_TRUE(view.showQr());
    // The code takes the place of the spinner, so a waiting view has one or the other.
    EXPECT_FALSE(view.showSpinner());
    EXPECT_EQ(view.qrText(), "https://pay.example/abc");
    EXPECT_EQ(view.headline(), "Scan de QR-code met uw bank-app");
    EXPECT_EQ(view.detail(), "iDEAL, Bancontact of een andere bank-app");

    // Only spaces: the terminal variant, with the default line until the controller writes one.
    view.setProperty("qrUrl", QStringLiteral("   "));
    EXPECT_FALSE(view.showQr());
    EXPECT_TRUE(view.showSpinner());
    EXPECT_EQ(view.headline(), "Wachten op terminal…");
    EXPECT_EQ(view.detail(), "Leg de kaart aan of voer de PIN in op het apparaat.");
    // The status line is trimmed as well and replaces the default line of the terminal variant.
    view.setProperty("statusText", QStringLiteral("  Kaart gelezen  "));
    EXPECT_EQ(view.detail(), "Kaart gelezen");
}

// One model walks through the phases here, so texts set in an earlier phase are still present in
// the next. That is what shows which phase reads which text.
TEST(ElectronicPaymentOverlayModel, MessagesAndTheirDefaultsPerPhase) {
    PosElectronicPaymentOverlayModel view;
    setUp(view, "declined");
    // A declined payment has no default text: without a message the detail stays empty, unlike
    // "timeout" and "verify" below.
    EXPECT_EQ(view.detail(), "");
    view.setProperty("message", QStringLiteral(" Kaart geweigerd "));
    EXPECT_EQ(view.detail(), "Kaart geweigerd");

    view.setProperty("phase", QStringLiteral("timeout"));
    EXPECT_EQ(view.detail(), "Kaart geweigerd");
    // The box goes with a message that was handed in. The default hint for the same phase is shown
    // without it, as the blank message below proves.
    EXPECT_TRUE(view.detailBoxed());
    view.setProperty("message", QStringLiteral(" "));
    EXPECT_EQ(view.detail(), "Controleer of de terminal aan staat en verbonden is.");
    EXPECT_FALSE(view.detailBoxed());

    // The message is still the single space set above, so this is the default of "verify" and not
    // a message of its own.
    view.setProperty("phase", QStringLiteral("verify"));
    EXPECT_EQ(view.detail(), "Geen contact met de betaalprovider. De kassa weet niet of het bedrag is "
                             "afgeschreven — kijk op het scherm van de pinautomaat.");
    EXPECT_EQ(view.extra(), "");
    view.setProperty("statusText", QStringLiteral("Nog geen uitsluitsel."));
    EXPECT_EQ(view.extra(), "Nog geen uitsluitsel.");
    // The status line belongs to the verify view only.
    view.setProperty("phase", QStringLiteral("timeout"));
    EXPECT_EQ(view.extra(), "");
}

TEST(ElectronicPaymentOverlayModel, ButtonTextsFollowWhatIsOffered) {
    PosElectronicPaymentOverlayModel view;
    setUp(view, "timeout");
    EXPECT_EQ(view.confirmPaidText(), "Betaling was geslaagd");
    EXPECT_EQ(view.closeText(), "Sluiten (niet betaald)");
    EXPECT_EQ(view.retryText(), "Opnieuw");
    // Withdrawing one offer changes the text of another button: "(niet betaald)" is added to the
    // close button while confirming the payment stands beside it, and dropped when it does not.
    view.setProperty("canConfirmPaid", false);
    EXPECT_FALSE(view.showConfirmPaid());
    EXPECT_EQ(view.closeText(), "Sluiten");

    // Calling setUp again also turns canConfirmPaid back on, which was switched off just above.
    setUp(view, "verify");
    EXPECT_EQ(view.confirmPaidText(), "Verwerk als betaald");
    EXPECT_TRUE(view.notPaidMarks());
    // Without a not-paid action "Niet betaald" stays and closes the overlay instead.
    view.setProperty("canMarkNotPaid", false);
    // showNotPaid() and notPaidMarks() answer different questions: whether the button is there,
    // and whether pressing it marks the payment. A caller that reads just the first would treat a
    // plain close as a mark.
    EXPECT_TRUE(view.showNotPaid());
    EXPECT_FALSE(view.notPaidMarks());
    view.setProperty("canRecheck", false);
    EXPECT_FALSE(view.showRecheck());
}

TEST(ElectronicPaymentOverlayModel, BusyHoldsTheWorkButtonsAndSwapsTheVerifyIcon) {
    PosElectronicPaymentOverlayModel view;
    setUp(view, "verify");
    EXPECT_TRUE(view.workActionsEnabled());
    EXPECT_TRUE(view.showIcon());
    EXPECT_EQ(view.iconGlyph(), "?");
    // In "verify" the question mark makes room for the spinner while work runs, so the two are not
    // shown together.
    view.setProperty("busy", true);
    EXPECT_FALSE(view.workActionsEnabled());
    EXPECT_FALSE(view.showIcon());
    EXPECT_TRUE(view.showSpinner());
    // The other phases keep their icon and spinner while busy.
    view.setProperty("phase", QStringLiteral("declined"));
    EXPECT_TRUE(view.showIcon());
    EXPECT_FALSE(view.showSpinner());
}

// No setUp here: the model is as constructed, with no phase and no offers set. The view must stay
// empty in that state.
TEST(ElectronicPaymentOverlayModel, NoPhaseShowsNothing) {
    PosElectronicPaymentOverlayModel view;
    EXPECT_FALSE(view.showAmount());
    EXPECT_FALSE(view.showIcon());
    EXPECT_FALSE(view.showSpinner());
    EXPECT_EQ(view.headline(), "");
    EXPECT_FALSE(view.showClose());
}

} // namespace pos_payment_overlay_model_test
