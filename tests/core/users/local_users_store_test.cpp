/*
 * Checks how users and roles from master data snapshots land in the local tables. Each test builds
 * a JSON snapshot, applies it through a repository on its own temporary database and reads the row
 * back, so the result depends on both the repository and the table's indexes and defaults. The
 * user tests centre on login codes, which must be unique within a location and are changed when
 * taken. The rest pins that refused snapshots leave no row, which defaults a role gets, and the
 * exact columns of both tables.
 */
#include "core/database/app_database.h"
#include "core/database/sql/sql_error.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/device/local_pos_role_repository.h"
#include "core/repositories/device/local_user_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace local_users_store_test {

using namespace venquil::testing;
using schema::LocalPosRole;
using schema::LocalUser;

namespace {

// Builds a complete user snapshot that the repository accepts as it stands; tests then change or
// erase one key to get the case they need.
Json userSnapshot(const QString& id, const QString& loginCode,
                  const std::optional<QString>& locationId = {}) {
    Json s = Json::object();
    s["id"] = id;
    s["tenantId"] = "tenant-1";
    // Without a location the key is still present, holding JSON null.
    s["locationId"] = locationId ? Json(*locationId) : Json();
    s["displayName"] = "Naam " + id.toStdString();
    s["loginCode"] = loginCode;
    s["pinCode"] = "1234";
    s["role"] = "cashier";
    s["permissionsJson"] = "[\"sales.basic\"]";
    s["isActive"] = true;
    s["createdAt"] = "2026-03-01T10:00:00Z";
    s["updatedAt"] = "2026-03-02T10:00:00Z";
    return s;
}

std::vector<LocalUser> allUsers(TempAppDatabase& db) {
    return db.run(
        [](AppDatabase& d) { return schema::localUsersTable().select(d.connection(), "ORDER BY id"); });
}

// A missing user makes value() throw, so a wrong id fails the test instead of reading as an empty
// login code.
QString loginCodeOf(TempAppDatabase& db, const QString& id) {
    return db.run([id](AppDatabase& d) { return LocalUserRepository(d).findById(id).value().loginCode; });
}

} // namespace

TEST(LocalUsersStore, SnapshotIsStoredAndReappliedKeepingRecordNr) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        LocalUserRepository(d).upsertFromSnapshot(userSnapshot("u1", "anna", "loc-1"));
    });
    // record_nr is not part of the snapshot, so it is set by hand to a value other than its
    // default of 0. If applying the snapshot again replaced the whole row, the 77 would be lost.
    db.run([](AppDatabase& d) {
        d.connection().execute("UPDATE local_users SET record_nr = 77 WHERE id = 'u1'");
    });
    Json changed = userSnapshot("u1", "anna");
    changed["displayName"] = "Anna B";
    db.run([changed](AppDatabase& d) { LocalUserRepository(d).upsertFromSnapshot(changed); });

    const auto users = allUsers(db);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].displayName, "Anna B");
    EXPECT_EQ(users[0].locationId, std::nullopt); // an update clears the location
    EXPECT_EQ(users[0].recordNr, 77);
    EXPECT_EQ(users[0].pinCode, "1234");
    // The snapshot's 2026-03-01T10:00:00Z is 1772359200 seconds since the epoch, so the time is
    // read as UTC whatever the zone of the machine.
    EXPECT_EQ(users[0].createdAt, QDateTime::fromSecsSinceEpoch(1772359200));
}

TEST(LocalUsersStore, TakenLoginCodeGetsFirstFreeSuffix) {
    TempAppDatabase db;
    // The order of these calls decides the outcome: the first to arrive keeps "piet", and later
    // ones take the lowest free number, starting at 2.
    db.run([](AppDatabase& d) {
        LocalUserRepository repo(d);
        repo.upsertFromSnapshot(userSnapshot("a", "piet"));
        repo.upsertFromSnapshot(userSnapshot("b", "piet"));
        repo.upsertFromSnapshot(userSnapshot("c", "piet"));
        // A user of a location does not collide with a user without one.
        repo.upsertFromSnapshot(userSnapshot("d", "piet", QStringLiteral("loc-1")));
    });
    EXPECT_EQ(loginCodeOf(db, "a"), "piet");
    EXPECT_EQ(loginCodeOf(db, "b"), "piet2");
    EXPECT_EQ(loginCodeOf(db, "c"), "piet3");
    EXPECT_EQ(loginCodeOf(db, "d"), "piet");

    // Applying "b" again lands on its own code again.
    db.run([](AppDatabase& d) { LocalUserRepository(d).upsertFromSnapshot(userSnapshot("b", "piet")); });
    // The snapshot asks for "piet" again, which "a" still holds. The code "piet2" belongs to "b"
    // itself and must not count as taken, or each new sync would move the user on to another code.
    EXPECT_EQ(loginCodeOf(db, "b"), "piet2");
}

