/*
 * Checks the functions that turn role ids and permission codes into Dutch labels, dropdown choices
 * and a checklist, and those that read and change the stored code list. They are called on plain
 * values, without a database or event loop. The code list is the state that counts: the checklist
 * is built from it for display, and a toggle returns a new list instead of editing the checklist.
 */
#include "services/backoffice/venquil_role_labels.h"

#include <gtest/gtest.h>

#include <set>

using namespace venquil;

namespace venquil_role_labels_test {

// The lookup goes from the given roles to the built-in words and ends at "Onbekende rol". So
// "manager" reads "Bedrijfsleider" with the list and "Manager" without it. Ids match exactly: a
// capital or a leading space makes a built-in id unknown.
TEST(VenquilRoleLabelsTest, RoleLabelsPreferTheAssignableNameThenTheBuiltInWords) {
    const std::vector<VenquilAssignableRole> roles{{"manager", "Bedrijfsleider"}, {"r-bar", "Bar"}};
    struct Case {
        QString roleId;
        std::vector<VenquilAssignableRole> roles;
        QString label;
    };
    for (const Case& c : std::vector<Case>{{"r-bar", roles, "Bar"},
                                           {"manager", roles, "Bedrijfsleider"},
                                           {"manager", {}, "Manager"},
                                           {"cashier", {}, "Kassier"},
                                           {"admin", {}, "Beheerder"},
                                           {"Manager", {}, "Onbekende rol"},
                                           {" cashier", {}, "Onbekende rol"},
                                           {"r-oud", roles, "Onbekende rol"}})
        EXPECT_EQ(rolWeergavenaam(c.roleId, c.roles), c.label) << c.roleId.toStdString();
}

TEST(VenquilRoleLabelsTest, RoleChoicesOfferTheBuiltInPairWhenNoRoleIsActiveAndAlwaysTheCurrentRole) {
    using Choices = std::vector<VenquilRoleChoice>;
    // Without active roles the built-in pair is offered, and a current role that is already in it
    // is not added twice.
    EXPECT_EQ(buildRoleDropdownItems({}, "cashier"),
              (Choices{{"cashier", "Kassier"}, {"manager", "Manager"}}));
    // A current role outside the pair goes in front, so the dropdown can still show what the user
    // has now.
    EXPECT_EQ(buildRoleDropdownItems({}, "admin"),
              (Choices{{"admin", "Beheerder"}, {"cashier", "Kassier"}, {"manager", "Manager"}}));
    const std::vector<VenquilAssignableRole> roles{{"cashier", "Kassier"}, {"r-bar", "Bar"}};
    // Once there are roles, the built-in pair is no longer filled in: "manager" is missing here.
    EXPECT_EQ(buildRoleDropdownItems(roles, "r-bar"), (Choices{{"cashier", "Kassier"}, {"r-bar", "Bar"}}));
    // A role that has gone from the list keeps its id and gets the unknown label, so opening the
    // dropdown does not switch the user to another role.
    EXPECT_EQ(buildRoleDropdownItems(roles, "r-oud"),
              (Choices{{"r-oud", "Onbekende rol"}, {"cashier", "Kassier"}, {"r-bar", "Bar"}}));
}

TEST(VenquilRoleLabelsTest, TheChecklistHoldsTwentyNineDistinctCodesInSevenGroups) {
    const auto& groups = venquilPermissionGroups();
    QStringList titles;
    std::set<QString> codes;
    // Counts duplicates, while the set collapses them. Both reaching 29 proves that no code occurs
    // twice, in one group or across groups.
    std::size_t items = 0;
    for (const auto& group : groups) {
        titles << group.title;
        items += group.items.size();
        for (const auto& item : group.items)
            codes.insert(item.code);
    }
    EXPECT_EQ(titles, (QStringList{"Verkoop", "Tafels", "Voorraad", "Rapportage", "Beheer",
                                   "Artikel beheer (sub-opties)", "Geavanceerd"}));
    EXPECT_EQ(items, 29u);
    EXPECT_EQ(codes.size(), 29u);
    EXPECT_EQ(groups[0].items[1].label, "Verkopen (basis)");
    EXPECT_EQ(groups[0].items[3].description, std::nullopt);
    EXPECT_EQ(groups[1].items[0].code, "sales.correct_receipt");
    // The flag tells whether the tables module is on. It decides for the code in the "Tafels"
    // group, while "sales.basic" is shown even with the flag off.
    EXPECT_FALSE(venquilPermissionShown("sales.correct_receipt", false));
    EXPECT_TRUE(venquilPermissionShown("sales.correct_receipt", true));
    EXPECT_TRUE(venquilPermissionShown("sales.basic", false));
}

TEST(VenquilRoleLabelsTest, WithTheTablesModuleOffTheTablesGroupIsHiddenButItsCodeStaysChecked) {
    const QStringList codes{"sales.correct_receipt", "sales.basic"};
    const auto titlesOf = [](const std::vector<VenquilPermChecklistGroup>& groups) {
        QStringList titles;
        for (const auto& group : groups)
            titles << group.title;
        return titles;
    };
    const auto on = buildPermissionChecklist(codes, true);
    ASSERT_EQ(on.size(), 7u);
    // With the module on, index 1 is "Tafels". Below it, the second item of "Verkoop" is the one
    // that belongs to "sales.basic", and its unlisted neighbour stays unchecked.
    EXPECT_TRUE(on[1].items[0].checked);
    EXPECT_TRUE(on[0].items[1].checked);
    EXPECT_FALSE(on[0].items[0].checked);
    // Dropping the group shifts the later ones: index 1 is now "Voorraad", so groups cannot be
    // addressed by a fixed index.
    const auto off = buildPermissionChecklist(codes, false);
    EXPECT_EQ(titlesOf(off), (QStringList{"Verkoop", "Voorraad", "Rapportage", "Beheer",
                                          "Artikel beheer (sub-opties)", "Geavanceerd"}));
    // What is saved is the code list itself, so the hidden code goes back unchanged.
    EXPECT_EQ(togglePermission(codes, "refunds.all", true),
              (QStringList{"sales.correct_receipt", "sales.basic", "refunds.all"}));
}

TEST(VenquilRoleLabelsTest, StoredCodesAreReadAsADistinctListAndTogglingKeepsTheRest) {
    struct Case {
        const char* json;
        QStringList codes;
    };
    // The number 3 and the second "sales.basic" are dropped, but "x.unknown" stays, so a code this
    // program does not know survives a read and save. Text that is not a JSON array gives an empty
    // list, not an error.
    for (const Case& c :
         std::vector<Case>{{R"(["sales.basic",3,"sales.basic","x.unknown"])", {"sales.basic", "x.unknown"}},
                           {R"({"sales.basic":true})", {}},
                           {"kapot", {}},
                           {"", {}}})
        EXPECT_EQ(parsePerms(QString::fromUtf8(c.json)), c.codes) << c.json;

    QStringList codes{"sales.basic", "sales.correct_receipt"};
    codes = togglePermission(codes, "refunds.all", true);
    codes = togglePermission(codes, "sales.breakage", true);
    // Switching on a code that is already there changes nothing: it is neither added again nor
    // moved to the end.
    codes = togglePermission(codes, "refunds.all", true);
    EXPECT_EQ(codes, (QStringList{"sales.basic", "sales.correct_receipt", "refunds.all", "sales.breakage"}));
    // Switching off removes one code and leaves the others in their order.
    EXPECT_EQ(togglePermission(codes, "sales.basic", false),
              (QStringList{"sales.correct_receipt", "refunds.all", "sales.breakage"}));
}

} // namespace venquil_role_labels_test
