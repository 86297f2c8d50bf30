// The ticket grid's rules: which orders a screen shows and which count as finished, the urgency of a
// group, the lookups, the tap table per bump mode, the line menu, the partial-ready count, the product
// totals and the take-quantity keypad.

#include "app/kds/kds_strings.h"
#include "app/kds/kds_test_orders.h"
#include "app/kds/kds_ticket_grid_rules.h"
#include "core/domain/kitchen/kds_routing_config.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_grid_rules_test {

using namespace venquil::kds_test_orders;
using S = KitchenLineStatus;
using O = KitchenOrderStatus;

// The view leaves the thresholds, course categories and card size as KdsSettingsView sets them, so
// a test that depends on one of those must set it itself. An absent stationFilter stands for a
// screen that shows all stations.
KdsSettingsView settingsWith(const QString& bumpMode, std::optional<QString> stationFilter = std::nullopt) {
    KdsSettingsView view;
    view.bumpMode = bumpMode;
    view.stationFilter = std::move(stationFilter);
    // Any value but "icrtouch" keeps the till's category names out of play, which the course label
    // test relies on when it expects no label for course 3.
    view.posSystem = QStringLiteral("venquil");
    return view;
}

// The station and update time are written after kdsLine has built the line, so they replace
// whatever it filled in. updatedSecondsAgo counts back from the fixed kdsNow(), which keeps cases
// one second either side of a limit exact.
KitchenLine lineAt(const QString& orderId, const QString& id, const QString& station, S status,
                   qint64 updatedSecondsAgo = 0) {
    KitchenLine line = kdsLine(orderId, id, QStringLiteral("Friet"), 1, status);
    line.stationId = station;
    line.updatedAt = kdsNow().addSecs(-updatedSecondsAgo);
    return line;
}

// An order whose lines are given as they are (kdsOrder would restamp their update times).
KitchenOrder orderWith(const QString& id, O status, std::vector<KitchenLine> lines, qint64 ageSeconds = 60,
                       qint64 updatedSecondsAgo = 0) {
    // The order is made without lines and gets them afterwards, which keeps the times set by
    // lineAt. ageSeconds sets how old the ticket is, updatedSecondsAgo when it last changed; the
    // cancellation cases need the two to differ.
    KitchenOrder order = kdsOrder(id, ageSeconds);
    order.status = status;
    order.lines = std::move(lines);
    order.updatedAt = kdsNow().addSecs(-updatedSecondsAgo);
    return order;
}