TEST(LocalUsersStore, AllSuffixesTakenFallsBackToEmptyThenFails) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        LocalUserRepository repo(d);
        repo.upsertFromSnapshot(userSnapshot("base", "x"));
        // Together with "base" this fills "x" and "x2" up to "x20", which is every code the
        // repository tries before it gives up on a suffix. "empty-holder" then takes the empty
        // code, the last way out.
        for (int n = 2; n <= 20; ++n)
            repo.upsertFromSnapshot(userSnapshot("taken" + QString::number(n), "x" + QString::number(n)));
        repo.upsertFromSnapshot(userSnapshot("empty-holder", "x")); // gets the empty code
    });
    EXPECT_EQ(loginCodeOf(db, "empty-holder"), "");

    // With the empty code gone too, the conflict itself must come out. The lambda gives true just
    // for an SqlError that isLoginCodeConflict recognises; if nothing is thrown, it gives false.
    const bool threw = db.run([](AppDatabase& d) {
        try {
            LocalUserRepository(d).upsertFromSnapshot(userSnapshot("late", "x"));
        } catch (const sql::SqlError& error) {
            return LocalUserRepository::isLoginCodeConflict(error);
        }
        return false;
    });
    EXPECT_TRUE(threw);
    // One base user, nineteen numbered ones and the holder of the empty code make 21.
    EXPECT_EQ(allUsers(db).size(), 21u); // "late" was not stored
}

TEST(LocalUsersStore, BadSnapshotWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
    };
    // Values are not converted to fit: the number 1 is refused where a boolean is expected, and a
    // date that cannot be read is an error, not an empty time.
    const std::vector<Case> cases{
        {"missing pinCode", [](Json& s) { s.erase("pinCode"); }},
        {"number as isActive", [](Json& s) { s["isActive"] = 1; }},
        {"bad date", [](Json& s) { s["createdAt"] = "gisteren"; }},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh database, so a row left by one case cannot hide or cause a
        // failure in the next.
        TempAppDatabase db;
        Json snapshot = userSnapshot("u1", "anna");
        c.spoil(snapshot);
        EXPECT_ANY_THROW(db.run([snapshot](AppDatabase& d) {
            LocalUserRepository(d).upsertFromSnapshot(snapshot);
        })) << c.name;
        EXPECT_TRUE(allUsers(db).empty()) << c.name;
    }
}

TEST(LocalUsersStore, NonLoginCodeFailureIsNotRetried) {
    TempAppDatabase db;
    Json snapshot = userSnapshot("u1", "anna");
    db.run([](AppDatabase& d) {
        // A trigger that refuses every insert: any failure but the login-code index reaches the caller.
        d.connection().exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON local_users BEGIN SELECT RAISE(ABORT, 'nee'); END");
    });
    // SQLite reports RAISE(ABORT) as a constraint failure, the same family as a broken unique
    // index. The general error code therefore does not tell this refusal from a taken login code.
    EXPECT_THROW(db.run([snapshot](AppDatabase& d) { LocalUserRepository(d).upsertFromSnapshot(snapshot); }),
                 sql::SqlError);
    EXPECT_TRUE(allUsers(db).empty());
}

