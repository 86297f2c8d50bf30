// The kitchen display's settings view and the rules built on it: which till system feeds the screen, the
// card scale, the screen title, the order keys of groups and courses, and the rows of the order-and-colour
// dialog.

#include "core/kitchen/display/kds_settings_view.h"

#include "core/kitchen/kitchen_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_settings_view_test {

using kitchen_testing::makeLine;

// Builds a rule without station or colour; the tests below use it where only the scope, the match
// value and the place in the list matter.
KdsRoutingRuleView rule(const QString& scope, const QString& id, const QString& match,
                        std::optional<QString> displayName = std::nullopt) {
    KdsRoutingRuleView view;
    view.scope = scope;
    view.id = id;
    view.matchValue = match;
    view.displayName = std::move(displayName);
    return view;
}

TEST(KdsSettingsViewTest, PosSystemFollowsTheSourceSwitchesAndThenTheHistory) {
    struct Case {
        bool venquil;
        bool printer;
        std::optional<QString> lastSource;
        std::optional<QString> icrHost;
        const char* expected;
    };
    // A single enabled source decides by itself: in the second row venquil wins although the last
    // source and the host both point to icrtouch. With neither enabled the answer is venquil. With
    // both enabled the last source decides, and without one a configured host means icrtouch.
    const Case cases[] = {
        {false, true, std::nullopt, std::nullopt, "icrtouch"},
        {true, false, QStringLiteral("icrtouch"), QStringLiteral("10.0.0.9"), "venquil"},
        {false, false, std::nullopt, std::nullopt, "venquil"},
        {true, true, QStringLiteral("venquil"), std::nullopt, "venquil"},
        {true, true, QStringLiteral("icrtouch"), std::nullopt, "icrtouch"},
        {true, true, std::nullopt, QStringLiteral("till"), "icrtouch"},
    };
    for (const auto& c : cases) {
        // A new row for every case keeps settings of an earlier case from leaking into the next.
        schema::KdsLocalSetting row;
        row.sourceVenquilEnabled = c.venquil;
        row.sourcePrinterEnabled = c.printer;
        row.icrHost = c.icrHost;
        EXPECT_EQ(kdsPosSystem(row, c.lastSource), QString::fromLatin1(c.expected))
            << c.venquil << c.printer << c.lastSource.value_or("-").toStdString();
    }
}

TEST(KdsSettingsViewTest, DerivedValuesOfTheRow) {
    schema::KdsLocalSetting row;
    // Four entries go in and two remain. The one whose number is a string is dropped. Number 3
    // occurs twice and the lookup gives the first name, Grill; number 4 has a blank name, for
    // which the lookup gives nothing.
    row.icrKpCategoriesJson = QStringLiteral(R"([{"nummer":3,"naam":"Grill"},{"nummer":"x","naam":"Fout"},)"
                                             R"({"nummer":4,"naam":"  "},{"nummer":3,"naam":"Tweede"}])");
    // Text that is no JSON at all gives an empty list, so a damaged setting does not stop the view
    // from being built.
    row.icrGroupsJson = QStringLiteral("geen json");
    KdsSettingsView view = kdsSettingsView(row, QStringLiteral("icrtouch"));
    EXPECT_TRUE(view.icrGroups.empty());
    ASSERT_EQ(view.icrKpCategories.size(), 2u);
    EXPECT_EQ(view.kpCategorieNaam(3), QStringLiteral("Grill"));
    EXPECT_EQ(view.kpCategorieNaam(4), std::nullopt);

    // The stored percentage is divided by 100 and held between 0.70 and 2.00: 50 becomes 0.70, 250
    // becomes 2.00 and 120 passes through as 1.20.
    for (const auto& [stored, scale] : {std::pair{50, 0.70}, {250, 2.00}, {120, 1.20}}) {
        view.cardScalePct = stored;
        EXPECT_DOUBLE_EQ(view.cardScale(), scale) << stored;
    }
    view.bumpMode = QStringLiteral("expedite");
    EXPECT_TRUE(view.isServingMode());
    EXPECT_FALSE(view.isPrepOnly());

    const KdsRoutingConfig config({KdsStationView{QStringLiteral("grill"), QStringLiteral("Grill"), 0, {}}});
    // The title is looked up in steps. A blank screen name counts as none, and the filter "weg"
    // names no known station, so there is no title at first. A known station then supplies its
    // name, and a real screen name, trimmed, goes before the station.
    view.screenName = QStringLiteral("  ");
    view.stationFilter = QStringLiteral("weg");
    EXPECT_EQ(view.schermTitel(config), std::nullopt);
    view.stationFilter = QStringLiteral("grill");
    EXPECT_EQ(view.schermTitel(config), QStringLiteral("Grill"));
    view.screenName = QStringLiteral(" Pass ");
    EXPECT_EQ(view.schermTitel(config), QStringLiteral("Pass"));
}

