/*
 * Runs the user admin service against a temporary database and checks the result a command
 * returns, the row it leaves behind and the hooks it calls. The fixture gives the service its
 * session through a callback and records the hook calls in pushed and rightsReloads, so a test can
 * change who is signed in and count what a command set off. Rows are seeded straight into the
 * tables, past the service's own checks, and are read back past it too.
 */
#include "core/database/app_database.h"
#include "core/settings/pin_hash.h"
#include "core/users/users_test_support.h"
#include "services/backoffice/backoffice_test_support.h"
#include "services/backoffice/venquil_local_pos_user_admin_service.h"
#include "support/temp_database.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace venquil;

namespace venquil_local_pos_user_admin_service_test {

using venquil::testing::awaitResult;
using venquil::testing::insertUser;
using venquil::testing::roleRows;
using venquil::testing::TempAppDatabase;
using venquil::testing::userRow;
using venquil::testing::userRows;

namespace {

// Writes the row directly, so a test can set up what a command might refuse, such as an inactive
// role. The tenant is fixed to the one service() uses.
void storeRole(TempAppDatabase& db, const QString& id, const QString& name, qint64 sortOrder, bool active,
               const QString& json = QStringLiteral("[\"sales.basic\"]")) {
    // Captures by copy, so the lambda does not depend on the caller's references staying alive.
    db.run([=](AppDatabase& d) {
        schema::LocalPosRole r;
        r.id = id;
        r.tenantId = QStringLiteral("tenant-1");
        r.name = name;
        r.permissionsJson = json;
        r.isActive = active;
        r.sortOrder = sortOrder;
        r.createdAt = r.updatedAt = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
        schema::localPosRolesTable().insert(d.connection(), r);
    });
}

// Scans the rows of every tenant and location and copies out the match. An unknown id gives
// nullopt, so assert on the result before reading a row that a command was meant to create.
std::optional<schema::LocalUser> storedUser(TempAppDatabase& db, const QString& id) {
    for (auto& row : userRows(db))
        if (row.id == id)
            return row;
    return std::nullopt;
}

std::optional<schema::LocalPosRole> storedRole(TempAppDatabase& db, const QString& id) {
    for (auto& row : roleRows(db))
        if (row.id == id)
            return row;
    return std::nullopt;
}

class UserAdminServiceTest : public ::testing::Test {
protected:
    // The signed-in user also exists as a row with the same id. Expected user lists must therefore
    // count "boss" in.
    void SetUp() override {
        signedIn.userId = QStringLiteral("boss");
        signedIn.role = VenquilUserRole::manager;
        insertUser(db, userRow("boss", "manager", "9999", "tenant-1", true, "Baas"));
    }

    // Each call builds a new service on the same database. Its callbacks point into the fixture,
    // so keep the service local to a test body, which ends before the fixture is destroyed.
    VenquilLocalPosUserAdminService service() {
        BackofficeServiceContext context;
        context.tenantId = QStringLiteral("tenant-1");
        context.locationId = QStringLiteral("loc-1");
        context.deviceId = QStringLiteral("device-1");
        // Reads signedIn when called, not when the service is built. The permissions are those of
        // a basic cashier, so the commands that succeed here do so with the manager role beside
        // that small set.
        context.signedInUser = [this] {
            return BackofficeUser{signedIn, PermissionSettings::basicCashier()};
        };
        VenquilUserAdminHooks hooks;
        hooks.pushSection = [this](const QString& type) { pushed << type; };
        hooks.reloadOwnRights = [this] { ++rightsReloads; };
        return VenquilLocalPosUserAdminService(db.database(), std::move(context), std::move(hooks));
    }

