/*
 * Dispatches one slow command and checks which thread does what: the command runs on a worker, the
 * event loop keeps serving a timer meanwhile, and the result comes back on the loop's thread. It
 * then checks that the change notifier reports the tables written during the dispatch.
 */
#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "services/database/database_change_notifier.h"
#include "services/runtime/command_dispatcher.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace venquil;

namespace command_dispatcher_test {

using venquil::testing::TempAppDatabase;

namespace {

struct RecordVisitCommand {
    CommandMetadata metadata;
    QString visitor;
};

// Slow on purpose: the event loop must keep running while the worker is busy.
class RecordVisitCommandExecutor : public RuntimeCommandExecutor<RecordVisitCommand, QString> {
public:
    explicit RecordVisitCommandExecutor(AppDatabase& d) : _d(d) {}
    // The audit id is derived from the command id, so "cmd-1" gives "audit-cmd-1".
    CommandResult<QString> execute(const RecordVisitCommand& c) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        AuditRepository(_d).append({"audit-" + c.metadata.commandId, "visit.recorded", c.metadata.createdAt,
                                    c.metadata.actorUserId, Json{{"visitor", c.visitor}}});
        workerThread = std::this_thread::get_id();
        return CommandResult<QString>::success(c.visitor);
    }
    // Static because the dispatcher obtains the executor from a factory and the test never holds
    // the object. It is read after the result has arrived, when the worker has finished writing
    // it.
    static inline std::thread::id workerThread;

private:
    AppDatabase& _d;
};

} // namespace

TEST(CommandDispatcherTest, CommandRunsOnTheWorkerWhileTheLoopKeepsServingATimer) {
    TempAppDatabase temp;
    CommandDispatcher dispatcher(temp.database());
    DatabaseChangeNotifier notifier(temp.database());
    // Must exist before the dispatch, or an early signal would be missed.
    QSignalSpy changes(&notifier, &DatabaseChangeNotifier::tablesChanged);

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // At 10 ms about fifteen ticks fit in the 150 ms sleep. Asking for five leaves room on a busy
    // machine, yet a blocked loop would not reach it.
    timer.start(10);

    const RecordVisitCommand command{
        {"cmd-1", "device-1", QDateTime::currentDateTimeUtc(), QStringLiteral("user-1"), false}, "Anouk"};
    std::optional<CommandResult<QString>> result;
    std::thread::id resumedOn;
    // The coroutine uses the lambda's captures after it suspends, so the lambda needs a name that
    // outlives waitFor; a temporary would leave them dangling.
    auto task = [&]() -> QCoro::Task<> {
        result = co_await dispatcher.dispatch(command,
                                              [](AppDatabase& d) { return RecordVisitCommandExecutor(d); });
        resumedOn = std::this_thread::get_id();
    };
    QCoro::waitFor(task());

    EXPECT_EQ(result, CommandResult<QString>::success("Anouk"));
    EXPECT_EQ(resumedOn, std::this_thread::get_id()) << "the result comes back on the loop's thread";
    EXPECT_NE(RecordVisitCommandExecutor::workerThread, std::this_thread::get_id());
    EXPECT_GE(ticks, 5) << "the timer kept firing while the command ran";

    // The signal may arrive before or after the result. wait() sees only new signals, so the ones
    // already caught are checked first.
    ASSERT_TRUE(!changes.isEmpty() || changes.wait(1000));
    // Both tables must be in the first signal, although the executor's own code writes just the
    // audit event.
    const QStringList tables = changes.first().first().toStringList();
    EXPECT_TRUE(tables.contains("audit_events"));
    EXPECT_TRUE(tables.contains("command_executions"));
}

} // namespace command_dispatcher_test
