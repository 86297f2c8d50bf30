// The order and colour dialog's pure rules: row labels, the dot and subtitle of a row, moving a row, where
// a dragged row lands, the source line and the scope a device opens with.

#include "app/kds/settings/kds_volgorde_kleuren_model.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_volgorde_rules_test {

// Fills only the fields that name a row; rule, station and colour stay unset for the tests to add.
// The last two arguments have the same type, so their order matters: first the till's name, then
// the own name. A row with only an own name therefore passes std::nullopt in between.
KdsIndelingItem item(const QString& scope, const QString& value, std::optional<QString> kpNaam = std::nullopt,
                     std::optional<QString> eigenNaam = std::nullopt) {
    KdsIndelingItem made;
    made.scope = scope;
    made.value = value;
    made.kpNaam = std::move(kpNaam);
    made.displayName = std::move(eigenNaam);
    return made;
}

struct LabelCase {
    const char* name;
    KdsIndelingItem item;
    QString dutch;
    QString english;
};

// The own name goes before the till's name, and that before a fallback text. A KP row with a name
// keeps its number in front ("3 · Koud"); a group shows the name alone. Trimming applies to the
// own name, while a group's stored value keeps its spaces and capitals.
TEST(KdsVolgordeRules, TheLabelOfARow) {
    const QString course = QStringLiteral("course");
    const QString category = QStringLiteral("category");
    const std::vector<LabelCase> cases = {
        {"kp with till name", item(course, "3", QStringLiteral("Voorgerecht")), "3 · Voorgerecht",
         "3 · Voorgerecht"},
        {"own name wins, trimmed",
         item(course, "3", QStringLiteral("Voorgerecht"), QStringLiteral("  Koud  ")), "3 · Koud",
         "3 · Koud"},
        {"blank own name counts as none",
         item(course, "3", QStringLiteral("Voorgerecht"), QStringLiteral("  ")), "3 · Voorgerecht",
         "3 · Voorgerecht"},
        {"neither name", item(course, "3"), "KP-categorie 3", "KP category 3"},
        {"number 0", item(course, "0"), "Zonder KP-categorie", "No KP category"},
        {"not a number counts as 0", item(course, "soep"), "Zonder KP-categorie", "No KP category"},
        {"group own name", item(category, "Warm", std::nullopt, QStringLiteral(" Grill ")), "Grill", "Grill"},
        {"group value as stored", item(category, " warm Eten "), " warm Eten ", " warm Eten "},
    };
    // Default strings are Dutch. Only the fallback texts differ per language; names from the till
    // or the user come out the same in both.
    const KdsStrings dutch;
    const KdsStrings english(QStringLiteral("en"));
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kdsVolgordeLabel(c.item, dutch), c.dutch);
        EXPECT_EQ(kdsVolgordeLabel(c.item, english), c.english);
    }
}

// Each item is a copy of the one before with one thing changed, so the blocks depend on their
// order.
TEST(KdsVolgordeRules, TheDotIsTheOwnColourElseTheStationsElseAnEmptyRing) {
    // One station with a colour and one without. The id "weg" used further down is left out on
    // purpose.
    const KdsRoutingConfig config({{QStringLiteral("grill"), QStringLiteral("Grill"), 0, 0xFF2E7D32},
                                   {QStringLiteral("bar"), QStringLiteral("Bar"), 1, std::nullopt}});
    const KdsStrings strings;

    KdsIndelingItem own = item(QStringLiteral("category"), QStringLiteral(" Warm "));
    own.stationId = QStringLiteral("grill");
    own.colorArgb = 0xFFC62828;
    const KdsVolgordeRij ownRow = kdsVolgordeRij(own, config, strings);
    // The id joins scope and value, with the value trimmed and in lower case: " Warm " gives
    // "category|warm". The label keeps the value as stored.
    EXPECT_EQ(ownRow.id, "category|warm");
    // The colour text puts alpha first and uses lower-case hex: 0xFFC62828 becomes "#ffc62828".
    EXPECT_EQ(ownRow.colour, "#ffc62828");
    EXPECT_EQ(ownRow.subtitle, "→ Grill");

    KdsIndelingItem station = own;
    // Without an own colour the row falls back to Grill's 0xFF2E7D32.
    station.colorArgb.reset();
    EXPECT_EQ(kdsVolgordeRij(station, config, strings).colour, "#ff2e7d32");

    KdsIndelingItem uncoloured = station;
    uncoloured.stationId = QStringLiteral("bar");
    const KdsVolgordeRij barRow = kdsVolgordeRij(uncoloured, config, strings);
    // A known station without a colour costs the row only its dot; the arrow with the station name
    // stays.
    EXPECT_EQ(barRow.colour, "");
    EXPECT_EQ(barRow.subtitle, "→ Bar");

    // A rule can point to a station the config does not hold. The row then has neither colour nor
    // subtitle, instead of an arrow with nothing behind it.
    KdsIndelingItem gone = uncoloured;
    gone.stationId = QStringLiteral("weg");
    const KdsVolgordeRij goneRow = kdsVolgordeRij(gone, config, strings);
    EXPECT_EQ(goneRow.colour, "");
    EXPECT_EQ(goneRow.subtitle, "");
    EXPECT_FALSE(goneRow.showClearName);

    // The clear button depends on the own name alone, so the unknown station does not matter here.
    gone.displayName = QStringLiteral("Warme keuken");
    EXPECT_TRUE(kdsVolgordeRij(gone, config, strings).showClearName);
}

