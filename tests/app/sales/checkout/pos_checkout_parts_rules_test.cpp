// The rules of the checkout's smaller blocks: attempt rows, the overpayment choice, the customer banner, the
// method button grid, the electronic payment view per phase and the gift-card texts and amounts.

#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/checkout/pos_checkout_blocks.h"
#include "app/sales/checkout/pos_printer_error_dialog.h"
#include "support/qstring_print.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace pos_checkout_parts_rules_test {

using namespace venquil;

// These tests feed plain values to the functions that turn checkout state into texts, flags and
// sizes, and check the result without loading any QML. Amounts go in as cents and come out as
// Dutch money text, and statuses and phases decide which actions are offered. Several tests change
// one input struct step by step, so a later expectation depends on the assignments made above it.
// Optional values and texts with stray spaces are passed on purpose, to fix what counts as absent.
PosPaymentAttemptView attempt(const QString& status, const QString& provider = QStringLiteral("manual"),
                              std::optional<QString> reason = std::nullopt) {
    // Kind, amount and id are the same for all attempts, which is why the test below can expect
    // one title, "Pin € 12,35" from 1235 cents, for each status.
    return PosPaymentAttemptView{
        QStringLiteral("a1"), QStringLiteral("card"), QStringLiteral("card"), provider, 1235, status,
        std::move(reason)};
}

TEST(PosCheckoutPartsRulesTest, AttemptRowsByStatus) {
    struct Case {
        PosPaymentAttemptView attempt;
        QString statusText;
        QString tone;
        // The three actions a row can offer: try again, cancel, and mark as paid by hand.
        bool retry, cancel, manual;
    };
    // A failed attempt shows its own reason when it has one and the general text otherwise.
    // Completing by hand needs both the status "created" and the provider "manual"; the same
    // status on ccv_its can just be cancelled. A timeout and an attempt awaiting reconciliation
    // can be retried but no longer cancelled, and both warn the operator to check first.
    const std::vector<Case> cases = {
        {attempt("in_progress"), "Bezig met betalen…", "default", true, true, false},
        {attempt("completed"), "Betaald", "success", false, false, false},
        {attempt("failed"), "Betaling mislukt", "error", true, false, false},
        {attempt("failed", "ccv_its", QStringLiteral("Kaart geweigerd")), "Kaart geweigerd", "error", true,
         false, false},
        {attempt("timeout"), "Controleer de terminal", "warning", true, false, false},
        {attempt("requires_reconciliation"), "Onbekende status - controleer de betaling", "warning", true,
         false, false},
        {attempt("created"), "Gestart", "default", false, true, true},
        {attempt("created", "ccv_its"), "Gestart", "default", false, true, false},
        {attempt("authorized", "ccv_its"), "Gestart", "default", false, true, false},
        {attempt("cancelled"), "Geannuleerd", "default", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attempt.status.toStdString() + "/" + c.attempt.provider.toStdString());
        const CheckoutAttemptRow row = checkoutAttemptRow(c.attempt);
        EXPECT_EQ(row.id, "a1");
        EXPECT_EQ(row.title, "Pin € 12,35");
        EXPECT_EQ(row.statusText, c.statusText);
        EXPECT_EQ(row.iconTone, c.tone);
        EXPECT_FALSE(row.icon.isEmpty());
        // Just the attempt that is still in progress has a turning icon; "created" and
        // "authorized" stand still.
        EXPECT_EQ(row.spinning, c.attempt.status == "in_progress");
        EXPECT_EQ(row.canRetry, c.retry);
        EXPECT_EQ(row.canCancel, c.cancel);
        EXPECT_EQ(row.canCompleteManual, c.manual);
    }
    // The last pair shows the fallback: a method without a Dutch name is shown under its own code.
    const std::vector<std::pair<QString, QString>> names = {{"cash", "Contant"},
                                                            {"card", "Pin"},
                                                            {"voucher", "Kadobon"},
                                                            {"account", "Op rekening"},
                                                            {"ideal", "ideal"}};
    for (const auto& [method, name] : names)
        EXPECT_EQ(betaalwijzeNaam(method), name);
}

