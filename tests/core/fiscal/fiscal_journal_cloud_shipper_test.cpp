// Queuing the device's fiscal journal for the cloud: each entry once, as the envelope a receiver can check
// without the sending device.

#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/database/sql/connection.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/fiscal/fiscal_chain.h"
#include "core/use_cases/fiscal/fiscal_journal_cloud_shipper.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace fiscal_journal_cloud_shipper_test {

using venquil::testing::TempAppDatabase;

TEST(FiscalJournalCloudShipper, QueuesEveryEntryOnceWithAVerifiableEnvelope) {
    TempAppDatabase db;
    SequenceIdSource ids(QStringLiteral("id"));
    // Local time with a fraction of a second, to show that the envelope carries UTC in whole
    // seconds. The expected 09:00:05.000Z for the second entry is this moment plus 5 seconds, and
    // holds where local time is one hour ahead of UTC on this date.
    const QDateTime moment = QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0, 987), Qt::LocalTime);
    db.run([&](AppDatabase& d) {
        FiscalJournalService journal(d, nullptr, ids);
        journal.appendEventEntry(QStringLiteral("user-1"), moment, "dev-1", "cash_drawer_opened", "loc-1",
                                 Json{{"soort", "zonder_verkoop"}}, "", "tenant-1");
        journal.appendSaleFinalizedEntry(moment.addSecs(5), "dev-1", "loc-1", Json{{"totaalCenten", 1250}},
                                         "sale-1", "tenant-1");
        // Another device's chain is not this device's to ship.
        journal.appendSaleFinalizedEntry(moment, "dev-2", "loc-1", Json{{"totaalCenten", 5}}, "sale-9",
                                         "tenant-1");

        FiscalJournalCloudShipper shipper(d, ids);
        EXPECT_EQ(shipper.shipPendingEntries("dev-1", "loc-1", "tenant-1"), 2);
        // A repeated pass finds both entries already queued and adds nothing; the sale appended
        // next is then the one entry left to ship.
        EXPECT_EQ(shipper.shipPendingEntries("dev-1", "loc-1", "tenant-1"), 0);
        journal.appendSaleFinalizedEntry(moment.addSecs(9), "dev-1", "loc-1", Json{{"totaalCenten", 1}},
                                         "sale-2", "tenant-1");
        EXPECT_EQ(shipper.shipPendingEntries("dev-1", "loc-1", "tenant-1"), 1);

        // Insertion order, so rows[0] is the cash drawer event and rows[1] the first sale of
        // dev-1.
        const auto rows = schema::syncEventOutboxTable().select(d.connection(), "ORDER BY rowid");
        ASSERT_EQ(rows.size(), 3u);
        const auto& second = rows[1];
        EXPECT_EQ(second.eventType, "fiscal.journal.appended");
        EXPECT_EQ(second.eventVersion, 2);
        EXPECT_EQ(second.syncStatus, "pending");
        const Json payload = Json::parse(second.payloadJson.toStdString());
        const QString chainId = payload["chainId"].get<QString>();
        // The chain id and sequence number at the end identify the chain position, which is what
        // makes a second event for the same entry recognisable.
        EXPECT_EQ(second.idempotencyKey, "fiscal-journal:tenant-1:loc-1:dev-1:" + chainId + ":2");
        EXPECT_EQ(payload["sequenceNo"], 2);
        EXPECT_EQ(payload["referenceId"], "sale-1");
        EXPECT_EQ(payload["createdAt"], "2025-03-01T09:00:05.000Z");
        // The payload travels twice: parsed for reading, and as the raw text the hash was
        // calculated over. Writing the parsed form out again could give different text and so a
        // different hash.
        EXPECT_EQ(payload["payload"], Json::parse(payload["payloadRaw"].get<std::string>()));
        EXPECT_EQ(payload["payloadHash"].get<QString>(),
                  berekenFiscalPayloadHash(payload["payloadRaw"].get<QString>()));
        // Recalculates the hash as a receiver would. Device, location and tenant are not in the
        // envelope and come from the columns of the outbox row; the rest comes from the envelope,
        // with the sequence number written out as 2.
        const QString entryHash = berekenFiscalEntryHash(
            QDateTime::fromString(payload["createdAt"].get<QString>(), Qt::ISODateWithMs), second.deviceId,
            second.locationId, payload["payloadHash"].get<QString>(), payload["previousHash"].get<QString>(),
            payload["referenceId"].get<QString>(), 2, second.tenantId);
        EXPECT_EQ(payload["entryHash"].get<QString>(), entryHash);
        // The first entry of a chain has no predecessor; the envelope says so with an explicit
        // null.
        EXPECT_TRUE(Json::parse(rows[0].payloadJson.toStdString())["previousHash"].is_null());
        std::vector<std::string> keys;
        for (const auto& item : payload.items())
            keys.push_back(item.key());
        // The order of the keys counts as well. It is not alphabetical, so this needs a Json type
        // that keeps insertion order, which the default nlohmann::json does not.
        EXPECT_EQ(keys, (std::vector<std::string>{"entryId", "chainId", "sequenceNo", "entryType",
                                                  "referenceId", "payload", "payloadRaw", "payloadHash",
                                                  "previousHash", "entryHash", "createdAt"}));
    });
}

