/*
 * Drives the customisation overlay's model without a screen. show() returns a coroutine task that
 * stays pending while the overlay is open, and confirm(), cancel() or a newer show() settles it.
 * The tests therefore keep the task, tap options and read the model's state, and wait for the task
 * once something has settled it. requestFor() builds the shared input: a required bread group, a
 * group of extras, and a stock map in which one product is sold out.
 */
#include "app/sales/products/pos_customisation_overlay_model.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "core/use_cases/sales/orders/product_customization_query.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_customisation_overlay_model_test {

namespace {

// A required bread choice (the brown one linked to a sold-out product) and up to two extras.
std::shared_ptr<const ProductCustomizationDto> breadAndExtras() {
    auto options = std::make_shared<ProductCustomizationDto>();
    ProductCustomizationPromptGroupDto bread;
    bread.id = QStringLiteral("brood");
    bread.name = QStringLiteral("Brood");
    bread.promptType = QStringLiteral("single_choice");
    bread.isRequired = true;
    ProductCustomizationPromptOptionDto white;
    white.id = QStringLiteral("wit");
    white.label = QStringLiteral("Wit");
    ProductCustomizationPromptOptionDto brown;
    brown.id = QStringLiteral("bruin");
    brown.label = QStringLiteral("Bruin");
    // This id ties the option to the stock map: requestFor() marks p-bruin as sold out, so brown
    // is the sold-out bread while white, which has no linked product, stays free to choose.
    brown.linkedModifierProductId = QStringLiteral("p-bruin");
    bread.options = {white, brown};
    ProductCustomizationPromptGroupDto extras;
    extras.id = QStringLiteral("extra");
    extras.name = QStringLiteral("Extra's");
    extras.promptType = QStringLiteral("multi_choice");
    // Three options against a maximum of two, so tapping all three in turn makes the last one
    // exceed the limit.
    extras.maxChoices = 2;
    for (const char* id : {"kaas", "ham", "ui"}) {
        ProductCustomizationPromptOptionDto option;
        option.id = QString::fromLatin1(id);
        option.label = option.id;
        option.priceCents = 50;
        extras.options.push_back(option);
    }
    options->promptGroups = {bread, extras};
    return options;
}

PosCustomisationRequest requestFor(bool soldOutClosed) {
    PosCustomisationRequest request;
    request.product.name = QStringLiteral("Tosti");
    request.options = breadAndExtras();
    ProductAvailabilityEntry soldOut;
    soldOut.status = ProductAvailabilityStatus::soldOut;
    request.standen.insert(QStringLiteral("p-bruin"), soldOut);
    // True makes the sold-out bread refuse taps; false leaves it open to a tap that first asks
    // soldOutConfirmation. That callback stays unset here, so a test that taps brown with false
    // sets its own.
    request.soldOutClosed = soldOutClosed;
    return request;
}

// Reads the flag from the state the model gives out for an option; an absent key also reads as
// false.
bool selected(const PosCustomisationOverlayModel& model, const char* group, const char* option) {
    return model.optionState(QString::fromLatin1(group), QString::fromLatin1(option))
        .value(QStringLiteral("selected"))
        .toBool();
}

} // namespace

TEST(PosCustomisationOverlayModelTest, ConfirmWaitsForTheRequiredGroupAndAnswersTheOptionLines) {
    PosCustomisationOverlayModel model;
    // The task must not be waited for yet: it gets its answer from confirm() further down, so
    // waiting here would block the test.
    auto showing = model.show(requestFor(true));
    ASSERT_TRUE(model.isOpen());
    EXPECT_EQ(model.title(), QStringLiteral("Tosti"));
    EXPECT_FALSE(model.confirmEnabled());
    EXPECT_EQ(model.groupState(QStringLiteral("brood")).value(QStringLiteral("message")).toString(),
              QStringLiteral("Kies minimaal 1 optie"));

    // A sold-out option that is closed takes no taps; a third extra is refused at the maximum.
    model.tapOption(QStringLiteral("brood"), QStringLiteral("bruin"));
    EXPECT_FALSE(selected(model, "brood", "bruin"));
    model.tapOption(QStringLiteral("brood"), QStringLiteral("wit"));
    for (const char* id : {"kaas", "ham", "ui"})
        model.tapOption(QStringLiteral("extra"), QString::fromLatin1(id));
    EXPECT_FALSE(selected(model, "extra", "ui"));
    EXPECT_TRUE(model.confirmEnabled());
    model.confirm();
    EXPECT_FALSE(model.isOpen());

    const std::optional<QList<ProductCustomizationSelectionInput>> answer =
        QCoro::waitFor(std::move(showing));
    // An empty optional would mean the overlay closed without an answer, and the loop below
    // dereferences it, so the test has to stop here.
    ASSERT_TRUE(answer);
    QStringList names;
    for (const auto& line : *answer)
        names << line.name;
    EXPECT_EQ(names, (QStringList{"Wit", "kaas", "ham"}));
}

TEST(PosCustomisationOverlayModelTest, CancelOrANewRequestAnswersNothing) {
    PosCustomisationOverlayModel model;
    auto first = model.show(requestFor(false));
    auto second = model.show(requestFor(false));
    // The second show() has already answered the first task with nothing, so this wait ends
    // although cancel() has not been called. The overlay stays open for the second request.
    EXPECT_EQ(QCoro::waitFor(std::move(first)), std::nullopt);
    ASSERT_TRUE(model.isOpen());
    model.cancel();
    EXPECT_EQ(QCoro::waitFor(std::move(second)), std::nullopt);
    EXPECT_FALSE(model.isOpen());
}

TEST(PosCustomisationOverlayModelTest, ASoldOutOptionIsChosenOnlyAfterTheConfirmation) {
    for (const bool accepted : {false, true}) {
        SCOPED_TRACE(accepted);
        PosCustomisationOverlayModel model;
        PosCustomisationRequest request = requestFor(false);
        QStringList asked;
        // A coroutine lambda reaches its captures through the closure object, so that object has
        // to live until the coroutine ends. This one runs to its co_return without suspending, and
        // request lives until the end of the loop body.
        request.soldOutConfirmation = [&asked, accepted](QString name) -> QCoro::Task<bool> {
            asked << name;
            co_return accepted;
        };
        auto showing = model.show(request);
        model.tapOption(QStringLiteral("brood"), QStringLiteral("bruin"));
        // Gives queued continuations a turn, so that the answer has been handled before the
        // selection is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(asked, QStringList{"Bruin"});
        EXPECT_EQ(selected(model, "brood", "bruin"), accepted);
        model.cancel();
        QCoro::waitFor(std::move(showing));
    }
}

TEST(PosCustomisationOverlayModelTest, TilesFillTheGridWithTheRatioOfTheBody) {
    PosCustomisationOverlayModel model;
    auto showing = model.show(requestFor(false));
    model.setBodyWidth(800);
    EXPECT_EQ(model.columns(), 4);
    // 768 wide inside the list's insets: (768 - 3 × 8) / 4 = 186, at the ratio 194 : 88 in whole pixels.
    EXPECT_DOUBLE_EQ(model.tileWidthFor(768, 800), 186);
    // 186 × 88 / 194 is about 84.37, which becomes 84 in whole pixels. The ratio comes from the
    // 800 wide body: (800 - 3 × 8) / 4 = 194.
    EXPECT_DOUBLE_EQ(model.tileHeightFor(768, 800), 84);
    model.cancel();
    QCoro::waitFor(std::move(showing));
}

} // namespace pos_customisation_overlay_model_test
