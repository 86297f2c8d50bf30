/*
 * Drives the users page model and its users and roles tabs on a register with a real database,
 * checking both what the panels show and what is stored. The page takes the session and decides
 * whether editing is allowed; each tab is tied to it with setPageModel and gets its rows from an
 * awaited reloadTask. Results of commands surface as the page's snackShown signal, which is why
 * the tests spy on the page and not on a tab. Tasks run through the event loop, so a test awaits
 * one before reading rows or storage.
 */
#include "app/backoffice/users/roles_tab_model.h"
#include "app/backoffice/users/users_page_model.h"
#include "app/backoffice/users/users_tab_model.h"
#include "app/network/venquil_network_providers.h"
#include "app/sales/sales_page_fixture.h"
#include "core/database/schema/users_tables.h"
#include "core/settings/pin_hash.h"

#include <QSignalSpy>

namespace users_tab_models_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

namespace {

// Gives one entry per row, in row order: a row without the key adds an empty string, so the size
// of the result equals the number of rows.
QStringList texts(const QVariantList& rows, const char* key) {
    QStringList list;
    for (const QVariant& row : rows)
        list << row.toMap().value(QString::fromLatin1(key)).toString();
    return list;
}

QString subtitleOf(const UsersTabModel& tab, const QString& title) {
    for (const QVariant& row : tab.rows())
        if (row.toMap().value("title").toString() == title)
            return row.toMap().value("subtitle").toString();
    return QStringLiteral("<none>");
}

// An empty result means that no row carries the title. With duplicate titles the first row wins.
QString idOf(const QVariantList& rows, const QString& title) {
    for (const QVariant& row : rows)
        if (row.toMap().value("title").toString() == title)
            return row.toMap().value("id").toString();
    return {};
}

// Reads the row from the database, not from the tab, so a check sees what a save really wrote. The
// optional is empty when no row has the id.
std::optional<schema::LocalUser> storedUser(SalesRegister& reg, const QString& id) {
    return reg.db.run([id](AppDatabase& d) {
        return schema::localUsersTable().selectOne(d.connection(), "WHERE \"id\" = ?", id);
    });
}

// The permissionsJson it returns is the stored text itself, which lets tests compare the order of
// codes and codes the checklist does not show.
std::optional<schema::LocalPosRole> storedRole(SalesRegister& reg, const QString& id) {
    return reg.db.run([id](AppDatabase& d) {
        return schema::localPosRolesTable().selectOne(d.connection(), "WHERE \"id\" = ?", id);
    });
}

// Starts from the defaults on every call, so two calls with different roles differ in the role and
// nothing a previous call set is carried over.
void setLanRole(SalesRegister& reg, VenquilDeviceRole role) {
    VenquilNetworkSettings settings =
        VenquilNetworkSettings::defaultsForDevice("device-1", SystemClock::instance());
    settings.role = role;
    reg.deps->networkProviders->setSettings(settings);
}

// The signed-in manager on a main register whose LAN settings are loaded, the page and one tab.
struct Rig {
    // The permission to change settings comes in some time after initialize, hence the wait before
    // the page gets the session. It uses EXPECT because the ASSERT macros return from the
    // function, which a constructor does not allow.
    Rig() {
        reg.signIn();
        reg.initialize();
        setLanRole(reg, VenquilDeviceRole::hub);
        EXPECT_TRUE(
            reg.waitUntil([&] { return reg.session->settings().settings().permissions.canChangeSettings; }));
        page.setSession(reg.session.get());
    }
    // Declared before the page so that it is destroyed after it: the page is given a plain pointer
    // to the session this register owns.
    SalesRegister reg;
    UsersPageModel page;
};

} // namespace

