#pragma once

// The floor plan of the tables sheet: where each table of a section lands on the canvas (stored places
// first, the others in a grid below them), how high the canvas must be, and how the floor-plan view scales
// the canvas and its texts to the width it has. Pure functions; all lengths are canvas units (logical
// pixels at scale 1).

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

struct PosTableView;

// Placement input of one table.
struct TafelPlekInvoer {
    QString tableId;
    QString naam;
    std::optional<qint64> x;
    std::optional<qint64> y;
    std::optional<qint64> breedte;
    std::optional<qint64> hoogte;
    qint64 rotatie = 0;
    bool rond = false;

    bool operator==(const TafelPlekInvoer&) const = default;
};

// One placed table.
struct TafelPlek {
    QString tableId;
    double x = 0;
    double y = 0;
    double breedte = 0;
    double hoogte = 0;
    qint64 rotatie = 0;
    bool rond = false;

    bool operator==(const TafelPlek&) const = default;
};

// One table as the floor-plan view draws it.
struct PosPlattegrondTafel {
    TafelPlek plek;
    QString naam;
    bool bezet = false;
    bool actief = false;
    bool uitgeschakeld = false;
    std::optional<QString> klantnaam;
    std::optional<QString> inGebruikLabel;
    QStringList regels;

    bool operator==(const PosPlattegrondTafel&) const = default;
};

namespace pos_floor_plan {
inline constexpr double kStandaardMaat = 120;
inline constexpr double kTussenruimte = 24;
inline constexpr double kStap = 144;
inline constexpr double kMarge = 40;
inline constexpr int kMaxKolommen = 99;
inline constexpr double kStandaardVlakBreedte = 1200;
inline constexpr double kStandaardVlakHoogte = 800;
inline constexpr double kMinSchaal = 0.45;
inline constexpr double kMaxSchaal = 1.0;
} // namespace pos_floor_plan

// Stored places as they are (in input order), then the others in a grid under them, sorted naturally by
// name. Overlaps are not resolved.
std::vector<TafelPlek> berekenTafelPlekken(const std::vector<TafelPlekInvoer>& invoer, double breedte);
// The lowest table's bottom plus the margin, at least `minimum`.
double benodigdeVlakHoogte(const std::vector<TafelPlek>& plekken, double minimum);

// The placement input of a table of the sales state.
TafelPlekInvoer tafelPlekInvoerVoor(const PosTableView& table);

// The width the sheet lays its tables out at, for the canvas width and the width `beschikbaar` it has.
double plattegrondLayoutBreedte(const std::vector<TafelPlekInvoer>& invoer, double vlakBreedte,
                                double beschikbaar);

// What the sheet hands the floor-plan view: the tables and the canvas width and minimum height.
struct PosPlattegrond {
    std::vector<PosPlattegrondTafel> tafels;
    double vlakBreedte = 0;
    double minimumHoogte = 0;
};
// The floor plan of `tables` (in the sheet's order) at the available width, with the canvas of the
// selected section (the default canvas when there is none); `maakTafel` fills a table's drawn record
// (everything except its place).
PosPlattegrond bouwPlattegrond(const QList<PosTableView>& tables, std::optional<double> sectieBreedte,
                               std::optional<double> sectieHoogte, double beschikbaar,
                               const std::function<PosPlattegrondTafel(const PosTableView&)>& maakTafel);

// One table of the floor-plan view, scaled.
struct PosFloorPlanViewItem {
    QString tableId;
    double x = 0;
    double y = 0;
    double breedte = 0;
    double hoogte = 0;
    // Degrees; 0 for a multiple of 360.
    qint64 rotatie = 0;
    bool rond = false;
    double hoekRadius = 0;
    double naamGrootte = 0;
    double klantnaamGrootte = 0;
    double regelGrootte = 0;

    bool operator==(const PosFloorPlanViewItem&) const = default;
};
struct PosFloorPlanViewLayout {
    double schaal = 1;
    double breedte = 0;
    double hoogte = 0;
    std::vector<PosFloorPlanViewItem> items;
};
// The available width over the canvas width, held within 0.45–1.0; 1 when the width is not finite or the
// canvas width is not above 0.
double posFloorPlanSchaal(double beschikbaar, double vlakBreedte);
// The view of the tables at the available width; empty for no tables.
PosFloorPlanViewLayout posFloorPlanViewLayout(const std::vector<PosPlattegrondTafel>& tafels,
                                              double vlakBreedte, double minimumHoogte, double beschikbaar);

} // namespace venquil
