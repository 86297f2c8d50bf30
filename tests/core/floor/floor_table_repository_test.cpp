#include "core/database/schema/floor_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "floor_test_support.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace floor_table_repository_test {

using namespace venquil::floor_test;
using venquil::testing::TempAppDatabase;

namespace {

TableFoundationEntry table(const QString& id, const QString& name, qint64 sortOrder = 0) {
    TableFoundationEntry t;
    t.id = id;
    t.tenantId = "t1";
    t.locationId = "L1";
    t.planX = 10;
    t.planY = 20;
    t.planWidth = 100;
    t.planHeight = 80;
    t.planRotation = 45;
    t.planShape = "round";
    t.name = name;
    t.label = QStringLiteral("Raam");
    t.floor = QStringLiteral("Beneden");
    t.capacity = 4;
    t.sortOrder = sortOrder;
    t.isActive = true;
    t.version = 1;
    t.source = MasterdataSource::system;
    t.createdAt = utc("2026-01-01T09:00:00Z");
    t.updatedAt = utc("2026-01-02T09:00:00Z");
    return t;
}

Json tableSnapshot(const char* id) {
    return Json{{"id", id},
                {"tenantId", "t1"},
                {"locationId", "L1"},
                {"name", "5"},
                {"isActive", true},
                {"version", 3},
                {"createdAt", "2026-01-01T09:00:00Z"},
                {"updatedAt", "2026-01-02T09:00:00Z"}};
}

Json sectionSnapshot(const char* id) {
    return Json{{"id", id},
                {"tenantId", "t1"},
                {"name", "Terras"},
                {"createdAt", "2026-01-01T09:00:00Z"},
                {"updatedAt", "2026-01-02T09:00:00Z"}};
}

std::vector<QString> ids(const std::vector<TableFoundationEntry>& list) {
    std::vector<QString> out;
    for (const auto& t : list)
        out.push_back(t.id);
    return out;
}

} // namespace

TEST(FloorTableStoreTest, TablesHaveExactColumnsDefaultsAndChecks) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        const std::vector<ColumnInfo> tables = {
            {"id", "TEXT", true, {}},
            {"tenant_id", "TEXT", true, {}},
            {"location_id", "TEXT", true, {}},
            {"name", "TEXT", true, {}},
            {"label", "TEXT", false, {}},
            {"floor", "TEXT", false, {}},
            {"section_id", "TEXT", false, {}},
            {"capacity", "INTEGER", false, {}},
            {"plan_x", "INTEGER", false, {}},
            {"plan_y", "INTEGER", false, {}},
            {"plan_width", "INTEGER", false, {}},
            {"plan_height", "INTEGER", false, {}},
            {"plan_rotation", "INTEGER", true, "0"},
            {"plan_shape", "TEXT", true, "'rect'"},
            {"sort_order", "INTEGER", true, "0"},
            {"is_active", "INTEGER", true, {}},
            {"version", "INTEGER", true, {}},
            {"source", "TEXT", true, {}},
            {"created_at", "INTEGER", true, {}},
            {"updated_at", "INTEGER", true, {}},
            {"deleted_at", "INTEGER", false, {}},
        };
        EXPECT_EQ(tableInfo(d, "tables"), tables);
        const std::vector<ColumnInfo> sections = {
            {"id", "TEXT", true, {}},
            {"tenant_id", "TEXT", true, {}},
            {"location_id", "TEXT", false, {}},
            {"name", "TEXT", true, {}},
            {"is_default", "INTEGER", true, "0"},
            {"plan_width", "INTEGER", true, "1200"},
            {"plan_height", "INTEGER", true, "800"},
            {"sort_order", "INTEGER", true, "0"},
            {"is_active", "INTEGER", true, "1"},
            {"record_nr", "INTEGER", true, "0"},
            {"created_at", "INTEGER", true, {}},
            {"updated_at", "INTEGER", true, {}},
            {"deleted_at", "INTEGER", false, {}},
        };
        EXPECT_EQ(tableInfo(d, "table_sections"), sections);
        EXPECT_TRUE(createSql(d, "tables").contains("CHECK (\"is_active\" IN (0, 1))"));
        EXPECT_FALSE(createSql(d, "tables").contains("REFERENCES"));
        EXPECT_TRUE(createSql(d, "table_sections").contains("CHECK (\"is_default\" IN (0, 1))"));
        EXPECT_TRUE(createSql(d, "table_sections").contains("CHECK (\"is_active\" IN (0, 1))"));
    });
}

