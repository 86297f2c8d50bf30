// The ticket grid on screen over a real kitchen engine: eight tickets placed top to bottom in columns as the
// column layout says, a very long ticket held to the column's height with its lines scrolling inside, taps on
// lines in every bump mode, the line menu with the partial-ready dialog, the full-ticket dialog, the totals
// panel with the take-quantity keypad, screenshots in light and dark, and the cards built after bumps,
// recalls and tickets sorted in ahead.

#include "app/kds/kds_kolom_scherm_state.h"
#include "app/kds/kds_test_orders.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_grid_screen_test {

using namespace venquil::kds_test_orders;
using venquil::testing::QmlScreenHarness;
using S = KitchenLineStatus;

const QByteArray& gridScreen() {
    static const QByteArray source = R"(
import QtQuick
import Venquil.Theme
import Venquil.Kds
Rectangle {
    id: screen
    required property KdsTicketGridModel grid
    property bool donker: false
    color: Theme.background
    Binding {
        target: Theme
        property: "dark"
        value: screen.donker
    }
    KdsOrderGrid {
        anchors.fill: parent
        grid: screen.grid
    }
}
)";
    return source;
}

// Eight tickets of different lengths and ages: two tables, counter orders, a long one and fresh ones.
std::vector<KitchenOrder> eightTickets() {
    std::vector<KitchenOrder> orders;
    orders.push_back(kdsTableOrder("t12", "12", "345", 800));
    orders.back().lines = {kdsGridLine("t12-a", "Biefstuk", 2), kdsGridLine("t12-b", "Friet", 3),
                           kdsGridLine("t12-c", "Salade")};
    orders.push_back(kdsCounterOrder("a17", "A17", "Jansen", 620));
    orders.back().lines = {kdsGridLine("a17-a", "Burger", 1), kdsGridLine("a17-b", "Friet", 1)};
    orders.push_back(kdsTableOrder("t4", "4", "101", 500));
    orders.back().lines = {kdsGridLine("t4-a", "Tomatensoep", 2), kdsGridLine("t4-b", "Carpaccio", 1),
                           kdsGridLine("t4-c", "Zalm", 1), kdsGridLine("t4-d", "Risotto", 2),
                           kdsGridLine("t4-e", "Friet", 2)};
    orders.push_back(kdsOrder("b9", 400, "B9", {kdsGridLine("b9-a", "Pizza margherita", 2)}));
    orders.push_back(
        kdsOrder("b10", 300, "B10", {kdsGridLine("b10-a", "Kipsaté", 1), kdsGridLine("b10-b", "Nasi", 1)}));
    orders.push_back(kdsTableOrder("t7", "7", "212", 200));
    orders.back().lines = {kdsGridLine("t7-a", "Dame blanche", 4), kdsGridLine("t7-b", "Koffie", 4)};
    orders.push_back(kdsOrder("b11", 120, "B11",
                              {kdsGridLine("b11-a", "Friet", 1), kdsGridLine("b11-b", "Kroket", 2),
                               kdsGridLine("b11-c", "Frikandel", 1)}));
    orders.push_back(kdsOrder("b12", 30, "B12", {kdsGridLine("b12-a", "Tosti", 1)}));
    return orders;
}

// The first item below `root` (itself included) with that objectName.
QQuickItem* childNamed(QQuickItem* root, const QString& name) {
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = childNamed(child, name))
            return found;
    return nullptr;
}

// Qt's own messages about layouts that do not settle (binding loops, polish loops), caught while a test
// runs; every other message goes on as before.
QStringList gLoopMessages;
QtMessageHandler gPreviousHandler = nullptr;
void catchLoops(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QStringLiteral("loop"), Qt::CaseInsensitive))
        gLoopMessages.append(message);
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
}
struct LoopWatch {
    LoopWatch() {
        gLoopMessages.clear();
        gPreviousHandler = qInstallMessageHandler(catchLoops);
    }
    ~LoopWatch() { qInstallMessageHandler(gPreviousHandler); }
    LoopWatch(const LoopWatch&) = delete;
    LoopWatch& operator=(const LoopWatch&) = delete;
};

