// Shipping the sync outbox against a fake customer API and a fake main register on loopback: what each
// answer does to a row, which events need a main register, the hub pause after a 404, the retry waits,
// and rows that fail or wait never holding back the others.

#include "core/database/app_database.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/runtime/clock.h"
#include "core/use_cases/fiscal/satelliet_id_vertaling.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/sync/sync_event_outbox_processor.h"
#include "support/fake_customer_api.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace sync_event_outbox_processor_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::TempAppDatabase;

namespace {

// Tenant, location and device are UUID-shaped because the cloud route sets a row aside as
// sync.invalid_local_uuid_ids when its ids are not. A test that wants that outcome passes its own
// tenant, such as "tenant-1".
const QString kOutboxTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");
const QString kOutboxLocation = QStringLiteral("7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
const QString kOutboxDevice = QStringLiteral("0c9d8e7f-6a5b-4c3d-a2e1-f0a9b8c7d6e5");
const QString kOutboxCloudPath = QStringLiteral("/customer/v1/sync/events");

// The fixed moment is 2027-01-15 08:00:00 UTC. Expected attempt times and the occurredAt text in
// the envelope test derive from it, so changing the number breaks that literal.
QDateTime outboxNow() {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
}

// Declare the rig before the processor it builds: the processor works on the rig's database,
// network and clock and reports into its diagnostics, so it has to be destroyed first.
struct OutboxRig {
    TempAppDatabase db;
    QNetworkAccessManager network;
    FixedClock clock{outboxNow()};
    // Snapshots are kept in the order they were reported, so tests can check the count after a
    // given batch as well as the final one.
    std::vector<SyncOutboxDiagnosticsSnapshot> diagnostics;

    // Passing nullopt builds a processor without a cloud route. The callback captures this, so the
    // rig must stay at the same address for as long as the processor can report.
    std::unique_ptr<SyncEventOutboxProcessor> processor(const std::optional<QString>& cloud) {
        return std::make_unique<SyncEventOutboxProcessor>(
            db.database(), network,
            [this](const SyncOutboxDiagnosticsSnapshot& s) { diagnostics.push_back(s); }, cloud, clock);
    }
    // Event id and idempotency key follow from the row id: "r1" gives "ev-r1" and "key-r1". The
    // secondsAgo argument sets how old the event is, counted from outboxNow() and not from the
    // rig's clock, so advancing the clock does not move the event time of rows added later.
    void insert(const QString& id, const QString& eventType, const QString& tenant = kOutboxTenant,
                const QString& payload = QStringLiteral(R"({"saleId":"s-1","totalCents":1250})"),
                qint64 secondsAgo = 60) {
        db.run([=](AppDatabase& d) {
            SyncEventOutboxRepository(d).insertPending({id, "ev-" + id, "key-" + id, tenant, kOutboxLocation,
                                                        kOutboxDevice, eventType, 2, payload,
                                                        outboxNow().addSecs(-secondsAgo)});
        });
    }
    // Marks the row as tried `retryCount` times, the last `secondsAgo` before now.
    void triedBefore(const QString& id, qint64 retryCount, qint64 secondsAgo) {
        // The whole row is read first because persist() is handed a complete row; only the three
        // retry fields differ from what insert() stored.
        SyncEventOutboxData r = row(id);
        r.retryCount = retryCount;
        r.lastAttemptAt = clock.nowUtc().addSecs(-secondsAgo);
        r.lastError = QStringLiteral("sync.http_500");
        db.run([r](AppDatabase& d) { SyncEventOutboxRepository(d).persist(r); });
    }
    // Looks among the pending rows first and then selects by id alone, so tests can read synced
    // and dead-letter rows the same way. The id must exist, since the fallback takes the first
    // result without checking for one.
    SyncEventOutboxData row(const QString& id) {
        return db.run([=](AppDatabase& d) {
            for (const auto& r : SyncEventOutboxRepository(d).listPendingEligible(true))
                if (r.id == id)
                    return r;
            // Not pending any more: read it back whatever its status.
            auto rows = schema::syncEventOutboxTable().select(d.connection(), "WHERE id = ?", id);
            return rows.at(0);
        });
    }
};

// The task is held in a local variable while waitFor() spins an event loop, which lets network
// replies arrive and resume the run. With negeerWachttijd set, rows still inside their retry wait
// are tried too.
void runOutbox(SyncEventOutboxProcessor& processor, bool negeerWachttijd = false) {
    auto running = processor.runOnce(negeerWachttijd);
    QCoro::waitFor(running);
}

} // namespace

TEST(SyncEventOutboxProcessor, EachCloudAnswerEndsTheRowAsSyncedRetriedOrSetAside) {
    // One row of the table is one outbox event, the answer the cloud has ready for it, and the
    // state expected after a single run. The requested flag tells a refusal made before sending
    // from one the cloud gave.
    struct Case {
        const char* name;
        QString eventType;
        QString tenant;
        int status;
        QByteArray body;
        QString syncStatus;
        std::optional<QString> lastError;
        qint64 retryCount;
        bool requested;
    };
    // The same 400 has two outcomes: a fiscal entry is set aside at once, while a sale stays
    // pending and is counted as a try. The stored error is "sync.http_" plus the status, with the
    // body's errorCode after a colon if there is one; a 400 whose body cannot be parsed gets
    // "validation" instead. The retry count goes up only for rows that stay pending.
    const std::vector<Case> cases = {
        {"accepted", "sale.finalized", kOutboxTenant, 200, "{}", "synced", std::nullopt, 0, true},
        {"conflict", "sale.finalized", kOutboxTenant, 409, "{}", "dead_letter", "sync.idempotency_conflict",
         0, true},
        {"refused fiscal entry", "fiscal.journal.appended", kOutboxTenant, 400, R"({"errorCode":"bad_hash"})",
         "dead_letter", "sync.http_400:bad_hash", 0, true},
        {"refused sale stays", "sale.finalized", kOutboxTenant, 400, R"({"errorCode":"bad_hash"})", "pending",
         "sync.http_400:bad_hash", 1, true},
        {"refused without code", "fiscal.journal.appended", kOutboxTenant, 400, "niet json", "dead_letter",
         "sync.http_400:validation", 0, true},
        {"server error", "sale.finalized", kOutboxTenant, 500, "", "pending", "sync.http_500", 1, true},
        {"unknown route", "sale.finalized", kOutboxTenant, 404, "", "pending", "sync.http_404", 1, true},
        {"local ids", "sale.finalized", "tenant-1", 200, "{}", "dead_letter", "sync.invalid_local_uuid_ids",
         0, false},
        {"gift card without main register", "gift_card.issued.satellite", kOutboxTenant, 200, "{}",
         "dead_letter", "kadobon.geen_hoofdkassa", 0, false},
    };
    // A new database and a new fake cloud per case keep the request count and the diagnostics from
    // carrying over to the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutboxRig rig;
        FakeCustomerApi cloud;
        // The answer is set up even where no request is expected. In those two cases it is a 200,
        // so a row that was sent by mistake would end as synced and fail the check.
        cloud.respond("POST", kOutboxCloudPath, {c.status, c.body});
        rig.insert("r1", c.eventType, c.tenant);
        // The trailing slash is deliberate input: the request must still arrive at
        // kOutboxCloudPath, without a doubled slash. Other tests pass the base URL without it.
        auto processor = rig.processor(cloud.baseUrl() + "/");
        runOutbox(*processor);

        const SyncEventOutboxData row = rig.row("r1");
        EXPECT_EQ(row.syncStatus, c.syncStatus);
        EXPECT_EQ(row.lastError, c.lastError);
        EXPECT_EQ(row.retryCount, c.retryCount);
        // The attempt time is stamped in all cases, including the two where the row is set aside
        // before any request.
        EXPECT_EQ(row.lastAttemptAt, std::optional<QDateTime>(outboxNow()));
        EXPECT_EQ(cloud.requests().size(), c.requested ? 1u : 0u);
        ASSERT_FALSE(rig.diagnostics.empty());
    }
}

