/*
 * Runs AppDatabase against real SQLite files: opening a file and bringing it to its version,
 * queueing jobs on one worker thread, passing failures back, and living beside a second
 * connection. Work goes in as a lambda through run, executes on the worker with the database as
 * its argument, and returns through a QFuture; temp.run hands back the value itself. The first job
 * does the opening, so a test of the opening steps alters the file in one job, calls reopen and
 * looks in the next. What a job shares with the test thread is guarded by a mutex, an atomic, a
 * promise or the wait for the job's end.
 */
#include "core/commands/runtime_transaction_repository.h"
#include "core/database/app_database.h"
#include "core/database/schema/audit_tables.h"
#include "core/database/sql/connection.h"
#include "core/database/sql/sql_error.h"
#include "core/database/table.h"
#include "support/temp_database.h"

#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <numeric>
#include <thread>

using namespace venquil;

namespace app_database_test {

using venquil::testing::TempAppDatabase;

namespace {

struct ColumnInfo {
    QString name;
    QString type;
    bool notNull;
    bool operator==(const ColumnInfo&) const = default;
};

std::vector<ColumnInfo> columnsOf(AppDatabase& d, const QString& table) {
    auto st = d.connection().prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    std::vector<ColumnInfo> columns;
    // The fields of table_info count from 0, with the column's number first: name is 1, type 2 and
    // the not-null flag 3.
    while (st.step())
        columns.push_back({st.read<QString>(1), st.read<QString>(2), st.read<bool>(3)});
    return columns;
}

// In a file where nothing was dropped, the rowid order of sqlite_master is the order of creation,
// which is what makes the list comparable with the registry.
std::vector<QString> tableNames(AppDatabase& d) {
    // The key-value side table is not a registered table; the opening keeps its own record there.
    auto st = d.connection().prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'pos_local_kv' ORDER BY rowid");
    std::vector<QString> names;
    while (st.step())
        names.push_back(st.read<QString>(0));
    return names;
}

} // namespace

TEST(AppDatabaseTest, NewFileIsOpenedInWalAtTheCurrentVersion) {
    TempAppDatabase temp;
    EXPECT_FALSE(QFile::exists(temp.filePath())) << "no file before the first job";
    temp.run([](AppDatabase& d) {
        auto& c = d.connection();
        EXPECT_EQ(c.queryScalar<QString>("PRAGMA journal_mode;"), QStringLiteral("wal"));
        // 1 is NORMAL. Like foreign_keys below, this setting belongs to the connection and not to
        // the file, so it has to be read on the worker's own connection.
        EXPECT_EQ(c.queryScalar<qint64>("PRAGMA synchronous;"), 1);
        EXPECT_EQ(c.queryScalar<qint64>("PRAGMA user_version;"), 142);
        EXPECT_EQ(c.queryScalar<qint64>("PRAGMA foreign_keys;"), 0);
    });
    EXPECT_TRUE(QFile::exists(temp.filePath()));
}

TEST(AppDatabaseTest, ReaderSeesCommittedWritesWritesNothingAndWaitsForTheCurrentVersion) {
    TempAppDatabase temp;
    // Making the reader opens nothing yet: the file does not exist at this point, and the failure
    // only shows in the reader's first job.
    const std::unique_ptr<AppDatabase> reader = temp.database().openReader();
    // Before the register opened the file there is nothing to read; the next job tries again.
    EXPECT_ANY_THROW(reader->run([](AppDatabase& d) { return d.connection().changes(); }).result());
    EXPECT_FALSE(QFile::exists(temp.filePath()));

    // -1 cannot be a row count, so a missing result is never taken for an empty table.
    const auto count = [&] {
        return reader
            ->run([](AppDatabase& d) {
                return d.connection().queryScalar<qint64>("SELECT count(*) FROM reader_probe").value_or(-1);
            })
            .result();
    };
    // The first call makes the table, later ones only add a row. The counts below rely on the job
    // being finished when temp.run returns.
    const auto writeOne = [&](const char* id) {
        temp.run([id](AppDatabase& d) {
            d.connection().exec("CREATE TABLE IF NOT EXISTS reader_probe (id TEXT)");
            d.connection().execute("INSERT INTO reader_probe (id) VALUES (?)", QString::fromLatin1(id));
        });
    };
    writeOne("a");
    EXPECT_EQ(count(), 1);
    writeOne("b"); // committed by the register: the reader's next job sees it (WAL)
    EXPECT_EQ(count(), 2);
    // Its own thread, and it refuses to write.
    EXPECT_TRUE(reader->run([](AppDatabase& d) { return d.isWorkerThread(); }).result());
    // Asked from the register's worker, the reader says no: each database object has a thread of
    // its own.
    EXPECT_FALSE(temp.run([&](AppDatabase&) { return reader->isWorkerThread(); }));
    // The error arises on the reader's thread and is thrown again by result() on this one. The
    // unchanged count of 2 afterwards shows that the DELETE took nothing away.
    EXPECT_THROW(reader
                     ->run([](AppDatabase& d) {
                         d.connection().exec("DELETE FROM reader_probe");
                         return true;
                     })
                     .result(),
                 sql::SqlError);
    EXPECT_EQ(count(), 2);

    // A reader holds the register's writes back in nothing: a write commits while a reader's transaction
    // is open.
    std::promise<void> release;
    // Two signals in opposite directions: inside tells the test that the reader's transaction has
    // read, release lets that transaction end. The job holds both by reference, so its result must
    // be awaited before they go out of scope.
    std::promise<void> inside;
    QFuture<qint64> held = reader->run([&](AppDatabase& d) {
        return d.connection().transaction([&] {
            // The count has to come before the signal. A deferred SQLite transaction takes its
            // snapshot at its first read, so with the signal first row "c" could be committed
            // ahead of it and the result would be 3.
            const qint64 before =
                d.connection().queryScalar<qint64>("SELECT count(*) FROM reader_probe").value_or(-1);
            inside.set_value();
            release.get_future().wait();
            return before;
        });
    });
    inside.get_future().wait();
    writeOne("c");
    // Must precede held.result(): the job waits for this signal, and the test would be waiting for
    // the job.
    release.set_value();
    EXPECT_EQ(held.result(), 2); // its own moment
    EXPECT_EQ(count(), 3);
}

TEST(AppDatabaseTest, NewFileHoldsTheRegisteredTablesInRegistryOrderWithTheirColumns) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        // The whole list is compared, so a table too many, a missing one and one created out of
        // turn each fail.
        std::vector<QString> expectedOrder;
        for (const auto* table : AppDatabase::allSchemaEntities())
            expectedOrder.push_back(QString::fromStdString(table->sqlName()));
        EXPECT_EQ(tableNames(d), expectedOrder);

