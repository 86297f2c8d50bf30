// Steps 4 and 5 of the portal cycle against the fake customer API on a real register file: local gift
// cards pushed in one batch and marked only while unchanged, and the portal's cards pulled by version.

#include "core/database/app_database.h"
#include "core/portal_sync/pulled_gift_cards.h"
#include "core/repositories/money/gift_card_repository.h"
#include "services/customer_api/customer_api_client.h"
#include "services/portal_sync/portal_sync_service.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace venquil;

namespace portal_sync_gift_cards_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::RecordedRequest;
using venquil::testing::TempAppDatabase;

namespace {

// The client, the service and the stored cards share this tenant. A pulled card that names no
// tenant is expected to receive it too, as gc-new shows.
const QString kTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");
const QString kPushPath = QStringLiteral("/customer/v1/gift-cards/batch-sync");
const QString kPullPath = QStringLiteral("/customer/v1/device/gift-cards");
// One fixed UTC moment serves as createdAt and updatedAt, so the time text in the push body can be
// compared exactly.
const QDateTime kIssued = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

// Cards from here differ in id, code, version and source alone. Fields left unset keep the
// defaults of GiftCardEntry, which is why the push body is expected to hold a null expiresAt. The
// balance of 2500 is the baseline: a later expectation of 2500 means that nothing touched the row.
GiftCardEntry card(const QString& id, const QString& code, qint64 version, const QString& source) {
    GiftCardEntry c;
    c.id = id;
    c.tenantId = kTenant;
    c.locationId = QStringLiteral("loc-1");
    c.code = code;
    c.initialValueCents = 2500;
    c.remainingValueCents = 2500;
    c.currencyCode = QStringLiteral("EUR");
    c.status = QStringLiteral("active");
    c.issuedBySaleId = QStringLiteral("sale-1");
    c.version = version;
    c.source = source;
    c.createdAt = kIssued;
    c.updatedAt = kIssued;
    c.redemptionScope = QStringLiteral("all");
    return c;
}

// Tests write rows straight through the repository, run whole cycles against the fake API and read
// the rows back, so they judge a cycle by what it sent and what it left in the database.
// GoogleTest builds a new fixture for each test, so rows and canned answers do not carry over.
class PortalSyncGiftCardsTest : public ::testing::Test {
protected:
    // No test here calls start(), so cycles run through runCycle() alone and the hour is just a
    // long interval. The last argument returns an empty list, not an absent one. Tests hold the
    // service in a local variable, so it is gone before the database and the fake API that it
    // uses.
    std::unique_ptr<PortalSyncService> service() {
        return std::make_unique<PortalSyncService>(
            std::make_unique<CustomerApiClient>(api.baseUrl(), "device-1", kTenant), db.database(),
            std::make_unique<GiftCardRepository>(db.database()), "loc-1", kTenant, std::chrono::hours(1),
            [] { return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{}); });
    }
    void store(const GiftCardEntry& c) {
        db.run([c](AppDatabase& d) { GiftCardRepository(d).create(c); });
    }
    // Reads the row again on each call, so an expectation after a cycle sees the current state. An
    // unknown id gives nullopt; the expectations that use -> directly rely on the row being there.
    std::optional<GiftCardEntry> stored(const QString& id) {
        return db.run([id](AppDatabase& d) { return GiftCardRepository(d).findById(id); });
    }

    TempAppDatabase db;
    FakeCustomerApi api;
};

} // namespace

