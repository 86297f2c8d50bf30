/*
 * Checks the function bar from its rules up to the drawn bar. A visibility map is resolved into a
 * layout; the free width then decides which of its functions get a button and how wide the buttons
 * are, and labels, looks and object names are worked out for each function. The model combines
 * these steps and sends activated only for a function it accepts. The last test draws the bar at
 * three window widths and compares it with the same numbers.
 */
#include "app/controls/pos_function_bar.h"

#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_function_bar_test {

using venquil::testing::QmlScreenHarness;
using A = PosFunctionAction;

// Every function shown and enabled except those in `disabled`; `hidden` ones are not shown.
PosFunctionBarResolvedLayout layoutWith(const QList<A>& hidden = {}, const QList<A>& disabled = {}) {
    // Each function gets an entry, also the hidden ones, so the resolver never has to deal with a
    // missing key.
    PosFunctionVisibilityMap visibility;
    for (const A action : allValues<A>()) {
        // Inventory is left out whatever the caller asks for, which is why later tests can use it
        // as a function that has no button.
        const bool shown = !hidden.contains(action) && action != A::inventory;
        // Enabled depends on shown, so a hidden function is never passed on as enabled, even when
        // it is missing from the disabled list.
        visibility.insert(action, {shown, shown && !disabled.contains(action), std::nullopt});
    }
    return PosFunctionVisibilityResolver::resolveLayout(visibility);
}

// These are the functions to hide, not the ones that remain. Taking these eight from the ten bar
// functions leaves cancelSale and actions.
const QList<A> kOnlyFixed = {A::parkSale, A::parkedSales, A::tables,       A::suspendTable,
                             A::customer, A::journal,     A::printReceipt, A::webOrders};

