#pragma once

// The panel that slides up from the bottom of the sales screen behind "Acties": the sales functions as large
// tiles, grouped by theme in coloured blocks packed into a grid of 3, 4 or 6 columns. It holds no state; the
// sales screen gives the flags of the sale, the module switches and the operator's permissions, and
// performs what a tile asks for.

#include "app/pos_shell/catalogue/price_context.h"
#include "core/domain/enum_names.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>
#include <string_view>

namespace venquil {

struct VenquilThemeData;

// The tile groups, in the order they are placed in the grid.
enum class PosActieGroep { dezeBon, tafels, bonnen, kassa, retour, kadobonnen, voorraad, prijslijst };
template <> struct EnumNames<PosActieGroep> {
    static constexpr std::string_view typeName = "PosActieGroep";
    static constexpr std::array<std::string_view, 8> names{"dezeBon", "tafels",     "bonnen",   "kassa",
                                                           "retour",  "kadobonnen", "voorraad", "prijslijst"};
};

// One block of the grid: a group's tiles, or a filler (no group) for the columns a row leaves over.
struct PosActieRasterBlok {
    std::optional<PosActieGroep> groep;
    int breedte = 0; // grid columns
    int hoogte = 0;  // tile rows

    bool operator==(const PosActieRasterBlok&) const = default;
};

using PosActieRaster = QList<QList<PosActieRasterBlok>>;

// Packs the groups (in their order, those with tiles) into grid rows of `columns` columns: a group with more
// tiles than columns gets a row of its own with several tile rows; the others go to the first open row with
// room. Rows that are not full end in a filler.
PosActieRaster verdeelActieGroepenOverRaster(const QMap<PosActieGroep, int>& counts, int columns);

// Measures of the panel in logical pixels.
struct PosActiesMaten {
    static constexpr double marge = 10;     // around the scrolling content
    static constexpr double rijAfstand = 8; // between grid rows
    static constexpr double kopHoogte = 22; // block header
    static constexpr double kopIcoon = 14;
    static constexpr double kopInspringing = 7;
    static constexpr double tegelHoogte = 88;
    static constexpr double tegelRijAfstand = 6;
    static constexpr double plekMarge = 3; // on both sides of each place, and below a block's tiles
    static constexpr double tegelIcoon = 24;
    static constexpr double blokRadius = 12;
    static constexpr double tegelRadius = 10;
    static constexpr double paneelRadius = 16;
};

// 6 columns from a width of 840, 4 from 500, otherwise 3.
int posActiesKolommen(double panelWidth);
// (width − 20) / columns, never below 0.
double posActiesKolomBreedte(double panelWidth, int columns);
// 90 % of the height the panel is given.
double posActiesMaxHoogte(double givenHeight);
// The height of a block with `hoogte` tile rows.
double posActiesBlokHoogte(int hoogte);
// The sheet's height for the grid: all of it with its margins when that fits in 90 % of the given height;
// else the most that fits ending right below a whole row of tiles, so that no tile is cut at the sheet's
// edge (the rest scrolls).
double posActiesPaneelHoogte(const PosActieRaster& raster, double givenHeight);

// The look of a group: title, glyph, colour of texts/glyphs/borders and the block's background.
struct PosActieGroepStijl {
    QString titel;
    QString icoon;
    QColor voorgrond;
    QColor achtergrond;
};
PosActieGroepStijl posActieGroepStijl(PosActieGroep groep, const VenquilThemeData& theme);

// What the sales screen gives the panel.
struct PosActiesInvoer {
    bool busy = false;
    bool hasLines = false;
    bool isTableOrder = false;
    bool retourAllowed = false;
    bool hasLastReceipt = false;
    QList<PosPriceLevelConfig> priceLists;
    std::optional<QString> activePriceListId;
    bool canSwitchPriceList = false;
    int newWebOrderCount = 0;
    // Module switches of the resolved settings.
    bool klantModule = false;
    bool parkeerModule = false;
    bool tafelModule = false;
    // Permissions of the signed-in operator.
    bool magBonCorrigeren = false;  // correctReceipt
    bool magRetour = false;         // refund
    bool magVoorraadMelden = false; // reportStock
    bool magLadeOpenen = false;     // openCashDrawer
    // This register runs the hub: "Kassa koppelen" shows the pairing code for a new extra register.
    bool hoofdkassa = false;
};

// One tile.
struct PosActie {
    PosActieGroep groep = PosActieGroep::dezeBon;
    QString sleutel; // objectName
    QString label;   // "\n" breaks the line
    QString icoon;
    bool enabled = false;
    bool gevaar = false; // drawn in the danger colour
    bool actief = false; // the selected tile of its group (the active price list)
    std::optional<QString> prijslijstId;
};

// The tiles that exist for this input, in the panel's order.
QList<PosActie> posActiesTegels(const PosActiesInvoer& invoer);

// View model of PosActionsPanel.qml. A tap goes through `tik`, which emits `actieGekozen(sleutel)` (or
// `prijslijstGekozen(id)` for a price-list tile) only for a tile that exists and is enabled.
class PosActionsPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY changed)
    Q_PROPERTY(bool hasLines READ hasLines WRITE setHasLines NOTIFY changed)
    Q_PROPERTY(bool isTableOrder READ isTableOrder WRITE setIsTableOrder NOTIFY changed)
    Q_PROPERTY(bool retourAllowed READ retourAllowed WRITE setRetourAllowed NOTIFY changed)
    Q_PROPERTY(bool hasLastReceipt READ hasLastReceipt WRITE setHasLastReceipt NOTIFY changed)
    Q_PROPERTY(bool canSwitchPriceList READ canSwitchPriceList WRITE setCanSwitchPriceList NOTIFY changed)
    // Empty: no active list given (the first list's tile is the selected one).
    Q_PROPERTY(QString activePriceListId READ activePriceListId WRITE setActivePriceListId NOTIFY changed)
    Q_PROPERTY(int newWebOrderCount READ newWebOrderCount WRITE setNewWebOrderCount NOTIFY changed)
    Q_PROPERTY(bool klantModule READ klantModule WRITE setKlantModule NOTIFY changed)
    Q_PROPERTY(bool parkeerModule READ parkeerModule WRITE setParkeerModule NOTIFY changed)
    Q_PROPERTY(bool tafelModule READ tafelModule WRITE setTafelModule NOTIFY changed)
    Q_PROPERTY(bool magBonCorrigeren READ magBonCorrigeren WRITE setMagBonCorrigeren NOTIFY changed)
    Q_PROPERTY(bool magRetour READ magRetour WRITE setMagRetour NOTIFY changed)
    Q_PROPERTY(bool magVoorraadMelden READ magVoorraadMelden WRITE setMagVoorraadMelden NOTIFY changed)
    Q_PROPERTY(bool magLadeOpenen READ magLadeOpenen WRITE setMagLadeOpenen NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    // The width and height the panel is given.
    Q_PROPERTY(double panelWidth READ panelWidth WRITE setPanelWidth NOTIFY changed)
    Q_PROPERTY(double givenHeight READ givenHeight WRITE setGivenHeight NOTIFY changed)

    Q_PROPERTY(int kolommen READ kolommen NOTIFY changed)
    Q_PROPERTY(double kolomBreedte READ kolomBreedte NOTIFY changed)
    Q_PROPERTY(double maxHoogte READ maxHoogte NOTIFY changed)
    // The sheet's height (see posActiesPaneelHoogte).
    Q_PROPERTY(double paneelHoogte READ paneelHoogte NOTIFY changed)
    // Grid rows, each a list of blocks with their places (tiles or empty slots) and colours.
    Q_PROPERTY(QVariantList rijen READ rijen NOTIFY changed)
    Q_PROPERTY(QColor gevaarKleur READ gevaarKleur NOTIFY changed)

    Q_PROPERTY(double marge READ marge CONSTANT)
    Q_PROPERTY(double rijAfstand READ rijAfstand CONSTANT)

public:
    explicit PosActionsPanelModel(QObject* parent = nullptr);

    const PosActiesInvoer& invoer() const { return _invoer; }
    void setInvoer(const PosActiesInvoer& invoer);
    void setPriceLists(const QList<PosPriceLevelConfig>& lists);

    bool busy() const { return _invoer.busy; }
    void setBusy(bool value) { update(&PosActiesInvoer::busy, value); }
    bool hasLines() const { return _invoer.hasLines; }
    void setHasLines(bool value) { update(&PosActiesInvoer::hasLines, value); }
    bool isTableOrder() const { return _invoer.isTableOrder; }
    void setIsTableOrder(bool value) { update(&PosActiesInvoer::isTableOrder, value); }
    bool retourAllowed() const { return _invoer.retourAllowed; }
    void setRetourAllowed(bool value) { update(&PosActiesInvoer::retourAllowed, value); }
    bool hasLastReceipt() const { return _invoer.hasLastReceipt; }
    void setHasLastReceipt(bool value) { update(&PosActiesInvoer::hasLastReceipt, value); }
    bool canSwitchPriceList() const { return _invoer.canSwitchPriceList; }
    void setCanSwitchPriceList(bool value) { update(&PosActiesInvoer::canSwitchPriceList, value); }
    QString activePriceListId() const { return _invoer.activePriceListId.value_or(QString()); }
    void setActivePriceListId(const QString& id);
    int newWebOrderCount() const { return _invoer.newWebOrderCount; }
    void setNewWebOrderCount(int count);
    bool klantModule() const { return _invoer.klantModule; }
    void setKlantModule(bool value) { update(&PosActiesInvoer::klantModule, value); }
    bool parkeerModule() const { return _invoer.parkeerModule; }
    void setParkeerModule(bool value) { update(&PosActiesInvoer::parkeerModule, value); }
    bool tafelModule() const { return _invoer.tafelModule; }
    void setTafelModule(bool value) { update(&PosActiesInvoer::tafelModule, value); }
    bool magBonCorrigeren() const { return _invoer.magBonCorrigeren; }
    void setMagBonCorrigeren(bool value) { update(&PosActiesInvoer::magBonCorrigeren, value); }
    bool magRetour() const { return _invoer.magRetour; }
    void setMagRetour(bool value) { update(&PosActiesInvoer::magRetour, value); }
    bool magVoorraadMelden() const { return _invoer.magVoorraadMelden; }
    void setMagVoorraadMelden(bool value) { update(&PosActiesInvoer::magVoorraadMelden, value); }
    bool magLadeOpenen() const { return _invoer.magLadeOpenen; }
    void setMagLadeOpenen(bool value) { update(&PosActiesInvoer::magLadeOpenen, value); }
    bool dark() const { return _dark; }
    void setDark(bool dark);
    double panelWidth() const { return _panelWidth; }
    void setPanelWidth(double width);
    double givenHeight() const { return _givenHeight; }
    void setGivenHeight(double height);

    int kolommen() const { return posActiesKolommen(_panelWidth); }
    double kolomBreedte() const { return posActiesKolomBreedte(_panelWidth, kolommen()); }
    double maxHoogte() const { return posActiesMaxHoogte(_givenHeight); }
    double paneelHoogte() const { return posActiesPaneelHoogte(raster(), _givenHeight); }
    QList<PosActie> tegels() const { return posActiesTegels(_invoer); }
    PosActieRaster raster() const;
    QVariantList rijen() const;
    QColor gevaarKleur() const;
    double marge() const { return PosActiesMaten::marge; }
    double rijAfstand() const { return PosActiesMaten::rijAfstand; }

    // A tap on a tile: emits and returns true when the tile exists and is enabled.
    Q_INVOKABLE bool tik(const QString& sleutel);

Q_SIGNALS:
    void changed();
    void actieGekozen(const QString& sleutel);
    void prijslijstGekozen(const QString& id);

private:
    void update(bool PosActiesInvoer::*field, bool value);

    PosActiesInvoer _invoer;
    bool _dark = false;
    double _panelWidth = 0;
    double _givenHeight = 0;
};

} // namespace venquil
