// The whole kitchen display page with a full service of eight tickets, in Dutch and in English: the header
// counts them, every card stands in the grid, the late ticket's head is red, and the ticket with an added
// line and a cancelled one shows both.

#include "core/kitchen/kitchen_engine.h"
#include "kds_page_rig.h"
#include "support/qstring_print.h"

#include <QColor>
#include <QQuickItem>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_page_tickets_screen_test {

using namespace venquil::kds_page_rig;
using namespace venquil::kds_test_orders;
using venquil::testing::QmlScreenHarness;

// Eight tickets: one 15 minutes old (late), two in the warning time, the rest fresh; "a17" has a line that
// is ready, a line added to the open ticket and a line the till cancelled.
std::vector<KitchenOrder> serviceTickets() {
    std::vector<KitchenOrder> orders;
    orders.push_back(kdsTableOrder(QStringLiteral("t12"), QStringLiteral("12"), QStringLiteral("345"), 900));
    orders.back().lines = {kdsGridLine(QStringLiteral("t12-a"), QStringLiteral("Biefstuk"), 2),
                           kdsGridLine(QStringLiteral("t12-b"), QStringLiteral("Friet"), 3)};
    KitchenOrder addition =
        kdsCounterOrder(QStringLiteral("a17"), QStringLiteral("A17"), QStringLiteral("Jansen"), 600);
    addition.lines = {
        kdsGridLine(QStringLiteral("a17-a"), QStringLiteral("Burger")),
        kdsGridLine(QStringLiteral("a17-b"), QStringLiteral("Uienringen"), 2),
        kdsCancelledLine(QStringLiteral("a17"), QStringLiteral("a17-x1"), QStringLiteral("Milkshake"))};
    addition.lines[0].status = KitchenLineStatus::ready;
    orders.push_back(addition);
    orders.push_back(kdsTableOrder(QStringLiteral("t4"), QStringLiteral("4"), QStringLiteral("101"), 500));
    orders.back().lines = {kdsGridLine(QStringLiteral("t4-a"), QStringLiteral("Tomatensoep"), 2),
                           kdsGridLine(QStringLiteral("t4-b"), QStringLiteral("Zalm"))};
    orders.push_back(kdsOrder(QStringLiteral("b9"), 400, QStringLiteral("B9"),
                              {kdsGridLine(QStringLiteral("b9-a"), QStringLiteral("Pizza margherita"), 2)}));
    orders.push_back(kdsOrder(QStringLiteral("b10"), 300, QStringLiteral("B10"),
                              {kdsGridLine(QStringLiteral("b10-a"), QStringLiteral("Kipsaté")),
                               kdsGridLine(QStringLiteral("b10-b"), QStringLiteral("Nasi"))}));
    orders.push_back(kdsTableOrder(QStringLiteral("t7"), QStringLiteral("7"), QStringLiteral("212"), 200));
    orders.back().lines = {kdsGridLine(QStringLiteral("t7-a"), QStringLiteral("Dame blanche"), 4)};
    orders.push_back(kdsOrder(QStringLiteral("b11"), 120, QStringLiteral("B11"),
                              {kdsGridLine(QStringLiteral("b11-a"), QStringLiteral("Kroket"), 2)}));
    orders.push_back(kdsOrder(QStringLiteral("b12"), 30, QStringLiteral("B12"),
                              {kdsGridLine(QStringLiteral("b12-a"), QStringLiteral("Tosti"))}));
    return orders;
}

// The first item below `root` (itself included) with this objectName.
QQuickItem* findBelow(QQuickItem* root, const QString& objectName) {
    if (!root || root->objectName() == objectName)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findBelow(child, objectName))
            return found;
    return nullptr;
}

bool within(QmlScreenHarness& screen, const QString& orderId, const QString& objectName) {
    return findBelow(screen.find(QStringLiteral("kds-order-card-") + orderId), objectName) != nullptr;
}

QColor headColour(QmlScreenHarness& screen, const QString& orderId) {
    QQuickItem* head =
        findBelow(screen.find(QStringLiteral("kds-order-card-") + orderId), QStringLiteral("kds-kaart-kop"));
    return head ? head->property("color").value<QColor>() : QColor();
}

TEST(KdsPageTicketsScreen, EightTicketsInDutchAndEnglish) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    KdsDevice device;
    QmlScreenHarness screen{QSize(1280, 800)};
    ASSERT_TRUE(loadKdsPage(screen, device)) << screen.errors().toStdString();
    KdsShellPageState* page = kdsPageState(screen);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(screen.waitFor([&] { return page->isReady() || page->startError(); }, 10000));
    ASSERT_EQ(page->startError(), std::nullopt);

    kdsFeed(device.service().engine(), serviceTickets());
    ASSERT_TRUE(screen.waitFor([&] { return page->visibleOrders().size() == 8; }));
    // New cards grow to their width and flash; the screenshots show the settled page.
    QTest::qWait(700);
    screen.settle();

    const auto text = [&](const QString& objectName) {
        return screen.property(objectName, "text").toString();
    };
    EXPECT_EQ(text(QStringLiteral("kds-open-chip-text")), "8 open");
    for (const KitchenOrder& order : serviceTickets())
        EXPECT_NE(screen.find(QStringLiteral("kds-order-card-") + order.kitchenOrderId), nullptr)
            << order.kitchenOrderId.toStdString();
    // The 15-minute ticket is late (red head), the 10-minute one in the warning colour.
    EXPECT_EQ(headColour(screen, QStringLiteral("t12")), QColor(0xC6, 0x28, 0x28));
    EXPECT_EQ(headColour(screen, QStringLiteral("a17")), QColor(0xEF, 0x6C, 0x00));
    EXPECT_TRUE(within(screen, QStringLiteral("a17"), QStringLiteral("kds-regel-a17-b")));
    EXPECT_TRUE(within(screen, QStringLiteral("a17"), QStringLiteral("kds-regel-a17-x1")));
    screen.saveScreenshot(QStringLiteral("kds_page_eight_tickets_nl"));

    ASSERT_TRUE(screen.click(QStringLiteral("kds-language-button")));
    ASSERT_TRUE(screen.waitFor([&] { return text(QStringLiteral("kds-language-button")) == "EN"; }));
    QTest::qWait(300);
    screen.settle();
    EXPECT_EQ(text(QStringLiteral("kds-open-chip-text")), "8 open");
    EXPECT_TRUE(text(QStringLiteral("kds-avg-chip-text")).startsWith("avg "));
    screen.saveScreenshot(QStringLiteral("kds_page_eight_tickets_en"));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
    // The cards' colour and border animations end while their screen still exists.
    QTest::qWait(500);
}

} // namespace kds_page_tickets_screen_test
