#include "core/json/qt_json.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "floor_test_support.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace open_table_state_repository_test {

using namespace venquil::floor_test;
using venquil::testing::TempAppDatabase;

namespace {

OpenTableStateEntry state(const QString& tableId, const QStringList& orders, const char* updatedAt) {
    OpenTableStateEntry s;
    s.tableId = tableId;
    s.tenantId = "t1";
    s.locationId = "L1";
    s.status = "occupied";
    s.activeOrderIds = orders;
    s.openedAt = utc("2026-01-01T18:00:00Z");
    s.updatedAt = utc(updatedAt);
    return s;
}

QString storedJson(AppDatabase& d, const QString& tableId) {
    return d.connection()
        .queryScalar<QString>("SELECT active_order_ids_json FROM open_table_states WHERE table_id = ?",
                              tableId)
        .value_or("<none>");
}

} // namespace

TEST(FloorOpenTableStateStoreTest, TableHasExactColumnsAndReference) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        const std::vector<ColumnInfo> expected = {
            {"table_id", "TEXT", true, {}},
            {"tenant_id", "TEXT", true, {}},
            {"location_id", "TEXT", true, {}},
            {"status", "TEXT", true, {}},
            {"active_order_ids_json", "TEXT", true, {}},
            {"opened_at", "INTEGER", true, {}},
            {"updated_at", "INTEGER", true, {}},
        };
        EXPECT_EQ(tableInfo(d, "open_table_states"), expected);
        const QString sql = createSql(d, "open_table_states");
        EXPECT_TRUE(sql.contains("REFERENCES tables (id)")) << sql.toStdString();
        EXPECT_FALSE(sql.contains("CHECK")) << sql.toStdString();
    });
}

TEST(FloorOpenTableStateStoreTest, UpsertRoundTripsListsInOrderAsCompactJson) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        OpenTableStateRepository repo(d);
        struct Case {
            QStringList orders;
            QString json;
        };
        const std::vector<Case> cases = {
            {{"o3", "o1", "o2"}, R"(["o3","o1","o2"])"},
            {{}, "[]"},
            {{"o1", "o1"}, R"(["o1","o1"])"}, // neither sorted nor deduplicated
            {{"bon \"1\""}, R"(["bon \"1\""])"},
        };
        for (const auto& c : cases) {
            auto s = state("tafel-unknown", c.orders, "2026-01-01T19:00:00Z");
            s.updatedAt = s.updatedAt.addMSecs(900);
            repo.upsert(s); // a table id that `tables` lacks is stored all the same
            EXPECT_EQ(storedJson(d, "tafel-unknown"), c.json);
            auto expected = s;
            expected.updatedAt = utc("2026-01-01T19:00:00Z");
            EXPECT_EQ(repo.findByTableId("tafel-unknown"), expected);
        }
    });
}

TEST(FloorOpenTableStateStoreTest, SecondUpsertReplacesEveryColumnAndDeleteCounts) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        OpenTableStateRepository repo(d);
        repo.upsert(state("T1", {"o1"}, "2026-01-01T19:00:00Z"));
        OpenTableStateEntry next{
            "T1", "t2", "L2", "occupied", {"o2"}, utc("2026-01-02T10:00:00Z"), utc("2026-01-02T11:00:00Z")};
        repo.upsert(next);
        EXPECT_EQ(repo.findByTableId("T1"), next);
        EXPECT_EQ(repo.deleteByTableId("T1"), 1);
        EXPECT_EQ(repo.findByTableId("T1"), std::nullopt);
        EXPECT_EQ(repo.deleteByTableId("T1"), 0);
    });
}

TEST(FloorOpenTableStateStoreTest, ListOccupiedFiltersOrdersNewestFirstAndLimits) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        OpenTableStateRepository repo(d);
        repo.upsert(state("old", {"a"}, "2026-01-01T10:00:00Z"));
        repo.upsert(state("new", {"b"}, "2026-01-01T12:00:00Z"));
        repo.upsert(state("mid", {"c"}, "2026-01-01T11:00:00Z"));
        auto free = state("free", {"d"}, "2026-01-01T13:00:00Z");
        free.status = "free";
        repo.upsert(free);
        auto otherTenant = state("ot", {"e"}, "2026-01-01T13:00:00Z");
        otherTenant.tenantId = "t2";
        repo.upsert(otherTenant);
        auto otherLocation = state("ol", {"f"}, "2026-01-01T13:00:00Z");
        otherLocation.locationId = "L2";
        repo.upsert(otherLocation);

        std::vector<QString> ids;
        for (const auto& s : repo.listOccupied("t1", "L1"))
            ids.push_back(s.tableId);
        EXPECT_EQ(ids, (std::vector<QString>{"new", "mid", "old"}));
        EXPECT_TRUE(repo.listOccupied("t9", "L1").empty());

        d.connection().transaction([&] {
            for (int i = 0; i < 120; ++i)
                repo.upsert(state(QStringLiteral("bulk-%1").arg(i), {"x"}, "2026-02-01T00:00:00Z"));
        });
        const auto limited = repo.listOccupied("t1", "L1");
        ASSERT_EQ(limited.size(), 100u);
        for (const auto& s : limited)
            EXPECT_TRUE(s.tableId.startsWith("bulk-")) << s.tableId.toStdString();
    });
}

TEST(FloorOpenTableStateStoreTest, CorruptIdListsFailLookupAndAreSkippedInList) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        OpenTableStateRepository repo(d);
        repo.upsert(state("good", {"o1"}, "2026-01-01T10:00:00Z"));
        struct Case {
            const char* tableId;
            const char* json;
            bool parseError;
        };
        const std::vector<Case> cases = {
            {"notjson", "[\"o1\"", true},
            {"object", R"({"a":"b"})", false},
            {"numbers", "[1,2]", false},
        };
        for (const auto& c : cases) {
            repo.upsert(state(c.tableId, {}, "2026-01-01T11:00:00Z"));
            d.connection().execute(
                "UPDATE open_table_states SET active_order_ids_json = ? WHERE table_id = ?",
                QString::fromLatin1(c.json), QString::fromLatin1(c.tableId));
            if (c.parseError)
                EXPECT_THROW(repo.findByTableId(c.tableId), Json::parse_error) << c.tableId;
            else
                EXPECT_THROW(repo.findByTableId(c.tableId), std::invalid_argument) << c.tableId;
        }
        const auto list = repo.listOccupied("t1", "L1");
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list.front().tableId, QStringLiteral("good"));
    });
}

} // namespace open_table_state_repository_test
