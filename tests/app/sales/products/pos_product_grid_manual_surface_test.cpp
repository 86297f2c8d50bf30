/*
 * Checks the plain functions behind the product grid: turning stored slots into a full list of
 * cells, reflowing a layout into another size, and working out tile sizes for an area. Small
 * builders make the input in memory, so no database or screen is needed. The cell tests lean on
 * row-by-row order: a place has index row times columns plus column.
 */
#include "app/sales/products/pos_product_grid_manual_surface.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_product_grid_manual_surface_test {

PosProductView product(const char* id, qint64 price, const char* role = "normal") {
    PosProductView view;
    view.id = QString::fromLatin1(id);
    view.name = view.id;
    view.priceCents = price;
    view.productRole = QString::fromLatin1(role);
    return view;
}

// Takes the row before the column, while layout() below takes columns before rows.
PosProductGridSlotEntry slot(qint64 row, qint64 column, std::optional<QString> productId,
                             QString kind = QStringLiteral("sale_product"),
                             std::optional<QString> priceMode = std::nullopt,
                             std::optional<qint64> overridePrice = std::nullopt) {
    PosProductGridSlotEntry entry;
    entry.rowIndex = row;
    entry.columnIndex = column;
    entry.productId = std::move(productId);
    entry.tileKind = std::move(kind);
    entry.modifierPriceMode = std::move(priceMode);
    entry.modifierOverridePriceCents = overridePrice;
    return entry;
}

PosProductGridLayoutEntry layout(qint64 columns, qint64 rows) {
    PosProductGridLayoutEntry entry;
    entry.id = QStringLiteral("grid-1");
    entry.viewportProfile = QStringLiteral("wide_16_9");
    entry.columns = columns;
    entry.rows = rows;
    entry.isActive = true;
    entry.categoryId = QStringLiteral("cat-1");
    return entry;
}

// With 4 columns, slot (2, 3) lands at index 2 * 4 + 3 = 11 and slot (3, 1) at 13. Index 19 is the
// last place, which no slot names.
TEST(PosManualGridCells, EmptyPlacesKindsAndPrices) {
    const QHash<QString, PosProductView> byId{{QStringLiteral("cola"), product("cola", 325)},
                                              {QStringLiteral("mayo"), product("mayo", 50, "condiment")},
                                              {QStringLiteral("both"), product("both", 80, "both")}};
    std::vector<PosProductGridSlotEntry> slots{
        slot(0, 0, QStringLiteral("cola")),
        slot(0, 1, QStringLiteral("   ")),  // blank product id
        slot(2, 3, QStringLiteral("gone")), // product no longer sold
        slot(1, 0, QStringLiteral("mayo")), // condiment on a sale slot: a modifier tile
        slot(1, 1, QStringLiteral("mayo"), QStringLiteral("modifier_product"), QStringLiteral(" free ")),
        slot(1, 2, QStringLiteral("mayo"), QStringLiteral("modifier_product"),
             QStringLiteral("override_price")),
        slot(1, 3, QStringLiteral("mayo"), QStringLiteral("modifier_product"),
             QStringLiteral("override_price"), 75),
        slot(3, 0, QStringLiteral("both")), // role "both" stays a sale tile
        slot(3, 1, QStringLiteral("cola")),
        slot(3, 1, QStringLiteral("mayo")), // the later slot on a place wins
        slot(9, 9, QStringLiteral("cola")), // outside the grid: ignored
    };
    slots[0].tileColorArgb = 0xFF112233;
    const auto cells = buildManualProductGridCells(layout(4, 5), byId, slots);
    // The cases below index up to 19, so a shorter list has to stop the test here.
    ASSERT_EQ(cells.size(), 20);

    struct Case {
        int index;
        bool empty;
        const char* kind;
        std::optional<qint64> price;
    };
    // Index 5 is free despite the spaces around its mode, so it costs 0. Index 6 overrides without
    // an amount and also gives 0, not the product's own 50; index 7 has an amount and gives 75.
    // Index 13 holds the later mayo, a modifier at 50 although its slot says sale_product. Empty
    // cells report sale_product and no price.
    const Case cases[] = {
        {0, false, "sale_product", 325},          {1, true, "sale_product", std::nullopt},
        {11, true, "sale_product", std::nullopt}, {4, false, "modifier_product", 50},
        {5, false, "modifier_product", 0},        {6, false, "modifier_product", 0},
        {7, false, "modifier_product", 75},       {12, false, "sale_product", 80},
        {13, false, "modifier_product", 50},      {19, true, "sale_product", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(cells[c.index].isEmpty, c.empty);
        EXPECT_EQ(cells[c.index].tileKind, QString::fromLatin1(c.kind));
        EXPECT_EQ(cells[c.index].displayPriceCents, c.price);
    }
    EXPECT_EQ(cells[0].tileColorArgb, 0xFF112233);
    EXPECT_EQ(cells[5].modifierPriceMode, QStringLiteral(" free ")); // copied as stored
}

// Each dimension is clamped by itself: 0 by -3 becomes 1 by 1, and 500 by 2 becomes 99 by 2.
TEST(PosManualGridCells, DimensionsAreKeptWithinOneToNinetyNine) {
    const QHash<QString, PosProductView> byId{{QStringLiteral("cola"), product("cola", 325)}};
    EXPECT_EQ(buildManualProductGridCells(layout(0, -3), byId, {}).size(), 1);
    EXPECT_EQ(buildManualProductGridCells(layout(500, 2), byId, {}).size(), 99 * 2);
    // Column 150 exists in the requested 200 but not in the 99 that remain, so the slot is dropped
    // and no cell is filled.
    const auto cells =
        buildManualProductGridCells(layout(200, 1), byId, {slot(0, 150, QStringLiteral("cola"))});
    EXPECT_TRUE(std::all_of(cells.begin(), cells.end(), [](const auto& c) { return c.isEmpty; }));
}

// The slots come in unsorted. Read by row and then column, the filled ones are a (0, 0), b (0, 5)
// and c (1, 2); the null and the blank product drop out, and the rest close up to columns 0, 1 and
// 2 of the first row.
TEST(PosManualGridDerive, ReflowsFilledSlotsIntoTheProfile) {
    std::vector<PosProductGridSlotEntry> slots{
        slot(1, 2, QStringLiteral("c")), slot(0, 5, QStringLiteral("b")), slot(0, 3, std::nullopt),
        slot(0, 0, QStringLiteral("a")), slot(0, 4, QStringLiteral(" "))};
    const auto [derived, placed] = deriveInheritedGridForProfile(layout(8, 4), slots, 4, 6);
    EXPECT_EQ(derived.columns, 4);
    EXPECT_EQ(derived.rows, 6);
    EXPECT_EQ(derived.id, QStringLiteral("grid-1"));
    EXPECT_EQ(derived.viewportProfile, QStringLiteral("wide_16_9"));
    ASSERT_EQ(placed.size(), 3u);
    const std::pair<qint64, qint64> places[] = {{0, 0}, {0, 1}, {0, 2}};
    const char* products[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::make_pair(placed[i].rowIndex, placed[i].columnIndex), places[i]);
        EXPECT_EQ(placed[i].productId, QString::fromLatin1(products[i]));
    }

    std::vector<PosProductGridSlotEntry> thirty;
    for (int i = 0; i < 30; ++i)
        thirty.push_back(slot(i / 8, i % 8, QStringLiteral("p%1").arg(i)));
    // Thirty slots in 4 columns need 8 rows, since 7 rows hold only 28, so the requested 6 grows.
    EXPECT_EQ(deriveInheritedGridForProfile(layout(8, 4), thirty, 4, 6).first.rows, 8);
    EXPECT_EQ(deriveInheritedGridForProfile(layout(8, 4), thirty, 0, 1).first.columns, 1);
    // Past 99 rows the grid is cut.
    std::vector<PosProductGridSlotEntry> many;
    for (int i = 0; i < 120; ++i)
        many.push_back(slot(i, 0, QStringLiteral("p%1").arg(i)));
    // One column would need 120 rows; 99 stay, and 21 slots are left out.
    const auto [tall, kept] = deriveInheritedGridForProfile(layout(1, 1), many, 1, 1);
    EXPECT_EQ(tall.rows, 99);
    EXPECT_EQ(kept.size(), 99u);
}

