/*
 * Checks how a user's role becomes a set of permission flags, both by mapping codes directly and
 * by reading role rows from a temporary database. Helpers write raw rows, build a user context and
 * spell out expected flags, and the tests compare whole PermissionSettings values, so an extra
 * flag fails as surely as a missing one. The resolver has several outcomes to keep apart: the
 * stored list, a built-in set when the row is absent, and the basic cashier set when the row is
 * inactive, corrupt or unreadable. Two of the tests also look at the role name lookup, and one
 * reads the shared diagnostics log, which it clears first.
 */
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/device/local_pos_role_repository.h"
#include "core/settings/local_role_permission_resolver.h"
#include "core/settings/venquil_settings_sources.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace local_role_permission_resolver_test {

using namespace venquil::testing;
using schema::LocalPosRole;

namespace {

// Writes the row straight through the table object, with the JSON text passed on as given, so a
// test can store text that is not a list of codes. The upsert means a second call with the same id
// replaces the columns set here.
void storeRole(TempAppDatabase& db, const QString& id, const QString& permissionsJson, bool active = true,
               const QString& name = QStringLiteral("Rol")) {
    db.run([=](AppDatabase& d) {
        schema::LocalPosRolesCompanion values;
        values.set(&LocalPosRole::id, id)
            .set(&LocalPosRole::tenantId, QStringLiteral("t"))
            .set(&LocalPosRole::name, name)
            .set(&LocalPosRole::permissionsJson, permissionsJson)
            .set(&LocalPosRole::isActive, active)
            .set(&LocalPosRole::createdAt, QDateTime::fromSecsSinceEpoch(1, Qt::UTC))
            .set(&LocalPosRole::updatedAt, QDateTime::fromSecsSinceEpoch(1, Qt::UTC));
        schema::localPosRolesTable().upsert(d.connection(), values);
    });
}

PermissionSettings resolve(TempAppDatabase& db, VenquilUserContext context) {
    return db.run(
        [context](AppDatabase& d) { return LocalRolePermissionResolver(d).resolveSettings(context); });
}

// The enum role and the role key are set independently. A test can therefore pair a key such as
// "nobody" with the cashier role, or "empty" with admin, and see which of the two decides.
VenquilUserContext contextFor(const QString& roleKey, VenquilUserRole role = VenquilUserRole::cashier) {
    VenquilUserContext c;
    c.userId = QStringLiteral("u1");
    c.role = role;
    c.roleKey = roleKey;
    return c;
}

// Takes pointers to members, so the expected flags are named in the test itself. A flag that is
// not listed keeps its default, which is also what the empty-list cases compare with.
PermissionSettings only(std::initializer_list<bool PermissionSettings::*> flags) {
    PermissionSettings p;
    for (auto flag : flags)
        p.*flag = true;
    return p;
}

// The built-in manager set is the full set minus four flags: breakage, representation, own use and
// stock report. A new flag that full() switches on is thereby expected for managers too, unless it
// is taken out here.
PermissionSettings managerFallback() {
    PermissionSettings p = PermissionSettings::full();
    p.canSalesBreakage = p.canSalesRepresentation = p.canSalesOwnUse = p.canReportStock = false;
    return p;
}

} // namespace

