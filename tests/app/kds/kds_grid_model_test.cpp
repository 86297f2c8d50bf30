// The ticket grid's model over a real kitchen engine and its local screen controller: taps per bump mode,
// the card buttons, the line menu and the partial-ready dialog, the full-ticket dialog, the totals panel
// with its take-quantity keypad, and actions without a started service.

#include "app/kds/kds_card_rows.h"
#include "app/kds/kds_test_orders.h"
#include "support/qstring_print.h"

#include <QAbstractItemModel>
#include <QList>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_grid_model_test {

using namespace venquil::kds_test_orders;
using S = KitchenLineStatus;

using GridKitchen = KdsGridKitchen;

TEST(KdsGridModelTap, BumpsLinesThroughEveryBumpMode) {
    struct Case {
        const char* mode;
        S from;
        S after;
    };
    const Case cases[] = {
        {"ready", S::pending, S::inProgress},
        {"ready", S::inProgress, S::ready},
        {"ready", S::onHold, S::inProgress},
        {"ready", S::ready, S::ready},
        {"served", S::pending, S::inProgress},
        {"served", S::inProgress, S::ready},
        {"pass", S::ready, S::served},
        {"pass", S::staged, S::served},
        {"pass", S::pending, S::pending},
        {"expedite", S::ready, S::staged},
        {"expedite", S::inProgress, S::inProgress},
        {"runner", S::staged, S::served},
        {"runner", S::ready, S::ready},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + kitchenLineStatusName(c.from).toStdString());
        // A second line keeps the order open once the first is served.
        GridKitchen k(
            {kdsOrder("o1", 120, "T1", {kdsGridLine("o1-a", "Steak"), kdsGridLine("o1-b", "Friet")})},
            QString::fromLatin1(c.mode));
        KitchenEngine& engine = k.harness.engine;
        if (c.from == S::inProgress || c.from == S::onHold)
            engine.startLine("o1", "o1-a");
        if (c.from == S::onHold)
            engine.holdLine("o1", "o1-a");
        if (c.from == S::ready || c.from == S::staged)
            engine.readyLine("o1", "o1-a");
        if (c.from == S::staged)
            engine.stageLine("o1", "o1-a");
        k.redraw();
        ASSERT_EQ(k.status("o1", "o1-a"), c.from);
        k.grid.tapLine("o1", "o1-a");
        EXPECT_EQ(k.status("o1", "o1-a"), c.after);
        EXPECT_EQ(k.status("o1", "o1-b"), S::pending);
        EXPECT_TRUE(k.grid.lastError().isEmpty());
    }
}

TEST(KdsGridModelTap, WithoutAControllerNothingHappensAndTheScreenSaysWhy) {
    GridKitchen k({kdsOrder("o1", 120)});
    k.withController = false;
    k.redraw();
    QSignalSpy failed(&k.grid, &KdsTicketGridModel::actionFailed);
    k.grid.tapLine("o1", "o1-l1");
    k.grid.allDone("o1");
    EXPECT_EQ(k.status("o1", "o1-l1"), S::pending);
    EXPECT_EQ(k.grid.lastError(), QStringLiteral("KdsService niet gestart"));
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("KdsService niet gestart"));

    // Once the controller is there, the next action works and the error clears.
    k.withController = true;
    k.redraw();
    k.grid.tapLine("o1", "o1-l1");
    EXPECT_EQ(k.status("o1", "o1-l1"), S::inProgress);
    EXPECT_TRUE(k.grid.lastError().isEmpty());
    // A line or order the grid does not show is ignored.
    k.grid.tapLine("o1", "missing");
    k.grid.tapLine("nope", "o1-l1");
    EXPECT_EQ(k.status("o1", "o1-l1"), S::inProgress);
}