// The table holds one order per rule, with neighbouring cases that differ in a single fact, so a
// failure points at the rule that moved.
TEST(KdsGridVisibility, EachRuleDecidesInTurn) {
    const QString grill = QStringLiteral("grill");
    const QString bar = QStringLiteral("bar");
    struct Case {
        const char* name;
        KitchenOrder order;
        QString bumpMode;
        // nullopt means no station filter; a value restricts the decision to the lines of that
        // station.
        std::optional<QString> filter;
        bool visible;
    };
    // A cancelled order stays for less than 180 s after its last update: c1 at 179 s shows, c2 at
    // 180 s does not, though both were created 600 s ago and their lines carry a fresh time. With
    // a station filter the same limit runs on the cancelled line's own time (g5 and g6). The
    // filter otherwise looks at that station's lines alone: in mode "ready" g1 is hidden because
    // the grill is done, even with the bar still pending, while g3 shows the same lines in mode
    // "served".
    const Case cases[] = {
        {"cancelled 179 s ago",
         orderWith("c1", O::cancelled, {lineAt("c1", "a", bar, S::cancelled)}, 600, 179), "ready",
         std::nullopt, true},
        {"cancelled 180 s ago",
         orderWith("c2", O::cancelled, {lineAt("c2", "a", bar, S::cancelled)}, 600, 180), "ready",
         std::nullopt, false},
        {"cancelled counts before the serving modes",
         orderWith("c3", O::cancelled, {lineAt("c3", "a", bar, S::cancelled)}, 600, 200), "pass",
         std::nullopt, false},
        {"served never", orderWith("s1", O::served, {lineAt("s1", "a", bar, S::served)}), "served",
         std::nullopt, false},
        {"ready order in mode ready", orderWith("r1", O::ready, {lineAt("r1", "a", bar, S::ready)}), "ready",
         std::nullopt, false},
        {"ready order in mode served", orderWith("r2", O::ready, {lineAt("r2", "a", bar, S::ready)}),
         "served", std::nullopt, true},
        {"pass shows a ready order", orderWith("p1", O::ready, {lineAt("p1", "a", bar, S::ready)}), "pass",
         std::nullopt, true},
        {"expedite hides a fully staged order",
         orderWith("e1", O::ready, {lineAt("e1", "a", bar, S::staged), lineAt("e1", "b", bar, S::served)}),
         "expedite", std::nullopt, false},
        {"expedite shows an order with every line cancelled",
         orderWith("e2", O::inProgress, {lineAt("e2", "a", bar, S::cancelled)}), "expedite", std::nullopt,
         true},
        {"grill done while the bar still works",
         orderWith("g1", O::inProgress,
                   {lineAt("g1", "a", grill, S::ready), lineAt("g1", "b", bar, S::pending)}),
         "ready", grill, false},
        {"grill still has work",
         orderWith("g2", O::inProgress,
                   {lineAt("g2", "a", grill, S::ready), lineAt("g2", "b", grill, S::inProgress)}),
         "ready", grill, true},
        {"grill done shows in mode served",
         orderWith("g3", O::inProgress,
                   {lineAt("g3", "a", grill, S::ready), lineAt("g3", "b", bar, S::pending)}),
         "served", grill, true},
        {"no grill lines at all", orderWith("g4", O::received, {lineAt("g4", "a", bar, S::pending)}), "ready",
         grill, false},
        {"grill cancellation 179 s ago",
         orderWith("g5", O::received,
                   {lineAt("g5", "a", bar, S::pending), lineAt("g5", "b", grill, S::cancelled, 179)}),
         "ready", grill, true},
        {"grill cancellation 180 s ago",
         orderWith("g6", O::received,
                   {lineAt("g6", "a", bar, S::pending), lineAt("g6", "b", grill, S::cancelled, 180)}),
         "ready", grill, false},
    };
    // EXPECT lets the remaining cases run after a failure, and the name identifies the one that
    // broke.
    for (const Case& c : cases)
        EXPECT_EQ(kdsVisibleHere(c.order, c.bumpMode, c.filter, kdsNow()), c.visible) << c.name;
}

