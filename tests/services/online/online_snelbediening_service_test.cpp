/*
 * Drives the online shop's quick settings against a fake shop on loopback. Each test puts a
 * fulfillment object or an error into the fake, runs a service task to its end and checks either
 * the status that was parsed or the PATCH the fake recorded. The fake keeps what it was sent, so a
 * change can be read back through fetchStatus. The last test needs no shop and checks how a pause
 * choice becomes an end time. The local-time expectations hold only in a zone one hour ahead of
 * UTC in December.
 */
#include "services/online/online_api_transports.h"
#include "services/online/online_snelbediening_service.h"
#include "support/fake_online_api.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace online_snelbediening_service_test {

using venquil::testing::FakeOnlineApi;
using venquil::testing::FakeOnlineRoute;
using venquil::testing::runToEnd;

namespace {

const QString kTenant = QStringLiteral("0b7c6f5e-1a2b-4c3d-8e9f-0123456789ab");

std::unique_ptr<OnlineSnelbedieningService> serviceFor(const FakeOnlineApi& shop) {
    return OnlineSnelbedieningService::tryCreate(QStringLiteral("kassa-1"), QStringLiteral("loc-1"), kTenant,
                                                 {}, shop.baseUrl());
}

// A failed task is recorded as a test failure and gives T{}, so an expected nullopt or false also
// proves that no error escaped from the task. Tests that expect a failing task use runToEnd
// directly.
template <typename T> T valueOf(QCoro::Task<T> task) {
    auto outcome = runToEnd(std::move(task));
    EXPECT_TRUE(outcome) << "the task failed";
    return outcome ? outcome.value() : T{};
}

QDateTime utc(int hour, int minute) {
    return QDateTime(QDate(2026, 12, 16), QTime(hour, minute), Qt::UTC);
}

} // namespace

TEST(OnlineSnelbedieningServiceTest, ReadsTheSwitchesWithTheirDefaults) {
    FakeOnlineApi shop;
    auto service = serviceFor(shop);
    ASSERT_TRUE(service);

    // An empty object is a valid answer. Pickup is the switch that is on when its key is absent.
    shop.setFulfillment(Json::object());
    const std::optional<OnlineSnelbedieningStatus> empty = valueOf(service->fetchStatus());
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, OnlineSnelbedieningStatus{});
    EXPECT_TRUE(empty->pickupEnabled);
    EXPECT_FALSE(empty->isPaused());

    shop.setFulfillment(
        Json{{"deliveryEnabled", true}, {"busyActive", true}, {"pauseUntil", "2026-12-16T11:00:00Z"}});
    const std::optional<OnlineSnelbedieningStatus> past = valueOf(service->fetchStatus());
    ASSERT_TRUE(past);
    EXPECT_TRUE(past->deliveryEnabled);
    EXPECT_TRUE(past->busyActive);
    EXPECT_EQ(past->pauseUntil, utc(11, 0));
    // The pause is judged against the moment passed in: an end of 11:00 is over at 12:00 but still
    // ahead at 10:59.
    EXPECT_FALSE(past->isPaused(utc(12, 0)));
    EXPECT_TRUE(past->isPaused(utc(10, 59)));

    // Text that is no date counts as no pause, whereas a value of the wrong JSON type is rejected.
    EXPECT_EQ(onlineSnelbedieningStatusUitJson(Json{{"pauseUntil", "morgen"}}).pauseUntil, std::nullopt);
    EXPECT_THROW(onlineSnelbedieningStatusUitJson(Json{{"busyActive", "true"}}), std::invalid_argument);
    EXPECT_THROW(onlineSnelbedieningStatusUitJson(Json{{"pauseUntil", 1700000000}}), std::invalid_argument);
    shop.setFulfillment(Json{{"eatInEnabled", 1}});
    EXPECT_FALSE(runToEnd(service->fetchStatus()));

    // A malformed fulfillment or an HTTP error ends the task normally without a status, unlike the
    // wrongly typed switch above, which fails it.
    shop.fail(FakeOnlineRoute::onlineStatus, 200, R"({"fulfillment":"open"})");
    EXPECT_EQ(valueOf(service->fetchStatus()), std::nullopt);
    shop.fail(FakeOnlineRoute::onlineStatus, 500, R"({"fulfillment":{}})");
    EXPECT_EQ(valueOf(service->fetchStatus()), std::nullopt);
}

