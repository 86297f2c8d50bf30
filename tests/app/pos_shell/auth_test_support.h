/*
 * Builds a seeded database with a support code and places two services over it, one for sign-in
 * and one for support-owner administration, which share one session, clock and id source. Tests
 * sign in or run tasks through blocking helpers, then read the audit rows to see what was
 * recorded. Other helpers alter users directly in the database, make audit writes fail, or rebuild
 * the services over a reopened database to imitate a restart.
 */
#pragma once

// A register with the example data, a configured support code and the sign-in services over it, for the
// sign-in and support-code tests.

#include "app/pos_shell/session/hub_session_login.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/support_owner_admin_service.h"
#include "core/database/app_database.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/support_code_setting.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"
#include "support/command_fixtures.h"
#include "support/temp_database.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace venquil::auth_test_support {

inline constexpr const char* kTenant = "tenant-1";
inline constexpr const char* kLocation = "loc-1";
inline constexpr const char* kDevice = "device-7";
inline constexpr const char* kSupportCode = "4321";
inline constexpr const char* kManagerPin = "1111";
inline constexpr const char* kCashierPin = "2222";

inline QString latin(const char* text) {
    return QString::fromLatin1(text);
}

// One row of audit_events; actorId is empty when the column is NULL.
struct AuditRow {
    QString type;
    std::optional<QString> actorId;
    QString payloadJson;
};

// Awaits a task to its value or its exception.
template <typename T> QCoro::Task<TaskOutcome<T>> settleTask(QCoro::Task<T> taskArgument) {
    QCoro::Task<T> task = std::move(taskArgument);
    // Held in a named local so that it lives in the coroutine frame for the whole wait.
    auto settling = asOutcome(std::move(task));
    TaskOutcome<T> outcome = co_await settling;
    co_return outcome;
}

class AuthTestBase : public ::testing::Test {
protected:
    // The data and the support code are stored before the services are built, so these start over
    // a complete database. No hub is set at this point.
    AuthTestBase() {
        seed(kManagerPin, kCashierPin);
        db.run([](AppDatabase& d) {
            PosLocalKvRepository kv(d);
            SupportCodeSetting(kv).store(latin(kSupportCode));
        });
        buildServices();
    }

    void seed(const char* managerPin, const char* cashierPin) {
        db.run([managerPin, cashierPin](AppDatabase& d) {
            testing::Bus bus(d);
            ProvisionDemoDataCommandExecutor executor(d);
            ProvisionDemoDataCommand command{testing::metadataFor(QStringLiteral("seed-demo")),
                                             latin(kTenant),
                                             latin(kLocation),
                                             false,
                                             latin(managerPin),
                                             latin(cashierPin)};
            const auto result = bus.handler.run(command, executor, {.runInTransaction = true});
            // A failed assertion leaves only this lambda; the test is marked as failed, but the
            // caller carries on.
            ASSERT_TRUE(result.isSuccess());
        });
    }

    // The services as a fresh start of the program builds them over the current database.
    void buildServices() {
        // The sign-in service was built with a reference to the owner service, so it goes first
        // here and is created last below.
        auth.reset();
        owner.reset();
        owner = std::make_unique<VenquilSupportOwnerAdminService>(
            db.database(), session, latin(kTenant), latin(kLocation), latin(kDevice), clock, ids);
        // The hub is looked up through a callback, so a test can assign or replace it after the
        // services exist.
        auth = std::make_unique<VenquilPosAuthService>(
            db.database(), session, *owner, latin(kTenant), latin(kLocation), latin(kDevice),
            [this] { return hub; }, clock, ids);
    }

    // A restart: the database file is closed and opened again, the services and the session start anew.
    void restart() {
        // Both services were built over the open database and must be gone before it is reopened.
        auth.reset();
        owner.reset();
        db.reopen();
        // The session object itself survives, so the signed-in user has to be cleared by hand. The
        // clock, the id source and the hub carry over, and ids continue counting.
        session.setUserContext(VenquilUserContext::signedOut());
        buildServices();
    }

