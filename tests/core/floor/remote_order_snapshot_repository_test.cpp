/*
 * Runs RemoteOrderSnapshotRepository against a temporary SQLite database and compares whole table
 * rows or the listed orders after its writes. Data goes in through upsertSnapshot for one order or
 * replaceAll for one location, and listTableOrders reads the payloads back. Some checks go round
 * the repository with plain SQL, either to see the exact columns or to plant payloads it would not
 * write itself. Two kinds of bad input are kept apart: an entry of a wrong type is skipped, while
 * one too deep or too large makes the whole call throw and leaves the table as it was.
 */
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/orders/remote_order_snapshot_repository.h"
#include "floor_test_support.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using namespace venquil;

namespace remote_order_snapshot_repository_test {

using namespace venquil::floor_test;
using venquil::testing::TempAppDatabase;

namespace {

// Holds the columns that storedRows selects, in the same order, because rows are filled by
// position. The defaulted comparison lets a test check a whole table in one expectation; the two
// optionals are the columns that may be NULL.
struct StoredRow {
    QString orderId;
    QString snapshotType;
    std::optional<QString> tableId;
    QString locationId;
    QString sourceDeviceId;
    std::optional<qint64> orderNumber;
    QString payloadJson;
    qint64 updatedAt = 0;
    bool operator==(const StoredRow&) const = default;
};

// Reads the table directly, so the columns beside the payload are visible too. Sorting by location
// and then order id makes the result independent of the order of insertion.
std::vector<StoredRow> storedRows(AppDatabase& d) {
    auto st =
        d.connection().prepare("SELECT order_id, snapshot_type, table_id, location_id, source_device_id, "
                               "order_number, payload_json, updated_at FROM remote_order_snapshots "
                               "ORDER BY location_id, order_id");
    std::vector<StoredRow> rows;
    while (st.step())
        rows.push_back({st.read<QString>(0), st.read<QString>(1), st.read<std::optional<QString>>(2),
                        st.read<QString>(3), st.read<QString>(4), st.read<std::optional<qint64>>(5),
                        st.read<QString>(6), st.read<qint64>(7)});
    return rows;
}

// payload_json is compared as text, so the expectation must come from the same unindented dump;
// another spacing or key order would not match.
QString compact(const Json& json) {
    return QString::fromStdString(json.dump());
}

} // namespace

TEST(FloorRemoteOrderSnapshotStoreTest, TableHasExactColumnsWithoutDefaultsOrChecks) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        const std::vector<ColumnInfo> expected = {
            {"order_id", "TEXT", true, {}},         {"snapshot_type", "TEXT", true, {}},
            {"table_id", "TEXT", false, {}},        {"location_id", "TEXT", true, {}},
            {"source_device_id", "TEXT", true, {}}, {"order_number", "INTEGER", false, {}},
            {"payload_json", "TEXT", true, {}},     {"updated_at", "INTEGER", true, {}},
        };
        EXPECT_EQ(tableInfo(d, "remote_order_snapshots"), expected);
        const QString sql = createSql(d, "remote_order_snapshots");
        EXPECT_FALSE(sql.contains("CHECK"));
        EXPECT_FALSE(sql.contains("REFERENCES"));
    });
}

TEST(FloorRemoteOrderSnapshotStoreTest, LiveUpsertReplacesAllColumnsAndRemoveDeletes) {
    TempAppDatabase temp;
    FixedClock clock(utc("2026-05-01T12:00:00Z"));
    temp.run([&](AppDatabase& d) {
        RemoteOrderSnapshotRepository repo(d, clock);
        const Json first{{"orderId", "o1"}, {"tableId", "T1"}, {"orderNumber", 12}};
        repo.upsertSnapshot("L1", "o1", 12, first, "table_order", "dev-2", QStringLiteral("T1"));
        EXPECT_EQ(storedRows(d),
                  (std::vector<StoredRow>{{"o1", "table_order", QStringLiteral("T1"), "L1", "dev-2", 12,
                                           compact(first), utc("2026-05-01T12:00:00Z").toSecsSinceEpoch()}}));

        // Without the 30 seconds, an update that left updated_at alone would go unnoticed: the row
        // must move from 12:00:00 to 12:00:30.
        clock.advanceSeconds(30);
        const Json second{{"orderId", "o1"}};
        // The absent number and table must overwrite the stored 12 and T1 with NULL; keeping the
        // old values would mix two states of the order.
        repo.upsertSnapshot("L1", "o1", std::nullopt, second, "table_order", "dev-3", std::nullopt);
        EXPECT_EQ(storedRows(d), (std::vector<StoredRow>{{"o1", "table_order", std::nullopt, "L1", "dev-3",
                                                          std::nullopt, compact(second),
                                                          utc("2026-05-01T12:00:30Z").toSecsSinceEpoch()}}));
        repo.removeSnapshot("o1");
        repo.removeSnapshot("o1"); // nothing left: no error
        EXPECT_TRUE(storedRows(d).empty());
    });
}