// A long press on the item's centre, held past the press-and-hold time.
void longPress(QmlScreenHarness& screen, const QString& objectName) {
    QQuickItem* item = screen.find(objectName);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mousePress(&screen.view(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::qWait(900);
    QTest::mouseRelease(&screen.view(), Qt::LeftButton, Qt::NoModifier, centre);
    screen.settle();
}

struct GridScreen {
    KdsGridKitchen kitchen;
    QmlScreenHarness screen;

    explicit GridScreen(std::vector<KitchenOrder> orders, QSize size = QmlScreenHarness::kDefaultSize)
        : kitchen(orders, QStringLiteral("ready")), screen(size) {
        kitchen.totalsShown = false;
        kitchen.followEngine();
        kitchen.redraw();
    }

    bool load() {
        if (!screen.loadInline(gridScreen(), {{"grid", QVariant::fromValue<QObject*>(&kitchen.grid)}}))
            return false;
        // New cards grow to their width over 400 ms.
        QTest::qWait(600);
        screen.settle();
        return true;
    }

    KdsKolomSchermState* columns() const {
        QQuickItem* area = screen.find("kds-kolom-scherm");
        return area ? qobject_cast<KdsKolomSchermState*>(area->property("kolomState").value<QObject*>())
                    : nullptr;
    }
};

// The card of the ticket at `index`, scrolled to when its column is too far from the view for it to be built.
QQuickItem* builtCard(GridScreen& g, int index, const QString& id) {
    const QString name = QStringLiteral("kds-order-card-") + id;
    if (QQuickItem* card = g.screen.find(name))
        return card;
    KdsKolomSchermState* columns = g.columns();
    QQuickItem* scroll = g.screen.find("kds-kolommen-scroll");
    const int column = columns->plaatsing().kolom.at(static_cast<std::size_t>(index));
    scroll->setProperty("contentX", columns->kolomOffset(column, scroll->property("maxOffset").toDouble()));
    g.screen.waitFor([&] { return g.screen.find(name) != nullptr; });
    g.screen.settle();
    return g.screen.find(name);
}

TEST(KdsGridScreen, CardsStandInTheirColumnsAndTheStripCountsTheRest) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    GridScreen g(eightTickets());
    ASSERT_TRUE(g.load()) << g.screen.errors().toStdString();
    g.screen.settle();
    KdsKolomSchermState* columns = g.columns();
    ASSERT_NE(columns, nullptr);
    // 1280 wide, automatic: three columns of (1280 - 24 - 24) / 3.
    EXPECT_EQ(columns->opScherm(), 3);
    EXPECT_DOUBLE_EQ(columns->kaartBreedte(), (1280.0 - 48) / 3);

    QQuickItem* layer = g.screen.find("kds-kolommen");
    ASSERT_NE(layer, nullptr);
    const QStringList ids = g.kitchen.grid.orderIds();
    ASSERT_EQ(ids.size(), 8);
    EXPECT_EQ(ids.first(), "t12"); // oldest first
    EXPECT_EQ(ids.last(), "b12");
    std::vector<double> heights;
    for (int i = 0; i < ids.size(); ++i) {
        QQuickItem* card = g.screen.find("kds-order-card-" + ids[i]);
        ASSERT_NE(card, nullptr) << ids[i].toStdString();
        EXPECT_DOUBLE_EQ(card->width(), columns->kaartBreedte());
        EXPECT_GT(card->height(), 0);
        heights.push_back(card->height());
    }
    // The placement is the column rule over the cards' heights, and the cards stand where it says.
    const KdsKolomPlaatsing expected = kdsPlaatsKaarten(
        heights, columns->kaartBreedte(), kdsKolomLayoutHoogte(720, columns->strookZichtbaar()));
    EXPECT_EQ(columns->plaatsing().kolom, expected.kolom);
    for (int i = 0; i < ids.size(); ++i) {
        QQuickItem* card = g.screen.find("kds-order-card-" + ids[i]);
        const QPointF at = card->mapToItem(layer, QPointF(0, 0));
        const std::size_t n = static_cast<std::size_t>(i);
        EXPECT_NEAR(at.x(), expected.kolom[n] * (columns->kaartBreedte() + 12), 0.5) << i;
        EXPECT_NEAR(at.y(), expected.positie[n].y(), 0.5) << i;
        if (i > 0 && expected.kolom[n] == expected.kolom[n - 1]) {
            EXPECT_GT(at.y(), 0) << i; // below the previous card of its column
        }
    }
    EXPECT_GE(expected.kolommen, 2);

    // With more columns in use than on screen, the right button counts the tickets behind it.
    if (expected.kolommen > 3) {
        EXPECT_TRUE(g.screen.isShown("kds-kolom-rechts"));
        EXPECT_FALSE(g.screen.isShown("kds-kolom-links"));
        const int right = static_cast<int>(columns->rechts().size());
        EXPECT_EQ(g.screen.property("kds-kolom-rechts-label", "text").toString(),
                  g.kitchen.grid.bonnenAantal(right));
    } else {
        EXPECT_FALSE(g.screen.isShown("kds-kolom-strook"));
    }
    g.screen.saveScreenshot("kds-grid-light");
    g.screen.root()->setProperty("donker", true);
    QTest::qWait(600); // the theme fades
    g.screen.settle();
    g.screen.saveScreenshot("kds-grid-dark");
}

// One very long ticket, the oldest, and three short ones: the long card stands alone in the first column,
// exactly as high as the column allows, with its button in view and its lines scrolling inside it; the
// short cards keep their own height in the next column.
std::vector<KitchenOrder> oneLongTicket() {
    std::vector<KitchenOrder> orders;
    std::vector<KitchenLine> lines;
    const char* products[] = {"Biefstuk", "Friet",   "Salade",  "Tomatensoep", "Carpaccio",
                              "Zalm",     "Risotto", "Kipsaté", "Nasi",        "Kroket"};
    for (int i = 0; i < 30; ++i) {
        lines.push_back(
            kdsGridLine(QStringLiteral("lang-%1").arg(i), QString::fromUtf8(products[i % 10]), 1 + i % 3));
        // Notes that wrap: the lines' height depends on their width.
        if (i % 4 == 0)
            lines.back().notes = QStringLiteral("Zonder ui, saus apart en graag heel goed doorbakken a.u.b.");
    }
    orders.push_back(kdsOrder("lang", 700, "B1", lines));
    orders.push_back(kdsOrder("b2", 400, "B2", {kdsGridLine("b2-a", "Pizza margherita", 2)}));
    orders.push_back(
        kdsOrder("b3", 300, "B3", {kdsGridLine("b3-a", "Burger", 1), kdsGridLine("b3-b", "Friet", 1)}));
    orders.push_back(kdsOrder("b4", 60, "B4", {kdsGridLine("b4-a", "Tosti", 1)}));
    return orders;
}

TEST(KdsGridScreen, LongTicketKeepsToTheColumnHeightAndScrollsItsLines) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    struct Case {
        const char* name;
        QSize size;
        bool strip;   // more columns in use than on screen
        double limit; // the area's height less the margins (and the strip)
    };
    const Case cases[] = {{"kds-grid-long-ticket", QSize(1280, 720), false, 720 - 24},
                          {"kds-grid-long-ticket-strip", QSize(420, 560), true, 560 - 24 - 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopWatch watch;
        GridScreen g(oneLongTicket(), c.size);
        ASSERT_TRUE(g.load()) << g.screen.errors().toStdString();
        KdsKolomSchermState* columns = g.columns();
        ASSERT_NE(columns, nullptr);
        EXPECT_EQ(columns->strookZichtbaar(), c.strip);
        EXPECT_DOUBLE_EQ(columns->kaartHoogteLimiet(), c.limit);
        const std::vector<int> placed = columns->plaatsing().kolom;
        ASSERT_EQ(placed.size(), 4u);
        EXPECT_EQ(placed[0], 0);
        EXPECT_EQ(placed[1], 1); // the long ticket fills its column alone

        QQuickItem* card = g.screen.find("kds-order-card-lang");
        ASSERT_NE(card, nullptr);
        EXPECT_DOUBLE_EQ(card->height(), c.limit);
        QQuickItem* lines = childNamed(card, "kds-kaart-regels-scroll");
        ASSERT_NE(lines, nullptr);
        EXPECT_TRUE(lines->property("interactive").toBool());
        EXPECT_GT(lines->property("contentHeight").toDouble(), lines->height());
        // The button stays at the foot of the card, under the scrolling lines.
        QQuickItem* button = childNamed(card, "kds-kaart-knop");
        ASSERT_NE(button, nullptr);
        const QRectF buttonInCard =
            button->mapRectToItem(card, QRectF(0, 0, button->width(), button->height()));
        EXPECT_GE(buttonInCard.top(), lines->mapToItem(card, QPointF(0, lines->height())).y());
        EXPECT_LE(buttonInCard.bottom(), card->height());

        // A short ticket is as high as its content and does not scroll.
        int index = 1;
        for (const char* id : {"b2", "b3", "b4"}) {
            QQuickItem* shortCard = builtCard(g, index++, QString::fromLatin1(id));
            ASSERT_NE(shortCard, nullptr) << id;
            EXPECT_LT(shortCard->height(), c.limit / 2) << id;
            QQuickItem* shortLines = childNamed(shortCard, "kds-kaart-regels-scroll");
            ASSERT_NE(shortLines, nullptr) << id;
            EXPECT_FALSE(shortLines->property("interactive").toBool()) << id;
            EXPECT_DOUBLE_EQ(shortLines->property("contentHeight").toDouble(), shortLines->height()) << id;
        }
        // Back to the first column; its card may have been built anew.
        g.screen.find("kds-kolommen-scroll")->setProperty("contentX", 0);
        ASSERT_TRUE(g.screen.waitFor([&] { return g.screen.find("kds-order-card-lang") != nullptr; }));
        g.screen.settle();
        card = g.screen.find("kds-order-card-lang");
        lines = childNamed(card, "kds-kaart-regels-scroll");
        ASSERT_NE(lines, nullptr);
        g.screen.saveScreenshot(QString::fromLatin1(c.name));

        // Dragging up inside the long card scrolls its lines; the card and the columns stay where they are.
        const QPointF from = lines->mapToScene(QPointF(lines->width() / 2, lines->height() * 0.8));
        QTest::mousePress(&g.screen.view(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(&g.screen.view(), (from - QPointF(0, step * lines->height() * 0.06)).toPoint(),
                             16);
        }
        QTest::mouseRelease(&g.screen.view(), Qt::LeftButton, Qt::NoModifier,
                            (from - QPointF(0, lines->height() * 0.6)).toPoint(), 16);
        ASSERT_TRUE(g.screen.waitFor([&] { return lines->property("contentY").toDouble() > 0; }));
        g.screen.settle();
        EXPECT_DOUBLE_EQ(card->height(), c.limit);
        EXPECT_EQ(columns->plaatsing().kolom, placed);
        EXPECT_DOUBLE_EQ(g.screen.find("kds-kolommen-scroll")->property("contentX").toDouble(), 0);
        QTest::qWait(400); // the fling comes to rest
        g.screen.saveScreenshot(QString::fromLatin1(c.name) + "-scrolled");

        // A wheel notch over the long card scrolls its lines while they can move; at their end the wheel
        // moves the columns (where there are columns to move to).
        QQuickItem* scroll = g.screen.find("kds-kolommen-scroll");
        const QPoint overLines =
            lines->mapToScene(QPointF(lines->width() / 2, lines->height() / 2)).toPoint();
        const auto notch = [&](int delta) {
            QWheelEvent wheel(overLines, g.screen.view().mapToGlobal(overLines), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&g.screen.view(), &wheel);
        };
        const double before = lines->property("contentY").toDouble();
        notch(120);
        EXPECT_DOUBLE_EQ(lines->property("contentY").toDouble(), std::max(0.0, before - kKdsKaartWielStap));
        EXPECT_DOUBLE_EQ(scroll->property("contentX").toDouble(), 0);
        const double end = lines->property("contentHeight").toDouble() - lines->height();
        lines->setProperty("contentY", end);
        notch(-120);
        EXPECT_DOUBLE_EQ(lines->property("contentY").toDouble(), end);
        if (c.strip) {
            ASSERT_TRUE(g.screen.waitFor([&] { return columns->eersteZichtbareKolom() == 1; }));
        } else {
            EXPECT_EQ(columns->eersteZichtbareKolom(), 0);
        }

        EXPECT_TRUE(g.screen.errors().isEmpty()) << g.screen.errors().toStdString();
        EXPECT_TRUE(gLoopMessages.isEmpty()) << gLoopMessages.join(QLatin1Char('\n')).toStdString();
    }
}

// Four tickets of 8 to 11 lines whose names and notes wrap, the tallest close to the column's height: each
// card settles once, within the limit, and a steady screen places nothing anew.
TEST(KdsGridScreen, TicketsNearTheHeightLimitSettle) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    std::vector<KitchenOrder> orders;
    for (int o = 0; o < 4; ++o) {
        std::vector<KitchenLine> lines;
        for (int i = 0; i < 8 + o; ++i) {
            const QString name = QStringLiteral("Product met een naam van %1 tekens").arg(i * 3 + o);
            lines.push_back(
                kdsGridLine(QStringLiteral("o%1-%2").arg(o).arg(i), name.left(10 + (i * 7 + o * 5) % 38)));
            if (i % 4 == 0)
                lines.back().notes = QStringLiteral("zonder ui en met extra saus apart erbij alstublieft");
        }
        orders.push_back(
            kdsOrder(QStringLiteral("o%1").arg(o), 600 - o * 10, QStringLiteral("B%1").arg(o), lines));
    }
    for (const QSize size : {QmlScreenHarness::kDefaultSize, QSize(420, 560)}) {
        SCOPED_TRACE(size.width());
        LoopWatch watch;
        GridScreen g(orders, size);
        ASSERT_TRUE(g.load()) << g.screen.errors().toStdString();
        KdsKolomSchermState* columns = g.columns();
        ASSERT_NE(columns, nullptr);
        QSignalSpy placed(columns, &KdsKolomSchermState::changed);
        QTest::qWait(300);
        EXPECT_EQ(placed.size(), 0);
        for (int o = 0; o < 4; ++o) {
            QQuickItem* card = builtCard(g, o, QStringLiteral("o%1").arg(o));
            ASSERT_NE(card, nullptr) << o;
            EXPECT_LE(card->height(), columns->kaartHoogteLimiet()) << o;
        }
        g.screen.saveScreenshot(QStringLiteral("kds-grid-near-limit-%1").arg(size.width()));
        EXPECT_TRUE(g.screen.errors().isEmpty()) << g.screen.errors().toStdString();
        EXPECT_TRUE(gLoopMessages.isEmpty()) << gLoopMessages.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(KdsGridScreen, FewerColumnsThanTicketsScrollByTheStrip) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // Narrow and low: one column on screen, so the tickets spread over several columns.
    GridScreen g(eightTickets(), QSize(420, 520));
    ASSERT_TRUE(g.load()) << g.screen.errors().toStdString();
    g.screen.settle();
    KdsKolomSchermState* columns = g.columns();
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->opScherm(), 1);
    ASSERT_TRUE(g.screen.isShown("kds-kolom-rechts"));
    EXPECT_FALSE(g.screen.isShown("kds-kolom-links"));
    // The oldest ticket (800 s) is not behind the right button; the others there are younger than 720 s.
    ASSERT_TRUE(g.screen.click("kds-kolom-rechts"));
    ASSERT_TRUE(g.screen.waitFor([&] { return columns->eersteZichtbareKolom() == 1; }));
    ASSERT_TRUE(g.screen.waitFor([&] { return g.screen.isShown("kds-kolom-links"); }));
    QQuickItem* scroll = g.screen.find("kds-kolommen-scroll");
    ASSERT_TRUE(g.screen.waitFor(
        [&] { return std::abs(scroll->property("contentX").toDouble() - columns->stap()) < 0.5; }));
    EXPECT_EQ(g.screen.property("kds-kolom-links-label", "text").toString(),
              g.kitchen.grid.bonnenAantal(static_cast<int>(columns->links().size())));
    // The left group holds the 800-second ticket: the button is red.
    QQuickItem* left = g.screen.find("kds-kolom-links");
    EXPECT_EQ(left->property("color").value<QColor>(), QColor::fromRgba(0xFFC62828));
    g.screen.saveScreenshot("kds-grid-strip");

    // A wheel notch upwards goes back one column.
    const QPoint centre = scroll->mapToScene(QPointF(scroll->width() / 2, scroll->height() / 2)).toPoint();
    QWheelEvent wheel(centre, g.screen.view().mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&g.screen.view(), &wheel);
    ASSERT_TRUE(g.screen.waitFor([&] { return columns->eersteZichtbareKolom() == 0; }));
}

TEST(KdsGridScreen, TapsBumpLinesInEveryMode) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    GridScreen g({kdsOrder("o1", 200, "B1",
                           {kdsGridLine("o1-a", "Friet", 1), kdsGridLine("o1-b", "Kroket", 1),
                            kdsGridLine("o1-c", "Soep", 1)})});
    ASSERT_TRUE(g.load()) << g.screen.errors().toStdString();
    KdsGridKitchen& k = g.kitchen;

    // "ready": pending starts, in preparation becomes ready, a ready line does nothing.
    ASSERT_TRUE(g.screen.click("kds-regel-o1-a"));
    EXPECT_EQ(k.status("o1", "o1-a"), S::inProgress);
    ASSERT_TRUE(g.screen.click("kds-regel-o1-a"));
    EXPECT_EQ(k.status("o1", "o1-a"), S::ready);
    ASSERT_TRUE(g.screen.click("kds-regel-o1-a"));
    EXPECT_EQ(k.status("o1", "o1-a"), S::ready);

    // "served" starts and readies too.
    k.setMode("served");
    ASSERT_TRUE(g.screen.click("kds-regel-o1-b"));
    ASSERT_TRUE(g.screen.click("kds-regel-o1-b"));
    EXPECT_EQ(k.status("o1", "o1-b"), S::ready);

    // "expedite" stages a ready line.
    k.setMode("expedite");
    ASSERT_TRUE(g.screen.click("kds-regel-o1-a"));
    EXPECT_EQ(k.status("o1", "o1-a"), S::staged);

    // "runner" serves a staged line and leaves a ready one.
    k.setMode("runner");
    ASSERT_TRUE(g.screen.click("kds-regel-o1-b"));
    EXPECT_EQ(k.status("o1", "o1-b"), S::ready);
    ASSERT_TRUE(g.screen.click("kds-regel-o1-a"));
    EXPECT_EQ(k.status("o1", "o1-a"), S::served);

    // "pass" serves a ready line.
    k.setMode("pass");
    ASSERT_TRUE(g.screen.click("kds-regel-o1-b"));
    EXPECT_EQ(k.status("o1", "o1-b"), S::served);
    EXPECT_EQ(k.status("o1", "o1-c"), S::pending);
}

