// The users page inside the real sales page of the example shop (real register database): the rail opens
// it; users and roles are added and changed through the dialogs and panels as an operator does; an extra
// register can browse but not change; a narrow page shows the list and then the detail.

#include "app/network/venquil_network_providers.h"
#include "app/sales/sales_page_fixture.h"
#include "core/database/schema/users_tables.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/settings/pin_hash.h"
#include "services/customer_api/customer_api_client.h"
#include "services/portal_sync/portal_sync_service.h"
#include "support/fake_customer_api.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace users_page_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// Places the rail beside the page, as in the sales screen, so a test can tap the rail and watch
// the page change. The page state is a required property, which open() supplies when the QML is
// loaded.
const QByteArray kSalesBody = R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficeRail { id: rail; page: thePage; height: parent.height; bodyWidth: parent.width }
    PosBackofficePage { page: thePage; x: rail.width; width: parent.width - rail.width; height: parent.height }
})";

// Without the rail the page fills the whole window, so the window size given to the harness is the
// width that decides between the wide and the narrow layout.
const QByteArray kPageOnly = R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficePage { page: thePage; anchors.fill: parent }
})";

// Every item below `item`, depth first.
void collectItems(QQuickItem* item, QList<QQuickItem*>& out) {
    if (!item)
        return;
    // The parent goes in before its children, so the list follows the item tree from top to
    // bottom. Tests that collect names rely on that order.
    out << item;
    for (QQuickItem* child : item->childItems())
        collectItems(child, out);
}

// Starts at the window's content item instead of the loaded root, so items that sit beside the
// root in the window are found too.
QList<QQuickItem*> allItems(QmlScreenHarness& screen) {
    QList<QQuickItem*> items;
    collectItems(screen.root()->window()->contentItem(), items);
    return items;
}

