/*
 * Checks the wording and permission rules of the users page as plain functions, without a screen
 * or a database. The first test goes through the situations that decide whether a tab may be
 * edited and which notice it shows. The second fixes the texts for rows, PIN fields, the
 * deactivation question and failures.
 */
#include "app/backoffice/users/users_page_rules.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace users_page_rules_test {

TEST(UsersPageRulesTest, TheTabsRuleFollowsTheLanRoleAndThePortalsPushFlag) {
    const QString satellite =
        "Dit is een extra kassa. Gebruikers wijzig je op de hoofdkassa of in de portal onder Beheer › "
        "Gebruikers; deze kassa neemt ze daarna over.";
    const QString central = "Gebruikers gelden voor alle kassa's. Wijzig ze in de portal onder Beheer › "
                            "Gebruikers; daarna nemen alle kassa's ze over.";
    // Each case pairs four flags with the expected rule. Judging by the case names the flags stand
    // for settings loaded, extra register, portal present and pushes on.
    struct Case {
        const char* name;
        UsersPageSituation situation;
        UsersTabRule rule;
    };
    // The extra register has pushes on and is still refused, so its role outweighs the push flag.
    // While the settings are not loaded, editing is closed without any notice.
    const std::vector<Case> cases{
        {"LAN settings not loaded", {false, true, true, false}, {false, std::nullopt}},
        {"satellite", {true, true, true, true}, {false, satellite}},
        {"main register without portal", {true, false, false, false}, {true, std::nullopt}},
        {"portal, pushes off", {true, false, true, false}, {false, central}},
        {"portal, pushes on", {true, false, true, true}, {true, std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usersTabRule(c.situation), c.rule) << c.name;

    // The roles tab uses the same situations with its own words and its own place in the portal.
    EXPECT_EQ(
        rolesTabRule({true, true, false, false}).melding,
        QStringLiteral("Dit is een extra kassa. Rollen wijzig je op de hoofdkassa of in de portal onder "
                       "Beheer \u203A Gebruikersrollen; deze kassa neemt ze daarna over."));
}

TEST(UsersPageRulesTest, RowsFieldsAndSnacksUseThePagesWords) {
    EXPECT_EQ(userRowSubtitle("Kassier", false), "Kassier · PIN: geen");
    EXPECT_EQ(userRowSubtitle("Manager", true), "Manager · PIN: ingesteld");
    EXPECT_EQ(roleRowSubtitle(true, false), "Ingebouwde rol");
    EXPECT_EQ(roleRowSubtitle(false, true), "Actief");
    EXPECT_EQ(roleRowSubtitle(false, false), "Inactief");

    EXPECT_EQ(createUserPinLabel("cashier"), "PIN (optioneel)");
    // The label and the hint treat the cashier as the exception: another role, even an own one
    // such as "r-bar", needs a PIN.
    EXPECT_EQ(createUserPinLabel("manager"), "PIN (verplicht)");
    EXPECT_EQ(createUserPinHint("cashier"), "Laat PIN leeg om direct vanaf de naam-tegel aan te melden.");
    EXPECT_EQ(createUserPinHint("r-bar"), "Deze rol meldt zich altijd met een PIN aan.");
    EXPECT_EQ(userDetailPinLabel("cashier"), "Nieuwe PIN (optioneel; laat leeg = ongewijzigd)");
    EXPECT_EQ(userDetailPinLabel("manager"), "Nieuwe PIN (laat leeg = ongewijzigd)");
    EXPECT_EQ(deactivateQuestion("Piet"),
              "Wil je Piet deactiveren? De gebruiker kan daarna niet meer aanmelden.");

    // The command's own message comes first. A null string and a missing value both fall back to
    // the general text.
    EXPECT_EQ(failureSnack(QStringLiteral("Rol niet gevonden."), "Opslaan mislukt"), "Rol niet gevonden.");
    EXPECT_EQ(failureSnack(QString(), "Deactiveren mislukt"), "Deactiveren mislukt");
    EXPECT_EQ(failureSnack(std::nullopt, "Opslaan mislukt"), "Opslaan mislukt");
}

} // namespace users_page_rules_test