// The same snapshot object is used three times and grows along the way. First the optional keys
// are absent, then a sort order and a description are added, and last a value of the wrong type is
// put in.
TEST(LocalPosRolesStore, SnapshotDefaultsAndTruncation) {
    TempAppDatabase db;
    Json s = Json::object();
    s["id"] = "role-bar";
    s["tenantId"] = "tenant-1";
    s["name"] = "Bar";
    s["permissionsJson"] = "not json";
    s["isActive"] = true;
    s["createdAt"] = "2026-03-01T10:00:00Z";
    s["updatedAt"] = "2026-03-01T10:00:00Z";
    db.run([s](AppDatabase& d) { LocalPosRoleRepository(d).upsertFromSnapshot(s); });
    auto role = db.run([](AppDatabase& d) { return LocalPosRoleRepository(d).findById("role-bar").value(); });
    EXPECT_FALSE(role.isBuiltin);
    EXPECT_EQ(role.sortOrder, 0);
    EXPECT_EQ(role.source, "local");
    // A role that arrives by snapshot counts as synced, although the column's own default is
    // 'pending'.
    EXPECT_EQ(role.syncStatus, "synced");
    // The permissions text is stored without being parsed, so a bad list does not stop the role
    // from being saved; it is dealt with when permissions are resolved.
    EXPECT_EQ(role.permissionsJson, "not json");
    EXPECT_EQ(role.description, std::nullopt);

    s["sortOrder"] = 2.9;
    s["description"] = "Achter de bar";
    db.run([s](AppDatabase& d) { LocalPosRoleRepository(d).upsertFromSnapshot(s); });
    role = db.run([](AppDatabase& d) { return LocalPosRoleRepository(d).findById("role-bar").value(); });
    // A fractional sort order is cut off, not rounded: 2.9 becomes 2.
    EXPECT_EQ(role.sortOrder, 2);
    EXPECT_EQ(role.description, "Achter de bar");

    // An optional key may be left out, but when it is present its type must be right. The text
    // "yes" is not taken as true.
    s["isBuiltin"] = "yes";
    EXPECT_THROW(db.run([s](AppDatabase& d) { LocalPosRoleRepository(d).upsertFromSnapshot(s); }),
                 MasterdataSnapshotStateError);
}

// A row inserted without source and sync status takes the table's defaults. A role made on the
// device thus waits as pending, in contrast to one applied from a snapshot.
TEST(LocalPosRolesStore, CompanionInsertWithoutStateIsPending) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        schema::LocalPosRolesCompanion values;
        values.set(&LocalPosRole::id, QStringLiteral("r"))
            .set(&LocalPosRole::tenantId, QStringLiteral("t"))
            .set(&LocalPosRole::name, QStringLiteral("R"))
            .set(&LocalPosRole::permissionsJson, QStringLiteral("[]"))
            .set(&LocalPosRole::isActive, true)
            .set(&LocalPosRole::createdAt, QDateTime::fromSecsSinceEpoch(1, Qt::UTC))
            .set(&LocalPosRole::updatedAt, QDateTime::fromSecsSinceEpoch(1, Qt::UTC));
        LocalPosRoleRepository(d).insert(values);
    });
    const auto role = db.run([](AppDatabase& d) { return LocalPosRoleRepository(d).findById("r").value(); });
    EXPECT_EQ(role.syncStatus, "pending");
    EXPECT_EQ(role.source, "local");
}

TEST(LocalUsersStore, TablesHaveTheirColumnsInOrder) {
    struct Column {
        QString name;
        bool notNull;
        std::optional<QString> defaultSql;
        bool operator==(const Column&) const = default;
    };
    const auto columnsOf = [](TempAppDatabase& db, const QString& table) {
        return db.run([table](AppDatabase& d) {
            std::vector<Column> columns;
            auto st =
                d.connection().prepare("SELECT name, \"notnull\", dflt_value FROM pragma_table_info(?)");
            st.bindAll(table);
            while (st.step())
                columns.push_back(
                    {st.read<QString>(0), st.read<qint64>(1) == 1, st.read<std::optional<QString>>(2)});
            return columns;
        });
    };
    TempAppDatabase db;
    // The vectors are compared element by element, so a column that moves, changes its NOT NULL or
    // gets another default fails, just like one that is added or removed. Defaults are SQL text as
    // SQLite keeps it, which is why the text defaults below carry their own quotes.
    const std::vector<Column> users{
        {"id", true, {}},           {"tenant_id", true, {}},        {"location_id", false, {}},
        {"display_name", true, {}}, {"login_code", true, {}},       {"pin_code", true, {}},
        {"role", true, {}},         {"permissions_json", true, {}}, {"is_active", true, {}},
        {"record_nr", true, "0"},   {"created_at", true, {}},       {"updated_at", true, {}},
    };
    EXPECT_TRUE(columnsOf(db, "local_users") == users);
    const std::vector<Column> roles{
        {"id", true, {}},
        {"tenant_id", true, {}},
        {"location_id", false, {}},
        {"name", true, {}},
        {"description", false, {}},
        {"permissions_json", true, {}},
        {"is_active", true, {}},
        {"is_builtin", true, "0"},
        {"sort_order", true, "0"},
        {"created_at", true, {}},
        {"updated_at", true, {}},
        {"updated_by", false, {}},
        {"source", true, "'local'"},
        {"sync_status", true, "'pending'"},
    };
    EXPECT_TRUE(columnsOf(db, "local_pos_roles") == roles);
}

} // namespace local_users_store_test
