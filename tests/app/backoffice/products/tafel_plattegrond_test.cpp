// The floor plan editor's geometry and the tables tab's pure rules: the clamp, the free spot of a placed
// table, a drag on the grid (slow ones too), the size steps, the scale and font size, the tables not yet
// placed, a re-read during unsaved edits, which tables a plan save changes, a move, the seats text and the
// snapshot of a pulled portal table.

#include "app/backoffice/products/tables_management.h"
#include "app/backoffice/products/tafel_plattegrond.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace tafel_plattegrond_test {

using namespace venquil;

// Without x and y the table is not on the plan. Version 3 lets the tests tell a raised version (4)
// from a kept one, and no size is set, so the default of 120 by 120 comes into play.
TableFoundationEntry tafel(const QString& id, const QString& name, std::optional<qint64> x = std::nullopt,
                           std::optional<qint64> y = std::nullopt) {
    TableFoundationEntry t;
    t.id = id;
    t.tenantId = QStringLiteral("tenant-1");
    t.locationId = QStringLiteral("loc-1");
    t.name = name;
    t.planX = x;
    t.planY = y;
    t.isActive = true;
    t.version = 3;
    t.createdAt = QDateTime(QDate(2026, 1, 2), QTime(9, 0), Qt::UTC);
    t.updatedAt = t.createdAt;
    return t;
}

TEST(TafelPlattegrondTest, ClampHoldsValuesInsideTheBound) {
    struct Case {
        qint64 value, bound, expected;
    };
    // The bound can be negative, when a table is larger than the canvas; the result is then 0 and
    // not the bound. Values on the edges stay as they are.
    for (const Case& c :
         {Case{50, 100, 50}, Case{-5, 100, 0}, Case{150, 100, 100}, Case{5, -1, 0}, Case{0, 0, 0}})
        EXPECT_EQ(klemOpVlak(c.value, c.bound), c.expected) << c.value << " in " << c.bound;
}

TEST(TafelPlattegrondTest, APlacedTableLandsOnTheFreeSpotOfItsCount) {
    struct Case {
        std::size_t count;
        qint64 x, y;
    };
    // Eight columns 144 apart, starting at 40. Count 33 is row 4, column 1: x = 40 + 144 = 184 and
    // y = 40 + 4 * 144 = 616. Count 40 would come to y = 760, but a table of 120 has to end inside
    // 800, so it is held at 680.
    for (const Case& c : {Case{0, 40, 40}, Case{1, 184, 40}, Case{7, 1048, 40}, Case{8, 40, 184},
                          Case{33, 184, 616}, Case{40, 40, 680}, Case{47, 1048, 680}}) {
        const TafelPlekBewerking plek = nieuwePlek(QStringLiteral("t"), c.count, 1200, 800);
        EXPECT_EQ(plek,
                  (TafelPlekBewerking{QStringLiteral("t"), c.x, c.y, 120, 120, 0, QStringLiteral("rect")}))
            << "count " << c.count;
    }
}

TEST(TafelPlattegrondTest, ADragSnapsTheOffsetSinceItBeganToTheGrid) {
    const TafelPlekBewerking begin{QStringLiteral("t"), 40, 40, 120, 120, 0, QStringLiteral("rect")};
    struct Case {
        double dx, dy, scale;
        qint64 x, y;
    };
    // The distance is divided by the scale and the result lands on a grid of 10: 5 gives 50, but
    // -5 gives 40, as halves round upwards. At scale 0.5 a distance of 10 counts as 20. The
    // largest place is 1200 - 120 = 1080 by 800 - 120 = 680.
    for (const Case& c : {Case{2, 0, 1, 40, 40}, Case{4, -4, 1, 40, 40}, Case{5, 5, 1, 50, 50},
                          Case{-5, 0, 1, 40, 40}, Case{-6, 0, 1, 30, 40}, Case{10, 10, 0.5, 60, 60},
                          Case{-100, -100, 1, 0, 0}, Case{5000, 5000, 1, 1080, 680}}) {
        EXPECT_EQ(versleeptePlek(begin, c.dx, c.dy, c.scale, 1200, 800), std::make_pair(c.x, c.y))
            << c.dx << "," << c.dy << " at " << c.scale;
    }
    // A slow drag: 2 units per pointer step, counted from where the drag began, still moves the table.
    std::pair<qint64, qint64> at{40, 40};
    // Steps 1 and 2 (distances 2 and 4) still give 40; from step 3 (distance 6) it is 50. This
    // works because begin stays the same and only the distance grows.
    for (int step = 1; step <= 5; ++step)
        at = versleeptePlek(begin, 2.0 * step, 0, 1, 1200, 800);
    EXPECT_EQ(at, std::make_pair(qint64(50), qint64(40)));
    // A table larger than the canvas stays at 0.
    const TafelPlekBewerking huge{QStringLiteral("t"), 0, 0, 1300, 900, 0, QStringLiteral("rect")};
    // The room left is 1200 - 1300 = -100, a negative bound, which the clamp turns into 0.
    EXPECT_EQ(versleeptePlek(huge, 300, 300, 1, 1200, 800), std::make_pair(qint64(0), qint64(0)));
}