// Drives the page by object names, as an operator would tap it, and checks the outcome three ways:
// what the screen shows, the notice text, and the row in the database. The helpers use ASSERT,
// which ends the helper but not the test that called it.
class UsersPageScreenTest : public ::testing::Test {
protected:
    // The register is signed in, initialised and in possession of its permissions before the page
    // state is built on its session. A page built earlier could start out as one where nothing may
    // be changed.
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        reg = std::make_unique<SalesRegister>();
        reg->signIn();
        reg->initialize();
        ASSERT_TRUE(reg->waitUntil(
            [&] { return reg->session->settings().settings().permissions.canChangeSettings; }));
        page = std::make_unique<PosShellPageState>(*reg->session, false);
    }

    // The network role is set before the QML is loaded, so the page shows the right rules from its
    // first frame. The screens are locals of the tests and the page is a member, so the page
    // outlives the QML that uses it.
    void open(QmlScreenHarness& screen, const QByteArray& body, VenquilDeviceRole role) {
        VenquilNetworkSettings settings;
        settings.deviceId = QStringLiteral("device-1");
        settings.role = role;
        reg->deps->networkProviders->setSettings(settings);
        ASSERT_TRUE(screen.loadInline(body, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            << screen.errors().toStdString();
    }

    // Types `text` into a tap-to-edit text field through its dialog.
    void enterText(QmlScreenHarness& screen, const QString& field, const QString& text) {
        ASSERT_TRUE(screen.click(field));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("text-input-dialog")); }));
        // The text is set as a property and not typed key by key, so the result does not depend on
        // an on-screen keyboard or on focus.
        screen.find(QStringLiteral("text-input-field"))->setProperty("text", text);
        ASSERT_TRUE(screen.click(QStringLiteral("text-input-confirm")));
        // Waits until the dialog no longer exists, not just until it is hidden. Otherwise the next
        // call could find the old dialog and fill in a field that is about to go.
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.find(QStringLiteral("text-input-dialog")) == nullptr; }));
    }

    // Taps `digits` on the keypad of a PIN field.
    void enterDigits(QmlScreenHarness& screen, const QString& field, const QString& digits) {
        ASSERT_TRUE(screen.click(field));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("num-input-dialog")); }));
        // Each digit has a button of its own, named after the digit. Tapping them one by one is
        // what shows whether a leading zero survives.
        for (const QChar digit : digits)
            ASSERT_TRUE(screen.click(QStringLiteral("num-input-") + digit));
        ASSERT_TRUE(screen.click(QStringLiteral("num-input-confirm")));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.find(QStringLiteral("num-input-dialog")) == nullptr; }));
    }

    // Finds the entry of the combo box whose value is `roleId` and reports it as chosen. A role
    // that is not in the list fails the test instead of leaving the old role in place unnoticed.
    void chooseRole(QmlScreenHarness& screen, const QString& combo, const QString& roleId) {
        QObject* box = screen.findObject(combo);
        ASSERT_NE(box, nullptr);
        const QVariantList choices = box->property("model").toList();
        for (int i = 0; i < choices.size(); ++i)
            if (choices[i].toMap().value("value").toString() == roleId) {
                // Raises the signal a tap on an entry would give, with the index of that entry.
                // The list of the combo box does not have to be opened, and settle() lets the
                // dialog react before the next step.
                QMetaObject::invokeMethod(box, "activated", Q_ARG(int, i));
                screen.settle();
                return;
            }
        FAIL() << "no choice " << roleId.toStdString();
    }

    // New users and roles get their id when they are stored, so a test cannot know it beforehand
    // and looks it up by the visible title. This also serves as the wait for the new row; when it
    // does not appear the result is empty.
    QString rowId(QmlScreenHarness& screen, const QString& prefix, const QString& title) {
        QString found;
        screen.waitFor([&] {
            for (QQuickItem* item : allItems(screen)) {
                const QString name = item->objectName();
                // The title item is named prefix, id, "-title", and the 6 taken off below is the
                // length of "-title". For "users-row-u1-title" the lengths are 18 - 10 - 6 = 2,
                // which leaves "u1".
                if (name.startsWith(prefix) && name.endsWith(QStringLiteral("-title")) &&
                    item->property("text").toString() == title)
                    found = name.mid(prefix.size(), name.size() - prefix.size() - 6);
            }
            return !found.isEmpty();
        });
        return found;
    }

    QString notice() const { return page->noticeText(); }
    // Dialogs are popups, not items: whether one is open.
    bool dialogOpen(QmlScreenHarness& screen, const QString& name) {
        // Looks the dialog up as an object, since find() covers items. A dialog that was not
        // created and one that is hidden both count as closed.
        QObject* dialog = screen.findObject(name);
        return dialog && dialog->property("visible").toBool();
    }

    // Reads the row afresh on each call, so a test can repeat it inside a wait. An id without a
    // row gives an empty optional, while the tests dereference the result for users they have just
    // seen in the list.
    std::optional<schema::LocalUser> storedUser(const QString& id) {
        return reg->db.run([id](AppDatabase& d) {
            return schema::localUsersTable().selectOne(d.connection(), "WHERE \"id\" = ?", id);
        });
    }

    std::unique_ptr<SalesRegister> reg;
    // Declared after the register, so it is destroyed first. The page state works on the
    // register's session, which has to exist for as long as the page does.
    std::unique_ptr<PosShellPageState> page;
};

