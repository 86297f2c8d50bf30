/*
 * Pure calculations for a column layout: measures from the area's width, cards into columns, and
 * offsets to columns and back. Cards fill the columns in their order, so the column numbers start
 * at 0, never decrease and skip none; the search for a column's first card depends on that. The
 * functions hold no state, and the guards for empty lists, a stride of 0 and an empty scroll range
 * let them run before the area has a size.
 */
#include "app/kds/kds_kolommen.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace venquil {

KdsKolomMaat kdsKolomMaat(double breedte, int kolommen, double kolomBreedte) {
    int opScherm = 1;
    if (kolommen >= 1) {
        opScherm = std::min(kolommen, kKdsKolommenVastMax);
    } else {
        // n columns need n widths and n - 1 gaps, so adding one gap to the free width makes it a
        // plain division. With, say, margin 10, gap 10, width 300 and area 950, that is 940 / 310,
        // so 3 columns.
        const double passend = std::floor((breedte - 2 * kKdsKolomMarge + kKdsKolomTussenruimte) /
                                          (kolomBreedte + kKdsKolomTussenruimte));
        // A division by zero gives an infinity or NaN, and converting that to int is undefined, so
        // it becomes 1 first.
        opScherm = static_cast<int>(std::clamp(std::isfinite(passend) ? passend : 1.0, 1.0,
                                               static_cast<double>(kKdsKolommenAutoMax)));
    }
    // The columns share what is left over, so that together they fill the area between the
    // margins: 910 / 3 = 303.3 in the same example, wider than the 300 asked for.
    const double kaartBreedte =
        std::max(0.0, (breedte - 2 * kKdsKolomMarge - (opScherm - 1) * kKdsKolomTussenruimte) / opScherm);
    return {opScherm, kaartBreedte, kaartBreedte + kKdsKolomTussenruimte};
}

int kdsKolommenInGebruik(const std::vector<int>& kolomVanKaart) {
    if (kolomVanKaart.empty())
        return 0;
    return *std::max_element(kolomVanKaart.begin(), kolomVanKaart.end()) + 1;
}

bool kdsKolomStrookZichtbaar(int opScherm, int inGebruik) {
    return opScherm < inGebruik;
}

double kdsKaartHoogteLimiet(double hoogte, bool strookZichtbaar) {
    // The limit for a card stays at 120 or more even where the layout height is smaller;
    // kdsPlaatsKaarten() still cuts the card to the layout height.
    return std::max(120.0, kdsKolomLayoutHoogte(hoogte, strookZichtbaar));
}

double kdsKolomLayoutHoogte(double hoogte, bool strookZichtbaar) {
    return std::max(0.0, hoogte - 2 * kKdsKolomMarge - (strookZichtbaar ? kKdsKolomStrookHoogte : 0));
}

// With height 500, gap 10 and cards of 200, 250 and 100, the second card ends at 460, the third
// would end at 570 and opens column 1: columns {0, 0, 1}.
KdsKolomPlaatsing kdsPlaatsKaarten(const std::vector<double>& kaartHoogtes, double kolomBreedte,
                                   double hoogteMax) {
    KdsKolomPlaatsing plaatsing;
    int kolom = 0;
    double y = 0;
    for (const double natuurlijk : kaartHoogtes) {
        // A card taller than the column is cut to the full column height and so gets a column of
        // its own at most.
        const double h = std::clamp(natuurlijk, 0.0, std::max(0.0, hoogteMax));
        // The test on `y` keeps a card at the top of a column from opening another one and leaving
        // an empty column behind.
        if (y > 0 && y + h > hoogteMax) {
            ++kolom;
            y = 0;
        }
        plaatsing.kolom.push_back(kolom);
        plaatsing.positie.emplace_back(kolom * (kolomBreedte + kKdsKolomTussenruimte), y);
        plaatsing.hoogte.push_back(h);
        y += h + kKdsKolomTussenruimte;
    }
    plaatsing.kolommen = kaartHoogtes.empty() ? 0 : kolom + 1;
    plaatsing.breedte = plaatsing.kolommen == 0 ? 0
                                                : plaatsing.kolommen * kolomBreedte +
                                                      (plaatsing.kolommen - 1) * kKdsKolomTussenruimte;
    return plaatsing;
}

KdsKolomStrook kdsKolomStrook(const std::vector<int>& kolomVanKaart, int aantal, int eersteZichtbaar,
                              int opScherm) {
    KdsKolomStrook strook;
    const int n = std::min(aantal, static_cast<int>(kolomVanKaart.size()));
    const int laatsteZichtbaar = eersteZichtbaar + opScherm - 1;
    for (int i = 0; i < n; ++i) {
        const int kolom = kolomVanKaart[static_cast<std::size_t>(i)];
        if (kolom < eersteZichtbaar)
            strook.links.push_back(i);
        else if (kolom > laatsteZichtbaar)
            strook.rechts.push_back(i);
    }
    return strook;
}

