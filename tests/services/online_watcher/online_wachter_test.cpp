/*
 * Runs passes of a watcher that reads the shop's order queue, accepts new orders, processes
 * accepted ones and cancels what was undone. The orders service is real and talks to a fake shop
 * on loopback, while markers, booking and cancellation are callbacks that record into the fixture.
 * A pass returns how many orders are still new, or nothing when the queue cannot be read or
 * another pass is running. Later tests cover a watcher destroyed during its pass and the timed
 * loop that publishes the count of each pass.
 */
#include "services/online/online_wachter.h"

#include "services/online/online_orders_service.h"
#include "services/online/online_wachter_lus.h"
#include "support/fake_online_api.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace venquil;

namespace online_wachter_test {

using namespace venquil::testing;

namespace {

const QString kDevice = QStringLiteral("kassa-1");
const QString kTenant = QStringLiteral("0b7d5a34-2f0e-4c8e-9d3a-6f1c2b3a4d5e");
const QString kLocation = QStringLiteral("loc-1");

// Without createdAt the key is left out entirely, which the ordering test uses to get an order
// without a time.
Json orderJson(const QString& id, const QString& status, std::optional<QString> createdAt = std::nullopt) {
    Json order{{"id", id},
               {"publicCode", id.toUpper()},
               {"status", status},
               {"fulfillmentType", "pickup"},
               {"paymentMode", "online_prepaid"},
               {"paymentStatus", "paid"},
               {"customerName", "Eva"},
               {"totalCents", 1000},
               {"lines", Json::array()}};
    if (createdAt)
        order["createdAt"] = *createdAt;
    return order;
}

// The device id decides whose order it is: the watcher catches up only on orders accepted under
// its own id.
Json acceptedBy(const QString& id, const QString& device,
                const QString& status = QStringLiteral("accepted")) {
    Json order = orderJson(id, status);
    order["acceptedByDeviceId"] = device;
    return order;
}

// A watcher over a real orders service talking to the fake online shop on loopback; the markers, the
// booking and the cancellation are recorded here.
class OnlineWachterTest : public ::testing::Test {
protected:
    OnlineWachterTest() {
        service = OnlineOrdersService::tryCreate(kDevice, kLocation, kTenant, {}, shop.baseUrl());
    }

    // The callbacks capture the fixture, so changes to markers, predicaat or the texts also reach
    // a watcher that already exists. magZelfAccepteren is copied here and must be set before this
    // call. The service is passed as a bare pointer and stays owned by the fixture.
    OnlineWachter::Deps deps() {
        OnlineWachter::Deps d;
        d.service = service.get();
        d.deviceId = kDevice;
        d.magZelfAccepteren = magZelfAccepteren;
        d.markerBestaat = [this](QString key) -> QCoro::Task<bool> { co_return markers.contains(key); };
        // The hook runs inside the operator check, after the queue was read and before the accept
        // is sent. That lets a test change the shop in exactly that gap.
        d.automatischAccepteren = [this]() -> QCoro::Task<bool> {
            if (voorAccepteren)
                voorAccepteren();
            co_return predicaat;
        };
        d.melding = [this](QString tekst) { meldingen.append(tekst); };
        d.verwerk = [this](OnlineOrderDetail detail) -> QCoro::Task<std::optional<QString>> {
            // The id is noted before the possible throw, so failed attempts are counted as well.
            verwerkt.append(detail.summary.id);
            if (verwerkFaalt)
                throw std::runtime_error("boeking kapot");
            if (!verwerkTekst.contains(detail.summary.id))
                co_return std::nullopt;
            co_return verwerkTekst.value(detail.summary.id);
        };
        d.annuleer = [this](OnlineOrderDetail detail) -> QCoro::Task<std::optional<QString>> {
            geannuleerd.append(detail.summary.id);
            co_return annuleerTekst;
        };
        return d;
    }

    // Built on first use, so a test can still set up the fixture. The same watcher then serves
    // later passes, which keeps its attempt counts alive between them.
    OnlineWachter& wachter() {
        if (!_wachter)
            _wachter = std::make_unique<OnlineWachter>(deps());
        return *_wachter;
    }

