/*
 * Checks which back-office targets a user may reach and what moving between them does to the page.
 * The first tests call the pure rail functions with hand-made permissions. The others build a
 * PosShellPageState on the session of a SalesRegister and send it target names, as the drawer
 * does, then read the target, the drawer, the notice and the controller's state. Permissions
 * arrive some time after a sign-in, so those tests wait for a permission before they navigate.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/sales/pos_sales_test_users.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/frame/pos_navigation.h"
#include "core/settings/builtin_roles.h"
#include "core/settings/local_role_permission_resolver.h"

#include <QSignalSpy>

namespace pos_navigation_test {

using namespace venquil;
using venquil::pos_sales_test_users::salesOnlyCashier;
using venquil::sales_page_fixture::SalesRegister;

using T = VenquilNavigationTarget;

// Turns role codes into permission flags through the same resolver that local roles use, so the
// tests can name codes instead of setting flags. The set drops duplicates and order.
PermissionSettings permissionsFor(const QStringList& codes) {
    return LocalRolePermissionResolver::codesToSettings(std::set<QString>(codes.cbegin(), codes.cend()));
}

TEST(PosNavigationTest, RailTargetsFollowTheRoleAndItsPermissions) {
    const PermissionSettings basic = permissionsFor(BuiltinRoles::cashierCodes());
    EXPECT_EQ(posRailTargetsForUser(false, basic, VenquilUserRole::cashier),
              (QList<T>{T::kassa, T::ondersteuning}));
    const PermissionSettings manager = permissionsFor(BuiltinRoles::managerCodes());
    EXPECT_EQ(posRailTargetsForUser(false, manager, VenquilUserRole::manager), posRailTargets());
    EXPECT_EQ(posRailTargets().size(), 12);
    // Owner and admin see every rail target whatever their flags.
    EXPECT_EQ(posRailTargetsForUser(true, basic, VenquilUserRole::cashier), posRailTargets());
    EXPECT_EQ(posRailTargetsForUser(false, basic, VenquilUserRole::admin), posRailTargets());
    // One code opens two entries: reports.view brings both rapportage and kasBeheer. The till and
    // support are there without any code, as the cashier case above shows, and the result keeps
    // the order of the rail.
    const PermissionSettings reports = permissionsFor({QStringLiteral("reports.view")});
    EXPECT_EQ(posRailTargetsForUser(false, reports, VenquilUserRole::manager),
              (QList<T>{T::kassa, T::rapportage, T::kasBeheer, T::ondersteuning}));
    EXPECT_EQ(posNavigationTargetLabel(T::kasBeheer), QStringLiteral("Kas & lade"));
    EXPECT_EQ(posNavigationTargetLabel(T::artikelen), QStringLiteral("Artikel beheer"));
}

TEST(PosNavigationTest, RailSelectionAndWhereTheRailShows) {
    const QList<T> all = posRailTargets();
    const QList<T> basic = {T::kassa, T::ondersteuning};
    struct Selected {
        QList<T> targets;
        T current;
        int index;
    };
    // Pages without a rail entry of their own select the article entry, so groepen, btw and
    // schermIndeling all give 7. If the user's rail lacks that entry the result is -1, which means
    // no selection. The index counts within the given list: ondersteuning is 1 on the short rail.
    for (const Selected& c : std::vector<Selected>{{all, T::kassa, 0},
                                                   {all, T::rapportage, 1},
                                                   {all, T::groepen, 7},
                                                   {all, T::btw, 7},
                                                   {all, T::schermIndeling, 7},
                                                   {basic, T::groepen, -1},
                                                   {basic, T::ondersteuning, 1}})
        EXPECT_EQ(posRailSelectedIndex(c.targets, c.current), c.index) << valueName(c.current).toStdString();

    struct Shown {
        T current;
        double width;
        qsizetype targets;
        bool shown;
    };
    // Three conditions must hold together: a target other than the till, a body at least 760 wide
    // and a rail with entries. Each false row breaks one of them, so 759 fails where 760 passes.
    for (const Shown& c : std::vector<Shown>{{T::rapportage, 759, 12, false},
                                             {T::rapportage, 760, 12, true},
                                             {T::kassa, 1280, 12, false},
                                             {T::instellingen, 1280, 0, false}})
        EXPECT_EQ(posBackofficeRailShown(c.current, c.width, c.targets), c.shown) << c.width;
}

TEST(PosNavigationTest, TheRailModelSelectsArticlesForItsSubPagesAndTheFirstEntryOtherwise) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    // Without this wait the navigation to groepen could be judged before the manager's permissions
    // are in, and be refused.
    ASSERT_TRUE(
        reg.waitUntil([&] { return reg.session->settings().settings().permissions.canManageArticles; }));
    PosShellPageState page(*reg.session, false);
    PosNavigationModel nav;
    nav.setPageObject(&page);
    nav.setBodyWidth(1000);

    page._handleDrawerNavigation(QStringLiteral("groepen"));
    EXPECT_EQ(page.navigationTarget(), T::groepen);
    EXPECT_TRUE(nav.railShown());
    // The rail and the title differ on purpose for a sub-page: the rail highlights its parent
    // entry, Artikel beheer, while the target label names the page itself, Groepen.
    EXPECT_EQ(nav.railSelectedIndex(), 7);
    EXPECT_EQ(nav.railEntries().at(7).toMap().value(QStringLiteral("label")).toString(),
              QStringLiteral("Artikel beheer"));
    EXPECT_EQ(nav.targetLabel(), QStringLiteral("Groepen"));

    nav.setBodyWidth(759);
    EXPECT_FALSE(nav.railShown());

    // A rail entry chosen by position.
    page._onRailEntryChosen(1);
    EXPECT_EQ(page.navigationTarget(), T::rapportage);
    // A position beyond the twelve entries is ignored and leaves the current target alone.
    page._onRailEntryChosen(99);
    EXPECT_EQ(page.navigationTarget(), T::rapportage);
}

// A cashier signed in after the manager starts on the sales page, not on the manager's last page; so does
// the manager signing in again after a sign-out.
TEST(PosNavigationTest, ASignInStartsOnTheSalesPage) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    ASSERT_TRUE(
        reg.waitUntil([&] { return reg.session->settings().settings().permissions.canChangeSettings; }));
    PosShellPageState page(*reg.session, false);
    // The order matters. The first round goes from manager to cashier, the second signs the
    // manager in again over the manager's own last page.
    for (const char* pin :
         {venquil::sales_page_fixture::kCashierPin, venquil::sales_page_fixture::kManagerPin}) {
        SCOPED_TRACE(pin);
        // After the cashier's round the register lacks the right to open settings, so the manager
        // has to be signed in again before the page can be moved off the till.
        if (!reg.session->settings().settings().permissions.canChangeSettings) {
            reg.session->auth().logout();
            reg.signIn();
            ASSERT_TRUE(reg.waitUntil(
                [&] { return reg.session->settings().settings().permissions.canChangeSettings; }));
        }
        page._handleDrawerNavigation(QStringLiteral("instellingen"));
        // This has to be an assertion: if the page had stayed on the till, the check at the end of
        // the round would pass without proving anything.
        ASSERT_EQ(page.navigationTarget(), T::instellingen);
        reg.session->auth().logout();
        reg.signIn(pin);
        ASSERT_TRUE(reg.waitUntil([&] { return page.operatorPresent(); }));
        EXPECT_EQ(page.navigationTarget(), T::kassa);
    }
}

TEST(PosNavigationTest, DeniedTargetsAndAMissingOperatorKeepTheBodyAndCloseTheDrawer) {
    SalesRegister reg;
    reg.initialize();
    PosShellPageState page(*reg.session, false);

    // Nobody is signed in yet, so the refusal comes from the missing operator and not from a
    // permission. The drawer is opened first to show that a refusal closes it too.
    page.setDrawerOpen(true);
    page._handleDrawerNavigation(QStringLiteral("rapportage"));
    EXPECT_EQ(page.navigationTarget(), T::kassa);
    EXPECT_FALSE(page.drawerOpen());
    ASSERT_TRUE(page.lastNotice());
    EXPECT_EQ(page.lastNotice()->text, QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));

    // Sets the user context directly instead of signing in with a pin, then waits until refunds
    // are denied, so the next navigation is judged by the restricted permissions.
    reg.session->settings().setUserContext(salesOnlyCashier());
    ASSERT_TRUE(reg.waitUntil([&] { return !reg.session->settings().canAccess(VenquilPermission::refund); }));
    page.setDrawerOpen(true);
    page._handleDrawerNavigation(QStringLiteral("instellingen"));
    EXPECT_EQ(page.navigationTarget(), T::kassa);
    EXPECT_FALSE(page.drawerOpen());
    EXPECT_EQ(page.lastNotice()->text, QStringLiteral("Geen toegang"));
    EXPECT_EQ(page.lastNotice()->durationMs, 1400);
    EXPECT_EQ(page.lastNotice()->bottomMargin, 112);

    // Support is open to everyone.
    page._handleDrawerNavigation(QStringLiteral("ondersteuning"));
    EXPECT_EQ(page.navigationTarget(), T::ondersteuning);
}

TEST(PosNavigationTest, GoingToAPageClearsTheSearchAndComingBackReloadsTheGridOnce) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    ASSERT_TRUE(
        reg.waitUntil([&] { return reg.session->settings().canAccess(VenquilPermission::openReports); }));
    PosShellPageState page(*reg.session, false);
    const QString name = reg.controller().state().products().first().name;
    // The search must really be open before leaving, otherwise its closing below would show
    // nothing. Three letters of an existing product name are enough to open it.
    QCoro::waitFor(reg.controller().setSearchQuery(name.left(3)));
    ASSERT_TRUE(reg.controller().state().isSearchOpen());

    QSignalSpy focus(&page, &PosShellPageState::focusReleaseRequested);
    page.setActionsPanelOpen(true);
    page._handleDrawerNavigation(QStringLiteral("rapportage"));
    EXPECT_EQ(page.navigationTarget(), T::rapportage);
    EXPECT_FALSE(page.actionsPanelOpen());
    EXPECT_FALSE(reg.controller().state().isSearchOpen());
    EXPECT_EQ(focus.count(), 1);

    // The same target again keeps the page and clears the panel flag.
    page.setActionsPanelOpen(true);
    page._handleDrawerNavigation(QStringLiteral("rapportage"));
    EXPECT_EQ(page.navigationTarget(), T::rapportage);
    EXPECT_FALSE(page.actionsPanelOpen());

    // Back to the till reloads the grid (a busy-free reload shows in a new state); till to till does not.
    QSignalSpy states(&reg.controller(), &PosShellController::stateChanged);
    page._handleDrawerNavigation(QStringLiteral("kassa"));
    EXPECT_EQ(page.navigationTarget(), T::kassa);
    ASSERT_TRUE(reg.waitUntil([&] { return states.count() > 0; }));
    // The condition is never true, so this simply runs the event loop for 200 ms. Late states of
    // the first reload arrive here and are cleared before the second navigation is measured.
    reg.waitUntil([] { return false; }, 200);
    states.clear();
    page._handleDrawerNavigation(QStringLiteral("kassa"));
    // An absent reload cannot be waited for, so this leaves the same 200 ms for one to show up
    // before the count must still be zero.
    reg.waitUntil([] { return false; }, 200);
    EXPECT_EQ(states.count(), 0);
}

TEST(PosNavigationTest, FullMenuOpensTheDrawerOnlyForAnOperator) {
    SalesRegister reg;
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    // Without an operator the request leaves the drawer shut; the same call after the sign-in
    // opens it.
    page._openFullMenu();
    EXPECT_FALSE(page.drawerOpen());
    reg.signIn();
    page._openFullMenu();
    EXPECT_TRUE(page.drawerOpen());
    page._maybeCloseDrawer();
    EXPECT_FALSE(page.drawerOpen());
}

} // namespace pos_navigation_test
