// The table and print-category portal services against the fake customer API: their bodies, their two
// headers, nothing without a cloud tenant, and a refused push that puts the section into the portal sync's
// pending set on a real register file.

#include "core/database/app_database.h"
#include "core/repositories/money/gift_card_repository.h"
#include "services/customer_api/customer_api_client.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/portal_sync/print_category_portal_sync_service.h"
#include "services/portal_sync/table_portal_sync_service.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

using namespace venquil;

namespace table_print_category_portal_sync_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::RecordedRequest;
using venquil::testing::TempAppDatabase;

namespace {

// The services only call the API for a tenant id they accept as a cloud tenant; this UUID is
// accepted, while "tenant-1" further down is not.
const QString kTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");

// The one width argument fills both planWidth and planHeight. Left out, both stay empty, and the
// plan push then has to supply a size itself. The sort order is 7 for each table, so a reorder
// body that copied the field would show.
TableFoundationEntry table(const QString& id, std::optional<qint64> x, std::optional<qint64> y,
                           std::optional<qint64> width = std::nullopt) {
    TableFoundationEntry t;
    t.id = id;
    t.tenantId = kTenant;
    t.locationId = QStringLiteral("loc-1");
    t.name = QStringLiteral("T") + id;
    t.planX = x;
    t.planY = y;
    t.planWidth = width;
    t.planHeight = width;
    t.planRotation = 90;
    t.sortOrder = 7;
    t.isActive = true;
    return t;
}

// The kdsScreenKeys are left alone here, so a category has none unless the test adds them.
PrintCategoryEntry category(const QString& id, QStringList roles) {
    PrintCategoryEntry c;
    c.id = id;
    c.tenantId = kTenant;
    c.name = QStringLiteral("Keuken ") + id;
    c.sortOrder = 3;
    c.printEnabled = true;
    c.withinCategorySort = QStringLiteral("tap_order");
    c.printerRoleKeys = std::move(roles);
    return c;
}

// The headers a request carries beyond what the HTTP stack itself adds.
std::set<QString> ownHeaders(const RecordedRequest& request) {
    // The names are compared as written, in lower case, so this works as long as the recorded
    // request has lower-case header keys.
    static const std::set<QString> transport = {
        "host", "connection", "content-length", "accept-encoding", "accept-language", "user-agent"};
    std::set<QString> own;
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it) {
        if (!transport.count(it.key()))
            own.insert(it.key());
    }
    return own;
}

// Parsing an empty body throws, so use this only on requests that carry one; the DELETE is checked
// through its raw body instead.
Json bodyOf(const RecordedRequest& request) {
    return Json::parse(request.body.toStdString());
}

} // namespace

TEST(TablePortalSyncServiceTest, PushesSendTheirBodiesWithExactlyTheTwoHeaders) {
    FakeCustomerApi api;
    api.respondToOthers([](const RecordedRequest&) { return CannedResponse{200, "{}"}; });
    // The address ends in a slash here, and the targets below must still start with a single one.
    TablePortalSyncService service(api.baseUrl() + "/", kTenant, "loc-1");

    QCoro::waitFor(service.pushCreate(table("1", 10, 20)));
    QCoro::waitFor(service.pushUpdate(table("1", 10, 20)));
    QCoro::waitFor(service.pushDelete("t 1"));
    // The ids run backwards and all share sort order 7, so the numbers 0 to 3 in the body can only
    // come from the position in the list.
    QCoro::waitFor(service.pushReorder(
        {table("d", {}, {}), table("c", {}, {}), table("b", {}, {}), table("a", {}, {})}));
    // One table has a full position but no size, one lacks its x, and one has both position and
    // size.
    QCoro::waitFor(
        service.pushPlan({table("1", 10, 20), table("2", std::nullopt, 40), table("3", 300, 200, 90)}));

    const auto& sent = api.requests();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].method + " " + sent[0].target, "POST /customer/v1/tables");
    // The table's name travels as "number", while "name" and "seats" go out as null. Only the
    // create body holds the id and the location; an update has the id in its path.
    EXPECT_EQ(bodyOf(sent[0]).dump(), R"({"id":"1","number":"T1","name":null,"seats":null,"sortOrder":7,)"
                                      R"("isActive":true,"locationId":"loc-1"})");
    EXPECT_EQ(sent[1].method + " " + sent[1].target, "PUT /customer/v1/tables/1");
    EXPECT_EQ(bodyOf(sent[1]).dump(),
              R"({"number":"T1","name":null,"seats":null,"sortOrder":7,"isActive":true})");
    // The id is percent-encoded in the path, so the space in "t 1" becomes %20.
    EXPECT_EQ(sent[2].method + " " + sent[2].target, "DELETE /customer/v1/tables/t%201");
    EXPECT_TRUE(sent[2].body.isEmpty());
    EXPECT_EQ(sent[3].target, "/customer/v1/tables/reorder");
    EXPECT_EQ(bodyOf(sent[3]).dump(), R"({"order":[{"id":"d","sortOrder":0},{"id":"c","sortOrder":1},)"
                                      R"({"id":"b","sortOrder":2},{"id":"a","sortOrder":3}]})");
    EXPECT_EQ(sent[4].target, "/customer/v1/tables/plan");
    // Table 2 is left out because it has no x, even though its y is 40. Table 1 has no size and
    // gets 120 by 120; table 3 keeps its 90 by 90.
    EXPECT_EQ(bodyOf(sent[4]).dump(),
              R"({"canvasWidth":1200,"canvasHeight":800,"tables":[)"
              R"({"id":"1","x":10,"y":20,"width":120,"height":120,"rotation":90,"shape":"rect"},)"
              R"({"id":"3","x":300,"y":200,"width":90,"height":90,"rotation":90,"shape":"rect"}]})");
    // The sets are compared for equality, so an extra header fails as well as a missing one. The
    // content type is expected only where there is a body, which leaves out the DELETE.
    for (const auto& request : sent) {
        std::set<QString> expected = {"x-tenant-id", "x-location-id"};
        if (!request.body.isEmpty())
            expected.insert("content-type");
        EXPECT_EQ(ownHeaders(request), expected) << request.target.toStdString();
        EXPECT_EQ(request.header("x-tenant-id"), kTenant);
        EXPECT_EQ(request.header("x-location-id"), "loc-1");
    }
    EXPECT_EQ(sent[0].header("content-type"), "application/json");
}

