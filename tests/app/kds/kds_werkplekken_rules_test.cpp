// The stations dialog's rules without a database: which rules it lists and how rows read, the labels in
// course and TouchPoint mode, the next rule position, and what the scope, station, course and suggestion
// pickers offer.

#include "app/kds/settings/kds_werkplekken_model.h"
#include "kds_test_orders.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_werkplekken_rules_test {

using namespace venquil::kds_test_orders;

// Only scope and value matter to most cases, so station, colour, position and own name default to
// absent or 0. The initialisers follow the declaration order of the struct, as C++ requires.
KdsRoutingRuleView rule(const QString& id, const QString& scope, const QString& value,
                        std::optional<QString> station = std::nullopt, KdsKleur colour = std::nullopt,
                        qint64 sortOrder = 0, std::optional<QString> displayName = std::nullopt) {
    return {.scope = scope,
            .id = id,
            .matchValue = value,
            .stationId = std::move(station),
            .colorArgb = colour,
            .sortOrder = sortOrder,
            .displayName = std::move(displayName)};
}

// Settings that put the labels in TouchPoint mode, where a course number is read as a KP category.
// Without an argument no categories have been fetched, and the pickers fall back on plain numbers.
KdsSettingsView touchPoint(std::vector<TouchPointGroep> kpCategories = {}) {
    KdsSettingsView view;
    view.posSystem = QStringLiteral("icrtouch");
    view.icrKpCategories = std::move(kpCategories);
    return view;
}

// Settings that are loaded and say course mode. Cases with nullopt instead stand for settings that
// have not arrived yet, and both must give the same course labels.
KdsSettingsView venquilTill() {
    KdsSettingsView view;
    view.posSystem = QStringLiteral("venquil");
    return view;
}

QStringList labelsOf(const KdsKeuzeVraag& vraag) {
    QStringList labels;
    for (const KdsKeuzeOptie& option : vraag.options)
        labels.push_back(option.label);
    return labels;
}

TEST(KdsWerkplekkenRules, ListsProductRulesAndOtherRulesWithAStationOrAColour) {
    // Each scope has a rule without station and colour, to show that only the product one is
    // listed. "p-gone" names the station "bar", which this configuration does not contain.
    const KdsRoutingConfig config({{.id = "grill", .name = "Grill", .sortOrder = 0, .colorArgb = 0xFFC62828}},
                                  {rule("p-bare", "product", "Friet"), rule("c-bare", "category", "Soepen"),
                                   rule("k-bare", "course", "2"),
                                   rule("c-colour", "category", "Salades", std::nullopt, 0xFF2E7D32),
                                   rule("k-station", "course", "1", QStringLiteral("grill")),
                                   rule("p-gone", "product", "Cola", QStringLiteral("bar"))});
    std::vector<QString> listed;
    for (const KdsRoutingRuleView& shown : kdsWerkplekkenRegels(config))
        listed.push_back(shown.id);
    // The listed rules keep the order of the configuration; they are filtered, not sorted by scope
    // or name.
    EXPECT_EQ(listed, (std::vector<QString>{"p-bare", "c-colour", "k-station", "p-gone"}));

    const KdsWerkplekkenLabels labels(KdsStrings(), venquilTill());
    const std::vector<KdsRegelRij> rows = kdsRegelRijen(config, labels);
    ASSERT_EQ(rows.size(), 4u);
    // No colour, no station: an empty dot and "colour only".
    EXPECT_EQ(rows[0], (KdsRegelRij{"p-bare", std::nullopt, "Product · Friet", "Alleen kleur"}));
    EXPECT_EQ(rows[1], (KdsRegelRij{"c-colour", 0xFF2E7D32, "Groep/categorie · Salades", "Alleen kleur"}));
    // Without a colour of its own the dot takes the station's.
    EXPECT_EQ(rows[2], (KdsRegelRij{"k-station", 0xFFC62828, "Gang · Voorgerecht", "→ Grill"}));
    // A station that is not loaded shows its id.
    EXPECT_EQ(rows[3], (KdsRegelRij{"p-gone", std::nullopt, "Product · Cola", "→ bar"}));
}

TEST(KdsWerkplekkenRules, NextRulePositionIsOneAboveTheHighest) {
    // An empty configuration starts at 0, so the first rule does not get position 1.
    EXPECT_EQ(kdsVolgendePlek(KdsRoutingConfig()), 0);
    // Positions 7 and 3 give 8. Neither the number of rules (2) nor the last rule plus one (4)
    // would do, and the scopes share one count.
    EXPECT_EQ(
        kdsVolgendePlek(KdsRoutingConfig({}, {rule("a", "product", "A", std::nullopt, std::nullopt, 7),
                                              rule("b", "category", "B", std::nullopt, std::nullopt, 3)})),
        8);
}

