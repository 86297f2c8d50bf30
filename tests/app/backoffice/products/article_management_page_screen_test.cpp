// The article management page inside the real sales page of the example shop (real register database,
// real controller and service): the tabs of the owner, a new article through the dialog with its pending
// links, a pending link that fails, the VAT dialog's percentages, the pop-up choices, a condiment price that
// is not an amount, the price levels with and without a portal (the fake customer API on loopback), a
// group's cleared print category at the portal and the replica notice.

#include "app/backoffice/products/article_management_controller.h"
#include "app/backoffice/products/screens/article_management_page_model.h"
#include "app/backoffice/products/screens/article_management_rules.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/catalogue/pos_price_levels_config_notifier.h"
#include "app/pos_shell/catalogue/pos_shell_price_levels_port.h"
#include "app/sales/sales_page_fixture.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/repositories/catalogue/allergen_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "services/backoffice/article_management_service.h"
#include "services/customer_api/customer_api_client.h"
#include "services/portal_sync/portal_sync_service.h"
#include "support/fake_customer_api.h"
#include "support/loopback_wait.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QQuickItem>

namespace article_management_page_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// A bare QML root that fills itself with the back-office page and nothing else of the shell.
// Because thePage is a required property, loadInline has to hand it over as an initial property;
// without it the root would not be created and open() would print the QML errors.
const QByteArray kPageOnly = R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficePage { page: thePage; anchors.fill: parent }
})";

// Walks the visual tree depth first, the item itself before its children, and appends to out
// without clearing it. It follows childItems() and not the QObject children, so it sees what is
// really placed inside an item on screen. A null item adds nothing, which lets callers pass the
// result of a lookup that found nothing.
void collectItems(QQuickItem* item, QList<QQuickItem*>& out) {
    if (!item)
        return;
    out << item;
    for (QQuickItem* child : item->childItems())
        collectItems(child, out);
}

