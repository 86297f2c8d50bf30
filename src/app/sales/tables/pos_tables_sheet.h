#pragma once

// The rules of the tables sheet: which tables it lists and in what order, the state of each table (free,
// occupied, active, held by another register, disabled), what a tile shows and in which colours, the texts
// of the sheet, the sizes of the tile grid and what a tap on a table does. Pure functions.

#include "app/pos_shell/pos_shell_views.h"
#include "core/settings/venquil_pos_table_tile_fields.h"
#include "core/settings/venquil_settings_enums.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QDateTime;

namespace venquil {

struct VenquilColorScheme;

// Background and text colour of a table (ARGB, with alpha).
struct PosTafelKleuren {
    QRgb background = 0;
    QRgb foreground = 0;
    bool operator==(const PosTafelKleuren&) const = default;
};
// Disabled: the highest surface container at 50 % and the on-surface colour at 35 %; else active: the
// primary container colours; else occupied: light and deep orange; else light and dark green.
// The colours of an enabled, inactive table: light and deep orange when occupied, else light and dark green.
PosTafelKleuren posTafelBezetKleuren(bool bezet);
PosTafelKleuren bepaalTafelKleuren(bool bezet, const VenquilColorScheme& scheme, bool actief,
                                   bool uitgeschakeld);
// The colour of the badge's dot: the text colour at 40 % when disabled, else orange or green.
QRgb posTafelBadgeKleur(bool bezet, bool uitgeschakeld, QRgb foreground);

// What the sheet is built from (the live sales state and the location settings).
struct PosTablesSheetInputs {
    QList<PosTableView> tables;
    QList<PosTableSectionView> sections;
    std::optional<QString> activeTableId;
    bool isTableOrder = false;
    bool hasActiveLines = false;
    std::vector<PosTableTileField> tileFields;
};

// The sheet's own choices, kept over rebuilds.
struct PosTablesSheetViewState {
    VenquilPosTableViewMode viewMode = VenquilPosTableViewMode::tegels;
    bool transferMode = false;
    std::optional<QString> selectedSectionId;
    bool operator==(const PosTablesSheetViewState&) const = default;
};

// The state of a newly opened sheet.
PosTablesSheetViewState posTablesSheetStart(const PosTablesSheetInputs& inputs,
                                            VenquilPosTableViewMode initialViewMode, bool startInTransfer);
// The selected section after new inputs: none without sections, the same one while it exists, else the
// default section or the first.
std::optional<QString> posTablesSheetSection(const QList<PosTableSectionView>& sections,
                                             const std::optional<QString>& current);

// The listed tables: all without a selected section, else those of the section; sorted naturally by name.
QList<PosTableView> posTablesSheetVisible(const QList<PosTableView>& tables,
                                          const std::optional<QString>& selectedSectionId);

bool posTafelBezet(const PosTableView& table);
// Another register (or user) holds the table.
bool posTafelElders(const PosTableView& table);
bool posTafelUitgeschakeld(const PosTableView& table, const std::optional<QString>& activeTableId,
                           bool transferMode);

// The customer name a tile shows: occupied tables with the field configured, trimmed, none when blank.
std::optional<QString> posTafelKlantnaam(const PosTableView& table,
                                         const std::vector<PosTableTileField>& tileFields);
// "In gebruik op " and the holder's label for a table held elsewhere; none otherwise.
std::optional<QString> posTafelInGebruikLabel(const PosTableView& table);
// The info lines (at most 3): the bill count first when there are several bills, then the configured
// fields other than the customer name.
QStringList posTafelRegels(const PosTableView& table, const std::vector<PosTableTileField>& tileFields,
                           const QDateTime& now);

// The line under the header.
QString posTablesSheetHint(bool transferMode, bool isTableOrder, bool hasActiveLines);
// Shown when no table is listed.
QString posTablesSheetEmptyText(bool hasSections);
// The view-mode toggle's tooltip.
QString posTablesSheetToggleTooltip(VenquilPosTableViewMode mode);
// "Tafel "<nummer>" niet gevonden."
QString posTafelNietGevondenText(const QString& nummer);

// Narrow screens (below 600 wide) get smaller tiles and a higher table area.
bool posTablesSheetNarrow(double screenWidth);
double posTablesSheetMaxTileWidth(double screenWidth);
// n × 14 + 58 (narrow) or n × 16 + 76, n the number of tile fields, at most 3.
// The width of one tile in an area `areaWidth` wide: as many columns (6 apart) as fit at the maximum width,
// sharing the row.
double posTablesSheetTileWidth(double areaWidth, double screenWidth);
double posTablesSheetTileHeight(double screenWidth, std::size_t tileFieldCount);
double posTablesSheetAreaMaxHeight(double screenWidth, double screenHeight);
// Below 460 wide the action buttons stack icon over label.
bool posTablesSheetActionsStacked(double rowWidth);

// The actions row in order: key, label, glyph, filled.
struct PosTablesSheetAction {
    QString key;
    QString label;
    QString glyph;
    bool filled = false;
};
QList<PosTablesSheetAction> posTablesSheetActions();
// The header's glyphs: the number button, and the view toggle in the given view.
QString posTablesSheetNumberGlyph();
QString posTablesSheetToggleGlyph(VenquilPosTableViewMode mode);

// What a tap on a table does.
enum class PosTafelTik { niets, verhuizen, openen, boeken };
PosTafelTik posTafelTik(const PosTableView& table, const std::optional<QString>& activeTableId,
                        bool transferMode, bool isTableOrder, bool hasActiveLines);

// What a table found by its number does: opened, or, while a counter sale with lines is active, the sale is
// booked onto it as a tap would (so the sale never stays open out of sight). Held elsewhere and transfer mode
// play no part.
PosTafelTik posTafelNummerActie(bool isTableOrder, bool hasActiveLines);

// The first table (of all) whose name is exactly `nummer`.
std::optional<PosTableView> posTafelMetNummer(const QList<PosTableView>& tables, const QString& nummer);

} // namespace venquil