// An own name replaces the name of a course but is added behind the value of a category, as in
// "Soepen · Warm", so the text that is matched stays visible. A blank own name counts as none.
TEST(KdsWerkplekkenRules, LabelsFollowTheModeAndTheOwnNames) {
    const KdsStrings nl;
    struct Case {
        const char* name;
        std::optional<KdsSettingsView> settings;
        KdsRoutingRuleView rule;
        QString scopeLabel;
        QString valueLabel;
    };
    // A course value that is no number reads as course 0. Courses 1 to 3 have names, higher ones
    // read "Gang 7". A KP category takes the till's name when there is one and its number
    // otherwise. A category value is shown exactly as stored, spaces included, and an unknown
    // scope shows its raw text.
    const std::vector<Case> cases = {
        {"course before the settings arrive", std::nullopt, rule("r", "course", "2"), "Gang", "Hoofdgerecht"},
        {"course 0", venquilTill(), rule("r", "course", "0"), "Gang", "Direct / geen gang"},
        {"course that is no number", venquilTill(), rule("r", "course", "x"), "Gang", "Direct / geen gang"},
        {"course 7", venquilTill(), rule("r", "course", "7"), "Gang", "Gang 7"},
        {"course with own name", venquilTill(),
         rule("r", "course", "1", std::nullopt, std::nullopt, 0, QStringLiteral("  Amuse ")), "Gang",
         "Amuse"},
        {"KP category with till name", touchPoint({{3, "Soep"}}), rule("r", "course", "3"), "KP-categorie",
         "Soep"},
        {"KP category without name", touchPoint({{3, "Soep"}}), rule("r", "course", "4"), "KP-categorie",
         "KP-categorie 4"},
        {"KP category 0", touchPoint(), rule("r", "course", "0"), "KP-categorie", "Zonder KP-categorie"},
        {"category", venquilTill(), rule("r", "category", " Soepen "), "Groep/categorie", " Soepen "},
        {"category with own name", venquilTill(),
         rule("r", "category", "Soepen", std::nullopt, std::nullopt, 0, QStringLiteral(" Warm ")),
         "Groep/categorie", "Soepen · Warm"},
        {"product with blank own name", venquilTill(),
         rule("r", "product", "1234", std::nullopt, std::nullopt, 0, QStringLiteral("  ")), "Product",
         "1234"},
        {"unknown scope", venquilTill(), rule("r", "zone", "Terras"), "zone", "Terras"},
    };
    for (const Case& c : cases) {
        const KdsWerkplekkenLabels labels(nl, c.settings);
        EXPECT_EQ(labels.scopeLabel(c.rule.scope), c.scopeLabel) << c.name;
        EXPECT_EQ(labels.valueLabel(c.rule), c.valueLabel) << c.name;
    }
    // The language comes from the KdsStrings that is passed in; the default one used above gives
    // Dutch.
    EXPECT_EQ(KdsWerkplekkenLabels(KdsStrings(QStringLiteral("en")), venquilTill()).courseLabel(0),
              "Direct / no course");
}

TEST(KdsWerkplekkenRules, TheScopePickerOffersCourseCategoryProduct) {
    const KdsKeuzeVraag plain = kdsScopeVraag(KdsWerkplekkenLabels(KdsStrings(), venquilTill()));
    EXPECT_EQ(plain.title, "Waarvoor geldt de regel?");
    EXPECT_EQ(labelsOf(plain),
              (QStringList{"Gang (voorgerecht, hoofdgerecht, …)", "Groep of categorie (uit de bon)",
                           "Eén product (naam of PLU-nummer)"}));
    for (const KdsKeuzeOptie& option : plain.options) {
        EXPECT_EQ(option.vorm, KdsKeuzeOptie::Vorm::groot);
        EXPECT_FALSE(option.icon.isEmpty());
    }
    EXPECT_EQ(kdsScopeVraag(KdsWerkplekkenLabels(KdsStrings(), touchPoint())).options[0].label,
              "KP-categorie (zoals ingesteld in TouchPoint)");
    // The picker answers with an index, so this list must stay in the order of the options above:
    // index 1 is the category in both. Changing one without the other would store rules under the
    // wrong scope.
    EXPECT_EQ(kdsRegelScopes(), (std::vector<QString>{"course", "category", "product"}));
}

