// The pure rules of the screen links tab and the grid editor: the surface per mode, the tree order of the
// category list, the revenue-group panel's group, the layout id, cells from slots, the format fallback,
// the shown rows, the checks before a save, drop, swap and clear, the tile texts and both pickers.

#include "app/backoffice/products/screens/grid/product_grid_editor_rules.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace product_grid_editor_rules_test {

using namespace venquil;

// The tests hand values built in memory to free functions and compare what comes back, so they
// share no state and can run in any order. The helpers build rows and cells with just the fields a
// rule needs, and idsOf reduces a result to its ids. A grid travels as one flat vector, row by
// row, where a cell stands at row × columns + column; in a 2 × 2 grid, cells[3] is row 1, column
// 1. Edits return a new vector, or an empty optional when they are refused.
AdminScreenCategoryRow category(const char* id, const char* name, bool active,
                                std::optional<QString> parent = std::nullopt, const char* parentName = "",
                                bool hasChildren = false) {
    AdminScreenCategoryRow row;
    row.id = QString::fromUtf8(id);
    row.name = QString::fromUtf8(name);
    row.isActive = active;
    row.parentId = parent;
    // A parent name given without a parent id is dropped, so a main tab never carries one.
    if (parent)
        row.parentName = QString::fromUtf8(parentName);
    row.hasChildren = hasChildren;
    return row;
}

// Keeps the order of the rows, so one comparison checks both which rows are left and how they are
// sorted.
QStringList idsOf(const std::vector<AdminScreenCategoryRow>& rows) {
    QStringList ids;
    for (const AdminScreenCategoryRow& row : rows)
        ids << row.id;
    return ids;
}

// Starts from the empty cell, so the fields not set here hold the same values as in a cell without
// a product.
PosProductGridCellSnapshot filled(qint64 row, qint64 column, const char* product,
                                  std::optional<qint64> color = std::nullopt) {
    PosProductGridCellSnapshot cell = posGridEmptyCell(row, column);
    cell.productId = QString::fromUtf8(product);
    cell.tileColorArgb = color;
    return cell;
}

// The role and the main-grid flag are set apart from each other because the pickers weigh them
// separately; the sku stays unset unless a test gives one.
ProductEntry product(const char* id, const char* name, const char* role, bool onGrid, const char* group,
                     std::optional<QString> sku = std::nullopt) {
    ProductEntry entry;
    entry.id = QString::fromUtf8(id);
    entry.name = QString::fromUtf8(name);
    entry.productRole = QString::fromUtf8(role);
    entry.showOnMainGrid = onGrid;
    entry.revenueGroupId = QString::fromUtf8(group);
    entry.sku = sku;
    return entry;
}

TEST(ProductGridEditorRulesTest, EachModeHasItsSurface) {
    EXPECT_EQ(schermkoppelingSurfaceFor(VenquilPosProductScreenCategoryMode::omzetgroepen),
              SchermkoppelingArticleTabSurface::omzetEmpty);
    EXPECT_EQ(schermkoppelingSurfaceFor(VenquilPosProductScreenCategoryMode::eigenSchermcategorieen),
              SchermkoppelingArticleTabSurface::eigenRaster);
    // Taking over the own screen categories leads to the same surface as managing them, so two
    // modes share one result.
    EXPECT_EQ(schermkoppelingSurfaceFor(VenquilPosProductScreenCategoryMode::eigenSchermcategorieenOvernemen),
              SchermkoppelingArticleTabSurface::eigenRaster);
    EXPECT_EQ(schermkoppelingSurfaceFor(VenquilPosProductScreenCategoryMode::manualGridLayout),
              SchermkoppelingArticleTabSurface::omzetgroepRaster);
}

