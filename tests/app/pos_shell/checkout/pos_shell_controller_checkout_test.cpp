// The checkout through the controller: opening it over the order's stored payments, the amount keypad and
// quick cash, the overpayment choices per method, on-account and rounded cash payments, closing, the check
// that a table order is still this register's, and keeping the result view.

#include "app/pos_shell/pos_shell_controller.h"

#include "app/pos_shell/pos_shell_controller_fixture.h"
#include "core/domain/sales/order_entries.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace venquil;

namespace pos_shell_controller_checkout_test {

// The helpers write payments and tables straight into the database, past the controller. A test
// must therefore let the controller read again, by opening the checkout or refreshing the tables,
// before its state can show what was stored.
class PosShellCheckoutTest : public venquil::pos_shell_controller_fixture::ExampleShopController {
protected:
    PosShellController& startedWithoutWaits() {
        PosShellController& c = started();
        // The replacement returns without suspending, so a timed wait in the controller is over as
        // soon as it begins. A test that needs to see the state during such a wait has to install
        // its own sleep instead.
        c.setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        return c;
    }

    // One article at the given price on a new direct sale; the order id.
    QString ringUp(qint64 cents) {
        PosAddProductOptions options;
        // The override makes the bill independent of the article's own price, so the sums in the
        // tests can be worked out from the argument alone.
        options.overridePriceCents = cents;
        QCoro::waitFor(controller->addProduct(product(QStringLiteral("prod-cola")), options));
        EXPECT_EQ(error(), QString());
        EXPECT_EQ(state().totalCents(), cents);
        return activeOrder();
    }

    // Stores the attempt through the repository, not through a payment, so a test can create any
    // status, such as a failed card payment or one made before a restart. Nothing is finalized by
    // storing it.
    void storeAttempt(const QString& orderId, const QString& method, qint64 cents,
                      const QString& status = QStringLiteral("completed"),
                      std::optional<QString> paymentMethodId = std::nullopt) {
        PaymentAttemptEntry attempt;
        // The counter is raised first, giving att-1, att-2 and so on. The idempotency key is built
        // from this id, so it differs per attempt as well.
        attempt.id = QStringLiteral("att-%1").arg(++_attempts);
        attempt.orderId = orderId;
        attempt.amountCents = cents;
        attempt.currency = QStringLiteral("EUR");
        attempt.method = method;
        // Without an explicit payment method id the method's own name serves as one, as with
        // "cash" and "card".
        attempt.paymentMethodId = paymentMethodId ? paymentMethodId : std::optional<QString>(method);
        attempt.provider = QStringLiteral("manual");
        attempt.status = status;
        attempt.idempotencyKey = attempt.id + QStringLiteral("-key");
        // Each attempt is dated one second after the previous one, so the times rise in the order
        // of storing. The opening test reads the attempts by index and expects that same order.
        attempt.createdAt = attempt.updatedAt = venquil::testing::salesCommandTime().addSecs(_attempts);
        db.run([attempt](AppDatabase& d) { PaymentAttemptRepository(d).create(attempt); });
    }

    // Reads the database rather than the controller's state, so a check on it proves what was
    // really recorded for the order.
    std::vector<PaymentAttemptEntry> storedAttempts(const QString& orderId) {
        return db.run(
            [orderId](AppDatabase& d) { return PaymentAttemptRepository(d).listByOrderId(orderId); });
    }

    // The five summary values as the state holds them: finalize, cash excess, electronic excess, paid, open.
    std::tuple<bool, qint64, qint64, qint64, qint64> summary() const {
        // Comparing all five at once catches a change that corrects one value and upsets another.
        // Amounts are in cents.
        return {state().checkoutCanFinalize(), state().checkoutCompletedCashExcessCents(),
                state().checkoutCompletedElectronicExcessCents(), state().checkoutPaidCents(),
                state().checkoutRemainingCents()};
    }

