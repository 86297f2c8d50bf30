/*
 * Checks the two start-up steps that fill in the built-in roles and the first POS users, and that
 * repeated runs settle into writing nothing. The role step is executed directly and yields a count
 * of writes, while the operator step goes through the bus in a transaction and yields a
 * CommandResult. Both leave their outcome in tables that the tests read back as role, user and
 * audit rows. Order matters within a test: the count expected from a later run holds only for the
 * state the earlier run left behind.
 */
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/users/ensure_builtin_roles_commands.h"
#include "core/users/users_test_support.h"
#include "support/command_fixtures.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace ensure_builtin_roles_test {

using namespace venquil::testing;

namespace {

// The same fourteen codes as kManagerSorted, in the order in which a new manager role is first
// stored. Both texts are compared whole, so a code added to the role has to be added to both.
const char* kManagerInOrder =
    "[\"sales.all\",\"refunds.all\",\"discount.apply\",\"reports.view\",\"reports.x_"
    "report\",\"reports.z_report\",\"products.manage\",\"users.manage\",\"settings."
    "manage\",\"devices.manage\",\"cash_drawer.manage\",\"cash_drawer.open\",\"support."
    "access\",\"sales.switch_price_list\"]";
const char* kManagerSorted =
    "[\"cash_drawer.manage\",\"cash_drawer.open\",\"devices.manage\",\"discount.apply\","
    "\"products.manage\",\"refunds.all\",\"reports.view\",\"reports.x_report\",\"reports.z_"
    "report\",\"sales.all\",\"sales.switch_price_list\",\"settings.manage\",\"support."
    "access\",\"users.manage\"]";

// The result is unwrapped at once, so a test sees only the count. This leans on the executor
// returning success even when its work fails, which ErrorIsReportedAsSuccessWithZero checks.
qint64 ensureRoles(TempAppDatabase& db, const QString& commandId) {
    return db.run([commandId](AppDatabase& d) {
        SequenceIdSource ids(QStringLiteral("audit-") + commandId);
        EnsureBuiltinRolesCommand command{metadataFor(commandId), QStringLiteral("tenant-1"),
                                          QStringLiteral("loc-1")};
        return EnsureBuiltinRolesCommandExecutor(d, ids).execute(command).value();
    });
}

CommandResult<qint64> ensureOperators(TempAppDatabase& db, const QString& commandId) {
    return db.run([commandId](AppDatabase& d) {
        SequenceIdSource ids(QStringLiteral("audit-") + commandId);
        Bus bus(d);
        EnsurePosOperatorsCommandExecutor executor(d, ids);
        EnsurePosOperatorsCommand command{metadataFor(commandId), QStringLiteral("tenant-1"),
                                          QStringLiteral("loc-1")};
        return bus.handler.run(command, executor, {.runInTransaction = true});
    });
}

// The tenant differs from the tenant-1 of the commands, so the tests using this helper also show
// that built-in roles are recognised by id, whatever their tenant.
void storeRole(TempAppDatabase& db, const QString& id, const QString& json, bool builtin = false) {
    db.run([=](AppDatabase& d) {
        schema::LocalPosRole r;
        r.id = id;
        r.tenantId = QStringLiteral("other-tenant");
        r.name = QStringLiteral("Naam ") + id;
        r.permissionsJson = json;
        r.isActive = true;
        r.isBuiltin = builtin;
        r.sortOrder = 5;
        r.createdAt = r.updatedAt = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
        r.syncStatus = QStringLiteral("synced");
        schema::localPosRolesTable().insert(d.connection(), r);
    });
}

} // namespace

