/*
 * Tests how product grid layouts are found for a screen and how a master data snapshot replaces a
 * stored grid. Lookup tests seed layout rows directly through the table definition and ask the
 * layout repository for the match; snapshot tests change a complete JSON example, apply it and
 * read layout and slots back. Applying is expected to be all or nothing: a failure has to leave
 * the earlier grid untouched. The temporary database is shared within a test, so later steps build
 * on what earlier ones stored.
 */
#include "core/database/schema/menu_screen_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/menu/menu_test_support.h"
#include "core/repositories/catalogue/pos_product_grid_apply_repository.h"
#include "core/repositories/catalogue/pos_product_grid_layout_repository.h"

using namespace venquil;

namespace pos_product_grid_test {

using namespace venquil::menu_test;

TEST(PosProductGridProfileKeys, KnownFormatsGiveTheirKeysBestFirst) {
    // Input is trimmed, and known formats match in any letter case and give the newer key before
    // the older one, whichever was passed: " Compact" gives phone, then compact. Another text
    // gives a single key, with TABLET lowered but Kiosk keeping its capital. Blank input gives no
    // keys, which makes a lookup end without a result.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {" Compact", {"phone", "compact"}},
        {"phone", {"phone", "compact"}},
        {"STANDARD", {"standard_4_3", "standard"}},
        {"standard_4_3", {"standard_4_3", "standard"}},
        {"Wide_16_9 ", {"wide_16_9", "wide"}},
        {"wide", {"wide_16_9", "wide"}},
        {"TABLET", {"tablet"}},
        {" Kiosk ", {"Kiosk"}},
        {"  ", {}},
        {"", {}},
    };
    for (const auto& [input, keys] : cases)
        EXPECT_EQ(posProductGridViewportProfileStorageKeysOrdered(input), keys) << input.toStdString();
}

namespace {

// An empty location stands for a grid shared by every location. A category or revenue group that
// is not set stays null in the row.
struct LayoutSeed {
    const char* id;
    const char* location;
    const char* profile;
    std::optional<const char*> category;
    std::optional<const char*> revenueGroup;
    bool active;
};

// A complete, valid snapshot that tests copy and then alter. Slot s1 fills every field while s2
// has only the required ones, so one apply shows both the stored values and the defaults. The tile
// colour does not fit in a signed 32-bit integer, which makes it a check on the column's width as
// well.
Json layoutSnapshot() {
    return Json{{"id", "grid-1"},
                {"tenantId", "tenant-1"},
                {"locationId", "loc-1"},
                {"categoryId", "sc-1"},
                {"viewportProfile", "phone"},
                {"columns", 4},
                {"rows", 2},
                {"name", "Bar"},
                {"isActive", true},
                {"createdAt", "2025-01-01T00:00:00Z"},
                {"updatedAt", "2025-01-02T00:00:00Z"},
                {"slots", Json::array({Json{{"id", "s1"},
                                            {"rowIndex", 0},
                                            {"columnIndex", 1},
                                            {"productId", "prod-1"},
                                            {"tileColorArgb", 4278190335LL},
                                            {"tileKind", "modifier_product"},
                                            {"modifierPriceMode", "override_price"},
                                            {"modifierOverridePriceCents", 150},
                                            {"createdAt", "2025-01-01T00:00:00Z"},
                                            {"updatedAt", "2025-01-01T00:00:00Z"}},
                                       Json{{"id", "s2"},
                                            {"rowIndex", 1},
                                            {"columnIndex", 0},
                                            {"createdAt", "2025-01-01T00:00:00Z"},
                                            {"updatedAt", "2025-01-01T00:00:00Z"}}})}};
}

} // namespace