// Shared ground of the tests: SetUp builds the register and the page state, open() puts the page
// in a window, and the helpers below work it by object name or go round it through the service and
// the database. The helpers that use ASSERT_ return void, as GoogleTest requires; a failed ASSERT_
// in one leaves that helper and not the calling test.
class ArticleManagementPageScreenTest : public ::testing::Test {
protected:
    // The register has to be signed in and initialized before the page state is made on its
    // session. Without a GUI application GTEST_SKIP returns from here, so reg and page stay null,
    // and GoogleTest does not run the test body.
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        reg = std::make_unique<SalesRegister>();
        reg->signIn();
        reg->initialize();
        page = std::make_unique<PosShellPageState>(*reg->session, false);
    }

    // Brings the page up on the wanted drawer target in three steps: role, QML, navigation. It
    // returns once the title is shown, which does not mean that the lists are loaded; tests that
    // read state() wait for isLoading to become false themselves.
    void open(QmlScreenHarness& screen, const QString& target,
              VenquilDeviceRole role = VenquilDeviceRole::hub) {
        VenquilNetworkSettings settings;
        settings.deviceId = QStringLiteral("device-1");
        settings.role = role;
        // The role is set before the QML is loaded, so the page starts as a hub unless the caller
        // says otherwise. The replica tests call setSettings again later, with the page already
        // open, to change the role underneath it.
        reg->deps->networkProviders->setSettings(settings);
        ASSERT_TRUE(
            screen.loadInline(kPageOnly, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            << screen.errors().toStdString();
        // Goes through the same page state the QML is bound to, so it can follow the load at once.
        // The target is a tab key such as "artikelen", "btw" or "groepen", and the tests rely on
        // the page opening on that tab.
        page->_handleDrawerNavigation(target);
        ASSERT_TRUE(screen.waitFor(
            [&] { return screen.isShown(QStringLiteral("article-management-page-title")); }, 10000));
    }

    ArticleManagementController& controller() { return reg->session->articleManagementController(); }
    // Looks at the controller's live state. Two calls in a row give the same lists, so begin() and
    // end() may come from separate calls, but iterators and pointers into the lists should not be
    // kept over a load or a save. The tests copy the ids they need first.
    const ArticleManagementState& state() { return controller().state(); }

    // The key serves twice: as the end of the tab button's object name and as the text that
    // articleManagementTabKey gives for the active tab. Waiting on the controller, and not on the
    // button, makes sure that the next step meets the new tab's toolbar and table.
    void selectTab(QmlScreenHarness& screen, const QString& key) {
        ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-") + key)) << key.toStdString();
        ASSERT_TRUE(screen.waitFor([&] { return articleManagementTabKey(state().activeTab) == key; }));
    }

    // The form fields take their text through a separate input dialog: a click on the field opens
    // it, and confirming carries the text back.
    void enterText(QmlScreenHarness& screen, const QString& field, const QString& text) {
        ASSERT_TRUE(screen.click(field)) << field.toStdString();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("text-input-dialog")); }));
        // Sets the whole text as a property instead of typing it, so an earlier value is replaced
        // and not added to. The VAT test depends on this when it enters "5,5" over the refused
        // "100,01".
        screen.find(QStringLiteral("text-input-field"))->setProperty("text", text);
        ASSERT_TRUE(screen.click(QStringLiteral("text-input-confirm")));
        // The input dialog must be gone before the helper returns, or it would still lie over the
        // form when the test clicks the next field.
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.find(QStringLiteral("text-input-dialog")) == nullptr; }));
    }

    // Taps the digits of an amount in cents on the price keypad.
    void enterPrice(QmlScreenHarness& screen, const QString& field, const QString& digits) {
        ASSERT_TRUE(screen.click(field)) << field.toStdString();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("price-input-dialog")); }));
        // Each character is also the end of a key's object name, so "325" presses price-input-3,
        // price-input-2 and price-input-5 and stands for 325 cents, or 3.25. A decimal sign or a
        // space in the digits would look for a key of that name.
        for (const QChar digit : digits)
            ASSERT_TRUE(screen.click(QStringLiteral("price-input-") + digit));
        ASSERT_TRUE(screen.click(QStringLiteral("price-input-confirm")));
        ASSERT_TRUE(screen.waitFor(
            [&] { return screen.findObject(QStringLiteral("price-input-dialog")) == nullptr; }));
    }

    // Picks an entry of a combo box by its stored value and not by its label. The box's object
    // name is the field's name with "-box" behind it, and its model is expected to be a list of
    // maps with a "value" key.
    void choose(QmlScreenHarness& screen, const QString& choice, const QString& value) {
        QObject* box = screen.findObject(choice + QStringLiteral("-box"));
        ASSERT_NE(box, nullptr) << choice.toStdString();
        const QVariantList choices = box->property("model").toList();
        // The first entry with this value wins. An empty QString is a valid wish: it matches the
        // entry whose value is empty, which is how the print category of a group is cleared
        // further down.
        for (int i = 0; i < choices.size(); ++i)
            if (choices[i].toMap().value("value").toString() == value) {
                // Emits the combo box's activated signal with the row number, so the page's
                // handler runs as it does after a user's choice, without the pop-up list being
                // opened. The settle() after it lets the bindings follow before the test goes on.
                QMetaObject::invokeMethod(box, "activated", Q_ARG(int, i));
                screen.settle();
                return;
            }
        // Reached when no entry matched, because a match returns from inside the loop. Without
        // this a missing choice would pass unnoticed and show up later as a puzzling value.
        FAIL() << "no choice " << value.toStdString() << " in " << choice.toStdString();
    }

    // Dialogs belong to the window's content item, not to the loaded root.
    bool dialogOpen(QmlScreenHarness& screen, const QString& name) {
        // A dialog that exists but is closed counts as not open, hence the look at "visible" as
        // well. A name that is not found also gives false, so a wait for "not open" is satisfied
        // by a dialog that was removed as well as by one that was hidden.
        QObject* dialog = screen.view().contentItem()->findChild<QObject*>(name);
        return dialog && dialog->property("visible").toBool();
    }

    // Gives the texts a user can read in one table row, in the order of the visual tree. The
    // labels are recognised by class name, so QML types built on Label count too. A row that is
    // not there gives an empty list, and the caller's contains() then fails without a crash.
    QStringList tableCells(QmlScreenHarness& screen, const QString& rowId) {
        QStringList cells;
        QQuickItem* row = screen.find(QStringLiteral("admin-table-row-") + rowId);
        QList<QQuickItem*> items;
        collectItems(row, items);
        for (QQuickItem* item : items)
            if (item->inherits("QQuickLabel") && item->isVisible())
                cells << item->property("text").toString();
        return cells;
    }

    // A product input of the example shop's first group and VAT rate.
    ProductEditInput productInput(const QString& name) {
        // Needs a loaded state: front() on an empty list is undefined, so call this after
        // isLoading has become false. The values are enough for a plain article at 250 cents;
        // tests that need a deposit or a member price change the result before saving it.
        ProductEditInput input;
        input.name = name;
        input.priceCents = 250;
        input.revenueGroupId = state().groups.front().id;
        input.taxRateId = state().taxes.front().id;
        return input;
    }
    QString saved(ProductEditInput input) {
        // Stores the article through the service, outside the controller and its dialog, and
        // returns its id. The page's lists do not come from this call, so the tests run
        // controller().load(false) before they look for the new row.
        return venquil::testing::runToEnd(reg->session->articleManagement().saveProduct(input)).value();
    }
    // A pop-up group and a condiment for the dialog's link sections.
    void addGroupAndCondiment() {
        // Saves through the service, then reloads the controller so that the pickers of a dialog
        // opened afterwards can offer the new group and condiment. It reads the first group and
        // VAT rate from the state, which therefore has to be loaded already. The callers then take
        // the first active row of each kind, which need not be one of these two.
        ArticleManagementService& service = reg->session->articleManagement();
        venquil::testing::runToEnd(service.savePromptGroup(PromptGroupEditInput{
            std::nullopt, QStringLiteral("Saus"), QStringLiteral("single_choice"), 0, 1, false, true}));
        ModifierEditInput mayo;
        mayo.name = QStringLiteral("Mayo");
        mayo.priceCents = 50;
        mayo.revenueGroupId = state().groups.front().id;
        mayo.taxRateId = state().taxes.front().id;
        mayo.productRole = QStringLiteral("condiment");
        venquil::testing::runToEnd(service.saveModifier(mayo));
        // Without this reload the state would still hold the lists from before the two saves.
        venquil::testing::runToEnd(controller().load(false));
    }
    // Returns a pointer into the state's own list, or nullptr when no article has this name; with
    // equal names the first one counts. Use the pointer at once and look it up again after a wait
    // or a load, since the list may have been replaced by then.
    const AdminProductRow* productNamed(const QString& name) {
        for (const AdminProductRow& row : state().products)
            if (row.name == name)
                return &row;
        return nullptr;
    }

    // The register's portal sync against `baseUrl`, its price lists joined as the page's start-up joins
    // them. Set before the page first asks for its portal link.
    void attachPortal(const QString& baseUrl) {
        // One tenant id goes to both the API client and the sync service, so the two speak for the
        // same shop.
        const QString tenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");
        reg->deps->portalSync = std::make_unique<PortalSyncService>(
            std::make_unique<CustomerApiClient>(baseUrl, QStringLiteral("device-1"), tenant),
            reg->db.database(), std::make_unique<GiftCardRepository>(reg->db.database()),
            venquil::testing::kSalesLocation, tenant, std::chrono::hours(1),
            [] { return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{}); });
        // The port wraps the session's own price context and price levels. That is what makes a
        // portal answer visible to the test: lists that come back land in the same notifier that
        // the tab shows and that resolveLabel is asked about.
        reg->deps->portalSync->wirePriceNotifiers(std::make_shared<PosShellPriceLevelsPort>(
            reg->session->priceContext(), reg->session->priceLevels()));
    }
    // Renames the member price list in the tab, saves and waits for the notice.
    void saveMemberName(QmlScreenHarness& screen, const QString& key, const QString& name,
                        const QString& notice) {
        // The version is read before the click because the text alone cannot tell a new notice
        // from one that is already there. A wait on the text could end on the notice of an earlier
        // save.
        const int before = page->noticeVersion();
        enterText(screen, QStringLiteral("price-level-name-") + key, name);
        ASSERT_TRUE(screen.click(QStringLiteral("price-levels-save")));
        ASSERT_TRUE(screen.waitFor([&] { return page->noticeVersion() > before; }, 10000));
        EXPECT_EQ(page->noticeText(), notice);
        // The button is enabled again when the save has ended. The tests count the requests right
        // after this helper and may save a second time, so both need the first save to be over.
        ASSERT_TRUE(screen.waitForProperty(QStringLiteral("price-levels-save"), "enabled", true));
    }

    // The order of these two members matters. Members are destroyed in reverse, so the page state
    // goes first and the register, whose session it was built on, goes after it. The screen is a
    // local of each test body and is gone before either.
    std::unique_ptr<SalesRegister> reg;
    std::unique_ptr<PosShellPageState> page;
};

// Covers the owner's view of the page: the number of tabs, the products table with its toolbar
// button, and a picture of six more tabs.
TEST_F(ArticleManagementPageScreenTest, TheOwnerSeesTwelveTabsAndTheProductsTab) {
    QmlScreenHarness screen;
    open(screen, QStringLiteral("artikelen"));
    ASSERT_TRUE(screen.waitFor([&] { return !state().isLoading; }, 10000));
    // The tabs are read from the page's model object and not by counting buttons, so the number
    // does not depend on which tab buttons fit in the window.
    const auto* model =
        screen.find(QStringLiteral("article-management-page"))->property("pageModel").value<QObject*>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->property("tabs").toList().size(), 12);
    EXPECT_EQ(screen.property(QStringLiteral("admin-toolbar-primary-button"), "text").toString(),
              QStringLiteral("+  Nieuw artikel"));
    ASSERT_FALSE(state().products.empty());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("article-management-table")); }));
    screen.saveScreenshot(QStringLiteral("article-management-products-wide"));

    // "prijs-niveaus" has to stay last in this list. The check after the loop reads the toolbar's
    // primary button on whatever tab is then open, and it expects the disabled button of the price
    // levels, where there is nothing to add.
    for (const QString& tab :
         {QStringLiteral("groepen"), QStringLiteral("condimenten"), QStringLiteral("statiegeld"),
          QStringLiteral("popup-opties"), QStringLiteral("btw"), QStringLiteral("prijs-niveaus")}) {
        selectTab(screen, tab);
        screen.settle();
        screen.saveScreenshot(QStringLiteral("article-management-") + tab);
    }
    EXPECT_FALSE(screen.property(QStringLiteral("admin-toolbar-primary-button"), "enabled").toBool());
}