TEST(ProductGridEditorRulesTest, CategoriesStandInTreeOrderAndSearchTheFullName) {
    // Cola stands before its own parent here and Warm far from Eten, so the expected order can
    // only come from regrouping. Main tabs keep their order in the list: Eten comes before
    // Dranken, which sorting by name would turn round.
    const std::vector<AdminScreenCategoryRow> rows{
        category("cola", "Cola", true, QStringLiteral("drinks"), "Dranken"),
        category("food", "Eten", true),
        category("drinks", "Dranken", true, std::nullopt, "", true),
        category("old", "Oud", false, QStringLiteral("drinks"), "Dranken"),
        category("warm", "Warm", true, QStringLiteral("food"), "Eten"),
    };
    struct Case {
        ArticleActiveFilter filter;
        const char* search;
        QStringList ids;
    };
    // The query is trimmed and ignores case. A hit on a parent brings its sub-tabs along, but a
    // hit on a sub-tab does not bring its parent: "warm" gives Warm without Eten.
    const Case cases[] = {
        {ArticleActiveFilter::actief, "", {"food", "warm", "drinks", "cola"}},
        {ArticleActiveFilter::beide, "", {"food", "warm", "drinks", "cola", "old"}},
        // An inactive sub-tab of an active main tab stands on its own.
        {ArticleActiveFilter::inactief, "", {"old"}},
        // The parent's name finds the sub-tab through volledigeNaam.
        {ArticleActiveFilter::actief, "  DRANK ", {"drinks", "cola"}},
        {ArticleActiveFilter::actief, "warm", {"warm"}},
    };
    // The query is printed on failure, because all cases run through this one check.
    for (const Case& c : cases)
        EXPECT_EQ(idsOf(filterScreenCategories(rows, c.filter, QString::fromUtf8(c.search))), c.ids)
            << c.search;
    // A tab cannot be its own parent, and the three rows that already have a parent are not
    // offered, so of the five rows only Eten is left.
    EXPECT_EQ(idsOf(screenCategoryParentChoices(rows, QStringLiteral("drinks"))), QStringList{"food"});
}

TEST(ProductGridEditorRulesTest, TheRevenueGroupPanelFallsBackToTheFirstActiveGroup) {
    // The inactive group stands first, so a fallback that merely took the first entry would give
    // "off" instead of "bar".
    const std::vector<AdminGroupRow> groups{
        {QStringLiteral("off"), 1, QStringLiteral("Oud"), false, {}},
        {QStringLiteral("bar"), 2, QStringLiteral("Bar"), true, {}},
        {QStringLiteral("keuken"), 3, QStringLiteral("Keuken"), true, {}}};
    EXPECT_EQ(revenueGroupPanelCurrent(groups, QStringLiteral("keuken")), QStringLiteral("keuken"));
    // The chosen group exists but is inactive, and is treated as if nothing had been chosen.
    EXPECT_EQ(revenueGroupPanelCurrent(groups, QStringLiteral("off")), QStringLiteral("bar"));
    EXPECT_EQ(revenueGroupPanelCurrent(groups, std::nullopt), QStringLiteral("bar"));
    // Without groups there is nothing to fall back to, so callers must expect an empty result.
    EXPECT_EQ(revenueGroupPanelCurrent({}, std::nullopt), std::nullopt);
}

