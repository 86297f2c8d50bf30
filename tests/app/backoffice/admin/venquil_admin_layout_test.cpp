// The measures of the back-office building blocks: the wide page and master-detail from 700, the dialog
// inset and width, tabs at 260, the toolbar at 640 with its search field rule and the room its button
// takes, the choice list's segment width, and the list table's layout, card title and second line.

#include "app/backoffice/admin/venquil_admin_layout.h"
#include "app/backoffice/admin/venquil_admin_qml.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace venquil_admin_layout_test {

using namespace venquil;

TEST(VenquilAdminLayout, BreakpointsOfPageTabsToolbarAndTable) {
    EXPECT_TRUE(venquilAdminIsWide(700));
    EXPECT_FALSE(venquilAdminIsWide(699.9));
    EXPECT_TRUE(venquilAdminTabsVertical(260));
    EXPECT_FALSE(venquilAdminTabsVertical(261));
    // The page's rail of 220 always holds vertical tabs.
    EXPECT_TRUE(venquilAdminTabsVertical(220));
    EXPECT_TRUE(venquilAdminToolbarOneRow(640));
    EXPECT_FALSE(venquilAdminToolbarOneRow(639.9));
    EXPECT_TRUE(venquilAdminTableUsesTable(360, 4));
    EXPECT_FALSE(venquilAdminTableUsesTable(359, 4));
    EXPECT_TRUE(venquilAdminTableUsesTable(900, 10));
    EXPECT_FALSE(venquilAdminTableUsesTable(899, 10));
}

TEST(VenquilAdminLayout, TheTabBarShowsWholeChipsAndRestsOnOne) {
    // Four chips fit in 616: the whole width; five do not fit in 650: four whole chips of 148 and 8 apart.
    EXPECT_DOUBLE_EQ(venquilAdminTabStripViewWidth(650, 4), 650);
    EXPECT_DOUBLE_EQ(venquilAdminTabStripViewWidth(650, 5), 616);
    EXPECT_DOUBLE_EQ(venquilAdminTabStripViewWidth(300, 5), 148);
    EXPECT_DOUBLE_EQ(venquilAdminTabStripViewWidth(100, 5), 148);
    // Seven chips (1084) in a view of 616: rest on 0, 156, … up to 468.
    EXPECT_DOUBLE_EQ(venquilAdminTabStripRestingX(70, 616, 7), 0);
    EXPECT_DOUBLE_EQ(venquilAdminTabStripRestingX(90, 616, 7), 156);
    EXPECT_DOUBLE_EQ(venquilAdminTabStripRestingX(468, 616, 7), 468);
    EXPECT_DOUBLE_EQ(venquilAdminTabStripRestingX(-20, 616, 7), 0);
}