TEST(FloorTableStoreTest, CreateLeavesSectionNullAndDuplicateFails) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        TableRepository repo(d);
        auto t = table("t-1", "1");
        t.sectionId = QStringLiteral("s1");
        t.createdAt = t.createdAt.addMSecs(700); // fractions are dropped
        repo.create(t);
        auto expected = t;
        expected.sectionId = std::nullopt;
        expected.createdAt = utc("2026-01-01T09:00:00Z");
        EXPECT_EQ(repo.findById("t-1"), expected);
        EXPECT_EQ(repo.findById("none"), std::nullopt);
        EXPECT_ANY_THROW(repo.create(table("t-1", "other")));
        EXPECT_EQ(repo.findById("t-1")->name, QStringLiteral("1"));
    });
}

TEST(FloorTableStoreTest, UpdateKeepsIdentitySectionAndCreation) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        TableRepository repo(d);
        auto snap = tableSnapshot("t-1");
        snap["sectionId"] = "s1";
        repo.upsertFromSnapshot(snap);

        auto edit = table("t-1", "7", 3);
        edit.tenantId = "other";
        edit.locationId = "L9";
        edit.sectionId = std::nullopt;
        edit.createdAt = utc("2020-01-01T00:00:00Z");
        edit.label = std::nullopt;
        edit.version = 4;
        edit.deletedAt = utc("2026-02-01T00:00:00Z");
        repo.update(edit);

        auto expected = edit;
        expected.tenantId = "t1";
        expected.locationId = "L1";
        expected.sectionId = QStringLiteral("s1");
        expected.createdAt = utc("2026-01-01T09:00:00Z");
        EXPECT_EQ(repo.findById("t-1"), expected);

        repo.update(table("missing", "x"));
        repo.softDelete(table("missing", "x"));
        EXPECT_EQ(repo.findById("missing"), std::nullopt);
    });
}

TEST(FloorTableStoreTest, SoftDeleteStoresInactiveWhateverTheEntrySays) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        TableRepository repo(d);
        const auto stored = table("t-1", "1");
        repo.create(stored);
        auto del = table("t-1", "changed name");
        del.isActive = true;
        del.version = 2;
        del.source = MasterdataSource::local;
        del.updatedAt = utc("2026-03-01T10:00:00Z");
        del.deletedAt = utc("2026-03-01T10:00:00Z");
        repo.softDelete(del);
        auto expected = stored;
        expected.isActive = false;
        expected.version = 2;
        expected.source = MasterdataSource::local;
        expected.updatedAt = del.updatedAt;
        expected.deletedAt = del.deletedAt;
        EXPECT_EQ(repo.findById("t-1"), expected);
        EXPECT_TRUE(repo.listActive("t1", "L1").empty());
        EXPECT_TRUE(repo.listForManagement("t1", "L1").empty());
    });
}

TEST(FloorTableStoreTest, ListsFilterAndOrderBySortOrderThenPlainName) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        TableRepository repo(d);
        struct Row {
            const char* id;
            const char* name;
            qint64 sort;
            const char* tenant;
            const char* location;
            bool active;
            bool deleted;
        };
        const std::vector<Row> rows = {
            {"a", "9", 0, "t1", "L1", true, false}, {"b", "10", 0, "t1", "L1", true, false},
            {"c", "1", 1, "t1", "L1", true, false}, {"d", "2", 0, "t1", "L1", false, false},
            {"e", "3", 0, "t1", "L1", true, true},  {"f", "4", 0, "t2", "L1", true, false},
            {"g", "5", 0, "t1", "L2", true, false},
        };
        for (const auto& r : rows) {
            auto t = table(r.id, r.name, r.sort);
            t.tenantId = r.tenant;
            t.locationId = r.location;
            t.isActive = r.active;
            if (r.deleted)
                t.deletedAt = utc("2026-01-05T00:00:00Z");
            repo.create(t);
        }
        EXPECT_EQ(ids(repo.listActive("t1", "L1")), (std::vector<QString>{"b", "a", "c"}));
        EXPECT_EQ(ids(repo.listForManagement("t1", "L1")), (std::vector<QString>{"b", "d", "a", "c"}));
    });
}