TEST(TafelPlattegrondTest, SizeStepsScaleAndFontSize) {
    // Each step is 20, and the test is on the size after the step: 60 may go to 40, but 40 may not
    // go to 20. Sizes that are not a multiple of 20 are allowed too, as the next lines show.
    EXPECT_TRUE(maatKanKleiner(60));
    EXPECT_FALSE(maatKanKleiner(40));
    EXPECT_TRUE(maatKanKleiner(50)); // then 30
    EXPECT_TRUE(maatKanGroter(590)); // then 610
    EXPECT_FALSE(maatKanGroter(600));
    // The scale is the available width divided by the canvas width, held between 0.2 and 1: 100 /
    // 1200 is about 0.08 and becomes 0.2, while 2400 / 1200 = 2 becomes 1. An infinite width also
    // gives 1.
    EXPECT_DOUBLE_EQ(plattegrondEditorSchaal(600, 1200), 0.5);
    EXPECT_DOUBLE_EQ(plattegrondEditorSchaal(100, 1200), 0.2);
    EXPECT_DOUBLE_EQ(plattegrondEditorSchaal(2400, 1200), 1.0);
    EXPECT_DOUBLE_EQ(plattegrondEditorSchaal(std::numeric_limits<double>::infinity(), 1200), 1.0);
    // The smaller of 0.22 times the size on the screen and 22 times the scale: 120 gives 26.4 and
    // is held at 22, 60 at scale 0.5 gives 13.2 and is held at 11, and 80 stays below the limit
    // with 17.6.
    EXPECT_DOUBLE_EQ(tafelNummerGrootte(120, 1), 22);
    EXPECT_DOUBLE_EQ(tafelNummerGrootte(60, 0.5), 11);
    EXPECT_DOUBLE_EQ(tafelNummerGrootte(80, 1), 80 * 0.22);
    EXPECT_EQ(rotatieKeuzes(90), (std::vector<qint64>{0, 45, 90, 135, 180, 225, 270, 315}));
    // A stored rotation outside the steps of 45 is added at the end, so it can still be shown as
    // the current choice.
    EXPECT_EQ(rotatieKeuzes(30).back(), 30);
}

TEST(TafelPlattegrondTest, FillingTheUnplacedTablesAndAReReadDuringEdits) {
    // Has an x but no y. A place needs both, so this table counts as not placed.
    TableFoundationEntry half = tafel(QStringLiteral("half"), QStringLiteral("3"), 100, std::nullopt);
    TableFoundationEntry sized = tafel(QStringLiteral("sized"), QStringLiteral("1"), 100, 200);
    sized.planWidth = 160;
    const std::vector<TableFoundationEntry> tafels{tafel(QStringLiteral("t10"), QStringLiteral("10")), half,
                                                   tafel(QStringLiteral("t9"), QStringLiteral("9")), sized};
    const std::vector<TafelPlekBewerking> plekken = vulPlekken(tafels);
    // Only "sized" has a full place. Its missing height is filled in with 120, while the stored
    // width of 160 is kept.
    ASSERT_EQ(plekken.size(), 1u);
    EXPECT_EQ(plekken[0],
              (TafelPlekBewerking{QStringLiteral("sized"), 100, 200, 160, 120, 0, QStringLiteral("rect")}));
    QStringList order;
    for (const TableFoundationEntry& t : nietOpPlattegrond(tafels, plekken))
        order << t.name;
    // The numbers are ordered by value; as plain text "10" would come before "3".
    EXPECT_EQ(order, (QStringList{"3", "9", "10"}));

    // Edited: "sized" moved, "t9" placed. The re-read drops "t10", adds "new" with its stored place.
    std::vector<TafelPlekBewerking> edited = plekken;
    edited[0].x = 400;
    edited.push_back(nieuwePlek(QStringLiteral("t9"), 1, 1200, 800));
    edited.push_back(nieuwePlek(QStringLiteral("t10"), 2, 1200, 800));
    const std::vector<TableFoundationEntry> reread{
        sized, tafel(QStringLiteral("t9"), QStringLiteral("9")),
        tafel(QStringLiteral("new"), QStringLiteral("11"), 500, 500)};
    // Three rules together: "sized" keeps the unsaved 400 although 100 is stored, "t9" stays
    // placed although the database has no place for it yet, and "t10" goes because the table
    // itself no longer exists.
    const std::vector<TafelPlekBewerking> merged = neemTafelsOver(edited, tafels, reread);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].x, 400);
    EXPECT_EQ(merged[1].tableId, "t9");
    EXPECT_EQ(merged[2],
              (TafelPlekBewerking{QStringLiteral("new"), 500, 500, 120, 120, 0, QStringLiteral("rect")}));
}

