// The stock state map of one product, and an extra register's takeover of the main register's list and of
// its "sell sold-out products all the same" setting.

#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/stock/voorraad_stand.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace voorraad_stand_test {

using venquil::testing::TempAppDatabase;

namespace {

// Mind the argument order: the store's methods take the tenant before the location,
// neemVoorraadStandOver takes the location before the tenant. Both are QString, so a swapped pair
// still compiles.
const QString kStandTenant = QStringLiteral("tenant-1");
const QString kStandLocation = QStringLiteral("loc-1");

QDateTime standAt(int hour, int minute, int second) {
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute, second), Qt::UTC);
}

} // namespace

TEST(VoorraadStand, MapCarriesStatusCountNameAndUtcTime) {
    ProductAvailabilityEntry low;
    low.productId = QStringLiteral("p-cola");
    low.status = ProductAvailabilityStatus::low;
    low.remainingCount = 3;
    low.updatedByName = QStringLiteral("Sanne");
    // 13:00:05 at an offset of 3600 seconds is 12:00:05 UTC. The map has to convert the time, not
    // just put a Z behind the local one.
    low.updatedAt = QDateTime(QDate(2026, 3, 2), QTime(13, 0, 5), Qt::OffsetFromUTC, 3600);
    EXPECT_EQ(
        voorraadStandNaarMap(low),
        Json::parse(R"({"productId":"p-cola","status":"low","remainingCount":3,"updatedByName":"Sanne",)"
                    R"("updatedAt":"2026-03-02T12:00:05.000Z"})"));

    // Count and name stay unset here. Their keys must still be in the map with null, because the
    // comparison is on the whole object and a left-out key would make it fail.
    ProductAvailabilityEntry soldOut;
    soldOut.productId = QStringLiteral("p-bier");
    soldOut.status = ProductAvailabilityStatus::soldOut;
    soldOut.updatedAt = standAt(12, 0, 0);
    EXPECT_EQ(voorraadStandNaarMap(soldOut),
              Json::parse(R"({"productId":"p-bier","status":"sold_out","remainingCount":null,)"
                          R"("updatedByName":null,"updatedAt":"2026-03-02T12:00:00.000Z"})"));
}

TEST(VoorraadStand, OnlyTheReportedStockEventsAreForTheMainRegister) {
    for (const char* type :
         {"stock.availability.counted", "stock.availability.reported", "stock.availability.reset"})
        EXPECT_TRUE(isVoorraadVoorHoofdkassa(QString::fromLatin1(type))) << type;
    // The match is on the full type: stock.availability.state shares the prefix but is refused,
    // and so is a known type with something added behind it.
    for (const char* type :
         {"stock.availability.state", "sale.finalized", "stock.availability.counted.x", ""})
        EXPECT_FALSE(isVoorraadVoorHoofdkassa(QString::fromLatin1(type))) << type;
}

