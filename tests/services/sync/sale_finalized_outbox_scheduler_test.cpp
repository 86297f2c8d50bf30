// The outbox scheduler against a fake customer API on loopback: the register's fiscal journal entries
// reach the cloud as "fiscal.journal.appended" events that a receiver checks without the sending device,
// under the ids the journal books them under; the gathering rhythm; and failures that leave it running.

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/runtime/clock.h"
#include "core/use_cases/fiscal/fiscal_journal_cloud_shipper.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/fiscal/satellite_id_translation.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"
#include "services/sync/sync_event_outbox_processor.h"
#include "support/fake_customer_api.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>

using namespace venquil;

namespace sale_finalized_outbox_scheduler_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::RecordedRequest;
using venquil::testing::TempAppDatabase;

namespace {

const QString kOwnTenant = QStringLiteral("5b0c6f2e-1d3a-4c8b-9e7f-2a4b6c8d0e1f");
const QString kOwnLocation = QStringLiteral("8e2d4c6b-0a1f-4e3d-b5c7-9d1e3f5a7b9c");
const QString kBusinessTenant = QStringLiteral("1a3c5e7f-9b2d-4f6a-8c0e-4d6f8a0b2c4e");
const QString kBusinessLocation = QStringLiteral("6d8f0a2c-4e6b-4a8d-a1c3-5e7f9b1d3f5a");
const QString kRegisterDevice = QStringLiteral("2c4e6a8b-0d1f-4b3a-95c7-e9f1a3b5c7d9");
const QString kSyncPath = QStringLiteral("/customer/v1/sync/events");

QDateTime schedulerNow() {
    return QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);
}

class LoadableTranslation : public SatelliteIdTranslation {
public:
    bool loaded = true;
    bool isLoaded() const override { return loaded; }
    TranslatedIds vertaal(const QString& tenantId, const QString& locationId) const override {
        return {tenantId == kOwnTenant ? kBusinessTenant : tenantId,
                locationId == kOwnLocation ? kBusinessLocation : locationId};
    }
};

QString sha256OfText(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The cloud side of the sync route: every fiscal event is checked from its own envelope alone, as the
// receiving end does it (payload hash over the raw text, entry hash over the envelope's ids and the
// event's fields). Events may arrive in any order; accepted ones are kept by sequence number.
struct CheckingReceiver {
    std::map<qint64, Json> accepted;

    CannedResponse operator()(const RecordedRequest& request) {
        const Json body = Json::parse(request.body.toStdString());
        const Json& event = body["payload"];
        const QString raw = event["payloadRaw"].get<QString>();
        const std::string previous =
            event["previousHash"].is_null() ? "" : event["previousHash"].get<std::string>();
        const QString input =
            QStringList{
                body["tenantId"].get<QString>(),     body["locationId"].get<QString>(),
                body["deviceId"].get<QString>(),     QString::number(event["sequenceNo"].get<qint64>()),
                event["referenceId"].get<QString>(), QString::fromStdString(previous),
                event["payloadHash"].get<QString>(), event["createdAt"].get<QString>()}
                .join(QLatin1Char('|'));
        const bool intact = body["eventType"] == "fiscal.journal.appended" &&
                            event["payloadHash"].get<QString>() == sha256OfText(raw) &&
                            event["entryHash"].get<QString>() == sha256OfText(input) &&
                            event["payload"] == Json::parse(raw.toStdString());
        if (!intact)
            return {400, R"({"errorCode":"fiscal_entry_unverifiable"})"};
        accepted[event["sequenceNo"].get<qint64>()] = body;
        return {200, "{}"};
    }
};

struct SchedulerRig {
    TempAppDatabase db;
    QNetworkAccessManager network;
    FixedClock clock{schedulerNow()};
    FakeCustomerApi cloud;
    SyncEventOutboxProcessor processor{db.database(), network, {}, cloud.baseUrl(), clock};
    FiscalJournalCloudShipper shipper{db.database()};

    std::unique_ptr<SaleFinalizedOutboxBackgroundScheduler>
    scheduler(std::chrono::milliseconds interval = std::chrono::hours(1)) {
        return std::make_unique<SaleFinalizedOutboxBackgroundScheduler>(
            db.database(), processor, shipper, kOwnTenant, kOwnLocation, kRegisterDevice, interval);
    }
    std::vector<SyncEventOutboxData> rows() {
        return db.run([](AppDatabase& d) {
            return schema::syncEventOutboxTable().select(d.connection(), "ORDER BY occurred_at, rowid");
        });
    }
    void book(const SatelliteIdTranslation* translation, int secondsAfter, const QString& reference,
              const Json& payload) {
        db.run([=](AppDatabase& d) {
            FiscalJournalService(d, translation)
                .appendSaleFinalizedEntry(schedulerNow().addSecs(secondsAfter - 3600), kRegisterDevice,
                                          kOwnLocation, payload, reference, kOwnTenant);
        });
    }
};

void shipNow(SaleFinalizedOutboxBackgroundScheduler& scheduler) {
    auto shipping = scheduler.nu(true);
    QCoro::waitFor(shipping);
}

} // namespace

