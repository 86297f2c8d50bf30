/*
 * Turns the state of a sale into coloured groups of tiles for a panel, and a tap on a tile back
 * into a signal. posActiesTegels derives the tiles from the input, raster counts them per group,
 * verdeelActieGroepenOverRaster packs those counts into grid rows, and rijen joins tiles, blocks
 * and theme colours into nested maps for QML. The model stores just the input, the brightness and
 * two sizes; the rest is computed again on each read. The setters share one changed signal, so a
 * single emission makes QML read its bound properties again. tik looks the key up in freshly built
 * tiles before it emits.
 */
#include "pos_actions_panel.h"

#include "app/branding/venquil_app_theme.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace venquil {

namespace pos_actions_panel_detail {

using M = PosActiesMaten;

// Reads up to the terminating zero, so the customer tile's icon of two characters works as well as
// a single glyph.
QString glyph(const char16_t* text) {
    return QString::fromUtf16(text);
}

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb ignores. Literals
// passed in must therefore carry their own alpha, as in 0xFF7E22CE.
QColor argb(QRgb value) {
    return QColor::fromRgba(value);
}

// Replaces the alpha, from 0 to 1, instead of multiplying it. The colour comes in by value, so the
// caller's colour stays as it was.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// A grid row while it is being filled. gebruikt is the sum of its blocks' widths and may not
// exceed the column count.
struct GroepRij {
    QList<PosActieRasterBlok> blokken;
    int gebruikt = 0;
    // Set for a group that takes several tile rows, so that no other group is placed beside it.
    bool gesloten = false;
};

// Flattens a tile into the values QML draws. A danger tile swaps its group's colour for
// gevaarKleur, and the border is derived from whichever colour was chosen.
QVariantMap tegelMap(const PosActie& tegel, const QColor& groepKleur, const QColor& gevaarKleur) {
    const QColor kleur = tegel.gevaar ? gevaarKleur : groepKleur;
    QColor rand;
    int randBreedte = 1;
    // Disabled is tested before selected: while the sale is busy, the active price list also gets
    // the faint border of width 1, although its actief entry stays true.
    if (!tegel.enabled) {
        rand = withAlpha(kleur, 0.20);
    } else if (tegel.actief) {
        rand = kleur;
        randBreedte = 2;
    } else {
        rand = withAlpha(kleur, 0.45);
    }
    return {{QStringLiteral("leeg"), false},
            {QStringLiteral("sleutel"), tegel.sleutel},
            {QStringLiteral("label"), tegel.label},
            {QStringLiteral("icoon"), tegel.icoon},
            {QStringLiteral("enabled"), tegel.enabled},
            {QStringLiteral("actief"), tegel.actief},
            {QStringLiteral("gevaar"), tegel.gevaar},
            {QStringLiteral("kleur"), kleur},
            {QStringLiteral("randKleur"), rand},
            {QStringLiteral("randBreedte"), randBreedte},
            {QStringLiteral("inhoudOpacity"), tegel.enabled ? 1.0 : 0.45}};
}

} // namespace pos_actions_panel_detail

// First-fit packing. With 4 columns and counts dezeBon 4, tafels 3, bonnen 5 and kassa 1, the rows
// become dezeBon; tafels with kassa; bonnen two tile rows high. kassa thus ends up above bonnen,
// although it is placed after it, because the row of tafels still had one free column.
PosActieRaster verdeelActieGroepenOverRaster(const QMap<PosActieGroep, int>& counts, int columns) {
    using namespace pos_actions_panel_detail;
    // With 0 columns, any group with tiles would reach the division below and divide by zero.
    columns = std::max(1, columns);
    QList<GroepRij> rijen;
    for (const PosActieGroep groep : allValues<PosActieGroep>()) {
        const int n = counts.value(groep, 0);
        if (n <= 0)
            continue;
        if (n > columns) {
            // The division rounds up: 5 tiles in 4 columns need (5 + 3) / 4 = 2 tile rows. The row
            // counts as fully used, so it gets no filler at the end.
            rijen.append(
                GroepRij{{PosActieRasterBlok{groep, columns, (n + columns - 1) / columns}}, columns, true});
            continue;
        }
        auto rij = std::find_if(rijen.begin(), rijen.end(),
                                [&](const GroepRij& r) { return !r.gesloten && r.gebruikt + n <= columns; });
        if (rij == rijen.end()) {
            rijen.append(GroepRij{});
            // Appending can move the list's storage and invalidate the iterator, so it is taken
            // again from the end.
            rij = rijen.end() - 1;
        }
        rij->blokken.append(PosActieRasterBlok{groep, n, 1});
        rij->gebruikt += n;
    }
    PosActieRaster raster;
    for (GroepRij& rij : rijen) {
        // A filler is one tile row high, like the other blocks of an open row, so that the widths
        // of each row add up to exactly columns.
        if (rij.gebruikt < columns)
            rij.blokken.append(PosActieRasterBlok{std::nullopt, columns - rij.gebruikt, 1});
        raster.append(rij.blokken);
    }
    return raster;
}

