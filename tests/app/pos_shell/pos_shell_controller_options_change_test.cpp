/*
 * Checks that the options of a sandwich already on the bill can be swapped in place, and that a
 * refused swap leaves no trace. Selections are built the way the options dialog would need them:
 * the controller loads the product's customisation, and the chosen ids are turned into selection
 * inputs. Each test adds the product first, keeps a copy of the receipt line and the stored lines,
 * then changes the options and compares. The stored lines and the visible state are both checked,
 * since either could change without the other.
 */
#include "app/sales/products/pos_customisation_rules.h"
#include "app/sales/products/pos_customisation_test_catalogue.h"
#include "core/use_cases/sales/orders/product_customization_query.h"
#include "pos_shell_controller_fixture.h"

using namespace venquil;

namespace pos_shell_controller_options_change_test {

using namespace venquil::pos_customisation_test_catalogue;

namespace {

class PosShellControllerOptionsChangeTest : public pos_shell_controller_fixture::ExampleShopController {
protected:
    // The option groups are stored in the constructor, so they are in the catalogue before a test
    // calls started().
    PosShellControllerOptionsChangeTest() {
        db.run([](AppDatabase& d) { addSandwichOptions(d); });
    }

    // Takes one bread and any number of extras, matching a single choice and a multiple choice
    // group. An empty set of extras is allowed, as the refused case uses.
    QList<ProductCustomizationSelectionInput> chosen(const QString& bread, QSet<QString> extras) {
        const ProductCustomizationDto options =
            QCoro::waitFor(controller->loadProductCustomization(kSandwich));
        ProductCustomizationSelectionState state;
        state.singleChoiceByGroup.insert(kBreadGroup, bread);
        state.multiChoiceByGroup.insert(kExtrasGroup, extras);
        return collectCustomizationSelections(options, state);
    }

    // Needs at least one receipt line, because first() may not be called on an empty list. Notes
    // count as children just like options, and sorting makes the comparison independent of their
    // order on the bill.
    QStringList childNames() const {
        QStringList names;
        for (const PosOrderLineView& line : state().receiptLines().first().children)
            names << line.name;
        names.sort();
        return names;
    }
};

} // namespace

TEST_F(PosShellControllerOptionsChangeTest, SwapsTheOptionsAndKeepsPriceQuantityAndNote) {
    started();
    PosAddProductOptions options;
    options.quantity = 2;
    // A price entered by hand, so the test can tell whether the swap keeps it or falls back to the
    // catalogue price.
    options.overridePriceCents = 700;
    options.customizations = chosen(QStringLiteral("o-wit"), {QStringLiteral("o-kaas")});
    QCoro::waitFor(controller->addProduct(product(kSandwich), options));
    ASSERT_EQ(error(), QString());
    QCoro::waitFor(
        controller->addReceiptLineNote(QStringLiteral("goed doorbakken"), state().receiptLines().first()));
    const PosReceiptLineView before = state().receiptLines().first();
    // Copied before the swap so that the whole stored entry, not just price and quantity, can be
    // compared afterwards.
    const OrderLineEntry productLine = [&] {
        for (const auto& line : storedLines(activeOrder()))
            if (line.lineType == QLatin1String("product"))
                return line;
        return OrderLineEntry{};
    }();

    const bool changed = QCoro::waitFor(controller->changeReceiptLineOptions(
        before, chosen(QStringLiteral("o-bruin"), {QStringLiteral("o-tomaat"), QStringLiteral("o-mayo")})));

    ASSERT_TRUE(changed) << error().toStdString();
    ASSERT_EQ(state().receiptLines().size(), 1);
    const PosReceiptLineView after = state().receiptLines().first();
    // The same line ids mean that the product line was kept and not removed and added again.
    EXPECT_EQ(after.lineIds, before.lineIds);
    EXPECT_DOUBLE_EQ(after.quantity, 2);
    // The old bread and cheese are gone, while the note, a child of the same line, has survived
    // the replacement.
    EXPECT_EQ(childNames(), (QStringList{"Bruin", "Mayonaise", "Tomaat", "goed doorbakken"}));
    // 2 × (7,00 + 0,25 + 0,40): the entered price stays.
    EXPECT_EQ(after.totalCents, 1530);
    // Only the product line has to be identical; the option lines beneath it are expected to
    // differ.
    for (const auto& line : storedLines(activeOrder())) {
        if (line.id == productLine.id) {
            EXPECT_EQ(line, productLine);
        }
    }
}

TEST_F(PosShellControllerOptionsChangeTest, ARefusedOptionChangesNothingAndIsReported) {
    started();
    PosAddProductOptions options;
    options.customizations = chosen(QStringLiteral("o-wit"), {QStringLiteral("o-kaas")});
    QCoro::waitFor(controller->addProduct(product(kSandwich), options));
    const PosReceiptLineView before = state().receiptLines().first();
    const std::vector<OrderLineEntry> stored = storedLines(activeOrder());
    QList<ProductCustomizationSelectionInput> broken = chosen(QStringLiteral("o-bruin"), {});
    // The bad option is appended to a valid bread choice. If options were applied one by one, the
    // bread would already have changed by the time this one is refused.
    ProductCustomizationSelectionInput missing;
    missing.name = QStringLiteral("Verdwenen saus");
    missing.optionProductId = QStringLiteral("prod-bestaat-niet");
    broken.append(missing);

    const bool changed = QCoro::waitFor(controller->changeReceiptLineOptions(before, broken));

    EXPECT_FALSE(changed);
    EXPECT_FALSE(error().isEmpty());
    // Comparing all stored lines shows that the swap is all or nothing.
    EXPECT_EQ(storedLines(activeOrder()), stored);
    EXPECT_EQ(state().receiptLines().first(), before);
}

} // namespace pos_shell_controller_options_change_test
