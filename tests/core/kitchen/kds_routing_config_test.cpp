/*
 * Builds a KdsRoutingConfig in memory from stations and rules and checks its answers on station,
 * colour, display name and order position. No database is involved: a test passes its lists to the
 * constructor and then only queries the result. Rules match on trimmed, lower-cased text, and a
 * lookup that finds nothing moves on to the next source or ends at a fixed default. The place of a
 * rule in the list matters, because the rules made here all have sort order 0.
 */
#include "core/domain/kitchen/kds_routing_config.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_routing_config_test {

namespace {

// The id keeps the spelling of the value, so "Warm" and "WARM" give two rules with different ids
// that still share one lookup key.
KdsRoutingRuleView rule(const QString& scope, const QString& value,
                        std::optional<QString> station = std::nullopt,
                        std::optional<qint64> color = std::nullopt,
                        std::optional<QString> displayName = std::nullopt) {
    return {.scope = scope,
            .id = scope + ":" + value,
            .matchValue = value,
            .stationId = std::move(station),
            .colorArgb = color,
            .sortOrder = 0,
            .displayName = std::move(displayName)};
}

// Grill and bar tie on sort order 2 and koud has no colour; the sorting and colour tests depend on
// both facts.
const std::vector<KdsStationView> kStations = {
    {.id = "grill", .name = "Grill", .sortOrder = 2, .colorArgb = 0xFFFF0000},
    {.id = "koud", .name = "Koud", .sortOrder = 1, .colorArgb = std::nullopt},
    {.id = "bar", .name = "Bar", .sortOrder = 2, .colorArgb = 0xFF0000FF},
};

} // namespace

// "default" is the station of a line that no rule routes. 0x100000 is the order index of a key
// without a rule, far above the indexes that the rules in these tests get.
TEST(KdsRoutingConfigTest, EmptyConfigurationRoutesToDefault) {
    const KdsRoutingConfig config;
    EXPECT_EQ(config.resolveStation(QStringLiteral("Warm"), QStringLiteral("Friet"), QStringLiteral("p1")),
              "default");
    EXPECT_FALSE(config.lineColor(QStringLiteral("Warm"), QStringLiteral("Friet"), QStringLiteral("p1"),
                                  QStringLiteral("default")));
    EXPECT_FALSE(config.categoryDisplayName(QStringLiteral("Warm")));
    EXPECT_FALSE(config.courseDisplayName(1));
    EXPECT_EQ(config.categoryOrderIndex(QStringLiteral("Warm")), 0x100000);
    EXPECT_EQ(config.courseOrderIndex(1), 0x100000);
}

// Koud comes first with sort order 1; grill and bar both have 2 and keep the order in which they
// were given.
TEST(KdsRoutingConfigTest, StationsAreSortedStably) {
    const KdsRoutingConfig config(kStations, {});
    ASSERT_EQ(config.stations().size(), 3u);
    EXPECT_EQ(config.stations()[0].id, "koud");
    EXPECT_EQ(config.stations()[1].id, "grill");
    EXPECT_EQ(config.stations()[2].id, "bar");
    EXPECT_FALSE(config.stationById(std::nullopt));
    // Station ids are compared exactly, unlike rule values: "Grill" differs from the id "grill" in
    // case, so it finds nothing.
    EXPECT_FALSE(config.stationById(QStringLiteral("Grill")));
    EXPECT_EQ(config.stationById(QStringLiteral("grill"))->name, "Grill");
}