// The limits are tested from wide to narrow. A width of 0, the model's initial value, gives 3
// columns, so the column count is never zero.
int posActiesKolommen(double panelWidth) {
    if (panelWidth >= 840)
        return 6;
    if (panelWidth >= 500)
        return 4;
    return 3;
}

// At a width of 840 with 6 columns this gives 820 / 6, about 136.7. Widths below both margins
// together give 0 instead of a negative size.
double posActiesKolomBreedte(double panelWidth, int columns) {
    using namespace pos_actions_panel_detail;
    return std::max(0.0, (panelWidth - 2 * M::marge) / std::max(1, columns));
}

double posActiesMaxHoogte(double givenHeight) {
    return std::max(0.0, givenHeight) * 0.9;
}

// One tile row gives 22 + 88 + 3 = 113 and two give 22 + 176 + 6 + 3 = 207. Row heights below 1
// count as 1. posActiesPaneelHoogte adds up the same measures per tile row, so the two must change
// together.
double posActiesBlokHoogte(int hoogte) {
    using namespace pos_actions_panel_detail;
    const int rows = std::max(1, hoogte);
    return M::kopHoogte + rows * M::tegelHoogte + (rows - 1) * M::tegelRijAfstand + M::plekMarge;
}

// Example: a one-row block above a two-row block with a given height of 300. The room is 270 - 20
// = 250 and the stops lie at 113, 231 and 328. The content of 328 does not fit, so the last stop
// that does, 231, gives a sheet of 251.
double posActiesPaneelHoogte(const PosActieRaster& raster, double givenHeight) {
    using namespace pos_actions_panel_detail;
    // Can be negative when the given height is very small; the returns below still yield at least
    // the two margins, 20.
    const double room = posActiesMaxHoogte(givenHeight) - 2 * M::marge;
    double top = 0;
    double whole = 0; // the lowest stop below a whole tile row that fits in the room
    for (const QList<PosActieRasterBlok>& rij : raster) {
        int tegelRijen = 0;
        // The tallest block sets the height of the grid row. Fillers and blocks without a height
        // count as one tile row.
        for (const PosActieRasterBlok& blok : rij)
            tegelRijen = std::max(tegelRijen, std::max(1, blok.hoogte));
        for (int k = 1; k <= tegelRijen; ++k) {
            // Only the last tile row of a block has the margin below it, so an earlier stop lies
            // right at the bottom edge of its tiles.
            const double stop = top + M::kopHoogte + k * M::tegelHoogte + (k - 1) * M::tegelRijAfstand +
                                (k == tegelRijen ? M::plekMarge : 0);
            // Stops increase from top to bottom, so the last one accepted is the largest. The 0.01
            // absorbs floating-point rounding when a stop exactly fills the room.
            if (stop <= room + 0.01)
                whole = stop;
        }
        top += posActiesBlokHoogte(tegelRijen) + M::rijAfstand;
    }
    // The loop adds the gap after each grid row, including the last one, where nothing follows; it
    // is taken off again here.
    const double content = raster.isEmpty() ? 0 : top - M::rijAfstand;
    if (content <= room + 0.01)
        return content + 2 * M::marge;
    // Not even one row of tiles fits: the room as it is.
    if (whole <= 0)
        return std::max(0.0, room) + 2 * M::marge;
    return whole + 2 * M::marge;
}