TEST(KdsWerkplekkenRules, TheStationPickerOffersNoStationThenEveryStationWithTheCurrentTicked) {
    // Bar has no colour, to tell a station without a colour from the option that is no station at
    // all.
    const KdsRoutingConfig config({{.id = "grill", .name = "Grill", .sortOrder = 0, .colorArgb = 0xFFC62828},
                                   {.id = "bar", .name = "Bar", .sortOrder = 1}},
                                  {});
    const KdsKeuzeVraag vraag = kdsStationVraag(config, QStringLiteral("bar"), KdsStrings());
    EXPECT_EQ(vraag.title, "Naar welke werkplek?");
    // "No station" takes index 0, so each station sits one place further than in the
    // configuration: Grill is 0 there and 1 here.
    EXPECT_EQ(labelsOf(vraag), (QStringList{"Geen werkplek (alleen kleur)", "Grill", "Bar  ✓"}));
    EXPECT_FALSE(vraag.options[0].dot);
    EXPECT_TRUE(vraag.options[1].dot);
    EXPECT_EQ(vraag.options[1].colour, 0xFFC62828);
    // Whether there is a dot and which colour it has are separate: Bar gets a dot without a
    // colour, while "no station" has no dot.
    EXPECT_TRUE(vraag.options[2].dot);
    EXPECT_EQ(vraag.options[2].colour, std::nullopt);
    // Without a current station nothing is ticked, not even the "no station" option.
    EXPECT_EQ(labelsOf(kdsStationVraag(config, std::nullopt, KdsStrings())),
              (QStringList{"Geen werkplek (alleen kleur)", "Grill", "Bar"}));
}

TEST(KdsWerkplekkenRules, TheCoursePickerOffersCoursesOrKpCategories) {
    struct Case {
        const char* name;
        std::optional<KdsSettingsView> settings;
        // Expected from kdsGangNummers and then passed to kdsGangVraag. Both keep the same order,
        // so the index picked in the dialog leads back to the number: with {5, 2}, index 1 is
        // category 2.
        std::vector<int> numbers;
        QString title;
        QStringList labels;
    };
    // Courses start at 0 because "no course" can have a rule too, whereas the numbered KP
    // categories start at 1. Fetched categories replace the ten numbers completely and are not
    // sorted.
    const std::vector<Case> cases = {
        {"own registers",
         venquilTill(),
         {0, 1, 2, 3, 4},
         "Welke gang?",
         {"Direct / geen gang", "Voorgerecht", "Hoofdgerecht", "Nagerecht", "Gang 4"}},
        {"settings not loaded",
         std::nullopt,
         {0, 1, 2, 3, 4},
         "Welke gang?",
         {"Direct / geen gang", "Voorgerecht", "Hoofdgerecht", "Nagerecht", "Gang 4"}},
        {"TouchPoint without KP categories",
         touchPoint(),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         "Welke KP-categorie?",
         {"KP-categorie 1", "KP-categorie 2", "KP-categorie 3", "KP-categorie 4", "KP-categorie 5",
          "KP-categorie 6", "KP-categorie 7", "KP-categorie 8", "KP-categorie 9", "KP-categorie 10"}},
        {"TouchPoint with KP categories",
         touchPoint({{5, "Bar"}, {2, "Soep"}}),
         {5, 2},
         "Welke KP-categorie?",
         {"5 · Bar", "2 · Soep"}},
    };
    for (const Case& c : cases) {
        const KdsWerkplekkenLabels labels(KdsStrings(), c.settings);
        EXPECT_EQ(kdsGangNummers(labels), c.numbers) << c.name;
        const KdsKeuzeVraag vraag = kdsGangVraag(labels, c.numbers);
        EXPECT_EQ(vraag.title, c.title) << c.name;
        EXPECT_EQ(labelsOf(vraag), c.labels) << c.name;
    }
}