TEST(KdsGridModelButtons, CardButtonsActOnTheWholeOrder) {
    const QString grill = QStringLiteral("grill");
    GridKitchen k({kdsOrder("o1", 300, "T1",
                            {kdsGridLine("o1-a", "Steak", 1, grill), kdsGridLine("o1-b", "Cola", 1, "bar")}),
                   kdsOrder("o2", 200, "T2", {kdsGridLine("o2-a", "Soep"), kdsGridLine("o2-b", "Brood")})},
                  QStringLiteral("ready"));
    k.setMode(QStringLiteral("ready"), grill);
    // "ALL DONE" with the grid's station filter readies only this station's lines.
    k.grid.allDone("o1");
    EXPECT_EQ(k.status("o1", "o1-a"), S::ready);
    EXPECT_EQ(k.status("o1", "o1-b"), S::pending);

    k.setMode(QStringLiteral("served"));
    k.grid.allDone("o2");
    EXPECT_EQ(k.status("o2", "o2-a"), S::ready);
    EXPECT_EQ(k.status("o2", "o2-b"), S::ready);

    k.setMode(QStringLiteral("expedite"));
    k.grid.stageAll("o2");
    EXPECT_EQ(k.status("o2", "o2-a"), S::staged);
    k.setMode(QStringLiteral("runner"));
    k.grid.serveStaged("o2");
    EXPECT_EQ(k.harness.order("o2").status, KitchenOrderStatus::served);

    k.setMode(QStringLiteral("pass"));
    k.grid.serve("o1");
    EXPECT_EQ(k.status("o1", "o1-a"), S::served);
    EXPECT_EQ(k.status("o1", "o1-b"), S::pending);
}

// A second tap on a card whose button already acted, before the redraw: it waits, and after the redraw acts
// on the button of the card then at that place; a tap on another card acts at once.
TEST(KdsGridModelButtons, ATapBeforeTheRedrawActsAfterIt) {
    GridKitchen k({kdsOrder("o1", 300, "T1"), kdsOrder("o2", 200, "T2"), kdsOrder("o3", 100, "T3")},
                  QStringLiteral("served"));
    k.grid.cardButton("o1", "allDone");
    k.grid.cardButton("o1", "allDone");
    k.grid.cardButton("o3", "allDone");
    EXPECT_EQ(k.grid.waitingTaps(), 1);
    EXPECT_EQ(k.status("o1", "o1-l1"), S::ready);
    EXPECT_EQ(k.status("o3", "o3-l1"), S::ready);
    // After the redraw "o1" still stands first (ready, "UITGEVEN"): the waiting tap serves it.
    k.redraw();
    EXPECT_EQ(k.grid.waitingTaps(), 0);
    EXPECT_EQ(k.harness.order("o1").status, KitchenOrderStatus::served);
    k.grid.cardButton("o1", "serve");
    EXPECT_EQ(k.grid.waitingTaps(), 1);
    // Once "o1" has gone, the waiting tap takes the card now first.
    k.redraw();
    EXPECT_EQ(k.grid.orderIds().first(), "o2");
    EXPECT_EQ(k.status("o2", "o2-l1"), S::ready);
    EXPECT_EQ(k.status("o3", "o3-l1"), S::ready);
}

TEST(KdsGridModelMenu, LongPressOpensTheMenuAndItsEntriesAct) {
    GridKitchen k({kdsOrder("o1", 120, "T1", {kdsGridLine("o1-a", "Friet", 3)})}, QStringLiteral("ready"));
    QSignalSpy menuChanged(&k.grid, &KdsTicketGridModel::menuChanged);
    k.grid.longPressLine("o1", "o1-a", 410, 220);
    ASSERT_TRUE(k.grid.menuOpen());
    EXPECT_EQ(k.grid.menuX(), 410);
    EXPECT_EQ(k.grid.menuY(), 220);
    EXPECT_EQ(k.grid.menuHeader(), QString::fromUtf8("3\u00D7 Friet \u00B7 Nog niet gestart"));
    QStringList values;
    for (const QVariant& entry : k.grid.menuEntries())
        values << entry.toMap()["value"].toString();
    EXPECT_EQ(values, (QStringList{"partial", "hold"}));
    EXPECT_EQ(k.grid.menuEntries()[1].toMap()["objectName"].toString(), "kds-regelmenu-hold");

    k.grid.chooseMenuEntry("hold");
    EXPECT_FALSE(k.grid.menuOpen());
    EXPECT_EQ(k.status("o1", "o1-a"), S::onHold);
    k.redraw();

    k.grid.longPressLine("o1", "o1-a", 0, 0);
    EXPECT_EQ(k.grid.menuEntries().size(), 1);
    k.grid.chooseMenuEntry("resume");
    EXPECT_EQ(k.status("o1", "o1-a"), S::pending);
    k.redraw();

    // Dismissing does nothing.
    k.grid.longPressLine("o1", "o1-a", 0, 0);
    k.grid.closeMenu();
    EXPECT_FALSE(k.grid.menuOpen());
    EXPECT_EQ(k.status("o1", "o1-a"), S::pending);
    EXPECT_GE(menuChanged.count(), 6);

    // Step back on a ready line.
    k.harness.engine.readyLine("o1", "o1-a");
    k.redraw();
    k.setMode(QStringLiteral("served"));
    k.grid.longPressLine("o1", "o1-a", 0, 0);
    k.grid.chooseMenuEntry("revert");
    EXPECT_EQ(k.status("o1", "o1-a"), S::inProgress);
}