TEST(SyncEventOutboxProcessor, PostsOneEnvelopePerEventWithTheCloudHeaders) {
    OutboxRig rig;
    FakeCustomerApi cloud;
    cloud.respond("POST", kOutboxCloudPath, {200, "{}"});
    rig.insert("r1", "sale.finalized", kOutboxTenant, R"({"saleId":"s-1","lines":[{"qty":2}]})");
    // Valid JSON, but an array, so it tests the object check on the payload and not the parser.
    rig.insert("r2", "fiscal.journal.appended", kOutboxTenant, R"(["geen object"])");
    auto processor = rig.processor(cloud.baseUrl());
    runOutbox(*processor);

    ASSERT_EQ(cloud.requests().size(), 2u);
    const auto& request = cloud.requests().front();
    EXPECT_EQ(request.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.header("x-customer-actor-id"), "pos-device");
    EXPECT_EQ(request.header("x-tenant-id"), kOutboxTenant);
    EXPECT_EQ(request.header("x-location-id"), kOutboxLocation);
    // The device id travels in the body only on the cloud route; the header is something the main
    // register's route gets, as the hub pause test checks.
    EXPECT_FALSE(request.headers.contains("x-device-id"));
    const Json body = Json::parse(request.body.toStdString());
    // Both sides are parsed and dumped again, so spacing does not matter, but a missing, extra or
    // changed field does. The time is 08:00:00 less the default 60 seconds, written in UTC with
    // milliseconds.
    EXPECT_EQ(body.dump(),
              Json::parse(R"({"tenantId":")" + kOutboxTenant.toStdString() + R"(","locationId":")" +
                          kOutboxLocation.toStdString() + R"(","deviceId":")" + kOutboxDevice.toStdString() +
                          R"(","eventId":"ev-r1","idempotencyKey":"key-r1","eventType":"sale.finalized",)"
                          R"("eventVersion":2,"occurredAt":"2027-01-15T07:59:00.000Z",)"
                          R"("payload":{"saleId":"s-1","lines":[{"qty":2}]}})")
                  .dump());
    // A payload that is no object travels as an empty one.
    const Json second = Json::parse(cloud.requests().back().body.toStdString());
    EXPECT_EQ(second["payload"], Json::object());
    ASSERT_FALSE(rig.diagnostics.empty());
    EXPECT_EQ(rig.diagnostics.back().pendingCount, 0);
}

