// The service-mode chips: which chips show in which order and colour, and the row over a real sales session
// on the example shop, driven through the screen.

#include "app/controls/service_mode_selector.h"
#include "app/pos_shell/pos_shell_controller_fixture.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QFont>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace service_mode_selector_test {

using venquil::pos_shell_controller_fixture::ExampleShopController;
using venquil::testing::QmlScreenHarness;

// Reduces the chips to their mode names, so that one comparison covers both selection and order.
QStringList modesOf(const QList<PosServiceModeChip>& chips) {
    QStringList modes;
    for (const auto& chip : chips)
        modes.append(chip.mode);
    return modes;
}

// The order comes from a fixed list and not from the setting: delivery is given first here but
// ends up last.
TEST(PosServiceModeChips, FollowTheFixedOrderWithTheirLabelsAndColours) {
    const auto all = posServiceModeChips({"delivery", "eat_in", "take_away"}, QStringLiteral("take_away"));
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(modesOf(all), QStringList({"eat_in", "take_away", "delivery"}));
    EXPECT_EQ(all[0].label, "Hier eten");
    EXPECT_EQ(all[1].label, "Afhalen");
    EXPECT_EQ(all[2].label, "Bezorgen");
    // rgba() holds alpha in the top byte, so the leading FF also checks that the colour is opaque.
    EXPECT_EQ(all[0].chosenColor.rgba(), 0xFF455A64u);
    EXPECT_EQ(all[1].chosenColor.rgba(), 0xFF00695Cu);
    EXPECT_EQ(all[2].chosenColor.rgba(), 0xFF6A1B9Au);
    // The screen test below finds the chips by this name.
    EXPECT_EQ(all[1].objectName(), "service-mode-take_away");
    EXPECT_FALSE(all[0].chosen);
    EXPECT_TRUE(all[1].chosen);

    // Leaving a mode out closes the gap without changing the order, and with no current mode no
    // chip is chosen.
    const auto two = posServiceModeChips({"take_away", "delivery"}, std::nullopt);
    EXPECT_EQ(modesOf(two), QStringList({"take_away", "delivery"}));
    EXPECT_FALSE(two[0].chosen || two[1].chosen);
}

// The feature switch has three states: on, off and not loaded yet. An unknown value hides the row
// like off does, and an order on a table hides it even when the feature is on.
TEST(PosServiceModeChips, TheRowNeedsTheFeatureOnAndNoTable) {
    EXPECT_TRUE(posServiceModeSelectorShown(true, false));
    EXPECT_FALSE(posServiceModeSelectorShown(true, true));
    EXPECT_FALSE(posServiceModeSelectorShown(false, false));
    EXPECT_FALSE(posServiceModeSelectorShown(std::nullopt, false)); // still loading
}

class ServiceModeSelectorTest : public ExampleShopController {
protected:
    // Writes both settings as text, the switch as "0" or "1" and the modes separated by commas.
    // Call it before started(), so that the controller finds the values when it loads.
    void storeSetting(const QString& enabled, const QString& modes) {
        db.run([enabled, modes](AppDatabase& d) {
            PosLocalKvRepository kv(d);
            kv.setString(QString::fromLatin1(kServiceModeEnabledKey), enabled);
            kv.setString(QString::fromLatin1(kServiceModeWijzenKey), modes);
        });
    }
};

TEST_F(ServiceModeSelectorTest, LoadsTheStoredSettingAndTakesNoSpaceWhileOff) {
    storeSetting(QStringLiteral("0"), QStringLiteral("eat_in"));
    PosShellController& c = started();
    PosServiceModeSelectorModel model;
    // The spy is attached before the controller, so changes caused by setController count too.
    QSignalSpy changes(&model, &PosServiceModeSelectorModel::changed);
    model.setController(&c);
    // The setting loads in the background; off, the row stays hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.bestelwijzeInstelling().aan.has_value(); }, 5000));
    // The setting has loaded by now, so the row is hidden because it is off and not because it is
    // unknown.
    EXPECT_FALSE(model.shown());
    EXPECT_TRUE(model.chips().isEmpty());

    // Waits for the coroutine to finish. Only the switch is changed, so the stored "eat_in" has to
    // come back as the single chip.
    QCoro::waitFor(c.zetBestelwijze(true));
    EXPECT_TRUE(model.shown());
    EXPECT_EQ(modesOf(model.chips()), QStringList({"eat_in"}));
    EXPECT_GE(changes.count(), 1);
}

// With no order yet, the chosen mode is held as pending. The first product creates the order,
// which takes the mode over and empties pending. A second tap on the same chip then clears the
// mode on the order itself.
TEST_F(ServiceModeSelectorTest, AModeChosenOnAnEmptySaleMovesOntoTheNewOrderAndASecondTapClearsIt) {
    storeSetting(QStringLiteral("1"), QStringLiteral("take_away,delivery"));
    PosShellController& c = started();
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness(QSize(420, 80));
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Venquil.Controls\n"
                                   "Item { property QtObject shell\n"
                                   "  PosServiceModeSelector { objectName: \"selector\"; controller: shell;"
                                   " width: 400; x: 10; y: 20 } }",
                                   {{"shell", QVariant::fromValue(static_cast<QObject*>(&c))}}))
        << harness.errors().toStdString();
    // The setting loads in the background and the row is hidden until then, so the chips are
    // looked up after this wait.
    ASSERT_TRUE(harness.waitForProperty("selector", "visible", true));
    // Eat-in is missing from the stored modes, so no item exists for it at all.
    EXPECT_EQ(harness.find("service-mode-eat_in"), nullptr);
    ASSERT_NE(harness.find("service-mode-take_away"), nullptr);
    ASSERT_NE(harness.find("service-mode-delivery"), nullptr);
    // "Afhalen" before "Bezorgen", sharing the width (once the row has laid them out).
    const QQuickItem* takeAway = harness.find("service-mode-take_away");
    const QQuickItem* delivery = harness.find("service-mode-delivery");
    EXPECT_TRUE(harness.waitFor([&] { return takeAway->x() < delivery->x(); }));
    EXPECT_DOUBLE_EQ(takeAway->width(), delivery->width());
    EXPECT_EQ(harness.property("service-mode-take_away-label", "text").toString(), "Afhalen");
    harness.saveScreenshot(QStringLiteral("service_mode_selector_none"));

    ASSERT_TRUE(harness.click("service-mode-take_away"));
    EXPECT_EQ(c.serviceModes().pending, std::optional<QString>("take_away"));
    // Bold text is how a chosen chip is recognised on the screen.
    const auto takeAwayBold = [&] {
        return harness.property("service-mode-take_away-label", "font").value<QFont>().bold();
    };
    EXPECT_TRUE(harness.waitFor(takeAwayBold));

    tap(state().products().front().id);
    ASSERT_FALSE(activeOrder().isEmpty());
    harness.settle();
    EXPECT_EQ(c.serviceModes().modeFor(activeOrder()), std::optional<QString>("take_away"));
    // The choice has moved and was not copied: once the order holds it, nothing is left pending.
    EXPECT_EQ(c.serviceModes().pending, std::nullopt);
    EXPECT_TRUE(takeAwayBold());
    harness.saveScreenshot(QStringLiteral("service_mode_selector_afhalen"));

    ASSERT_TRUE(harness.click("service-mode-take_away"));
    EXPECT_EQ(c.serviceModes().modeFor(activeOrder()), std::nullopt);
    // The controller changes at once, but the label follows through its binding, so the screen is
    // settled before the font is read.
    harness.settle();
    EXPECT_FALSE(takeAwayBold());
}

} // namespace service_mode_selector_test
