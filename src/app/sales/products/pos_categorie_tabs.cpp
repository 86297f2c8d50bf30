/*
 * Works out which category tabs the sales page shows and how their buttons look and break their
 * text. The category functions filter or search the list they are given, keep its order and hold
 * no state; hoofdtabVoor finds the main tab of a selection, and subtabbladen builds the row
 * beneath such a tab. For a button, posCategorieKnopStijl gives colours and weight, and
 * posCategorieKnopTekst gives the text and size. That weight changes letter widths, so the text
 * must be measured with the weight it is drawn in.
 */
#include "app/sales/products/pos_categorie_tabs.h"

#include "app/branding/venquil_app_theme.h"
#include "app/pos_shell/catalogue/pos_shell_catalogue.h"
#include "app/sales/products/pos_product_tile_style.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace venquil {

namespace pos_categorie_tabs_detail {

// The dark green of a selected button without tab colour.
constexpr qint64 kGeselecteerdGroen = 0xFF2E7D32;

// The y counts as a vowel, and capitals are covered by lowering the character first.
bool isKlinker(QChar c) {
    static const QString klinkers = QStringLiteral("aeiouy\u00E0\u00E1\u00E2\u00E4\u00E8\u00E9\u00EA\u00EB"
                                                   "\u00EC\u00ED\u00EE\u00EF\u00F2\u00F3\u00F4\u00F6"
                                                   "\u00F9\u00FA\u00FB\u00FC");
    return klinkers.contains(c.toLower());
}

// Where a syllable may begin inside the word: before a consonant that a vowel follows, not inside "ch" or
// "ij", with two letters or more on either side and a vowel before.
bool lettergreepBegint(const QString& woord, qsizetype i) {
    // These bounds also keep the reads at i - 1 and i + 1 inside the word.
    if (i < 2 || i > woord.size() - 2)
        return false;
    const QChar voor = woord.at(i - 1).toLower();
    const QChar c = woord.at(i).toLower();
    if (!c.isLetter() || isKlinker(c) || !isKlinker(woord.at(i + 1)))
        return false;
    if ((voor == QLatin1Char('c') && c == QLatin1Char('h')) ||
        (voor == QLatin1Char('i') && c == QLatin1Char('j')))
        return false;
    // Without a vowel before the cut the first piece would be no syllable: in "strand" the r at 2
    // is followed by a vowel, but "st" has none, so no cut.
    return std::any_of(woord.begin(), woord.begin() + i, isKlinker);
}

// The word in pieces that each fit `breedte` (all but the last ending in a hyphen), each piece as long as
// it can be; none when a piece cannot be made to fit.
std::optional<QStringList> afbreken(const QString& woord, const QFontMetricsF& maat, double breedte) {
    QStringList stukken;
    QString rest = woord;
    while (maat.horizontalAdvance(rest) > breedte) {
        qsizetype knip = 0;
        // Searching from the right makes the first hit the longest piece. "Hoofdgerechten" offers
        // cuts at 11, 7 and 5; if "Hoofdgerech-" and "Hoofdge-" are too wide, "Hoofd-" is taken.
        // The hyphen is measured along, since it is drawn too. A cut is at least 2, so 0 can mean
        // none found and each round shortens the rest.
        for (qsizetype i = rest.size() - 2; i >= 2 && knip == 0; --i)
            if (lettergreepBegint(rest, i) &&
                maat.horizontalAdvance(rest.left(i) + QLatin1Char('-')) <= breedte)
                knip = i;
        if (knip == 0)
            return std::nullopt;
        stukken << rest.left(knip) + QLatin1Char('-');
        rest = rest.mid(knip);
    }
    stukken << rest;
    return stukken;
}

// The label in lines of `breedte`: words side by side while they fit, a word too wide on lines of its own,
// split by afbreken; none when a word cannot be split to fit.
std::optional<QStringList> inRegels(const QString& label, const QFontMetricsF& maat, double breedte) {
    static const QRegularExpression witruimte(QStringLiteral("\\s+"));
    QStringList regels;
    for (const QString& woord : label.split(witruimte, Qt::SkipEmptyParts)) {
        if (maat.horizontalAdvance(woord) > breedte) {
            const std::optional<QStringList> stukken = afbreken(woord, maat, breedte);
            if (!stukken)
                return std::nullopt;
            // The last piece carries no hyphen, so a following word may still join its line.
            regels << *stukken;
            continue;
        }
        const QString samen = regels.isEmpty() ? woord : regels.last() + QLatin1Char(' ') + woord;
        // A line ending in a hyphen is never extended, as the next piece belongs directly under
        // it. Only the last character is looked at, so a word written with its own final hyphen
        // closes its line as well.
        if (!regels.isEmpty() && !regels.last().endsWith(QLatin1Char('-')) &&
            maat.horizontalAdvance(samen) <= breedte)
            regels.last() = samen;
        else
            regels << woord;
    }
    return regels;
}

} // namespace pos_categorie_tabs_detail