TEST(KdsGridScreen, LineMenuOpensThePartialReadyDialog) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    GridScreen g({kdsOrder("o1", 200, "B1", {kdsGridLine("o1-a", "Friet", 3), kdsGridLine("o1-b", "Cola")})});
    ASSERT_TRUE(g.load()) << g.screen.errors().toStdString();
    KdsGridKitchen& k = g.kitchen;

    longPress(g.screen, "kds-regel-o1-a");
    ASSERT_TRUE(g.screen.waitFor([&] { return g.screen.isShown("kds-regelmenu"); }));
    EXPECT_EQ(g.screen.property("kds-regelmenu-kop", "text").toString(),
              QString::fromUtf8("3\u00D7 Friet \u00B7 Nog niet gestart"));
    EXPECT_TRUE(g.screen.isShown("kds-regelmenu-partial"));
    EXPECT_TRUE(g.screen.isShown("kds-regelmenu-hold"));
    EXPECT_EQ(g.screen.find("kds-regelmenu-revert"), nullptr);
    // The long press did not also tap the line.
    EXPECT_EQ(k.status("o1", "o1-a"), S::pending);
    g.screen.saveScreenshot("kds-grid-line-menu");

    ASSERT_TRUE(g.screen.click("kds-regelmenu-partial"));
    ASSERT_TRUE(g.screen.waitFor([&] { return g.screen.isShown("kds-deel-gereed"); }));
    EXPECT_FALSE(k.grid.menuOpen());
    EXPECT_EQ(g.screen.property("kds-deel-gereed-aantal", "text").toString(), "0 / 3");
    EXPECT_FALSE(g.screen.click("kds-deel-gereed-min")); // disabled at 0
    ASSERT_TRUE(g.screen.click("kds-deel-gereed-plus"));
    ASSERT_TRUE(g.screen.click("kds-deel-gereed-plus"));
    EXPECT_EQ(g.screen.property("kds-deel-gereed-aantal", "text").toString(), "2 / 3");
    g.screen.saveScreenshot("kds-grid-partial-ready");
    ASSERT_TRUE(g.screen.click("kds-deel-gereed-opslaan"));
    ASSERT_TRUE(g.screen.waitFor([&] { return !g.screen.isShown("kds-deel-gereed"); }));
    EXPECT_EQ(k.harness.line("o1", "o1-a").preparedQuantity, 2);
    EXPECT_EQ(k.status("o1", "o1-a"), S::inProgress);

    // Hold from the menu.
    longPress(g.screen, "kds-regel-o1-b");
    ASSERT_TRUE(g.screen.waitFor([&] { return g.screen.isShown("kds-regelmenu-hold"); }));
    EXPECT_FALSE(g.screen.isShown("kds-regelmenu-partial")); // quantity 1
    ASSERT_TRUE(g.screen.click("kds-regelmenu-hold"));
    EXPECT_EQ(k.status("o1", "o1-b"), S::onHold);
}