TEST(VoorraadStand, TakeoverMakesTheLocalListEqualToTheMainRegisters) {
    TempAppDatabase db;
    FixedClock clock(standAt(12, 0, 30));
    SequenceIdSource ids(QStringLiteral("av"));
    db.run([&](AppDatabase& d) {
        ProductAvailabilityRepository store(d, ids, clock);
        store.setStatus(kStandTenant, kStandLocation, "p-bier", ProductAvailabilityStatus::soldOut);
        // The whole entry is kept for comparison after the takeover. The list gives p-cola the
        // same status and count but a time of 12:00:20, so equality shows that the time alone
        // doesn't cause a write: 11:00:00 stays.
        const auto cola =
            store.setStatus(kStandTenant, kStandLocation, "p-cola", ProductAvailabilityStatus::low,
                            {.remainingCount = 3, .updatedAt = standAt(11, 0, 0)});
        store.setStatus(kStandTenant, kStandLocation, "p-wijn", ProductAvailabilityStatus::low,
                        {.remainingCount = 2});
        // The same product at a second location. A takeover that cleared by product or tenant
        // alone would remove this row too.
        store.setStatus(kStandTenant, "loc-2", "p-bier", ProductAvailabilityStatus::soldOut);

        const Json items = Json::parse(R"([
            {"productId":"p-cola","status":"low","remainingCount":3,"updatedAt":"2026-03-02T12:00:20.000Z"},
            {"productId":"p-wijn","status":"sold_out","remainingCount":0,"updatedByName":"Sanne",
             "updatedAt":"2026-03-02T12:59:00+01:00"},
            {"productId":"p-fris","status":" low ","remainingCount":2.6,"updatedAt":"onzin"},
            {"productId":"p-sap","status":"op","updatedAt":"2026-03-02T12:00:00Z"},
            {"productId":"","status":"sold_out"},
            {"status":"sold_out"},
            "p-thee"
        ])");
        // Moving the clock from 12:00:30 to 12:01:00 separates a time filled in during the
        // takeover from one left by the setup above.
        clock.set(standAt(12, 1, 0));
        neemVoorraadStandOver(store, items, kStandLocation, kStandTenant, clock);

        // Same status and count: left as it was.
        EXPECT_EQ(store.findByProduct(kStandTenant, kStandLocation, "p-cola"), cola);
        const auto wijn = store.findByProduct(kStandTenant, kStandLocation, "p-wijn");
        ASSERT_TRUE(wijn);
        EXPECT_EQ(wijn->status, ProductAvailabilityStatus::soldOut);
        EXPECT_EQ(wijn->remainingCount, 0);
        EXPECT_EQ(wijn->updatedByName, QStringLiteral("Sanne"));
        // 12:59:00+01:00 is 11:59:00 UTC, which is earlier than the 12:00:30 at which the local
        // row was made. The main register's state is taken all the same: a takeover doesn't
        // compare times.
        EXPECT_EQ(wijn->updatedAt, standAt(11, 59, 0));
        const auto fris = store.findByProduct(kStandTenant, kStandLocation, "p-fris");
        ASSERT_TRUE(fris);
        // The spaces around " low " are ignored. Without trimming, the text would count as unknown
        // and p-fris would be in stock, without an entry.
        EXPECT_EQ(fris->status, ProductAvailabilityStatus::low);
        // 2.6 is cut to 2; rounding would have given 3.
        EXPECT_EQ(fris->remainingCount, 2);
        EXPECT_EQ(fris->updatedAt, standAt(12, 1, 0)); // unreadable time: now
        // Unknown status text: in stock; missing from the list: back in stock.
        EXPECT_FALSE(store.findByProduct(kStandTenant, kStandLocation, "p-sap"));
        EXPECT_FALSE(store.findByProduct(kStandTenant, kStandLocation, "p-bier"));
        // The three are p-cola, p-wijn and p-fris. The items with an empty product id, without
        // one, or that aren't an object are skipped without stopping the rest of the list.
        EXPECT_EQ(store.listAfwijkend(kStandTenant, kStandLocation).size(), 3u);
        // Other locations are not touched, and a takeover is never reported.
        EXPECT_TRUE(store.findByProduct(kStandTenant, "loc-2", "p-bier"));
        // The takeover writes straight to the repository, not through the class that makes outbox
        // events. Otherwise an extra register would send the main register's own state back to it.
        EXPECT_TRUE(schema::syncEventOutboxTable().select(d.connection(), "").empty());
    });
}

TEST(VoorraadStand, TakeoverWithoutLocationOrListChangesNothing) {
    TempAppDatabase db;
    FixedClock clock(standAt(12, 0, 30));
    SequenceIdSource ids(QStringLiteral("av"));
    db.run([&](AppDatabase& d) {
        ProductAvailabilityRepository store(d, ids, clock);
        store.setStatus(kStandTenant, kStandLocation, "p-bier", ProductAvailabilityStatus::soldOut);
        neemVoorraadStandOver(store, Json::array(), QString(), kStandTenant, clock);
        // Null, an empty object and a string that merely looks like a list are all refused. Taking
        // one of them for an empty list would put everything back in stock, because products
        // missing from the list lose their entry.
        for (const Json& notAList : {Json(), Json::object(), Json("[]")})
            neemVoorraadStandOver(store, notAList, kStandLocation, kStandTenant, clock);
        EXPECT_TRUE(store.findByProduct(kStandTenant, kStandLocation, "p-bier"));

        neemVoorraadStandOver(store, Json::array(), kStandLocation, kStandTenant,
                              clock); // an empty list: all in stock
        EXPECT_TRUE(store.listAfwijkend(kStandTenant, kStandLocation).empty());
    });
}

TEST(VoorraadStand, SellSoldOutSettingIsStoredOnlyWhenReceived) {
    TempAppDatabase db;
    db.run([&](AppDatabase& d) {
        LocalPosPresentationPrefsRepository prefs(d);
        // Neither call may store anything: the first has no value, the second no location.
        neemTochVerkopenOver(d, kStandLocation, std::nullopt);
        neemTochVerkopenOver(d, QString(), true);
        EXPECT_EQ(prefs.loadUitverkochtTochVerkopen(kStandLocation), std::nullopt);
        EXPECT_EQ(prefs.loadUitverkochtTochVerkopen(QString()), std::nullopt);

        neemTochVerkopenOver(d, kStandLocation, true);
        EXPECT_EQ(prefs.loadUitverkochtTochVerkopen(kStandLocation), true);
        // No value means nothing was received, not that the setting is off, so the stored true has
        // to survive.
        neemTochVerkopenOver(d, kStandLocation, std::nullopt);
        EXPECT_EQ(prefs.loadUitverkochtTochVerkopen(kStandLocation), true);
        neemTochVerkopenOver(d, kStandLocation, false);
        // The load gives an optional, and an empty one isn't equal to false. This therefore proves
        // that false was stored, not that the setting was cleared.
        EXPECT_EQ(prefs.loadUitverkochtTochVerkopen(kStandLocation), false);
    });
}

} // namespace voorraad_stand_test
