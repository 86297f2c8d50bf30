/*
 * Checks the sales top bar from its plain rules up to its view model. Most tests feed values to
 * the layout, measure, price pill, printer button and sync functions and compare what comes back,
 * so they need no shop. One test stacks a register, a page state and the bar model, in that order,
 * because the model works on a pointer to the page. A typed search reaches the query with a delay,
 * which is why that test waits before it reads the query back.
 */
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/frame/pos_top_bar.h"
#include "app/sales/sales_page_fixture.h"
#include "support/qstring_print.h"

#include <QSignalSpy>

using namespace venquil;

namespace pos_top_bar_test {

using venquil::sales_page_fixture::SalesRegister;

// Each row gives a wide-display flag, a width and the five expected measures. In the rows from 700
// up the first measure is 0.27 of the width, held between 300 and 360, or between 420 and 520 on a
// wide display: 1200 × 0.27 = 324 becomes 420. Below 700 it is the width minus 16 with a floor of
// 200, so 500 gives 484, while 210 gives 200 instead of 194.
TEST(PosTopBarTest, LayoutFollowsTheScreenWidth) {
    const struct {
        bool wide;
        double width;
        TopBarLayout expected;
    } cases[] = {
        // 1000 × 0.27 = 270, raised to the floor 300.
        {false, 1000, {300, 280, 356, 208, 62}},
        // 432 held at the ceiling 360.
        {false, 1600, {360, 280, 416, 208, 62}},
        // Wide display: 691.2 held at 520.
        {true, 2560, {520, 304, 576, 232, 62}},
        {true, 1200, {420, 304, 476, 232, 62}},
        {false, 700, {300, 280, 356, 208, 62}},
        {false, 699, {683, 8, 683, 0, 8}},
        {false, 500, {484, 8, 484, 0, 8}},
        {false, 210, {200, 8, 200, 0, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(resolveTopBarLayout(c.wide, c.width), c.expected);
    }
}

// Pins both sides of each threshold, since a shift by one would switch a part of the bar at the
// wrong width. A bar of 1470 has a half of 560, exactly the first half that shows the price pill.
TEST(PosTopBarTest, WideBarMeasures) {
    EXPECT_TRUE(TopBarMeasures::isWideBar(700));
    EXPECT_FALSE(TopBarMeasures::isWideBar(699));
    EXPECT_TRUE(TopBarMeasures::showsStatusLabel(1240));
    EXPECT_FALSE(TopBarMeasures::showsStatusLabel(1239));
    EXPECT_DOUBLE_EQ(TopBarMeasures::halfWidth(1470), 560);
    EXPECT_TRUE(TopBarMeasures::showsPricePill(560));
    EXPECT_FALSE(TopBarMeasures::showsPricePill(559));
    // The chip: 0.34 × half between 78 and the layout's maximum.
    EXPECT_DOUBLE_EQ(TopBarMeasures::userChipWidth(200, 208), 78);
    // 0.34 × 500 = 170 lies inside the range and stays. The row above would give 68 and is raised
    // to 78; the row below would give 272 and is cut to 208.
    EXPECT_DOUBLE_EQ(TopBarMeasures::userChipWidth(500, 208), 170);
    EXPECT_DOUBLE_EQ(TopBarMeasures::userChipWidth(800, 208), 208);
    // The search field: the rest up to 88, else the rest up to the maximum.
    EXPECT_DOUBLE_EQ(TopBarMeasures::searchFieldWidth(60, 300), 60);
    EXPECT_DOUBLE_EQ(TopBarMeasures::searchFieldWidth(200, 300), 200);
    EXPECT_DOUBLE_EQ(TopBarMeasures::searchFieldWidth(500, 300), 300);
    // The compact bar names the user from 520 wide, in at most 120.
    EXPECT_DOUBLE_EQ(TopBarMeasures::compactUserNameMaxWidth(699), 120);
    EXPECT_DOUBLE_EQ(TopBarMeasures::compactUserNameMaxWidth(520), 120);
    EXPECT_DOUBLE_EQ(TopBarMeasures::compactUserNameMaxWidth(519), 0);
}

// The list id is compared whole, after trimming and without regard to case, so "  DeFault " counts
// and "defaultPrice" does not.
TEST(PosTopBarTest, PricePillTellsTheDefaultListApart) {
    EXPECT_TRUE(topBarIsDefaultPriceList(QStringLiteral("default")));
    EXPECT_TRUE(topBarIsDefaultPriceList(QStringLiteral("  DeFault ")));
    EXPECT_FALSE(topBarIsDefaultPriceList(QStringLiteral("member")));
    EXPECT_FALSE(topBarIsDefaultPriceList(QStringLiteral("defaultPrice")));
    EXPECT_EQ(topBarPricePillText(QStringLiteral("Normaal")), QStringLiteral("Prijs: Normaal"));
}

TEST(PosTopBarTest, PrinterButtonNamesTheFailingTargetsInTargetOrder) {
    const auto journal = [](const char* type, const char* status) {
        PosPrintJournalView entry;
        entry.documentType = QString::fromUtf8(type);
        entry.status = QString::fromUtf8(status);
        return entry;
    };
    // Two targets print kitchen documents, so a single failed kitchen entry must name both. The
    // third target has a fourth value, Keuken, which the tooltip shows in place of its name.
    const QList<PosPrintTargetView> targets{{"bar", "kitchen", "10.0.0.5"},
                                            {"kassa", "receipt", "10.0.0.9"},
                                            {"vqnet__k1__ord", "kitchen", "10.0.0.6", "Keuken"}};

    // Without targets the button stays hidden, even when the journal holds a failure.
    EXPECT_FALSE(topBarPrinterButton({}, {journal("kitchen", "failed")}).visible);

    const TopBarPrinterButton failing =
        topBarPrinterButton(targets, {journal("receipt", "printed"), journal("kitchen", "failed")});
    EXPECT_TRUE(failing.visible);
    EXPECT_TRUE(failing.fault);
    EXPECT_EQ(failing.tooltip, QStringLiteral("Printerfout: bar (10.0.0.5), Keuken (10.0.0.6)"));

    // A failure of a document type no target prints makes nothing red.
    const TopBarPrinterButton healthy = topBarPrinterButton(targets, {journal("label", "failed")});
    EXPECT_TRUE(healthy.visible);
    EXPECT_FALSE(healthy.fault);
    EXPECT_EQ(healthy.tooltip, QStringLiteral("Print beheer"));
}

TEST(PosTopBarTest, StatusInputsFromTheLanState) {
    const TopBarSyncInputs joining = topBarSyncInputsFor(
        SatelliteJoinState::bootstrapSyncing, NetworkUiStatus::reconnecting, std::nullopt, std::nullopt);
    EXPECT_TRUE(joining.joiningMainRegister);
    EXPECT_FALSE(joining.lanHealthy);
    EXPECT_TRUE(joining.masterdataInSync); // no parity snapshot yet

    // A connection to a hub is not required to count as healthy: the disabled, standalone and
    // revoked states pass just like the connected one.
    for (const NetworkUiStatus healthy : {NetworkUiStatus::hubConnected, NetworkUiStatus::disabled,
                                          NetworkUiStatus::standalone, NetworkUiStatus::sessionRevoked})
        EXPECT_TRUE(
            topBarSyncInputsFor(SatelliteJoinState::demo, healthy, std::nullopt, std::nullopt).lanHealthy);

    const TopBarSyncInputs emergency = topBarSyncInputsFor(
        SatelliteJoinState::emergencyMode, NetworkUiStatus::emergencyMode, std::nullopt, std::nullopt);
    EXPECT_TRUE(emergency.satelliteDegraded);
    EXPECT_FALSE(emergency.satelliteReady);
    const TopBarSyncInputs ready = topBarSyncInputsFor(
        SatelliteJoinState::runtimeReady, NetworkUiStatus::hubConnected, std::nullopt, std::nullopt);
    EXPECT_TRUE(ready.satelliteReady);
    EXPECT_FALSE(ready.joiningMainRegister);
}

// The bar's view model over the example shop: without an operator nothing can be typed, no keyboard
// opens and the printer button stays off; a cleared search closes the open keyboard one frame later.
TEST(PosTopBarTest, ModelFollowsTheOperatorAndTheSearch) {
    SalesRegister reg;
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    // Declared after the page so that it is destroyed first and its page pointer cannot outlive
    // the page.
    PosTopBarModel bar;
    bar.setPage(&page);
    bar.setBarWidth(1280);
    bar.setScreenWidth(1280);

    EXPECT_TRUE(bar.wide());
    EXPECT_EQ(bar.searchHint(), QStringLiteral("Zoek artikel..."));
    EXPECT_EQ(bar.pricePillText(), QStringLiteral("Prijs: Normaal"));
    EXPECT_TRUE(bar.pricePillDefault());
    EXPECT_FALSE(bar.operatorPresent());
    bar.openSearchKeyboard();
    EXPECT_FALSE(bar.keyboardOpen());
    bar.searchEdited(QStringLiteral("cola"));
    EXPECT_EQ(reg.controller().state().searchQuery(), QString());

    reg.signIn();
    EXPECT_TRUE(bar.operatorPresent());
    EXPECT_FALSE(bar.displayName().isEmpty());
    EXPECT_FALSE(bar.roleLabel().isEmpty());
    bar.openSearchKeyboard();
    EXPECT_TRUE(bar.keyboardOpen());
    bar.searchEdited(QStringLiteral("co"));
    ASSERT_TRUE(reg.waitUntil([&] { return bar.searchQuery() == QStringLiteral("co"); }));
    // A space after the word keeps the field's text; a changed query replaces it.
    EXPECT_EQ(bar.searchFieldText(QStringLiteral("co ")), QStringLiteral("co "));
    EXPECT_EQ(bar.searchFieldText(QStringLiteral("c")), QStringLiteral("co"));

    bar.clearSearch();
    ASSERT_TRUE(reg.waitUntil([&] { return bar.searchQuery().isEmpty(); }));
    ASSERT_TRUE(reg.waitUntil([&] { return !bar.keyboardOpen(); }));

    // Just the bar width changes here while the screen stays at 1280, so wide() and the shorter
    // hint must follow the bar.
    bar.setBarWidth(699);
    EXPECT_FALSE(bar.wide());
    EXPECT_EQ(bar.searchHint(), QStringLiteral("Zoek"));
}

// The field keeps its text when trimming it gives the query, so a space typed between two words is
// not taken away again: "spa " stays while the query is "spa". In the other rows the query is
// shown, as with "sp" against "spa" or after the query was emptied. Two spaces trim to nothing and
// therefore match an empty query.
TEST(PosTopBarTest, TheSearchFieldKeepsItsTextWhileThatIsTheQuery) {
    struct Case {
        const char* field;
        const char* query;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{{"spa ", "spa", "spa "},
                                           {" spa r", "spa r", " spa r"},
                                           {"spa r", "spa r", "spa r"},
                                           {"spa r", "", ""},
                                           {"", "8710001", "8710001"},
                                           {"sp", "spa", "spa"},
                                           {"  ", "", "  "}})
        EXPECT_EQ(topBarSearchFieldText(QString::fromLatin1(c.field), QString::fromLatin1(c.query)),
                  QString::fromLatin1(c.shown))
            << c.field << "|" << c.query;
}

} // namespace pos_top_bar_test