TEST(KdsGridScreen, FullTicketShowsEveryStationReadOnly) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    GridScreen g({kdsOrder("o1", 200, "B1",
                           {kdsGridLine("o1-a", "Steak", 1, "grill"), kdsGridLine("o1-b", "Cola", 1, "bar"),
                            kdsGridLine("o1-c", "Bier", 2, "bar")})});
    g.kitchen.setMode("ready", QStringLiteral("grill"));
    ASSERT_TRUE(g.load()) << g.screen.errors().toStdString();
    // The grill's card shows only the steak; its head opens the whole ticket.
    EXPECT_NE(g.screen.find("kds-regel-o1-a"), nullptr);
    EXPECT_EQ(g.screen.find("kds-regel-o1-b"), nullptr);
    ASSERT_TRUE(g.screen.click("kds-kaart-kop"));
    ASSERT_TRUE(g.screen.waitFor([&] { return g.screen.isShown("kds-volledige-bon"); }));
    QQuickItem* full = g.screen.find("kds-volledige-bon-kaart");
    ASSERT_NE(full, nullptr);
    EXPECT_DOUBLE_EQ(full->width(), 460);
    EXPECT_TRUE(g.kitchen.grid.fullTicketView()["readOnly"].toBool());
    EXPECT_NE(g.screen.find("kds-regel-o1-b"), nullptr); // now inside the dialog
    g.screen.saveScreenshot("kds-grid-full-ticket");
    ASSERT_TRUE(g.screen.click("kds-volledige-bon-sluiten"));
    ASSERT_TRUE(g.screen.waitFor([&] { return !g.screen.isShown("kds-volledige-bon"); }));
    EXPECT_FALSE(g.kitchen.grid.fullTicketOpen());
}