QList<PosProductCategoryView> hoofdtabbladen(const QList<PosProductCategoryView>& categories) {
    QList<PosProductCategoryView> mains;
    for (const PosProductCategoryView& category : categories)
        if (!category.parentId)
            mains.append(category);
    return mains;
}

// Direct children only. A category without a parent never matches, not even for an empty id.
QList<PosProductCategoryView> subcategorieenVan(const QString& categoryId,
                                                const QList<PosProductCategoryView>& categories) {
    QList<PosProductCategoryView> subs;
    for (const PosProductCategoryView& category : categories)
        if (category.parentId == categoryId)
            subs.append(category);
    return subs;
}

// Gives a copy of the first match, and nothing for an unset or unknown id.
std::optional<PosProductCategoryView> zoek(const std::optional<QString>& categoryId,
                                           const QList<PosProductCategoryView>& categories) {
    if (!categoryId)
        return std::nullopt;
    const auto found = std::find_if(categories.begin(), categories.end(),
                                    [&](const PosProductCategoryView& c) { return c.id == *categoryId; });
    if (found == categories.end())
        return std::nullopt;
    return *found;
}

// Climbs one level at most. A subcategory whose parent is not in the list stands in for its own
// main tab, so a known selection always yields a tab.
std::optional<PosProductCategoryView> hoofdtabVoor(const std::optional<QString>& selectedId,
                                                   const QList<PosProductCategoryView>& categories) {
    const std::optional<PosProductCategoryView> selected = zoek(selectedId, categories);
    if (!selected || !selected->parentId)
        return selected;
    const std::optional<PosProductCategoryView> parent = zoek(selected->parentId, categories);
    return parent ? parent : selected;
}

// Empty when the main tab has no subcategories. Otherwise the main tab itself comes first if it
// has products of its own, which would have no tab in this row without it. The callback may be
// unset; the main tab is then left out.
QList<PosProductCategoryView> subtabbladen(const QList<PosProductCategoryView>& categories,
                                           const PosHeeftEigenProducten& heeftEigenProducten,
                                           const PosProductCategoryView& hoofdtab) {
    const QList<PosProductCategoryView> subs = subcategorieenVan(hoofdtab.id, categories);
    if (subs.isEmpty())
        return {};
    QList<PosProductCategoryView> row;
    if (heeftEigenProducten && heeftEigenProducten(hoofdtab.id))
        row.append(hoofdtab);
    row.append(subs);
    return row;
}

QString tabVoorSelectie(const QList<PosProductCategoryView>& categories,
                        const PosHeeftEigenProducten& heeftEigenProducten,
                        const std::optional<QString>& remembered, const QString& selectedId) {
    // The controller's own choice follows the same steps.
    return posTabVoorSelectie(categories, heeftEigenProducten, remembered, selectedId);
}

QList<PosProductCategoryView> ordenOpHoofdEnSub(const QList<PosProductCategoryView>& categories) {
    return posOrdenOpHoofdEnSub(categories);
}

// The numbers fill the struct by position, so its members cannot be reordered without changing
// these rows too.
PosCategorieRijMaten posCategorieRijMaten(PosLayoutMode mode) {
    switch (mode) {
    case PosLayoutMode::compact:
        return {56, 48, 96};
    case PosLayoutMode::standard:
        return {64, 48, 118};
    case PosLayoutMode::wide:
        return {64, 48, 124};
    case PosLayoutMode::portrait:
        return {56, 48, 108};
    }
    return {};
}