TEST(ProductGridEditorRulesTest, LayoutIdCellsFromSlotsAndFallbackOrder) {
    // The id is made from its arguments alone, so the same place and format give the same id each
    // time. The group id is trimmed first; "rg" or "cat" keeps a revenue group and a screen
    // category with equal ids apart.
    EXPECT_EQ(posGridComputedLayoutId(QStringLiteral("t1"), QStringLiteral("l1"),
                                      PosProductGridLayoutScope::revenueGroup, QStringLiteral(" rg-bar "),
                                      PosProductGridViewportProfile::standard_4_3),
              QStringLiteral("grid-t1-l1-rg-rg-bar-standard_4_3"));
    EXPECT_EQ(posGridComputedLayoutId(QStringLiteral("t1"), QStringLiteral("l1"),
                                      PosProductGridLayoutScope::screenCategory, QStringLiteral("sc-1"),
                                      PosProductGridViewportProfile::wide_16_9),
              QStringLiteral("grid-t1-l1-cat-sc-1-wide_16_9"));

    // Two slots fit the 2 × 2 grid below, and the third lies at row 5, column 5, outside it.
    std::vector<PosProductGridSlotEntry> slots(3);
    slots[0] = {0, 1, QStringLiteral("p1"), 0xFF112233, QString(), std::nullopt, std::nullopt, {}, {}};
    slots[1] = {1,
                0,
                QStringLiteral("p2"),
                std::nullopt,
                QStringLiteral("modifier_product"),
                QStringLiteral("free"),
                std::nullopt,
                {},
                {}};
    slots[2] = {5, 5, QStringLiteral("outside"), std::nullopt, QString(), std::nullopt, std::nullopt, {}, {}};
    const std::vector<PosProductGridCellSnapshot> cells = posGridCellsFromSlots(slots, 2, 2);
    // The shape sets the number of cells, not the slots: three slots still give four cells. The
    // slot at (0, 1) lands on index 1 and the one at (1, 0) on index 2, whatever their order in
    // the list.
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], posGridEmptyCell(0, 0));
    EXPECT_EQ(cells[1], filled(0, 1, "p1", 0xFF112233));
    EXPECT_EQ(cells[2].tileKind, QStringLiteral("modifier_product"));
    EXPECT_EQ(cells[2].modifierPriceMode, QStringLiteral("free"));
    EXPECT_TRUE(posGridSlotsHoldProduct(slots));
    // A product id of spaces only counts as no product.
    EXPECT_FALSE(posGridSlotsHoldProduct({{0, 0, QStringLiteral("  "), {}, {}, {}, {}, {}, {}}}));

    using P = PosProductGridViewportProfile;
    // The requested format is left out and the others keep one fixed order: standard, wide,
    // tablet, phone. For wide this leaves standard, tablet, phone.
    EXPECT_EQ(posGridFallbackProfiles(P::phone), (std::vector<P>{P::standard_4_3, P::wide_16_9, P::tablet}));
    EXPECT_EQ(posGridFallbackProfiles(P::wide_16_9), (std::vector<P>{P::standard_4_3, P::tablet, P::phone}));
}

TEST(ProductGridEditorRulesTest, AFilledLastRowShowsOneRowMore) {
    std::vector<PosProductGridCellSnapshot> cells = posGridEmptyCells(2, 3);
    // An empty grid gets no extra row, since its last row holds nothing.
    EXPECT_EQ(posGridEffectiveRows(cells, 2), 2);
    cells[1] = filled(0, 1, "p1");
    EXPECT_EQ(posGridEffectiveRows(cells, 2), 2);
    // Index 4 in a grid of three columns is row 1, column 1, so the last of the two rows is now in
    // use and a third is shown.
    cells[4] = filled(1, 1, "p2");
    EXPECT_EQ(posGridEffectiveRows(cells, 2), 3);
    const std::vector<PosProductGridCellSnapshot> shown = posGridDisplayCells(cells, 2, 3);
    // Three shown rows of three columns make nine cells; index 8 is the last cell of the added
    // row.
    ASSERT_EQ(shown.size(), 9u);
    EXPECT_EQ(shown[8], posGridEmptyCell(2, 2));

    // A drop in that row adds exactly the rows up to it.
    const PosGridShape grown = posGridGrownTo(cells, 2, 3, 2);
    // The target row is counted from 0, so a drop in row 2 needs three rows.
    EXPECT_EQ(grown.rows, 3);
    EXPECT_EQ(grown.cells.size(), 9u);
    // Row 1 already exists, so cells and row count come back unchanged.
    EXPECT_EQ(posGridGrownTo(cells, 2, 3, 1), (PosGridShape{cells, 2}));
}

TEST(ProductGridEditorRulesTest, ChecksBeforeASave) {
    std::vector<PosProductGridCellSnapshot> cells = posGridEmptyCells(2, 2);
    // Empty cells do not count as duplicates of each other.
    EXPECT_EQ(posGridSnapshotProblem(cells, 2, 2), std::nullopt);
    // Four cells cannot fill 2 × 3, which needs six.
    EXPECT_EQ(posGridSnapshotProblem(cells, 2, 3), QStringLiteral("Ongeldig raster."));
    // Zero rows times two columns does match zero cells, so the row count has to be refused for
    // itself.
    EXPECT_EQ(posGridSnapshotProblem({}, 0, 2), QStringLiteral("Ongeldig raster."));
    cells[0] = filled(0, 0, "p1");
    // Ids are compared after trimming, so " p1 " is the same product as "p1".
    cells[3] = filled(1, 1, " p1 ");
    EXPECT_EQ(posGridSnapshotProblem(cells, 2, 2),
              QStringLiteral("Een product mag maar één cel vullen. Haal het eerst elders weg."));
}