        // Written out here and not derived from the registry: a changed name, type, nullability or
        // column order fails until this list follows. Registered tables that are not listed are
        // checked by name only.
        const std::vector<std::pair<QString, std::vector<ColumnInfo>>> cases = {
            {"command_executions",
             {{"command_id", "TEXT", true},
              {"source_device_id", "TEXT", true},
              {"command_created_at", "INTEGER", true},
              {"status", "TEXT", true},
              {"error_code", "TEXT", false},
              {"processed_at", "INTEGER", true}}},
            {"runtime_writes",
             {{"id", "TEXT", true},
              {"aggregate_type", "TEXT", true},
              {"aggregate_id", "TEXT", true},
              {"payload_json", "TEXT", true},
              {"created_at", "INTEGER", true}}},
            {"audit_events",
             {{"id", "TEXT", true},
              {"type", "TEXT", true},
              {"occurred_at", "INTEGER", true},
              {"actor_id", "TEXT", false},
              {"payload_json", "TEXT", true},
              {"created_at", "INTEGER", true}}},
        };
        for (const auto& [table, columns] : cases)
            EXPECT_EQ(columnsOf(d, table), columns) << table.toStdString();
    });
}

TEST(AppDatabaseTest, FileOfANewerVersionOpensAndIsSetBackWithoutLosingData) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        // Stands for data that only the newer version knows; it is not in the registry, and
        // opening has to leave it alone.
        d.connection().exec("CREATE TABLE newer_feature (x INTEGER)");
        d.connection().exec("PRAGMA user_version = 150;");
    });
    temp.reopen();
    temp.run([](AppDatabase& d) {
        EXPECT_EQ(d.connection().queryScalar<qint64>("PRAGMA user_version;"), 142);
        // The table was never filled, so 0 means that it still exists. Had it been dropped, the
        // query would fail instead of giving a count.
        EXPECT_EQ(d.connection().queryScalar<qint64>("SELECT count(*) FROM newer_feature"), 0);
    });
}

