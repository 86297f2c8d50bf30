// The register's stock store: every change goes to the local store, and on an extra register the changes
// made here also become outbox events for the main register.

#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/repositories/product_availability_repository.h"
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

QDateTime voorraadNow() {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
}

struct StoredStockEvent {
    QString type;
    QString idempotencyKey;
    QString tenantId;
    QString locationId;
    QString deviceId;
    Json payload;
};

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
        stock.telAf(2, "biz", "biz-loc", "p-cola");
        stock.telBij(1, "biz", "biz-loc", "p-cola");
        stock.telBij(3, "biz", "biz-loc", "p-onbekend"); // nothing counted: no event
        AvailabilityChange bySanne;
        bySanne.actorName = QStringLiteral("Sanne");
        stock.setStatus("biz", "biz-loc", "p-bier", ProductAvailabilityStatus::soldOut, bySanne);
        // Taken over from elsewhere with its own time: not reported back.
        AvailabilityChange takenOver;
        takenOver.updatedAt = voorraadNow().addSecs(-30);
        stock.setStatus("biz", "biz-loc", "p-wijn", ProductAvailabilityStatus::soldOut, takenOver);
        EXPECT_EQ(stock.allesOpVoorraad(QStringLiteral("Sanne"), "biz", "biz-loc"), 3);

        const auto stored = stockEventsOf(d);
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

} // namespace voorraad_naar_hoofdkassa_test
