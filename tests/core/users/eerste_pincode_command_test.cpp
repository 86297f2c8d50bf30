/*
 * Checks how a manager without a PIN is found and how that first PIN is set before anyone has
 * signed in. The helpers wrap every lookup, command and read in db.run on a temporary database, so
 * the tests compare plain ids, codes and stored text. The command goes through the bus in a
 * transaction, and a refusal is expected to leave neither a PIN nor an audit row. Accepted PINs
 * are compared through keptAsHashOf, because the stored text is a hash of the trimmed input.
 */
#include "core/runtime/id_source.h"
#include "core/use_cases/users/eerste_pincode_command.h"
#include "core/users/users_test_support.h"
#include "support/command_fixtures.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace eerste_pincode_command_test {

using namespace venquil::testing;

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC);

// The audit id prefix contains commandId, so commands sent to one database need different ids to
// keep their audit ids apart.
CommandResult<Nothing> stelIn(TempAppDatabase& db, const QString& commandId, const QString& userId,
                              const QString& pin) {
    return db.run([=](AppDatabase& d) {
        SequenceIdSource ids(QStringLiteral("audit-") + commandId);
        Bus bus(d);
        StelEerstePincodeInCommandExecutor executor(d, ids);
        // As at first start: nobody signed in, not the system owner.
        CommandMetadata metadata{commandId, QStringLiteral("device-1"), kNow, std::nullopt, false};
        return bus.handler.run(StelEerstePincodeInCommand{metadata, userId, pin}, executor,
                               {.runInTransaction = true});
    });
}

std::optional<QString> gevonden(TempAppDatabase& db, const QString& tenantId = QStringLiteral("tenant-1")) {
    return db.run([tenantId](AppDatabase& d) -> std::optional<QString> {
        const auto user = zoekManagerZonderPincode(d, tenantId);
        return user ? std::optional<QString>(user->id) : std::nullopt;
    });
}

// Needs an existing row: value() is called on the lookup without a check.
QString pinOf(TempAppDatabase& db, const QString& id) {
    return db.run([id](AppDatabase& d) {
        return schema::localUsersTable().selectOne(d.connection(), "WHERE id = ?", id).value().pinCode;
    });
}

} // namespace

TEST(ZoekManagerZonderPincode, PrefersDefaultManagerElseLowestName) {
    TempAppDatabase db;
    EXPECT_EQ(gevonden(db), std::nullopt);
    // Each of these four rows misses one condition: manager role, active, no PIN, own tenant.
    // Their names all sort before Bram, so a row let in by mistake would also win by name further
    // down.
    insertUser(db, userRow("kassa", "cashier", "", "tenant-1", true, "Aaron"));
    insertUser(db, userRow("weg", "manager", "", "tenant-1", false, "Abel"));
    insertUser(db, userRow("met-pin", "manager", "1234", "tenant-1", true, "Adam"));
    insertUser(db, userRow("ander", "manager", "", "tenant-2", true, "Aafje"));
    EXPECT_EQ(gevonden(db), std::nullopt);

    insertUser(db, userRow("zoe", "bar", "   ", "tenant-1", true, "Zoe")); // blanks count as no PIN
    insertUser(db, userRow("bram", "manager", "", "tenant-1", true, "Bram"));
    EXPECT_EQ(gevonden(db), "bram");
    // The id user-manager goes before the name order: Manager sorts after Bram, yet it is chosen.
    insertUser(db, userRow("user-manager", "manager", "", "tenant-1", true, "Manager"));
    EXPECT_EQ(gevonden(db), "user-manager");
}