    // Blocks until the task is done while the event loop keeps running. An exception from the task
    // reaches the test; settle() returns it as an outcome instead.
    template <typename T> T await(QCoro::Task<T> task) { return QCoro::waitFor(std::move(task)); }
    template <typename T> TaskOutcome<T> settle(QCoro::Task<T> task) {
        return QCoro::waitFor(settleTask(std::move(task)));
    }

    // Without forUserId the PIN is tried for no particular user.
    VenquilLoginResult pin(const char* text, std::optional<QString> forUserId = std::nullopt) {
        return await(auth->loginWithPin(QString::fromUtf8(text), std::move(forUserId)));
    }

    // The id also serves as display name and login code. Passing std::nullopt as location stores a
    // user without one, and the permission list is empty.
    void insertUser(const char* id, const char* pinCode, const char* role,
                    std::optional<QString> locationId = latin(kLocation), bool active = true) {
        schema::LocalUser user;
        user.id = latin(id);
        user.tenantId = latin(kTenant);
        user.locationId = std::move(locationId);
        user.displayName = latin(id);
        user.loginCode = latin(id);
        user.pinCode = latin(pinCode);
        user.role = latin(role);
        user.permissionsJson = QStringLiteral("[]");
        user.isActive = active;
        user.createdAt = clock.nowUtc();
        user.updatedAt = clock.nowUtc();
        db.run([user](AppDatabase& d) { LocalUserRepository(d).insert(user); });
    }

    // Writes the column directly, bypassing the services. An id that does not exist changes
    // nothing and raises no error.
    void setPin(const QString& userId, const QString& pinCode) {
        db.run([userId, pinCode](AppDatabase& d) {
            d.connection().execute("UPDATE local_users SET pin_code = ? WHERE id = ?", pinCode, userId);
        });
    }

    // Also a direct write, with the flag stored as 1 or 0.
    void setActive(const QString& userId, bool active) {
        db.run([userId, active](AppDatabase& d) {
            d.connection().execute("UPDATE local_users SET is_active = ? WHERE id = ?", active ? 1 : 0,
                                   userId);
        });
    }

    std::vector<AuditRow> audits() {
        return db.run([](AppDatabase& d) {
            std::vector<AuditRow> rows;
            // Sorting by rowid gives a fixed order, so tests can compare rows by position.
            auto statement = d.connection().prepareCached(
                "SELECT type, actor_id, payload_json FROM audit_events ORDER BY rowid");
            while (statement->step())
                rows.push_back(AuditRow{statement->readText(0), statement->read<std::optional<QString>>(1),
                                        statement->readText(2)});
            return rows;
        });
    }

    // Matches the exact type and keeps the order of audits(); the result is empty when nothing
    // matches.
    std::vector<AuditRow> auditsOfType(const char* type) {
        std::vector<AuditRow> rows;
        for (auto& row : audits())
            if (row.type == latin(type))
                rows.push_back(row);
        return rows;
    }

    // Makes every later audit write fail.
    void breakAudit() {
        db.run([](AppDatabase& d) {
            // ABORT undoes the failing insert and reports an error, while earlier changes in the
            // same transaction remain until that is rolled back. The trigger is part of the
            // database schema, so it outlasts the services, and a second call fails because the
            // name is taken.
            d.connection().execute("CREATE TRIGGER audit_down BEFORE INSERT ON audit_events "
                                   "BEGIN SELECT RAISE(ABORT, 'audit down'); END");
        });
    }

    // Members are destroyed in reverse order: auth, then owner, and only later the session, ids,
    // clock and database they were built with. Keep the services below these.
    testing::TempAppDatabase db;
    // Time stands still, so inserted users get the same creation and update time.
    FixedClock clock{QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC)};
    SequenceIdSource ids{QStringLiteral("id")};
    VenquilSettingsProviders session;
    // Null until a test assigns one.
    std::shared_ptr<HubSessionLoginPort> hub;
    std::unique_ptr<VenquilSupportOwnerAdminService> owner;
    std::unique_ptr<VenquilPosAuthService> auth;
};

} // namespace venquil::auth_test_support
