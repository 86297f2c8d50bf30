// The writer of the pulled screen categories on a real register file: the re-key by name, deletions,
// product links, fixed grids with their slot ids, colours, and the section rolled back on a bad row.

#include "core/database/app_database.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/portal_sync/pulled_row.h"
#include "core/portal_sync/pulled_screen_sections.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace pulled_screen_sections_test {

using venquil::testing::TempAppDatabase;

namespace {

// kFirst lies well before kRun, so a timestamp shows which run wrote it: tests seed with kFirst,
// send again with kRun, and then expect createdAt to keep the first and updatedAt to carry the
// second.
const QDateTime kFirst = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
const QDateTime kRun = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// The tests feed JSON through apply and read the tables back with the four list readers, so they
// check stored rows and not return values. GoogleTest builds a new fixture object for every
// TEST_F, which gives each test its own db member.
class PulledScreenCategoriesTest : public ::testing::Test {
protected:
    // Runs one pull for tenant-1 and loc-1. A PulledRowError is not caught here: it leaves through
    // db.run and reaches the test, which the rollback test depends on.
    void apply(const std::string& body, const QDateTime& at = kRun) {
        db.run([&](AppDatabase& d) {
            applyPulledScreenCategories(
                Json::parse(body), PortalPullRun{at, QStringLiteral("tenant-1"), QStringLiteral("loc-1")}, d);
        });
    }
    // The order text is joined straight into the SQL, so pass only fixed column names. An order is
    // needed because the tests address rows by position, and without ORDER BY SQLite promises
    // none.
    template <typename Row> std::vector<Row> all(const db::Table<Row>& table, const std::string& order) {
        return db.run([&](AppDatabase& d) { return table.select(d.connection(), "ORDER BY " + order); });
    }
    std::vector<schema::ScreenCategory> categories() { return all(schema::screenCategoriesTable(), "id"); }
    std::vector<schema::ProductScreenCategoryLink> links() {
        return all(schema::productScreenCategoryLinksTable(), "product_id");
    }
    std::vector<schema::PosProductGridLayout> layouts() {
        return all(schema::posProductGridLayoutsTable(), "id");
    }
    std::vector<schema::PosProductGridSlot> slots() { return all(schema::posProductGridSlotsTable(), "id"); }

    TempAppDatabase db;
};

} // namespace

// The names differ in case and in a trailing space, "Dranken " against "dranken", and must still
// count as the same category.
TEST_F(PulledScreenCategoriesTest, ALocalCategoryKnownByNameTakesThePortalsIdWithItsLinksAndGrids) {
    apply(R"({"categories":[{"id":"A","name":"Dranken "},{"id":"C","name":"Eten"}],
              "links":[{"productId":"p1","categoryId":"A"}],
              "gridLayouts":[{"id":"L1","categoryId":"A","viewportProfile":"wide","columns":4,"rows":3}]})",
          kFirst);
    // This body sends no links and no grids. If the link and the layout point to B afterwards, the
    // re-key of the category moved them, not a fresh write.
    apply(R"({"categories":[{"id":"B","name":"dranken","tabColorHex":"#a1b2c3","isActiveWide":false}]})");
    const auto stored = categories();
    // Two rows and not three: A became B instead of staying beside a newly inserted B.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].id, "B");
    // Six hexadecimal digits get a full alpha byte in front, so a1b2c3 is stored as 0xFFA1B2C3.
    EXPECT_EQ(stored[0].tabColorArgb, 0xFFA1B2C3);
    // The per-format flags have three states: a sent false is stored as false and an absent key as
    // null. The general isActive has no such third state here and becomes true when absent.
    EXPECT_EQ(stored[0].isActiveWide, false);
    EXPECT_EQ(stored[0].isActiveCompact, std::nullopt);
    EXPECT_TRUE(stored[0].isActive);
    EXPECT_EQ(stored[1].id, "C"); // not in the export: stays
    ASSERT_EQ(links().size(), 1u);
    EXPECT_EQ(links()[0].categoryId, "B");
    ASSERT_EQ(layouts().size(), 1u);
    EXPECT_EQ(layouts()[0].categoryId, std::optional<QString>("B"));

    // Two portal categories of one name: the later id wins the re-key.
    apply(R"({"categories":[{"id":"E1","name":"Eten"},{"id":"E2","name":"eten"}],
              "links":[{"productId":"p2","categoryId":"C"}]})");
    // The stored C was named "Eten", which both E1 and E2 match. Only one of them can take over
    // its row and the other is added, so C is gone and B, absent from this export, remains.
    QStringList ids;
    for (const auto& category : categories())
        ids << category.id;
    EXPECT_EQ(ids, (QStringList{"B", "E1", "E2"}));
}

