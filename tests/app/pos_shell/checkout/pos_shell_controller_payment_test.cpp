/*
 * Runs payments through the checkout controller and checks both what the operator reads and which
 * attempt is stored. A test starts the fixture, scripts the fake terminal or the cloud answers,
 * opens a checkout with a method and provider, and calls pay(); the scripts have to be in place
 * before pay(), because the checks after it already read the outcome. Electronic payments move
 * through phases that pay() may have emptied again by then, so phaseWasShown() and
 * statusTextsShown() look back at what was shown, while phase() gives only what is left. The
 * recorded sleeps tell how often a payment was polled.
 */
#include "pos_shell_controller_payment_fixture.h"

#include "core/domain/sales/payment_settlement.h"
#include "support/fake_escpos_printer.h"
#include "support/qstring_print.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace venquil;

namespace pos_shell_controller_payment_test {

using namespace venquil::pos_shell_controller_payment_fixture;
using venquil::testing::FakeEscPosPrinter;

// Belongs to fewer than three unanswered polls in a row; from the third on stillNoContact() takes
// its place with the count.
QString noAnswerYet() {
    return QString::fromUtf8("Geen antwoord van de betaalprovider \u2014 we proberen het opnieuw\u2026");
}
// Goes with the verify phase, where polling has ended after contact was lost and the operator has
// to look at the terminal.
QString verifyMessage() {
    return QStringLiteral("Geen contact met de betaalprovider. Kijk op het scherm van de pinautomaat of de "
                          "betaling is gelukt.");
}

// The count fills %1, so stillNoContact(3) reads "(3 pogingen)".
QString stillNoContact(int count) {
    return QStringLiteral("Nog steeds geen contact (%1 pogingen). De betaling op de terminal loopt mogelijk "
                          "gewoon door.")
        .arg(count);
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class PosShellPaymentTest : public PaymentController {};

TEST_F(PosShellPaymentTest, CashWithNothingTypedPaysTheOpenAmountAtOnce) {
    startedForPayments();
    openCheckoutWith(QStringLiteral("cash"), QStringLiteral("manual"), QStringLiteral("cash"));
    const qint64 total = state().totalCents();
    // With a total of zero there would be nothing to pay and the rounding check below would prove
    // nothing.
    ASSERT_GT(total, 0);
    pay();

    const PaymentAttemptEntry attempt = onlyAttempt();
    EXPECT_EQ(attempt.status, "completed");
    EXPECT_EQ(attempt.amountCents, roundToFiveCents(total)); // cash rounds to five cents
    EXPECT_EQ(attempt.provider, "manual");
    EXPECT_EQ(attempt.currency, "EUR");
    // Cash never enters the electronic phases, so no overlay may have appeared even for a moment.
    EXPECT_FALSE(phaseWasShown(ElectronicPaymentPhase::starting));
    EXPECT_EQ(phase(), std::nullopt);
    EXPECT_EQ(feedback(), "Betaling gestart.");
    EXPECT_EQ(state().feedbackKind(), "success");
    ASSERT_EQ(state().checkoutAttempts().size(), 1);
    // The paid sum follows the rounded amount of the attempt, which can differ from the total by a
    // few cents.
    EXPECT_EQ(state().checkoutPaidCents(), attempt.amountCents);
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(PosShellPaymentTest, CashPaidTooMuchIsHandedBackUnlessChosenOtherwise) {
    startedForPayments();
    openCheckoutWith(QStringLiteral("cash"), QStringLiteral("manual"), QStringLiteral("cash"));
    // The excess is counted from the total: (total + 150) - total gives the 150 expected below.
    const qint64 paid = state().totalCents() + 150;
    controller->applyQuickCashAmount(paid);
    pay();
    EXPECT_EQ(onlyAttempt().amountCents, paid);
    // The test sets no resolution itself, so "change" is what a cash excess gets by default, and
    // that is enough to finalize.
    EXPECT_EQ(state().checkoutCashOverpaymentResolution(), "change");
    EXPECT_EQ(state().checkoutCompletedCashExcessCents(), 150);
    EXPECT_TRUE(state().checkoutCanFinalize());
    // A payment that went through empties the input; the refused ones further down keep it.
    EXPECT_EQ(state().checkoutAmountInput(), "");

    // Nothing is open any more: a further payment is refused, with or without an amount.
    const QString nothingLeft = QStringLiteral(
        "Deze rekening is al betaald: er is niets meer te betalen. Er is geen betaling gestart.");
    pay();
    EXPECT_EQ(feedback(), nothingLeft);
    EXPECT_EQ(error(), nothingLeft);
    // A typed amount must not get round the refusal, not even one that looks like a normal cash
    // payment.
    controller->applyQuickCashAmount(10000);
    pay();
    EXPECT_EQ(error(), nothingLeft);
    // Still the one attempt from the first pay(): neither refusal stored anything.
    EXPECT_EQ(storedAttempts().size(), 1u);
}

// Paying 200 too much by card: with cashback as the default the payment starts with cashback, without it
// the operator must choose first.
TEST_F(PosShellPaymentTest, CardOverpaymentTakesCashbackWhenThatIsTheDefault) {
    startedForPayments(true);
    openCheckoutWith(QStringLiteral("card"), QStringLiteral("manual"), QStringLiteral("card"));
    // Starts from the open amount, so exactly 200 is left over as electronic excess.
    const qint64 paid = state().checkoutRemainingCents() + 200;
    controller->applyQuickCashAmount(paid);
    pay();
    EXPECT_EQ(state().checkoutElectronicOverpaymentResolution(), "cashback");
    // The attempt carries the full amount including the 200 of cashback, not just the open part.
    EXPECT_EQ(onlyAttempt().amountCents, paid);
    EXPECT_EQ(state().checkoutCompletedElectronicExcessCents(), 200);
    EXPECT_TRUE(state().checkoutCanFinalize());
    EXPECT_EQ(feedback(), "Betaling gestart.");
}

TEST_F(PosShellPaymentTest, CardOverpaymentNeedsAChoiceWithoutCashbackDefault) {
    startedForPayments(false);
    openCheckoutWith(QStringLiteral("card"), QStringLiteral("manual"), QStringLiteral("card"));
    const qint64 paid = state().checkoutRemainingCents() + 200;
    controller->applyQuickCashAmount(paid);
    pay();
    EXPECT_EQ(state().checkoutElectronicOverpaymentResolution(), std::nullopt);
    // The refusal comes before anything is stored, so there is no failed attempt to clean up.
    EXPECT_TRUE(storedAttempts().empty());
    EXPECT_EQ(feedback(), "Kies cashback of fooi.");
    EXPECT_EQ(state().feedbackKind(), "error");
    EXPECT_EQ(state().checkoutAmountInput(), QString::number(paid)); // nothing typed is lost

    // The amount is still in the input, so the choice is all that has to be added before paying
    // again.
    controller->setCheckoutElectronicOverpaymentResolution(QStringLiteral("tip"));
    pay();
    EXPECT_EQ(onlyAttempt().status, "completed");
    EXPECT_EQ(state().checkoutElectronicOverpaymentResolution(), "tip");
}

TEST_F(PosShellPaymentTest, TerminalApprovesWhileItsDisplayTextsAreShown) {
    startedForPayments();
    realPollWaitMs = 20;
    // The payment request stays open until answerHeldRequests() is called, which lets the test
    // pick the poll at which the approval comes.
    terminal.setPaymentScript(FakeOpiScript::neverAnswer());
    // The terminal shows its texts while the poll waits, then approves.
    onPollWait = [this](int wait) {
        // The text is sent at the first wait and the approval at the fourth, so there are polls in
        // between in which the text can be picked up and shown.
        if (wait == 1)
            terminal.sendDeviceRequest(
                {QStringLiteral("CashierDisplay"), {QStringLiteral("Voer PIN in")}, QStringLiteral("1")});
        if (wait == 4)
            terminal.answerHeldRequests(FakeOpiScript::approve({QStringLiteral("A1"),
                                                                QStringLiteral("TID-1"),
                                                                QStringLiteral("MAESTRO"),
                                                                QStringLiteral("xxxx1234"),
                                                                {QStringLiteral("KLANT")},
                                                                {QStringLiteral("HANDELAAR")}}));
    };
    openCardCheckout(QStringLiteral("ccv_its"));
    const qint64 total = state().totalCents();
    pay();

    const PaymentAttemptEntry attempt = onlyAttempt();
    EXPECT_EQ(attempt.status, "completed");
    EXPECT_EQ(attempt.amountCents, total);
    EXPECT_EQ(attempt.provider, "ccv_its");
    EXPECT_TRUE(phaseWasShown(ElectronicPaymentPhase::starting));
    EXPECT_TRUE(phaseWasShown(ElectronicPaymentPhase::waiting));
    EXPECT_TRUE(phaseWasShown(ElectronicPaymentPhase::completed));
    EXPECT_EQ(phase(), std::nullopt); // emptied after the completed phase
    // Approval brings one sleep of 1200 ms, counted apart from the waits between polls.
    EXPECT_EQ(sleepsOf(1200ms), 1);
    EXPECT_TRUE(statusTextsShown().contains(QStringLiteral("Voer PIN in")))
        << statusTextsShown().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(state().checkoutCanFinalize());
    EXPECT_EQ(state().checkoutPaidCents(), total);
    EXPECT_EQ(feedback(), "Betaling gestart.");
}

TEST_F(PosShellPaymentTest, TerminalFailuresEndDeclinedWithTheirText) {
    // The reason is the code stored with the attempt and the text is what the operator reads; each
    // result has to give its own pair.
    const struct {
        const char* overallResult;
        const char* reason;
        QString text;
    } cases[] = {
        {"Failure", "provider.declined", QStringLiteral("Betaling geweigerd door terminal.")},
        {"DeviceUnavailable", "ccv_its.device_unavailable",
         QString::fromUtf8("Terminal niet beschikbaar \u2014 verwijder kaart en probeer opnieuw.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overallResult);
        startedForPayments();
        realPollWaitMs = 20;
        // Begins as a plain decline and changes only the overall result, so the outcome depends on
        // that one field.
        FakeOpiScript script = FakeOpiScript::decline();
        script.overallResult = QString::fromLatin1(c.overallResult);
        terminal.setPaymentScript(script);
        openCardCheckout(QStringLiteral("ccv_its"));
        pay();
        // Takes the newest attempt, which is right even when the previous round left its own
        // behind.
        const PaymentAttemptEntry attempt = storedAttempts().back();
        EXPECT_EQ(attempt.status, "failed");
        EXPECT_EQ(attempt.failureReason, c.reason);
        // Unlike a completed payment, a declined one keeps its phase so that the message stays
        // readable.
        EXPECT_EQ(phase(), ElectronicPaymentPhase::declined);
        EXPECT_EQ(state().electronicPaymentMessage(), c.text);
        EXPECT_FALSE(state().checkoutCanFinalize());
        EXPECT_EQ(sleepsOf(800ms), 0); // no ticket reprint
        // Clears the declined sale away before the next round starts the fixture again.
        QCoro::waitFor(controller->clearOrder());
    }
}

TEST_F(PosShellPaymentTest, BlockedTerminalReprintsItsLastTicket) {
    FakeEscPosPrinter printer;
    // The receipt target points at the fake printer's own host and port, so a reprinted ticket
    // arrives where the test can read it.
    db.run([&printer](AppDatabase& d) {
        PrintTargetRepository(d).upsert({QStringLiteral("0-bon"), QStringLiteral("receipt"), printer.host(),
                                         printer.port(), std::nullopt, QDateTime::currentDateTimeUtc()});
    });
    startedForPayments();
    realPollWaitMs = 20;
    // The payment itself is answered with PrintLastTicket; this result, and not the decline, is
    // what sets off the reprint.
    FakeOpiScript blocked = FakeOpiScript::decline();
    blocked.overallResult = QStringLiteral("PrintLastTicket");
    terminal.setPaymentScript(blocked);
    // The reprint succeeds and sends the old ticket along as a device request for the printer, so
    // its text comes from the terminal.
    FakeOpiScript reprint = FakeOpiScript::decline();
    reprint.overallResult = QStringLiteral("Success");
    reprint.deviceRequests = {
        {QStringLiteral("Printer"), {QStringLiteral("VORIGE BON")}, QStringLiteral("1")}};
    // Scripted under its own request type, so that the payment and the reprint that follows it get
    // different answers.
    terminal.setScript(QStringLiteral("TicketReprint"), reprint);
    openCardCheckout(QStringLiteral("ccv_its"));
    pay();

    EXPECT_EQ(phase(), ElectronicPaymentPhase::declined);
    EXPECT_EQ(state().electronicPaymentMessage(),
              QString::fromUtf8(
                  "Terminal geblokkeerd \u2014 vorige bon niet bevestigd. Laatste bon wordt automatisch "
                  "hergedrukt. Probeer daarna opnieuw."));
    // The counterpart of the zero in the test above: this sleep belongs to the reprint alone.
    EXPECT_EQ(sleepsOf(800ms), 1);
    // The job arrives over a connection, so it is waited for before jobs().front() is read.
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_TRUE(printer.jobs().front().contains("VORIGE BON"));
}

// The attempt is refused: the overlay goes away and the typed amount stays, so the operator can try again.
TEST_F(PosShellPaymentTest, RefusedPaymentEmptiesTheElectronicPayment) {
    startedForPayments();
    openCardCheckout(QStringLiteral("not_a_provider"));
    controller->applyQuickCashAmount(state().totalCents());
    const QString typed = state().checkoutAmountInput();
    pay();
    // The overlay had already appeared when the provider was refused, which is why it has to be
    // emptied again.
    EXPECT_TRUE(phaseWasShown(ElectronicPaymentPhase::starting));
    EXPECT_EQ(phase(), std::nullopt);
    EXPECT_EQ(state().feedbackKind(), "error");
    EXPECT_EQ(feedback(), "Invalid payment attempt provider.");
    EXPECT_EQ(state().checkoutAmountInput(), typed);
    EXPECT_TRUE(storedAttempts().empty());
    // No sleep at all means the refused payment was never polled.
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(PosShellPaymentTest, TerminalThatKeepsRunningTimesOut) {
    startedForPayments();
    terminal.setPaymentScript(FakeOpiScript::neverAnswer());
    openCardCheckout(QStringLiteral("ccv_its"));
    controller->applyQuickCashAmount(state().totalCents());
    const QString typed = state().checkoutAmountInput();
    pay();

    EXPECT_EQ(phase(), ElectronicPaymentPhase::timeout);
    EXPECT_EQ(
        state().electronicPaymentMessage(),
        "Controleer het scherm van de pin-terminal.\nBevestig \"Betaling was geslaagd\" als de terminal de "
        "betaling toont, of kies \"Sluiten\" als er niets is afgeschreven.");
    EXPECT_EQ(feedback(), "Betaling duurt te lang. Controleer de terminal.");
    EXPECT_EQ(state().feedbackKind(), "error");
    EXPECT_EQ(state().checkoutAmountInput(), typed);
    // At 2000 ms each that makes 88 seconds of waiting, recorded by the fixture as sleeps.
    EXPECT_EQ(sleepsOf(2000ms), 44); // 45 cycles, no wait before the first
    // The terminal may still take the money, so the attempt is neither failed nor completed and
    // the operator can confirm it later.
    EXPECT_EQ(onlyAttempt().status, "in_progress");
}

TEST_F(PosShellPaymentTest, ProviderWithoutAnswerCountsAndEndsInVerify) {
    startedForPayments();
    // The last answer in the list serves all later requests as well, so a single cloudDown()
    // leaves every poll unanswered.
    statusAnswers = {cloudDown()};
    openCardCheckout(QStringLiteral("multisafepay"));
    pay();

    const QStringList texts = statusTextsShown();
    // Stops here when texts are missing, because the lines below index into the list.
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts[0], noAnswerYet()); // the first two unanswered polls
    EXPECT_EQ(texts[1], stillNoContact(3));
    EXPECT_EQ(texts[2], stillNoContact(4));
    EXPECT_TRUE(texts.contains(stillNoContact(45)));
    EXPECT_EQ(phase(), ElectronicPaymentPhase::verify);
    EXPECT_EQ(state().electronicPaymentMessage(), verifyMessage());
    EXPECT_EQ(state().electronicPaymentStatusText(), std::nullopt);
    // Even the last check got no answer, so the outcome is unknown and the attempt is marked for
    // reconciliation.
    EXPECT_EQ(onlyAttempt().status, "requires_reconciliation");
    EXPECT_EQ(feedback(), "Betaling gestart.");
    EXPECT_EQ(cloudStatusRequests(), 46); // 45 polls and the last check
}

TEST_F(PosShellPaymentTest, OneLostContactStillEndsInVerify) {
    startedForPayments();
    // The first poll is lost and the later ones are answered with a payment that never gets
    // further than "initialized".
    statusAnswers = {cloudDown(), cloudStatus("initialized")};
    openCardCheckout(QStringLiteral("multisafepay"));
    pay();

    EXPECT_EQ(statusTextsShown(), QStringList{noAnswerYet()}); // the counter went back to 0
    // Losing contact once is remembered for the whole payment: it ends in verify and not in
    // timeout, although the later polls were answered.
    EXPECT_EQ(phase(), ElectronicPaymentPhase::verify);
    // The provider did answer the last check, so the attempt stays open instead of going to
    // reconciliation as in the test above.
    EXPECT_EQ(onlyAttempt().status, "in_progress");
    EXPECT_EQ(error(), "");
}

TEST_F(PosShellPaymentTest, QrPaymentPollsLongerAndShowsItsPage) {
    startedForPayments();
    // The spaces around the address are there on purpose: the page shown below must come out
    // without them.
    api.respondJson("POST", qrStartPath(), 200, R"({"data":{"paymentUrl":" https://pay.example/qr/1 "}})");
    openCardCheckout(QStringLiteral("multisafepay_qr"));
    pay();

    EXPECT_EQ(state().electronicPaymentQrUrl(), "https://pay.example/qr/1");
    // No wait before the first poll here either, so 179 waits mean 180 polls, close to six minutes
    // against 88 seconds for a terminal.
    EXPECT_EQ(sleepsOf(2000ms), 179);
    EXPECT_EQ(phase(), ElectronicPaymentPhase::timeout);
    EXPECT_EQ(feedback(), "Betaling duurt te lang. Controleer de terminal.");
}

TEST_F(PosShellPaymentTest, CloudEventStreamCutsTheWaitShort) {
    startedForPayments();
    holdPollWaits = true; // only the event stream can end a wait
    // Answered by a function because the order id is only known once the start request comes in,
    // and the stream event has to name that same order.
    api.respondWith("POST", cloudStartPath(), [this](const RecordedRequest& request) {
        const QByteArray orderId =
            QJsonDocument::fromJson(request.body).object().value("orderId").toString().toUtf8();
        // The stream gets its script before the start response is returned, so the event is ready
        // by the time the controller learns the address.
        stream.setScript(
            {{FakeEventStream::headers(),
              FakeEventStream::event("session.order", R"({"order_id":")" + orderId +
                                                          R"(","financial_status":"completed"})")}});
        return CannedResponse{200,
                              R"({"data":{"transactionId":"tx-1","eventsToken":"tok-1","eventsStreamUrl":")" +
                                  stream.url().toUtf8() + "\"}}"};
    });
    openCardCheckout(QStringLiteral("multisafepay"));
    pay();

    EXPECT_EQ(onlyAttempt().status, "completed");
    EXPECT_TRUE(phaseWasShown(ElectronicPaymentPhase::completed));
    EXPECT_EQ(phase(), std::nullopt);
    // One connection is enough for the whole payment.
    EXPECT_EQ(stream.requests().size(), 1u);
    // The token from the start response is sent as it is, without a scheme such as "Bearer" in
    // front.
    EXPECT_EQ(stream.requests().front().header("Authorization"), "tok-1");
    // The summary that lets the sale end follows the completed attempt (late on a busy machine).
    EXPECT_TRUE(FakeOpiTerminal::waitUntil([&] { return state().checkoutCanFinalize(); }, 5000));
}

} // namespace pos_shell_controller_payment_test
