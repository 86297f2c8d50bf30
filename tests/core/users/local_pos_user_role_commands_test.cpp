/*
 * Checks the commands that create, edit and deactivate roles and users, who may run them, and the
 * rule that an active user able to manage users must remain. A test builds a command, usually with
 * asBoss metadata, sends it through runCommand in a transaction and reads the tables back for rows
 * and audit events. The fixture gives each test its own database holding the manager boss, whose
 * row the permission check relies on. The lockout test makes its own databases instead, because
 * the role of boss differs per case there.
 */
#include "core/runtime/id_source.h"
#include "core/use_cases/users/local_pos_role_commands.h"
#include "core/use_cases/users/local_pos_user_commands.h"
#include "core/use_cases/users/local_pos_user_update_commands.h"
#include "core/users/users_test_support.h"
#include "support/command_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace local_pos_user_role_commands_test {

using namespace venquil::testing;
using schema::LocalPosRole;

namespace {

// One fixed moment for all commands, so stored times can be compared exactly and told apart from
// the old stamp that storeRole gives its rows.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC);

// Metadata of the signed-in back-office user "boss" (a manager with PIN).
CommandMetadata asBoss(const QString& commandId) {
    // Only the actor is replaced here. The permission check looks this user up, so a database
    // without an active "boss" row refuses the command.
    CommandMetadata m = metadataFor(commandId, kNow);
    m.actorUserId = QStringLiteral("boss");
    return m;
}

// Executor has to be named by the caller because no argument reveals it; Command is deduced. Any
// executor that can be built from a database and an id source fits. Audit ids take their prefix
// from the command id, so commands run on one database should not share an id.
template <typename Executor, typename Command> auto runCommand(TempAppDatabase& db, const Command& command) {
    return db.run([command](AppDatabase& d) {
        SequenceIdSource ids(QStringLiteral("audit-") + command.metadata.commandId);
        Bus bus(d);
        Executor executor(d, ids);
        return bus.handler.run(command, executor, {.runInTransaction = true});
    });
}

// Unlike a role made by the create command, these rows are built-in and have sort order 7 and an
// old creation time. UpdateRole uses those values to see that an edit leaves them alone.
void storeRole(TempAppDatabase& db, const QString& id, const QString& json, bool active = true) {
    db.run([=](AppDatabase& d) {
        LocalPosRole r;
        r.id = id;
        r.tenantId = QStringLiteral("tenant-1");
        r.name = id;
        r.permissionsJson = json;
        r.isActive = active;
        r.isBuiltin = true;
        r.sortOrder = 7;
        r.createdAt = r.updatedAt = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
        schema::localPosRolesTable().insert(d.connection(), r);
    });
}

class UserRoleCommands : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so db starts without rows from other
    // tests and boss has to be inserted every time.
    void SetUp() override { insertUser(db, userRow("boss", "manager", "9999")); }

    CommandResult<QString> createRole(CreateLocalPosRoleCommand command) {
        return runCommand<CreateLocalPosRoleCommandExecutor>(db, command);
    }
    // The description has blanks around it on purpose of the trimming check in
    // CreateRoleRulesAndAudit. The values are matched to the command by position, so their order
    // must follow the order in the command.
    CreateLocalPosRoleCommand roleCommand(const QString& commandId, const QString& roleId,
                                          const QString& name) {
        return {asBoss(commandId),
                roleId,
                QStringLiteral("tenant-1"),
                QStringLiteral("loc-1"),
                name,
                QStringLiteral("  Achter de bar "),
                {QStringLiteral("sales.basic"), QStringLiteral("discount.apply")},
                true};
    }
    // The display name carries a blank on both sides; CreateUserRules expects it to be stored as
    // "Anna".
    CreateLocalPosUserCommand userCommand(const QString& commandId, const QString& userId,
                                          const QString& role, const QString& pin) {
        return {asBoss(commandId),
                userId,
                QStringLiteral("tenant-1"),
                QStringLiteral("loc-1"),
                QStringLiteral(" Anna "),
                role,
                pin};
    }
    CommandResult<QString> createUser(const CreateLocalPosUserCommand& command) {
        return runCommand<CreateLocalPosUserCommandExecutor>(db, command);
    }
    // Because active defaults to true, an edit that does not mention it also switches an inactive
    // user on again.
    CommandResult<Nothing> updateUser(const QString& commandId, const QString& userId, const QString& role,
                                      const QString& pin, bool active = true) {
        return runCommand<UpdateLocalPosUserCommandExecutor>(
            db, UpdateLocalPosUserCommand{asBoss(commandId), userId, QStringLiteral("Anna B"), role, pin,
                                          active});
    }