TEST(PosFunctionBarControl, ChoosesTheButtonsThatFitTheFreeWidth) {
    const PosFunctionBarResolvedLayout all = layoutWith();
    // The ten are cancelSale, actions and the eight of kOnlyFixed. Checkout is not among them,
    // because it is drawn in a slot of its own beside these buttons.
    ASSERT_EQ(all.shownBarActions.size(), 10);
    // The cases below are built on this list and its order, so the test stops here if it differs.
    ASSERT_EQ(all.primary, (QList<A>{A::cancelSale, A::suspendTable, A::tables, A::parkedSales, A::actions}));

    struct Case {
        const char* name;
        double freeWidth;
        QList<A> shown;
        double width;
        bool narrow;
    };
    const QList<A> primaryFive = all.primary;
    // The widths follow from sharing the free width with gaps of 6 between the buttons, kept
    // between 72 and 195. For 700 and five buttons that is (700 - 24) / 5 = 135.2, for 420 it is
    // 79.2. Six buttons in 1400 would get about 228 and are held at 195; two in 100 would get 47
    // and are raised to 72, so they may be wider than the bar.
    const Case cases[] = {
        // byWidth 9; the wide count 3 is raised to the five of primary.
        {"700", 700, primaryFive, 135.2, false},
        // byWidth 5: five narrow buttons.
        {"420", 420, primaryFive, 79.2, true},
        // A wide count of six: the first four flexible ones in bar order, at the widest size.
        {"1400",
         1400,
         {A::cancelSale, A::suspendTable, A::tables, A::parkedSales, A::parkSale, A::actions},
         195,
         false},
        // A tiny bar: primary's five would not fit two places; the range gives way, the ends stay.
        {"100", 100, {A::cancelSale, A::actions}, 72, true},
        {"0", 0, {A::cancelSale, A::actions}, 72, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever the width, cancelSale stays first and actions stays last; only the functions
        // between them come and go.
        const QList<A> shown = posFunctionBarDisplayActions(all.primary, all.shownBarActions, c.freeWidth);
        EXPECT_EQ(shown, c.shown);
        // The size is worked out from the number of buttons really chosen, so the choice has to
        // come first.
        const PosFunctionBarButtonSize size =
            posFunctionBarButtonSize(c.freeWidth, static_cast<int>(shown.size()));
        // Values such as 135.2 have no exact form in a double, hence the small tolerance.
        EXPECT_NEAR(size.width, c.width, 1e-9);
        EXPECT_EQ(size.narrow, c.narrow);
    }

    // Only the two fixed functions: both show, at most 195 wide.
    const PosFunctionBarResolvedLayout fixed = layoutWith(kOnlyFixed);
    // There is room for more at 900, but no other function is available, so the list is not filled
    // up.
    const QList<A> two = posFunctionBarDisplayActions(fixed.primary, fixed.shownBarActions, 900);
    EXPECT_EQ(two, (QList<A>{A::cancelSale, A::actions}));
    EXPECT_DOUBLE_EQ(posFunctionBarButtonSize(900, 2).width, 195);
    // Between the limits the plain division counts: (300 - 6) / 2 = 147. The 900 above would give
    // 447 and is held at 195.
    EXPECT_DOUBLE_EQ(posFunctionBarButtonSize(300, 2).width, 147);
    // Without any functions the result is empty; the two fixed ends are not made up.
    EXPECT_TRUE(posFunctionBarDisplayActions({}, {}, 900).isEmpty());
}

TEST(PosFunctionBarControl, FreeWidthLeavesRoomForTheSlots) {
    // 187 goes off the bar width for the fixed parts, and 171 more when there is a quick checkout:
    // 1058 - 187 - 171 = 700. A bar narrower than that gives 0 and never a negative width.
    EXPECT_DOUBLE_EQ(posFunctionBarFreeWidth(887, false), 700);
    EXPECT_DOUBLE_EQ(posFunctionBarFreeWidth(1058, true), 700);
    EXPECT_DOUBLE_EQ(posFunctionBarFreeWidth(100, true), 0);
}

TEST(PosFunctionBarControl, ButtonsCarryTheirLabelsLooksAndNames) {
    // Everything is shown and only cancelSale is switched off, so each label below depends on the
    // content alone.
    const PosFunctionBarResolvedLayout layout = layoutWith({}, {A::cancelSale});
    PosFunctionBarContent content;
    // Only spaces: this has to count as no customer, so that the button falls back to Klant
    // instead of showing a blank label.
    content.customerName = QStringLiteral("   ");
    content.parkedOrderCount = 3;
    content.newWebOrderCount = 11;

    const PosFunctionBarButton cancel = posFunctionBarButton(A::cancelSale, layout, content, true);
    EXPECT_EQ(cancel.label, "Annuleer verkoop");
    EXPECT_EQ(cancel.stackedLines, (QStringList{"Annuleer", "verkoop"}));
    EXPECT_EQ(cancel.objectName, "clear-order-button");
    EXPECT_EQ(cancel.style, "posBarDangerOutlined");
    EXPECT_EQ(cancel.colorRole, "danger");
    EXPECT_FALSE(cancel.enabled); // drawn disabled, but still a button
    EXPECT_FALSE(cancel.empty);

    const PosFunctionBarButton parked = posFunctionBarButton(A::parkedSales, layout, content, true);
    EXPECT_EQ(parked.label, "Geparkeerde bonnen (3)");
    // The label is broken at its first space and the rest stays together, so the count remains
    // next to the word it belongs to.
    EXPECT_EQ(parked.stackedLines, (QStringList{"Geparkeerde", "bonnen (3)"}));
    EXPECT_EQ(parked.objectName, "open-parked-orders-button");

    const PosFunctionBarButton customer = posFunctionBarButton(A::customer, layout, content, false);
    EXPECT_EQ(customer.label, "Klant");
    EXPECT_EQ(customer.maxLines, 1);
    // From here on the same content object is changed step by step. Buttons made earlier keep
    // their values, which the icon comparison further down needs.
    content.customerName = QStringLiteral("  Jansen  ");
    EXPECT_EQ(posFunctionBarButton(A::customer, layout, content, false).label, "Jansen");

    const PosFunctionBarButton eleven = posFunctionBarButton(A::webOrders, layout, content, false);
    // With new web orders the count replaces the normal label and the button gets the filled
    // attention look; at 0 it returns to Online with an outline.
    EXPECT_EQ(eleven.label, "11 nieuw");
    EXPECT_EQ(eleven.style, "posBarAttention");
    EXPECT_TRUE(eleven.filled);
    content.newWebOrderCount = 1;
    EXPECT_EQ(posFunctionBarButton(A::webOrders, layout, content, false).label, "1 nieuw");
    content.newWebOrderCount = 0;
    const PosFunctionBarButton online = posFunctionBarButton(A::webOrders, layout, content, false);
    EXPECT_EQ(online.label, "Online");
    EXPECT_EQ(online.style, "posBarOutlined");
    EXPECT_FALSE(online.filled);
    EXPECT_NE(online.icon, eleven.icon);

    EXPECT_EQ(posFunctionBarButton(A::actions, layout, content, false).style, "posBarOutlined");
    // Only the open panel changes the look of the actions button; the layout is the same as one
    // line before.
    content.actionsPanelOpen = true;
    EXPECT_EQ(posFunctionBarButton(A::actions, layout, content, false).style, "posBarActionsHighlighted");

    // Checkout can be asked for like the others, although it is not one of the bar functions that
    // compete for the free width.
    const PosFunctionBarButton checkout = posFunctionBarButton(A::checkout, layout, content, false);
    EXPECT_EQ(checkout.objectName, "order-open-checkout-button");
    EXPECT_EQ(checkout.style, "posBarFilled");
    EXPECT_TRUE(checkout.filled);

    // A function that is not shown gives an empty button. That differs from the disabled
    // cancelSale above, which keeps its label and is drawn.
    EXPECT_TRUE(posFunctionBarButton(A::inventory, layout, content, false).empty);
    // Outer spaces are dropped before splitting, so a single word gives one line and no blank
    // ones.
    EXPECT_EQ(posFunctionBarStackedLines(QStringLiteral(" Tafels ")), (QStringList{"Tafels"}));
}

TEST(PosFunctionBarControl, StylesGiveTheirThemeColours) {
    struct Case {
        const char* name;
        bool filled;
        const char* background;
        const char* foreground;
        const char* border;
        int borderWidth;
    };
    // Filled is not the same as having a background: the danger style has dangerContainer behind
    // it and still counts as outlined, with a border of 1. The two filled styles have a border
    // width of 0. Colours are names of theme roles, not colour values.
    const Case cases[] = {
        {"posBarFilled", true, "primary", "onPrimary", "", 0},
        {"posBarAttention", true, "error", "onError", "", 0},
        {"posBarActionsHighlighted", false, "", "primary", "primary", 2},
        {"posBarDangerOutlined", false, "dangerContainer", "danger", "danger", 1},
        {"posBarOutlined", false, "", "onSurface", "outlineVariant", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PosFunctionBarButtonStyle style = posFunctionBarButtonStyle(QString::fromLatin1(c.name));
        EXPECT_EQ(style.filled, c.filled);
        EXPECT_EQ(style.background, QString::fromLatin1(c.background));
        EXPECT_EQ(style.foreground, QString::fromLatin1(c.foreground));
        EXPECT_EQ(style.border, QString::fromLatin1(c.border));
        EXPECT_EQ(style.borderWidth, c.borderWidth);
        // The radius, the minimum size and the padding are the same for all five styles; only the
        // colours and the border differ.
        EXPECT_EQ(style.radius, 10);
        EXPECT_EQ(style.minWidth, 52);
        EXPECT_EQ(style.minHeight, 64);
        EXPECT_EQ(style.paddingHorizontal, 6);
        EXPECT_EQ(style.paddingVertical, 4);
        // Narrow buttons trade side padding for height: 6 by 4 becomes 4 by 6, which leaves more
        // width for the text.
        const PosFunctionBarButtonStyle narrow = posFunctionBarButtonStyle(QString::fromLatin1(c.name), true);
        EXPECT_EQ(narrow.paddingHorizontal, 4);
        EXPECT_EQ(narrow.paddingVertical, 6);
    }
}

TEST(PosFunctionBarControl, ModelActivatesOnlyEnabledShownFunctions) {
    PosFunctionBarModel model;
    // Checkout is shown but disabled, so the refusal below comes from its state and not from a
    // missing button.
    model.setLayout(layoutWith({}, {A::checkout}));
    model.setBarWidth(887); // free width 700: cancel, three flexible, actions
    QSignalSpy spy(&model, &PosFunctionBarModel::activated);

    EXPECT_TRUE(model.activate(QStringLiteral("tables")));
    EXPECT_FALSE(model.activate(QStringLiteral("checkout")));      // disabled
    EXPECT_FALSE(model.activate(QStringLiteral("journal")));       // no button at this width
    EXPECT_FALSE(model.activate(QStringLiteral("inventory")));     // never a button
    EXPECT_FALSE(model.activate(QStringLiteral("quickCheckout"))); // no quick checkout given
    model.setQuickCheckoutLabel(QStringLiteral("Contant"));
    EXPECT_FALSE(model.activate(QStringLiteral("quickCheckout"))); // shown, but no handler
    model.setQuickCheckoutAvailable(true);
    EXPECT_TRUE(model.activate(QStringLiteral("quickCheckout")));
    // Two signals for the two accepted calls: the five refused ones returned false and sent
    // nothing.
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), "tables");
    EXPECT_EQ(spy.at(1).at(0).toString(), "quickCheckout");

    // The quick-checkout slot narrows the button area.
    EXPECT_DOUBLE_EQ(model.freeWidth(), 700 - 171);
    EXPECT_EQ(model.quickCheckoutButton().value("objectName").toString(), "order-quick-checkout-button");
}