TEST(KdsSettingsViewTest, SortKeysOfGroupsAndCourses) {
    // The rules mix scopes on purpose: the sort key is a rule's index in the whole list, not its
    // index among rules of its own scope.
    const KdsRoutingConfig config({}, {rule("course", "r0", "1"), rule("product", "r1", "friet"),
                                       rule("course", "r2", "3"), rule("category", "r3", "Desserts")});
    // " voor " equals "Voor" once trimmed and compared without case, so it takes no position of
    // its own and Hoofd gets position 1.
    const auto positions =
        kdsBasisGroepPosities({QStringLiteral("Voor"), QStringLiteral("Hoofd"), QStringLiteral(" voor ")});
    EXPECT_EQ(positions.size(), 2);
    // Keys fall into three bands. A group with a rule gets the rule's index, here 3. A base group
    // without a rule gets 1048576 plus its position, so it follows every ruled group. Anything
    // else, a missing group included, shares 1572864 and comes last.
    EXPECT_EQ(kdsGroepVolgorde(config, positions, QStringLiteral(" desserts")), 3);
    EXPECT_EQ(kdsGroepVolgorde(config, positions, QStringLiteral("HOOFD")), 1048576 + 1);
    EXPECT_EQ(kdsGroepVolgorde(config, positions, QStringLiteral("Dranken")), 1572864);
    EXPECT_EQ(kdsGroepVolgorde(config, positions, std::nullopt), 1572864);

    // Course 0 gets -1 and so sorts ahead of even the first rule, which has key 0. Course 3 takes
    // index 2 of its rule; course 2 has no rule and gets 1048576 plus its own number.
    EXPECT_EQ(kdsGangVolgorde(config, 0), -1);
    EXPECT_EQ(kdsGangVolgorde(config, 1), 0);
    EXPECT_EQ(kdsGangVolgorde(config, 3), 2);
    EXPECT_EQ(kdsGangVolgorde(config, 2), 1048576 + 2);
}

TEST(KdsSettingsViewTest, CourseRowsJoinKpCategoriesStoredCoursesAndOrders) {
    KdsIndelingBronnen bronnen;
    bronnen.kpCategories = {TouchPointGroep{3, QStringLiteral("Grill")}};
    // Course 3 is also a KP category and course 2 also occurs in the order, yet each gives one
    // row. The stored 0 gives none.
    bronnen.storedCourseNumbers = {3, 2, 0};
    KitchenOrder order;
    order.lines = {makeLine("l1", "o1", 1, 5), makeLine("l2", "o1", 1, 2)};
    bronnen.orders = {order};
    // The second rule for course 5 differs only by a space and adds no row; the first rule
    // supplies the id and the display name. The category rule with value "2" does not count as a
    // rule for course 2.
    const KdsRoutingConfig config({}, {rule("course", "r-5", "5", QStringLiteral("Dessert")),
                                       rule("course", "r-dup", " 5"), rule("category", "r-c", "2")});

    const auto items = kdsIndelingItems(config, QStringLiteral("course"), bronnen);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (KdsIndelingItem{"course", "5", std::nullopt, QStringLiteral("Dessert"),
                                         QStringLiteral("r-5"), std::nullopt, std::nullopt}));
    // Rows without a rule follow those with one. Their rule id stays empty, which is how
    // kdsIndelingRegels later knows that a new id is needed.
    EXPECT_EQ(items[1].value, "3");
    EXPECT_EQ(items[1].kpNaam, QStringLiteral("Grill"));
    EXPECT_EQ(items[1].ruleId, std::nullopt);
    EXPECT_EQ(items[2].value, "2");
}