// Follows one operator through the page in a single run. The steps build on each other: the PIN
// given to Mo is the one Eva is refused, and Mo is later the user who is renamed and deactivated.
TEST_F(UsersPageScreenTest, TheRailOpensThePageWhereUsersAreAddedSavedAndDeactivated) {
    QmlScreenHarness screen;
    open(screen, kSalesBody, VenquilDeviceRole::hub);
    // Opens another back-office page first, so that the rail is on screen and the users page is
    // reached by tapping it and not by direct navigation.
    page->_handleDrawerNavigation(QStringLiteral("rapportage"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("backoffice-rail-gebruikers")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("backoffice-rail-gebruikers")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("users-add-button")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("users-page")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("admin-tab-gebruikers")));
    // A main register without a portal manages its own users, so the notice that sends the
    // operator elsewhere must be absent.
    EXPECT_FALSE(screen.isShown(QStringLiteral("beheer-centraal-melding")));

    // A cashier without PIN.
    ASSERT_TRUE(screen.click(QStringLiteral("users-add-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("create-user-save-button")); }));
    enterText(screen, QStringLiteral("create-user-name-field"), QStringLiteral("Sanne"));
    ASSERT_TRUE(screen.click(QStringLiteral("create-user-save-button")));
    // Waiting for the row is enough to know that the save has ended, because the list shows it
    // once the new user exists.
    const QString sanne = rowId(screen, QStringLiteral("users-row-"), QStringLiteral("Sanne"));
    ASSERT_FALSE(sanne.isEmpty());
    EXPECT_EQ(screen.property("users-row-" + sanne + "-subtitle", "text").toString(), "Kassier · PIN: geen");

    // A manager with a PIN that is too short: the snack, and the dialog stays with its values.
    ASSERT_TRUE(screen.click(QStringLiteral("users-add-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("create-user-save-button")); }));
    enterText(screen, QStringLiteral("create-user-name-field"), QStringLiteral("Mo"));
    chooseRole(screen, QStringLiteral("create-user-role-field"), QStringLiteral("manager"));
    enterDigits(screen, QStringLiteral("create-user-pin-field"), QStringLiteral("12"));
    EXPECT_EQ(screen.property("create-user-pin-hint", "text").toString(),
              "Deze rol meldt zich altijd met een PIN aan.");
    ASSERT_TRUE(screen.click(QStringLiteral("create-user-save-button")));
    // Two digits are below the minimum of four for a role that needs a PIN. The notice comes from
    // the refused save, and the dialog must stay open so the operator does not have to enter
    // everything again.
    ASSERT_TRUE(screen.waitFor([&] { return notice() == "Deze rol vereist een PIN (minimaal 4 tekens)."; }));
    EXPECT_TRUE(dialogOpen(screen, QStringLiteral("create-user-dialog")));
    EXPECT_EQ(screen.property("create-user-name-field-value", "text").toString(), "Mo");
    // The field shows one bullet per digit entered: two for "12". The digits themselves are not
    // shown.
    EXPECT_EQ(screen.property("create-user-pin-field-value", "text").toString(), "\u2022\u2022");
    screen.saveScreenshot(QStringLiteral("users-create-dialog"));

    // "0420" keeps its leading zero.
    ASSERT_TRUE(screen.click(QStringLiteral("create-user-pin-field-clear")));
    enterDigits(screen, QStringLiteral("create-user-pin-field"), QStringLiteral("0420"));
    ASSERT_TRUE(screen.click(QStringLiteral("create-user-save-button")));
    ASSERT_TRUE(screen.waitFor([&] { return !dialogOpen(screen, QStringLiteral("create-user-dialog")); }));
    const QString mo = rowId(screen, QStringLiteral("users-row-"), QStringLiteral("Mo"));
    ASSERT_FALSE(mo.isEmpty());
    EXPECT_EQ(screen.property("users-row-" + mo + "-subtitle", "text").toString(),
              "Manager · PIN: ingesteld");
    // The stored value must be in the encoded form, not the digits, and must match "0420" as text.
    // A PIN handled as a number would have become 420 and would not match.
    EXPECT_TRUE(PinHash::looksEncoded(storedUser(mo)->pinCode) &&
                storedPinMatches(storedUser(mo)->pinCode, "0420"));

    // The same PIN for another user is refused by the command.
    ASSERT_TRUE(screen.click(QStringLiteral("users-add-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("create-user-save-button")); }));
    enterText(screen, QStringLiteral("create-user-name-field"), QStringLiteral("Eva"));
    chooseRole(screen, QStringLiteral("create-user-role-field"), QStringLiteral("manager"));
    enterDigits(screen, QStringLiteral("create-user-pin-field"), QStringLiteral("0420"));
    ASSERT_TRUE(screen.click(QStringLiteral("create-user-save-button")));
    ASSERT_TRUE(
        screen.waitFor([&] { return notice() == "Deze PIN is al in gebruik. Kies een andere PIN."; }));
    // Changing to a role with other PIN rules empties the field, so the refused PIN does not
    // travel along to the new role.
    chooseRole(screen, QStringLiteral("create-user-role-field"), QStringLiteral("cashier"));
    EXPECT_EQ(screen.property("create-user-pin-field-value", "text").toString(), "");
    // (A name of spaces cannot be typed here: the text dialog keeps the old value for a blank text; the
    // command's refusal is shown by the tab model's test.)
    ASSERT_TRUE(screen.click(QStringLiteral("create-user-cancel-button")));
    ASSERT_TRUE(screen.waitFor([&] { return !dialogOpen(screen, QStringLiteral("create-user-dialog")); }));

    // Saving with an empty PIN field keeps the stored PIN.
    ASSERT_TRUE(screen.click("users-row-" + mo));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("user-detail-save")); }));
    enterText(screen, QStringLiteral("user-detail-name-field"), QStringLiteral("Mo B"));
    ASSERT_TRUE(screen.click(QStringLiteral("user-detail-save")));
    ASSERT_TRUE(screen.waitFor([&] { return notice() == "Gebruiker opgeslagen."; }));
    // The notice can be there before this test sees the new row, so the stored name gets a wait of
    // its own. The PIN check after it then looks at the saved state and not at the one before.
    ASSERT_TRUE(screen.waitFor([&] { return storedUser(mo)->displayName == "Mo B"; }));
    EXPECT_TRUE(PinHash::looksEncoded(storedUser(mo)->pinCode) &&
                storedPinMatches(storedUser(mo)->pinCode, "0420"));

    // Deactivation asks first, then the switch shows off.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("user-detail-deactivate")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("user-detail-deactivate")));
    ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("user-deactivate-dialog")); }));
    EXPECT_EQ(screen.property("user-deactivate-text", "text").toString(),
              "Wil je Mo B deactiveren? De gebruiker kan daarna niet meer aanmelden.");
    // Read while the question is still open: asking must not change anything, and just the
    // confirmation may store the user as inactive.
    EXPECT_TRUE(storedUser(mo)->isActive);
    ASSERT_TRUE(screen.click(QStringLiteral("user-deactivate-confirm")));
    ASSERT_TRUE(screen.waitFor([&] { return notice() == "Gebruiker gedeactiveerd."; }));
    // The panel has to follow the stored change by itself, since the user is not opened again.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("user-detail-active-switch"), "checked", false));
    EXPECT_FALSE(storedUser(mo)->isActive);
    // Once the user is inactive there is nothing left to deactivate, so the button goes away
    // instead of being shown as disabled.
    EXPECT_FALSE(screen.isShown(QStringLiteral("user-detail-deactivate")));
    screen.saveScreenshot(QStringLiteral("users-tab-wide"));
}

// The stored list of codes keeps the order in which the boxes were ticked. The test also fixes
// what a new role starts with.
TEST_F(UsersPageScreenTest, ANewRoleGetsItsCheckedCodesStoredInTheOrderTheyWereChecked) {
    QmlScreenHarness screen;
    open(screen, kPageOnly, VenquilDeviceRole::hub);
    page->_handleDrawerNavigation(QStringLiteral("gebruikers"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("admin-tab-rollen")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-rollen")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("roles-add-button")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("roles-add-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("create-role-save-button")); }));
    enterText(screen, QStringLiteral("create-role-name-field"), QStringLiteral("Bar"));
    ASSERT_TRUE(screen.click(QStringLiteral("create-role-save-button")));
    const QString bar = rowId(screen, QStringLiteral("roles-row-"), QStringLiteral("Bar"));
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_EQ(screen.property("roles-row-" + bar + "-subtitle", "text").toString(), "Actief");

    ASSERT_TRUE(screen.click("roles-row-" + bar));
    // The checklist is built when a role is opened, so the test waits for one of its boxes before
    // collecting them.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("role-perm-sales.basic")); }));
    // Collects the ticked boxes from the screen. The group headings share the start of their names
    // with the boxes and are filtered out, otherwise a heading could be counted as a permission.
    QStringList checked;
    for (QQuickItem* box : allItems(screen))
        if (box->objectName().startsWith("role-perm-") && !box->objectName().startsWith("role-perm-group-") &&
            box->property("checked").toBool())
            checked << box->objectName();
    // A new role has exactly one permission, basic sales. This shows that it starts neither empty
    // nor with the codes of another role.
    EXPECT_EQ(checked, QStringList{"role-perm-sales.basic"});
    EXPECT_TRUE(screen.isShown(QStringLiteral("role-perm-group-Tafels")));

    // Ticked in this order on purpose: the new codes are added behind "sales.basic" as they are
    // tapped, and the stored JSON below must show the same order.
    ASSERT_TRUE(screen.click(QStringLiteral("role-perm-refunds.all")));
    ASSERT_TRUE(screen.click(QStringLiteral("role-perm-sales.breakage")));
    screen.saveScreenshot(QStringLiteral("users-roles-checklist"));
    auto* scroll = screen.find(QStringLiteral("role-detail-scroll"));
    ASSERT_NE(scroll, nullptr);
    // The save button sits below the checklist. Setting contentY to the content height minus the
    // visible height scrolls to the very end, so the button can be tapped.
    scroll->setProperty("contentY", scroll->property("contentHeight").toDouble() - scroll->height());
    screen.settle();
    ASSERT_TRUE(screen.click(QStringLiteral("role-detail-save")));
    ASSERT_TRUE(screen.waitFor([&] { return notice() == "Rol opgeslagen."; }));
    // Reads the raw JSON text, since a parsed set of codes would no longer show the order being
    // tested. The role was found in the list just before, so the row exists and can be
    // dereferenced.
    const QString stored = reg->db.run([bar](AppDatabase& d) {
        return schema::localPosRolesTable()
            .selectOne(d.connection(), "WHERE \"id\" = ?", bar)
            ->permissionsJson;
    });
    EXPECT_EQ(stored, R"(["sales.basic","refunds.all","sales.breakage"])");
}