TEST(SyncEventOutboxProcessor, AHubWithoutSyncRouteIsPausedAndOrdinaryEventsGoToTheCloudMeanwhile) {
    OutboxRig rig;
    FakeCustomerApi hub;
    FakeCustomerApi cloud;
    // Both events of the first run find no route; the hub has one when it is asked again.
    hub.respond("POST", "/hub/v1/sync/events", {404, ""});
    // Answers are used up in order, one per request: two 404s for the first run, then the 200 for
    // the run after the pause.
    hub.respond("POST", "/hub/v1/sync/events", {404, ""});
    hub.respond("POST", "/hub/v1/sync/events", {200, "{}"});
    cloud.respond("POST", kOutboxCloudPath, {200, "{}"});
    rig.insert("sale", "sale.finalized");
    rig.insert("stock", "stock.availability.counted");
    auto processor = rig.processor(cloud.baseUrl());
    const auto client = std::make_shared<VenquilHubHttpClient>(hub.baseUrl() + "/", kOutboxDevice,
                                                               kOutboxLocation, kOutboxTenant);
    // The lambda refers to the local client, so that variable must stay in scope for every run
    // made with this resolver.
    processor->setHubEndpointResolver([&] { return client; });

    runOutbox(*processor);
    // Both rows reached the hub in this run: a 404 on one event does not spare the other its
    // request.
    ASSERT_EQ(hub.requests().size(), 2u);
    EXPECT_EQ(hub.requests().front().header("x-device-id"), kOutboxDevice);
    EXPECT_EQ(rig.row("sale").lastError, std::optional<QString>("sync.hub_zonder_sync_route"));
    // The pause lasts 600 seconds, counted from the processor's clock.
    EXPECT_EQ(processor->hubPausedUntil(), std::optional<QDateTime>(outboxNow().addSecs(600)));

    // While paused the sale goes to the cloud; the stock event waits for the main register.
    runOutbox(*processor, true);
    EXPECT_EQ(hub.requests().size(), 2u);
    ASSERT_EQ(cloud.requests().size(), 1u);
    EXPECT_EQ(rig.row("sale").syncStatus, "synced");
    EXPECT_EQ(rig.row("stock").syncStatus, "pending");
    // Still 1, from the 404 in the first run. Waiting out the pause is not a failed try, so it
    // does not lengthen the row's back-off.
    EXPECT_EQ(rig.row("stock").retryCount, 1);

    // After the pause the hub is used again.
    rig.clock.advanceSeconds(601);
    runOutbox(*processor, true);
    EXPECT_EQ(rig.row("stock").syncStatus, "synced");
}