TEST(KdsSettingsViewTest, CategoryRowsStartWithBaseGroupsThenSortedCategories) {
    KdsIndelingBronnen bronnen;
    bronnen.basisGroepen = {QStringLiteral("Voorgerecht"), QStringLiteral("Hoofdgerecht")};
    // Both stored names already exist in another spelling: "soep" belongs to the rule for Soep and
    // "hoofdgerecht" to the base group. They add no rows, and the rule's or base group's spelling
    // is the one shown.
    bronnen.storedCategories = {QStringLiteral("soep"), QStringLiteral("hoofdgerecht")};
    KitchenOrder order;
    KitchenLine line = makeLine("l1", "o1");
    line.category = QStringLiteral(" Bar ");
    order.lines = {line};
    bronnen.orders = {order};
    const KdsRoutingConfig config({}, {rule("category", "r-soep", "Soep")});

    QStringList values;
    for (const auto& item : kdsIndelingItems(config, QStringLiteral("category"), bronnen))
        values.push_back(item.value);
    // Soep leads because it has a rule, ahead of the base groups without one. Bar, trimmed, comes
    // from the order and closes the list.
    EXPECT_EQ(values, (QStringList{"Soep", "Voorgerecht", "Hoofdgerecht", "Bar"}));
}

TEST(KdsSettingsViewTest, SavedRowsBecomeRulesInTheirOrder) {
    // The rows cover a stored rule with station and colour, a row without a rule id or any
    // setting, and a stored rule with only a display name.
    const std::vector<KdsIndelingItem> items = {
        {"category", "Soep", {}, {}, QStringLiteral("r-1"), QStringLiteral("grill"), 0xFF2E7D32},
        {"category", "Bar", {}, {}, std::nullopt, std::nullopt, std::nullopt},
        {"category",
         "Dessert",
         {},
         QStringLiteral("Zoet"),
         QStringLiteral("r-2"),
         std::nullopt,
         std::nullopt},
    };
    int made = 0;
    // The id maker is passed in, which makes new ids predictable. Bar is the only row without an
    // id and receives the first one, while the others keep theirs.
    const auto rules = kdsIndelingRegels(items, QStringLiteral("category"),
                                         [&made] { return QStringLiteral("nieuw-%1").arg(++made); });
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].id, "r-1");
    EXPECT_EQ(rules[0].colorArgb, 0xFF2E7D32);
    EXPECT_EQ(rules[1].id, "nieuw-1");
    EXPECT_EQ(rules[2].displayName, QStringLiteral("Zoet"));
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // The place of a row in the list becomes its sort order, counted from 0, so the order
        // chosen in the dialog survives saving.
        EXPECT_EQ(rules[i].sortOrder, static_cast<qint64>(i));
        EXPECT_EQ(rules[i].scope, "category");
    }
}

TEST(KdsSettingsViewTest, CategorySuggestionsAddTillGroupsNotYetListed) {
    // Soep occurs in both lists but is offered once. The categories come first in their own order,
    // and the till groups they lack follow.
    EXPECT_EQ(
        kdsCategorySuggestions({QStringLiteral("Bar"), QStringLiteral("Soep")},
                               {TouchPointGroep{1, QStringLiteral("Soep")}, TouchPointGroep{2, "Grill"}}),
        (QStringList{"Bar", "Soep", "Grill"}));
}

} // namespace kds_settings_view_test