TEST(FiscalJournalCloudShipper, CountsOnlyTheEventsItReallyQueues) {
    TempAppDatabase db;
    const QDateTime moment = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    db.run([&](AppDatabase& d) {
        FiscalJournalService journal(d);
        const FiscalJournalEntry first = journal.appendSaleFinalizedEntry(
            moment, "dev-1", "loc-1", Json{{"journalFormat", 2}}, "sale-1", "tenant-1");
        const FiscalJournalEntry second = journal.appendSaleFinalizedEntry(
            moment, "dev-1", "loc-1", Json{{"journalFormat", 2}}, "sale-2", "tenant-1");
        // A second stored row with the same chain and sequence number (the table allows it, e.g. a
        // satellite entry received twice under another id) is not queued again.
        FiscalJournalEntry copy = second;
        copy.entryId = QStringLiteral("copy-of-2");
        FiscalJournalRepository(d).append(copy);
        // The first entry was queued earlier, under another row and event id.
        SyncEventOutboxRepository(d).insertPending(
            {QStringLiteral("row-x"), QStringLiteral("event-x"),
             FiscalJournalCloudShipper::idempotencyKey("tenant-1", "loc-1", "dev-1", first.chainId, 1),
             "tenant-1", "loc-1", "dev-1", "fiscal.journal.appended", 2, QStringLiteral("{}"), moment});

        // Three journal rows are stored for dev-1, but sequence 1 is already in the outbox and the
        // copy shares the key of sequence 2, so the count is 1.
        EXPECT_EQ(FiscalJournalCloudShipper(d).shipPendingEntries("dev-1", "loc-1", "tenant-1"), 1);
        const auto rows = schema::syncEventOutboxTable().select(d.connection(), "ORDER BY rowid");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].id, "row-x");
        EXPECT_EQ(Json::parse(rows[1].payloadJson.toStdString())["sequenceNo"], 2);
        // Nothing of another device, and nothing at all for a device without entries.
        EXPECT_EQ(FiscalJournalCloudShipper(d).shipPendingEntries("dev-2", "loc-1", "tenant-1"), 0);
    });
}

// A shipper that lives on between passes reads only what was stored after its previous pass, with the
// outcome of a pass over the whole chain whatever happened meanwhile.
struct LaterPass {
    const char* what;
    // Between a first pass (which shipped entries 1 and 2 of dev-1 at loc-1) and the second.
    std::function<void(AppDatabase&, FiscalJournalService&, FiscalJournalCloudShipper&)> meanwhile;
    // What the second pass queues, in order, as "<location>:<sequence number>".
    QStringList queued;
    // Used by the cases that name no locations of their own; the first pass asks for loc-1 in all
    // of them.
    QStringList secondPassLocations{QStringLiteral("loc-1")};
};

const QDateTime kLater = QDateTime(QDate(2025, 3, 1), QTime(11, 0), Qt::UTC);

// The number n sets the time, the amount and the reference, not the sequence number, which the
// journal assigns per chain. appendSale(j, 3, "dev-1", "loc-2") stores sale-3 as sequence 1 when
// loc-2 has no entries yet.
FiscalJournalEntry appendSale(FiscalJournalService& journal, int n, const QString& device = "dev-1",
                              const QString& location = "loc-1", const QString& tenant = "tenant-1") {
    return journal.appendSaleFinalizedEntry(kLater.addSecs(n), device, location, Json{{"totaalCenten", n}},
                                            QStringLiteral("sale-%1").arg(n), tenant);
}

// Uses the shipper's own key function, so a row inserted under this key counts as the event of
// that entry.
QString keyOf(const FiscalJournalEntry& e) {
    return FiscalJournalCloudShipper::idempotencyKey(e.tenantId, e.locationId, e.deviceId, e.chainId,
                                                     e.sequenceNo);
}

// A second stored row under the chain position of `entry`, as a satellite entry received twice.
void storeCopy(AppDatabase& d, FiscalJournalEntry entry, const QString& id) {
    // The entry is passed by value, so the caller's stays unchanged. With just the entry id
    // replaced, the copy keeps its chain id and sequence number and therefore the same idempotency
    // key.
    entry.entryId = id;
    FiscalJournalRepository(d).appendOntvangen(entry);
}