// One mixed list goes through several modes, so the expectations show how the same order moves
// between the visible list, the finished list and neither.
TEST(KdsGridVisibility, SplitSortsVisibleOldestFirstAndCollectsFinishedOrdersByMode) {
    const QString bar = QStringLiteral("bar");
    const KitchenOrder young = orderWith("young", O::received, {lineAt("young", "a", bar, S::pending)}, 30);
    const KitchenOrder old = orderWith("old", O::received, {lineAt("old", "a", bar, S::pending)}, 900);
    const KitchenOrder ready = orderWith("ready", O::ready, {lineAt("ready", "a", bar, S::ready)}, 300);
    const KitchenOrder served = orderWith("served", O::served, {lineAt("served", "a", bar, S::served)}, 400);
    const KitchenOrder staged = orderWith("staged", O::ready, {lineAt("staged", "a", bar, S::staged)}, 200);
    // The order itself is still inProgress and only its line is cancelled. The time limit for
    // cancelled orders therefore does not touch it, and it stays visible in each mode tried here.
    const KitchenOrder allCancelled =
        orderWith("gone", O::inProgress, {lineAt("gone", "a", bar, S::cancelled)}, 100);
    // The list is deliberately not in order of age, so a split that merely kept the input order
    // would fail the visible checks.
    const std::vector<KitchenOrder> orders = {young, ready, old, served, staged, allCancelled};

    // Comparing ids in list order checks membership and sorting in one expectation.
    auto ids = [](const KitchenOrderList& list) {
        QStringList out;
        for (const KitchenOrder& order : list)
            out << order.kitchenOrderId;
        return out;
    };

    // Without settings: mode "ready"; a ready order leaves the grid and counts as finished.
    const KdsOrderSplit none = kdsSplitOrders(orders, std::nullopt, kdsNow());
    // Ages decide the order: old 900 s, gone 100 s, young 30 s.
    EXPECT_EQ(ids(none.visible), (QStringList{"old", "gone", "young"}));
    // Finished orders are not sorted by age: served (400 s) would then come before ready (300 s).
    // The expected order is that of the input.
    EXPECT_EQ(ids(none.finished), (QStringList{"ready", "served", "staged"}));

    // "served": a ready order stays until it is served.
    const KdsOrderSplit servedMode = kdsSplitOrders(orders, settingsWith("served"), kdsNow());
    // By age: 900, 300, 200, 100 and 30 s. The staged order stays too, because its order status is
    // ready and not served.
    EXPECT_EQ(ids(servedMode.visible), (QStringList{"old", "ready", "staged", "gone", "young"}));
    EXPECT_EQ(ids(servedMode.finished), (QStringList{"served"}));

    // "expedite": a fully staged order is finished; one with every line cancelled is neither.
    const KdsOrderSplit expedite = kdsSplitOrders(orders, settingsWith("expedite"), kdsNow());
    EXPECT_EQ(ids(expedite.visible), (QStringList{"old", "ready", "gone", "young"}));
    EXPECT_EQ(ids(expedite.finished), (QStringList{"served", "staged"}));
    // Cancelled lines do not count as staged, and an order with nothing else left must not pass as
    // fully staged; otherwise expedite would file it under finished.
    EXPECT_FALSE(kdsFullyStaged(allCancelled));
    EXPECT_TRUE(kdsFullyStaged(staged));

    // A station filter does not apply in the serving modes.
    const KdsOrderSplit pass =
        kdsSplitOrders(orders, settingsWith("pass", QStringLiteral("grill")), kdsNow());
    // Every line here belongs to the bar, so a grill filter that still applied would empty this
    // list.
    EXPECT_EQ(ids(pass.visible), (QStringList{"old", "ready", "staged", "gone", "young"}));
    // The filter is dropped for "pass" but kept for "served", which is still a mode for a working
    // station.
    EXPECT_EQ(kdsGridStationFilter(settingsWith("pass", QStringLiteral("grill"))), std::nullopt);
    EXPECT_EQ(kdsGridStationFilter(settingsWith("served", QStringLiteral("grill"))), QStringLiteral("grill"));
}

// Both thresholds are inclusive: 480 s is already orange and 720 s already red, while one second
// less keeps the previous colour.
TEST(KdsGridUrgency, OldestOrderAgainstInclusiveThresholds) {
    struct Case {
        qint64 oldestAge;
        KdsKleur colour;
    };
    const Case cases[] = {{479, std::nullopt},
                          {480, kKdsKleurOranje},
                          {719, kKdsKleurOranje},
                          {720, kKdsKleurRood},
                          {5000, kKdsKleurRood}};
    for (const Case& c : cases) {
        // The young order comes first in the group, so taking the first order instead of the
        // oldest would give no colour and fail the later cases.
        const KitchenOrder young = kdsOrder("y", 10);
        // createdAt is overwritten below to get a sub-second age. For 479 the real age is 479.9 s,
        // which rounding would lift to 480 and turn orange; cutting off keeps it uncoloured.
        KitchenOrder oldest = kdsOrder("o", 0);
        // 0.9 s more than the whole seconds: fractions are cut off.
        oldest.createdAt = kdsNow().addMSecs(-(c.oldestAge * 1000 + 900));
        EXPECT_EQ(kdsUrgentieVan({&young, &oldest}, kdsNow(), 480, 720), c.colour) << c.oldestAge;
    }
    // A group without orders has no oldest one and so no urgency colour.
    EXPECT_EQ(kdsUrgentieVan({}, kdsNow(), 480, 720), std::nullopt);
    // The thresholds come from the settings, 480 and 720 without.
    KdsSettingsView view = settingsWith("ready");
    // Values unlike the defaults of 480 and 720 show that the setting is really read.
    view.warnSeconds = 60;
    view.lateSeconds = 90;
    EXPECT_EQ(kdsWarnSeconds(view), 60);
    EXPECT_EQ(kdsLateSeconds(std::nullopt), 720);
    EXPECT_EQ(kdsWarnSeconds(std::nullopt), 480);
}