TEST(ProductGridEditorRulesTest, DropSwapAndReplace) {
    std::vector<PosProductGridCellSnapshot> cells = posGridEmptyCells(2, 2);
    cells[0] = filled(0, 0, "p1", 0xFF0000FF);
    cells[1] = filled(0, 1, "p2");

    // From the picker: a product already on the grid moves, the occupant of the target leaves.
    const auto moved = posGridPlaced(cells, 2, filled(1, 1, "p1"));
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)[0], posGridEmptyCell(0, 0));
    // The colour comes from the cell being placed, not from the old place: p1 was blue at (0, 0)
    // and arrives here without a colour.
    EXPECT_EQ((*moved)[3], filled(1, 1, "p1"));
    const auto replaced = posGridPlaced(cells, 2, filled(0, 1, "p3"));
    ASSERT_TRUE(replaced);
    EXPECT_EQ((*replaced)[1], filled(0, 1, "p3"));
    EXPECT_EQ((*replaced)[0], cells[0]);
    // Only the column count is passed. Four cells over two columns make two rows, so row 2 is
    // outside and nothing is returned.
    EXPECT_FALSE(posGridPlaced(cells, 2, filled(2, 0, "p3")));

    // Cells trade places with their colour; onto an empty cell it is a move; never onto itself.
    const auto swapped = posGridSwapped(cells, 2, 0, 0, 0, 1);
    ASSERT_TRUE(swapped);
    // Each cell also carries its own row and column, which must follow the new index; only the
    // contents trade places.
    EXPECT_EQ((*swapped)[1], filled(0, 1, "p1", 0xFF0000FF));
    EXPECT_EQ((*swapped)[0], filled(0, 0, "p2"));
    const auto onEmpty = posGridSwapped(cells, 2, 0, 1, 1, 0);
    ASSERT_TRUE(onEmpty);
    EXPECT_EQ((*onEmpty)[2], filled(1, 0, "p2"));
    EXPECT_EQ((*onEmpty)[1], posGridEmptyCell(0, 1));
    EXPECT_FALSE(posGridSwapped(cells, 2, 0, 0, 0, 0));
    EXPECT_FALSE(posGridSwapped(cells, 2, 0, 0, 2, 0));

    // Clearing is a replace with an empty cell at the same position.
    const auto cleared = posGridReplaced(cells, 2, posGridEmptyCell(0, 0));
    ASSERT_TRUE(cleared);
    EXPECT_EQ((*cleared)[0], posGridEmptyCell(0, 0));
    // Column 2 would give index 0 × 2 + 2 = 2, which exists but belongs to row 1, so the column
    // must be checked itself and not just the index.
    EXPECT_FALSE(posGridReplaced(cells, 2, posGridEmptyCell(0, 2)));
}

TEST(ProductGridEditorRulesTest, TileTextAndBackground) {
    const ProductEntry cola = product("prod-cola", "Cola", "normal", true, "rg");
    EXPECT_EQ(posGridCellLabel(QStringLiteral("prod-cola"), &cola), QStringLiteral("Cola"));
    // Without a product row the label is made from the trimmed id, cut to its first six
    // characters: "prod-unknown" gives "prod-u".
    EXPECT_EQ(posGridCellLabel(QStringLiteral(" prod-unknown "), nullptr), QStringLiteral("… prod-u"));
    EXPECT_EQ(posGridCellLabel(QStringLiteral("ab"), nullptr), QStringLiteral("… ab"));

    ProductEntry accented = cola;
    accented.accentColorArgb = 0xFFFF0000;
    // The colour of the tile wins over the accent of the product. The text is in Qt's #AARRGGBB
    // order, and the opaque alpha is lowered to 0x59, 89 of 255.
    EXPECT_EQ(posGridCellBackground(filled(0, 0, "prod-cola", 0xFF0000FF), &accented),
              QStringLiteral("#590000ff"));
    // Without a tile colour the accent is used, with the lower alpha 0x38, 56 of 255.
    EXPECT_EQ(posGridCellBackground(filled(0, 0, "prod-cola"), &accented), QStringLiteral("#38ff0000"));
    // With neither colour the result is an empty string.
    EXPECT_EQ(posGridCellBackground(filled(0, 0, "prod-cola"), &cola), QString());
}