TEST(KdsGridModelMenu, PartialReadyCountsPiecesAndSaves) {
    GridKitchen k({kdsOrder("o1", 120, "T1", {kdsGridLine("o1-a", "Friet", 4)})}, QStringLiteral("ready"));
    k.grid.longPressLine("o1", "o1-a", 10, 10);
    k.grid.chooseMenuEntry("partial");
    ASSERT_TRUE(k.grid.partialOpen());
    EXPECT_EQ(k.grid.partialTitle(), QString::fromUtf8("Friet \u2014 deel gereed"));
    EXPECT_EQ(k.grid.partialCount(), 0);
    EXPECT_FALSE(k.grid.partialMinusEnabled());
    EXPECT_TRUE(k.grid.partialPlusEnabled());
    k.grid.partialPlus();
    k.grid.partialPlus();
    k.grid.partialPlus();
    k.grid.partialMinus();
    EXPECT_EQ(k.grid.partialCountText(), "2 / 4");
    k.grid.partialSave();
    EXPECT_FALSE(k.grid.partialOpen());
    EXPECT_EQ(k.harness.line("o1", "o1-a").preparedQuantity, 2);
    EXPECT_EQ(k.status("o1", "o1-a"), S::inProgress);
    k.redraw();

    // Reopened, it starts at 2; cancelling changes nothing; counting up to the whole line makes it ready.
    k.grid.longPressLine("o1", "o1-a", 10, 10);
    k.grid.chooseMenuEntry("partial");
    EXPECT_EQ(k.grid.partialCount(), 2);
    k.grid.partialPlus();
    k.grid.partialCancel();
    EXPECT_EQ(k.harness.line("o1", "o1-a").preparedQuantity, 2);
    k.grid.longPressLine("o1", "o1-a", 10, 10);
    k.grid.chooseMenuEntry("partial");
    k.grid.partialPlus();
    k.grid.partialPlus();
    EXPECT_FALSE(k.grid.partialPlusEnabled());
    k.grid.partialPlus(); // no further than the quantity
    EXPECT_EQ(k.grid.partialCount(), 4);
    k.grid.partialSave();
    EXPECT_EQ(k.status("o1", "o1-a"), S::ready);
}