TEST(KdsGridScreen, TotalsPanelChipsRowsAndTakeQuantity) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    GridScreen g({kdsOrder("o1", 300, "B1", {kdsGridLine("o1-a", "Friet", 2), kdsGridLine("o1-b", "Kroket")}),
                  kdsOrder("o2", 100, "B2", {kdsGridLine("o2-a", "Friet", 3)})});
    KdsGridKitchen& k = g.kitchen;
    k.totalsShown = true;
    k.redraw();
    ASSERT_TRUE(g.load()) << g.screen.errors().toStdString();
    ASSERT_TRUE(g.screen.isShown("kds-totalen"));
    EXPECT_DOUBLE_EQ(g.screen.find("kds-totalen")->width(), 320);
    EXPECT_EQ(g.screen.property("kds-totalen-titel", "text").toString(), "Totalen");
    EXPECT_EQ(g.screen.property("kds-totalen-rij-0-naam", "text").toString(), "Friet");
    EXPECT_EQ(g.screen.property("kds-totalen-rij-0-totaal", "text").toString(), QString::fromUtf8("5\u00D7"));
    // The columns leave the panel its width.
    EXPECT_DOUBLE_EQ(g.columns()->breedte(), 1280 - 320);

    // "todo": a long press on the Friet row opens the keypad with the whole count.
    ASSERT_TRUE(g.screen.click("kds-totalen-modus-todo"));
    EXPECT_EQ(k.totalsMode, "todo");
    longPress(g.screen, "kds-totalen-rij-0");
    ASSERT_TRUE(g.screen.waitFor([&] { return g.screen.isShown("kds-take-paneel"); }));
    EXPECT_EQ(g.screen.property("kds-take-display", "text").toString(), "5 / 5");
    g.screen.saveScreenshot("kds-grid-totals-take");
    ASSERT_TRUE(g.screen.click("kds-take-clear"));
    EXPECT_FALSE(g.screen.click("kds-take-bevestigen")); // nothing typed
    ASSERT_TRUE(g.screen.click("kds-take-3"));
    ASSERT_TRUE(g.screen.click("kds-take-bevestigen"));
    ASSERT_TRUE(g.screen.waitFor([&] { return !g.screen.isShown("kds-take-paneel"); }));
    // Oldest order first: both of o1, then one of o2.
    EXPECT_EQ(k.status("o1", "o1-a"), S::inProgress);
    EXPECT_EQ(k.status("o1", "o1-b"), S::pending);
    EXPECT_EQ(g.screen.property("kds-totalen-rij-0-totaal", "text").toString(), QString::fromUtf8("2\u00D7"));

    // The physical keyboard: Backspace, a digit and Enter take one; Escape closes without taking.
    longPress(g.screen, "kds-totalen-rij-0");
    ASSERT_TRUE(g.screen.waitFor([&] { return g.screen.isShown("kds-take-paneel"); }));
    EXPECT_EQ(g.screen.property("kds-take-display", "text").toString(), "2 / 2");
    QTest::keyClick(&g.screen.view(), Qt::Key_Backspace);
    g.screen.typeKeys(QStringLiteral("1"));
    EXPECT_EQ(g.screen.property("kds-take-display", "text").toString(), "1 / 2");
    QTest::keyClick(&g.screen.view(), Qt::Key_Return);
    ASSERT_TRUE(g.screen.waitFor([&] { return !g.screen.isShown("kds-take-paneel"); }));
    EXPECT_EQ(g.screen.property("kds-totalen-rij-0-totaal", "text").toString(), QString::fromUtf8("1\u00D7"));
    longPress(g.screen, "kds-totalen-rij-0");
    ASSERT_TRUE(g.screen.waitFor([&] { return g.screen.isShown("kds-take-paneel"); }));
    QTest::keyClick(&g.screen.view(), Qt::Key_Escape);
    ASSERT_TRUE(g.screen.waitFor([&] { return !g.screen.isShown("kds-take-paneel"); }));
    EXPECT_EQ(g.screen.property("kds-totalen-rij-0-totaal", "text").toString(), QString::fromUtf8("1\u00D7"));

    // "all": rows do not react to a long press.
    ASSERT_TRUE(g.screen.click("kds-totalen-modus-all"));
    longPress(g.screen, "kds-totalen-rij-0");
    EXPECT_FALSE(k.grid.takeOpen());
}

// A digit typed on the keypad that opened with the whole count replaces it: 3 on "4 / 4" takes 3.
TEST(KdsGridScreen, ADigitTypedOnTheOpenedTotalTakesThatMany) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        GridScreen g({kdsOrder("o1", 300, "B1", {kdsGridLine("o1-a", "Friet", 4)})}, size);
        KdsGridKitchen& k = g.kitchen;
        k.totalsShown = true;
        k.totalsMode = QStringLiteral("todo");
        k.redraw();
        ASSERT_TRUE(g.load()) << g.screen.errors().toStdString();
        longPress(g.screen, "kds-totalen-rij-0");
        ASSERT_TRUE(g.screen.waitFor([&] { return g.screen.isShown("kds-take-paneel"); }));
        EXPECT_EQ(g.screen.property("kds-take-display", "text").toString(), "4 / 4");
        g.screen.typeKeys(QStringLiteral("3"));
        EXPECT_EQ(g.screen.property("kds-take-display", "text").toString(), "3 / 4");
        g.screen.saveScreenshot(QStringLiteral("kds-take-typed-%1").arg(size.width()));
        QTest::keyClick(&g.screen.view(), Qt::Key_Return);
        ASSERT_TRUE(g.screen.waitFor([&] { return !g.screen.isShown("kds-take-paneel"); }));
        EXPECT_EQ(g.screen.property("kds-totalen-rij-0-totaal", "text").toString(),
                  QString::fromUtf8("1\u00D7"));
    }
}

// One more ticket adds one card and builds one view; a change to one order rebuilds that card's view only:
// the other cards are neither built again nor handed a new view, whatever the clock does meanwhile.
TEST(KdsGridScreen, OneMoreTicketOrOneChangedOrderTouchesOneCard) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // Five tickets in two columns: the new one takes the third, so the columns keep their measures.
    std::vector<KitchenOrder> five = eightTickets();
    five.resize(5);
    GridScreen g(five);
    ASSERT_TRUE(g.load()) << g.screen.errors().toStdString();
    KdsGridKitchen& k = g.kitchen;
    const QStringList ids = k.grid.orderIds();
    std::vector<QPointer<QQuickItem>> cards;
    std::vector<std::unique_ptr<QSignalSpy>> views;
    for (const QString& id : ids) {
        QQuickItem* card = g.screen.find(QStringLiteral("kds-order-card-") + id);
        ASSERT_NE(card, nullptr) << id.toStdString();
        cards.emplace_back(card);
        views.push_back(std::make_unique<QSignalSpy>(card, SIGNAL(viewChanged())));
    }
    const auto viewsHandedOn = [&](const QString& except) {
        QStringList touched;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            EXPECT_TRUE(cards[i]) << ids[static_cast<qsizetype>(i)].toStdString() << " was built again";
            if (views[i]->count() > 0 && ids[static_cast<qsizetype>(i)] != except)
                touched.push_back(ids[static_cast<qsizetype>(i)]);
            views[i]->clear();
        }
        return touched;
    };

    const int builtBefore = k.grid.cardViewsBuilt();
    kdsFeed(k.harness.engine, {kdsOrder("b13", 5, "B13", {kdsGridLine("b13-a", "Soep", 1)})});
    g.screen.settle();
    ASSERT_NE(g.screen.find("kds-order-card-b13"), nullptr);
    EXPECT_EQ(k.grid.cardViewsBuilt(), builtBefore + 1);
    EXPECT_EQ(viewsHandedOn(QString()), QStringList());

    // A tap starts a line of one order: that card alone takes a new view.
    const int builtBeforeTap = k.grid.cardViewsBuilt();
    k.grid.tapLine(QStringLiteral("a17"), QStringLiteral("a17-a"));
    g.screen.settle();
    ASSERT_EQ(k.status("a17", "a17-a"), S::inProgress);
    EXPECT_EQ(k.grid.cardViewsBuilt(), builtBeforeTap + 1);
    EXPECT_EQ(viewsHandedOn(QStringLiteral("a17")), QStringList());

    // A redraw with nothing changed builds no view at all.
    k.redraw();
    g.screen.settle();
    EXPECT_EQ(k.grid.cardViewsBuilt(), builtBeforeTap + 1);
    EXPECT_EQ(viewsHandedOn(QString()), QStringList());
}

