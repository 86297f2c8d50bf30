/*
 * Draws kitchen order cards in a real QML window and checks them by touch, by geometry and in
 * screenshots. Orders are built by hand, turned into card inputs and then into a view map by
 * kdsOrderCardView, and the maps reach the QML cards through the screen's views property. The
 * tests then find items by objectName, send mouse events and watch the card's signals. Each test
 * skips itself when no window can be shown.
 */
#include "app/kds/kds_order_card.h"

#include "app/kds/kds_test_orders.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_card_screen_test {

using namespace venquil::kds_test_orders;
using venquil::testing::QmlScreenHarness;

// A screen with the given cards side by side, each drawn from its view.
QByteArray cardsScreen(int count) {
    // The handler on dark runs only when the value changes, so a screen left at its initial false
    // never assigns Theme.dark.
    QByteArray source = "import QtQuick\nimport Venquil.Theme\nimport Venquil.Kds\n"
                        "Rectangle { id: screen; property bool dark: false; property var views: []\n"
                        "  color: Theme.background\n"
                        "  onDarkChanged: Theme.dark = dark\n"
                        "  Row { x: 12; y: 12; spacing: 12\n";
    // Card i binds to views[i], so the caller passes at least count views, in the order the cards
    // should stand from left to right.
    for (int i = 0; i < count; ++i)
        source += "    KdsOrderCard { view: screen.views[" + QByteArray::number(i) + "] }\n";
    source += "  } }";
    return source;
}

// A table ticket well past the late threshold: courses, progress, modifiers, notes and a held line.
KitchenOrder urgentOrder() {
    const QString id = QStringLiteral("urgent");
    // Soup and salad are the whole of course 1 and both are ready, which makes that section a
    // finished one that starts folded. The test of the done section relies on this.
    KitchenLine soup = kdsCardLine(id, QStringLiteral("u1"), QStringLiteral("Tomatensoep"),
                                   QStringLiteral("default"), 1, std::nullopt, KitchenLineStatus::ready);
    KitchenLine salad = kdsCardLine(id, QStringLiteral("u2"), QStringLiteral("Caesar salade"),
                                    QStringLiteral("default"), 1, std::nullopt, KitchenLineStatus::ready);
    KitchenLine steak =
        kdsCardLine(id, QStringLiteral("u3"), QStringLiteral("Biefstuk"), QStringLiteral("default"), 2,
                    std::nullopt, KitchenLineStatus::inProgress);
    // Half of this line is done, 2 of 4, so it stays in progress and the card has partial progress
    // to draw.
    steak.quantity = 4;
    steak.preparedQuantity = 2;
    steak.modifiers = {QStringLiteral("Medium rare"), QStringLiteral("Pepersaus")};
    steak.notes = QStringLiteral("Eén zonder saus");
    KitchenLine fish = kdsCardLine(id, QStringLiteral("u4"), QStringLiteral("Zeebaars"),
                                   QStringLiteral("default"), 2, std::nullopt, KitchenLineStatus::onHold);
    fish.holdReason = QStringLiteral("gast is even weg");
    KitchenLine fries =
        kdsCardLine(id, QStringLiteral("u5"), QStringLiteral("Friet"), QStringLiteral("default"), 2);
    fries.quantity = 2;
    // 14 * 60 + 5 makes 845 seconds, which also gives the narrow card a four-digit timer to fit in
    // its head.
    KitchenOrder order = kdsTableOrder(id, QStringLiteral("12"), QStringLiteral("345"), 14 * 60 + 5);
    order.lines = {soup, salad, steak, fish, fries};
    // The lines were assigned as a fresh list, so each one is tied to this order again. The same
    // step follows in additionOrder.
    for (KitchenLine& line : order.lines)
        line.kitchenOrderId = id;
    order.covers = 4;
    order.waiterRef = QStringLiteral("Sanne");
    order.customerRef = QStringLiteral("Fam. de Vries");
    order.note = QStringLiteral("Allergie: noten");
    return order;
}