TEST(KdsGridLookups, ColoursAndNamesComeFromTheRoutingRules) {
    // The course rule has a colour of its own and no station; the category rule below has a
    // station and no colour. Between them they cover both ways an accent can be found.
    KdsRoutingRuleView courseRule{
        QStringLiteral("course"), QStringLiteral("r1"), QStringLiteral("2"), std::nullopt, 0xFF112233, 0,
        QStringLiteral("Hoofd")};
    KdsRoutingRuleView categoryRule{QStringLiteral("category"), QStringLiteral("r2"), QStringLiteral("Pizza"),
                                    QStringLiteral("oven"),     std::nullopt,         1,
                                    QStringLiteral("Pizza's")};
    const KdsRoutingConfig config({{QStringLiteral("oven"), QStringLiteral("Oven"), 0, 0xFFAA0000}},
                                  {courseRule, categoryRule});
    KitchenLine pizza = kdsLine("o", "l", QStringLiteral("Margherita"));
    // The rule says "Pizza", so a match here requires trimming the spaces and ignoring case.
    pizza.category = QStringLiteral(" pizza ");
    EXPECT_EQ(kdsLineAccentFor(&config, pizza), 0xFFAA0000); // the rule's station colour
    // Without a routing configuration the lookup gives no accent and does not fail.
    EXPECT_EQ(kdsLineAccentFor(nullptr, pizza), std::nullopt);
    EXPECT_EQ(kdsCategoryLabelFor(&config, QStringLiteral("Pizza")), QStringLiteral("Pizza's"));
    // The rule stores its course as the text "2", while the caller passes the number 2.
    EXPECT_EQ(kdsCourseAccentFor(&config, 2), 0xFF112233);

    // Default-constructed strings are Dutch, which the literal labels below depend on.
    const KdsStrings nl;
    // A course rule's name first; otherwise only ICRTouch screens name the course, after the till's list.
    EXPECT_EQ(kdsCourseLabelFor(&config, settingsWith("ready"), nl, 2), QStringLiteral("Hoofd"));
    // Course 3 has no rule, and the till is not ICRTouch, so there is no name to fall back on.
    EXPECT_EQ(kdsCourseLabelFor(&config, settingsWith("ready"), nl, 3), std::nullopt);
    KdsSettingsView icr = settingsWith("ready");
    icr.posSystem = QStringLiteral("icrtouch");
    // Only group 3 is listed. Course 4 then gets the generic label with its number, and course 0
    // the label for having no category.
    icr.icrKpCategories = {TouchPointGroep{3, QStringLiteral("Desserts")}};
    EXPECT_EQ(kdsCourseLabelFor(&config, icr, nl, 3), QStringLiteral("Desserts"));
    EXPECT_EQ(kdsCourseLabelFor(&config, icr, nl, 4), QStringLiteral("KP-categorie 4"));
    // The ICRTouch names do not need a routing configuration, so a null one still yields a label.
    EXPECT_EQ(kdsCourseLabelFor(nullptr, icr, nl, 0), QStringLiteral("Zonder KP-categorie"));
}

// The same line status leads to different actions per mode. A ready line is served by "pass",
// staged by "expedite" and left alone by "ready" and "runner"; a staged line is served by "pass"
// and "runner" only among the modes listed.
TEST(KdsGridTap, EachBumpModeHasItsOwnTable) {
    const KdsLineAction none = KdsLineAction::none;
    struct Case {
        QString mode;
        S status;
        KdsLineAction action;
    };
    const Case cases[] = {
        {"ready", S::ready, none},
        {"pass", S::ready, KdsLineAction::serve},
        {"expedite", S::ready, KdsLineAction::stage},
        {"runner", S::ready, none},
        {"pass", S::staged, KdsLineAction::serve},
        {"runner", S::staged, KdsLineAction::serve},
        {"expedite", S::staged, none},
        {"pass", S::pending, none},
        {"ready", S::pending, KdsLineAction::start},
        {"served", S::inProgress, KdsLineAction::ready},
        {"ready", S::onHold, KdsLineAction::resume},
        {"served", S::staged, none},
        {"ready", S::served, none},
    };
    for (const Case& c : cases) {
        KitchenLine line = kdsLine("o", "l", QStringLiteral("Friet"), 1, c.status);
        EXPECT_EQ(kdsTapAction(c.mode, line), c.action) << c.mode.toStdString() << " " << int(c.status);
    }
    // No settings count as "ready"; a cancelled line never reacts.
    EXPECT_EQ(kdsTapAction(kdsBumpMode(std::nullopt), kdsLine("o", "l")), KdsLineAction::start);
    // The status stays ready, which "pass" would normally serve, so the expected none can only
    // come from the cancelled flag.
    KitchenLine cancelled = kdsLine("o", "l", QStringLiteral("Friet"), 1, S::ready);
    cancelled.cancelled = true;
    EXPECT_EQ(kdsTapAction(QStringLiteral("pass"), cancelled), none);
}

