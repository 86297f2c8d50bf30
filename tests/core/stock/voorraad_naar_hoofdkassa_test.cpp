// The register's stock store: every change goes to the local store, and on an extra register the changes
// made here also become outbox events for the main register.

#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/stock/voorraad_naar_hoofdkassa.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace voorraad_naar_hoofdkassa_test {

using venquil::testing::TempAppDatabase;

namespace {

// 1'800'000'000 seconds is 2027-01-15T08:00:00Z. The updatedAt text expected in the first test is
// written out from this instant, so a change here needs the same change there.
QDateTime voorraadNow() {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
}

// The payload is kept parsed, so comparing it with expected JSON doesn't depend on key order or
// spacing.
struct StoredStockEvent {
    QString type;
    QString idempotencyKey;
    QString tenantId;
    QString locationId;
    QString deviceId;
    Json payload;
};

// Sorting by rowid gives the events back in the order they were inserted; the first test reads
// them by index and depends on that. A payload that isn't valid JSON makes parse throw, which
// fails the calling test.
std::vector<StoredStockEvent> stockEventsOf(AppDatabase& d) {
    std::vector<StoredStockEvent> out;
    for (const auto& row : schema::syncEventOutboxTable().select(d.connection(), "ORDER BY rowid"))
        out.push_back({row.eventType, row.idempotencyKey, row.tenantId, row.locationId, row.deviceId,
                       Json::parse(row.payloadJson.toStdString())});
    return out;
}

} // namespace

TEST(VoorraadNaarHoofdkassa, ReportsOwnChangesOnlyOnAnExtraRegister) {
    TempAppDatabase db;
    FixedClock clock(voorraadNow());
    SequenceIdSource ids(QStringLiteral("ev"));
    db.run([&](AppDatabase& d) {
        ProductAvailabilityRepository local(d, ids, clock);
        // The device id comes through a callback, while tenant-1 and loc-1 are fixed here as the
        // key of the local rows. The calls below pass biz and biz-loc instead: those go into the
        // events, and the rows still have to be found under tenant-1 and loc-1.
        VoorraadNaarHoofdkassa stock(
            d, local, [] { return QStringLiteral("device-2"); }, ids, clock, QStringLiteral("tenant-1"),
            QStringLiteral("loc-1"));

        // Not (yet) an extra register: local changes only.
        AvailabilityChange fivePieces;
        fivePieces.remainingCount = 5;
        stock.setStatus("biz", "biz-loc", "p-cola", ProductAvailabilityStatus::low, fivePieces);
        EXPECT_TRUE(stockEventsOf(d).empty());
        ASSERT_TRUE(local.findByProduct("tenant-1", "loc-1", "p-cola").has_value());

        stock.setIsSatelliet([] { return true; });
        // The local count goes from 5 to 3, and to 4 with the next call. The events carry the
        // signed steps -2 and 1, not the counts that result.
        stock.telAf(2, "biz", "biz-loc", "p-cola");
        stock.telBij(1, "biz", "biz-loc", "p-cola");
        stock.telBij(3, "biz", "biz-loc", "p-onbekend"); // nothing counted: no event
        AvailabilityChange bySanne;
        bySanne.actorName = QStringLiteral("Sanne");
        stock.setStatus("biz", "biz-loc", "p-bier", ProductAvailabilityStatus::soldOut, bySanne);
        // Taken over from elsewhere with its own time: not reported back.
        AvailabilityChange takenOver;
        // A filled updatedAt is what sets this change apart from the p-bier one above, which
        // leaves it empty and is reported.
        takenOver.updatedAt = voorraadNow().addSecs(-30);
        stock.setStatus("biz", "biz-loc", "p-wijn", ProductAvailabilityStatus::soldOut, takenOver);
        // The 3 are p-cola, p-bier and p-wijn: the change that wasn't reported did reach the local
        // store, and counting p-onbekend made no entry for it.
        EXPECT_EQ(stock.allesOpVoorraad(QStringLiteral("Sanne"), "biz", "biz-loc"), 3);

        const auto stored = stockEventsOf(d);
        // Two counts, the p-bier report and one reset. The reset is a single event for the
        // location, not one for each of the three products it put back in stock.
        ASSERT_EQ(stored.size(), 4u);
        EXPECT_EQ(stored[0].type, "stock.availability.counted");
        EXPECT_EQ(stored[0].payload, Json::parse(R"({"productId":"p-cola","delta":-2})"));
        EXPECT_EQ(stored[1].payload, Json::parse(R"({"productId":"p-cola","delta":1})"));
        EXPECT_EQ(stored[2].type, "stock.availability.reported");
        EXPECT_EQ(stored[2].payload,
                  Json::parse(R"({"productId":"p-bier","status":"sold_out","remainingCount":null,)"
                              R"("updatedByName":"Sanne","updatedAt":"2027-01-15T08:00:00.000Z"})"));
        EXPECT_EQ(stored[3].type, "stock.availability.reset");
        for (const auto& event : stored) {
            EXPECT_TRUE(event.idempotencyKey.startsWith("voorraad:ev-"));
            EXPECT_EQ(event.tenantId, "biz");
            EXPECT_EQ(event.locationId, "biz-loc");
            EXPECT_EQ(event.deviceId, "device-2");
        }
        EXPECT_TRUE(local.listAfwijkend("tenant-1", "loc-1").empty());
    });
}