TEST(KdsVolgordeRules, MetEigenNaamAndMetKleurReplaceOnlyTheirField) {
    // Every field set here has a value, so a helper that loses one of them fails the comparison of
    // whole items below.
    KdsIndelingItem full =
        item(QStringLiteral("course"), QStringLiteral("2"), QStringLiteral("Hoofd"), QStringLiteral("Mains"));
    full.ruleId = QStringLiteral("r1");
    full.stationId = QStringLiteral("grill");
    full.colorArgb = 0xFF1A237E;

    KdsIndelingItem expected = full;
    expected.displayName.reset();
    EXPECT_EQ(kdsMetEigenNaam(full, std::nullopt), expected);
    expected.displayName = QStringLiteral("Hoofdgerecht");
    EXPECT_EQ(kdsMetEigenNaam(full, QStringLiteral("Hoofdgerecht")), expected);

    // Starts again from the full item, because expected still carries the changed name.
    expected = full;
    expected.colorArgb.reset();
    EXPECT_EQ(kdsMetKleur(full, std::nullopt), expected);
    expected.colorArgb = 0xFF757575;
    EXPECT_EQ(kdsMetKleur(full, 0xFF757575), expected);
}

// Reduces a list to its values, so that a failed comparison shows the order at a glance.
std::vector<QString> values(const std::vector<KdsIndelingItem>& items) {
    std::vector<QString> out;
    for (const KdsIndelingItem& i : items)
        out.push_back(i.value);
    return out;
}

TEST(KdsVolgordeRules, AMoveTakesTheRowOutAndPutsItAtItsPlaceAfterTheMove) {
    const QString c = QStringLiteral("category");
    const std::vector<KdsIndelingItem> three = {item(c, "Soep"), item(c, "Warm"), item(c, "Dessert")};

    // The target counts in the list without the moved row: taking out "Soep" leaves Warm, Dessert,
    // and place 2 is then the end. Counted before the removal, place 2 would give Warm, Soep,
    // Dessert.
    const auto toEnd = kdsVolgordeVerplaatst(three, 0, 2);
    ASSERT_TRUE(toEnd);
    EXPECT_EQ(values(*toEnd), (std::vector<QString>{"Warm", "Dessert", "Soep"}));
    const auto toStart = kdsVolgordeVerplaatst(three, 2, 0);
    ASSERT_TRUE(toStart);
    EXPECT_EQ(values(*toStart), (std::vector<QString>{"Dessert", "Soep", "Warm"}));

    // Its own place, or a place outside the list, changes nothing.
    EXPECT_FALSE(kdsVolgordeVerplaatst(three, 1, 1));
    EXPECT_FALSE(kdsVolgordeVerplaatst(three, -1, 1));
    // With three rows the last valid target is 2; a target equal to the size is refused, not read
    // as "append".
    EXPECT_FALSE(kdsVolgordeVerplaatst(three, 0, 3));
}

TEST(KdsVolgordeRules, ADraggedRowLandsWhereItWasLetGoInsideTheList) {
    struct Case {
        int from;
        double dy;
        int to;
    };
    // With a step of 64 and four places the distance rounds to whole rows: 20 is 0.31 row and
    // stays, 40 is 0.63 row and moves one, 130 is 2.03 rows and moves two. A drag past either end,
    // such as 900 or -900, stops at the last or first place.
    for (const Case c : {Case{0, 0, 0}, Case{0, 20, 0}, Case{0, 40, 1}, Case{0, 130, 2}, Case{0, 900, 3},
                         Case{3, -64, 2}, Case{3, -900, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.from << " by " << c.dy);
        EXPECT_EQ(kdsVolgordeDoelPlek(c.from, c.dy, 64, 4), c.to);
    }
}

TEST(KdsVolgordeRules, TheSourceLineAndTheScopeADeviceOpensWith) {
    const KdsStrings strings;
    KdsSettingsView settings;
    EXPECT_EQ(kdsVolgordeBron(settings, QStringLiteral("venquil"), strings),
              "De printcategorieën van je Venquil-kassa.");
    // Nothing has been fetched yet, so there is no moment to show and the line is left out
    // altogether.
    EXPECT_EQ(kdsVolgordeBron(settings, QStringLiteral("icrtouch"), strings), std::nullopt);
    // Stored in UTC, shown in the till's local time.
    settings.icrGroupsFetchedAt = QDateTime(QDate(2026, 3, 4), QTime(7, 5), Qt::UTC);
    // 07:05 UTC reads as 08:05, so this expects a local zone one hour ahead of UTC on that date.
    EXPECT_EQ(kdsVolgordeBron(settings, QStringLiteral("icrtouch"), strings),
              "Zoals opgehaald uit TouchPoint (04-03 08:05).");

    EXPECT_EQ(kdsVolgordeBeginScope(QStringLiteral("icrtouch"), QStringLiteral("course")), "course");
    EXPECT_EQ(kdsVolgordeBeginScope(QStringLiteral("icrtouch"), QStringLiteral("category")), "category");
    // The KP scope exists only for the ICRTouch source here; a Venquil till that asks for "course"
    // opens on its groups.
    EXPECT_EQ(kdsVolgordeBeginScope(QStringLiteral("venquil"), QStringLiteral("course")), "category");
}

} // namespace kds_volgorde_rules_test