// One page object goes through four states: no LAN settings, hub, satellite, and hub again with a
// cashier signed in.
TEST(UsersTabModelsTest, ThePageIsReadOnlyUntilTheLanSettingsAreLoadedAndOnAnExtraRegister) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    ASSERT_TRUE(
        reg.waitUntil([&] { return reg.session->settings().settings().permissions.canChangeSettings; }));
    UsersPageModel page;
    page.setSession(reg.session.get());
    EXPECT_EQ(page.title(), "Gebruikersbeheer");
    EXPECT_EQ(texts(page.tabs(), "id"), (QStringList{"gebruikers", "rollen"}));
    EXPECT_EQ(page.section(), "gebruikers");

    // Settings that are not there yet make the page read-only without a notice, unlike the
    // satellite role below, which explains itself.
    reg.deps->networkProviders->setSettings(std::nullopt);
    EXPECT_FALSE(page.usersCanEdit());
    EXPECT_EQ(page.usersMelding(), "");

    // Created after the settings were cleared, so it counts only signals from the switch to hub.
    // One change may emit more than once, hence "at least one".
    QSignalSpy changes(&page, &UsersPageModel::changed);
    setLanRole(reg, VenquilDeviceRole::hub);
    EXPECT_GE(changes.count(), 1);
    EXPECT_TRUE(page.usersCanEdit());
    EXPECT_TRUE(page.rolesCanEdit());

    // No wait follows the role change: the page has to answer with the new state as soon as the
    // call returns.
    setLanRole(reg, VenquilDeviceRole::satellite);
    EXPECT_FALSE(page.usersCanEdit());
    EXPECT_FALSE(page.rolesCanEdit());
    EXPECT_TRUE(page.usersMelding().startsWith("Dit is een extra kassa. Gebruikers wijzig je"));
    EXPECT_TRUE(page.rolesMelding().startsWith("Dit is een extra kassa. Rollen wijzig je"));

    // Browsing stays possible: the list loads and a row opens, but nothing can change.
    UsersTabModel tab;
    tab.setPageModel(&page);
    QCoro::waitFor(tab.reloadTask());
    ASSERT_FALSE(tab.rows().isEmpty());
    tab.select(tab.rows().first().toMap().value("id").toString());
    EXPECT_TRUE(tab.hasSelection());
    EXPECT_FALSE(tab.detailEditable());
    EXPECT_FALSE(tab.showDeactivate());
    // On a read-only page the request is ignored and the dialog stays closed.
    tab.openCreate();
    EXPECT_FALSE(tab.createOpen());

    // Without the settings permission nothing changes either, and no notice says why.
    setLanRole(reg, VenquilDeviceRole::hub);
    reg.signIn(sales_page_fixture::kCashierPin);
    ASSERT_TRUE(
        reg.waitUntil([&] { return !reg.session->settings().settings().permissions.canChangeSettings; }));
    EXPECT_FALSE(page.usersCanEdit());
    EXPECT_EQ(page.usersMelding(), "");
}

