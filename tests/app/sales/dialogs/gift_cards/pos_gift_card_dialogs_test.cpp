// The gift-card dialogs of the sales page against a real card in the example shop's store: the balance
// check (operator guard, empty code, unknown code, a found card) and the redemption, which pays the card's
// balance but at most what remains, and refuses when nothing remains.

#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/dialogs/gift_cards/pos_gift_card_dialog.h"
#include "core/domain/sales/gift_card_entry.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/runtime/clock.h"
#include "core/use_cases/gift_cards/gift_card_service.h"
#include "support/qstring_print.h"

namespace pos_gift_card_dialogs_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

// Stored in upper case, while the tests also type it in lower case and with spaces around it, to
// show that the lookup evens this out.
const QString kGiftCardCode = QStringLiteral("KADO-BON1-2345");

// Issues a card through the real service and then gives it the fixed code, so that the tests know
// what to type. The amount is in cents: 2500 is € 25,00.
GiftCardEntry issueGiftCard(AppDatabase& d, qint64 cents) {
    FixedClock clock(venquil::testing::salesCommandTime());
    GiftCardEntry card = GiftCardService(d, clock).createGiftCard(
        std::nullopt, venquil::testing::kSalesLocation, clock.nowUtc(), QString(), QStringLiteral("sale-0"),
        venquil::testing::kSalesTenant, std::nullopt, cents);
    d.connection().execute("UPDATE gift_cards SET code = ? WHERE id = ?", kGiftCardCode, card.id);
    // Read again after the update, so the returned entry carries the fixed code. The row was made
    // a moment ago, hence the dereference without a check.
    return *GiftCardRepository(d).findById(card.id);
}

class PosGiftCardDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        card = reg.db.run([](AppDatabase& d) { return issueGiftCard(d, 2500); });
        reg.initialize();
        reg.signIn();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
    }

    const PosShellState& state() { return reg.controller().state(); }
    // The balance check and the redemption are both reached through this one accessor; the title
    // and the button texts show which of the two is open.
    PosGiftCardDialogModel& dialog() { return page->giftCardDialog(); }

    // One product at `cents` on the bill and the checkout open.
    void ringUpAndCheckOut(qint64 cents) {
        // The overridden price makes the bill exactly `cents`, whatever the first product of the
        // example shop costs.
        PosAddProductOptions options;
        options.overridePriceCents = cents;
        QCoro::waitFor(reg.controller().addProduct(state().products().first(), options));
        QCoro::waitFor(reg.controller().openCheckout());
        // An ASSERT in a helper ends the helper, not the test that called it; the test runs on
        // with the failure recorded.
        ASSERT_EQ(state().checkoutRemainingCents(), cents);
    }

    // A lookup is over when the dialog is idle and has either a card or a message. Both outcomes
    // return true, so the caller still checks which one it was.
    bool lookedUp() {
        return reg.waitUntil([&] {
            return !dialog().bezig() && (dialog().heeftKaart() || !dialog().foutmelding().isEmpty());
        });
    }

    // Reads the balance from the store, so it shows what was really redeemed and not what the
    // dialog displays.
    qint64 balance() {
        return reg.db.run([id = card.id](AppDatabase& d) {
            return GiftCardRepository(d).findById(id)->remainingValueCents;
        });
    }

    // Declared before the page, and so destroyed after it: the page is built on this register's
    // session.
    SalesRegister reg;
    GiftCardEntry card;
    std::unique_ptr<PosShellPageState> page;
};