// Most groups take their colours from the theme, so they follow its palette. kadobonnen, voorraad
// and prijslijst have fixed pairs, from which pick chooses by the theme's brightness.
PosActieGroepStijl posActieGroepStijl(PosActieGroep groep, const VenquilThemeData& theme) {
    using namespace pos_actions_panel_detail;
    const VenquilSemanticColors semantic = VenquilSemanticColors::of(theme);
    const bool dark = theme.colorScheme.isDark();
    const auto pick = [dark](QRgb light, QRgb darkValue) { return argb(dark ? darkValue : light); };
    switch (groep) {
    case PosActieGroep::dezeBon:
        return {QStringLiteral("Deze bon"), glyph(u"\u2263"), argb(semantic.success),
                argb(semantic.successContainer)};
    case PosActieGroep::tafels:
        return {QStringLiteral("Tafels"), glyph(u"\u22A4"), argb(semantic.warning),
                argb(semantic.warningContainer)};
    case PosActieGroep::bonnen:
        return {QStringLiteral("Bonnen"), glyph(u"\u25EB"), argb(semantic.info),
                argb(semantic.infoContainer)};
    case PosActieGroep::kassa:
        return {QStringLiteral("Kassa"), glyph(u"\u2328"), argb(theme.colorScheme.onSurfaceVariant),
                argb(theme.colorScheme.surfaceContainerHighest)};
    case PosActieGroep::retour:
        return {QStringLiteral("Retour"), glyph(u"\u21B6"), argb(semantic.danger),
                argb(semantic.dangerContainer)};
    case PosActieGroep::kadobonnen:
        return {QStringLiteral("Kadobonnen"), glyph(u"\u2726"), pick(0xFF7E22CE, 0xFFD8B4FE),
                pick(0xFFF3E8FF, 0xFF3B1F4F)};
    case PosActieGroep::voorraad:
        return {QStringLiteral("Voorraad"), glyph(u"\u229F"), pick(0xFF1D4ED8, 0xFF93C5FD),
                pick(0xFFDBEAFE, 0xFF17294D)};
    case PosActieGroep::prijslijst:
        return {QStringLiteral("Prijslijst"), glyph(u"\u2617"), pick(0xFF0F766E, 0xFF5EEAD4),
                pick(0xFFCCFBF1, 0xFF0F3B37)};
    }
    // Reached for a value outside the enumerators: empty texts and invalid colours.
    return {};
}

// Module switches and permissions decide whether a tile exists; the state of the sale decides
// whether it is enabled. The order of appending counts only within a group, since the grid orders
// the groups itself: retour is added before bonnen here but is placed after it.
QList<PosActie> posActiesTegels(const PosActiesInvoer& in) {
    using namespace pos_actions_panel_detail;
    using G = PosActieGroep;
    const bool vrij = !in.busy;
    QList<PosActie> tegels;
    const auto voeg = [&](G groep, const char* sleutel, const QString& label, const char16_t* icoon,
                          bool enabled, bool gevaar = false) {
        PosActie tegel;
        tegel.groep = groep;
        tegel.sleutel = QString::fromLatin1(sleutel);
        tegel.label = label;
        tegel.icoon = glyph(icoon);
        // While busy, tiles stay in the list but are all disabled, so the grid keeps its shape
        // during an operation.
        tegel.enabled = vrij && enabled;
        tegel.gevaar = gevaar;
        tegels.append(tegel);
    };

    voeg(G::dezeBon, "pos-actions-naam-invoeren", QStringLiteral("Naam\ninvoeren"), u"\u270E", true);
    if (in.klantModule)
        voeg(G::dezeBon, "pos-actions-klant-koppelen", QStringLiteral("Klant\nkoppelen"), u"\u2659\u207A",
             true);
    // Parking and saving to a table exclude each other: for a table order this tile is disabled
    // and pos-actions-tafel-bewaren is enabled.
    if (in.parkeerModule)
        voeg(G::dezeBon, "pos-actions-park-sale", QStringLiteral("Bon\nparkeren"), u"\u2016",
             in.hasLines && !in.isTableOrder);
    voeg(G::dezeBon, "pos-actions-annuleer-verkoop", QStringLiteral("Annuleer\nverkoop"), u"\u2715",
         in.hasLines, true);
    if (in.tafelModule) {
        voeg(G::tafels, "pos-actions-tafels", QStringLiteral("Tafels"), u"\u22A4", true);
        voeg(G::tafels, "pos-actions-tafel-bewaren", QStringLiteral("Tafel\nbewaren"), u"\u2691",
             in.isTableOrder);
        if (in.magBonCorrigeren)
            voeg(G::tafels, "pos-actions-tafel-terughalen", QStringLiteral("Tafel\nterughalen"), u"\u21BB",
                 true, true);
    }
    if (in.magRetour) {
        voeg(G::retour, "pos-actions-retour", QStringLiteral("Retour"), u"\u21B6", in.retourAllowed);
        voeg(G::retour, "pos-actions-retour-op-bon", QStringLiteral("Retour\nop bon"), u"\u26B2", true);
    }
    voeg(G::bonnen, "pos-actions-journaal", QStringLiteral("Journaal"), u"\u25EB", true);
    voeg(G::bonnen, "pos-actions-print-bon", QStringLiteral("Print bon"), u"\u2263", in.hasLastReceipt);
    voeg(G::bonnen, "pos-actions-email-bon", QStringLiteral("E-mail bon"), u"\u2709", in.hasLastReceipt);
    if (in.parkeerModule)
        voeg(G::bonnen, "pos-actions-geparkeerde-bonnen", QStringLiteral("Geparkeerde\nbonnen"), u"\u229F",
             true);
    voeg(G::bonnen, "pos-actions-web-orders",
         in.newWebOrderCount >= 1 ? QStringLiteral("Bestellingen\n(%1)").arg(in.newWebOrderCount)
                                  : QStringLiteral("Bestellingen"),
         u"\u2302", true);
    voeg(G::kadobonnen, "pos-actions-kadobon", QStringLiteral("Verkoop\nkadobon"), u"\u2726", true);
    voeg(G::kadobonnen, "pos-actions-kadobon-saldo", QStringLiteral("Saldo\ncheck"), u"\u20AC", true);
    if (in.magVoorraadMelden)
        voeg(G::voorraad, "pos-actions-voorraad", QStringLiteral("Voorraad\nmelden"), u"\u229F", true);
    if (in.magLadeOpenen)
        voeg(G::kassa, "pos-actions-lade-open", QStringLiteral("Lade open"), u"\u23CF", true);
    if (in.hoofdkassa)
        voeg(G::kassa, "pos-actions-kassa-koppelen", QStringLiteral("Kassa\nkoppelen"), u"\u21C4", true);
    // With fewer than two lists there is nothing to choose, so the whole group is left out of the
    // grid.
    if (in.canSwitchPriceList && in.priceLists.size() >= 2) {
        for (qsizetype i = 0; i < in.priceLists.size(); ++i) {
            const PosPriceLevelConfig& list = in.priceLists.at(i);
            // Built without voeg, because these tiles also carry a selection and the id of their
            // list.
            PosActie tegel;
            tegel.groep = G::prijslijst;
            tegel.sleutel = QStringLiteral("pos-actions-prijslijst-") + list.id;
            tegel.label = list.name;
            tegel.icoon = glyph(u"\u2617");
            tegel.enabled = vrij;
            // Without an active id the first list counts as selected. An id that matches no list
            // leaves the group without a selected tile.
            tegel.actief = in.activePriceListId ? list.id == *in.activePriceListId : i == 0;
            tegel.prijslijstId = list.id;
            tegels.append(tegel);
        }
    }
    return tegels;
}