TEST(UsersTabModelsTest, AddingUsersShowsTheCommandsRefusalsAndKeepsTheDialogOpen) {
    Rig rig;
    QSignalSpy snacks(&rig.page, &UsersPageModel::snackShown);
    UsersTabModel tab;
    tab.setPageModel(&rig.page);
    QCoro::waitFor(tab.reloadTask());
    EXPECT_EQ(subtitleOf(tab, "Manager"), "Manager · PIN: ingesteld");

    tab.openCreate();
    ASSERT_TRUE(tab.createOpen());
    EXPECT_EQ(tab.createRole(), "cashier");
    EXPECT_EQ(tab.createPinLabel(), "PIN (optioneel)");
    tab.setCreateName("Sanne");
    // The awaited task covers the reload of the list as well: Sanne's row is checked next without
    // another reloadTask.
    QCoro::waitFor(tab.submitCreateTask());
    EXPECT_FALSE(tab.createOpen());
    EXPECT_EQ(subtitleOf(tab, "Sanne"), "Kassier · PIN: geen");

    struct Refusal {
        QString name, role, pin, snack;
    };
    // "12" has two characters and fails the minimum of four; "1111" is long enough but belongs to
    // another user; a name of only spaces counts as empty.
    for (const Refusal& c :
         std::vector<Refusal>{{"Mo", "manager", "12", "Deze rol vereist een PIN (minimaal 4 tekens)."},
                              {"Mo", "manager", "1111", "Deze PIN is al in gebruik. Kies een andere PIN."},
                              {"   ", "cashier", "", "Voer een weergavenaam in."}}) {
        tab.openCreate();
        tab.setCreateName(c.name);
        // The role goes before the PIN because choosing cashier empties the PIN field.
        tab.setCreateRole(c.role);
        tab.setCreatePin(c.pin);
        QCoro::waitFor(tab.submitCreateTask());
        ASSERT_FALSE(snacks.isEmpty());
        // Taking the snack out leaves the spy empty, so the check above proves in each round that
        // a new one was shown.
        EXPECT_EQ(snacks.takeLast().at(0).toString(), c.snack);
        EXPECT_TRUE(tab.createOpen());
        EXPECT_EQ(tab.createName(), c.name);
        EXPECT_EQ(tab.createPin(), c.pin);
        tab.cancelCreate();
    }

    // Choosing the cashier role empties the PIN; choosing back does not bring it back.
    tab.openCreate();
    tab.setCreateRole("manager");
    // The leading zero matters: read as a number this PIN would become 420, three digits, and fall
    // below the minimum of four characters.
    tab.setCreatePin("0420");
    EXPECT_EQ(tab.createPinLabel(), "PIN (verplicht)");
    tab.setCreateRole("cashier");
    EXPECT_EQ(tab.createPin(), "");
    tab.setCreateRole("manager");
    EXPECT_EQ(tab.createPin(), "");
    tab.setCreateName("Mo");
    tab.setCreatePin("0420");
    QCoro::waitFor(tab.submitCreateTask());
    EXPECT_FALSE(tab.createOpen());
    EXPECT_EQ(subtitleOf(tab, "Mo"), "Manager · PIN: ingesteld");
    // The PIN is stored encoded, so it is checked with storedPinMatches and cannot be compared
    // with the typed text.
    const QString moPin = storedUser(rig.reg, idOf(tab.rows(), "Mo"))->pinCode;
    EXPECT_TRUE(PinHash::looksEncoded(moPin) && storedPinMatches(moPin, "0420"));
}

TEST(UsersTabModelsTest, TheDetailPanelSavesKeepsAnEmptyPinAndDeactivatesAfterTheQuestion) {
    Rig rig;
    QSignalSpy snacks(&rig.page, &UsersPageModel::snackShown);
    UsersTabModel tab;
    tab.setPageModel(&rig.page);
    QCoro::waitFor(tab.reloadTask());
    const QString cashier = idOf(tab.rows(), "Kassier");
    ASSERT_FALSE(cashier.isEmpty());
    // Kept to show later that saving with an empty PIN field leaves the stored one as it was.
    const QString pinBefore = storedUser(rig.reg, cashier)->pinCode;

    tab.select(cashier);
    EXPECT_EQ(tab.detailName(), "Kassier");
    EXPECT_EQ(tab.detailPinLabel(), "Nieuwe PIN (optioneel; laat leeg = ongewijzigd)");
    tab.setDetailName("Kassier Bea");
    // A second press while the first runs does nothing.
    auto first = tab.saveTask();
    auto second = tab.saveTask();
    // The second task is awaited first, so it must finish by itself. Tasks can only be moved, not
    // copied. Exactly one snack afterwards proves that only one save ran.
    QCoro::waitFor(std::move(second));
    QCoro::waitFor(std::move(first));
    ASSERT_EQ(snacks.count(), 1);
    EXPECT_EQ(snacks.at(0).at(0).toString(), "Gebruiker opgeslagen.");
    EXPECT_EQ(snacks.at(0).at(1).toInt(), 2000);
    EXPECT_EQ(storedUser(rig.reg, cashier)->displayName, "Kassier Bea");
    EXPECT_EQ(storedUser(rig.reg, cashier)->pinCode, pinBefore);
    EXPECT_EQ(tab.detailTitle(), "Kassier Bea");

    ASSERT_TRUE(tab.showDeactivate());
    // Only opens the question; nothing is stored until it is answered with true.
    tab.askDeactivate();
    ASSERT_TRUE(tab.confirmDeactivateOpen());
    EXPECT_EQ(tab.confirmDeactivateText(),
              "Wil je Kassier Bea deactiveren? De gebruiker kan daarna niet meer aanmelden.");
    tab.answerDeactivate(false);
    EXPECT_TRUE(storedUser(rig.reg, cashier)->isActive);
    tab.askDeactivate();
    tab.answerDeactivate(true);
    // answerDeactivate is not awaited here, so the test polls the tab: the user is inactive, the
    // save has ended and the list has finished loading. Stopping at the first of these could leave
    // a reload running during the checks below.
    ASSERT_TRUE(
        rig.reg.waitUntil([&] { return !tab.detailActive() && !tab.detailSaving() && !tab.loading(); }));
    EXPECT_FALSE(storedUser(rig.reg, cashier)->isActive);
    EXPECT_EQ(snacks.last().at(0).toString(), "Gebruiker gedeactiveerd.");
    // The deactivated user stays open in the panel, but the button to deactivate is gone.
    EXPECT_TRUE(tab.hasSelection());
    EXPECT_FALSE(tab.showDeactivate());
}