// A counter ticket with an addition (a new line on the open ticket) and a line the till cancelled.
KitchenOrder additionOrder() {
    // The tap test leans on the three line ids: e1 is ready and takes the long press, e2 is open
    // and takes the tap, e3 is cancelled and must ignore touch.
    const QString id = QStringLiteral("extra");
    KitchenLine burger = kdsCardLine(id, QStringLiteral("e1"), QStringLiteral("Burger"),
                                     QStringLiteral("default"), 0, std::nullopt, KitchenLineStatus::ready);
    KitchenLine added =
        kdsCardLine(id, QStringLiteral("e2"), QStringLiteral("Uienringen"), QStringLiteral("default"));
    added.quantity = 2;
    KitchenLine gone = kdsCancelledLine(id, QStringLiteral("e3"), QStringLiteral("Milkshake"));
    gone.modifiers = {QStringLiteral("Aardbei")};
    gone.notes = QStringLiteral("Geannuleerd door de kassa");
    KitchenOrder order = kdsCounterOrder(id, QStringLiteral("A17"), QStringLiteral("Jansen"), 9 * 60);
    order.lines = {burger, added, gone};
    for (KitchenLine& line : order.lines)
        line.kitchenOrderId = id;
    order.serviceMode = QStringLiteral("online_delivery");
    return order;
}

// A ticket the till cancelled completely.
KitchenOrder cancelledOrder() {
    const QString id = QStringLiteral("gone");
    KitchenLine a = kdsCancelledLine(id, QStringLiteral("g1"), QStringLiteral("Pizza margherita"));
    a.notes = QStringLiteral("Retour");
    KitchenOrder order = kdsOrder(id, 3 * 60, QStringLiteral("BON-88"), {a});
    // No engine runs here to derive the order's status from its lines, so it is set by hand. One
    // cancelled line is not enough for the banner: the ticket of additionOrder has such a line and
    // shows none.
    order.status = KitchenOrderStatus::cancelled;
    order.serviceMode = QStringLiteral("take_away");
    return order;
}

QVariantMap urgentView(const QString& language, bool dark) {
    KdsOrderCardInputs inputs = kdsCardInputs(urgentOrder(), language);
    inputs.isNew = true;
    inputs.dark = dark;
    // An empty KdsKleur means no accent. Course 2 holds the steak, the fish and the fries, so
    // those can be told apart from the starters in the screenshots.
    inputs.courseAccentFor = [](int course) -> KdsKleur {
        if (course == 2)
            return 0xFFEF6C00;
        return std::nullopt;
    };
    return kdsOrderCardView(inputs);
}

QVariantMap additionView(const QString& language, bool dark) {
    KdsOrderCardInputs inputs = kdsCardInputs(additionOrder(), language);
    inputs.dark = dark;
    // Chosen by line id rather than by course, so the accent falls on the added line e2 alone.
    inputs.lineAccentFor = [](const KitchenLine& line) -> KdsKleur {
        if (line.kitchenLineId == QStringLiteral("e2"))
            return 0xFF1565C0;
        return std::nullopt;
    };
    return kdsOrderCardView(inputs);
}

QVariantMap cancelledView(const QString& language, bool dark) {
    KdsOrderCardInputs inputs = kdsCardInputs(cancelledOrder(), language);
    inputs.dark = dark;
    return kdsOrderCardView(inputs);
}

// The card of a grill station: two of its lines, three elsewhere, the full ticket on offer.
QVariantMap stationView(const QString& language, bool dark) {
    const QString id = QStringLiteral("grill");
    std::vector<KitchenLine> lines;
    const char* products[] = {"Spareribs", "Salade", "Saté", "Soep", "Friet"};
    // The condition holds for i = 0 and i = 2, so Spareribs and Saté go to the grill, and Salade,
    // Soep and Friet to the other station. The names pass through fromUtf8 because of the é.
    for (int i = 0; i < 5; ++i)
        lines.push_back(kdsCardLine(id, QStringLiteral("s%1").arg(i), QString::fromUtf8(products[i]),
                                    i % 2 == 0 && i < 3 ? QStringLiteral("grill") : QStringLiteral("koud")));
    // Both grill lines are ready while the other three are not, so the station's own work is done
    // but the ticket as a whole is still open.
    lines[0].status = KitchenLineStatus::ready;
    lines[2].status = KitchenLineStatus::ready;
    KitchenOrder order = kdsTableOrder(id, QStringLiteral("Terras 3"), QStringLiteral("7"), 5 * 60 + 30);
    order.lines = lines;
    KdsOrderCardInputs inputs = kdsCardInputs(order, language);
    inputs.dark = dark;
    inputs.stationFilter = QStringLiteral("grill");
    inputs.hasOpenFullTicket = true;
    // Low enough that the card has to scroll its lines; LinesScrollInsideTheMaximumHeight checks
    // the height against this same number.
    inputs.maxHeight = 330;
    return kdsOrderCardView(inputs);
}