PosActionsPanelModel::PosActionsPanelModel(QObject* parent) : QObject(parent) {}

// Shared by the bool setters through a pointer to member. An unchanged value emits nothing, which
// spares QML a rebuild of all rows.
void PosActionsPanelModel::update(bool PosActiesInvoer::*field, bool value) {
    if (_invoer.*field == value)
        return;
    _invoer.*field = value;
    Q_EMIT changed();
}

// Emits without comparing, unlike the other setters. It is also the one way to set hoofdkassa,
// which has no setter of its own.
void PosActionsPanelModel::setInvoer(const PosActiesInvoer& invoer) {
    _invoer = invoer;
    Q_EMIT changed();
}

void PosActionsPanelModel::setPriceLists(const QList<PosPriceLevelConfig>& lists) {
    if (_invoer.priceLists == lists)
        return;
    _invoer.priceLists = lists;
    Q_EMIT changed();
}

void PosActionsPanelModel::setActivePriceListId(const QString& id) {
    // QML passes a plain string, so empty stands for no active list here; posActiesTegels then
    // selects the first one.
    const std::optional<QString> value = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (_invoer.activePriceListId == value)
        return;
    _invoer.activePriceListId = value;
    Q_EMIT changed();
}

void PosActionsPanelModel::setNewWebOrderCount(int count) {
    if (_invoer.newWebOrderCount == count)
        return;
    _invoer.newWebOrderCount = count;
    Q_EMIT changed();
}

void PosActionsPanelModel::setDark(bool dark) {
    if (_dark == dark)
        return;
    _dark = dark;
    Q_EMIT changed();
}

void PosActionsPanelModel::setPanelWidth(double width) {
    // qFuzzyCompare works relative to the size of its arguments and is of no use near 0, the
    // initial width. Adding 1 to both sides avoids that.
    if (qFuzzyCompare(_panelWidth + 1, width + 1))
        return;
    _panelWidth = width;
    Q_EMIT changed();
}

void PosActionsPanelModel::setGivenHeight(double height) {
    if (qFuzzyCompare(_givenHeight + 1, height + 1))
        return;
    _givenHeight = height;
    Q_EMIT changed();
}