    TempAppDatabase db;
    VenquilUserContext signedIn = VenquilUserContext::signedOut();
    // Section names in the order they were pushed, for all services a test builds; nothing clears
    // the list between commands.
    QStringList pushed;
    int rightsReloads = 0;
};

} // namespace

// A user is listed when the tenant matches and the location is loc-1, empty or not set. So Elders
// (loc-2) and Vreemd (tenant-2) drop out and five of the seven rows remain.
TEST_F(UserAdminServiceTest, ListsTheTenantsUsersOfThisLocationByRoleThenNameWithoutPins) {
    auto atLocation = [](schema::LocalUser user, std::optional<QString> location) {
        user.locationId = std::move(location);
        return user;
    };
    insertUser(db,
               atLocation(userRow("u-bea", "cashier", "", "tenant-1", true, "bea"), QStringLiteral("loc-1")));
    // A PIN of spaces must count as no PIN, and an inactive user must still be listed.
    insertUser(db, atLocation(userRow("u-anna", "cashier", "  ", "tenant-1", false, "Anna"), std::nullopt));
    insertUser(db, atLocation(userRow("u-zed", "cashier", "1234", "tenant-1", true, "Zed"), QString()));
    insertUser(db, atLocation(userRow("u-elders", "cashier", "1234", "tenant-1", true, "Elders"),
                              QStringLiteral("loc-2")));
    insertUser(db, userRow("u-vreemd", "cashier", "1234", "tenant-2", true, "Vreemd"));
    // This role id has no role row; the user is listed all the same, with the raw id as role.
    insertUser(db, userRow("u-bar", "7f0c-bar", "5555", "tenant-1", true, "Barman"));

    auto admin = service();
    const std::vector<VenquilManagedLocalUser> users = awaitResult(admin.listManagedUsers());

    // The two flags are "has a PIN" and "is active". Roles sort by their id text, so "7f0c-bar"
    // precedes "cashier" and "manager". Names sort case-sensitively: "Zed" comes before "bea"
    // because capitals have lower character codes.
    const std::vector<VenquilManagedLocalUser> expected{
        {"u-bar", "Barman", "7f0c-bar", true, true}, {"u-anna", "Anna", "cashier", false, false},
        {"u-zed", "Zed", "cashier", true, true},     {"u-bea", "bea", "cashier", false, true},
        {"boss", "Baas", "manager", true, true},
    };
    EXPECT_EQ(users, expected);
}

TEST_F(UserAdminServiceTest, AssignableRolesAreTheActiveOnesBySortOrderThenNameAndRolesListsThemAll) {
    // Chef and Bar share sort order 2 and go in against the alphabet, so only a sort on name can
    // put Bar first.
    storeRole(db, "r-c", "Chef", 2, true);
    storeRole(db, "r-b", "Bar", 2, true);
    storeRole(db, "r-a", "Afwas", 1, true);
    storeRole(db, "r-oud", "Oud", 0, false);

    auto admin = service();
    const std::vector<VenquilAssignableRole> expected{{"r-a", "Afwas"}, {"r-b", "Bar"}, {"r-c", "Chef"}};
    EXPECT_EQ(awaitResult(admin.assignableRoles()), expected);

    QStringList all;
    for (const auto& role : awaitResult(admin.listRoles()))
        all << role.id;
    // The inactive role has the lowest sort order, 0, and so leads the full list while it is
    // absent from the assignable one.
    EXPECT_EQ(all, (QStringList{"r-oud", "r-a", "r-b", "r-c"}));
}

TEST_F(UserAdminServiceTest, CreatingAUserStoresItHereWithAFreshIdAndAsksForThePush) {
    auto admin = service();
    const CommandResult<QString> created = awaitResult(
        admin.createUser(QStringLiteral("Anna"), QStringLiteral("0420"), QStringLiteral("manager")));
    ASSERT_TRUE(created.isSuccess()) << created.error().message.toStdString();
    // The returned value is the new user's id, and it must be a random (version 4) UUID.
    EXPECT_EQ(QUuid::fromString(created.value()).version(), QUuid::Random);

    const auto row = storedUser(db, created.value());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->displayName, "Anna");
    // Kept only as its hash; the leading zero survives.
    EXPECT_TRUE(PinHash::looksEncoded(row->pinCode) && storedPinMatches(row->pinCode, "0420"));
    EXPECT_EQ(row->role, "manager");
    // The caller passes no location; it comes from the service's context.
    EXPECT_EQ(row->locationId, QStringLiteral("loc-1"));
    EXPECT_EQ(pushed, QStringList{"user"});
    // Creating a user does not reload the rights, whereas saving one does, as the save test below
    // shows.
    EXPECT_EQ(rightsReloads, 0);
}

// Each case breaks one rule, and the message shows which check refused it. The cashier cases
// without a PIN are refused for the name or the session, not for the missing PIN.
TEST_F(UserAdminServiceTest, RefusedCreatesCarryTheCommandsMessageAndChangeNothing) {
    // Holds the PIN that the second case tries to reuse.
    insertUser(db, userRow("u-piet", "cashier", "4321"));
    struct Case {
        const char* name;
        QString displayName, pin, role, message;
        bool signedOut = false;
    };
    const std::vector<Case> cases{
        {"short manager PIN", "Anna", "12", "manager", "Deze rol vereist een PIN (minimaal 4 tekens)."},
        {"PIN in use", "Anna", "4321", "cashier", "Deze PIN is al in gebruik. Kies een andere PIN."},
        {"name of spaces", "   ", "", "cashier", "Voer een weergavenaam in."},
        {"nobody signed in", "Anna", "", "cashier",
         "Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden.", true},
    };
    // Taken after the seeding, so the comparison at the end covers both existing users and would
    // also reveal an added row.
    const auto before = userRows(db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing signs the user in again, so a signed-out case has to stay last.
        if (c.signedOut)
            signedIn = VenquilUserContext::signedOut();
        auto admin = service();
        const CommandResult<QString> result = awaitResult(admin.createUser(c.displayName, c.pin, c.role));
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().message, c.message);
    }
    EXPECT_EQ(userRows(db), before);
    EXPECT_TRUE(pushed.isEmpty());
}

