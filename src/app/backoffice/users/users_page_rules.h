#pragma once

// The rules and texts of the users page: whether its tabs may change anything and which notice explains
// where users and roles are kept instead, and the words of the list rows, fields and snacks.

#include "services/backoffice/venquil_local_pos_user_admin_service.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

// What the page knows of the register when it decides.
struct UsersPageSituation {
    bool lanSettingsLoaded = false;
    bool isSatellite = false;
    bool hasPortalSync = false;
    bool masterdataPushEnabled = false;
};

struct UsersTabRule {
    bool editable = false;
    std::optional<QString> melding;
    bool operator==(const UsersTabRule&) const = default;
};

// The rule of one tab with its `label` ("Gebruikers") and portal `path` ("Beheer › Gebruikers"). While the
// LAN settings are not loaded, nothing is editable and there is no notice.
UsersTabRule metRegel(const UsersPageSituation& situation, const QString& label, const QString& path);
UsersTabRule usersTabRule(const UsersPageSituation& situation);
UsersTabRule rolesTabRule(const UsersPageSituation& situation);

// "<role label> · PIN: ingesteld" or "… · PIN: geen".
QString userRowSubtitle(const QString& roleLabel, bool hasPin);
// "Ingebouwde rol", else "Actief" / "Inactief".
QString roleRowSubtitle(bool isBuiltin, bool isActive);

bool isCashierRoleId(const QString& roleId);
// The PIN field labels and the hint of the create dialog, after the chosen role.
QString createUserPinLabel(const QString& roleId);
QString createUserPinHint(const QString& roleId);
QString userDetailPinLabel(const QString& roleId);
QString deactivateQuestion(const QString& displayName);

// The snack after a run: the failure's message, or the fallback when it carries none.
QString failureSnack(const std::optional<QString>& message, const QString& fallback);

} // namespace venquil
