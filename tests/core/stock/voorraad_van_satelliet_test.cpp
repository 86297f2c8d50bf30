// The main register's side of the extra registers' stock events: each key applied once, counts clamped at
// zero, reports ordered by their own time in whole seconds, resets per location, refusals that change
// nothing, and a key that only sticks when its transaction commits.

#include "core/database/app_database.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/stock/voorraad_van_satelliet.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace voorraad_van_satelliet_test {

using venquil::testing::TempAppDatabase;

namespace {

const QString kOntvangTenant = QStringLiteral("tenant-1");
const QString kOntvangLocation = QStringLiteral("loc-1");

QDateTime ontvangAt(int hour, int minute, int second) {
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute, second), Qt::UTC);
}

// The main register's store and receiver over a real register database; every event runs in its own
// transaction, as the sync receiver runs it.
class VoorraadVanSatellietTest : public ::testing::Test {
protected:
    // Each call builds a new store and receiver, so nothing they hold in memory carries over from
    // one event to the next. What a test sees later, including which keys were handled, has to
    // come from the database.
    template <typename Job> auto onMain(Job job) {
        return db.run([&](AppDatabase& d) {
            ProductAvailabilityRepository store(d, ids, clock);
            VoorraadVanSatelliet receiver(d, store, clock);
            return job(d, store, receiver);
        });
    }
    // Gives back what verwerk returns: true when the event is dealt with, which includes repeats
    // and outdated reports, and false when it is refused. The change and its key share the one
    // transaction, so they are kept or lost together.
    bool deliver(const QString& type, const Json& payload, const QString& key) {
        return onMain([&](AppDatabase& d, ProductAvailabilityRepository&, VoorraadVanSatelliet& receiver) {
            return d.connection().transaction(
                [&] { return receiver.verwerk(type, kOntvangLocation, payload, key, kOntvangTenant); });
        });
    }
    std::optional<ProductAvailabilityEntry> stand(const QString& productId) {
        return onMain([&](AppDatabase&, ProductAvailabilityRepository& store, VoorraadVanSatelliet&) {
            return store.findByProduct(kOntvangTenant, kOntvangLocation, productId);
        });
    }
    void setLow(const QString& productId, qint64 count) {
        onMain([&](AppDatabase&, ProductAvailabilityRepository& store, VoorraadVanSatelliet&) {
            store.setStatus(kOntvangTenant, kOntvangLocation, productId, ProductAvailabilityStatus::low,
                            {.remainingCount = count});
        });
    }
    // The query needs the table to exist. A result of 0 after refused events therefore also says
    // that the table is there without any key in it.
    qint64 storedKeys() {
        return db.run([](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT COUNT(*) FROM hub_voorraad_ontvangen")
                .value_or(-1);
        });
    }

    TempAppDatabase db;
    // The time at which events are applied in these tests. Most report times lie before it, so a
    // stored time shows whether it came from the event or from this clock.
    FixedClock clock{ontvangAt(12, 0, 30)};
    // Lives in the fixture, not in onMain, so the stores built one after another draw from the
    // same sequence and don't start over.
    SequenceIdSource ids{QStringLiteral("av")};
};

} // namespace

TEST_F(VoorraadVanSatellietTest, CountsApplyOncePerKeyAndStopAtZero) {
    setLow("p-cola", 5);
    const auto delta = [](const Json& value) { return Json{{"productId", "p-cola"}, {"delta", value}}; };

    EXPECT_TRUE(deliver("stock.availability.counted", delta(-3), "voorraad:k1"));
    EXPECT_TRUE(deliver("stock.availability.counted", delta(-3), "voorraad:k1")); // redelivered
    // 5 - 3 = 2. Had the repeat under k1 been applied as well, the count would have stopped at 0.
    EXPECT_EQ(stand("p-cola")->remainingCount, 2);

    // The version shows whether the row was written at all. A delta of 0 is accepted and must
    // leave it as it was, which the count alone couldn't show.
    const qint64 version = stand("p-cola")->version;
    EXPECT_TRUE(deliver("stock.availability.counted", delta(0), "voorraad:k2"));
    EXPECT_EQ(stand("p-cola")->version, version);

    EXPECT_TRUE(deliver("stock.availability.counted", delta(-3), "voorraad:k3"));
    // 2 - 3 would be -1; the count stops at 0 and the status changes to sold out along with it.
    EXPECT_EQ(stand("p-cola")->status, ProductAvailabilityStatus::soldOut);
    EXPECT_EQ(stand("p-cola")->remainingCount, 0);

    EXPECT_TRUE(deliver("stock.availability.counted", delta(2.9), "voorraad:k4")); // truncated to 2
    // Counting up from 0 also lifts the sold-out status: 0 + 2 gives low with 2 pieces. It starts
    // from 0 and not from -1, so the piece cut off above isn't owed.
    EXPECT_EQ(stand("p-cola")->status, ProductAvailabilityStatus::low);
    EXPECT_EQ(stand("p-cola")->remainingCount, 2);

    // k1 to k4: the repeat adds no row, and the delta of 0 does keep its key although it changed
    // nothing.
    EXPECT_EQ(storedKeys(), 4);
    const auto firstApplied = db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>(
            "SELECT ontvangen_op FROM hub_voorraad_ontvangen WHERE sleutel = 'voorraad:k1'");
    });
    // The key's time is in milliseconds since the epoch and comes from the receiver's clock; a
    // count event carries no time of its own.
    EXPECT_EQ(firstApplied, ontvangAt(12, 0, 30).toMSecsSinceEpoch());
}

