/*
 * Runs a small command through the runtime command handler on a temporary database and checks
 * which rows are left in command_executions and audit_events. The test executors write an audit
 * row before they succeed, fail or throw, so the audit count shows whether the handler committed
 * or rolled back. The command id links the runs: a recorded success refuses a second run, while a
 * recorded failure allows a retry. The closing tests check how command ids are built and need no
 * database.
 */
#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/schema/runtime_tables.h"
#include "support/command_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace runtime_command_handler_test {

using namespace venquil::testing;

namespace {

struct ParkOrderCommand {
    CommandMetadata metadata;
    QString orderId;
};

// Writes one audit row per run, then does what the test says.
class WritingExecutor : public RuntimeCommandExecutor<ParkOrderCommand, QString> {
public:
    // Fail returns a failure result while Throw leaves execute by an exception. The handler
    // commits the writes of the first and, in a transaction, rolls back those of the second.
    enum class Then { Succeed, Fail, Throw };
    WritingExecutor(AppDatabase& d, Then then) : _audit(d), _then(then) {}
    CommandResult<QString> execute(const ParkOrderCommand& c) override {
        // Counted before the write and the switch, so a run that ends in an exception counts as
        // well.
        ++calls;
        // The write comes before the switch so that each outcome has something to commit or roll
        // back. The audit id is built from the command id, "cmd-1" giving "cmd-1-audit", so two
        // runs of one command write the same id.
        _audit.append(AuditEvent{c.metadata.commandId + QStringLiteral("-audit"), "order.parked",
                                 c.metadata.createdAt, c.metadata.actorUserId, Json{{"orderId", c.orderId}}});
        switch (_then) {
        case Then::Fail:
            return CommandResult<QString>::failure(
                CommandError{"order.locked_by_other", "Bestelling is in gebruik."});
        case Then::Throw:
            throw std::runtime_error("disk on fire");
        case Then::Succeed:
            break;
        }
        return CommandResult<QString>::success(c.orderId);
    }
    int calls = 0;

private:
    AuditRepository _audit;
    Then _then;
};

// The executor is its own post-commit hook: tests pass this one object to run and hand over no
// separate hook.
class HookedExecutor : public WritingExecutor,
                       public RuntimeCommandPostCommitHook<ParkOrderCommand, QString> {
public:
    HookedExecutor(AppDatabase& d, Then then, bool hookThrows)
        : WritingExecutor(d, then), _hookThrows(hookThrows) {}
    void onCommitted(const ParkOrderCommand&, const CommandResult<QString>& result) override {
        // Recorded before the possible throw, so a hook that fails is still counted. Reading
        // value() relies on the result being a success.
        hookCalls.push_back(result.value());
        if (_hookThrows)
            throw std::runtime_error("printer gone");
    }
    std::vector<QString> hookCalls;

private:
    bool _hookThrows;
};

// Gives -1 when the query yields no value, so a missing answer cannot pass for an empty table.
qint64 auditCount(AppDatabase& d) {
    return d.connection().queryScalar<qint64>("SELECT count(*) FROM audit_events").value_or(-1);
}

// Empty when no row carries the id, so a caller that dereferences the result needs the row to
// exist.
std::optional<schema::CommandExecution> executionOf(AppDatabase& d, const QString& id) {
    return schema::commandExecutionsTable().selectOne(d.connection(), "WHERE command_id = ?", id);
}

// Only the transaction is switched on; requireIdempotency keeps its default of false.
const RunOptions inTransaction{.runInTransaction = true};

class RuntimeCommandHandlerTest : public ::testing::Test {
protected:
    TempAppDatabase temp;
    ParkOrderCommand command{metadataFor("cmd-1"), "order-1"};
};

} // namespace

TEST_F(RuntimeCommandHandlerTest, SuccessIsRecordedAndASecondRunIsRefusedWithoutCallingTheExecutor) {
    temp.run([&](AppDatabase& d) {
        Bus bus(d);
        WritingExecutor executor(d, WritingExecutor::Then::Succeed);
        EXPECT_EQ(bus.handler.run(command, executor, inTransaction),
                  CommandResult<QString>::success("order-1"));

        const auto row = executionOf(d, "cmd-1");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->status, "success");
        EXPECT_EQ(row->errorCode, std::nullopt);
        EXPECT_EQ(row->sourceDeviceId, "device-1");
        EXPECT_EQ(row->commandCreatedAt, command.metadata.createdAt);

        // requireIdempotency false (the default) still refuses a recorded success.
        const auto second =
            bus.handler.run(command, executor, {.runInTransaction = true, .requireIdempotency = false});
        EXPECT_EQ(second.error(), (CommandError{"runtime.command_already_executed",
                                                "Command already executed successfully."}));
        // A refusal has an empty details object, unlike an unhandled exception, which fills it.
        EXPECT_EQ(second.error().details, Json::object());
        // Still one call after two runs: the refusal comes before execute.
        EXPECT_EQ(executor.calls, 1);
        // The whole row is compared, so a refused run may not touch any column of the first
        // record.
        EXPECT_EQ(executionOf(d, "cmd-1"), row);
    });
}