TEST(TablePortalSyncServiceTest, AFetchGivesTheListOnlyFromAStatus200Answer) {
    FakeCustomerApi api;
    // The three answers are used in this order: a list with a stray number in it, an object where
    // the list should be, and a good list under status 201.
    api.respondJson("GET", "/customer/v1/tables", 200,
                    R"({"tables":[{"id":"t1","number":"1"},5,{"id":"t2"}]})");
    api.respondJson("GET", "/customer/v1/tables", 200, R"({"tables":{"id":"t1"}})");
    api.respondJson("GET", "/customer/v1/tables", 201, R"({"tables":[{"id":"t1"}]})");
    TablePortalSyncService service(api.baseUrl(), kTenant, "loc-1");
    const auto first = QCoro::waitFor(service.fetchFromPortal());
    ASSERT_EQ(first.size(), 2u);
    // The number 5 between the two tables is skipped, so t2 moves up to index 1. It has no
    // "number" and is still passed on.
    EXPECT_EQ(first[1]["id"], "t2");
    EXPECT_TRUE(QCoro::waitFor(service.fetchFromPortal()).empty());
    EXPECT_TRUE(QCoro::waitFor(service.fetchFromPortal()).empty());
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument.
    EXPECT_TRUE(ownHeaders(api.requests()[0]) == (std::set<QString>{"x-tenant-id", "x-location-id"}));
}

TEST(TablePortalSyncServiceTest, WithoutACloudTenantOrAddressNothingIsCalled) {
    FakeCustomerApi api;
    // Each request would be answered with a table, so a call that slips through shows up twice: in
    // a fetch that is not empty and in the recorded requests.
    api.respondToOthers([](const RecordedRequest&) {
        return CannedResponse{200, R"({"tables":[{"id":"x"}]})"};
    });
    // In turn: a tenant id that is no UUID, an empty one, no address at all, and a blank address.
    // Each pair has one bad half, so either half alone must be enough to stop the calls.
    for (const auto& [base, tenant] :
         std::vector<std::pair<std::optional<QString>, QString>>{{api.baseUrl(), "tenant-1"},
                                                                 {api.baseUrl(), ""},
                                                                 {std::nullopt, kTenant},
                                                                 {QString(" "), kTenant}}) {
        TablePortalSyncService tables(base, tenant, "loc-1");
        PrintCategoryPortalSyncService categories(base, tenant, "loc-1");
        EXPECT_TRUE(QCoro::waitFor(tables.fetchFromPortal()).empty());
        EXPECT_TRUE(QCoro::waitFor(categories.fetchFromPortal()).empty());
        // These pushes return nothing to check; they must simply finish, and the request list at
        // the end shows that they stayed local.
        QCoro::waitFor(tables.pushCreate(table("1", 1, 1)));
        QCoro::waitFor(tables.pushPlan({table("1", 1, 1)}));
        QCoro::waitFor(categories.pushDelete("c1"));
    }
    EXPECT_TRUE(api.requests().empty());
}