TEST_F(PulledScreenCategoriesTest, DeletionsLinksAndColours) {
    // One body covers several rules: a colour without a leading hash, a category that is both sent
    // and deleted, a number among the deleted ids that must not fail the section, and two links
    // for the same product.
    apply(R"({"categories":[{"id":"c1","name":"Bier","tabColorHex":"A1B2C3","sortOrder":2,"recordNr":5},
                            {"id":"c2","name":"Wijn","tabColorHex":"#abc"},{"id":"c3","name":"Fris","tabColorHex":""}],
              "deletedCategoryIds":["c2", 4],
              "links":[{"productId":"p1","categoryId":"c1","sortOrder":3},{"productId":"p1","categoryId":"c3"}]})",
          kFirst);
    const auto stored = categories();
    EXPECT_EQ(stored[0].tabColorArgb, 0xFFA1B2C3);
    EXPECT_EQ(stored[0].recordNr, 5);
    // A short form such as #abc is stored as no colour. It is not expanded to six digits and does
    // not fail the section.
    EXPECT_EQ(stored[1].tabColorArgb, std::nullopt);
    EXPECT_FALSE(stored[1].isActive); // in both lists: ends inactive
    EXPECT_EQ(stored[2].tabColorArgb, std::nullopt);
    // A product has one link here. The link to c1 with sortOrder 3 gives way to the one to c3,
    // whose missing sortOrder becomes 0 and does not inherit the 3.
    ASSERT_EQ(links().size(), 1u);
    EXPECT_EQ(links()[0].categoryId, "c3"); // the later link of a product wins
    EXPECT_EQ(links()[0].sortOrder, 0);

    // Sent again: creation times stay.
    apply(R"({"categories":[{"id":"c1","name":"Bier 2"}],"links":[{"productId":"p1","categoryId":"c1"}]})");
    EXPECT_EQ(categories()[0].name, "Bier 2");
    EXPECT_EQ(categories()[0].createdAt, kFirst);
    EXPECT_EQ(categories()[0].updatedAt, kRun);
    // The link went from c3 back to c1 and still has its first creation time, so a product's link
    // is updated in place when its category changes.
    EXPECT_EQ(links()[0].createdAt, kFirst);

    // Nothing sent: nothing changes.
    const auto before = categories();
    // An empty list does not mean "remove everything"; taking a category out of use goes through
    // deletedCategoryIds, as above.
    apply(R"({"categories":[],"links":[],"gridLayouts":[]})");
    EXPECT_EQ(categories(), before);
}