// The tabs have to listen to the push flag while they are open. The test turns it on with the
// users tab in view and off again with the roles tab in view.
TEST_F(UsersPageScreenTest, OnAMainRegisterTheNoticeFollowsThePortalsPushFlagWithoutReopeningThePage) {
    // A portal sync that is never started: only its push flag matters here.
    venquil::testing::FakeCustomerApi api;
    // The service is put into the register before the page is shown, because its presence is what
    // makes this a register with a portal. Its client points to the local fake, so no outside
    // address is used.
    reg->deps->portalSync = std::make_unique<PortalSyncService>(
        std::make_unique<CustomerApiClient>(api.baseUrl(), "device-1", QStringLiteral("tenant-1")),
        reg->db.database(), std::make_unique<GiftCardRepository>(reg->db.database()), QStringLiteral("loc-1"),
        QStringLiteral("tenant-1"), std::chrono::hours(1),
        [] { return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{}); });
    // The register keeps ownership. This reference stays valid for as long as the service is left
    // in place there.
    PortalSyncService& sync = *reg->deps->portalSync;
    QmlScreenHarness screen(QSize(600, 900));
    open(screen, kPageOnly, VenquilDeviceRole::hub);
    page->_handleDrawerNavigation(QStringLiteral("gebruikers"));
    // The flag starts off, so changes made here would not reach the portal. The page therefore
    // shows the notice and closes editing.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("beheer-centraal-melding")); }));
    EXPECT_EQ(screen.property("beheer-centraal-melding-tekst", "text").toString(),
              "Gebruikers gelden voor alle kassa's. Wijzig ze in de portal onder Beheer › Gebruikers; daarna "
              "nemen alle kassa's ze over.");
    // The button stays visible but disabled, so the operator sees that the function exists while
    // the notice tells where to use it.
    EXPECT_FALSE(screen.property(QStringLiteral("users-add-button"), "enabled").toBool());
    screen.saveScreenshot(QStringLiteral("users-portal-notice"));

    // Nothing is reopened after this call. Both the notice and the button must react to the change
    // of the flag alone.
    sync.setMasterdataPushEnabled(true);
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("beheer-centraal-melding")); }));
    EXPECT_TRUE(screen.property(QStringLiteral("users-add-button"), "enabled").toBool());

    // The roles tab, narrow: the list, then a role with its checklist; it follows the same flag, back off.
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-rollen")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("roles-add-button")); }));
    // The roles tab was not in view when the flag changed, and it must still start from the
    // current value.
    EXPECT_TRUE(screen.property(QStringLiteral("roles-add-button"), "enabled").toBool());
    const QString manager = rowId(screen, QStringLiteral("roles-row-"), QStringLiteral("Manager"));
    ASSERT_FALSE(manager.isEmpty());
    screen.saveScreenshot(QStringLiteral("users-roles-narrow"));
    ASSERT_TRUE(screen.click("roles-row-" + manager));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("roles-detail-terug")); }));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("role-perm-sales.basic")); }));
    screen.saveScreenshot(QStringLiteral("users-roles-detail-narrow"));
    // Goes back to the list first. In the narrow layout the add button belongs to the list, and it
    // is the button checked after the flag goes off.
    ASSERT_TRUE(screen.click(QStringLiteral("roles-detail-terug")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("roles-add-button")); }));
    // The same flag works in the other direction too. The notice now uses the words for roles,
    // although it has the same object name as on the users tab.
    sync.setMasterdataPushEnabled(false);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("beheer-centraal-melding")); }));
    EXPECT_EQ(screen.property("beheer-centraal-melding-tekst", "text").toString(),
              "Rollen gelden voor alle kassa's. Wijzig ze in de portal onder Beheer › Gebruikersrollen; "
              "daarna nemen alle kassa's ze over.");
    EXPECT_FALSE(screen.property(QStringLiteral("roles-add-button"), "enabled").toBool());
}