TEST(AppDatabaseTest, MissingRegisteredTableIsCreatedOnOpen) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) { d.connection().exec("DROP TABLE runtime_writes"); });
    temp.reopen();
    // Five columns, as in the list for runtime_writes above; a table still missing would give 0.
    temp.run([](AppDatabase& d) { EXPECT_EQ(columnsOf(d, "runtime_writes").size(), 5u); });
}

TEST(AppDatabaseTest, JobsRunOneAtATimeInSubmissionOrder) {
    TempAppDatabase temp;
    // Needs no lock: only the jobs write to it, one at a time, and the test reads it after every
    // future has finished.
    std::vector<int> order;
    std::atomic<int> running{0};
    std::vector<QFuture<void>> futures;
    for (int i = 0; i < 50; ++i) {
        // i goes in by value, because the loop moves on while the job may still be queued.
        futures.push_back(temp.database().run([&order, &running, i](AppDatabase&) {
            // fetch_add returns the value before the addition, so 0 means that no other job stood
            // between its own add and subtract.
            EXPECT_EQ(running.fetch_add(1), 0);
            order.push_back(i);
            running.fetch_sub(1);
        }));
    }
    for (auto& f : futures)
        f.waitForFinished();
    std::vector<int> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
}

TEST(AppDatabaseTest, JobExceptionReachesTheFutureAndTheWorkerGoesOn) {
    TempAppDatabase temp;
    auto failing = temp.database().run([](AppDatabase& d) -> int {
        d.connection().exec("SELECT * FROM no_such_table");
        return 1;
    });
    // The exception is kept in the future and thrown again here. The next job then shows that
    // neither the worker nor the connection was lost to it.
    EXPECT_THROW(failing.result(), sql::SqlError);
    EXPECT_EQ(temp.run([](AppDatabase&) { return 7; }), 7);
}

TEST(AppDatabaseTest, JobThatSubmitsAnotherRunsItInlineInsteadOfDeadlocking) {
    TempAppDatabase temp;
    // The inner run is called on the worker itself, which is busy with the outer job. Queued, it
    // could never start while the outer job waits in result(); run in place it gives 41, and the
    // outer job adds 1.
    const int value =
        temp.run([](AppDatabase& d) { return d.run([](AppDatabase&) { return 41; }).result() + 1; });
    EXPECT_EQ(value, 42);
}

TEST(AppDatabaseTest, ConnectionOutsideTheWorkerIsRefused) {
    TempAppDatabase temp;
    // Called on the test's thread, which is not the worker, so it throws instead of handing out
    // the connection.
    EXPECT_THROW(temp.database().connection(), std::logic_error);
}

TEST(AppDatabaseTest, OpeningFailureFailsTheJobAndTheNextJobTriesAgain) {
    // calls and dir are declared before the database because its callback refers to them: locals
    // are destroyed in reverse order, so both outlive it.
    std::atomic<int> calls{0};
    QTemporaryDir dir;
    AppDatabase database([&] {
        // The old value is 0 on the first call only. The first job therefore fails with this
        // exception, and the second asks for the folder again and gets it.
        if (calls.fetch_add(1) == 0)
            throw std::runtime_error("folder not mounted");
        return dir.path();
    });
    EXPECT_THROW(database.run([](AppDatabase&) { return 1; }).result(), std::runtime_error);
    EXPECT_EQ(database.run([](AppDatabase&) { return 2; }).result(), 2);
}