// The first item below `root` (itself included) with that objectName, through the visual children.
QQuickItem* childNamed(QQuickItem* root, const QString& name) {
    // Depth first, parent before children, and null when nothing matches. Starting from one card
    // or section keeps the search out of its neighbours, which use the same names for their parts.
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = childNamed(child, name))
            return found;
    return nullptr;
}

// Unlike childNamed it goes on below and beside a match. Matches are appended in tree order, so
// for cards in the row the list index is the card's position; the list is not cleared first.
void allNamed(QQuickItem* root, const QString& name, QList<QQuickItem*>& found) {
    if (root->objectName() == name)
        found.append(root);
    for (QQuickItem* child : root->childItems())
        allNamed(child, name, found);
}

TEST(KdsCardScreen, LinesTapAndLongPressAndTheButtonBumps) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    QmlScreenHarness screen;
    const QVariantList views{additionView(QStringLiteral("nl"), false)};
    ASSERT_TRUE(screen.loadInline(cardsScreen(1), {{QStringLiteral("views"), views}}))
        << screen.errors().toStdString();
    QQuickItem* card = screen.find(QStringLiteral("kds-order-card-extra"));
    ASSERT_NE(card, nullptr);
    // The inputs set no width, so this is the default one.
    EXPECT_DOUBLE_EQ(card->width(), 336);
    EXPECT_EQ(screen.property("kds-kaart-titel", "text").toString(), QStringLiteral("ORDER: A17"));
    EXPECT_EQ(screen.property("kds-kaart-klant", "text").toString(), QStringLiteral("Jansen"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("kds-kaart-online")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("kds-kaart-geannuleerd")));

    // These signals are declared in QML and have no C++ member to point to, so the spies connect
    // by signature text, which must match the QML parameter types exactly.
    QSignalSpy taps(card, SIGNAL(tapLine(QString)));
    QSignalSpy presses(card, SIGNAL(longPressLine(QString, double, double)));
    QSignalSpy allDone(card, SIGNAL(allDone()));

    EXPECT_TRUE(screen.click(QStringLiteral("kds-regel-e2")));
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps.at(0).at(0).toString(), QStringLiteral("e2"));
    // The cancelled line takes no touch.
    screen.click(QStringLiteral("kds-regel-e3"));
    EXPECT_EQ(taps.size(), 1);

    QQuickItem* tile = screen.find(QStringLiteral("kds-regel-e1"));
    ASSERT_NE(tile, nullptr);
    // Mouse events need the point in window coordinates, while the signal reports it in screen
    // coordinates, so both are worked out before the press.
    const QPointF inside = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
    const QPoint global = screen.view().mapToGlobal(inside.toPoint());
    QTest::mousePress(&screen.view(), Qt::LeftButton, Qt::NoModifier, inside.toPoint());
    // The button stays down until the signal arrives, for at most two seconds. Letting go earlier
    // would end the press as a tap.
    EXPECT_TRUE(screen.waitFor([&] { return presses.size() == 1; }, 2000));
    QTest::mouseRelease(&screen.view(), Qt::LeftButton, Qt::NoModifier, inside.toPoint());
    screen.settle();
    ASSERT_EQ(presses.size(), 1);
    EXPECT_EQ(presses.at(0).at(0).toString(), QStringLiteral("e1"));
    // The press was sent at a point rounded to whole pixels, hence the margin of one.
    EXPECT_NEAR(presses.at(0).at(1).toDouble(), global.x(), 1.0);
    EXPECT_NEAR(presses.at(0).at(2).toDouble(), global.y(), 1.0);
    EXPECT_EQ(taps.size(), 1); // a long press is no tap

    EXPECT_EQ(screen.property("kds-kaart-knop-tekst", "text").toString(), QStringLiteral("ALLES KLAAR"));
    EXPECT_TRUE(screen.click(QStringLiteral("kds-kaart-knop")));
    EXPECT_EQ(allDone.size(), 1);
}