TEST(StelEerstePincodeIn, PinRules) {
    struct Case {
        QString pin;
        QString expectedCode; // empty: accepted
    };
    // Lengths 4 and 8 are the accepted ends, 3 and 9 the first refused ones. Length counts after
    // trimming: the second PIN has 11 characters with its blanks and 8 without. QChar::isDigit
    // also accepts Arabic-Indic digits, so a check built on that alone would fail this table.
    const std::vector<Case> cases{
        {"0123", ""},
        {"  01234567 ", ""},
        {"123", "local_user.pin_invalid"},
        {"123456789", "local_user.pin_invalid"},
        {"12a4", "local_user.pin_invalid"},
        {QStringLiteral("١٢٣٤"), "local_user.pin_invalid"}, // Arabic-Indic digits
        {"", "local_user.pin_invalid"},
    };
    for (const auto& c : cases) {
        // A new database per case, because a PIN accepted in one case would make the next fail
        // with pin_already_set. It also lets every case reuse command id c1.
        TempAppDatabase db;
        insertUser(db, userRow("user-manager", "manager", ""));
        const auto result = stelIn(db, "c1", "user-manager", c.pin);
        if (c.expectedCode.isEmpty()) {
            EXPECT_TRUE(result.isSuccess()) << c.pin.toStdString();
            EXPECT_TRUE(keptAsHashOf(pinOf(db, "user-manager"), c.pin.trimmed())) << c.pin.toStdString();
        } else {
            ASSERT_TRUE(result.isFailure()) << c.pin.toStdString();
            EXPECT_EQ(result.error().code, c.expectedCode);
            EXPECT_EQ(result.error().message, "Kies een pincode van 4 tot 8 cijfers.");
            EXPECT_EQ(pinOf(db, "user-manager"), "");
        }
    }
}

TEST(StelEerstePincodeIn, UserRulesWriteNothing) {
    TempAppDatabase db;
    insertUser(db, userRow("user-manager", "manager", " "));
    insertUser(db, userRow("kassa", "cashier", ""));
    insertUser(db, userRow("weg", "manager", "", "tenant-1", false));
    insertUser(db, userRow("set", "manager", "1111"));
    // Inactive and at another location, yet its PIN 2222 still counts as taken within tenant-1.
    auto elsewhere = userRow("elders", "cashier", "2222", "tenant-1", false);
    elsewhere.locationId = QStringLiteral("loc-9");
    insertUser(db, elsewhere);
    storeSupportCode(db, "9090");

    struct Case {
        QString userId;
        QString pin;
        QString code;
        QString message;
    };
    const std::vector<Case> cases{
        {"nobody", "1234", "local_user.not_found", "Gebruiker niet gevonden."},
        {"weg", "1234", "local_user.not_found", "Gebruiker niet gevonden."},
        {"kassa", "1234", "local_user.first_pin_not_for_cashier", "Een kassier heeft geen pincode nodig."},
        {"set", "1234", "local_user.pin_already_set",
         "Deze gebruiker heeft al een pincode. Wijzig hem via Gebruikers."},
        {"user-manager", "2222", "local_user.pin_not_unique",
         "Deze pincode is al in gebruik. Kies een andere."},
        {"user-manager", "9090", "local_user.pin_not_unique",
         "Deze pincode is al in gebruik. Kies een andere."},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto result = stelIn(db, QStringLiteral("f%1").arg(++n), c.userId, c.pin);
        ASSERT_TRUE(result.isFailure()) << c.userId.toStdString();
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().message, c.message);
    }
    // Checked after all six refusals but before the first success, which writes an audit row of
    // its own.
    EXPECT_TRUE(auditRows(db).empty());

    // The stored PIN of this user is a single blank, which counts as none, so the command may
    // still set one.
    ASSERT_TRUE(stelIn(db, "ok", "user-manager", "2468").isSuccess());
    EXPECT_TRUE(keptAsHashOf(pinOf(db, "user-manager"), "2468"));
    const auto audit = auditRows(db);
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].type, "local_user.first_pin_set");
    EXPECT_EQ(audit[0].actorId, std::nullopt);
    // The payload names the command and the device but carries no PIN; the actor is absent because
    // nobody was signed in.
    EXPECT_EQ(audit[0].payloadJson,
              "{\"entityType\":\"local_user\",\"entityId\":\"user-manager\",\"commandId\":\"ok\","
              "\"sourceDeviceId\":\"device-1\"}");
    EXPECT_EQ(stelIn(db, "again", "user-manager", "1357").error().code, "local_user.pin_already_set");
}

} // namespace eerste_pincode_command_test