TEST(KdsGridModelCards, InputsFollowTheSettingsAndTheFullTicketIsReadOnly) {
    const QString grill = QStringLiteral("grill");
    GridKitchen k({kdsOrder("o1", 500, "T1",
                            {kdsGridLine("o1-a", "Steak", 1, grill), kdsGridLine("o1-b", "Cola", 1, "bar")}),
                   kdsOrder("o2", 10, "T2", {kdsGridLine("o2-a", "Burger", 1, grill)})});
    // Without settings: 480 / 720, scale 1, mode "ready", no filter and no full-ticket action.
    KdsOrderCardInputs plain = kdsGridCardInputs(k.grid.frame(), k.grid.frame().visible[0], 300, 600, false);
    EXPECT_EQ(plain.warnSeconds, 480);
    EXPECT_EQ(plain.lateSeconds, 720);
    EXPECT_EQ(plain.bumpMode, "ready");
    EXPECT_EQ(plain.lineGrouping, "auto");
    EXPECT_EQ(plain.stationFilter, std::nullopt);
    EXPECT_FALSE(plain.hasOpenFullTicket);
    EXPECT_EQ(plain.maxHeight, 600);
    EXPECT_EQ(k.grid.kolomBreedte(), 336);
    EXPECT_EQ(k.grid.kolommen(), 0);
    EXPECT_EQ(k.grid.orderIds(), (QStringList{"o1", "o2"}));

    KdsSettingsView view;
    view.bumpMode = QStringLiteral("served");
    view.stationFilter = grill;
    view.warnSeconds = 300;
    view.lateSeconds = 600;
    view.cardScalePct = 150;
    view.columnsOverride = 4;
    view.uiLanguage = QStringLiteral("en");
    k.settings = view;
    ++k.settingsRevision;
    k.flashing = {QStringLiteral("o2")};
    k.redraw();
    const KdsOrderCardInputs first =
        kdsGridCardInputs(k.grid.frame(), k.grid.frame().visible[0], 300, 600, true);
    const KdsOrderCardInputs second =
        kdsGridCardInputs(k.grid.frame(), k.grid.frame().visible[1], 300, 600, true);
    EXPECT_EQ(first.warnSeconds, 300);
    EXPECT_DOUBLE_EQ(first.textScale, 1.5);
    EXPECT_EQ(first.stationFilter, grill);
    EXPECT_TRUE(first.hasOpenFullTicket);
    EXPECT_FALSE(first.isNew);
    EXPECT_TRUE(second.isNew);
    EXPECT_TRUE(first.strings.isEnglish());
    EXPECT_EQ(first.courseOrder(0), -1);
    EXPECT_EQ(k.grid.kolomBreedte(), 504);
    EXPECT_EQ(k.grid.kolommen(), 4);
    EXPECT_EQ(k.grid.bonnenAantal(2), "2 tickets");
    // The urgency of the first card (500 s, warn 300) is orange; the young one alone has none.
    EXPECT_EQ(k.grid.urgentieVan(0, 2).value<QColor>(), QColor::fromRgba(0xFFEF6C00));
    EXPECT_FALSE(k.grid.urgentieVan(1, 1).isValid());
    EXPECT_FALSE(k.grid.urgentieVan(0, 0).isValid());

    // The serving modes drop the grid's filter (and so the full-ticket action).
    view.bumpMode = QStringLiteral("pass");
    k.settings = view;
    ++k.settingsRevision;
    k.redraw();
    EXPECT_EQ(kdsGridCardInputs(k.grid.frame(), k.grid.frame().visible[0], 300, 600, true).stationFilter,
              std::nullopt);

    view.bumpMode = QStringLiteral("served");
    k.settings = view;
    ++k.settingsRevision;
    k.redraw();
    QSignalSpy opened(&k.grid, &KdsTicketGridModel::fullTicketChanged);
    k.grid.openFullTicket("o1");
    ASSERT_TRUE(k.grid.fullTicketOpen());
    const KdsOrderCardInputs full = kdsFullTicketCardInputs(k.grid.frame(), k.grid.frame().visible[0], false);
    EXPECT_TRUE(full.readOnly);
    EXPECT_EQ(full.width, 460);
    EXPECT_EQ(full.maxHeight, std::nullopt);
    EXPECT_EQ(full.stationFilter, std::nullopt);
    EXPECT_EQ(full.bumpMode, "ready");
    EXPECT_FALSE(full.isNew);
    EXPECT_FALSE(full.hasOpenFullTicket);
    EXPECT_DOUBLE_EQ(full.textScale, 1.5);
    const QVariantMap shown = k.grid.fullTicketView();
    EXPECT_EQ(shown["orderId"].toString(), "o1");
    // The dialog keeps what it showed when it opened.
    k.harness.engine.readyLine("o1", "o1-b");
    k.redraw();
    EXPECT_EQ(k.grid.fullTicketView(), shown);
    EXPECT_EQ(k.grid.fullTicketTitle(), "Full ticket");
    k.grid.closeFullTicket();
    EXPECT_FALSE(k.grid.fullTicketOpen());
    EXPECT_EQ(opened.count(), 2);
}