TEST(FloorTableStoreTest, ActiveListStopsAt200ManagementListDoesNot) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        TableRepository repo(d);
        d.connection().transaction([&] {
            for (int i = 0; i < 250; ++i)
                repo.create(table(QStringLiteral("t-%1").arg(i), QStringLiteral("T"), i));
        });
        const auto active = repo.listActive("t1", "L1");
        ASSERT_EQ(active.size(), 200u);
        EXPECT_EQ(active.front().id, QStringLiteral("t-0"));
        EXPECT_EQ(active.back().id, QStringLiteral("t-199"));
        EXPECT_EQ(repo.listForManagement("t1", "L1").size(), 250u);
    });
}

TEST(FloorTableStoreTest, UnreadableSourceFailsLookupAndIsSkippedInLists) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        TableRepository repo(d);
        repo.create(table("good", "1"));
        auto snap = tableSnapshot("bad");
        repo.upsertFromSnapshot(snap);
        d.connection().execute("UPDATE tables SET source = 'demo' WHERE id = 'bad'");
        EXPECT_THROW(repo.findById("bad"), std::invalid_argument);
        EXPECT_EQ(ids(repo.listActive("t1", "L1")), (std::vector<QString>{"good"}));
        EXPECT_EQ(ids(repo.listForManagement("t1", "L1")), (std::vector<QString>{"good"}));
    });
}

TEST(FloorTableStoreTest, TableSnapshotReplacesWholeRowWithDefaults) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        TableRepository repo(d);
        repo.create(table("t-1", "1", 4));
        auto snap = tableSnapshot("t-1");
        snap["version"] = 0; // lower than stored: overwritten all the same
        snap["createdAt"] = "2025-12-31T23:00:00+01:00";
        repo.upsertFromSnapshot(snap);

        TableFoundationEntry expected;
        expected.id = "t-1";
        expected.tenantId = "t1";
        expected.locationId = "L1";
        expected.name = "5";
        expected.planRotation = 0;
        expected.planShape = "rect";
        expected.sortOrder = 0;
        expected.isActive = true;
        expected.version = 0;
        expected.source = MasterdataSource::local;
        expected.createdAt = utc("2025-12-31T22:00:00Z");
        expected.updatedAt = utc("2026-01-02T09:00:00Z");
        EXPECT_EQ(repo.findById("t-1"), expected);

        Json full = tableSnapshot("t-2");
        full.update(Json{{"label", "Raam"},
                         {"floor", "Boven"},
                         {"sectionId", "s1"},
                         {"capacity", 6},
                         {"planX", 1},
                         {"planY", 2},
                         {"planWidth", 3},
                         {"planHeight", 4},
                         {"planRotation", 90},
                         {"planShape", "round"},
                         {"sortOrder", 7},
                         {"source", "cloud"},
                         {"deletedAt", "2026-01-03T00:00:00Z"}});
        repo.upsertFromSnapshot(full);
        const auto t2 = repo.findById("t-2");
        ASSERT_TRUE(t2);
        EXPECT_EQ(t2->sectionId, QStringLiteral("s1"));
        EXPECT_EQ(t2->capacity, 6);
        EXPECT_EQ(t2->planX, 1);
        EXPECT_EQ(t2->planHeight, 4);
        EXPECT_EQ(t2->planRotation, 90);
        EXPECT_EQ(t2->planShape, QStringLiteral("round"));
        EXPECT_EQ(t2->sortOrder, 7);
        EXPECT_EQ(t2->source, MasterdataSource::cloud);
        EXPECT_EQ(t2->deletedAt, utc("2026-01-03T00:00:00Z"));
    });
}

