/*
 * Turns what is known of the register into edit rights and Dutch notices, and builds the texts for
 * rows, PIN fields and snacks. These are plain functions without state, so the result depends on
 * the arguments alone.
 */
#include "app/backoffice/users/users_page_rules.h"

namespace venquil {

UsersTabRule metRegel(const UsersPageSituation& situation, const QString& label, const QString& path) {
    // Comes first because the satellite flag is only filled in once the LAN settings are there;
    // before that, false doesn't mean main register.
    if (!situation.lanSettingsLoaded)
        return {false, std::nullopt};
    // Wins over the push flag: a satellite stays read-only even with masterdataPushEnabled true.
    if (situation.isSatellite)
        return {false, QStringLiteral("Dit is een extra kassa. ") + label +
                           QStringLiteral(" wijzig je op de hoofdkassa of in de portal onder ") + path +
                           QStringLiteral("; deze kassa neemt ze daarna over.")};
    // On a main register, no portal sync gives editable, and so does sync with push on. Sync with
    // push off falls through to the portal notice.
    if (!situation.hasPortalSync || situation.masterdataPushEnabled)
        return {true, std::nullopt};
    return {false, label + QStringLiteral(" gelden voor alle kassa's. Wijzig ze in de portal onder ") + path +
                       QStringLiteral("; daarna nemen alle kassa's ze over.")};
}

UsersTabRule usersTabRule(const UsersPageSituation& situation) {
    return metRegel(situation, QStringLiteral("Gebruikers"), QStringLiteral("Beheer \u203A Gebruikers"));
}

UsersTabRule rolesTabRule(const UsersPageSituation& situation) {
    return metRegel(situation, QStringLiteral("Rollen"), QStringLiteral("Beheer \u203A Gebruikersrollen"));
}

QString userRowSubtitle(const QString& roleLabel, bool hasPin) {
    return roleLabel + QStringLiteral(" · PIN: ") +
           (hasPin ? QStringLiteral("ingesteld") : QStringLiteral("geen"));
}

QString roleRowSubtitle(bool isBuiltin, bool isActive) {
    if (isBuiltin)
        return QStringLiteral("Ingebouwde rol");
    return isActive ? QStringLiteral("Actief") : QStringLiteral("Inactief");
}

bool isCashierRoleId(const QString& roleId) {
    // The comparison is exact and case-sensitive: "Cashier" or an empty id counts as another role,
    // so its create label says the PIN is required.
    return roleId == QLatin1String("cashier");
}

QString createUserPinLabel(const QString& roleId) {
    return isCashierRoleId(roleId) ? QStringLiteral("PIN (optioneel)") : QStringLiteral("PIN (verplicht)");
}

QString createUserPinHint(const QString& roleId) {
    return isCashierRoleId(roleId)
               ? QStringLiteral("Laat PIN leeg om direct vanaf de naam-tegel aan te melden.")
               : QStringLiteral("Deze rol meldt zich altijd met een PIN aan.");
}

QString userDetailPinLabel(const QString& roleId) {
    return isCashierRoleId(roleId) ? QStringLiteral("Nieuwe PIN (optioneel; laat leeg = ongewijzigd)")
                                   : QStringLiteral("Nieuwe PIN (laat leeg = ongewijzigd)");
}

QString deactivateQuestion(const QString& displayName) {
    return QStringLiteral("Wil je ") + displayName +
           QStringLiteral(" deactiveren? De gebruiker kan daarna niet meer aanmelden.");
}

QString failureSnack(const std::optional<QString>& message, const QString& fallback) {
    // A missing message and an empty one both give the fallback, so the snack isn't blank unless
    // the fallback is.
    return message && !message->isEmpty() ? *message : fallback;
}

} // namespace venquil