TEST(KdsGridModelTotals, ModeChipsRowsAndTakingAQuantity) {
    const QString grill = QStringLiteral("grill");
    GridKitchen k(
        {kdsOrder("o1", 600, "T1", {kdsGridLine("o1-a", "Friet", 2), kdsGridLine("o1-b", "Steak", 1, grill)}),
         kdsOrder("o2", 300, "T2", {kdsGridLine("o2-a", "Friet", 3), kdsGridLine("o2-b", "friet ", 1)})},
        QStringLiteral("ready"));
    QSignalSpy chosen(&k.grid, &KdsTicketGridModel::totalsModeChosen);
    k.grid.chooseTotalsMode("busy");
    k.grid.chooseTotalsMode("nonsense");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), "busy");

    const QVariantList rows = k.grid.totalsRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toMap()["name"].toString(), "Friet");
    EXPECT_EQ(rows[0].toMap()["totalText"].toString(), QString::fromUtf8("5\u00D7"));
    EXPECT_FALSE(rows[0].toMap()["takes"].toBool());
    EXPECT_EQ(k.grid.totalsChips()[0].toMap()["selected"].toBool(), true);

    // The panel hidden: its rows, read again at every redraw, are not worked out over the open tickets.
    k.totalsShown = false;
    k.redraw();
    EXPECT_TRUE(k.grid.totalsRows().isEmpty());
    k.totalsShown = true;
    k.redraw();
    EXPECT_EQ(k.grid.totalsRows().size(), 3);

    // "all" rows do not react to a long press.
    k.grid.longPressTotalsRow("Friet", 5, 900, 400, 1280, 720);
    EXPECT_FALSE(k.grid.takeOpen());

    // "todo": take 4 of the 5 pending Friet (either case of the name matches every Friet line).
    k.totalsMode = QStringLiteral("todo");
    k.redraw();
    EXPECT_TRUE(k.grid.totalsRows()[0].toMap()["takes"].toBool());
    k.grid.longPressTotalsRow("Friet", 5, 900, 400, 1280, 720);
    ASSERT_TRUE(k.grid.takeOpen());
    EXPECT_EQ(k.grid.takeX(), 576);
    EXPECT_EQ(k.grid.takeY(), 180);
    EXPECT_EQ(k.grid.takeDisplay(), "5 / 5");
    EXPECT_EQ(k.grid.takeConfirmLabel(), "In bereiding");
    k.grid.takeKey("CLEAR");
    EXPECT_FALSE(k.grid.takeConfirmEnabled());
    EXPECT_EQ(k.grid.takeDisplay(), QString::fromUtf8("\u2013 / 5"));
    k.grid.takeKey("4");
    k.grid.takeConfirm();
    EXPECT_FALSE(k.grid.takeOpen());
    // Oldest order first: both of o1, then two of the three of o2 (split off).
    EXPECT_EQ(k.status("o1", "o1-a"), S::inProgress);
    int startedInO2 = 0;
    for (const KitchenLine& line : k.harness.order("o2").lines) {
        if (line.status == S::inProgress && line.productName.trimmed().toLower() == "friet")
            startedInO2 += line.quantity;
    }
    EXPECT_EQ(startedInO2, 2);
    EXPECT_EQ(k.status("o1", "o1-b"), S::pending);
    k.redraw();

    // "busy": 9 typed for a total of 4 takes all 4, which become ready; the confirm reads "Gereed".
    k.totalsMode = QStringLiteral("busy");
    k.redraw();
    k.grid.longPressTotalsRow("Friet", 4, 100, 100, 1280, 720);
    EXPECT_EQ(k.grid.takeConfirmLabel(), "Gereed");
    k.grid.takeKey("CLEAR");
    k.grid.takeKey("9");
    k.grid.takeConfirm();
    EXPECT_EQ(k.status("o1", "o1-a"), S::ready);
    k.redraw();
    EXPECT_TRUE(k.grid.totalsRows().isEmpty());
    EXPECT_EQ(k.grid.totalsEmpty(), "Niets in deze weergave");

    // 0 takes nothing; cancelling neither.
    k.totalsMode = QStringLiteral("todo");
    k.redraw();
    k.grid.longPressTotalsRow("Steak", 1, 100, 100, 1280, 720);
    k.grid.takeKey("BACKSPACE");
    k.grid.takeKey("0");
    k.grid.takeConfirm();
    EXPECT_EQ(k.status("o1", "o1-b"), S::pending);
    k.grid.longPressTotalsRow("Steak", 1, 100, 100, 1280, 720);
    k.grid.takeCancel();
    EXPECT_FALSE(k.grid.takeOpen());
    EXPECT_EQ(k.status("o1", "o1-b"), S::pending);

    // The settings' station filter narrows what is taken, also in a serving mode.
    k.setMode(QStringLiteral("pass"), QStringLiteral("bar"));
    k.grid.longPressTotalsRow("Steak", 1, 100, 100, 1280, 720);
    k.grid.takeConfirm();
    EXPECT_EQ(k.status("o1", "o1-b"), S::pending);
    k.setMode(QStringLiteral("pass"), grill);
    k.grid.longPressTotalsRow("Steak", 1, 100, 100, 1280, 720);
    k.grid.takeConfirm();
    EXPECT_EQ(k.status("o1", "o1-b"), S::inProgress);
}

