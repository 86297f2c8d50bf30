// The drawer's menu rules: which of the twelve entries a user sees, which are enabled or selected, the
// role line and the badge; the maintenance texts that are pure functions.

#include "app/navigation/drawer_support_admin_intents.h"
#include "app/navigation/venquil_app_drawer_model.h"
#include "app/navigation/venquil_drawer_menu.h"
#include "core/settings/builtin_roles.h"
#include "core/settings/local_role_permission_resolver.h"

#include <gtest/gtest.h>

namespace venquil_drawer_menu_test {

using namespace venquil;
using T = VenquilNavigationTarget;

// Checks the drawer's rules as plain function calls, by comparing results with expected values. A
// user description, made of an owner flag, a role, permission flags and two feature switches, goes
// through buildDrawerMenu(), which returns three lists of entries. Whether an entry is visible,
// allowed and selected are separate questions with their own functions. The remaining tests pin
// down the exact texts for the role line, the badge, the portal line and the maintenance screens,
// and the words that confirm a reset.
PermissionSettings flags(const QStringList& codes) {
    return LocalRolePermissionResolver::codesToSettings(std::set<QString>(codes.cbegin(), codes.cend()));
}

// Keeps the order of the entries, so the comparisons check the order as well as which entries are
// present.
QStringList ids(const QList<VenquilMenuItem>& items) {
    QStringList list;
    for (const VenquilMenuItem& item : items)
        list.append(item.id);
    return list;
}

TEST(VenquilDrawerMenuTest, EntriesPerUser) {
    // The user's values are, in order: owner, role, permission flags, customers on, invoices on.
    // The last two follow from the cases named "customers off" and "invoices off".
    struct Case {
        const char* name;
        DrawerMenuUser user;
        QStringList general, management, system;
    };
    // The full lists hold 4, 5 and 3 entries, together the 12 that drawerMenuItems() must return.
    const QStringList allGeneral{"kassa", "rapportage", "kassa-afsluiting", "kas-beheer"};
    const QStringList allManagement{"gebruikers", "klanten", "facturen", "artikel-beheer", "opties"};
    const QStringList allSystem{"instellingen", "printers-apparaten", "ondersteuning"};
    // Owner and admin see the full menu with empty flags, while a manager depends on the flags:
    // with two codes, only "kassa-afsluiting" and "artikel-beheer" come on top of what the cashier
    // sees. Switching customers off removes "facturen" along with "klanten", even with invoices
    // on; switching invoices off removes only "facturen".
    const std::vector<Case> cases{
        {"cashier without flags",
         {false, VenquilUserRole::cashier, flags({}), true, true},
         {"kassa", "rapportage"},
         {},
         {"ondersteuning"}},
        {"manager",
         {false, VenquilUserRole::manager, flags(BuiltinRoles::managerCodes()), true, true},
         allGeneral,
         allManagement,
         allSystem},
        {"admin without flags",
         {false, VenquilUserRole::admin, flags({}), true, true},
         allGeneral,
         allManagement,
         allSystem},
        {"owner, customers off",
         {true, VenquilUserRole::cashier, flags({}), false, true},
         allGeneral,
         {"gebruikers", "artikel-beheer", "opties"},
         allSystem},
        {"admin, invoices off",
         {false, VenquilUserRole::admin, flags({}), true, false},
         allGeneral,
         {"gebruikers", "klanten", "artikel-beheer", "opties"},
         allSystem},
        {"manager with only groups and X report",
         {false, VenquilUserRole::manager, flags({"products.manage_groups", "reports.x_report"}), true, true},
         {"kassa", "rapportage", "kassa-afsluiting"},
         {"artikel-beheer"},
         {"ondersteuning"}},
    };
    for (const Case& c : cases) {
        const DrawerMenuConfig menu = buildDrawerMenu(c.user);
        EXPECT_EQ(ids(menu.general), c.general) << c.name;
        EXPECT_EQ(ids(menu.management), c.management) << c.name;
        EXPECT_EQ(ids(menu.system), c.system) << c.name;
    }
    // "Rapportage" stays, disabled, without the reports right.
    const DrawerMenuUser cashier{false, VenquilUserRole::cashier, flags({}), true, true};
    // Index 1 of the general list is "rapportage", as the cashier's case above shows.
    EXPECT_FALSE(drawerEntryAllowed(buildDrawerMenu(cashier).general.at(1), cashier));
    EXPECT_EQ(drawerMenuItems().size(), 12);
}

TEST(VenquilDrawerMenuTest, SelectionRoleLineAndBadge) {
    const auto items = drawerMenuItems();
    // Index 7 follows from the menu order: 4 general entries take 0 to 3, then "gebruikers",
    // "klanten" and "facturen" take 4 to 6. The id is asserted first, since a reordered menu would
    // otherwise test another entry.
    const VenquilMenuItem articles = items.at(7);
    ASSERT_EQ(articles.id, QStringLiteral("artikel-beheer"));
    // One entry stands for four screens and stays selected on each of them; "opties" is an entry
    // of its own and must not light this one up.
    for (const T current : {T::artikelen, T::groepen, T::btw, T::schermIndeling})
        EXPECT_TRUE(drawerEntrySelected(articles, current));
    EXPECT_FALSE(drawerEntrySelected(articles, T::opties));
    EXPECT_TRUE(drawerEntrySelected(items.at(0), T::kassa));

    // The order of precedence is owner first, then the name of the user's role, and only without
    // such a name the label of the built-in role.
    EXPECT_EQ(drawerRoleLabel(true, QStringLiteral("Bar"), VenquilUserRole::cashier),
              QStringLiteral("Owner Admin"));
    EXPECT_EQ(drawerRoleLabel(false, QStringLiteral("Bar"), VenquilUserRole::cashier), QStringLiteral("Bar"));
    EXPECT_EQ(drawerRoleLabel(false, std::nullopt, VenquilUserRole::admin), QStringLiteral("Admin"));
    EXPECT_EQ(drawerRoleLabel(false, std::nullopt, VenquilUserRole::manager), QStringLiteral("Manager"));
    EXPECT_EQ(drawerRoleLabel(false, std::nullopt, VenquilUserRole::cashier), QStringLiteral("Kassier"));

    // The label is trimmed and the number is put in front only when there is one. A blank label
    // without a number gives an empty text.
    EXPECT_EQ(drawerDeviceBadgeText(3, QStringLiteral("  Bar ")), QStringLiteral("#3 Bar"));
    EXPECT_EQ(drawerDeviceBadgeText(std::nullopt, QStringLiteral("Bar")), QStringLiteral("Bar"));
    EXPECT_EQ(drawerDeviceBadgeText(std::nullopt, QStringLiteral("  ")), QString());

    // Only a register linked to a portal names the portal; the others leave the line out.
    const QString badge = QStringLiteral("Portal-sync OK");
    EXPECT_EQ(
        VenquilAppDrawerModel::portalSyncLineFor(CloudLink::portal, QStringLiteral("production"), badge),
        QStringLiteral("Verkoop naar portal (production) \u2014 Portal-sync OK"));
    for (const CloudLink link : {CloudLink::localBusiness, CloudLink::notInBuild})
        EXPECT_EQ(VenquilAppDrawerModel::portalSyncLineFor(link, QStringLiteral("production"), badge),
                  QString());
}

TEST(VenquilDrawerMenuTest, MaintenanceTexts) {
    // The unit changes at 1024: 1023 stays in bytes, 1024 / 1024 gives 1.0 and 1536 / 1024 gives
    // 1.5.
    EXPECT_EQ(DrawerSupportAdminIntents::formatKiB(1023), QStringLiteral("1023 B"));
    EXPECT_EQ(DrawerSupportAdminIntents::formatKiB(1024), QStringLiteral("1.0 KiB"));
    EXPECT_EQ(DrawerSupportAdminIntents::formatKiB(1536), QStringLiteral("1.5 KiB"));

    using Tafel = PosBezetteTafelSupport;
    // The first value is the paid amount in cents, the second the number of receipts and the
    // fourth the number of articles left. Remaining articles decide the text on their own. Without
    // them the receipts are counted, in singular or plural, and the amount is added only when it
    // is not zero: 1250 becomes 12,50.
    EXPECT_EQ(DrawerSupportAdminIntents::legeTafelSubtitle(Tafel{0, 1, "T1", 1, "t1"}),
              QStringLiteral("Nog 1 artikel: eerst afrekenen of weghalen"));
    EXPECT_EQ(DrawerSupportAdminIntents::legeTafelSubtitle(Tafel{1250, 2, "T2", 0, "t2"}),
              QStringLiteral("2 bonnen zonder artikelen \u00B7 \u20AC 12,50 betaald zonder verkoop"));
    EXPECT_EQ(DrawerSupportAdminIntents::legeTafelSubtitle(Tafel{0, 1, "T3", 0, "t3"}),
              QStringLiteral("1 bon zonder artikelen"));

    // The two confirmations differ. The installation reset ignores surrounding spaces but wants
    // capitals; the complete reset ignores case but accepts no trailing space.
    EXPECT_FALSE(DrawerSupportAdminIntents::installationResetConfirms(QStringLiteral("reset")));
    EXPECT_TRUE(DrawerSupportAdminIntents::installationResetConfirms(QStringLiteral(" RESET ")));
    EXPECT_TRUE(DrawerSupportAdminIntents::completeResetConfirms(QStringLiteral("reset")));
    EXPECT_FALSE(DrawerSupportAdminIntents::completeResetConfirms(QStringLiteral("RESET ")));
}

} // namespace venquil_drawer_menu_test
