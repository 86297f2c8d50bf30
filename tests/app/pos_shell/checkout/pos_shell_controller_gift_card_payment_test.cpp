// Gift-card payment at the checkout through the controller: from the register's own store and through a
// real main register on loopback, the refusals, and a debit whose payment could not be booked (put back
// locally; at the main register kept under its key, so the next try books it without a second debit).

#include "app/pos_shell/pos_shell_controller.h"

#include "app/pos_shell/pos_shell_controller_fixture.h"
#include "core/database/schema/gift_card_tables.h"
#include "core/domain/sales/gift_card_entry.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/use_cases/gift_cards/gift_card_service.h"
#include "core/use_cases/gift_cards/kadobon_op_hoofdkassa.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"

#include <QCoroTask>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>

using namespace venquil;

namespace pos_shell_controller_gift_card_payment_test {

using namespace std::chrono_literals;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;
using venquil::testing::kSalesLocation;
using venquil::testing::kSalesTenant;

// Checks that taking money off a gift card and booking the payment on the bill stay in step when
// processGiftCardPayment runs. In the local tests both happen in the register's own database. In
// the others the request goes through a real HTTP client to a test hub, whose hook redeems the
// card in the main register's database, while the payment is still booked on the register. The
// debit comes before the booking, so the tests follow the card's balance and movements next to the
// payment attempts of the order. A card has to be issued in the database that will redeem it.
const QString kCode = QStringLiteral("KADO-BON1-2345");
const QString kMainRegisterUnreachable = QStringLiteral(
    "De hoofdkassa is niet bereikbaar. Kadobonnen controleren en inwisselen kan alleen als die aan staat.");

// Issues the card through the service, so it also gets its issued movement, which the movement
// lists in the tests start with. The database passed in decides whether it is a local card or one
// of the main register.
GiftCardEntry issueCard(AppDatabase& d, qint64 cents) {
    FixedClock clock(venquil::testing::salesCommandTime());
    GiftCardEntry card =
        GiftCardService(d, clock).createGiftCard(std::nullopt, kSalesLocation, clock.nowUtc(), QString(),
                                                 QStringLiteral("sale-0"), kSalesTenant, std::nullopt, cents);
    // A known code, so a test can type it.
    d.connection().execute("UPDATE gift_cards SET code = ? WHERE id = ?", kCode, card.id);
    // Read again because the code was replaced after the service returned its entry, which still
    // holds the old one.
    return *GiftCardRepository(d).findById(card.id);
}

// Expects a card that exists, as the result of the lookup is used without a check; the tests pass
// the id that issueCard returned.
qint64 balanceOf(AppDatabase& d, const QString& cardId) {
    return GiftCardRepository(d).findById(cardId)->remainingValueCents;
}

// Sorted by rowid, which follows the order of insertion here, so a test can compare the whole
// course of a card, such as issued, redeemed, redemption_reversed.
QStringList movementTypes(AppDatabase& d) {
    QStringList types;
    for (const auto& row : schema::giftCardTransactionsTable().select(d.connection(), "ORDER BY rowid"))
        types.append(row.type);
    return types;
}

// Starts the controller with readers that look at members of the fixture. A test can therefore
// sign the seller out or swap the hub client halfway, without starting again.
class PosShellGiftCardPaymentTest : public venquil::pos_shell_controller_fixture::ExampleShopController {
protected:
    // Started as a register with (or without) a main register whose client the reader hands out.
    PosShellController& startWith(bool viaMainRegister) {
        PosShellReaders readers;
        // Captures the fixture and not the value, so resetting actor later counts from the next
        // call on.
        readers.actorUserId = [this] { return actor; };
        readers.salesChannel = [] { return QStringLiteral("pos"); };
        readers.usesMainRegister = [viaMainRegister] { return viaMainRegister; };
        readers.hubHttpClient = [this] { return hubClient; };
        controller = std::make_unique<PosShellController>(*deps, true, readers);
        QCoro::waitFor(controller->initialize());
        // This sleep ends at once, so a result view closes without waiting. The tests therefore
        // look at the order's status and not at the result view.
        controller->setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        return *controller;
    }