TEST(UsersTabModelsTest, ANewRoleHoldsSalesBasicAndKeepsCodesTheChecklistDoesNotShow) {
    Rig rig;
    QSignalSpy snacks(&rig.page, &UsersPageModel::snackShown);
    RolesTabModel tab;
    tab.setPageModel(&rig.page);
    QCoro::waitFor(tab.reloadTask());

    tab.openCreate();
    tab.setCreateName("Bar");
    QCoro::waitFor(tab.submitCreateTask());
    ASSERT_FALSE(tab.createOpen());
    const QString bar = idOf(tab.rows(), "Bar");
    ASSERT_FALSE(bar.isEmpty());
    tab.select(bar);
    EXPECT_FALSE(tab.detailBuiltin());
    // The checklist is nested, groups holding items; the loops flatten it to the labels that are
    // checked.
    QStringList checked;
    for (const QVariant& group : tab.checklist())
        for (const QVariant& item : group.toMap().value("items").toList())
            if (item.toMap().value("checked").toBool())
                checked << item.toMap().value("label").toString();
    EXPECT_EQ(checked, QStringList{"Verkopen (basis)"});

    tab.setPermission("refunds.all", true);
    tab.setPermission("sales.breakage", true);
    QCoro::waitFor(tab.saveTask());
    EXPECT_EQ(snacks.last().at(0).toString(), "Rol opgeslagen.");
    // Newly checked codes are added behind the existing ones, in the order they were checked.
    EXPECT_EQ(storedRole(rig.reg, bar)->permissionsJson, R"(["sales.basic","refunds.all","sales.breakage"])");

    // Codes the checklist does not know stay where they are; a repeated code and a number are dropped.
    rig.reg.db.run([bar](AppDatabase& d) {
        // Written straight to the table, past the role command, to plant a list that the panel
        // itself would not produce.
        d.connection().execute("UPDATE local_pos_roles SET permissions_json = "
                               "'[\"x.unknown\",\"sales.basic\",\"sales.basic\",7]' WHERE id = ?",
                               bar);
    });
    // Reloading also refreshes the open panel, which has no unsaved changes after the save above.
    // The next save therefore starts from the planted codes.
    QCoro::waitFor(tab.reloadTask());
    EXPECT_EQ(texts(tab.checklist(), "title").size(), 7); // the tables module is on: "Tafels" shows
    tab.setPermission("stock.report", true);
    QCoro::waitFor(tab.saveTask());
    // Traced: "x.unknown" keeps its first place, the second "sales.basic" and the 7 drop out, and
    // "stock.report" goes to the end.
    EXPECT_EQ(storedRole(rig.reg, bar)->permissionsJson, R"(["x.unknown","sales.basic","stock.report"])");
}