TEST(SaleFinalizedOutboxScheduler,
     FiscalEntriesReachTheCloudUnderTheBookedIdsAndACheckingReceiverAcceptsThem) {
    SchedulerRig rig;
    CheckingReceiver receiver;
    rig.cloud.respondWith("POST", kSyncPath, [&receiver](const RecordedRequest& r) { return receiver(r); });
    LoadableTranslation translation;
    rig.db.run([&](AppDatabase& d) {
        FiscalJournalService(d, &translation)
            .appendEventEntry(QStringLiteral("user-7"), schedulerNow().addSecs(-3600), kRegisterDevice,
                              QStringLiteral("cash_drawer_opened"), kOwnLocation,
                              Json{{"kasperiodeId", "kp-1"}, {"beginsaldoCenten", 15000}},
                              QStringLiteral("kp-1"), kOwnTenant);
    });
    rig.book(&translation, 60, QStringLiteral("sale-1"),
             Json{{"journalFormat", 2}, {"omschrijving", "Crème brûlée"}, {"bedragCenten", 750}});
    rig.book(&translation, 60, QStringLiteral("sale-2"), Json{{"journalFormat", 2}, {"bedragCenten", -1.5}});

    auto scheduler = rig.scheduler();
    scheduler->setIdTranslation(&translation);
    shipNow(*scheduler);

    ASSERT_EQ(receiver.accepted.size(), 3u);
    // The accepted events form the chain: 1, 2, 3, each naming its predecessor's entry hash.
    Json previousHash = nullptr;
    qint64 expectedSequence = 1;
    for (const auto& [sequence, body] : receiver.accepted) {
        EXPECT_EQ(sequence, expectedSequence++);
        EXPECT_EQ(body["payload"]["previousHash"], previousHash);
        EXPECT_EQ(body["payload"]["chainId"], receiver.accepted.begin()->second["payload"]["chainId"]);
        previousHash = body["payload"]["entryHash"];
    }
    for (const auto& row : rig.rows()) {
        EXPECT_EQ(row.syncStatus, "synced") << row.idempotencyKey.toStdString();
        EXPECT_EQ(row.tenantId, kBusinessTenant);
        EXPECT_EQ(row.locationId, kBusinessLocation);
    }
    const Json& second = receiver.accepted[2];
    EXPECT_EQ(second["payload"]["entryType"], "sale_finalized");
    EXPECT_EQ(second["payload"]["referenceId"], "sale-1");
    EXPECT_EQ(second["eventVersion"], 2);
    EXPECT_EQ(second["occurredAt"], second["payload"]["createdAt"]);
    EXPECT_EQ(second["payload"]["payloadRaw"],
              R"({"journalFormat":2,"omschrijving":"Crème brûlée","bedragCenten":750})");
    EXPECT_EQ(second["idempotencyKey"], "fiscal-journal:" + kBusinessTenant.toStdString() + ":" +
                                            kBusinessLocation.toStdString() + ":" +
                                            kRegisterDevice.toStdString() + ":" +
                                            second["payload"]["chainId"].get<std::string>() + ":2");
    EXPECT_EQ(rig.cloud.requests().front().header("x-tenant-id"), kBusinessTenant);

    // Shipping again queues nothing; a damaged stored entry is refused by the receiver and set aside.
    shipNow(*scheduler);
    EXPECT_EQ(rig.cloud.requests().size(), 3u);
    rig.book(&translation, 120, QStringLiteral("sale-3"), Json{{"journalFormat", 2}, {"bedragCenten", 100}});
    rig.db.run([](AppDatabase& d) {
        d.connection().exec("UPDATE fiscal_journal_entries SET payload_json = replace(payload_json, '100', "
                            "'1000') WHERE sale_id = 'sale-3'");
    });
    shipNow(*scheduler);
    const auto rows = rig.rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.back().syncStatus, "dead_letter");
    EXPECT_EQ(rows.back().lastError, std::optional<QString>("sync.http_400:fiscal_entry_unverifiable"));
    EXPECT_EQ(receiver.accepted.size(), 3u);
}