// The source field carries the state of the push: local waits to be sent, synced has been
// accepted. The third card has source cloud, so the batch must hold two of the three rows.
TEST_F(PortalSyncGiftCardsTest, LocalCardsGoOutInOnePostWithTheKeysInOrderAndAreMarkedOnlyWhenAccepted) {
    store(card("gc-1", "AAAA-1111", 1, "local"));
    store(card("gc-2", "BBBB-2222", 2, "local"));
    store(card("gc-3", "CCCC-3333", 1, "cloud"));
    // The two answers are used up in order: the first push gets the 500 and the second the 200.
    api.respondJson("POST", kPushPath, 500, "{}");
    api.respondJson("POST", kPushPath, 200, "{}");
    auto sync = service();

    QCoro::waitFor(sync->runCycle()); // refused: both stay local
    ASSERT_EQ(api.requestsTo(kPushPath).size(), 1u);
    EXPECT_EQ(stored("gc-1")->source, "local");
    EXPECT_EQ(stored("gc-2")->source, "local");

    QCoro::waitFor(sync->runCycle());
    const auto pushes = api.requestsTo(kPushPath);
    ASSERT_EQ(pushes.size(), 2u);
    // Equal bytes show that the refusal changed nothing in the cards and that the same rows give
    // the same batch, in order and in values.
    EXPECT_EQ(pushes[0].body, pushes[1].body);
    const Json body = Json::parse(pushes[1].body.toStdString());
    ASSERT_EQ(body["giftCards"].size(), 2u);
    std::vector<std::string> keys;
    for (const auto& item : body["giftCards"][0].items())
        keys.push_back(item.key());
    // This order is not alphabetical, so the comparison needs a Json type that keeps keys as they
    // were parsed; one that sorts its keys would fail here.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "tenantId", "locationId", "code", "initialValueCents",
                                              "remainingValueCents", "currencyCode", "status", "expiresAt",
                                              "issuedBySaleId", "issuedByProductId", "redemptionScope",
                                              "linkedProductId", "version", "createdAt", "updatedAt"}));
    EXPECT_EQ(body["giftCards"][0]["createdAt"], "2026-03-01T09:30:00.000Z");
    // A missing expiry is sent as an explicit null; the key itself is not left out.
    EXPECT_TRUE(body["giftCards"][0]["expiresAt"].is_null());
    EXPECT_EQ(stored("gc-1")->source, "synced");
    EXPECT_EQ(stored("gc-2")->source, "synced");
    EXPECT_EQ(stored("gc-3")->source, "cloud");

    QCoro::waitFor(sync->runCycle()); // nothing local left: no push
    EXPECT_EQ(api.requestsTo(kPushPath).size(), 2u);
}

TEST_F(PortalSyncGiftCardsTest, ACardRedeemedWhileItsPushIsUnderWayStaysLocalAndGoesWithTheNextCycle) {
    store(card("gc-1", "AAAA-1111", 1, "local"));
    // Limits the redemption to the first push. Without the counter the second push would raise the
    // version again, and the card would still be local at the end.
    int pushes = 0;
    api.respondWith("POST", kPushPath, [&](const RecordedRequest&) {
        // The sale redeems the card before the portal's answer arrives.
        if (++pushes == 1) {
            // This runs while the service is waiting for its answer, so the change falls between
            // building the batch and marking its cards. Balance 2500 at version 1 becomes 1000 at
            // version 2.
            db.run([](AppDatabase& d) {
                GiftCardRepository cards(d);
                const GiftCardEntry now = *cards.findById("gc-1");
                cards.update(now.copyWith(1000, "active", kIssued.addSecs(60), now.version + 1));
            });
        }
        return CannedResponse{200, "{}"};
    });
    auto sync = service();
    QCoro::waitFor(sync->runCycle());
    // The portal accepted version 1, but the row is now at version 2. Marking it synced would drop
    // it from the next batch, and the balance of 1000 would not reach the portal.
    EXPECT_EQ(stored("gc-1")->source, "local");
    EXPECT_EQ(stored("gc-1")->version, 2);

    QCoro::waitFor(sync->runCycle());
    const auto sent = api.requestsTo(kPushPath);
    ASSERT_EQ(sent.size(), 2u);
    const Json second = Json::parse(sent[1].body.toStdString());
    EXPECT_EQ(second["giftCards"][0]["remainingValueCents"], 1000);
    EXPECT_EQ(second["giftCards"][0]["version"], 2);
    EXPECT_EQ(stored("gc-1")->source, "synced");
}