TEST(UsersTabModelsTest, BuiltInRolesKeepTheirActiveFlagAndAnAnswerForAClosedPanelChangesNothing) {
    Rig rig;
    QSignalSpy snacks(&rig.page, &UsersPageModel::snackShown);
    RolesTabModel tab;
    tab.setPageModel(&rig.page);
    QCoro::waitFor(tab.reloadTask());
    const QString manager = idOf(tab.rows(), "Manager");
    ASSERT_FALSE(manager.isEmpty());
    EXPECT_EQ(tab.rows().first().toMap().value("subtitle").toString(), "Ingebouwde rol");
    tab.select(manager);
    EXPECT_TRUE(tab.detailBuiltin());
    // Ignored for a built-in role, so the panel also has no unsaved change and back() below closes
    // it without a question.
    tab.setDetailActive(false);
    EXPECT_TRUE(tab.detailActive());

    // The panel is closed while its save runs: no snack, the list stays as it is.
    venquil::testing::WorkerHold hold(rig.reg.db.database());
    auto saving = tab.saveTask();
    tab.back();
    hold.release();
    QCoro::waitFor(std::move(saving));
    EXPECT_TRUE(snacks.isEmpty());
    EXPECT_FALSE(tab.hasSelection());
    EXPECT_TRUE(storedRole(rig.reg, manager)->isActive);
}