// The "<location>:<sequence number>" of the fiscal events stored after outbox row `afterRowId`.
QStringList fiscalEventsAfter(AppDatabase& d, qint64 afterRowId) {
    // Passing 0 for the row id returns the fiscal events of the whole outbox, as automatically
    // assigned row ids start at 1.
    auto st = d.connection().prepare(
        "SELECT idempotency_key FROM sync_event_outbox WHERE rowid > ? AND event_type = ? ORDER BY rowid");
    st.bind(1, afterRowId);
    st.bind(2, QStringLiteral("fiscal.journal.appended"));
    QStringList events;
    while (st.step()) {
        // The key splits into prefix, tenant, location, device, chain and sequence number, so
        // parts 2 and 5 give for example "loc-1:3". This works as long as no id contains a colon.
        const QStringList parts = st.readText(0).split(QLatin1Char(':'));
        events << parts[2] + QLatin1Char(':') + parts[5];
    }
    return events;
}

TEST(FiscalJournalCloudShipper, ALaterPassShipsWhatAFullPassWould) {
    const QStringList bothLocations{QStringLiteral("loc-1"), QStringLiteral("loc-2")};
    const std::vector<LaterPass> cases = {
        {"nothing new", [](AppDatabase&, FiscalJournalService&, FiscalJournalCloudShipper&) {}, {}},
        {"new entries of the device",
         [](AppDatabase&, FiscalJournalService& j, FiscalJournalCloudShipper&) {
             appendSale(j, 3);
             appendSale(j, 4);
         },
         {"loc-1:3", "loc-1:4"}},
        {"another writer queued a new entry first",
         [](AppDatabase& d, FiscalJournalService& j, FiscalJournalCloudShipper&) {
             // The third entry is new to the shipper but already has an event, so knowing where
             // the previous pass stopped is not enough: the outbox has to be consulted for new
             // entries too.
             const FiscalJournalEntry third = appendSale(j, 3);
             appendSale(j, 4);
             SyncEventOutboxRepository(d).insertPending({"row-x", "event-x", keyOf(third), "tenant-1",
                                                         "loc-1", "dev-1", "fiscal.journal.appended", 2, "{}",
                                                         kLater});
         },
         {"loc-1:4"}},
        {"second rows under a shipped and a new chain position",
         [](AppDatabase& d, FiscalJournalService& j, FiscalJournalCloudShipper&) {
             // Index 1 is the entry with sequence 2, shipped in the first pass. Its copy is stored
             // later and so turns up as a new row, yet must not lead to a new event.
             storeCopy(d, FiscalJournalRepository(d).listForDevice("dev-1", "loc-1", "tenant-1")[1],
                       "copy-2");
             const FiscalJournalEntry third = appendSale(j, 3);
             storeCopy(d, third, "copy-3");
         },
         {"loc-1:3"}},
        {"entries of another device, location or tenant",
         [](AppDatabase&, FiscalJournalService& j, FiscalJournalCloudShipper&) {
             // Each of these differs from the requested pass in one respect: the device, the
             // location or the tenant.
             appendSale(j, 3, "dev-2");
             appendSale(j, 4, "dev-1", "loc-2");
             appendSale(j, 5, "dev-1", "loc-1", "tenant-2");
         },
         {}},
        {"the pass asks for more equivalent locations",
         [](AppDatabase&, FiscalJournalService& j, FiscalJournalCloudShipper&) {
             // loc-2 had no entries before, so this becomes its sequence 1, while the sale below
             // becomes sequence 3 at loc-1. The loc-2 entry was appended first and is expected
             // first, although bothLocations names loc-1 first.
             appendSale(j, 3, "dev-1", "loc-2");
             appendSale(j, 4);
         },
         {"loc-2:1", "loc-1:3"},
         bothLocations},
        {"a pass failed halfway",
         [](AppDatabase& d, FiscalJournalService& j, FiscalJournalCloudShipper& shipper) {
             for (int n = 3; n <= 5; ++n)
                 appendSale(j, n);
             // The trigger refuses the event whose key ends in ":4", so the pass breaks off
             // between entries 3 and 5. It is dropped again below, as the second pass must be able
             // to queue entry 4.
             d.connection().exec(
                 "CREATE TRIGGER refuse_fourth BEFORE INSERT ON sync_event_outbox WHEN "
                 "NEW.idempotency_key LIKE '%:4' BEGIN SELECT RAISE(ABORT, 'schijf vol'); END");
             EXPECT_THROW(shipper.shipPendingEntries("dev-1", "loc-1", "tenant-1"), std::exception);
             d.connection().exec("DROP TRIGGER refuse_fourth");
             // The pass had queued the third entry before it failed.
             EXPECT_EQ(fiscalEventsAfter(d, 0).size(), 3);
         },
         {"loc-1:4", "loc-1:5"}},
        {"the installation reset emptied the journal and the outbox",
         [](AppDatabase& d, FiscalJournalService& j, FiscalJournalCloudShipper&) {
             // With the journal empty, numbering starts again and this sale becomes sequence 1, a
             // number the living shipper has already handled. What it remembers of the first pass
             // must not make it skip the new entry.
             d.connection().exec("DELETE FROM fiscal_journal_entries; DELETE FROM sync_event_outbox");
             appendSale(j, 3);
         },
         {"loc-1:1"}},
        {"the outbox lost its rows (an older file put back)",
         [](AppDatabase& d, FiscalJournalService& j, FiscalJournalCloudShipper&) {
             // The journal still holds entries 1 and 2, but their events are gone. The second pass
             // has to go back to them instead of continuing at entry 3.
             d.connection().exec("DELETE FROM sync_event_outbox");
             appendSale(j, 3);
         },
         {"loc-1:1", "loc-1:2", "loc-1:3"}},
    };
    for (const LaterPass& c : cases) {
        SCOPED_TRACE(c.what);
        TempAppDatabase db;
        db.run([&](AppDatabase& d) {
            FiscalJournalService journal(d);
            appendSale(journal, 1);
            appendSale(journal, 2);
            // Makes the newest journal row at the first pass one of another device, which the
            // count of 2 below must leave out.
            appendSale(journal, 9, "dev-2");
            FiscalJournalCloudShipper shipper(d);
            ASSERT_EQ(shipper.shipPendingEntries("dev-1", "loc-1", "tenant-1"), 2);
            c.meanwhile(d, journal, shipper);
            // Read after the case has run, so events it queued itself, such as row-x or the third
            // entry of the failed pass, are not taken for work of the second pass. An emptied
            // outbox has no highest row id; 0 then makes every later event count.
            const qint64 before =
                d.connection().queryScalar<qint64>("SELECT max(rowid) FROM sync_event_outbox").value_or(0);
            EXPECT_EQ(shipper.shipPendingEntries("dev-1", c.secondPassLocations, {"tenant-1"}),
                      c.queued.size());
            // The count alone would not show a wrong entry or a wrong order, so the events
            // themselves are compared too.
            EXPECT_EQ(fiscalEventsAfter(d, before), c.queued);
            // Nothing is left for the same shipper, nor for a shipper after a restart, which reads it all.
            EXPECT_EQ(shipper.shipPendingEntries("dev-1", c.secondPassLocations, {"tenant-1"}), 0);
            EXPECT_EQ(
                FiscalJournalCloudShipper(d).shipPendingEntries("dev-1", c.secondPassLocations, {"tenant-1"}),
                0);
        });
    }
}