TEST(LocalRolePermissionResolver, CodesMapToFlags) {
    using P = PermissionSettings;
    struct Case {
        QStringList codes;
        PermissionSettings expected;
    };
    // The one code "products.manage" must open all nine product flags, while a narrower code such
    // as "products.manage_vat" opens just its own, here canManageTax.
    const P products = only({&P::canManageProducts, &P::canManageArticles, &P::canManageGroups,
                             &P::canManageCondiments, &P::canManagePopup, &P::canManagePrintCategories,
                             &P::canManageScreenLayout, &P::canManageTax, &P::canManagePriceLevels});
    // Codes add up: the flags of a list are the union of the flags of its codes. The last row pins
    // what gives nothing: "support.access" sets no flag, "Sales.All" fails because matching is
    // case-sensitive, and an unknown code is skipped without an error.
    const std::vector<Case> cases{
        {{}, P{}},
        {{"sales.basic"}, only({&P::canSell})},
        {{"sales.all"}, only({&P::canSell})},
        {{"settings.manage"}, only({&P::canChangeSettings, &P::canManageSettings})},
        {{"products.manage"}, products},
        {{"products.manage_vat"}, only({&P::canManageTax})},
        {{"products.manage_articles", "products.manage_popup"},
         only({&P::canManageArticles, &P::canManagePopup})},
        {{"refunds.all", "stock.report", "sales.correct_receipt"},
         only({&P::canRefund, &P::canReportStock, &P::canCorrectReceipt})},
        {{"sales.breakage", "sales.representation", "sales.own_use"},
         only({&P::canSalesBreakage, &P::canSalesRepresentation, &P::canSalesOwnUse})},
        {{"reports.view", "reports.x_report", "reports.z_report"},
         only({&P::canOpenReports, &P::canRunXReport, &P::canRunZReport})},
        {{"users.manage", "devices.manage", "cash_drawer.manage", "cash_drawer.open", "discount.apply",
          "sales.switch_price_list"},
         only({&P::canManageUsers, &P::canManageDevices, &P::canManageCashDrawer, &P::canOpenCashDrawer,
               &P::canApplyDiscount, &P::canSwitchPriceList})},
        {{"support.access", "Sales.All", "unknown.code"}, P{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalRolePermissionResolver::codesToSettings({c.codes.begin(), c.codes.end()}), c.expected)
            << c.codes.join(',').toStdString();
}

TEST(LocalRolePermissionResolver, ResolvesFromStoreAndFailsClosed) {
    TempAppDatabase db;
    storeRole(db, "empty", "[]");
    storeRole(db, "bar", "[\"sales.basic\",\"discount.apply\"]");
    storeRole(db, "manager", "[\"sales.all\",\"users.manage\"]");
    storeRole(db, "corrupt-object", "{}");
    storeRole(db, "corrupt-number", "[1]");
    storeRole(db, "corrupt-text", "geen json");
    // The inactive row carries "users.manage" on purpose: if the resolver read the list despite
    // the inactive state, canManageUsers would show up in the result.
    storeRole(db, "closed", "[\"users.manage\"]", false);

    using P = PermissionSettings;
    const P basic = PermissionSettings::basicCashier();
    struct Case {
        const char* name;
        VenquilUserContext context;
        PermissionSettings expected;
    };
    // The key is trimmed before the lookup, so "  manager  " finds the row "manager", and an empty
    // key falls back to the name of the enum role. Admins and system owners get the full set even
    // though their key points at the row "empty", which would otherwise leave them with nothing. A
    // valid empty list is a real answer and must not be mistaken for corrupt data.
    const std::vector<Case> cases{
        {"empty list sets nothing", contextFor("empty"), P{}},
        {"custom role", contextFor("bar"), only({&P::canSell, &P::canApplyDiscount})},
        {"trimmed key", contextFor("  manager  "), only({&P::canSell, &P::canManageUsers})},
        {"role name when no key",
         VenquilUserContext{QStringLiteral("u"), VenquilUserRole::manager, {}, false, {}},
         only({&P::canSell, &P::canManageUsers})},
        {"object is corrupt", contextFor("corrupt-object"), basic},
        {"non-text element is corrupt", contextFor("corrupt-number"), basic},
        {"not json is corrupt", contextFor("corrupt-text"), basic},
        {"inactive role", contextFor("closed"), basic},
        {"missing custom role gives sales.basic", contextFor("nobody", VenquilUserRole::cashier),
         only({&P::canSell})},
        {"admin ignores the store", contextFor("empty", VenquilUserRole::admin), PermissionSettings::full()},
        {"system owner ignores the store",
         VenquilUserContext{QStringLiteral("u"), VenquilUserRole::cashier, {}, true, QStringLiteral("empty")},
         PermissionSettings::full()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolve(db, c.context), c.expected) << c.name;
}

// An absent row and an inactive one are different cases. With no row the manager gets the built-in
// manager set; once a row exists but is switched off, the built-in set must not give those rights
// back. The order matters, because the first two checks need the table without a manager row.
TEST(LocalRolePermissionResolver, MissingRoleUsesBuiltinFallbackButInactiveManagerDoesNot) {
    TempAppDatabase db;
    EXPECT_EQ(resolve(db, contextFor("manager", VenquilUserRole::manager)), managerFallback());
    EXPECT_EQ(resolve(db, contextFor("cashier")), only({&PermissionSettings::canSell}));

    storeRole(db, "manager", "[\"sales.all\"]", false);
    EXPECT_EQ(resolve(db, contextFor("manager", VenquilUserRole::manager)),
              PermissionSettings::basicCashier());
}

TEST(LocalRolePermissionResolver, CorruptAndDatabaseErrorsAreLogged) {
    TempAppDatabase db;
    storeRole(db, "kapot", "[1]");
    // The log is shared by the whole process. Clearing it after the row is stored makes the entry
    // found below come from the resolve call.
    PilotDiag::clearForTests();
    EXPECT_EQ(resolve(db, contextFor("kapot")), PermissionSettings::basicCashier());
    ASSERT_FALSE(PilotDiag::recent().empty());
    EXPECT_EQ(PilotDiag::recent().back().message, "[LocalRolePermissionResolver] Corrupt permissions_json "
                                                  "for role \"kapot\"; using basic cashier set.");

    // Dropping the table makes the next query fail inside the database. Resolving must then still
    // return the basic cashier set, not throw and not use the manager fallback, because a failed
    // read does not show that the role is absent.
    db.run([](AppDatabase& d) { d.connection().exec("DROP TABLE local_pos_roles"); });
    EXPECT_EQ(resolve(db, contextFor("manager", VenquilUserRole::manager)),
              PermissionSettings::basicCashier());
    // Just the start of the message is fixed; what follows the colon is the error's own text.
    EXPECT_TRUE(PilotDiag::recent().back().message.startsWith(
        "[LocalRolePermissionResolver] DB error for role \"manager\": "));
    EXPECT_EQ(db.run([](AppDatabase& d) { return LocalRolePermissionResolver(d).rolNaam("manager"); }),
              std::nullopt);
}

// Unlike the permissions, the name is also given for an inactive role. It is trimmed, so "  Bar  "
// becomes "Bar", and a name of spaces alone counts as no name, the same answer as for an unknown
// key.
TEST(LocalRolePermissionResolver, RolNaam) {
    TempAppDatabase db;
    storeRole(db, "bar", "[]", false, "  Bar  ");
    storeRole(db, "blank", "[]", true, "   ");
    auto name = [&db](const QString& key) {
        return db.run([key](AppDatabase& d) { return LocalRolePermissionResolver(d).rolNaam(key); });
    };
    EXPECT_EQ(name("bar"), "Bar");
    EXPECT_EQ(name("blank"), std::nullopt);
    EXPECT_EQ(name("none"), std::nullopt);
}

} // namespace local_role_permission_resolver_test
