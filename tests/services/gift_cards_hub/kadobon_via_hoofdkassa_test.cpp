// An extra register's gift cards through a real main register on loopback: a card issued on the extra
// register and taken over by the main register is looked up and redeemed once, also when answers are lost.

#include "services/gift_cards/kadobon_via_hoofdkassa.h"

#include "core/database/app_database.h"
#include "core/database/schema/gift_card_tables.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/use_cases/gift_cards/gift_card_service.h"
#include "core/use_cases/gift_cards/kadobon_op_hoofdkassa.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "support/hub_test_server.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace venquil;

namespace kadobon_via_hoofdkassa_test {

using namespace std::chrono_literals;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

// Plays an extra register that looks up and redeems gift cards over HTTP at a HubTestServer, whose
// hooks lead to a KadobonOpHoofdkassa on the main register's database. A redemption passes from
// KadobonViaHoofdkassa through the HTTP client to redeemOnMain, which commits first and may then
// hold back its answer until the client has given up. Retries with the same key must then return
// the first deduction without making another. Balances, redemption rows and call counts are read
// on the main side to prove it.
const QString kUnreachable = QStringLiteral("gift_card.hub_unreachable: De hoofdkassa is niet bereikbaar. "
                                            "Kadobonnen controleren en inwisselen kan alleen "
                                            "als die aan staat.");
// Must stay well below the 2000 ms of a late answer. Two attempts end after about 1600 ms, while
// the first answer is still being held back.
constexpr auto kClientTimeout = 800ms;
// Longer than the client waits: the main register commits, but its answer never reaches the extra register.
constexpr auto kLateAnswer = 2000ms;

// Holds both ends of the connection: the hub with its hooks as the main register, and a paired
// client as the extra one. The counters let a test choose how many answers get lost and see how
// often the main register was asked.
class KadobonViaHoofdkassaTest : public ::testing::Test {
protected:
    // Installs the hooks before any client exists, then pairs a device, since the client needs the
    // id and secret that pairing yields.
    KadobonViaHoofdkassaTest() {
        HubServerHooks& hooks = hub.server().context().hooks();
        // The hooks capture the fixture itself, so it has to outlive every call still in progress;
        // the destructor sees to that.
        hooks.kadobonOpzoeker = [this](QString code) { return lookUpOnMain(code); };
        hooks.kadobonInwisselaar = [this](QString code, qint64 cents, QString saleId, QString sleutel) {
            return redeemOnMain(code, cents, saleId, sleutel);
        };
        const HubTestDevice device = hub.pairDevice(QStringLiteral("sat-2"));
        VenquilHubHttpClientOptions options;
        options.timeoutOverride = kClientTimeout;
        // The secret is copied into the callable, because the device is a local of this
        // constructor.
        options.deviceSecret = [secret = device.secret] { return std::optional<QString>(secret); };
        client = std::make_unique<VenquilHubHttpClient>(QStringLiteral("http://127.0.0.1:%1").arg(hub.port()),
                                                        device.id, hub.config().locationId,
                                                        hub.config().tenantId, options);
    }

    // Waits with a running event loop, so sleeping coroutines can resume and lower the counter.
    // With two lost answers the second starts about 800 ms after the first and ends near 2800 ms,
    // within the limit of 5000 ms. Leaving earlier would let them resume on a destroyed fixture.
    ~KadobonViaHoofdkassaTest() override {
        // Late answers still running on the main register finish before it goes.
        EXPECT_TRUE(QTest::qWaitFor([this] { return running == 0; }, 5000));
        HubTestServer::settle();
    }

    // Runs the lookup as a job on the main register's database and returns its JSON. The code is
    // taken by value because the coroutine suspends, and a reference to the caller's string might
    // not last that long.
    QCoro::Task<Json> lookUpOnMain(QString codeArgument) {
        const QString code = codeArgument;
        auto job = hub.registerDatabase().run([this, code](AppDatabase&) { return mainSide.zoekOp(code); });
        const Json answer = co_await job;
        co_return answer;
    }

    // Redeems on the main register and can delay the answer past the client's timeout. The delay
    // comes after the database job, so a lost answer always means a deduction already made, the
    // case in which a retry could charge twice.
    QCoro::Task<Json> redeemOnMain(QString codeArgument, qint64 cents, QString saleArgument,
                                   QString keyArgument) {
        const QString code = codeArgument;
        const QString saleId = saleArgument;
        const QString key = keyArgument;
        // Raised before the first suspension and lowered only after a possible delay, so that zero
        // means no redemption is still busy.
        ++running;
        ++redeemCalls;
        auto job = hub.registerDatabase().run([this, code, cents, saleId, key](AppDatabase&) {
            return mainSide.wisselIn(code, cents, saleId, key);
        });
        const Json answer = co_await job;
        if (answersToLose > 0) {
            // Lowered before the sleep, not after it: the retry arrives while this call is still
            // sleeping and must find the new count. With one answer to lose, the second call then
            // replies at once.
            --answersToLose;
            auto late = QCoro::sleepFor(kLateAnswer);
            co_await late;
        }
        --running;
        co_return answer;
    }