    // Makes the active direct sale a bill of table-1 and lets the controller see it as one.
    void moveOntoTable(const QString& orderId) {
        db.run([orderId](AppDatabase& d) {
            OrderFoundationRepository orders(d);
            OrderFoundationEntry order = *orders.findById(orderId);
            order.orderType = QStringLiteral("table");
            order.tableId = QStringLiteral("table-1");
            orders.update(order);
        });
        // The order was changed behind the controller's back; this refresh makes it pick up the
        // new type and table, which the two checks below confirm.
        QCoro::waitFor(controller->refreshTables());
        // A failed ASSERT here leaves this helper only, so the calling test would still run on.
        ASSERT_EQ(state().activeOrderType(), std::optional<QString>("table"));
        ASSERT_EQ(state().activeTableId(), std::optional<QString>("table-1"));
    }

    // Records which bills lie on table-1 according to the shared table state. A second call in the
    // same test writes the same table again, so its list of bills takes the place of the earlier
    // one.
    void storeOpenTable(const QStringList& orderIds) {
        OpenTableStateEntry open;
        open.tableId = QStringLiteral("table-1");
        open.tenantId = venquil::testing::kSalesTenant;
        open.locationId = venquil::testing::kSalesLocation;
        open.status = QStringLiteral("occupied");
        open.activeOrderIds = orderIds;
        open.openedAt = open.updatedAt = venquil::testing::salesCommandTime();
        db.run([open](AppDatabase& d) { OpenTableStateRepository(d).upsert(open); });
    }

private:
    int _attempts = 0;
};

// Covers what opening resets (method, intent, typed amount, overpayment choice, pager number)
// against what it loads from the database (the attempts and the sums made from them).
TEST_F(PosShellCheckoutTest, OpeningShowsTheStoredPaymentsOnCashAndClosingKeepsThem) {
    PosShellController& c = startedWithoutWaits();
    QCoro::waitFor(c.openCheckout());
    EXPECT_FALSE(state().isCheckoutOpen()) << "no order, no checkout";

    const QString orderId = ringUp(1800);
    // The failed attempt is for the whole bill, so counting it by mistake would show the sale as
    // paid. It must be listed but add nothing.
    storeAttempt(orderId, QStringLiteral("card"), 1800, QStringLiteral("failed"));
    storeAttempt(orderId, QStringLiteral("cash"), 500);
    // This choice, the card method on account and the typed 5 are leftovers put there on purpose.
    // Without them the checks after opening would also pass if opening reset nothing.
    c.setCheckoutCashOverpaymentResolution(QStringLiteral("tip"));
    c.setCheckoutPaymentMethod(QStringLiteral("card"), QStringLiteral("card"), QStringLiteral("ccv_its"),
                               QStringLiteral("account"));
    c.appendCheckoutNumpad(QStringLiteral("5"));

    QCoro::waitFor(c.openCheckout(QStringLiteral("17")));
    EXPECT_EQ(error(), QString());
    EXPECT_TRUE(state().isCheckoutOpen());
    EXPECT_EQ(state().checkoutSettlementIntent(), QStringLiteral("immediate"));
    EXPECT_EQ(state().checkoutSelectedMethod(), QStringLiteral("cash"));
    EXPECT_EQ(state().checkoutSelectedPaymentMethodId(), QStringLiteral("cash"));
    EXPECT_EQ(state().checkoutSelectedProvider(), QStringLiteral("manual"));
    EXPECT_EQ(state().checkoutAmountInput(), QString());
    EXPECT_EQ(state().checkoutCashOverpaymentResolution(), std::nullopt);
    EXPECT_EQ(state().pendingBuzzerNumber(), std::optional<QString>("17"));
    ASSERT_EQ(state().checkoutAttempts().size(), 2);
    EXPECT_EQ(state().checkoutAttempts()[0].status, QStringLiteral("failed"));
    EXPECT_EQ(state().checkoutAttempts()[1].amountCents, 500);
    // Only the completed 500 counts: 1800 - 500 leaves 1300 open, and there is no excess.
    EXPECT_EQ(summary(), std::make_tuple(false, 0LL, 0LL, 500LL, 1300LL));

    EXPECT_TRUE(c.closeCheckout());
    EXPECT_FALSE(state().isCheckoutOpen());
    EXPECT_EQ(state().pendingBuzzerNumber(), std::nullopt);
    // Closing drops the pager number but neither the attempts nor the sums, so the screen still
    // knows what has been paid.
    EXPECT_EQ(state().checkoutAttempts().size(), 2);
    EXPECT_EQ(summary(), std::make_tuple(false, 0LL, 0LL, 500LL, 1300LL));

    // Opened again without a pager number, the old one does not come back.
    QCoro::waitFor(c.openCheckout(QStringLiteral("17")));
    // The checkout is still open from the call before, so this also shows that a second opening
    // without closing first resets the number.
    QCoro::waitFor(c.openCheckout());
    EXPECT_EQ(state().pendingBuzzerNumber(), std::nullopt);
}

// Both bills have nothing left to pay when the checkout opens, yet only the one with a stored
// payment is finalized by opening. A free bill waits for an explicit step.
TEST_F(PosShellCheckoutTest, OpeningFinalizesAtOnceOnlyWhenStoredPaymentsCoverTheBill) {
    PosShellController& c = startedWithoutWaits();
    // A bill of 0 may be finalized, but opening the checkout does not do it by itself.
    const QString free = ringUp(0);
    QCoro::waitFor(c.openCheckout());
    EXPECT_EQ(summary(), std::make_tuple(true, 0LL, 0LL, 0LL, 0LL));
    EXPECT_EQ(order(free)->status, QStringLiteral("open"));
    EXPECT_FALSE(state().checkoutResultVisible());
    // Puts the free bill away so that the next article starts a sale of its own instead of joining
    // this one.
    QCoro::waitFor(c.clearOrder());

    // Paid before a restart: the checkout finds the payment and finalizes the sale.
    const QString paid = ringUp(1000);
    storeAttempt(paid, QStringLiteral("cash"), 1000);
    QCoro::waitFor(c.openCheckout());
    EXPECT_EQ(order(paid)->status, QStringLiteral("finalized"));
}

// A key counts when it is one digit from 0 to 9 or "00"; "12", "000", a letter, a sign and an
// Arabic-Indic digit are ignored. Input is cut at six digits, so 12345 followed by "00" keeps just
// one zero and gives 123450. Leading zeros stay as typed, and backspace on an empty amount does
// nothing.
TEST_F(PosShellCheckoutTest, TheKeypadTypesWholeCentsOfAtMostSixDigits) {
    PosShellController& c = startedWithoutWaits();
    // "<" is the backspace key, "C" the clear key.
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{"1", "2", "3", "4", "5", "6", "7"}, "123456"},
        {{"1", "2", "3", "4", "5", "00"}, "123450"},
        {{"00", "7"}, "007"},
        {{"1", "a", "12", "000", "", " ", "-", "٣", "2"}, "12"},
        {{"1", "2", "<"}, "1"},
        {{"<", "4"}, "4"},
        {{"9", "9", "C", "3"}, "3"},
    };
    for (const auto& [keys, expected] : cases) {
        SCOPED_TRACE(keys.join(QLatin1Char(' ')).toStdString());
        // The cases share one controller, so each has to begin with an empty amount.
        c.clearCheckoutNumpad();
        for (const QString& key : keys) {
            if (key == QLatin1String("<"))
                c.backspaceCheckoutNumpad();
            else if (key == QLatin1String("C"))
                c.clearCheckoutNumpad();
            else
                c.appendCheckoutNumpad(key);
        }
        EXPECT_EQ(state().checkoutAmountInput(), expected);
    }
}