TEST(FloorTableStoreTest, BadTableAndSectionSnapshotsWriteNothing) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        TableRepository tables(d);
        TableSectionRepository sections(d);
        struct Case {
            const char* what;
            bool section;
            std::function<void(Json&)> spoil;
            bool formatError;
        };
        const std::vector<Case> cases = {
            {"no isActive", false, [](Json& s) { s.erase("isActive"); }, false},
            {"no version", false, [](Json& s) { s.erase("version"); }, false},
            {"no locationId", false, [](Json& s) { s.erase("locationId"); }, false},
            {"null name", false, [](Json& s) { s["name"] = nullptr; }, false},
            {"capacity as text", false, [](Json& s) { s["capacity"] = "4"; }, false},
            {"bad updatedAt", false, [](Json& s) { s["updatedAt"] = "morgen"; }, true},
            {"section without name", true, [](Json& s) { s.erase("name"); }, false},
            {"section flag as number", true, [](Json& s) { s["isDefault"] = 1; }, false},
            {"section without createdAt", true, [](Json& s) { s.erase("createdAt"); }, false},
            {"section bad deletedAt", true, [](Json& s) { s["deletedAt"] = "x"; }, true},
        };
        for (const auto& c : cases) {
            auto snap = c.section ? sectionSnapshot("x") : tableSnapshot("x");
            c.spoil(snap);
            const auto apply = [&] {
                if (c.section)
                    sections.upsertFromSnapshot(snap);
                else
                    tables.upsertFromSnapshot(snap);
            };
            if (c.formatError)
                EXPECT_THROW(apply(), MasterdataSnapshotFormatError) << c.what;
            else
                EXPECT_THROW(apply(), MasterdataSnapshotStateError) << c.what;
            EXPECT_EQ(d.connection().queryScalar<qint64>(
                          "SELECT (SELECT count(*) FROM tables) + (SELECT count(*) FROM table_sections)"),
                      0)
                << c.what;
        }
    });
}

TEST(FloorTableStoreTest, SectionSnapshotDefaultsAndKeepsRecordNr) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        TableSectionRepository repo(d);
        const auto row = [&](const QString& id) {
            return schema::floorTableSectionsTable().selectOne(d.connection(), "WHERE \"id\" = ?", id);
        };
        repo.upsertFromSnapshot(sectionSnapshot("s1"));
        schema::FloorTableSection expected;
        expected.id = "s1";
        expected.tenantId = "t1";
        expected.name = "Terras";
        expected.isDefault = false;
        expected.planWidth = 1200;
        expected.planHeight = 800;
        expected.sortOrder = 0;
        expected.isActive = true;
        expected.recordNr = 0;
        expected.createdAt = utc("2026-01-01T09:00:00Z");
        expected.updatedAt = utc("2026-01-02T09:00:00Z");
        EXPECT_EQ(row("s1"), expected);

        d.connection().execute("UPDATE table_sections SET record_nr = 7, location_id = 'L1' WHERE id = 's1'");
        auto full = sectionSnapshot("s1");
        full.update(Json{{"name", "Zaal"},
                         {"isDefault", true},
                         {"planWidth", 900},
                         {"planHeight", 600},
                         {"sortOrder", 2},
                         {"isActive", false},
                         {"deletedAt", "2026-01-04T00:00:00Z"}});
        repo.upsertFromSnapshot(full);
        expected.name = "Zaal";
        expected.isDefault = true;
        expected.planWidth = 900;
        expected.planHeight = 600;
        expected.sortOrder = 2;
        expected.isActive = false;
        expected.recordNr = 7;              // untouched by snapshots
        expected.locationId = std::nullopt; // absent key clears it
        expected.deletedAt = utc("2026-01-04T00:00:00Z");
        EXPECT_EQ(row("s1"), expected);
    });
}

} // namespace floor_table_repository_test