TEST(FloorRemoteOrderSnapshotStoreTest, ReplaceAllScopesSkipsAndKeepsTheLaterDuplicate) {
    TempAppDatabase temp;
    FixedClock clock(utc("2026-05-01T12:00:00Z"));
    temp.run([&](AppDatabase& d) {
        RemoteOrderSnapshotRepository repo(d, clock);
        repo.upsertSnapshot("L1", "stale", std::nullopt, Json{{"orderId", "stale"}}, "table_order", "dev-2",
                            std::nullopt);
        repo.upsertSnapshot("L2", "other", std::nullopt, Json{{"orderId", "other"}}, "table_order", "dev-9",
                            std::nullopt);
        const Json a1{{"orderId", "a"}, {"tableId", "T1"}, {"sourceDeviceId", "dev-2"}, {"orderNumber", 1}};
        const Json noId{{"tableId", "T9"}};
        const Json nullId{{"orderId", nullptr}};
        const Json b{{"orderId", "b"}, {"snapshotType", "other_kind"}};
        const Json a2{{"orderId", "a"}, {"tableId", "T2"}, {"sourceDeviceId", "dev-3"}};
        // Five entries leave two rows: noId and nullId have no usable order id, and a2 takes the
        // place of a1 because it comes later.
        repo.replaceAll("L1", {a1, noId, nullId, b, a2});

        const qint64 now = utc("2026-05-01T12:00:00Z").toSecsSinceEpoch();
        // Order a has no number now, though a1 carried 1, so a later duplicate replaces the row
        // and is not merged into it. For b the missing source device becomes an empty text, as
        // that column refuses NULL, while the missing table stays NULL.
        EXPECT_EQ(
            storedRows(d),
            (std::vector<StoredRow>{
                {"a", "table_order", QStringLiteral("T2"), "L1", "dev-3", std::nullopt, compact(a2), now},
                {"b", "other_kind", std::nullopt, "L1", "", std::nullopt, compact(b), now},
                {"other", "table_order", std::nullopt, "L2", "dev-9", std::nullopt,
                 compact(Json{{"orderId", "other"}}), now},
            }));
        // Only table orders of the location are listed; one without a source device like any other.
        repo.replaceAll("L1", {Json{{"orderId", "c"}}});
        EXPECT_EQ(repo.listTableOrders("L1"), (std::vector<Json>{Json{{"orderId", "c"}}}));
        EXPECT_EQ(repo.listTableOrders("L2"), (std::vector<Json>{Json{{"orderId", "other"}}}));
        EXPECT_TRUE(repo.listTableOrders("L3").empty());

        // An empty list is a valid full state: it clears L1 and must not reach L2.
        repo.replaceAll("L1", {});
        EXPECT_TRUE(repo.listTableOrders("L1").empty());
        EXPECT_EQ(repo.listTableOrders("L2").size(), 1u);
    });
}