TEST_F(PosShellCheckoutTest, QuickCashAddsUpToTheTypedAmountAndStopsAt999999) {
    PosShellController& c = startedWithoutWaits();
    ringUp(1800);
    QCoro::waitFor(c.openCheckout());

    // Without an argument and with nothing typed, the amount still to pay is filled in, here the
    // whole bill of 1800.
    c.applyQuickCashAmount();
    EXPECT_EQ(state().checkoutAmountInput(), QStringLiteral("1800")) << "nothing typed: the open amount";

    c.clearCheckoutNumpad();
    c.applyQuickCashAmount(2000);
    // A second note of 2000 is added to the first instead of replacing it: 2000 + 2000 = 4000.
    c.applyQuickCashAmount(2000);
    EXPECT_EQ(state().checkoutAmountInput(), QStringLiteral("4000"));
    // Zero and negative amounts leave a typed amount as it is.
    c.applyQuickCashAmount(0);
    c.applyQuickCashAmount(-500);
    EXPECT_EQ(state().checkoutAmountInput(), QStringLiteral("4000"));

    c.clearCheckoutNumpad();
    // The keys type 999000. Adding 5000 would make 1004000, which has seven digits, so the result
    // stops at 999999, the largest amount the keypad itself can hold.
    for (const char* key : {"9", "9", "9", "0", "00"})
        c.appendCheckoutNumpad(QString::fromLatin1(key));
    c.applyQuickCashAmount(5000);
    EXPECT_EQ(state().checkoutAmountInput(), QStringLiteral("999999"));

    // A typed 0 counts as nothing; a sum of nothing stays empty.
    c.clearCheckoutNumpad();
    c.appendCheckoutNumpad(QStringLiteral("0"));
    c.applyQuickCashAmount(0);
    EXPECT_EQ(state().checkoutAmountInput(), QString());
}

