/*
 * Runs the kiosk browsing model against a real register of the example shop and reads back what a
 * screen would show. Each test prepares settings or database rows, lets KioskShop sign in and
 * connect the model to a page, then selects categories or taps cards and follows the effect
 * through the page and the sales controller. Without kiosk categories the rail is fed by the sales
 * categories; with them the model switches to the photo layout. Results arrive through the event
 * loop, so the tests wait for a condition before they check the details that depend on it.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/catalogue/kiosk_display_notifier.h"
#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/kiosk/pos_kiosk_browsing_model.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/repositories/catalogue/kiosk_screen_repository.h"
#include "support/qstring_print.h"

#include <QVariantMap>

namespace pos_kiosk_browsing_model_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

// Collects one key from a list of maps as text, in list order. Booleans come out as "true" or
// "false", and an entry without the key yields an empty string, so positions still match those of
// the entries.
QStringList field(const QVariantList& entries, const char* key) {
    QStringList out;
    for (const QVariant& entry : entries)
        out.append(entry.toMap().value(QString::fromLatin1(key)).toString());
    return out;
}

// Gives the position tapCard expects, or -1 when the product has no card. The position holds for
// the current card list only, so the tests look it up again for each tap.
int indexOf(const PosKioskBrowsingModel& model, const QString& productId) {
    return int(field(model.cards(), "productId").indexOf(productId));
}

// An absent card gives an empty map, whose values read as false, 0 or empty text. That lets a wait
// condition poll for a card that has not appeared yet without indexing out of range.
QVariantMap cardOf(const PosKioskBrowsingModel& model, const QString& productId) {
    const int index = indexOf(model, productId);
    return index < 0 ? QVariantMap() : model.cards()[index].toMap();
}

// Reads the current settings, changes the one field and stores the whole patch again, so the other
// local settings keep their values.
void setCategoryMode(SalesRegister& reg, VenquilPosProductScreenCategoryMode mode) {
    SystemLocationSettingsPatch settings = reg.session->settings().localSystemSettings();
    settings.posProductScreenCategoryMode = mode;
    reg.session->settings().setLocalSystemSettings(settings);
}

// A kiosk register of the example shop, signed in, with a page whose start-up does not run.
struct KioskShop {
    // The order matters: the device becomes a kiosk and the preparation runs before sign-in and
    // initialisation, so both already work with the prepared settings and rows. The widths are set
    // before the page is attached, so the model has them when it first sees the page. An empty
    // preparation is skipped, because calling an empty std::function throws.
    explicit KioskShop(const std::function<void(SalesRegister&)>& prepare = {}) {
        reg.session->settings().setLocalDeviceSettings(
            DeviceSettingsPatch{}.copyWith(QStringLiteral("kiosk")));
        if (prepare)
            prepare(reg);
        reg.signIn();
        reg.initialize();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
        model.setScreenWidth(1280);
        model.setGridWidth(950);
        model.setPage(page.get());
    }
    // Waits until the kiosk display has been read from the store. Before that, a missing photo
    // layout would prove nothing, since an unloaded display also gives the fallback layout.
    bool loaded() {
        return reg.waitUntil([&] { return page->kioskDisplay().state().isLoaded; });
    }
    int receiptRows() { return int(reg.controller().state().receiptLines().size()); }

    // Members are destroyed in reverse order: first the model, which was given a raw pointer to
    // the page, then the page, which was built on the session, and the register last.
    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
    PosKioskBrowsingModel model;
};

TEST(PosKioskBrowsingModel, WithoutKioskCategoriesTheSalesCategoriesFeedTheFallbackLayout) {
    KioskShop shop([](SalesRegister& reg) {
        setCategoryMode(reg, VenquilPosProductScreenCategoryMode::eigenSchermcategorieen);
    });
    ASSERT_TRUE(shop.loaded());
    PosKioskBrowsingModel& model = shop.model;
    EXPECT_FALSE(model.photoLayout());
    EXPECT_TRUE(model.showNoticeStrip());
    EXPECT_EQ(model.noticeText(),
              QStringLiteral("Nog geen kiosk-categorieën ingericht — voeg ze toe in de portal "
                             "(Beheer → Kiosk-categorieën) voor de foto-indeling."));
    // Own screen categories: no "Alles"; the selection of the sales state is the rail's.
    EXPECT_EQ(field(model.railEntries(), "id"),
              (QStringList{"cat-frisdrank", "cat-koffie-thee", "cat-lunch", "cat-snacks", "cat-diversen"}));
    EXPECT_EQ(field(model.railEntries(), "selected"),
              (QStringList{"true", "false", "false", "false", "false"}));
    EXPECT_EQ(model.heading(), QStringLiteral("Frisdrank"));
    EXPECT_EQ(model.countText(), QStringLiteral("4 artikelen"));
    // The grid width of 950 set by KioskShop gives three columns.
    EXPECT_EQ(model.look().value(QStringLiteral("columns")).toInt(), 3);
    EXPECT_EQ(model.look().value(QStringLiteral("railWidth")).toDouble(), 200.0);
    const QVariantMap cola = cardOf(model, QStringLiteral("prod-cola"));
    EXPECT_EQ(cola.value(QStringLiteral("priceText")).toString(), QStringLiteral("€ 3,25"));
    EXPECT_EQ(cola.value(QStringLiteral("initials")).toString(), QStringLiteral("C2"));
    EXPECT_FALSE(cola.value(QStringLiteral("hasBadge")).toBool());

    // Choosing a category changes the cards.
    model.selectCategory(QStringLiteral("cat-lunch"));
    // The cards follow the selection with a delay, so the arrival of a lunch product is awaited
    // first; after that the absence of the cola means something.
    ASSERT_TRUE(shop.reg.waitUntil([&] { return indexOf(model, QStringLiteral("prod-tosti")) >= 0; }));
    EXPECT_LT(indexOf(model, QStringLiteral("prod-cola")), 0);
    EXPECT_EQ(model.heading(), QStringLiteral("Lunch"));

    // Tapping a card rings the product up; two taps make one badge of 2.
    model.tapCard(indexOf(model, QStringLiteral("prod-tosti")));
    // The second tap has to wait until the first one is on the receipt and the model is no longer
    // busy; otherwise the two taps could overlap.
    ASSERT_TRUE(shop.reg.waitUntil([&] { return shop.receiptRows() == 1 && !model.busy(); }));
    model.tapCard(indexOf(model, QStringLiteral("prod-tosti")));
    ASSERT_TRUE(shop.reg.waitUntil([&] {
        return cardOf(model, QStringLiteral("prod-tosti")).value(QStringLiteral("quantity")).toDouble() == 2;
    }));
    EXPECT_EQ(cardOf(model, QStringLiteral("prod-tosti")).value(QStringLiteral("badgeText")).toString(),
              QStringLiteral("2×"));
}

TEST(PosKioskBrowsingModel, AllesOnlyWithRevenueGroupsAndLeafCategoriesOnly) {
    KioskShop groups(
        [](SalesRegister& reg) { setCategoryMode(reg, VenquilPosProductScreenCategoryMode::omzetgroepen); });
    const QStringList ids = field(groups.model.railEntries(), "id");
    // Stops the test on an empty rail, because first() may not be called on an empty list.
    ASSERT_FALSE(ids.isEmpty());
    EXPECT_EQ(ids.first(), QStringLiteral("alle"));
    EXPECT_EQ(groups.model.railEntries().first().toMap().value(QStringLiteral("label")).toString(),
              QStringLiteral("Alles"));
    // "Alles" selects nothing and heads the grid with "Alles".
    groups.model.selectCategory(QString());
    // An empty id has to reach the sales state as no selection at all, not as a category with an
    // empty id. The heading is awaited separately, since it follows that state.
    ASSERT_TRUE(
        groups.reg.waitUntil([&] { return !groups.reg.controller().state().selectedProductCategoryId(); }));
    ASSERT_TRUE(groups.reg.waitUntil([&] { return groups.model.heading() == QStringLiteral("Alles"); }));
    EXPECT_TRUE(groups.model.railEntries().first().toMap().value(QStringLiteral("selected")).toBool());

    // A category with sub-categories is left out; its sub-categories are tiles.
    KioskShop split([](SalesRegister& reg) {
        setCategoryMode(reg, VenquilPosProductScreenCategoryMode::eigenSchermcategorieen);
        reg.deps->database
            .run([](AppDatabase& d) {
                schema::ScreenCategory sub;
                sub.id = QStringLiteral("sub-bier");
                sub.tenantId = venquil::testing::kSalesTenant;
                sub.name = QStringLiteral("Bier");
                sub.sortOrder = 60;
                sub.isActive = true;
                // Makes the new category a child of cat-diversen. That category is in the rail of
                // the fallback test above, so its absence below comes from having this child.
                sub.parentId = QStringLiteral("cat-diversen");
                sub.createdAt = sub.updatedAt = QDateTime::currentDateTimeUtc();
                schema::screenCategoriesTable().insertOrReplace(d.connection(), sub);
            })
            .waitForFinished();
    });
    const QStringList splitIds = field(split.model.railEntries(), "id");
    EXPECT_FALSE(splitIds.contains(QStringLiteral("cat-diversen")));
    EXPECT_TRUE(splitIds.contains(QStringLiteral("sub-bier")));
    EXPECT_FALSE(splitIds.contains(QStringLiteral("alle")));
}

TEST(PosKioskBrowsingModel, ASoldOutProductRefusesTheTapUntilItIsBack) {
    KioskShop shop([](SalesRegister& reg) {
        setCategoryMode(reg, VenquilPosProductScreenCategoryMode::eigenSchermcategorieen);
    });
    VoorraadStanden& standen = shop.reg.session->voorraadStanden();
    // Blocks until the report has been handled; an empty optional means that no error came back.
    // The card follows later, hence the separate wait.
    ASSERT_EQ(QCoro::waitFor(standen.meld(QStringLiteral("prod-cola"), ProductAvailabilityStatus::soldOut)),
              std::nullopt);
    ASSERT_TRUE(shop.reg.waitUntil([&] {
        return cardOf(shop.model, QStringLiteral("prod-cola")).value(QStringLiteral("soldOut")).toBool();
    }));
    EXPECT_EQ(shop.page->_uitverkochtOpKiosk(), QSet<QString>{QStringLiteral("prod-cola")});
    const QVariantMap cola = cardOf(shop.model, QStringLiteral("prod-cola"));
    EXPECT_EQ(cola.value(QStringLiteral("priceText")).toString(), QStringLiteral("Uitverkocht"));
    EXPECT_EQ(cola.value(QStringLiteral("opacity")).toDouble(), 0.5);
    EXPECT_FALSE(cola.value(QStringLiteral("enabled")).toBool());

    // Taps the card although it is marked as not enabled, to show that the model itself refuses
    // and tells the guest why, instead of relying on the view to block the tap.
    shop.model.tapCard(indexOf(shop.model, QStringLiteral("prod-cola")));
    ASSERT_TRUE(shop.page->lastNotice().has_value());
    EXPECT_EQ(shop.page->lastNotice()->text, QStringLiteral("Cola 25cl is helaas op."));
    EXPECT_EQ(shop.page->lastNotice()->durationMs, 3000);
    EXPECT_FALSE(shop.page->lastNotice()->persistent);
    // The condition is never true, so this lets the event loop run for the full limit of 200 and
    // its result is ignored. A line that was rung up by mistake gets time to appear before the
    // receipt is counted.
    shop.reg.waitUntil([] { return false; }, 200);
    EXPECT_EQ(shop.receiptRows(), 0);

    // Low stock is not sold out: the card is active again by itself.
    ASSERT_EQ(QCoro::waitFor(standen.meld(QStringLiteral("prod-cola"), ProductAvailabilityStatus::low, 2)),
              std::nullopt);
    ASSERT_TRUE(shop.reg.waitUntil([&] {
        return cardOf(shop.model, QStringLiteral("prod-cola")).value(QStringLiteral("enabled")).toBool();
    }));
    EXPECT_EQ(cardOf(shop.model, QStringLiteral("prod-cola")).value(QStringLiteral("priceText")).toString(),
              QStringLiteral("€ 3,25"));
}

// Two kiosk categories, Ijs before Drinken, each with products of the shop.
void storeKioskMenu(SalesRegister& reg) {
    reg.deps->database
        .run([](AppDatabase& d) {
            KioskScreenRepository kiosk(d);
            const QString tenant = venquil::testing::kSalesTenant;
            const QString location = venquil::testing::kSalesLocation;
            // The odd spacing is deliberate: the rail label loses the outer spaces but keeps the
            // three inner ones, and the initials still become LI.
            const QString ijs =
                kiosk.createCategory(tenant, location, QStringLiteral("  Lekker   ijs en meer"));
            const QString drinken = kiosk.createCategory(tenant, location, QStringLiteral("Drinken"));
            // Only this category gets a picture, so the rail must show an empty source for the
            // first one and this address for the second.
            kiosk.setImage(drinken, QStringLiteral("https://beeld.test/drinken.png"));
            kiosk.linkProduct(ijs, QStringLiteral("prod-friet"));
            kiosk.linkProduct(drinken, QStringLiteral("prod-sinas"));
            kiosk.linkProduct(drinken, QStringLiteral("prod-koffie"));
        })
        .waitForFinished();
}

TEST(PosKioskBrowsingModel, KioskCategoriesInTheStoreGiveThePhotoLayout) {
    KioskShop shop(storeKioskMenu);
    PosKioskBrowsingModel& model = shop.model;
    // Waits for the layout and the cards together, because the checks below read both.
    ASSERT_TRUE(shop.reg.waitUntil([&] { return model.photoLayout() && !model.cards().isEmpty(); }));
    EXPECT_FALSE(model.showNoticeStrip());
    // In sort order, the first selected, no "Alles".
    EXPECT_EQ(field(model.railEntries(), "label"), (QStringList{"Lekker   ijs en meer", "Drinken"}));
    EXPECT_EQ(field(model.railEntries(), "selected"), (QStringList{"true", "false"}));
    EXPECT_EQ(field(model.railEntries(), "initials"), (QStringList{"LI", "D"}));
    EXPECT_EQ(field(model.railEntries(), "imageSource"), (QStringList{"", "https://beeld.test/drinken.png"}));
    EXPECT_EQ(field(model.cards(), "productId"), QStringList{"prod-friet"});
    EXPECT_EQ(model.countText(), QStringLiteral("1 artikel"));

    // Selection goes through the entry's selectId, taken from the rail itself, because the id was
    // created in the store and is not known here.
    const QString drinken = model.railEntries()[1].toMap().value(QStringLiteral("selectId")).toString();
    model.selectCategory(drinken);
    // The first category had one card, so a count of two shows that the switch has come through.
    // The cards then keep the order in which the products were linked.
    ASSERT_TRUE(shop.reg.waitUntil([&] { return model.cards().size() == 2; }));
    EXPECT_EQ(field(model.cards(), "productId"), (QStringList{"prod-sinas", "prod-koffie"}));
    EXPECT_EQ(model.heading(), QStringLiteral("Drinken"));
    EXPECT_EQ(model.countText(), QStringLiteral("2 artikelen"));

    // A kiosk card rings its product up through the real controller.
    model.tapCard(indexOf(model, QStringLiteral("prod-sinas")));
    ASSERT_TRUE(shop.reg.waitUntil([&] { return shop.receiptRows() == 1; }));
    EXPECT_EQ(shop.reg.controller().state().receiptLines().first().name, QStringLiteral("Sinas 25cl"));
}

TEST(PosKioskBrowsingModel, AnEmptyKioskCategoryTellsSo) {
    KioskShop shop([](SalesRegister& reg) {
        reg.deps->database
            .run([](AppDatabase& d) {
                KioskScreenRepository(d).createCategory(venquil::testing::kSalesTenant,
                                                        venquil::testing::kSalesLocation,
                                                        QStringLiteral("Nieuw"));
            })
            .waitForFinished();
    });
    ASSERT_TRUE(shop.reg.waitUntil([&] { return shop.model.photoLayout(); }));
    EXPECT_TRUE(shop.model.showEmpty());
    EXPECT_EQ(shop.model.emptyText(), QStringLiteral("Nog niets in deze categorie."));
    EXPECT_EQ(shop.model.heading(), QStringLiteral("Nieuw"));
    // An empty category leaves the count blank instead of showing "0 artikelen"; the empty text
    // already says it.
    EXPECT_TRUE(shop.model.countText().isEmpty());
}

} // namespace pos_kiosk_browsing_model_test