// The keypad opens with the total; the first digit replaces it, the next ones are appended to it.
TEST(KdsGridModelTotals, TheFirstDigitReplacesTheTotalTheKeypadOpenedWith) {
    GridKitchen k({kdsOrder("o1", 600, "T1", {kdsGridLine("o1-a", "Friet", 4)}),
                   kdsOrder("o2", 300, "T2", {kdsGridLine("o2-a", "Soep", 20)})});
    k.totalsMode = QStringLiteral("todo");
    k.redraw();
    k.grid.longPressTotalsRow("Friet", 4, 900, 400, 1280, 720);
    EXPECT_EQ(k.grid.takeDisplay(), "4 / 4");
    k.grid.takeKey("3");
    EXPECT_EQ(k.grid.takeDisplay(), "3 / 4");
    k.grid.takeConfirm();
    int started = 0;
    for (const KitchenLine& line : k.harness.order("o1").lines)
        if (line.status == S::inProgress)
            started += line.quantity;
    EXPECT_EQ(started, 3);

    k.redraw();
    k.grid.longPressTotalsRow("Soep", 20, 900, 400, 1280, 720);
    k.grid.takeKey("1");
    k.grid.takeKey("2");
    EXPECT_EQ(k.grid.takeDisplay(), "12 / 20");
    k.grid.takeConfirm();
    EXPECT_EQ(k.harness.order("o2").lines.size(), 2u);
}