TEST_F(VoorraadVanSatellietTest, ReportsAreOrderedByTheirOwnTimeInWholeSeconds) {
    const auto report = [](const char* status, Json count, const char* time) {
        return Json{{"productId", "p-bier"},
                    {"status", status},
                    {"remainingCount", std::move(count)},
                    {"updatedByName", "Sanne"},
                    {"updatedAt", time}};
    };
    // Reported at 12:00:05, applied at 12:00:30: the stored time is the report's.
    ASSERT_TRUE(deliver("stock.availability.reported",
                        report("sold_out", nullptr, "2026-03-02T12:00:05.000Z"), "voorraad:r1"));
    EXPECT_EQ(stand("p-bier")->status, ProductAvailabilityStatus::soldOut);
    // The next report depends on this. With the arrival time of 12:00:30 stored instead, the
    // report of 12:00:10 would look outdated and be ignored.
    EXPECT_EQ(stand("p-bier")->updatedAt, ontvangAt(12, 0, 5));
    EXPECT_EQ(stand("p-bier")->updatedByName, QStringLiteral("Sanne"));

    // A report of 12:00:10 is newer than the state, although it arrives after the first was applied.
    EXPECT_TRUE(
        deliver("stock.availability.reported", report("low", 4, "2026-03-02T12:00:10.000Z"), "voorraad:r2"));
    EXPECT_EQ(stand("p-bier")->remainingCount, 4);

    // Older: acknowledged, ignored, and its key kept.
    EXPECT_TRUE(deliver("stock.availability.reported",
                        report("sold_out", nullptr, "2026-03-02T12:00:09.999Z"), "voorraad:r3"));
    // 12:00:09.999 is cut to 12:00:09, one second before the state's 12:00:10. Rounding would make
    // the two equal, and the later arrival would then win.
    EXPECT_EQ(stand("p-bier")->status, ProductAvailabilityStatus::low);
    // r1, r2 and r3. The outdated report keeps its key too, so a repeat of it is recognised.
    EXPECT_EQ(storedKeys(), 3);

    // The same second as the state: the later arrival wins (count truncated).
    EXPECT_TRUE(deliver("stock.availability.reported", report("low", 7.8, "2026-03-02T12:00:10.900Z"),
                        "voorraad:r4"));
    // 12:00:10.900 becomes 12:00:10, equal to the state, so only a strictly older second is
    // ignored. 7.8 is cut to 7.
    EXPECT_EQ(stand("p-bier")->remainingCount, 7);

    // An offset is taken in UTC: 11:00:12+01:00 is older, 13:00:12+01:00 newer.
    EXPECT_TRUE(deliver("stock.availability.reported",
                        report("in_stock", nullptr, "2026-03-02T11:00:12+01:00"), "voorraad:r5"));
    // 11:00:12+01:00 is 10:00:12 UTC, long before the state's 12:00:10, so the in-stock report is
    // ignored and the entry stays.
    EXPECT_TRUE(stand("p-bier").has_value());
    EXPECT_TRUE(deliver("stock.availability.reported",
                        report("in_stock", nullptr, "2026-03-02T13:00:12+01:00"), "voorraad:r6"));
    // 13:00:12+01:00 is 12:00:12 UTC, two seconds newer. In stock is shown by having no entry, so
    // the lookup comes back empty.
    EXPECT_FALSE(stand("p-bier").has_value());

    // An unknown status text means in stock.
    EXPECT_TRUE(
        deliver("stock.availability.reported", report("bijna op", 1, "2026-03-02T12:00:20Z"), "voorraad:r7"));
    // p-bier had no entry before this report, so one would appear here if the text had been read
    // as low with the count of 1.
    EXPECT_FALSE(stand("p-bier").has_value());
}