TEST(TafelPlattegrondTest, APlanSaveChangesOnlyTablesWhosePlacementDiffers) {
    TableFoundationEntry same = tafel(QStringLiteral("same"), QStringLiteral("1"), 40, 40);
    same.planWidth = 120;
    same.planHeight = 120;
    // The editor shows it as 120 by 120 while no size is stored. That difference alone makes a
    // save write it, as index 1 in the result.
    const TableFoundationEntry noSize = tafel(QStringLiteral("nosize"), QStringLiteral("2"), 200, 40);
    TableFoundationEntry removed = tafel(QStringLiteral("removed"), QStringLiteral("3"), 300, 300);
    removed.planWidth = 80;
    removed.planHeight = 80;
    removed.planRotation = 90;
    removed.planShape = QStringLiteral("round");
    const TableFoundationEntry unplaced = tafel(QStringLiteral("unplaced"), QStringLiteral("4"));
    const std::vector<TableFoundationEntry> tafels{same, noSize, removed, unplaced};
    std::vector<TafelPlekBewerking> plekken = vulPlekken(tafels);
    // Taking a table off the plan means leaving it out of the list; the save then has to clear its
    // stored place.
    std::erase_if(plekken, [](const TafelPlekBewerking& p) { return p.tableId == "removed"; });
    const QDateTime nu(QDate(2026, 12, 17), QTime(14, 0), Qt::UTC);

    const PlattegrondOpslag opslag = plattegrondOpslag(tafels, plekken, nu);
    // The result holds all the tables in their old order, and gewijzigd gives the indexes of those
    // to write. The other two are returned unchanged, with version 3.
    ASSERT_EQ(opslag.tafels.size(), 4u);
    EXPECT_EQ(opslag.gewijzigd, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(opslag.tafels[0], same);
    EXPECT_EQ(opslag.tafels[3], unplaced);
    const TableFoundationEntry& sized = opslag.tafels[1];
    EXPECT_EQ(sized.planWidth, 120);
    EXPECT_EQ(sized.planHeight, 120);
    EXPECT_EQ(sized.version, 4);
    EXPECT_EQ(sized.source, MasterdataSource::local);
    EXPECT_EQ(sized.updatedAt, nu);
    const TableFoundationEntry& off = opslag.tafels[2];
    // One check for four fields: if any of them still had a value, the table would be half on the
    // plan. Rotation and shape go back to their defaults as well.
    EXPECT_FALSE(off.planX || off.planY || off.planWidth || off.planHeight);
    EXPECT_EQ(off.planRotation, 0);
    EXPECT_EQ(off.planShape, "rect");
    // Nothing changed: nothing written.
    EXPECT_TRUE(plattegrondOpslag(opslag.tafels, vulPlekken(opslag.tafels), nu).gewijzigd.empty());
}

TEST(TafelPlattegrondTest, AMoveSwapsAndRenumbersEveryTable) {
    const QDateTime nu(QDate(2026, 12, 17), QTime(14, 0), Qt::UTC);
    std::vector<TableFoundationEntry> shown{tafel("a", "1", 10, 10), tafel("b", "2"), tafel("c", "3")};
    shown[0].sortOrder = 5;
    // The first table cannot go up and the last cannot go down. The empty result tells the caller
    // that there is nothing to store or send.
    EXPECT_TRUE(tafelsVerplaatst(shown, 0, -1, nu).empty());
    EXPECT_TRUE(tafelsVerplaatst(shown, 2, 1, nu).empty());
    const std::vector<TableFoundationEntry> moved = tafelsVerplaatst(shown, 1, -1, nu);
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0].id, "b");
    EXPECT_EQ(moved[1].id, "a");
    // Every table gets its index as sort order and a higher version, "c" too, although it keeps
    // its place. Numbers with gaps or duplicates, such as the 5 above, are gone after one move.
    for (std::size_t i = 0; i < moved.size(); ++i) {
        EXPECT_EQ(moved[i].sortOrder, qint64(i));
        EXPECT_EQ(moved[i].version, 4);
        EXPECT_EQ(moved[i].updatedAt, nu);
    }
    EXPECT_EQ(moved[1].planX, 10) << "the placement stays";
}