TEST(SaleFinalizedOutboxScheduler, WithoutALoadedTranslationTheRegistersOwnIdsAreShipped) {
    struct Case {
        const char* name;
        bool withTranslation;
        bool loaded;
    };
    for (const Case& c : std::vector<Case>{{"none", false, false}, {"not loaded yet", true, false}}) {
        SCOPED_TRACE(c.name);
        SchedulerRig rig;
        rig.cloud.respond("POST", kSyncPath, {200, "{}"});
        rig.book(nullptr, 0, QStringLiteral("sale-1"), Json{{"journalFormat", 2}});
        LoadableTranslation translation;
        translation.loaded = c.loaded;
        auto scheduler = rig.scheduler();
        if (c.withTranslation)
            scheduler->setIdTranslation(&translation);
        shipNow(*scheduler);
        const auto rows = rig.rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].tenantId, kOwnTenant);
        EXPECT_EQ(rows[0].locationId, kOwnLocation);
        EXPECT_EQ(rows[0].syncStatus, "synced");
    }
}

TEST(SaleFinalizedOutboxScheduler, TheFirstTickAndEveryFifthAfterItGatherTheJournal) {
    SchedulerRig rig;
    rig.cloud.respond("POST", kSyncPath, {200, "{}"});
    rig.book(nullptr, 0, QStringLiteral("sale-1"), Json{{"journalFormat", 2}});
    auto scheduler = rig.scheduler(std::chrono::milliseconds(20));
    // The running scheduler goes before the processor and database it uses, and not in the middle of a
    // tick, also when an assertion ends the test early.
    struct StopWhenIdle {
        std::unique_ptr<SaleFinalizedOutboxBackgroundScheduler>& scheduler;
        ~StopWhenIdle() {
            QDeadlineTimer limit(10'000);
            while (scheduler->isBusy() && !limit.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            scheduler.reset();
        }
    } stopWhenIdle{scheduler};
    // The tick count when each entry reached the cloud.
    std::map<qint64, int> tickOfSequence;
    QObject::connect(&rig.cloud, &FakeCustomerApi::requestReceived, [&](const RecordedRequest& request) {
        const Json body = Json::parse(request.body.toStdString());
        tickOfSequence[body["payload"]["sequenceNo"].get<qint64>()] = scheduler->tickCount();
    });

    scheduler->ensureStarted();
    scheduler->ensureStarted();
    EXPECT_TRUE(scheduler->isStarted());
    EXPECT_EQ(scheduler->tickCount(), 1);
    // Booked after the first tick's gathering has been handed to the database.
    rig.book(nullptr, 1, QStringLiteral("sale-2"), Json{{"journalFormat", 2}});

    QDeadlineTimer deadline(10'000);
    while (!tickOfSequence.count(2) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(tickOfSequence.count(2));
    EXPECT_EQ(tickOfSequence[1], 1);
    // Ticks 2 to 5 did not gather; the sixth did.
    EXPECT_EQ(tickOfSequence[2], 6);
}

TEST(SaleFinalizedOutboxScheduler, WithoutCloudOrMainRegisterTheJournalIsNotQueued) {
    // A register of a business without a portal that is no extra register: nowhere to send the entries.
    TempAppDatabase db;
    QNetworkAccessManager network;
    FixedClock clock{schedulerNow()};
    SyncEventOutboxProcessor processor{db.database(), network, {}, std::nullopt, clock};
    FiscalJournalCloudShipper shipper{db.database()};
    SaleFinalizedOutboxBackgroundScheduler scheduler(db.database(), processor, shipper, kOwnTenant,
                                                     kOwnLocation, kRegisterDevice, std::chrono::hours(1));
    db.run([](AppDatabase& d) {
        FiscalJournalService(d).appendSaleFinalizedEntry(schedulerNow(), kRegisterDevice, kOwnLocation,
                                                         Json{{"journalFormat", 2}}, QStringLiteral("sale-1"),
                                                         kOwnTenant);
    });
    const auto outboxRows = [&db] {
        return db.run([](AppDatabase& d) {
            return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM sync_event_outbox").value_or(0);
        });
    };
    shipNow(scheduler);
    EXPECT_EQ(outboxRows(), 0);

    // As an extra register the main register keeps the journal: then it is queued.
    FakeCustomerApi hub;
    hub.respond("POST", "/hub/v1/sync/events", {200, "{}"});
    const auto client =
        std::make_shared<VenquilHubHttpClient>(hub.baseUrl(), kRegisterDevice, kOwnLocation, kOwnTenant);
    processor.setHubEndpointResolver([client] { return client; });
    shipNow(scheduler);
    EXPECT_EQ(outboxRows(), 1);
    EXPECT_EQ(hub.requests().size(), 1u);
}

TEST(SaleFinalizedOutboxScheduler, AnUnreadableStoreEndsOneTickAndTheNextShipsAgain) {
    struct Case {
        const char* name;
        const char* table;
        bool saleShippedMeanwhile;
    };
    const std::vector<Case> cases = {
        // The gathering fails; the tick still ships what the outbox holds.
        {"journal unreadable", "fiscal_journal_entries", true},
        // The shipping run itself fails; the scheduler stays ready.
        {"outbox unreadable", "sync_event_outbox", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchedulerRig rig;
        rig.cloud.respond("POST", kSyncPath, {200, "{}"});
        rig.book(nullptr, 0, QStringLiteral("sale-1"), Json{{"journalFormat", 2}});
        rig.db.run([](AppDatabase& d) {
            SyncEventOutboxRepository(d).insertPending({QStringLiteral("row-sale"), QStringLiteral("ev-sale"),
                                                        QStringLiteral("sale-1"), kOwnTenant, kOwnLocation,
                                                        kRegisterDevice, QStringLiteral("sale.finalized"), 1,
                                                        QStringLiteral("{}"), schedulerNow().addSecs(-10)});
        });
        const std::string table = c.table;
        rig.db.run(
            [table](AppDatabase& d) { d.connection().exec("ALTER TABLE " + table + " RENAME TO away"); });
        auto scheduler = rig.scheduler();
        shipNow(*scheduler);
        EXPECT_FALSE(scheduler->isBusy());
        EXPECT_EQ(rig.cloud.requests().size(), c.saleShippedMeanwhile ? 1u : 0u);

        rig.db.run([table](AppDatabase& d) { d.connection().exec("ALTER TABLE away RENAME TO " + table); });
        shipNow(*scheduler);
        const auto rows = rig.rows();
        ASSERT_EQ(rows.size(), 2u);
        for (const auto& row : rows)
            EXPECT_EQ(row.syncStatus, "synced") << row.eventType.toStdString();
        EXPECT_EQ(rig.cloud.requests().size(), 2u);
    }
}

} // namespace sale_finalized_outbox_scheduler_test