    TempAppDatabase db;
};

} // namespace

TEST_F(UserRoleCommands, ActorMustBeAllowedToManageUsers) {
    insertUser(db, userRow("kassa", "cashier", ""));
    insertUser(db, userRow("oud", "manager", "1111", "tenant-1", false));
    insertUser(db, userRow("chef", "chefs", "2222"));
    insertUser(db, userRow("hr", "hr", "3333"));
    insertUser(db, userRow("root", "admin", "4444"));
    // Only chefs and hr get a role row. The manager and the administrator are accepted below
    // without one, so their right does not depend on the role table.
    storeRole(db, "chefs", "[\"sales.all\"]");
    storeRole(db, "hr", "[\"users.manage\"]");

    struct Case {
        const char* name;
        std::optional<QString> actor;
        bool systemOwner;
        QString expectedCode; // empty: allowed
    };
    // A missing actor gives a code without the local_role prefix, unless the system owner is at
    // work, who passes without an actor. An unknown and an inactive user get the same code as one
    // who lacks the right, so the caller cannot tell these apart.
    const std::vector<Case> cases{
        {"no actor", std::nullopt, false, "seller_required"},
        {"system owner", std::nullopt, true, ""},
        {"unknown user", QStringLiteral("ghost"), false, "local_role.permission_denied"},
        {"inactive manager", QStringLiteral("oud"), false, "local_role.permission_denied"},
        {"cashier", QStringLiteral("kassa"), false, "local_role.permission_denied"},
        {"role without users.manage", QStringLiteral("chef"), false, "local_role.permission_denied"},
        {"role with users.manage", QStringLiteral("hr"), false, ""},
        {"administrator", QStringLiteral("root"), false, ""},
        {"manager", QStringLiteral("boss"), false, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        // Counted again for each case, because two roles are stored beforehand and every allowed
        // case adds one more.
        const auto rolesBefore = roleRows(db).size();
        const auto auditBefore = auditRows(db).size();
        // Ids differ per case but the name is "Bar" each time; the allowed cases all succeed, so
        // role names need not be unique.
        auto command = roleCommand(QStringLiteral("cmd-%1").arg(n), QStringLiteral("role-%1").arg(n), "Bar");
        command.metadata.actorUserId = c.actor;
        command.metadata.actorIsSystemOwner = c.systemOwner;
        const auto result = createRole(command);
        if (c.expectedCode.isEmpty()) {
            EXPECT_TRUE(result.isSuccess()) << c.name;
            EXPECT_EQ(roleRows(db).size(), rolesBefore + 1) << c.name;
            continue;
        }
        ASSERT_TRUE(result.isFailure()) << c.name;
        EXPECT_EQ(result.error().code, c.expectedCode) << c.name;
        EXPECT_EQ(roleRows(db).size(), rolesBefore) << c.name;
        EXPECT_EQ(auditRows(db).size(), auditBefore) << c.name;
    }
    // The user commands refuse the same way, in their own family.
    auto command = userCommand("u-cmd", "new-user", "cashier", "");
    command.metadata.actorUserId = QStringLiteral("kassa");
    const auto refused = createUser(command);
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.error().code, "local_user.permission_denied");
    EXPECT_EQ(refused.error().message, "Je hebt geen recht om gebruikers en rollen te beheren.");
    // The target exists and other users who may manage users would remain, so the missing right of
    // the actor is the only ground for refusal. The metadata can be used again because the refused
    // create wrote nothing.
    const auto deactivate = runCommand<DeactivateLocalPosUserCommandExecutor>(
        db, DeactivateLocalPosUserCommand{command.metadata, QStringLiteral("boss")});
    EXPECT_EQ(deactivate.error().code, "local_user.permission_denied");
    // Boss plus the five users inserted at the start; new-user was not stored.
    EXPECT_EQ(userRows(db).size(), 6u);
}