TEST(VoorraadNaarHoofdkassa, MainRegisterChangesStayLocal) {
    TempAppDatabase db;
    FixedClock clock(voorraadNow());
    SequenceIdSource ids(QStringLiteral("ev"));
    db.run([&](AppDatabase& d) {
        ProductAvailabilityRepository local(d, ids, clock);
        VoorraadNaarHoofdkassa stock(
            d, local, [] { return QStringLiteral("device-1"); }, ids, clock, QStringLiteral("tenant-1"),
            QStringLiteral("loc-1"));
        stock.setIsSatelliet([] { return false; });

        stock.setStatus("tenant-1", "loc-1", "p-cola", ProductAvailabilityStatus::low, {.remainingCount = 4});
        // The result's delta is a positive number of pieces in both directions, unlike the event's
        // delta, which is negative for telAf. The count runs 4 - 1 + 2 = 5.
        EXPECT_EQ(stock.telAf(1, "tenant-1", "loc-1", "p-cola").delta, 1);
        EXPECT_EQ(stock.telBij(2, "tenant-1", "loc-1", "p-cola").delta, 2);
        EXPECT_EQ(local.findByProduct("tenant-1", "loc-1", "p-cola")->remainingCount, 5);
        EXPECT_EQ(stock.allesOpVoorraad(QStringLiteral("Sanne"), "tenant-1", "loc-1"), 1);
        EXPECT_TRUE(stockEventsOf(d).empty());
    });
}

TEST(VoorraadNaarHoofdkassa, ChangeIsUndoneWhenItsEventCannotBeWritten) {
    TempAppDatabase db;
    FixedClock clock(voorraadNow());
    SequenceIdSource ids(QStringLiteral("ev"));
    db.run([&](AppDatabase& d) {
        ProductAvailabilityRepository local(d, ids, clock);
        VoorraadNaarHoofdkassa stock(
            d, local, [] { return QStringLiteral("device-2"); }, ids, clock, QStringLiteral("tenant-1"),
            QStringLiteral("loc-1"));
        // This has to come before setIsSatelliet and the trigger. As a purely local change it
        // needs no event, so it succeeds and leaves the count of 4 that the failing calls must not
        // touch.
        stock.setStatus("tenant-1", "loc-1", "p-cola", ProductAvailabilityStatus::low, {.remainingCount = 4});
        stock.setIsSatelliet([] { return true; });
        // RAISE(ABORT) fails the insert and undoes that one statement, but leaves a surrounding
        // transaction open, so the trigger itself doesn't take back a local change made before it.
        // A TEMP trigger exists on this connection alone, so it has to be made on the one the use
        // case writes through.
        d.connection().exec("CREATE TEMP TRIGGER outbox_vol BEFORE INSERT ON sync_event_outbox "
                            "BEGIN SELECT RAISE(ABORT, 'schijf vol'); END");

        EXPECT_ANY_THROW(stock.telAf(1, "tenant-1", "loc-1", "p-cola"));
        EXPECT_ANY_THROW(stock.setStatus("tenant-1", "loc-1", "p-bier", ProductAvailabilityStatus::soldOut));
        EXPECT_ANY_THROW(stock.allesOpVoorraad(std::nullopt, "tenant-1", "loc-1"));

        // Nothing changed that the main register would never hear of.
        const auto entries = local.listAfwijkend("tenant-1", "loc-1");
        // This covers all three failures at once: a surviving telAf would show a count of 3, a
        // surviving setStatus would add p-bier, and a surviving reset would leave the list empty.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].productId, "p-cola");
        EXPECT_EQ(entries[0].remainingCount, 4);
    });
}

} // namespace voorraad_naar_hoofdkassa_test