// An excess blocks finalizing until the cashier says what to do with it. That choice survives
// selecting the same method again, but not a switch to another method or intent, so a choice made
// for one way of paying can't carry over to the next.
TEST_F(PosShellCheckoutTest, AnOverpaymentChoiceHoldsOnlyForTheSameMethodAndIntent) {
    PosShellController& c = startedWithoutWaits();
    const QString orderId = ringUp(1000);
    storeAttempt(orderId, QStringLiteral("card"), 600);
    storeAttempt(orderId, QStringLiteral("cash"), 500);
    QCoro::waitFor(c.openCheckout());
    // 600 by card plus 500 in cash is 1100 on a bill of 1000. The 100 too much is counted as cash
    // excess, because the card part alone stays below the bill.
    EXPECT_EQ(summary(), std::make_tuple(false, 100LL, 0LL, 1100LL, 0LL));

    c.setCheckoutCashOverpaymentResolution(QStringLiteral("change"));
    EXPECT_TRUE(state().checkoutCanFinalize());
    // The leading blank is deliberate: the method is compared after trimming, so this is still
    // cash and the choice stays.
    c.setCheckoutPaymentMethod(QStringLiteral(" cash"), QStringLiteral("cash"), QStringLiteral("manual"),
                               QStringLiteral("immediate"));
    EXPECT_EQ(state().checkoutCashOverpaymentResolution(), std::optional<QString>("change"));
    EXPECT_TRUE(state().checkoutCanFinalize());

    // No payment method id is given, so the method's name is taken for it, as the check on the id
    // shows.
    c.setCheckoutPaymentMethod(QStringLiteral("card"), std::nullopt, QStringLiteral("manual"),
                               QStringLiteral("immediate"));
    EXPECT_EQ(state().checkoutSelectedMethod(), QStringLiteral("card"));
    EXPECT_EQ(state().checkoutSelectedPaymentMethodId(), QStringLiteral("card"));
    EXPECT_EQ(state().checkoutCashOverpaymentResolution(), std::nullopt);
    EXPECT_FALSE(state().checkoutCanFinalize());

    c.setCheckoutCashOverpaymentResolution(QStringLiteral("tip"));
    // There is no electronic excess here, so the cash choice is the one that permits finalizing.
    // This one is set so that clearing can be seen to drop both.
    c.setCheckoutElectronicOverpaymentResolution(QStringLiteral("cashback"));
    EXPECT_TRUE(state().checkoutCanFinalize());
    c.clearCheckoutOverpaymentResolutions();
    EXPECT_EQ(state().checkoutCashOverpaymentResolution(), std::nullopt);
    EXPECT_EQ(state().checkoutElectronicOverpaymentResolution(), std::nullopt);
    EXPECT_FALSE(state().checkoutCanFinalize());

    // A change of intent alone also drops the choices; on account the sale may always be finalized.
    c.setCheckoutCashOverpaymentResolution(QStringLiteral("tip"));
    c.setCheckoutPaymentMethod(QStringLiteral("card"), QStringLiteral("pin-2"), QStringLiteral("manual"),
                               QStringLiteral("account"));
    EXPECT_EQ(state().checkoutSelectedPaymentMethodId(), QStringLiteral("pin-2"));
    EXPECT_EQ(state().checkoutCashOverpaymentResolution(), std::nullopt);
    // On account no excess is reported, although the stored payments still add up to 1100. With no
    // excess there is no choice to wait for, and finalizing is allowed.
    EXPECT_EQ(summary(), std::make_tuple(true, 0LL, 0LL, 1100LL, 0LL));
}