TEST(VenquilAdminLayout, TheToolbarRowGivesWayToALongButtonAndWrapsWhenItMust) {
    // The filter's three segments of 96.
    constexpr double filter = 288;
    struct Case {
        const char* name;
        double width;
        double button;
        VenquilAdminToolbarLayout expected;
    };
    const Case cases[] = {
        {"room for all", 1028, 170, {true, false, 220, 0, 48}},
        // 667 - 170 - 24 - 288 = 185: the field narrower, still one row.
        {"the field gives way", 667, 170, {true, false, 185, 0, 48}},
        {"down to 160", 667, 195, {true, false, 160, 0, 48}},
        // A button of 230 leaves 125: the button alone above, the field and the filter below.
        {"wraps", 667, 230, {true, true, 367, 56, 104}},
        {"wraps at 640", 640, 400, {true, true, 340, 56, 104}},
        {"stacked under 640", 639, 100, {false, false, 639, 56, 152}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(venquilAdminToolbarLayout(c.width, c.button, filter), c.expected) << c.name;
}

TEST(VenquilAdminLayout, DialogWidthAndInsetFollowTheWindow) {
    struct Case {
        double window;
        double preferred;
        double width;
    };
    for (const Case& c : {Case{1280, 520, 520}, Case{600, 520, 520}, Case{400, 420, 320}, Case{300, 420, 240},
                          Case{300, 200, 200}, Case{700, 620, 572}, Case{699, 620, 619}})
        EXPECT_DOUBLE_EQ(venquilAdminDialogWidth(c.window, c.preferred), c.width)
            << c.window << " / " << c.preferred;

    EXPECT_EQ(venquilAdminDialogInset(700), (VenquilAdminDialogInset{40, 24, 40, 24}));
    EXPECT_EQ(venquilAdminDialogInset(699.9), (VenquilAdminDialogInset{16, 24, 16, 24}));

    const VenquilAdminQml qml;
    const QVariantMap inset = qml.venquilAdminDialogInset(1280);
    EXPECT_EQ(inset.value(QStringLiteral("left")).toDouble(), 40);
    EXPECT_EQ(inset.value(QStringLiteral("bottom")).toDouble(), 24);
    EXPECT_DOUBLE_EQ(qml.venquilAdminDialogWidth(400, 420), 320);
}

TEST(VenquilAdminLayout, SearchFieldFollowsANewQueryButNotTheEcho) {
    // Typing "kof": the page echoes each text back; the field (and its cursor) stays as it is.
    EXPECT_EQ(venquilAdminSearchFieldReplacement(QString(), QStringLiteral("k"), QStringLiteral("k")),
              std::nullopt);
    EXPECT_EQ(venquilAdminSearchFieldReplacement(QStringLiteral("ko"), QStringLiteral("kof"),
                                                 QStringLiteral("kof")),
              std::nullopt);
    // The same query again changes nothing, whatever the field shows.
    EXPECT_EQ(venquilAdminSearchFieldReplacement(QStringLiteral("kof"), QStringLiteral("kof"),
                                                 QStringLiteral("ko")),
              std::nullopt);
    // Another tab with an empty query: the field takes it.
    EXPECT_EQ(venquilAdminSearchFieldReplacement(QStringLiteral("kof"), QString(), QStringLiteral("kof")),
              QString());
    EXPECT_EQ(venquilAdminSearchFieldReplacement(QString(), QStringLiteral("thee"), QString()),
              QStringLiteral("thee"));

    const QVariantMap update =
        VenquilAdminQml().searchFieldUpdate(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"));
    EXPECT_TRUE(update.value(QStringLiteral("replace")).toBool());
    EXPECT_EQ(update.value(QStringLiteral("text")).toString(), QStringLiteral("b"));
}

TEST(VenquilAdminLayout, ChoiceListSegmentsNeedTheirWidth) {
    EXPECT_DOUBLE_EQ(venquilAdminKeuzeSegmentWidth(5, true), 750);
    EXPECT_DOUBLE_EQ(venquilAdminKeuzeSegmentWidth(2, false), 140);
    EXPECT_TRUE(venquilAdminKeuzeUsesSegments(750, 5, true));
    EXPECT_FALSE(venquilAdminKeuzeUsesSegments(749.9, 5, true));
    EXPECT_TRUE(venquilAdminKeuzeUsesSegments(140, 2, false));
    EXPECT_FALSE(venquilAdminKeuzeUsesSegments(139, 2, false));
}

TEST(VenquilAdminLayout, CardTitleColumnTitleAndSecondLine) {
    EXPECT_EQ(venquilAdminTableTitleIndex({1, 3, 3}), 1);
    EXPECT_EQ(venquilAdminTableTitleIndex({2, 1}), 0);
    EXPECT_EQ(venquilAdminTableTitleIndex({}), -1);

    EXPECT_EQ(venquilAdminCardTitle(QStringLiteral("p-7"), {QStringLiteral("x"), QString()}, 1),
              QStringLiteral("p-7"));
    EXPECT_EQ(venquilAdminCardTitle(QStringLiteral("p-7"), {QStringLiteral("x")}, 1), QStringLiteral("p-7"));
    EXPECT_EQ(
        venquilAdminCardTitle(QStringLiteral("p-7"), {QStringLiteral("x"), QStringLiteral("Koffie")}, 1),
        QStringLiteral("Koffie"));

    const QStringList labels{QStringLiteral("Code"), QStringLiteral("Naam"), QStringLiteral("Prijs"),
                             QStringLiteral("Groep"), QStringLiteral("Actief")};
    // Blank, "-" and "—" cells are left out; the others are trimmed.
    EXPECT_EQ(venquilAdminCardSubtitle(labels,
                                       {QStringLiteral(" K1 "), QStringLiteral("Koffie"), QStringLiteral("-"),
                                        QStringLiteral("\u2014"), QStringLiteral("   ")},
                                       1),
              QStringLiteral("Code: K1"));
    EXPECT_EQ(venquilAdminCardSubtitle(labels,
                                       {QStringLiteral("K1"), QStringLiteral("Koffie"),
                                        QStringLiteral("2,50"), QStringLiteral("Warm"), QStringLiteral("Ja")},
                                       1),
              QStringLiteral("Code: K1 \u00B7 Prijs: 2,50 \u00B7 Groep: Warm \u00B7 Actief: Ja"));
    // Two cells under five columns: at most one part besides the title.
    EXPECT_EQ(venquilAdminCardSubtitle(labels, {QStringLiteral("K1"), QStringLiteral("Koffie")}, 1),
              QStringLiteral("Code: K1"));
    EXPECT_EQ(venquilAdminCardSubtitle(labels, {QString(), QStringLiteral("Koffie")}, 1), QString());
}

TEST(VenquilAdminLayout, TableLayoutOfColumnsAndRows) {
    VenquilAdminTableLayout layout;
    layout.setColumns(
        {QVariantMap{{QStringLiteral("label"), QStringLiteral("Ladesaldo")}, {QStringLiteral("flex"), 2}},
         QVariantMap{{QStringLiteral("label"), QStringLiteral("Saldo")}, {QStringLiteral("flex"), 1}}});
    layout.setRows({QVariantMap{{QStringLiteral("id"), QStringLiteral("r1")},
                                {QStringLiteral("cells"), QStringList{QStringLiteral("10,00")}}},
                    QVariantMap{{QStringLiteral("id"), QStringLiteral("r2")},
                                {QStringLiteral("cells"),
                                 QStringList{QString(), QStringLiteral("5,00"), QStringLiteral("extra")}}}});
    layout.setWidth(180);
    EXPECT_TRUE(layout.useTable());
    layout.setWidth(179);
    EXPECT_FALSE(layout.useTable());
    ASSERT_EQ(layout.columnShares().size(), 2);
    EXPECT_DOUBLE_EQ(layout.columnShares()[0].toDouble(), 2.0 / 3);
    EXPECT_DOUBLE_EQ(layout.columnShares()[1].toDouble(), 1.0 / 3);
    EXPECT_EQ(layout.titleIndex(), 0);
    // Missing cells are empty, cells past the columns are not shown.
    EXPECT_EQ(layout.tableCells(0), (QStringList{QStringLiteral("10,00"), QString()}));
    EXPECT_EQ(layout.tableCells(1), (QStringList{QString(), QStringLiteral("5,00")}));
    EXPECT_EQ(layout.cardTitle(0), QStringLiteral("10,00"));
    EXPECT_EQ(layout.cardTitle(1), QStringLiteral("r2"));
    EXPECT_EQ(layout.cardSubtitle(1), QStringLiteral("Saldo: 5,00"));
    EXPECT_EQ(layout.rowId(5), QString());
}

} // namespace venquil_admin_layout_test
