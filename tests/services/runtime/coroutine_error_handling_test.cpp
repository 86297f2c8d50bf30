/*
 * Checks where an exception ends up when coroutines await database jobs, other tasks and
 * QtConcurrent work. An awaitable wrapped in asOutcome turns a matching exception into a failed
 * TaskOutcome that the coroutine can inspect; one awaited bare, or failing with another type,
 * throws out of the co_await. The tests drive each task with runToEnd, which turns whatever leaves
 * the outermost coroutine into an outcome as well, so both paths can be compared. The last test
 * does the same for plain synchronous calls through outcomeOf.
 */
#include "core/database/sql/connection.h"
#include "core/database/sql/sql_error.h"
#include "services/runtime/task_outcome.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace venquil;

namespace coroutine_error_handling_test {

using venquil::testing::TempAppDatabase;

// A job on the register database's worker: counts the tables, or fails in SQLite when asked to.
QFuture<int> tableCountJob(AppDatabase& database, bool fail) {
    // The failing statement throws inside the job, so the exception travels through the returned
    // future and appears only where that future is awaited.
    return database.run([fail](AppDatabase& d) {
        if (fail)
            d.connection().exec("INSERT INTO no_such_table VALUES (1)");
        return d.connection()
            .queryScalar<int>("SELECT count(*) FROM sqlite_master WHERE type = 'table'")
            .value_or(0);
    });
}

// Lives in the test and is filled through a reference, so what a coroutine did before it threw can
// still be read once its frame is gone.
struct Trace {
    std::vector<QString> earlierHandled;
    bool branchTaken = false;
    bool reachedEnd = false;
};

// Two awaited steps in one coroutine, the shape that went wrong with GCC 12 when written with a
// try/catch block around the first await and an await inside the `if`: the first step's failure is
// handled here, the second one's reaches the caller.
QCoro::Task<int> twoSteps(AppDatabase& database, bool earlierFails, bool laterFails, Trace& trace) {
    auto counting = asOutcome<std::exception>(tableCountJob(database, earlierFails));
    const TaskOutcome<int> earlier = co_await counting;
    if (!earlier)
        trace.earlierHandled.push_back(earlier.errorMessage());
    // The outcome is tested before value() is read, because a failed first step holds no count.
    // The second step runs either way.
    const bool hasTables = earlier && earlier.value() > 0;
    if (hasTables)
        trace.branchTaken = true;
    // Awaited without asOutcome: a failure here throws out of the co_await, skips reachedEnd and
    // becomes the result of the whole task.
    auto recounting = tableCountJob(database, laterFails);
    const int later = co_await recounting;
    trace.reachedEnd = true;
    co_return later;
}

using venquil::testing::runToEnd;

TEST(CoroutineErrorHandlingTest, EachFailureLandsWhereItIsAwaited) {
    struct Case {
        const char* name;
        bool earlierFails;
        bool laterFails;
    };
    const Case cases[] = {
        {"both succeed", false, false},
        {"earlier fails", true, false},
        {"later fails", false, true},
        {"both fail", true, true},
    };
    // One database serves all four cases. The failing insert names a table that does not exist, so
    // it leaves nothing behind for the next case.
    TempAppDatabase temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trace trace;
        const TaskOutcome<int> outcome =
            runToEnd(twoSteps(temp.database(), c.earlierFails, c.laterFails, trace));

        ASSERT_EQ(trace.earlierHandled.size(), c.earlierFails ? 1u : 0u)
            << "the earlier failure is handled once";
        if (c.earlierFails) {
            EXPECT_TRUE(trace.earlierHandled.front().contains("no such table"))
                << trace.earlierHandled.front().toStdString();
        }
        // Holds only if the temporary database already has at least one table, since an empty
        // count would also leave the branch untaken.
        EXPECT_EQ(trace.branchTaken, !c.earlierFails);
        EXPECT_EQ(trace.reachedEnd, !c.laterFails);
        EXPECT_EQ(outcome.ok(), !c.laterFails) << "the later failure reaches the caller";
        if (c.laterFails) {
            EXPECT_TRUE(outcome.errorMessage().contains("no such table"))
                << outcome.errorMessage().toStdString();
            EXPECT_THROW(outcome.rethrow(), sql::SqlError);
        } else {
            EXPECT_GT(outcome.value(), 0);
        }
    }
}