TEST_F(UserRoleCommands, CreateRoleRulesAndAudit) {
    struct Case {
        QString name;
        QString expectedCode;
    };
    // The longest name accepted when creating is 80 characters, so 81 is the first length refused.
    const std::vector<Case> cases{
        {"   ", "local_role.name_required"},
        {QString(81, QLatin1Char('x')), "local_role.name_too_long"},
    };
    for (const auto& c : cases) {
        const auto result = createRole(roleCommand("bad-" + c.expectedCode, "role-bad", c.name));
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().code, c.expectedCode);
    }
    EXPECT_TRUE(roleRows(db).empty());

    // Typed as 82 characters and stored as 80: the blanks are removed before the length is
    // checked, otherwise this name would be refused.
    const auto created = createRole(roleCommand("c1", "role-bar", " " + QString(80, QLatin1Char('b')) + " "));
    ASSERT_TRUE(created.isSuccess());
    EXPECT_EQ(created.value(), "role-bar");
    const auto role = roleRows(db).at(0);
    EXPECT_EQ(role.name, QString(80, QLatin1Char('b')));
    EXPECT_EQ(role.description, "Achter de bar");
    // The codes are stored in the order given, not sorted.
    EXPECT_EQ(role.permissionsJson, "[\"sales.basic\",\"discount.apply\"]");
    EXPECT_FALSE(role.isBuiltin);
    EXPECT_TRUE(role.isActive);
    EXPECT_EQ(role.source, "local");
    EXPECT_EQ(role.syncStatus, "pending");
    EXPECT_EQ(role.updatedBy, "boss");
    EXPECT_EQ(role.createdAt, kNow);

    const auto audit = auditRows(db).at(0);
    EXPECT_EQ(audit.type, "local_role.created");
    EXPECT_EQ(audit.actorId, "boss");
    EXPECT_EQ(audit.payloadJson,
              "{\"entityType\":\"local_role\",\"entityId\":\"role-bar\",\"commandId\":\"c1\","
              "\"sourceDeviceId\":\"device-1\",\"snapshot\":{\"name\":\"" +
                  QString(80, QLatin1Char('b')) + "\",\"isBuiltin\":true,\"permissionCount\":2}}");

    // A role that is switched off still holds its id, so creating another one under that id is
    // refused.
    storeRole(db, "role-old", "[]", false);
    const auto conflict = createRole(roleCommand("c2", "role-old", "Oud"));
    EXPECT_EQ(conflict.error().code, "local_role.id_conflict");
    EXPECT_EQ(conflict.error().message, "Rol bestaat al.");
}

TEST_F(UserRoleCommands, UpdateRole) {
    storeRole(db, "manager", "[\"sales.all\",\"users.manage\"]");
    // An administrator keeps the users page open while the manager role is switched off.
    insertUser(db, userRow("root", "admin", "4444"));
    // Every call switches the role off and passes no description. The command id is built from the
    // role id and the name, so the three calls below have different ids.
    const auto update = [this](const QString& id, const QString& name) {
        return runCommand<UpdateLocalPosRoleCommandExecutor>(
            db, UpdateLocalPosRoleCommand{asBoss("upd-" + id + name),
                                          id,
                                          name,
                                          std::nullopt,
                                          {QStringLiteral("sales.all"), QStringLiteral("users.manage")},
                                          false});
    };
    EXPECT_EQ(update("nope", "X").error().code, "local_role.not_found");
    EXPECT_EQ(update("manager", "  ").error().code, "local_role.name_required");
    // An edit accepts 120 characters although creating stops at 80, so the two commands do not
    // share that length limit.
    ASSERT_TRUE(update("manager", QString(120, QLatin1Char('m'))).isSuccess());
    const auto role = roleRows(db).at(0);
    EXPECT_EQ(role.name.size(), 120);
    EXPECT_FALSE(role.isActive);
    // Values the command does not carry stay as storeRole set them: the built-in flag, sort order
    // 7 and the creation time. Only the time of the last change moves to that of the command.
    EXPECT_TRUE(role.isBuiltin);
    EXPECT_EQ(role.sortOrder, 7);
    EXPECT_EQ(role.description, std::nullopt);
    EXPECT_EQ(role.permissionsJson, "[\"sales.all\",\"users.manage\"]");
    EXPECT_EQ(role.createdAt, QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
    EXPECT_EQ(role.updatedAt, kNow);
    // Three calls but one event: the unknown role and the blank name were refused and left no
    // trace.
    const auto audit = auditRows(db);
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].type, "local_role.updated");
    EXPECT_TRUE(audit[0].payloadJson.endsWith("\"snapshot\":{\"name\":\"" + QString(120, QLatin1Char('m')) +
                                              "\",\"isActive\":false,\"permissionCount\":2}}"));
}