PosCategorieKnopStijl posCategorieKnopStijl(bool selected, std::optional<qint64> tabColorArgb,
                                            const VenquilThemeData& theme) {
    using namespace pos_categorie_tabs_detail;
    const VenquilColorScheme& scheme = theme.colorScheme;
    PosCategorieKnopStijl style;
    if (selected) {
        // One colour drives border, fill and text of a selected button.
        const QColor colour = posArgbKleur(tabColorArgb.value_or(kGeselecteerdGroen));
        style.rand = posMetDekking(colour, 0.85);
        style.randBreedte = 1.8;
        style.vulling = posMetDekking(colour, 0.14);
        style.tekst = colour;
        style.gewicht = 700;
        return style;
    }
    style.rand = QColor::fromRgba(scheme.outline);
    style.randBreedte = 1.2;
    // Unselected, the tab colour tints only the fill; border and text stay with the theme.
    style.vulling =
        tabColorArgb ? posMetDekking(posArgbKleur(*tabColorArgb), 0.12) : QColor::fromRgba(scheme.surface);
    style.tekst = QColor::fromRgba(scheme.onSurface);
    style.gewicht = 600;
    return style;
}

// Shrinks the wanted size until the longest word fits, but not below the minimum: 16 with a limit
// of 13.4 gives 13.4 if the minimum is lower. Where the minimum wins, a word can still be too
// wide, and posCategorieKnopTekst then looks for a split.
double posCategorieKnopTekstGrootte(const QString& label, double fontSize, double buttonWidth, int gewicht) {
    const double inner = buttonWidth - 2 * PosCategorieMaten::knopBinnenRand;
    const double limit =
        posGrootteVoorLangsteWoord(posTegelLettertype(fontSize, gewicht), label, 1.0, inner - 1, gewicht);
    return std::max(PosCategorieMaten::minTekstGrootte, std::min(fontSize, limit));
}

PosCategorieKnopTekst posCategorieKnopTekst(const QString& label, double fontSize, double buttonWidth,
                                            int gewicht, int maxRegels) {
    using namespace pos_categorie_tabs_detail;
    const double grootte = posCategorieKnopTekstGrootte(label, fontSize, buttonWidth, gewicht);
    // The same width, with the same spare pixel, as posCategorieKnopTekstGrootte uses; the two
    // must change together.
    const double breedte = buttonWidth - 2 * PosCategorieMaten::knopBinnenRand - 1;
    // The size as the button draws it: whole pixels, rounded down.
    const QFontMetricsF getekend(posTegelLettertype(std::floor(grootte), gewicht));
    const std::optional<QStringList> heel = inRegels(label, getekend, breedte);
    // A line ending in a hyphen is the sign that a word had to be split. An empty heel, where a
    // word could not be split at all, counts as not fitting too.
    const bool woordPast = heel && std::none_of(heel->begin(), heel->end(), [](const QString& regel) {
                               return regel.endsWith(QLatin1Char('-'));
                           });
    // With no width left no size can fit, so the search is skipped and the label goes back
    // unchanged.
    if (woordPast || breedte <= 0)
        return {label, grootte};
    // Rounded up because the search steps in whole pixels and must not end below the minimum.
    const double kleinste = std::ceil(PosCategorieMaten::minTekstGrootte);
    // A word in two pieces reads better than one in three at a larger size ("Hoofd-/gerechten", not
    // "Hoofd-/gerech-/ten"): first the largest size at which no word needs more than one hyphen, then the
    // largest at which the pieces fit at all.
    const auto eenKnipPerWoord = [](const QStringList& regels) {
        // Two hyphenated lines in a row mean one word cut twice: "Hoofd-", "gerech-", "ten" fails,
        // "Hoofd-", "gerechten" passes. Two words cut once each also pass, as the last piece of
        // the first stands between.
        for (qsizetype i = 1; i < regels.size(); ++i)
            if (regels[i - 1].endsWith(QLatin1Char('-')) && regels[i].endsWith(QLatin1Char('-')))
                return false;
        return true;
    };
    // The strict round runs through all sizes before the loose one starts, so a single cut at 12
    // wins over a double cut at 15.
    for (const bool streng : {true, false})
        for (double px = std::floor(fontSize); px >= kleinste; --px) {
            const std::optional<QStringList> regels =
                inRegels(label, QFontMetricsF(posTegelLettertype(px, gewicht)), breedte);
            if (regels && regels->size() <= maxRegels && (!streng || eenKnipPerWoord(*regels)))
                return {regels->join(QLatin1Char('\n')), px};
        }
    // No size gave a split within maxRegels, so the label stays whole at the size found first.
    return {label, grootte};
}

} // namespace venquil
