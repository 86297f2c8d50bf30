/*
 * Drives the kiosk ordering page in a loaded QML scene: it taps items by their object name and
 * reads back what the guest would see. The fixture prepares a signed-in kiosk register, builds the
 * page state from its session and hands that state to a small inline QML wrapper. One test runs on
 * a landscape screen without any kiosk category, the other on a portrait screen with categories
 * written to the database beforehand. Taps travel through the page to the register's controller
 * and come back as changed properties, so the steps wait for an item or a text before they read
 * the rest.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/catalogue/kiosk_display_notifier.h"
#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/location_info.h"
#include "core/repositories/catalogue/kiosk_screen_repository.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>

namespace pos_kiosk_browsing_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The kiosk page of a signed-in kiosk register over the example shop (its own screen categories).
struct KioskScreen {
    // Device settings, category mode and the optional menu are all in place before sign-in and
    // initialisation, and the page state is made last. The page therefore starts from a register
    // that already is a kiosk.
    explicit KioskScreen(QSize size, const std::function<void(AppDatabase&)>& menu = {}) : screen(size) {
        reg.session->settings().setLocalDeviceSettings(
            DeviceSettingsPatch{}.copyWith(QStringLiteral("kiosk")));
        // The current settings are read, one field is changed and the whole is written back, so
        // the other system settings keep their values.
        SystemLocationSettingsPatch settings = reg.session->settings().localSystemSettings();
        settings.posProductScreenCategoryMode = VenquilPosProductScreenCategoryMode::eigenSchermcategorieen;
        reg.session->settings().setLocalSystemSettings(settings);
        // Waiting here makes sure the menu rows exist before the register initialises. It also
        // keeps the reference to `menu` valid for as long as the database job runs.
        if (menu)
            reg.deps->database.run([&menu](AppDatabase& d) { menu(d); }).waitForFinished();
        reg.signIn();
        reg.initialize();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
    }

    // `thePage` is a required property, so QML refuses to create the wrapper unless the value
    // comes along at load time. Only the raw pointer is passed; `page` stays the owner and has to
    // outlive the scene.
    bool load() {
        const QByteArray source = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                                  "    required property PosShellPageState thePage\n"
                                  "    PosKioskPage { page: thePage; anchors.fill: parent }\n}\n";
        return screen.loadInline(source, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}});
    }
    // A failed load returns false at once instead of using up the ten seconds. After a good load,
    // the button of the given category appearing is the sign that the menu has arrived.
    bool show(const QString& firstCategory) {
        return load() &&
               screen.waitFor(
                   [&] { return screen.isShown(QStringLiteral("kiosk-category-") + firstCategory); }, 10000);
    }
    QString text(const QString& objectName) { return screen.property(objectName, "text").toString(); }
    // Reads the key from the controller's present state on every call. An index past the end gives
    // the key of a default line, not a crash.
    QString receiptKey(int index) { return reg.controller().state().receiptLines().value(index).id; }

    // The order of these three members matters. They are destroyed in reverse, so the scene goes
    // before the page it is bound to, and the page before the register whose session it was built
    // from.
    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
    QmlScreenHarness screen;
};

TEST(PosKioskBrowsingScreen, TheFallbackLayoutOrdersAndShowsTheOrderBar) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // A name of nothing but spaces has to count as no name, which is why the top bar is expected
    // to say "Bestel hier" below. The provider is reached through a free function and not through
    // the register, so both tests set it themselves before they build the page.
    locationInfoProvider().setValue(LocationInfo{QStringLiteral("  "), std::nullopt});
    KioskScreen kiosk(QSize(1280, 800));
    QmlScreenHarness& screen = kiosk.screen;
    ASSERT_TRUE(kiosk.show(QStringLiteral("cat-frisdrank"))) << screen.errors().toStdString();

    EXPECT_EQ(kiosk.text(QStringLiteral("kiosk-top-bar-name")), QStringLiteral("Bestel hier"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("kiosk-top-bar-storefront")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("kiosk-staff-button")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("kiosk-notice-strip")));
    EXPECT_EQ(kiosk.text(QStringLiteral("kiosk-grid-heading")), QStringLiteral("Frisdrank"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("kiosk-product-prod-cola")));
    // An empty order: no cancel, no toggle, the checkout disabled.
    EXPECT_EQ(kiosk.text(QStringLiteral("kiosk-order-title")), QStringLiteral("Je bestelling is nog leeg"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("kiosk-order-basket")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("kiosk-order-cancel-button")));
    EXPECT_FALSE(screen.property(QStringLiteral("kiosk-checkout-button"), "enabled").toBool());
    // Nothing for staff on the guest's page but the discreet button.
    for (const char* key :
         {"pos-function-bar", "bottom-checkout-button", "multiplier-keypad", "pos-order-panel"})
        EXPECT_EQ(screen.find(QString::fromLatin1(key)), nullptr) << key;

    // Another category changes the cards.
    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-category-cat-lunch")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("kiosk-product-prod-uitsmijter")); }));
    // Stronger than "not shown": the cola card must be gone from the scene, not merely hidden
    // behind the new category.
    EXPECT_EQ(screen.find(QStringLiteral("kiosk-product-prod-cola")), nullptr);

    // A sold-out product shows so and refuses the tap.
    ASSERT_EQ(QCoro::waitFor(kiosk.reg.session->voorraadStanden().meld(QStringLiteral("prod-uitsmijter"),
                                                                       ProductAvailabilityStatus::soldOut)),
              std::nullopt);
    // The new availability reaches the card through the event loop. Once the price text has
    // changed, the opacity can be read without another wait.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("kiosk-product-prod-uitsmijter-price"), "text",
                                       QStringLiteral("Uitverkocht")));
    EXPECT_DOUBLE_EQ(screen.property(QStringLiteral("kiosk-product-prod-uitsmijter"), "opacity").toDouble(),
                     0.5);
    // The click itself succeeds, because the card still takes the tap. The refusal shows in the
    // page's notice and in the receipt staying empty.
    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-product-prod-uitsmijter")));
    ASSERT_TRUE(kiosk.page->lastNotice().has_value());
    EXPECT_EQ(kiosk.page->lastNotice()->text, QStringLiteral("Uitsmijter is helaas op."));
    EXPECT_TRUE(kiosk.reg.controller().state().receiptLines().isEmpty());

    // A card tap orders: the badge, the bar's count and total.
    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-product-prod-tosti")));
    // The badge appears only after the controller has added the line, so it is awaited first; its
    // text is then read directly.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("kiosk-product-prod-tosti-badge")); }));
    EXPECT_EQ(kiosk.text(QStringLiteral("kiosk-product-prod-tosti-badge-text")), QStringLiteral("1×"));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("kiosk-order-title"), "text",
                                       QStringLiteral("Je bestelling · 1 artikel")));
    EXPECT_EQ(kiosk.text(QStringLiteral("kiosk-order-total")), QStringLiteral("€ 5,95"));
    EXPECT_TRUE(screen.property(QStringLiteral("kiosk-checkout-button"), "enabled").toBool());
    EXPECT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kiosk-order-cancel-button")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("kiosk-order-thumbnail")));

    // The list opens above the bar; plus makes the line 2.
    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-order-toggle-button")));
    // Item names in the list are built from the receipt line's key, so the key has to come from
    // the controller once the line exists.
    const QString row = QStringLiteral("kiosk-bon-regel-") + kiosk.receiptKey(0);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(row + QStringLiteral("-plus")); }));
    EXPECT_EQ(kiosk.text(QStringLiteral("kiosk-order-toggle-button")), QStringLiteral("Verberg"));
    // Until the list has slid open.
    ASSERT_TRUE(screen.waitFor([&] {
        // The height must equal the wanted height, which marks the end of the slide, and be above
        // zero, because a closed sheet could have both at zero. The plus button moves along until
        // then, so a click aimed at it halfway could miss.
        const QQuickItem* sheet = screen.find(QStringLiteral("kiosk-order-sheet"));
        return sheet && sheet->height() > 0 && sheet->height() == sheet->property("wanted").toDouble();
    }));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("kiosk_browsing_1280x800_list_open"));
    ASSERT_TRUE(screen.click(row + QStringLiteral("-plus")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("kiosk-order-title"), "text",
                                       QStringLiteral("Je bestelling · 2 artikelen")));
    // The key is read again after the quantity change, so the test does not depend on the row
    // keeping the key it had with quantity 1.
    const QString grown = QStringLiteral("kiosk-bon-regel-") + kiosk.receiptKey(0);
    ASSERT_TRUE(screen.waitForProperty(grown + QStringLiteral("-qty"), "text", QStringLiteral("2")));
    // Two tosti's at € 5,95 each make € 11,90.
    EXPECT_EQ(kiosk.text(grown + QStringLiteral("-total")), QStringLiteral("€ 11,90"));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("kiosk_browsing_1280x800_open_order"));

    // Closed again, with the order in the bar.
    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-order-toggle-button")));
    // Closing is awaited as well, so the picture shows the bar without a half-closed list.
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("kiosk-order-sheet")); }));
    screen.saveScreenshot(QStringLiteral("kiosk_browsing_1280x800"));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

TEST(PosKioskBrowsingScreen, KioskCategoriesGiveThePhotoLayoutOnAPortraitKiosk) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    locationInfoProvider().setValue(
        LocationInfo{QStringLiteral("Strandpaviljoen De Zeemeeuw"), std::nullopt});
    // Filled in by the menu callback while the fixture is being constructed, so it has to be
    // declared before `kiosk`. It holds the id of the "Koffie en thee" category, which the test
    // needs later to find its button.
    QString ijs;
    KioskScreen kiosk(QSize(1080, 1920), [&ijs](AppDatabase& d) {
        KioskScreenRepository menu(d);
        const QString tenant = venquil::testing::kSalesTenant;
        const QString location = venquil::testing::kSalesLocation;
        const QString snacks = menu.createCategory(tenant, location, QStringLiteral("Warme snacks"));
        ijs = menu.createCategory(tenant, location, QStringLiteral("Koffie en thee"));
        for (const char* product : {"prod-bitterballen", "prod-kaasstengels", "prod-friet", "prod-notenmix"})
            menu.linkProduct(snacks, QString::fromLatin1(product));
        for (const char* product : {"prod-koffie", "prod-thee"})
            menu.linkProduct(ijs, QString::fromLatin1(product));
        // This category gets no products, so the loaded menu also holds an empty one.
        menu.createCategory(tenant, location, QStringLiteral("Leeg"));
    });
    QmlScreenHarness& screen = kiosk.screen;
    // Looks the id up anew on every call. While the menu has not loaded, the list is empty and
    // `value(0)` gives a default category, whose empty id the wait below rejects before it builds
    // an object name from it.
    const auto firstId = [&] { return kiosk.page->kioskDisplay().state().categories.value(0).id; };
    // The first kiosk category is selected once the kiosk menu has loaded.
    ASSERT_TRUE(kiosk.load()) << screen.errors().toStdString();
    ASSERT_TRUE(screen.waitFor(
        [&] { return !firstId().isEmpty() && screen.isShown(QStringLiteral("kiosk-category-") + firstId()); },
        10000));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kiosk-product-prod-friet")); }));
    // The strip is visible in the first test, where no kiosk category exists, and has to stay away
    // here.
    EXPECT_FALSE(screen.isShown(QStringLiteral("kiosk-notice-strip")));
    EXPECT_EQ(kiosk.text(QStringLiteral("kiosk-top-bar-name")),
              QStringLiteral("Strandpaviljoen De Zeemeeuw"));
    EXPECT_EQ(kiosk.text(QStringLiteral("kiosk-grid-heading")), QStringLiteral("Warme snacks"));
    // Four products were linked to "Warme snacks" in the callback, and the heading counts exactly
    // those.
    EXPECT_EQ(kiosk.text(QStringLiteral("kiosk-grid-count")), QStringLiteral("4 artikelen"));

    // Order two snacks.
    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-product-prod-friet")));
    // Two waits on purpose: the line may already be on the receipt while the controller is still
    // busy. The second tap must not fall into the handling of the first.
    ASSERT_TRUE(screen.waitFor([&] { return kiosk.reg.controller().state().receiptLines().size() == 1; }));
    ASSERT_TRUE(screen.waitFor([&] { return !kiosk.reg.controller().state().isBusy(); }));
    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-product-prod-bitterballen")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("kiosk-order-title"), "text",
                                       QStringLiteral("Je bestelling · 2 artikelen")));
    EXPECT_EQ(kiosk.text(QStringLiteral("kiosk-order-total")), QStringLiteral("€ 11,20"));

    // Another kiosk category.
    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-category-") + ijs));
    // The thee card is the sign that the grid has switched; only then does the missing friet card
    // prove anything.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kiosk-product-prod-thee")); }));
    EXPECT_EQ(screen.find(QStringLiteral("kiosk-product-prod-friet")), nullptr);
    EXPECT_EQ(kiosk.text(QStringLiteral("kiosk-grid-count")), QStringLiteral("2 artikelen"));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("kiosk_browsing_1080x1920"));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

} // namespace pos_kiosk_browsing_screen_test
