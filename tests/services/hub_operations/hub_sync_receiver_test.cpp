/*
 * Checks how events from other registers are accepted, refused, stored or applied on a temporary
 * database, and how registers are asked for their slot numbers. Events built by saleEvent and
 * journalEvent go through post, which runs the receiver's task to its end and returns the status;
 * the tests then read back the outbox, the journal and what the hooks recorded. Database, id
 * source and operations stay the same when the fixture rebuilds its receiver, so a test that fills
 * in operations calls rebuild afterwards. The slot test stands apart from the fixture and uses its
 * own hub state and register database.
 */
#include "core/database/sql/connection.h"
#include "core/hub/hub_state_fixture.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/use_cases/fiscal/fiscal_chain.h"
#include "services/hub/hub_route_context.h"
#include "services/hub/hub_sync_receiver.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <mutex>

using namespace venquil;

namespace hub_sync_receiver_test {

using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

// The receiver is set up for this tenant and location; an event that names another one is answered
// with 400.
const QString kSyncTenant = QStringLiteral("tenant-1");
const QString kSyncLocation = QStringLiteral("loc-1");

// The valid event that the tests start from and then change. The spaces around the location and
// the sale id matter: the outbox row must hold loc-1 and the hook must get sale-9, while the
// stored payload keeps its spaces. The time 13:00 at +01:00 is read back as 12:00 UTC.
Json saleEvent() {
    return Json{{"eventId", "evt-1"},
                {"idempotencyKey", "sale-9"},
                {"eventType", "sale.finalized"},
                {"tenantId", "tenant-1"},
                {"locationId", " loc-1 "},
                {"deviceId", "kassa-2"},
                {"eventVersion", 2},
                {"payload", {{"saleId", " sale-9 "}, {"totalCents", 1250}}},
                {"occurredAt", "2026-03-02T13:00:00+01:00"}};
}

// A journal entry of kassa-2 whose hashes are computed as the sending register computes them.
Json journalEvent(std::optional<QString> previousHash) {
    // The payload hash is taken over this exact text, so it travels as a string; parsing and
    // writing it again could change it and break the hash.
    const QString payloadRaw = QStringLiteral(R"({"saleId":"sale-9","totalCents":1250})");
    const QString payloadHash = berekenFiscalPayloadHash(payloadRaw);
    // The 740 milliseconds are sent along in createdAt, but the hash uses the normalised time and
    // the stored entry is expected at 12:00:05 sharp.
    const QDateTime createdAt(QDate(2026, 3, 2), QTime(12, 0, 5, 740), Qt::UTC);
    const QString entryHash =
        berekenFiscalEntryHash(normaliseerFiscalTijdstip(createdAt), "kassa-2", kSyncLocation, payloadHash,
                               previousHash, "sale-9", 4, kSyncTenant);
    Json payload{
        {"entryId", "fj-4"},          {"chainId", "chain-a"},    {"sequenceNo", 4},
        {"entryType", "sale"},        {"referenceId", "sale-9"}, {"payloadRaw", payloadRaw},
        {"payloadHash", payloadHash}, {"entryHash", entryHash},  {"createdAt", "2026-03-02T12:00:05.740Z"}};
    // For the first entry the key is left out altogether, matching the empty optional that went
    // into the entry hash.
    if (previousHash)
        payload["previousHash"] = *previousHash;
    // Device, tenant and location come from the sale event and must be the ones hashed above. The
    // event says " loc-1 " with spaces while the hash was made with loc-1, so verification
    // succeeds only with the trimmed value.
    Json event = saleEvent();
    event["eventId"] = "evt-fj-4";
    event["idempotencyKey"] = "fj-4";
    event["eventType"] = "fiscal.journal.appended";
    event["payload"] = payload;
    return event;
}

// Holds a receiver with its database and records what its hooks report. The constructor body can
// call rebuild because all members, also those declared further down, are initialised by then.
class SatellietSyncOntvangerTest : public ::testing::Test {
protected:
    SatellietSyncOntvangerTest() { rebuild(); }

    // Replaces the receiver but keeps the database, the id sequence, the counters and the
    // operations, so a test can go on with the same data after changing the operations.
    void rebuild() {
        SatellietSyncOntvanger::Hooks hooks;
        hooks.onAccepted = [this] { ++accepted; };
        hooks.onSaleForwarded = [this](const QString& saleId) { forwarded.push_back(saleId); };
        receiver = std::make_unique<SatellietSyncOntvanger>(
            db.database(), [] { return kSyncTenant; }, [] { return kSyncLocation; }, operations, hooks, ids);
    }

    int post(const Json& event) {
        auto outcome = runToEnd(receiver->ontvang(event));
        // An exception from the task surfaces here and fails the test before the value is read.
        outcome.rethrow();
        return outcome.value();
    }

    std::vector<SyncEventOutboxData> outbox() {
        return db.run([](AppDatabase& database) {
            return SyncEventOutboxRepository(database).listPendingEligible(true);
        });
    }
    std::vector<FiscalJournalEntry> journal() {
        return db.run([](AppDatabase& database) {
            return FiscalJournalRepository(database).listForDevice("kassa-2", kSyncLocation, kSyncTenant);
        });
    }