    // Rings up one product at a fixed price, so the bill is exactly the given amount, and opens
    // the checkout. Needs a controller made by startWith.
    QString ringUp(qint64 cents) {
        PosAddProductOptions options;
        options.overridePriceCents = cents;
        QCoro::waitFor(controller->addProduct(product(QStringLiteral("prod-cola")), options));
        EXPECT_EQ(error(), QString());
        QCoro::waitFor(controller->openCheckout());
        return activeOrder();
    }

    // The attempts of the order as "method:amount:status".
    QStringList attemptsOf(const QString& orderId) {
        QStringList texts;
        for (const PaymentAttemptEntry& a :
             db.run([orderId](AppDatabase& d) { return PaymentAttemptRepository(d).listByOrderId(orderId); }))
            texts.append(QStringLiteral("%1:%2:%3").arg(a.method).arg(a.amountCents).arg(a.status));
        return texts;
    }

    // Keeps only the gift-card events, since ringing up and selling may record events of their
    // own.
    QStringList auditTypes() {
        QStringList types;
        for (const auto& event : db.run([](AppDatabase& d) { return venquil::testing::auditEventsOf(d); }))
            if (event.type.startsWith(QLatin1String("gift_card.")))
                types.append(event.type);
        return types;
    }

    // Stays null for a register that redeems from its own store; the main-register fixture fills
    // it in its constructor.
    std::shared_ptr<VenquilHubHttpClient> hubClient;
};

// The card holds more than the bill, so one payment has to complete the sale without a separate
// call to finalize.
TEST_F(PosShellGiftCardPaymentTest, ACardThatCoversTheBillPaysItAndKeepsTheRest) {
    const GiftCardEntry card = db.run([](AppDatabase& d) { return issueCard(d, 2500); });
    PosShellController& c = startWith(false);
    const QString orderId = ringUp(1800);
    // Leaves a digit in the amount field. The payment must follow the 1800 that is passed in, not
    // the 7 on the numpad.
    c.appendCheckoutNumpad(QStringLiteral("7"));

    // The code is typed with a leading space and in lower case, and still has to find
    // KADO-BON1-2345.
    QCoro::waitFor(
        c.processGiftCardPayment(1800, QStringLiteral(" kado-bon1-2345"), QStringLiteral("voucher")));
    EXPECT_EQ(error(), QString());
    EXPECT_EQ(attemptsOf(orderId), QStringList{QStringLiteral("voucher:1800:completed")});
    // Only the amount of the bill is taken: 2500 - 1800 = 700 stays on the card.
    EXPECT_EQ(db.run([&](AppDatabase& d) { return balanceOf(d, card.id); }), 700);
    // Fully paid: the sale was finalized at once.
    EXPECT_EQ(order(orderId)->status, QStringLiteral("finalized"));
}

TEST_F(PosShellGiftCardPaymentTest, ACardWorthLessThanTheBillPaysPartOfIt) {
    const GiftCardEntry card = db.run([](AppDatabase& d) { return issueCard(d, 1000); });
    PosShellController& c = startWith(false);
    const QString orderId = ringUp(1800);
    c.appendCheckoutNumpad(QStringLiteral("7"));

    QCoro::waitFor(c.processGiftCardPayment(1000, kCode, QStringLiteral("voucher")));
    EXPECT_EQ(error(), QString());
    EXPECT_EQ(feedback(), QStringLiteral("Kadobon ingewisseld."));
    EXPECT_EQ(attemptsOf(orderId), QStringList{QStringLiteral("voucher:1000:completed")});
    EXPECT_EQ(db.run([&](AppDatabase& d) { return balanceOf(d, card.id); }), 0);
    // The card covers 1000 of 1800, so 800 is left to pay and the order stays open for another
    // payment method.
    EXPECT_EQ(state().checkoutRemainingCents(), 800);
    // The digit typed before must be gone, or it would end up in front of the next amount.
    EXPECT_EQ(state().checkoutAmountInput(), QString());
    EXPECT_FALSE(state().checkoutCanFinalize());
    EXPECT_EQ(order(orderId)->status, QStringLiteral("open"));
}

TEST_F(PosShellGiftCardPaymentTest, ARefusedCardTakesNothingAndBooksNothing) {
    db.run([](AppDatabase& d) { issueCard(d, 1000); });
    PosShellController& c = startWith(false);
    const QString orderId = ringUp(1800);
    // The first case fails on the code. The second has a valid code with 1000 on it but asks for
    // 0, so its refusal comes from the amount and not from the card.
    const std::vector<std::tuple<const char*, QString, qint64, QString>> cases = {
        {"unknown card", QStringLiteral("ONBE-KEND-0000"), 1000,
         QStringLiteral("Kadobon niet geldig of niet gevonden.")},
        {"nothing asked", kCode, 0, QStringLiteral("Kadobon heeft geen saldo.")},
    };
    for (const auto& [name, code, cents, text] : cases) {
        SCOPED_TRACE(name);
        QCoro::waitFor(c.processGiftCardPayment(cents, code, QStringLiteral("voucher")));
        EXPECT_EQ(error(), text);
        EXPECT_EQ(feedback(), text);
        // Only the issue of the card is listed: a refusal leaves no debit behind, and none that
        // was taken and put back either.
        EXPECT_EQ(db.run([](AppDatabase& d) { return movementTypes(d); }),
                  QStringList{QStringLiteral("issued")});
    }
    EXPECT_EQ(attemptsOf(orderId), QStringList());
}

// The debit succeeds and the booking after it fails. As both sit in the register's own database,
// the amount can be put back on the card directly.
TEST_F(PosShellGiftCardPaymentTest, ALocalDebitIsPutBackWhenItsPaymentCannotBeBooked) {
    const GiftCardEntry card = db.run([](AppDatabase& d) { return issueCard(d, 2500); });
    PosShellController& c = startWith(false);
    const QString orderId = ringUp(1800);
    actor.reset(); // the payment command wants a signed-in seller

    QCoro::waitFor(c.processGiftCardPayment(1800, kCode, QStringLiteral("voucher")));
    EXPECT_EQ(error(), QStringLiteral("Meld eerst een verkoper aan."));
    // A failed attempt may remain on the order; what matters is that none of them counts as paid.
    for (const QString& attempt : attemptsOf(orderId))
        EXPECT_FALSE(attempt.endsWith(QLatin1String(":completed"))) << attempt.toStdString();
    // The balance returns through an extra movement. The debit stays in the history, followed by
    // its reversal, so the card's course can still be traced.
    EXPECT_EQ(db.run([&](AppDatabase& d) { return balanceOf(d, card.id); }), 2500);
    EXPECT_EQ(db.run([](AppDatabase& d) { return movementTypes(d); }),
              (QStringList{QStringLiteral("issued"), QStringLiteral("redeemed"),
                           QStringLiteral("redemption_reversed")}));
    EXPECT_EQ(auditTypes(), QStringList{QStringLiteral("gift_card.redemption_reversed")});
    EXPECT_FALSE(order(orderId)->status == QLatin1String("finalized"));
}

// A register whose gift cards live on a real main register on loopback.
class PosShellGiftCardViaMainRegisterTest : public PosShellGiftCardPaymentTest {
protected:
    // The hook is in place before the first request can arrive. The device is paired before the
    // client is made, because clientFor copies its id and secret.
    PosShellGiftCardViaMainRegisterTest() {
        HubServerHooks& hooks = hub.server().context().hooks();
        hooks.kadobonInwisselaar = [this](QString code, qint64 cents, QString saleId, QString key) {
            return redeemOnMain(code, cents, saleId, key);
        };
        device = hub.pairDevice(QStringLiteral("sat-2"));
        hubClient = clientFor(QStringLiteral("http://127.0.0.1:%1").arg(hub.port()));
    }