TEST(PosProductGridSizing, RowsThatFitAndScrolling) {
    struct Case {
        const char* name;
        double height;
        int columns;
        int items;
        int target;
        PosProductRasterMaten expected;
    };
    // The width is 800 in each case and the gaps are 6: 8 columns have 7 gaps, hence 800 - 42, and
    // 4 rows have 3, hence (500 - 18) / 4 = 120.5. Forty products need 5 rows where 4 fit, so that
    // case scrolls; 5 products still get all 32 places. A height of 0 gives one row of height 1.
    const Case cases[] = {
        {"wide, 5 products in 500", 500, 8, 5, 4, {8, 4, 120.5, (800 - 42) / 8.0, false, 32}},
        {"wide, 40 products in 500", 500, 8, 40, 4, {8, 4, 120.5, (800 - 42) / 8.0, true, 40}},
        {"one row in 100", 100, 8, 5, 4, {8, 1, 100, (800 - 42) / 8.0, false, 8}},
        {"no height", 0, 3, 2, 7, {3, 1, 1, (800 - 12) / 3.0, false, 3}},
        {"manual 5 x 4 in 500", 500, 4, 20, 5, {4, 5, (500 - 24) / 5.0, (800 - 18) / 4.0, false, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(posProductRasterMaten(800, c.height, c.columns, c.items, c.target), c.expected) << c.name;
    // These sizes are columns by rows; the standard 6 by 4 is what the panel's model test sees at
    // 800 by 500.
    EXPECT_EQ(posStandaardRaster(PosLayoutMode::compact), (PosGridSize{3, 7}));
    EXPECT_EQ(posStandaardRaster(PosLayoutMode::standard), (PosGridSize{6, 4}));
    EXPECT_EQ(posStandaardRaster(PosLayoutMode::wide), (PosGridSize{8, 4}));
    EXPECT_EQ(posStandaardRaster(PosLayoutMode::portrait), (PosGridSize{4, 6}));
}

} // namespace pos_product_grid_manual_surface_test