TEST_F(RuntimeCommandHandlerTest,
       ReturnedFailureCommitsTheWritesAndARetryCanSucceedKeepingTheFirstProcessedAt) {
    temp.run([&](AppDatabase& d) {
        Bus bus(d);
        WritingExecutor failing(d, WritingExecutor::Then::Fail);
        const auto result = bus.handler.run(command, failing, inTransaction);
        EXPECT_EQ(result.error().code, "order.locked_by_other");
        EXPECT_EQ(auditCount(d), 1) << "a returned failure does not roll back";
        auto row = executionOf(d, "cmd-1");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->status, "failed");
        EXPECT_EQ(row->errorCode, "order.locked_by_other");

        // Pretend the first run was long ago, then retry the same id.
        d.connection().execute("UPDATE command_executions SET processed_at = 1000 WHERE command_id = ?",
                               QStringLiteral("cmd-1"));
        ParkOrderCommand retry = command;
        retry.metadata.commandId = "cmd-1";
        // A creation time 60 seconds later shows whether the row takes over the metadata of the
        // retry.
        retry.metadata.createdAt = command.metadata.createdAt.addSecs(60);
        WritingExecutor succeeding(d, WritingExecutor::Then::Succeed);
        d.connection().exec("DELETE FROM audit_events"); // the retry writes the same audit id
        EXPECT_TRUE(bus.handler.run(retry, succeeding, inTransaction).isSuccess());
        row = executionOf(d, "cmd-1");
        EXPECT_EQ(row->status, "success");
        EXPECT_EQ(row->errorCode, std::nullopt);
        EXPECT_EQ(row->commandCreatedAt, retry.metadata.createdAt);
        // The retry replaces status, error code and creation time, but the processed time stays at
        // the 1000 seconds set by hand above.
        EXPECT_EQ(row->processedAt.toSecsSinceEpoch(), 1000);
    });
}

TEST_F(RuntimeCommandHandlerTest, ThrowInsideTransactionRollsBackAndRecordsTheUnhandledFailure) {
    temp.run([&](AppDatabase& d) {
        Bus bus(d);
        WritingExecutor executor(d, WritingExecutor::Then::Throw);
        const auto result = bus.handler.run(command, executor, inTransaction);
        const CommandError& error = result.error();
        EXPECT_EQ(error.code, "runtime.unhandled_exception");
        EXPECT_EQ(error.message, "Unhandled exception while executing command.");
        std::vector<std::string> keys;
        // Keys are gathered in iteration order, so the comparison below fixes their order as well
        // as their names.
        for (const auto& [key, value] : error.details.items())
            keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"exception", "stackTrace", "commandType", "commandId",
                                                  "sourceDeviceId"}));
        EXPECT_EQ(error.details["exception"], "disk on fire");
        // The type is reported by its bare name, without the namespaces it is declared in.
        EXPECT_EQ(error.details["commandType"], "ParkOrderCommand");
        EXPECT_EQ(error.details["commandId"], "cmd-1");
        EXPECT_EQ(error.details["sourceDeviceId"], "device-1");

        // The audit row must vanish while the execution row below must stay, so the failure has to
        // be recorded outside the transaction that is rolled back.
        EXPECT_EQ(auditCount(d), 0) << "the executor's writes are rolled back";
        const auto row = executionOf(d, "cmd-1");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->status, "failed");
        EXPECT_EQ(row->errorCode, "runtime.unhandled_exception");
        // Depth 0 means the handler left no transaction open after the exception.
        EXPECT_EQ(d.connection().transactionDepth(), 0);
    });
}

TEST_F(RuntimeCommandHandlerTest, ThrowWithoutTransactionKeepsTheWritesMadeBeforeIt) {
    temp.run([&](AppDatabase& d) {
        Bus bus(d);
        WritingExecutor executor(d, WritingExecutor::Then::Throw);
        // Without options the handler opens no transaction, so the audit row written before the
        // throw stands on its own and survives.
        EXPECT_EQ(bus.handler.run(command, executor).error().code, "runtime.unhandled_exception");
        EXPECT_EQ(auditCount(d), 1);
        EXPECT_EQ(executionOf(d, "cmd-1")->status, "failed");
    });
}