TEST(PosCheckoutPartsRulesTest, OverpaymentChoice) {
    // 20,00 typed in cash against 12,35: both cash chips with 7,65, nothing chosen yet.
    CheckoutOverpaymentInput cash;
    cash.cashSelected = true;
    // 2000 − 1235 = 765 cents. The view receives the difference already worked out and does not
    // calculate it.
    cash.pendingExtraCents = 765;
    cash.keypadKeyHeight = 80;
    CheckoutOverpaymentView view = checkoutOverpaymentView(cash);
    EXPECT_TRUE(view.showCash);
    EXPECT_FALSE(view.showCard);
    EXPECT_EQ(view.title, "Verwerk overschot");
    // In the roomy form the amount is on a second line of the chip; the compact form below puts it
    // after two spaces on the same line.
    EXPECT_EQ(view.cashChangeText, "Wisselgeld\n€ 7,65");
    EXPECT_EQ(view.cashTipText, "Fooi\n€ 7,65");
    EXPECT_FALSE(view.cashChangeSelected || view.cashTipSelected);
    EXPECT_EQ(view.chipHeight, 72); // the keypad key height held to 52 … 72

    // The same input again, now compact and with the tip chosen. The keypad key height is still
    // 80, yet the chip is 44: the compact form does not follow the keypad.
    cash.compact = true;
    cash.cashResolution = QStringLiteral("tip");
    view = checkoutOverpaymentView(cash);
    EXPECT_EQ(view.title, "Wisselgeld of fooi?");
    EXPECT_EQ(view.cashChangeText, "Wisselgeld  € 7,65");
    EXPECT_EQ(view.chipHeight, 44);
    EXPECT_TRUE(view.cashTipSelected);
    EXPECT_FALSE(view.cashChangeSelected);

    // A completed card attempt that overpaid shows the card part even while cash is selected.
    CheckoutOverpaymentInput card;
    card.cashSelected = true;
    // This excess comes from a payment that has already gone through, so it takes precedence over
    // the cash choice.
    card.completedElectronicExcessCents = 250;
    card.compact = true;
    card.keypadKeyHeight = 40;
    card.electronicResolution = QStringLiteral("cashback");
    view = checkoutOverpaymentView(card);
    EXPECT_FALSE(view.showCash);
    EXPECT_TRUE(view.showCard);
    EXPECT_EQ(view.title, "Cashback of fooi?");
    EXPECT_EQ(view.cardCashbackText, "Cashback  € 2,50");
    EXPECT_TRUE(view.cardCashbackSelected);
    card.compact = false;
    // Out of the compact form the key height of 40 lies below the lower bound and is raised to 52,
    // the counterpart of 80 being cut to 72 above.
    EXPECT_EQ(checkoutOverpaymentView(card).chipHeight, 52);

    // Nothing to choose: no extra, or an extra with neither method selected.
    CheckoutOverpaymentInput none;
    // Both conditions are needed: first an extra without a method, then a method without an extra.
    // Neither gives anything to show.
    none.pendingExtraCents = 500;
    EXPECT_FALSE(checkoutOverpaymentView(none).visible());
    none.cardSelected = true;
    none.pendingExtraCents = 0;
    EXPECT_FALSE(checkoutOverpaymentView(none).visible());
}

