/*
 * Tests how a flat list of categories becomes main tabs and sub-tabs, which tab a tap selects, and
 * how the tab buttons are measured, coloured and lettered. The tab logic is checked on small lists
 * in which a category points to its parent by id, and a predicate tells which categories have
 * products of their own. The lettering tests use real font metrics, so they check fits and
 * properties of a result where an exact size would depend on the installed fonts.
 */
#include "app/branding/venquil_app_theme.h"
#include "app/sales/products/pos_categorie_tabs.h"
#include "app/sales/products/pos_product_tile_style.h"
#include "support/qstring_print.h"

#include <QFontMetricsF>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace venquil;

namespace pos_categorie_tabs_test {

// The name is the id in capitals, so a test only has to give the id and, where it matters, the
// parent and the colour.
PosProductCategoryView cat(const char* id, std::optional<QString> parent = std::nullopt,
                           std::optional<qint64> colour = std::nullopt) {
    return {QString::fromLatin1(id), QString::fromLatin1(id).toUpper(), 0, colour, std::move(parent)};
}

QStringList ids(const QList<PosProductCategoryView>& categories) {
    QStringList out;
    for (const auto& c : categories)
        out.append(c.id);
    return out;
}

// Dranken with Bier and Wijn, Eten without sub-categories.
QList<PosProductCategoryView> drinks() {
    return {cat("dranken"), cat("bier", QStringLiteral("dranken")), cat("wijn", QStringLiteral("dranken")),
            cat("eten")};
}

// The list is captured by value, so the predicate stays valid after the temporary list at the call
// is gone.
PosHeeftEigenProducten withOwnProducts(QStringList own) {
    return [own](const QString& id) { return own.contains(id); };
}

TEST(PosCategorieTabs, MainTabsSubTabRowsAndTheMainTabOfASelection) {
    const auto categories = drinks();
    EXPECT_EQ(ids(hoofdtabbladen(categories)), (QStringList{"dranken", "eten"}));
    EXPECT_EQ(ids(subcategorieenVan(QStringLiteral("dranken"), categories)), (QStringList{"bier", "wijn"}));

    struct Case {
        std::optional<QString> selected;
        std::optional<QString> mainTab;
    };
    const Case cases[] = {
        {QStringLiteral("wijn"), QStringLiteral("dranken")},
        {QStringLiteral("dranken"), QStringLiteral("dranken")},
        {QStringLiteral("eten"), QStringLiteral("eten")},
        {QStringLiteral("weg"), std::nullopt}, // not in the list: no sub-tab row, "Alle" selected
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // A missing main tab is turned into nullopt before comparing, so one table can hold both
        // the found and the not-found cases.
        const auto main = hoofdtabVoor(c.selected, categories);
        EXPECT_EQ(main ? std::optional<QString>(main->id) : std::nullopt, c.mainTab)
            << c.selected.value_or(QStringLiteral("-")).toStdString();
    }
    // A sub-category whose parent is missing is its own main tab.
    const QList<PosProductCategoryView> orphan{cat("los", QStringLiteral("weg"))};
    EXPECT_EQ(hoofdtabVoor(QStringLiteral("los"), orphan)->id, QStringLiteral("los"));

    // The main tab stands first in its own row only when it has products itself; otherwise those
    // products could not be reached, and without them it would be an empty tab. A category without
    // sub-categories gets no row, even with its own products.
    EXPECT_EQ(ids(subtabbladen(categories, withOwnProducts({}), categories[0])),
              (QStringList{"bier", "wijn"}));
    EXPECT_EQ(ids(subtabbladen(categories, withOwnProducts({"dranken"}), categories[0])),
              (QStringList{"dranken", "bier", "wijn"}));
    EXPECT_TRUE(subtabbladen(categories, withOwnProducts({"eten"}), categories[3]).isEmpty());
}

// The remembered sub-tab counts only when a main tab is tapped and the sub-tab still exists:
// "rose" is not in the list, so "dranken" falls back to its first sub-tab "bier". A tapped
// sub-category, or an id that is not in the list, comes back unchanged.
TEST(PosCategorieTabs, TheSelectionOfATappedCategory) {
    const auto categories = drinks();
    struct Case {
        const char* name;
        QStringList own;
        std::optional<QString> remembered;
        const char* tapped;
        const char* selected;
    };
    const Case cases[] = {
        {"first time: the first sub-tab", {}, std::nullopt, "dranken", "bier"},
        {"after Wijn: Wijn again", {}, QStringLiteral("wijn"), "dranken", "wijn"},
        {"own products: the main tab itself", {"dranken"}, std::nullopt, "dranken", "dranken"},
        {"remembered sub-tab deleted", {}, QStringLiteral("rose"), "dranken", "bier"},
        {"a sub-category unchanged", {}, QStringLiteral("bier"), "wijn", "wijn"},
        {"no sub-tabs", {}, std::nullopt, "eten", "eten"},
        {"unknown id", {}, std::nullopt, "weg", "weg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            tabVoorSelectie(categories, withOwnProducts(c.own), c.remembered, QString::fromLatin1(c.tapped)),
            QString::fromLatin1(c.selected))
            << c.name;
}

TEST(PosCategorieTabs, DisplayOrderKeepsTwoLevels) {
    const QList<PosProductCategoryView> input{
        cat("wijn", QStringLiteral("dranken")),
        cat("eten"),
        cat("los", QStringLiteral("weg")),   // parent missing: a main tab at its place
        cat("rood", QStringLiteral("wijn")), // third level: left out
        cat("dranken"),
        cat("zelf", QStringLiteral("zelf")), // its own parent: left out
        cat("bier", QStringLiteral("dranken")),
    };
    // Main tabs keep their input order (eten, los, dranken), and the sub-categories follow their
    // parent in input order, so "wijn" stays before "bier". Since "wijn" is itself a sub-category,
    // "rood" has no main tab to stand under.
    const auto ordered = ordenOpHoofdEnSub(input);
    EXPECT_EQ(ids(ordered), (QStringList{"eten", "los", "dranken", "wijn", "bier"}));
    // The orphan "los" loses its parent id in the result, so later code sees an ordinary main tab.
    // This is done on a copy.
    EXPECT_FALSE(ordered[1].parentId);
    EXPECT_EQ(input[2].parentId, QStringLiteral("weg")); // the input is not changed
}

TEST(PosCategorieTabs, RowMeasuresPerLayoutMode) {
    EXPECT_EQ(posCategorieRijMaten(PosLayoutMode::compact), (PosCategorieRijMaten{56, 48, 96}));
    EXPECT_EQ(posCategorieRijMaten(PosLayoutMode::standard), (PosCategorieRijMaten{64, 48, 118}));
    EXPECT_EQ(posCategorieRijMaten(PosLayoutMode::wide), (PosCategorieRijMaten{64, 48, 124}));
    EXPECT_EQ(posCategorieRijMaten(PosLayoutMode::portrait), (PosCategorieRijMaten{56, 48, 108}));
}

// A tab's own colour reaches border, fill and text only when the tab is selected. Unselected, it
// shows in the fill alone, while border and text come from the theme.
TEST(PosCategorieTabs, ButtonColoursFollowTheTabColour) {
    const VenquilThemeData theme = venquilAppTheme(VenquilBrightness::light);
    const qint64 blue = 0xFF0284C7;

    const auto selected = posCategorieKnopStijl(true, blue, theme);
    // The colour is ARGB, so 0xFF0284C7 splits into red 0x02, green 0x84 and blue 0xC7. The border
    // takes these at 0.85 alpha, and the text below keeps them opaque.
    EXPECT_EQ(selected.rand, QColor::fromRgbF(0x02 / 255.0, 0x84 / 255.0, 0xC7 / 255.0, 0.85).toRgb());
    EXPECT_DOUBLE_EQ(selected.randBreedte, 1.8);
    EXPECT_NEAR(selected.vulling.alphaF(), 0.14, 0.01);
    EXPECT_EQ(selected.tekst, QColor(0xFF0284C7u));
    EXPECT_EQ(selected.gewicht, 700);
    EXPECT_EQ(posCategorieKnopStijl(true, std::nullopt, theme).tekst, QColor(0xFF2E7D32u));

    const auto plain = posCategorieKnopStijl(false, blue, theme);
    EXPECT_EQ(plain.rand, QColor::fromRgba(theme.colorScheme.outline));
    EXPECT_DOUBLE_EQ(plain.randBreedte, 1.2);
    EXPECT_NEAR(plain.vulling.alphaF(), 0.12, 0.01);
    EXPECT_EQ(plain.tekst, QColor::fromRgba(theme.colorScheme.onSurface));
    EXPECT_EQ(plain.gewicht, 600);
    EXPECT_EQ(posCategorieKnopStijl(false, std::nullopt, theme).vulling,
              QColor::fromRgba(theme.colorScheme.surface));
}

TEST(PosCategorieTabs, LabelSizeShrinksToTheLongestWord) {
    // Short words keep the given size.
    EXPECT_DOUBLE_EQ(posCategorieKnopTekstGrootte(QStringLiteral("Bier"), 12.5, 118, 600), 12.5);
    // A long word is drawn at the size at which it just fits the inner width minus 1.
    const QString lang = QStringLiteral("Warmedrankenspecialiteiten");
    const double size = posCategorieKnopTekstGrootte(lang, 12.5, 118, 600);
    // The width left for text is 118 - 12 - 1 = 105. The expected size is worked out with the same
    // font and function, because a fixed number would hold for one font only.
    const double fit =
        posGrootteVoorLangsteWoord(posTegelLettertype(12.5, 600), lang, 1.0, 118 - 12 - 1, 600);
    EXPECT_LT(size, 12.5);
    EXPECT_DOUBLE_EQ(size, std::max(8.5, fit));
    // Never below 8.5.
    EXPECT_DOUBLE_EQ(posCategorieKnopTekstGrootte(lang + lang, 12.5, 64, 700), 8.5);
}

TEST(PosCategorieTabs, AWordTooLongForTheRailIsSplitWithAHyphenWhereASyllableBegins) {
    constexpr double rail = PosCategorieMaten::railBreedte;
    constexpr int lines = PosCategorieMaten::railMaxRegels;
    // Both inner edges and one spare unit are taken off the rail width; the pieces are measured
    // against this, not against the full button.
    const double inner = rail - 2 * PosCategorieMaten::knopBinnenRand - 1;
    for (const char* name : {"Voorgerechten", "Hoofdgerechten", "Nagerechten"}) {
        const QString label = QString::fromLatin1(name);
        const PosCategorieKnopTekst shown =
            posCategorieKnopTekst(label, PosCategorieMaten::railHoofdTekstGrootte, rail, 600, lines);
        // Larger than the smallest size the word alone would need, in whole lines that each fit.
        EXPECT_GE(shown.grootte, 9) << name;
        EXPECT_EQ(shown.grootte, std::floor(shown.grootte)) << name;
        const QStringList parts = shown.tekst.split(QLatin1Char('\n'));
        EXPECT_GE(parts.size(), 2) << name;
        EXPECT_LE(parts.size(), lines) << name;
        const QFontMetricsF metrics(posTegelLettertype(shown.grootte, 600));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            EXPECT_LE(metrics.horizontalAdvance(parts[i]), inner) << name << " " << parts[i].toStdString();
            // Every piece but the last must end in a hyphen. With two pieces, i = 0 gives 1 < 2,
            // so a hyphen is required, and i = 1 gives 2 < 2, so it is forbidden.
            EXPECT_EQ(parts[i].endsWith(QLatin1Char('-')), i + 1 < parts.size())
                << name << " " << parts[i].toStdString();
        }
        QString joined = shown.tekst;
        // Taking out the inserted hyphens and line breaks must give back the label, which proves
        // that no letter was lost or doubled.
        EXPECT_EQ(joined.remove(QStringLiteral("-\n")), label);
        // In two pieces when a size allows it: "Hoofd-/gerechten", not "Hoofd-/gerech-/ten".
        EXPECT_EQ(parts.size(), 2) << name << " " << shown.tekst.toStdString();
    }
    // A split only where a syllable begins: "Voor-ge-rech-ten", never "Voorgerec-hten".
    const QString voor = posCategorieKnopTekst(QStringLiteral("Voorgerechten"), 11, rail, 600, lines).tekst;
    // Where the break falls depends on the font's widths, so any of these syllable splits is
    // accepted; a break inside a syllable is not in the list.
    EXPECT_TRUE(QStringList({QStringLiteral("Voor-\ngerechten"), QStringLiteral("Voorge-\nrechten"),
                             QStringLiteral("Voorgerech-\nten"), QStringLiteral("Voor-\nge-\nrechten"),
                             QStringLiteral("Voor-\ngerech-\nten"), QStringLiteral("Voorge-\nrech-\nten")})
                    .contains(voor))
        << voor.toStdString();
    // Words that fit keep the label as it is, at its size; so does a long word with no syllable to split
    // at, and a label whose pieces would take more lines than the button has.
    EXPECT_EQ(posCategorieKnopTekst(QStringLiteral("Voorgerechten"), 12.5, 118, 600, 2),
              (PosCategorieKnopTekst{QStringLiteral("Voorgerechten"), 12.5}));
    EXPECT_EQ(posCategorieKnopTekst(QStringLiteral("Bier en wijn"), 11, rail, 600, lines).tekst,
              QStringLiteral("Bier en wijn"));
    // Too wide for the rail and without a vowel to form a syllable, so shrinking is all that is
    // left, and it stops at the smallest size.
    const QString noSyllables = QStringLiteral("Xxxxxxxxxxxxxxxxxx");
    EXPECT_EQ(posCategorieKnopTekst(noSyllables, 11, rail, 600, lines),
              (PosCategorieKnopTekst{noSyllables, PosCategorieMaten::minTekstGrootte}));
    // Three long words: split in two each, they would take six lines, so the label has to come
    // back without inserted breaks.
    const QString tooMany = QStringLiteral("Voorgerechten Hoofdgerechten Nagerechten");
    EXPECT_EQ(posCategorieKnopTekst(tooMany, 11, rail, 600, lines).tekst, tooMany);
}

} // namespace pos_categorie_tabs_test
