/*
 * Checks the rules behind the customisation overlay as plain functions: options, a selection and a
 * stock map go in, and messages, option lines, tile states or measures come out, with no screen or
 * database. The selection state is what links them: the validation rules judge it, a tap turns it
 * into a new one, and collecting turns it into lines for the bill. Rebuilding goes the other way,
 * from bill lines to a selection, and one test makes that round trip. Most rules are laid down in
 * tables whose case name is put in the failure trace.
 */
#include "app/sales/products/pos_customisation_rules.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_views.h"
#include "core/use_cases/sales/orders/product_customization_query.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_customisation_rules_test {

namespace {

// Without a linked product an option has no stock of its own, and a bill line can be matched to it
// by name alone.
ProductCustomizationPromptOptionDto option(const QString& id, const QString& label, qint64 cents = 0,
                                           std::optional<QString> linked = std::nullopt) {
    ProductCustomizationPromptOptionDto dto;
    dto.id = id;
    dto.label = label;
    dto.priceCents = cents;
    dto.linkedModifierProductId = std::move(linked);
    return dto;
}

// The defaults give an optional group without options, so a case spells out just what it tests.
// The name matters to the expected texts: group x is called "Groep x", which returns in "Maak een
// keuze in Groep x".
ProductCustomizationPromptGroupDto group(const QString& id, const QString& type, qint64 min = 0,
                                         qint64 max = 0, bool required = false,
                                         std::vector<ProductCustomizationPromptOptionDto> options = {}) {
    ProductCustomizationPromptGroupDto dto;
    dto.id = id;
    dto.name = id == QLatin1String("opm") ? QStringLiteral("Opmerking") : QStringLiteral("Groep ") + id;
    dto.promptType = type;
    dto.minChoices = min;
    dto.maxChoices = max;
    dto.isRequired = required;
    dto.options = std::move(options);
    return dto;
}

// Fills the multi choice map directly instead of tapping, so a test can also build a selection
// that is over the maximum, such as three ids in a group that allows two.
ProductCustomizationSelectionState choosing(const QString& groupId, QSet<QString> ids) {
    ProductCustomizationSelectionState state;
    state.multiChoiceByGroup.insert(groupId, ids);
    return state;
}

ProductCustomizationModifierDto modifier(const QString& modifierProductId, const QString& name,
                                         qint64 cents) {
    ProductCustomizationModifierDto dto;
    dto.productId = modifierProductId;
    dto.name = name;
    dto.priceCents = cents;
    // A fixed rate, so that a test can see it being carried over to the collected line.
    dto.taxRateId = QStringLiteral("tax-low");
    return dto;
}

// Stands for an option line under a bill line. The product id is optional because options without
// a linked product leave it empty on the bill.
PosOrderLineView child(const QString& name, std::optional<QString> childProductId = std::nullopt) {
    PosOrderLineView line;
    line.name = name;
    line.productId = std::move(childProductId);
    line.lineType = QStringLiteral("modifier");
    return line;
}

} // namespace