TEST(PosCheckoutPartsRulesTest, CustomerBanner) {
    // The arguments are the name, the customer id, whether buying on account is allowed, the open
    // amount in cents and the number of open invoices. The name is trimmed, and one invoice takes
    // the singular "factuur".
    EXPECT_EQ(checkoutCustomerBanner(QStringLiteral(" Jansen "), QStringLiteral("c1"), true, 4500, 1),
              (CheckoutCustomerBannerView{true, "Jansen", {"Open: € 45,00 · 1 factuur"}}));
    // Not being allowed to buy on account adds a line below the open amount and does not replace
    // it.
    EXPECT_EQ(checkoutCustomerBanner(QStringLiteral("Jansen"), QStringLiteral("c1"), false, 4500, 3),
              (CheckoutCustomerBannerView{
                  true, "Jansen", {"Open: € 45,00 · 3 facturen", "Mag niet op rekening kopen"}}));
    // A name without an id: no extra lines; an id with an empty name: no customer.
    EXPECT_EQ(checkoutCustomerBanner(QStringLiteral("Jansen"), std::nullopt, false, 4500, 3),
              (CheckoutCustomerBannerView{true, "Jansen", {}}));
    // A name of spaces counts as no name, and the missing name wins over the id: the debt of €
    // 45,00 is not shown either.
    EXPECT_EQ(checkoutCustomerBanner(QStringLiteral("  "), QStringLiteral("c1"), false, 4500, 3),
              (CheckoutCustomerBannerView{false, "Geen klant gekoppeld aan deze bon", {}}));
    EXPECT_EQ(checkoutCustomerBanner(std::nullopt, std::nullopt, true, 0, 0).nameText,
              "Geen klant gekoppeld aan deze bon");

    EXPECT_EQ(checkoutTileMeasures(false).inset, 12);
    EXPECT_EQ(checkoutTileMeasures(true).inset, 9);
    EXPECT_EQ(checkoutTileMeasures(true).labelGap, 2);
    // Fixes the relation between the two sizes and not the sizes themselves, so the fonts can
    // change as long as the compact one stays smaller.
    EXPECT_LT(checkoutTileMeasures(true).headlineFontSize, checkoutTileMeasures(false).headlineFontSize);
}

TEST(PosCheckoutPartsRulesTest, MethodGridRows) {
    EXPECT_TRUE(checkoutMethodRows(0).isEmpty());
    // Each pair holds the option indexes of the left and right button. With an odd count the last
    // right cell is −1, which means empty and must not be used as an index.
    EXPECT_EQ(checkoutMethodRows(5), (QList<QPair<int, int>>{{0, 1}, {2, 3}, {4, -1}}));
    EXPECT_EQ(checkoutMethodRows(2), (QList<QPair<int, int>>{{0, 1}}));
    // A requested height of 0 means that none was given, so the second argument, 68, is used; any
    // real height such as 56 goes before it.
    EXPECT_EQ(checkoutMethodButtonHeight(0, 68), 68);
    EXPECT_EQ(checkoutMethodButtonHeight(56, 68), 56);
}

