/*
 * Decides what the tables sheet shows and what a tap leads to, from plain values passed in by the
 * caller; no function here keeps state or changes its inputs. Small predicates settle whether a
 * table is occupied, held elsewhere or disabled. The customer name, info lines, in-use label and
 * tap result build on them, so a change to posTafelElders reaches the disabled look, the label and
 * the tap together. A separate group turns screen and area sizes into tile sizes. Section choice
 * has to run before the table filter, which takes the section id it yields.
 */
#include "app/sales/tables/pos_tables_sheet.h"

#include "app/branding/venquil_app_theme.h"
#include "app/pos_shell/pos_shell_views.h"
#include "app/pos_shell/tables/pos_table_ordering.h"
#include "core/hub/network_operator_messages.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace venquil {

namespace pos_tables_sheet_detail {
// Multiplies the alpha the colour already has instead of setting it, so a translucent colour gets
// fainter still. An opaque colour at 0.35 gives 255 × 0.35 = 89.25, rounded to 89.
QRgb metAlpha(QRgb kleur, double fractie) {
    return qRgba(qRed(kleur), qGreen(kleur), qBlue(kleur), int(qRound(qAlpha(kleur) * fractie)));
}
} // namespace pos_tables_sheet_detail

PosTafelKleuren bepaalTafelKleuren(bool bezet, const VenquilColorScheme& scheme, bool actief,
                                   bool uitgeschakeld) {
    using pos_tables_sheet_detail::metAlpha;
    // Disabled is tested before active: in transfer mode the active table is itself disabled and
    // has to look that way, not highlighted.
    if (uitgeschakeld)
        return {metAlpha(scheme.surfaceContainerHighest, 0.5), metAlpha(scheme.onSurface, 0.35)};
    if (actief)
        return {scheme.primaryContainer, scheme.onPrimaryContainer};
    return posTafelBezetKleuren(bezet);
}

PosTafelKleuren posTafelBezetKleuren(bool bezet) {
    return bezet ? PosTafelKleuren{0xFFFFF3E0, 0xFFBF360C} : PosTafelKleuren{0xFFF1F8E9, 0xFF33691E};
}

QRgb posTafelBadgeKleur(bool bezet, bool uitgeschakeld, QRgb foreground) {
    if (uitgeschakeld)
        return pos_tables_sheet_detail::metAlpha(foreground, 0.4);
    return bezet ? 0xFFEF6C00 : 0xFF2E7D32;
}

std::optional<QString> posTablesSheetSection(const QList<PosTableSectionView>& sections,
                                             const std::optional<QString>& current) {
    if (sections.isEmpty())
        return std::nullopt;
    // The current id counts only while its section still exists. Otherwise the first section
    // marked default is taken, then the first in the list; that last step relies on the empty
    // check above.
    if (current && std::any_of(sections.begin(), sections.end(),
                               [&current](const PosTableSectionView& s) { return s.id == *current; }))
        return current;
    for (const PosTableSectionView& section : sections)
        if (section.isDefault)
            return section.id;
    return sections.front().id;
}

PosTablesSheetViewState posTablesSheetStart(const PosTablesSheetInputs& inputs,
                                            VenquilPosTableViewMode initialViewMode, bool startInTransfer) {
    PosTablesSheetViewState state;
    state.viewMode = initialViewMode;
    // A transfer needs a table order to move, so a request to start in it is dropped for other
    // orders and the sheet opens in its normal mode.
    state.transferMode = startInTransfer && inputs.isTableOrder;
    state.selectedSectionId = posTablesSheetSection(inputs.sections, std::nullopt);
    return state;
}

QList<PosTableView> posTablesSheetVisible(const QList<PosTableView>& tables,
                                          const std::optional<QString>& selectedSectionId) {
    QList<PosTableView> visible;
    for (const PosTableView& table : tables)
        if (!selectedSectionId || table.sectionId == selectedSectionId)
            visible.append(table);
    // The stable sort keeps tables whose names compare equal in their incoming order, so they do
    // not swap places between rebuilds while that order stays the same.
    std::stable_sort(visible.begin(), visible.end(), [](const PosTableView& a, const PosTableView& b) {
        return vergelijkTafelNaamNatuurlijk(a.name, b.name) < 0;
    });
    return visible;
}

