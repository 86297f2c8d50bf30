/*
 * Feeds Json snapshots of screen categories and of product links to their repositories' upserts
 * and reads the stored rows back. The fixture's helpers run an upsert on the test database and
 * fetch a column of row sc-1 as text. The tests start from one valid snapshot per table and alter
 * single keys, so a differing result comes from that key. Required keys throw when missing, while
 * optional ones clear their column.
 */
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/menu/menu_test_support.h"
#include "core/repositories/catalogue/screen_category_repository.h"

using namespace venquil;

namespace screen_stores_test {

using namespace venquil::menu_test;

namespace {

// The colour is above 2147483647, the largest signed 32-bit number, so the tests using it also
// show that it is stored without being cut to an int.
Json categorySnapshot() {
    return Json{{"id", "sc-1"},
                {"tenantId", "tenant-1"},
                {"locationId", "loc-1"},
                {"name", "Bier"},
                {"tabColorArgb", 4294901760LL},
                {"sortOrder", 3},
                {"isActive", true},
                {"parentId", "sc-main"},
                {"createdAt", "2025-01-01T00:00:00Z"},
                {"updatedAt", "2025-01-02T00:00:00Z"}};
}

// The product is fixed to prod-1, so two link snapshots in one test always compete for the same
// product.
Json linkSnapshot(const char* category, int sortOrder, const char* createdAt) {
    return Json{{"productId", "prod-1"},
                {"categoryId", category},
                {"sortOrder", sortOrder},
                {"createdAt", createdAt}};
}

} // namespace

class ScreenCategoryStore : public MenuStoreTest {
protected:
    // The lambda holds its own copy of the snapshot. An exception from the upsert has to come out
    // of run unchanged, because the bad-snapshot tests expect its type here.
    void apply(const Json& s) {
        run([s](AppDatabase& d) { ScreenCategoryRepository(d).upsertFromSnapshot(s); });
    }
    void applyLink(const Json& s) {
        run([s](AppDatabase& d) { ProductScreenCategoryLinkRepository(d).upsertFromSnapshot(s); });
    }
    // The cast lets integer and text columns be compared as the same type, and NULL stays NULL and
    // reads as nullopt. The name is pasted into the SQL because a column name can't be bound, so
    // pass only fixed names.
    std::optional<QString> column(const std::string& name) {
        return textAt("SELECT CAST(" + name + " AS TEXT) FROM screen_categories WHERE id = ?", "sc-1");
    }
};

TEST_F(ScreenCategoryStore, SnapshotOverwritesAllButThePortalOnlyColumns) {
    // Each column that the snapshot carries starts with a different value here, so one that the
    // upsert skips shows up as a mismatch.
    exec("INSERT INTO screen_categories (id, tenant_id, location_id, name, tab_color_argb, sort_order, "
         "is_active, "
         "is_active_wide, parent_id, record_nr, created_at, updated_at) VALUES ('sc-1', 'tenant-old', NULL, "
         "'Oud', "
         "5, 0, 0, 0, NULL, 12, 1, 1)");
    apply(categorySnapshot());
    // The last three columns have no key in the snapshot: they keep the seeded 0 and 12, and the
    // NULL that came from leaving is_active_compact out of the insert.
    const std::vector<std::pair<std::string, std::optional<QString>>> expected = {
        {"tenant_id", "tenant-1"},
        {"location_id", "loc-1"},
        {"name", "Bier"},
        {"tab_color_argb", "4294901760"},
        {"sort_order", "3"},
        {"is_active", "1"},
        {"parent_id", "sc-main"},
        {"created_at", QString::number(secs(utc(2025, 1, 1)))},
        {"updated_at", QString::number(secs(utc(2025, 1, 2)))},
        {"is_active_wide", "0"},
        {"record_nr", "12"},
        {"is_active_compact", std::nullopt},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(column(name), value) << name;
}

TEST_F(ScreenCategoryStore, MissingOptionalKeysClearAndNumbersAreCut) {
    // This first apply fills the optional columns, so the NULLs below prove that an update clears
    // them.
    apply(categorySnapshot());
    Json snapshot = categorySnapshot();
    snapshot.erase("tabColorArgb");
    snapshot.erase("parentId");
    // An explicit null clears the column just as a missing key does.
    snapshot["locationId"] = nullptr;
    // The fraction is dropped, not rounded: 3.9 is stored as 3.
    snapshot["sortOrder"] = 3.9;
    snapshot["isActive"] = false;
    apply(snapshot);
    EXPECT_EQ(column("tab_color_argb"), std::nullopt);
    EXPECT_EQ(column("parent_id"), std::nullopt);
    EXPECT_EQ(column("location_id"), std::nullopt);
    EXPECT_EQ(column("sort_order"), QStringLiteral("3"));
    EXPECT_EQ(column("is_active"), QStringLiteral("0"));
    EXPECT_EQ(column("record_nr"), QStringLiteral("0"));
}

TEST_F(ScreenCategoryStore, ABadSnapshotWritesNothing) {
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> cases = {
        {"isActive 1", [](Json& s) { s["isActive"] = 1; }},
        {"sortOrder missing", [](Json& s) { s.erase("sortOrder"); }},
        {"name a number", [](Json& s) { s["name"] = 1; }},
    };
    for (const auto& [name, change] : cases) {
        Json snapshot = categorySnapshot();
        change(snapshot);
        EXPECT_THROW(apply(snapshot), MasterdataSnapshotStateError) << name;
    }
    // The right type with unreadable content gives the format error; a wrong type or missing key
    // above gives the state error.
    Json badDate = categorySnapshot();
    badDate["createdAt"] = "geen datum";
    EXPECT_THROW(apply(badDate), MasterdataSnapshotFormatError);
    EXPECT_EQ(count("screen_categories"), 0);
}

TEST_F(ScreenCategoryStore, SwitchingACategoryOffLeavesItsLinks) {
    apply(categorySnapshot());
    applyLink(linkSnapshot("sc-1", 1, "2025-01-01T00:00:00Z"));
    Json off = categorySnapshot();
    off["isActive"] = false;
    apply(off);
    EXPECT_EQ(count("product_screen_category_links"), 1);
}

TEST_F(ScreenCategoryStore, ALaterLinkSnapshotMovesTheProduct) {
    applyLink(linkSnapshot("sc-unknown", 4, "2025-01-01T00:00:00Z")); // category not stored: accepted
    // The product has a single link row, so category, sort order and creation time are all
    // replaced.
    applyLink(linkSnapshot("sc-2", 7, "2025-02-01T00:00:00Z"));
    EXPECT_EQ(count("product_screen_category_links"), 1);
    EXPECT_EQ(textAt("SELECT category_id || '/' || sort_order || '/' || created_at FROM "
                     "product_screen_category_links WHERE product_id = ?",
                     "prod-1"),
              QStringLiteral("sc-2/7/") + QString::number(secs(utc(2025, 2, 1))));
    Json cut = linkSnapshot("sc-2", 0, "2025-02-01T00:00:00Z");
    cut["sortOrder"] = 2.7;
    applyLink(cut);
    EXPECT_EQ(intAt("SELECT sort_order FROM product_screen_category_links WHERE product_id = ?", "prod-1"),
              2);
    Json bad = linkSnapshot("sc-2", 0, "2025-02-01T00:00:00Z");
    bad.erase("categoryId");
    EXPECT_THROW(applyLink(bad), MasterdataSnapshotStateError);
}

} // namespace screen_stores_test