TEST(PosCheckoutPartsRulesTest, ElectronicPaymentViewPerPhase) {
    // With all six actions offered, the phase alone decides which buttons appear in the table
    // below.
    ElectronicPaymentActionsOffered all{true, true, true, true, true, true};
    struct Case {
        QString phase;
        // close, retry, cancel, confirm, recheck, not paid
        std::array<bool, 6> buttons;
        bool amount;
        QString lead;
    };
    // The operator can cancel while waiting, and retry after a decline or a timeout. After a
    // timeout or in "verify" the outcome is uncertain, so confirming and checking again are
    // offered, and "verify" adds marking as not paid. The amount is shown until the payment ends
    // without success or becomes uncertain.
    const std::vector<Case> cases = {
        {"starting", {false, false, false, false, false, false}, true, "Verbinden met pinautomaat…"},
        {"waiting", {false, false, true, false, false, false}, true, ""},
        {"completed", {false, false, false, false, false, false}, true, ""},
        {"declined", {true, true, false, false, false, false}, false, "Kaart geweigerd"},
        {"cancelled", {true, false, false, false, false, false}, false, ""},
        {"timeout", {true, true, false, true, true, false}, false, "Kaart geweigerd"},
        {"verify", {true, false, false, true, true, true}, false, "Kaart geweigerd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase.toStdString());
        // Message, status text and QR address are the same for all phases, so a phase that leaves
        // one out does so by its own rule. The message has spaces around it and must come out
        // trimmed as the lead.
        const ElectronicPaymentView view = electronicPaymentView(
            c.phase, QStringLiteral(" Kaart geweigerd "), QStringLiteral("Pas ingestoken"),
            QStringLiteral("https://pay.example/x"), all);
        EXPECT_FALSE(view.title.isEmpty());
        EXPECT_EQ((std::array<bool, 6>{view.showClose, view.showRetry, view.showCancel, view.showConfirmPaid,
                                       view.showRecheck, view.showMarkNotPaid}),
                  c.buttons);
        EXPECT_EQ(view.showAmount, c.amount);
        EXPECT_EQ(view.lead, c.lead);
        // The address is passed in each phase, but a code that can be scanned makes sense just
        // while the customer still has to pay.
        EXPECT_EQ(view.showQr, c.phase == "waiting");
        EXPECT_EQ(view.showStatus, c.phase == "waiting" || c.phase == "verify");
    }
    // An action the caller does not offer is not shown, whatever the phase allows.
    const ElectronicPaymentView verify = electronicPaymentView("verify", QString(), QString(), QString(),
                                                               ElectronicPaymentActionsOffered{true});
    // The single true fills the first flag, close, and the other five stay off. The status line is
    // missing too, although "verify" allows it, because no status text was passed.
    EXPECT_TRUE(verify.showClose);
    EXPECT_FALSE(verify.showConfirmPaid || verify.showRecheck || verify.showMarkNotPaid || verify.showStatus);
}

TEST(PosCheckoutPartsRulesTest, GiftCardTextsAndAmounts) {
    // Searching trims and upper-cases what was typed but leaves the dashes where they are, so the
    // code is not regrouped.
    EXPECT_EQ(kadobonZoekCode("  kado-bon1-2345 "), "KADO-BON1-2345");
    // The last two rows share the general message: a code without its own text, and no code at
    // all, must still tell the cashier something.
    const std::vector<std::pair<std::optional<QString>, QString>> errors = {
        {QStringLiteral("gift_card.not_found"), "Kadobon niet gevonden."},
        {QStringLiteral("gift_card.already_redeemed"), "Kadobon is al volledig ingewisseld."},
        {QStringLiteral("gift_card.cancelled"), "Kadobon is geannuleerd."},
        {QStringLiteral("gift_card.expired"), "Kadobon is verlopen."},
        {QStringLiteral("gift_card.no_balance"), "Kadobon heeft geen saldo meer."},
        {QStringLiteral("gift_card.hub_unreachable"), "Hoofdkassa niet bereikbaar. Probeer het zo opnieuw."},
        {QStringLiteral("gift_card.wrong_location"), "Kadobon kon niet worden gevalideerd."},
        {std::nullopt, "Kadobon kon niet worden gevalideerd."},
    };
    for (const auto& [code, message] : errors)
        EXPECT_EQ(kadobonFoutmelding(code), message);
    // 23:30 UTC on 4 March is 5 March in Amsterdam.
    EXPECT_EQ(kadobonGeldigTot(QDateTime(QDate(2027, 3, 4), QTime(23, 30), QTimeZone::utc())), "05-03-2027");

    // The arguments are the card's balance and the amount still open, and the smaller one is
    // redeemed: 1840 of 2500 here, and the full 2500 when 3000 is open.
    EXPECT_EQ(kadobonInwisselBedrag(2500, 1840), 1840);
    EXPECT_EQ(kadobonInwisselBedrag(2500, 3000), 2500);
    // No value, rather than 0, means there is nothing to redeem: the order is paid, it is a
    // refund, or the card is empty.
    EXPECT_EQ(kadobonInwisselBedrag(2500, 0), std::nullopt);
    EXPECT_EQ(kadobonInwisselBedrag(2500, -100), std::nullopt);
    EXPECT_EQ(kadobonInwisselBedrag(0, 1000), std::nullopt);

    // The printer's name is trimmed before it joins the title. A missing name and a blank one both
    // leave the dash out, as the next two checks show.
    EXPECT_EQ(printerFoutTitel(ReceiptPrintOutcome{false, QStringLiteral(" Bonprinter bar ")}),
              "Printerfout — Bonprinter bar");
    EXPECT_EQ(printerFoutTitel(ReceiptPrintOutcome{false, std::nullopt}), "Printerfout");
    EXPECT_EQ(printerFoutTitel(ReceiptPrintOutcome{false, QStringLiteral("  ")}), "Printerfout");
}

} // namespace pos_checkout_parts_rules_test
