/*
 * Derives positions, sizes and scale for the floor plan editor and reconciles edited placements
 * with the stored tables. Stored tables become placements through vulPlekken; nieuwePlek and
 * versleeptePlek compute positions on the canvas, and plattegrondOpslag turns the edited set back
 * into table records. Tables and placements are matched by table id throughout. The functions keep
 * no state between calls, so the caller holds the placement list and passes it in each time.
 */
#include "app/backoffice/products/tafel_plattegrond.h"

#include "app/pos_shell/tables/pos_table_ordering.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace venquil {

using namespace tafel_plattegrond;

// A negative bound arises when a table is larger than the canvas: width 600 on a canvas of 500
// gives -100. It is caught first because std::clamp is undefined when its upper limit lies below
// its lower one.
qint64 klemOpVlak(qint64 value, qint64 bound) {
    if (bound < 0)
        return 0;
    return std::clamp<qint64>(value, 0, bound);
}

// The division is done in double, so the fraction is still there to round: 47 becomes 4.7, then 5,
// then 50. Likewise 45 gives 50 and -45 gives -50.
qint64 opRaster(double value) {
    return static_cast<qint64>(std::round(value / double(kRaster))) * kRaster;
}

// With a canvas of 1200, 900 available gives 0.75, 100 gives 0.083 raised to 0.2, and 1500 stays
// at 1, so the plan is never enlarged.
double plattegrondEditorSchaal(double beschikbaar, qint64 vlakBreedte) {
    if (!std::isfinite(beschikbaar) || vlakBreedte <= 0)
        return 1;
    return std::clamp(beschikbaar / double(vlakBreedte), kMinSchaal, 1.0);
}

std::vector<TafelPlekBewerking> vulPlekken(const std::vector<TableFoundationEntry>& tafels) {
    std::vector<TafelPlekBewerking> plekken;
    for (const TableFoundationEntry& tafel : tafels) {
        // A table with just one of the two coordinates counts as not placed.
        if (!tafel.planX || !tafel.planY)
            continue;
        // A missing size becomes 120 here but stays missing in the stored table, so
        // plattegrondOpslag sees a difference and marks such a table as changed.
        plekken.push_back(TafelPlekBewerking{
            tafel.id, *tafel.planX, *tafel.planY, tafel.planWidth.value_or(kStandaardMaat),
            tafel.planHeight.value_or(kStandaardMaat), tafel.planRotation, tafel.planShape});
    }
    return plekken;
}

// With 10 tables placed, the next lands in column 2, row 1: x = 40 + 288 = 328 and y = 40 + 144 =
// 184. On a canvas 800 high, y is held at 680 from row 5 on.
TafelPlekBewerking nieuwePlek(const QString& tableId, std::size_t aantalPlekken, qint64 vlakBreedte,
                              qint64 vlakHoogte) {
    const auto n = static_cast<qint64>(aantalPlekken);
    const qint64 kolom = n % kKolommen;
    const qint64 rij = n / kKolommen;
    constexpr qint64 kMarge = 40;
    constexpr qint64 kStap = 144;
    return TafelPlekBewerking{tableId,
                              klemOpVlak(kMarge + kStap * kolom, vlakBreedte - kStandaardMaat),
                              klemOpVlak(kMarge + kStap * rij, vlakHoogte - kStandaardMaat),
                              kStandaardMaat,
                              kStandaardMaat,
                              0,
                              QStringLiteral("rect")};
}

// The offset is added to the position at the start of the drag, so rounding does not pile up over
// successive moves. From x 100, 33 pixels at scale 0.5 give 166, snapped to 170. Clamping comes
// after snapping, so at the far edge a table can end off the grid.
std::pair<qint64, qint64> versleeptePlek(const TafelPlekBewerking& begin, double dx, double dy, double schaal,
                                         qint64 vlakBreedte, qint64 vlakHoogte) {
    // A zero, negative or NaN scale counts as 1, which avoids a division by zero.
    const double s = schaal > 0 ? schaal : 1;
    const qint64 x = opRaster(double(begin.x) + dx / s);
    const qint64 y = opRaster(double(begin.y) + dy / s);
    return {klemOpVlak(x, vlakBreedte - begin.breedte), klemOpVlak(y, vlakHoogte - begin.hoogte)};
}

bool maatKanKleiner(qint64 maat) {
    return maat > kMinMaat;
}

bool maatKanGroter(qint64 maat) {
    return maat < kMaxMaat;
}

// Width 120 at scale 0.5 gives 13.2; width 40 at that scale gives 4.4, raised to 11.
double tafelNummerGrootte(qint64 breedte, double schaal) {
    return std::clamp(double(breedte) * schaal * 0.22, 11.0, 22.0);
}