TEST(KdsRoutingConfigTest, ResolveStation) {
    // A product rule can match on the product id or on the product name, both within one scope.
    // "verwijderd" is not in kStations, so the p-gone rule points at a station that does not
    // exist.
    const KdsRoutingConfig config(kStations, {
                                                 rule("product", "  FRIET ", QStringLiteral("grill")),
                                                 rule("product", "p-steak", QStringLiteral("bar")),
                                                 rule("product", "Steak", QStringLiteral("koud")),
                                                 rule("product", "p-gone", QStringLiteral("verwijderd")),
                                                 rule("product", "Soep", QStringLiteral("koud")),
                                                 rule("category", "Warm", QStringLiteral("grill")),
                                                 rule("category", "Dessert", std::nullopt, 0xFF00FF00),
                                                 rule("course", "2", QStringLiteral("bar")),
                                             });
    struct Case {
        const char* name;
        std::optional<QString> category;
        std::optional<QString> product;
        std::optional<QString> productId;
        QString station;
    };
    // An id rule shuts out the name rule even when its station is gone: p-gone finds its rule,
    // "verwijderd" is unknown, the Soep rule for koud is skipped, and category Warm gives grill.
    // Without a category the same line ends at default.
    const std::vector<Case> cases = {
        {"name rule, trimmed and lower-cased", std::nullopt, QStringLiteral("friet"),
         QStringLiteral("p-none"), "grill"},
        {"id rule wins over name rule", std::nullopt, QStringLiteral("Steak"), QStringLiteral("P-STEAK"),
         "bar"},
        {"deleted station falls to category, not to name", QStringLiteral("Warm"), QStringLiteral("Soep"),
         QStringLiteral("p-gone"), "grill"},
        {"deleted station without category", std::nullopt, QStringLiteral("Soep"), QStringLiteral("p-gone"),
         "default"},
        {"category rule without station", QStringLiteral("dessert"), QStringLiteral("Taart"), std::nullopt,
         "default"},
        {"course rules never route", QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"),
         "default"},
        {"blank inputs", QStringLiteral("  "), QStringLiteral(""), std::nullopt, "default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(config.resolveStation(c.category, c.product, c.productId), c.station) << c.name;
}

// A line's colour is looked for in steps: the colour of the matching rule, the colour of that
// rule's station, then the colour of the station passed in for the line.
TEST(KdsRoutingConfigTest, Colours) {
    const KdsRoutingConfig config(kStations,
                                  {
                                      rule("product", "Friet", QStringLiteral("grill"), 0xFF123456),
                                      rule("product", "Cola", QStringLiteral("bar")),
                                      rule("category", "Dessert", std::nullopt, 0xFF00FF00),
                                      rule("category", "Sla", QStringLiteral("koud")),
                                      rule("course", "2", QStringLiteral("grill")),
                                  });
    EXPECT_EQ(config.lineColor(std::nullopt, QStringLiteral("Friet"), std::nullopt, QStringLiteral("grill")),
              0xFF123456);
    // Cola's rule has no colour of its own, so the line takes the blue of the rule's station bar,
    // not the red of the grill passed in.
    EXPECT_EQ(config.lineColor(std::nullopt, QStringLiteral("Cola"), std::nullopt, QStringLiteral("grill")),
              0xFF0000FF);
    EXPECT_EQ(config.lineColor(QStringLiteral("Dessert"), QStringLiteral("Taart"), std::nullopt,
                               QStringLiteral("default")),
              0xFF00FF00);
    EXPECT_EQ(config.categoryColor(QStringLiteral("Dessert")), 0xFF00FF00);
    EXPECT_EQ(config.lineColor(QStringLiteral("Onbekend"), QStringLiteral("Brood"), std::nullopt,
                               QStringLiteral("bar")),
              0xFF0000FF);
    // A rule whose station has no colour gives none, and the line falls through to its own station.
    EXPECT_EQ(config.lineColor(QStringLiteral("Sla"), QStringLiteral("Brood"), std::nullopt,
                               QStringLiteral("grill")),
              0xFFFF0000);
    // categoryColor gets no line station to fall back on, so a rule on colourless koud gives
    // nothing here.
    EXPECT_FALSE(config.categoryColor(QStringLiteral("Sla")));
    EXPECT_EQ(config.courseColor(2), 0xFFFF0000);
    EXPECT_FALSE(config.courseColor(3));
    EXPECT_FALSE(config.ruleColor(nullptr));
}

TEST(KdsRoutingConfigTest, LaterRuleOfTheSameKeyWins) {
    const KdsRoutingConfig config(
        kStations,
        {
            rule("category", "Warm", QStringLiteral("grill"), 0xFF000001, QStringLiteral("Eerste")),
            rule("category", "WARM", QStringLiteral("bar"), 0xFF000002, QStringLiteral("Tweede")),
        });
    // Both values become the key "warm". The second rule replaces the first as a whole, including
    // its index: 1 is its own place in the list, not the 0 of the first rule.
    EXPECT_EQ(config.resolveStation(QStringLiteral("warm"), std::nullopt, std::nullopt), "bar");
    EXPECT_EQ(config.categoryColor(QStringLiteral("Warm")), 0xFF000002);
    EXPECT_EQ(config.categoryDisplayName(QStringLiteral("warm")), "Tweede");
    EXPECT_EQ(config.categoryOrderIndex(QStringLiteral("warm")), 1);
}

TEST(KdsRoutingConfigTest, CourseRulesNamesAndOrderKeys) {
    const KdsRoutingConfig config(
        kStations, {
                       rule("course", "1", std::nullopt, std::nullopt, QStringLiteral("  Starters ")),
                       rule("category", "A", std::nullopt, std::nullopt, QStringLiteral("   ")),
                       rule("category", "B"),
                       rule("course", "02", QStringLiteral("grill")),
                       rule("station", "A", QStringLiteral("grill")),
                       rule("category", "   ", QStringLiteral("grill")),
                   });
    // Courses and categories share one numbering that follows the rule list: course 1 is at 0, so
    // category A starts at 1 and not at 0.
    EXPECT_EQ(config.courseOrderIndex(1), 0);
    EXPECT_EQ(config.categoryOrderIndex(QStringLiteral("a")), 1);
    EXPECT_EQ(config.categoryOrderIndex(QStringLiteral("B")), 2);
    EXPECT_EQ(config.categoryOrderIndex(QStringLiteral("C")), 0x100000);
    EXPECT_EQ(config.courseDisplayName(1), "Starters");
    EXPECT_FALSE(config.categoryDisplayName(QStringLiteral("A"))); // blanks only
    EXPECT_FALSE(config.categoryDisplayName(QStringLiteral("B")));
    EXPECT_EQ(config.courseOrderIndex(2), 0x100000); // "02" matches no course
    EXPECT_FALSE(config.courseColor(2));
    EXPECT_EQ(config.resolveStation(QStringLiteral("A"), std::nullopt, std::nullopt),
              "default"); // unknown scope
    // A rule with a blank value never matches; otherwise a line with a blank category would go to
    // grill.
    EXPECT_EQ(config.resolveStation(QStringLiteral(" "), std::nullopt, std::nullopt), "default");
}

} // namespace kds_routing_config_test