TEST_F(RuntimeCommandHandlerTest, HookRunsOnlyAfterSuccessAndItsErrorsAreDropped) {
    struct Case {
        const char* name;
        WritingExecutor::Then then;
        bool hookThrows;
        bool expectSuccess;
        std::size_t expectedHookCalls;
    };
    const std::vector<Case> cases = {
        {"success", WritingExecutor::Then::Succeed, false, true, 1},
        {"hook throws", WritingExecutor::Then::Succeed, true, true, 1},
        {"returned failure", WritingExecutor::Then::Fail, false, false, 0},
        {"thrown failure", WritingExecutor::Then::Throw, false, false, 0},
    };
    // Counts across the cases, because they share one database. Ids "hook-1" to "hook-4" keep the
    // recorded success of one case from refusing the next.
    int n = 0;
    for (const auto& c : cases) {
        temp.run([&](AppDatabase& d) {
            Bus bus(d);
            HookedExecutor executor(d, c.then, c.hookThrows);
            ParkOrderCommand cmd{metadataFor(QStringLiteral("hook-%1").arg(++n)), "order-1"};
            const auto result = bus.handler.run(cmd, executor, inTransaction);
            EXPECT_EQ(result.isSuccess(), c.expectSuccess) << c.name;
            EXPECT_EQ(executor.hookCalls.size(), c.expectedHookCalls) << c.name;
            if (c.expectSuccess) {
                // With a throwing hook the status is still "success": the hook runs after the
                // outcome is settled and cannot change it.
                EXPECT_EQ(executionOf(d, cmd.metadata.commandId)->status, "success") << c.name;
            }
            // A refused duplicate calls no hook either.
            const auto again = bus.handler.run(cmd, executor, inTransaction);
            // A failed id may run again, as the retry test shows, so the refusal is expected only
            // where the first run succeeded.
            if (c.expectSuccess) {
                EXPECT_EQ(again.error().code, "runtime.command_already_executed") << c.name;
                EXPECT_EQ(executor.hookCalls.size(), c.expectedHookCalls) << c.name;
            }
        });
    }
}

TEST_F(RuntimeCommandHandlerTest, FailureToRecordTheUnhandledFailureReachesTheCaller) {
    temp.run([&](AppDatabase& d) {
        Bus bus(d);
        LambdaExecutor<ParkOrderCommand, QString> executor(
            [&](const ParkOrderCommand&) -> CommandResult<QString> {
                // Dropping the table makes it impossible to record the failure. The run uses no
                // transaction, so no rollback can bring the table back.
                d.connection().exec("DROP TABLE command_executions");
                throw std::runtime_error("boom");
            });
        // The caller sees the SQL error from the recording step, not "boom" and not a failure
        // result.
        EXPECT_THROW(bus.handler.run(command, executor), sql::SqlError);
    });
}

TEST_F(RuntimeCommandHandlerTest, NonStandardExceptionIsDescribedByItsType) {
    temp.run([&](AppDatabase& d) {
        Bus bus(d);
        // An int has no what() text, so the handler has to fall back on the name of the thrown
        // type.
        LambdaExecutor<ParkOrderCommand, Nothing> executor(
            [](const ParkOrderCommand&) -> CommandResult<Nothing> { throw 42; });
        const auto result = bus.handler.run(command, executor, inTransaction);
        EXPECT_EQ(result.error().details["exception"], "int");
    });
}

TEST(CommandMetadataTest, DerivedStepIdJoinsParentStepRecordAndFreshId) {
    SequenceIdSource ids("uuid");
    // The clock stands still, so createdAt can be compared with a later nowUtc().
    FixedClock clock(QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC));
    const CommandMetadata parent = CommandMetadata::fresh(clock, ids, "device-9", QStringLiteral("user-3"));
    EXPECT_EQ(parent.commandId, "uuid-1");
    EXPECT_EQ(parent.createdAt, clock.nowUtc());
    EXPECT_EQ(parent.createdAt.timeSpec(), Qt::UTC);
    // Both ids come from one source: the parent took "uuid-1", so the step ends in "uuid-2". That
    // fresh last part keeps ids apart when the same step and record are derived twice.
    const CommandMetadata step = parent.derived("payment_completed", "attempt-7", ids);
    EXPECT_EQ(step.commandId, "uuid-1.payment_completed.attempt-7.uuid-2");
    EXPECT_EQ(step.sourceDeviceId, parent.sourceDeviceId);
    EXPECT_EQ(step.actorUserId, parent.actorUserId);
    // derived takes no clock; a step carries the creation time of its parent.
    EXPECT_EQ(step.createdAt, parent.createdAt);
}

TEST(CommandMetadataTest, UuidSourceGivesVersion4Texts) {
    const QString id = UuidIdSource::instance().newId();
    // 32 hex digits and four hyphens make 36 characters, so there are no braces around the text.
    EXPECT_EQ(id.size(), 36);
    // Index 14 is the version digit: 8 digits, a hyphen, 4 digits and a hyphen come before it.
    EXPECT_EQ(id[14], QLatin1Char('4'));
    EXPECT_NE(id, UuidIdSource::instance().newId());
}

} // namespace runtime_command_handler_test