// Follows one new article from the dialog to the table and the database. The window is 3200 high
// because the test clicks the fields from the name down to the save button without a step that
// scrolls.
TEST_F(ArticleManagementPageScreenTest, ANewArticleIsStoredWithItsPricesContentAllergensAndPendingLinks) {
    QmlScreenHarness screen(QSize(1280, 3200));
    open(screen, QStringLiteral("artikelen"));
    ASSERT_TRUE(screen.waitFor([&] { return !state().isLoading; }, 10000));
    addGroupAndCondiment();
    const auto activeGroup = std::find_if(state().promptGroupRows.begin(), state().promptGroupRows.end(),
                                          [](const AdminPromptGroupDetailRow& g) { return g.isActive; });
    const auto activeModifier = std::find_if(state().modifiers.begin(), state().modifiers.end(),
                                             [](const AdminModifierRow& m) { return m.isActive; });
    ASSERT_NE(activeGroup, state().promptGroupRows.end()) << "the example shop has pop-up groups";
    ASSERT_NE(activeModifier, state().modifiers.end()) << "the example shop has condiments";
    // The ids are copied because saving the article brings a new products list into the state, and
    // the iterators found above should not be used after such a change.
    const QString groupId = activeGroup->id;
    const QString modifierId = activeModifier->id;

    ASSERT_TRUE(screen.click(QStringLiteral("admin-toolbar-primary-button")));
    ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("admin-product-dialog")); }));
    EXPECT_EQ(screen.property(QStringLiteral("article-dialog-title"), "text").toString(), "Nieuw artikel");
    enterText(screen, QStringLiteral("admin-product-name-field"), QStringLiteral("Tonic"));
    enterPrice(screen, QStringLiteral("admin-product-price-field"), QStringLiteral("325"));
    enterText(screen, QStringLiteral("admin-product-barcode-field"), QStringLiteral("8711000123"));
    // Entered with a decimal comma and in litres, but stored in the small unit: 1,5 liter becomes
    // 1.5 x 1000 = 1500 with the unit "ml", which the row is checked for below.
    enterText(screen, QStringLiteral("admin-product-content-amount-field"), QStringLiteral("1,5"));
    choose(screen, QStringLiteral("admin-product-content-unit-field"), QStringLiteral("liter"));
    ASSERT_TRUE(screen.click(QStringLiteral("allergen-chip-gluten")));
    ASSERT_TRUE(screen.click(QStringLiteral("allergen-chip-melk")));
    choose(screen, QStringLiteral("admin-product-prompt-group-picker"), groupId);
    // Choosing in the picker is not yet a link; this button adds the line. The article has no id
    // at this point, so the dialog holds the link as pending and it is stored together with the
    // article on save.
    ASSERT_TRUE(screen.click(QStringLiteral("admin-product-link-prompt-group")));
    choose(screen, QStringLiteral("admin-product-modifier-picker"), modifierId);
    ASSERT_TRUE(screen.click(QStringLiteral("admin-product-link-modifier")));
    ASSERT_TRUE(screen.isShown(QStringLiteral("admin-product-prompt-line-") + groupId));
    ASSERT_TRUE(screen.isShown(QStringLiteral("admin-product-modifier-line-") + modifierId));
    // The accent: the first swatch of the palette.
    ASSERT_TRUE(screen.click(QStringLiteral("admin-product-accent-palette")));
    // The palette is a dialog on top of the article dialog, so it must be open before a swatch can
    // be hit. The text "Accent gekozen" then shows that the colour came back to the form.
    ASSERT_TRUE(
        screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("venquil-color-palette-dialog")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("color-palette-swatch-0")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("admin-product-accent-text"), "text",
                                       QStringLiteral("Accent gekozen")));
    screen.saveScreenshot(QStringLiteral("article-product-dialog-new"));

    ASSERT_TRUE(screen.click(QStringLiteral("admin-product-save-button")));
    ASSERT_TRUE(
        screen.waitFor([&] { return !dialogOpen(screen, QStringLiteral("admin-product-dialog")); }, 10000));
    // The closed dialog and the refreshed list are two separate moments, so the test waits for the
    // row as well. Looking it up straight after the dialog closed could find the old list, and the
    // lookup below dereferences its result.
    ASSERT_TRUE(screen.waitFor([&] {
        return std::any_of(state().products.begin(), state().products.end(),
                           [](const AdminProductRow& r) { return r.name == "Tonic"; });
    }));
    // A copy and not a reference, since the row is used up to the end of the test while the
    // state's list may be replaced.
    const AdminProductRow row = *std::find_if(state().products.begin(), state().products.end(),
                                              [](const AdminProductRow& r) { return r.name == "Tonic"; });
    EXPECT_EQ(row.priceCents, 325);
    EXPECT_EQ(row.barcode, QStringLiteral("8711000123"));
    EXPECT_EQ(row.contentAmount, 1500);
    EXPECT_EQ(row.contentUnit, QStringLiteral("ml"));
    EXPECT_TRUE(row.accentColorArgb.has_value());
    // The short text counts the links of the row: one condiment gives M1 and one pop-up group
    // gives P1. That both pending links arrived can be seen here; the same text is later looked
    // for in the table cell.
    EXPECT_EQ(productExtrasGlyph(row), "M1 P1");
    // The allergens are read back from the database, so this proves what was stored and not what
    // the form remembered. They are compared as sets because the order of the codes does not
    // matter.
    const QStringList allergens = reg->db.run(
        [id = row.id](AppDatabase& d) { return ProductAllergenRepository(d).loadCodesForProduct(id); });
    EXPECT_EQ(QSet<QString>(allergens.begin(), allergens.end()), (QSet<QString>{"gluten", "melk"}));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.find(QStringLiteral("admin-table-row-") + row.id) != nullptr; }));
    EXPECT_TRUE(tableCells(screen, row.id).contains(QStringLiteral("M1 P1")));

    // The stored article opens with its values.
    ASSERT_TRUE(screen.click(QStringLiteral("admin-table-row-") + row.id));
    ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("admin-product-dialog")); }));
    EXPECT_EQ(screen.property(QStringLiteral("article-dialog-title"), "text").toString(), "Artikel bewerken");
    EXPECT_TRUE(screen.isShown(QStringLiteral("admin-product-delete-button")));
    screen.saveScreenshot(QStringLiteral("article-product-dialog-existing"));
    ASSERT_TRUE(screen.click(QStringLiteral("article-dialog-cancel")));
}