TEST(OnlineSnelbedieningServiceTest, EachChangeSendsExactlyOneKey) {
    FakeOnlineApi shop;
    auto service = serviceFor(shop);
    using Change = std::function<QCoro::Task<bool>(OnlineSnelbedieningService&)>;
    // The order matters for the read-back below: the pause is first cleared and then set, so the
    // set value is what remains.
    const std::vector<std::pair<Change, QByteArray>> cases{
        {[](auto& s) { return s.setPauseUntil(std::nullopt); }, R"({"pauseUntil":null})"},
        {[](auto& s) {
             // Local 23:59 must leave as 22:59 UTC.
             return s.setPauseUntil(QDateTime(QDate(2026, 12, 16), QTime(23, 59), Qt::LocalTime));
         },
         R"({"pauseUntil":"2026-12-16T22:59:00.000Z"})"},
        {[](auto& s) { return s.setAutoAccept(true); }, R"({"autoAcceptEnabled":true})"},
        {[](auto& s) { return s.setBusy(true); }, R"({"busyActive":true})"},
        {[](auto& s) { return s.setEatIn(true); }, R"({"eatInEnabled":true})"},
        {[](auto& s) { return s.setDelivery(true); }, R"({"deliveryEnabled":true})"},
        {[](auto& s) { return s.setPickup(false); }, R"({"pickupEnabled":false})"},
    };
    for (const auto& [change, body] : cases) {
        EXPECT_TRUE(valueOf(change(*service))) << body.toStdString();
        EXPECT_EQ(shop.requests().back().target, QStringLiteral("/customer/v1/online/quick"));
        EXPECT_EQ(shop.requests().back().method, QStringLiteral("PATCH"));
        // The whole body is compared, so a second key sent along with the change would fail here.
        EXPECT_EQ(shop.requests().back().body, body);
    }
    // Pickup is the telling value: it was switched off, while a missing key would read as on.
    const std::optional<OnlineSnelbedieningStatus> status = valueOf(service->fetchStatus());
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->pickupEnabled);
    EXPECT_TRUE(status->autoAcceptEnabled);
    EXPECT_EQ(status->pauseUntil, utc(22, 59));

    shop.fail(FakeOnlineRoute::quick, 500);
    EXPECT_FALSE(valueOf(service->setBusy(false)));
}

TEST(OnlineSnelbedieningServiceTest, WithoutHubClientNothingIsReadOrChanged) {
    // A blank address gives no service at all. With no address but a client source that returns
    // null, a service does exist, and it answers with nothing or false.
    EXPECT_EQ(OnlineSnelbedieningService::tryCreate(QStringLiteral("kassa-2"), QStringLiteral("loc-1"),
                                                    kTenant, {}, QStringLiteral(" ")),
              nullptr);
    auto service = OnlineSnelbedieningService::tryCreate(
        QStringLiteral("kassa-2"), QStringLiteral("loc-1"), kTenant, [] { return nullptr; }, std::nullopt);
    ASSERT_TRUE(service);
    EXPECT_EQ(valueOf(service->fetchStatus()), std::nullopt);
    EXPECT_FALSE(valueOf(service->setPauseUntil(std::nullopt)));
    EXPECT_FALSE(valueOf(service->setAutoAccept(true)));
    EXPECT_FALSE(valueOf(service->setPickup(true)));
}

TEST(OnlineSnelbedieningServiceTest, PauseMomentsNeverLieInThePast) {
    const QDateTime afternoon(QDate(2026, 12, 16), QTime(14, 10), Qt::LocalTime);
    EXPECT_EQ(onlinePauzeTot(OnlinePauzeKeuze::minuten30, afternoon), afternoon.addSecs(30 * 60));
    EXPECT_EQ(onlinePauzeTot(OnlinePauzeKeuze::uur2, afternoon), afternoon.addSecs(2 * 3600));
    // The rest of the day ends at 23:59 local time. In the UTC case, 23:30 on the 16th is already
    // 00:30 on the 17th locally, so the pause ends on the 17th.
    EXPECT_EQ(onlinePauzeTot(OnlinePauzeKeuze::restVanDeDag, afternoon),
              QDateTime(QDate(2026, 12, 16), QTime(23, 59), Qt::LocalTime));
    // Given in UTC, the day is still the local one.
    EXPECT_EQ(onlinePauzeTot(OnlinePauzeKeuze::restVanDeDag, utc(23, 30)),
              QDateTime(QDate(2026, 12, 17), QTime(23, 59), Qt::LocalTime));
    // From 23:59:00 on there is no end left today. The exact minute counts too, so a returned end
    // lies strictly after the given moment.
    EXPECT_EQ(onlinePauzeTot(OnlinePauzeKeuze::restVanDeDag,
                             QDateTime(QDate(2026, 12, 16), QTime(23, 59, 30), Qt::LocalTime)),
              std::nullopt);
    EXPECT_EQ(onlinePauzeTot(OnlinePauzeKeuze::restVanDeDag,
                             QDateTime(QDate(2026, 12, 16), QTime(23, 59), Qt::LocalTime)),
              std::nullopt);
}

} // namespace online_snelbediening_service_test