    // The receiver is declared after the database, ids and operations it is built with, so it is
    // destroyed before them.
    TempAppDatabase db;
    SequenceIdSource ids{QStringLiteral("rij")};
    SatelliteSyncOperations operations;
    std::unique_ptr<SatellietSyncOntvanger> receiver;
    int accepted = 0;
    std::vector<QString> forwarded;
};

TEST_F(SatellietSyncOntvangerTest, QueuesAnEventOnceUnderTheSendersIdentityAndAnswersRepeatsAlike) {
    EXPECT_EQ(post(saleEvent()), 200);
    EXPECT_EQ(post(saleEvent()), 200);

    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 1u);
    // The row id comes from the local id source, while the event id and device id stay those of
    // the sender.
    EXPECT_EQ(rows[0].id, "rij-1");
    EXPECT_EQ(rows[0].eventId, "evt-1");
    EXPECT_EQ(rows[0].deviceId, "kassa-2");
    EXPECT_EQ(rows[0].locationId, "loc-1");
    EXPECT_EQ(rows[0].eventVersion, 2);
    EXPECT_EQ(rows[0].occurredAt, QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(Json::parse(rows[0].payloadJson.toStdString()), saleEvent()["payload"]);
    // The repeat adds no row, yet both hooks run again: two posts give one row, a count of 2 and
    // sale-9 twice.
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(forwarded, (std::vector<QString>{"sale-9", "sale-9"}));
}

// Each case spoils one field of a fresh valid event, so a 400 can be traced to that field alone.
// The checks after the loop cover all cases together: one stray row or hook call from any of them
// fails the test.
TEST_F(SatellietSyncOntvangerTest, RefusesEventsThatFailTheirChecksAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
    };
    // In the first case 2.0 compares equal to 2 in the JSON library but is held as a
    // floating-point number, so the type has to be checked and not just the value. The blank event
    // id consists of two spaces, so a plain test for an empty string would let it through.
    const Case cases[] = {
        {"version as fraction", [](Json& e) { e["eventVersion"] = 2.0; }},
        {"other location", [](Json& e) { e["locationId"] = "loc-2"; }},
        {"other tenant", [](Json& e) { e["tenantId"] = "tenant-2"; }},
        {"blank event id", [](Json& e) { e["eventId"] = "  "; }},
        {"device id no text", [](Json& e) { e["deviceId"] = 7; }},
        {"payload no object", [](Json& e) { e["payload"] = Json::array(); }},
        {"unreadable time", [](Json& e) { e["occurredAt"] = "gisteren"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json event = saleEvent();
        c.spoil(event);
        EXPECT_EQ(post(event), 400);
    }
    EXPECT_TRUE(outbox().empty());
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(forwarded.empty());
}

TEST_F(SatellietSyncOntvangerTest, CopiesAVerifiedJournalEntryAndRefusesOneWhoseHashDoesNotMatch) {
    Json tampered = journalEvent(QStringLiteral("abc"));
    // The entry hash was computed over sequence number 4, so 5 no longer fits it, while the
    // payload hash still matches its text.
    tampered["payload"]["sequenceNo"] = 5;
    EXPECT_EQ(post(tampered), 400);
    Json badPayload = journalEvent(std::nullopt);
    // Here the reverse holds: the entry hash still fits the payload hash, but the text now says 1
    // instead of 1250 and no longer gives that payload hash. Both hashes therefore need their own
    // check.
    badPayload["payload"]["payloadRaw"] = R"({"saleId":"sale-9","totalCents":1})";
    EXPECT_EQ(post(badPayload), 400);
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(outbox().empty());

    // The first entry of a chain has no previous hash.
    EXPECT_EQ(post(journalEvent(std::nullopt)), 200);
    const auto entries = journal();
    ASSERT_EQ(entries.size(), 1u);
    // The journal keeps the sender's entry id fj-4 from the payload, not the event id evt-fj-4.
    EXPECT_EQ(entries[0].entryId, "fj-4");
    EXPECT_EQ(entries[0].deviceId, "kassa-2");
    EXPECT_EQ(entries[0].previousHash, std::nullopt);
    EXPECT_EQ(entries[0].createdAt, QDateTime(QDate(2026, 3, 2), QTime(12, 0, 5), Qt::UTC));
    // An accepted entry lands in the journal and also waits in the outbox under its own event
    // type.
    ASSERT_EQ(outbox().size(), 1u);
    EXPECT_EQ(outbox()[0].eventType, "fiscal.journal.appended");
    // The payload names the sale only as referenceId and inside the raw text, and a journal event
    // does not count as a forwarded sale.
    EXPECT_TRUE(forwarded.empty());
}

TEST_F(SatellietSyncOntvangerTest, AppliesOwnEventKindsThroughTheirOperationsInsteadOfTheOutbox) {
    Json stock = saleEvent();
    stock["eventType"] = "stock.availability.counted";
    Json giftCard = saleEvent();
    giftCard["eventType"] = "gift_card.issued.satellite";
    Json invoice = saleEvent();
    invoice["eventType"] = "invoice.issued.satellite";

    // Not set up yet: the events wait instead of being refused.
    EXPECT_EQ(post(stock), 503);
    EXPECT_EQ(post(giftCard), 503);

    std::vector<QString> applied;
    int followUps = 0;
    operations.applyStock = [&](const QString& type, const QString& location, const Json&, const QString& key,
                                const QString& tenant) {
        // Joining the arguments shows what the receiver passes on: the trimmed location, and the
        // idempotency key sale-9 rather than the event id evt-1.
        applied.push_back(type + "|" + location + "|" + key + "|" + tenant);
        return true;
    };
    // The payload is that of a sale and has no code, so this returns false and the gift card event
    // below is answered with 400, not 503.
    operations.takeOverGiftCardIssue = [](const Json& payload, const QString&, const QString&) {
        return payload.contains("code");
    };
    operations.applyCustomerInvoice = [&](const QString& device, const QString& type, const Json&) {
        applied.push_back(device + "|" + type);
        return true;
    };
    operations.customerInvoiceFollowUp = [&] { ++followUps; };
    rebuild();

    EXPECT_EQ(post(stock), 200);
    EXPECT_EQ(accepted, 0); // stock does not start the outbox shipping
    EXPECT_EQ(post(giftCard), 400);
    EXPECT_EQ(post(invoice), 200);
    // Only the invoice raised the count: stock was applied without it and the gift card was
    // refused. The follow-up ran once for the same invoice.
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(followUps, 1);
    EXPECT_EQ(applied, (std::vector<QString>{"stock.availability.counted|loc-1|sale-9|tenant-1",
                                             "kassa-2|invoice.issued.satellite"}));
    EXPECT_TRUE(outbox().empty());
}

TEST(SatellietSlotInhaalslagTest, AsksEveryRegisterButTheMainOneAndAnnouncesGrantedNumbers) {
    venquil::testing::HubStateFixture hub;
    TempAppDatabase registerDb;
    HubRouteContext context(hub.database(), hub.store(), registerDb.database(),
                            HubServerIdentity{kSyncTenant, kSyncLocation, "hub-1", "Centrum", "", "inst-1"});
    // The lock covers a broadcast that arrives on another thread than the test body.
    std::mutex mutex;
    std::vector<HubEventEnvelope> events;
    hub.hub([&] {
        auto& store = hub.store();
        store.onEventBroadcast = [&](const HubEventEnvelope& envelope) {
            std::lock_guard lock(mutex);
            // Other broadcasts, such as those pairing may cause, are left out so that the count
            // below concerns slot announcements alone.
            if (envelope.eventType == "device.slot_assigned")
                events.push_back(envelope);
        };
        store.configureHubPresentation("hub-1", "inst-1", "Centrum", "http://192.0.2.1:8765");
        // A code pairs one device: each register with a code of its own.
        ASSERT_TRUE(store
                        .validatePairingCode(store.refreshPairingCode("hub-1").code, "Kassa 2", std::nullopt,
                                             "kassa-2")
                        .granted);
        ASSERT_TRUE(store
                        .validatePairingCode(store.refreshPairingCode("hub-1").code, "Kassa 3", std::nullopt,
                                             "kassa-3")
                        .granted);
    });

    std::vector<QString> asked;
    SequenceIdSource eventIds{QStringLiteral("slot")};
    // The callback stands in for asking a register over the network. Kassa-2 answers with slot 4
    // and the label Bar; kassa-3 gives a default answer without a number, so it is asked but gets
    // no place in the result and no announcement.
    SatellietSlotInhaalslag catchUp(
        [&](QString deviceId, QString name) -> QCoro::Task<SatelliteSlotAnswer> {
            asked.push_back(deviceId + "|" + name);
            if (deviceId == "kassa-2")
                co_return SatelliteSlotAnswer{4, QStringLiteral("Bar")};
            co_return SatelliteSlotAnswer{};
        },
        eventIds);
    auto result = runToEnd(catchUp.draai(context));
    result.rethrow();

    EXPECT_EQ(result.value(), (std::map<QString, int>{{"kassa-2", 4}}));
    // Both paired registers are asked under the names they were paired with, and hub-1 itself is
    // skipped.
    EXPECT_EQ(asked, (std::vector<QString>{"kassa-2|Kassa 2", "kassa-3|Kassa 3"}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventId, "slot-1");
    EXPECT_EQ(events[0].sourceDeviceId, "hub-1");
    // Comparing the dumped text also fixes the key order, which is not alphabetical here and so
    // depends on the order of insertion.
    EXPECT_EQ(events[0].payload.dump(), R"({"deviceId":"kassa-2","slotNumber":4,"deviceLabel":"Bar"})");
    // The label from the answer has replaced the pairing name Kassa 2 in the hub's store.
    EXPECT_EQ(hub.hub([&] { return hub.store().kassanaamVan("kassa-2"); }), std::optional<QString>("Bar"));
}

} // namespace hub_sync_receiver_test