// A stored 30 is appended after 315, so the list contains the current value whatever it is.
std::vector<qint64> rotatieKeuzes(qint64 huidige) {
    std::vector<qint64> keuzes;
    for (qint64 graden = 0; graden < 360; graden += 45)
        keuzes.push_back(graden);
    if (std::find(keuzes.begin(), keuzes.end(), huidige) == keuzes.end())
        keuzes.push_back(huidige);
    return keuzes;
}

std::vector<TableFoundationEntry> nietOpPlattegrond(const std::vector<TableFoundationEntry>& tafels,
                                                    const std::vector<TafelPlekBewerking>& plekken) {
    std::set<QString> geplaatst;
    for (const TafelPlekBewerking& plek : plekken)
        geplaatst.insert(plek.tableId);
    std::vector<TableFoundationEntry> los;
    for (const TableFoundationEntry& tafel : tafels)
        if (!geplaatst.contains(tafel.id))
            los.push_back(tafel);
    // The stable sort leaves tables whose names compare equal in the order of `tafels`.
    std::stable_sort(los.begin(), los.end(),
                     [](const TableFoundationEntry& a, const TableFoundationEntry& b) {
                         return vergelijkTafelNaamNatuurlijk(a.name, b.name) < 0;
                     });
    return los;
}

// Only ids absent from `oud` go through vulPlekken. A table the user took off the plan is still in
// `oud`, so its stored placement does not come back.
std::vector<TafelPlekBewerking> neemTafelsOver(const std::vector<TafelPlekBewerking>& plekken,
                                               const std::vector<TableFoundationEntry>& oud,
                                               const std::vector<TableFoundationEntry>& nieuw) {
    std::set<QString> oudeIds;
    for (const TableFoundationEntry& tafel : oud)
        oudeIds.insert(tafel.id);
    std::set<QString> nieuweIds;
    std::vector<TableFoundationEntry> erbij;
    for (const TableFoundationEntry& tafel : nieuw) {
        nieuweIds.insert(tafel.id);
        if (!oudeIds.contains(tafel.id))
            erbij.push_back(tafel);
    }
    std::vector<TafelPlekBewerking> uit;
    for (const TafelPlekBewerking& plek : plekken)
        if (nieuweIds.contains(plek.tableId))
            uit.push_back(plek);
    for (const TafelPlekBewerking& plek : vulPlekken(erbij))
        uit.push_back(plek);
    return uit;
}

PlattegrondOpslag plattegrondOpslag(const std::vector<TableFoundationEntry>& tafels,
                                    const std::vector<TafelPlekBewerking>& plekken, const QDateTime& nu) {
    PlattegrondOpslag opslag;
    for (const TableFoundationEntry& tafel : tafels) {
        const auto plek = std::find_if(plekken.begin(), plekken.end(),
                                       [&](const TafelPlekBewerking& p) { return p.tableId == tafel.id; });
        const bool geplaatst = plek != plekken.end();
        // Reads one field through a member pointer, so an unplaced table yields nullopt for
        // position and size alike, matching how a table off the plan is stored.
        const auto waarde = [&](qint64 TafelPlekBewerking::*veld) {
            return geplaatst ? std::optional<qint64>((*plek).*veld) : std::nullopt;
        };
        const std::optional<qint64> x = waarde(&TafelPlekBewerking::x);
        const std::optional<qint64> y = waarde(&TafelPlekBewerking::y);
        const std::optional<qint64> breedte = waarde(&TafelPlekBewerking::breedte);
        const std::optional<qint64> hoogte = waarde(&TafelPlekBewerking::hoogte);
        const qint64 rotatie = geplaatst ? plek->rotatie : 0;
        const QString vorm = geplaatst ? plek->vorm : QStringLiteral("rect");
        // Nullopt equals nullopt here, so a table that was and stays off the plan is unchanged,
        // provided its stored rotation is 0 and its shape "rect".
        if (x == tafel.planX && y == tafel.planY && breedte == tafel.planWidth &&
            hoogte == tafel.planHeight && rotatie == tafel.planRotation && vorm == tafel.planShape) {
            opslag.tafels.push_back(tafel);
            continue;
        }
        TableFoundationEntry nieuw = tafel;
        nieuw.planX = x;
        nieuw.planY = y;
        nieuw.planWidth = breedte;
        nieuw.planHeight = hoogte;
        nieuw.planRotation = rotatie;
        nieuw.planShape = vorm;
        nieuw.version = tafel.version + 1;
        nieuw.source = MasterdataSource::local;
        nieuw.updatedAt = nu;
        // The size before the push is the index the changed table is about to get.
        opslag.gewijzigd.push_back(opslag.tafels.size());
        opslag.tafels.push_back(nieuw);
    }
    return opslag;
}

} // namespace venquil