// Counts the tiles that exist, enabled or not, so disabling a tile does not move the others.
PosActieRaster PosActionsPanelModel::raster() const {
    QMap<PosActieGroep, int> counts;
    for (const PosActie& tegel : tegels())
        counts[tegel.groep] += 1;
    return verdeelActieGroepenOverRaster(counts, kolommen());
}

QColor PosActionsPanelModel::gevaarKleur() const {
    using namespace pos_actions_panel_detail;
    const VenquilThemeData theme =
        venquilAppTheme(_dark ? VenquilBrightness::dark : VenquilBrightness::light);
    return argb(VenquilSemanticColors::of(theme).danger);
}

// Tiles and raster both come from the same input within one call, so each block has at least as
// many places as its group has tiles.
QVariantList PosActionsPanelModel::rijen() const {
    using namespace pos_actions_panel_detail;
    const VenquilThemeData theme =
        venquilAppTheme(_dark ? VenquilBrightness::dark : VenquilBrightness::light);
    const QColor gevaar = gevaarKleur();
    const QList<PosActie> alle = tegels();
    const double kolom = kolomBreedte();
    QVariantList rijen;
    for (const QList<PosActieRasterBlok>& rij : raster()) {
        QVariantList blokken;
        for (const PosActieRasterBlok& blok : rij) {
            QVariantMap map;
            const double breedte = blok.breedte * kolom;
            map.insert(QStringLiteral("breedte"), blok.breedte);
            map.insert(QStringLiteral("hoogte"), blok.hoogte);
            map.insert(QStringLiteral("breedtePx"), breedte);
            map.insert(QStringLiteral("hoogtePx"), posActiesBlokHoogte(blok.hoogte));
            // Works out to the column width; the test keeps a block without columns from dividing
            // by zero.
            map.insert(QStringLiteral("plekBreedte"), blok.breedte > 0 ? breedte / blok.breedte : 0.0);
            map.insert(QStringLiteral("filler"), !blok.groep.has_value());
            QList<PosActie> groepTegels;
            QColor voorgrond;
            if (blok.groep) {
                const PosActieGroepStijl stijl = posActieGroepStijl(*blok.groep, theme);
                voorgrond = stijl.voorgrond;
                map.insert(QStringLiteral("groep"), valueName(*blok.groep));
                map.insert(QStringLiteral("objectName"),
                           QStringLiteral("pos-actions-groep-") + valueName(*blok.groep));
                map.insert(QStringLiteral("titel"), stijl.titel.toUpper());
                map.insert(QStringLiteral("icoon"), stijl.icoon);
                map.insert(QStringLiteral("voorgrond"), stijl.voorgrond);
                map.insert(QStringLiteral("achtergrond"), withAlpha(stijl.achtergrond, 0.55));
                map.insert(QStringLiteral("rand"), withAlpha(stijl.voorgrond, 0.25));
                for (const PosActie& tegel : alle) {
                    if (tegel.groep == *blok.groep)
                        groepTegels.append(tegel);
                }
            } else {
                map.insert(QStringLiteral("groep"), QString());
                map.insert(QStringLiteral("objectName"), QString());
            }
            QVariantList plekken;
            // A group of 5 in 4 columns has 4 * 2 = 8 places: five tiles, then three empty ones. A
            // filler has no tiles, so all its places are empty.
            const int plaatsen = blok.breedte * blok.hoogte;
            for (int i = 0; i < plaatsen; ++i) {
                if (i < groepTegels.size())
                    plekken.append(tegelMap(groepTegels.at(i), voorgrond, gevaar));
                else
                    plekken.append(QVariantMap{{QStringLiteral("leeg"), true}});
            }
            map.insert(QStringLiteral("plekken"), plekken);
            blokken.append(map);
        }
        // The explicit QVariant keeps the row as one nested element; appending the list itself
        // would splice its blocks into rijen.
        rijen.append(QVariant(blokken));
    }
    return rijen;
}

// Judges the tap by the state at this moment rather than by what was drawn, so a tile that has
// since vanished or been disabled returns false. The loop runs over its own list, which a slot
// that changes the input does not disturb.
bool PosActionsPanelModel::tik(const QString& sleutel) {
    for (const PosActie& tegel : tegels()) {
        if (tegel.sleutel != sleutel)
            continue;
        if (!tegel.enabled)
            return false;
        // For a price list the bare id is sent, not the key with its prefix, so the receiver need
        // not take the key apart.
        if (tegel.prijslijstId)
            Q_EMIT prijslijstGekozen(*tegel.prijslijstId);
        else
            Q_EMIT actieGekozen(sleutel);
        return true;
    }
    return false;
}

} // namespace venquil
