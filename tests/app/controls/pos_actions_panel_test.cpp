/*
 * Checks the panel of action tiles at the till, from its rules to the drawn result. An input value
 * with the state of the sale, modules and permissions becomes a list of tiles; the groups of tiles
 * are packed into a grid whose column count follows the width, and the sheet height is cut to
 * whole tile rows. The model holds the input and turns a tap on an enabled tile into a signal. The
 * rules are tested as plain functions, and the last test loads the QML panel to see that drawing
 * and taps agree with them.
 */
#include "app/controls/pos_actions_panel.h"

#include "app/branding/venquil_app_theme.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_actions_panel_test {

using venquil::testing::QmlScreenHarness;
using G = PosActieGroep;
using Blok = PosActieRasterBlok;

// Number of tiles per group, 21 in total. The counts are picked to give groups that fit beside
// each other as well as one, the five of bonnen, that is wider than three or four columns.
const QMap<G, int> kVoorbeeld = {{G::dezeBon, 4}, {G::tafels, 3},     {G::bonnen, 5},   {G::kassa, 1},
                                 {G::retour, 2},  {G::kadobonnen, 2}, {G::voorraad, 1}, {G::prijslijst, 3}};

// Width is in columns and height in rows of tiles, not pixels. A block is higher than 1 when its
// group has more tiles than there are columns.
Blok groep(G g, int breedte, int hoogte = 1) {
    return {g, breedte, hoogte};
}
// A block without a group stands for the columns left empty at the end of a grid row, so that the
// widths in a row still add up to the column count.
Blok filler(int breedte) {
    return {std::nullopt, breedte, 1};
}

