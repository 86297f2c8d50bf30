/*
 * Plays the payment overlay through a real controller against loopback peers: payments that fail,
 * time out or lose contact, and the operator actions that settle them. A test starts the
 * controller, opens the checkout and sets the peers' answers before paying, since the fake cloud
 * takes its status answers from fixture members when a request arrives. Outcomes are read from the
 * stored attempts and from the controller's state. Phases and texts already replaced by the end of
 * an operation can only be found in the recorded history of shown states.
 */
#include "pos_shell_controller_payment_fixture.h"

#include "app/pos_shell/checkout/payment_failure_text.h"
#include "support/qstring_print.h"

using namespace venquil;

namespace pos_shell_controller_payment_overlay_test {

using namespace venquil::pos_shell_controller_payment_fixture;

// Adds ways to bring a cloud payment into the two unsettled states the operator can act on:
// requires_reconciliation after lost contact, and in_progress after a poll that ran out. Both need
// an open checkout on the multisafepay provider.
class PosShellPaymentOverlayTest : public PaymentController {
protected:
    // Card payments through the cloud terminal that lost contact: each ends in verify with its attempt
    // waiting for reconciliation. Their cloud order ids, oldest first.
    QStringList payWithoutContact(int count) {
        // cloudAnswer never removes the last entry, so this single 503 answers every status
        // request of all the payments below.
        statusAnswers = {cloudDown()};
        QStringList orderIds;
        for (int i = 0; i < count; ++i) {
            pay();
            // Derived from the stored attempt right after its payment, while that attempt is still
            // the last in the list. Tests use the id as key in statusByOrder, which is matched
            // against the request path.
            orderIds.append(MultisafepayCloudPaymentProvider::merchantOrderIdFor(storedAttempts().back()));
        }
        EXPECT_EQ(phase(), ElectronicPaymentPhase::verify);
        return orderIds;
    }
    // A cloud card payment that keeps running until the poll gives up; the attempt stays in progress.
    PaymentAttemptEntry payUntilTimeout() {
        // The one pending answer repeats, so no status ever settles the payment. With the default
        // settings the 2 s waits return at once, so reaching the limit does not cost those waits
        // in real time.
        statusAnswers = {cloudStatus("initialized")};
        pay();
        EXPECT_EQ(phase(), ElectronicPaymentPhase::timeout);
        return storedAttempts().back();
    }
    void askAgainOverTwo(const char* first, const char* second);
    // Takes the order id from the caller, whereas storedAttempts looks up the active order at each
    // call. A test can thus keep reading the same bill throughout.
    std::vector<PaymentAttemptEntry> attemptsOf(const QString& orderId) {
        return db.run(
            [orderId](AppDatabase& d) { return PaymentAttemptRepository(d).listByOrderId(orderId); });
    }
};

// The retry must copy amount and method from the failed attempt into a new one. Paying 50 cents
// less than the total tells the two amounts apart: with a total of 250 the first payment is 200,
// and the retry must book 200 although 250 is still open.
TEST_F(PosShellPaymentOverlayTest, RetryOfAFailedAttemptPaysTheSameAmountAgain) {
    startedForPayments();
    // The terminal answers over a loopback socket, so the poll's waits must let the event loop
    // run. At the default of 0 they would return without giving it that time.
    realPollWaitMs = 20;
    terminal.setPaymentScript(FakeOpiScript::decline());
    openCardCheckout(QStringLiteral("ccv_its"));
    const QString orderId = activeOrder();
    const qint64 part = state().totalCents() - 50;
    controller->applyQuickCashAmount(part);
    pay();
    const PaymentAttemptEntry failed = attemptsOf(orderId).back();
    ASSERT_EQ(failed.status, "failed");

    // Not in the list: a direct error notice, nothing paid.
    drive(controller->retryCheckoutAttempt(QStringLiteral("no-such-attempt")));
    EXPECT_EQ(feedback(), "Betaling niet gevonden.");
    EXPECT_EQ(state().feedbackKind(), "error");
    EXPECT_EQ(attemptsOf(orderId).size(), 1u);

    terminal.setPaymentScript(FakeOpiScript::approve({}));
    drive(controller->retryCheckoutAttempt(failed.id));
    const std::vector<PaymentAttemptEntry> attempts = attemptsOf(orderId);
    // A second row shows that the retry adds an attempt and leaves the failed one in place.
    ASSERT_EQ(attempts.size(), 2u);
    EXPECT_EQ(attempts.back().amountCents, part); // the failed amount, not the open amount
    EXPECT_EQ(attempts.back().method, "card");
    EXPECT_EQ(attempts.back().paymentMethodId, "card");
    EXPECT_EQ(attempts.back().provider, "ccv_its");
    EXPECT_EQ(attempts.back().status, "completed");
}

// The same command as for a failed attempt, but here the outcome is unknown, so paying again could
// charge twice. onlyAttempt also checks that there is still one row, so no second payment was
// started.
TEST_F(PosShellPaymentOverlayTest, RetryOfAnOpenAttemptAsksItsStatus) {
    startedForPayments();
    openCardCheckout(QStringLiteral("multisafepay"));
    const QStringList orderIds = payWithoutContact(1);
    // Looked up before statusAnswers, which still holds the 503 from the lost contact.
    statusByOrder.insert(orderIds[0], cloudStatus("completed"));
    drive(controller->retryCheckoutAttempt(onlyAttempt().id));
    EXPECT_EQ(onlyAttempt().status, "completed");
    EXPECT_EQ(feedback(), "Status bijgewerkt.");
    EXPECT_EQ(state().checkoutPaidCents(), state().totalCents());
}

TEST_F(PosShellPaymentOverlayTest, WithoutOpenAttemptTheActionsHideTheOverlay) {
    startedForPayments();
    // Stays in the queue as the last answer, so it declines the payment of each round below.
    statusAnswers = {cloudStatus("failed")};
    openCardCheckout(QStringLiteral("multisafepay"));
    const struct {
        const char* name;
        std::function<QCoro::Task<void>()> action;
    } actions[] = {
        {"ask again", [this] { return controller->recheckElectronicPaymentStatus(); }},
        {"confirm", [this] { return controller->confirmPaymentManually(); }},
        {"not paid", [this] { return controller->markElectronicPaymentNotPaid(); }},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        pay(); // declined: the attempt failed, nothing is open
        ASSERT_EQ(phase(), ElectronicPaymentPhase::declined);
        // Drops the start and status requests of the payment itself; what the check below finds
        // can then only come from the action.
        api.clearRequests();
        drive(a.action());
        EXPECT_EQ(phase(), std::nullopt);
        EXPECT_EQ(state().electronicPaymentMessage(), std::nullopt);
        EXPECT_TRUE(api.requests().empty()); // no provider asked
        EXPECT_EQ(storedAttempts().back().status, "failed");
    }
}

// Two cloud card payments lost contact; asking again finds each in the state the cloud now reports.
void PosShellPaymentOverlayTest::askAgainOverTwo(const char* first, const char* second) {
    startedForPayments();
    openCardCheckout(QStringLiteral("multisafepay"));
    const QStringList orderIds = payWithoutContact(2);
    // Each attempt gets its own answer by order id, so the result does not depend on which one is
    // asked first.
    statusByOrder = {{orderIds[0], cloudStatus(first)}, {orderIds[1], cloudStatus(second)}};
    // Clears what the two payments left behind, so the waits and phases checked by the callers
    // belong to the recheck alone.
    sleeps.clear();
    shownPayments.clear();
    drive(controller->recheckElectronicPaymentStatus());
    // This text is shown only while the request runs, so it is sought in the history and not in
    // the final state.
    EXPECT_TRUE(
        statusTextsShown().contains(QString::fromUtf8("Status opvragen bij de betaalprovider\u2026")));
}

TEST_F(PosShellPaymentOverlayTest, AskAgainWithoutAnAnswerAsksToVerify) {
    askAgainOverTwo("initialized", "initialized");
    EXPECT_EQ(phase(), ElectronicPaymentPhase::verify);
    EXPECT_EQ(state().electronicPaymentMessage(), // the message stays
              "Geen contact met de betaalprovider. Kijk op het scherm van de pinautomaat of de betaling is "
              "gelukt.");
    EXPECT_EQ(state().electronicPaymentStatusText(), "Nog geen uitsluitsel van de betaalprovider. Probeer "
                                                     "het zo nog eens, of handel de betaling hieronder "
                                                     "zelf af.");
    // The 1200 ms wait goes with showing a completed payment, and nothing was completed here.
    EXPECT_EQ(sleepsOf(1200ms), 0);
}

// With mixed results the failure decides what the overlay shows, and the completed phase never
// appears. The other payment is still recorded: each was for the full total, so the paid amount
// equals one total.
TEST_F(PosShellPaymentOverlayTest, AskAgainShowsTheFailedOneOfTwo) {
    askAgainOverTwo("completed", "failed");
    EXPECT_EQ(phase(), ElectronicPaymentPhase::declined);
    EXPECT_EQ(state().electronicPaymentMessage(), "Betaling geweigerd door terminal.");
    EXPECT_EQ(state().electronicPaymentStatusText(), std::nullopt);
    EXPECT_FALSE(phaseWasShown(ElectronicPaymentPhase::completed));
    EXPECT_EQ(state().checkoutPaidCents(), state().totalCents());
}

TEST_F(PosShellPaymentOverlayTest, AskAgainFindsBothCompleted) {
    askAgainOverTwo("completed", "completed");
    EXPECT_TRUE(phaseWasShown(ElectronicPaymentPhase::completed));
    // One wait for the two payments together. The virtual sleep returns at once and the overlay is
    // hidden afterwards, so only the history still holds the completed phase.
    EXPECT_EQ(sleepsOf(1200ms), 1);
    EXPECT_EQ(phase(), std::nullopt);
    // An attempt without a known outcome does not lower the open amount, so the second payment was
    // also for the full total. With a total of 250 the two together make 500.
    EXPECT_EQ(state().checkoutPaidCents(), 2 * state().totalCents());
}

TEST_F(PosShellPaymentOverlayTest, ConfirmAsPaidRecordsTheOpenAttempt) {
    startedForPayments();
    openCardCheckout(QStringLiteral("multisafepay"));
    payWithoutContact(1);
    ASSERT_EQ(onlyAttempt().status, "requires_reconciliation");
    shownPayments.clear();
    drive(controller->confirmPaymentManually());
    EXPECT_EQ(onlyAttempt().status, "completed");
    EXPECT_TRUE(phaseWasShown(ElectronicPaymentPhase::completed));
    // sleeps was not cleared, so this also shows that the payment that lost contact made no such
    // wait.
    EXPECT_EQ(sleepsOf(1200ms), 1);
    EXPECT_EQ(phase(), std::nullopt);
    EXPECT_EQ(state().checkoutPaidCents(), state().totalCents());
    EXPECT_TRUE(state().checkoutCanFinalize()); // the sale may now be finalized
}

// The operator confirms while the poll waits; the provider then reports a failure that can no longer be
// recorded. The poll ends with the confirmed payment, not with that refusal.
TEST_F(PosShellPaymentOverlayTest, ConfirmWhileThePollWaitsWins) {
    startedForPayments();
    // Stops the poll inside its first 2 s wait until the test releases it, which gives a fixed
    // moment for the confirmation. Other waits, such as the 1200 ms one, are not held, so the
    // confirmation can run to its end.
    holdPollWaits = true;
    // Served in this order: pending for the first status request, failed for the second and any
    // later one.
    statusAnswers = {cloudStatus("initialized"), cloudStatus("failed")};
    openCardCheckout(QStringLiteral("multisafepay"));
    bool paid = false;
    // Named, so its captures outlive the coroutine's suspension.
    auto pay = [&]() -> QCoro::Task<void> {
        // The fixture's pay(), hidden here by the local name, would block until the payment ended,
        // and that cannot happen while the wait is held.
        auto running = controller->startCheckoutPayment();
        co_await running;
        paid = true;
    };
    auto paying = pay();
    // Must hold before going on, because heldWaits.front() is used below.
    ASSERT_TRUE(FakeOpiTerminal::waitUntil([this] { return heldWaits.size() == 1; }));
    EXPECT_EQ(phase(), ElectronicPaymentPhase::waiting);

    drive(controller->confirmPaymentManually());
    EXPECT_EQ(onlyAttempt().status, "completed");
    // Resumes the poll. Only this wait is released, so a poll that went on to wait again would
    // never set paid.
    heldWaits.front()->finish();
    ASSERT_TRUE(FakeOpiTerminal::waitUntil([&] { return paid; }));

    EXPECT_EQ(onlyAttempt().status, "completed");
    EXPECT_EQ(phase(), std::nullopt);
    EXPECT_EQ(error(), "");
    EXPECT_EQ(feedback(), "Betaling gestart.");
    // The second request proves that the failed answer was really served and still did not change
    // the confirmed attempt.
    EXPECT_EQ(cloudStatusRequests(), 2);
}

TEST_F(PosShellPaymentOverlayTest, CloseAsNotPaidFailsTheOpenAttempt) {
    startedForPayments();
    openCardCheckout(QStringLiteral("multisafepay"));
    payWithoutContact(1);
    drive(controller->markElectronicPaymentNotPaid());
    const PaymentAttemptEntry attempt = onlyAttempt();
    EXPECT_EQ(attempt.status, "failed");
    EXPECT_EQ(attempt.failureReason, "operator.marked_not_paid");
    // The attempt stores a code; the readable text is made from it only for display.
    EXPECT_EQ(posTranslateFailureReason(state().checkoutAttempts().front().failureReason),
              "Door de kassier afgesloten als niet betaald.");
    EXPECT_EQ(phase(), std::nullopt);
    EXPECT_EQ(feedback(), "Betaling afgesloten als niet betaald.");
    EXPECT_EQ(state().checkoutPaidCents(), 0);
}

TEST_F(PosShellPaymentOverlayTest, CancelRequestGoesOnlyToAttemptsInProgress) {
    startedForPayments();
    openCardCheckout(QStringLiteral("multisafepay"));
    // Nothing in progress: nothing changes, not even the status line.
    controller->dismissElectronicPaymentOverlay();
    // A copy, so that it keeps the values from before the cancel call.
    const PosShellState before = state();
    controller->cancelElectronicPayment();
    EXPECT_EQ(state().electronicPaymentStatusText(), before.electronicPaymentStatusText());
    EXPECT_EQ(state().feedbackVersion(), before.feedbackVersion());

    const PaymentAttemptEntry running = payUntilTimeout();
    ASSERT_EQ(running.status, "in_progress");
    controller->cancelElectronicPayment();
    EXPECT_EQ(state().electronicPaymentStatusText(),
              "Annuleerverzoek verzonden. Annuleer indien nodig ook op de terminal.");
    const auto cancelRequested = [this] {
        return std::any_of(api.requests().begin(), api.requests().end(), [](const RecordedRequest& r) {
            return r.method == QLatin1String("POST") && r.path.endsWith(QLatin1String("/cancel"));
        });
    };
    // The cancel call is not awaited, so the request may go out later; waiting here runs the event
    // loop until the cloud has received it.
    EXPECT_TRUE(FakeOpiTerminal::waitUntil(cancelRequested, 5000));
    EXPECT_EQ(onlyAttempt().status, "in_progress"); // the request changes no attempt

    controller->dismissElectronicPaymentOverlay();
    EXPECT_EQ(phase(), std::nullopt);
    EXPECT_EQ(state().electronicPaymentMessage(), std::nullopt);
}

TEST_F(PosShellPaymentOverlayTest, SingleAttemptsAreCompletedOrCancelledByHand) {
    startedForPayments();
    openCardCheckout(QStringLiteral("multisafepay"));
    const PaymentAttemptEntry first = payUntilTimeout();
    drive(controller->cancelCheckoutAttempt(first.id));
    EXPECT_EQ(storedAttempts().front().status, "cancelled");
    EXPECT_EQ(feedback(), "Betaling geannuleerd.");

    const PaymentAttemptEntry second = payUntilTimeout();
    drive(controller->completeManualCheckoutAttempt(second.id));
    EXPECT_EQ(storedAttempts().back().status, "completed");
    EXPECT_EQ(feedback(), "Betaling handmatig voltooid.");
    // Only the second attempt counts; the cancelled first one adds nothing.
    EXPECT_EQ(state().checkoutPaidCents(), second.amountCents);

    // A completed attempt cannot be cancelled: the state machine's refusal is shown.
    drive(controller->cancelCheckoutAttempt(second.id));
    EXPECT_EQ(storedAttempts().back().status, "completed");
    EXPECT_EQ(state().feedbackKind(), "error");
    EXPECT_TRUE(feedback().contains(QStringLiteral("completed -> cancelled"))) << feedback().toStdString();
}

TEST_F(PosShellPaymentOverlayTest, RefundRestIsBookedByHand) {
    startedForPayments();
    // Set before the cola is tapped, so the bill becomes a return with a negative total.
    controller->setPendingReturnSale();
    tap("prod-cola");
    QCoro::waitFor(controller->openCheckout());
    const qint64 total = state().totalCents();
    ASSERT_LT(total, 0);

    // A cloud terminal refuses a refund without its sale.
    controller->setCheckoutPaymentMethod(QStringLiteral("card"), QStringLiteral("card"),
                                         QStringLiteral("multisafepay"), QStringLiteral("immediate"));
    pay();
    EXPECT_EQ(feedback(),
              "Een losse retour kan niet via de pin. Weet je het bonnummer, gebruik dan \"Retour op "
              "bon\": dan gaat het geld terug op de pas. Anders geef je contant terug.");
    EXPECT_TRUE(storedAttempts().empty());

    // The card terminal is not used either: the rest is booked as a manual card payment.
    controller->setCheckoutPaymentMethod(QStringLiteral("card"), QStringLiteral("card"),
                                         QStringLiteral("ccv_its"), QStringLiteral("immediate"));
    controller->appendCheckoutNumpad(QStringLiteral("5"));
    pay();
    // Exactly one row also confirms that the refused cloud refund left none behind.
    const PaymentAttemptEntry attempt = onlyAttempt();
    EXPECT_EQ(attempt.amountCents, total); // the whole rest; the typed amount is not used
    EXPECT_EQ(attempt.provider, "manual");
    EXPECT_EQ(attempt.method, "card");
    EXPECT_EQ(attempt.status, "completed");
    EXPECT_EQ(feedback(), "Retour geboekt.");
    EXPECT_EQ(state().checkoutAmountInput(), "");
    EXPECT_TRUE(state().checkoutCanFinalize());
    // The chosen provider was ccv_its, yet the terminal received nothing.
    EXPECT_TRUE(terminal.requests().empty());

    // With nothing left to refund, paying again gives a notice and adds no attempt.
    pay();
    EXPECT_EQ(feedback(), "Retour is al volledig afgerekend.");
    EXPECT_EQ(storedAttempts().size(), 1u);
}

} // namespace pos_shell_controller_payment_overlay_test
