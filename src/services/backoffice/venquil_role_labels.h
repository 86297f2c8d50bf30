#pragma once

// How roles are named and offered on the users page, and the catalogue of permission codes a role can
// hold, with their Dutch labels in the groups the operator sees.

#include "services/backoffice/venquil_local_pos_user_admin_service.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

// The name of the first assignable role with this id; else "Manager", "Kassier" or "Beheerder" for
// "manager", "cashier" and "admin"; else "Onbekende rol". Exact comparisons.
QString rolWeergavenaam(const QString& roleId, const std::vector<VenquilAssignableRole>& roles);

struct VenquilRoleChoice {
    QString value;
    QString label;
    bool operator==(const VenquilRoleChoice&) const = default;
};

// One choice per assignable role ("Kassier" and "Manager" when there is none); the current role in
// front when it is not among them.
std::vector<VenquilRoleChoice> buildRoleDropdownItems(const std::vector<VenquilAssignableRole>& roles,
                                                      const QString& currentRoleId);

struct VenquilPermItem {
    QString code;
    QString label;
    std::optional<QString> description;
};

struct VenquilPermGroup {
    QString title;
    std::vector<VenquilPermItem> items;
};

// The 29 codes in their 7 groups, in the checklist's order.
const std::vector<VenquilPermGroup>& venquilPermissionGroups();
// Whether the checklist shows the code: "sales.correct_receipt" only while the tables module is on.
bool venquilPermissionShown(const QString& code, bool tablesEnabled);
struct VenquilPermChecklistItem {
    VenquilPermItem item;
    bool checked = false;
};
struct VenquilPermChecklistGroup {
    QString title;
    std::vector<VenquilPermChecklistItem> items;
};
// The groups and items the checklist shows for `codes`; a group without a shown item is left out.
std::vector<VenquilPermChecklistGroup> buildPermissionChecklist(const QStringList& codes, bool tablesEnabled);
// The distinct texts of a stored JSON list, in list order; empty for anything that is not a list.
QStringList parsePerms(const QString& json);
// `codes` with `code` added at the end (checked) or taken out (unchecked); other codes stay as they are.
QStringList togglePermission(QStringList codes, const QString& code, bool checked);

} // namespace venquil
