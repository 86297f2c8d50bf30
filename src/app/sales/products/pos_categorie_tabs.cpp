#include "app/sales/products/pos_categorie_tabs.h"

#include "app/branding/venquil_app_theme.h"
#include "app/pos_shell/catalogue/pos_shell_catalogue.h"
#include "app/sales/products/pos_product_tile_style.h"

#include <algorithm>

namespace venquil {

namespace pos_categorie_tabs_detail {

// The dark green of a selected button without tab colour.
constexpr qint64 kGeselecteerdGroen = 0xFF2E7D32;

} // namespace pos_categorie_tabs_detail

QList<PosProductCategoryView> hoofdtabbladen(const QList<PosProductCategoryView>& categories) {
    QList<PosProductCategoryView> mains;
    for (const PosProductCategoryView& category : categories)
        if (!category.parentId)
            mains.append(category);
    return mains;
}

QList<PosProductCategoryView> subcategorieenVan(const QString& categoryId,
                                                const QList<PosProductCategoryView>& categories) {
    QList<PosProductCategoryView> subs;
    for (const PosProductCategoryView& category : categories)
        if (category.parentId == categoryId)
            subs.append(category);
    return subs;
}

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

std::optional<PosProductCategoryView> hoofdtabVoor(const std::optional<QString>& selectedId,
                                                   const QList<PosProductCategoryView>& categories) {
    const std::optional<PosProductCategoryView> selected = zoek(selectedId, categories);
    if (!selected || !selected->parentId)
        return selected;
    const std::optional<PosProductCategoryView> parent = zoek(selected->parentId, categories);
    return parent ? parent : selected;
}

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
    style.vulling =
        tabColorArgb ? posMetDekking(posArgbKleur(*tabColorArgb), 0.12) : QColor::fromRgba(scheme.surface);
    style.tekst = QColor::fromRgba(scheme.onSurface);
    style.gewicht = 600;
    return style;
}

double posCategorieKnopTekstGrootte(const QString& label, double fontSize, double buttonWidth, int gewicht) {
    const double inner = buttonWidth - 2 * PosCategorieMaten::knopBinnenRand;
    const double limit =
        posGrootteVoorLangsteWoord(posTegelLettertype(fontSize, gewicht), label, 1.0, inner - 1, gewicht);
    return std::max(PosCategorieMaten::minTekstGrootte, std::min(fontSize, limit));
}

} // namespace venquil