// The cards built under `root`.
int cardsBuilt(QQuickItem* root) {
    int count = root->objectName().startsWith(QStringLiteral("kds-order-card-")) ? 1 : 0;
    for (QQuickItem* child : root->childItems())
        count += cardsBuilt(child);
    return count;
}

// With many open tickets only the cards in the columns on screen and one column at each side are built:
// the cards far off screen cost no items, a scroll builds the ones that come into view and lets go of the
// ones it leaves, and the strip still counts every ticket.
TEST(KdsGridScreen, OnlyTheCardsNearTheViewAreBuilt) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    std::vector<KitchenOrder> orders;
    for (int i = 0; i < 300; ++i) {
        const QString id = QStringLiteral("o%1").arg(i, 3, 10, QLatin1Char('0'));
        orders.push_back(kdsOrder(id, 900 - i, QStringLiteral("B%1").arg(i),
                                  {kdsGridLine(id + QStringLiteral("-a"), QStringLiteral("Friet"), 1 + i % 3),
                                   kdsGridLine(id + QStringLiteral("-b"), QStringLiteral("Kroket"))}));
    }
    GridScreen g(orders);
    ASSERT_TRUE(g.load()) << g.screen.errors().toStdString();
    g.screen.settle();
    KdsKolomSchermState* columns = g.columns();
    ASSERT_NE(columns, nullptr);
    QQuickItem* layer = g.screen.find("kds-kolommen");
    ASSERT_NE(layer, nullptr);
    const int columnsInUse = columns->plaatsing().kolommen;
    ASSERT_GT(columnsInUse, columns->opScherm() + 2);

    // The cards of the columns 0 .. opScherm (one to the right of the view), no more.
    const auto [first, last] = columns->venster();
    EXPECT_EQ(first, 0);
    const int perColumn =
        static_cast<int>(std::count(columns->plaatsing().kolom.begin(), columns->plaatsing().kolom.end(), 0));
    EXPECT_LE(last + 1, perColumn * (columns->opScherm() + 2));
    EXPECT_EQ(cardsBuilt(layer), last - first + 1);
    EXPECT_LT(cardsBuilt(layer), 60);
    EXPECT_NE(g.screen.find("kds-order-card-o000"), nullptr);
    EXPECT_EQ(g.screen.find("kds-order-card-o299"), nullptr);
    EXPECT_EQ(static_cast<int>(columns->rechts().size()),
              300 - static_cast<int>(std::count_if(columns->plaatsing().kolom.begin(),
                                                   columns->plaatsing().kolom.end(),
                                                   [&](int k) { return k < columns->opScherm(); })));

    // To the last column: its cards are built, the first ones are let go.
    QQuickItem* scroll = g.screen.find("kds-kolommen-scroll");
    ASSERT_NE(scroll, nullptr);
    scroll->setProperty("contentX", scroll->property("maxOffset"));
    ASSERT_TRUE(g.screen.waitFor([&] { return g.screen.find("kds-order-card-o299") != nullptr; }));
    g.screen.settle();
    EXPECT_EQ(g.screen.find("kds-order-card-o000"), nullptr);
    EXPECT_LT(cardsBuilt(layer), 60);
    // The newest card stands where the layout puts it, in the last column.
    QQuickItem* newest = g.screen.find("kds-order-card-o299");
    EXPECT_NEAR(newest->mapToItem(layer, QPointF(0, 0)).x(),
                columns->plaatsing().kolom.back() * (columns->kaartBreedte() + 12), 0.5);
    EXPECT_EQ(columns->plaatsing().kolom.back(), columnsInUse - 1);
    EXPECT_TRUE(g.screen.errors().isEmpty()) << g.screen.errors().toStdString();
}

// The built cards are exactly the window of the layout (the cards of the columns on screen and one at each
// side), every ticket the layout places in a column on screen among them, visible where the layout puts it.
void expectTheLayoutsCardsBuilt(GridScreen& g, const std::string& when) {
    g.screen.settle();
    KdsKolomSchermState* columns = g.columns();
    ASSERT_NE(columns, nullptr) << when;
    QQuickItem* layer = g.screen.find("kds-kolommen");
    ASSERT_NE(layer, nullptr) << when;
    const QStringList ids = g.kitchen.grid.orderIds();
    const KdsKolomPlaatsing& placed = columns->plaatsing();
    ASSERT_EQ(placed.kolom.size(), static_cast<std::size_t>(ids.size())) << when;
    const int firstColumn = columns->eersteZichtbareKolom();
    const int lastColumn = firstColumn + columns->opScherm() - 1;
    const auto [first, last] = columns->venster();
    int onScreen = 0;
    for (int i = 0; i < ids.size(); ++i) {
        const auto n = static_cast<std::size_t>(i);
        const bool inWindow = i >= first && i <= last;
        const bool shown = placed.kolom[n] >= firstColumn && placed.kolom[n] <= lastColumn;
        QQuickItem* card = g.screen.find(QStringLiteral("kds-order-card-") + ids[i]);
        if (shown) {
            ++onScreen;
            EXPECT_TRUE(inWindow) << when << ": " << ids[i].toStdString() << " outside the window";
        }
        if (!inWindow) {
            EXPECT_EQ(card, nullptr) << when << ": " << ids[i].toStdString() << " built outside the window";
            continue;
        }
        EXPECT_NE(card, nullptr) << when << ": " << ids[i].toStdString() << " (index " << i << ", column "
                                 << placed.kolom[n] << ") not built";
        if (!card)
            continue;
        EXPECT_TRUE(card->isVisible()) << when << ": " << ids[i].toStdString();
        EXPECT_GT(card->height(), 0) << when << ": " << ids[i].toStdString();
        const QPointF at = card->mapToItem(layer, QPointF(0, 0));
        EXPECT_NEAR(at.x(), placed.kolom[n] * (columns->kaartBreedte() + 12), 0.5)
            << when << ": " << ids[i].toStdString();
        EXPECT_NEAR(at.y(), placed.positie[n].y(), 0.5) << when << ": " << ids[i].toStdString();
    }
    EXPECT_EQ(cardsBuilt(layer), std::max(0, last - first + 1)) << when;
    EXPECT_GT(onScreen, 0) << when;
}