// The extra register may look at everything and change nothing. The last part then gives the
// register another role while the page is open.
TEST_F(UsersPageScreenTest, AnExtraRegisterBrowsesANarrowListAndItsDetailButChangesNothing) {
    QmlScreenHarness screen(QSize(600, 800));
    open(screen, kPageOnly, VenquilDeviceRole::satellite);
    page->_handleDrawerNavigation(QStringLiteral("gebruikers"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("beheer-centraal-melding")); }));
    EXPECT_EQ(screen.property("beheer-centraal-melding-tekst", "text").toString(),
              "Dit is een extra kassa. Gebruikers wijzig je op de hoofdkassa of in de portal onder Beheer › "
              "Gebruikers; deze kassa neemt ze daarna over.");
    // The click is expected to fail, as the harness does not report a tap on the disabled button
    // as done.
    EXPECT_FALSE(screen.click(QStringLiteral("users-add-button")));
    const QString manager = rowId(screen, QStringLiteral("users-row-"), QStringLiteral("Manager"));
    ASSERT_FALSE(manager.isEmpty());
    // In the narrow layout list and detail share one place, so the detail must not show until a
    // row is tapped.
    EXPECT_FALSE(screen.isShown(QStringLiteral("user-detail-panel")));
    screen.saveScreenshot(QStringLiteral("users-tab-narrow"));

    ASSERT_TRUE(screen.click("users-row-" + manager));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("users-detail-terug")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("user-detail-panel")));
    // The list may have been removed or just hidden while the detail is open, and both count as
    // not shown.
    EXPECT_FALSE(screen.find(QStringLiteral("users-list")) && screen.isShown(QStringLiteral("users-list")));
    // The fields and the save button are disabled, so the details can be read. The deactivation
    // button, checked further down, is left out altogether.
    EXPECT_FALSE(screen.property(QStringLiteral("user-detail-save"), "enabled").toBool());
    EXPECT_FALSE(screen.property(QStringLiteral("user-detail-name-field"), "enabled").toBool());
    EXPECT_FALSE(screen.property(QStringLiteral("user-detail-active-switch"), "enabled").toBool());
    EXPECT_FALSE(screen.isShown(QStringLiteral("user-detail-deactivate")));
    screen.saveScreenshot(QStringLiteral("users-detail-narrow"));

    // The register becomes the main register: editing opens up and the notice goes, without reopening.
    VenquilNetworkSettings hub;
    // Just the device id is filled in. The role keeps its default, which is that of the main
    // register.
    hub.deviceId = QStringLiteral("device-1");
    reg->deps->networkProviders->setSettings(hub);
    // The detail that is already open has to become editable by itself, and this wait gives the
    // change time to reach the QML.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("user-detail-save"), "enabled", true));
    ASSERT_TRUE(screen.click(QStringLiteral("users-detail-terug")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("users-add-button")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("beheer-centraal-melding")));
}