TEST(KdsWerkplekkenRules, SuggestionsAreMergedOnceAndSortedWithoutRegardToCase) {
    KitchenOrder order = kdsOrder(QStringLiteral("o1"));
    // The third line has a blank name and later a blank category, and it must not produce an empty
    // suggestion. The first has spaces around it that have to go.
    order.lines = {kdsLine("o1", "l1", QStringLiteral(" bitterballen ")),
                   kdsLine("o1", "l2", QStringLiteral("Cola")), kdsLine("o1", "l3", QStringLiteral("  ")),
                   kdsLine("o1", "l4", QStringLiteral("appeltaart"))};
    order.lines[0].category = QStringLiteral(" Snacks ");
    order.lines[1].category = QStringLiteral("Dranken");
    order.lines[2].category = QStringLiteral(" ");
    // "Cola" comes both from the stored values and from the ticket and appears once. Ignoring case
    // puts "appeltaart" before "Cola"; a plain comparison would put the capitals first.
    const QStringList products = kdsWaardeSuggesties(
        QStringLiteral("product"), {QStringLiteral("Cola"), QStringLiteral("Zalm")}, {order});
    EXPECT_EQ(products, (QStringList{"appeltaart", "bitterballen", "Cola", "Zalm"}));
    const QStringList categories = kdsWaardeSuggesties(
        QStringLiteral("category"), {QStringLiteral("dranken"), QStringLiteral("Bier")}, {order});
    // Equal texts once, compared exactly: "dranken" and "Dranken" both stay.
    ASSERT_EQ(categories.size(), 4);
    EXPECT_EQ(categories[0], "Bier");
    // The two spellings are equal to the sort, so which comes first is left open: both are
    // compared in lower case, and the check below makes sure that they differ.
    EXPECT_EQ(categories[1].toLower(), "dranken");
    EXPECT_EQ(categories[2].toLower(), "dranken");
    EXPECT_NE(categories[1], categories[2]);
    EXPECT_EQ(categories[3], "Snacks");
}

TEST(KdsWerkplekkenRules, TheProductPickerShowsTheFirstTwelveChipsTheCategoryPickerAll) {
    QStringList many;
    // Fifteen values, three more than the product picker shows. The padded numbers make it easy to
    // see where the list is cut.
    for (int i = 1; i <= 15; ++i)
        many.push_back(QStringLiteral("Product %1").arg(i, 2, 10, QLatin1Char('0')));
    const KdsKeuzeVraag products = kdsSuggestieVraag(QStringLiteral("product"), many, KdsStrings());
    EXPECT_EQ(products.title, "Welk product?");
    // Twelve chips plus "enter manually", which follows the chips, so the products that were cut
    // off can still be typed in.
    ASSERT_EQ(products.options.size(), 13u);
    EXPECT_EQ(products.options[11].label, "Product 12");
    EXPECT_EQ(products.options[11].vorm, KdsKeuzeOptie::Vorm::chip);
    EXPECT_EQ(products.options[12].label, "Zelf invoeren…");
    EXPECT_EQ(products.options[12].vorm, KdsKeuzeOptie::Vorm::rij);
    EXPECT_FALSE(products.options[12].icon.isEmpty());

    const KdsKeuzeVraag categories = kdsSuggestieVraag(QStringLiteral("category"), many, KdsStrings());
    EXPECT_EQ(categories.title, "Welke groep of categorie?");
    // All fifteen groups plus "enter manually": the limit of twelve holds for products only.
    EXPECT_EQ(categories.options.size(), 16u);
    // With nothing to suggest, "enter manually" is still there, so the picker is never empty.
    EXPECT_EQ(kdsSuggestieVraag(QStringLiteral("category"), {}, KdsStrings()).options.size(), 1u);
}

TEST(KdsWerkplekkenRules, TheChoiceDialogGetsEveryOptionAsAMap) {
    KdsKeuzeVraag vraag;
    vraag.title = QStringLiteral("Naar welke werkplek?");
    // Leaves dot and colour at their defaults, for the check on an option without a colour.
    vraag.options.push_back({.vorm = KdsKeuzeOptie::Vorm::chip, .label = "Soep"});
    vraag.options.push_back(
        {.vorm = KdsKeuzeOptie::Vorm::rij, .label = "Grill", .dot = true, .colour = 0xFFC62828});
    const QVariantMap map = kdsKeuzeVraagMap(vraag);
    EXPECT_EQ(map.value("title").toString(), "Naar welke werkplek?");
    const QVariantList options = map.value("options").toList();
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[0].toMap().value("vorm").toString(), "chip");
    // No colour reads as an empty string, which cannot be mistaken for a colour such as black.
    EXPECT_EQ(options[0].toMap().value("colour").toString(), "");
    EXPECT_EQ(options[1].toMap().value("vorm").toString(), "rij");
    EXPECT_TRUE(options[1].toMap().value("dot").toBool());
    // The colour goes out as text with the alpha part first and in small letters, so 0xFFC62828
    // becomes "#ffc62828".
    EXPECT_EQ(options[1].toMap().value("colour").toString(), "#ffc62828");
}

} // namespace kds_werkplekken_rules_test