TEST(SyncEventOutboxProcessor, AnExtraRegisterSendsItsOwnRowsUnderTheBusinessIdsOnceTheyAreKnown) {
    OutboxRig rig;
    FakeCustomerApi hub;
    for (int i = 0; i < 2; ++i)
        hub.respond("POST", "/hub/v1/sync/events", {200, "{}"});
    const QString businessTenant = QStringLiteral("5e6f7a8b-9c0d-4e1f-8a2b-3c4d5e6f7a8b");
    const QString businessLocation = QStringLiteral("9b8a7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d");
    // The payload repeats the register's own ids so that the test can see them replaced inside the
    // payload as well as in the envelope around it.
    const QString ownPayload = QStringLiteral(R"({"saleId":"s-1","locationId":"%1","tenantId":"%2"})")
                                   .arg(kOutboxLocation, kOutboxTenant);
    rig.insert("sale", "sale.finalized", kOutboxTenant, ownPayload);
    rig.insert("fiscal", "fiscal.journal.appended");
    SatellietIdVertaling vertaling(rig.db.database(), kOutboxTenant, kOutboxLocation);
    // Waits until the translation reports itself ready, so the first run does not depend on how
    // far its start-up has come.
    vertaling.gereed().waitForFinished();
    // Without a cloud the hub is the only destination, so its requests show everything that was
    // shipped.
    auto processor = rig.processor(std::nullopt);
    // The processor is given a pointer, so the translation has to outlive the runs that use it.
    // The two ids name the register's own identity, the one to be replaced.
    processor->setIdTranslation(&vertaling, kOutboxTenant, kOutboxLocation);
    const auto client = std::make_shared<VenquilHubHttpClient>(hub.baseUrl() + "/", kOutboxDevice,
                                                               kOutboxLocation, kOutboxTenant);
    processor->setHubEndpointResolver([&] { return client; });

    // Not joined yet: the sale waits, marked, its retry count untouched; the fiscal entry goes as booked.
    runOutbox(*processor, true);
    ASSERT_EQ(hub.requests().size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(hub.requests()[0].body.toStdString())["eventType"],
              "fiscal.journal.appended");
    EXPECT_EQ(nlohmann::json::parse(hub.requests()[0].body.toStdString())["locationId"],
              kOutboxLocation.toStdString());
    const SyncEventOutboxData waiting = rig.row("sale");
    EXPECT_EQ(waiting.syncStatus, "pending");
    EXPECT_EQ(waiting.retryCount, 0);
    EXPECT_EQ(waiting.lastError, std::optional<QString>("sync.satellite_ids_unknown"));
    // The attempt time is set although nothing was sent for the sale; only the retry count shows
    // that this was no failure.
    EXPECT_EQ(waiting.lastAttemptAt, std::optional<QDateTime>(outboxNow()));

    // Joined: the sale goes under the business's ids, in its envelope and its payload, and stays so.
    vertaling.zet(businessLocation, businessTenant).waitForFinished();
    runOutbox(*processor, true);
    ASSERT_EQ(hub.requests().size(), 2u);
    const nlohmann::json sent = nlohmann::json::parse(hub.requests()[1].body.toStdString());
    EXPECT_EQ(sent["tenantId"], businessTenant.toStdString());
    EXPECT_EQ(sent["locationId"], businessLocation.toStdString());
    EXPECT_EQ(sent["payload"]["locationId"], businessLocation.toStdString());
    EXPECT_EQ(sent["payload"]["tenantId"], businessTenant.toStdString());
    EXPECT_EQ(sent["payload"]["saleId"], "s-1");
    const SyncEventOutboxData shipped = rig.row("sale");
    EXPECT_EQ(shipped.syncStatus, "synced");
    // The business's ids are written back to the stored row too, so the outbox record matches what
    // was shipped.
    EXPECT_EQ(shipped.tenantId, businessTenant);
    EXPECT_EQ(shipped.locationId, businessLocation);

    // A register whose own ids are the business's ships as soon as the join confirmed them.
    hub.respond("POST", "/hub/v1/sync/events", {200, "{}"});
    rig.insert("same", "sale.finalized", kOutboxTenant, ownPayload);
    SatellietIdVertaling gelijk(rig.db.database(), kOutboxTenant, kOutboxLocation);
    gelijk.gereed().waitForFinished();
    // The call is needed even though the ids do not change: it is what records the join, and until
    // then a sale is held back.
    gelijk.zet(kOutboxLocation, kOutboxTenant).waitForFinished();
    processor->setIdTranslation(&gelijk, kOutboxTenant, kOutboxLocation);
    runOutbox(*processor, true);
    ASSERT_EQ(hub.requests().size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(hub.requests()[2].body.toStdString())["payload"]["locationId"],
              kOutboxLocation.toStdString());
    EXPECT_EQ(rig.row("same").syncStatus, "synced");
}