TEST_F(PulledScreenCategoriesTest, GridsReplaceTheirPlaceAndTheirSlots) {
    // The old grid is inserted directly: tenant-1, loc-1, compact and no category. That is the
    // same place the pulled L1 will claim under another id, and its slot shows whether slots go
    // along with their grid.
    db.run([](AppDatabase& d) {
        schema::PosProductGridLayout old;
        old.id = QStringLiteral("old");
        old.tenantId = QStringLiteral("tenant-1");
        old.locationId = QStringLiteral("loc-1");
        old.viewportProfile = QStringLiteral("compact");
        old.columns = 2;
        old.rows = 2;
        old.createdAt = kFirst;
        old.updatedAt = kFirst;
        schema::posProductGridLayoutsTable().insert(d.connection(), old);
        schema::PosProductGridSlot slot;
        slot.id = QStringLiteral("old_0_0");
        slot.layoutId = QStringLiteral("old");
        slot.createdAt = kFirst;
        slot.updatedAt = kFirst;
        schema::posProductGridSlotsTable().insert(d.connection(), slot);
    });
    // L1 sends no locationId and gets loc-1 from the run, which makes it collide with the old
    // grid. L2 names its own location, category and format, so it takes a different place and is
    // simply added.
    apply(
        R"({"gridLayouts":[{"id":"L1","tenantId":"tenant-1","viewportProfile":"compact","columns":4,"rows":3,
                              "slots":[{"rowIndex":0,"colIndex":3,"productId":"p1","buttonColorHex":"#00ff00"},
                                       {"id":"s2","rowIndex":1,"colIndex":0}]},
                             {"id":"L2","locationId":"loc-2","categoryId":"c1","viewportProfile":"wide",
                              "columns":5,"rows":4}]})");
    // The location's grid without category of the same format was replaced, with its slots.
    const auto grids = layouts();
    ASSERT_EQ(grids.size(), 2u);
    EXPECT_EQ(grids[0].id, "L1");
    EXPECT_EQ(grids[0].locationId, "loc-1");
    EXPECT_EQ(grids[0].categoryId, std::nullopt);
    EXPECT_EQ(grids[0].columns, 4);
    EXPECT_TRUE(grids[0].isActive);
    EXPECT_EQ(grids[1].locationId, "loc-2");
    const auto cells = slots();
    ASSERT_EQ(cells.size(), 2u);
    // A slot sent without an id gets one built from layout, row and column: L1, row 0, column 3
    // gives L1_0_3. The second slot brings its own id, s2, and keeps it.
    EXPECT_EQ(cells[0].id, "L1_0_3");
    EXPECT_EQ(cells[0].productId, std::optional<QString>("p1"));
    EXPECT_EQ(cells[0].tileColorArgb, 0xFF00FF00);
    // The tile kind was not sent; this is the default.
    EXPECT_EQ(cells[0].tileKind, "sale_product");
    EXPECT_EQ(cells[1].id, "s2");
    EXPECT_EQ(cells[1].columnIndex, 0);

    // Sent again with one slot: the other slot goes, the grid keeps its creation time.
    apply(
        R"({"gridLayouts":[{"id":"L1","tenantId":"tenant-1","viewportProfile":"compact","columns":4,"rows":3,
                              "slots":[{"rowIndex":0,"colIndex":3}]}]})",
        kRun.addSecs(60));
    // This run is a minute later than the one that created L1, so a grid that was deleted and
    // inserted anew would show the later time here.
    EXPECT_EQ(layouts()[0].createdAt, kRun);
    ASSERT_EQ(slots().size(), 1u);
    EXPECT_EQ(slots()[0].createdAt, kRun);
    // The slot kept its row through the derived id L1_0_3, but its contents are replaced as a
    // whole: a productId that is no longer sent clears the stored p1.
    EXPECT_EQ(slots()[0].productId, std::nullopt);
}

TEST_F(PulledScreenCategoriesTest, ABadRowRollsTheSectionBackIncludingTheReKey) {
    apply(R"({"categories":[{"id":"A","name":"Dranken"}],"links":[{"productId":"p1","categoryId":"A"}]})",
          kFirst);
    const auto before = categories();
    const auto linksBefore = links();
    struct Case {
        const char* body;
        const char* error;
    };
    // In each case category B carries the name of the stored A, so a partly applied section would
    // leave traces of the re-key. The failures sit in a category, a link and a grid in turn. A
    // link row has no id to report, hence id=?.
    const Case cases[] = {
        {R"({"categories":[{"id":"B","name":"Dranken","tabColorHex":"#12345g"}]})",
         "section=screen_categories id=B key=tabColorHex expected=hexadecimal colour"},
        {R"({"categories":[{"id":"B","name":"Dranken"}],"links":[{"productId":"p1"}]})",
         "section=screen_categories id=? key=categoryId expected=text"},
        {R"({"categories":[{"id":"B","name":"Dranken"}],
             "gridLayouts":[{"id":"L1","viewportProfile":"wide","columns":4}]})",
         "section=screen_categories id=L1 key=rows expected=integer"},
    };
    for (const Case& c : cases) {
        // Stays empty when nothing is thrown, so a body that is wrongly accepted fails the
        // comparison below as well.
        QString error;
        try {
            apply(c.body);
        } catch (const PulledRowError& e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(error, c.error) << c.body;
        // The same snapshot serves every case, because each failed run must leave the tables
        // exactly as it found them for the next one.
        EXPECT_EQ(categories(), before) << c.body;
        EXPECT_EQ(links(), linksBefore) << c.body;
    }
}

} // namespace pulled_screen_sections_test