// A card excess is kept apart from a cash excess, and each needs its own choice.
TEST_F(PosShellCheckoutTest, ACardOverpaymentWaitsForTipOrCashback) {
    PosShellController& c = startedWithoutWaits();
    const QString orderId = ringUp(1000);
    storeAttempt(orderId, QStringLiteral("card"), 1200);
    QCoro::waitFor(c.openCheckout());
    // 1200 by card on a bill of 1000 leaves 200 as electronic excess.
    EXPECT_EQ(summary(), std::make_tuple(false, 0LL, 200LL, 1200LL, 0LL));
    // A choice for cash doesn't answer an electronic excess, so finalizing stays blocked until the
    // electronic choice is made.
    c.setCheckoutCashOverpaymentResolution(QStringLiteral("change"));
    EXPECT_FALSE(state().checkoutCanFinalize());
    c.setCheckoutElectronicOverpaymentResolution(QStringLiteral("tip"));
    EXPECT_TRUE(state().checkoutCanFinalize());
}

// Paying 1000 on 1002 leaves two cents that can't be paid in coins of five cents. If those two
// cents counted as open, the sale would never finish, so the stored attempt must stay at 1000 and
// the order must still be finalized.
TEST_F(PosShellCheckoutTest, ARoundedDownCashPaymentCoversTheSale) {
    PosShellController& c = startedWithoutWaits();
    const QString orderId = ringUp(1002);
    QCoro::waitFor(c.openCheckout());
    for (const char* key : {"1", "0", "00"})
        c.appendCheckoutNumpad(QString::fromLatin1(key));
    QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                    QStringLiteral("manual")));
    EXPECT_EQ(error(), QString());
    const std::vector<PaymentAttemptEntry> attempts = storedAttempts(orderId);
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0].amountCents, 1000);
    EXPECT_EQ(attempts[0].status, QStringLiteral("completed"));
    // The cash method rounds to five cents: 1000 settles 1002, so the sale was finalized.
    EXPECT_EQ(order(orderId)->status, QStringLiteral("finalized"));
}

// Selecting the account method goes through the same call as a payment but must not leave an
// attempt behind.
TEST_F(PosShellCheckoutTest, AnOnAccountCheckoutMakesNoPayment) {
    PosShellController& c = startedWithoutWaits();
    const QString orderId = ringUp(1250);
    QCoro::waitFor(c.openCheckout());
    // A typed amount would be paid with any ordinary method; here it shows that even then no
    // attempt is stored.
    c.appendCheckoutNumpad(QStringLiteral("5"));
    QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("account"), QStringLiteral("op-rekening"),
                                                    QStringLiteral("manual")));
    EXPECT_TRUE(storedAttempts(orderId).empty());
}