// Each stored card meets a portal row that tries one rule: version 3 against 3, 3 against 4, a
// local 2 against 9, and a code already held under another id.
TEST_F(PortalSyncGiftCardsTest, PulledCardsReplaceOnlyOlderVersionsAndNeverAChangeWaitingForItsPush) {
    store(card("gc-same", "SAME-0001", 3, "synced"));
    store(card("gc-newer", "NEWR-0001", 3, "synced"));
    store(card("gc-waits", "WAIT-0001", 2, "local"));
    store(card("gc-taken", "TAKEN-001", 1, "synced"));
    // If this push were accepted, gc-waits would become synced, and the portal's version 9 could
    // then replace it.
    api.respondJson("POST", kPushPath, 503, "{}"); // the waiting card stays local
    // Bad rows stand between good ones, and gc-after comes last to prove that a skipped row does
    // not end the loop. The code taken-001 differs from the stored TAKEN-001 in case alone and
    // must still count as the same code.
    api.respondJson(
        "GET", kPullPath, 200,
        R"({"giftCards":[)"
        R"({"id":"gc-same","code":"SAME-0001","remainingValueCents":1,"status":"redeemed","version":3},)"
        R"({"id":"gc-newer","code":"NEWR-0001","remainingValueCents":1234.9,"status":"redeemed","version":4,)"
        R"("updatedAt":"2026-04-02T12:00:00+02:00","initialValueCents":999999},)"
        R"({"id":"gc-waits","code":"WAIT-0001","remainingValueCents":0,"status":"redeemed","version":9},)"
        R"({"id":"gc-new","code":"NIEUW-001","initialValueCents":5000,"remainingValueCents":5000,"expiresAt":""},)"
        R"({"id":"gc-dup","code":"taken-001","version":1},)"
        R"({"id":"gc-nocode","version":1},)"
        R"({"id":7,"code":"NUMERIC-1"},)"
        R"({"id":"gc-badtype","code":"BAD-0001","remainingValueCents":"veel"},)"
        R"("geen object",)"
        R"({"id":"gc-after","code":"NA-0001","version":2,"expiresAt":"2027-01-01T00:00:00Z",)"
        R"("currencyCode":"EUR","locationId":null}]})");
    auto sync = service();
    QCoro::waitFor(sync->runCycle());

    // Equal version: the local card wins.
    EXPECT_EQ(stored("gc-same")->remainingValueCents, 2500);
    EXPECT_EQ(stored("gc-same")->source, "synced");
    // Higher version: balance, status, version, source and update time replaced; the rest kept.
    const GiftCardEntry newer = *stored("gc-newer");
    // The portal's 1234.9 is cut to whole cents, not rounded up to 1235.
    EXPECT_EQ(newer.remainingValueCents, 1234);
    EXPECT_EQ(newer.status, "redeemed");
    EXPECT_EQ(newer.version, 4);
    EXPECT_EQ(newer.source, "cloud");
    // Noon at offset +02:00 is 10:00 in UTC.
    EXPECT_EQ(newer.updatedAt, QDateTime(QDate(2026, 4, 2), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(newer.initialValueCents, 2500);
    // A redemption waiting for its push is not undone by any portal version.
    EXPECT_EQ(stored("gc-waits")->remainingValueCents, 2500);
    EXPECT_EQ(stored("gc-waits")->version, 2);
    EXPECT_EQ(stored("gc-waits")->source, "local");
    // New card without version: version 1, no expiry for an empty text, the defaults of missing keys.
    const GiftCardEntry fresh = *stored("gc-new");
    EXPECT_EQ(fresh.version, 1);
    EXPECT_EQ(fresh.expiresAt, std::nullopt);
    EXPECT_EQ(fresh.currencyCode, "EUR");
    EXPECT_EQ(fresh.status, "active");
    EXPECT_EQ(fresh.source, "cloud");
    EXPECT_EQ(fresh.tenantId, kTenant);
    // Skipped: a code another card uses, no code, a numeric id, a wrong type; the card after them is stored.
    EXPECT_FALSE(stored("gc-dup").has_value());
    EXPECT_FALSE(stored("gc-nocode").has_value());
    EXPECT_FALSE(stored("gc-badtype").has_value());
    const std::optional<GiftCardEntry> after = stored("gc-after");
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->expiresAt, QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(after->version, 2);
    // An explicit null stays empty; the register's own loc-1 is not filled in.
    EXPECT_EQ(after->locationId, std::nullopt);
}

TEST_F(PortalSyncGiftCardsTest, AnAnswerWithoutAListStoresNothingAndAVersionOutOfRangeSkipsTheRow) {
    // The list is an object here, with the id and code of a card, so storing it by mistake would
    // show up as a gc-1 row.
    api.respondJson("GET", kPullPath, 200, R"({"giftCards":{"id":"gc-1","code":"X"}})");
    auto sync = service();
    QCoro::waitFor(sync->runCycle());
    EXPECT_FALSE(stored("gc-1").has_value());

    // Calls the store function directly to see its list of skipped rows. The number 1e30 is valid
    // JSON but far beyond a 64-bit integer, which ends near 9.2e18, and converting such a double
    // to an integer is undefined in C++. The row must therefore be refused before any conversion.
    const auto outcome = db.run([](AppDatabase& d) {
        return storePulledGiftCards(d, Json::parse(R"([{"id":"gc-1","code":"X","version":1e30}])"), kTenant,
                                    kIssued);
    });
    ASSERT_EQ(outcome.skipped.size(), 1);
    // The reason starts with the card's id so that the row can be found; the wording after it is
    // left open.
    EXPECT_TRUE(outcome.skipped[0].startsWith("id=gc-1: ")) << outcome.skipped[0].toStdString();
}

} // namespace portal_sync_gift_cards_test