TEST(TafelPlattegrondTest, SeatsTextAndPulledPortalTables) {
    // Spaces around the number are ignored, but only a whole number counts. Anything else gives
    // nullopt instead of a guess or 0.
    EXPECT_EQ(stoelenUitTekst(QStringLiteral(" 6 ")), 6);
    EXPECT_EQ(stoelenUitTekst(QStringLiteral("vier")), std::nullopt);
    EXPECT_EQ(stoelenUitTekst(QStringLiteral("4.5")), std::nullopt);
    EXPECT_EQ(stoelenUitTekst(QString()), std::nullopt);

    const QDateTime nu(QDate(2026, 12, 17), QTime(14, 0), Qt::UTC);
    // Only the id is given and nothing is stored yet: required fields get a default, and optional
    // ones are left out instead of being set to null. Both times are the moment of the pull.
    const Json bare = tafelSnapshotUitPortaal(Json{{"id", "p1"}}, "tenant-1", "loc-1", nu, std::nullopt);
    EXPECT_EQ(bare["locationId"], "loc-1");
    EXPECT_EQ(bare["name"], "");
    EXPECT_EQ(bare["planRotation"], 0);
    EXPECT_EQ(bare["planShape"], "rect");
    EXPECT_EQ(bare["sortOrder"], 0);
    EXPECT_EQ(bare["isActive"], true);
    EXPECT_EQ(bare["version"], 0);
    EXPECT_EQ(bare["source"], "cloud");
    EXPECT_EQ(bare["createdAt"], bare["updatedAt"]);
    EXPECT_FALSE(bare.contains("floor") || bare.contains("label") || bare.contains("capacity"));

    TableFoundationEntry stored = tafel(QStringLiteral("p1"), QStringLiteral("1"));
    stored.floor = QStringLiteral("Boven");
    const Json item{{"id", "p1"},        {"number", "12"},       {"name", "Terras"}, {"seats", 4},
                    {"sectionId", "s1"}, {"planX", 40},          {"planY", 80},      {"planShape", "round"},
                    {"isActive", false}, {"locationId", nullptr}};
    // With a stored row the portal's values win, but what the portal does not send is kept: floor,
    // version 3 and the time of creation. A null locationId is accepted like a missing one.
    const Json kept = tafelSnapshotUitPortaal(item, "tenant-1", "loc-1", nu, stored);
    EXPECT_EQ(kept["name"], "12");
    EXPECT_EQ(kept["label"], "Terras");
    EXPECT_EQ(kept["capacity"], 4);
    EXPECT_EQ(kept["sectionId"], "s1");
    EXPECT_EQ(kept["planX"], 40);
    EXPECT_EQ(kept["planShape"], "round");
    EXPECT_EQ(kept["isActive"], false);
    EXPECT_EQ(kept["floor"], "Boven");
    EXPECT_EQ(kept["version"], 3);
    EXPECT_NE(kept["createdAt"], kept["updatedAt"]);

    // A wrong type, a missing id or a fraction where a whole number belongs makes the whole item
    // fail, so nothing is stored from a table that can only be read in part.
    for (const Json& wrong : {Json{{"id", 5}}, Json{{"number", "1"}}, Json{{"id", "p"}, {"seats", "vier"}},
                              Json{{"id", "p"}, {"isActive", "ja"}}, Json{{"id", "p"}, {"planX", 1.5}}})
        EXPECT_THROW(tafelSnapshotUitPortaal(wrong, "tenant-1", "loc-1", nu, std::nullopt),
                     std::invalid_argument)
            << wrong.dump();
}

} // namespace tafel_plattegrond_test