// Closing halfway through a card payment would hide a payment whose outcome is still unknown, so
// the controller refuses it and the checkout stays open.
TEST_F(PosShellCheckoutTest, ClosingIsRefusedWhileACardPaymentIsUnderWay) {
    PosShellController& c = startedWithoutWaits();
    ringUp(1000);
    QCoro::waitFor(c.openCheckout());
    c.setCheckoutPaymentMethod(QStringLiteral("card"), QStringLiteral("card"), QStringLiteral("multisafepay"),
                               QStringLiteral("immediate"));

    // Whenever the payment is under way the screen tries to close; the cloud terminal is not set up here, so
    // the payment fails right after it started.
    int refused = 0;
    int tries = 0;
    // The handler runs inside the controller's own state change, which is how the test reaches
    // phases that are over before the payment call returns.
    QObject::connect(&c, &PosShellController::stateChanged, [&] {
        const auto phase = state().electronicPaymentPhase();
        if (phase != ElectronicPaymentPhase::starting && phase != ElectronicPaymentPhase::waiting &&
            phase != ElectronicPaymentPhase::verify)
            return;
        ++tries;
        // closeCheckout reports a refusal by returning false, so each refusal adds one.
        refused += c.closeCheckout() ? 0 : 1;
        EXPECT_TRUE(state().isCheckoutOpen());
    });
    QCoro::waitFor(c.startCheckoutPayment());
    // Guards against an empty proof: had no payment phase been seen, zero refusals out of zero
    // tries would also be equal.
    EXPECT_GT(tries, 0);
    EXPECT_EQ(refused, tries);
    EXPECT_NE(error(), QString());

    // The failed payment leaves no phase behind, and with that closing is possible again.
    EXPECT_EQ(state().electronicPaymentPhase(), std::nullopt);
    EXPECT_TRUE(c.closeCheckout());
    EXPECT_FALSE(state().isCheckoutOpen());
}

// Before money is taken, the controller compares its order with the bills stored for the table. If
// its order isn't among them, the payment stops with a message and no attempt is stored, so a bill
// can't be paid twice on two registers.
TEST_F(PosShellCheckoutTest, ATableBillIsPaidOnlyWhileThisRegisterStillHoldsIt) {
    PosShellController& c = startedWithoutWaits();
    const QString orderId = ringUp(1000);
    moveOntoTable(orderId);
    QCoro::waitFor(c.openCheckout());

    const QString stale = QStringLiteral(
        "Deze bon is op een andere kassa al afgerekend of overgenomen. Ververs het tafeloverzicht en open de "
        "tafel opnieuw.");
    // Paid elsewhere (the table is free) or taken over (another bill is on it now).
    for (const QStringList& onTable : {QStringList(), QStringList{QStringLiteral("order-elsewhere")}}) {
        SCOPED_TRACE(onTable.join(QLatin1Char(',')).toStdString());
        // The first round stores no table row at all, which is the case of a free table; the
        // second puts a different order on it.
        if (!onTable.isEmpty())
            storeOpenTable(onTable);
        QCoro::waitFor(c.startCheckoutPayment());
        EXPECT_EQ(error(), stale);
        EXPECT_TRUE(storedAttempts(orderId).empty());
    }

    // The order need not be the only bill on the table, nor the first: being in the list is
    // enough.
    storeOpenTable({QStringLiteral("order-elsewhere"), orderId});
    // The keys 4 and "00" make 400, a part of the bill of 1000, so the sale stays open and its
    // attempt can be checked by itself.
    c.appendCheckoutNumpad(QStringLiteral("4"));
    c.appendCheckoutNumpad(QStringLiteral("00"));
    QCoro::waitFor(c.startCheckoutPayment());
    EXPECT_EQ(error(), QString());
    ASSERT_EQ(storedAttempts(orderId).size(), 1u);
    EXPECT_EQ(storedAttempts(orderId)[0].amountCents, 400);
}