TEST(KdsCardScreen, DoneSectionOpensOnTapAndReadOnlyCardTakesNoTouch) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    QmlScreenHarness screen;
    KdsOrderCardInputs inputs = kdsCardInputs(urgentOrder());
    // The expedite mode together with hasStageAll makes the second card's button emit stageAll,
    // where the card of the first test emits allDone.
    inputs.bumpMode = QStringLiteral("expedite");
    inputs.hasStageAll = true;
    // Both cards show the same order and so carry the same object names. Lookups by name over the
    // whole screen cannot tell them apart, which is why this test searches below one item.
    const QVariantList views{urgentView(QStringLiteral("nl"), false), kdsOrderCardView(inputs)};
    ASSERT_TRUE(screen.loadInline(cardsScreen(2), {{QStringLiteral("views"), views}}))
        << screen.errors().toStdString();

    // The starters are all ready: only the head with its count shows, until it is tapped.
    QQuickItem* starters = screen.find(QStringLiteral("kds-sectie-gang|1"));
    ASSERT_NE(starters, nullptr);
    QQuickItem* head = childNamed(starters, QStringLiteral("kds-sectie-kop"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(childNamed(starters, QStringLiteral("kds-sectie-titel"))->property("text").toString(),
              QStringLiteral("VOORGERECHT  (2)"));
    // A folded section does not hide its lines: their items do not exist, so the lookup gives null
    // until the head is tapped.
    EXPECT_EQ(childNamed(starters, QStringLiteral("kds-regel-u1")), nullptr);
    // Clicked by position, since a click by name could hit the head of another section or card.
    const QPointF centre = head->mapToScene(QPointF(head->width() / 2, head->height() / 2));
    QTest::mouseClick(&screen.view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    // The line items are created after the tap, so the screen must settle before they are looked
    // up.
    screen.settle();
    EXPECT_NE(childNamed(starters, QStringLiteral("kds-regel-u1")), nullptr);
    // The count stands in the title only while the section is folded, when the lines themselves
    // cannot be seen.
    EXPECT_EQ(childNamed(starters, QStringLiteral("kds-sectie-titel"))->property("text").toString(),
              QStringLiteral("VOORGERECHT"));

    // The second card, in expedite mode: the button stages.
    QList<QQuickItem*> cards;
    allNamed(screen.root(), QStringLiteral("kds-order-card-urgent"), cards);
    // value() gives null when there are fewer than two cards, which the assertion catches; at(1)
    // would be out of range.
    QQuickItem* second = cards.value(1);
    ASSERT_NE(second, nullptr);
    QSignalSpy stages(second, SIGNAL(stageAll()));
    QQuickItem* button = childNamed(second, QStringLiteral("kds-kaart-knop"));
    ASSERT_NE(button, nullptr);
    const QPointF buttonCentre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(&screen.view(), Qt::LeftButton, Qt::NoModifier, buttonCentre.toPoint());
    screen.settle();
    EXPECT_EQ(stages.size(), 1);

    // Read-only: no button, no touch on the lines.
    QmlScreenHarness readOnly;
    // The same ticket whose line e2 answered a tap in the first test, so the silence here comes
    // from readOnly.
    KdsOrderCardInputs full = kdsCardInputs(additionOrder());
    full.readOnly = true;
    full.width = 460;
    ASSERT_TRUE(readOnly.loadInline(cardsScreen(1),
                                    {{QStringLiteral("views"), QVariantList{kdsOrderCardView(full)}}}))
        << readOnly.errors().toStdString();
    QQuickItem* card = readOnly.find(QStringLiteral("kds-order-card-extra"));
    QSignalSpy taps(card, SIGNAL(tapLine(QString)));
    // The result of the click is left unchecked, as only the missing signal matters.
    readOnly.click(QStringLiteral("kds-regel-e2"));
    EXPECT_EQ(taps.size(), 0);
    EXPECT_FALSE(readOnly.isShown(QStringLiteral("kds-kaart-knop")));
    EXPECT_DOUBLE_EQ(card->width(), 460);
}

TEST(KdsCardScreen, LinesScrollInsideTheMaximumHeight) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    QmlScreenHarness screen;
    const QVariantList views{stationView(QStringLiteral("nl"), false)};
    ASSERT_TRUE(screen.loadInline(cardsScreen(1), {{QStringLiteral("views"), views}}))
        << screen.errors().toStdString();
    QQuickItem* card = screen.find(QStringLiteral("kds-order-card-grill"));
    ASSERT_NE(card, nullptr);
    EXPECT_LE(card->height(), 330.0);
    ASSERT_NE(screen.find(QStringLiteral("kds-kaart-regels-scroll")), nullptr);
    // Three of the five lines belong to the other station, so the card tells that there is more
    // elsewhere.
    EXPECT_TRUE(screen.isShown(QStringLiteral("kds-kaart-elders")));
    QSignalSpy opens(card, SIGNAL(openFullTicket()));
    // The head answers a tap because hasOpenFullTicket was set in the view.
    EXPECT_TRUE(screen.click(QStringLiteral("kds-kaart-kop")));
    EXPECT_EQ(opens.size(), 1);
    EXPECT_EQ(screen.property("kds-kaart-ordernummer", "text").toString(), QStringLiteral("ORDER: 7"));
}

TEST(KdsCardScreen, ScreenshotsInBothThemesAndLanguages) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    struct Case {
        const char* name;
        const char* language;
        bool dark;
    };
    const Case cases[] = {{"kds-cards-nl-light", "nl", false},
                          {"kds-cards-nl-dark", "nl", true},
                          {"kds-cards-en-light", "en", false},
                          {"kds-cards-en-dark", "en", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString language = QString::fromLatin1(c.language);
        // Wide enough for the row: four cards of 336, three gaps of 12 and the left margin of 12
        // come to 1392 of the 1440 pixels.
        QmlScreenHarness screen(QSize(1440, 720));
        // The order fixes the places: the cancelled ticket stands third, and the addition ticket,
        // with its single cancelled line, second.
        const QVariantList views{urgentView(language, c.dark), additionView(language, c.dark),
                                 cancelledView(language, c.dark), stationView(language, c.dark)};
        ASSERT_TRUE(screen.loadInline(cardsScreen(4), {{QStringLiteral("views"), views}}))
            << screen.errors().toStdString();
        // Dark has to be set twice: in the inputs, for what the view map carries, and on the root,
        // which passes it to Theme for what QML draws. With only one of them the screenshot would
        // mix both themes.
        if (c.dark) {
            screen.root()->setProperty("dark", true);
            QTest::qWait(400); // the theme fades to dark
        }
        screen.settle();
        QQuickItem* cancelled = screen.find(QStringLiteral("kds-order-card-gone"));
        ASSERT_NE(cancelled, nullptr);
        // Looked up inside the cancelled card, because the other cards have a banner item with the
        // same name that stays hidden.
        QQuickItem* banner = childNamed(cancelled, QStringLiteral("kds-kaart-geannuleerd"));
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(banner->isVisible());
        EXPECT_EQ(
            childNamed(banner, QStringLiteral("kds-kaart-geannuleerd-tekst"))->property("text").toString(),
            language == QStringLiteral("en") ? QStringLiteral("RETURN FROM THE TILL")
                                             : QStringLiteral("RETOUR VAN DE KASSA"));
        EXPECT_FALSE(screen.isShown(QStringLiteral("kds-kaart-geannuleerd"))); // the first card's
        screen.saveScreenshot(QString::fromLatin1(c.name));
    }
}

// A card 201 px wide, and the card of a 201 px window (177 px), keep the table number and the whole timer in
// their head at every card size; the order number and then the table icon give way, and the button's label
// stays inside its button. The same card at the usual width shows all three whole.
TEST(KdsCardScreen, NarrowCardKeepsTheTableNumberAndTheWholeTimer) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    for (const double scale : {1.0, 1.2, 1.4}) {
        // 177 is what a window of 201 leaves between two margins of 12. With the three scales this
        // makes twelve cards.
        for (const double width : {177.0, 201.0, 240.0, 336.0}) {
            SCOPED_TRACE(std::to_string(width) + " at " + std::to_string(scale));
            // A new harness for each combination, so no size or binding is left over from the card
            // before.
            QmlScreenHarness screen(QSize(720, 720));
            KdsOrderCardInputs inputs = kdsCardInputs(urgentOrder());
            inputs.width = width;
            inputs.textScale = scale;
            const QVariantList views{kdsOrderCardView(inputs)};
            ASSERT_TRUE(screen.loadInline(cardsScreen(1), {{QStringLiteral("views"), views}}))
                << screen.errors().toStdString();
            screen.settle();
            QQuickItem* card = screen.find(QStringLiteral("kds-order-card-urgent"));
            QQuickItem* title = screen.find(QStringLiteral("kds-kaart-titel"));
            QQuickItem* timer = screen.find(QStringLiteral("kds-kaart-tijd"));
            QQuickItem* orderNo = screen.find(QStringLiteral("kds-kaart-ordernummer"));
            QQuickItem* button = screen.find(QStringLiteral("kds-kaart-knop"));
            QQuickItem* label = screen.find(QStringLiteral("kds-kaart-knop-tekst"));
            // Checked together before use, since the lines below read from all six items.
            ASSERT_TRUE(card && title && timer && orderNo && button && label);
            EXPECT_DOUBLE_EQ(card->width(), width);
            EXPECT_EQ(title->property("text").toString(), QStringLiteral("12"));
            // Whole: as wide as their text, and inside the card.
            EXPECT_TRUE(title->isVisible());
            // implicitWidth is the room the text asks for, so a smaller width means it is cut. The
            // half pixel absorbs rounding in the layout.
            EXPECT_GE(title->width() + 0.5, title->implicitWidth());
            // A QML Text reports truncated when it had to elide.
            EXPECT_FALSE(title->property("truncated").toBool());
            EXPECT_GE(timer->width() + 0.5, timer->implicitWidth());
            // Positions are taken in the card's own coordinates, so edges of items with different
            // parents can be compared.
            const double timerRight = timer->mapToItem(card, QPointF(timer->width(), 0)).x();
            EXPECT_LE(timerRight, width);
            const double titleRight = title->mapToItem(card, QPointF(title->width(), 0)).x();
            // The title may touch the timer but not run under it.
            EXPECT_LE(titleRight, timer->mapToItem(card, QPointF(0, 0)).x());
            // The order number may give way on a narrow card, so its place is checked only when it
            // is shown.
            if (orderNo->isVisible()) {
                EXPECT_LE(orderNo->mapToItem(card, QPointF(orderNo->width(), 0)).x(),
                          timer->mapToItem(card, QPointF(0, 0)).x());
            }
            // Only the default width at normal text size must show the order number. Larger text
            // may push it out even at 336, so those cases are left open.
            if (width >= 336 && scale == 1.0) {
                EXPECT_TRUE(orderNo->isVisible());
                EXPECT_GE(orderNo->width() + 0.5, orderNo->implicitWidth());
            }
            // The button's label, whole, inside the button.
            const QRectF inButton =
                label->mapRectToItem(button, QRectF(0, 0, label->width(), label->height()));
            // Both edges are checked, because a centred label that is too wide sticks out on the
            // left as well as on the right.
            EXPECT_GE(inButton.left(), 0);
            EXPECT_LE(inButton.right(), button->width());
            EXPECT_GE(label->width() + 0.5, label->implicitWidth());
            // qRound makes the scale a whole percentage, so 177 wide at 1.2 is saved as
            // kds-card-177px-120 and no two combinations share a name.
            screen.saveScreenshot(QStringLiteral("kds-card-%1px-%2").arg(width).arg(qRound(scale * 100)));
        }
    }
}

} // namespace kds_card_screen_test