TEST(KdsGridLineMenu, EntriesFollowTheModeQuantityAndState) {
    const KdsStrings nl;
    // The lambda returns the entry values in menu order, so the checks cover both which entries
    // appear and their sequence.
    auto values = [&](const QString& mode, int quantity, S status) {
        QStringList out;
        for (const KdsLineMenuEntry& entry :
             kdsLineMenuEntries(nl, mode, kdsLine("o", "l", QStringLiteral("Friet"), quantity, status)))
            out << entry.value;
        return out;
    };
    // "partial" needs a quantity above 1 and a line that is still to be made; a pending line has
    // nothing to revert.
    EXPECT_EQ(values("ready", 3, S::pending), (QStringList{"partial", "hold"}));
    EXPECT_EQ(values("ready", 1, S::ready), (QStringList{"revert"}));
    EXPECT_EQ(values("pass", 1, S::staged), (QStringList{"revert"}));
    // Even with quantity 3 a ready line offers nothing in "pass", whereas the staged line above
    // can be reverted.
    EXPECT_EQ(values("pass", 3, S::ready), QStringList{});
    EXPECT_EQ(values("pass", 1, S::pending), QStringList{}); // only the header
    // A line in preparation has all three entries: part of it can be reported, it can be held, and
    // it can go back.
    EXPECT_EQ(values("served", 2, S::inProgress), (QStringList{"partial", "hold", "revert"}));
    EXPECT_EQ(values("ready", 2, S::onHold), (QStringList{"resume"}));
    EXPECT_EQ(values("runner", 2, S::served), (QStringList{"revert"}));

    // The status is left out here and defaults to pending, as the header text "Nog niet gestart"
    // below confirms.
    const std::vector<KdsLineMenuEntry> entries =
        kdsLineMenuEntries(nl, "ready", kdsLine("o", "l", QStringLiteral("Friet"), 3));
    EXPECT_EQ(entries[0].label, QStringLiteral("Deel gereed melden"));
    EXPECT_EQ(entries[1].label, QStringLiteral("In wacht zetten"));
    EXPECT_EQ(kdsLineMenuHeader(nl, kdsLine("o", "l", QStringLiteral("Friet"), 3)),
              QString::fromUtf8("3\u00D7 Friet \u00B7 Nog niet gestart"));
    // The status text is taken from the English strings themselves, so this check covers the
    // header's composition and choice of language, not the wording.
    EXPECT_EQ(kdsLineMenuHeader(KdsStrings("en"), kdsLine("o", "l", QStringLiteral("Soep"), 1, S::staged)),
              QString::fromUtf8("1\u00D7 Soep \u00B7 ") + KdsStrings("en").statusStaged());
}

// The start count is clamped to 0 up to the line's quantity: with quantity 4, a prepared 6 becomes
// 4, -1 becomes 0, and 2 stays 2.
TEST(KdsGridPartialReady, StartsAtThePreparedQuantityWithinTheLine) {
    KitchenLine line = kdsLine("o", "l", QStringLiteral("Friet"), 4);
    line.preparedQuantity = 6;
    EXPECT_EQ(kdsPartialStartCount(line), 4);
    line.preparedQuantity = -1;
    EXPECT_EQ(kdsPartialStartCount(line), 0);
    line.preparedQuantity = 2;
    EXPECT_EQ(kdsPartialStartCount(line), 2);
}