// The bar is anchored to both sides of the page, so its width is the window width and the cases
// below can choose the free width through the window.
QByteArray barScreen() {
    return "import QtQuick\nimport Venquil.Theme\nimport Venquil.Controls\n"
           "Rectangle { color: Theme.background\n"
           "  PosFunctionBar { objectName: 'bar'; anchors.left: parent.left; anchors.right: parent.right;"
           "    anchors.bottom: parent.bottom } }";
}

TEST(PosFunctionBarControl, TheScreenDrawsTheChosenButtonsAtEachWidth) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    struct Case {
        const char* name;
        int windowWidth;
        bool quickCheckout;
        double buttonWidth;
        bool narrow;
    };
    // The window widths are the free widths plus the fixed parts: 607 - 187 = 420 and 887 - 187 =
    // 700. With quick checkout, 1280 - 187 - 171 = 922, and (922 - 24) / 5 = 179.6.
    const Case cases[] = {
        {"function-bar-420", 607, false, 79.2, true},
        {"function-bar-700", 887, false, 135.2, false},
        {"function-bar-1280", 1280, true, 179.6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QmlScreenHarness harness(QSize(c.windowWidth, 140));
        ASSERT_TRUE(harness.loadInline(barScreen())) << harness.errors().toStdString();
        auto* model = qobject_cast<PosFunctionBarModel*>(
            harness.find(QStringLiteral("bar"))->property("model").value<QObject*>());
        // The model is used directly from here on, so a failed cast has to end the test.
        ASSERT_NE(model, nullptr);
        // One function is hidden and one is disabled, to show the difference on screen:
        // suspendTable keeps its place and is drawn, but cannot be pressed.
        model->setLayout(layoutWith({A::printReceipt}, {A::suspendTable}));
        model->setParkedOrderCount(3);
        model->setNewWebOrderCount(c.quickCheckout ? 2 : 0);
        model->setActionsPanelOpen(c.quickCheckout);
        if (c.quickCheckout) {
            model->setQuickCheckoutLabel(QStringLiteral("Contant"));
            model->setQuickCheckoutAvailable(true);
        }
        // The model was changed after the page was loaded, so the page has to settle before its
        // items are measured.
        harness.settle();

        EXPECT_NEAR(harness.property("clear-order-button", "width").toDouble(), c.buttonWidth, 0.01);
        EXPECT_EQ(model->narrow(), c.narrow);
        EXPECT_TRUE(harness.isShown(QStringLiteral("pos-actions-button")));
        EXPECT_TRUE(harness.isShown(QStringLiteral("order-open-checkout-button")));
        // The checkout slot keeps its 165 at each of the window widths; only the bar buttons
        // stretch and shrink.
        EXPECT_DOUBLE_EQ(harness.property("pos-function-bar-checkout-slot", "width").toDouble(), 165);
        EXPECT_EQ(harness.isShown(QStringLiteral("order-quick-checkout-button")), c.quickCheckout);
        EXPECT_FALSE(harness.property("suspend-table-button", "enabled").toBool());

        // The bar is a QML item without a C++ class here, so the signal is named by its text
        // signature.
        QSignalSpy spy(harness.find(QStringLiteral("bar")), SIGNAL(activated(QString)));
        EXPECT_TRUE(harness.click(QStringLiteral("open-tables-button")));
        EXPECT_FALSE(harness.click(QStringLiteral("suspend-table-button")));
        // Exactly one signal, although two buttons were clicked: the disabled one must not send
        // anything.
        ASSERT_EQ(spy.size(), 1);
        EXPECT_EQ(spy.at(0).at(0).toString(), "tables");
        harness.saveScreenshot(QString::fromLatin1(c.name));
    }
}

} // namespace pos_function_bar_test