// An article and its pending links are saved as one whole. Here the link is made impossible
// between the choice and the save, and the article itself must then not be left behind either.
TEST_F(ArticleManagementPageScreenTest, APendingLinkThatFailsStoresNothingAndKeepsTheDialog) {
    QmlScreenHarness screen(QSize(1280, 3200));
    open(screen, QStringLiteral("artikelen"));
    ASSERT_TRUE(screen.waitFor([&] { return !state().isLoading; }, 10000));
    addGroupAndCondiment();
    const auto activeGroup = std::find_if(state().promptGroupRows.begin(), state().promptGroupRows.end(),
                                          [](const AdminPromptGroupDetailRow& g) { return g.isActive; });
    ASSERT_NE(activeGroup, state().promptGroupRows.end());
    const QString groupId = activeGroup->id;

    ASSERT_TRUE(screen.click(QStringLiteral("admin-toolbar-primary-button")));
    ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("admin-product-dialog")); }));
    enterText(screen, QStringLiteral("admin-product-name-field"), QStringLiteral("Zonder groep"));
    // The group is still active at this moment, so it can be chosen and linked. The deletion that
    // follows goes through the service and the test does not reload the state, so the dialog keeps
    // a line for a group that no longer accepts links.
    choose(screen, QStringLiteral("admin-product-prompt-group-picker"), groupId);
    ASSERT_TRUE(screen.click(QStringLiteral("admin-product-link-prompt-group")));
    // The group goes before the save.
    venquil::testing::runToEnd(reg->session->articleManagement().softDeletePromptGroup(groupId));

    ASSERT_TRUE(screen.click(QStringLiteral("admin-product-save-button")));
    // Both conditions are needed: isSaving is also false before the save has begun, and the
    // message is what shows that it ran and was refused.
    ASSERT_TRUE(screen.waitFor([&] { return !state().isSaving && state().errorMessage.has_value(); }, 10000));
    EXPECT_TRUE(dialogOpen(screen, QStringLiteral("admin-product-dialog")));
    // The section shows the command's own refusal; the page's line keeps the save's text.
    EXPECT_EQ(screen.property(QStringLiteral("admin-product-prompt-link-error"), "text").toString(),
              QStringLiteral("Related prompt group is inactive."));
    EXPECT_EQ(state().errorMessage, QStringLiteral("Opslaan van artikel mislukt."));
    EXPECT_TRUE(screen.isShown(QStringLiteral("admin-product-prompt-line-") + groupId));
    // Asks the products table directly by name. The page's list would not prove as much, since a
    // half-stored article might be missing there simply because no reload took place.
    const auto stored = reg->db.run([](AppDatabase& d) {
        return schema::productsTable().select(d.connection(), "WHERE \"name\" = ?",
                                              QStringLiteral("Zonder groep"));
    });
    EXPECT_TRUE(stored.empty());
    ASSERT_TRUE(screen.click(QStringLiteral("article-dialog-cancel")));
}

// Percentages are typed with a decimal comma and kept as whole hundredths of a percent, which the
// test tries just above the upper limit and with a broken value inside the range.
TEST_F(ArticleManagementPageScreenTest, TheVatDialogReadsPercentagesExactly) {
    QmlScreenHarness screen;
    open(screen, QStringLiteral("btw"));
    // The active tab is part of the wait because the toolbar's primary button belongs to it: on
    // another tab the click below would open a different dialog.
    ASSERT_TRUE(screen.waitFor(
        [&] { return !state().isLoading && state().activeTab == ArticleManagementTab::btw; }, 10000));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-toolbar-primary-button")));
    ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("admin-tax-dialog")); }));
    enterText(screen, QStringLiteral("admin-tax-name-field"), QStringLiteral("Laag extra"));
    // The smallest step of two decimals above the limit. A reading that rounds to whole percents
    // or to one decimal would turn it into 100 and let it through.
    enterText(screen, QStringLiteral("admin-tax-percent-field"), QStringLiteral("100,01"));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tax-save-button")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("admin-tax-percent-field"), "errorText",
                                       QStringLiteral("Voer een geldig percentage in (0–100).")));
    EXPECT_TRUE(dialogOpen(screen, QStringLiteral("admin-tax-dialog")));
    screen.saveScreenshot(QStringLiteral("article-tax-dialog-error"));
    enterText(screen, QStringLiteral("admin-tax-percent-field"), QStringLiteral("5,5"));
    // Entering a new text already takes the old error away; the save button is not needed for
    // that.
    EXPECT_EQ(screen.property(QStringLiteral("admin-tax-percent-field"), "errorText").toString(), "");
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tax-save-button")));
    ASSERT_TRUE(
        screen.waitFor([&] { return !dialogOpen(screen, QStringLiteral("admin-tax-dialog")); }, 10000));
    // The rate arrives as a whole number: 5,5 percent x 100 = 550. The comparison can therefore be
    // exact, with no margin for a floating-point value.
    ASSERT_TRUE(screen.waitFor([&] {
        return std::any_of(state().taxes.begin(), state().taxes.end(),
                           [](const AdminTaxRow& t) { return t.name == "Laag extra" && t.rateBps == 550; });
    }));
}