// What a task ends with, awaited through asOutcome<E>: caught into the outcome, or passed on.
enum class Ending { value, sqlError, logicError, notStdException };

// With beforeSuspending the body runs to its end without waiting, and as a QCoro task starts at
// once, it has already finished when it is awaited. Otherwise it first waits for a real job, so
// the ending comes after a resumption.
QCoro::Task<int> endsWith(AppDatabase& database, Ending ending, bool beforeSuspending) {
    if (!beforeSuspending) {
        auto waiting = tableCountJob(database, false);
        co_await waiting;
    }
    switch (ending) {
    case Ending::value:
        co_return 7;
    case Ending::sqlError:
        throw sql::SqlError(1, "no such table: no_such_table");
    case Ending::logicError:
        throw std::logic_error("kassa gesloten");
    case Ending::notStdException:
        throw 42;
    }
    // Each enumerator returns or throws above, so only a value outside the enum would get here.
    co_return 0;
}

struct Awaited {
    bool caught = false;      // asOutcome handed back a failed outcome
    bool passedOn = false;    // the exception left the awaiting coroutine
    std::optional<int> value; // asOutcome handed back a value
    QString message;
};

// Tells the three ways an await can end apart. A value or a caught failure is noted inside the
// inner coroutine; an exception that E does not match skips both branches and shows up only as a
// failed run.
template <typename E> Awaited awaitSettled(AppDatabase& database, Ending ending, bool beforeSuspending) {
    Awaited awaited;
    // The lambda is kept in a named variable because its coroutine reads the captures through the
    // closure, which must outlive the run.
    auto awaiting = [&]() -> QCoro::Task<void> {
        auto ending_ = asOutcome<E>(endsWith(database, ending, beforeSuspending));
        const TaskOutcome<int> outcome = co_await ending_;
        if (outcome) {
            awaited.value = outcome.value();
        } else {
            awaited.caught = true;
            awaited.message = outcome.errorMessage();
        }
    };
    const TaskOutcome<void> run = runToEnd(awaiting());
    awaited.passedOn = !run.ok();
    return awaited;
}

TEST(CoroutineErrorHandlingTest, AsOutcomeCatchesOnlyItsExceptionTypeAndPassesOthersOn) {
    using Await = std::function<Awaited(AppDatabase&, Ending, bool)>;
    // Each row carries its own instantiation of awaitSettled, so the catch type can vary in a
    // table whose other columns are plain data.
    struct Case {
        const char* name;
        Await await;
        Ending ending;
        bool caught;
        QString message;
    };
    // An empty message means two things here: the exception passed on and nothing was recorded, or
    // it was caught but, like the thrown int 42, has no text to give.
    const Case cases[] = {
        {"a value passes any catch type", awaitSettled<sql::SqlError>, Ending::value, false, {}},
        {"every exception, SQLite", awaitSettled<AnyException>, Ending::sqlError, true,
         "no such table: no_such_table"},
        {"every exception, not a std::exception",
         awaitSettled<AnyException>,
         Ending::notStdException,
         true,
         {}},
        {"std::exception takes a logic error", awaitSettled<std::exception>, Ending::logicError, true,
         "kassa gesloten"},
        {"std::exception passes a non-standard exception on",
         awaitSettled<std::exception>,
         Ending::notStdException,
         false,
         {}},
        {"SqlError takes an SQLite failure", awaitSettled<sql::SqlError>, Ending::sqlError, true,
         "no such table: no_such_table"},
        {"SqlError passes a logic error on", awaitSettled<sql::SqlError>, Ending::logicError, false, {}},
    };
    TempAppDatabase temp;
    for (const Case& c : cases) {
        for (const bool beforeSuspending : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (beforeSuspending ? ", before suspending" : ", after a job"));
            const Awaited awaited = c.await(temp.database(), c.ending, beforeSuspending);
            EXPECT_EQ(awaited.caught, c.caught);
            // An exception must be caught or passed on, never both and never lost; a value is
            // neither. For example, SqlError awaiting a logic error gives caught false and
            // passedOn true.
            EXPECT_EQ(awaited.passedOn, !c.caught && c.ending != Ending::value);
            EXPECT_EQ(awaited.message, c.message);
            EXPECT_EQ(awaited.value, c.ending == Ending::value ? std::optional<int>(7) : std::nullopt);
        }
    }
}

