#pragma once

// The side drawer's menu: the twelve entries in three sections with the rules for when each is shown,
// enabled and selected, and the role line of the support details. Pure functions of the signed-in user.

#include "core/navigation/venquil_menu_item.h"
#include "core/settings/permission_settings.h"
#include "core/settings/venquil_settings_enums.h"

#include <QList>
#include <QString>

#include <optional>

namespace venquil {

// Who is signed in and which modules are on, as the drawer reads them.
struct DrawerMenuUser {
    bool isSystemOwner = false;
    VenquilUserRole role = VenquilUserRole::cashier;
    PermissionSettings permissions;
    bool customersModuleOn = true;
    bool invoicesModuleOn = true;
};

// The three sections; each holds only the entries that are shown.
struct DrawerMenuConfig {
    QList<VenquilMenuItem> general;
    QList<VenquilMenuItem> management;
    QList<VenquilMenuItem> system;
};

// All twelve entries in drawer order, whatever the user.
QList<VenquilMenuItem> drawerMenuItems();

// Whether the user may use the entry (the guard's permission answer).
bool drawerEntryAllowed(const VenquilMenuItem& item, const DrawerMenuUser& user);

// The entries shown for the user: the permitted ones, "Rapportage" always (disabled without the right),
// "Klanten" only with the customers module on, "Facturen" only with both modules on.
DrawerMenuConfig buildDrawerMenu(const DrawerMenuUser& user);

// "Artikel beheer" is selected on its sub-pages too; every other entry on its own target.
bool drawerEntrySelected(const VenquilMenuItem& item, VenquilNavigationTarget current);

// "Owner Admin" for the owner login; else the role name when given; else "Admin", "Manager" or "Kassier".
QString drawerRoleLabel(bool isSystemOwner, const std::optional<QString>& roleName, VenquilUserRole role);

// "#3 Bar": the register number and the trimmed label, joined by one space; empty with neither.
QString drawerDeviceBadgeText(std::optional<int> registerNumber, const std::optional<QString>& deviceLabel);

} // namespace venquil