bool posTafelBezet(const PosTableView& table) {
    return table.status == QLatin1String("occupied");
}

bool posTafelElders(const PosTableView& table) {
    return table.isLocked && !table.isLockedByThisRegister;
}

bool posTafelUitgeschakeld(const PosTableView& table, const std::optional<QString>& activeTableId,
                           bool transferMode) {
    // In transfer mode the table being moved cannot be its own target. Without an active table the
    // optional equals no id, so only the lock counts.
    return posTafelElders(table) || (transferMode && activeTableId == table.id);
}

std::optional<QString> posTafelKlantnaam(const PosTableView& table,
                                         const std::vector<PosTableTileField>& tileFields) {
    // A free table yields no name, even when the record still carries one.
    if (!posTafelBezet(table) ||
        std::find(tileFields.begin(), tileFields.end(), PosTableTileField::klantnaam) == tileFields.end())
        return std::nullopt;
    const QString name = table.customerName.value_or(QString()).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> posTafelInGebruikLabel(const PosTableView& table) {
    if (!posTafelElders(table))
        return std::nullopt;
    return QStringLiteral("In gebruik op ") +
           NetworkOperatorMessages::deviceLabelForId(table.lockOwnerDeviceId.value_or(QString()),
                                                     table.lockOwnerDeviceName);
}

QStringList posTafelRegels(const PosTableView& table, const std::vector<PosTableTileField>& tileFields,
                           const QDateTime& now) {
    // The customer name reaches the tile through posTafelKlantnaam, so it is taken out of the
    // fields here to keep it from being chosen as an info line too.
    std::vector<PosTableTileField> fields;
    for (const PosTableTileField field : tileFields)
        if (field != PosTableTileField::klantnaam)
            fields.push_back(field);
    TafelRegelGegevens gegevens;
    gegevens.bezet = posTafelBezet(table);
    gegevens.plaatsen = table.capacity.value_or(0);
    gegevens.klantnaam = table.customerName;
    // An overpaid table counts as having nothing open: a total of 1000 and 1200 paid give 0, not
    // -200.
    gegevens.openstaandCents = std::max<qint64>(0, table.totalCents - table.paidCents);
    gegevens.totaalCents = table.totalCents;
    gegevens.deelsBetaald = table.isDeelsBetaald();
    gegevens.geopendOp = table.openedAt;
    gegevens.laatsteActiviteitOp = table.lastActivityAt;
    gegevens.rekeningGeprint = table.billPrintedAt.has_value();
    QStringList lines;
    // The bill count uses up one of the three places: with two bills and three lines chosen below,
    // the last of those three is cut off.
    if (table.billNumbers.size() >= 2)
        lines.append(QString::number(table.billNumbers.size()) + QStringLiteral(" rekeningen"));
    for (const TafelRegel& regel : kiesTafelRegels(gegevens, fields, now))
        lines.append(regel.tekst);
    return lines.mid(0, 3);
}

QString posTablesSheetHint(bool transferMode, bool isTableOrder, bool hasActiveLines) {
    // The first match decides. The line about booking items is reached only for an order that has
    // lines and is not a table order, the same condition under which posTafelTik can return
    // boeken.
    if (transferMode)
        return QStringLiteral("Selecteer de doeltafel voor verhuizing");
    if (isTableOrder)
        return QStringLiteral("Actieve tafel is geselecteerd — of open een andere");
    if (!hasActiveLines)
        return QStringLiteral("Tik op een tafel om te openen");
    return QStringLiteral("Tik op een tafel om de aangeslagen items hierop te boeken");
}

QString posTablesSheetEmptyText(bool hasSections) {
    return hasSections ? QStringLiteral("Geen tafels in deze wijk.")
                       : QStringLiteral("Geen tafels beschikbaar.");
}

QString posTablesSheetToggleTooltip(VenquilPosTableViewMode mode) {
    return mode == VenquilPosTableViewMode::tegels ? QStringLiteral("Toon als plattegrond")
                                                   : QStringLiteral("Toon als tegels");
}

QString posTafelNietGevondenText(const QString& nummer) {
    return QStringLiteral("Tafel \"") + nummer + QStringLiteral("\" niet gevonden.");
}

bool posTablesSheetNarrow(double screenWidth) {
    return screenWidth < 600;
}

double posTablesSheetMaxTileWidth(double screenWidth) {
    return posTablesSheetNarrow(screenWidth) ? 120 : 185;
}

double posTablesSheetTileWidth(double areaWidth, double screenWidth) {
    const double maximum = posTablesSheetMaxTileWidth(screenWidth);
    if (areaWidth <= maximum)
        return std::max(0.0, areaWidth);
    // Each column but the last brings a gap of 6, hence the + 6 on both sides. Rounding up keeps a
    // tile from exceeding the maximum: an area of 600 on a wide screen gives 606 / 191 = 3.17, so
    // 4 columns of (600 - 18) / 4 = 145.5.
    const double kolommen = std::ceil((areaWidth + 6) / (maximum + 6));
    return (areaWidth - (kolommen - 1) * 6) / kolommen;
}

double posTablesSheetTileHeight(double screenWidth, std::size_t tileFieldCount) {
    // The cap matches the three lines posTafelRegels returns at most. Five fields on a wide screen
    // count as 3 and give 3 × 16 + 76 = 124.
    const double n = double(std::min<std::size_t>(tileFieldCount, 3));
    return posTablesSheetNarrow(screenWidth) ? n * 14 + 58 : n * 16 + 76;
}

double posTablesSheetAreaMaxHeight(double screenWidth, double screenHeight) {
    return screenHeight * (posTablesSheetNarrow(screenWidth) ? 0.62 : 0.5);
}

bool posTablesSheetActionsStacked(double rowWidth) {
    return rowWidth < 460;
}

QList<PosTablesSheetAction> posTablesSheetActions() {
    return {{QStringLiteral("tables-action-naam"), QStringLiteral("Naam"), QStringLiteral("\u2659"), false},
            {QStringLiteral("tables-action-verhuizen"), QStringLiteral("Verhuizen"), QStringLiteral("\u21C4"),
             false},
            {QStringLiteral("tables-action-rekening"), QStringLiteral("Rekening"), QStringLiteral("\u2263"),
             false},
            {QStringLiteral("tables-action-deel-betalen"), QStringLiteral("Deel-betalen"),
             QStringLiteral("\u2702"), true}};
}

QString posTablesSheetNumberGlyph() {
    return QStringLiteral("#");
}

QString posTablesSheetToggleGlyph(VenquilPosTableViewMode mode) {
    return mode == VenquilPosTableViewMode::tegels ? QStringLiteral("\u25A7") : QStringLiteral("\u25A6");
}

PosTafelTik posTafelTik(const PosTableView& table, const std::optional<QString>& activeTableId,
                        bool transferMode, bool isTableOrder, bool hasActiveLines) {
    // The lock is tested first, so a table held elsewhere is neither opened nor accepted as a
    // transfer target.
    if (posTafelElders(table))
        return PosTafelTik::niets;
    if (transferMode)
        return activeTableId == table.id ? PosTafelTik::niets : PosTafelTik::verhuizen;
    // With lines on a table order the tap still opens the other table; those lines already belong
    // to a table and are not booked onto a second one.
    if (!hasActiveLines || isTableOrder)
        return PosTafelTik::openen;
    return PosTafelTik::boeken;
}

PosTafelTik posTafelNummerActie(bool isTableOrder, bool hasActiveLines) {
    return hasActiveLines && !isTableOrder ? PosTafelTik::boeken : PosTafelTik::openen;
}

std::optional<PosTableView> posTafelMetNummer(const QList<PosTableView>& tables, const QString& nummer) {
    // The comparison is exact and case-sensitive, without trimming: "12 " does not find a table
    // named "12". With duplicate names the earliest in the list wins.
    for (const PosTableView& table : tables)
        if (table.name == nummer)
            return table;
    return std::nullopt;
}

} // namespace venquil
