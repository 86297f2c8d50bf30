// The product availability client against the fake customer API: what a push sends, how the portal's
// rows are read, and when nothing is sent at all.

#include "core/portal_sync/cloud_availability.h"
#include "core/portal_sync/cloud_row_values.h"
#include "services/portal_sync/product_availability_cloud_service.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace venquil;

namespace product_availability_cloud_service_test {

using venquil::testing::FakeCustomerApi;

namespace {

// This has the form of a UUID. The push test ends with a tenant id of another form, "lokaal-1",
// and with that one the client sends nothing.
const QString kTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");
const QString kPull = QString::fromLatin1(ProductAvailabilityCloudService::kPullPath);
const QString kPush = QString::fromLatin1(ProductAvailabilityCloudService::kPushPath);

// Only product, status and count vary, so the expected bodies can be written out in full. The id
// and tenantId set here do not appear in those bodies.
ProductAvailabilityEntry entry(const QString& productId, ProductAvailabilityStatus status,
                               std::optional<qint64> count) {
    ProductAvailabilityEntry e;
    e.id = QStringLiteral("av-") + productId;
    e.tenantId = kTenant;
    e.locationId = QStringLiteral("loc 1");
    e.productId = productId;
    e.status = status;
    e.remainingCount = count;
    e.updatedByName = QStringLiteral("Sanne");
    // The offset is in seconds: 14:00 at two hours ahead of UTC has to leave as 12:00:00.000Z.
    e.updatedAt = QDateTime(QDate(2026, 6, 1), QTime(14, 0), Qt::OffsetFromUTC, 7200);
    return e;
}

} // namespace

// A missing or blank address, a blank location or a blank tenant gives a null pointer, so callers
// must test the result. A tenant id that is merely no UUID still gives a service, as the push test
// shows.
TEST(ProductAvailabilityCloudServiceTest, ConfigurationDecidesWhetherThereIsAService) {
    EXPECT_EQ(ProductAvailabilityCloudService::tryCreate(std::nullopt, "d", "loc-1", kTenant), nullptr);
    EXPECT_EQ(ProductAvailabilityCloudService::tryCreate(QStringLiteral("  "), "d", "loc-1", kTenant),
              nullptr);
    EXPECT_EQ(ProductAvailabilityCloudService::tryCreate(QStringLiteral("http://x"), "d", " ", kTenant),
              nullptr);
    EXPECT_EQ(ProductAvailabilityCloudService::tryCreate(QStringLiteral("http://x"), "d", "loc-1", " "),
              nullptr);
    EXPECT_NE(ProductAvailabilityCloudService::tryCreate(QStringLiteral("http://x"), "d", "loc-1", kTenant),
              nullptr);
}

TEST(ProductAvailabilityCloudServiceTest, PushesSendTheItemsInOrderAndAnEmptyListSendsNothing) {
    FakeCustomerApi api;
    // Answers for one method and path are used up in order: the first push that really sends gets
    // the 204, the next one the 500.
    api.respondJson("POST", kPush, 204, "");
    api.respondJson("POST", kPush, 500, "{}");
    auto service = ProductAvailabilityCloudService::tryCreate(api.baseUrl(), "device-1", "loc 1", kTenant);
    ASSERT_NE(service, nullptr);
    // Nothing to send counts as success. Had this call reached the API, it would have used up the
    // 204 and the next push would have met the 500.
    EXPECT_TRUE(QCoro::waitFor(service->pushAll({})));
    EXPECT_TRUE(api.requests().empty());

    // A count of 0 and no count must stay apart in the body: the first goes out as 0, the second
    // as null.
    EXPECT_TRUE(
        QCoro::waitFor(service->pushAll({entry("p-1", ProductAvailabilityStatus::soldOut, 0),
                                         entry("p-2", ProductAvailabilityStatus::low, std::nullopt)})));
    EXPECT_FALSE(
        QCoro::waitFor(service->push(entry("p-3", ProductAvailabilityStatus::inStock, std::nullopt))));
    ASSERT_EQ(api.requests().size(), 2u);
    const Json body = Json::parse(api.requests()[0].body.toStdString());
    // Comparing the dumped text checks the key order too. The expected keys are not alphabetical,
    // so this relies on Json keeping the order in which keys were read.
    EXPECT_EQ(body.dump(),
              R"({"items":[{"productId":"p-1","locationId":"loc 1","status":"sold_out",)"
              R"("remainingCount":0,"updatedByName":"Sanne","updatedAt":"2026-06-01T12:00:00.000Z"},)"
              R"({"productId":"p-2","locationId":"loc 1","status":"low","remainingCount":null,)"
              R"("updatedByName":"Sanne","updatedAt":"2026-06-01T12:00:00.000Z"}]})");
    EXPECT_EQ(api.requests()[0].header("x-device-id"), "device-1");
    // A single push uses the same "items" list, with one element.
    EXPECT_EQ(Json::parse(api.requests()[1].body.toStdString())["items"][0]["status"], "in_stock");

    // The address is valid, so only the tenant id can be what holds the calls back. The push
    // reports false, the pull gives no list, and the request count stays at 2.
    auto unlinked =
        ProductAvailabilityCloudService::tryCreate(api.baseUrl(), "device-1", "loc 1", "lokaal-1");
    EXPECT_FALSE(QCoro::waitFor(unlinked->push(entry("p-1", ProductAvailabilityStatus::low, 1))));
    EXPECT_EQ(QCoro::waitFor(unlinked->pull()), std::nullopt);
    EXPECT_EQ(api.requests().size(), 2u);
}

TEST(ProductAvailabilityCloudServiceTest, PulledRowsFollowTheReadingRules) {
    FakeCustomerApi api;
    // Of the eight elements the first four survive. The blank product id, the unreadable time, the
    // missing time and the bare number 12 each cost only their own row.
    api.respondJson(
        "GET", kPull, 200,
        R"({"items":[)"
        R"({"productId":" p-1 ","status":" low ","remainingCount":3.9,"updatedAt":"2026-06-01T12:00:00Z"},)"
        R"({"productId":"p-2","status":"SOLD_OUT","updatedAt":"2026-06-01T12:00:00Z","updatedByName":"Tom"},)"
        R"({"productId":"p-3","status":5,"remainingCount":null,"updatedAt":"2026-06-01T14:00:00"},)"
        R"({"productId":"p-4","updatedAt":"2026-06-01T12:00:00Z"},)"
        R"({"productId":"  ","status":"low","updatedAt":"2026-06-01T12:00:00Z"},)"
        R"({"productId":"p-6","status":"low","updatedAt":"gisteren"},)"
        R"({"productId":"p-7","status":"low"},)"
        R"(12]})");
    api.respondJson("GET", kPull, 200, R"({"items":{"productId":"p-1"}})");
    api.respondJson("GET", kPull, 200,
                    R"({"items":[{"productId":"p-1","remainingCount":"3",)"
                    R"("updatedAt":"2026-06-01T12:00:00Z"}]})");
    api.respondJson("GET", kPull, 503, R"({"items":[]})");
    // The space and the slash in the location id are there for the encoding check on the request
    // target below.
    auto service = ProductAvailabilityCloudService::tryCreate(api.baseUrl(), "device-1", "loc 1/a", kTenant);

    const auto rows = QCoro::waitFor(service->pull());
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 4u);
    EXPECT_EQ((*rows)[0].productId, "p-1");
    EXPECT_EQ((*rows)[0].status, ProductAvailabilityStatus::low);
    // The fraction is cut off, not rounded: 3.9 becomes 3.
    EXPECT_EQ((*rows)[0].remainingCount, 3);
    EXPECT_EQ((*rows)[1].status, ProductAvailabilityStatus::inStock); // other capitals
    EXPECT_EQ((*rows)[1].updatedByName, std::optional<QString>("Tom"));
    EXPECT_EQ((*rows)[2].status, ProductAvailabilityStatus::inStock); // a number
    EXPECT_EQ((*rows)[2].remainingCount, std::nullopt);
    // A time without zone is local time (Amsterdam, summer).
    EXPECT_EQ((*rows)[2].updatedAt, QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC));
    // QDateTime compares moments, so the equality above would also hold for a value still in local
    // time; the UTC form needs its own check.
    EXPECT_EQ((*rows)[2].updatedAt.timeSpec(), Qt::UTC);
    EXPECT_EQ((*rows)[3].status, ProductAvailabilityStatus::inStock); // none
    EXPECT_EQ(api.requests()[0].target,
              QStringLiteral("/customer/v1/device/sync/export/product-availability?locationId=loc%201%2Fa"));

    EXPECT_EQ(QCoro::waitFor(service->pull()), std::nullopt); // "items" is an object
    // A count sent as the text "3" neither drops the row nor gives an empty result: the whole pull
    // raises, and runToEnd keeps the exception for inspection.
    const auto raised = venquil::testing::runToEnd(service->pull());
    EXPECT_FALSE(raised.ok());
    EXPECT_TRUE(raised.holds<CloudRowValueError>());
    // The 503 carries a well-formed empty list, yet the result is nullopt, so a failed pull cannot
    // be taken for a portal without rows.
    EXPECT_EQ(QCoro::waitFor(service->pull()), std::nullopt); // no answer
}

} // namespace product_availability_cloud_service_test