TEST(SyncEventOutboxProcessor, WithoutAnyDestinationNothingIsSentAndNothingCountsAsWaiting) {
    // A register of a business without a portal that is no extra register: the row stays as its record
    // (the main register's return search reads such rows), and no figure reports it as waiting.
    OutboxRig rig;
    rig.insert("r1", "sale.finalized");
    auto processor = rig.processor(std::nullopt);
    // Neither a cloud address nor a hub resolver was given. Setting a resolver alone is enough to
    // turn this true, as the next test shows.
    EXPECT_FALSE(processor->hasDestination());
    runOutbox(*processor);
    EXPECT_EQ(rig.row("r1").syncStatus, "pending");
    // The run leaves the row entirely alone: no attempt time, no error and no retry count that
    // would delay it later.
    EXPECT_EQ(rig.row("r1").lastAttemptAt, std::nullopt);
    ASSERT_EQ(rig.diagnostics.size(), 1u);
    // A snapshot is still reported, and it says 0 although one row is pending in the table.
    EXPECT_EQ(rig.diagnostics.front().pendingCount, 0);
    EXPECT_EQ(rig.diagnostics.front().lastErrorSummary, std::nullopt);
}

TEST(SyncEventOutboxProcessor, AnExtraRegisterOfABusinessWithoutPortalShipsItsLocalIdsToTheMainRegister) {
    // The ids of a business without a portal are no UUIDs: the main register takes them, only the cloud
    // would refuse them.
    OutboxRig rig;
    FakeCustomerApi hub;
    hub.respond("POST", "/hub/v1/sync/events", {200, "{}"});
    // The prefix makes this id no UUID, which is the one thing that separates the two routes here.
    const QString localTenant = QStringLiteral("lokaal-0c9d8e7f-6a5b-4c3d-a2e1-f0a9b8c7d6e5");
    rig.insert("sale", "sale.finalized", localTenant);
    auto processor = rig.processor(std::nullopt);
    const auto client =
        std::make_shared<VenquilHubHttpClient>(hub.baseUrl(), kOutboxDevice, kOutboxLocation, localTenant);
    processor->setHubEndpointResolver([&] { return client; });
    EXPECT_TRUE(processor->hasDestination());
    runOutbox(*processor);
    ASSERT_EQ(hub.requests().size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(hub.requests()[0].body.toStdString())["tenantId"],
              localTenant.toStdString());
    EXPECT_EQ(rig.row("sale").syncStatus, "synced");
    ASSERT_FALSE(rig.diagnostics.empty());
    EXPECT_EQ(rig.diagnostics.back().pendingCount, 0);

    // The cloud route still refuses such ids before any request.
    FakeCustomerApi cloud;
    rig.insert("cloud", "sale.finalized", localTenant);
    // This second processor has a cloud and no hub resolver, so the same kind of row takes the
    // other route and is set aside.
    auto toCloud = rig.processor(cloud.baseUrl());
    runOutbox(*toCloud);
    EXPECT_TRUE(cloud.requests().empty());
    EXPECT_EQ(rig.row("cloud").syncStatus, "dead_letter");
    EXPECT_EQ(rig.row("cloud").lastError, std::optional<QString>("sync.invalid_local_uuid_ids"));
}