// Two matters in one test: how a choice with a surcharge is shown in the tab and its dialogs, and
// how the condiment dialog deals with a price made of letters.
TEST_F(ArticleManagementPageScreenTest, PopupChoicesAndACondimentPriceThatIsNotAnAmount) {
    QmlScreenHarness screen;
    open(screen, QStringLiteral("artikelen"));
    ASSERT_TRUE(screen.waitFor([&] { return !state().isLoading; }, 10000));
    addGroupAndCondiment();
    const auto activeModifier = std::find_if(state().modifiers.begin(), state().modifiers.end(),
                                             [](const AdminModifierRow& m) { return m.isActive; });
    ASSERT_NE(activeModifier, state().modifiers.end());
    const QString modifierId = activeModifier->id;

    // A group with two choices, one with a surcharge of 2,50.
    const QString groupId =
        venquil::testing::runToEnd(reg->session->articleManagement().savePromptGroup(PromptGroupEditInput{
                                       std::nullopt, QStringLiteral("Saus test"),
                                       QStringLiteral("multi_choice"), 0, 3, false, true}))
            .value();
    // Both choices point to the same condiment in the same group and differ in how they are
    // priced. The 250 cents of this one come back as "+2.50 EUR" in the line and as "2.50" in the
    // edit field, with a point and two decimals.
    PromptOptionEditInput surcharge;
    surcharge.fixedPromptGroupId = groupId;
    surcharge.priceMode = QStringLiteral("override_price");
    surcharge.priceCents = 250;
    surcharge.linkedModifierProductId = modifierId;
    const QString optionId =
        venquil::testing::runToEnd(reg->session->articleManagement().savePromptOption(surcharge)).value();
    // Starts as a copy, so the price of 250 comes along and has to be taken out again; a free
    // choice carries no amount. Group and condiment are meant to stay the same.
    PromptOptionEditInput free = surcharge;
    free.priceMode = QStringLiteral("free");
    free.priceCents.reset();
    free.sortOrder = 1;
    venquil::testing::runToEnd(reg->session->articleManagement().savePromptOption(free));
    // The group and its choices were stored behind the controller's back, so the state has to be
    // loaded before the tab can show them.
    venquil::testing::runToEnd(controller().load(false));

    selectTab(screen, QStringLiteral("popup-opties"));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.find(QStringLiteral("prompt-opt-") + optionId) != nullptr; }));
    EXPECT_EQ(screen.property(QStringLiteral("prompt-opt-") + optionId + "-subtitle", "text").toString(),
              "+2.50 EUR · catalogus");
    screen.saveScreenshot(QStringLiteral("article-popup-choices"));
    ASSERT_TRUE(screen.click(QStringLiteral("prompt-opt-") + optionId + "-edit"));
    ASSERT_TRUE(
        screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("admin-prompt-option-dialog")); }));
    // The amount field keeps its text in a separate model object, so the test first takes that
    // object and then its text.
    EXPECT_EQ(screen.property(QStringLiteral("admin-prompt-option-surcharge"), "fieldModel")
                  .value<QObject*>()
                  ->property("text")
                  .toString(),
              "2.50");
    screen.saveScreenshot(QStringLiteral("article-prompt-option-dialog"));
    ASSERT_TRUE(screen.click(QStringLiteral("article-dialog-cancel")));
    // The dialogs share the object name of their cancel button. Waiting until this one is closed
    // keeps the next click on that name from reaching the wrong dialog.
    ASSERT_TRUE(
        screen.waitFor([&] { return !dialogOpen(screen, QStringLiteral("admin-prompt-option-dialog")); }));

    ASSERT_TRUE(screen.click(QStringLiteral("prompt-group-settings-") + groupId));
    ASSERT_TRUE(
        screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("admin-prompt-group-dialog")); }));
    // The settings dialog of the group lists the group's choices too, each under its own id.
    EXPECT_TRUE(screen.isShown(QStringLiteral("prompt-choice-") + optionId));
    screen.saveScreenshot(QStringLiteral("article-prompt-group-dialog"));
    ASSERT_TRUE(screen.click(QStringLiteral("article-dialog-cancel")));
    ASSERT_TRUE(
        screen.waitFor([&] { return !dialogOpen(screen, QStringLiteral("admin-prompt-group-dialog")); }));

    // A condiment whose price is "abc" is refused in the dialog.
    selectTab(screen, QStringLiteral("condimenten"));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-toolbar-primary-button")));
    ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("admin-modifier-dialog")); }));
    enterText(screen, QStringLiteral("admin-modifier-name-field"), QStringLiteral("Extra kaas"));
    // This price goes through the plain text dialog and not through the keypad, which is why
    // letters can be entered at all and the form has to check them on save.
    enterText(screen, QStringLiteral("admin-modifier-price-field"), QStringLiteral("abc"));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-modifier-save-button")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("admin-modifier-price-field"), "errorText",
                                       QStringLiteral("Ongeldige prijs.")));
    EXPECT_TRUE(dialogOpen(screen, QStringLiteral("admin-modifier-dialog")));
    // The refusal must come before anything is stored, so besides the open dialog the list must
    // not have gained the condiment.
    EXPECT_TRUE(std::none_of(state().modifiers.begin(), state().modifiers.end(),
                             [](const AdminModifierRow& m) { return m.name == "Extra kaas"; }));
    ASSERT_TRUE(screen.click(QStringLiteral("article-dialog-cancel")));
}

// No portal is attached here, so saving the names is a matter of the register alone and the notice
// says no more than that they were saved. The second half changes the role of the same open page.
TEST_F(ArticleManagementPageScreenTest, PriceLevelsWithoutAPortalAndTheReplicaNotice) {
    QmlScreenHarness screen;
    open(screen, QStringLiteral("artikelen"));
    ASSERT_TRUE(screen.waitFor([&] { return !state().isLoading; }, 10000));
    selectTab(screen, QStringLiteral("prijs-niveaus"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("price-levels-save")); }));
    // The spaces around the name are on purpose: the label read back below is "Ledenprijs" without
    // them, so the names are trimmed before they are kept.
    enterText(screen, QStringLiteral("price-level-name-member"), QStringLiteral("  Ledenprijs  "));
    ASSERT_TRUE(screen.click(QStringLiteral("price-levels-save")));
    ASSERT_TRUE(screen.waitFor([&] { return page->noticeText() == "Prijsniveaus opgeslagen."; }));
    EXPECT_EQ(PosPriceLevelsConfigNotifier::resolveLabel(reg->session->priceLevels().state().lists, "member"),
              "Ledenprijs");

    // An extra register: the notice above the body, the names read-only.
    VenquilNetworkSettings settings;
    settings.deviceId = QStringLiteral("device-1");
    settings.role = VenquilDeviceRole::satellite;
    // The role changes while the page is open and nothing is reopened or reloaded by the test. The
    // banner must appear by itself, and the save button of the price levels must go.
    reg->deps->networkProviders->setSettings(settings);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("masterdata-replica-banner")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("price-levels-save")));
    screen.saveScreenshot(QStringLiteral("article-management-replica"));
}