// A tick of the clock moves the cards' clocks as one change of their rows' clock role: no view is built,
// no row of a card changes otherwise, and the grid's other properties are not touched.
TEST(KdsGridModelCards, ATickMovesOnlyTheClocks) {
    std::vector<KitchenOrder> orders;
    for (int i = 0; i < 30; ++i)
        orders.push_back(kdsOrder(QStringLiteral("o%1").arg(i), 600 - i));
    KdsGridKitchen k(orders);
    QAbstractItemModel* rows = k.grid.cardRows();
    ASSERT_EQ(rows->rowCount(), 30);
    const int built = k.grid.cardViewsBuilt();
    const int version = k.grid.version();
    QSignalSpy changed(&k.grid, &KdsTicketGridModel::changed);
    QSignalSpy rowChanges(rows, &QAbstractItemModel::dataChanged);

    k.grid.setNow(kdsNow().addSecs(1));
    EXPECT_EQ(k.grid.cardViewsBuilt(), built);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_GT(k.grid.version(), version);
    ASSERT_EQ(rowChanges.count(), 1);
    EXPECT_EQ(rowChanges.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(rowChanges.at(0).at(1).toModelIndex().row(), 29);
    EXPECT_EQ(rowChanges.at(0).at(2).value<QList<int>>(), QList<int>{KdsCardRows::klokRole});
    // The oldest ticket (600 s) now reads 10:01.
    EXPECT_EQ(rows->data(rows->index(0, 0), KdsCardRows::klokRole).toMap().value("elapsed").toString(),
              QStringLiteral("10:01"));
    // The same moment again changes nothing.
    k.grid.setNow(kdsNow().addSecs(1));
    EXPECT_EQ(rowChanges.count(), 1);
}

// A bump and a recall cost the rows they change, not every open ticket: with 300 open and the clocks moved
// on since the last redraw, "ALLES KLAAR" on a ticket of three lines is one redraw that removes its row and
// tells all clocks as one change, and builds no view; its recall inserts its row and builds its view alone.
TEST(KdsGridModel, ABumpOrRecallCostsItsOwnRowNotEveryOpenTicket) {
    std::vector<KitchenOrder> orders;
    for (int i = 0; i < 300; ++i) {
        const QString id = QStringLiteral("o%1").arg(i, 3, 10, QLatin1Char('0'));
        orders.push_back(kdsOrder(id, 900 - i, QStringLiteral("B%1").arg(i),
                                  {kdsGridLine(id + QStringLiteral("-a"), QStringLiteral("Friet")),
                                   kdsGridLine(id + QStringLiteral("-b"), QStringLiteral("Kroket")),
                                   kdsGridLine(id + QStringLiteral("-c"), QStringLiteral("Salade"))}));
    }
    GridKitchen k(orders);
    k.totalsShown = false;
    k.followEngine();
    QAbstractItemModel* rows = k.grid.cardRows();
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    QSignalSpy redraws(&k.grid, &KdsTicketGridModel::versionChanged);
    const auto expectOneRow = [&](QSignalSpy& moved, int viewsBuilt, int expectedViews) {
        EXPECT_EQ(redraws.count(), 1);
        EXPECT_EQ(moved.count(), 1);
        EXPECT_EQ(inserted.count() + removed.count(), 1);
        EXPECT_EQ(reset.count(), 0);
        EXPECT_LE(changed.count(), 1);
        EXPECT_EQ(k.grid.cardViewsBuilt() - viewsBuilt, expectedViews);
        for (QSignalSpy* spy : {&changed, &inserted, &removed, &reset, &redraws})
            spy->clear();
    };

    k.now = k.now.addSecs(1);
    int viewsBuilt = k.grid.cardViewsBuilt();
    k.grid.allDone(QStringLiteral("o000"));
    ASSERT_EQ(k.grid.cardCount(), 299);
    expectOneRow(removed, viewsBuilt, 0);
    EXPECT_EQ(rows->data(rows->index(0, 0), KdsCardRows::klokRole).toMap().value("elapsed").toString(),
              "15:00");

    k.now = k.now.addSecs(1);
    viewsBuilt = k.grid.cardViewsBuilt();
    k.controller.unbumpOrder(QStringLiteral("o000"));
    ASSERT_EQ(k.grid.cardCount(), 300);
    expectOneRow(inserted, viewsBuilt, 1);
    EXPECT_EQ(rows->data(rows->index(0, 0), KdsCardRows::klokRole).toMap().value("elapsed").toString(),
              "15:02");
}

// The span a redraw works out again: the cards at either end that hold the very same order (the same
// shared one, not an equal copy) with an unchanged flash stay out of it.
TEST(KdsGridModel, TheChangedSpanLeavesTheSameOrdersAtEitherEndOut) {
    KitchenOrderList before;
    for (int i = 0; i < 6; ++i)
        before.push_back(kdsOrder(QStringLiteral("o%1").arg(i), 600 - i));
    const auto without = [&](std::size_t index) {
        KitchenOrderList list;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (i != index)
                list.push_back(before.shared(i));
        return list;
    };
    const auto replaced = [&](std::size_t index, bool copy) {
        KitchenOrderList list;
        for (std::size_t i = 0; i < before.size(); ++i)
            list.push_back(i != index ? before.shared(i)
                           : copy     ? std::make_shared<const KitchenOrder>(before[i])
                                      : before.shared(i));
        return list;
    };
    const KitchenOrderList inserted = [&] {
        KitchenOrderList list = without(6);
        list.push_back(kdsOrder(QStringLiteral("o9"), 1));
        return list;
    }();
    struct Case {
        const char* name;
        KitchenOrderList after;
        QSet<QString> flashingBefore;
        QSet<QString> flashingAfter;
        KdsCardSpan span;
    };
    const std::vector<Case> cases = {
        {"nothing changed", before, {}, {}, {6, 6, 6}},
        {"the third bumped", without(2), {}, {}, {2, 3, 2}},
        {"one more at the end", inserted, {}, {}, {6, 6, 7}},
        {"an equal copy is another order", replaced(3, true), {}, {}, {3, 4, 4}},
        {"a flash ended after the change", without(1), {"o4"}, {}, {1, 5, 4}},
        {"a flash began before the change", without(4), {}, {"o0"}, {0, 5, 4}},
        {"a flash of an order not shown", replaced(2, false), {}, {"o8"}, {6, 6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KdsCardSpan span = kdsChangedSpan(before, c.after, c.flashingBefore, c.flashingAfter);
        EXPECT_EQ(span.first, c.span.first);
        EXPECT_EQ(span.beforeEnd, c.span.beforeEnd);
        EXPECT_EQ(span.afterEnd, c.span.afterEnd);
    }
}

// A card far from a bump whose flash ends is built again without its flash, in the same redraw as the
// bump; the cards between keep their views.
TEST(KdsGridModel, AFlashThatEndsFarFromABumpRebuildsThatCardAlone) {
    std::vector<KitchenOrder> orders;
    for (int i = 0; i < 40; ++i)
        orders.push_back(kdsOrder(QStringLiteral("o%1").arg(i, 2, 10, QLatin1Char('0')), 900 - i));
    GridKitchen k(orders);
    k.flashing = {QStringLiteral("o30")};
    k.redraw();
    QAbstractItemModel* rows = k.grid.cardRows();
    ASSERT_TRUE(rows->data(rows->index(30, 0), KdsCardRows::viewRole).toMap().value("isNew").toBool());
    const int viewsBuilt = k.grid.cardViewsBuilt();

    k.flashing.clear();
    k.harness.engine.readyAllLines(QStringLiteral("o00"));
    k.redraw();
    ASSERT_EQ(k.grid.cardCount(), 39);
    EXPECT_EQ(k.grid.cardViewsBuilt() - viewsBuilt, 1);
    EXPECT_EQ(rows->data(rows->index(29, 0), KdsCardRows::orderIdRole).toString(), QStringLiteral("o30"));
    EXPECT_FALSE(rows->data(rows->index(29, 0), KdsCardRows::viewRole).toMap().value("isNew").toBool());
}

// The card views held stay within 64 at any count of open tickets, also when every card is read
// (a scroll through all columns); a card read last keeps its view, and a card far off screen gets its view
// again, built anew, when it is read. With every ticket served no view is held.
TEST(KdsGridModel, TheViewsHeldAreBoundedAtAnyCountAndGoWithTheTickets) {
    for (const int open : {10, 300}) {
        SCOPED_TRACE(open);
        std::vector<KitchenOrder> orders;
        for (int i = 0; i < open; ++i)
            orders.push_back(kdsOrder(QStringLiteral("o%1").arg(i, 4, 10, QLatin1Char('0')), 3000 - i));
        GridKitchen k(orders);
        const int kept = 64;
        EXPECT_EQ(k.grid.cardViewsHeld(), std::min(open, kept));
        QAbstractItemModel* rows = k.grid.cardRows();
        ASSERT_EQ(rows->rowCount(), open);
        for (int row = 0; row < open; ++row)
            ASSERT_FALSE(rows->data(rows->index(row, 0), KdsCardRows::viewRole).toMap().isEmpty()) << row;
        EXPECT_EQ(k.grid.cardViewsHeld(), std::min(open, kept));

        const int built = k.grid.cardViewsBuilt();
        const QVariantMap last = rows->data(rows->index(open - 1, 0), KdsCardRows::viewRole).toMap();
        EXPECT_EQ(k.grid.cardViewsBuilt(), built);
        const QVariantMap first = rows->data(rows->index(0, 0), KdsCardRows::viewRole).toMap();
        EXPECT_EQ(k.grid.cardViewsBuilt(), built + (open > kept ? 1 : 0));
        EXPECT_EQ(first.value("orderId").toString(), QStringLiteral("o0000"));
        EXPECT_EQ(last.value("orderId").toString(),
                  QStringLiteral("o%1").arg(open - 1, 4, 10, QLatin1Char('0')));

        for (const KitchenOrder& order : orders) {
            for (const KitchenLine& line : order.lines)
                k.harness.engine.readyLine(order.kitchenOrderId, line.kitchenLineId);
            k.harness.engine.serveOrder(order.kitchenOrderId);
        }
        k.redraw();
        EXPECT_EQ(k.grid.cardCount(), 0);
        EXPECT_EQ(k.grid.cardViewsHeld(), 0);
    }
}

} // namespace kds_grid_model_test
