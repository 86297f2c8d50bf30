/*
 * Runs the QML sales page with its customisation layer against a register fixture, from a tap on a
 * product to the resulting lines on the bill. The fixture seeds the options, signs in and builds
 * the page state, and load() hands that state to the QML, so clicks on the screen and checks
 * through state() concern the same session. Screen changes and bill changes are not assumed to be
 * immediate: the tests poll the screen with waitFor() and the register with waitUntil() before
 * they go on.
 */
#include "app/sales/sales_page_fixture.h"
#include "pos_customisation_test_catalogue.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/products/pos_customisation_overlay_model.h"
#include "support/qml_screen_harness.h"

using namespace venquil;

namespace pos_customisation_overlay_screen_test {

using namespace venquil::pos_customisation_test_catalogue;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The selling surface with the customisation layer over it, as the sales page stacks them.
const QByteArray kCustomisationPageSource =
    "import QtQuick\nimport Venquil.Sales\nItem {\n"
    "    required property PosShellPageState thePage\n"
    "    PosSalesLayout { page: thePage; anchors.fill: parent }\n"
    "    PosCustomisationLayer { page: thePage; anchors.fill: parent }\n"
    "}\n";

// The example shop with options on the sandwich, the manager signed in, the sales page's state over the real
// session.
class PosCustomisationOverlayScreenTest : public ::testing::Test {
protected:
    // The sandwich's options are written by a callback that receives the register's database, so
    // the tests find them in place and need no setup of their own.
    PosCustomisationOverlayScreenTest()
        : reg(QStringLiteral("device-1"), [](AppDatabase& d) { addSandwichOptions(d); }) {}

    // The order matters: the session has to be initialised and signed in before the page state is
    // built on it. A skip returns from SetUp() at once, so page stays null, and GoogleTest then
    // leaves out the test body.
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "no GUI application";
        reg.initialize();
        reg.signIn();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
    }

    const PosShellState& state() { return reg.controller().state(); }

    // Looks the product up in the current state and returns a copy. An unknown id records a
    // failure but does not stop the caller, which goes on with an empty view; a caller that needs
    // a field has to check it first, as the first test does with categoryId.
    PosProductView product(const QString& id) {
        for (const PosProductView& candidate : state().products())
            if (candidate.id == id)
                return candidate;
        ADD_FAILURE() << "no product " << id.toStdString();
        return {};
    }

    // The QML root declares thePage as a required property, so it has to be passed while the
    // object is created. The pointer is a borrowed one: the fixture keeps ownership, and its page
    // outlives the harness that is local to each test.
    bool load(QmlScreenHarness& screen) {
        return screen.loadInline(kCustomisationPageSource,
                                 {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}});
    }

    bool enabled(QmlScreenHarness& screen, const QString& objectName) {
        return screen.property(objectName, "enabled").toBool();
    }

    // Names of the option lines under the first bill line, sorted so that expectations do not
    // depend on the order on the bill. The bill must hold at least one line, because first() may
    // not be called on an empty list.
    QStringList optionNames() {
        QStringList names;
        for (const PosOrderLineView& child : state().receiptLines().first().children)
            names << child.name;
        names.sort();
        return names;
    }

    SalesRegister reg;
    // Declared after reg and so destroyed before it: the page state was built on reg's session and
    // must not outlive it.
    std::unique_ptr<PosShellPageState> page;
};

