#pragma once

// The floor plan editor of the back office: placements of the location's tables on a canvas of plan units,
// the 10-unit grid a drag snaps to, the size steps, the free spot of a table placed from the list, the scale
// of the view, and which stored tables a save of the plan changes. Pure functions.

#include "core/domain/sales/order_entries.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <utility>
#include <vector>

namespace venquil {

// A table's placement while the plan is edited; a change makes a new one.
struct TafelPlekBewerking {
    QString tableId;
    qint64 x = 0;
    qint64 y = 0;
    qint64 breedte = 0;
    qint64 hoogte = 0;
    qint64 rotatie = 0;
    QString vorm = QStringLiteral("rect");

    bool operator==(const TafelPlekBewerking&) const = default;
};

namespace tafel_plattegrond {
inline constexpr qint64 kVlakBreedte = 1200;
inline constexpr qint64 kVlakHoogte = 800;
inline constexpr qint64 kStandaardMaat = 120;
inline constexpr qint64 kRaster = 10;
inline constexpr qint64 kMaatStap = 20;
inline constexpr qint64 kMinMaat = 40;
inline constexpr qint64 kMaxMaat = 600;
inline constexpr qint64 kKolommen = 8;
inline constexpr double kMinSchaal = 0.2;
} // namespace tafel_plattegrond

// 0 for a negative bound, else the value held within 0 and the bound.
qint64 klemOpVlak(qint64 value, qint64 bound);
// The nearest multiple of the grid, halves away from zero.
qint64 opRaster(double value);
// The canvas scale at the available width: width over canvas width within 0.2–1.0; 1 when unbounded.
double plattegrondEditorSchaal(double beschikbaar, qint64 vlakBreedte);

// The placements of the tables that have both coordinates, in list order; 120 for a missing size.
std::vector<TafelPlekBewerking> vulPlekken(const std::vector<TableFoundationEntry>& tafels);
// The spot of a table placed when `aantalPlekken` tables are on the plan: 8 per row, 144 apart from
// (40, 40), held inside the canvas; 120 × 120, not rotated, "rect".
TafelPlekBewerking nieuwePlek(const QString& tableId, std::size_t aantalPlekken, qint64 vlakBreedte,
                              qint64 vlakHoogte);
// Where a drag puts the table: its place when the drag began plus the pointer's offset since then (screen
// units over the scale), snapped to the grid and held inside the canvas.
std::pair<qint64, qint64> versleeptePlek(const TafelPlekBewerking& begin, double dx, double dy, double schaal,
                                         qint64 vlakBreedte, qint64 vlakHoogte);
// The size steppers: minus above 40, plus below 600, each by 20.
bool maatKanKleiner(qint64 maat);
bool maatKanGroter(qint64 maat);
// The font size of a placed table's number: breedte × scale × 0.22 within 11–22.
double tafelNummerGrootte(qint64 breedte, double schaal);
// The offered rotations (0, 45, …, 315) with the stored value added when it is none of them.
std::vector<qint64> rotatieKeuzes(qint64 huidige);

// The tables of `tafels` without a placement, in natural order of their numbers.
std::vector<TableFoundationEntry> nietOpPlattegrond(const std::vector<TableFoundationEntry>& tafels,
                                                    const std::vector<TafelPlekBewerking>& plekken);
// A re-read while the plan has unsaved changes: the edited placements stay; a table that is new in `nieuw`
// brings its stored placement, and the placement of a table that is gone is dropped.
std::vector<TafelPlekBewerking> neemTafelsOver(const std::vector<TafelPlekBewerking>& plekken,
                                               const std::vector<TableFoundationEntry>& oud,
                                               const std::vector<TableFoundationEntry>& nieuw);

// What a save of the plan stores: every shown table in list order, those whose placement differs from the
// stored one given the new placement (none when taken off), version + 1, source local and `nu`.
struct PlattegrondOpslag {
    std::vector<TableFoundationEntry> tafels;
    std::vector<std::size_t> gewijzigd; // positions in `tafels`
};
PlattegrondOpslag plattegrondOpslag(const std::vector<TableFoundationEntry>& tafels,
                                    const std::vector<TafelPlekBewerking>& plekken, const QDateTime& nu);

} // namespace venquil