// Two saves against the fake portal. The first shows that the portal's ids take the place of the
// register's keys; the second, done under the new id, shows that an accepted request may still
// leave the portal's own names in force.
TEST_F(ArticleManagementPageScreenTest, PriceLevelNamesGoToThePortalWithItsAnswerAsTheNotice) {
    const QString portalDefault = QStringLiteral("0b6f3c2a-1d4e-4f5a-8b7c-9d0e1f2a3b4c");
    const QString portalMember = QStringLiteral("5e8d7c6b-4a3f-4e2d-9c1b-0a9f8e7d6c5b");
    venquil::testing::FakeCustomerApi api;
    const QString path = QString::fromLatin1(PortalSyncService::kPriceListsPath);
    // The first link is accepted with the names applied and the portal's own lists; the second is accepted
    // while the portal keeps its names.
    api.respondJson(
        QStringLiteral("POST"), path, 200,
        QStringLiteral(R"({"ok":true,"renamesApplied":true,"lists":[{"kassaId":"member","id":"%2"}],)"
                       R"("priceLists":[{"id":"%1","name":"Standaard","sortOrder":0},)"
                       R"({"id":"%2","name":"Ledenprijs","sortOrder":1}],"defaultPriceListId":"%1"})")
            .arg(portalDefault, portalMember)
            .toUtf8());
    // Accepted, but with the renames not applied. The page must tell this apart from the first
    // answer, although both carry status 200 and "ok".
    api.respondJson(QStringLiteral("POST"), path, 200, R"({"ok":true,"renamesApplied":false})");
    attachPortal(api.baseUrl());
    QmlScreenHarness screen;
    open(screen, QStringLiteral("artikelen"));
    ASSERT_TRUE(screen.waitFor([&] { return !state().isLoading; }, 10000));
    selectTab(screen, QStringLiteral("prijs-niveaus"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("price-level-name-member")); }));

    saveMemberName(screen, QStringLiteral("member"), QStringLiteral("  Ledenprijs  "),
                   QStringLiteral("Opgeslagen en naar de portal gestuurd."));
    // One save is one request. The ASSERT_ also guards the index [0] on the next line.
    ASSERT_EQ(api.requestsTo(path).size(), 1u);
    // The piece looked for stops before the closing brace, so the entry may carry more fields. It
    // does fix the key, the name without its spaces, and the order in which they are written.
    EXPECT_TRUE(api.requestsTo(path)[0].body.contains(R"({"kassaId":"member","name":"Ledenprijs")"))
        << api.requestsTo(path)[0].body.toStdString();
    // The portal's lists replace the register's keys, and the tab shows them.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("price-level-name-") + portalMember); }));
    // The old key must be gone and not stand beside the new one; otherwise the member list would
    // appear twice in the tab.
    EXPECT_FALSE(screen.isShown(QStringLiteral("price-level-name-member")));
    EXPECT_EQ(
        PosPriceLevelsConfigNotifier::resolveLabel(reg->session->priceLevels().state().lists, portalMember),
        "Ledenprijs");
    // The field's text lives in its controller object. This checks what the field itself holds,
    // while the label above came from the notifier.
    EXPECT_EQ(screen.find(QStringLiteral("price-level-name-") + portalMember)
                  ->property("controller")
                  .value<QObject*>()
                  ->property("text")
                  .toString(),
              "Ledenprijs");

    // The field is now named after the portal's id, so the second save has to use that id as its
    // key; "member" would no longer be found.
    saveMemberName(screen, portalMember, QStringLiteral("Leden"),
                   QStringLiteral("Bij deze zaak beheer je de namen in de portal. Daar aanpassen."));
    ASSERT_EQ(api.requestsTo(path).size(), 2u);
    EXPECT_TRUE(api.requestsTo(path)[1].body.contains(R"("name":"Leden")"));
    screen.saveScreenshot(QStringLiteral("article-management-price-levels-portal"));
    // The sync service talks to the fake API, which is a local of this test, so it is taken down
    // here while that API still exists.
    reg->deps->portalSync.reset();
}

// A closed loopback port gives a refused connection, so the portal fails quickly and without
// leaving the machine. The name must still be kept on the register, and the notice must say that
// the portal will get it later.
TEST_F(ArticleManagementPageScreenTest, PriceLevelNamesStayOnTheRegisterWhenThePortalIsUnreachable) {
    attachPortal(QStringLiteral("http://127.0.0.1:%1").arg(venquil::testing::closedLoopbackPort()));
    QmlScreenHarness screen;
    open(screen, QStringLiteral("artikelen"));
    ASSERT_TRUE(screen.waitFor([&] { return !state().isLoading; }, 10000));
    selectTab(screen, QStringLiteral("prijs-niveaus"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("price-level-name-member")); }));
    saveMemberName(
        screen, QStringLiteral("member"), QStringLiteral("Ledenprijs"),
        QStringLiteral("Opgeslagen op deze kassa. De portal is nu niet bereikbaar; de namen gaan mee "
                       "zodra hij weer bereikbaar is."));
    EXPECT_EQ(PosPriceLevelsConfigNotifier::resolveLabel(reg->session->priceLevels().state().lists, "member"),
              "Ledenprijs");
    // The link is tried again by the next portal cycle.
    EXPECT_TRUE(reg->deps->portalSync->priceLevelLinkRetryPending());
    // Comes after the look at the retry flag, which is held by this same service.
    reg->deps->portalSync.reset();
}

// At 600 wide the list must still be found under the same object name as in the wide layout. The
// arrangement itself is recorded in the screenshot.
TEST_F(ArticleManagementPageScreenTest, NarrowPageShowsCards) {
    QmlScreenHarness screen(QSize(600, 900));
    open(screen, QStringLiteral("artikelen"));
    ASSERT_TRUE(screen.waitFor([&] { return !state().isLoading; }, 10000));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("article-management-table")); }));
    screen.saveScreenshot(QStringLiteral("article-management-products-narrow"));
}

// With extra price levels the dialog shows one field per level and no longer the member price
// field. Saving such a form must leave the member price alone instead of clearing a value that the
// user could not see.
TEST_F(ArticleManagementPageScreenTest, ExtraPriceLevelsKeepTheMemberPriceOfAnEditedArticle) {
    QmlScreenHarness screen(QSize(1280, 3200));
    open(screen, QStringLiteral("artikelen"));
    ASSERT_TRUE(screen.waitFor([&] { return !state().isLoading; }, 10000));
    ProductEditInput input = productInput(QStringLiteral("Ledenbier"));
    input.memberPriceCents = EditableField<qint64>(std::optional<qint64>(199));
    const QString id = saved(input);
    // Puts the lists straight into the notifier, so no portal is needed. Besides the default and
    // member lists there are two further ones, and it is those two that get their own price fields
    // in the dialog.
    reg->session->priceLevels().setFromSync(std::nullopt,
                                            {{QStringLiteral("default"), QStringLiteral("Normaal"), 0},
                                             {QStringLiteral("member"), QStringLiteral("Leden"), 1},
                                             {QStringLiteral("lvl-a"), QStringLiteral("Terras"), 2},
                                             {QStringLiteral("lvl-b"), QStringLiteral("Zaal"), 3}});
    // Brings in both changes made outside the controller: the article saved through the service
    // and the new set of price lists.
    venquil::testing::runToEnd(controller().load(false));
    ASSERT_NE(productNamed(QStringLiteral("Ledenbier")), nullptr);
    EXPECT_EQ(productNamed(QStringLiteral("Ledenbier"))->memberPriceCents, 199);

    ASSERT_TRUE(
        screen.waitFor([&] { return screen.find(QStringLiteral("admin-table-row-") + id) != nullptr; }));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-table-row-") + id));
    ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("admin-product-dialog")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("admin-product-member-price-field")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("admin-product-price-lvl-a")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("admin-product-price-lvl-b")));
    // One of the two levels gets a price, 275 cents, and the other is left empty, so the save is a
    // real change that has nothing to do with the member price.
    enterPrice(screen, QStringLiteral("admin-product-price-lvl-a"), QStringLiteral("275"));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-product-save-button")));
    ASSERT_TRUE(
        screen.waitFor([&] { return !dialogOpen(screen, QStringLiteral("admin-product-dialog")); }, 10000));
    // The checks stand in this order for a reason: the row may be missing, it may have no level
    // prices yet, and at() in the last line throws for a level that is not in the map. The wait
    // ends when the price of lvl-a is there to be read.
    ASSERT_TRUE(screen.waitFor([&] {
        const AdminProductRow* row = productNamed(QStringLiteral("Ledenbier"));
        return row && row->levelPricesCents && row->levelPricesCents->count(QStringLiteral("lvl-a"));
    }));
    EXPECT_EQ(productNamed(QStringLiteral("Ledenbier"))->memberPriceCents, 199);
    EXPECT_EQ(productNamed(QStringLiteral("Ledenbier"))->levelPricesCents->at(QStringLiteral("lvl-a")), 275);
}