TEST_F(PosCustomisationOverlayScreenTest, TapChooseConfirmThenChangeTheLinesOptions) {
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-sales-layout")); }));
    const PosProductView sandwich = product(kSandwich);
    // Guards the dereference in the next statement; an empty view from product() would end the
    // test here.
    ASSERT_TRUE(sandwich.categoryId);
    ASSERT_TRUE(screen.click(QStringLiteral("category-chip-") + *sandwich.categoryId));
    const QString tile = QStringLiteral("add-product-") + kSandwich;
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(tile); }));
    ASSERT_TRUE(screen.click(tile));

    // The required bread blocks the confirm button until chosen.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("customization-overlay")); }));
    const QString breadError = QStringLiteral("customization-group-error-") + kBreadGroup;
    EXPECT_TRUE(screen.isShown(breadError));
    EXPECT_EQ(screen.property(breadError, "text").toString(), QStringLiteral("Kies minimaal 1 optie"));
    EXPECT_FALSE(enabled(screen, QStringLiteral("customization-confirm-button")));
    ASSERT_TRUE(screen.click(QStringLiteral("prompt-multi-g-extra-o-kaas")));
    // The chosen extra does not make up for the missing bread, so the button is still disabled and
    // the click is expected to report failure.
    EXPECT_FALSE(screen.click(QStringLiteral("customization-confirm-button")));
    ASSERT_TRUE(screen.click(QStringLiteral("prompt-single-g-brood-o-bruin")));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(breadError); }));
    ASSERT_TRUE(
        screen.waitFor([&] { return enabled(screen, QStringLiteral("customization-confirm-button")); }));
    // Two extras at most: the third fades and takes no taps.
    ASSERT_TRUE(screen.click(QStringLiteral("prompt-multi-g-extra-o-tomaat")));
    // Kaas and tomaat fill the maximum of two. Polling the opacity leaves time for the fade, and
    // any value below 0.5 counts as faded.
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.property(QStringLiteral("prompt-multi-g-extra-o-mayo"), "opacity").toDouble() < 0.5;
    }));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("customisation_overlay_1280x720"));
    ASSERT_TRUE(screen.click(QStringLiteral("customization-confirm-button")));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("customization-overlay")); }));
    // Both conditions are needed: the line may already be visible while the register is still
    // busy, and the next step should start from a settled bill.
    ASSERT_TRUE(reg.waitUntil([&] { return state().receiptLines().size() == 1 && !state().isBusy(); }));
    EXPECT_EQ(optionNames(), (QStringList{"Bruin", "Extra kaas", "Tomaat"}));
    // A copy rather than a reference, since the line is changed below and its old ids and quantity
    // are compared with the new ones.
    const PosReceiptLineView added = state().receiptLines().first();

    // "Aanpassen" on the line: the overlay opens with its options chosen and "Bijwerken".
    page->_toggleReceiptLineActionsRow(added.id);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("receipt-inline-adjust")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("receipt-inline-adjust")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("customization-overlay")); }));
    EXPECT_EQ(screen.property(QStringLiteral("customization-confirm-button"), "text").toString(),
              QStringLiteral("Bijwerken"));
    // White replaces brown with a single tap because this is a single choice. In the multi choice
    // group the next tap on tomaat, which is already chosen, takes it off.
    ASSERT_TRUE(screen.click(QStringLiteral("prompt-single-g-brood-o-wit")));
    ASSERT_TRUE(screen.click(QStringLiteral("prompt-multi-g-extra-o-tomaat")));
    ASSERT_TRUE(
        screen.typeText(QStringLiteral("prompt-text-note-") + kNoteGroup, QStringLiteral("zonder ui")));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("customisation_overlay_change_1280x720"));
    ASSERT_TRUE(screen.click(QStringLiteral("customization-confirm-button")));
    // Waits for the new option name rather than for the number of lines: that number is 1 before
    // and after the change, so it would not show that the update has arrived.
    ASSERT_TRUE(
        reg.waitUntil([&] { return optionNames().contains(QStringLiteral("Wit")) && !state().isBusy(); }));

    const PosReceiptLineView changed = state().receiptLines().first();
    EXPECT_EQ(state().receiptLines().size(), 1);
    // The same ids, quantity and number of lines show that the existing line was updated and not
    // replaced by a new one or joined by a second.
    EXPECT_EQ(changed.lineIds, added.lineIds);
    EXPECT_DOUBLE_EQ(changed.quantity, added.quantity);
    // The typed note comes back as an option line of its own, with "Opmerking: " before the text.
    EXPECT_EQ(optionNames(), (QStringList{"Extra kaas", "Opmerking: zonder ui", "Wit"}));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

TEST_F(PosCustomisationOverlayScreenTest, OnAPhoneTheOverlayFillsTheScreen) {
    // The layout mode is set before the QML is loaded, so the page is built in its compact form
    // from the start.
    reg.controller().setLayoutMode(PosLayoutMode::compact);
    QmlScreenHarness screen(QSize(400, 800));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-sales-layout")); }));
    // Calls the tap handler directly and keeps its task. It stays pending until the overlay is
    // answered, so it can be waited for after the cancel button and not here.
    auto tapping = page->_handleProductTap(product(kSandwich));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("customization-overlay")); }));
    EXPECT_TRUE(page->customisationOverlay().fullScreen());
    EXPECT_DOUBLE_EQ(screen.property(QStringLiteral("customization-overlay"), "width").toDouble(), 400);
    ASSERT_TRUE(screen.click(QStringLiteral("prompt-single-g-brood-o-wit")));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("customisation_overlay_400x800"));
    ASSERT_TRUE(screen.click(QStringLiteral("customization-cancel-button")));
    // Lets the tap handler finish before the bill is checked; otherwise an empty bill could just
    // mean that the handler had not got that far.
    QCoro::waitFor(std::move(tapping));
    EXPECT_TRUE(state().receiptLines().isEmpty());
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

} // namespace pos_customisation_overlay_screen_test