TEST_F(PosGiftCardDialogsTest, BalanceCheckNeedsAnOperatorAndShowsTheCard) {
    // Without an operator the dialog stays closed, and the reason appears as a notice on the page
    // instead of a message in the dialog.
    reg.signOut();
    page->_showGiftCardBalanceDialog();
    EXPECT_FALSE(dialog().isOpen());
    ASSERT_TRUE(page->lastNotice());
    EXPECT_EQ(page->lastNotice()->text, "Meld een gebruiker aan om Venquil te gebruiken.");

    reg.signIn();
    page->_showGiftCardBalanceDialog();
    ASSERT_TRUE(dialog().isOpen());
    EXPECT_EQ(dialog().titel(), "Kadobon saldo check");
    EXPECT_EQ(page->modalDepth(), 1);

    // Nothing typed: no lookup, the message at once.
    dialog().actie();
    EXPECT_FALSE(dialog().bezig());
    EXPECT_EQ(dialog().foutmelding(), "Voer een kadoboncode in.");

    dialog().setCode(QStringLiteral("XXXX-0000-0000"));
    dialog().bevestig();
    // Checked before the event loop gets a turn, so the lookup is still under way. The old message
    // about the empty code does not end lookedUp() early, because that also waits for idle.
    EXPECT_TRUE(dialog().bezig());
    EXPECT_FALSE(dialog().actieEnabled()); // a second tap while checking runs nothing
    ASSERT_TRUE(lookedUp());
    EXPECT_EQ(dialog().foutmelding(), "Kadobon niet gevonden.");

    // Lower case with spaces: looked up trimmed and in upper case.
    dialog().setCode(QStringLiteral("  kado-bon1-2345 "));
    dialog().actie();
    // The typed text becomes "KADO-BON1-2345" before it is looked up, and the message of the
    // failed lookup is gone once the card is found.
    ASSERT_TRUE(lookedUp());
    EXPECT_EQ(dialog().foutmelding(), "");
    EXPECT_EQ(dialog().kaartCode(), kGiftCardCode);
    EXPECT_EQ(dialog().saldoLabel() + dialog().saldoWaarde(), "Huidig saldo: € 25,00");
    EXPECT_EQ(dialog().beginwaardeWaarde(), "€ 25,00");
    EXPECT_EQ(dialog().geldigTotWaarde(), ""); // no expiry, no row

    dialog().sluit();
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_TRUE(reg.waitUntil([&] { return page->modalDepth() == 0; }));
}

TEST_F(PosGiftCardDialogsTest, RedemptionTakesTheBalanceAtMostWhatRemains) {
    // The amount redeemed is the smaller of bill and balance. With € 25,00 on the card, a bill of
    // 1840 takes 1840 and leaves 660; a bill of 3000 takes 2500 and leaves 0.
    struct Case {
        qint64 billCents;
        qint64 redeemed;
        qint64 balanceAfter;
    };
    for (const Case& c : {Case{1840, 1840, 660}, Case{3000, 2500, 0}}) {
        SCOPED_TRACE(c.billCents);
        // Each case has its own register and its own card, so the full balance is there again and
        // the order has a single payment attempt.
        SalesRegister fresh;
        const GiftCardEntry issued = fresh.db.run([](AppDatabase& d) { return issueGiftCard(d, 2500); });
        fresh.initialize();
        fresh.signIn();
        PosShellPageState freshPage(*fresh.session, false);
        PosAddProductOptions options;
        options.overridePriceCents = c.billCents;
        QCoro::waitFor(fresh.controller().addProduct(fresh.controller().state().products().first(), options));
        QCoro::waitFor(fresh.controller().openCheckout());
        // Noted before paying, because the first case pays the bill in full and the active order
        // need not be the same afterwards.
        const QString orderId = *fresh.controller().state().activeOrderId();

        bool done = false;
        // Named, so its captures outlive the coroutine.
        const auto redeemFlow = [&]() -> QCoro::Task<void> {
            co_await freshPage._showGiftCardRedeemDialog(QStringLiteral("voucher"));
            done = true;
        };
        // Started without waiting, since the flow ends after the dialog has been answered and the
        // test itself gives those answers. A blocking wait here would never return.
        auto redeeming = redeemFlow();
        PosGiftCardDialogModel& redeem = freshPage.giftCardDialog();
        ASSERT_TRUE(redeem.isOpen());
        EXPECT_EQ(redeem.titel(), "Kadobon inwisselen");
        EXPECT_EQ(redeem.actieTekst(), "Controleren");
        EXPECT_EQ(redeem.sluitTekst(), "Annuleren");
        redeem.setCode(QStringLiteral("kado-bon1-2345"));
        // The first press looks the card up, the second redeems it. The button text marks the
        // step: "Controleren" turns into "Inwisselen" when a card has been found.
        redeem.actie();
        ASSERT_TRUE(fresh.waitUntil([&] { return redeem.heeftKaart(); }));
        EXPECT_EQ(redeem.saldoLabel() + redeem.saldoWaarde(), "Saldo: € 25,00");
        EXPECT_EQ(redeem.actieTekst(), "Inwisselen");
        redeem.actie();
        EXPECT_FALSE(redeem.isOpen()); // the dialog closes first
        // Both the end of the flow and an idle controller are awaited before the payment is read
        // from the store.
        ASSERT_TRUE(fresh.waitUntil([&] { return done && !fresh.controller().state().isBusy(); }));

        const auto attempts = fresh.db.run(
            [orderId](AppDatabase& d) { return PaymentAttemptRepository(d).listByOrderId(orderId); });
        ASSERT_EQ(attempts.size(), 1u);
        // The method is the text that was passed to the redeem call.
        EXPECT_EQ(attempts[0].method, "voucher");
        EXPECT_EQ(attempts[0].amountCents, c.redeemed);
        EXPECT_EQ(attempts[0].status, "completed");
        EXPECT_EQ(fresh.db.run([&](AppDatabase& d) {
            return GiftCardRepository(d).findById(issued.id)->remainingValueCents;
        }),
                  c.balanceAfter);
        EXPECT_EQ(freshPage.modalDepth(), 0);
    }
}