// A row is filled with later groups that still fit. With six columns dezeBon takes 4, tafels (3)
// and bonnen (5) do not fit in the remaining 2, so kassa and voorraad move up with 1 each. Groups
// that were passed over start the next rows in their old order.
TEST(PosActionsPanel, PacksTheGroupsIntoGridRows) {
    struct Case {
        const char* name;
        QMap<G, int> counts;
        int columns;
        PosActieRaster rows;
    };
    // A group with more tiles than columns takes the full width and wraps: 4 tiles in 3 columns,
    // or 5 in 4, need two tile rows. Such a block leaves no room beside it, so it stands alone in
    // its grid row.
    const Case cases[] = {
        {"six columns",
         kVoorbeeld,
         6,
         {{groep(G::dezeBon, 4), groep(G::kassa, 1), groep(G::voorraad, 1)},
          {groep(G::tafels, 3), groep(G::retour, 2), filler(1)},
          {groep(G::bonnen, 5), filler(1)},
          {groep(G::kadobonnen, 2), groep(G::prijslijst, 3), filler(1)}}},
        {"three columns",
         kVoorbeeld,
         3,
         {{groep(G::dezeBon, 3, 2)},
          {groep(G::tafels, 3)},
          {groep(G::bonnen, 3, 2)},
          {groep(G::kassa, 1), groep(G::retour, 2)},
          {groep(G::kadobonnen, 2), groep(G::voorraad, 1)},
          {groep(G::prijslijst, 3)}}},
        // Exactly as many tiles as columns: one row of its own; one more: two tile rows.
        {"as many as columns",
         {{G::dezeBon, 4}, {G::bonnen, 5}},
         4,
         {{groep(G::dezeBon, 4)}, {groep(G::bonnen, 4, 2)}}},
        {"empty groups skipped", {{G::dezeBon, 0}, {G::kassa, 1}}, 4, {{groep(G::kassa, 1), filler(3)}}},
        {"nothing", {}, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the rows, their order and the fillers in one go, so a group that lands in
        // another row fails even if its size is right.
        EXPECT_EQ(verdeelActieGroepenOverRaster(c.counts, c.columns), c.rows);
    }
}

// Tested on both sides of each limit, 500 and 840. The step goes from 4 columns straight to 6.
TEST(PosActionsPanel, ColumnsFollowThePanelWidth) {
    EXPECT_EQ(posActiesKolommen(499), 3);
    EXPECT_EQ(posActiesKolommen(500), 4);
    EXPECT_EQ(posActiesKolommen(839), 4);
    EXPECT_EQ(posActiesKolommen(840), 6);
    // The margins take 20 of the width: (860 - 20) / 6 = 140. For a width of 10 the same sum would
    // be negative, hence the floor at 0 in the next check.
    EXPECT_DOUBLE_EQ(posActiesKolomBreedte(860, 6), 140);
    EXPECT_DOUBLE_EQ(posActiesKolomBreedte(10, 3), 0); // a tiny panel never gets a negative width
    EXPECT_DOUBLE_EQ(posActiesMaxHoogte(800), 720);
    // One tile row of 88 with 22 above and 3 below makes 113. A second row adds its 88 and a gap
    // of 6, which makes 207; the sheet test below builds on these two heights.
    EXPECT_DOUBLE_EQ(posActiesBlokHoogte(1), 22 + 88 + 3);
    EXPECT_DOUBLE_EQ(posActiesBlokHoogte(2), 22 + 88 + 6 + 88 + 3);
}

// The fullest input: modules and permissions on, lines, a receipt and two price lists. It leaves
// isTableOrder, busy, the web order count and the active price list at their defaults. The result
// is a fresh value, so a test can change its own copy.
PosActiesInvoer alles() {
    PosActiesInvoer in;
    in.hasLines = true;
    in.retourAllowed = true;
    in.hasLastReceipt = true;
    in.priceLists = {{QStringLiteral("default"), QStringLiteral("Normaal"), 0},
                     {QStringLiteral("terras"), QStringLiteral("Terras"), 1}};
    in.canSwitchPriceList = true;
    in.klantModule = in.parkeerModule = in.tafelModule = true;
    in.magBonCorrigeren = in.magRetour = in.magVoorraadMelden = in.magLadeOpenen = true;
    return in;
}

// Keeps the order of the tiles, so comparing the result checks their sequence as well as which
// ones exist.
QStringList sleutels(const QList<PosActie>& tegels) {
    QStringList list;
    for (const PosActie& tegel : tegels)
        list << tegel.sleutel;
    return list;
}

// The pointer points into the list that was passed in. Keep that list in a variable while using
// it, as the tests do; with a temporary list it would dangle after the statement. Gives nullptr
// when no tile has the key.
const PosActie* tegel(const QList<PosActie>& tegels, const QString& sleutel) {
    for (const PosActie& t : tegels) {
        if (t.sleutel == sleutel)
            return &t;
    }
    return nullptr;
}

TEST(PosActionsPanel, TilesExistByModulesAndPermissions) {
    const QList<PosActie> volledig = posActiesTegels(alles());
    EXPECT_EQ(
        sleutels(volledig),
        (QStringList{
            "pos-actions-naam-invoeren",      "pos-actions-klant-koppelen",   "pos-actions-park-sale",
            "pos-actions-annuleer-verkoop",   "pos-actions-tafels",           "pos-actions-tafel-bewaren",
            "pos-actions-tafel-terughalen",   "pos-actions-retour",           "pos-actions-retour-op-bon",
            "pos-actions-journaal",           "pos-actions-print-bon",        "pos-actions-email-bon",
            "pos-actions-geparkeerde-bonnen", "pos-actions-web-orders",       "pos-actions-kadobon",
            "pos-actions-kadobon-saldo",      "pos-actions-voorraad",         "pos-actions-lade-open",
            "pos-actions-prijslijst-default", "pos-actions-prijslijst-terras"}));
    // The line break is part of the label and splits it over two lines on the tile.
    EXPECT_EQ(tegel(volledig, "pos-actions-naam-invoeren")->label, "Naam\ninvoeren");
    EXPECT_TRUE(tegel(volledig, "pos-actions-annuleer-verkoop")->gevaar);
    EXPECT_TRUE(tegel(volledig, "pos-actions-tafel-terughalen")->gevaar);
    EXPECT_EQ(tegel(volledig, "pos-actions-web-orders")->label, "Bestellingen");
    // No active id given: the first list is the selected one.
    EXPECT_TRUE(tegel(volledig, "pos-actions-prijslijst-default")->actief);
    EXPECT_FALSE(tegel(volledig, "pos-actions-prijslijst-terras")->actief);
    EXPECT_EQ(tegel(volledig, "pos-actions-prijslijst-terras")->label, "Terras");

    // Without modules and permissions only the tiles that are always there remain.
    PosActiesInvoer kaal;
    // The two price lists stay in, so the missing price list tiles below come from the missing
    // permission and not from a lack of lists to choose from.
    kaal.priceLists = alles().priceLists;
    // Cancelling the sale and printing the receipt are still listed although this input has no
    // lines and no receipt. Those decide whether a tile is enabled, not whether it exists.
    EXPECT_EQ(sleutels(posActiesTegels(kaal)),
              (QStringList{"pos-actions-naam-invoeren", "pos-actions-annuleer-verkoop",
                           "pos-actions-journaal", "pos-actions-print-bon", "pos-actions-email-bon",
                           "pos-actions-web-orders", "pos-actions-kadobon", "pos-actions-kadobon-saldo"}));

    // One price list: no price-list tiles even with the permission.
    PosActiesInvoer eenLijst = alles();
    // Drops "terras" and leaves "default", the one list that could still have had a tile.
    eenLijst.priceLists.removeLast();
    EXPECT_FALSE(sleutels(posActiesTegels(eenLijst)).contains("pos-actions-prijslijst-default"));

    PosActiesInvoer drieNieuw = alles();
    drieNieuw.newWebOrderCount = 3;
    drieNieuw.activePriceListId = QStringLiteral("terras");
    const QList<PosActie> metNieuw = posActiesTegels(drieNieuw);
    // A count above zero adds a second line to the label. The full input above sets no count and
    // gets the bare "Bestellingen", without a "(0)".
    EXPECT_EQ(tegel(metNieuw, "pos-actions-web-orders")->label, "Bestellingen\n(3)");
    EXPECT_FALSE(tegel(metNieuw, "pos-actions-prijslijst-default")->actief);
    EXPECT_TRUE(tegel(metNieuw, "pos-actions-prijslijst-terras")->actief);
}

// Lists the keys of the disabled tiles per situation, so a tile that is wrongly enabled or wrongly
// disabled both show up. Parking needs lines and a sale that is not a table order; saving to a
// table is off for a direct sale and for an empty one.
TEST(PosActionsPanel, EnableRulesFollowTheSale) {
    struct Case {
        const char* name;
        bool hasLines, isTableOrder, retourAllowed, hasLastReceipt;
        QStringList disabled;
    };
    const Case cases[] = {
        {"direct sale with lines", true, false, true, true, {"pos-actions-tafel-bewaren"}},
        {"table order", true, true, false, true, {"pos-actions-park-sale", "pos-actions-retour"}},
        {"empty sale, no receipt",
         false,
         false,
         true,
         false,
         {"pos-actions-park-sale", "pos-actions-annuleer-verkoop", "pos-actions-tafel-bewaren",
          "pos-actions-print-bon", "pos-actions-email-bon"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the full input so that the tiles exist in each case. A tile dropped for a
        // missing permission would be absent from the disabled list and look as if it were
        // enabled.
        PosActiesInvoer in = alles();
        in.hasLines = c.hasLines;
        in.isTableOrder = c.isTableOrder;
        in.retourAllowed = c.retourAllowed;
        in.hasLastReceipt = c.hasLastReceipt;
        QStringList disabled;
        for (const PosActie& t : posActiesTegels(in)) {
            if (!t.enabled)
                disabled << t.sleutel;
        }
        EXPECT_EQ(disabled, c.disabled);
    }

    // While busy every tile is there but none can be tapped.
    PosActiesInvoer busy = alles();
    busy.busy = true;
    const QList<PosActie> tegels = posActiesTegels(busy);
    // The size is compared first because none_of is also true for an empty list; without it, a
    // panel that lost its tiles while busy would pass.
    EXPECT_EQ(tegels.size(), posActiesTegels(alles()).size());
    EXPECT_TRUE(std::none_of(tegels.begin(), tegels.end(), [](const PosActie& t) { return t.enabled; }));
}

TEST(PosActionsPanel, GroupsTakeTheirColoursPerTheme) {
    const VenquilThemeData light = venquilAppTheme(VenquilBrightness::light);
    const VenquilThemeData dark = venquilAppTheme(VenquilBrightness::dark);
    struct Case {
        G groep;
        const char* titel;
        // The values are 0xAARRGGBB, and the leading FF makes them opaque. It has to be there,
        // since rgba() returns the alpha too and the comparison covers all four bytes.
        QRgb lightFg, lightBg, darkFg, darkBg;
    };
    // Seven groups have fixed colours for light and dark. Kassa takes its colours from the colour
    // scheme of the theme, so its row reads them from there and follows a change of theme without
    // an edit here.
    const Case cases[] = {
        {G::dezeBon, "Deze bon", 0xFF2E7D32, 0xFFD8FAE8, 0xFF4ADE80, 0xFF14532D},
        {G::tafels, "Tafels", 0xFFB45309, 0xFFFEF3C7, 0xFFFBBF24, 0xFF4A2E05},
        {G::bonnen, "Bonnen", 0xFF0369A1, 0xFFE0F2FE, 0xFF38BDF8, 0xFF0C2A3A},
        {G::retour, "Retour", 0xFFB91C1C, 0xFFFEE2E2, 0xFFF87171, 0xFF4C1414},
        {G::kadobonnen, "Kadobonnen", 0xFF7E22CE, 0xFFF3E8FF, 0xFFD8B4FE, 0xFF3B1F4F},
        {G::voorraad, "Voorraad", 0xFF1D4ED8, 0xFFDBEAFE, 0xFF93C5FD, 0xFF17294D},
        {G::prijslijst, "Prijslijst", 0xFF0F766E, 0xFFCCFBF1, 0xFF5EEAD4, 0xFF0F3B37},
        {G::kassa, "Kassa", light.colorScheme.onSurfaceVariant, light.colorScheme.surfaceContainerHighest,
         dark.colorScheme.onSurfaceVariant, dark.colorScheme.surfaceContainerHighest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titel);
        const PosActieGroepStijl l = posActieGroepStijl(c.groep, light);
        const PosActieGroepStijl d = posActieGroepStijl(c.groep, dark);
        EXPECT_EQ(l.titel, QString::fromUtf8(c.titel));
        EXPECT_EQ(l.voorgrond.rgba(), c.lightFg);
        EXPECT_EQ(l.achtergrond.rgba(), c.lightBg);
        EXPECT_EQ(d.voorgrond.rgba(), c.darkFg);
        EXPECT_EQ(d.achtergrond.rgba(), c.darkBg);
    }
}

TEST(PosActionsPanel, ModelRunsOnlyEnabledTiles) {
    PosActionsPanelModel model;
    model.setInvoer(alles());
    // Changes this one value after setInvoer has set the whole input. The other way round, the
    // full input would put the lines back and the cancel tile would be enabled.
    model.setHasLines(false);
    QSignalSpy acties(&model, &PosActionsPanelModel::actieGekozen);
    QSignalSpy lijsten(&model, &PosActionsPanelModel::prijslijstGekozen);

    EXPECT_TRUE(model.tik(QStringLiteral("pos-actions-journaal")));
    EXPECT_FALSE(model.tik(QStringLiteral("pos-actions-annuleer-verkoop"))); // no lines
    EXPECT_FALSE(model.tik(QStringLiteral("pos-actions-onbekend")));
    // A price list tile reports through prijslijstGekozen with the id of the list, "terras", and
    // not through actieGekozen with the key of the tile.
    EXPECT_TRUE(model.tik(QStringLiteral("pos-actions-prijslijst-terras")));
    model.setBusy(true);
    // The same tile was accepted at the start, so the refusal comes from busy alone.
    EXPECT_FALSE(model.tik(QStringLiteral("pos-actions-journaal")));
    model.setBusy(false);
    model.setMagLadeOpenen(false);
    EXPECT_FALSE(model.tik(QStringLiteral("pos-actions-lade-open"))); // not there without the permission

    // Six taps, of which two were accepted: one action and one price list. The refused ones must
    // return false and also stay silent.
    ASSERT_EQ(acties.size(), 1);
    EXPECT_EQ(acties.at(0).at(0).toString(), "pos-actions-journaal");
    ASSERT_EQ(lijsten.size(), 1);
    EXPECT_EQ(lijsten.at(0).at(0).toString(), "terras");
}

// The sheet holds the whole grid when it fits in 90 % of its height, else it ends below a whole tile row.
TEST(PosActionsPanel, TheSheetEndsBelowAWholeRowOfTiles) {
    // Three grid rows: blocks of 1, 1 and 2 tile rows (113, 113 and 207 high, 8 apart: 449).
    const PosActieRaster raster{{{PosActieGroep::dezeBon, 4, 1}},
                                {{PosActieGroep::tafels, 2, 1}, {std::nullopt, 2, 1}},
                                {{PosActieGroep::bonnen, 4, 2}}};
    // The limit is 90 % of the given height, and 20 of the result is margin. At 500 the limit is
    // 450: the second tile row of the last block would end at 446 + 20 = 466, so the cut falls one
    // row higher at 352 + 20 = 372. At 300 the limit is 270 and two grid rows fit: 113 + 8 + 113 +
    // 20 = 254.
    const struct {
        double given, height;
    } cases[] = {
        {1000, 469}, // all of it, with its margins
        {522, 469},  // just fits (449 + 20 <= 469.8)
        {500, 372},  // below the first tile row of the third grid row (242 + 22 + 88)
        {300, 254},  // below the second grid row
        {100, 90},   // not one row fits: all the room
        {0, 20},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(posActiesPaneelHoogte(raster, c.given), c.height) << c.given;
    // An empty grid still has its margins, the same 20 as for a height of 0 above.
    EXPECT_DOUBLE_EQ(posActiesPaneelHoogte({}, 500), 20);
}

TEST(PosActionsPanel, TheScreenDrawsTheGridAtEachWidth) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    struct Case {
        const char* name;
        int width;
        int columns;
        bool dark;
    };
    // The widths sit at the column limits, so the drawn panel is held to the same switch points as
    // posActiesKolommen. The dark case repeats the widest one.
    const Case cases[] = {{"actions-panel-499", 499, 3, false},
                          {"actions-panel-500", 500, 4, false},
                          {"actions-panel-840", 840, 6, false},
                          {"actions-panel-840-dark", 840, 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QmlScreenHarness harness(QSize(c.width, 720));
        // The dark property on the root is a handle for the test: setting it from C++ runs the
        // handler that switches the theme inside QML.
        ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Venquil.Theme\nimport Venquil.Controls\n"
                                       "Rectangle { property bool dark: false; color: Theme.background\n"
                                       "  onDarkChanged: Theme.dark = dark\n"
                                       "  PosActionsPanel { objectName: 'panel'; anchors.left: parent.left;"
                                       "    anchors.right: parent.right; anchors.bottom: parent.bottom;"
                                       "    height: implicitHeight } }"))
            << harness.errors().toStdString();
        QQuickItem* panel = harness.find(QStringLiteral("panel"));
        // The property holds a QObject pointer, and the cast gives nullptr for another type. It is
        // asserted because the lines below use the model directly.
        auto* model = qobject_cast<PosActionsPanelModel*>(panel->property("model").value<QObject*>());
        ASSERT_NE(model, nullptr);
        PosActiesInvoer in = alles();
        // Without lines the cancel tile is drawn but disabled, which gives the test a tile that
        // must refuse a tap.
        in.hasLines = false;
        in.newWebOrderCount = 3;
        in.priceLists.append({QStringLiteral("happy"), QStringLiteral("Happy hour"), 2});
        in.activePriceListId = QStringLiteral("terras");
        model->setInvoer(in);
        if (c.dark) {
            harness.root()->setProperty("dark", true);
            QTest::qWait(400); // the theme fades to dark
        }
        harness.settle();
        EXPECT_EQ(model->dark(), c.dark);

        EXPECT_EQ(model->kolommen(), c.columns);
        // Same sum as posActiesKolomBreedte, with 20 for the margins. At 499 wide, 479 / 3 is
        // about 159.7, and dezeBon with its four tiles is held to three columns, the full 479.
        const double kolom = (c.width - 20.0) / c.columns;
        EXPECT_NEAR(harness.property("pos-actions-groep-dezeBon", "width").toDouble(),
                    std::min(4, c.columns) * kolom, 0.01);
        // 90 % of 720 is 648. The three-column grid needs more than that, so the sheet is cut
        // there, yet the price list group at its end must still exist, as the next line checks.
        EXPECT_LE(panel->height(), 720 * 0.9 + 0.01);
        EXPECT_TRUE(harness.find(QStringLiteral("pos-actions-groep-prijslijst")));
        EXPECT_EQ(harness.property("pos-actions-web-orders", "enabled").toBool(), true);
        EXPECT_FALSE(harness.property("pos-actions-annuleer-verkoop", "enabled").toBool());
        harness.saveScreenshot(QString::fromLatin1(c.name));

        // The signal is named as text because the panel is known here only as a QQuickItem, a
        // class without actieGekozen; it is looked up by name at run time.
        QSignalSpy spy(panel, SIGNAL(actieGekozen(QString)));
        EXPECT_TRUE(harness.click(QStringLiteral("pos-actions-naam-invoeren")));
        EXPECT_FALSE(harness.click(QStringLiteral("pos-actions-annuleer-verkoop")));
        // Exactly one signal after two taps: the disabled tile must not report anything, in
        // addition to click returning false for it.
        ASSERT_EQ(spy.size(), 1);
        EXPECT_EQ(spy.at(0).at(0).toString(), "pos-actions-naam-invoeren");
    }
}

} // namespace pos_actions_panel_test