// Work on a QtConcurrent thread that refuses with a runtime error, awaited directly in a task.
QCoro::Task<int> refusedOnAWorker() {
    // Qt carries an exception that is not a QException across threads inside a
    // QUnhandledException, so the type thrown here is not what the future itself stores.
    QFuture<int> working =
        QtConcurrent::run([]() -> int { throw std::runtime_error("Onbekend exporttype: x"); });
    const int value = co_await working;
    co_return value;
}

TEST(CoroutineErrorHandlingTest, AFailureOnAWorkerThreadKeepsItsOwnTypeAndText) {
    // Awaited as a future: QtConcurrent hands it back wrapped, the outcome holds the original.
    const TaskOutcome<int> future = runToEnd([]() -> QCoro::Task<int> {
        auto working = asOutcome<std::runtime_error>(
            QtConcurrent::run([]() -> int { throw std::runtime_error("Onbekend exporttype: x"); }));
        const TaskOutcome<int> outcome = co_await working;
        // Thrown again so that the failure leaves this coroutine and the outer outcome shows which
        // type it holds, the original or Qt's wrapper.
        if (!outcome)
            outcome.rethrow();
        co_return 0;
    }());
    ASSERT_FALSE(future);
    EXPECT_TRUE(future.holds<std::runtime_error>());
    EXPECT_FALSE(future.holds<QUnhandledException>());
    EXPECT_EQ(future.errorMessage(), QStringLiteral("Onbekend exporttype: x"));

    // Through a task that awaited the future itself, and with the catch type of another exception: it
    // passes on as the original.
    Awaited awaited;
    // The closure is a temporary, but it lives until the end of this full expression, so its
    // captured reference stays valid while runToEnd drives the task.
    const TaskOutcome<void> run = runToEnd([&awaited]() -> QCoro::Task<void> {
        auto nested = asOutcome<sql::SqlError>(refusedOnAWorker());
        const TaskOutcome<int> outcome = co_await nested;
        // Not reached when the exception passes on, so caught keeps its initial false.
        awaited.caught = !outcome;
    }());
    EXPECT_FALSE(awaited.caught);
    ASSERT_FALSE(run);
    EXPECT_THROW(run.rethrow(), std::runtime_error);
    EXPECT_EQ(run.errorMessage(), QStringLiteral("Onbekend exporttype: x"));
}

TEST(CoroutineErrorHandlingTest, SynchronousCodeThrowsIntoAnOutcomeOutsideTheCoroutine) {
    const auto parsed = outcomeOf<std::invalid_argument>([] { return std::stoi("12"); });
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed.value(), 12);

    const auto refused = outcomeOf<std::invalid_argument>([] { return std::stoi("twaalf"); });
    ASSERT_FALSE(refused);
    // The text is the what() of libstdc++; other standard libraries word it differently.
    EXPECT_EQ(refused.errorMessage(), "stoi");

    int calls = 0;
    const TaskOutcome<void> done = outcomeOf([&] { ++calls; });
    EXPECT_TRUE(done);
    EXPECT_EQ(calls, 1);

    // Without a type argument outcomeOf catches everything, even a thrown int. That has no text,
    // so the message is empty, yet rethrow still gives back the int.
    const TaskOutcome<void> anything = outcomeOf([] { throw 3; });
    ASSERT_FALSE(anything);
    EXPECT_TRUE(anything.errorMessage().isEmpty());
    EXPECT_THROW(anything.rethrow(), int);

    // Twenty digits do not fit an int, so stoi throws out_of_range. That is a sibling of
    // invalid_argument, both being logic errors, and so it is not caught.
    EXPECT_THROW(outcomeOf<std::invalid_argument>([] { return std::stoi("99999999999999999999"); }),
                 std::out_of_range)
        << "an exception of another type passes on";
}

} // namespace coroutine_error_handling_test