TEST(EnsureBuiltinRoles, FreshDatabaseThenIdempotent) {
    TempAppDatabase db;
    // Three writes for two roles: creating manager and cashier makes two, and granting refunds.all
    // to the cashier is the third. The manager already has that code in its own list.
    EXPECT_EQ(ensureRoles(db, "c1"), 3);
    auto roles = roleRows(db);
    ASSERT_EQ(roles.size(), 2u);
    const auto& cashier = roles[0];
    const auto& manager = roles[1];
    EXPECT_EQ(manager.permissionsJson, kManagerInOrder);
    EXPECT_EQ(manager.name, "Manager");
    EXPECT_EQ(manager.sortOrder, 0);
    EXPECT_TRUE(manager.isBuiltin);
    EXPECT_EQ(manager.syncStatus, "pending");
    EXPECT_EQ(manager.locationId, "loc-1");
    EXPECT_EQ(manager.updatedBy, "user-1");
    EXPECT_EQ(cashier.permissionsJson, "[\"refunds.all\",\"sales.basic\"]");
    EXPECT_EQ(cashier.name, "Kassier");
    EXPECT_EQ(cashier.sortOrder, 10);

    auto audit = auditRows(db);
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].type, "pos.builtin_roles_ensured");
    EXPECT_EQ(audit[0].payloadJson,
              "{\"tenantId\":\"tenant-1\",\"locationId\":\"loc-1\",\"commandId\":\"c1\","
              "\"upserted\":3}");
    // This stored key marks the refund grant as done, so that a later run does not hand the right
    // out again.
    EXPECT_TRUE(db.run([](AppDatabase& d) {
        return PosLocalKvRepository(d).getString("retourrecht_toegekend_v1");
    }) == std::optional<QString>("1"));

    // The second start sorts the manager's codes once; from then on nothing is written.
    EXPECT_EQ(ensureRoles(db, "c2"), 1);
    EXPECT_EQ(roleRows(db)[1].permissionsJson, kManagerSorted);
    EXPECT_EQ(ensureRoles(db, "c3"), 0);
    // c1 and c2 each wrote one audit row; c3 changed no role and therefore adds none.
    EXPECT_EQ(auditRows(db).size(), 2u);
}