TEST_F(PosGiftCardDialogsTest, RedemptionRefusesWithNothingLeftAndRevalidatesOnEnter) {
    // No checkout open: nothing remains, so nothing opens and nothing is redeemed.
    QCoro::waitFor(page->_showGiftCardRedeemDialog(QStringLiteral("voucher")));
    // The call above could be waited for outright, because a refusal returns without a dialog to
    // answer.
    EXPECT_FALSE(dialog().isOpen());
    ASSERT_TRUE(page->lastNotice());
    EXPECT_EQ(page->lastNotice()->text, "Er staat niets meer open om met een kadobon te betalen.");
    EXPECT_EQ(balance(), 2500);

    ringUpAndCheckOut(1000);
    bool done = false;
    const auto redeemFlow = [&]() -> QCoro::Task<void> {
        co_await page->_showGiftCardRedeemDialog(QStringLiteral("voucher"));
        done = true;
    };
    auto redeeming = redeemFlow();
    dialog().actie();
    EXPECT_EQ(dialog().foutmelding(), "Voer een kadoboncode in.");
    dialog().setCode(kGiftCardCode);
    dialog().bevestig();
    ASSERT_TRUE(reg.waitUntil([&] { return dialog().heeftKaart(); }));

    // Enter with a code no card has: the card panel goes, the message shows, "Controleren" is back.
    dialog().setCode(QStringLiteral("ABCD-EFGH-IJKL"));
    // With a card on show, the action button would redeem it. Confirming with Enter looks up the
    // typed code instead, so a changed code cannot be paid with the card found earlier.
    dialog().bevestig();
    // The message was emptied when the first card was found, so a text here belongs to the new
    // lookup.
    ASSERT_TRUE(reg.waitUntil([&] { return !dialog().foutmelding().isEmpty(); }));
    EXPECT_FALSE(dialog().heeftKaart());
    EXPECT_EQ(dialog().foutmelding(), "Kadobon niet gevonden.");
    EXPECT_EQ(dialog().actieTekst(), "Controleren");

    // Cancelled: nothing redeemed.
    dialog().sluit();
    // Closing the dialog is what lets the suspended flow run to its end; only then are the balance
    // and the open amount compared.
    ASSERT_TRUE(reg.waitUntil([&] { return done; }));
    EXPECT_EQ(balance(), 2500);
    EXPECT_EQ(state().checkoutRemainingCents(), 1000);
}

} // namespace pos_gift_card_dialogs_test
