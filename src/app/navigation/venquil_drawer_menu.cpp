/*
 * A fixed table pairs a section with each menu item, and the menu functions walk that table, so
 * adding, moving or removing an entry starts in one place. Building the menu filters the rows by
 * module switches and permission and deals them out to the section lists, keeping table order.
 * Whether an entry may be used is a separate question from whether it is shown. Nothing is stored
 * between calls; the results follow from the arguments.
 */
#include "app/navigation/venquil_drawer_menu.h"

#include "app/sales/frame/pos_navigation.h"

namespace venquil {

namespace drawer_menu_detail {

VenquilMenuItem drawerMenuEntry(const char* id, const char* label, VenquilNavigationTarget target,
                                std::optional<VenquilPermission> permission) {
    return VenquilMenuItem{QString::fromLatin1(id), QString::fromUtf8(label), posNavigationTargetIcon(target),
                           target, permission};
}

enum class DrawerSection { general, management, system };

struct DrawerMenuRow {
    DrawerSection section;
    VenquilMenuItem item;
};

QList<DrawerMenuRow> drawerMenuRows() {
    using T = VenquilNavigationTarget;
    using P = VenquilPermission;
    return {
        {DrawerSection::general, drawerMenuEntry("kassa", "Kassa", T::kassa, std::nullopt)},
        {DrawerSection::general, drawerMenuEntry("rapportage", "Rapportage", T::rapportage, P::openReports)},
        {DrawerSection::general,
         drawerMenuEntry("kassa-afsluiting", "Kassa-afsluiting", T::kassaAfsluiting, P::runCloseout)},
        {DrawerSection::general, drawerMenuEntry("kas-beheer", "Kas & lade", T::kasBeheer, P::openReports)},
        {DrawerSection::management,
         drawerMenuEntry("gebruikers", "Gebruikers", T::gebruikers, P::manageUsers)},
        {DrawerSection::management, drawerMenuEntry("klanten", "Klanten", T::klanten, P::manageSettings)},
        {DrawerSection::management, drawerMenuEntry("facturen", "Facturen", T::facturen, P::manageSettings)},
        {DrawerSection::management,
         drawerMenuEntry("artikel-beheer", "Artikel beheer", T::artikelen, P::manageProducts)},
        {DrawerSection::management, drawerMenuEntry("opties", "Opties", T::opties, P::manageOptions)},
        {DrawerSection::system,
         drawerMenuEntry("instellingen", "Instellingen", T::instellingen, P::manageSettings)},
        {DrawerSection::system, drawerMenuEntry("printers-apparaten", "Printers & apparaten",
                                                T::printersEnApparaten, P::manageDevices)},
        {DrawerSection::system,
         drawerMenuEntry("ondersteuning", "Ondersteuning", T::ondersteuning, std::nullopt)},
    };
}

// The order of the tests matters. Reports are let through before the permission is asked, so the
// entry can appear disabled. The module tests come next and hold for everyone: with the customers
// module off even the owner login sees no customers entry.
bool drawerEntryShownFor(const VenquilMenuItem& entry, const DrawerMenuUser& user) {
    if (entry.id == QLatin1String("rapportage"))
        return true;
    if (entry.id == QLatin1String("klanten") && !user.customersModuleOn)
        return false;
    // Invoices hang on both switches: customersModuleOn false with invoicesModuleOn true still
    // hides this entry.
    if (entry.id == QLatin1String("facturen") && !(user.customersModuleOn && user.invoicesModuleOn))
        return false;
    return drawerEntryAllowed(entry, user);
}

} // namespace drawer_menu_detail

using namespace drawer_menu_detail;

QList<VenquilMenuItem> drawerMenuItems() {
    QList<VenquilMenuItem> items;
    for (const DrawerMenuRow& row : drawerMenuRows())
        items.append(row.item);
    return items;
}

// Looks at the permission alone and ignores the module switches, so an entry can be allowed here
// and still be absent from the menu.
bool drawerEntryAllowed(const VenquilMenuItem& entry, const DrawerMenuUser& user) {
    return VenquilNavigationGuard::canAccessPermission(user.isSystemOwner, user.permissions, entry.permission,
                                                       user.role);
}

DrawerMenuConfig buildDrawerMenu(const DrawerMenuUser& user) {
    DrawerMenuConfig config;
    for (const DrawerMenuRow& row : drawerMenuRows()) {
        if (!drawerEntryShownFor(row.item, user))
            continue;
        switch (row.section) {
        case DrawerSection::general:
            config.general.append(row.item);
            break;
        case DrawerSection::management:
            config.management.append(row.item);
            break;
        case DrawerSection::system:
            config.system.append(row.item);
            break;
        }
    }
    return config;
}

bool drawerEntrySelected(const VenquilMenuItem& entry, VenquilNavigationTarget current) {
    using T = VenquilNavigationTarget;
    // The article page covers four targets: with current at T::btw this entry is selected, though
    // its own target is T::artikelen. The match is by id, so a changed id in the table has to be
    // changed here too.
    if (entry.id == QLatin1String("artikel-beheer"))
        return current == T::artikelen || current == T::groepen || current == T::btw ||
               current == T::schermIndeling;
    return current == entry.target;
}

QString drawerRoleLabel(bool isSystemOwner, const std::optional<QString>& roleName, VenquilUserRole role) {
    if (isSystemOwner)
        return QStringLiteral("Owner Admin");
    // A name of only spaces counts as none and falls through to the role.
    if (roleName && !roleName->trimmed().isEmpty())
        return *roleName;
    switch (role) {
    case VenquilUserRole::admin:
        return QStringLiteral("Admin");
    case VenquilUserRole::manager:
        return QStringLiteral("Manager");
    // Cashier shares the final return, which also gives a label for a value outside the
    // enumeration.
    case VenquilUserRole::cashier:
        break;
    }
    return QStringLiteral("Kassier");
}

QString drawerDeviceBadgeText(std::optional<int> registerNumber, const std::optional<QString>& deviceLabel) {
    QStringList parts;
    // Presence decides, not the value: 0 gives "#0". With 3 and a label of blanks the result is
    // "#3" without a trailing space, because an empty label never reaches the join.
    if (registerNumber)
        parts.append(QStringLiteral("#") + QString::number(*registerNumber));
    const QString label = deviceLabel.value_or(QString()).trimmed();
    if (!label.isEmpty())
        parts.append(label);
    return parts.join(QLatin1Char(' '));
}

} // namespace venquil