TEST(EnsureBuiltinRoles, ExistingRolesAreCompletedAndGrantedOnce) {
    TempAppDatabase db;
    // Four different starting states: a manager with only a code of its own, a cashier whose text
    // is no array, a role with a number among its codes, and a role that already has the refund
    // right.
    storeRole(db, "manager", "[\"stock.report\"]");
    storeRole(db, "cashier", "{}", true);
    storeRole(db, "bar", "[\"sales.basic\",7]");
    storeRole(db, "keuken", "[\"refunds.all\"]");

    // manager and cashier completed (2); grant: cashier and bar (2), manager already has it.
    EXPECT_EQ(ensureRoles(db, "c1"), 4);
    // The rows come back in id order: bar, cashier, keuken, manager. That is why the role "later"
    // is read at index 3 further down, pushing manager to 4.
    auto roles = roleRows(db);
    ASSERT_EQ(roles.size(), 4u);
    EXPECT_EQ(roles[0].permissionsJson, "[\"refunds.all\",\"sales.basic\"]"); // bar keeps its texts
    EXPECT_EQ(roles[1].permissionsJson,
              "[\"refunds.all\",\"sales.basic\"]");           // cashier: unreadable text replaced
    EXPECT_EQ(roles[2].permissionsJson, "[\"refunds.all\"]"); // keuken untouched
    EXPECT_EQ(roles[2].updatedAt, QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
    const auto& manager = roles[3];
    // Completing an existing role adds the missing codes and sets isBuiltin, but keeps its extra
    // codes, name, sort order, tenant and sync status.
    EXPECT_TRUE(manager.permissionsJson.contains("\"stock.report\""));
    EXPECT_TRUE(manager.permissionsJson.contains("\"users.manage\""));
    EXPECT_TRUE(manager.isBuiltin);
    EXPECT_EQ(manager.name, "Naam manager");
    EXPECT_EQ(manager.sortOrder, 5);
    EXPECT_EQ(manager.tenantId, "other-tenant");
    EXPECT_EQ(manager.syncStatus, "synced");

    // A role made after the grant ran gets no refund right from it.
    storeRole(db, "later", "[\"sales.basic\"]");
    // Zero also shows that the completed manager text needs no sorting on the second run, unlike
    // the freshly created one in the previous test.
    EXPECT_EQ(ensureRoles(db, "c2"), 0);
    EXPECT_EQ(roleRows(db)[3].permissionsJson, "[\"sales.basic\"]");
}

TEST(EnsureBuiltinRoles, ErrorIsReportedAsSuccessWithZero) {
    TempAppDatabase db;
    // Without the table the role step cannot do its work, yet the caller still gets a success with
    // 0 and no audit row is left.
    db.run([](AppDatabase& d) { d.connection().exec("DROP TABLE local_pos_roles"); });
    EXPECT_EQ(ensureRoles(db, "c1"), 0);
    EXPECT_TRUE(auditRows(db).empty());
}

TEST(EnsurePosOperators, BootstrapsOnceWithAudit) {
    TempAppDatabase db;
    const auto first = ensureOperators(db, "op-1");
    ASSERT_TRUE(first.isSuccess());
    EXPECT_EQ(first.value(), 2);
    auto users = userRows(db);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].id, "user-cashier");
    EXPECT_EQ(users[0].loginCode, "cashier");
    EXPECT_EQ(users[0].permissionsJson, "[\"sales.basic\"]");
    EXPECT_EQ(users[1].id, "user-manager");
    EXPECT_EQ(users[1].displayName, "Manager");
    EXPECT_EQ(users[1].pinCode, "");
    EXPECT_EQ(users[1].role, "manager");
    EXPECT_EQ(users[1].permissionsJson, "[\"sales.all\",\"refunds.all\"]");
    EXPECT_EQ(users[1].recordNr, 0);
    auto audit = auditRows(db);
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].type, "pos.operators_bootstrapped");
    EXPECT_EQ(audit[0].payloadJson,
              "{\"tenantId\":\"tenant-1\",\"locationId\":\"loc-1\",\"commandId\":\"op-1\",\"upserts\":2}");

    // The two users made by op-1 are active, so this run adds nothing and writes no second audit
    // row.
    const auto second = ensureOperators(db, "op-2");
    EXPECT_EQ(second.value(), 0);
    EXPECT_EQ(auditRows(db).size(), 1u);
}

TEST(EnsurePosOperators, CollisionsAreSkippedAndAnyActiveUserStopsIt) {
    {
        TempAppDatabase db;
        // Two kinds of collision: this row holds the login code "manager" at the same tenant and
        // location, and the next one holds the id user-cashier. Both are inactive, since an active
        // user would stop the run before it tried either default.
        auto other = userRow("someone", "cashier", "", "tenant-1", false);
        other.loginCode = QStringLiteral("manager");
        other.locationId = QStringLiteral("loc-1");
        insertUser(db, other);
        insertUser(db, userRow("user-cashier", "cashier", "", "tenant-1", false));
        // The result is 2 although no row is added, so it counts the defaults that were handled,
        // not the rows inserted.
        EXPECT_EQ(ensureOperators(db, "op-1").value(), 2);
        const auto users = userRows(db);
        ASSERT_EQ(users.size(), 2u); // both defaults collided
        // Index 1 is user-cashier; skipping it leaves the row inactive instead of switching it on
        // again.
        EXPECT_FALSE(users[1].isActive);
    }
    {
        TempAppDatabase db;
        // A single active user of another tenant is enough to stop the step, so the check is not
        // limited to the tenant in the command.
        insertUser(db, userRow("elsewhere", "cashier", "", "other-tenant"));
        EXPECT_EQ(ensureOperators(db, "op-1").value(), 0);
        EXPECT_EQ(userRows(db).size(), 1u);
    }
}

} // namespace ensure_builtin_roles_test