// Ticks in the role panel are a draft until they are saved. The test tries each way out: another
// role or the list, and the drawer, with cancel, discard and save as answers.
TEST_F(UsersPageScreenTest, UnsavedTicksOfARoleAreKeptUntilTheOperatorAnswersTheQuestion) {
    // Returns the stored JSON of a role, so a draft on screen can be told apart from what is in
    // the database.
    const auto storedCodes = [&](const QString& id) {
        return reg->db.run([id](AppDatabase& d) {
            return schema::localPosRolesTable()
                .selectOne(d.connection(), "WHERE \"id\" = ?", id)
                ->permissionsJson;
        });
    };
    // Both rounds use the same register and the same page state. The wide round saves its change,
    // so it has to put the database back before the narrow round begins.
    for (const QSize size : {QSize(1280, 720), QSize(600, 900)}) {
        SCOPED_TRACE(size.width());
        // The test takes widths under 760 as narrow, so 1280 gets list and detail side by side and
        // 600 gets one at a time.
        const bool narrow = size.width() < 760;
        QmlScreenHarness screen(size);
        open(screen, kPageOnly, VenquilDeviceRole::hub);
        page->_handleDrawerNavigation(QStringLiteral("gebruikers"));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("admin-tab-rollen")); }));
        ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-rollen")));
        const QString cashier = rowId(screen, QStringLiteral("roles-row-"), QStringLiteral("Kassier"));
        const QString manager = rowId(screen, QStringLiteral("roles-row-"), QStringLiteral("Manager"));
        ASSERT_FALSE(cashier.isEmpty());
        // Kept from before the first tick, for two uses: the comparison after discarding and the
        // restore after saving.
        const QString before = storedCodes(cashier);
        ASSERT_TRUE(screen.click("roles-row-" + cashier));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("role-perm-stock.report")); }));
        // The box lies further down the checklist than the window shows, and a tap needs it in
        // view.
        ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("role-perm-stock.report")));
        ASSERT_TRUE(screen.click(QStringLiteral("role-perm-stock.report")));

        // Another role (wide) or back to the list (narrow): the question, and the ticks stay on "Annuleren".
        ASSERT_TRUE(screen.click(narrow ? QStringLiteral("roles-detail-terug") : "roles-row-" + manager));
        ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("role-leave-dialog")); }));
        EXPECT_EQ(screen.property("role-leave-text", "text").toString(),
                  "De wijzigingen aan de rol \u201CKassier\u201D zijn nog niet opgeslagen. Wil je ze opslaan "
                  "voordat je verdergaat?");
        screen.saveScreenshot(narrow ? QStringLiteral("users-role-leave-narrow")
                                     : QStringLiteral("users-role-leave-wide"));
        ASSERT_TRUE(screen.click(QStringLiteral("role-leave-cancel")));
        ASSERT_TRUE(screen.waitFor([&] { return !dialogOpen(screen, QStringLiteral("role-leave-dialog")); }));
        // After cancelling, the tick and the role on screen must both be unchanged. A panel that
        // had already moved on would show the other title or a box without the tick.
        EXPECT_TRUE(screen.property(QStringLiteral("role-perm-stock.report"), "checked").toBool());
        EXPECT_EQ(screen.property(QStringLiteral("role-detail-title"), "text").toString(), "Kassier");

        // Leaving the page through the drawer asks too.
        page->_handleDrawerNavigation(QStringLiteral("kassa"));
        ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("role-leave-dialog")); }));
        // The page state still names the users page, so the move is held back until the question
        // is answered and not undone afterwards.
        EXPECT_EQ(page->navigationTargetName(), "gebruikers");
        if (narrow) {
            // "Niet opslaan": the page goes, the stored role is as it was.
            ASSERT_TRUE(screen.click(QStringLiteral("role-leave-discard")));
            ASSERT_TRUE(screen.waitFor([&] { return page->navigationTargetName() == "kassa"; }));
            // The whole text is compared, which also catches a discard that rewrote the codes in
            // another order.
            EXPECT_EQ(storedCodes(cashier), before);
        } else {
            // "Opslaan": stored first, then the page goes.
            ASSERT_TRUE(screen.click(QStringLiteral("role-leave-save")));
            ASSERT_TRUE(screen.waitFor([&] { return page->navigationTargetName() == "kassa"; }));
            // The page has already moved on when the row is read, so finding the code here shows
            // that leaving waited for the save.
            EXPECT_TRUE(storedCodes(cashier).contains("stock.report"));
            EXPECT_EQ(notice(), "Rol opgeslagen.");
            // Back to the stored state for the narrow round.
            reg->db.run([cashier, before](AppDatabase& d) {
                // Writes the old codes straight to the table. Going through the page again would
                // bring up the very question this test is about.
                d.connection().execute("UPDATE local_pos_roles SET permissions_json = ? WHERE id = ?", before,
                                       cashier);
            });
        }
        // Whatever the answer was, the users page must really be gone from the screen, not just
        // from the navigation target.
        EXPECT_FALSE(screen.isShown(QStringLiteral("users-page")));
    }
}

} // namespace users_page_screen_test