TEST(FiscalJournalCloudShipper, ALaterPassReadsOnlyTheEntriesStoredSinceThePreviousOne) {
    TempAppDatabase db;
    db.run([&](AppDatabase& d) {
        FiscalJournalService journal(d);
        for (int n = 1; n <= 3; ++n)
            appendSale(journal, n);
        FiscalJournalCloudShipper shipper(d);
        ASSERT_EQ(shipper.shipPendingEntries("dev-1", "loc-1", "tenant-1"), 3);
        // Behind the shipper's back the first entry's event goes (rows of the outbox are never removed, so
        // only a test does this): a later pass does not look back at it, the first pass after a start does.
        d.connection().exec("DELETE FROM sync_event_outbox WHERE idempotency_key LIKE '%:1'");
        appendSale(journal, 4);
        // Entry 4 alone: a result of 2 would mean that this shipper had read the older entries
        // again and found entry 1 without an event.
        EXPECT_EQ(shipper.shipPendingEntries("dev-1", "loc-1", "tenant-1"), 1);
        // A new shipper remembers no earlier pass, reads the chain from the start and queues the
        // event missing for entry 1.
        EXPECT_EQ(FiscalJournalCloudShipper(d).shipPendingEntries("dev-1", "loc-1", "tenant-1"), 1);
        // Events appear in the order in which they were queued, so the one for entry 1, queued
        // again last, comes after that of entry 4.
        EXPECT_EQ(fiscalEventsAfter(d, 0), (QStringList{"loc-1:2", "loc-1:3", "loc-1:4", "loc-1:1"}));
    });
}

} // namespace fiscal_journal_cloud_shipper_test