TEST_F(VoorraadVanSatellietTest, ResetEmptiesOnlyTheEventsLocationOnce) {
    setLow("p-cola", 2);
    setLow("p-wijn", 1);
    onMain([](AppDatabase&, ProductAvailabilityRepository& store, VoorraadVanSatelliet&) {
        store.setStatus(kOntvangTenant, "loc-2", "p-cola", ProductAvailabilityStatus::soldOut);
    });
    // The reset's time is one second before the fixture's clock, at which the entries above were
    // made, and it still clears them. Resets aren't held back by time as reports are; the key
    // alone stops a repeat.
    const Json reset{{"updatedByName", "Sanne"}, {"updatedAt", "2026-03-02T12:00:29.000Z"}};
    EXPECT_TRUE(deliver("stock.availability.reset", reset, "voorraad:s1"));
    EXPECT_FALSE(stand("p-cola").has_value());
    EXPECT_FALSE(stand("p-wijn").has_value());

    setLow("p-cola", 6);
    EXPECT_TRUE(deliver("stock.availability.reset", reset, "voorraad:s1")); // redelivered: no second reset
    // The count was set after the first reset. Applying s1 again would wipe it, so 6 shows that
    // the key was recognised.
    EXPECT_EQ(stand("p-cola")->remainingCount, 6);
    const bool otherLocation =
        onMain([](AppDatabase&, ProductAvailabilityRepository& store, VoorraadVanSatelliet&) {
            return store.findByProduct(kOntvangTenant, "loc-2", "p-cola").has_value();
        });
    EXPECT_TRUE(otherLocation);
}

TEST_F(VoorraadVanSatellietTest, RefusesUnusableEventsWithoutChangeOrKey) {
    setLow("p-cola", 5);
    struct Case {
        const char* type;
        Json payload;
    };
    // Each case breaks one thing: the product id, the delta, the time or the type. A number sent
    // as text isn't converted, and a report without a readable time is refused, where a takeover
    // of the list would fill in the current time. The report without a product id has a time later
    // than the clock, so it can't be turned down for being old.
    const std::vector<Case> cases{
        {"stock.availability.counted", Json{{"delta", -1}}},
        {"stock.availability.counted", Json{{"productId", ""}, {"delta", -1}}},
        {"stock.availability.counted", Json{{"productId", "p-cola"}, {"delta", "-1"}}},
        {"stock.availability.counted", Json{{"productId", "p-cola"}}},
        {"stock.availability.reported", Json{{"productId", "p-cola"}, {"status", "sold_out"}}},
        {"stock.availability.reported",
         Json{{"productId", "p-cola"}, {"status", "sold_out"}, {"updatedAt", "gisteren"}}},
        {"stock.availability.reported", Json{{"status", "sold_out"}, {"updatedAt", "2026-03-02T12:00:40Z"}}},
        {"stock.availability.state", Json{{"items", Json::array()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.payload.dump());
        // The cases share one key. If a refusal stored it, the next case would be taken for a
        // repeat and give true.
        EXPECT_FALSE(deliver(c.type, c.payload, "voorraad:x"));
        EXPECT_EQ(stand("p-cola")->remainingCount, 5);
        EXPECT_EQ(storedKeys(), 0);
    }
    // The refused key was not remembered: a usable event under it is applied.
    EXPECT_TRUE(
        deliver("stock.availability.counted", Json{{"productId", "p-cola"}, {"delta", -1}}, "voorraad:x"));
    EXPECT_EQ(stand("p-cola")->remainingCount, 4);
}

TEST_F(VoorraadVanSatellietTest, KeyOfARolledBackTransactionIsNotRemembered) {
    setLow("p-cola", 5);
    const Json minusOne{{"productId", "p-cola"}, {"delta", -1}};
    const auto remaining =
        onMain([&](AppDatabase& d, ProductAvailabilityRepository& store, VoorraadVanSatelliet& receiver) {
            sql::Connection& connection = d.connection();
            // Opens its own transaction, also when it is called inside the outer one below, so
            // connection.transaction has to allow nesting. The inner one finishing is not final:
            // its work is still lost when the outer one rolls back.
            const auto once = [&] {
                return connection.transaction([&] {
                    return receiver.verwerk("stock.availability.counted", kOntvangLocation, minusOne,
                                            "voorraad:t1", kOntvangTenant);
                });
            };
            // The very first event (which also makes the table) fails after being applied: all of it rolls
            // back.
            EXPECT_THROW(connection.transaction([&] {
                once();
                // Thrown after the event was applied, so there is a change, a key and a new table
                // to undo.
                throw std::runtime_error("schijf vol");
            }),
                         std::runtime_error);
            EXPECT_EQ(store.findByProduct(kOntvangTenant, kOntvangLocation, "p-cola")->remainingCount, 5);
            // Redelivered to the same receiver: the table is made again and the event applied once.
            EXPECT_TRUE(once());
            // The second call finds the key, now committed, and gives true without counting: 5 - 1
            // = 4, not 3. Both calls use the receiver that lived through the rollback, so whatever
            // it remembers about the table or the key may not outlast the transaction.
            EXPECT_TRUE(once());
            return store.findByProduct(kOntvangTenant, kOntvangLocation, "p-cola")->remainingCount;
        });
    EXPECT_EQ(remaining, 4);
}

} // namespace voorraad_van_satelliet_test