// A cook bumps the first card again and again: whatever rows go, come back or arrive ahead of the others,
// the cards built are those the layout shows, wide and at the narrowest width.
TEST(KdsGridScreen, BumpsRecallsAndTicketsAheadKeepTheShownCardsBuilt) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    for (const QSize size : {QSize(1280, 720), QSize(201, 720)}) {
        SCOPED_TRACE(size.width());
        std::vector<KitchenOrder> orders;
        for (int i = 0; i < 40; ++i) {
            const QString id = QStringLiteral("g%1").arg(i, 2, 10, QLatin1Char('0'));
            orders.push_back(kdsOrder(id, 2400 - 10 * i, QStringLiteral("G%1").arg(i),
                                      {kdsGridLine(id + QStringLiteral("-a"), QStringLiteral("Friet"))}));
        }
        GridScreen g(orders, size);
        ASSERT_TRUE(g.load()) << g.screen.errors().toStdString();
        KdsGridKitchen& k = g.kitchen;
        expectTheLayoutsCardsBuilt(g, "at the start");

        // Twelve taps on "ALLES KLAAR" of the first card.
        for (int bump = 1; bump <= 12; ++bump) {
            const QString id = k.grid.orderIds().first();
            QQuickItem* card = g.screen.find(QStringLiteral("kds-order-card-") + id);
            ASSERT_NE(card, nullptr) << id.toStdString();
            QQuickItem* button = childNamed(card, QStringLiteral("kds-kaart-knop"));
            ASSERT_NE(button, nullptr);
            const QPoint centre =
                button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            QTest::mouseClick(&g.screen.view(), Qt::LeftButton, Qt::NoModifier, centre);
            ASSERT_TRUE(g.screen.waitFor([&] { return k.grid.cardCount() == 40 - bump; })) << bump;
            expectTheLayoutsCardsBuilt(g, "after bump " + std::to_string(bump));
        }

        // A new ticket, the newest.
        kdsFeed(k.harness.engine, {kdsOrder("nieuw", 5, "G40", {kdsGridLine("nieuw-a", "Soep")})});
        ASSERT_TRUE(g.screen.waitFor([&] { return k.grid.cardCount() == 29; }));
        expectTheLayoutsCardsBuilt(g, "after a new ticket");

        // "Terug in bereiding" of the second bumped ticket: it comes back among the oldest.
        k.controller.unbumpOrder(QStringLiteral("g01"));
        ASSERT_TRUE(g.screen.waitFor([&] { return k.grid.cardCount() == 30; }));
        ASSERT_EQ(k.grid.orderIds().first(), "g01");
        expectTheLayoutsCardsBuilt(g, "after a recall");

        // A ticket older than every other one is sorted in ahead of them.
        kdsFeed(k.harness.engine, {kdsOrder("oud", 5000, "G99", {kdsGridLine("oud-a", "Kroket")})});
        ASSERT_TRUE(g.screen.waitFor([&] { return k.grid.cardCount() == 31; }));
        ASSERT_EQ(k.grid.orderIds().first(), "oud");
        expectTheLayoutsCardsBuilt(g, "after a ticket sorted in ahead");

        // Two more bumps of the first card, then the window narrows and widens again.
        k.grid.allDone(QStringLiteral("oud"));
        k.grid.allDone(QStringLiteral("g01"));
        ASSERT_TRUE(g.screen.waitFor([&] { return k.grid.cardCount() == 29; }));
        expectTheLayoutsCardsBuilt(g, "after two more bumps");
        g.screen.view().resize(size.width() == 201 ? QSize(900, 720) : QSize(700, 720));
        ASSERT_TRUE(g.screen.waitFor([&] { return g.columns()->breedte() != size.width(); }));
        expectTheLayoutsCardsBuilt(g, "after a change of width");
        EXPECT_TRUE(g.screen.errors().isEmpty()) << g.screen.errors().toStdString();
    }
}

// Every warning Qt logs while a test runs (QML binding loops, type errors, polish loops); every message
// goes on as before.
QStringList gWarnings;
QtMessageHandler gPreviousWarningHandler = nullptr;
void catchWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        gWarnings.append(message);
    if (gPreviousWarningHandler)
        gPreviousWarningHandler(type, context, message);
}
struct WarningWatch {
    WarningWatch() {
        gWarnings.clear();
        gPreviousWarningHandler = qInstallMessageHandler(catchWarnings);
    }
    ~WarningWatch() { qInstallMessageHandler(gPreviousWarningHandler); }
    WarningWatch(const WarningWatch&) = delete;
    WarningWatch& operator=(const WarningWatch&) = delete;
    // The warnings so far, and forgets them.
    QString take() {
        const QString text = gWarnings.join(QLatin1Char('\n'));
        gWarnings.clear();
        return text;
    }
};

// What the cook sees: the scroll region's offset lies within its range and names the first visible column,
// and every card that the layout puts in the region's view (by its real offset and width) is built, visible
// and where the layout puts it; the strip counts the cards left and right of it.
void expectTheViewShowsItsCards(GridScreen& g, const std::string& when) {
    expectTheLayoutsCardsBuilt(g, when);
    KdsKolomSchermState* columns = g.columns();
    QQuickItem* scroll = g.screen.find("kds-kolommen-scroll");
    QQuickItem* layer = g.screen.find("kds-kolommen");
    ASSERT_NE(columns, nullptr) << when;
    ASSERT_NE(scroll, nullptr) << when;
    const double offset = scroll->property("contentX").toDouble();
    const double viewWidth = scroll->width();
    const double range = std::max(0.0, scroll->property("contentWidth").toDouble() - viewWidth);
    EXPECT_GE(offset, -0.5) << when;
    EXPECT_LE(offset, range + 0.5) << when;
    EXPECT_EQ(columns->eersteZichtbareKolom(), kdsEersteZichtbareKolom(offset, columns->stap())) << when;
    const QStringList ids = g.kitchen.grid.orderIds();
    const KdsKolomPlaatsing& placed = columns->plaatsing();
    int inView = 0;
    for (int i = 0; i < ids.size() && static_cast<std::size_t>(i) < placed.kolom.size(); ++i) {
        const double left =
            kKdsKolomMarge + placed.kolom[static_cast<std::size_t>(i)] * columns->stap() - offset;
        if (left + columns->kaartBreedte() <= 1 || left >= viewWidth - 1)
            continue;
        ++inView;
        QQuickItem* card = g.screen.find(QStringLiteral("kds-order-card-") + ids[i]);
        ASSERT_NE(card, nullptr) << when << ": " << ids[i].toStdString() << " in view but not built";
        EXPECT_TRUE(card->isVisible()) << when << ": " << ids[i].toStdString();
        EXPECT_NEAR(card->mapToItem(scroll, QPointF(0, 0)).x(), left, 0.5)
            << when << ": " << ids[i].toStdString();
        EXPECT_NEAR(card->mapToItem(layer, QPointF(0, 0)).y(),
                    placed.positie[static_cast<std::size_t>(i)].y(), 0.5)
            << when << ": " << ids[i].toStdString();
    }
    EXPECT_GT(inView, 0) << when << ": nothing in view at offset " << offset;
    const int shown = static_cast<int>(std::count_if(placed.kolom.begin(), placed.kolom.end(), [&](int k) {
        return k >= columns->eersteZichtbareKolom() &&
               k < columns->eersteZichtbareKolom() + columns->opScherm();
    }));
    EXPECT_EQ(columns->linksAantal() + shown + columns->rechtsAantal(), ids.size()) << when;
    // The strip's two buttons, side by side, inside the window.
    QQuickItem* left = g.screen.find("kds-kolom-links");
    QQuickItem* right = g.screen.find("kds-kolom-rechts");
    if (g.screen.isShown("kds-kolom-links") && g.screen.isShown("kds-kolom-rechts")) {
        const QRectF l = left->mapRectToScene(QRectF(0, 0, left->width(), left->height()));
        const QRectF r = right->mapRectToScene(QRectF(0, 0, right->width(), right->height()));
        EXPECT_LT(l.right(), r.left()) << when;
        EXPECT_GE(l.left(), 0) << when;
        EXPECT_LE(r.right(), g.screen.view().width()) << when;
    }
}