TEST(SyncEventOutboxProcessor, ARetriedRowWaitsItsDelayUnlessTheWaitIsIgnored) {
    struct Case {
        const char* name;
        qint64 retryCount;
        qint64 secondsAgo;
        bool negeerWachttijd;
        bool sent;
        qint64 retryCountAfter;
    };
    // Three failures give a wait of 8 seconds. Tried 5 seconds ago the row is held; tried exactly
    // 8 seconds ago it is sent, so the limit itself counts as due. At a count of 14 the wait is
    // 180 seconds: 179 is too early and 180 is enough.
    const std::vector<Case> cases = {
        {"due after 8 s, tried 5 s ago", 3, 5, false, false, 3},
        {"the same with the wait ignored", 3, 5, true, true, 4},
        {"exactly due", 3, 8, false, true, 4},
        {"at the limit the wait is 180 s", 14, 179, false, false, 14},
        // The fifteenth failure keeps the count at 14.
        {"past 180 s", 14, 180, false, true, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutboxRig rig;
        FakeCustomerApi cloud;
        // A 500 keeps the row pending, so a try shows up as a higher count and a new attempt time,
        // not as a status change.
        cloud.respond("POST", kOutboxCloudPath, {500, ""});
        rig.insert("r1", "sale.finalized");
        rig.triedBefore("r1", c.retryCount, c.secondsAgo);
        auto processor = rig.processor(cloud.baseUrl());
        runOutbox(*processor, c.negeerWachttijd);

        EXPECT_EQ(cloud.requests().size(), c.sent ? 1u : 0u);
        const SyncEventOutboxData row = rig.row("r1");
        EXPECT_EQ(row.syncStatus, "pending");
        EXPECT_EQ(row.retryCount, c.retryCountAfter);
        // A row that is held keeps its old attempt time. If a skipped run renewed it, the wait
        // would start over with every run and might never end.
        EXPECT_EQ(row.lastAttemptAt,
                  std::optional<QDateTime>(c.sent ? outboxNow() : outboxNow().addSecs(-c.secondsAgo)));
    }
}

TEST(SyncEventOutboxProcessor, AFailingRowIsRetriedOnItsGrowingDelayWhileTheOthersShipPastIt) {
    OutboxRig rig;
    FakeCustomerApi cloud;
    // The cloud refuses one event for a while; 60 events fill three batches.
    int stuckAnswers = 0;
    // The counter goes up only for ev-r05, because the id is compared first. Its requests one to
    // three get 503 and the fourth gets 200; the other events are accepted at once.
    cloud.respondWith("POST", kOutboxCloudPath, [&](const venquil::testing::RecordedRequest& request) {
        const Json body = Json::parse(request.body.toStdString());
        if (body["eventId"] == "ev-r05" && stuckAnswers++ < 3)
            return venquil::testing::CannedResponse{503, ""};
        return venquil::testing::CannedResponse{200, "{}"};
    });
    for (int i = 0; i < 60; ++i)
        rig.insert(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')), "sale.finalized", kOutboxTenant,
                   QStringLiteral(R"({"n":%1})").arg(i), 600 - i);
    auto processor = rig.processor(cloud.baseUrl());

    // A forced run still asks for each row once.
    runOutbox(*processor, true);
    EXPECT_EQ(cloud.requests().size(), 60u);
    ASSERT_EQ(rig.diagnostics.size(), 4u);
    // The first batch takes 25 rows, r05 among them: 24 are synced and 60 - 24 = 36 remain. After
    // the second batch 11 remain, and after the third only r05. The fourth snapshot comes after
    // the last batch.
    EXPECT_EQ(rig.diagnostics[0].pendingCount, 36);
    EXPECT_EQ(rig.diagnostics[2].pendingCount, 1);
    EXPECT_EQ(rig.diagnostics.back().lastErrorSummary, std::optional<QString>("sync.http_503"));
    EXPECT_EQ(rig.diagnostics.back().lastSuccessAt, std::optional<QDateTime>(outboxNow()));

    // Back-off after 1, 2 and 3 failures: 2 s, 4 s and 8 s; the third retry is accepted.
    const std::vector<std::pair<qint64, bool>> tries = {{0, false}, {1, false}, {1, true}, {3, false},
                                                        {1, true},  {7, false}, {1, true}};
    std::size_t expectedRequests = 60;
    // Counted from the forced run at 0 s, where r05 failed first: nothing is sent at 0 and 1 s,
    // the try at 2 s fails, 5 s is too early, the try at 6 s fails, 13 s is too early, and the try
    // at 14 s is accepted. That brings the requests from 60 to 63.
    for (const auto& [advance, sent] : tries) {
        rig.clock.advanceSeconds(advance);
        runOutbox(*processor);
        if (sent)
            ++expectedRequests;
        EXPECT_EQ(cloud.requests().size(), expectedRequests) << "after +" << advance << " s";
    }
    const SyncEventOutboxData stuck = rig.row("r05");
    EXPECT_EQ(stuck.syncStatus, "synced");
    // Success clears the error but leaves the count, so the row still shows how many tries failed
    // before it shipped.
    EXPECT_EQ(stuck.retryCount, 3);
    EXPECT_EQ(stuck.lastError, std::nullopt);
    EXPECT_EQ(rig.diagnostics.back().pendingCount, 0);
}

TEST(SyncEventOutboxProcessor, EventsWaitingForAnAbsentMainRegisterDoNotHoldBackTheRest) {
    OutboxRig rig;
    FakeCustomerApi cloud;
    cloud.respond("POST", kOutboxCloudPath, {200, "{}"});
    // Thirty older stock reports fill more than a batch ahead of the sales.
    for (int i = 0; i < 30; ++i)
        rig.insert(QStringLiteral("stock%1").arg(i, 2, 10, QLatin1Char('0')), "stock.availability.counted",
                   kOutboxTenant, QStringLiteral("{}"), 900 - i);
    rig.insert("sale1", "sale.finalized");
    rig.insert("sale2", "sale.finalized");
    auto processor = rig.processor(cloud.baseUrl());
    // An extra register whose hub client is not there right now.
    processor->setHubEndpointResolver([] { return std::shared_ptr<VenquilHubHttpClient>(); });
    runOutbox(*processor);

    EXPECT_EQ(cloud.requests().size(), 2u);
    EXPECT_EQ(rig.row("sale1").syncStatus, "synced");
    EXPECT_EQ(rig.row("sale2").syncStatus, "synced");
    const SyncEventOutboxData stock = rig.row("stock00");
    EXPECT_EQ(stock.syncStatus, "pending");
    // Rows waiting for the hub are not stamped, so nothing delays them once it is back.
    EXPECT_EQ(stock.lastAttemptAt, std::nullopt);
    // They do count as waiting here, unlike the row of a register without any destination, because
    // this register has a main register to send them to.
    EXPECT_EQ(rig.diagnostics.back().pendingCount, 30);
}

TEST(SyncEventOutboxProcessor, ALongErrorIsCutAndADeadLetterIsNeverSentAgain) {
    OutboxRig rig;
    FakeCustomerApi cloud;
    const std::string code(1000, 'x');
    // For a fiscal entry the 404 leaves the row pending, so the long error can be read before the
    // second answer, a 409, sets the row aside.
    cloud.respond("POST", kOutboxCloudPath,
                  {404, QByteArray::fromStdString(R"({"errorCode":")" + code + R"("})")});
    cloud.respond("POST", kOutboxCloudPath, {409, "{}"});
    rig.insert("r1", "fiscal.journal.appended");
    auto processor = rig.processor(cloud.baseUrl());

    runOutbox(*processor);
    const std::optional<QString> error = rig.row("r1").lastError;
    ASSERT_TRUE(error);
    // The full text would be 14 characters of "sync.http_404:" plus 1000, so 1014. It is cut to
    // the first 397 and closed with a single ellipsis character, which makes 398.
    EXPECT_EQ(error->size(), 398);
    EXPECT_EQ(*error, (QStringLiteral("sync.http_404:") + QString::fromStdString(code)).left(397) + "…");

    // The clock stands still, so the row is still inside its retry wait and only a run that
    // ignores the wait sends it again.
    runOutbox(*processor, true);
    EXPECT_EQ(rig.row("r1").syncStatus, "dead_letter");
    EXPECT_EQ(rig.row("r1").lastError, std::optional<QString>("sync.idempotency_conflict"));
    runOutbox(*processor, true);
    // Ignoring the wait does not bring back a dead letter: the third run adds no request to the
    // two already made.
    EXPECT_EQ(cloud.requests().size(), 2u);
}

TEST(SyncEventOutboxProcessor, ARunWhoseProcessorIsGoneStopsAtItsNextStep) {
    OutboxRig rig;
    FakeCustomerApi cloud;
    CannedResponse hanging{200, "{}"};
    // The fake API takes the request but holds back its answer, which keeps the run suspended in
    // the middle of its post.
    hanging.hang = true;
    cloud.respond("POST", kOutboxCloudPath, hanging);
    // The network layer sends a post again once when its connection drops before an answer.
    cloud.respond("POST", kOutboxCloudPath, {503, "{}"});
    rig.insert("r1", "sale.finalized");
    auto processor = rig.processor(cloud.baseUrl());
    // The task is kept and not waited for, because the processor must be destroyed while the run
    // is still under way.
    auto running = processor->runOnce();
    // Spins the event loop until the request has arrived. Destroying the processor sooner could
    // end the run before its post and miss the step under test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cloud.requests().empty(); }, 5000));

    processor.reset();
    cloud.closeConnections(); // the post ends (its resend answered 503) after its processor is gone
    // The run must still finish by itself after its processor is gone; a task that never became
    // ready would fail here after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.isReady(); }, 5000));
    EXPECT_EQ(rig.row("r1").syncStatus, "pending");
    EXPECT_EQ(rig.row("r1").lastAttemptAt, std::nullopt); // no write after the end
    // The callback is not called after the end either, which matters because it writes into an
    // object the processor does not own.
    EXPECT_TRUE(rig.diagnostics.empty());
}

} // namespace sync_event_outbox_processor_test