// One service runs three commands in a row, so the push counts add up: one after the save, two
// after the deactivation, and still two after the refused save.
TEST_F(UserAdminServiceTest, SavingWithAnEmptyPinKeepsTheStoredPinAndReadsTheOwnRightsAgain) {
    insertUser(db, userRow("u-piet", "cashier", "4321", "tenant-1", true, "Piet"));
    auto admin = service();

    const CommandResult<Nothing> saved = awaitResult(admin.saveUser(
        QStringLiteral("u-piet"), QStringLiteral("Piet B"), QStringLiteral("manager"), QString(), true));
    ASSERT_TRUE(saved.isSuccess()) << saved.error().message.toStdString();
    const auto row = storedUser(db, "u-piet");
    EXPECT_EQ(row->displayName, "Piet B");
    EXPECT_EQ(row->role, "manager");
    // The seeded plain text is still there, so an empty PIN leaves the column alone and does not
    // hash it again. The step up to manager needs no new PIN here either.
    EXPECT_EQ(row->pinCode, "4321");
    EXPECT_EQ(pushed, QStringList{"user"});
    EXPECT_EQ(rightsReloads, 1);

    const CommandResult<Nothing> deactivated = awaitResult(admin.deactivateUser(QStringLiteral("u-piet")));
    ASSERT_TRUE(deactivated.isSuccess());
    EXPECT_FALSE(storedUser(db, "u-piet")->isActive);
    EXPECT_EQ(pushed, (QStringList{"user", "user"}));

    const CommandResult<Nothing> unknownRole = awaitResult(admin.saveUser(
        QStringLiteral("u-piet"), QStringLiteral("Piet"), QStringLiteral("gone"), QString(), true));
    ASSERT_TRUE(unknownRole.isFailure());
    EXPECT_EQ(unknownRole.error().message, "Onbekende of inactieve rol.");
    // A refused save must not ask for a push.
    EXPECT_EQ(pushed.size(), 2);
}

TEST_F(UserAdminServiceTest, ANewRoleStartsWithSalesBasicAndASaveStoresTheCodesInTheirOrder) {
    auto admin = service();
    const CommandResult<QString> created = awaitResult(admin.createRole(QStringLiteral("Bar"), QString()));
    ASSERT_TRUE(created.isSuccess()) << created.error().message.toStdString();
    EXPECT_EQ(QUuid::fromString(created.value()).version(), QUuid::Random);
    auto role = storedRole(db, created.value());
    ASSERT_TRUE(role);
    EXPECT_EQ(role->name, "Bar");
    // An empty description is stored as no value, not as an empty text.
    EXPECT_EQ(role->description, std::nullopt);
    EXPECT_EQ(role->permissionsJson, R"(["sales.basic"])");
    EXPECT_EQ(role->sortOrder, 0);
    EXPECT_FALSE(role->isBuiltin);
    EXPECT_TRUE(role->isActive);
    EXPECT_EQ(pushed, QStringList{"role"});
    EXPECT_EQ(rightsReloads, 0);

    // The codes are deliberately not alphabetical: sorting them would put "refunds.all" first and
    // fail the check on the stored JSON.
    const CommandResult<Nothing> saved = awaitResult(admin.saveRole(
        created.value(), QStringLiteral("Bar"), QStringLiteral("  Achter de tap  "),
        {QStringLiteral("sales.basic"), QStringLiteral("refunds.all"), QStringLiteral("sales.breakage")},
        false));
    ASSERT_TRUE(saved.isSuccess()) << saved.error().message.toStdString();
    // The earlier copy does not follow the database, so the row has to be read again.
    role = storedRole(db, created.value());
    EXPECT_EQ(role->permissionsJson, R"(["sales.basic","refunds.all","sales.breakage"])");
    // The spaces around the description are trimmed before it is stored.
    EXPECT_EQ(role->description, QStringLiteral("Achter de tap"));
    EXPECT_FALSE(role->isActive);
    EXPECT_EQ(pushed, (QStringList{"role", "role"}));
    EXPECT_EQ(rightsReloads, 1);

    const CommandResult<QString> nameless = awaitResult(admin.createRole(QStringLiteral("  "), QString()));
    ASSERT_TRUE(nameless.isFailure());
    EXPECT_EQ(nameless.error().message, "Voer een rolnaam in.");
}

} // namespace venquil_local_pos_user_admin_service_test