// One snapshot of another register with a wrong type is skipped; the others of the list are kept.
TEST(FloorRemoteOrderSnapshotStoreTest, ReplaceAllSkipsAnEntryWithAWrongTypeAndKeepsTheRest) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        RemoteOrderSnapshotRepository repo(d);
        repo.replaceAll("L1", {Json{{"orderId", "keep"}}});
        struct Case {
            const char* what;
            Json bad;
        };
        // Each case breaks one key. 18446744073709551615 is the largest unsigned 64-bit value and
        // does not fit the signed column type, whose maximum is 9223372036854775807; a plain cast
        // would turn it into -1.
        const std::vector<Case> cases = {
            {"numeric orderId", Json{{"orderId", 5}}},
            {"numeric snapshotType", Json{{"orderId", "x"}, {"snapshotType", 1}}},
            {"numeric tableId", Json{{"orderId", "x"}, {"tableId", 1}}},
            {"numeric sourceDeviceId", Json{{"orderId", "x"}, {"sourceDeviceId", 1}}},
            {"text orderNumber", Json{{"orderId", "x"}, {"orderNumber", "7"}}},
            {"fraction orderNumber", Json{{"orderId", "x"}, {"orderNumber", 7.5}}},
            {"orderNumber with all 64 bits set",
             Json{{"orderId", "x"}, {"orderNumber", 18446744073709551615ULL}}},
            {"orderNumber beyond 64 bits",
             Json{{"orderId", "x"}, {"orderNumber", Json::parse("123456789012345678901234567890")}}},
            {"orderNumber as a list", Json{{"orderId", "x"}, {"orderNumber", Json::array({1})}}},
        };
        for (const auto& c : cases) {
            // The bad entry stands between a good one and a bare array, so skipping must go on
            // past it. The previous round's row is replaced each time, which keeps the cases
            // independent.
            repo.replaceAll("L1", {Json{{"orderId", "new"}}, c.bad, Json::array()});
            EXPECT_EQ(repo.listTableOrders("L1"), (std::vector<Json>{Json{{"orderId", "new"}}})) << c.what;
        }
    });
}

TEST(FloorRemoteOrderSnapshotStoreTest, UnreadablePayloadsAreSkippedInTheList) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        RemoteOrderSnapshotRepository repo(d);
        repo.replaceAll("L1",
                        {Json{{"orderId", "good"}}, Json{{"orderId", "broken"}}, Json{{"orderId", "arr"}}});
        // Both payloads are spoiled through SQL after a normal save. The first is cut off and does
        // not parse; the second parses but is a list where an object is needed.
        d.connection().execute("UPDATE remote_order_snapshots SET payload_json = '{\"orderId\":' "
                               "WHERE order_id = 'broken'");
        d.connection().execute(
            "UPDATE remote_order_snapshots SET payload_json = '[1]' WHERE order_id = 'arr'");
        EXPECT_EQ(repo.listTableOrders("L1"), (std::vector<Json>{Json{{"orderId", "good"}}}));
    });
}

// Snapshots from another register nested or sized beyond any table order are refused before anything walks
// them (storing dumps the snapshot, which recursed once per level and overflowed the stack).
TEST(FloorRemoteOrderSnapshotStoreTest, HostileSnapshotsAreRefusedAndNothingChanges) {
    // The snapshots come from functions, so each call below gets a fresh value and the deep one is
    // not copied out of the case table.
    const auto deepLines = [] {
        Json snapshot{{"orderId", "deep"}, {"tableId", "T1"}};
        snapshot["lines"] = Json::parse(std::string(100000, '[') + std::string(100000, ']'));
        return snapshot;
    };
    const auto hugeLines = [] {
        Json snapshot{{"orderId", "huge"}, {"tableId", "T1"}};
        // The one text already fills the limit, so the keys and brackets around it push the
        // snapshot over.
        snapshot["lines"] = Json::array({std::string(RemoteOrderSnapshotRepository::kMaxSnapshotBytes, 'x')});
        return snapshot;
    };
    struct Case {
        const char* what;
        std::function<Json()> snapshot;
    };
    const std::vector<Case> cases = {{"100 000 nested lines", deepLines}, {"oversized lines", hugeLines}};
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        RemoteOrderSnapshotRepository repo(d);
        repo.replaceAll("L1", {Json{{"orderId", "keep"}}});
        const auto before = storedRows(d);
        for (const auto& c : cases) {
            std::vector<Json> list;
            // push_back moves the temporary into the vector; a braced list would copy the deep
            // value, level by level.
            list.push_back(Json{{"orderId", "new"}});
            list.push_back(c.snapshot());
            EXPECT_THROW(repo.replaceAll("L1", list), MasterdataSnapshotStateError) << c.what;
            EXPECT_THROW(
                repo.upsertSnapshot("L1", "other", 3, c.snapshot(), "table_order", "dev-2", QString("T1")),
                MasterdataSnapshotStateError)
                << c.what;
            // The valid entry "new" must not have been stored and "keep" must not have been
            // deleted, so the refusal has to come before the first write or undo it.
            EXPECT_EQ(storedRows(d), before) << c.what;
        }
        // A stored payload too deep to read back is left out of the list like any unreadable one.
        d.connection().execute("UPDATE remote_order_snapshots SET payload_json = ? WHERE order_id = 'keep'",
                               QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']')));
        EXPECT_TRUE(repo.listTableOrders("L1").empty());
    });
}

} // namespace remote_order_snapshot_repository_test