    // An error in the pass is recorded as a test failure. A plain nullopt therefore means that the
    // pass ended normally without a count.
    std::optional<int> ronde() {
        const TaskOutcome<std::optional<int>> result = runToEnd(wachter().ronde());
        EXPECT_TRUE(result.ok()) << result.errorMessage().toStdString();
        return result.ok() ? result.value() : std::nullopt;
    }

    // Gives the order ids in the order the requests arrived. A path that is not recognised shows
    // up as an empty string instead of vanishing from the list.
    QStringList idsOf(FakeOnlineRoute route) const {
        QStringList ids;
        for (const RecordedRequest& request : shop.requestsOf(route)) {
            const auto parsed = fakeOnlineRouteOf(request.method, request.path);
            ids.append(parsed ? parsed->second : QString());
        }
        return ids;
    }

    // Declared before the service, which gets its address from it in the constructor body.
    FakeOnlineApi shop;
    std::unique_ptr<OnlineOrdersService> service;
    bool magZelfAccepteren = true;
    bool predicaat = true;
    std::function<void()> voorAccepteren;
    // Keys are a prefix plus the order id, such as online.verwerkt.gedaan. The callbacks only read
    // this set, so processing an order here never adds a marker.
    QSet<QString> markers;
    QStringList meldingen;
    QStringList verwerkt;
    QStringList geannuleerd;
    // An id without an entry makes the processing return no text.
    QHash<QString, QString> verwerkTekst;
    bool verwerkFaalt = false;
    std::optional<QString> annuleerTekst;

private:
    // Declared last so that it is destroyed first, before the service it points to and the members
    // its callbacks use.
    std::unique_ptr<OnlineWachter> _wachter;
};

TEST_F(OnlineWachterTest, AcceptsNewOrdersOldestFirstAndProcessesEachAtOnce) {
    shop.setFulfillment(Json{{"autoAcceptEnabled", true}});
    shop.setPrepMinutes(25);
    // Added newest first, so the expected order cannot come from the order of insertion.
    shop.addOrder(orderJson(QStringLiteral("b"), QStringLiteral("awaiting_acceptance"),
                            QStringLiteral("2024-05-01T12:05:00Z")));
    shop.addOrder(orderJson(QStringLiteral("a"), QStringLiteral("awaiting_acceptance"),
                            QStringLiteral("2024-05-01T12:00:00Z")));
    // Without a creation time this order goes ahead of the dated ones. Its sequence number makes
    // the message say A12, where the others fall back to their public code, as in #A.
    Json zonderTijd = orderJson(QStringLiteral("c"), QStringLiteral("awaiting_acceptance"));
    zonderTijd["seqNo"] = 12;
    zonderTijd["promisedTime"] = "2024-05-01T16:45:00Z"; // 18:45 in summer time
    shop.addOrder(zonderTijd);
    verwerkTekst.insert(QStringLiteral("a"), QStringLiteral("Niet als verkoop geboekt: x."));

    // Zero because all three were accepted and none is still new.
    EXPECT_EQ(ronde(), std::optional<int>(0));

    EXPECT_EQ(idsOf(FakeOnlineRoute::accept), (QStringList{"c", "a", "b"}));
    const Json body = Json::parse(shop.requestsOf(FakeOnlineRoute::accept).front().body.toStdString());
    // The preparation time comes from the shop's setting. onlyIfNew asks the shop to accept the
    // order only if nobody else has.
    EXPECT_EQ(body,
              (Json{{"prepMinutes", 25}, {"onlyIfNew", true}, {"deviceId", "kassa-1"}, {"auto", true}}));
    // The same order as the accepts.
    EXPECT_EQ(verwerkt, (QStringList{"c", "a", "b"}));
    // Only c has a promised time, so only its message names one. The text returned by the
    // processing of a is appended to its message.
    EXPECT_EQ(meldingen,
              (QStringList{"Online bestelling A12 automatisch geaccepteerd (klaar 18:45).",
                           "Online bestelling #A automatisch geaccepteerd. Niet als verkoop geboekt: x.",
                           "Online bestelling #B automatisch geaccepteerd."}));
}

TEST_F(OnlineWachterTest, AcceptsNothingWhenThisRegisterOrTheOperatorCheckSaysNo) {
    struct Case {
        const char* name;
        bool magZelf;
        bool predicaat;
    };
    // Each case blocks one of the two conditions and leaves the other true, so either one alone
    // must be enough to stop accepting.
    for (const Case c : {Case{"extra register", false, true}, Case{"operator check false", true, false}}) {
        SCOPED_TRACE(c.name);
        // A shop per case keeps the orders and recorded requests of the first out of the second.
        FakeOnlineApi eigenShop;
        eigenShop.setFulfillment(Json{{"autoAcceptEnabled", true}});
        eigenShop.addOrder(orderJson(QStringLiteral("n1"), QStringLiteral("awaiting_acceptance")));
        eigenShop.addOrder(orderJson(QStringLiteral("n2"), QStringLiteral("awaiting_acceptance")));
        auto eigenService =
            OnlineOrdersService::tryCreate(kDevice, kLocation, kTenant, {}, eigenShop.baseUrl());
        // Must be set before deps(), which copies the value.
        magZelfAccepteren = c.magZelf;
        predicaat = c.predicaat;
        OnlineWachter::Deps d = deps();
        d.service = eigenService.get();
        OnlineWachter w(d);

        const TaskOutcome<std::optional<int>> count = runToEnd(w.ronde());
        ASSERT_TRUE(count.ok());
        // Both orders are left new and are still counted, so the register can go on showing them.
        EXPECT_EQ(count.value(), std::optional<int>(2));
        EXPECT_TRUE(eigenShop.requestsOf(FakeOnlineRoute::accept).empty());
        EXPECT_TRUE(verwerkt.isEmpty());
    }
}

TEST_F(OnlineWachterTest, OrderAnotherRegisterAcceptedFirstIsNeitherCountedNorProcessed) {
    shop.setFulfillment(Json{{"autoAcceptEnabled", true}});
    shop.addOrder(orderJson(QStringLiteral("x"), QStringLiteral("awaiting_acceptance")));
    // Between reading the queue and accepting, another register takes it.
    voorAccepteren = [this] {
        shop.updateOrder(QStringLiteral("x"),
                         Json{{"status", "accepted"}, {"acceptedByDeviceId", "kassa-2"}});
    };

    // The count leaves the order out although the queue still listed it as new when it was read.
    EXPECT_EQ(ronde(), std::optional<int>(0));
    // The accept was sent and lost. No detail is fetched afterwards, so the order cannot be
    // processed twice.
    EXPECT_EQ(idsOf(FakeOnlineRoute::accept), QStringList{"x"});
    EXPECT_TRUE(idsOf(FakeOnlineRoute::order).isEmpty());
    EXPECT_TRUE(verwerkt.isEmpty());
}

TEST_F(OnlineWachterTest, FailedAcceptLeavesTheOrderNewAndTriesAgainNextPass) {
    shop.setFulfillment(Json{{"autoAcceptEnabled", true}});
    shop.addOrder(orderJson(QStringLiteral("n"), QStringLiteral("awaiting_acceptance")));
    shop.fail(FakeOnlineRoute::accept, 500);
    // The refused accept leaves the order in the count and does not fail the pass.
    EXPECT_EQ(ronde(), std::optional<int>(1));
    EXPECT_TRUE(verwerkt.isEmpty());

    shop.heal(FakeOnlineRoute::accept);
    // The same watcher tries again: one failure does not put the order aside.
    EXPECT_EQ(ronde(), std::optional<int>(0));
    EXPECT_EQ(verwerkt, QStringList{"n"});
}

TEST_F(OnlineWachterTest, CatchesUpOwnAcceptedOrdersAtMostThreeTimes) {
    // Of these four, mijn and klaar qualify. A ready order is caught up just like an accepted one,
    // gedaan already has its marker, and ander belongs to another register.
    shop.addOrder(acceptedBy(QStringLiteral("mijn"), kDevice));
    shop.addOrder(acceptedBy(QStringLiteral("klaar"), kDevice, QStringLiteral("ready")));
    shop.addOrder(acceptedBy(QStringLiteral("gedaan"), kDevice));
    shop.addOrder(acceptedBy(QStringLiteral("ander"), QStringLiteral("kassa-2")));
    markers.insert(QStringLiteral("online.verwerkt.gedaan"));
    verwerkTekst.insert(QStringLiteral("klaar"), QStringLiteral("Niet als verkoop geboekt: y."));

    EXPECT_EQ(ronde(), std::optional<int>(0));
    EXPECT_EQ(verwerkt, (QStringList{"mijn", "klaar"}));
    // A processing that is not automatic passes only the booking's own message on.
    EXPECT_EQ(meldingen, QStringList{"Niet als verkoop geboekt: y."});

    // The first pass succeeded but left no marker, so both orders are still open and one of their
    // three attempts is used.
    verwerkt.clear();
    verwerkFaalt = true;
    // Four passes are run where two would use up the attempts, so the last two prove that nothing
    // more is tried.
    for (int pass = 0; pass < 4; ++pass)
        EXPECT_EQ(ronde(), std::optional<int>(0));
    // Two attempts are left for each after the first pass; errors are swallowed.
    EXPECT_EQ(verwerkt, (QStringList{"mijn", "klaar", "mijn", "klaar"}));
    EXPECT_FALSE(wachter().isBezig());
}

TEST_F(OnlineWachterTest, CancelledOrdersGoToTheCancellationOnlyWhileSomethingIsLeftToUndo) {
    shop.addOrder(orderJson(QStringLiteral("keuken-klaar"), QStringLiteral("cancelled")));
    shop.addOrder(orderJson(QStringLiteral("nooit-verwerkt"), QStringLiteral("cancelled")));
    shop.addOrder(orderJson(QStringLiteral("keuken-open"), QStringLiteral("cancelled")));
    shop.addOrder(orderJson(QStringLiteral("verkoop-klaar"), QStringLiteral("cancelled")));
    shop.addOrder(orderJson(QStringLiteral("verkoop-open"), QStringLiteral("cancelled")));
    // A kitchen ticket (werkbon) is settled by an annulering marker and a sale (verkoop) by a
    // retour marker. The two orders ending in -open lack the second marker, and nooit-verwerkt has
    // neither kind, so there is nothing to undo for it.
    markers = {"online.werkbon.keuken-klaar", "online.annulering.keuken-klaar",
               "online.werkbon.keuken-open",  "online.verkoop.verkoop-klaar",
               "online.retour.verkoop-klaar", "online.verkoop.verkoop-open"};
    annuleerTekst = QStringLiteral("Bestelling is geannuleerd.");

    // Each open order gets three attempts, so the fourth pass adds nothing: two orders times three
    // gives six calls. The callback sets no marker, which keeps them open.
    for (int pass = 0; pass < 4; ++pass)
        EXPECT_EQ(ronde(), std::optional<int>(0));

    EXPECT_EQ(geannuleerd, (QStringList{"keuken-open", "verkoop-open", "keuken-open", "verkoop-open",
                                        "keuken-open", "verkoop-open"}));
    // Orders with nothing left are skipped without fetching their detail.
    EXPECT_EQ(idsOf(FakeOnlineRoute::order), geannuleerd);
    // Each of the six cancellations returned a text, and each text was passed on.
    EXPECT_EQ(meldingen.size(), 6);
}

TEST_F(OnlineWachterTest, PassIsNotReenteredAndAnUnreadableQueueGivesNothing) {
    shop.addOrder(orderJson(QStringLiteral("n"), QStringLiteral("awaiting_acceptance")));
    // The pass runs up to its first wait as soon as it is called, so the watcher is busy before
    // any event is handled.
    auto eerste = wachter().ronde();
    EXPECT_TRUE(wachter().isBezig());
    const TaskOutcome<std::optional<int>> tweede = runToEnd(wachter().ronde());
    ASSERT_TRUE(tweede.ok());
    // The second call is turned away without an error and without disturbing the first, which
    // still delivers its count below.
    EXPECT_EQ(tweede.value(), std::nullopt);
    const TaskOutcome<std::optional<int>> eersteUitkomst = runToEnd(std::move(eerste));
    ASSERT_TRUE(eersteUitkomst.ok());
    EXPECT_EQ(eersteUitkomst.value(), std::optional<int>(1));

    shop.fail(FakeOnlineRoute::orders, 503);
    // Nothing rather than 0, so a caller can tell an unreadable queue from an empty one.
    EXPECT_EQ(ronde(), std::nullopt);
    EXPECT_FALSE(wachter().isBezig());
}

// A watcher that goes while its pass waits on the shop: the pass fails as its owner went, and its end
// touches nothing of the watcher (under the sanitizer build it wrote into freed memory before).
TEST_F(OnlineWachterTest, APassThatOutlivesItsWatcherEndsWithoutReachingIntoIt) {
    shop.addOrder(orderJson(QStringLiteral("n"), QStringLiteral("awaiting_acceptance")));
    // A watcher of its own, since this one has to be destroyed in the middle of the pass.
    auto gone = std::make_unique<OnlineWachter>(deps());
    QCoro::Task<std::optional<int>> pass = gone->ronde();
    EXPECT_TRUE(gone->isBezig());
    gone.reset(); // while the queue is being read

    const TaskOutcome<std::optional<int>> result = runToEnd(std::move(pass));
    EXPECT_FALSE(result.ok());
    // The queue request had already gone out when the watcher went.
    EXPECT_EQ(shop.requestsOf(FakeOnlineRoute::orders).size(), 1);
    EXPECT_TRUE(verwerkt.isEmpty());
}

TEST_F(OnlineWachterTest, MarkerReadErrorReachesTheCallerWithThePassEnded) {
    shop.addOrder(acceptedBy(QStringLiteral("mijn"), kDevice));
    OnlineWachter::Deps d = deps();
    // The co_return is never reached but makes the lambda a coroutine. The error is then stored in
    // the task instead of being thrown at the call.
    d.markerBestaat = [](QString) -> QCoro::Task<bool> {
        throw std::runtime_error("database weg");
        co_return false;
    };
    OnlineWachter w(d);
    const TaskOutcome<std::optional<int>> result = runToEnd(w.ronde());
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.errorMessage(), QStringLiteral("database weg"));
    // The busy flag is also cleared when the pass fails. If it stayed set, later passes would be
    // turned away.
    EXPECT_FALSE(w.isBezig());
}

// Runs the event loop until `done` or 10 s.
bool wachtTot(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so a condition that comes true just at the deadline still counts.
    return done();
}

TEST_F(OnlineWachterTest, LoopPublishesEveryPassAndStops) {
    shop.addOrder(orderJson(QStringLiteral("n"), QStringLiteral("awaiting_acceptance")));
    auto gedeeld = std::make_shared<OnlineWachter>(deps());
    QList<int> gepubliceerd;
    OnlineWachterLus lus(
        gedeeld, [&](int aantal) { gepubliceerd.append(aantal); }, std::chrono::milliseconds(20));
    lus.start();
    // Two publications show that the loop repeats by itself after its first pass.
    ASSERT_TRUE(wachtTot([&] { return gepubliceerd.size() >= 2; }));
    // A pass that cannot read the queue publishes 0.
    shop.fail(FakeOnlineRoute::orders, 500);
    ASSERT_TRUE(wachtTot([&] { return gepubliceerd.contains(0); }));
    // The first pass published the one waiting order, so the 0 above can only come from a later,
    // failed one.
    EXPECT_EQ(gepubliceerd.first(), 1);

    lus.stop();
    // stop() may leave a pass running, so the counts are taken only once the loop is idle.
    ASSERT_TRUE(wachtTot([&] { return !lus.isBezig(); }));
    const qsizetype naStop = gepubliceerd.size();
    const qsizetype verzoeken = shop.requestsOf(FakeOnlineRoute::orders).size();
    // 150 ms is more than seven intervals of 20 ms, enough for a loop that is still running to
    // show itself.
    QDeadlineTimer pauze(150);
    while (!pauze.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(gepubliceerd.size(), naStop);
    EXPECT_EQ(shop.requestsOf(FakeOnlineRoute::orders).size(), verzoeken);
}

TEST_F(OnlineWachterTest, LoopDestroyedDuringAPassPublishesNothingAfterwards) {
    auto gedeeld = std::make_shared<OnlineWachter>(deps());
    int gepubliceerd = 0;
    {
        // The inner scope destroys the loop while its first pass is still waiting for the shop.
        OnlineWachterLus lus(
            gedeeld, [&](int) { ++gepubliceerd; }, std::chrono::milliseconds(20));
        lus.start();
        // start() begins a pass at once and does not wait for the first interval.
        EXPECT_TRUE(gedeeld->isBezig());
    }
    // The watcher is shared and outlives the loop, so the pass can end normally. Only after that
    // does a count of 0 prove that its result was dropped.
    ASSERT_TRUE(wachtTot([&] { return !gedeeld->isBezig(); }));
    EXPECT_EQ(gepubliceerd, 0);
}

} // namespace

} // namespace online_wachter_test
