// The quick online controls over a real quick-controls client talking to the fake online shop on
// loopback: reading the switches, one change per request followed by a fresh read, refusals, one change at
// a time, and the pause choices on an injected clock (also just before midnight).

#include "app/sales/online/pos_quick_online_controls_model.h"
#include "core/runtime/clock.h"
#include "services/online/online_snelbediening_service.h"
#include "support/fake_online_api.h"
#include "support/qstring_print.h"
#include "support/sales_fixtures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_quick_online_controls_test {

using venquil::testing::FakeOnlineApi;
using venquil::testing::FakeOnlineRoute;

const QString kQuickTenant = QStringLiteral("0b7d5a34-2f0e-4c8e-9d3a-6f1c2b3a4d5e");

// Runs the event loop of the test's own thread in short turns until the condition holds or 5
// seconds have passed. The result comes from asking once more after the loop, so a condition met
// in the very last turn still counts.
bool waitQuick(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Amsterdam local time on 16 December 2026 (UTC+1).
QDateTime amsterdam(int hour, int minute, int second = 0) {
    // Qt::LocalTime takes the zone of the process, so the UTC texts expected further down hold
    // only where local time is one hour ahead on this date.
    return QDateTime(QDate(2026, 12, 16), QTime(hour, minute, second), Qt::LocalTime);
}

// The model gets a plain pointer to the clock and the service gets the shop's address. Both belong
// to the fixture, while each model is a local of its test body, so a model is gone before the shop
// and clock it leans on.
class QuickOnlineControls : public ::testing::Test {
protected:
    // Returns once the first read has ended, well or badly: the failed-read test opens through
    // here too. Anything the shop has to answer differently on that read must be set up before
    // this call.
    std::unique_ptr<PosQuickOnlineControlsModel> open() {
        std::shared_ptr<OnlineSnelbedieningService> service = OnlineSnelbedieningService::tryCreate(
            QStringLiteral("kassa-1"), venquil::testing::kSalesLocation, kQuickTenant, {}, shop.baseUrl());
        auto model = std::make_unique<PosQuickOnlineControlsModel>(service, &clock);
        EXPECT_TRUE(waitQuick([&] { return !model->loading(); }));
        return model;
    }
    // A change is followed by a read of its own, so both flags must be down before the outcome is
    // judged. Waiting for busy alone could look at the state from before that read.
    bool idle(PosQuickOnlineControlsModel& m) {
        return waitQuick([&] { return !m.busy() && !m.loading(); });
    }
    // Gives the bodies as parsed objects, so a test compares the whole object: an extra key fails
    // it just as a wrong value does.
    std::vector<Json> quickBodies() const {
        std::vector<Json> bodies;
        for (const auto& request : shop.requestsOf(FakeOnlineRoute::quick))
            bodies.push_back(Json::parse(request.body.toStdString()));
        return bodies;
    }

    FakeOnlineApi shop;
    // Stands still unless a test sets it, so the end of a pause can be expected to the
    // millisecond.
    FixedClock clock{amsterdam(14, 10)};
};

TEST_F(QuickOnlineControls, EachSwitchSendsItsOwnFieldAtOnceAndReadsAgain) {
    // Names delivery only, and before open() reads, so that the defaults of the four absent
    // switches can be seen.
    shop.setFulfillment(Json{{"deliveryEnabled", true}});
    auto m = open();
    ASSERT_TRUE(m->hasStatus());
    // Absent pickup reads as on, the other absent switches as off.
    EXPECT_TRUE(m->pickupEnabled());
    EXPECT_TRUE(m->deliveryEnabled());
    EXPECT_FALSE(m->eatInEnabled());
    EXPECT_FALSE(m->busyActive());
    EXPECT_FALSE(m->autoAcceptEnabled());
    EXPECT_EQ(m->bannerText(), "Online open");

    // Each row flips its switch away from the value checked above, so a tap without effect cannot
    // pass. The rows run on one model and one shop, and earlier flips stay in place.
    const struct {
        std::function<void(PosQuickOnlineControlsModel&)> flip;
        const char* key;
        bool value;
        std::function<bool(const PosQuickOnlineControlsModel&)> shown;
    } cases[] = {
        {[](auto& q) { q.setPickup(false); }, "pickupEnabled", false,
         [](auto& q) { return !q.pickupEnabled(); }},
        {[](auto& q) { q.setDelivery(false); }, "deliveryEnabled", false,
         [](auto& q) { return !q.deliveryEnabled(); }},
        {[](auto& q) { q.setEatIn(true); }, "eatInEnabled", true, [](auto& q) { return q.eatInEnabled(); }},
        {[](auto& q) { q.setBusyMode(true); }, "busyActive", true, [](auto& q) { return q.busyActive(); }},
        {[](auto& q) { q.setAutoAccept(true); }, "autoAcceptEnabled", true,
         [](auto& q) { return q.autoAcceptEnabled(); }},
    };
    for (const auto& c : cases) {
        // Without this the counts of one below would also include the read done by open() and the
        // requests of the earlier rows.
        shop.clearRequests();
        c.flip(*m);
        ASSERT_TRUE(idle(*m)) << c.key;
        const std::vector<Json> bodies = quickBodies();
        ASSERT_EQ(bodies.size(), 1u) << c.key;
        EXPECT_EQ(bodies[0], (Json{{c.key, c.value}}));
        // The state shown is the one read after the change.
        EXPECT_EQ(shop.requestsOf(FakeOnlineRoute::onlineStatus).size(), 1u) << c.key;
        EXPECT_TRUE(c.shown(*m)) << c.key;
        EXPECT_EQ(m->errorText(), "");
    }
}

TEST_F(QuickOnlineControls, ARefusedChangeKeepsTheStateAndASecondTapWaits) {
    auto m = open();
    // Open() has already read the status, so the refusal hits the change alone. What was read
    // earlier has to stay on view, with busy mode still off.
    shop.fail(FakeOnlineRoute::quick, 500);
    m->setBusyMode(true);
    ASSERT_TRUE(idle(*m));
    EXPECT_EQ(m->errorText(), "Opslaan mislukt. Probeer het opnieuw.");
    EXPECT_FALSE(m->busyActive());
    EXPECT_TRUE(m->hasStatus());

    // While a change is under way every control is disabled and another tap sends nothing.
    shop.heal(FakeOnlineRoute::quick);
    shop.hang(FakeOnlineRoute::quick);
    shop.clearRequests();
    m->setEatIn(true);
    // The hanging request gets no answer, so waiting for idle would run into the time limit. Its
    // arrival at the shop shows that the change is under way.
    ASSERT_TRUE(waitQuick([&] { return shop.requestsOf(FakeOnlineRoute::quick).size() == 1; }));
    EXPECT_TRUE(m->busy());
    EXPECT_FALSE(m->controlsEnabled());
    // Starting a new change already clears the text of the refusal before it.
    EXPECT_EQ(m->errorText(), "");
    m->setDelivery(true);
    m->pause(QStringLiteral("30min"));
    // A request that should not exist cannot be waited for. This turn of the event loop gives a
    // wrongly sent one the chance to reach the shop, otherwise the count below would prove little.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(shop.requestsOf(FakeOnlineRoute::quick).size(), 1u);
    // Closing while it runs: the answer is dropped.
    m->close();
    EXPECT_TRUE(m->isClosed());
}

TEST_F(QuickOnlineControls, AFailedReadShowsTheFailureViewAndRetries) {
    // Set before open(), so that no status has ever been read and there is nothing older to fall
    // back on.
    shop.fail(FakeOnlineRoute::onlineStatus, 503);
    auto m = open();
    EXPECT_FALSE(m->hasStatus());
    // A failed read has a text of its own, apart from errorText, which carries the refused change
    // in the test above.
    EXPECT_EQ(m->failureText(), "Kon de online status niet ophalen. Controleer de verbinding.");
    shop.heal(FakeOnlineRoute::onlineStatus);
    m->reload();
    ASSERT_TRUE(idle(*m));
    EXPECT_TRUE(m->hasStatus());
    EXPECT_EQ(m->errorText(), "");
}

TEST_F(QuickOnlineControls, PauseChoicesGoAsUtcAndReopenSendsNull) {
    auto m = open();
    // The shop gets UTC and the banner shows local time: 14:10 plus 30 minutes is 14:40 in
    // Amsterdam, sent as 13:40Z. The rest of the day ends at 23:59 local, sent as 22:59Z.
    const struct {
        const char* choice;
        QDateTime now;
        const char* sent;
        const char* banner;
    } cases[] = {
        {"30min", amsterdam(14, 10), "2026-12-16T13:40:00.000Z", "Tijdelijk gesloten tot 14:40"},
        {"1uur", amsterdam(14, 10), "2026-12-16T14:10:00.000Z", "Tijdelijk gesloten tot 15:10"},
        {"2uur", amsterdam(14, 10), "2026-12-16T15:10:00.000Z", "Tijdelijk gesloten tot 16:10"},
        {"rest", amsterdam(20, 0), "2026-12-16T22:59:00.000Z", "Tijdelijk gesloten tot 23:59"},
    };
    for (const auto& c : cases) {
        // The end is reckoned from the clock at the tap, so the clock moves first. The second and
        // third rows are chosen while the previous pause still runs, and replace it.
        clock.set(c.now);
        shop.clearRequests();
        m->pause(QString::fromLatin1(c.choice));
        ASSERT_TRUE(idle(*m)) << c.choice;
        const std::vector<Json> bodies = quickBodies();
        ASSERT_EQ(bodies.size(), 1u) << c.choice;
        EXPECT_EQ(bodies[0], (Json{{"pauseUntil", c.sent}})) << c.choice;
        EXPECT_TRUE(m->paused()) << c.choice;
        EXPECT_EQ(m->bannerText(), QString::fromUtf8(c.banner)) << c.choice;
    }

    shop.clearRequests();
    m->reopen();
    ASSERT_TRUE(idle(*m));
    ASSERT_EQ(quickBodies().size(), 1u);
    // The key must be there with null as its value; an empty object would not compare equal.
    EXPECT_EQ(quickBodies()[0], (Json{{"pauseUntil", nullptr}}));
    EXPECT_FALSE(m->paused());
    EXPECT_EQ(m->bannerText(), "Online open");
}

TEST_F(QuickOnlineControls, RestOfTheDayJustBeforeMidnightSendsNothing) {
    auto m = open();
    // The rest of the day ends at 23:59:00, which is 30 seconds ago on this clock, so there is no
    // pause left to send.
    clock.set(amsterdam(23, 59, 30));
    shop.clearRequests();
    m->pause(QStringLiteral("rest"));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(shop.requestsOf(FakeOnlineRoute::quick).empty());
    // Told as information and not as an error, since nothing was tried and nothing failed.
    EXPECT_EQ(m->infoText(), "Niets gesloten: de dag is al voorbij.");
    EXPECT_EQ(m->errorText(), "");
    EXPECT_FALSE(m->paused());
    EXPECT_EQ(m->bannerText(), "Online open");

    // A pause that the shop reports but that lies in the past shows the shop open.
    Json fulfillment = shop.fulfillment();
    // This is 23:00 in Amsterdam, while the clock still stands at 23:59:30. The model has to weigh
    // the reported end against the clock instead of taking any pauseUntil as a pause.
    fulfillment["pauseUntil"] = "2026-12-16T22:00:00.000Z";
    shop.setFulfillment(fulfillment);
    m->reload();
    ASSERT_TRUE(idle(*m));
    EXPECT_FALSE(m->paused());
    EXPECT_EQ(m->bannerText(), "Online open");
}

} // namespace pos_quick_online_controls_test
