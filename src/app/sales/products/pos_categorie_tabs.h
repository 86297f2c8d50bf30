#pragma once

// The category tabs of the sales screen: at most two levels, main tabs and the sub-categories below a main
// tab. Pure functions over the category list (never changed in place), the measures of the tab rows and the
// rail, and the look of one category button.

#include "app/pos_shell/pos_shell_views.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace venquil {

struct VenquilThemeData;

// Whether a category has products of its own (at least one product with that category id).
using PosHeeftEigenProducten = std::function<bool(const QString& categoryId)>;

// The categories without parent, in list order.
QList<PosProductCategoryView> hoofdtabbladen(const QList<PosProductCategoryView>& categories);
// The categories whose parent is `categoryId`, in list order.
QList<PosProductCategoryView> subcategorieenVan(const QString& categoryId,
                                                const QList<PosProductCategoryView>& categories);
// The first category with that id; none for no id or an unknown one.
std::optional<PosProductCategoryView> zoek(const std::optional<QString>& categoryId,
                                           const QList<PosProductCategoryView>& categories);
// The main tab the selection belongs to: the selection itself when it has no parent, else its parent (or
// the selection when the parent is not in the list); none when the selection is not found.
std::optional<PosProductCategoryView> hoofdtabVoor(const std::optional<QString>& selectedId,
                                                   const QList<PosProductCategoryView>& categories);
// The sub-tab row of a main tab: empty without sub-categories, else the main tab itself first when it has
// products of its own, then its sub-categories.
QList<PosProductCategoryView> subtabbladen(const QList<PosProductCategoryView>& categories,
                                           const PosHeeftEigenProducten& heeftEigenProducten,
                                           const PosProductCategoryView& hoofdtab);
// The category actually selected when the user picks `selectedId`: a sub-category or a tab without
// sub-tabs unchanged, else the remembered sub-tab when it is in the row, else the row's first entry.
QString tabVoorSelectie(const QList<PosProductCategoryView>& categories,
                        const PosHeeftEigenProducten& heeftEigenProducten,
                        const std::optional<QString>& remembered, const QString& selectedId);
// Display order: every main tab followed by its sub-categories; a category whose parent is missing becomes
// a main tab; deeper levels and categories that are their own parent are left out.
QList<PosProductCategoryView> ordenOpHoofdEnSub(const QList<PosProductCategoryView>& categories);

// The horizontal tab rows of a layout mode.
struct PosCategorieRijMaten {
    double hoofdRijHoogte = 64;
    double subRijHoogte = 48;
    double knopBreedte = 118;

    bool operator==(const PosCategorieRijMaten&) const = default;
};
PosCategorieRijMaten posCategorieRijMaten(PosLayoutMode mode);

// Fixed measures of the rows, the rail and the buttons.
struct PosCategorieMaten {
    static constexpr double rijKnopAfstand = 8; // after every button of a row
    static constexpr double rijTekstGrootte = 12.5;
    static constexpr int rijMaxRegels = 2;
    static constexpr double subRijAfstand = 6;  // between the main row and the sub-tab row
    static constexpr double rasterAfstand = 10; // between the rows and the grid
    static constexpr double railBreedte = 64;
    static constexpr double railAfstand = 6; // between rail entries, and between rail and grid
    static constexpr double railHoofdHoogte = 50;
    static constexpr double railHoofdTekstGrootte = 11;
    static constexpr double railSubHoogte = 44;
    static constexpr double railSubTekstGrootte = 10.5;
    static constexpr int railMaxRegels = 3;
    static constexpr double knopBinnenRand = 6; // horizontal inner margin of a button
    static constexpr double knopRadius = 10;
    static constexpr double minTekstGrootte = 8.5;
    static constexpr double regelHoogte = 1.15;
};

// The look of one category button.
struct PosCategorieKnopStijl {
    QColor rand;
    double randBreedte = 1.2;
    QColor vulling;
    QColor tekst;
    int gewicht = 600;

    bool operator==(const PosCategorieKnopStijl&) const = default;
};
PosCategorieKnopStijl posCategorieKnopStijl(bool selected, std::optional<qint64> tabColorArgb,
                                            const VenquilThemeData& theme);

// The label's font size: the given size, lowered until the longest word fits one line in the button's
// inner width minus 1, never below 8.5.
double posCategorieKnopTekstGrootte(const QString& label, double fontSize, double buttonWidth, int gewicht);

// The label as the button shows it and its size. Its size is posCategorieKnopTekstGrootte's as long as the
// longest word fits the inner width minus 1 at it. A word that does not fit even at the smallest size is
// split with a hyphen where a syllable begins (before a consonant that a vowel follows, never between "c"
// and "h" or "i" and "j", two letters or more on either side): the label then comes in whole lines, joined
// by line breaks, at the largest whole pixel size from the given one down to 9 at which it fits `maxRegels`
// lines. Without such a split the label stays as it is (drawn at the smallest size, broken where the
// button ends).
struct PosCategorieKnopTekst {
    QString tekst;
    double grootte = 0;

    bool operator==(const PosCategorieKnopTekst&) const = default;
};
PosCategorieKnopTekst posCategorieKnopTekst(const QString& label, double fontSize, double buttonWidth,
                                            int gewicht, int maxRegels);

} // namespace venquil