TEST(AppDatabaseTest, ChangeNoticesNameTheCommittedTablesOnly) {
    TempAppDatabase temp;
    std::mutex mutex;
    std::vector<std::set<QString>> notices;
    temp.database().subscribeChanges([&](const std::set<QString>& tables) {
        std::lock_guard lock(mutex);
        notices.push_back(tables);
    });
    const schema::AuditEvent row{"a1",         "order.parked", QDateTime::currentDateTimeUtc(),
                                 std::nullopt, "{}",           {}};
    temp.run([&](AppDatabase& d) {
        d.connection().transaction([&] { schema::auditEventsTable().insert(d.connection(), row); });
    });
    temp.run([&](AppDatabase& d) {
        // Caught inside the job, so the job itself ends normally and the only thing that failed is
        // the transaction.
        try {
            d.connection().transaction([&] {
                auto second = row;
                second.id = "a2";
                schema::auditEventsTable().insert(d.connection(), second);
                throw std::runtime_error("rolled back");
            });
        } catch (const std::runtime_error&) {
        }
    });
    // The empty job works as a barrier: the one before it may hand back its result before its
    // notice is out, but this one cannot start until that is done.
    temp.run([](AppDatabase&) {}); // notices are published after each job, on the worker
    std::lock_guard lock(mutex);
    // One notice for three jobs: the committed insert gives it, the rolled-back insert and the
    // empty job give none.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices.front() == std::set<QString>{QStringLiteral("audit_events")});
}

TEST(AppDatabaseTest, DateTimeWithMillisecondsReadsBackWithout) {
    TempAppDatabase temp;
    // The time is kept in whole seconds and the fraction is cut off, not rounded: ...527999 ms
    // reads back as ...527000, where rounding would give ...528000.
    const QDateTime written = QDateTime::fromMSecsSinceEpoch(1765790527999, Qt::UTC);
    const auto read = temp.run([&](AppDatabase& d) {
        schema::auditEventsTable().insert(
            d.connection(), schema::AuditEvent{"a1", "t", written, std::nullopt, "{}", written});
        return schema::auditEventsTable().select(d.connection()).front().occurredAt;
    });
    EXPECT_EQ(read.toMSecsSinceEpoch(), 1765790527000);
}

// Another program holds the register file's write lock for a moment: the register's write waits for it
// (its busy timeout) and lands after the other's, whether it writes at once or, as a command through the
// bus does, reads first.
TEST(AppDatabaseTest, ABriefLockOfAnotherConnectionIsWaitedFor) {
    struct Case {
        const char* name;
        bool asCommand;
    };
    for (const Case& c :
         {Case{"a write on its own", false}, Case{"a command that reads, then writes", true}}) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([](AppDatabase& d) {
            d.connection().exec("CREATE TABLE busy_probe (n INTEGER PRIMARY KEY, who TEXT NOT NULL)");
        });
        // Held before the register's job is handed over, released well within the 2 s timeout.
        auto other = std::make_unique<sql::Connection>(temp.filePath());
        // IMMEDIATE takes the write lock at BEGIN and not at the first write, so the lock is
        // certainly held before the register's job is submitted.
        other->exec("BEGIN IMMEDIATE");
        other->exec("INSERT INTO busy_probe (who) VALUES ('other')");
        // The connection moves into the thread, which commits while the job below is waiting for
        // the lock.
        std::thread release([held = std::move(other)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            held->exec("COMMIT");
        });
        const auto written = temp.run([asCommand = c.asCommand](AppDatabase& d) {
            const auto write = [&d] {
                d.connection().execute("INSERT INTO busy_probe (who) VALUES ('register')");
            };
            if (!asCommand) {
                write();
                return true;
            }
            // The harder case. Under WAL, a deferred transaction that has read and then wants to
            // write while another connection holds the lock, or has committed since, fails at once
            // without using its busy timeout. To pass, the write lock must be taken before the
            // read, or the whole body run again.
            return RuntimeTransactionRepository(d).runInTransaction([&] {
                d.connection().queryScalar<qint64>("SELECT count(*) FROM busy_probe");
                write();
                return true;
            });
        });
        release.join();
        EXPECT_TRUE(written);
        // n is handed out in rising order, so sorting on it shows who wrote first: the register's
        // row must come after the other's.
        EXPECT_EQ(temp.run([](AppDatabase& d) {
            return d.connection().queryScalar<QString>("SELECT group_concat(who, ',') FROM "
                                                       "(SELECT who FROM busy_probe ORDER BY n)");
        }),
                  std::optional<QString>(QStringLiteral("other,register")));
    }
}

} // namespace app_database_test