    std::shared_ptr<VenquilHubHttpClient> clientFor(const QString& baseUrl) {
        VenquilHubHttpClientOptions options;
        // A short limit keeps the test quick when no answer comes.
        options.timeoutOverride = 800ms;
        options.deviceSecret = [secret = device.secret] { return std::optional<QString>(secret); };
        return std::make_shared<VenquilHubHttpClient>(baseUrl, device.id, hub.config().locationId,
                                                      hub.config().tenantId, options);
    }

    // Plays the main register's side of a redemption. The key is noted before anything else, so
    // requests that get a fixed answer are counted too.
    QCoro::Task<Json> redeemOnMain(QString codeArgument, qint64 cents, QString saleArgument,
                                   QString keyArgument) {
        const QString code = codeArgument;
        const QString saleId = saleArgument;
        const QString key = keyArgument;
        keys.append(key);
        if (fixedAnswer)
            co_return *fixedAnswer;
        auto job = hub.registerDatabase().run([this, code, cents, saleId, key](AppDatabase&) {
            return mainSide.wisselIn(code, cents, saleId, key);
        });
        const Json answer = co_await job;
        co_return answer;
    }

    // Blocks until the job on the main register's database has finished, so the balance is read
    // after the jobs the test waited for.
    qint64 mainBalance(const QString& cardId) {
        return hub.registerDatabase().run([cardId](AppDatabase& d) { return balanceOf(d, cardId); }).result();
    }