    // Blocks until the database job is done and dereferences what it finds, so the card must exist
    // on the main register.
    GiftCardEntry mainCard(const QString& id) {
        return *hub.registerDatabase()
                    .run([id](AppDatabase& d) { return GiftCardRepository(d).findById(id); })
                    .result();
    }

    // Counts the redemption rows themselves, so a repeated booking shows up even when the balance
    // can't drop any further.
    std::size_t mainRedemptions() {
        return hub.registerDatabase()
            .run([](AppDatabase& d) {
                return schema::giftCardTransactionsTable()
                    .select(d.connection(), "WHERE type = 'redeemed'")
                    .size();
            })
            .result();
    }

    // A card of 1000 cents on the main register.
    GiftCardEntry cardOnMain() {
        return hub.registerDatabase()
            .run([this](AppDatabase& d) {
                return GiftCardService(d, hub.clock)
                    .createGiftCard(std::nullopt, hub.config().locationId, hub.clock.nowUtc(), QString(),
                                    QStringLiteral("sale-1"), hub.config().tenantId, std::nullopt, 1000);
            })
            .result();
    }

    // Passes the client as a callable, the same way in which the last test supplies an unreachable
    // client or none.
    KadobonViaHoofdkassa satellite() {
        return KadobonViaHoofdkassa([this] { return client.get(); }, hub.config().locationId,
                                    hub.config().tenantId);
    }