// A deposit can reach an article in two ways: linked to it directly, or as a choice in a pop-up
// group that the article uses. The deposit's row has to name the articles of both kinds.
TEST_F(ArticleManagementPageScreenTest, ADepositCarriedDirectlyAndThroughAnOptionNamesBoth) {
    QmlScreenHarness screen;
    open(screen, QStringLiteral("artikelen"));
    ASSERT_TRUE(screen.waitFor([&] { return !state().isLoading; }, 10000));
    ArticleManagementService& service = reg->session->articleManagement();
    // The deposit is itself an article, with its type forced to "deposit" and the role of a
    // condiment, at 15 cents. That one id is used below both as a linked condiment and as the
    // target of a pop-up choice.
    ProductEditInput deposit = productInput(QStringLiteral("Statiegeld fles"));
    deposit.priceCents = 15;
    deposit.forceProductType = QStringLiteral("deposit");
    deposit.productRole = QStringLiteral("condiment");
    const QString dep = saved(deposit);
    const QString cola = saved(productInput(QStringLiteral("Cola")));
    const QString menu = saved(productInput(QStringLiteral("Menu")));
    // The direct way: the deposit is linked to Cola.
    venquil::testing::runToEnd(
        service.linkModifierProduct(false, dep, QStringLiteral("product_price"), cola));
    const QString group =
        venquil::testing::runToEnd(
            service.savePromptGroup(PromptGroupEditInput{std::nullopt, QStringLiteral("Fles"),
                                                         QStringLiteral("single_choice"), 0, 1, false, true}))
            .value();
    // The indirect way: the choice points to the deposit, and the group with that choice is linked
    // to Menu. Menu itself has no link to the deposit.
    PromptOptionEditInput option;
    option.fixedPromptGroupId = group;
    option.priceMode = QStringLiteral("product_price");
    option.linkedModifierProductId = dep;
    const auto optionSaved = venquil::testing::runToEnd(service.savePromptOption(option));
    // Checked with the service's own message, because a refusal here would otherwise show up much
    // later as a missing name in the table cell.
    ASSERT_TRUE(optionSaved) << optionSaved.errorMessage().toStdString();
    const auto groupLinked = venquil::testing::runToEnd(service.linkPromptGroupToProduct(menu, group));
    ASSERT_TRUE(groupLinked) << groupLinked.errorMessage().toStdString();
    venquil::testing::runToEnd(controller().load(false));

    selectTab(screen, QStringLiteral("statiegeld"));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.find(QStringLiteral("admin-table-row-") + dep) != nullptr; }));
    // The direct article stands under its plain name and the one reached through a choice carries
    // "(optie)", so the two links read "Cola, Menu (optie)". On failure the cells are printed with
    // a bar between them.
    EXPECT_TRUE(tableCells(screen, dep).contains(QStringLiteral("Cola, Menu (optie)")))
        << tableCells(screen, dep).join(QStringLiteral("|")).toStdString();
    screen.saveScreenshot(QStringLiteral("article-management-statiegeld-linked"));
    // The primary button opens the dialog with the type "Statiegeld" chosen.
    ASSERT_TRUE(screen.click(QStringLiteral("admin-toolbar-primary-button")));
    ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("admin-product-dialog")); }));
    EXPECT_EQ(
        screen.findObject(QStringLiteral("admin-product-type-field-box"))->property("currentText").toString(),
        "Statiegeld");
    ASSERT_TRUE(screen.click(QStringLiteral("article-dialog-cancel")));
}

TEST_F(ArticleManagementPageScreenTest,
       AGroupWithoutCategoryDropsOnlyItsOwnEntryFromTheStoredMapAndClearsItAtThePortal) {
    venquil::testing::FakeCustomerApi api;
    // Answers every request that has no answer of its own with an empty success. The test looks at
    // one kind of request, and others sent by the sync must not fail in the meantime.
    api.respondToOthers([](const venquil::testing::RecordedRequest&) {
        return venquil::testing::CannedResponse{200, "{}"};
    });
    attachPortal(api.baseUrl());
    QmlScreenHarness screen;
    open(screen, QStringLiteral("groepen"));
    ASSERT_TRUE(screen.waitFor(
        [&] { return !state().isLoading && state().activeTab == ArticleManagementTab::groepen; }, 10000));
    ASSERT_GE(state().groups.size(), 1u);
    const QString groupId = state().groups.front().id;
    // Prepares the database directly: one print category and a map from group to category with two
    // entries. The entry "rev-other" belongs to no step of this test; it is there to show that
    // clearing one group leaves the rest of the map as it was.
    reg->db.run([groupId](AppDatabase& d) {
        PrintCategoryEntry category;
        category.id = QStringLiteral("pc-1");
        category.tenantId = QStringLiteral("tenant-1");
        category.name = QStringLiteral("Keuken");
        category.printEnabled = true;
        category.createdAt = category.updatedAt = QDateTime::currentDateTimeUtc();
        PrintCategoryRepository(d).upsert(category);
        PrintRoutingSettingEntry settings;
        settings.id = QStringLiteral("default");
        settings.printerRoutingMode = QStringLiteral("per_groep");
        settings.revenueGroupPrintCategoryJson =
            QStringLiteral(R"({"%1":"pc-1","rev-other":"pc-2"})").arg(groupId);
        settings.updatedAt = QDateTime::currentDateTimeUtc();
        PrintRoutingSettingsRepository(d).upsert(settings);
    });
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.find(QStringLiteral("admin-table-row-") + groupId) != nullptr; }));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-table-row-") + groupId));
    ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("admin-group-dialog")); }));
    ASSERT_TRUE(screen.isShown(QStringLiteral("admin-group-print-category-box")));
    // The category was stored after the page had loaded and the test runs no reload, so the dialog
    // has to pick up the stored map and the category's name by itself.
    EXPECT_EQ(screen.findObject(QStringLiteral("admin-group-print-category-box"))
                  ->property("currentText")
                  .toString(),
              "Keuken");
    screen.saveScreenshot(QStringLiteral("article-group-dialog"));
    // The empty value is the entry for no category.
    choose(screen, QStringLiteral("admin-group-print-category"), QString());
    ASSERT_TRUE(screen.click(QStringLiteral("admin-group-save-button")));
    ASSERT_TRUE(
        screen.waitFor([&] { return !dialogOpen(screen, QStringLiteral("admin-group-dialog")); }, 10000));
    // The text is compared in full: the group's entry is taken out, not set to null or to an empty
    // text, and the other entry is still there.
    ASSERT_TRUE(screen.waitFor([&] {
        const auto stored =
            reg->db.run([](AppDatabase& d) { return PrintRoutingSettingsRepository(d).load(); });
        return stored && stored->revenueGroupPrintCategoryJson == QStringLiteral(R"({"rev-other":"pc-2"})");
    }));
    const QString patchPath =
        QStringLiteral("/customer/v1/catalog/revenue-groups/%1/print-category").arg(groupId);
    // The portal hears of the change apart from the dialog, which may already be closed, so the
    // request gets a wait of its own.
    ASSERT_TRUE(screen.waitFor([&] { return !api.requestsTo(patchPath).empty(); }, 10000));
    const std::vector<venquil::testing::RecordedRequest> patches = api.requestsTo(patchPath);
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0].method, "PATCH");
    // The portal is told with an explicit null, whereas the register's own map simply loses the
    // entry.
    EXPECT_EQ(patches[0].body, R"({"printCategoryId":null})");
    // The accepted patch leaves nothing pending (and no request in flight when the test ends).
    EXPECT_TRUE(screen.waitFor([&] {
        // Done means either that the key holds nothing or that its text no longer mentions this
        // group. Other groups might still be listed there without failing the check.
        const std::optional<QString> pending = reg->db.run([](AppDatabase& d) {
            return PosLocalKvRepository(d).getString(
                QString::fromLatin1(PortalSyncService::kPendingGroupPrintCategoryKey));
        });
        return !pending || !pending->contains(groupId);
    }));
    // Taken down before the fake API, which is a local of this test and ends with it.
    reg->deps->portalSync.reset();
}