TEST(KdsGridTotals, RowsAddUpTrimmedNamesPerModeAndStation) {
    // The station comes last with a default, so only the grill line has to name one.
    auto line = [](const QString& id, const QString& name, int quantity, S status,
                   const QString& station = QStringLiteral("default")) {
        KitchenLine l = kdsLine("o", id, name, quantity, status);
        l.stationId = station;
        return l;
    };
    // " Friet" 2 and "Friet " 1 add up to 3 once trimmed, while "friet" keeps its own row. The
    // served Cola, the blank name and the cancelled Soep appear in no total; the ready Bier and
    // staged appel do count in "all".
    const std::vector<KitchenOrder> orders = {
        kdsOrder("o1", 300, "T1",
                 {line("a", " Friet", 2, S::pending), line("b", "Friet ", 1, S::inProgress),
                  line("c", "friet", 1, S::pending), line("d", "Cola", 3, S::served),
                  line("e", "   ", 5, S::pending), line("f", "Soep", 4, S::cancelled)}),
        kdsOrder("o2", 100, "T2",
                 {line("g", "Bier", 4, S::ready), line("h", "appel", 4, S::staged),
                  line("i", "Steak", 2, S::pending, "grill")}),
    };
    // Each row becomes "total name", so one list comparison checks sums, names and sorting. The
    // nullptr means no accent lookup.
    auto rows = [&](const QString& mode, std::optional<QString> station = std::nullopt) {
        QStringList out;
        for (const KdsTotalRow& row : kdsTotalsRows(orders, mode, station, nullptr))
            out << QString::number(row.total) + QStringLiteral(" ") + row.name;
        return out;
    };
    // Equal totals by name regardless of case; names differing only in case stay apart.
    EXPECT_EQ(rows("all"), (QStringList{"4 appel", "4 Bier", "3 Friet", "2 Steak", "1 friet"}));
    // Only pending lines count here, so Friet drops from 3 to 2 and ties with Steak; the name then
    // decides.
    EXPECT_EQ(rows("todo"), (QStringList{"2 Friet", "2 Steak", "1 friet"}));
    EXPECT_EQ(rows("busy"), (QStringList{"1 Friet"}));
    EXPECT_EQ(rows("ready"), (QStringList{"4 Bier"}));
    EXPECT_EQ(rows("staged"), (QStringList{"4 appel"}));
    EXPECT_EQ(rows("all", QStringLiteral("grill")), (QStringList{"2 Steak"}));
    EXPECT_TRUE(rows("busy", QStringLiteral("bar")).isEmpty());

    // The accent of the first line of a name.
    const auto accented = kdsTotalsRows(orders, "todo", std::nullopt, [](const KitchenLine& l) -> KdsKleur {
        // KdsKleur is spelled out because the two branches of the conditional need a common type,
        // which a bare number and std::nullopt do not have.
        return l.kitchenLineId == "a" ? KdsKleur(0xFF00FF00) : std::nullopt;
    });
    // Row 0 is Friet, whose first line "a" gets the colour; row 1 is Steak, whose line gets none.
    EXPECT_EQ(accented[0].accent, 0xFF00FF00);
    EXPECT_EQ(accented[1].accent, std::nullopt);

    const std::vector<KdsTotalsChip> chips = kdsTotalsChips(KdsStrings());
    // This must be an ASSERT: the checks below index up to 4 and would read past the end of a
    // shorter list.
    ASSERT_EQ(chips.size(), 5u);
    EXPECT_EQ(chips[2].mode, "busy");
    EXPECT_EQ(chips[2].iconColour, kKdsKleurOranje);
    EXPECT_EQ(chips[4].tooltip, QStringLiteral("Staat klaar"));
    EXPECT_EQ(chips[0].iconColour, std::nullopt);
}