    QStringList mainMovements() {
        return hub.registerDatabase().run([](AppDatabase& d) { return movementTypes(d); }).result();
    }

    HubTestServer hub;
    // Declared after the hub because it is built from the hub's database and clock, and members
    // are initialized in the order of their declaration.
    KadobonOpHoofdkassa mainSide{hub.registerDatabase(), [this] { return hub.config().tenantId; },
                                 [this] { return hub.config().locationId; }, hub.clock};
    HubTestDevice device;
    QStringList keys;
    // When set, it is returned as the answer without touching a card, for replies that a real
    // redemption would not easily give.
    std::optional<Json> fixedAnswer;
};

TEST_F(PosShellGiftCardViaMainRegisterTest, TheMainRegisterTakesTheAmountOffTheCard) {
    const GiftCardEntry card =
        hub.registerDatabase().run([](AppDatabase& d) { return issueCard(d, 2500); }).result();
    PosShellController& c = startWith(true);
    const QString orderId = ringUp(1800);

    QCoro::waitFor(c.processGiftCardPayment(1800, kCode, QStringLiteral("voucher")));
    EXPECT_EQ(error(), QString());
    EXPECT_EQ(attemptsOf(orderId), QStringList{QStringLiteral("voucher:1800:completed")});
    // The card was issued only in the main register's database, so the 700 left there proves that
    // the debit took place on that side.
    EXPECT_EQ(mainBalance(card.id), 700);
    // One key means one request: the amount was not asked for twice along the way.
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(order(orderId)->status, QStringLiteral("finalized"));
}

TEST_F(PosShellGiftCardViaMainRegisterTest, NoAnswerOrNothingTakenBooksNoPayment) {
    // Listening on port 0 yields a free port. Closing it again leaves an address on which nothing
    // answers.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString nobody = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    PosShellController& c = startWith(true);
    const QString orderId = ringUp(1800);

    struct Case {
        const char* name;
        std::shared_ptr<VenquilHubHttpClient> client;
        std::optional<Json> answer;
        QString text;
    };
    // A missing client is told in the same words as a main register that does not answer. The last
    // two cases do get an answer, one with an error code and one with 0 cents deducted, and
    // neither may count as a payment. The entries copy hubClient while the list is built, before
    // the loop replaces it.
    const std::vector<Case> cases = {
        {"main register not listening", clientFor(nobody), std::nullopt, kMainRegisterUnreachable},
        {"no client", nullptr, std::nullopt, kMainRegisterUnreachable},
        {"refused", hubClient, Json{{"errorCode", "gift_card.expired"}},
         QStringLiteral("Kadobon niet geldig of niet gevonden.")},
        {"nothing taken", hubClient, Json{{"deductedCents", 0}}, QStringLiteral("Kadobon heeft geen saldo.")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        hubClient = test.client;
        fixedAnswer = test.answer;
        QCoro::waitFor(c.processGiftCardPayment(1800, kCode, QStringLiteral("voucher")));
        EXPECT_EQ(error(), test.text);
    }
    EXPECT_EQ(attemptsOf(orderId), QStringList());
}

// Here the debit is not put back: the card stays debited and the redemption is remembered under
// its key. The next try sends that key again and only the payment is still to be booked.
TEST_F(PosShellGiftCardViaMainRegisterTest, ADebitWhosePaymentFailedIsBookedByTheNextTryWithoutASecondDebit) {
    const GiftCardEntry card =
        hub.registerDatabase().run([](AppDatabase& d) { return issueCard(d, 2500); }).result();
    PosShellController& c = startWith(true);
    const QString orderId = ringUp(1800);

    actor.reset();
    QCoro::waitFor(c.processGiftCardPayment(1800, kCode, QStringLiteral("voucher")));
    EXPECT_EQ(error(), QStringLiteral("Meld eerst een verkoper aan."));
    // 2500 - 1800 = 700 although no payment was booked. The audit event checked next records this
    // difference.
    EXPECT_EQ(mainBalance(card.id), 700);
    EXPECT_EQ(auditTypes(), QStringList{QStringLiteral("gift_card.redemption_unrecorded")});

    actor = QStringLiteral("user-manager");
    // The code is typed differently this time. It must still be recognized as the same card, or a
    // new key would be made and the card debited again.
    QCoro::waitFor(
        c.processGiftCardPayment(1800, QStringLiteral("kado bon1 2345"), QStringLiteral("voucher")));
    EXPECT_EQ(error(), QString());
    // Looks for the completed payment among the attempts, as the failed first try may have left
    // one of its own.
    EXPECT_TRUE(attemptsOf(orderId).contains(QStringLiteral("voucher:1800:completed")));
    EXPECT_EQ(mainBalance(card.id), 700);
    EXPECT_EQ(mainMovements(), (QStringList{QStringLiteral("issued"), QStringLiteral("redeemed")}));
    ASSERT_EQ(keys.size(), 2);
    // The equal keys let the main register see a repeat. A second debit of 1800 would not even fit
    // in the 700 that is left.
    EXPECT_EQ(keys[0], keys[1]);
}

// The counterpart of the test before: once the payment is booked, the key is used up and may not
// serve another redemption.
TEST_F(PosShellGiftCardViaMainRegisterTest, ABookedRedemptionSpendsItsKey) {
    // Only the end of the job matters here, as the card has to exist before the first payment.
    hub.registerDatabase().run([](AppDatabase& d) { issueCard(d, 1000); }).waitForFinished();
    PosShellController& c = startWith(true);
    const QString orderId = ringUp(1800);

    QCoro::waitFor(c.processGiftCardPayment(1000, kCode, QStringLiteral("voucher")));
    ASSERT_EQ(error(), QString());
    // The same card again on the same bill is a new redemption: the spent card pays nothing more.
    QCoro::waitFor(c.processGiftCardPayment(800, kCode, QStringLiteral("voucher")));
    EXPECT_EQ(error(), QStringLiteral("Kadobon niet geldig of niet gevonden."));
    ASSERT_EQ(keys.size(), 2);
    // With the old key this would pass for a repeat of the first redemption, and 800 could be
    // booked that was never taken off the card.
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(attemptsOf(orderId), QStringList{QStringLiteral("voucher:1000:completed")});
}

} // namespace pos_shell_controller_gift_card_payment_test