// Taps "❯" until the last page is in view, as a cook does.
void toTheLastPage(GridScreen& g) {
    for (int page = 0; page < 40 && g.screen.isShown("kds-kolom-rechts"); ++page) {
        const int before = g.columns()->eersteZichtbareKolom();
        ASSERT_TRUE(g.screen.click("kds-kolom-rechts"));
        ASSERT_TRUE(g.screen.waitFor([&] { return g.columns()->eersteZichtbareKolom() != before; }));
        QTest::qWait(300); // the jump's animation
        g.screen.settle();
    }
    ASSERT_FALSE(g.screen.isShown("kds-kolom-rechts"));
    ASSERT_TRUE(g.screen.isShown("kds-kolom-links"));
}

// Forty tickets, scrolled to the last page: the window narrows and widens, the card size changes, tickets
// are bumped, recalled and come in; at every step the cards in view are built and shown, and Qt logs no
// warning (no binding loop between the region's content width and its offset).
TEST(KdsGridScreen, ScrolledToTheLastPageTheCardsStayInViewThroughWidthsSizesAndBumps) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    std::vector<KitchenOrder> orders;
    for (int i = 0; i < 40; ++i) {
        const QString id = QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0'));
        std::vector<KitchenLine> lines;
        for (int l = 0; l <= i % 4; ++l)
            lines.push_back(kdsGridLine(id + QStringLiteral("-%1").arg(l), QStringLiteral("Friet"), 1 + l));
        orders.push_back(kdsOrder(id, 2400 - 10 * i, QStringLiteral("W%1").arg(i), lines));
    }
    GridScreen g(orders, QSize(1280, 720));
    WarningWatch warnings;
    ASSERT_TRUE(g.load()) << g.screen.errors().toStdString();
    KdsGridKitchen& k = g.kitchen;
    toTheLastPage(g);
    expectTheViewShowsItsCards(g, "on the last page at 1280");
    EXPECT_EQ(warnings.take(), QString());

    const auto toWidth = [&](int width) {
        g.screen.view().resize(QSize(width, 720));
        ASSERT_TRUE(g.screen.waitFor([&] { return g.columns()->breedte() == width; }));
        QTest::qWait(500); // cards grow to their new width
        g.screen.settle();
    };
    for (const int width : {699, 1280, 201}) {
        toWidth(width);
        expectTheViewShowsItsCards(g, "at " + std::to_string(width));
        g.screen.saveScreenshot(QStringLiteral("kds-grid-last-page-then-%1").arg(width));
        EXPECT_EQ(warnings.take(), QString()) << width;
    }
    toWidth(1280);
    toTheLastPage(g);
    KdsSettingsView view = *k.settings;
    view.cardScalePct = 120;
    k.settings = view;
    ++k.settingsRevision;
    k.redraw();
    QTest::qWait(500);
    g.screen.settle();
    expectTheViewShowsItsCards(g, "card size 120 at 1280");
    EXPECT_EQ(warnings.take(), QString());
    toWidth(699);
    expectTheViewShowsItsCards(g, "card size 120 at 699");
    EXPECT_EQ(warnings.take(), QString());

    // 60 steps on the last page at 1280: bumps of a card in view, recalls and new tickets.
    toWidth(1280);
    toTheLastPage(g);
    QStringList bumped;
    for (int step = 0; step < 60; ++step) {
        const std::string when = "step " + std::to_string(step);
        const int before = k.grid.cardCount();
        if (step % 3 == 0 || (step % 3 == 1 && bumped.isEmpty())) {
            // "ALLES KLAAR" on a card in view.
            const QStringList ids = k.grid.orderIds();
            KdsKolomSchermState* columns = g.columns();
            QString id;
            for (int i = 0; i < ids.size() && id.isEmpty(); ++i)
                if (columns->plaatsing().kolom[static_cast<std::size_t>(i)] ==
                    columns->eersteZichtbareKolom())
                    id = ids[i];
            ASSERT_FALSE(id.isEmpty()) << when;
            QQuickItem* card = g.screen.find(QStringLiteral("kds-order-card-") + id);
            ASSERT_NE(card, nullptr) << when;
            QQuickItem* button = childNamed(card, QStringLiteral("kds-kaart-knop"));
            ASSERT_NE(button, nullptr) << when;
            QTest::mouseClick(
                &g.screen.view(), Qt::LeftButton, Qt::NoModifier,
                button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
            ASSERT_TRUE(g.screen.waitFor([&] { return k.grid.cardCount() == before - 1; })) << when;
            bumped.push_back(id);
        } else if (step % 3 == 1) {
            // "Terug in bereiding" of one bumped before.
            k.controller.unbumpOrder(bumped.takeFirst());
            ASSERT_TRUE(g.screen.waitFor([&] { return k.grid.cardCount() == before + 1; })) << when;
        } else {
            const QString id = QStringLiteral("n%1").arg(step);
            kdsFeed(k.harness.engine,
                    {kdsOrder(id, 60 - step, id, {kdsGridLine(id + QStringLiteral("-a"), "Soep")})});
            ASSERT_TRUE(g.screen.waitFor([&] { return k.grid.cardCount() == before + 1; })) << when;
        }
        QTest::qWait(step % 10 == 0 ? 450 : 20);
        expectTheViewShowsItsCards(g, when);
        EXPECT_EQ(warnings.take(), QString()) << when;
        if (step % 20 == 19) {
            toWidth(step % 40 == 19 ? 699 : 201);
            expectTheViewShowsItsCards(g, when + " narrowed");
            toWidth(1280);
            expectTheViewShowsItsCards(g, when + " widened");
            EXPECT_EQ(warnings.take(), QString()) << when;
        }
    }
    EXPECT_TRUE(g.screen.errors().isEmpty()) << g.screen.errors().toStdString();
}

} // namespace kds_grid_screen_test