TEST(KdsGridTakeQuantity, KeypadCountAndPlacement) {
    // Typing 1 to 5 in turn leaves 1234; clear and backspace.
    QString text;
    // The text holds at most four digits, so the fifth key is ignored and does not push out an
    // earlier one.
    for (const char* key : {"1", "2", "3", "4", "5"})
        text = kdsAnchoredInputAfterKey(text, QString::fromLatin1(key));
    EXPECT_EQ(text, "1234");
    EXPECT_EQ(kdsAnchoredInputAfterKey(text, "BACKSPACE"), "123");
    // Backspace on empty text leaves it empty.
    EXPECT_EQ(kdsAnchoredInputAfterKey("", "BACKSPACE"), "");
    EXPECT_EQ(kdsAnchoredInputAfterKey(text, "CLEAR"), "");
    EXPECT_EQ(kdsAnchoredInputDisplay("3", "/ 5"), "3 / 5");
    // With nothing typed an en dash takes the place of the number.
    EXPECT_EQ(kdsAnchoredInputDisplay("", "/ 5"), QString::fromUtf8("\u2013 / 5"));

    // A count above the total takes the total; unreadable or 0 takes nothing.
    EXPECT_EQ(kdsTakeQuantity("9", 5), 5);
    EXPECT_EQ(kdsTakeQuantity("3", 5), 3);
    EXPECT_EQ(kdsTakeQuantity("", 5), 0);
    EXPECT_EQ(kdsTakeQuantity("0", 5), 0);
    EXPECT_EQ(kdsTakeFromStatus("busy"), S::inProgress);
    EXPECT_EQ(kdsTakeFromStatus("todo"), S::pending);
    // "all" mixes statuses, and its rows cannot be taken from.
    EXPECT_TRUE(kdsTotalsRowTakes("todo"));
    EXPECT_FALSE(kdsTotalsRowTakes("all"));

    // Left of and above the press point, kept 8 from the edges.
    const QSizeF screen(1280, 720);
    // The panel's corner lies 324 left of and 220 above the press: 900 - 324 = 576 and 400 - 220 =
    // 180.
    EXPECT_EQ(kdsAnchoredInputPosition({900, 400}, screen), QPointF(576, 180));
    // Both results would be negative (100 - 324 and 100 - 220), so each is raised to the margin of
    // 8.
    EXPECT_EQ(kdsAnchoredInputPosition({100, 100}, screen), QPointF(8, 8));
    // Across, 1280 - 324 = 956 still fits. Down, 720 - 220 = 500 would run off the bottom, so it
    // is held at 272, which is 448 less than the screen height. On the 400 high screen below that
    // limit would be -48, and there the top margin wins.
    EXPECT_EQ(kdsAnchoredInputPosition({1280, 720}, screen), QPointF(956, 272));
    // A screen too small for both bounds keeps the panel at the top left.
    EXPECT_EQ(kdsAnchoredInputPosition({200, 300}, QSizeF(300, 400)), QPointF(8, 8));

    // The height is the screen's less 48, capped at 920: 720 gives 672, while 1080 would give 1032
    // and is cut. The width stays 500 on both.
    EXPECT_EQ(kdsFullTicketDialogSize(QSizeF(1280, 720)), QSizeF(500, 672));
    EXPECT_EQ(kdsFullTicketDialogSize(QSizeF(1920, 1080)), QSizeF(500, 920));
}

TEST(KdsGridTakeQuantity, TheFirstKeyStartsAfreshFromTheTotal) {
    struct Case {
        const char* key;
        KdsTakeEntry after;
    };
    // The flag true marks an entry that still shows the total it opened with; the next accepted
    // key replaces that text and clears the flag.
    const KdsTakeEntry opened{QStringLiteral("4"), true};
    // Backspace wipes the whole opening total here instead of one digit, and 0 is accepted as
    // text. An unknown key such as "X" changes nothing, not even the flag, so a following digit
    // would still start afresh.
    for (const Case& c : std::vector<Case>{{"3", {"3", false}},
                                           {"0", {"0", false}},
                                           {"CLEAR", {"", false}},
                                           {"BACKSPACE", {"", false}},
                                           {"X", opened}})
        EXPECT_EQ(kdsTakeEntryAfterKey(opened, QString::fromLatin1(c.key)), c.after) << c.key;
    // After the first key the digits are appended, up to four.
    KdsTakeEntry entry{QStringLiteral("20"), true};
    // Key 1 replaces "20", keys 2 to 4 are appended, and 5 is dropped at the limit of four digits.
    for (const char* key : {"1", "2", "3", "4", "5"})
        entry = kdsTakeEntryAfterKey(entry, QString::fromLatin1(key));
    EXPECT_EQ(entry, (KdsTakeEntry{"1234", false}));
    // The flag is now false, so backspace removes just the last digit, unlike on a freshly opened
    // entry.
    EXPECT_EQ(kdsTakeEntryAfterKey(entry, "BACKSPACE"), (KdsTakeEntry{"123", false}));
}

} // namespace kds_grid_rules_test