TEST_F(UserRoleCommands, CreateUserRules) {
    storeRole(db, "bar", "[]");
    storeRole(db, "dicht", "[]", false);
    // This PIN holder is inactive and works at another location, yet belongs to tenant-1. The
    // "foreign" user is active but in tenant-2, so only the tenant decides whether a PIN is taken.
    auto holder = userRow("holder", "cashier", "5555", "tenant-1", false);
    holder.locationId = QStringLiteral("loc-2");
    insertUser(db, holder);
    insertUser(db, userRow("foreign", "cashier", "6666", "tenant-2"));
    storeSupportCode(db, "9090");

    struct Case {
        const char* name;
        QString role;
        QString pin;
        QString expectedCode; // empty: created
    };
    // For a manager a missing PIN and a short one give the same code, while a short cashier PIN
    // has its own. A custom role may have letters in its PIN, which the first-PIN command refuses.
    // The names cashier and manager are recognised in any case after trimming, but the id of a
    // stored role must match exactly: "bar" is accepted and "BAR" is not.
    const std::vector<Case> cases{
        {"cashier without pin", "cashier", "", ""},
        {"cashier short pin", "cashier", "12", "local_user.pin_too_short"},
        {"manager without pin", "manager", "", "local_user.manager_pin_required"},
        {"manager short pin", "manager", "123", "local_user.manager_pin_required"},
        {"custom role letters", "bar", " abcd ", ""},
        {"cashier in capitals", "  CASHIER ", "", ""},
        {"unknown role", "ober", "1234", "local_user.role_not_allowed"},
        {"inactive role", "dicht", "1234", "local_user.role_not_allowed"},
        {"role id is case-sensitive", "BAR", "1234", "local_user.role_not_allowed"},
        {"pin of inactive user elsewhere", "manager", "5555", "local_user.pin_not_unique"},
        {"pin of other tenant is free", "Manager", "6666", ""},
        {"the support code", "manager", " 9090 ", "local_user.pin_not_unique"},
        {"existing id", "cashier", "", "local_user.id_conflict"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The conflict case borrows the id of holder and leaves n as it was. It therefore runs
        // with n at 12, just like the case before it, and only the case name added to the command
        // id keeps the two commands apart.
        const QString userId = c.expectedCode == "local_user.id_conflict"
                                   ? QStringLiteral("holder")
                                   : QStringLiteral("user-%1").arg(++n);
        const auto usersBefore = userRows(db).size();
        const auto result =
            createUser(userCommand(QStringLiteral("cu-%1").arg(n) + c.name, userId, c.role, c.pin));
        if (c.expectedCode.isEmpty()) {
            EXPECT_TRUE(result.isSuccess()) << c.name;
            EXPECT_EQ(userRows(db).size(), usersBefore + 1) << c.name;
        } else {
            ASSERT_TRUE(result.isFailure()) << c.name;
            EXPECT_EQ(result.error().code, c.expectedCode) << c.name;
            EXPECT_EQ(userRows(db).size(), usersBefore) << c.name;
        }
    }

    // Both names are refused, so the user id "named" can serve twice without a conflict.
    const auto names = {
        std::pair<QString, QString>{"  ", "local_user.display_name_required"},
        {QString(81, QLatin1Char('n')), "local_user.display_name_too_long"},
    };
    for (const auto& [name, code] : names) {
        auto command = userCommand("name-" + code, "named", "cashier", "");
        command.displayName = name;
        EXPECT_EQ(createUser(command).error().code, code);
    }

    // Finding the row by 'Manager' shows that the role is stored in the capitals it was typed in,
    // just as the CASHIER query does below.
    const auto stored = db.run([](AppDatabase& d) {
        return schema::localUsersTable().selectOne(d.connection(), "WHERE role = 'Manager'").value();
    });
    EXPECT_EQ(stored.permissionsJson, "[\"sales.basic\"]"); // only exactly "manager" gets the manager codes
    EXPECT_EQ(stored.displayName, "Anna");
    EXPECT_TRUE(keptAsHashOf(stored.pinCode, "6666"));
    // The create command has no login code of its own; the user id is used for it, here user-11.
    EXPECT_EQ(stored.loginCode, stored.id);
    const auto capitals = db.run([](AppDatabase& d) {
        return schema::localUsersTable().selectOne(d.connection(), "WHERE role = 'CASHIER'");
    });
    EXPECT_TRUE(capitals.has_value());
    const auto letters = db.run([](AppDatabase& d) {
        return schema::localUsersTable().selectOne(d.connection(), "WHERE role = 'bar'").value();
    });
    // The PIN was typed as " abcd ", so the hash is made from the trimmed text.
    EXPECT_TRUE(keptAsHashOf(letters.pinCode, "abcd"));

    // Audit of a user with a PIN: no PIN anywhere.
    const auto audit = auditRows(db);
    // Four cases were accepted: cashier, bar, CASHIER and Manager, in that order. The nine refused
    // cases and the two refused names add no event, which is why index 1 below is the bar user.
    ASSERT_EQ(audit.size(), 4u);
    for (const auto& event : audit) {
        EXPECT_EQ(event.type, "local_user.created");
        EXPECT_FALSE(event.payloadJson.contains("6666"));
        EXPECT_FALSE(event.payloadJson.contains("abcd"));
    }
    EXPECT_TRUE(audit[1].payloadJson.endsWith(
        "\"snapshot\":{\"role\":\"bar\",\"displayName\":\"Anna\",\"hasPin\":true}}"));
}

TEST_F(UserRoleCommands, UpdateUserRules) {
    insertUser(db, userRow("anna", "cashier", ""));
    insertUser(db, userRow("piet", "manager", "4321"));
    insertUser(db, userRow("oud", "cashier", "7777", "tenant-1", false));
    storeSupportCode(db, "9090");

    struct Case {
        const char* name;
        QString userId;
        QString role;
        QString pin;
        QString expectedCode;
    };
    // The manager rule looks at the PIN the user would end up with: anna sends none and has none
    // stored, so she cannot become a manager. Uniqueness also counts the PIN of the inactive user
    // oud and the support code.
    const std::vector<Case> cases{
        {"unknown user", "nobody", "cashier", "", "local_user.not_found"},
        {"empty stored pin for manager", "anna", "manager", "", "local_user.manager_pin_required"},
        {"short new pin for cashier", "anna", "cashier", "12", "local_user.pin_too_short"},
        {"pin of inactive user", "anna", "manager", "7777", "local_user.pin_not_unique"},
        {"the support code", "anna", "manager", "9090", "local_user.pin_not_unique"},
        {"unknown role", "anna", "ober", "1234", "local_user.role_not_allowed"},
    };
    for (const auto& c : cases) {
        const auto result = updateUser(QString::fromLatin1(c.name), c.userId, c.role, c.pin);
        ASSERT_TRUE(result.isFailure()) << c.name;
        EXPECT_EQ(result.error().code, c.expectedCode) << c.name;
    }
    // None of the six refusals wrote an event, so the indexes used further down start at the first
    // accepted edit.
    EXPECT_TRUE(auditRows(db).empty());

    // An empty PIN keeps the stored one (here one kept as typed by an older version); the same PIN again
    // counts as changed but keeps its hash; a new PIN is kept as its hash.
    ASSERT_TRUE(updateUser("keep", "piet", "  cashier ", "", false).isSuccess());
    auto piet = db.run([](AppDatabase& d) {
        return schema::localUsersTable().selectOne(d.connection(), "WHERE id = 'piet'").value();
    });
    EXPECT_EQ(piet.pinCode, "4321");
    EXPECT_EQ(piet.role, "cashier");
    EXPECT_FALSE(piet.isActive);
    EXPECT_EQ(piet.displayName, "Anna B");
    // Creating a cashier fills in sales.basic, but changing an existing user to cashier leaves the
    // stored permission list as it was.
    EXPECT_EQ(piet.permissionsJson, "[]");
    EXPECT_EQ(piet.loginCode, "piet");
    EXPECT_EQ(piet.updatedAt, kNow);
    // The PIN that piet already has does not count as taken against himself. This edit also makes
    // him active again, as the active argument is left at its default.
    ASSERT_TRUE(updateUser("same", "piet", "manager", "4321").isSuccess());
    ASSERT_TRUE(updateUser("new", "anna", "manager", " 2468 ").isSuccess());
    // Rows come in id order and anna sorts before boss, oud and piet, so index 0 is hers here and
    // below.
    const QString annaHash = userRows(db).at(0).pinCode;
    EXPECT_TRUE(keptAsHashOf(annaHash, "2468"));
    ASSERT_TRUE(updateUser("again", "anna", "manager", "2468").isSuccess());
    EXPECT_EQ(userRows(db).at(0).pinCode, annaHash);
    // A PIN kept as a hash still counts as taken.
    EXPECT_EQ(updateUser("taken", "oud", "manager", "2468").error().code, "local_user.pin_not_unique");

    const auto audit = auditRows(db);
    // The refused edit of oud adds nothing to the four accepted ones.
    ASSERT_EQ(audit.size(), 4u);
    EXPECT_EQ(audit[0].type, "local_user.updated");
    EXPECT_TRUE(audit[0].payloadJson.endsWith("\"snapshot\":{\"role\":\"cashier\",\"displayName\":\"Anna "
                                              "B\",\"isActive\":false,\"pinChanged\":false}}"));
    EXPECT_TRUE(audit[1].payloadJson.contains("\"pinChanged\":true"));
    for (const auto& event : audit) {
        EXPECT_FALSE(event.payloadJson.contains("4321"));
        EXPECT_FALSE(event.payloadJson.contains("2468"));
    }
}

TEST_F(UserRoleCommands, DeactivateTwiceWritesTwoEvents) {
    insertUser(db, userRow("anna", "cashier", ""));
    // The second round finds anna already inactive; that is no error, and it still records an
    // event of its own under command id d2.
    for (const char* id : {"d1", "d2"}) {
        const auto result = runCommand<DeactivateLocalPosUserCommandExecutor>(
            db, DeactivateLocalPosUserCommand{asBoss(id), QStringLiteral("anna")});
        EXPECT_TRUE(result.isSuccess());
    }
    EXPECT_FALSE(userRows(db).at(0).isActive);
    const auto audit = auditRows(db);
    ASSERT_EQ(audit.size(), 2u);
    // Unlike the events for creating and editing, this payload has no snapshot.
    EXPECT_EQ(audit[1].payloadJson,
              "{\"entityType\":\"local_user\",\"entityId\":\"anna\",\"commandId\":\"d2\","
              "\"sourceDeviceId\":\"device-1\"}");
    const auto missing = runCommand<DeactivateLocalPosUserCommandExecutor>(
        db, DeactivateLocalPosUserCommand{asBoss("d3"), QStringLiteral("nobody")});
    EXPECT_EQ(missing.error().code, "local_user.not_found");
    EXPECT_EQ(missing.error().message, "Gebruiker niet gevonden.");
}

// No edit or deactivation may leave a business without an active user who may manage users: the command
// is refused with the message below and nothing changes.
TEST(UserRoleLockout, TheLastUserManagerCannotBeRemoved) {
    using Run = std::function<CommandResult<Nothing>(TempAppDatabase&)>;
    // Each builder returns a function that runs later, once the database of the case exists. The
    // inner lambda copies what it needs, because the parameters of the builder are gone by then;
    // the copied pointers stay valid since they point to string literals.
    const auto updateUser = [](const char* userId, const char* role, bool active) -> Run {
        return [=](TempAppDatabase& db) {
            // No new PIN is sent, so boss keeps the stored 9999 and an edit that leaves him a
            // manager is not refused for a missing PIN.
            return runCommand<UpdateLocalPosUserCommandExecutor>(
                db, UpdateLocalPosUserCommand{asBoss(QStringLiteral("upd")), QString::fromLatin1(userId),
                                              QStringLiteral("Baas"), QString::fromLatin1(role), QString(),
                                              active});
        };
    };
    const auto deactivate = [](const char* userId) -> Run {
        return [=](TempAppDatabase& db) {
            return runCommand<DeactivateLocalPosUserCommandExecutor>(
                db,
                DeactivateLocalPosUserCommand{asBoss(QStringLiteral("deact")), QString::fromLatin1(userId)});
        };
    };
    // Acts on the role "beheer", so it touches the rights of boss only in the cases that give him
    // that role.
    const auto updateRole = [](QStringList codes, bool active) -> Run {
        return [=](TempAppDatabase& db) {
            return runCommand<UpdateLocalPosRoleCommandExecutor>(
                db, UpdateLocalPosRoleCommand{asBoss(QStringLiteral("role")), QStringLiteral("beheer"),
                                              QStringLiteral("Beheer"), std::nullopt, codes, active});
        };
    };
    struct Case {
        const char* name;
        const char* bossRole;                  // "boss" is the one user of tenant-1 who may manage users
        std::vector<schema::LocalUser> others; // beside "boss"
        Run run;
        QString refusedCode; // empty: allowed
    };
    // The code tells which kind of command was refused, while the message is the same for both.
    const QString userRefusal = QStringLiteral("local_user.last_user_manager");
    const QString roleRefusal = QStringLiteral("local_role.last_user_manager");
    const QStringList salesOnly{QStringLiteral("sales.all")};
    const QStringList usersOnly{QStringLiteral("users.manage")};
    // Boss may manage users at the start of every case, so a refusal comes from the lockout rule
    // and not from the permission check. A role that is switched off gives no right even though it
    // still lists users.manage. In the last case piet counts as a manager although no "manager"
    // role is stored.
    const std::vector<Case> cases{
        {"the only manager deactivated", "manager", {}, deactivate("boss"), userRefusal},
        {"the only manager made cashier", "manager", {}, updateUser("boss", "cashier", true), userRefusal},
        {"the only manager switched off by an edit",
         "manager",
         {},
         updateUser("boss", "manager", false),
         userRefusal},
        {"the only manager moved to a role without users.manage",
         "manager",
         {},
         updateUser("boss", "kassa-plus", true),
         userRefusal},
        {"the role of the only user manager loses users.manage",
         "beheer",
         {},
         updateRole(salesOnly, true),
         roleRefusal},
        {"the role of the only user manager switched off",
         "beheer",
         {},
         updateRole(usersOnly, false),
         roleRefusal},
        {"a manager of another business does not count",
         "manager",
         {userRow("elders", "manager", "8888", "tenant-2")},
         deactivate("boss"),
         userRefusal},
        {"an inactive manager does not count",
         "manager",
         {userRow("oud", "manager", "8888", "tenant-1", false)},
         deactivate("boss"),
         userRefusal},
        {"a second manager stays", "manager", {userRow("piet", "manager", "4321")}, deactivate("boss"), ""},
        {"a cashier goes", "manager", {userRow("anna", "cashier", "")}, deactivate("anna"), ""},
        {"the role loses users.manage while a manager stays",
         "beheer",
         {userRow("piet", "manager", "4321")},
         updateRole(salesOnly, true),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database per case keeps an earlier edit of boss or beheer out of the next one, and
        // lets the fixed command ids be used again.
        TempAppDatabase db;
        // Both roles are stored for every case. Without an active kassa-plus, moving boss to it
        // would fail with role_not_allowed before the lockout rule could be seen.
        storeRole(db, "beheer", "[\"users.manage\"]");
        storeRole(db, "kassa-plus", "[\"sales.all\",\"refunds.all\"]");
        insertUser(db, userRow("boss", QString::fromLatin1(c.bossRole), "9999"));
        for (const auto& user : c.others)
            insertUser(db, user);
        // Whole rows are kept from before the command, so the comparison after a refusal also
        // notices a changed timestamp or sync status.
        const auto users = userRows(db);
        const auto roles = roleRows(db);

        const auto result = c.run(db);
        if (c.refusedCode.isEmpty()) {
            // GoogleTest evaluates the streamed text only when the check fails, so error() is not
            // read from a successful result.
            EXPECT_TRUE(result.isSuccess()) << result.error().code.toStdString();
            EXPECT_EQ(auditRows(db).size(), 1u);
            continue;
        }
        // Stops the test when a command is wrongly accepted, because the lines below read its
        // error.
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().code, c.refusedCode);
        EXPECT_EQ(result.error().message,
                  QStringLiteral("Er moet minstens één actieve gebruiker overblijven die gebruikers mag "
                                 "beheren."));
        EXPECT_EQ(userRows(db), users);
        EXPECT_EQ(roleRows(db), roles);
        EXPECT_TRUE(auditRows(db).empty());
    }
}

} // namespace local_pos_user_role_commands_test