TEST(ProductGridEditorRulesTest, BothPickersFilterByRoleGroupAndText) {
    const ProductEntry cola = product("cola", "Cola", "normal", true, "drinks", QStringLiteral("FRIS-1"));
    const ProductEntry hidden = product("hidden", "Cola verborgen", "normal", false, "drinks");
    const ProductEntry mayo = product("mayo", "Mayo", "condiment", false, "sauce");
    const ProductEntry both = product("both", "Saus", "both", true, "sauce");

    struct Case {
        const ProductEntry* entry;
        bool modifier;
        std::optional<QString> group;
        const char* query;
        bool kept;
    };
    // The main-grid flag counts only for the sale picker: mayo is off the grid yet kept as a
    // modifier, while the hidden cola drops out. The role "both" passes in either picker. Text is
    // matched against name and sku without regard to case.
    const Case cases[] = {
        {&cola, false, std::nullopt, "", true},
        {&hidden, false, std::nullopt, "", false},
        {&mayo, false, std::nullopt, "", false},
        {&mayo, true, std::nullopt, "", true},
        {&both, true, std::nullopt, "", true},
        {&both, false, std::nullopt, "", true},
        {&cola, false, QStringLiteral("sauce"), "", false},
        {&cola, false, std::nullopt, "fris", true},
        {&cola, false, std::nullopt, "COL", true},
        // The picker beside the grid does not trim its query.
        {&cola, false, std::nullopt, " cola", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(posGridPickerKeeps(*c.entry, c.modifier, c.group, QString::fromUtf8(c.query)), c.kept)
            << c.entry->id.toStdString() << " " << c.query;

    // The product chooser of a cell trims and leaves out the products of other cells.
    EXPECT_TRUE(posGridSlotPickerKeeps(cola, {}, false, QStringLiteral(" cola ")));
    // The second argument lists the product ids already taken, and a listed product is left out
    // even with an empty query.
    EXPECT_FALSE(posGridSlotPickerKeeps(cola, {QStringLiteral("cola")}, false, QString()));
    // A product with the role "normal" cannot be chosen for a modifier key.
    EXPECT_FALSE(posGridSlotPickerKeeps(cola, {}, true, QString()));
    EXPECT_TRUE(posGridSlotPickerKeeps(mayo, {}, true, QStringLiteral("MAY")));
}

TEST(ProductGridEditorRulesTest, ThePriceRuleOfAModifierKey) {
    // The typed text is not looked at in this mode, so even "x" is accepted and no amount is kept.
    EXPECT_EQ(posGridModifierPriceFrom(QStringLiteral("product_price"), QStringLiteral("x")),
              (PosGridModifierPrice{QStringLiteral("product_price"), std::nullopt}));
    EXPECT_EQ(posGridModifierPriceFrom(QStringLiteral("free"), QStringLiteral("50")),
              (PosGridModifierPrice{QStringLiteral("free"), std::nullopt}));
    EXPECT_EQ(posGridModifierPriceFrom(QStringLiteral("override_price"), QStringLiteral(" 75 ")),
              (PosGridModifierPrice{QStringLiteral("override_price"), 75}));
    // A negative amount is valid.
    EXPECT_EQ(posGridModifierPriceFrom(QStringLiteral("override_price"), QStringLiteral("-20")),
              (PosGridModifierPrice{QStringLiteral("override_price"), -20}));
    // Only whole numbers are read. The whole result is empty here, meaning refused input, unlike a
    // price without an amount, which is a valid result.
    EXPECT_EQ(posGridModifierPriceFrom(QStringLiteral("override_price"), QStringLiteral("1,5")),
              std::nullopt);
}

} // namespace product_grid_editor_rules_test