TEST(TablePortalSyncServiceTest, ARefusedOrUnansweredPushPutsTheSectionIntoThePendingSet) {
    TempAppDatabase db;
    FakeCustomerApi api;
    PortalSyncService sync(
        std::make_unique<CustomerApiClient>(api.baseUrl(), "device-1", kTenant), db.database(),
        std::make_unique<GiftCardRepository>(db.database()), "loc-1", kTenant, std::chrono::hours(1),
        [] { return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{}); });
    // The callback holds a reference to sync, so sync has to outlive both services. It is declared
    // before them and is therefore destroyed after them.
    const PendingSectionMark mark = [&sync](QString section) { return sync.addPendingSectionPush(section); };
    api.respondJson("PUT", "/customer/v1/tables/1", 200, "{}");
    api.respondJson("DELETE", "/customer/v1/tables/2", 409, "{}");
    // The status is 200, yet this push must end as unanswered; the last field, true, is what sets
    // this answer apart from the ordinary ones.
    api.respond("PUT", "/customer/v1/print-categories/reorder",
                CannedResponse{200, "{}", "application/json", true});
    TablePortalSyncService tables(api.baseUrl(), kTenant, "loc-1", mark);
    PrintCategoryPortalSyncService categories(api.baseUrl(), kTenant, "loc-1", mark);

    // The accepted push comes first, while the section is still unmarked, so the mark seen after
    // the DELETE can only stem from its 409.
    QCoro::waitFor(tables.pushUpdate(table("1", 1, 1)));
    EXPECT_FALSE(QCoro::waitFor(sync.isSectionPushPending("tables")));
    QCoro::waitFor(tables.pushDelete("2"));
    EXPECT_TRUE(QCoro::waitFor(sync.isSectionPushPending("tables")));
    // Both services share one callback, and the section name keeps them apart: a refused table
    // push must not mark the print categories.
    EXPECT_FALSE(QCoro::waitFor(sync.isSectionPushPending("print_categories")));

    // No answer within 5 seconds counts as refused; the caller still sees no failure.
    QElapsedTimer waited;
    waited.start();
    QCoro::waitFor(categories.pushReorder({category("a", {}), category("b", {"p1"})}));
    // The bounds leave room around the 5 seconds. A second attempt of the same length would take
    // about 10 seconds and break the upper one.
    EXPECT_GE(waited.elapsed(), 4500);
    EXPECT_LT(waited.elapsed(), 9000);
    EXPECT_TRUE(QCoro::waitFor(sync.isSectionPushPending("print_categories")));
}

TEST(PrintCategoryPortalSyncServiceTest, PushesSendEveryFieldAndAnEmptyRoleListAsAList) {
    FakeCustomerApi api;
    api.respondToOthers([](const RecordedRequest&) { return CannedResponse{204, ""}; });
    // This scripted answer takes precedence over the general 204 above, which would give the fetch
    // no list.
    api.respondJson("GET", "/customer/v1/print-categories", 200, R"({"categories":[{"id":"c1"}]})");
    PrintCategoryPortalSyncService service(api.baseUrl(), kTenant, "loc-1");

    // The first category has screens but no printer roles, the second has roles but no screens, so
    // each list is seen once filled and once as [].
    PrintCategoryEntry bar = category("c1", {});
    bar.kdsScreenKeys = {"kds-1"};
    QCoro::waitFor(service.pushCreate(bar));
    QCoro::waitFor(service.pushUpdate(category("c2", {"p1", "p3"})));
    QCoro::waitFor(service.pushReorder({category("z", {}), category("y", {}), category("x", {})}));
    const auto fetched = QCoro::waitFor(service.fetchFromPortal());

    const auto& sent = api.requests();
    // Three pushes and the fetch, so the header checks at the end cover the GET as well.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].method + " " + sent[0].target, "POST /customer/v1/print-categories");
    // As with tables, the id and the location are in the create body only; the update below
    // carries the id in its path.
    EXPECT_EQ(bodyOf(sent[0]).dump(), R"({"id":"c1","name":"Keuken c1","sortOrder":3,"printEnabled":true,)"
                                      R"("withinCategorySort":"tap_order","printerRoleKeys":[],)"
                                      R"("kdsScreenKeys":["kds-1"],"locationId":"loc-1"})");
    EXPECT_EQ(sent[1].method + " " + sent[1].target, "PUT /customer/v1/print-categories/c2");
    EXPECT_EQ(bodyOf(sent[1]).dump(),
              R"({"name":"Keuken c2","sortOrder":3,"printEnabled":true,)"
              R"("withinCategorySort":"tap_order","printerRoleKeys":["p1","p3"],"kdsScreenKeys":[]})");
    EXPECT_EQ(bodyOf(sent[2]).dump(), R"({"order":[{"id":"z","sortOrder":0},{"id":"y","sortOrder":1},)"
                                      R"({"id":"x","sortOrder":2}]})");
    ASSERT_EQ(fetched.size(), 1u);
    for (const auto& request : sent) {
        // The availability client does send x-device-id; these two services must identify
        // themselves by tenant and location alone.
        EXPECT_FALSE(request.headers.contains("x-device-id"));
        EXPECT_FALSE(request.headers.contains("x-customer-actor-id"));
        EXPECT_FALSE(request.headers.contains("accept"));
    }
}

} // namespace table_print_category_portal_sync_test