class PosProductGridStore : public MenuStoreTest {
protected:
    // Bypasses the apply repository, so lookup tests can hold rows such as an inactive grid or an
    // older profile key without building a snapshot.
    void seed(const std::vector<LayoutSeed>& seeds) {
        run([seeds](AppDatabase& d) {
            for (const auto& s : seeds) {
                schema::PosProductGridLayout row;
                row.id = QString::fromUtf8(s.id);
                row.tenantId = QStringLiteral("tenant-1");
                row.locationId = QString::fromUtf8(s.location);
                row.viewportProfile = QString::fromUtf8(s.profile);
                if (s.category)
                    row.categoryId = QString::fromUtf8(*s.category);
                if (s.revenueGroup)
                    row.revenueGroupId = QString::fromUtf8(*s.revenueGroup);
                row.columns = 4;
                row.rows = 3;
                row.isActive = s.active;
                row.createdAt = utc(2025, 1, 1);
                row.updatedAt = utc(2025, 1, 1);
                schema::posProductGridLayoutsTable().insert(d.connection(), row);
            }
        });
    }
    // Reduces the found layout to its id, with nullopt for no match. The tenant is fixed, so the
    // cases differ only in location, profile and scope.
    std::optional<QString> findId(const QString& location, const QString& profile,
                                  std::optional<QString> category, std::optional<QString> revenueGroup = {}) {
        return run([=](AppDatabase& d) -> std::optional<QString> {
            const auto found = PosProductGridLayoutRepository(d).findActiveLayout(
                "tenant-1", location, profile, category, revenueGroup);
            return found ? std::optional<QString>(found->id) : std::nullopt;
        });
    }
    // Errors thrown inside the job reach the caller, which the failure tests below rely on.
    void apply(const Json& s) {
        run([s](AppDatabase& d) { ScreenLayoutApplyRepository(d).upsertFromSnapshot(s); });
    }
    std::vector<PosProductGridSlotEntry> slots(const QString& layoutId) {
        return run([layoutId](AppDatabase& d) {
            return PosProductGridLayoutRepository(d).listSlotsForLayout(layoutId);
        });
    }
};