TEST(UsersTabModelsTest, UnsavedRoleChangesAreDroppedOnlyAfterTheQuestion) {
    Rig rig;
    QSignalSpy snacks(&rig.page, &UsersPageModel::snackShown);
    rig.page.setSection("rollen");
    RolesTabModel tab;
    tab.setPageModel(&rig.page);
    QCoro::waitFor(tab.reloadTask());
    tab.openCreate();
    tab.setCreateName("Bar");
    QCoro::waitFor(tab.submitCreateTask());
    const QString bar = idOf(tab.rows(), "Bar");
    const QString manager = idOf(tab.rows(), "Manager");
    ASSERT_FALSE(bar.isEmpty());
    // Reads the database again on each call, so values taken before and after an answer can be
    // compared.
    const auto storedCodes = [&] { return storedRole(rig.reg, bar)->permissionsJson; };

    // Unchecking and checking again is no change: nothing is asked.
    tab.select(bar);
    tab.setPermission("sales.basic", false);
    EXPECT_TRUE(tab.unsavedChanges());
    tab.setPermission("sales.basic", true);
    EXPECT_FALSE(tab.unsavedChanges());
    // False means nothing holds the page and the caller carries on by itself.
    EXPECT_FALSE(tab.holdLeave([] {}));

    // Every way out of the panel asks; "Annuleren" stays with the changes, "Niet opslaan" drops them and
    // goes on, "Opslaan" stores them and goes on.
    struct Way {
        const char* name;
        // leave starts a way out and left tells whether it was completed, so left must stay false
        // while the question is open.
        std::function<void()> leave;
        std::function<bool()> left;
    };
    const std::vector<Way> ways{
        {"another role", [&] { tab.select(manager); },
         [&] { return tab.hasSelection() && tab.detailTitle() == "Manager"; }},
        {"back", [&] { tab.back(); }, [&] { return !tab.hasSelection(); }},
        {"the users tab", [&] { rig.page.setSection("gebruikers"); },
         [&] { return rig.page.section() == "gebruikers"; }},
        // As the sales page leaves a page: it goes on at once unless the page holds it.
        {"another page",
         [&] {
             // When holdLeave returns true the page keeps go and runs it after the answer; calling
             // it here as well would leave before the operator has chosen.
             const auto go = [&] { rig.page.setSection("gebruikers"); };
             if (!rig.page.holdLeave(go))
                 go();
         },
         [&] { return rig.page.section() == "gebruikers"; }},
    };
    // Four ways times three answers gives twelve rounds on the same role. Only "opslaan" changes
    // storage, so stock.report flips once per way: stored after the first, removed after the
    // second, and so on. That is why each round reads the current state instead of assuming it.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        for (const char* answer : {"annuleren", "niet opslaan", "opslaan"}) {
            SCOPED_TRACE(answer);
            // The previous round ended somewhere else, so each round returns to the roles tab and
            // opens Bar again. Nothing is unsaved at that point, so neither step asks.
            rig.page.setSection("rollen");
            tab.select(bar);
            ASSERT_EQ(tab.detailTitle(), "Bar");
            const QString before = storedCodes();
            const bool had = tab.detailPermissions().contains("stock.report");
            tab.setPermission("stock.report", !had);
            way.leave();
            ASSERT_TRUE(tab.leaveQuestionOpen());
            EXPECT_EQ(tab.leaveQuestionText(),
                      "De wijzigingen aan de rol \u201CBar\u201D zijn nog niet opgeslagen. "
                      "Wil je ze opslaan voordat je verdergaat?");
            EXPECT_FALSE(way.left());
            // Wrapped in QLatin1String to compare the text; comparing the two char pointers would
            // compare addresses.
            if (QLatin1String(answer) == QLatin1String("annuleren")) {
                tab.leaveCancel();
                EXPECT_FALSE(way.left());
                EXPECT_EQ(tab.detailPermissions().contains("stock.report"), !had);
                EXPECT_TRUE(tab.unsavedChanges());
                // Putting the permission back removes the change, so the same way out now passes
                // without a question and the next round starts without unsaved changes.
                tab.setPermission("stock.report", had);
                EXPECT_FALSE(tab.unsavedChanges());
                way.leave();
                EXPECT_FALSE(tab.leaveQuestionOpen());
                EXPECT_TRUE(way.left());
            } else if (QLatin1String(answer) == QLatin1String("niet opslaan")) {
                tab.leaveDiscard();
                // Dropping the changes goes on within the call, whereas saving has to be awaited
                // before the way out is complete.
                EXPECT_TRUE(way.left());
                EXPECT_EQ(storedCodes(), before);
            } else {
                QCoro::waitFor(tab.leaveSaveTask());
                EXPECT_TRUE(way.left());
                EXPECT_EQ(storedCodes().contains("stock.report"), !had);
                EXPECT_EQ(snacks.last().at(0).toString(), "Rol opgeslagen.");
            }
            EXPECT_FALSE(tab.leaveQuestionOpen());
        }
    }

    // A save the command refuses keeps the changes and the operator on the role.
    rig.page.setSection("rollen");
    tab.select(bar);
    tab.setDetailName("");
    // Opens the question, because the emptied name is an unsaved change.
    tab.select(manager);
    QCoro::waitFor(tab.leaveSaveTask());
    EXPECT_EQ(snacks.last().at(0).toString(), "Voer een rolnaam in.");
    // The title still shows the stored name while detailName holds the rejected edit, so the move
    // to Manager was not made.
    EXPECT_EQ(tab.detailTitle(), "Bar");
    EXPECT_EQ(tab.detailName(), "");
    EXPECT_TRUE(tab.unsavedChanges());

    // Adding a role meanwhile keeps the changes of the open one.
    tab.openCreate();
    tab.setCreateName("Keuken");
    QCoro::waitFor(tab.submitCreateTask());
    EXPECT_FALSE(idOf(tab.rows(), "Keuken").isEmpty());
    EXPECT_EQ(tab.detailTitle(), "Bar");
    EXPECT_EQ(tab.detailName(), "");
    EXPECT_TRUE(tab.unsavedChanges());
}

} // namespace users_tab_models_test