// An extra register may look at the articles but not change them. The refusal has to appear in the
// link section of the dialog first and, once the dialog is closed, on the page itself.
TEST_F(ArticleManagementPageScreenTest, OnAReplicaAPromptLinkChangeShowsTheAuthorityTextInPlaceOfTheBody) {
    QmlScreenHarness screen(QSize(1280, 3200));
    open(screen, QStringLiteral("artikelen"));
    ASSERT_TRUE(screen.waitFor([&] { return !state().isLoading; }, 10000));
    addGroupAndCondiment();
    // The article is stored while the register is still a hub. After the change of role below this
    // would be a change on a replica.
    const QString id = saved(productInput(QStringLiteral("Aaa tosti")));
    venquil::testing::runToEnd(controller().load(false));
    const auto group = std::find_if(state().promptGroupRows.begin(), state().promptGroupRows.end(),
                                    [](const AdminPromptGroupDetailRow& g) { return g.isActive; });
    ASSERT_NE(group, state().promptGroupRows.end());
    const QString groupId = group->id;

    VenquilNetworkSettings settings;
    settings.deviceId = QStringLiteral("device-1");
    settings.role = VenquilDeviceRole::satellite;
    reg->deps->networkProviders->setSettings(settings);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("masterdata-replica-banner")); }));
    // The search brings the one article into view, so the test does not depend on where it stands
    // in the table. This field is typed into directly and has no input dialog.
    ASSERT_TRUE(screen.typeText(QStringLiteral("admin-toolbar-search-field"), QStringLiteral("Aaa tosti")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.find(QStringLiteral("admin-table-row-") + id) != nullptr; }));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-table-row-") + id));
    ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("admin-product-dialog")); }));
    choose(screen, QStringLiteral("admin-product-prompt-group-picker"), groupId);
    // The article already exists, so the link is not held as pending but tried at once, and the
    // refusal comes without the save button being pressed.
    ASSERT_TRUE(screen.click(QStringLiteral("admin-product-link-prompt-group")));
    // Taken from the service's constant, so the test checks that its exact text arrives in both
    // places and does not repeat the wording.
    const QString authority = QString::fromUtf8(ArticleManagementService::kAuthorityMessage);
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("admin-product-prompt-link-error"), "text", authority));
    ASSERT_TRUE(screen.click(QStringLiteral("article-dialog-cancel")));
    // Looked at after the cancel, since the refusal must outlive the dialog it came from. The
    // replica banner stays beside it.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("article-management-error"), "text", authority));
    EXPECT_TRUE(screen.isShown(QStringLiteral("masterdata-replica-banner")));
}

// Rights decide which tabs exist. This user may manage VAT and not articles, and the page is asked
// for a tab outside those rights.
TEST_F(ArticleManagementPageScreenTest, AUserWhoMayOnlyManageTaxSeesTheVatTabAlone) {
    // A role with only the VAT right, and a user with that role.
    reg->db.run([](AppDatabase& d) {
        // Starts from the stored cashier role, so the columns that do not matter here keep valid
        // values. The new id makes insertOrReplace add a role and leave the cashier role as it
        // was.
        schema::LocalPosRole role = *schema::localPosRolesTable().selectOne(
            d.connection(), "WHERE \"id\" = ?", QStringLiteral("cashier"));
        role.id = QStringLiteral("btw-beheer");
        role.name = QStringLiteral("BTW beheer");
        role.isBuiltin = false;
        // The second entry is the one that opens the VAT tab; the right to manage articles is left
        // out, and the wait below checks both sides.
        role.permissionsJson = QStringLiteral(R"(["sales.basic","products.manage_vat"])");
        schema::localPosRolesTable().insertOrReplace(d.connection(), role);
        // Made in the same way from the cashier user. The role's id must be the one stored just
        // above, and the PIN must be the one given to signIn below.
        schema::LocalUser user = *schema::localUsersTable().selectOne(d.connection(), "WHERE \"id\" = ?",
                                                                      QStringLiteral("user-cashier"));
        user.id = QStringLiteral("user-btw");
        user.displayName = QStringLiteral("Btw");
        user.loginCode = QStringLiteral("btw");
        user.pinCode = QStringLiteral("4321");
        user.role = QStringLiteral("btw-beheer");
        schema::localUsersTable().insertOrReplace(d.connection(), user);
    });
    // SetUp has already signed somebody in, so that session is ended before the new user comes in.
    reg->signOut();
    reg->signIn("4321");
    ASSERT_TRUE(reg->waitUntil([&] {
        // The rights reach the session some time after the sign-in. The page is loaded after they
        // have arrived, so that it starts with this user's tabs and not with those of the previous
        // one.
        const PermissionSettings& p = reg->session->settings().settings().permissions;
        return p.canManageTax && !p.canManageArticles;
    })) << "the role's rights did not arrive";
    // The page itself, asked for the articles tab.
    QmlScreenHarness screen;
    // Loads the article page directly instead of through the drawer, because this way the
    // forbidden tab can be given as initialTab.
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
import Venquil.Backoffice
Item {
    required property PosShellPageState thePage
    ArticleManagementPage { anchors.fill: parent; context: thePage.backoffice; initialTab: "artikelen" }
})",
                                  {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
        << screen.errors().toStdString();
    // The wish for "artikelen" must give way to the VAT tab, the one this user may see, and not
    // end in an empty page.
    ASSERT_TRUE(screen.waitFor([&] { return state().activeTab == ArticleManagementTab::btw; }, 10000));
    const auto* model =
        screen.find(QStringLiteral("article-management-page"))->property("pageModel").value<QObject*>();
    ASSERT_NE(model, nullptr);
    const QVariantList tabs = model->property("tabs").toList();
    // An ASSERT_, because the next line reads the first entry. The model and the tab buttons are
    // both checked: the list must hold one tab, and the articles tab must not be on screen.
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(tabs[0].toMap().value(QStringLiteral("label")).toString(), "BTW");
    EXPECT_TRUE(screen.isShown(QStringLiteral("admin-tab-btw")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("admin-tab-artikelen")));
    screen.saveScreenshot(QStringLiteral("article-management-tax-only"));
}

} // namespace article_management_page_screen_test