TEST_F(PosProductGridStore, LookupTriesTheOwnLocationWithOlderKeysBeforeEveryLocation) {
    // All rows belong to tenant-1, including other-tenant-scope, whose sc-9 serves the letter case
    // check with SC-9.
    seed({
        {"own-compact", "loc-1", "compact", "sc-1", {}, true},
        {"all-phone", "", "phone", "sc-1", {}, true},
        {"inactive", "loc-2", "phone", "sc-1", {}, false},
        {"rg-grid", "loc-1", "tablet", "sc-other", "rg-1", true},
        {"other-tenant-scope", "loc-1", "tablet", "sc-9", {}, true},
    });
    struct Case {
        const char* name;
        QString location;
        QString profile;
        std::optional<QString> category;
        std::optional<QString> revenueGroup;
        std::optional<QString> expected;
    };
    // The first case shows the precedence: for phone at loc-1 the keys phone and compact are both
    // tried at that location before the shared grids, so own-compact wins although all-phone
    // carries the better key. With a revenue group given, the category is not compared: rg-grid is
    // found for sc-1 while its own category is sc-other.
    const std::vector<Case> cases = {
        {"own location under the old key first", "loc-1", "phone", "sc-1", {}, "own-compact"},
        {"empty location looks only at every-location grids", "", "Compact", "sc-1", {}, "all-phone"},
        {"falls back to every location", "loc-3", "phone", "sc-1", {}, "all-phone"},
        {"an inactive grid is never found", "loc-2", "phone", "sc-9", {}, std::nullopt},
        {"a revenue group decides over the category", "loc-1", "tablet", "sc-1", "rg-1", "rg-grid"},
        {"exact case of the scope", "loc-1", "tablet", "SC-9", {}, std::nullopt},
        {"blank profile gives none", "loc-1", " ", "sc-1", {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findId(c.location, c.profile, c.category, c.revenueGroup), c.expected) << c.name;
    // A lookup needs a category or a revenue group and throws without both. The next line shows
    // that the profile is checked earlier: a blank one returns nothing even though the scope is
    // missing.
    EXPECT_THROW(findId("loc-1", "phone", std::nullopt), std::invalid_argument);
    EXPECT_EQ(findId("loc-1", "", std::nullopt), std::nullopt);
}

TEST_F(PosProductGridStore, SnapshotStoresTheLayoutAndItsSlotsInCellOrder) {
    apply(layoutSnapshot());
    const auto layout = run([](AppDatabase& d) {
        return PosProductGridLayoutRepository(d).findActiveLayout("tenant-1", "loc-1", "phone",
                                                                  QStringLiteral("sc-1"), std::nullopt);
    });
    const PosProductGridLayoutEntry expectedLayout{
        "grid-1",     "tenant-1", "loc-1",         "phone",        4, 2, true, "sc-1",
        std::nullopt, "Bar",      utc(2025, 1, 1), utc(2025, 1, 2)};
    EXPECT_EQ(layout, expectedLayout);
    // Slots come back by row and then column. The second one shows the defaults for absent fields:
    // the kind becomes sale_product and the others stay empty.
    const std::vector<PosProductGridSlotEntry> expectedSlots = {
        {0, 1, "prod-1", 4278190335LL, "modifier_product", "override_price", 150, utc(2025, 1, 1),
         utc(2025, 1, 1)},
        {1, 0, std::nullopt, std::nullopt, "sale_product", std::nullopt, std::nullopt, utc(2025, 1, 1),
         utc(2025, 1, 1)},
    };
    EXPECT_EQ(slots("grid-1"), expectedSlots);
    // An unknown layout id is not an error but gives an empty list.
    EXPECT_TRUE(slots("no-grid").empty());
}

TEST_F(PosProductGridStore, SnapshotWithoutAListOfSlotsEmptiesTheGrid) {
    // Anything other than a list with elements counts as no slots, including a map that has
    // content. The layout itself is still stored in each of these cases.
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> cases = {
        {"no slots key", [](Json& s) { s.erase("slots"); }},
        {"empty list", [](Json& s) { s["slots"] = Json::array(); }},
        {"a map",
         [](Json& s) {
             s["slots"] = Json::object({{"id", "s9"}});
         }},
        {"null", [](Json& s) { s["slots"] = nullptr; }},
    };
    for (const auto& [name, change] : cases) {
        // Restores the two slots before each case; otherwise the grid would already be empty after
        // the first and the later cases would prove nothing.
        apply(layoutSnapshot());
        ASSERT_EQ(slots("grid-1").size(), 2u);
        Json snapshot = layoutSnapshot();
        change(snapshot);
        apply(snapshot);
        EXPECT_TRUE(slots("grid-1").empty()) << name;
        // A count of 1 shows that applying the same id updates the layout row instead of adding
        // another.
        EXPECT_EQ(count("pos_product_grid_layouts"), 1) << name;
    }
}

TEST_F(PosProductGridStore, SnapshotValuesFollowTheirReaders) {
    // The existing row differs in tenant, size, active flag and times, so the read below shows
    // that the snapshot overwrites all of them, even created_at.
    exec("INSERT INTO pos_product_grid_layouts (id, tenant_id, location_id, viewport_profile, columns, rows, "
         "is_active, created_at, updated_at) VALUES ('grid-1', 'tenant-old', 'loc-1', 'phone', 1, 1, 0, 5, "
         "5)");
    Json snapshot = layoutSnapshot();
    // Shows the conversion of odd values: 4.9 columns are cut to 4 and a null isActive becomes 1.
    // The older profile key is stored as given, not turned into phone, and the empty location is
    // kept, which explains the double slash in the expected text.
    snapshot["columns"] = 4.9;
    snapshot["isActive"] = nullptr;
    snapshot["viewportProfile"] = "compact";
    snapshot["locationId"] = "";
    snapshot.erase("name");
    apply(snapshot);
    EXPECT_EQ(
        textAt(
            "SELECT tenant_id || '/' || location_id || '/' || viewport_profile || '/' || columns || '/' || "
            "is_active || '/' || created_at || '/' || IFNULL(name, 'null') FROM pos_product_grid_layouts "
            "WHERE id = ?",
            "grid-1"),
        QStringLiteral("tenant-1//compact/4/1/") + QString::number(secs(utc(2025, 1, 1))) + "/null");
}

TEST_F(PosProductGridStore, AFailingApplyLeavesTheStoredGridAsItWas) {
    apply(layoutSnapshot());
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        // Set when the snapshot reader must reject the input, with the start of its message; empty
        // when the database must refuse the rows.
        std::optional<std::string> messageStart;
    };
    // The first two cases get past the reader and clash in the database, one on the cell 0/1 that
    // s1 already holds and one on the slot id. The others are rejected for the type or absence of
    // a value. Unlike isActive, a locationId of null is an error.
    const std::vector<Case> cases = {
        {"two slots on one cell",
         [](Json& s) { s["slots"][1]["rowIndex"] = 0, s["slots"][1]["columnIndex"] = 1; }, std::nullopt},
        {"two slots with one id", [](Json& s) { s["slots"][1]["id"] = "s1"; }, std::nullopt},
        {"a slot element that is a text", [](Json& s) { s["slots"][1] = "s2"; },
         "screen_layout snapshot slot must be a Map, got String"},
        {"isActive as a number", [](Json& s) { s["isActive"] = 1; },
         "masterdata snapshot field \"isActive\""},
        {"slot without rowIndex", [](Json& s) { s["slots"][1].erase("rowIndex"); },
         "masterdata snapshot field \"rowIndex\""},
        {"locationId null", [](Json& s) { s["locationId"] = nullptr; },
         "masterdata snapshot field \"locationId\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json snapshot = layoutSnapshot();
        // The new name reveals a partial write: if the layout were updated before the failure and
        // not rolled back, the read below would give Nieuw instead of Bar.
        snapshot["name"] = "Nieuw";
        c.change(snapshot);
        try {
            apply(snapshot);
            ADD_FAILURE() << "no error";
        } catch (const MasterdataSnapshotStateError& error) {
            // Must come before the next line, which dereferences the optional; it also fails the
            // case if a database error was expected.
            ASSERT_TRUE(c.messageStart);
            // Searching backwards from position 0 can match only there, so this is a test for the
            // start of the message.
            EXPECT_EQ(std::string(error.what()).rfind(*c.messageStart, 0), 0u) << error.what();
        } catch (const sql::SqlError&) {
            EXPECT_FALSE(c.messageStart);
        }
        EXPECT_EQ(textAt("SELECT name FROM pos_product_grid_layouts WHERE id = ?", "grid-1"),
                  QStringLiteral("Bar"));
        EXPECT_EQ(slots("grid-1").size(), 2u);
    }
}

TEST_F(PosProductGridStore, ASlotIdOfAnotherGridFailsTheApply) {
    apply(layoutSnapshot());
    Json other = layoutSnapshot();
    other["id"] = "grid-2";
    // Keeps just s1, whose id already belongs to grid-1. Slot ids are unique across the whole
    // table, not per grid, so the insert has to fail.
    other["slots"] = Json::array({other["slots"][0]});
    EXPECT_THROW(apply(other), sql::SqlError);
    // Still 1, so the layout row of grid-2 was not left behind without its slots.
    EXPECT_EQ(count("pos_product_grid_layouts"), 1);
}

TEST_F(PosProductGridStore, TheCellIndexIsUniqueOnceAStoreHasRun) {
    // The unique cell index is not part of the CREATE TABLE text, so it is created here by an
    // explicit call before the inserts.
    run([](AppDatabase& d) { schema::ensurePosProductGridIndexes(d.connection()); });
    exec(
        "INSERT INTO pos_product_grid_slots (id, layout_id, row_index, column_index, created_at, updated_at) "
        "VALUES ('a', 'grid-x', 0, 0, 1, 1)");
    // The id differs from the first row and the cell is the same, so only the cell index can
    // refuse this insert.
    EXPECT_THROW(
        exec("INSERT INTO pos_product_grid_slots (id, layout_id, row_index, column_index, created_at, "
             "updated_at) VALUES ('b', 'grid-x', 0, 0, 1, 1)"),
        sql::SqlError);
    EXPECT_EQ(textAt("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?",
                     "idx_pos_product_grid_layouts_lookup"),
              QStringLiteral("idx_pos_product_grid_layouts_lookup"));
}

} // namespace pos_product_grid_test
