/*
 * Places the tables of a section on a canvas and scales that canvas to the width on screen.
 * bouwPlattegrond converts each table to placement input, picks a layout width, lets
 * berekenTafelPlekken assign the places and joins these to the drawn records by table id.
 * posFloorPlanViewLayout then takes that plan and multiplies places and sizes by one scale.
 * Everything before that last step is in canvas units, so scaled values must not be fed back into
 * the earlier functions.
 */
#include "app/sales/tables/pos_floor_plan.h"

#include "app/pos_shell/pos_shell_views.h"
#include "app/pos_shell/tables/pos_table_ordering.h"

#include <algorithm>
#include <cmath>

namespace venquil {

using namespace pos_floor_plan;

std::vector<TafelPlek> berekenTafelPlekken(const std::vector<TafelPlekInvoer>& invoer, double breedte) {
    std::vector<TafelPlek> result;
    // These pointers refer to elements of invoer, which must stay unchanged until the grid is
    // filled.
    std::vector<const TafelPlekInvoer*> apart;
    for (const TafelPlekInvoer& tafel : invoer) {
        // Both coordinates are needed; a table with just one of them goes to the grid.
        if (tafel.x && tafel.y) {
            result.push_back({tafel.tableId, double(*tafel.x), double(*tafel.y),
                              double(tafel.breedte.value_or(qint64(kStandaardMaat))),
                              double(tafel.hoogte.value_or(qint64(kStandaardMaat))), tafel.rotatie,
                              tafel.rond});
        } else {
            apart.push_back(&tafel);
        }
    }
    if (apart.empty())
        return result;
    std::stable_sort(apart.begin(), apart.end(), [](const TafelPlekInvoer* a, const TafelPlekInvoer* b) {
        return vergelijkTafelNaamNatuurlijk(a->naam, b->naam) < 0;
    });
    int kolommen = 1;
    // n columns take n * 144 - 24 units, so one gap is added before dividing. Width 1200 gives
    // (1200 - 80 + 24) / 144 = 7.9, hence 7 columns. The clamp runs before the conversion to int
    // and keeps the result within 1 to 99.
    if (breedte - 2 * kMarge > 0)
        kolommen = int(std::clamp(std::floor((breedte - 2 * kMarge + kTussenruimte) / kStap), 1.0,
                                  double(kMaxKolommen)));
    // The grid starts one gap under the lowest stored table, or at the margin when there is none.
    // The height is taken without regard to rotation.
    double top = kMarge;
    for (const TafelPlek& plek : result)
        top = std::max(top, plek.y + plek.hoogte + kTussenruimte);
    for (std::size_t k = 0; k < apart.size(); ++k) {
        const TafelPlekInvoer& tafel = *apart[k];
        // The integer division must happen before the conversion to double. With 7 columns, k = 8
        // gives row 1 and column 1, so x is 184.
        const double rij = double(int(k) / kolommen);
        const double kolom = double(int(k) % kolommen);
        result.push_back({tafel.tableId, kolom * kStap + kMarge, rij * kStap + top,
                          double(tafel.breedte.value_or(qint64(kStandaardMaat))),
                          double(tafel.hoogte.value_or(qint64(kStandaardMaat))), tafel.rotatie, tafel.rond});
    }
    return result;
}

double benodigdeVlakHoogte(const std::vector<TafelPlek>& plekken, double minimum) {
    double hoogte = minimum;
    for (const TafelPlek& plek : plekken)
        hoogte = std::max(hoogte, plek.y + plek.hoogte + kMarge);
    return hoogte;
}

TafelPlekInvoer tafelPlekInvoerVoor(const PosTableView& table) {
    TafelPlekInvoer invoer;
    invoer.tableId = table.id;
    invoer.naam = table.name;
    // The table view keeps no "not stored" for the plan fields (absent values arrive as 0): a table whose
    // place and size are all 0 has never been placed in the floor-plan editor.
    const bool geplaatst =
        table.planX != 0 || table.planY != 0 || table.planWidth != 0 || table.planHeight != 0;
    // One nonzero field is enough: a table at 0, 0 with width 120 counts as placed in the corner
    // and stays out of the grid.
    if (geplaatst) {
        invoer.x = table.planX;
        invoer.y = table.planY;
    }
    if (table.planWidth > 0)
        invoer.breedte = table.planWidth;
    if (table.planHeight > 0)
        invoer.hoogte = table.planHeight;
    invoer.rotatie = table.planRotation;
    invoer.rond = table.planShape == QLatin1String("round");
    return invoer;
}

double plattegrondLayoutBreedte(const std::vector<TafelPlekInvoer>& invoer, double vlakBreedte,
                                double beschikbaar) {
    if (!std::isfinite(beschikbaar) || beschikbaar <= 0)
        return vlakBreedte;
    const bool allesOngeplaatst =
        std::all_of(invoer.begin(), invoer.end(), [](const TafelPlekInvoer& t) { return !t.x || !t.y; });
    if (allesOngeplaatst) {
        // The width is the reverse of the column formula in berekenTafelPlekken, so the grid gets
        // the same number of columns. For 400 available, 3 columns give 360 + 80 + 48 = 488, and
        // (488 - 80 + 24) / 144 is 3 again.
        const double kolommen = std::max(2.0, std::floor(beschikbaar / 105));
        return std::min(vlakBreedte, kolommen * kStandaardMaat + 2 * kMarge + (kolommen - 1) * kTussenruimte);
    }
    // At the smallest scale this width exactly fills the screen: 400 / 0.45 is about 889. Grid
    // tables thus wrap inside the visible part of a wider canvas.
    return std::min(vlakBreedte, beschikbaar / kMinSchaal);
}

PosPlattegrond bouwPlattegrond(const QList<PosTableView>& tables, std::optional<double> sectieBreedte,
                               std::optional<double> sectieHoogte, double beschikbaar,
                               const std::function<PosPlattegrondTafel(const PosTableView&)>& maakTafel) {
    const double vlakBreedte = sectieBreedte.value_or(kStandaardVlakBreedte);
    const double vlakHoogte = sectieHoogte.value_or(kStandaardVlakHoogte);
    std::vector<TafelPlekInvoer> invoer;
    invoer.reserve(std::size_t(tables.size()));
    for (const PosTableView& table : tables)
        invoer.push_back(tafelPlekInvoerVoor(table));
    const bool allesOngeplaatst =
        std::all_of(invoer.begin(), invoer.end(), [](const TafelPlekInvoer& t) { return !t.x || !t.y; });
    const double layoutBreedte = plattegrondLayoutBreedte(invoer, vlakBreedte, beschikbaar);
    PosPlattegrond plan;
    for (const TafelPlek& plek : berekenTafelPlekken(invoer, layoutBreedte)) {
        // Places come back in another order than the tables, with the grid tables last, so they
        // are matched by id and not by index. The ids must be unique, since the first match is
        // taken.
        const auto table = std::find_if(tables.begin(), tables.end(),
                                        [&plek](const PosTableView& t) { return t.id == plek.tableId; });
        if (table == tables.end())
            continue;
        PosPlattegrondTafel tafel = maakTafel(*table);
        tafel.plek = plek;
        plan.tafels.push_back(std::move(tafel));
    }
    // Without any stored place the canvas shrinks to the grid and its height follows from the
    // tables. One placed table is enough to keep the section's full canvas.
    plan.vlakBreedte = allesOngeplaatst ? layoutBreedte : vlakBreedte;
    plan.minimumHoogte = allesOngeplaatst ? 0 : vlakHoogte;
    return plan;
}

double posFloorPlanSchaal(double beschikbaar, double vlakBreedte) {
    if (!std::isfinite(beschikbaar) || vlakBreedte <= 0)
        return 1;
    return std::clamp(beschikbaar / vlakBreedte, kMinSchaal, kMaxSchaal);
}

PosFloorPlanViewLayout posFloorPlanViewLayout(const std::vector<PosPlattegrondTafel>& tafels,
                                              double vlakBreedte, double minimumHoogte, double beschikbaar) {
    PosFloorPlanViewLayout layout;
    if (tafels.empty())
        return layout;
    layout.schaal = posFloorPlanSchaal(beschikbaar, vlakBreedte);
    std::vector<TafelPlek> plekken;
    plekken.reserve(tafels.size());
    for (const PosPlattegrondTafel& tafel : tafels)
        plekken.push_back(tafel.plek);
    const double s = layout.schaal;
    layout.breedte = vlakBreedte * s;
    layout.hoogte = benodigdeVlakHoogte(plekken, minimumHoogte) * s;
    for (const PosPlattegrondTafel& tafel : tafels) {
        const TafelPlek& p = tafel.plek;
        // Text sizes follow the shorter side after scaling and are held in a readable range. A
        // side of 120 at scale 0.45 gives 54: the name gets 11.88, while 8.64 and 7.02 are raised
        // to 10 and 9.
        const double kleinste = std::min(p.breedte, p.hoogte) * s;
        PosFloorPlanViewItem item;
        item.tableId = p.tableId;
        item.x = p.x * s;
        item.y = p.y * s;
        item.breedte = p.breedte * s;
        item.hoogte = p.hoogte * s;
        item.rotatie = p.rotatie % 360 == 0 ? 0 : p.rotatie;
        item.rond = p.rond;
        // Half the shorter side makes a square table a circle and an oblong one a pill. The radius
        // of 8 for other tables does not scale along.
        item.hoekRadius = p.rond ? std::min(item.breedte, item.hoogte) / 2 : 8;
        item.naamGrootte = std::clamp(kleinste * 0.22, 11.0, 24.0);
        item.klantnaamGrootte = std::clamp(kleinste * 0.16, 10.0, 17.0);
        item.regelGrootte = std::clamp(kleinste * 0.13, 9.0, 13.0);
        layout.items.push_back(item);
    }
    return layout;
}

} // namespace venquil