// The amount and method on the screen when the payment starts are the ones paid: a key or another method
// pressed while the register still checks the table (a busy register, or one that asks the main register)
// changes nothing of it.
TEST_F(PosShellCheckoutTest, AKeyPressedWhileTheTableIsCheckedDoesNotChangeThePayment) {
    PosShellController& c = startedWithoutWaits();
    const QString orderId = ringUp(1000);
    moveOntoTable(orderId);
    storeOpenTable({orderId});
    QCoro::waitFor(c.openCheckout());
    c.appendCheckoutNumpad(QStringLiteral("4"));
    c.appendCheckoutNumpad(QStringLiteral("00"));
    std::optional<QCoro::Task<void>> paying;
    {
        // The hold lasts until the end of the block and keeps the database from answering, so the
        // payment is still at its table check when the key and the other method come in.
        venquil::testing::WorkerHold hold(db.database());
        // A QCoro task starts running when it is called and returns here at its first wait, so
        // amount and method must have been noted by then. The optional lets the task outlive the
        // block and be awaited after the hold has ended.
        paying.emplace(c.startCheckoutPayment());
        // This key would turn 400 into 4000 if the amount were read only after the check.
        c.appendCheckoutNumpad(QStringLiteral("0"));
        c.setCheckoutPaymentMethod(QStringLiteral("card"), QStringLiteral("pin"), QStringLiteral("manual"),
                                   QStringLiteral("immediate"));
    }
    QCoro::waitFor(std::move(*paying));
    EXPECT_EQ(error(), QString());
    ASSERT_EQ(storedAttempts(orderId).size(), 1u);
    EXPECT_EQ(storedAttempts(orderId)[0].amountCents, 400);
    EXPECT_EQ(storedAttempts(orderId)[0].method, QStringLiteral("cash"));
}

TEST_F(PosShellCheckoutTest, KeepingTheResultOpenWithoutAResultChangesNothing) {
    PosShellController& c = startedWithoutWaits();
    ringUp(1000);
    QCoro::waitFor(c.openCheckout());
    // The spy is made after the checkout has opened, so the count holds signals from the next call
    // alone.
    QSignalSpy changes(&c, &PosShellController::stateChanged);
    c.houdCheckoutResultaatOpen();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(state().checkoutResultVisible());
    EXPECT_TRUE(state().isCheckoutOpen());
}

// After a sale the result view goes away by itself when its wait ends. The same sale is run twice,
// first without the hold to prove that this reset really happens, then with it to prove that it no
// longer does.
TEST_F(PosShellCheckoutTest, KeepingTheResultOpenStopsItsAutomaticReset) {
    PosShellController& c = started();
    // The five-second wait of the result view ends when the test says so; shorter waits pass at once.
    bool released = false;
    int endedResultWaits = 0;
    c.setSleep([&](std::chrono::milliseconds duration) -> QCoro::Task<void> {
        // The length of the wait tells the result view's wait from the shorter ones, which return
        // at once so the sale can be completed.
        if (duration < std::chrono::seconds(5))
            co_return;
        // Looks at the flag every millisecond through the event loop, so the rest of the
        // controller keeps running meanwhile.
        while (!released) {
            auto pausing = QCoro::sleepFor(std::chrono::milliseconds(1));
            co_await pausing;
        }
        ++endedResultWaits;
    });

    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "held" : "not held");
        released = false;
        ringUp(1000);
        QCoro::waitFor(c.openCheckout());
        for (const char* key : {"1", "0", "00"})
            c.appendCheckoutNumpad(QString::fromLatin1(key));
        QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                        QStringLiteral("manual")));
        ASSERT_TRUE(state().checkoutResultVisible()) << error().toStdString();
        // Must come before the wait is released; afterwards the reset could already have hidden
        // the view.
        if (hold)
            c.houdCheckoutResultaatOpen();
        // The counter runs on over both rounds, so the end of this round's wait is recognised by a
        // rise above the value noted here.
        const int ended = endedResultWaits;
        released = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return endedResultWaits > ended; }, 5000));
        if (!hold) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !state().checkoutResultVisible(); }, 5000));
        }
        // Gives a late reset time to show itself; without this pause the held round could pass
        // simply because it looked too early.
        QTest::qWait(20);
        EXPECT_EQ(state().checkoutResultVisible(), hold);
    }
}

} // namespace pos_shell_controller_checkout_test