    HubTestServer hub;
    // Declared after the hub because its initialiser uses the hub's database and clock, and
    // members are initialised in order of declaration.
    KadobonOpHoofdkassa mainSide{hub.registerDatabase(), [this] { return hub.config().tenantId; },
                                 [this] { return hub.config().locationId; }, hub.clock};
    // Comes after the hub as well, so it is destroyed before the server it talks to.
    std::unique_ptr<VenquilHubHttpClient> client;
    int running = 0;
    int redeemCalls = 0;
    int answersToLose = 0;
};

// Takes a card issued elsewhere through its whole life: unknown, taken over, found, redeemed,
// repeated with the same key, and finally refused for a new key.
TEST_F(KadobonViaHoofdkassaTest, ACardIssuedOnTheExtraRegisterIsRedeemedThroughTheMainRegisterOnce) {
    // A separate database, so the main register can learn of the card only through the event
    // passed on below.
    TempAppDatabase extra;
    const GiftCardEntry issued = extra.run([this](AppDatabase& d) {
        return GiftCardService(d, hub.clock)
            .createGiftCard(std::nullopt, hub.config().locationId, hub.clock.nowUtc(), QString(),
                            QStringLiteral("sale-sat"), hub.config().tenantId, std::nullopt, 1000);
    });
    KadobonViaHoofdkassa kadobonnen = satellite();

    // Until its issue event has arrived the main register does not know the card.
    const auto before = runToEnd(kadobonnen.zoekOp(issued.code)).value();
    // An unknown card is an ordinary result with valid set to false, not a failed task.
    EXPECT_EQ(before, (GiftCardValidationResult{false, std::nullopt, QStringLiteral("gift_card.not_found")}));

    // The issued card is turned into JSON and taken over inside a transaction on the main
    // register's connection, in place of an event arriving over the network.
    const Json event = kadobonNaarMap(issued);
    ASSERT_TRUE(hub.registerDatabase()
                    .run([&](AppDatabase& d) {
                        return d.connection().transaction([&] {
                            return mainSide.neemUitgifteOver(event, hub.config().locationId,
                                                             hub.config().tenantId);
                        });
                    })
                    .result());

    // Looked up in lower case to show that the case of a typed code doesn't matter.
    const auto found = runToEnd(kadobonnen.zoekOp(issued.code.toLower())).value();
    ASSERT_TRUE(found.valid);
    ASSERT_TRUE(found.card);
    EXPECT_EQ(found.card->id, issued.id);
    EXPECT_EQ(found.card->remainingValueCents, 1000);
    EXPECT_EQ(found.card->locationId, hub.config().locationId);

    // 2,500 asked of 1,000 left: the card pays 1,000; the same key again pays the same and deducts nothing.
    EXPECT_EQ(
        runToEnd(kadobonnen.wisselIn(issued.code, 2500, QStringLiteral("sale-2"), QStringLiteral("key-1")))
            .value(),
        1000);
    EXPECT_EQ(
        runToEnd(kadobonnen.wisselIn(issued.code, 2500, QStringLiteral("sale-2"), QStringLiteral("key-1")))
            .value(),
        1000);
    const GiftCardEntry after = mainCard(issued.id);
    EXPECT_EQ(after.remainingValueCents, 0);
    EXPECT_EQ(after.status, QStringLiteral("redeemed"));
    // Two successful calls, one redemption row: the second answer of 1000 was a replay.
    EXPECT_EQ(mainRedemptions(), 1u);

    // A new key is a new redemption, so the empty card refuses it, whereas key-1 got its old
    // answer back.
    const auto again =
        runToEnd(kadobonnen.wisselIn(issued.code, 100, QStringLiteral("sale-3"), QStringLiteral("key-2")));
    ASSERT_FALSE(again.ok());
    EXPECT_TRUE(again.holds<GiftCardStateError>());
    EXPECT_EQ(again.errorMessage(),
              QStringLiteral("gift_card.already_redeemed: Kadobon niet geldig of niet gevonden."));
    EXPECT_EQ(runToEnd(kadobonnen.zoekOp(issued.code)).value().errorCode,
              QStringLiteral("gift_card.already_redeemed"));
}

// The first call deducts 300 and then sleeps, and the client stops waiting after 800 ms and asks
// again. The second call carries the same key and gets 300 as well, leaving 1000 - 300 = 700 and
// not 400.
TEST_F(KadobonViaHoofdkassaTest, ALostAnswerIsSentOnceMoreWithTheSameKey) {
    const GiftCardEntry card = cardOnMain();
    answersToLose = 1;
    KadobonViaHoofdkassa kadobonnen = satellite();

    EXPECT_EQ(runToEnd(kadobonnen.wisselIn(card.code, 300, QStringLiteral("sale-2"), QStringLiteral("key-1")))
                  .value(),
              300);
    // The caller sees one success; only this count shows that the request went out twice.
    EXPECT_EQ(redeemCalls, 2);
    EXPECT_EQ(mainCard(card.id).remainingValueCents, 700);
    EXPECT_EQ(mainRedemptions(), 1u);
}

// Here the single automatic retry is lost too, so the caller gets an error although the money has
// left the card. The key is what makes the next attempt harmless.
TEST_F(KadobonViaHoofdkassaTest, BothAnswersLostFailsAndARetryWithTheKeyGetsTheFirstDeduction) {
    const GiftCardEntry card = cardOnMain();
    answersToLose = 2;
    KadobonViaHoofdkassa kadobonnen = satellite();

    const auto lost =
        runToEnd(kadobonnen.wisselIn(card.code, 300, QStringLiteral("sale-2"), QStringLiteral("key-1")));
    ASSERT_FALSE(lost.ok());
    EXPECT_TRUE(lost.holds<GiftCardStateError>());
    EXPECT_EQ(lost.errorMessage(), kUnreachable);
    EXPECT_EQ(redeemCalls, 2);                             // never more than twice
    EXPECT_EQ(mainCard(card.id).remainingValueCents, 700); // the main register did commit

    // The payment kept its key: trying again completes it with the deduction already made.
    EXPECT_EQ(runToEnd(kadobonnen.wisselIn(card.code, 300, QStringLiteral("sale-2"), QStringLiteral("key-1")))
                  .value(),
              300);
    // Unchanged by the third request: it returned the stored deduction of 300 and wrote no second
    // row.
    EXPECT_EQ(mainCard(card.id).remainingValueCents, 700);
    EXPECT_EQ(mainRedemptions(), 1u);
}

// Covers two ways of having no main register: a client whose port nobody listens on, and no client
// at all. Both must give the same answer to the cashier.
TEST_F(KadobonViaHoofdkassaTest, WithoutAMainRegisterNothingCanBeCheckedOrRedeemed) {
    // Listening on port 0 makes the system choose a free port. Closing it again leaves a number on
    // which a connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    VenquilHubHttpClientOptions options;
    options.timeoutOverride = kClientTimeout;
    VenquilHubHttpClient nobody(QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("sat-2"),
                                hub.config().locationId, hub.config().tenantId, options);

    // The cast is needed because both elements of the list must have the same type, and a bare
    // nullptr has its own.
    for (VenquilHubHttpClient* current : {&nobody, static_cast<VenquilHubHttpClient*>(nullptr)}) {
        KadobonViaHoofdkassa kadobonnen([current] { return current; }, hub.config().locationId,
                                        hub.config().tenantId);
        // A lookup reports the problem as an error code in its value, while a redemption below
        // fails with the full message.
        EXPECT_EQ(runToEnd(kadobonnen.zoekOp(QStringLiteral("AAAA-BBBB-CCCC"))).value().errorCode,
                  QStringLiteral("gift_card.hub_unreachable"));
        const auto redeemed = runToEnd(
            kadobonnen.wisselIn(QStringLiteral("AAAA-BBBB-CCCC"), 100, QString(), QStringLiteral("k")));
        ASSERT_FALSE(redeemed.ok());
        EXPECT_EQ(redeemed.errorMessage(), kUnreachable);
    }
    // The fixture's own hub was running all along, so this shows that neither attempt found its
    // way there.
    EXPECT_EQ(redeemCalls, 0);
}

} // namespace kadobon_via_hoofdkassa_test