int kdsEersteZichtbareKolom(double offset, double stap) {
    if (stap <= 0)
        return 0;
    return static_cast<int>(std::round(offset / stap)); // std::round rounds halves away from zero
}

double kdsKolomOffset(int kolom, double stap, double maxOffset) {
    // The upper bound is raised to 0 because std::clamp requires that it is not below the lower
    // one.
    return std::clamp(kolom * stap, 0.0, std::max(0.0, maxOffset));
}

bool kdsKolomStrookCompact(double breedte) {
    return breedte < kKdsStrookCompactOnder;
}

KdsKolomAnker kdsKolomAnker(const std::vector<int>& kolomVanKaart, int anker, double stap, double maxOffset) {
    if (kolomVanKaart.empty() || stap <= 0)
        return {};
    const auto kaart =
        static_cast<std::size_t>(std::clamp(anker, 0, static_cast<int>(kolomVanKaart.size()) - 1));
    // The column returned follows the limited offset, not the anchor's own column: with stride 300
    // and range 700, an anchor in column 3 gives offset 700 and first column 2.
    const double offset = kdsKolomOffset(kolomVanKaart[kaart], stap, maxOffset);
    return {kdsEersteZichtbareKolom(offset, stap), offset};
}

int kdsEersteKaartVanKolom(const std::vector<int>& kolomVanKaart, int kolom) {
    if (kolomVanKaart.empty())
        return 0;
    const auto at = std::lower_bound(kolomVanKaart.begin(), kolomVanKaart.end(), kolom);
    // A column beyond the last yields the last card; one before the first, such as -1, yields card
    // 0.
    if (at == kolomVanKaart.end())
        return static_cast<int>(kolomVanKaart.size()) - 1;
    return static_cast<int>(at - kolomVanKaart.begin());
}

double kdsKolomMaxOffset(double inhoudBreedte, double breedte) {
    return std::max(0.0, inhoudBreedte + 2 * kKdsKolomMarge - breedte);
}

// One event moves one column whatever the size of its delta, and a vertical delta goes before a
// horizontal one. The result is not limited to existing columns; kdsKolomOffset() does that.
std::optional<int> kdsWielKolom(int eersteZichtbaar, double angleDeltaX, double angleDeltaY) {
    // Qt counts a notch away from the user (upwards) as positive; the columns move the other way.
    const double d = angleDeltaY != 0 ? -angleDeltaY : -angleDeltaX;
    if (d > 0)
        return eersteZichtbaar + 1;
    if (d < 0)
        return eersteZichtbaar - 1;
    return std::nullopt;
}

KdsKolomSnap kdsKolomSnap(double positie, double snelheid, double stap, std::optional<double> landing,
                          double minOffset, double maxOffset) {
    using Soort = KdsKolomSnap::Soort;
    // At an end of the range, standing still or moving outwards, there is nothing to snap to.
    if (stap <= 0 || (snelheid <= 0 && positie <= minOffset) || (snelheid >= 0 && positie >= maxOffset))
        return {Soort::vrij, positie};
    const double land = landing.value_or(positie);
    double doel = std::round(land / stap) * stap;
    // A fast fling moves on by at least one column even if its landing rounds back. From 310 with
    // stride 300, a landing at 400 rounds to 300, behind the start, so the goal becomes 600.
    if (snelheid > kKdsSnapTolerantieSnelheid && doel <= positie)
        doel = (std::floor(positie / stap) + 1) * stap;
    else if (snelheid < -kKdsSnapTolerantieSnelheid && doel >= positie)
        doel = (std::ceil(positie / stap) - 1) * stap;
    // The end of the range need not be a multiple of the stride, so the last stop may lie between
    // two columns.
    doel = std::clamp(doel, minOffset, std::max(minOffset, maxOffset));
    if (std::abs(doel - positie) < kKdsSnapTolerantieAfstand)
        return {Soort::stil, positie};
    return {Soort::veer, doel};
}

double kdsFlingLanding(double positie, double snelheid, double vertraging) {
    if (vertraging <= 0)
        return positie;
    // The stopping distance v² / 2a with the sign of the speed kept: 1000 at deceleration 2500
    // lands 200 further, -1000 lands 200 back.
    return positie + snelheid * std::abs(snelheid) / (2 * vertraging);
}

} // namespace venquil