TEST(PosCustomisationRulesTest, GroupMessagesFollowTypeMinimumMaximumAndRequired) {
    struct Case {
        const char* name;
        ProductCustomizationPromptGroupDto group;
        ProductCustomizationSelectionState state;
        // The text expected for the group, or nullopt when the selection satisfies it.
        std::optional<QString> message;
    };
    ProductCustomizationSelectionState chosenSingle;
    chosenSingle.singleChoiceByGroup.insert(QStringLiteral("s"), QStringLiteral("a"));
    ProductCustomizationSelectionState emptySingle;
    // The group has an entry here, but with an empty id. That has to count as nothing chosen, so
    // looking for the key alone would not be enough.
    emptySingle.singleChoiceByGroup.insert(QStringLiteral("s"), QString());
    ProductCustomizationSelectionState spaces;
    // A note of spaces is present but has no content, so a required note must still ask for text.
    spaces.textNoteByGroup.insert(QStringLiteral("opm"), QStringLiteral("   "));
    ProductCustomizationSelectionState typed;
    typed.textNoteByGroup.insert(QStringLiteral("opm"), QStringLiteral(" zonder ui "));
    // A required group needs at least one choice even when its minimum is 0, and a minimum of 3
    // also holds for a group that is not required. The texts follow the number: a maximum of 1
    // gives "optie", a maximum of 2 gives "opties". A type the overlay does not support gives a
    // message when the group is required, and none when it is optional.
    const std::vector<Case> cases{
        {"required single, nothing chosen",
         group("s", "single_choice", 0, 0, true),
         {},
         "Kies minimaal 1 optie"},
        {"required single, empty id", group("s", "single_choice", 0, 0, true), emptySingle,
         "Kies minimaal 1 optie"},
        {"required single, chosen", group("s", "single_choice", 0, 0, true), chosenSingle, std::nullopt},
        {"optional single, nothing chosen", group("s", "single_choice"), {}, std::nullopt},
        {"multi max 2 with 0", group("m", "multi_choice", 0, 2), {}, std::nullopt},
        {"multi max 2 with 2", group("m", "multi_choice", 0, 2), choosing("m", {"a", "b"}), std::nullopt},
        {"multi max 2 with 3", group("m", "multi_choice", 0, 2), choosing("m", {"a", "b", "c"}),
         "Kies maximaal 2 opties"},
        {"multi max 1 with 2", group("m", "multi_choice", 0, 1), choosing("m", {"a", "b"}),
         "Kies maximaal 1 optie"},
        {"required multi min 0", group("m", "multi_choice", 0, 0, true), {}, "Kies minimaal 1 optie"},
        {"optional multi min 3 with 1", group("m", "multi_choice", 3, 0), choosing("m", {"a"}),
         "Kies minimaal 3 opties"},
        {"minimum comes before maximum", group("m", "multi_choice", 3, 2, true), choosing("m", {"a"}),
         "Kies minimaal 3 opties"},
        {"required note with spaces", group("opm", "text_note", 0, 0, true), spaces, "Vul een opmerking in"},
        {"required note typed", group("opm", "text_note", 0, 0, true), typed, std::nullopt},
        {"required unsupported type", group("x", "quantity", 0, 0, true), {}, "Maak een keuze in Groep x"},
        {"optional unsupported type", group("x", "quantity"), {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(customizationGroupValidationMessage(c.group, c.state), c.message);
        ProductCustomizationDto options;
        options.promptGroups = {c.group};
        // With a single group in the options, the whole selection is valid exactly when that group
        // has no message. This keeps the two functions in step, so that a selection cannot be
        // rejected without a text that says why.
        EXPECT_EQ(isCustomizationSelectionValid(options, c.state), !c.message.has_value());
    }
}

TEST(PosCustomisationRulesTest, CollectsModifiersFirstThenChoicesInOptionOrderAndTheTrimmedNote) {
    ProductCustomizationDto options;
    // Modifiers are not chosen: they belong to the product and are collected whatever the
    // selection holds, ahead of the lines from the groups.
    options.modifiers = {modifier("p-mayo", "Mayo", 0), modifier("p-ketchup", "Ketchup", 75)};
    options.promptGroups = {
        group("s", "single_choice", 0, 0, true, {option("wit", "Wit"), option("bruin", "Bruin", 25)}),
        group("m", "multi_choice", 0, 0, false,
              {option("kaas", "Kaas", 50), option("ham", "Ham", 75, QStringLiteral("p-ham")),
               option("ui", "Ui")}),
        group("opm", "text_note"),
        group("x", "quantity", 0, 0, false, {option("q", "Q")}),
    };
    // The ids are given as ui, kaas, and a QSet keeps no order anyway. The expected Kaas, Ui
    // therefore has to come from walking through the group's options and not through the set.
    ProductCustomizationSelectionState state = choosing("m", {"ui", "kaas"});
    state.singleChoiceByGroup.insert(QStringLiteral("s"), QStringLiteral("bruin"));
    state.textNoteByGroup.insert(QStringLiteral("opm"), QStringLiteral("  zonder ui "));

    const QList<ProductCustomizationSelectionInput> lines = collectCustomizationSelections(options, state);

    QStringList names;
    for (const auto& line : lines)
        names << line.name;
    EXPECT_EQ(names, (QStringList{"Mayo", "Ketchup", "Bruin", "Kaas", "Ui", "Opmerking: zonder ui"}));
    // The indexes follow the list of names above: 1 is Ketchup, a modifier that keeps its price,
    // product and tax rate, 2 is the chosen bread with its surcharge of 25, and 5 is the note,
    // which has neither a price nor a product.
    EXPECT_EQ(lines[1].priceDeltaCents, 75);
    EXPECT_EQ(lines[1].optionProductId, QStringLiteral("p-ketchup"));
    EXPECT_EQ(lines[1].taxRateId, QStringLiteral("tax-low"));
    EXPECT_EQ(lines[2].priceDeltaCents, 25);
    EXPECT_EQ(lines[5].priceDeltaCents, 0);
    EXPECT_EQ(lines[5].optionProductId, std::nullopt);

    // A chosen id that matches no option, and an empty note, give nothing.
    ProductCustomizationSelectionState stale;
    stale.singleChoiceByGroup.insert(QStringLiteral("s"), QStringLiteral("rogge"));
    stale.textNoteByGroup.insert(QStringLiteral("opm"), QStringLiteral("  "));
    // The two lines left are the modifiers Mayo and Ketchup, which do not depend on the selection.
    EXPECT_EQ(collectCustomizationSelections(options, stale).size(), 2);
}

TEST(PosCustomisationRulesTest, RebuildsTheChoiceOfABillLineFromItsChildLines) {
    ProductCustomizationDto options;
    options.modifiers = {modifier("p-mayo", "Mayo", 0)};
    options.promptGroups = {
        group("s", "single_choice", 0, 0, true, {option("wit", "Wit"), option("bruin", "Bruin", 25)}),
        group("m", "multi_choice", 0, 0, false,
              {option("kaas", "Kaas", 50), option("ham", "Hammetje", 75, QStringLiteral("p-ham")),
               option("kaas2", "Kaas")}),
        group("opm", "text_note"),
    };
    // The lines are picked to clash: two breads for one single choice, a Ham whose option is now
    // labelled Hammetje, a lower-case kaas next to two options labelled Kaas, two notes, and a
    // Korting that belongs to no option.
    const QList<PosOrderLineView> children{child("Mayo", QStringLiteral("p-mayo")),
                                           child("Wit"),
                                           child("Bruin"),
                                           child("Ham", QStringLiteral("p-ham")),
                                           child("kaas"),
                                           child("Opmerking: zonder ui"),
                                           child("Opmerking: tweede"),
                                           child("Korting")};

    const ProductCustomizationSelectionState state = buildInitialSelectionFromChildLines(options, children);

    // A later single choice replaces an earlier one; a linked option matches by product, another only by its
    // exact name; the first note wins, untrimmed.
    EXPECT_EQ(state.singleChoiceByGroup.value(QStringLiteral("s")), QStringLiteral("bruin"));
    // Ham is found through p-ham although its label differs. The lower-case kaas equals neither
    // Kaas label and has no product to match by, so it adds nothing to the set.
    EXPECT_EQ(state.multiChoiceByGroup.value(QStringLiteral("m")), (QSet<QString>{"ham"}));
    EXPECT_EQ(state.textNoteByGroup.value(QStringLiteral("opm")), QStringLiteral("zonder ui"));

    // Confirming unchanged gives the same option lines the bill line had.
    QStringList names;
    // Names come from the options and not from the old bill, so Ham returns as Hammetje. Mayo
    // appears once, because collecting adds the modifiers itself. Korting and the second note have
    // no place in the selection and are gone.
    for (const auto& line : collectCustomizationSelections(options, state))
        names << line.name;
    EXPECT_EQ(names, (QStringList{"Mayo", "Bruin", "Hammetje", "Opmerking: zonder ui"}));
}

TEST(PosCustomisationRulesTest, ARequiredGroupIsUnsatisfiableWhenTooFewOptionsAreInStock) {
    // Products a and b are sold out and c is low. Low still counts as available, which is the
    // difference the cases below depend on.
    PosVoorraadKaart standen;
    ProductAvailabilityEntry soldOut;
    soldOut.status = ProductAvailabilityStatus::soldOut;
    ProductAvailabilityEntry low;
    low.status = ProductAvailabilityStatus::low;
    standen.insert(QStringLiteral("p-a"), soldOut);
    standen.insert(QStringLiteral("p-b"), soldOut);
    standen.insert(QStringLiteral("p-c"), low);
    // Makes an option whose label equals its id and which is tied to a product in the stock map.
    const auto linked = [](const char* id, const char* product) {
        return option(QString::fromLatin1(id), QString::fromLatin1(id), 0, QString::fromLatin1(product));
    };
    struct Case {
        const char* name;
        ProductCustomizationPromptGroupDto group;
        bool unsatisfiable;
    };
    // What counts is whether enough options are left to reach the minimum. With a minimum of 2 and
    // only c in stock the group cannot be satisfied, even though it is not marked as required. An
    // option without a product, such as Los, is always available and rescues a required group. An
    // optional group without a minimum blocks nothing.
    const std::vector<Case> cases{
        {"required single, all sold out",
         group("s", "single_choice", 0, 0, true, {linked("a", "p-a"), linked("b", "p-b")}), true},
        {"required single, one nearly out",
         group("s", "single_choice", 0, 0, true, {linked("a", "p-a"), linked("c", "p-c")}), false},
        {"required single, an option without product",
         group("s", "single_choice", 0, 0, true, {linked("a", "p-a"), option("los", "Los")}), false},
        {"optional single, all sold out", group("s", "single_choice", 0, 0, false, {linked("a", "p-a")}),
         false},
        {"multi min 2, one in stock",
         group("m", "multi_choice", 2, 0, false, {linked("a", "p-a"), linked("c", "p-c")}), true},
        {"required multi min 0, all sold out", group("m", "multi_choice", 0, 0, true, {linked("a", "p-a")}),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductCustomizationDto options;
        options.promptGroups = {c.group};
        // The result is a pointer to a group that cannot be satisfied, or nullptr when there is
        // none.
        EXPECT_EQ(verplichteGroepOp(options, standen) != nullptr, c.unsatisfiable);
        // With an empty stock map no group is blocked: a product without an entry does not count
        // as sold out.
        EXPECT_EQ(verplichteGroepOp(options, {}), nullptr);
    }
    EXPECT_TRUE(artikelIsOp(standen, QStringLiteral("p-a")));
    EXPECT_FALSE(artikelIsOp(standen, QStringLiteral("p-c")));
    EXPECT_FALSE(artikelIsOp(standen, QString()));
}

TEST(PosCustomisationRulesTest, OptionTilesFollowSelectionMaximumAndSoldOut) {
    const ProductCustomizationPromptGroupDto multi = group("m", "multi_choice", 0, 2);
    const ProductCustomizationPromptGroupDto single = group("s", "single_choice", 0, 0, true);
    ProductCustomizationSelectionState state = choosing("m", {"a", "b"});
    state.singleChoiceByGroup.insert(QStringLiteral("s"), QStringLiteral("a"));
    struct Case {
        const char* name;
        // A reference, so it has to point to something that outlives the table: multi and single,
        // which live until the end of the test.
        const ProductCustomizationPromptGroupDto& group;
        const char* optionId;
        bool soldOut;
        bool closed;
        // The first value says whether the option is selected, the second whether its tile takes
        // taps.
        PosCustomisationOptionTileState expected;
    };
    // A chosen option in a multi choice group keeps taking taps at the maximum and when sold out,
    // because a tap is the way to remove it. In a single choice group a tap does not remove the
    // choice, so there a closed sold-out option is faded even when it is chosen.
    const std::vector<Case> cases{
        {"multi at its maximum: another option fades", multi, "c", false, false, {false, false}},
        {"multi at its maximum: a chosen one can be taken off", multi, "a", false, false, {true, true}},
        {"multi: a chosen sold-out option stays removable", multi, "a", true, true, {true, true}},
        {"single: a chosen sold-out option is faded", single, "a", true, true, {true, false}},
        {"single: sold out but open", single, "b", true, false, {false, true}},
        {"single: sold out and closed", single, "b", true, true, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(posCustomisationOptionTileState(c.group, option(QString::fromLatin1(c.optionId), "x"),
                                                  state, c.soldOut, c.closed),
                  c.expected);
    }
    // Tapping: a single choice stays chosen, a multi choice toggles, the state handed out stays as it was.
    const ProductCustomizationSelectionState again =
        posCustomisationToggle(single, QStringLiteral("a"), state);
    EXPECT_EQ(again.singleChoiceByGroup.value(QStringLiteral("s")), QStringLiteral("a"));
    const ProductCustomizationSelectionState removed =
        posCustomisationToggle(multi, QStringLiteral("a"), state);
    // The group held a and b, so tapping a leaves b.
    EXPECT_EQ(removed.multiChoiceByGroup.value(QStringLiteral("m")), (QSet<QString>{"b"}));
    EXPECT_EQ(state.multiChoiceByGroup.value(QStringLiteral("m")), (QSet<QString>{"a", "b"}));
}

TEST(PosCustomisationRulesTest, TheOverlayFormFollowsTheScreen) {
    struct Case {
        double w;
        double h;
        bool kiosk;
        PosCustomisationPresentation expected;
    };
    // The floating form is 88% of the screen height in three of its four cases, for example 800 ×
    // 0.88 = 704 and 1280 × 0.88 = 1126.4. The 1080 by 1920 screen gets 55%, which is 1056. Its
    // width is 800, or 960 on a kiosk. The screens of 500 and 700 wide get the full-screen form,
    // with their own size as the maximum.
    const std::vector<Case> cases{
        {1280, 800, false, {false, 800, 704}},   {1280, 800, true, {false, 960, 704}},
        {1080, 1920, false, {false, 800, 1056}}, {800, 1280, false, {false, 800, 1126.4}},
        {500, 900, false, {true, 500, 900}},     {700, 850, false, {true, 700, 850}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.w).arg(c.h).toStdString());
        const PosCustomisationPresentation form = posCustomisationPresentation(c.w, c.h, c.kiosk);
        EXPECT_EQ(form.fullScreen, c.expected.fullScreen);
        EXPECT_DOUBLE_EQ(form.maxWidth, c.expected.maxWidth);
        // The height comes from multiplying by a fraction, so rounding in the last digits has to
        // be allowed for.
        EXPECT_NEAR(form.maxHeight, c.expected.maxHeight, 1e-9);
    }
    struct GridCase {
        double w;
        bool kiosk;
        VenquilPosProductTileVisualMode mode;
        PosCustomisationGridMeasures expected;
    };
    // The expected values are columns, gap, tile width and tile height. The width is what remains
    // after the gaps: (800 - 3 × 8) / 4 = 194, and on the kiosk (400 - 12) / 2 = 194. The 3.0
    // keeps the middle case in floating point, as 584 / 3 in whole numbers would drop the
    // fraction. On the kiosk the height is 0.9 times the width, 174.6.
    const std::vector<GridCase> grids{
        {800, false, VenquilPosProductTileVisualMode::colorOnly, {4, 8, 194, 88}},
        {600, false, VenquilPosProductTileVisualMode::imageOnly, {3, 8, (600 - 16) / 3.0, 100}},
        {400, true, VenquilPosProductTileVisualMode::imageOnly, {2, 12, 194, 0.9 * 194}},
    };
    for (const GridCase& g : grids)
        EXPECT_EQ(posCustomisationGridMeasures(g.w, g.kiosk, g.mode), g.expected);
    ProductCustomizationPromptGroupDto badge = group("m", "multi_choice", 1, 3);
    EXPECT_EQ(posCustomisationMinMaxBadge(badge), QStringLiteral("min 1 · max 3"));
    // A minimum of 0 asks nothing of the customer, so that part of the badge disappears, together
    // with the dot between the two.
    badge.minChoices = 0;
    EXPECT_EQ(posCustomisationMinMaxBadge(badge), QStringLiteral("max 3"));
    // A single choice group gets no badge, even with both limits filled in.
    EXPECT_EQ(posCustomisationMinMaxBadge(group("s", "single_choice", 1, 1)), QString());
}

} // namespace pos_customisation_rules_test
