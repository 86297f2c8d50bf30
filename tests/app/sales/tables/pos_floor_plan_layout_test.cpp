// Where the floor plan puts the tables (stored places, the grid of the others), the canvas height, the
// width the sheet lays out at, and how the view scales places and texts.

#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/tables/pos_floor_plan.h"

#include <gtest/gtest.h>

#include <limits>

using namespace venquil;

namespace pos_floor_plan_layout_test {

TafelPlekInvoer los(const char* id, const char* naam) {
    return {QString::fromLatin1(id), QString::fromLatin1(naam)};
}

TafelPlekInvoer geplaatst(const char* id, qint64 x, qint64 y, std::optional<qint64> b = std::nullopt,
                          std::optional<qint64> h = std::nullopt) {
    TafelPlekInvoer t = los(id, id);
    t.x = x;
    t.y = y;
    t.breedte = b;
    t.hoogte = h;
    return t;
}

std::vector<std::pair<double, double>> hoeken(const std::vector<TafelPlek>& plekken) {
    std::vector<std::pair<double, double>> out;
    for (const TafelPlek& p : plekken)
        out.emplace_back(p.x, p.y);
    return out;
}

TEST(PosFloorPlanLayoutTest, UnplacedTablesFillAGridOfTheOfferedWidth) {
    // 500 units offered: 4 columns, layout width 632; the placement gets 4 columns too.
    std::vector<TafelPlekInvoer> invoer;
    for (int i = 1; i <= 6; ++i)
        invoer.push_back(los(qPrintable(QStringLiteral("t%1").arg(i)), qPrintable(QString::number(i))));
    const double breedte = plattegrondLayoutBreedte(invoer, 1200, 500);
    EXPECT_DOUBLE_EQ(breedte, 632);
    const std::vector<TafelPlek> plekken = berekenTafelPlekken(invoer, breedte);
    EXPECT_EQ(hoeken(plekken), (std::vector<std::pair<double, double>>{
                                   {40, 40}, {184, 40}, {328, 40}, {472, 40}, {40, 184}, {184, 184}}));
    EXPECT_EQ(plekken[0].breedte, 120);
    EXPECT_DOUBLE_EQ(benodigdeVlakHoogte(plekken, 0), 184 + 120 + 40);
    // A narrow sheet still gets two columns.
    EXPECT_DOUBLE_EQ(plattegrondLayoutBreedte(invoer, 1200, 150), 344);
}

TEST(PosFloorPlanLayoutTest, ColumnCountByLayoutWidth) {
    // floor((width - 80 + 24) / 144), at least 1 and at most 99; told by where the first table of the
    // second row lands.
    struct Case {
        double breedte;
        int kolommen;
    };
    const Case cases[] = {{0, 1}, {80, 1}, {263, 1}, {368, 2}, {632, 4}, {20000, 99}};
    std::vector<TafelPlekInvoer> invoer;
    for (int i = 0; i < 100; ++i)
        invoer.push_back(los(qPrintable(QStringLiteral("t%1").arg(i)), qPrintable(QString::number(i))));
    for (const Case& c : cases) {
        const std::vector<TafelPlek> plekken = berekenTafelPlekken(invoer, c.breedte);
        ASSERT_EQ(plekken.size(), invoer.size());
        const TafelPlek& eersteVanRij2 = plekken[std::size_t(c.kolommen)];
        EXPECT_EQ(eersteVanRij2.x, 40) << c.breedte;
        EXPECT_EQ(eersteVanRij2.y, 184) << c.breedte;
        EXPECT_EQ(plekken[std::size_t(c.kolommen - 1)].y, 40) << c.breedte;
    }
}

TEST(PosFloorPlanLayoutTest, StoredPlacesStayAndTheGridStartsBelowThem) {
    TafelPlekInvoer rond = geplaatst("p2", 300, 0, 160, 80);
    rond.rotatie = 45;
    rond.rond = true;
    TafelPlekInvoer alleenX = los("half", "Tafel 10");
    alleenX.x = 500; // x without y: laid out in the grid
    const std::vector<TafelPlek> plekken =
        berekenTafelPlekken({geplaatst("p1", 0, 0), los("n10", "10"), rond, alleenX, los("n9", "9")}, 1200);
    ASSERT_EQ(plekken.size(), 5u);
    // Stored first in input order, a missing size drawn 120 × 120, rotation and shape passed on.
    EXPECT_EQ(plekken[0], (TafelPlek{"p1", 0, 0, 120, 120, 0, false}));
    EXPECT_EQ(plekken[1], (TafelPlek{"p2", 300, 0, 160, 80, 45, true}));
    // Then the grid from y = 0 + 120 + 24, in natural name order: 9, 10, "Tafel 10".
    EXPECT_EQ(plekken[2].tableId, QStringLiteral("n9"));
    EXPECT_EQ(plekken[3].tableId, QStringLiteral("n10"));
    EXPECT_EQ(plekken[4].tableId, QStringLiteral("half"));
    EXPECT_EQ(hoeken({plekken[2], plekken[3], plekken[4]}),
              (std::vector<std::pair<double, double>>{{40, 144}, {184, 144}, {328, 144}}));
    EXPECT_DOUBLE_EQ(benodigdeVlakHoogte(plekken, 800), 800);
    EXPECT_DOUBLE_EQ(benodigdeVlakHoogte(plekken, 0), 144 + 120 + 40);
    EXPECT_TRUE(berekenTafelPlekken({}, 1200).empty());
}

TEST(PosFloorPlanLayoutTest, SheetCanvasFollowsTheSectionAndThePlacedTables) {
    PosTableView placed;
    placed.id = QStringLiteral("a");
    placed.name = QStringLiteral("1");
    placed.planX = 100;
    placed.planY = 50;
    placed.planWidth = 200;
    placed.planHeight = 100;
    PosTableView loose;
    loose.id = QStringLiteral("b");
    loose.name = QStringLiteral("2");
    const auto maak = [](const PosTableView& t) {
        PosPlattegrondTafel tafel;
        tafel.naam = t.name;
        return tafel;
    };
    // With a placed table: the section's canvas; the layout width is the width at the 0.45 floor.
    const PosPlattegrond plan = bouwPlattegrond({placed, loose}, 2000, 900, 450, maak);
    EXPECT_EQ(plan.vlakBreedte, 2000);
    EXPECT_EQ(plan.minimumHoogte, 900);
    ASSERT_EQ(plan.tafels.size(), 2u);
    EXPECT_EQ(plan.tafels[0].plek, (TafelPlek{"a", 100, 50, 200, 100, 0, false}));
    EXPECT_EQ(plan.tafels[1].plek.y, 50 + 100 + 24);
    EXPECT_EQ(plan.tafels[1].naam, QStringLiteral("2"));
    // All unplaced, no section: the grid's own width and no minimum height.
    const PosPlattegrond grid = bouwPlattegrond({loose}, std::nullopt, std::nullopt, 500, maak);
    EXPECT_EQ(grid.vlakBreedte, 632);
    EXPECT_EQ(grid.minimumHoogte, 0);
    // No usable width: the canvas width.
    EXPECT_EQ(plattegrondLayoutBreedte({}, 1200, std::numeric_limits<double>::infinity()), 1200);
    EXPECT_EQ(plattegrondLayoutBreedte({}, 1200, 0), 1200);
}

TEST(PosFloorPlanLayoutTest, ScaleIsHeldBetweenTheFloorAndOne) {
    struct Case {
        double beschikbaar;
        double vlak;
        double schaal;
    };
    const Case cases[] = {
        {600, 1200, 0.5},  {300, 1200, 0.45},
        {2400, 1200, 1.0}, {std::numeric_limits<double>::infinity(), 1200, 1.0},
        {600, 0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(posFloorPlanSchaal(c.beschikbaar, c.vlak), c.schaal)
            << c.beschikbaar << " " << c.vlak;
}

TEST(PosFloorPlanLayoutTest, ViewScalesPlacesAndTextsFromTheSmallerSide) {
    auto tafel = [](double x, double y, double b, double h, qint64 rotatie, bool rond) {
        PosPlattegrondTafel t;
        t.plek = {QStringLiteral("t"), x, y, b, h, rotatie, rond};
        return t;
    };
    EXPECT_TRUE(posFloorPlanViewLayout({}, 1200, 800, 600).items.empty());

    // Scale 0.5: a 200 × 100 table becomes 100 × 50; texts from 50: 11 (22 % = 11), 10 (8 → 10), 9 (6.5 → 9).
    const PosFloorPlanViewLayout half =
        posFloorPlanViewLayout({tafel(100, 200, 200, 100, 360, false)}, 1200, 800, 600);
    EXPECT_DOUBLE_EQ(half.schaal, 0.5);
    EXPECT_DOUBLE_EQ(half.breedte, 600);
    EXPECT_DOUBLE_EQ(half.hoogte, 400);
    ASSERT_EQ(half.items.size(), 1u);
    const PosFloorPlanViewItem& a = half.items[0];
    EXPECT_EQ((std::vector<double>{a.x, a.y, a.breedte, a.hoogte}), (std::vector<double>{50, 100, 100, 50}));
    EXPECT_EQ(a.rotatie, 0); // a multiple of 360 is drawn unrotated
    EXPECT_EQ(a.hoekRadius, 8);
    EXPECT_DOUBLE_EQ(a.naamGrootte, 11);
    EXPECT_DOUBLE_EQ(a.klantnaamGrootte, 10);
    EXPECT_DOUBLE_EQ(a.regelGrootte, 9);

    // Scale 1: a 90 × 90 round table: 19.8, 14.4, 11.7; a 160 one hits the upper bounds 24, 17, 13.
    const PosFloorPlanViewLayout full = posFloorPlanViewLayout(
        {tafel(0, 0, 90, 90, 30, true), tafel(0, 700, 160, 160, 0, false)}, 1200, 0, 1300);
    EXPECT_DOUBLE_EQ(full.schaal, 1.0);
    EXPECT_DOUBLE_EQ(full.hoogte, 700 + 160 + 40); // the tables need more than the minimum
    const PosFloorPlanViewItem& r = full.items[0];
    EXPECT_EQ(r.rotatie, 30);
    EXPECT_TRUE(r.rond);
    EXPECT_DOUBLE_EQ(r.hoekRadius, 45);
    EXPECT_NEAR(r.naamGrootte, 19.8, 1e-9);
    EXPECT_NEAR(r.klantnaamGrootte, 14.4, 1e-9);
    EXPECT_NEAR(r.regelGrootte, 11.7, 1e-9);
    const PosFloorPlanViewItem& g = full.items[1];
    EXPECT_DOUBLE_EQ(g.naamGrootte, 24);
    EXPECT_DOUBLE_EQ(g.klantnaamGrootte, 17);
    EXPECT_DOUBLE_EQ(g.regelGrootte, 13);
}

TEST(PosFloorPlanLayoutTest, OnlyRotationsThatAreNoWholeTurnTurnTheTile) {
    struct Case {
        qint64 rotatie;
        qint64 getekend;
    };
    const Case cases[] = {{0, 0}, {360, 0}, {-360, 0}, {720, 0}, {45, 45}, {-45, -45}, {405, 405}};
    for (const Case& c : cases) {
        PosPlattegrondTafel t;
        t.plek = {QStringLiteral("t"), 0, 0, 100, 100, c.rotatie, false};
        const PosFloorPlanViewLayout layout = posFloorPlanViewLayout({t}, 1200, 0, 1500);
        ASSERT_EQ(layout.items.size(), 1u);
        EXPECT_EQ(layout.items[0].rotatie, c.getekend) << c.rotatie;
        // A plan narrower than the space is drawn at its own size.
        EXPECT_DOUBLE_EQ(layout.schaal, 1.0);
        EXPECT_DOUBLE_EQ(layout.breedte, 1200);
    }
}

TEST(PosFloorPlanLayoutTest, TableViewWithoutAnyPlanValuesCountsAsUnplaced) {
    PosTableView table;
    table.id = QStringLiteral("t");
    table.name = QStringLiteral("5");
    table.planShape = QStringLiteral("round");
    table.planRotation = 90;
    TafelPlekInvoer invoer = tafelPlekInvoerVoor(table);
    EXPECT_FALSE(invoer.x.has_value());
    EXPECT_FALSE(invoer.breedte.has_value());
    EXPECT_TRUE(invoer.rond);
    EXPECT_EQ(invoer.rotatie, 90);
    table.planY = 30;
    invoer = tafelPlekInvoerVoor(table);
    EXPECT_EQ(invoer.x, 0);
    EXPECT_EQ(invoer.y, 30);
    EXPECT_FALSE(invoer.hoogte.has_value());
}

} // namespace pos_floor_plan_layout_test
