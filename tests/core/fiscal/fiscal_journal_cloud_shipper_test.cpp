// Queuing the device's fiscal journal for the cloud: each entry once, as the envelope a receiver can check
// without the sending device.

#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/fiscal/fiscal_chain.h"
#include "core/use_cases/fiscal/fiscal_journal_cloud_shipper.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace fiscal_journal_cloud_shipper_test {

using venquil::testing::TempAppDatabase;

TEST(FiscalJournalCloudShipper, QueuesEveryEntryOnceWithAVerifiableEnvelope) {
    TempAppDatabase db;
    SequenceIdSource ids(QStringLiteral("id"));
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
        EXPECT_EQ(shipper.shipPendingEntries("dev-1", "loc-1", "tenant-1"), 0);
        journal.appendSaleFinalizedEntry(moment.addSecs(9), "dev-1", "loc-1", Json{{"totaalCenten", 1}},
                                         "sale-2", "tenant-1");
        EXPECT_EQ(shipper.shipPendingEntries("dev-1", "loc-1", "tenant-1"), 1);

        const auto rows = schema::syncEventOutboxTable().select(d.connection(), "ORDER BY rowid");
        ASSERT_EQ(rows.size(), 3u);
        const auto& second = rows[1];
        EXPECT_EQ(second.eventType, "fiscal.journal.appended");
        EXPECT_EQ(second.eventVersion, 2);
        EXPECT_EQ(second.syncStatus, "pending");
        const Json payload = Json::parse(second.payloadJson.toStdString());
        const QString chainId = payload["chainId"].get<QString>();
        EXPECT_EQ(second.idempotencyKey, "fiscal-journal:tenant-1:loc-1:dev-1:" + chainId + ":2");
        EXPECT_EQ(payload["sequenceNo"], 2);
        EXPECT_EQ(payload["referenceId"], "sale-1");
        EXPECT_EQ(payload["createdAt"], "2025-03-01T09:00:05.000Z");
        EXPECT_EQ(payload["payload"], Json::parse(payload["payloadRaw"].get<std::string>()));
        EXPECT_EQ(payload["payloadHash"].get<QString>(),
                  berekenFiscalPayloadHash(payload["payloadRaw"].get<QString>()));
        const QString entryHash = berekenFiscalEntryHash(
            QDateTime::fromString(payload["createdAt"].get<QString>(), Qt::ISODateWithMs), second.deviceId,
            second.locationId, payload["payloadHash"].get<QString>(), payload["previousHash"].get<QString>(),
            payload["referenceId"].get<QString>(), 2, second.tenantId);
        EXPECT_EQ(payload["entryHash"].get<QString>(), entryHash);
        EXPECT_TRUE(Json::parse(rows[0].payloadJson.toStdString())["previousHash"].is_null());
        std::vector<std::string> keys;
        for (const auto& item : payload.items())
            keys.push_back(item.key());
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

        EXPECT_EQ(FiscalJournalCloudShipper(d).shipPendingEntries("dev-1", "loc-1", "tenant-1"), 1);
        const auto rows = schema::syncEventOutboxTable().select(d.connection(), "ORDER BY rowid");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].id, "row-x");
        EXPECT_EQ(Json::parse(rows[1].payloadJson.toStdString())["sequenceNo"], 2);
        // Nothing of another device, and nothing at all for a device without entries.
        EXPECT_EQ(FiscalJournalCloudShipper(d).shipPendingEntries("dev-2", "loc-1", "tenant-1"), 0);
    });
}

} // namespace fiscal_journal_cloud_shipper_test
