/*
 * Checks the search dropdown from its small rules up to the working page. The first four tests
 * call plain functions for height, name width, code text and visibility, so they need no register.
 * The last one drives a SalesRegister: typed text goes through the page into the controller's
 * state, and a results model set on that page turns the state into rows, a height and a shown
 * flag. Its steps build on each other and cannot be reordered freely.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/frame/pos_top_bar.h"
#include "app/sales/products/pos_product_search.h"
#include "core/settings/venquil_settings.h"

#include <QSignalSpy>

namespace pos_product_search_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

TEST(PosProductSearchTest, DropdownHeightIsTheRowsWithTheirDividersWithinItsRange) {
    struct Case {
        qsizetype results;
        double height;
    };
    // The heights fit rows of 52 with dividers of 1 between them: 4 x 52 + 3 = 211. One row would
    // be 52 and is raised to 56; twelve would be 635 and stop at 264, the height of five.
    for (const Case& c : std::vector<Case>{{0, 56}, {1, 56}, {2, 105}, {4, 211}, {5, 264}, {12, 264}})
        EXPECT_DOUBLE_EQ(posSearchDropdownHeight(c.results), c.height) << c.results;
}

TEST(PosProductSearchTest, TheNameTakesWhatTheThumbnailAndThePriceLeave) {
    using M = PosSearchResultsMeasures;
    struct Case {
        double inner;
        double name;
    };
    // 1280 wide the dropdown is about 400; its rows' names get about 240 instead of the 86 a barcode
    // column beside them left.
    for (const Case& c : std::vector<Case>{{376, 240}, {660, 524}, {100, 0}})
        EXPECT_DOUBLE_EQ(M::nameWidth(c.inner), c.name) << c.inner;
    const double dropdown = resolveTopBarLayout(false, 1280).dropdownWidth;
    // The padding comes off on both sides. With 136 taken by the rest of the row, 230 for the name
    // needs an inner width of at least 366.
    EXPECT_GE(M::nameWidth(dropdown - 2 * M::sidePadding), 230);
}

TEST(PosProductSearchTest, CodeUnderTheNameIsTheBarcodeElseTheSkuElseADash) {
    struct Case {
        std::optional<QString> barcode;
        std::optional<QString> sku;
        const char* shown;
    };
    // The third case has a barcode of one space, which counts as no barcode and falls through to
    // the SKU.
    for (const Case& c : std::vector<Case>{{QStringLiteral("8712345"), QStringLiteral("SKU-1"), "8712345"},
                                           {std::nullopt, QStringLiteral("SKU-1"), "SKU-1"},
                                           {QStringLiteral(" "), QStringLiteral("SKU-1"), "SKU-1"},
                                           {std::nullopt, std::nullopt, "-"}}) {
        PosProductView product;
        product.barcode = c.barcode;
        product.sku = c.sku;
        EXPECT_EQ(posSearchResultCode(product), QString::fromLatin1(c.shown));
    }
}

TEST(PosProductSearchTest, NoDropdownOnAKioskOrWithoutResults) {
    PosProductView product;
    product.id = QStringLiteral("p1");
    // The one state that does show the dropdown. Each check that expects false changes a single
    // condition from it, so a failure points at that condition.
    const PosShellState open =
        PosShellState().copyWith({.searchResults = QList<PosProductView>{product}, .isSearchOpen = true});
    EXPECT_TRUE(posSearchDropdownShown(open, QStringLiteral("pos")));
    EXPECT_FALSE(posSearchDropdownShown(open, QStringLiteral("kiosk")));
    EXPECT_FALSE(posSearchDropdownShown(open.copyWith({.isSearchOpen = false}), QStringLiteral("pos")));
    EXPECT_FALSE(posSearchDropdownShown(open.copyWith({.searchResults = QList<PosProductView>{}}),
                                        QStringLiteral("pos")));
}

TEST(PosProductSearchTest, TypedTextIsSearchedAfterTheCurrentEventOnlyWithAnOperator) {
    SalesRegister reg;
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    const PosProductView product = reg.controller().state().products().first();

    page._onSearchInputChanged(product.name);
    // The condition never holds, so this spends the whole wait and gives a search that was put off
    // to a later event the time to run before the check that none did.
    reg.waitUntil([] { return false; }, 100);
    EXPECT_FALSE(reg.controller().state().isSearchOpen());
    ASSERT_TRUE(page.lastNotice());
    EXPECT_EQ(page.lastNotice()->text, QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));

    reg.signIn();
    // The added spaces must be gone from the query, which is compared with the bare name below.
    page._onSearchInputChanged(QStringLiteral("  ") + product.name + QStringLiteral(" "));
    // Not inside the field's change notification.
    EXPECT_FALSE(reg.controller().state().isSearchOpen());
    ASSERT_TRUE(reg.waitUntil([&] { return reg.controller().state().isSearchOpen(); }));
    EXPECT_EQ(reg.controller().state().searchQuery(), product.name);

    PosSearchResultsModel model;
    model.setPageObject(&page);
    ASSERT_TRUE(model.shown());
    const QVariantMap first = model.rows().first().toMap();
    EXPECT_EQ(first.value(QStringLiteral("objectName")).toString(),
              QStringLiteral("search-result-") + product.id);
    EXPECT_DOUBLE_EQ(model.dropdownHeight(), posSearchDropdownHeight(model.rows().size()));

    // A result tap clears the search and releases the focus before the product tap.
    QSignalSpy focus(&page, &PosShellPageState::focusReleaseRequested);
    page._onSearchResultTap(product.id);
    EXPECT_FALSE(reg.controller().state().isSearchOpen());
    EXPECT_EQ(reg.controller().state().searchQuery(), QString());
    EXPECT_EQ(focus.count(), 1);
    EXPECT_FALSE(model.shown());

    // A kiosk never shows the dropdown.
    QCoro::waitFor(reg.controller().setSearchQuery(product.name));
    // Shown again first, so that the last check can only turn false through the device type.
    ASSERT_TRUE(model.shown());
    // Starts from the current settings, so only the device type differs when they are set back.
    DeviceSettingsPatch kiosk = reg.session->settings().localDeviceSettings();
    kiosk.deviceType = QStringLiteral("kiosk");
    reg.session->settings().setLocalDeviceSettings(kiosk);
    EXPECT_FALSE(model.shown());
}

} // namespace pos_product_search_test
